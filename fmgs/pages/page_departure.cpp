/*
 * Lets the crew choose the runway, SID and transition of the origin and edits the plan at once
 * with each choice. In the SID list Draw fills the line slots with header indices, and SelectSid
 * and SelectTrans take their procedure from those slots, so they act on the numbering of the last
 * Draw. A runway choice clears the SID and moves on to the SID list. The selections hold fpLock
 * while they call Draw, which takes it again, so the lock has to be re-entrant. With redraw false
 * they skip AfterEdit and Draw and leave both to the caller.
 */
#include "fmgs/pages/page_departure.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/core/core_accessors.h"
#include "fmgs/core/log.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {
constexpr int kDefaultClimbLegFt = 2000;
constexpr double kClimbLegNm = 2.5;

// Each kind of SID route has two codes, and both count the same on this page.
bool IsRunwayTransition(char t) { return t == '1' || t == '4'; }
bool IsCommonRoute(char t) { return t == '2' || t == '5'; }
bool IsEnrouteTransition(char t) { return t == '3' || t == '6'; }
}  // namespace

cMCDUPage_Departure::cMCDUPage_Departure(cMCDU_Device* dev) : CMCDUPage(dev), rev_(dev->fmgc) {}

// Without a plan in use the revision state decides alone.
int cMCDUPage_Departure::PageMode() const {
  return fmgc->planInUse && fmgc->planInUse->revMark == kRevSecondaryShown ? kModeSecondary : fmgc->revState;
}

cFlightPlan* cMCDUPage_Departure::EditedPlan() const { return rev_.TargetPlan(); }

// The secondary is edited in place. Otherwise OpenForRevision supplies the plan to edit, which
// need not be the one EditedPlan gave before, so a pointer from there must not be kept across this
// call.
cFlightPlan* cMCDUPage_Departure::OpenEdited() {
  if (PageMode() == kModeSecondary) return EditedPlan();
  return rev_.OpenForRevision();
}

void cMCDUPage_Departure::Activate(int) {
  listMode = 0;
  firstEntry = 0;
  entryCount = 0;
  endShown = false;
  sidChosen = false;
  Draw();
}

// The position of a header in headers_ is the procedure index later handed to InsertSid, so
// unreadable headers are not taken out; the count just ends before the first of them. Readable,
// readable, unreadable, readable gives a headerCount_ of 2.
bool cMCDUPage_Departure::LoadHeaders(const char* icao) {
  // The passes stop at the first header that cannot be read.
  const bool ok = headerCache_.Load(fmgc, icao, &headers_);
  headerCount_ = 0;
  while (headerCount_ < static_cast<int>(headers_.size()) && headers_[headerCount_].ok) ++headerCount_;
  return ok;
}

int cMCDUPage_Departure::DrawRunways(const cPlanAirport* origin) {
  // Draw has already written items 0 to 5.
  int item = 6;
  SetTextItem(0, item++, 3, kMcduWhite, true, " RUNWAYS AVAILABLE");
  entryCount = 0;
  const bool valid = IsAirportIdent(originIdent);
  auto dbLock = fmgc->navDb.Lock();
  cNavDataReader* reader = fmgc->navDb.Reader(kReaderRunway);
  // Without a valid ident or a reader entryCount stays 0, and the loop then ends in its first
  // pass, before reader is used.
  if (valid && reader) entryCount = reader->NumRWYs(originIdent);
  for (int k = 0; k < 4; ++k) {
    const int i = firstEntry + k;
    if (i >= entryCount) {
      SetTextItem(kColumnCentre, item++, 2 * k + 4, kMcduWhite, false, "END");
      endShown = true;
      break;
    }
    const cNavRunway* r = reader->rwy_v2(originIdent, i);
    if (!r) continue;
    const cNavRunway rwy = *r;
    // The designator begins at the fifth character of the name; a name of four characters or fewer
    // gives an empty one.
    const char* ident = std::strlen(rwy.name) > 4 ? rwy.name + 4 : "";
    const bool selected = origin && origin->runwaySet && std::strcmp(origin->RunwayDesignator(), ident) == 0;
    SetTextItemF(0, item++, 2 * k + 4, kMcduCyan, false, "%c%-3s %dM  CRS%03d", selected ? ' ' : '!', ident,
                 static_cast<int>(rwy.length * kFeetToMetres), rwy.course);
    endShown = false;
    if (rwy.ilsFlag == 1)
      SetTextItemF(8, item++, 2 * k + 5, kMcduCyan, true, "%s/%6.2lf", "", rwy.ilsFrequency);
  }
  return item;
}

