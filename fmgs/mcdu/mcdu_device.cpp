/*
 * Runs one MCDU: it owns the pages, keeps the stack of opened pages, routes keys, holds the
 * message lists and hands out a copy of the screen. Page work runs inside a cMcduPageWork, which
 * publishes the current page for CopyScreen when the outermost one ends. Selections, pushes and
 * function keys go through SelectPageLocked, while Return reactivates the page below itself.
 * Messages and the screen copy have locks of their own, so they can be reached without page work.
 */
#include "fmgs/mcdu/mcdu_device.h"

#include <cmath>
#include <cstring>

#include "fmgs/core/bounded.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/mcdu_fmgc_link.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "platform/os/profile.h"

namespace {

// The order in which the constructor builds the pages (some pages reach others while they are built).
constexpr int kPageBuildOrder[kMcduPageCount] = {0,  1,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 2,  3,  4,
                                                 5,  6,  7,  31, 32, 34, 35, 33, 36, 37, 38, 39, 40};

// Opening one of these pages keeps revision mode 5 alive, and so does opening F-PLN when one of
// them lies directly below in the history.
bool IsRevisionPage(int page) {
  switch (page) {
    case kPageLatRev:
    case kPageVertRev:
    case kPageDeparture:
    case kPageArrival:
    case kPageDuplicateName:
    case kPageNewWaypoint:
    case kPageNewNavaid:
    case kPageAlternate:
    case kPageHold:
    case kPageAirways:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Page work may nest, as when a key handler calls SelectPage, so one thread must be able to take
// both locks repeatedly. The depth is changed only under the page lock.
cMcduPageWork::cMcduPageWork(cMCDU_Device* device) : device_(device) {
  device_->pageLock_.Enter();
  // Pages read and write the plans throughout (drawing included), on whatever thread brings the key, while
  // the FMGC cycle rebuilds them: page work holds the flight-plan lock too, taken after the page lock.
  if (device_->fmgc) device_->fmgc->fpLock.Enter();
  ++device_->pageWorkDepth_;
}

cMcduPageWork::~cMcduPageWork() {
  // Only the outermost scope publishes, still under both locks, so a reader does not get the
  // half-finished screen of nested work.
  if (--device_->pageWorkDepth_ == 0) device_->Publish();
  if (device_->fmgc) device_->fmgc->fpLock.Leave();
  device_->pageLock_.Leave();
}

cMCDU_Device::cMCDU_Device(cPerfContext* perfContext, cFMGC_Data* fmgcData, cMcduFmgcLink* hubLink)
    : link(hubLink), fmgc(fmgcData), perf(perfContext) {
  // Spans the whole build; the first screen is published when the constructor ends.
  cMcduPageWork work(this);
  for (int id : kPageBuildOrder) InstallPage(id, CreateMcduPage(id, this));
  // The start page is A/C STATUS.
  history[0] = {kPageAircraftData, 0};
  if (CMCDUPage* start = Page(kPageAircraftData)) start->Activate(0);
  remoteDisplayMode = static_cast<uint8_t>(
      os::GetPrivateProfileInt("Common", "HTML_Interface", 1, TessaroFolder() + "FMGS.ini"));
  screenImageAccumulator = 0.0;
}

cMCDU_Device::~cMCDU_Device() {
  for (CMCDUPage*& page : pages) {
    delete page;
    page = nullptr;
  }
  // The waypoints belong to the flight plans.
  waypointList.Clear();
}

// The device takes ownership of the page. One already in the slot is deleted, so pointers to it
// become invalid.
void cMCDU_Device::InstallPage(int id, CMCDUPage* page) {
  if (id < 0 || id >= kMcduPageCount) return;
  delete pages[id];
  pages[id] = page;
}

CMCDUPage* cMCDU_Device::Page(int id) const { return id >= 0 && id < kMcduPageCount ? pages[id] : nullptr; }

CMCDUPage* cMCDU_Device::CurrentPage() const { return Page(CurrentPageId()); }

void cMCDU_Device::Publish() {
  std::lock_guard<std::mutex> lock(screenLock_);
  if (const CMCDUPage* page = CurrentPage()) {
    std::memcpy(screen_.items, page->items, sizeof screen_.items);
  } else {
    // An end row in the first item makes the screen empty, whatever the later items still hold.
    screen_.items[0].row = kMcduEndRow;
  }
  screen_.brightness = brightness;
}

void cMCDU_Device::CopyScreen(McduScreenCopy* out) const {
  // Only the screen lock is taken, so a reader does not wait for running page work and gets the
  // last published state.
  std::lock_guard<std::mutex> lock(screenLock_);
  *out = screen_;
}

void cMCDU_Device::SelectPage(int page, int argument) {
  cMcduPageWork work(this);
  SelectPageLocked(page, argument);
}

// Must run inside page work. An unknown page changes nothing. A page that is already shown is
// activated again, so that it receives the argument.
void cMCDU_Device::SelectPageLocked(int page, int argument) {
  CMCDUPage* target = Page(page);
  if (!target) return;
  if (link) {
    if (link->FlightPhase() != 5 && link->ApproachActivated()) {
      link->ClearApproachActivation();
      cNamedVar("MCDU_ApprActivated").SetInt(0);
    }
    if (link->RevisionMode() == 5) {
      // Both are read before the history is written below. After PushPage the new entry is already
      // in place, so current equals page and below is the page that pushed. After a function key
      // the index is 0 and below is -1.
      const int current = CurrentPageId();
      const int below = historyIndex > 0 ? history[historyIndex - 1].page : -1;
      // With F-PLN at the bottom of the history, the AIRPORT key selects it again with -1 and the
      // mode stays; the F-PLN key sends 0 and ends it.
      const bool stays =
          page == kPageInitB || (page == kPageInitA && (current == kPageInitB || current == kPageSecFPlan)) ||
          IsRevisionPage(page) || (page >= kPageTakeoffPerf && page <= kPageGoAroundPerf) ||
          (page == kPageFPlanA &&
           (current == kPageSecFPlan || IsRevisionPage(below) || (current == kPageFPlanA && argument == -1)));
      if (!stays) link->SetRevisionMode(-1);
    }
  }
  // Not taken after PushPage, whose new entry already names the page: the page underneath is not
  // deactivated.
  if (CurrentPageId() != page) {
    if (CMCDUPage* shown = CurrentPage()) shown->Deactivate();
    history[historyIndex].page = page;
  }
  target->Activate(argument);
}

bool cMCDU_Device::PushPage(int page, int argument) {
  cMcduPageWork work(this);
  if (!Page(page)) return false;
  if (historyIndex + 1 >= kMcduHistorySize) {
    LogLine(g_fmgsLog, "MCDU: page history full, page %d not shown.\n", page);
    return false;
  }
  ++historyIndex;
  // Must precede SelectPageLocked, which takes history[historyIndex] for the current page.
  history[historyIndex] = {page, argument};
  SelectPageLocked(page, argument);
  return true;
}

// Does nothing on the bottom entry. The popped entry stays in the array, where
// IsDuplicateNamesAnswer looks for it, and the argument carries the answer to the page below.
void cMCDU_Device::Return(int argument) {
  cMcduPageWork work(this);
  if (historyIndex < 1) return;
  if (CMCDUPage* shown = CurrentPage()) shown->Deactivate();
  --historyIndex;
  if (CMCDUPage* below = CurrentPage()) below->Activate(argument);
}

void cMCDU_Device::ShowMessage(int type, const char* text) {
  std::lock_guard<std::mutex> lock(messageLock_);
  if (messageSuppression || !text) return;
  McduMessage entry{};
  std::strncpy(entry.text, text, sizeof entry.text - 1);
  entry.amber = type == 1 ? 1 : 0;
  // Uses the text as cut to the buffer, so it matches an earlier copy of the same message. A
  // repeated message is thus listed once and moves to the end.
  RemoveMessageLocked(type, entry.text);
  std::deque<McduMessage>& list = type == 0 ? normalMessages : amberMessages;
  const size_t kept = type == 0 ? kMcduNormalMessagesKept : kMcduAmberMessagesKept;
  list.push_back(entry);
  while (list.size() > kept) list.pop_front();
}

void cMCDU_Device::RemoveMessage(int type, const char* text) {
  std::lock_guard<std::mutex> lock(messageLock_);
  RemoveMessageLocked(type, text);
}

// The caller must hold messageLock_. ShowMessage already does, and a std::mutex cannot be locked
// twice by one thread.
void cMCDU_Device::RemoveMessageLocked(int type, const char* text) {
  if (type < 0 || type > 1 || !text) return;
  std::deque<McduMessage>& list = type == 0 ? normalMessages : amberMessages;
  std::erase_if(list, [text](const McduMessage& m) { return std::strcmp(m.text, text) == 0; });
}

// An amber message hides the normal ones, and within a list the oldest is shown. Without messages,
// out is left unchanged.
bool cMCDU_Device::ShownMessage(McduMessage* out) const {
  std::lock_guard<std::mutex> lock(messageLock_);
  if (!amberMessages.empty()) {
    *out = amberMessages.front();
    return true;
  }
  if (!normalMessages.empty()) {
    *out = normalMessages.front();
    out->amber = 0;
    return true;
  }
  return false;
}

bool cMCDU_Device::DismissOldestMessage() {
  std::lock_guard<std::mutex> lock(messageLock_);
  std::deque<McduMessage>* list = !normalMessages.empty()  ? &normalMessages
                                  : !amberMessages.empty() ? &amberMessages
                                                           : nullptr;
  if (!list) return false;
  list->pop_front();
  return true;
}

// Returns a copy, so ResolveWaypointEntry can keep it as a snapshot to compare with and restore.
std::deque<McduMessage> cMCDU_Device::NormalMessages() const {
  std::lock_guard<std::mutex> lock(messageLock_);
  return normalMessages;
}

void cMCDU_Device::SetNormalMessages(std::deque<McduMessage> list) {
  std::lock_guard<std::mutex> lock(messageLock_);
  normalMessages = std::move(list);
}

// Must run inside page work. The page is checked first, so a missing one leaves the history alone.
// With the index at 0 the new page is the bottom entry, and Return does nothing until another page
// is pushed.
void cMCDU_Device::SelectByFunctionKey(int page, int argument) {
  if (!Page(page)) return;
  historyIndex = 0;
  SelectPageLocked(page, argument);
}

void cMCDU_Device::KeyDispatch(int key) {
  cMcduPageWork work(this);
  cFMGS_Root* root = g_fmgsRoot.load();
  if (root && root->busy.load() != 0) return;
  // The page sees function keys too, and before the switch, so it may already have changed the
  // history or the revision mode.
  if (CMCDUPage* page = CurrentPage()) page->OnKey(key, kMcduKeyFlags);

  switch (key) {
    case kKeyDir:
      if (link && (link->RevisionMode() == 5 || link->TemporaryPlanExists())) {
        ShowMessage(0, "NOT ALLOWED");
        return;
      }
      SelectByFunctionKey(kPageDir, 0);
      return;
    case kKeyProg:
      if (!Page(kPageProgTakeOff)) return;
      if (link && link->RevisionMode() == 5) link->SetRevisionMode(-1);
      // A leftover DUPLICATE NAMES entry at index 1 would make IsDuplicateNamesAnswer take a later
      // positive argument at index 0 for a pilot's choice.
      if (history[1].page == kPageDuplicateName) history[1].page = kPageProgTakeOff;
      SelectByFunctionKey(kPageProgTakeOff, 0);
      return;
    case kKeyFpln:
      SelectByFunctionKey(kPageFPlanA, 0);
      return;
    case kKeyRadNav:
      SelectByFunctionKey(kPageRadNav, 0);
      return;
    case kKeyAirport:
      if (!Page(kPageFPlanA)) return;
      SelectByFunctionKey(kPageFPlanA, -1);
      Page(kPageFPlanA)->AirportKey(1);
      return;
    case kKeyPerf: {
      static constexpr int kPerfPageByPhase[8] = {kPageTakeoffPerf,  kPageTakeoffPerf, kPageClimbPerf,
                                                  kPageCruisePerf,   kPageDescentPerf, kPageApprPerf,
                                                  kPageGoAroundPerf, kPageTakeoffPerf};
      // Without a link phase 0 applies, which opens the takeoff page. Phase 5 opens the approach
      // page; a phase outside 0 to 7 activates none and only resets the history index.
      const int phase = link ? link->FlightPhase() : 0;
      const int target = phase >= 0 && phase <= 7 ? kPerfPageByPhase[phase] : -1;
      if (target >= 0 && !Page(target)) return;
      // Needed here because SelectPageLocked counts the performance pages among those that keep
      // mode 5.
      if (link && link->RevisionMode() == 5) link->SetRevisionMode(-1);
      if (target < 0) {
        historyIndex = 0;
        return;
      }
      SelectByFunctionKey(target, 0);
      return;
    }
    case kKeyInit:
      SelectByFunctionKey(kPageInitA, 0);
      return;
    case kKeyData:
      SelectByFunctionKey(kPageDataIndex, 0);
      return;
    case kKeyFuelPred:
      SelectByFunctionKey(kPageFuelPred, 0);
      return;
    case kKeySecFpln:
      SelectByFunctionKey(kPageSecFPlan, 0);
      return;
    case kKeyMenu:
      SelectByFunctionKey(kPageMenu, 0);
      return;
    default:
      return;  // every other key goes only to the page
  }
}

void cMCDU_Device::PollKeyLVars() {
  cMcduPageWork work(this);
  cNamedVar keysClear(kMcduKeysClearLVar);
  if (keysClear.IsTrue()) return;  // the panel has not released the keys taken last time
  for (int code : kMcduKeyPollOrder) {
    if (!cNamedVar(kMcduKeyLVars[code]).IsTrue()) continue;
    KeyDispatch(code);
    // Stops the following polls until the panel resets it. The loop itself does not test it, so
    // several keys down in one poll are all dispatched, in poll order.
    keysClear.SetBool(true);
  }
  if (cNamedVar(kMcduBrightLVar).IsTrue()) {
    // The limit is tested before the step: 95 becomes 100 and then stays. Exact limits therefore
    // rely on brightness being a multiple of 5.
    if (brightness < 100.0) brightness += 5.0;
    keysClear.SetBool(true);
  }
  if (cNamedVar(kMcduDimLVar).IsTrue()) {
    if (brightness > 0.0) brightness -= 5.0;
    keysClear.SetBool(true);
  }
}

void cMCDU_Device::Update() {
  cMcduPageWork work(this);
  // One aligned IRS is enough. A change is remembered even when INIT A is not shown, so it causes
  // no redraw later.
  const bool aligned = cNamedVar("IRS1_Align_state").Get() >= 1.0 ||
                       cNamedVar("IRS2_Align_state").Get() >= 1.0 ||
                       cNamedVar("IRS3_Align_state").Get() >= 1.0;
  if (aligned != alignmentSeen_) {
    alignmentSeen_ = aligned;
    if (CurrentPageId() == kPageInitA && CurrentPage()) CurrentPage()->Draw();
  }
  const bool prompt = TruncateToInt(cNamedVar("IRS_AlignPrompt_MCDU").Get()) != 0;
  if (prompt != alignPrompt_) {
    alignPrompt_ = prompt;
    if (CurrentPageId() == kPageInitA && CurrentPage()) CurrentPage()->Draw();
  }

  // The F-PLN page is updated on every pass, shown or not.
  if (CMCDUPage* page = CurrentPage()) page->Update();
  // The shown page has just been updated, so F-PLN is left out here when it is current.
  if (CurrentPageId() != kPageFPlanA && Page(kPageFPlanA)) Page(kPageFPlanA)->Update();

  const int knob1 = TruncateToInt(cNamedVar("TS_OVH_IRS1_KNOB").Get());
  const int knob2 = TruncateToInt(cNamedVar("TS_OVH_IRS2_KNOB").Get());
  const int knob3 = TruncateToInt(cNamedVar("TS_OVH_IRS3_KNOB").Get());
  // Moves at most one state per pass. All knobs at 0 lead to 1, all at 1 lead on to 3, the end of
  // the alignment prompt leads to 30, and the next pass removes the message and starts over at 0.
  // State 10 differs from 1 by skipping the wait in 3.
  switch (irsResetState) {
    case 0:
      if (knob1 == 0 && knob2 == 0 && knob3 == 0) irsResetState = 1;
      break;
    case 1:
    case 10:
      // While the scratchpad holds text, neither the knobs are judged nor the message shown.
      if (scratchpad[0] != '\0') break;
      if (knob1 == 1 && knob2 == 1 && knob3 == 1)
        irsResetState = irsResetState == 1 ? 3 : 30;
      else
        ShowMessage(1, "RESET IRS TO NAV");
      break;
    case 3:
      if (!cNamedVar("IRS_AlignPrompt_MCDU").IsTrue()) irsResetState = 30;
      break;
    case 30:
      irsResetState = 0;
      RemoveMessage(1, "RESET IRS TO NAV");
      break;
    default:
      break;
  }

  // Counts passes, not seconds: a value of 3 reaches 0 after three passes, the fourth removes both
  // messages, and -1 then means idle.
  if (keyboardMessageTimer > 0) {
    --keyboardMessageTimer;
  } else if (keyboardMessageTimer == 0) {
    RemoveMessage(1, "KEYB INPUT ON");
    RemoveMessage(1, "KEYB INPUT OFF");
    keyboardMessageTimer = -1;
  }

  // Tried again on each pass until the identity is valid; A/C STATUS is then redrawn if it is
  // shown.
  if (link && !link->AircraftIdentityValid()) {
    link->SetAircraftIdentity();
    if (link->AircraftIdentityValid() && CurrentPageId() == kPageAircraftData && CurrentPage())
      CurrentPage()->Draw();
  }
}

// For callers outside page work. The page may change as soon as the lock is released.
int cMCDU_Device::CurrentPageIdLocked() const {
  std::lock_guard<os::CriticalSection> lock(pageLock_);
  return CurrentPageId();
}
