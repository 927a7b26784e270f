/*
 * Turns rows of an airway and a TO ident into waypoints of the plan under revision. A VIA entry
 * goes through FndAwys, which collects in awyCandidates the airways of that ident that leave from
 * FROM; SetTPoint then cuts the stretch from FROM to TO out of one of them and adds its points.
 * FindIntersection finds that TO itself when another airway is typed, so it must run while
 * awyCandidates still belongs to the open row. awyRowCount is the open row, moved on by the
 * callers of SetTPoint, and awyInsertIndex follows the last point added.
 */
#include "fmgs/pages/page_airways.h"

#include <cstring>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/core/log.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/plan/corte_store.h"
#include "fmgs/plan/flight_plan.h"

namespace {
// Bounds the loops that ask the reader for one more airway of the same ident.
constexpr int kMaxOccurrences = 99;
// Nine characters and the terminator just fill Row::via.
constexpr size_t kAirwayIdentMax = 9;

}  // namespace

cMCDUPage_Airways::cMCDUPage_Airways(cMCDU_Device* dev) : CMCDUPage(dev), rev_(dev->fmgc) {}

cFlightPlan* cMCDUPage_Airways::ShownPlan() const { return rev_.TargetPlan(); }

cFPWaypoint* cMCDUPage_Airways::RevWpt() const {
  const cFlightPlan* plan = ShownPlan();
  return plan && awyRevId >= 0 ? plan->WptOfId(awyRevId) : nullptr;
}

bool cMCDUPage_Airways::BadRevPoint() const {
  const cFPWaypoint* w = RevWpt();
  return w && w->legType == kLegNone;
}

// Row 2 answers awyRows[1].to; with all five rows complete, row 5 answers awyRows[4].to, the end
// of the last row. The pointer leads into the page's own rows.
const char* cMCDUPage_Airways::FromOf(int row) const {
  if (row <= 0) return awyRevIdent;
  return awyRows[row < kRows ? row - 1 : kRows - 1].to;
}

void cMCDUPage_Airways::ClearRows() {
  for (Row& r : awyRows) r = Row{};
}

// Needs a non-null fmgc. The texts and positions are copied out under the navDb lock, so callers
// can walk the list after it is released. Without a reader the list is empty.
std::vector<cMCDUPage_Airways::Segment> cMCDUPage_Airways::ReadSegments(const char* airway,
                                                                        int occurrence) const {
  std::vector<Segment> out;
  auto dbLock = fmgc->navDb.Lock();
  cNavDataReader* reader = fmgc->navDb.Reader(kReaderAirwaySegment);
  if (!reader) return out;
  for (int s = 0;; ++s) {
    // The last argument is true for the first segment only; a null answer marks the end of the
    // airway.
    const cNavAirwaySegment* seg = reader->seg_v2(airway, occurrence, s, s == 0);
    if (!seg) break;
    Segment x{};
    CopyText(x.from, sizeof x.from, seg->firstIdent);
    CopyText(x.to, sizeof x.to, seg->secondIdent);
    x.toLat = seg->secondLatitude;
    x.toLon = seg->secondLongitude;
    out.push_back(x);
  }
  return out;
}

void cMCDUPage_Airways::Activate(int index) {
  if (fmgc) {
    std::lock_guard lock(fmgc->fpLock);
    awyRevIndex = index;
    awyRevId = -1;
    awyRevIdent[0] = '\0';
    const cFlightPlan* plan = ShownPlan();
    const cFPWaypoint* w = plan ? plan->WptAt(index) : nullptr;
    // A marker has no leg type and cannot be a FROM, so the search goes on to a real waypoint.
    // awyRevIndex is passed by address and may move with it, which is why awyInsertIndex is set
    // from it only afterwards.
    if (w && w->legType == kLegNone) w = plan->RealWptAt(&awyRevIndex, 0, '+');
    if (w) {
      awyRevId = w->id;
      CopyText(awyRevIdent, sizeof awyRevIdent, w->ident);
    }
  }
  awyCandidates.clear();
  awyInsertIndex = awyRevIndex;
  awyRowCount = 0;
  ClearRows();
  Draw();
}

