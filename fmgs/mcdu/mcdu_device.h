#pragma once
// cMCDU_Device: the MCDU as one object. It owns the pages by id, knows the shown page through a history of
// page selections, holds the scratchpad with its two message lists and the brightness, and turns key codes
// into page work and page selections.
//
// Threads: keys arrive from the update thread's L:var poll, the keyboard hook and the key pipe; the loader of
// company routes runs page operations on its own thread. Every page operation runs under the device's page
// lock (cMcduPageWork), so that pages see one key at a time, in each source's order. When the outermost page
// operation ends, the current page's text items are copied for the painter, which paints from that copy on
// the gauge thread and never waits for page work. The message lists have a lock of their own that nothing
// else is taken under, so that code holding the flight-plan lock may show a message while a page (holding
// the page lock) waits for the flight-plan lock.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "fmgs/core/list.h"
#include "fmgs/equipment/electric_device.h"
#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/mcdu/mcdu_text_item.h"
#include "fmgs/navdata/nav_records.h"
#include "platform/os/sync.h"

class cFMGC_Data;
class cPerfContext;
class cFPWaypoint;
class cMcduFmgcLink;

constexpr int kMcduPageCount = 41;
constexpr int kMcduHistorySize = 41;
constexpr int kMcduNormalMessagesKept = 1;
constexpr int kMcduAmberMessagesKept = 5;

// Page ids.
enum McduPageId : int32_t {
  kPageMenu = 0,
  kPageDataIndex = 1,
  kPageFPlanA = 2,
  kPageSecFPlan = 3,
  kPageLatRev = 4,
  kPageVertRev = 5,
  kPageDeparture = 6,
  kPageArrival = 7,
  kPageInitA = 8,
  kPageInitB = 9,
  kPageCoRteSelect = 10,
  kPageTakeoffPerf = 11,
  kPageClimbPerf = 12,
  kPageCruisePerf = 13,
  kPageDescentPerf = 14,
  kPageApprPerf = 15,
  kPageGoAroundPerf = 16,
  kPageDuplicateName = 17,
  kPageWaypointLookup = 18,
  kPageNewWaypoint = 19,
  kPageStoredWaypoints = 20,
  kPageNavaidLookup = 21,
  kPageNewNavaid = 22,
  kPageStoredNavaids = 23,
  kPageRunwayLookup = 24,
  kPageNewRunway = 25,
  kPageStoredRunways = 26,
  kPageAircraftData = 27,
  kPagePositionMonitor = 28,
  kPageSelectedNavaids = 29,
  kPageGpsMonitor = 30,
  kPageAlternate = 31,
  kPageRadNav = 32,
  kPageDir = 33,
  kPageHold = 34,
  kPageAirways = 35,
  kPageIrsMonitor = 36,
  kPageFuelPred = 37,
  kPageProgTakeOff = 38,
  kPageFixInfo = 39,
  kPageOffset = 40,
};

struct McduMessage {
  char text[25];
  uint8_t amber;  // 1 for a message given as amber
};

// What the painter paints: the current page's items (an empty list when the page does not exist yet) and
// the brightness, taken together.
struct McduScreenCopy {
  McduTextItem items[kMcduItemsPerPage];
  double brightness;
};

// The page object of a page id; null for the ids that have no page yet (they select nothing). Defined with
// the pages, which sit above the device.
CMCDUPage* CreateMcduPage(int id, cMCDU_Device* device);

class cMCDU_Device : public cElectricDeviceAC {
 public:
  // The link is what the device and its pages use of the FMGC hub; null until the hub exists.
  cMCDU_Device(cPerfContext* perf, cFMGC_Data* fmgc, cMcduFmgcLink* link = nullptr);
  ~cMCDU_Device() override;
  cMCDU_Device(const cMCDU_Device&) = delete;
  cMCDU_Device& operator=(const cMCDU_Device&) = delete;

  // The periodic update (update thread, simulation block).
  void Update();
  // One poll of the panel's key L:vars (update thread, every pass).
  void PollKeyLVars();
  // The one entry for key codes.
  void KeyDispatch(int key);

