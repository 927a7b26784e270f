/*
 * Looks up waypoints by ident, defines new ones from a position or from bearings and distances off
 * known places, and lists the stored ones. An unknown ident in the lookup opens the definition
 * page and replays the key there. An entry that names places is parked in pending while DUPLICATE
 * NAMES picks among equal idents; Activate takes the answer and runs ResolvePending again until
 * the position is known, then Store writes the record. Choices index the device's shared candidate
 * lists, so those must stay untouched between question and answer. Slots are claimed and written
 * under fpLock.
 */
#include "fmgs/pages/page_stored_waypoints.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/core/log.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/identifier_resolution.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/mag_var.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/pages/page_duplicate_names.h"
#include "fmgs/pages/page_fpln_a.h"
#include "fmgs/pages/page_lat_rev.h"

namespace {

constexpr int kSlots = cStoredData::kWaypointSlots;

// The entry kind a stored type was defined by (LAT/LON 9, PLACE/BRG/DIST 10, PLACE-BRG/PLACE-BRG 11).
int EntryKindOf(int type) {
  switch (type) {
    case cStoredWaypoint::kLatLon:
      return kEntryLatLon;
    case cStoredWaypoint::kPlaceBrgDist:
      return kEntryPlaceBrgDist;
    case cStoredWaypoint::kPlaceBrgPlaceBrg:
      return kEntryPlaceBrgPlaceBrg;
    default:
      // Any other type, kFree included, comes out as along-track.
      return kEntryAlongTrack;
  }
}

// Drops the fraction and turns 360 into 0, so 359.9 prints as 359 and 360.0 as 000.
int WholeDegrees(double x) { return static_cast<int>(x) % 360; }

}  // namespace

// Puts the record in the common candidate form, so it can be handed on like a database hit. The
// key is made from the slot and holds only while the waypoint keeps that slot.
cLookupCandidate StoredWaypointCandidate(const cStoredWaypoint& w, int slot) {
  cLookupCandidate c;
  c.kind = EntryKindOf(w.type);
  c.key = cStoredData::WaypointKey(slot);
  CopyText(c.name, sizeof c.name, w.ident);
  c.latitude = w.latitude;
  c.longitude = w.longitude;
  c.value = 0.0;
  return c;
}

// ---- WAYPOINT ----

void cMCDUPage_WaypointLookup::Activate(int argument) {
  showing = false;
  // The answer indexes the device's list as DUPLICATE NAMES sorted it.
  const cList<cLookupCandidate>& answered = device->candidates[0];
  // An answer counts only while a lookup is waiting, which a filled found shows. Answers are
  // one-based: 2 picks At(1). Any other activation leaves the page without a waypoint.
  if (IsDuplicateNamesAnswer(this, argument) && argument <= answered.Count() && found.Count() > 0) {
    shown = *answered.At(argument - 1);
    showing = true;
  }
  found.Clear();
  DrawPage();
}

void cMCDUPage_WaypointLookup::DrawPage() {
  // Item 0 is set once, while the list is still empty; later draws rewrite from item 1 on.
  if (items[0].row == kMcduEndRow) SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  int item = 1;
  SetTextItem(8, item++, 0, kMcduWhite, false, "WAYPOINT");
  SetTextItem(0, item++, 1, kMcduWhite, true, " IDENT");
  if (!showing) {
    SetTextItem(0, item++, 2, kMcduAmber, false, "\\\\\\\\");
  } else {
    SetTextItem(kColumnLeft, item++, 2, kMcduCyan, false, shown.name);
    SetTextItem(0, item++, 3, kMcduWhite, true, "  LAT / LON");
    PutLatLon(this, item++, 4, kMcduGreen, false, shown.latitude, shown.longitude);
  }
  // The end row moves with the content, so items left from a longer drawing fall behind it.
  items[item].row = kMcduEndRow;
}

void cMCDUPage_WaypointLookup::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (key != kKeyLsk1L || scratchpad[0] == '\0') return;
  char ident[25];
  if (!CheckIdent(nullptr, this, ident, 1, 5, kIdentForbidden)) return;
  // The scratchpad must still hold the entry here, because NEW WAYPOINT's key handler reads the
  // ident from it when the key is passed on.
  if (!FindIdentCandidates(ident, &found, cNavDatabase::kMaskWaypoints, this)) {
    // Not known: the entry becomes the ident of a new waypoint.
    if (device->PushPage(kPageNewWaypoint, 0)) device->Page(kPageNewWaypoint)->OnKey(kKeyLsk1L, flags);
    return;
  }
  scratchpad[0] = '\0';
  if (found.Count() == 1) {
    shown = *found.At(0);
    showing = true;
    found.Clear();
    DrawPage();
    return;
  }
  // found stays filled while the pilot chooses; Activate tests it when the answer comes back.
  AskDuplicateNames(device, found);
}

