/*
 * Loads a route file into the flight plan by operating the MCDU pages from a single background
 * thread. CoRteStartLoad launches CoRteLoad, which reads and checks the whole file first, then
 * enters the airport pair, the runways and procedures, the airways and directs in file order, and
 * last the waypoints placed before another one. Each step typically pushes a page, finds the
 * wanted entry, selects it and logs the outcome; CoRteLoad carries on after a failed step, so one
 * unknown name does not cost the rest of the route. Plan access is guarded by the hub's fpLock and
 * queries by the database's own lock, while g_stop is polled between items so that CoRteStopLoad
 * can end a load early.
 */
#include "fmgs/pages/corte_loader.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "fmgs/core/bounded.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/pages/page_airways.h"
#include "fmgs/pages/page_arrival.h"
#include "fmgs/pages/page_departure.h"
#include "fmgs/pages/page_init_a.h"
#include "fmgs/plan/corte_store.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/os/clock.h"
#include "platform/os/profile.h"
#include "platform/os/sync.h"

namespace {

constexpr char kSection[] = "CoRte";
constexpr char kPleaseWait[] = "PLEASE WAIT";
// The writer numbers up to 40 airways and 40 directs: a route it wrote is read back whole.
constexpr int kMaxItems = 80;
constexpr int kMaxCandidates = 999;
// These limits bound the screens searched, so a name that never appears cannot keep the loader
// scrolling for ever.
constexpr int kSidTries = 45;
constexpr int kRowTries = 21;

// The one loader of the module.
std::mutex g_startLock;  // guards g_thread
os::Thread* g_thread = nullptr;
// Asks the loader to finish early. It is polled, not enforced: the item in progress still
// completes.
std::atomic<bool> g_stop{false};
std::atomic<bool> g_running{false};
// The event the loader is blocked on, or null; CoRteStopLoad sets that event to cut the wait
// short.
std::atomic<os::Event*> g_waitingOn{nullptr};

cFMGC_Data* HubOf(const cCoRte_Store* store) {
  return store && store->plan ? dynamic_cast<cFMGC_Data*>(store->plan->owner) : nullptr;
}

const char* Result(bool ok) { return ok ? "OK" : "failed"; }

// A value read from a route file is used only when every character is one a name or an ident may hold.
bool CleanValue(const char* text, bool identOnly) {
  // An empty text passes, because a missing key reads as empty and is dealt with by the emptiness
  // tests of the callers.
  for (const char* p = text; *p; ++p) {
    // The cast matters: isalnum is undefined for the negative values a plain char can hold.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c)) continue;
    if (!identOnly && (c == ' ' || c == '-' || c == '_' || c == '.')) continue;
    return false;
  }
  return true;
}

// "lat,lon" in degrees, both within range.
bool ParseCoordinates(const char* text, double* lat, double* lon) {
  // Nothing may stand between the first number and the comma or after the second number:
  // "48.72,2.36" is accepted, "48.72 ,2.36" and "48.72,2.36N" are not. The outputs may already be
  // written when the result is false, so they count only on success.
  char* end = nullptr;
  *lat = std::strtod(text, &end);
  if (end == text || *end != ',') return false;
  const char* second = end + 1;
  *lon = std::strtod(second, &end);
  if (end == second || *end != '\0') return false;
  return std::isfinite(*lat) && std::isfinite(*lon) && std::fabs(*lat) <= 90.0 && std::fabs(*lon) <= 180.0;
}

// The route file, read whole (each value bounded by its buffer) and checked before anything changes.
struct RouteFile {
  char dep[6] = {}, arr[6] = {};
  // Read fills these seven through plain pointers with a literal size of 11, which has to change
  // together with the arrays.
  char rwyDep[11] = {}, rwyArr[11] = {}, rwyArrFinal[11] = {}, sid[11] = {}, star[11] = {}, sidTrans[11] = {},
       apprTrans[11] = {};
  // The airway flag decides which members count: an airway uses ident, from and to; a direct uses
  // ident and coordinates, and empty coordinates mean the database is searched for the ident.
  struct Item {
    bool airway;
    char ident[7];  // airway, or direct waypoint
    char from[6];
    char to[6];
    char coordinates[40];
  };
  std::vector<Item> items;
  // A waypoint to be inserted directly before `next`, which must be in the plan by then.
  struct Linked {
    char ident[6];
    char next[6];
  };
  std::vector<Linked> linked;

  std::vector<std::string> skipped;  // the keys of items left out for a bad value

