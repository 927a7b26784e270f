/*
 * Draws the menu and serves two of its line keys: the first opens INIT A, the third saves the
 * flight plan as a company route under the typed name. A name has to pass the format check and
 * must not exist yet; after a successful save the scratchpad is emptied and the screen rebuilt.
 * Everything about routes goes through device->link, which may be null.
 */
#include "fmgs/pages/page_menu.h"

#include <string>

#include "fmgs/core/log.h"
#include "fmgs/hub/mcdu_fmgc_link.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"

void cMCDUPage_Menu::BuildScreen() {
  int item = 0;
  SetTextItem(0, item++, 13, kMcduWhite, false, " ");
  SetTextItem(7, item++, 0, kMcduWhite, false, "MCDU MENU");
  SetTextItem(0, item++, 2, kMcduWhite, false, "<FMGC");
  SetTextItem(0, item++, 5, kMcduWhite, true, "CO RTE:");
  // Without a link the name is empty and the amber boxes are drawn, as for a plan with no route
  // name.
  const std::string name = device->link ? device->link->MainCoRteName() : std::string();
  if (!name.empty())
    SetTextItemF(kColumnLeft, item++, 6, kMcduCyan, false, "%s", name.c_str());
  else
    SetTextItem(0, item++, 6, kMcduAmber, false, "\\\\\\\\\\\\\\\\\\\\");
  items[item].row = kMcduEndRow;
}

void cMCDUPage_Menu::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (key == kKeyLsk1L) {
    device->SelectPage(kPageInitA, 0);
    return;
  }
  if (key != kKeyLsk1L + 2) return;  // LSK3L, CO RTE
  if (scratchpad[0] == '\0') {
    // Clearing is not possible on this line, so the pending CLR is used up and refused.
    if (*clrFlag) {
      *clrFlag = 0;
      device->ShowMessage(0, "NOT ALLOWED");
    }
    return;
  }
  char name[25];
  if (!CheckCoRteName(this, name)) {
    device->ShowMessage(0, "BAD FORMAT");
    return;
  }
  cMcduFmgcLink* link = device->link;
  if (!link) {
    // Without the FMGC data there is no flight plan to store.
    LogLine(g_fmgsLog, "MCDU MENU: no flight plan to store as %s.\n", name);
    device->ShowMessage(0, "NOT ALLOWED");
    return;
  }
  // Set ahead of the save, so the name is already in place when CoRteSave runs.
  link->SetMainCoRteName(name);
  if (link->CoRteExists(name)) {
    device->ShowMessage(0, "ALREADY EXISTS");
    return;
  }
  if (!link->CoRteSave(name)) {
    // No route store to write to: the entry stays, and the pilot is told.
    device->ShowMessage(0, "NOT ALLOWED");
    return;
  }
  scratchpad[0] = '\0';
  device->ShowMessage(0, "CO RTE SAVED");
  BuildScreen();
}
