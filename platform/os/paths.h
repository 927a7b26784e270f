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

// Why a whole-file write failed: the C library's error number, and whether the temporary file was opened
// (a folder that cannot be written to, or a disk that filled up while writing).
struct WriteFailure {
  int error = 0;
  bool opened = false;
};

// A file written under a temporary name beside it and renamed into place by Commit, so that a reader never
// sees half a file and a failed write (a full disk) leaves the file of before as it was. A file not committed
// leaves no temporary behind.
class AtomicFile {
 public:
  explicit AtomicFile(std::string host_path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Creates the temporary; false with the reason in *failure.
  bool Open(WriteFailure* failure = nullptr);
  // Writes the whole content and renames the temporary into place; false with the reason in *failure.
  bool Commit(const void* data, size_t size, WriteFailure* failure = nullptr);

 private:
  std::string path_, temp_;
  FILE* file_ = nullptr;
};

// Open and Commit in one; false with the reason in *failure.
bool WriteHostFileAtomically(const std::string& host_path, const void* data, size_t size,
                             WriteFailure* failure = nullptr);
// The same on a module path.
bool WriteFileAtomically(const std::string& module_path, const std::string& content,
                         WriteFailure* failure = nullptr);

// For tests: while on, every whole-file write above fails as on a full disk (ENOSPC once the temporary is
// open), in every module of the process.
void SimulateFullDisk(bool on);

}  // namespace os
