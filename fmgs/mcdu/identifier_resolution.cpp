/*
 * Works out what a scratchpad entry refers to by trying one form after another on a copy of the
 * text; the first form that fits decides the result. The trials leave numbers in the page's entry
 * fields and candidates in the device's two lists, so both have meaning only together with the
 * returned code. Messages raised by trials are held back or undone before the result goes out.
 * Smaller helpers copy query results out under the database lock and test the plan and the page
 * history.
 */
#include "fmgs/mcdu/identifier_resolution.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/plan/flight_plan.h"

namespace {

// Drops every message while trial parses run.
class SuppressMessages {
 public:
  // The flag is set and cleared, not counted, so two of these must not overlap on one device: the
  // end of the inner one would let messages through while the outer trial still runs.
  explicit SuppressMessages(cMCDU_Device* device) : device_(device) { device_->messageSuppression = 1; }
  ~SuppressMessages() { device_->messageSuppression = 0; }
  SuppressMessages(const SuppressMessages&) = delete;
  SuppressMessages& operator=(const SuppressMessages&) = delete;

 private:
  cMCDU_Device* device_;
};

bool SameMessages(const std::deque<McduMessage>& a, const std::deque<McduMessage>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::strcmp(a[i].text, b[i].text) != 0) return false;
  return true;
}

// PLACE-BRG/PLACE-BRG: -1 when the text is not of that form.
int ResolvePlaceBrgPlaceBrg(CMCDUPage* page, const char* text) {
  cList<cLookupCandidate>* lists = page->device->candidates;
  SuppressMessages quiet(page->device);
  char half1[kEntrySize], half2[kEntrySize];
  // Needs exactly one slash with text on both sides: ABC-120/DEF-210 gives ABC-120 and DEF-210,
  // which are then split at their hyphens.
  if (SplitEntry(page, text, '/', half1, half2) != 3) return -1;
  char place1[kEntrySize], brg1[kEntrySize], place2[kEntrySize], brg2[kEntrySize];
  char ident1[kEntrySize], ident2[kEntrySize];
  if (SplitEntry(page, half1, '-', place1, brg1) != 3 || SplitEntry(page, half2, '-', place2, brg2) != 3)
    return -1;
  if (!CheckIdent(place1, page, ident1, 1, 5, kIdentForbidden) ||
      !ParseCourse(page, &page->entryBrg1, brg1) ||
      !CheckIdent(place2, page, ident2, 1, 5, kIdentForbidden) || !ParseCourse(page, &page->entryBrg2, brg2))
    return -1;
  // The form fits from here on, so an unknown place gives kEntryNothing, not -1, and no other form
  // is tried. The second place is looked up only when the first has candidates.
  if (FindIdentCandidates(ident1, &lists[0], kMaskAllKinds, page) &&
      FindIdentCandidates(ident2, &lists[1], kMaskAllKinds, page))
    return kEntryPlaceBrgPlaceBrg;
  return kEntryNothing;
}

// PLACE/BRG/DIST: -1 when the text is not of that form.
int ResolvePlaceBrgDist(CMCDUPage* page, const char* text) {
  SuppressMessages quiet(page->device);
  char place[kEntrySize], ident[kEntrySize];
  CopyEntry(place, text);
  // The place is cut off in the copy while rest points into the untouched text: ABC/120/10 gives
  // place ABC and rest 120/10. Without a slash rest is the whole text, and the trial ends at the
  // empty distance at the latest.
  char* slash = std::strchr(place, '/');
  const char* rest = text;
  if (slash) {
    *slash = '\0';
    rest = text + (slash - place) + 1;
  }
  if (!CheckIdent(place, page, ident, 1, 5, kIdentForbidden)) return -1;
  char bearing[kEntrySize], distance[kEntrySize];
  if (!(SplitEntry(page, rest, '/', bearing, distance) & 1)) return -1;
  if (!ParseCourse(page, &page->entryBrg1, bearing)) return -1;
  if (ParseReal(distance, page, &page->entryDist, 1, 2, 0, 1, false, false, 0.0, 99.9) != 1) return -1;
  return FindIdentCandidates(ident, &page->device->candidates[0], kMaskAllKinds, page) ? kEntryPlaceBrgDist
                                                                                       : kEntryNothing;
}