  // Empty when the file can be loaded, else what is wrong with it (only the airports are needed); an item
  // with a bad value is left out and its key kept in `skipped`.
  std::string Read(const std::string& path) {
    auto get = [&](const char* key, char* out, unsigned size) {
      return os::GetPrivateProfileString(kSection, key, "", out, size, path) > 0;
    };
    get("ArptDep", dep, sizeof dep);
    get("ArptArr", arr, sizeof arr);
    // A malformed airport rejects the whole file. A missing one passes here and is caught in
    // CoRteLoad.
    if (!CleanValue(dep, true) || !CleanValue(arr, true)) return "airport";
    const std::pair<const char*, char*> names[] = {
        {"RwyDep", rwyDep}, {"RwyArr", rwyArr},      {"RwyArrFINAL", rwyArrFinal}, {"SID", sid},
        {"STAR", star},     {"SID_Trans", sidTrans}, {"APPR_Trans", apprTrans}};
    // A malformed runway or procedure name is blanked, and CoRteLoad passes over empty names, so
    // just that step is lost.
    for (const auto& [key, out] : names) {
      get(key, out, 11);
      if (!CleanValue(out, false)) {
        out[0] = '\0';
        skipped.push_back(key);
      }
    }
    char key[40];
    // Airways and directs share one numbering, which gives the order of the route. Airway1,
    // DctWpt2, Airway3 are loaded in that order, and the first number with neither a complete
    // airway nor a direct ends the list, so with nothing at 4 an entry at 5 is not read. A
    // malformed item is passed over without ending the list.
    for (int n = 1; n <= kMaxItems; ++n) {
      Item item{};
      char via[7] = {}, from[6] = {}, to[6] = {};
      std::snprintf(key, sizeof key, "Airway%d", n);
      get(key, via, sizeof via);
      std::snprintf(key, sizeof key, "Airway%dFROM", n);
      get(key, from, sizeof from);
      std::snprintf(key, sizeof key, "Airway%dTO", n);
      get(key, to, sizeof to);
      if (via[0] && from[0] && to[0]) {
        if (!CleanValue(via, true) || !CleanValue(from, true) || !CleanValue(to, true)) {
          skipped.push_back("Airway" + std::to_string(n));
          continue;
        }
        item.airway = true;
        CopyText(item.ident, sizeof item.ident, via);
        CopyText(item.from, sizeof item.from, from);
        CopyText(item.to, sizeof item.to, to);
        items.push_back(item);
        continue;
      }
      std::snprintf(key, sizeof key, "DctWpt%d", n);
      get(key, item.ident, 6);
      if (!item.ident[0]) break;
      std::snprintf(key, sizeof key, "DctWpt%dCoordinates", n);
      get(key, item.coordinates, sizeof item.coordinates);
      double lat, lon;
      if (!CleanValue(item.ident, true) ||
          (item.coordinates[0] && !ParseCoordinates(item.coordinates, &lat, &lon))) {
        skipped.push_back("DctWpt" + std::to_string(n));
        continue;
      }
      items.push_back(item);
    }
    for (int n = 1; n <= kMaxItems; ++n) {
      Linked l{};
      std::snprintf(key, sizeof key, "DctWptId%d", n);
      get(key, l.ident, sizeof l.ident);
      std::snprintf(key, sizeof key, "DctWptId%dNx", n);
      get(key, l.next, sizeof l.next);
      if (!l.ident[0] || !l.next[0]) break;
      if (!CleanValue(l.ident, true) || !CleanValue(l.next, true)) {
        skipped.push_back("DctWptId" + std::to_string(n));
        continue;
      }
      linked.push_back(l);
    }
    return {};
  }
};

// Shows a page in a new history entry. The loader never returns from the pages it pushes: once the history
// is full it starts again from its bottom entry rather than failing every later item.
bool LoaderPush(cMCDU_Device* device, int page, int argument) {
  cMcduPageWork work(device);
  // The entry after the shown one is where a push would go. When it lies past the end, the shown
  // page is deactivated and entry 0 is rewritten instead.
  if (device->historyIndex + 1 >= kMcduHistorySize) {
    if (CMCDUPage* shown = device->CurrentPage()) shown->Deactivate();
    device->historyIndex = 0;
    device->history[0] = {page, argument};
    device->SelectPage(page, argument);
    // Success means the requested page is really the one shown, since the callers go on to operate
    // it.
    return device->CurrentPageId() == page;
  }
  return device->PushPage(page, argument) && device->CurrentPageId() == page;
}

// Null covers both a failed push and a page of another type, so callers need a single test. It
// relies on store->device, which CoRteLoad sets before any step.
template <typename Page>
Page* PushedPage(cCoRte_Store* store, int id, int argument) {
  if (!LoaderPush(store->device, id, argument)) return nullptr;
  return dynamic_cast<Page*>(store->device->CurrentPage());
}

// The plan the route items edit: the plan in use, or for the ALTN store the alternate in use.
cFlightPlan* ItemPlan(cFMGC_Data* hub, const cCoRte_Store* store) {
  return store->altn ? hub->altnPlanInUse : hub->planInUse;
}

// Each return of CoRteLoad after the wait message has gone up passes through here; a new exit must
// do the same, or the busy flag or the message would remain.
void EndLoad(cFMGS_Root* root, cMCDU_Device* device) {
  root->busy = 0;
  // Every "PLEASE WAIT", whatever list it went to.
  device->RemoveMessage(0, kPleaseWait);
  device->RemoveMessage(1, kPleaseWait);
}

}  // namespace

