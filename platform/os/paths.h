#pragma once
// Where the modules' Windows paths land on this machine. The modules build paths with backslashes under the
// Documents folder and the simulator's folder; MapPath is the one place that turns them into host paths.
#include <cstdio>
#include <string>

namespace os {

// The user's Documents folder and the simulator's folder, as the modules see them (no trailing separator).
// Defaults: $HOME/Documents and the working folder; the host and the tests set their own.
std::string DocumentsFolder();
std::string SimulatorFolder();
void SetDocumentsFolder(const std::string& host_path);
void SetSimulatorFolder(const std::string& host_path);

// Turns a module path (backslashes or slashes) into a host path. A component that does not exist with its
// exact name is matched case-insensitively in its folder, as Windows would find it.
std::string MapPath(const std::string& module_path);

// fopen on a mapped path.
FILE* OpenFile(const std::string& module_path, const char* mode);

// Reduces a name that came from outside input to its base name on both separators; empty when what is left
// is "." or "..", so that the name cannot leave the folder it is joined to.
std::string SafeBaseName(const std::string& name);

// Creates a folder and its parents (host path); true when it exists afterwards.
bool MakeFolders(const std::string& host_path);

// Writes a whole file under a temporary name and renames it into place, so that a reader never sees half.
bool WriteFileAtomically(const std::string& module_path, const std::string& content);

}  // namespace os