void cMCDUPage_Airways::Draw() {
  if (!fmgc) return;
  std::lock_guard lock(fmgc->fpLock);
  if (!RevWpt()) {
    // Looked up again at its index (a plan replaced under the page gives new records).
    const cFlightPlan* plan = ShownPlan();
    const cFPWaypoint* w = plan ? plan->WptAt(awyRevIndex) : nullptr;
    if (!w) return;
    awyRevId = w->id;
  }
  const bool tmpy = fmgc->tmpyOpen;
  const int rowColour = tmpy ? kMcduYellow : kMcduCyan;
  int item = 0;
  SetTextItem(0, item++, 13, kMcduWhite, false, " ");
  SetTextItem(3, item++, 0, tmpy ? kMcduYellow : kMcduWhite, false, "AIRWAYS");
  SetTextItem(11, item++, 0, tmpy ? kMcduYellow : kMcduWhite, true, "FROM");
  SetTextItem(16, item++, 0, kMcduGreen, false, RevWpt()->ident);
  int withVia = 0;
  for (int k = 0; k < kRows; ++k) {
    const Row& r = awyRows[k];
    if (!r.via[0]) continue;
    SetTextItem(0, item++, 2 * k + 1, kMcduWhite, true, " VIA");
    SetTextItem(21, item++, 2 * k + 1, kMcduWhite, true, "TO ");
    SetTextItem(0, item++, 2 * k + 2, rowColour, false, r.via);
    if (r.to[0])
      SetTextItem(kColumnRight, item++, 2 * k + 2, rowColour, false, r.to);
    else
      SetTextItem(19, item++, 2 * k + 2, kMcduCyan, false, "[   ]");
    ++withVia;
  }
  if (withVia < kRows) {
    SetTextItem(0, item++, 2 * withVia + 1, kMcduWhite, true, " VIA");
    SetTextItem(0, item++, 2 * withVia + 2, kMcduCyan, false, "[   ]");
  }
  if (tmpy) {
    SetTextItem(0, item++, 11, kMcduYellow, true, " TMPY");
    SetTextItem(19, item++, 11, kMcduAmber, true, "TMPY ");
    SetTextItem(0, item++, 12, kMcduYellow, false, "<F-PLN");
    SetTextItem(17, item++, 12, kMcduAmber, false, "INSERT*");
  } else {
    SetTextItem(0, item++, 12, kMcduWhite, false, "<RETURN");
  }
  items[item].row = kMcduEndRow;
}

// Replaces the candidates in two passes: first every occurrence of the ident is listed, then those
// with a segment starting at FROM are kept. Two airways can share an ident, and only the FROM
// point tells them apart. The scratchpad is cleared only when a candidate remains.
void cMCDUPage_Airways::FndAwys(cMCDUPage_Airways* page, const char* airway, char* viaBuffer,
                                const char* fromIdent) {
  if (!page->fmgc || !airway || !fromIdent) return;
  if (page->BadRevPoint()) {
    LogLine(g_fmgsLog, "Bad pt error in FndAwys: %s,%s.\n", page->RevWpt()->ident, airway);
    return;
  }
  if (std::strlen(airway) > kAirwayIdentMax) {
    page->device->ShowMessage(0, "BAD FORMAT");
    return;
  }
  page->awyCandidates.clear();
  CopyText(viaBuffer, sizeof(Row::via), airway);
  std::vector<Candidate> all;
  {
    auto dbLock = page->fmgc->navDb.Lock();
    cNavDataReader* reader = page->fmgc->navDb.Reader(kReaderAirway);
    if (reader) {
      // The reader keeps its place between rte_v2 calls, each giving the next airway of the ident.
      // The counter is zeroed before the walk so that k counts from the first one, and again after
      // it for the next user of the reader.
      reader->counterA = 0;
      for (int k = 0; k < kMaxOccurrences; ++k) {
        const cNavAirway* a = reader->rte_v2(viaBuffer);
        if (!a) break;
        Candidate c;
        c.ident.assign(a->ident, strnlen(a->ident, sizeof a->ident));
        c.segmentCount = a->segmentCount;
        c.occurrence = k;
        all.push_back(c);
      }
      reader->counterA = 0;
    }
  }
  for (const Candidate& c : all) {
    const std::vector<Segment> segs = page->ReadSegments(viaBuffer, c.occurrence);
    // Only segment starts are compared: a FROM that is merely the end of the last segment leaves
    // nothing to fly and does not count.
    for (int s = 0; s < c.segmentCount && s < static_cast<int>(segs.size()); ++s)
      if (std::strcmp(segs[s].from, fromIdent) == 0) {
        page->awyCandidates.push_back(c);
        break;
      }
  }
  if (page->awyCandidates.empty()) {
    page->device->ShowMessage(0, "AWY/WPT MISMATCH");
    return;
  }
  page->scratchpad[0] = '\0';
  page->Draw();
}