// Inserts a waypoint behind the one at index and returns its place in the plan, or -1. An index of
// -1 lets the function choose the reference. With a position the waypoint is placed at those
// coordinates; without one the ident is looked up among database waypoints and navaids. The plan
// must already have its origin airport, so CoRteLoadFromTo has to come first.
int CoRteAddWpt(const char* procedure, cCoRte_Store* store, cFlightPlan* plan, const char* ident, int index,
                const cLatLon* position) {
  cFMGC_Data* hub = HubOf(store);
  if (!hub || !plan || !plan->owner || !plan->origin->airportSet || !store->device) return -1;
  std::lock_guard<os::CriticalSection> lock(hub->fpLock);
  int reference = index;
  if (reference == -1) {
    // Searches from the end for the last waypoint of the departure or en-route part, so the new
    // one lands ahead of the arrival. With the origin at 0, a SID at 1 to 3, an en-route point at
    // 4 and a STAR from 5, the reference is 4 and the insertion is at 5.
    for (int i = plan->WptCount() - 1; i >= 0 && reference < 0; --i) {
      const int role = plan->WptAt(i)->role;
      if (role == kRoleSid || role == kRoleEnRoute || role == kRoleOrigin || role == kRoleSidTrans)
        reference = i;
    }
    if (reference < 0) return -1;
  }
  const int at = reference + 1;
  cLookupCandidate candidate;
  CopyText(candidate.name, sizeof candidate.name, ident);
  if (position) {
    // A latitude this low marks a position that was not given; nothing is added and the reference
    // index is returned.
    if (position->lat <= -200.0) return reference;
    candidate.kind = cLookupCandidate::kWaypoint;
    candidate.key = 0;
    candidate.latitude = position->lat;
    candidate.longitude = position->lon;
    const int id = plan->AddWpt(&candidate, procedure, at, kLegTF, kRoleEnRoute);
    // AddWpt returns an id, not an index, so the place is looked up after the insertion.
    const int added = plan->IndexOfId(id);
    LogLine(g_fmgsLog, "\t CoRte - new WPT latlon [%s to #%d] adding: %s.\n", ident, added,
            Result(reference >= 0));
    return added;
  }
  // The nearest element of the ident to the reference waypoint; on a tie the waypoint stays.
  const cFPWaypoint* ref = plan->WptAt(reference);
  const cLatLon from = ref ? ref->fix : cLatLon{0.0, 0.0};
  double best = 1e10;
  int winner = -1;
  {
    // Taken while fpLock is held, and released before AddWpt changes the plan. Code that needs
    // both locks should take them in this order, or two threads could block each other.
    auto dbLock = hub->navDb.Lock();
    if (hub->navDb.QueryWaypointList(ident)) {
      int i = 0;
      for (const cNavWaypoint* w; i < kMaxCandidates && (w = hub->navDb.NextWaypointResult()); ++i) {
        const double d = GreatCircleDistance(from, cLatLon{w->latitude, w->longitude});
        if (d < best) {
          best = d;
          winner = i;
          candidate.kind = cLookupCandidate::kWaypoint;
          candidate.key = 0;
          candidate.latitude = w->latitude;
          candidate.longitude = w->longitude;
          candidate.value = -1.0;
        }
      }
    }
    if (hub->navDb.QueryNavaid("id='%s'", ident)) {
      int i = 0;
      for (const cNavNavaidEntry* n; i < kMaxCandidates && (n = hub->navDb.NextNavaidResult()); ++i) {
        const double d = GreatCircleDistance(from, cLatLon{n->latitude, n->longitude});
        if (d < best) {
          best = d;
          winner = i;
          candidate.kind = cLookupCandidate::kNavaid;
          // A navaid keeps its database key and frequency in the candidate, whereas a waypoint
          // carries key 0.
          candidate.key = n->key;
          candidate.latitude = n->latitude;
          candidate.longitude = n->longitude;
          candidate.value = n->frequency;
        }
      }
    }
  }
  int added = -1;
  // winner is a row number within whichever query won and serves just the log and this test; -1
  // means neither query knew the ident.
  if (winner >= 0) added = plan->IndexOfId(plan->AddWpt(&candidate, procedure, at, kLegTF, kRoleEnRoute));
  LogLine(g_fmgsLog, "\t CoRte - new WPT [%s, from %d to %d] adding: %s.\n", ident, winner, added,
          Result(added >= 0));
  return added;
}

