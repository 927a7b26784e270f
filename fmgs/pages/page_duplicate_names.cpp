/*
 * Lets the pilot pick one of several places found for a single entry. AskDuplicateNames copies
 * them into the device's first list and pushes the page; Activate then sorts the list in place by
 * distance from the FMGC position, and BuildScreen lays out a window of it. OnKey slides that
 * window by one entry and rebuilds, or hands an answer back through the device. The line keys
 * depend on linesShown as the last BuildScreen left it, so moving firstShown needs a rebuild.
 */
#include "fmgs/pages/page_duplicate_names.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "fmgs/core/bounded.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"

namespace {

constexpr int kLinesPerScreen = 5;

// Whole nautical miles from the position; 0 for a distance an int cannot hold.
int WholeMiles(const cLookupCandidate& c, double latitude, double longitude) {
  const double d = GreatCircleDistance(cLatLon{c.latitude, c.longitude}, cLatLon{latitude, longitude});
  return TruncateToInt(d);
}

// Drops the sign, because the hemisphere letter is printed separately: -33.5 gives 34.
int RoundedDegrees(double degrees) { return static_cast<int>(std::floor(std::fabs(degrees) + 0.5)); }

}  // namespace

void cMCDUPage_DuplicateName::SortByDistance(cList<cLookupCandidate>* list, double latitude,
                                             double longitude) {
  const int n = list->Count();
  std::vector<int> miles(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) miles[static_cast<size_t>(i)] = WholeMiles(*list->At(i), latitude, longitude);
  // Every pair exchanged when out of order: ascending, and equal distances in the order this leaves.
  for (int i = 0; i < n; ++i) {
    // After pass i the first i + 1 entries are in order. Distances 30, 10, 20 become 10, 30, 20 in
    // pass 1 and 10, 20, 30 in pass 2.
    for (int j = 0; j < n; ++j) {
      if (miles[static_cast<size_t>(i)] < miles[static_cast<size_t>(j)]) {
        std::swap(*list->At(i), *list->At(j));
        // The cached distances move with their candidates; otherwise later comparisons would use
        // the wrong miles.
        std::swap(miles[static_cast<size_t>(i)], miles[static_cast<size_t>(j)]);
      }
    }
  }
}

void cMCDUPage_DuplicateName::Activate(int argument) {
  shown = &device->candidates[argument == 0 ? 0 : 1];
  firstShown = 0;
  double latitude = 0.0;
  double longitude = 0.0;
  if (fmgc) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    latitude = fmgc->GetPosLat();
    longitude = fmgc->GetPosLon();
  }
  SortByDistance(shown, latitude, longitude);
  BuildScreen();
}

void cMCDUPage_DuplicateName::BuildScreen() {
  // A page drawn before its first update still shows its scratchpad line.
  if (items[0].row == kMcduEndRow) SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  bool positionValid = false;
  double latitude = 0.0;
  double longitude = 0.0;
  if (fmgc) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    positionValid = fmgc->positions[fmgc->positionSide2 ? 1 : 0].valid != 0;
    latitude = fmgc->GetPosLat();
    longitude = fmgc->GetPosLon();
  }
  const int count = shown ? shown->Count() : 0;
  bool anyValue = false;
  // Looks at the whole list rather than the visible window, so the FREQ heading does not come and
  // go while scrolling.
  for (int i = 0; i < count; ++i) anyValue = anyValue || shown->At(i)->value != 0.0;

  int item = 1;
  SetTextItem(4, item++, 0, kMcduWhite, false, "DUPLICATE NAMES");
  // With 7 candidates and firstShown 2 this gives 5. OnKey uses the result to ignore keys beside
  // empty rows.
  linesShown = count - firstShown;
  if (linesShown > kLinesPerScreen) linesShown = kLinesPerScreen;
  if (linesShown < 0) linesShown = 0;
  for (int line = 0; line < linesShown; ++line) {
    const cLookupCandidate& c = *shown->At(firstShown + line);
    // Labels take rows 1, 3, 5, 7, 9 and the data the row below each, which leaves row 12 for
    // RETURN.
    const int labelRow = 1 + 2 * line;
    char distance[16];
    if (positionValid)
      std::snprintf(distance, sizeof distance, "%6dNM", WholeMiles(c, latitude, longitude));
    else
      std::snprintf(distance, sizeof distance, "   ---NM");
    if (line == 0)
      SetTextItemF(kColumnLeft, item++, labelRow, kMcduWhite, true, "%s LAT/LONG  %s", distance,
                   anyValue ? "FREQ" : " ");
    else
      SetTextItem(kColumnLeft, item++, labelRow, kMcduWhite, true, distance);
    SetTextItemF(kColumnLeft, item++, labelRow + 1, kMcduCyan, false, "*%-8s", c.name);
    const char ns = c.latitude > 0.0 ? 'N' : 'S';
    const char ew = c.longitude > 0.0 ? 'E' : 'W';
    const int lat = RoundedDegrees(c.latitude);
    const int lon = RoundedDegrees(c.longitude);
    // Six characters either way: 113.5 prints as 113.50 and 375 as 375.0 after a blank. A zero
    // value prints no number.
    if (c.value > 150.0)
      SetTextItemF(9, item++, labelRow + 1, kMcduGreen, false, "%02d%c/%03d%c %6.1lf", lat, ns, lon, ew,
                   c.value);
    else if (c.value != 0.0)
      SetTextItemF(9, item++, labelRow + 1, kMcduGreen, false, "%02d%c/%03d%c %6.2lf", lat, ns, lon, ew,
                   c.value);
    else
      SetTextItemF(9, item++, labelRow + 1, kMcduGreen, false, "%02d%c/%03d%c", lat, ns, lon, ew);
  }
  SetTextItem(kColumnLeft, item++, 12, kMcduWhite, false, "<RETURN");
  if (count > kLinesPerScreen)
    SetTextItemF(kColumnRight, item++, 13, kMcduWhite, false, "%c%c", firstShown > 0 ? '$' : ' ',
                 firstShown < count - 1 ? '&' : ' ');
  items[item].row = kMcduEndRow;
}

void cMCDUPage_DuplicateName::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  const int count = shown ? shown->Count() : 0;
  if (key >= kKeyLsk1L && key < kKeyLsk1L + kLinesPerScreen) {
    if (key - kKeyLsk1L < linesShown && device->historyIndex >= 1) device->Return(firstShown + key + 1);
  } else if (key == kKeyLsk1L + 5) {
    device->Return(0);
  } else if (key == kKeyArrowDown) {
    if (firstShown > 0) {
      --firstShown;
      BuildScreen();
    }
  } else if (key == kKeyArrowUp) {
    // Stops when the last entry reaches the bottom line: 7 candidates allow firstShown up to 2,
    // and five or fewer never scroll.
    if (firstShown < count - kLinesPerScreen) {
      ++firstShown;
      BuildScreen();
    }
  }
}

void AskDuplicateNames(cMCDU_Device* device, const cList<cLookupCandidate>& candidates) {
  cList<cLookupCandidate>& list = device->candidates[0];
  // The argument must not be the device's first list itself, since it is emptied before the copy.
  list.Clear();
  for (const cLookupCandidate& c : candidates) list.Add(c);
  device->PushPage(kPageDuplicateName, 0);
}