// IDENT/DIST, an identifier with an along-track distance: -2 when the procedure goes on with the plain
// identifier.
int ResolveAlongTrack(CMCDUPage* page, const char* text) {
  char ident_part[kEntrySize], distance[kEntrySize], ident[kEntrySize];
  // The split result can be ignored: an empty identifier fails CheckIdent, and an empty distance
  // makes ParseReal return -2.
  SplitEntry(page, text, '/', ident_part, distance);
  if (!CheckIdent(ident_part, page, ident, 1, 5, kIdentForbidden)) return -2;
  // The sign is allowed here, so ABC/-10 stores -10; the distance of a place/bearing/distance runs
  // from 0 to 99.9.
  const int r = ParseReal(distance, page, &page->entryDist, 1, 2, 0, 1, true, false, -99.9, 99.9);
  if (r != 1) {
    page->device->ShowMessage(0, r == -2 ? "OUT OF RANGE" : "BAD FORMAT");
    return -2;
  }
  const bool found = FindIdentCandidates(ident, &page->device->candidates[0], kMaskAllKinds, page);
  bool inPlan = false;
  if (cFMGC_Data* hub = page->fmgc) {
    // The FMGC cycle rebuilds the plans, so planInUse is both read and searched under the plan
    // lock.
    std::lock_guard<os::CriticalSection> lock(hub->fpLock);
    inPlan = hub->planInUse && hub->planInUse->IndexOfIdent(ident, 0) != -1;
  }
  // The plan decides first: an identifier missing from it gives kEntryNotInPlan even when the
  // database knows it. One that is in the plan but has no candidates goes on to the plain lookup.
  if (!inPlan) return kEntryNotInPlan;
  return found ? kEntryAlongTrack : -2;
}

int ResolvePlainIdent(CMCDUPage* page, const char* text, int kindMask) {
  cList<cLookupCandidate>* first = &page->device->candidates[0];
  char ident[kEntrySize];
  if (CheckIdent(text, page, ident, 1, 5, kIdentForbidden)) {
    if (kindMask == kMaskAllKinds) {
      // Three characters or fewer name a navaid; four or five a waypoint or an airport.
      const int kinds = std::strlen(ident) <= 3 ? cNavDatabase::kMaskNavaids
                                                : cNavDatabase::kMaskWaypoints | cNavDatabase::kMaskAirports;
      if (FindIdentCandidates(ident, first, kinds, page)) return kEntryIdentFound;
    } else if (FindIdentCandidates(ident, first, kindMask, page)) {
      return kindMask;
    }
  }
  // Tried with the raw text, also when CheckIdent refused it. A hit gives kEntryIdentFound
  // whatever the mask was.
  if (cFMGC_Data* hub = page->fmgc)
    if (hub->stored.CollectWaypoints(text, first)) return kEntryIdentFound;
  return kEntryNothing;
}

}  // namespace

// The first trial that answers ends the search, so the order of the trials is part of the result.
// Read only the entry fields that belong to the returned code: a trial that failed halfway, such
// as a good latitude with a bad longitude, may have overwritten others.
int ResolveWaypointEntry(CMCDUPage* page, int kindMask) {
  cMCDU_Device* device = page->device;
  char text[kEntrySize];
  CopyEntry(text, page->scratchpad);
  const int slashes = CountChar('/', text);
  // Cleared before any way out, so candidates of an earlier entry cannot be taken for this one;
  // three slashes or more give kEntryNothing with both lists empty.
  device->candidates[0].Clear();
  device->candidates[1].Clear();
  const std::deque<McduMessage> messagesBefore = device->NormalMessages();

  int result = kEntryNothing;
  [&] {
    if (slashes >= 3) return;
    if (slashes == 1) {
      char lat[kEntrySize], lon[kEntrySize];
      if (SplitEntry(page, text, '/', lat, lon) == 3 && ParseLatitude(lat, page, &page->entryLat) &&
          ParseLongitude(lon, page, &page->entryLon)) {
        result = kEntryLatLon;
        return;
      }
    }
    if (std::strchr(text, '-')) {
      const int r = ResolvePlaceBrgPlaceBrg(page, text);
      if (r >= 0) {
        result = r;
        return;
      }
    }
    const int pbd = ResolvePlaceBrgDist(page, text);
    if (pbd >= 0) {
      result = pbd;
      return;
    }
    if (slashes == 1) {
      const int r = ResolveAlongTrack(page, text);
      if (r != -2) {
        result = r;
        return;
      }
    }
    result = ResolvePlainIdent(page, text, kindMask);
  }();

  // The messages of failed trial parses never reach the pilot. (Comparing texts, not only the count: the
  // normal list keeps one entry, so a trial message may have replaced an earlier one.)
  if (!SameMessages(device->NormalMessages(), messagesBefore)) device->SetNormalMessages(messagesBefore);
  return result;
}