void CoRteShowFplnPage(cCoRte_Store* store) {
  cMcduPageWork work(store->device);
  // The key is sent only when the page came up; otherwise it would act on whatever page is shown.
  if (LoaderPush(store->device, kPageFPlanA, 0))
    store->device->CurrentPage()->OnKey(kKeyLsk1R + 5, kMcduKeyFlags);
}

// Returns the row on the screen as it is now scrolled, so the caller must select before the page
// scrolls again. All three rows are compared before an empty one ends the search, because the name
// may stand above the end of the list.
int FindRowOnPage(cMCDUPage_Arrival* page, const char* name) {
  for (int tries = 0; tries < kRowTries; ++tries) {
    bool empty = false;
    for (int row = 0; row < 3; ++row) {
      char text[20];
      CopyText(text, sizeof text, page->lineName[row]);
      if (std::strcmp(text, name) == 0) return row;
      empty = empty || !text[0];
    }
    if (empty) break;
    page->OnKey(kKeyArrowUp, kMcduKeyFlags);
  }
  return -1;
}

// Takes the arrival first, while EnterFromTo wants the departure first. It works only from the
// INIT A page, returning there from the route selection page if need be, and checks this before
// clearing the plan, so a wrong page leaves the plan intact.
bool CoRteLoadFromTo(cCoRte_Store* store, const char* arrival, const char* departure) {
  cFMGC_Data* hub = HubOf(store);
  if (!hub || !store->device) return false;
  cMCDU_Device* device = store->device;
  cMcduPageWork work(device);
  if (device->CurrentPageId() == kPageCoRteSelect) device->Return(0);
  auto* initA = dynamic_cast<cMCDUPage_InitA*>(device->CurrentPage());
  if (!initA || device->CurrentPageId() != kPageInitA) return false;
  {
    std::lock_guard<os::CriticalSection> lock(hub->fpLock);
    store->plan->Clear();
  }
  cMCDUPage_InitA::EnterFromTo(initA, departure, arrival, store->altn);
  LogLine(g_fmgsLog, "\t CoRte loading FROM/TO: [%s/%s].\n", departure, arrival);
  return true;
}

bool CoRteLoadDepRwy(cCoRte_Store* store, const char* icao, const char* runway) {
  cFMGC_Data* hub = HubOf(store);
  cMcduPageWork work(store->device);
  auto* page = PushedPage<cMCDUPage_Departure>(store, kPageDeparture, 0);
  int index = -1;
  if (page) {
    // The lock covers just the index lookup and is gone before the page makes its selection.
    auto dbLock = hub->navDb.Lock();
    if (cNavDataReader* reader = hub->navDb.Reader(kReaderRunway)) index = reader->RWYidx(runway, icao);
  }
  const bool ok = page && index >= 0 && cMCDUPage_Departure::SelectRunway(page, index, true);
  LogLine(g_fmgsLog, "\t CoRte loading Dep rwy: [%s]/[%d]: %s.\n", runway, index, Result(ok));
  return ok;
}

bool CoRteLoadSid(cCoRte_Store* store, const char* sid) {
  cMcduPageWork work(store->device);
  auto* page = PushedPage<cMCDUPage_Departure>(store, kPageDeparture, 0);
  int row = -1;
  bool ok = false;
  if (page) {
    // The mode is set before drawing, because the search below reads the names from the drawn
    // items.
    page->listMode = 1;
    page->Draw();
    for (int tries = 0; tries < kSidTries && row < 0; ++tries) {
      for (int r = 0; r < 4 && row < 0; ++r) {
        // Items 7 to 10 are the four rows of the list. Their first character is not part of the
        // name, so the comparison starts at the second.
        const char* text = page->items[7 + r].text;
        if (text[0] && std::strcmp(text + 1, sid) == 0) row = r;
      }
      if (row < 0) page->OnKey(kKeyArrowUp, kMcduKeyFlags);
    }
    if (row >= 0) ok = cMCDUPage_Departure::SelectSid(page, row, true);
  }
  LogLine(g_fmgsLog, "\t CoRte loading SID: [%s]/[%d]: %s.\n", sid, row, Result(ok));
  return ok;
}