// ---- NEW WAYPOINT ----

void cMCDUPage_NewWaypoint::Activate(int argument) {
  // After a return, the page just left sits one place above the current one in the history. That
  // tells an answer from a fresh opening.
  const int above = device->historyIndex + 1;
  const bool fromDuplicates = above < kMcduHistorySize && device->history[above].page == kPageDuplicateName;
  if (fromDuplicates && pending.type != cStoredWaypoint::kFree) {
    if (IsDuplicateNamesAnswer(this, argument)) {
      // Finds the place the answer is for: the first while it is ambiguous and unchosen, else the
      // second. With one hit for the first place and three for the second, choice[0] is still -1
      // but its list has one entry, so the answer goes to choice[1].
      const int list = pending.choice[0] < 0 && device->candidates[0].Count() > 1 ? 0 : 1;
      pending.choice[list] = argument - 1;
      // This may open DUPLICATE NAMES again for the second place. Store leaves the page itself, so
      // nothing is drawn after it.
      if (ResolvePending()) {
        Store();
        return;
      }
    } else {
      pending = Pending{};  // RETURN from DUPLICATE NAMES drops the entry
    }
    Draw();
    return;
  }
  record = cStoredWaypoint{};
  pending = Pending{};
  if (fmgc) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    // A full store gives a slot number of kSlots or more. The page is left at once, before the
    // pilot types a definition that has nowhere to go.
    if (fmgc->stored.FreeWaypointSlot() >= kSlots) {
      device->ShowMessage(0, "LIST OF 20 IN USE");
      device->Return(0);
      return;
    }
  }
  if (argument >= 1 && argument <= 3) TakeFromBelow(argument);
  Draw();
}

// Builds the record from the entry fields of the page below and the device's candidate lists.
// Arguments 2 and 3 need exactly one candidate per place, as nothing here asks the pilot to
// choose; otherwise the record stays free.
void cMCDUPage_NewWaypoint::TakeFromBelow(int argument) {
  if (device->historyIndex < 1) return;
  const CMCDUPage* below = device->Page(device->history[device->historyIndex - 1].page);
  if (!below) return;
  const cList<cLookupCandidate>* lists = device->candidates;
  cLatLon at{kUnsetPosition, kUnsetPosition};
  if (argument == 1) {
    at = {below->entryLat, below->entryLon};
    record.type = cStoredWaypoint::kLatLon;
  } else if (argument == 2 && lists[0].Count() == 1) {
    const cLookupCandidate& p = *lists[0].At(0);
    const cLatLon from{p.latitude, p.longitude};
    // Entered bearings are magnetic, so the variation at the place is added to get a true course:
    // 350 with a variation of 15 makes 365, wrapped to 5. The record keeps the bearing as entered.
    PointFromCourseDistance(&at, from, Wrap360(below->entryBrg1 + GetMagVar(from.lat, from.lon)),
                            below->entryDist);
    record.type = cStoredWaypoint::kPlaceBrgDist;
    CopyText(record.place1, sizeof record.place1, p.name);
  } else if (argument == 3 && lists[0].Count() == 1 && lists[1].Count() == 1) {
    const cLookupCandidate& p1 = *lists[0].At(0);
    const cLookupCandidate& p2 = *lists[1].At(0);
    const cLatLon a{p1.latitude, p1.longitude};
    const cLatLon b{p2.latitude, p2.longitude};
    // Each bearing is corrected with the variation at its own place, as the two can lie far apart.
    RadialIntersection(b, &at, a, Wrap360(below->entryBrg1 + GetMagVar(a.lat, a.lon)),
                       Wrap360(below->entryBrg2 + GetMagVar(b.lat, b.lon)));
    record.type = cStoredWaypoint::kPlaceBrgPlaceBrg;
    CopyText(record.place1, sizeof record.place1, p1.name);
    CopyText(record.place2, sizeof record.place2, p2.name);
  } else {
    return;  // the pilot defines the point on the page
  }
  record.latitude = at.lat;
  record.longitude = at.lon;
  record.bearing1 = below->entryBrg1;
  record.bearing2 = below->entryBrg2;
  record.distance = below->entryDist;
  static constexpr const char* kPrefix[3] = {"LL", "PBD", "PBX"};
  DefaultIdent(kPrefix[argument - 1]);
}

