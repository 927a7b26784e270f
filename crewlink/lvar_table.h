#pragma once
// The shared L:var table: the entries of "LVars.cfg" in file order (the file order is the wire index), the
// operations that read and write them, and the fixed named variables' registration and per-frame copies.
//
// The table is built on the simulator's thread while no link runs and stays unchanged while one does; the
// link threads read and write the entries' values, which are atomic.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace crewlink {

enum Group : int32_t {
  kUntagged = 0,
  kFCTL = 1,
  kMBTN = 2,
  kFCU = 3,
  kFCUh = 4,
  kDISP = 5,
  kTERRWX = 6,
  kBTN = 7
};

// Every value travels through single precision: what the table holds, sends and sets is the L:var's double
// rounded to a float.
struct LVarEntry {
  std::atomic<int32_t> id{0};  // 0: not looked up yet
  std::atomic<float> value{0.0f};
  std::atomic<float> previous{0.0f};
  // The value the peer was last given (sent, or set from the peer): a change is measured against it, so
  // that a slow or small change still reaches the peer.
  std::atomic<float> lastSent{0.0f};
  std::atomic<int32_t> echo{0};  // -1 while a key from the peer has not been taken by the local MCDU
  // Sender thread: platform seconds when the value last sent as a datagram is due again (0: none sent).
  double refreshAt = 0;
  int32_t group = kUntagged;
  std::string name;
};

// The group of a tag; 0 for an unknown one (exact, case-sensitive).
int32_t GroupOfTag(const std::string& tag);
// One line of "LVars.cfg" (without its line end): false for an empty line, which adds no entry.
bool ParseLVarLine(const std::string& line, std::string* name, int32_t* group);

// The table. Entries are read by index below TableCount(); the table changes only while no link runs.
uint32_t TableCount();
LVarEntry& TableEntry(uint32_t index);
// The indices of the MBTN entries, in table order.
const std::vector<uint32_t>& KeyEntryIndices();
// At most this many entries are read from "LVars.cfg" (the sender looks at each one every 5 ms); the lines
// after them are left out with a log line.
constexpr uint32_t kMaxTableEntries = 4096;

// Pre-initialize: read "LVars.cfg" again at the next pre-update. While the link runs the reload waits until
// it has stopped: the link threads use the entries.
void RequestTableReload();
// Every pre-update: loads the table when asked to and launches the link when MP_START is set.
void loadLVarTable();

void registerSharedVars();
void lookupSharedVars();
void readSharedVars();

// Resolves the entry's id when it is 0 (register, then look up).
void ResolveEntry(LVarEntry& e);
// Writes the value to the L:var and sets value, previous and lastSent to it.
void setTableVar(LVarEntry& e, float value);
float getTableVar(LVarEntry& e);
// previous := value; value := the L:var's current value in single precision.
void RefreshEntry(LVarEntry& e);
// Writes 0 to the L:var and sets value and previous to 0: a key is released.
void ReleaseEntry(LVarEntry& e);

}  // namespace crewlink