// Builds two lists of header indices, SIDs and transitions, and shows them side by side from the
// same firstEntry. With a runway set the SIDs come from two passes: first those with a runway
// transition for it, then the common routes of SIDs that have no runway transition at all.
int cMCDUPage_Departure::DrawSids(const cPlanAirport* origin) {
  SetTextItem(0, 6, 3, kMcduWhite, true, " SIDS AVAILABLE   TRANS");
  for (int k = 0; k < 4; ++k) sidSlot[k] = transSlot[k] = -1;
  sidNames.clear();
  const char* designator = origin && origin->runwaySet ? origin->RunwayDesignator() : nullptr;
  std::vector<int> sids;
  auto listed = [&](const char* name) {
    return std::any_of(sids.begin(), sids.end(),
                       [&](int i) { return std::strcmp(headers_[i].name, name) == 0; });
  };
  for (int i = 0; i < headerCount_; ++i) {
    const Header& h = headers_[i];
    if (h.type != kProcSid) continue;
    if (!designator) {
      // Without a runway every SID is listed once, wherever its headers stand in the file.
      if (listed(h.name)) continue;
      sids.push_back(i);
    } else if (IsRunwayTransition(h.routeType[0])) {
      // The name is noted for every runway, not just the one set: the next pass must not offer the
      // common route of a SID that has runway transitions but none for this runway.
      sidNames.emplace_back(h.name);
      if (std::strcmp(h.runway, designator) == 0) sids.push_back(i);
    }
  }
  for (int i = 0; i < headerCount_; ++i) {
    const Header& h = headers_[i];
    if (h.type != kProcSid || !IsCommonRoute(h.routeType[0])) continue;
    if (std::find(sidNames.begin(), sidNames.end(), h.name) != sidNames.end()) continue;
    // Without a runway the first pass has taken each SID name already, so this pass adds nothing.
    if (!designator && listed(h.name)) continue;
    if (!designator || std::strcmp(h.runway, "ALL") == 0 || std::strcmp(h.runway, designator) == 0)
      sids.push_back(i);
  }
  const bool sidListed = !sids.empty();
  // NO SID closes the list and is offered even when no SID was found. sidListed is read before, so
  // that this entry does not count as a SID.
  sids.push_back(noSidMarker);
  entryCount = static_cast<int>(sids.size());
  std::vector<int> trans;
  // With SIDs listed, the transitions are those of the SID in the plan. With none listed they
  // appear only after a choice on this page, and then all of them.
  if (sidChosen || sidListed) {
    for (int i = 0; i < headerCount_; ++i) {
      const Header& h = headers_[i];
      if (h.type != kProcSid || !IsEnrouteTransition(h.routeType[0])) continue;
      if (!sidListed || (origin && std::strcmp(h.name, origin->sid) == 0)) trans.push_back(i);
    }
    // Both columns scroll together, so the longer one sets the range: 2 SIDs and NO SID make 3,
    // and 6 transitions raise it to 6.
    entryCount = std::max(entryCount, static_cast<int>(trans.size()));
  }
  int item = 7;
  for (int k = 0; k < 4; ++k) {
    const int e = firstEntry + k;
    if (e < static_cast<int>(sids.size())) {
      sidSlot[k] = sids[e];
      if (sids[e] == noSidMarker) {
        const bool none = origin && std::strcmp(origin->sid, "NONE") == 0;
        SetTextItemF(0, item++, 2 * k + 4, kMcduCyan, false, "%cNO SID", none ? ' ' : '!');
      } else {
        const Header& h = headers_[sids[e]];
        const bool same = origin && std::strcmp(h.name, origin->sid) == 0;
        SetTextItemF(0, item++, 2 * k + 4, kMcduCyan, false, "%c%s", same ? ' ' : '!', h.name);
      }
    }
    if (e < static_cast<int>(trans.size())) {
      transSlot[k] = trans[e];
      const Header& h = headers_[trans[e]];
      // In an enroute transition header the runway field holds the name of the transition.
      const bool same = origin && std::strcmp(h.runway, origin->sidTrans) == 0;
      SetTextItemF(kColumnRight, item++, 2 * k + 4, kMcduCyan, false, "%s%c", h.runway, same ? ' ' : '#');
    }
  }
  return item;
}

