/*
 * Lets the pilot choose approach, STAR, transition and approach via for the destination, with one
 * three-line screen shared by three lists that listMode picks. Draw loads the procedure headers
 * and runways and refills the per-line slots, and OnKey passes a pressed line to a Select method,
 * which reads those slots back. So a Select method is right only for the lines of the latest Draw.
 * Edits go to the plan that rev_ opens, and Insert commits them. The Select methods hold fpLock
 * while they call Draw, which locks it again, so fpLock must allow the same thread to lock it
 * twice.
 */
#include "fmgs/pages/page_arrival.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/core/core_accessors.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/radio_autotune.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {
// Runway lengths are held in feet while distances along a course are in nautical miles: 10000 ft
// gives about 1.646 NM.
constexpr double kFeetToNm = 0.000164578834;
constexpr double kFinalFixNm = 5.0;
constexpr int kPhaseClimb = 2;
constexpr int kPhaseDescent = 4;
constexpr int kPhaseApproach = 5;

// These two tests split the STAR headers: the first kind fills the STAR column by name, the second
// fills the TRANS column for the STAR already chosen. A route type in neither set is not listed at
// all.
bool IsStarEntry(char t) { return t == '2' || t == '3' || t == '5' || t == '6'; }
bool IsStarTransition(char t) { return t == '1' || t == '4'; }
bool Same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

std::string ApproachText(const cProcHeader& h, bool final) {
  const char letter = final ? h.routeType[0] : h.name[0];
  const char* word = "";
  switch (letter) {
    case 'I':
      word = "ILS";
      break;
    case 'D':
      // A final of route type D whose name starts with L is a localizer approach, so the name
      // decides between LOC and VOR.
      word = final && h.name[0] == 'L' ? "LOC" : "VOR";
      break;
    case 'L':
      word = "LOC";
      break;
    case 'G':
    case 'C':
    case 'R':
      word = "RNV";
      break;
    case 'N':
      word = "NDB";
      break;
    case 'Q':
      word = final ? "NDB" : "";
      break;
    case 'V':
    case 'S':
      word = final ? "VOR" : "";
      break;
    default:
      break;
  }
  std::string text = word;
  // An empty name must not be stepped over, since name + 1 would then point past its terminator.
  if (h.name[0]) text += h.name + 1;
  return text;
}

cMCDUPage_Arrival::cMCDUPage_Arrival(cMCDU_Device* dev) : CMCDUPage(dev), rev_(dev->fmgc) {
  // Each stage owns a spare plan for as long as the page lives, so StageVia only has to copy
  // contents into it.
  for (ViaStage& v : viaStage_) v.before = std::make_unique<cFlightPlan>(dev->fmgc, false);
}

namespace {
// The real waypoints in order (the path builder and the predictions add and remove pseudo waypoints).
std::vector<int32_t> IdsOf(const cFlightPlan* plan) {
  // Pseudo waypoints are left out so that a rebuild, which changes only those, does not make a
  // staged via look like a foreign edit.
  std::vector<int32_t> ids;
  for (int i = 0; i < plan->WptCount(); ++i)
    if (!plan->WptAt(i)->IsPseudo()) ids.push_back(plan->WptAt(i)->id);
  return ids;
}
}  // namespace

// True while the plan still holds the waypoints left by the last via choice. Another plan, or a
// real waypoint added, removed or moved since then, makes it false, and the saved copy must then
// not be put back because it would undo that other edit.
bool cMCDUPage_Arrival::ViaStaged(const cFlightPlan* plan, int side) const {
  const ViaStage& v = viaStage_[side];
  return v.plan == plan && IdsOf(plan) == v.ids;
}

// Called before a via goes in, so that vias replace each other instead of piling up. If the last
// via is still in place, the plan goes back to its state before it; otherwise the present plan is
// saved as that state. Choosing via A and then B thus restores the plan without A before B is
// inserted.
void cMCDUPage_Arrival::StageVia(cFlightPlan* plan, int side) {
  ViaStage& v = viaStage_[side];
  if (ViaStaged(plan, side)) {
    ReplacePlan(plan, v.before.get());
  } else {
    ReplacePlan(v.before.get(), plan);
    v.plan = plan;
  }
}

// Must follow the insertion of the via, because ViaStaged compares later plans with the waypoints
// stored here.
void cMCDUPage_Arrival::RecordVia(const cFlightPlan* plan, int side) {
  viaStage_[side].ids = IdsOf(plan);
}

// Takes the staged via out again and forgets the stage, so the same copy is not restored a second
// time. It does nothing if the plan was edited since.
void cMCDUPage_Arrival::DropVia(cFlightPlan* plan, int side) {
  if (!ViaStaged(plan, side)) return;
  ReplacePlan(plan, viaStage_[side].before.get());
  viaStage_[side].plan = nullptr;
}

// The secondary is recognised by the mark on the plan in use, not by a flag of this page, so the
// answer can change between two calls.
bool cMCDUPage_Arrival::SecondaryShown() const {
  return fmgc->planInUse && fmgc->planInUse->revMark == kRevSecondaryShown;
}