// Works out the half-open range f to t of segments to fly. On an airway A-B, B-C, C-D, from B to D
// gives f = 1 and t = 3, so C and D are added. It does not advance awyRowCount; the caller does
// that when the answer is true.
bool cMCDUPage_Airways::SetTPoint(cMCDUPage_Airways* page, const char* toIdent, int row,
                                  const char* fromIdent) {
  cFMGC_Data* hub = page->fmgc;
  if (!hub || !toIdent || !fromIdent || row < 0 || row >= kRows) return false;
  if (page->BadRevPoint()) {
    LogLine(g_fmgsLog, "Bad pt error in SetTPoint: %s,%s.\n", page->RevWpt()->ident, toIdent);
    return false;
  }
  // Typed text: only what the row holds.
  CopyText(page->awyRows[row].to, sizeof page->awyRows[row].to, toIdent);
  char from[10];
  CopyText(from, sizeof from, fromIdent);
  const char* to = page->awyRows[row].to;
  const char* airway = page->awyRows[row].via;
  int f = -1;
  int t = -1;
  std::vector<Segment> segs;
  for (const Candidate& c : page->awyCandidates) {
    segs = page->ReadSegments(c.ident.c_str(), c.occurrence);
    f = -1;
    t = -1;
    for (int s = 0; s < static_cast<int>(segs.size()); ++s)
      if (std::strcmp(segs[s].from, from) == 0) {
        f = s;
        break;
      }
    if (f < 0) continue;
    // The search runs forward from FROM, so a TO lying behind it on this occurrence is not found
    // and the next candidate is tried.
    for (int s = f; s < static_cast<int>(segs.size()); ++s)
      if (std::strcmp(segs[s].to, to) == 0) {
        t = s + 1;
        break;
      }
    if (t > 0) break;
  }
  // With no candidates f is still -1, so a TO without a matched VIA ends here before the plan is
  // touched.
  if (f < 0 || t <= 0) {
    page->device->ShowMessage(0, "AWY/WPT MISMATCH");
    return false;
  }
  // Taken after the last ReadSegments, so the navDb lock is not held inside this one.
  std::lock_guard lock(hub->fpLock);
  cFlightPlan* plan = page->rev_.OpenForRevision();
  int p = page->awyInsertIndex;
  bool matched = false;
  for (int i = page->awyInsertIndex; i < plan->WptCount(); ++i)
    if (std::strcmp(plan->WptAt(i)->ident, from) == 0) {
      p = i;
      matched = true;
      break;
    }
  // Runs from the highest index down, so that each deletion leaves the indexes still to be visited
  // unchanged.
  for (int i = p; i > page->awyInsertIndex; --i) plan->DeleteWpt(i, false);
  for (int s = f; s < t; ++s) {
    cLookupCandidate cand;
    cand.kind = cLookupCandidate::kEmpty;
    cand.key = -1;
    CopyText(cand.name, sizeof cand.name, segs[s].to);
    cand.latitude = segs[s].toLat;
    cand.longitude = segs[s].toLon;
    cand.value = -1.0;
    // Stepped before the add, so the first point lands right behind the insert point. From index
    // 4, two segments land at 5 and 6, and the next row continues from 6.
    ++page->awyInsertIndex;
    plan->AddWpt(&cand, airway, page->awyInsertIndex, kLegTF, kRoleEnRoute);
  }
  // When FROM was not found in the plan, the new points have no known link to what follows, so a
  // discontinuity is put behind them. None is added at the end of the plan or where one already
  // stands.
  if (!matched && page->RevWpt()) {
    const cFPWaypoint* next = plan->WptAt(page->awyInsertIndex + 1);
    if (next && next->role != kRoleDiscontinuity)
      plan->NewMarkerWpt(page->awyInsertIndex + 1, kRoleDiscontinuity);
  }
  return true;
}