bool CoRteLoadSidTrans(cCoRte_Store* store, const char* icao, const char* sid, const char* transition) {
  cFMGC_Data* hub = HubOf(store);
  cMcduPageWork work(store->device);
  auto* page = PushedPage<cMCDUPage_Departure>(store, kPageDeparture, 0);
  int index = -1;
  bool ok = false;
  if (page) {
    {
      auto dbLock = hub->navDb.Lock();
      if (cNavDataReader* reader = hub->navDb.Reader(kReaderProcedure))
        index = reader->procidx("SID", transition, icao, sid, 1);
    }
    page->listMode = 1;
    page->firstEntry = 0;
    int row = index;
    // The list shows four entries at a time: index 9 gives firstEntry 8 and row 1, while 0 to 3
    // stay on the first screen. An index of -1 draws the page but selects nothing.
    if (index > 3) {
      page->firstEntry = index / 4 * 4;
      row = index % 4;
    }
    page->Draw();
    if (index >= 0) ok = cMCDUPage_Departure::SelectTrans(page, row, true);
  }
  LogLine(g_fmgsLog, "\t CoRte loading SID_Trans: [%s]/[%d]: %s.\n", transition, index, Result(ok));
  return ok;
}

bool CoRteLoadStar(cCoRte_Store* store, const char* icao, const char* arrivalRunway, const char* star) {
  cFMGC_Data* hub = HubOf(store);
  cMcduPageWork work(store->device);
  auto* page = PushedPage<cMCDUPage_Arrival>(store, kPageArrival, 0);
  int row = -1;
  bool ok = false;
  if (page) {
    int index = -1;
    {
      auto dbLock = hub->navDb.Lock();
      if (cNavDataReader* reader = hub->navDb.Reader(kReaderProcedure))
        index = reader->procidx("STAR", arrivalRunway, icao, star, 0);
    }
    page->listMode = 1;
    row = index;
    // This list shows three entries: index 7 gives firstEntry 6 and row 1.
    const bool raised = index >= 3;
    if (raised) {
      page->firstEntry = index / 3 * 3;
      row = index % 3;
    }
    page->Draw();
    if (row >= 0) {
      ok = cMCDUPage_Arrival::SelectStar(page, row, true);
      // One more try with the same row a screen earlier: from entries 6 to 8 to entries 3 to 5. A
      // raised list starts at 3 or later, so the subtraction cannot go below 0.
      if (!ok && raised) {
        page->firstEntry -= 3;
        page->Draw();
        ok = cMCDUPage_Arrival::SelectStar(page, row, true);
      }
    }
  }
  LogLine(g_fmgsLog, "\t CoRte loading STAR: [%s]/[%d]: %s.\n", star, row, Result(ok));
  return ok;
}

// The approach name makes the choice; the runway appears only in the log.
bool CoRteLoadArrRwy(cCoRte_Store* store, const char* runway, const char* approach) {
  cMcduPageWork work(store->device);
  auto* page = PushedPage<cMCDUPage_Arrival>(store, kPageArrival, 0);
  LogLine(g_fmgsLog, "\t CoRte loading Arr rwy: [%s]/[%d],\n", runway, 0);
  const int row = page ? FindRowOnPage(page, approach) : -1;
  const bool ok = row >= 0 && cMCDUPage_Arrival::SelectApproach(page, row, true);
  LogLine(g_fmgsLog, "\t CoRte loading Arr rwy nIdxNew=[%d]: %s.\n", row, Result(ok));
  return ok;
}

bool CoRteLoadApprTrans(cCoRte_Store* store, const char* via) {
  cMcduPageWork work(store->device);
  auto* page = PushedPage<cMCDUPage_Arrival>(store, kPageArrival, store->altn ? 99 : 0);
  int row = -1;
  bool ok = false;
  if (page) {
    page->firstEntry = 0;
    page->listMode = 2;
    // FindRowOnPage reads the row names from the page, so the page has to be drawn in the new mode
    // first.
    page->Draw();
    row = FindRowOnPage(page, via);
    ok = row >= 0 && cMCDUPage_Arrival::SelectVia(page, row, true);
  }
  LogLine(g_fmgsLog, "\t CoRte loading APPR_Trans: [%s]/[%d]: %s.\n", via, row, Result(ok));
  return ok;
}

