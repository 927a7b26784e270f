/*
 * Shows a two-page menu and opens the page behind the line key pressed. Draw writes one of two
 * fixed sets of lines, picked by firstPage, and OnKey picks one of two target tables by the same
 * flag, so a line and its table entry have to be changed together.
 */
#include "fmgs/pages/page_data_index.h"

#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"

// Opening the page starts on 1/2, whatever was shown last.
void cMCDUPage_DataIndex::Activate(int) {
  firstPage = 1;
  Draw();
}

void cMCDUPage_DataIndex::Draw() {
  SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  int item = 1;
  SetTextItem(7, item++, 0, kMcduWhite, false, "DATA INDEX");
  SetTextItem(18, item++, 0, kMcduWhite, true, firstPage ? "1/2   " : "2/2   ");
  SetTextItem(22, item++, 0, kMcduWhite, false, "!#");
  if (firstPage) {
    SetTextItem(0, item++, 1, kMcduWhite, true, " POSITION");
    SetTextItem(0, item++, 2, kMcduWhite, false, "<MONITOR");
    SetTextItem(0, item++, 3, kMcduWhite, true, " IRS");
    SetTextItem(0, item++, 4, kMcduWhite, false, "<MONITOR");
    SetTextItem(0, item++, 5, kMcduWhite, true, " GPS");
    SetTextItem(0, item++, 6, kMcduWhite, false, "<MONITOR");
    SetTextItem(0, item++, 8, kMcduWhite, false, "<A/C STATUS");
  } else {
    SetTextItem(0, item++, 2, kMcduWhite, false, "<WAYPOINTS");
    SetTextItem(0, item++, 4, kMcduWhite, false, "<NAVAIDS");
    SetTextItem(0, item++, 6, kMcduWhite, false, "<RUNWAYS");
    for (int row : {1, 3, 5}) SetTextItem(17, item++, row, kMcduWhite, true, "PILOTS ");
    SetTextItem(14, item++, 2, kMcduWhite, false, "WAYPOINTS>");
    SetTextItem(16, item++, 4, kMcduWhite, false, "NAVAIDS>");
    SetTextItem(16, item++, 6, kMcduWhite, false, "RUNWAYS>");
  }
  // Ends the list after the last item written, as the other index page may have filled more items
  // than this one.
  items[item].row = kMcduEndRow;
}

void cMCDUPage_DataIndex::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  struct Target {
    int page;
    int argument;
  };
  // Indexed by key code (LSK1L..LSK6L, then LSK1R..LSK3R); page -1: the key does nothing.
  static constexpr Target kFirst[] = {{kPagePositionMonitor, 0},
                                      {kPageIrsMonitor, 0},
                                      {kPageGpsMonitor, 0},
                                      {kPageAircraftData, 0},
                                      {-1, 0},
                                      {-1, 0},
                                      {-1, 0},
                                      {-1, 0},
                                      {-1, 0}};
  // Entries 0 to 5 belong to the left keys and 6 to 8 to the right ones: LSK2R has code 7 and
  // opens the stored navaids with argument 1.
  static constexpr Target kSecond[] = {
      {kPageWaypointLookup, 0},  {kPageNavaidLookup, 0},  {kPageRunwayLookup, 0}, {-1, 0}, {-1, 0}, {-1, 0},
      {kPageStoredWaypoints, 1}, {kPageStoredNavaids, 1}, {kPageStoredRunways, 1}};
  if (key == kKeyNextPage || key == kKeyPrevPage) {
    firstPage = firstPage ? 0 : 1;
    Draw();
    return;
  }
  // Both tables have nine entries, codes 0 to 8; this bound keeps the index below inside them.
  if (key < kKeyLsk1L || key > kKeyLsk1R + 2) return;
  const Target& t = (firstPage ? kFirst : kSecond)[key];
  if (t.page >= 0) device->PushPage(t.page, t.argument);
}
