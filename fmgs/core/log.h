#pragma once
// "FMGS.log": the module's one diagnostic log, and the settings files it reads.
#include <cstdio>
#include <string>

// The log handle: null while the log is closed, so that every log call costs nothing when logging is off.
// Opened at the main instance's install and closed at its kill, when no worker thread runs.
extern FILE* g_fmgsLog;

// Time stamp, then the formatted text (callers end it with "\n"), then a flush. Nothing when log is null.
void LogLine(FILE* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same without the time stamp (continuation lines).
void LogText(FILE* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogTimeStamp(FILE* log);

// The module-version lines written at install; the address identifies the module's library.
void LogModuleVersion(const void* module_instance);

// Opens "FMGS.log" (truncating it) and sets g_fmgsLog; false when it cannot be opened.
bool OpenFmgsLog(const std::string& module_path);
void CloseFmgsLog();

// The module's Documents folder as a module path: the user's Documents folder + "\Kestrane\Tessaro\".
std::string TessaroFolder();

// [Common] "AlternateHeading" of "FMGS.ini": true when its text begins with "T" or "t" (default "true").
bool AlternateHeading(const std::string& fmgs_ini_path);