// The airway starts at fromIdent. If the plan lacks it, CoRteAddWpt inserts it, and without a
// starting index no page is opened. The page gets that index as its argument, then the airway,
// then the end point. Only the main store memorizes the airway here.
bool CoRteLoadAirway(cCoRte_Store* store, const char* fromIdent, const char* airway, const char* toIdent) {
  cFMGC_Data* hub = HubOf(store);
  if (!hub || !store->device) return false;
  cMcduPageWork work(store->device);
  int index = -1;
  {
    std::lock_guard<os::CriticalSection> lock(hub->fpLock);
    if (!store->altn) store->MemorizeAirway(toIdent, airway, fromIdent);
    index = ItemPlan(hub, store)->IndexOfIdent(fromIdent, 0);
  }
  if (index < 0) index = CoRteAddWpt(airway, store, ItemPlan(hub, store), fromIdent, -1, nullptr);
  bool ok = false;
  if (index >= 0) {
    if (auto* page = PushedPage<cMCDUPage_Airways>(store, kPageAirways, index)) {
      LogLine(g_fmgsLog, "\t CoRte loading Airway: [%s, %d], [%s to %s].\n", airway, 1, fromIdent, toIdent);
      if (page->awyRowCount < cMCDUPage_Airways::kRows) cMCDUPage_Airways::EnterVia(page, airway, fromIdent);
      ok = cMCDUPage_Airways::EnterToWpt(page, toIdent, fromIdent, false);
    }
  }
  LogLine(g_fmgsLog, "\t CoRte loading Airway: %s.\n", Result(ok));
  return ok;
}

bool CoRteLoadDirectWptCoord(cCoRte_Store* store, const char* ident, const char* coordinates,
                             char* lastIdent) {
  cFMGC_Data* hub = HubOf(store);
  if (!hub || !store->device) return true;
  cMcduPageWork work(store->device);
  // CoRteAddWpt locks fpLock again on the same thread, so this relies on the lock being
  // re-enterable. Holding it throughout keeps the indexes valid between lookup and use.
  std::lock_guard<os::CriticalSection> lock(hub->fpLock);
  cFlightPlan* plan = hub->planInUse;
  const int existing = plan->IndexOfIdent(ident, 0);
  if (existing < 0) LogLine(g_fmgsLog, "\t CoRte loading DirectWptCoord: [%s] is a 1st point.\n", ident);
  int added = -1;
  cLatLon position{kUnsetPosition, kUnsetPosition};
  if (coordinates) {
    ParseCoordinates(coordinates, &position.lat, &position.lon);
    // With coordinates, a waypoint already bearing the ident becomes the reference and the new one
    // goes right behind it; when there is none, existing is -1 and CoRteAddWpt chooses.
    added = CoRteAddWpt("", store, plan, ident, existing, &position);
  } else {
    added = CoRteAddWpt("", store, plan, ident, -1, nullptr);
    if (const cFPWaypoint* w = plan->WptAt(added)) position = w->fix;
  }
  // A new waypoint goes behind a reference, so its index is at least 1.
  const bool ok = added > 0;
  // Just the first item finds lastIdent empty; the ident before it is then taken from the plan.
  // The buffer must hold 40 bytes, as `last` in CoRteLoad does.
  if (ok && !lastIdent[0]) {
    int before = added - 1;
    if (const cFPWaypoint* w = plan->RealWptAt(&before, 0, '-')) CopyText(lastIdent, 40, w->ident);
  }
  if (ok) store->MemorizeDirect(position.lat, position.lon, ident, lastIdent);
  LogLine(g_fmgsLog, "\t CoRte loading DirectWptCoord: [%s] (after %s) %s.\n", ident, lastIdent, Result(ok));
  return true;
}