// Completes the open row with the point where its airway meets the new one. The meeting point is
// the first along the new airway, not along the old one. On success awyRowCount has moved on, and
// the caller can enter the new airway from that point.
bool cMCDUPage_Airways::FindIntersection(cMCDUPage_Airways* page, const char* fromIdent,
                                         const char* newAirway, int key) {
  if (!page->fmgc || !fromIdent || !newAirway || key < 1 || key > kRows) return false;
  const char* openVia = page->awyRows[key - 1].via;
  if (page->BadRevPoint()) {
    LogLine(g_fmgsLog, "Bad pt error in FindInters: %s,%s,%s,%d.\n", page->RevWpt()->ident, openVia,
            newAirway, key);
    return false;
  }
  LogLine(g_fmgsLog, "Airways - FindIntersection: %s,%s,%s,%d...\n", fromIdent, openVia, newAirway, key);
  char from[10];
  CopyText(from, sizeof from, fromIdent);
  char airway[10];
  CopyText(airway, sizeof airway, newAirway);
  // The points of the open row's airway after FROM.
  std::vector<std::string> after;
  for (const Candidate& c : page->awyCandidates) {
    bool met = false;
    for (const Segment& s : page->ReadSegments(c.ident.c_str(), c.occurrence)) {
      // Once FROM is met, this and all later segments of the occurrence give their end point, so
      // the list starts with the point after FROM.
      met = met || std::strcmp(s.from, from) == 0;
      if (met) after.emplace_back(s.to);
    }
  }
  if (after.empty()) return false;
  int occurrences = 0;
  {
    auto dbLock = page->fmgc->navDb.Lock();
    cNavDataReader* reader = page->fmgc->navDb.Reader(kReaderAirway);
    if (!reader) return false;
    reader->counterA = 0;
    while (occurrences < kMaxOccurrences && reader->rte_v2(airway)) ++occurrences;
    reader->counterA = 0;
  }
  for (int k = 0; k < occurrences; ++k) {
    for (const Segment& s : page->ReadSegments(airway, k)) {
      for (const std::string& x : after) {
        // Segment starts are compared because the new airway must be able to leave from the
        // meeting point: FndAwys asks the same of its FROM.
        if (x != s.from) continue;
        // The first meeting point ends the search, whatever its outcome.
        if (page->awyRowCount >= kRows ||
            !SetTPoint(page, x.c_str(), page->awyRowCount, page->FromOf(page->awyRowCount))) {
          LogLine(g_fmgsLog, "Airways - FindIntersection: [%s] Failed.\n", x.c_str());
          page->device->ShowMessage(0, "NOT ALLOWED");
          return false;
        }
        ++page->awyRowCount;
        page->Draw();
        LogLine(g_fmgsLog, "Airways - FindIntersection: [%s] OK.\n", x.c_str());
        return true;
      }
    }
  }
  return false;
}

// Fills the open row's VIA without advancing awyRowCount, so another call before a TO is accepted
// overwrites the same row. A null fromIdent means the FROM that the rows themselves give.
void cMCDUPage_Airways::EnterVia(cMCDUPage_Airways* page, const char* airway, const char* fromIdent) {
  if (page->awyRowCount >= kRows || !airway) return;
  char from[10];
  CopyText(from, sizeof from, fromIdent ? fromIdent : page->FromOf(page->awyRowCount));
  FndAwys(page, airway, page->awyRows[page->awyRowCount].via, from);
}

