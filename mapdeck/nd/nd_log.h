#pragma once
// The module's diagnostic log "mapdeck.log": time-stamped error, warning and information lines, each written
// in one piece and flushed at once, from the gauge thread and the weather-radar worker alike.
//
// Lines are formatted per thread (protoFormat) and written under one lock, so that lines of two threads
// never mix. Texts are single-byte: a wide character above 0xFF is written as '?'.
#include <atomic>
#include <string>
#include <string_view>

namespace mapdeck {

// Switches, all on once start-up has run; protoLevel is the information filter (0 "L", 1 "M", 2 "H").
extern std::atomic<bool> protoOn;
extern std::atomic<bool> protoErrorsOn;
extern std::atomic<bool> protoWarningsOn;
extern std::atomic<bool> protoInfosOn;
extern std::atomic<int> protoLevel;

// Backs up an old log (older than 30 s) to "mapdeck_log.bak", opens "mapdeck.log" afresh and writes the
// header. False when the file cannot be opened.
bool openProtocol(int aircraftTypeCode);
// Closes the log; writers return false afterwards.
void closeProtocol();
bool protocolIsOpen();
// Host paths of the log and its backup; empty when the Documents folder is not known.
std::string protocolPath();
std::string protocolBackupPath();

// True when the line was written or filtered out; false when it passes the filters but the log is closed.
bool protoError(std::string_view text);
bool protoError(const std::wstring& text);
bool protoWarning(std::string_view text);
bool protoWarning(const std::wstring& text);
bool protoInfo(int level, std::string_view text);
bool protoInfo(int level, const std::wstring& text);
// The text and a line end, with no stamp and no filter; nothing when the log is closed. Always true.
bool protoRaw(std::string_view text);

// printf into the calling thread's own 255-character buffer (the module's scratch buffer, one per thread).
const char* protoFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Flushes the log. Off the gauge thread it then pauses 2 s, so that a worker's failing loop cannot flood
// the file; the gauge thread (the simulator's) is never held.
void flushProtocol();
// Marks the calling thread as the simulator's gauge thread.
void markGaugeThread();

// "hh:mm:ss" of the current local time, and the 26-character "Www Mmm dd hh:mm:ss yyyy\n" text.
std::string protoTimeStamp();
std::string protoDateTime();

// Creates every folder of a module path up to its last backslash.
void createPathFolders(const std::string& path);
// A message box for the user (logged and answered at once here).
void showDebugInfo(const std::string& text);

// The single-byte form of a wide text.
std::string narrowText(const std::wstring& text);

}  // namespace mapdeck