bool CoRteLoadDirectWpt(cCoRte_Store* store, const char* ident, const char* nextIdent) {
  cFMGC_Data* hub = HubOf(store);
  if (!hub || !store->device) return true;
  cMcduPageWork work(store->device);
  std::lock_guard<os::CriticalSection> lock(hub->fpLock);
  cFlightPlan* plan = hub->planInUse;
  // An ident already in the plan is refused, so a point that an airway or direct has brought in is
  // not doubled.
  if (plan->IndexOfIdent(ident, 0) >= 0) {
    LogLine(g_fmgsLog, "\t CoRte loading DirectWpt: [%s] to [%s] failed (1).\n", ident, nextIdent);
    return false;
  }
  const int next = plan->IndexOfIdent(nextIdent, 0);
  if (next < 0) {
    LogLine(g_fmgsLog, "\t CoRte loading DirectWpt: [%s] to [%s] failed (2).\n", ident, nextIdent);
    return false;
  }
  // The reference is the waypoint before `next`, so the new one takes the place of `next` and
  // pushes it back: with `next` at 5 the reference is 4, the new waypoint lands at 5 and `next`
  // moves to 6. The lower bound of 0 keeps the origin in front.
  const int added = CoRteAddWpt("", store, plan, ident, next > 1 ? next - 1 : 0, nullptr);
  const bool ok = added >= 0;
  if (ok) {
    const cFlightPlan* linked = store->altn ? hub->altnPlanInUse : plan;
    const cFPWaypoint* w = plan->WptAt(added);
    int before = linked->IndexOfIdent(ident, 0) - 1;
    const cFPWaypoint* previous = before >= 0 ? linked->RealWptAt(&before, 0, '-') : nullptr;
    store->MemorizeDirect(w->fix.lat, w->fix.lon, ident, previous ? previous->ident : "");
  }
  LogLine(g_fmgsLog, "\t CoRte loading DirectWpt: [%s] to [%s] %s.\n", ident, nextIdent, Result(ok));
  return true;
}

// Sleeps and waits for a frame, so it belongs on the loader thread and not on the one that paints.
// False means nothing was loaded; true also covers a load that was stopped midway or had steps
// that failed, which show only in the log.
bool CoRteLoad(cCoRte_Store* store) {
  cFMGC_Data* hub = HubOf(store);
  cFMGS_Root* root = hub ? hub->root : nullptr;
  cMCDU_Device* device = root ? root->mcdu : nullptr;
  if (!root || !device) return false;
  store->device = device;

  // The painter shows "PLEASE WAIT" before the busy flag keeps it away.
  if (os::Event* frame = root->frameEvent) {
    device->ShowMessage(0, kPleaseWait);
    os::Sleep(250);
    // Discards a signal left from an earlier frame, so the wait ends with a frame painted after
    // the message was set. A wait that runs out is logged and the load continues.
    frame->Reset();
    // Published before g_stop is tested, while CoRteStopLoad sets g_stop before reading it. Either
    // the test sees the stop, or the stopping thread sees the event and sets it; in the other
    // order a stop could be missed until the wait ran out.
    g_waitingOn = frame;
    if (!g_stop && !frame->Wait(1000))
      LogLine(g_fmgsLog, "EventWait error: [0x%08lx, 0x%08lx].\n", 0x102ul, 0ul);
    g_waitingOn = nullptr;
  }

  char routeName[cCoRte_Store::kNameSize];
  {
    // The name is copied under the page guard and the copy used from here on, so path and log
    // agree even if the store's name changes during the load.
    cMcduPageWork work(device);
    CopyText(routeName, sizeof routeName, store->name);
  }
  const std::string path = store->PathOf(routeName);
  const bool fullRoute = store->FullRouteMode();
  LogLine(g_fmgsLog, "CoRte [%s] loading started: [%s].\n", routeName, store->altn ? "ALTN" : "MAIN");
  RouteFile file;
  const std::string fault = path.empty() ? "name" : file.Read(path);
  if (!fault.empty() || g_stop) {
    // Nothing of the plan or the pages has changed yet.
    if (!fault.empty())
      LogLine(g_fmgsLog, "CoRte [%s]: bad route file (%s), nothing loaded.\n", routeName, fault.c_str());
    EndLoad(root, device);
    return false;
  }
  for (const std::string& key : file.skipped)
    LogLine(g_fmgsLog, "CoRte [%s]: bad value of %s in the route file, item skipped.\n", routeName, key.c_str());

  {
    // The memorized airways and directs are emptied here, and the steps below fill them again as
    // they load.
    std::lock_guard<os::CriticalSection> lock(hub->fpLock);
    store->ClearAirways();
    store->ClearDirects();
    hub->revOnAltn = store->altn ? 1 : 0;
  }
  root->busy = 1;
  if (!file.dep[0] || !file.arr[0]) {
    EndLoad(root, device);
    return false;
  }

  // Comes first because it clears the plan and enters the origin that CoRteAddWpt requires.
  CoRteLoadFromTo(store, file.arr, file.dep);
  if (fullRoute) {
    // Each procedure follows the choice it builds on: the SID after its runway, the STAR after the
    // approach, the transitions after both.
    if (file.rwyDep[0]) CoRteLoadDepRwy(store, file.dep, file.rwyDep);
    if (file.sid[0]) CoRteLoadSid(store, file.sid);
    if (file.rwyArr[0] && file.rwyArrFinal[0]) CoRteLoadArrRwy(store, file.rwyArr, file.rwyArrFinal);
    if (file.star[0]) CoRteLoadStar(store, file.arr, file.rwyArr, file.star);
    if (file.sidTrans[0]) CoRteLoadSidTrans(store, file.dep, file.sid, file.sidTrans);
    if (file.apprTrans[0]) CoRteLoadApprTrans(store, file.apprTrans);
  } else {
    cMcduPageWork work(device);
    std::lock_guard<os::CriticalSection> lock(hub->fpLock);
    // Without the procedure pages a temporary plan may not be open yet, so it is made here as a
    // copy of the store's plan. It is filled before planInUse points to it, and one already open
    // is kept with its content.
    if (!hub->tmpyOpen) {
      hub->tmpyPlan()->Clear();
      hub->tmpyPlan()->CopyFrom(*store->plan);
      hub->revState = cFMGC_Data::kTmpyPlan;
      hub->planInUse = hub->tmpyPlan();
      hub->tmpyOpen = 1;
    }
  }

  char last[40] = {};
  for (const RouteFile::Item& item : file.items) {
    if (g_stop) break;
    if (item.airway) {
      CoRteLoadAirway(store, item.from, item.ident, item.to);
      CopyText(last, sizeof last, item.to);
      CoRteShowFplnPage(store);
    } else {
      CoRteLoadDirectWptCoord(store, item.ident, item.coordinates[0] ? item.coordinates : nullptr, last);
      CopyText(last, sizeof last, item.ident);
    }
  }
  if (!g_stop) CoRteShowFplnPage(store);
  // These run after all the items, since each needs its following waypoint to be in the plan
  // already.
  for (const RouteFile::Linked& l : file.linked)
    if (!g_stop) CoRteLoadDirectWpt(store, l.ident, l.next);

  {
    cMcduPageWork work(device);
    bool showFpln = false;
    {
      std::lock_guard<os::CriticalSection> lock(hub->fpLock);
      if (!store->altn && root->lnav) root->lnav->FPUpdate(store->plan, false);
      // A temporary plan longer than the store's plan, say 14 waypoints against 9, still holds
      // points the other lacks, so the F-PLN page is operated once more. The decision is made
      // under the lock and acted on after its release.
      showFpln = hub->tmpyOpen && hub->tmpyPlan()->WptCount() > store->plan->WptCount();
    }
    if (showFpln && !g_stop) CoRteShowFplnPage(store);
    if (!g_stop) LoaderPush(device, kPageInitA, 0);
  }
  EndLoad(root, device);
  return true;
}

