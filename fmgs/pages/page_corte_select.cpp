/*
 * Lists the stored company routes that fit the plan's city pair and starts the load of the one
 * chosen. No list is kept: Draw walks the store again, writes the matches of the current screen
 * into the display items and counts them all. OnKey reads the chosen name back from those items,
 * so it depends on the item order of the last Draw. AlternateRole decides between the main and the
 * alternate side for the store and for the plan Draw filters by.
 */
#include "fmgs/pages/page_corte_select.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "fmgs/core/bounded.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/corte_loader.h"
#include "fmgs/plan/corte_store.h"
#include "fmgs/plan/flight_plan.h"

namespace {
constexpr int kRoutesPerScreen = 5;
constexpr int kLastListIndex = 998;
}  // namespace

bool cMCDUPage_CoRTESelect::AlternateRole() const {
  // At the bottom of the history there is no page below, so entry 0 stands in for it and no
  // negative index is read.
  const int index = device->historyIndex;
  const int below = index > 0 ? index - 1 : 0;
  return device->history[below].page == kPageInitA && device->history[index].argument == 99;
}

cCoRte_Store* cMCDUPage_CoRTESelect::Store() const {
  if (!fmgc) return nullptr;
  return AlternateRole() ? fmgc->coRteAltn : fmgc->coRteMain;
}

void cMCDUPage_CoRTESelect::Activate(int argument) {
  first = 0;
  count = 0;
  filter[0] = '\0';
  if (fmgc) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    const cFlightPlan* p = fmgc->planInUse;
    if (p && p->revMark == 5) p = fmgc->secPlan();
    if (argument == 99) {
      const cFlightPlan* a = fmgc->altnPlan();
      // Two idents of at most 19 characters, the slash and the terminator need 40 bytes, which
      // fits the 41 of the title.
      std::snprintf(filter, sizeof filter, "%.19s/%.19s", a->origin->ident, a->destination->ident);
    } else if (p) {
      const char* second = p->destination->ident;
      // The first candidate of an identifier entry; none leaves the title with the origin alone.
      if (argument == 5) second = device->candidates[0].Count() > 0 ? device->candidates[0].At(0)->name : "";
      std::snprintf(filter, sizeof filter, "%.19s/%.19s", p->origin->ident, second);
    }
  }
  Draw();
}

void cMCDUPage_CoRTESelect::Draw() {
  int item = 0;
  SetTextItem(0, item++, 13, kMcduWhite, false, " ");
  count = 0;
  cCoRte_Store* store = Store();
  char origin[20] = {}, destination[20] = {};
  if (fmgc) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    const cFlightPlan* p = AlternateRole() ? fmgc->altnPlan() : fmgc->planInUse;
    if (p) {
      CopyText(origin, sizeof origin, p->origin->ident);
      CopyText(destination, sizeof destination, p->destination->ident);
    }
  }
  if (store) {
    cCoRte_Store::ListEntry e;
    for (int i = 1; i <= kLastListIndex && store->ListNext(&e, i); ++i) {
      // A substring match: an origin or destination left empty matches every route, so without a
      // plan the whole store is listed.
      if (!std::strstr(e.departure, origin) || !std::strstr(e.arrival, destination)) continue;
      // With first at 5 the matches 5 to 9 are written, on rows 2, 4, 6, 8 and 10; the others are
      // just counted, for the paging.
      if (count >= first && count < first + kRoutesPerScreen) {
        const bool current = std::strcmp(e.name, store->name) == 0;
        SetTextItemF(0, item++, 2 * (count - first) + 2, current ? kMcduGreen : kMcduCyan, false, "%c%s",
                     current ? ' ' : '!', e.name);
      }
      ++count;
    }
    store->ListNext(&e, kLastListIndex + 1);  // ends the listing
  }
  if (count == 0) SetTextItem(0, item++, 2, kMcduGreen, false, "NONE");
  SetTextItem(0, item++, 12, kMcduWhite, false, "<RETURN");
  SetTextItemF(kColumnCentre, item++, 0, kMcduWhite, false, "%s", filter);
  items[item].row = kMcduEndRow;
}

void cMCDUPage_CoRTESelect::OnKey(int key, uint32_t) {
  // No typing into the scratchpad here: the base's key handling is not run.
  if (key >= kKeyLsk1L && key <= kKeyLsk1L + 4) {
    cCoRte_Store* store = Store();
    if (!store) return;
    // Item 0 is the blank of row 13, so the route of key k stands in item k + 1.
    const char* text = items[key + 1].text;
    if (std::strlen(text) > 12) {
      device->ShowMessage(0, "OUT OF RANGE");
      return;
    }
    // With 7 matches and first at 5 the keys 0 and 1 pass and the rest stop here; NONE stops here
    // too, as count is 0.
    if (key + 1 > count - first) return;
    // The first character is the marker Draw put there, a blank or !, and no part of the name.
    store->SetName(text[0] ? text + 1 : "");
    if (!store->name[0]) return;
    if (store->Exists())
      CoRteStartLoad(store);
    else
      device->ShowMessage(0, "NOT IN DATABASE");
  } else if (key == kKeyLsk1L + 5) {
    first = 0;
    device->Return(0);
  } else if (key == kKeyArrowUp) {
    // Only towards routes that are there: at exactly five the next screen would be empty.
    if (first + kRoutesPerScreen < count) {
      first += kRoutesPerScreen;
      Draw();
    }
  } else if (key == kKeyArrowDown) {
    if (first > 0) {
      first -= kRoutesPerScreen;
      Draw();
    }
  }
}