void cMCDUPage_Departure::Draw() {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  std::lock_guard lock(fmgc->fpLock);
  const int mode = PageMode();
  const bool tmpy = mode == 1;
  const int title = tmpy ? kMcduYellow : kMcduWhite;
  const int chosen = tmpy ? kMcduYellow : kMcduGreen;
  const cFlightPlan* plan = EditedPlan();
  const cPlanAirport* origin = plan ? plan->origin : nullptr;
  CopyText(originIdent, sizeof originIdent, origin ? origin->ident : "");
  SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  SetTextItem(0, 1, 0, title, false, " DEPARTURES");
  SetTextItem(22, 2, 0, kMcduWhite, false, "!#");
  SetTextItem(13, 3, 0, title, true, "FROM");
  SetTextItem(17, 4, 0, kMcduGreen, false, originIdent);
  SetTextItem(0, 5, 1, kMcduWhite, true, " RWY      SID    TRANS");
  bool transListed = false;
  int item = 7;
  if (listMode == 0) {
    item = DrawRunways(origin);
  } else {
    // One read of the procedure file per draw; the selections use the numbering of this draw.
    if (!LoadHeaders(originIdent) && originIdent[0])
      LogLine(g_fmgsLog, "DEPARTURE: [%s] is no airport ident.\n", originIdent);
    item = DrawSids(origin);
    for (int k = 0; k < 4; ++k) transListed = transListed || transSlot[k] != -1;
  }
  if (origin && origin->runwaySet)
    SetTextItem(1, item++, 2, chosen, false, origin->RunwayDesignator());
  else
    SetTextItem(1, item++, 2, kMcduWhite, false, "---");
  if (origin && origin->sid[0])
    SetTextItem(10, item++, 2, chosen, false, origin->sid);
  else
    SetTextItem(10, item++, 2, kMcduWhite, false, "----");
  // NONE needs a SID line chosen on this page and a screen without transitions; otherwise the
  // transition of the plan or the dashes are shown.
  if (listMode == 1 && !transListed && sidChosen)
    SetTextItem(19, item++, 2, chosen, false, "NONE");
  else if (origin && origin->sidTrans[0])
    SetTextItem(19, item++, 2, chosen, false, origin->sidTrans);
  else
    SetTextItem(19, item++, 2, kMcduWhite, false, "----");
  if (tmpy) {
    SetTextItem(0, item++, 11, kMcduYellow, true, " TMPY");
    SetTextItem(0, item++, 12, kMcduYellow, false, "<F-PLN");
    SetTextItem(19, item++, 11, kMcduAmber, true, "TMPY ");
    SetTextItem(17, item++, 12, kMcduAmber, false, "INSERT*");
  } else {
    SetTextItem(0, item++, 12, kMcduWhite, false, "<RETURN");
  }
  // With 6 entries the first screen shows $ (0 < 2) and the second, from entry 4, just &.
  SetTextItemF(kColumnRight, item++, 13, kMcduWhite, false, "%c%c", firstEntry < entryCount - 4 ? '$' : ' ',
               firstEntry > 0 ? '&' : ' ');
  items[item].row = kMcduEndRow;
}