// Gives an ident only where none is set, from the prefix and the one-based number of the free
// slot: LL with slot 4 becomes LL05. The slot is not reserved; Store asks for it again.
void cMCDUPage_NewWaypoint::DefaultIdent(const char* prefix) {
  if (record.ident[0] || !fmgc) return;
  int slot;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    slot = fmgc->stored.FreeWaypointSlot();
  }
  std::snprintf(record.ident, sizeof record.ident, "%s%02d", prefix, slot + 1);
}

// With nothing defined, all the ways to enter a point are offered in amber; once defined, only the
// position and the fields it came from remain.
void cMCDUPage_NewWaypoint::Draw() {
  if (items[0].row == kMcduEndRow) SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  const int type = record.type;
  const bool none = type == cStoredWaypoint::kFree;
  int item = 1;
  SetTextItem(6, item++, 0, kMcduWhite, false, "NEW WAYPOINT");
  SetTextItem(0, item++, 1, kMcduWhite, true, " IDENT");
  if (record.ident[0])
    SetTextItem(kColumnLeft, item++, 2, kMcduCyan, false, record.ident);
  else
    SetTextItem(0, item++, 2, kMcduAmber, false, "\\\\\\\\\\\\");
  SetTextItem(0, item++, 3, kMcduWhite, true, "  LAT / LON");
  // A position worked out from places is put in small type, one given as LAT/LON in large.
  if (none)
    SetTextItem(0, item++, 4, kMcduAmber, false, "\\\\.\\/\\\\\\.\\");
  else
    PutLatLon(this, item++, 4, kMcduCyan, type != cStoredWaypoint::kLatLon, record.latitude,
              record.longitude);
  if (none || type == cStoredWaypoint::kPlaceBrgDist) {
    SetTextItem(0, item++, 5, kMcduWhite, true, "  PLACE/BRG/DIST");
    if (none)
      SetTextItem(0, item++, 6, kMcduAmber, false, "\\\\\\\\\\/\\\\\\/\\\\.\\");
    else
      SetTextItemF(kColumnLeft, item++, 6, kMcduCyan, false, "%-7s/%03d'/%4.1lf", record.place1,
                   WholeDegrees(record.bearing1), record.distance);
  }
  if (none || type == cStoredWaypoint::kPlaceBrgPlaceBrg) {
    // The PLACE/BRG/DIST rows are absent for a point of this kind, so its rows move up from 7 and
    // 8 to 5 and 6.
    const int row = none ? 7 : 5;
    SetTextItem(0, item++, row, kMcduWhite, true, "PLACE-BRG/PLACE-BRG");
    if (none)
      SetTextItem(0, item++, row + 1, kMcduAmber, false, "\\\\\\\\\\-\\\\\\/\\\\\\\\\\-\\\\\\");
    else
      SetTextItemF(kColumnLeft, item++, row + 1, kMcduCyan, false, "%-5s-%03d'/%-5s-%03d'", record.place1,
                   WholeDegrees(record.bearing1), record.place2, WholeDegrees(record.bearing2));
  }
  SetTextItem(17, item++, 10, kMcduWhite, false, "RETURN>");
  if (!none && record.ident[0]) SetTextItem(18, item++, 12, kMcduAmber, false, "STORE#");
  items[item].row = kMcduEndRow;
}