// The thread keeps the bare store pointer, so the store must outlive the load; CoRteStopLoad
// returns only when the thread has ended.
bool CoRteStartLoad(cCoRte_Store* store) {
  std::lock_guard<std::mutex> lock(g_startLock);
  if (g_running) {
    LogLine(g_fmgsLog, "CoRte: a load is running, [%s] not started.\n", store ? store->name : "");
    return false;
  }
  // A finished thread leaves its object behind, to be joined and freed by the next start or stop.
  // The join is short, because clearing g_running is the last thing the thread does.
  if (g_thread) {
    g_thread->Join();
    delete g_thread;
    g_thread = nullptr;
  }
  g_stop = false;
  // Set before the thread starts: set afterwards, it could overwrite the false written by a load
  // that ended at once, and no further load would start.
  g_running = true;
  g_thread = new os::Thread();
  const bool started = g_thread->Start([store] {
    if (!store)
      LogLine(g_fmgsLog, "UpdateTh: Error.\n");
    else
      CoRteLoad(store);
    g_running = false;
  });
  if (!started) {
    g_running = false;
    delete g_thread;
    g_thread = nullptr;
    LogLine(g_fmgsLog, "UpdateTh: thread start error!\n");
  }
  return started;
}

// With stop true the load ends early; with false this waits for it to run to its end. The caller
// must not be the loader thread, nor hold fpLock or another lock the loader needs, or the join
// would never return. g_startLock stays held meanwhile, so a new start waits too.
void CoRteStopLoad(bool stop) {
  std::lock_guard<std::mutex> lock(g_startLock);
  if (!g_thread) return;
  g_stop = stop;
  if (os::Event* frame = g_waitingOn.load(); frame && stop) frame->Set();
  g_thread->Join();
  delete g_thread;
  g_thread = nullptr;
  g_stop = false;
}

bool CoRteLoadRunning() { return g_running; }