int cMCDUPage_Arrival::PageMode() const { return SecondaryShown() ? kModeSecondary : fmgc->revState; }

// Four cases: secondary or not, and main or alternate side. This is the plan Draw reads; the
// Select methods change the one from OpenEdited instead.
const cFlightPlan* cMCDUPage_Arrival::ShownPlan() const {
  if (SecondaryShown()) return fmgc->revOnAltn ? fmgc->secAltnPlan() : fmgc->secPlan();
  return fmgc->revOnAltn ? fmgc->altnPlanInUse : fmgc->planInUse;
}

cFlightPlan* cMCDUPage_Arrival::EditedPlan() const { return rev_.TargetPlan(); }

cFlightPlan* cMCDUPage_Arrival::OpenEdited() { return rev_.OpenForRevision(); }

bool cMCDUPage_Arrival::AlternateExists() const {
  if (SecondaryShown()) return fmgc->secAltnPlan()->HasAirports() || fmgc->altnPlan()->HasAirports();
  return fmgc->altnPlan()->HasAirports();
}

void cMCDUPage_Arrival::Rebuild(cFlightPlan* plan) {
  rev_.AfterEdit(plan);
  // In flight the first build settles the active leg the second one starts from.
  if (fmgc->FlightPhase() >= kPhaseClimb) rev_.AfterEdit(plan);
}

// Each entry to the page starts at the approach list. Clearing runwayMemo matters because
// DrawApproaches fills it only when it is empty, so runways of an earlier destination would
// otherwise stay.
void cMCDUPage_Arrival::Activate(int) {
  listMode = 0;
  firstEntry = 0;
  entryCount = 0;
  runwayMemo.clear();
  ClearLines();
  Draw();
}

// Slots hold indexes into headers_ or runways_, and 0 is a valid index, so -1 marks a line that
// offers nothing. Each list clears them before filling, or a key could act on an entry of the list
// shown before.
void cMCDUPage_Arrival::ClearLines() {
  for (int k = 0; k < 3; ++k) {
    lineName[k][0] = '\0';
    starLineName_[k][0] = '\0';
    lineRunway[k] = apprSlot[k] = starSlot[k] = starTransSlot[k] = viaSlot[k] = -1;
    runwayEntry[k] = false;
  }
}