// Can be run again after each answer: pending holds the choices so far, so places already settled
// are passed and the next one is tried. On false, pending is kept if a question is open and reset
// if the entry was given up.
bool cMCDUPage_NewWaypoint::ResolvePending() {
  cList<cLookupCandidate>* lists = device->candidates;
  const int places = pending.type == cStoredWaypoint::kPlaceBrgPlaceBrg ? 2 : 1;
  const cLookupCandidate* place[2] = {};
  for (int i = 0; i < places; ++i) {
    // The lists are filled once: DUPLICATE NAMES sorts them and the choice indexes that order.
    if (pending.choice[i] < 0 && lists[i].Count() == 0 &&
        !FindIdentCandidates(pending.place[i], &lists[i], kMaskAllKinds, this)) {
      device->ShowMessage(0, "NOT IN DATABASE");
      pending = Pending{};
      return false;
    }
    const int n = lists[i].Count();
    if (n == 1) {
      place[i] = lists[i].At(0);
    } else if (pending.choice[i] >= 0 && pending.choice[i] < n) {
      place[i] = lists[i].At(pending.choice[i]);
    } else {
      // The argument names the list in question. pending keeps its type, which is how Activate
      // knows to go on with it.
      device->PushPage(kPageDuplicateName, i);
      return false;
    }
  }
  const cLatLon a{place[0]->latitude, place[0]->longitude};
  // Starts unset, so that bearings without a crossing can be told from a real position.
  cLatLon at{kUnsetPosition, kUnsetPosition};
  if (places == 1) {
    PointFromCourseDistance(&at, a, Wrap360(pending.bearing[0] + GetMagVar(a.lat, a.lon)), pending.distance);
  } else {
    const cLatLon b{place[1]->latitude, place[1]->longitude};
    RadialIntersection(b, &at, a, Wrap360(pending.bearing[0] + GetMagVar(a.lat, a.lon)),
                       Wrap360(pending.bearing[1] + GetMagVar(b.lat, b.lon)));
    CopyText(record.place2, sizeof record.place2, pending.place[1]);
  }
  if (!cLatLon::IsSet(&at)) {
    // Bearings that never meet.
    device->ShowMessage(0, "NOT ALLOWED");
    pending = Pending{};
    return false;
  }
  // The type is set only once a position exists, so a refused entry leaves the record free and its
  // fields open.
  record.type = pending.type;
  record.latitude = at.lat;
  record.longitude = at.lon;
  CopyText(record.place1, sizeof record.place1, pending.place[0]);
  record.bearing1 = pending.bearing[0];
  record.bearing2 = pending.bearing[1];
  record.distance = pending.distance;
  // Must come before Store, which saves the record with the ident it has by then.
  DefaultIdent(places == 1 ? "PBD" : "PBX");
  pending = Pending{};
  return true;
}

// Leaves with the slot number plus 1, because Return(0) already means that nothing was stored.
void cMCDUPage_NewWaypoint::Store() {
  if (!fmgc) return;
  int slot;
  cLookupCandidate stored;
  {
    // Finding the slot and writing it share one lock, or another thread could take the slot in
    // between.
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    slot = fmgc->stored.FreeWaypointSlot();
    if (slot >= 0 && slot < kSlots) {
      fmgc->stored.SetWaypoint(slot, record);
      stored = StoredWaypointCandidate(record, slot);
    }
  }
  if (slot < 0 || slot >= kSlots) {
    device->ShowMessage(0, "LIST OF 20 IN USE");
    device->Return(0);
    return;
  }
  LogLine(g_fmgsLog, "NW stored: [%s] in slot %d.\n", record.ident, slot + 1);
  // The page below goes on with the waypoint when it asked for one.
  if (device->historyIndex >= 1) {
    // The page below gets the candidate before Return goes back to it. Pages other than these two
    // learn only the slot number.
    const int belowId = device->history[device->historyIndex - 1].page;
    if (belowId == kPageFPlanA) {
      if (auto* fpln = dynamic_cast<cMCDUPage_FPlanA*>(device->Page(kPageFPlanA)))
        fpln->TakeNewWaypoint(stored);
    } else if (belowId == kPageLatRev) {
      if (auto* latRev = dynamic_cast<cMCDUPage_LatRev*>(device->Page(kPageLatRev)))
        latRev->TakeNewWaypoint(stored);
    }
  }
  record = cStoredWaypoint{};
  device->Return(slot + 1);
}

