/*
 * Takes an identifier at LSK1L, finds the navaids that carry it and draws the record of the chosen
 * one. OnKey fills found: a single hit goes straight to Show and Draw, while several go to
 * DUPLICATE NAMES, whose choice comes back as the argument of Activate. Show loads the record into
 * navaid and sets showing, the flag Draw goes by. Activate resets that flag first, so without a
 * valid choice the page opens with an empty IDENT field.
 */
#include "fmgs/pages/page_navaid_lookup.h"

#include <cmath>
#include <cstdlib>

#include "fmgs/core/log.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/identifier_resolution.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/mag_var.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/pages/page_duplicate_names.h"
#include "fmgs/pages/page_stored_list.h"

namespace {

// The figure of merit a range (NM) stands for.
int FigureOfMerit(int rangeNm) {
  // The limits are inclusive: 39 NM gives 0, 40 gives 1, 129 gives 2 and 130 gives 3.
  if (rangeNm <= 39) return 0;
  if (rangeNm <= 69) return 1;
  if (rangeNm <= 129) return 2;
  return 3;
}

}  // namespace

void cMCDUPage_NavaidLookup::Show(const cLookupCandidate& candidate) {
  // The flag follows the result of the lookup, so a key that is not found leaves the empty IDENT
  // field and a log line.
  showing = GetNavaidByKey(candidate.key, this, &navaid) ? 1 : 0;
  if (!showing) LogLine(g_fmgsLog, "NAVAID: key %d of [%s] not found.\n", candidate.key, candidate.name);
}

void cMCDUPage_NavaidLookup::Activate(int argument) {
  showing = 0;
  // The answer indexes the device's list as DUPLICATE NAMES sorted it.
  const cList<cLookupCandidate>& answered = device->candidates[0];
  if (found.Count() == 1 && argument == 1)
    Show(*found.At(0));  // a page handed one navaid to show (one never goes through DUPLICATE NAMES)
  else if (IsDuplicateNamesAnswer(this, argument) && argument <= answered.Count() && found.Count() > 0)
    Show(*answered.At(argument - 1));
  // The candidates serve one activation; if kept, a later one with argument 1 could show an old
  // navaid.
  found.Clear();
  Draw();
}

void cMCDUPage_NavaidLookup::Draw() {
  // A page drawn before its first update still shows its scratchpad line.
  if (items[0].row == kMcduEndRow) SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  int item = 1;
  SetTextItem(kColumnCentre, item++, 0, kMcduWhite, false, "NAVAID");
  if (!showing) {
    SetTextItem(0, item++, 1, kMcduWhite, true, " IDENT");
    SetTextItem(0, item++, 2, kMcduAmber, false, "\\\\\\\\");
    // Ends the list here, so that items left by a longer drawing are not shown.
    items[item].row = kMcduEndRow;
    return;
  }
  const int navClass = NavaidClassOf(navaid.vorFlag != 0, navaid.dmeFlag != 0, navaid.frequency);
  const bool vor = navClass == kNavaidVor || navClass == kNavaidVorDme || navClass == kNavaidVorTac;
  SetTextItem(0, item++, 1, kMcduWhite, true, " IDENT");
  SetTextItem(kColumnLeft, item++, 2, kMcduCyan, false, navaid.ident);
  SetTextItem(0, item++, 3, kMcduWhite, true, " CLASS");
  SetTextItem(kColumnLeft, item++, 4, kMcduGreen, false, NavaidClassName(navClass));
  SetTextItem(0, item++, 5, kMcduWhite, true, "  LAT / LON");
  PutLatLon(this, item++, 6, kMcduGreen, false, navaid.latitude, navaid.longitude);
  SetTextItem(0, item++, 7, kMcduWhite, true, " FREQ");
  SetTextItemF(kColumnLeft, item++, 8, kMcduGreen, false, navClass == kNavaidNdb ? "%.1lf" : "%.2lf",
               static_cast<double>(navaid.frequency));
  if (navClass != kNavaidVor) {
    SetTextItem(0, item++, 9, kMcduWhite, true, " ELEV");
    // Rounds to the nearest ten, halves going up: 1234 gives 1230, 1235 gives 1240 and -14 gives
    // -10.
    SetTextItemF(kColumnLeft, item++, 10, kMcduGreen, false, "%d",
                 static_cast<int>(std::floor(navaid.elevation / 10.0 + 0.5)) * 10);
  }
  if (vor || navClass == kNavaidDme) {
    SetTextItem(0, item++, 11, kMcduWhite, true, " FIG OF MERIT");
    SetTextItemF(kColumnLeft, item++, 12, kMcduGreen, false, "%d(%dNM)", FigureOfMerit(navaid.range),
                 navaid.range);
  }
  if (vor) {
    double declination = navaid.declination;
    // A value outside -360..360 counts as no declination; the magnetic variation at the navaid's
    // position takes its place.
    if (declination < -360.0 || declination > 360.0)
      declination = GetMagVar(navaid.latitude, navaid.longitude);
    // Positive is east: 3.6 shows as 04E, -3.6 as 04W.
    const int degrees = static_cast<int>(std::lround(declination));
    SetTextItem(kColumnRight, item++, 1, kMcduWhite, true, "STATION DEC ");
    SetTextItemF(kColumnRight, item++, 2, kMcduGreen, false, "%02d%c", std::abs(degrees),
                 degrees > 0 ? 'E' : 'W');
  }
  if (navClass == kNavaidLoc) {
    SetTextItem(kColumnRight, item++, 5, kMcduWhite, true, "COURSE ");
    SetTextItemF(kColumnRight, item++, 6, kMcduGreen, false, "%03d'", navaid.course);
  }
  items[item].row = kMcduEndRow;
}

void cMCDUPage_NavaidLookup::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (key != kKeyLsk1L || scratchpad[0] == '\0') return;
  char ident[25];
  if (!CheckIdent(nullptr, this, ident, 1, 4, kIdentForbidden)) return;
  if (!FindIdentCandidates(ident, &found, cNavDatabase::kMaskNavaids, this)) {
    // The entry stays for NEW NAVAID; while that page is not there, the pilot is told what happened.
    if (device->PushPage(kPageNewNavaid, 0))
      device->Page(kPageNewNavaid)->OnKey(kKeyLsk1L, flags);
    else
      device->ShowMessage(0, "NOT IN DATABASE");
    return;
  }
  scratchpad[0] = '\0';
  if (found.Count() == 1) {
    Show(*found.At(0));
    found.Clear();
    Draw();
    return;
  }
  // The candidates stay in found here, since Activate accepts the answer only while found is not
  // empty.
  AskDuplicateNames(device, found);
}