  // Shows page P with argument A in the current history entry. A page id that has no page selects nothing.
  void SelectPage(int page, int argument);
  // Shows page P in a new history entry above the current one; false (nothing changes) when the history is
  // full or the page does not exist.
  bool PushPage(int page, int argument);
  // Back to the page below in the history, activated with the caller's argument.
  void Return(int argument);

  // Type 0 normal (keeps 1), 1 amber (keeps 5); an equal text is never listed twice.
  void ShowMessage(int type, const char* text);
  void RemoveMessage(int type, const char* text);
  // The message the scratchpad line shows: the oldest amber-list entry, else the oldest normal one.
  bool ShownMessage(McduMessage* out) const;
  // Removes the oldest normal message, else the oldest amber one; false when both lists are empty.
  bool DismissOldestMessage();
  // A copy of the normal list, and its replacement (the identifier resolution takes back the messages of
  // its trial parses).
  std::deque<McduMessage> NormalMessages() const;
  void SetNormalMessages(std::deque<McduMessage> list);

  int CurrentPageId() const { return history[historyIndex].page; }
  // The same for threads outside page work (the keyboard hook): read under the page lock.
  int CurrentPageIdLocked() const;
  CMCDUPage* CurrentPage() const;
  CMCDUPage* Page(int id) const;

  // The painter's copy of the screen.
  void CopyScreen(McduScreenCopy* out) const;

  // Installs a page object under its id (the device owns it). For the constructor's page build.
  void InstallPage(int id, CMCDUPage* page);

  cMcduFmgcLink* link;
  cFMGC_Data* fmgc;
  cPerfContext* perf;
  CMCDUPage* pages[kMcduPageCount] = {};
  struct HistoryEntry {
    int32_t page;
    int32_t argument;
  } history[kMcduHistorySize] = {};
  int32_t historyIndex = 0;
  double brightness = 75.0;  // 0-100; every colour is scaled by brightness / 100
  std::deque<McduMessage> normalMessages;
  std::deque<McduMessage> amberMessages;
  cList<cFPWaypoint*> waypointList;  // waypoints of the plan in use offered by OFFSET and DIR TO (not owned)
  // The candidates of an identifier entry (first and second place); DUPLICATE NAMES shows one of them and
  // leaves it sorted nearest first.
  cList<cLookupCandidate> candidates[2];
  char scratchpad[25] = {};
  uint8_t clrFlag = 0;                              // CLR pressed on an empty scratchpad
  std::atomic<uint8_t> remoteDisplayMode{0};        // 0 off, 1 key pipe, 2 key pipe and screen image
  std::atomic<double> screenImageAccumulator{0.0};  // seconds; the key pipe sets it, POST_DRAW adds to it
  int32_t irsResetState = 0;                        // 0, 1, 3, 10, 30
  std::atomic<uint8_t> keyboardEngaged{0};
  std::atomic<int32_t> keyboardMessageTimer{-1};  // passes until the keyboard messages go; -1 idle
  std::atomic<uint8_t> messageSuppression{0};     // while set, ShowMessage drops every message
  // The last "NEW CRZ ALT-" announcement, whichever page made it, so that the next one replaces it.
  char newCrzAltMessage[25] = {};

 private:
  friend class cMcduPageWork;
  void SelectPageLocked(int page, int argument);
  void SelectByFunctionKey(int page, int argument);
  void Publish();
  void RemoveMessageLocked(int type, const char* text);

  mutable os::CriticalSection pageLock_;
  int pageWorkDepth_ = 0;           // guarded by pageLock_
  mutable std::mutex messageLock_;  // the two message lists and the suppression flag; taken last
  mutable std::mutex screenLock_;
  McduScreenCopy screen_;  // guarded by screenLock_
  bool alignmentSeen_ = false;
  bool alignPrompt_ = false;
};

// Page work on the device: holds its page lock, and publishes the screen for the painter when the outermost
// page work ends. Any thread that runs page operations outside the device's own entries takes one.
class cMcduPageWork {
 public:
  explicit cMcduPageWork(cMCDU_Device* device);
  ~cMcduPageWork();
  cMcduPageWork(const cMcduPageWork&) = delete;
  cMcduPageWork& operator=(const cMcduPageWork&) = delete;

 private:
  cMCDU_Device* device_;
};