// Writes the line in up to four items, with the ILS data one row below. Line k is on row 6, 8 or
// 10, beside the third to fifth line select keys.
void cMCDUPage_Arrival::DrawRunwayLine(int k, const cNavRunway* rwy, const char* ilsIdent, bool selected,
                                       bool tmpy) {
  const int colour = !tmpy && selected ? kMcduGreen : kMcduCyan;
  const int row = 2 * k + 6;
  if (!rwy) {
    // No runway of the destination matches the approach: its name alone.
    SetTextItemF(0, itemCursor_++, row, colour, false, "%c%s", selected ? ' ' : '!', lineName[k]);
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%-8s %d", lineName[k], static_cast<int>(rwy->length * kFeetToMetres));
  // The suffix starts at the length of the text, although the mark in front moves the text one
  // column right. ILS27L with 3000 m is 13 characters, so its last digit falls in column 13, on
  // the suffix's leading blank, and the M follows in column 14.
  SetTextItemF(static_cast<int>(std::strlen(text)), itemCursor_++, row, colour, true, " M   CRS%03d",
               rwy->course);
  // Tests the line name, not the runway, so an RNV line or a bare runway shows no ILS data even
  // where the runway has an ILS.
  if ((text[0] == 'I' || text[0] == 'L') && rwy->ilsCourse != 0) {
    if (ilsIdent && ilsIdent[0]) SetTextItemF(4, itemCursor_++, row + 1, colour, true, "%-4s", ilsIdent);
    SetTextItemF(8, itemCursor_++, row + 1, colour, true, "%s/%6.2lf", "", rwy->ilsFrequency);
  }
  SetTextItemF(0, itemCursor_++, row, colour, false, "%c%s", selected ? ' ' : '!', text);
}

// Lists the final approaches, then each runway that has one, then the runways without any. The
// first two groups put a header index in apprSlot. runwayEntry tells a bare runway from an
// approach, and SelectApproach depends on that difference.
void cMCDUPage_Arrival::DrawApproaches(const cPlanAirport* dest, bool tmpy) {
  SetTextItem(0, itemCursor_++, 3, kMcduWhite, true, "APPR");
  SetTextItem(0, itemCursor_++, 4, kMcduWhite, false, "<VIAS");
  SetTextItem(0, itemCursor_++, 5, kMcduWhite, true, " APPR AVAILABLE");
  ClearLines();
  entryCount = 0;
  for (RunwayMemo& r : runwayMemo) r.position = -1;

  std::vector<int> finals;
  std::vector<std::pair<std::string, int>> apprRunways;  // runway field, its first approach
  for (int i = 0; i < static_cast<int>(headers_.size()); ++i) {
    const cProcHeader& h = headers_[i];
    if (!h.ok) {
      LogLine(g_fmgsLog, "next_proc error 10.\n");
      continue;
    }
    if (h.type != kProcFinal) continue;
    finals.push_back(i);
    // Keeps one entry per runway with its first approach. Headers for ILS27L, RNV27L and ILS09
    // give three approaches but two runway entries, 27L and 09.
    if (std::none_of(apprRunways.begin(), apprRunways.end(),
                     [&](const auto& r) { return r.first == h.runway; }))
      apprRunways.emplace_back(h.runway, i);
  }
  const int m = static_cast<int>(runways_.size());
  // The memo outlives single draws while runways_ is loaded again each time, which is why the
  // stored index is checked against m before use.
  if (runwayMemo.empty())
    for (int i = 0; i < m; ++i)
      if (RunwayIdentOf(runways_[i])[0]) runwayMemo.push_back({RunwayIdentOf(runways_[i]), i, -1, -1});

  const char* runwayIdent = dest && dest->runwaySet ? dest->RunwayDesignator() : "";
  const char* runwayName = dest && dest->runwaySet ? dest->runwayName : "";
  auto ilsIdentOf = [&](const cNavRunway& rwy, char* out) {
    out[0] = '\0';
    // The database lock is taken while Draw already holds fpLock. SelectApproach uses the same
    // order, and new code should keep it to avoid a deadlock.
    auto dbLock = fmgc->navDb.Lock();
    if (cNavDataReader* reader = fmgc->navDb.Reader(kReaderRunway)) reader->rwyILS(rwy.name, out);
    out[5] = '\0';
  };
  const int screen = firstEntry / 3;

  if (finals.empty()) {
    // No approach at all: the runways, three a screen.
    apprListKind = 1;
    for (int k = 0; k < 3; ++k) {
      runwayEntry[k] = true;
      const int i = firstEntry + k;
      if (i >= m || !RunwayIdentOf(runways_[i])[0]) continue;
      CopyText(lineName[k], sizeof lineName[k], RunwayIdentOf(runways_[i]));
      lineRunway[k] = i;
      for (RunwayMemo& r : runwayMemo)
        if (r.ident == lineName[k]) r.screen = screen;
      DrawRunwayLine(k, &runways_[i], "", Same(runways_[i].name, runwayName), tmpy);
    }
    return;
  }

  const int a = static_cast<int>(finals.size());
  const int rEntries = static_cast<int>(apprRunways.size());
  // With 4 approaches on 2 of 3 runways this is 4 + 2 + 1 = 7, so the last screen starts at entry
  // 6 and holds the one plain runway.
  entryCount = a + rEntries + std::max(0, m - rEntries);
  apprListKind = 0;
  // The runways without an approach follow the runway entries in file order.
  std::vector<RunwayMemo*> plain;
  for (RunwayMemo& r : runwayMemo)
    if (std::none_of(apprRunways.begin(), apprRunways.end(),
                     [&](const auto& x) { return x.first == r.ident; }))
      plain.push_back(&r);

  for (int k = 0; k < 3; ++k) {
    const int e = firstEntry + k;
    const char* runwayField = nullptr;
    if (e < a) {
      const cProcHeader& h = headers_[finals[e]];
      apprSlot[k] = finals[e];
      CopyText(lineName[k], sizeof lineName[k], ApproachText(h, true).c_str());
      runwayField = h.runway;
    } else if (e < a + rEntries) {
      const auto& r = apprRunways[e - a];
      apprSlot[k] = r.second;
      runwayEntry[k] = true;
      CopyText(lineName[k], sizeof lineName[k], r.first.c_str());
      runwayField = headers_[r.second].runway;
      for (RunwayMemo& memo : runwayMemo)
        if (memo.ident == r.first) memo.screen = 999;
    } else if (e - a - rEntries < static_cast<int>(plain.size())) {
      RunwayMemo& memo = *plain[e - a - rEntries];
      if (memo.index < 0 || memo.index >= m || std::strlen(runways_[memo.index].name) <= 4) continue;
      runwayEntry[k] = true;
      memo.position = e;
      memo.screen = screen;
      lineRunway[k] = memo.index;
      CopyText(lineName[k], sizeof lineName[k], memo.ident.c_str());
      DrawRunwayLine(k, &runways_[memo.index], "", Same(runways_[memo.index].name, runwayName), tmpy);
      apprListKind = -1;
      continue;
    } else {
      continue;
    }
    // The header names its runway by text, so the runway record is searched by ident. The index
    // kept in lineRunway is what SelectApproach reads the runway with; it stays -1 if none
    // matches.
    const cNavRunway* rwy = nullptr;
    for (int i = 0; i < m; ++i)
      if (Same(RunwayIdentOf(runways_[i]), runwayField)) {
        rwy = &runways_[i];
        lineRunway[k] = i;
        break;
      }
    char ils[8] = {};
    if (rwy && (lineName[k][0] == 'I' || lineName[k][0] == 'L') && rwy->ilsCourse != 0) ilsIdentOf(*rwy, ils);
    // Once an approach is set, only its own line counts as selected. The entry of its runway does
    // not, because 27L is not equal to ILS27L.
    const bool selected = dest && dest->approach[0]
                              ? Same(lineName[k], dest->approach)
                              : dest && dest->runwaySet && Same(lineName[k], runwayIdent);
    DrawRunwayLine(k, rwy, ils, selected, tmpy);
  }
}

// Shows two independent columns that scroll together: STARs on the left, transitions of the chosen
// STAR on the right. One line can therefore have both a starSlot and a starTransSlot.
void cMCDUPage_Arrival::DrawStars(const cPlanAirport* dest, bool tmpy) {
  SetTextItem(0, itemCursor_++, 3, kMcduWhite, true, "APPR");
  SetTextItem(0, itemCursor_++, 4, kMcduWhite, false, "<VIAS");
  SetTextItem(0, itemCursor_++, 5, kMcduWhite, true, " STARS AVAILABLE  TRANS");
  ClearLines();
  entryCount = 0;
  starNames.clear();
  const char* runwayIdent = dest && dest->runwaySet ? dest->RunwayDesignator() : "";
  std::vector<int> stars;
  for (int i = 0; i < static_cast<int>(headers_.size()); ++i) {
    const cProcHeader& h = headers_[i];
    if (!h.ok) {
      LogLine(g_fmgsLog, "next_proc error 13.\n");
      continue;
    }
    if (h.type != kProcStar || !IsStarEntry(h.routeType[0])) continue;
    // A STAR for one runway is listed only when that runway is chosen. Without a runway only those
    // marked ALL appear.
    if (!Same(h.runway, "ALL") && !(runwayIdent[0] && Same(h.runway, runwayIdent))) continue;
    // A STAR may have several headers of the same name; the first one is listed and its index is
    // what gets inserted.
    if (std::find(starNames.begin(), starNames.end(), h.name) != starNames.end()) continue;
    starNames.emplace_back(h.name);
    stars.push_back(i);
  }
  entryCount = static_cast<int>(stars.size());
  std::vector<int> trans;
  if (dest && dest->star[0]) {
    for (int i = 0; i < static_cast<int>(headers_.size()); ++i) {
      const cProcHeader& h = headers_[i];
      if (!h.ok) {
        LogLine(g_fmgsLog, "next_proc error 15.\n");
        continue;
      }
      if (h.type == kProcStar && IsStarTransition(h.routeType[0]) && Same(h.name, dest->star))
        trans.push_back(i);
    }
  }
  const int t = static_cast<int>(trans.size());
  // NO TRANS counts for scrolling: after exactly three transitions it would otherwise never be reachable.
  if (t > 0) entryCount = std::max(entryCount, t + 1);
  auto colour = [&](bool selected) { return !tmpy && selected ? kMcduGreen : kMcduCyan; };
  for (int k = 0; k < 3; ++k) {
    const int e = firstEntry + k;
    const int row = 2 * k + 6;
    if (e < static_cast<int>(stars.size())) {
      const cProcHeader& h = headers_[stars[e]];
      const bool selected = dest && Same(h.name, dest->star);
      starSlot[k] = stars[e];
      CopyText(lineName[k], sizeof lineName[k], h.name);
      // The transition on the same line overwrites lineName below, so the STAR name is kept
      // separately for SelectStar to compare.
      CopyText(starLineName_[k], sizeof starLineName_[k], h.name);
      SetTextItemF(0, itemCursor_++, row, colour(selected), false, "%c%s", selected ? ' ' : '!', h.name);
    }
    if (e < t) {
      // In a transition header the runway field carries the transition's ident, so that field is
      // shown, compared and later inserted.
      const cProcHeader& h = headers_[trans[e]];
      const bool selected = dest && Same(h.runway, dest->starTrans);
      starTransSlot[k] = trans[e];
      CopyText(lineName[k], sizeof lineName[k], h.runway);
      SetTextItemF(kColumnRight, itemCursor_++, row, colour(selected), false, "%s%c", h.runway,
                   selected ? ' ' : '#');
    } else if (t > 0 && e == t) {
      const bool selected = dest && Same(dest->starTrans, "NO TRANS");
      noTransLine = k;
      SetTextItemF(kColumnRight, itemCursor_++, row, colour(selected), false, "NO TRANS%c",
                   selected ? ' ' : '#');
    }
  }
}

// Lists the vias of the chosen approach and then NO VIA. Without an approach nothing is listed, as
// there is nothing to match the headers with.
void cMCDUPage_Arrival::DrawVias(const cPlanAirport* dest, bool tmpy) {
  SetTextItem(0, itemCursor_++, 3, kMcduWhite, true, " APPR AVAILABLE");
  SetTextItem(0, itemCursor_++, 4, kMcduWhite, false, "VIAS");
  ClearLines();
  entryCount = 0;
  if (!dest || !dest->approach[0]) return;
  std::vector<int> vias;
  for (int i = 0; i < static_cast<int>(headers_.size()); ++i) {
    const cProcHeader& h = headers_[i];
    if (!h.ok) {
      LogLine(g_fmgsLog, "next_proc error 17.\n");
      continue;
    }
    if (h.type == kProcApptr && ApproachText(h, false) == dest->approach) vias.push_back(i);
  }
  const int v = static_cast<int>(vias.size());
  // NO VIA takes one entry after the vias and is offered only when there is at least one.
  entryCount = v > 0 ? v + 1 : 0;
  auto colour = [&](bool selected) { return !tmpy && selected ? kMcduGreen : kMcduCyan; };
  for (int k = 0; k < 3; ++k) {
    const int e = firstEntry + k;
    const int row = 2 * k + 6;
    if (e < v) {
      // The via ident stands in the header's runway-or-transition field, where the insertion reads it too.
      const cProcHeader& h = headers_[vias[e]];
      const bool selected = Same(h.runway, dest->appVia);
      viaSlot[k] = vias[e];
      CopyText(lineName[k], sizeof lineName[k], h.runway);
      SetTextItemF(0, itemCursor_++, row, colour(selected), false, "%c%s", selected ? ' ' : '!', h.runway);
    } else if (v > 0 && e == v) {
      const bool selected = Same(dest->appVia, "NO VIA");
      noViaLine = k;
      SetTextItemF(0, itemCursor_++, row, colour(selected), false, "%cNO VIA", selected ? ' ' : '!');
    }
  }
}

void cMCDUPage_Arrival::Draw() {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  std::lock_guard lock(fmgc->fpLock);
  // The temporary belongs to the active plan, so the secondary is drawn in its normal colours even
  // while one is open.
  const bool tmpy = !SecondaryShown() && fmgc->tmpyOpen;
  const int title = tmpy ? kMcduYellow : kMcduWhite;
  const int chosen = tmpy ? kMcduYellow : kMcduGreen;
  const cFlightPlan* plan = ShownPlan();
  const cPlanAirport* dest = plan ? plan->destination : nullptr;
  CopyText(destIdent, sizeof destIdent, dest ? dest->ident : "");
  // Reset here because only the list that shows NO VIA or NO TRANS sets them; an old value would
  // let a key choose an entry no longer on screen.
  noViaLine = noTransLine = -1;
  itemCursor_ = 0;
  SetTextItem(0, itemCursor_++, 13, kMcduWhite, false, " ");
  if (listMode < 2) {
    SetTextItem(0, itemCursor_++, 0, title, false, "   ARRIVAL");
    SetTextItem(22, itemCursor_++, 0, kMcduWhite, false, "!#");
    SetTextItem(13, itemCursor_++, 0, title, true, "TO");
    SetTextItem(17, itemCursor_++, 0, kMcduGreen, false, destIdent);
  } else {
    SetTextItem(5, itemCursor_++, 0, kMcduWhite, false, "APPROACH VIAS");
  }
  SetTextItem(0, itemCursor_++, 1, kMcduWhite, true, " APPR    VIA    STAR");
  const bool runwaySet = dest && dest->runwaySet;
  if (runwaySet)
    SetTextItem(1, itemCursor_++, 2, chosen, false, dest->approach);
  else
    SetTextItem(1, itemCursor_++, 2, kMcduWhite, false, "-----");
  if (dest && dest->star[0])
    SetTextItem(17, itemCursor_++, 2, chosen, false, dest->star);
  else
    SetTextItem(17, itemCursor_++, 2, kMcduWhite, false, "-----");
  SetTextItem(18, itemCursor_++, 3, kMcduWhite, true, "TRANS");
  if (dest && dest->starTrans[0])
    SetTextItem(kColumnRight, itemCursor_++, 4, chosen, false, dest->starTrans);
  else
    SetTextItem(17, itemCursor_++, 4, kMcduWhite, false, "-----");
  if (dest && dest->appVia[0])
    SetTextItem(9, itemCursor_++, 2, chosen, false, dest->appVia);
  else
    SetTextItem(9, itemCursor_++, 2, kMcduWhite, false, "----");

  // The procedure file's headers (read again only when the file changed) and the runways.
  if (!headerCache_.Load(fmgc, destIdent, &headers_) && destIdent[0])
    LogLine(g_fmgsLog, "ARRIVAL: [%s] is no airport ident.\n", destIdent);
  LoadRunways(fmgc, destIdent, &runways_);
  if (listMode == 0)
    DrawApproaches(dest, tmpy);
  else if (listMode == 1)
    DrawStars(dest, tmpy);
  else
    DrawVias(dest, tmpy);

  if (tmpy) {
    SetTextItem(0, itemCursor_++, 11, kMcduYellow, true, " TMPY");
    SetTextItem(0, itemCursor_++, 12, kMcduYellow, false, "<F-PLN");
    SetTextItem(19, itemCursor_++, 11, kMcduAmber, true, "TMPY ");
    SetTextItem(17, itemCursor_++, 12, kMcduAmber, false, "INSERT*");
  } else {
    SetTextItem(0, itemCursor_++, 12, kMcduWhite, false, "<RETURN");
  }
  SetTextItemF(kColumnRight, itemCursor_++, 13, kMcduWhite, false, "%c%c",
               firstEntry < entryCount - 3 ? '$' : ' ', firstEntry > 0 ? '&' : ' ');
  // The end mark cuts off items left by an earlier, longer draw. A completely full page has no
  // room for it, hence the test.
  if (itemCursor_ < kMcduItemsPerPage) items[itemCursor_].row = kMcduEndRow;
}

// Puts the runway and approach of a line into the edited plan, then normally moves on to the STAR
// list. An approach line inserts its procedure; a bare runway clears the arrival and gets a simple
// straight-in fix. With redraw false only the rebuild is skipped, the page still changes or
// redraws.
bool cMCDUPage_Arrival::SelectApproach(cMCDUPage_Arrival* page, int line, bool redraw) {
  if (line < 0 || line > 2 || !page->fmgc) return true;
  cFMGC_Data* hub = page->fmgc;
  std::lock_guard lock(hub->fpLock);
  // The refusals are checked on this plan before OpenEdited is called, so a refused key does not
  // open a revision.
  const cFlightPlan* shown = page->EditedPlan();
  const cPlanAirport* shownDest = shown ? shown->destination : nullptr;
  const char* name = page->lineName[line];
  // An empty line is refused whatever is selected already.
  if (!shownDest || !name[0] || (page->apprSlot[line] == -1 && page->apprListKind == 0) ||
      (shownDest->approach[0] && Same(name, shownDest->approach)) ||
      (!shownDest->approach[0] &&
       (!name[0] || (shownDest->runwaySet && Same(name, shownDest->RunwayDesignator()))))) {
    page->device->ShowMessage(0, "NOT ALLOWED");
    return true;
  }
  cFlightPlan* plan = page->OpenEdited();
  if (page->runwayEntry[line]) page->DropVia(plan, hub->revOnAltn ? 1 : 0);
  // Read after DropVia, which may have replaced the contents of the plan.
  cPlanAirport* dest = plan->destination;

  cNavRunway rwy{};
  bool found = false;
  char ils[8] = {};
  const char* icao = dest->ident;
  if (IsAirportIdent(icao)) {
    auto dbLock = hub->navDb.Lock();
    cNavDataReader* reader = hub->navDb.Reader(kReaderRunway);
    // Copies the runway so that it can be used after the database lock is released. The copy
    // happens before the name is compared in the search below, so rwy is meaningful only when
    // found is true.
    auto read = [&](int index) {
      const cNavRunway* r = reader ? reader->rwy_v2(icao, index) : nullptr;
      if (!r) return false;
      rwy = *r;
      rwy.name[sizeof rwy.name - 1] = '\0';
      return true;
    };
    if (page->apprSlot[line] != -1) {
      found = page->lineRunway[line] >= 0 && read(page->lineRunway[line]);
      // The reader needs no test here, since read succeeds only when there is one.
      if (found && rwy.name[0]) reader->rwyILS(rwy.name, ils);
      ils[5] = '\0';
    } else if (page->apprListKind == 1) {
      found = read(page->firstEntry + line);
    } else if (reader) {
      const int m = reader->NumRWYs(icao);
      for (int i = 0; i < m && !found; ++i) found = read(i) && Same(RunwayIdentOf(rwy), name);
    }
  }
  bool result = true;
  if (found) {
    result = plan->SetRunway(&rwy, dest);
    if (cFPWaypoint* d = plan->DestinationWpt()) {
      d->fix = cLatLon{rwy.latitude, rwy.longitude};
      d->predAlt = rwy.elevation;
    }
    // These variables describe the runway of the main destination, so choosing one for an existing
    // alternate must not overwrite them.
    if (!(hub->revOnAltn && page->AlternateExists())) {
      cNamedVar("TS_AP_MCDU_RWYALT").SetInt(rwy.elevation);
      cNamedVar("TS_AP_MCDU_RWYHDG").SetInt(rwy.course);
      cNamedVar("TS_AP_MCDU_RWYGSANGLE").SetDouble(rwy.glideSlope);
    }
    if (dest->ilsSet) {
      const int phase = hub->FlightPhase();
      if (phase == kPhaseDescent || phase == kPhaseApproach) RadNavAutotune(hub);
      if (ils[0] && std::strlen(ils) <= 4 && (name[0] == 'I' || name[0] == 'L'))
        CopyText(dest->ilsIdent, sizeof dest->ilsIdent, ils);
    }
  }
  if (page->runwayEntry[line]) {
    plan->approachType = 0;
  } else {
    // The type comes from the word ApproachText put in front, so a new word there needs a case
    // here, or the plan gets type 0.
    switch (name[0]) {
      case 'I':
        plan->approachType = 1;
        break;
      case 'V':
        plan->approachType = 2;
        break;
      case 'R':
        plan->approachType = 3;
        break;
      case 'N':
        plan->approachType = 4;
        break;
      case 'L':
        plan->approachType = 5;
        break;
      default:
        plan->approachType = 0;
    }
  }
  if (!page->runwayEntry[line]) {
    char text[20];
    CopyText(text, sizeof text, name);
    // The insertion stands first in the expression so that it runs even if SetRunway returned
    // false.
    result = plan->InsertArrivalProc(plan, page->apprSlot[line], kRoleApproach, text) && result;
    if (!hub->revOnAltn) cNamedVar("MCDU_SELECTEDFINALIDX").SetInt(page->apprSlot[line] + 1);
  } else {
    plan->ClearArrival(plan);
    if (found) {
      // A final approach course fix on the extended centre line, 5 NM beyond the far end of the runway.
      double c = GetSimMagVar() + rwy.course;
      if (c > 360.0) c -= 360.0;
      c -= 180.0;
      if (c < 0.0) c += 360.0;
      cLatLon at{};
      PointFromCourseDistance(&at, cLatLon{rwy.latitude, rwy.longitude}, c,
                              kFinalFixNm + rwy.length * kFeetToNm);
      int d = plan->IndexOfDestination();
      if (d >= 0) {
        int before = d;
        const cFPWaypoint* prev = plan->RealWptAt(&before, 1, '-');
        // The new fix continues from the previous real waypoint if that has a leg type; otherwise
        // it starts a path of its own as an initial fix.
        const int legType = prev && prev->legType != kLegNone ? kLegTF : kLegIF;
        plan->AddLegWpt("CF", at, d, legType, kRoleStar, 0, c);
        // The destination is fetched again because the new waypoint went in at its index and moved
        // it. Its own leg then runs straight from the new fix.
        if (cFPWaypoint* dw = plan->DestinationWpt()) dw->legType = kLegTF;
      }
    }
  }
  if (redraw) page->Rebuild(plan);
  bool hasProcedures = false;
  if (IsAirportIdent(icao)) {
    auto dbLock = hub->navDb.Lock();
    if (cNavDataReader* reader = hub->navDb.Reader(kReaderProcedure))
      hasProcedures = reader->proc_num(icao) != 0;
  }
  if (page->apprListKind == 0 || hasProcedures)
    page->OnKey(kKeyNextPage, 0);
  else
    page->Draw();
  return result;
}

// Unlike the other Select methods it returns false when the key does nothing, for an empty line or
// the STAR already chosen.
bool cMCDUPage_Arrival::SelectStar(cMCDUPage_Arrival* page, int line, bool redraw) {
  if (line < 0 || line > 2 || !page->fmgc || page->starSlot[line] == -1) return false;
  std::lock_guard lock(page->fmgc->fpLock);
  const cFlightPlan* edited = page->EditedPlan();
  if (!edited || Same(page->starLineName_[line], edited->destination->star)) return false;
  cFlightPlan* plan = page->OpenEdited();
  const bool result = plan->InsertArrivalProc(plan, page->starSlot[line], kRoleStar, "");
  if (redraw) {
    page->Rebuild(plan);
    page->Draw();
  }
  return result;
}

// Inserts a transition of the chosen STAR or, with noTrans, removes the one in the plan. The
// caller decides on noTrans because a NO TRANS line has no slot.
bool cMCDUPage_Arrival::SelectStarTrans(cMCDUPage_Arrival* page, int line, bool noTrans) {
  if (line < 0 || line > 2 || !page->fmgc) return true;
  if (page->starTransSlot[line] == -1 && !noTrans) return true;
  std::lock_guard lock(page->fmgc->fpLock);
  const cFlightPlan* edited = page->EditedPlan();
  if (!edited || (!noTrans && Same(page->lineName[line], edited->destination->starTrans))) return true;
  if (noTrans && Same(edited->destination->starTrans, "NO TRANS")) return true;
  cFlightPlan* plan = page->OpenEdited();
  bool result = true;
  if (noTrans) {
    plan->DeleteRole(kRoleStarTrans);
    // The text itself records the choice: DrawStars compares with it to mark the line, and an
    // empty field would mean that nothing was chosen yet.
    CopyText(plan->destination->starTrans, sizeof plan->destination->starTrans, "NO TRANS");
  } else {
    char text[20];
    CopyText(text, sizeof text, page->lineName[line]);
    result = plan->InsertArrivalProc(plan, page->starTransSlot[line], kRoleStarTrans, text);
  }
  page->Rebuild(plan);
  page->Draw();
  return result;
}

// The order matters: StageVia removes an earlier via or saves the plan, the insertion changes it,
// and RecordVia notes the result so that the next choice can undo it.
bool cMCDUPage_Arrival::SelectVia(cMCDUPage_Arrival* page, int line, bool redraw) {
  if (line < 0 || line > 2 || !page->fmgc) return true;
  cFMGC_Data* hub = page->fmgc;
  const bool via = page->viaSlot[line] != -1;
  if (!via && page->noViaLine == -1) return true;
  std::lock_guard lock(hub->fpLock);
  cFlightPlan* plan = page->OpenEdited();
  // Main and alternate plans have separate stages, so a via chosen on one side does not lose the
  // saved copy of the other.
  const int side = hub->revOnAltn ? 1 : 0;
  page->StageVia(plan, side);
  const bool result = via ? plan->InsertApproachVia(false, plan, page->viaSlot[line])
                          : plan->InsertApproachVia(true, plan, -1);
  page->RecordVia(plan, side);
  if (redraw) {
    page->Rebuild(plan);
    page->Draw();
  }
  return result;
}

// Commits the edit and goes to the F-PLN page. The inner block releases fpLock before PushPage, so
// the new page is not entered with the lock held.
void cMCDUPage_Arrival::Insert() {
  {
    std::lock_guard lock(fmgc->fpLock);
    LogLine(g_fmgsLog, "MCDUAppType: %d.\n", fmgc->planInUse->approachType);
    if (fmgc->revOnAltn) {
      // Only the alternate side is committed; the active-side temporary stays open.
      ReplacePlan(fmgc->altnPlan(), fmgc->altnPlanInUse);
      rev_.DropAltnSide();
    } else {
      cFlightPlan* inUse = fmgc->planInUse;
      const cPlanAirport* now = fmgc->activePlan()->destination;
      if (inUse->destination->runwaySet && now->runwaySet &&
          Same(inUse->destination->runwayName, now->runwayName) && inUse->perf) {
        inUse->perf->mda.Clear();
        inUse->perf->dh.Clear();
        cNamedVar("MCDU_APP_MDA_ENT").SetInt(1);
        cNamedVar("MCDU_APP_MDA").SetInt(0);
        cNamedVar("MCDU_APP_DH_ENT").SetInt(1);
        cNamedVar("MCDU_APP_DH").SetInt(0);
      }
      rev_.Insert();
      const int phase = fmgc->FlightPhase();
      // The active plan is read again after the insertion, so tuning depends on the destination
      // just committed, and happens only in descent or approach.
      if (fmgc->activePlan()->destination->ilsSet && (phase == kPhaseDescent || phase == kPhaseApproach))
        RadNavAutotune(fmgc);
    }
  }
  LogLine(g_fmgsLog, "FP change, TMPY INSERTED A.\n");
  device->PushPage(kPageFPlanA, 0);
}

void cMCDUPage_Arrival::OnKey(int key, uint32_t flags) {
  // Both values are read before the base handler runs, so the branches below act on the state in
  // which the key was pressed.
  const bool tmpyOpen = fmgc && fmgc->tmpyOpen;
  const int mode = fmgc ? PageMode() : 0;
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  if (key == kKeyLsk1L + 1) {
    std::lock_guard lock(fmgc->fpLock);
    const cFlightPlan* plan = EditedPlan();
    // The via list is reached directly from here only once a runway is chosen.
    if (plan && plan->destination->runwaySet) {
      listMode = 2;
      firstEntry = 0;
      Draw();
    }
  } else if (key >= kKeyLsk1L + 2 && key <= kKeyLsk1L + 4) {
    const int line = key - 2;
    if (listMode == 0)
      SelectApproach(this, line, true);
    else if (listMode == 1)
      SelectStar(this, line, true);
    else
      SelectVia(this, line, true);
  } else if (key == kKeyLsk1L + 5) {
    if (mode == 1 || mode == 2 || mode == kModeSecondary) {
      // For the secondary the plan is written out on leaving through this key, provided the hook
      // is set.
      if (SecondaryShown() && fmgc->hooks.writeFplData) fmgc->hooks.writeFplData(*fmgc, fmgc->planInUse);
      firstEntry = 0;
      listMode = 0;
      device->PushPage(kPageFPlanA, -1);
    } else if (listMode == 2) {
      listMode = 1;
      firstEntry = 0;
      Draw();
    } else {
      int destIndex = 0;
      {
        // The lock covers just the index lookup and is released before the page changes.
        std::lock_guard lock(fmgc->fpLock);
        const cFlightPlan* plan = EditedPlan();
        destIndex = plan ? plan->IndexOfDestination() : 0;
      }
      device->PushPage(kPageLatRev, destIndex);
    }
  } else if (key >= kKeyLsk1R + 2 && key <= kKeyLsk1R + 4) {
    if (listMode == 1) {
      const int line = key - kKeyLsk1R - 2;
      // A line without a transition slot is taken as NO TRANS when that entry is on the screen.
      SelectStarTrans(this, line, starTransSlot[line] == -1 && noTransLine != -1);
    }
  } else if (key == kKeyLsk1R + 5) {
    if (tmpyOpen)
      Insert();
    else
      device->ShowMessage(0, "NOT ALLOWED");
  } else if (key == kKeyArrowUp) {
    // Runways only: they bound the list. The runways without an approach are already in entryCount.
    const int runways = static_cast<int>(runways_.size());
    if (firstEntry < entryCount - 3)
      firstEntry += 3;
    else if (listMode == 0 && apprListKind == 1 && firstEntry < runways - 3)
      firstEntry += 3;

    Draw();
  } else if (key == kKeyNextPage) {
    // The lists run from approaches to STARs to vias and stop at either end. SelectApproach sends
    // this key itself to go from the first to the second.
    if (listMode < 2) {
      ++listMode;
      firstEntry = 0;
      Draw();
    }
  } else if (key == kKeyArrowDown) {
    if (firstEntry > 0) firstEntry -= 3;
    Draw();
  } else if (key == kKeyPrevPage) {
    if (listMode > 0) {
      --listMode;
      firstEntry = 0;
      Draw();
    }
  }
}