// The row count moves on only when the stretch was found; after a refusal the same row stays open.
// clearScratchpad lets a caller that does not type through the scratchpad leave it alone.
bool cMCDUPage_Airways::EnterToWpt(cMCDUPage_Airways* page, const char* toIdent, const char* fromIdent,
                                   bool clearScratchpad) {
  if (page->awyRowCount >= kRows) return false;
  char from[10];
  CopyText(from, sizeof from, fromIdent ? fromIdent : page->FromOf(page->awyRowCount));
  const bool ok = SetTPoint(page, toIdent, page->awyRowCount, from);
  if (ok) {
    ++page->awyRowCount;
    if (clearScratchpad) page->scratchpad[0] = '\0';
    page->Draw();
  }
  return ok;
}

void cMCDUPage_Airways::Insert() {
  {
    std::lock_guard lock(fmgc->fpLock);
    if (fmgc->revOnAltn) {
      // Only the alternate side is committed; the active-side temporary stays open.
      ReplacePlan(fmgc->altnPlan(), fmgc->altnPlanInUse);
      rev_.DropAltnSide();
    } else {
      rev_.Insert();
    }
    MemorizeRows();
  }
  device->PushPage(kPageFPlanA, 0);
}

void cMCDUPage_Airways::MemorizeRows() {
  if (!fmgc->coRteMain) return;
  // A row with only its VIA lies at awyRowCount and is left out. With two rows complete, the first
  // is stored from the revised waypoint and the second from the first row's TO.
  for (int i = 0; i < awyRowCount && i < kRows; ++i)
    fmgc->coRteMain->MemorizeAirway(awyRows[i].to, awyRows[i].via, FromOf(i));
}

void cMCDUPage_Airways::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  if (key >= kKeyLsk1L && key <= kKeyLsk1L + 4) {
    if (!scratchpad[0]) {
      device->ShowMessage(0, "NOT ALLOWED");
      return;
    }
    char typed[25];
    CopyText(typed, sizeof typed, scratchpad);
    // The row before the one keyed has a VIA but no TO, so the typed airway has to close it first.
    // Key 0 has no row before it and goes straight to EnterVia.
    if (key >= 1 && !awyRows[key - 1].to[0] && awyRows[key - 1].via[0]) {
      if (!FindIntersection(this, FromOf(awyRowCount), typed, key)) {
        device->ShowMessage(0, "NO INTERSECTION FOUND");
        return;
      }
    }
    // After an intersection awyRowCount already points at the next row, whose FROM is the meeting
    // point. If that closed the fifth row, there is no room left for the new airway.
    if (awyRowCount < kRows) EnterVia(this, typed, nullptr);
  } else if (key == kKeyLsk1L + 5) {
    bool toFpln = false;
    {
      std::lock_guard lock(fmgc->fpLock);
      // Decided under the lock and acted on after it. With a temporary plan in hand or the
      // secondary shown, the rows are memorized and the flight plan page comes up; otherwise the
      // page goes back to the revised waypoint.
      toFpln = fmgc->revState == cFMGC_Data::kTmpyPlan ||
               (fmgc->planInUse && fmgc->planInUse->revMark == kRevSecondaryShown);
      if (toFpln) MemorizeRows();
      if (toFpln && fmgc->hooks.writeFplData) fmgc->hooks.writeFplData(*fmgc, fmgc->activePlan());
    }
    if (toFpln)
      device->PushPage(kPageFPlanA, -1);
    else
      device->Return(awyRevIndex);
  } else if (key >= kKeyLsk1R && key <= kKeyLsk1R + 4) {
    // Which of the five right keys was pressed does not matter: the TO always goes to the open
    // row, and only once its VIA has candidates.
    if (!awyCandidates.empty() && scratchpad[0] && awyRowCount < kRows &&
        SetTPoint(this, scratchpad, awyRowCount, FromOf(awyRowCount))) {
      ++awyRowCount;
      scratchpad[0] = '\0';
      Draw();
    } else {
      device->ShowMessage(0, "NOT ALLOWED");
    }
  } else if (key == kKeyLsk1R + 5) {
    if (fmgc->tmpyOpen) Insert();
  }
}