bool FindIdentCandidates(const char* ident, cList<cLookupCandidate>* list, int kindMask, CMCDUPage* page) {
  if (!list) return false;
  // Emptied before the hub and the identifier are checked, so a false result comes with an empty
  // list, not a stale one.
  list->Clear();
  cFMGC_Data* hub = page ? page->fmgc : nullptr;
  if (!hub || !ident) return false;
  hub->navDb.CollectCandidates(list, ident, kindMask);
  hub->stored.CollectCandidates(list, &hub->navDb, ident, kindMask);
  return list->Count() > 0;
}

bool GetNavaidByKey(int key, CMCDUPage* page, cNavNavaid* out) {
  cFMGC_Data* hub = page ? page->fmgc : nullptr;
  if (!out || !hub) return false;
  // A key outside the stored slots (0, -1 to -20, below -40) names nothing.
  return FetchNavaidByKey(key, &hub->navDb, &hub->stored, out);
}

bool TakeRunwayResult(CMCDUPage* page, cNavRunway* out) {
  cFMGC_Data* hub = page ? page->fmgc : nullptr;
  if (!out || !hub) return false;
  // The flag is reset and the record copied under one lock, so no other locked query can come
  // between. Without a runway reader, out keeps its content.
  auto lock = hub->navDb.Lock();
  hub->navDb.runwayFound = 0;
  if (cNavDataReader* reader = hub->navDb.Reader(kReaderRunway)) *out = reader->runway;
  return true;
}

bool TakeWaypointResult(CMCDUPage* page, cNavWaypoint* out) {
  cFMGC_Data* hub = page ? page->fmgc : nullptr;
  if (!out || !hub) return false;
  // Held to the end because w points into the reader's own list.
  auto lock = hub->navDb.Lock();
  cNavDataReader* reader = hub->navDb.Reader(kReaderWaypoint);
  if (!hub->navDb.waypointFound || !reader || reader->waypointList.Count() < 1) return false;
  const cNavWaypoint* w = reader->waypointList.At(0);
  // Only the identifier, cut to five characters, and the position are filled in; all other fields
  // are zero.
  std::memset(out, 0, sizeof *out);
  std::snprintf(out->ident, sizeof out->ident, "%.5s", w->ident);
  out->latitude = w->latitude;
  out->longitude = w->longitude;
  return true;
}

// Picks the first of a run of equal names: in ABC, DEF, DEF, all real waypoints, index 1 passes
// for DEF and index 2 does not. A waypoint with none before it passes.
bool CheckIdentSequence(int index, const char* ident, const cFlightPlan* plan) {
  if (!plan || !ident) return false;
  const cFPWaypoint* w = plan->WptAt(index);
  if (!w || std::strcmp(w->ident, ident) != 0) return false;
  int before = index - 1;
  const cFPWaypoint* previous = plan->RealWptAt(&before, 0, '-');
  return !previous || std::strcmp(previous->ident, ident) != 0;
}

bool IsDuplicateNamesAnswer(const CMCDUPage* page, int argument) {
  const cMCDU_Device* device = page->device;
  // Return lowers historyIndex before it activates the page below and leaves the popped entry in
  // the array. When the page at index 0 asked and the pilot chose 2, history[1] therefore still
  // names DUPLICATE NAMES.
  const int above = device->historyIndex + 1;
  return argument > 0 && above < kMcduHistorySize && device->history[above].page == kPageDuplicateName;
}