// The index counts the runways of the airport, not the lines of the screen. The checks come before
// OpenEdited, so that a refused choice opens no temporary plan. Choosing the runway already set
// changes nothing and returns false.
bool cMCDUPage_Departure::SelectRunway(cMCDUPage_Departure* page, int index, bool redraw) {
  if (index < 0 || !page->fmgc) return false;
  cFMGC_Data* hub = page->fmgc;
  std::lock_guard lock(hub->fpLock);
  cFlightPlan* plan = page->EditedPlan();
  if (!plan || !IsAirportIdent(plan->origin->ident)) return false;
  char icao[8];
  CopyText(icao, sizeof icao, plan->origin->ident);
  cNavRunway rwy{};
  {
    auto dbLock = hub->navDb.Lock();
    cNavDataReader* reader = hub->navDb.Reader(kReaderRunway);
    if (!reader) return false;
    if (index >= reader->NumRWYs(icao)) {
      page->device->ShowMessage(0, "NOT ALLOWED");
      return false;
    }
    const cNavRunway* r = reader->rwy_v2(icao, index);
    if (!r) return false;
    // Copied, so that the runway can be used after the database lock is released.
    rwy = *r;
  }
  rwy.name[sizeof rwy.name - 1] = '\0';
  const char* ident = std::strlen(rwy.name) > 4 ? rwy.name + 4 : "";
  if (plan->origin->runwaySet && std::strcmp(plan->origin->RunwayDesignator(), ident) == 0) return false;
  plan = page->OpenEdited();
  cPlanAirport* origin = plan->origin;
  // The SID and its transition belong to the runway before. They are removed twice over: the
  // waypoints from the plan, and the names from the airport record, which Draw reads for the line
  // of chosen items.
  plan->DeleteRole(kRoleSid);
  origin->sid[0] = '\0';
  plan->DeleteRole(kRoleSidTrans);
  origin->sidTrans[0] = '\0';
  const bool result = plan->SetRunway(&rwy, origin);
  // The first waypoint is put at the position of the runway, its course corrected by the magnetic
  // variation. It has to be set before the climb leg, whose end lies 2.5 NM ahead of it on that
  // course; the altitude is the perf value when set, else 2000.
  if (cFPWaypoint* w0 = plan->WptAt(0)) {
    w0->fix = cLatLon{rwy.latitude, rwy.longitude};
    w0->course = AddAngle360(rwy.course, GetSimMagVar());
    w0->predAlt = rwy.elevation;
    const int altitude =
        plan->perf && plan->perf->thrRedHeight.set ? plan->perf->thrRedHeight.value : kDefaultClimbLegFt;
    cLatLon ahead{};
    PointFromCourseDistance(&ahead, w0->fix, w0->course, kClimbLegNm);
    plan->InsertClimbLeg(altitude, ahead, w0->course);
  }
  LogLine(g_fmgsLog, "FP change: RWY selected: [%s].\n", rwy.name);
  // The SID list comes next; firstEntry counted runways until now and has to start again.
  page->listMode = 1;
  page->firstEntry = 0;
  if (plan->perf) plan->perf->DefaultZfwData(hub);
  if (redraw) {
    page->rev_.AfterEdit(plan);
    page->Draw();
  }
  return result;
}

// Returns the result of InsertSid, hence false for NO SID although the plan is edited. A line
// without a SID leaves the plan alone and shows no message.
bool cMCDUPage_Departure::SelectSid(cMCDUPage_Departure* page, int line, bool redraw) {
  if (line < 0 || line > 3 || page->sidSlot[line] == -1 || !page->fmgc) return false;
  std::lock_guard lock(page->fmgc->fpLock);
  cFlightPlan* plan = page->OpenEdited();
  bool result = false;
  if (page->sidSlot[line] == noSidMarker)
    plan->SelectNoSid(plan);
  else
    result = plan->InsertSid(plan, page->sidSlot[line], -1);
  if (redraw) page->rev_.AfterEdit(plan);
  // Set before Draw, which reads it when it lists the transitions and when it writes NONE.
  page->sidChosen = true;
  if (redraw) page->Draw();
  return result;
}