void cMCDUPage_NewWaypoint::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  // CLR acts on a field only with an empty scratchpad; typed text comes first.
  const bool clr = *clrFlag != 0 && scratchpad[0] == '\0';
  const bool none = record.type == cStoredWaypoint::kFree;
  switch (key) {
    case kKeyLsk1L: {
      if (clr) {
        // Clearing the ident drops the whole definition, position and places included, which
        // reopens the other fields.
        record = cStoredWaypoint{};
        pending = Pending{};
        *clrFlag = 0;
        Draw();
        return;
      }
      char ident[25];
      if (!CheckIdent(nullptr, this, ident, 1, 5, kIdentForbidden)) return;
      // An ident alone stores nothing; it waits for a position entry or the STORE key.
      CopyText(record.ident, sizeof record.ident, ident);
      scratchpad[0] = '\0';
      Draw();
      return;
    }
    case kKeyLsk1L + 1: {
      if (scratchpad[0] == '\0') return;
      // A position worked out from places can't be overtyped. One given as LAT/LON can, such as
      // one taken over from the page below.
      if (!none && record.type != cStoredWaypoint::kLatLon) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      double lat = 0.0, lon = 0.0;
      if (!ParseLatLonEntry(this, &lat, &lon)) return;
      record.type = cStoredWaypoint::kLatLon;
      record.latitude = lat;
      record.longitude = lon;
      DefaultIdent("LL");
      scratchpad[0] = '\0';
      Store();
      return;
    }
    case kKeyLsk1L + 2: {
      if (scratchpad[0] == '\0') return;
      // Only a free record takes this entry, so an existing definition must be cleared at the
      // ident field first.
      if (!none) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      char place[25] = {};
      int bearing = 0;
      double distance = 0.0;
      if (!ParsePbd(this, place, &bearing, &distance)) return;
      LogLine(g_fmgsLog, "NW PBD entered: %s, %d, %d.\n", place, bearing, static_cast<int>(distance));
      // The entry goes to pending and not to record, since its place may still need a choice.
      pending = Pending{};
      pending.type = cStoredWaypoint::kPlaceBrgDist;
      CopyText(pending.place[0], sizeof pending.place[0], place);
      pending.bearing[0] = bearing;
      pending.distance = distance;
      // ResolvePending looks a place up only when its list is empty, so hits left from an earlier
      // lookup would be taken for this place.
      device->candidates[0].Clear();
      scratchpad[0] = '\0';
      if (ResolvePending()) Store();
      return;
    }
    case kKeyLsk1L + 3: {
      if (scratchpad[0] == '\0') return;
      if (!none) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      char place1[25] = {}, place2[25] = {};
      int bearing1 = 0, bearing2 = 0;
      if (!ParsePbPb(this, place1, &bearing1, place2, &bearing2)) return;
      LogLine(g_fmgsLog, "NW PBPB entered: %s-%d/%s-%d.\n", place1, bearing1, place2, bearing2);
      pending = Pending{};
      pending.type = cStoredWaypoint::kPlaceBrgPlaceBrg;
      CopyText(pending.place[0], sizeof pending.place[0], place1);
      CopyText(pending.place[1], sizeof pending.place[1], place2);
      pending.bearing[0] = bearing1;
      pending.bearing[1] = bearing2;
      // Both places are looked up anew, so both lists have to be empty.
      device->candidates[0].Clear();
      device->candidates[1].Clear();
      scratchpad[0] = '\0';
      if (ResolvePending()) Store();
      return;
    }
    case kKeyLsk1R + 4:
      device->Return(0);
      return;
    case kKeyLsk1R + 5:
      // Without a position or an ident the key does nothing, in step with its label in Draw.
      if (!none && record.ident[0]) Store();
      return;
    default:
      return;
  }
}

// ---- STORED WAYPOINT ----

cMCDUPage_StoredWaypoints::cMCDUPage_StoredWaypoints(cMCDU_Device* device)
    : cMCDUPage_StoredList(device, {&cStoredData::waypointCount, &cStoredData::DeleteWaypoint,
                                    kPageNewWaypoint, false, "   STORED WAYPOINT", 0, "WAYPOINT>"}) {}

// Fills rows 1 to 6 for one waypoint and returns the next free item number for the caller to go on
// from. index must name a slot in use.
int cMCDUPage_StoredWaypoints::DrawEntry(const cStoredData& store, int index, int item) {
  const cStoredWaypoint& w = store.waypoints[index];
  SetTextItem(0, item++, 1, kMcduWhite, true, " IDENT");
  SetTextItem(kColumnLeft, item++, 2, kMcduGreen, false, w.ident);
  SetTextItem(0, item++, 3, kMcduWhite, true, "  LAT / LON");
  PutLatLon(this, item++, 4, kMcduGreen, false, w.latitude, w.longitude);
  // A LAT/LON waypoint gets no further rows, as no places went into it.
  if (w.type == cStoredWaypoint::kPlaceBrgDist) {
    SetTextItem(0, item++, 5, kMcduWhite, true, "  PLACE/BRG/DIST");
    SetTextItemF(kColumnLeft, item++, 6, kMcduGreen, false, "%-7s/%03d'/%4.1lf", w.place1,
                 WholeDegrees(w.bearing1), w.distance);
  } else if (w.type == cStoredWaypoint::kPlaceBrgPlaceBrg) {
    SetTextItem(0, item++, 5, kMcduWhite, true, "PLACE-BRG/PLACE-BRG");
    SetTextItemF(kColumnLeft, item++, 6, kMcduGreen, false, "%-5s-%03d'/%-5s-%03d'", w.place1,
                 WholeDegrees(w.bearing1), w.place2, WholeDegrees(w.bearing2));
  }
  return item;
}