// The counterpart of SelectSid: the -1 now stands in the place of the SID index and the transition
// index is given. An empty line is answered with a message here.
bool cMCDUPage_Departure::SelectTrans(cMCDUPage_Departure* page, int line, bool redraw) {
  if (line < 0 || line > 3 || !page->fmgc) return false;
  if (page->transSlot[line] == -1) {
    page->device->ShowMessage(0, "NOT ALLOWED");
    return false;
  }
  std::lock_guard lock(page->fmgc->fpLock);
  cFlightPlan* plan = page->OpenEdited();
  const bool result = plan->InsertSid(plan, -1, page->transSlot[line]);
  if (redraw) {
    page->rev_.AfterEdit(plan);
    page->Draw();
  }
  return result;
}

void cMCDUPage_Departure::Insert() {
  {
    std::lock_guard lock(fmgc->fpLock);
    if (fmgc->revOnAltn) {
      // Only the alternate side is committed; the active-side temporary stays open.
      cFlightPlan* altn = fmgc->altnPlan();
      // The revised alternate is copied while altnPlanInUse still points to it, so DropAltnSide
      // has to come after.
      if (altn != fmgc->altnPlanInUse) {
        altn->Clear();
        altn->CopyFrom(*fmgc->altnPlanInUse);
      }
      rev_.DropAltnSide();
      fmgc->altnRevState = 3;
    } else {
      rev_.Insert();
    }
  }
  LogLine(g_fmgsLog, "FP change, TMPY INSERTED D.\n");
  device->PushPage(kPageFPlanA, 0);
}

void cMCDUPage_Departure::OnKey(int key, uint32_t flags) {
  // Read before the base handles the key, so that RETURN and INSERT act on the state in which the
  // key was pressed.
  const bool tmpyOpen = fmgc && fmgc->tmpyOpen;
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  if (key >= kKeyLsk1L + 1 && key <= kKeyLsk1L + 4) {
    if (listMode == 0)
      SelectRunway(this, firstEntry + key - 1, true);
    else
      SelectSid(this, key - 1, true);
  } else if (key == kKeyLsk1L + 5) {
    if (!tmpyOpen) {
      entryCount = 0;
      endShown = false;
      device->PushPage(kPageLatRev, 0);
    } else {
      device->PushPage(kPageFPlanA, 0);
    }
  } else if (key >= kKeyLsk1R + 1 && key <= kKeyLsk1R + 4) {
    if (listMode == 1) SelectTrans(this, key - kKeyLsk1R - 1, true);
  } else if (key == kKeyLsk1R + 5) {
    if (tmpyOpen)
      Insert();
    else
      device->ShowMessage(0, "NOT ALLOWED");
  } else if (key == kKeyArrowUp) {
    // SIDs page by the count: with 6 entries 0 + 4 < 6 allows one step and 4 + 4 stops the next.
    if ((listMode == 0 && !endShown) || (listMode == 1 && firstEntry + 4 < entryCount)) {
      firstEntry += 4;
    } else {
      device->ShowMessage(0, "NOT ALLOWED");
    }
    Draw();
  } else if ((key == kKeyNextPage && listMode == 0) || (key == kKeyPrevPage && listMode == 1)) {
    listMode = key == kKeyNextPage ? 1 : 0;
    // These three values describe the list just left and would give the new one a wrong start.
    endShown = false;
    entryCount = 0;
    firstEntry = 0;
    Draw();
  } else if (key == kKeyArrowDown) {
    // A step below entry 0 is taken back, so that Draw gets no negative index.
    firstEntry -= 4;
    if (firstEntry >= 0) {
      Draw();
    } else {
      firstEntry = 0;
      device->ShowMessage(0, "NOT ALLOWED");
    }
  }
}
