/*
 * Keeps the VOR and ILS receivers in step with the aircraft's position, the flight phase and the
 * active plan. RadNavAutotune picks the two nearest VORs, then chooses between the departure and
 * arrival ILS, and last refreshes the course of an ILS tuned by frequency. Automatic tuning writes
 * the receiver, the candidate slots in hub->positions (0 for the VOR, 3 for the ILS) and the MCDU_
 * named variables together, so a change to one of them must reach the others. A manually tuned ILS
 * only gets a course that it still lacks.
 */
#include "fmgs/hub/radio_autotune.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/frame_timer.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/fp_waypoint.h"

namespace {

// The order matters: the departure branch tests for kPhaseTakeoff or later.
constexpr int kPhaseTakeoff = 2;
constexpr int kPhaseDescent = 4;
constexpr int kPhaseApproach = 5;
constexpr int kPhaseDone = 7;

// Frequencies are compared as whole hundredths of a MHz, so 110.3 * 100 gives 11030 even when the
// product falls just below it.
int Hundredths(double mhz) { return static_cast<int>(std::floor(mhz * 100.0 + 0.5)); }

// strncpy writes no terminator when the source fills the buffer, so the last byte is set by hand.
// The size must be at least 1.
void CopyIdent(char* to, size_t size, const char* from) {
  std::strncpy(to, from, size - 1);
  to[size - 1] = '\0';
}

// The huge default distance lets the first VOR found win the comparison.
struct NearVor {
  cNavNavaidEntry entry{};
  double distance = 1e10;
  bool set = false;
};

// Leaves a receiver alone when no VOR was found, when it already has the frequency, when it is not
// tuned automatically or when the ident is empty. 11370 is handed over as 113 and 70.
void TuneVor(cFMGC_Data* hub, CVorRadio& vor, cFMGC_Position& position, const NearVor& v, const char* lvar) {
  const int f = Hundredths(v.entry.frequency);
  if (!v.set || f == vor.active || vor.tuneMode != CAbstractRadio::kTuneAuto || v.entry.ident[0] == '\0')
    return;
  vor.SetFrequency(true, f / 100, f % 100, CAbstractRadio::kTuneAuto);
  vor.SetIdent(v.entry.ident);
  vor.station = {v.entry.latitude, v.entry.longitude};
  position.vorByFrequency = 0;
  SetCandidateFromNavaid(&position.navaids[0], v.entry);
  cNamedVar(lvar).SetDouble(f / 100.0);
}

// The ILS course of the first runway of an airport whose ILS is on the tuned frequency; 0 for none.
int CourseOnAirport(cFMGC_Data* hub, const char* icao, int tuned) {
  cNavDataReader* runways = hub->navDb.Reader(kReaderRunway);
  if (!runways || icao[0] == '\0') return 0;
  const int n = runways->NumRWYs(icao);
  for (int i = 0; i < n; ++i) {
    const cNavRunway* r = runways->rwy_v2(icao, i);
    if (r && r->ilsFlag && r->name[0] != '\0' && RoundToInt(r->ilsFrequency * 100.0) == tuned)
      return r->ilsCourse;
  }
  return 0;
}

// A course for a manually tuned ILS: the runway of `first` when its ILS is tuned, else that of `second`,
// else a runway of either airport with the tuned ILS.
int FindManualCourse(cFMGC_Data* hub, const cPlanAirport& first, const cPlanAirport& second, int tuned) {
  // The plan's own runways go before the database search, and a frequency used at both airports
  // resolves to `first`.
  if (first.ilsSet && Hundredths(first.ils.frequency) == tuned) return first.runway.ilsCourse;
  if (second.ilsSet && Hundredths(second.ils.frequency) == tuned) return second.runway.ilsCourse;
  if (const int c = CourseOnAirport(hub, first.airport.ident, tuned)) return c;
  return CourseOnAirport(hub, second.airport.ident, tuned);
}

// The caller must have checked airport.ilsSet and the deselection; nothing is tested here.
void TuneIlsAuto(cFMGC_Data* hub, CIlsRadio& ils, const cPlanAirport& airport, const char* logFormat) {
  const int f = Hundredths(airport.ils.frequency);
  const int course = airport.runway.ilsCourse;
  cFMGC_Position& p = hub->positions[0];
  ils.SetFrequency(true, f / 100, f % 100, CAbstractRadio::kTuneAuto);
  ils.SetIdent(airport.ils.ident);
  ils.SetCourse(course);
  p.ilsCourse = course;
  p.ilsCourseEntered = 0;
  // The departure branch of RadNavAutotune compares this slot's frequency with the active one.
  // Without the update it would retune on every run.
  SetCandidateFromLookup(&p.navaids[3], airport.ils);
  LogLine(g_fmgsLog, logFormat, f / 100.0, course);
  cNamedVar("MCDU_ILS1").SetDouble(f / 100.0);
  cNamedVar("MCDU_ILS1_CRS").SetInt(course);
}

// Finds a course for an ILS that has a frequency and an ident but still a negative course. When
// neither airport has a match the course becomes 0, which is no longer negative, so the search is
// not repeated on each run.
void TuneIlsCourse(cFMGC_Data* hub, CIlsRadio& ils, const cPlanAirport& first, const cPlanAirport& second,
                   const char* logFormat) {
  int whole = 0, fraction = 0;
  ils.GetFrequency(true, &whole, &fraction);
  if (ils.course >= 0 || whole * 100 + fraction <= 0 || ils.ident[0] == '\0') return;
  const int course = FindManualCourse(hub, first, second, whole * 100 + fraction);
  if (course > 0) {
    ils.SetCourse(course);
    hub->positions[0].ilsCourse = course;
    LogLine(g_fmgsLog, logFormat, course, whole, fraction);
    cNamedVar("MCDU_ILS1_CRS").SetInt(course);
  } else {
    ils.SetCourse(0);
  }
}

}  // namespace

void SetCandidateFromNavaid(cLookupCandidate* c, const cNavNavaidEntry& navaid) {
  c->kind = cLookupCandidate::kNavaid;
  // The database key, so that SELECTED NAVAIDS lists the autotuned navaid and opens its data (0 lists none).
  c->key = navaid.key;
  CopyIdent(c->name, 10, navaid.ident);
  c->latitude = navaid.latitude;
  c->longitude = navaid.longitude;
  c->value = navaid.frequency;
}

void SetCandidateFromLookup(cLookupCandidate* c, const cNavNavaid& navaid) {
  c->kind = cLookupCandidate::kNavaid;
  c->key = navaid.key;
  CopyIdent(c->name, 10, navaid.ident);
  c->latitude = navaid.latitude;
  c->longitude = navaid.longitude;
  c->value = navaid.frequency;
}

// Without a TO waypoint nothing is tuned, the VORs included.
void RadNavAutotune(cFMGC_Data* hub) {
  if (!hub || !hub->root || !hub->root->radioSet) return;
  const cFPWaypoint* to = hub->hooks.toWaypoint ? hub->hooks.toWaypoint(*hub) : nullptr;
  if (!to) return;
  cRadioSet& radios = *hub->root->radioSet;
  const cLatLon aircraft = hub->SelectedSidePosition();
  const int phase = hub->FlightPhase();

  // 1. The nearest and second-nearest VOR within 2.5 degrees, deselected ones left out.
  NearVor a, b;
  static const cList<cNavNavaidEntry> emptyList;
  {
    auto dbLock = hub->navDb.Lock();
    cNavDataReader* navaids = hub->navDb.Reader(kReaderNavaid);
    const int n = navaids ? navaids->load_nav_ById(nullptr, 1, aircraft.lat, aircraft.lon, -1.0) : 0;
    hub->navDb.navaidFound = n > 0 ? 1 : 0;
    for (const cNavNavaidEntry& e : navaids ? navaids->navaidList : emptyList) {
      if (hub->IsNavaidDeselected(e.key)) continue;
      const double d = GreatCircleDistance({e.latitude, e.longitude}, aircraft);
      // Distances of 40, 25 and 30 give a = 25 and b = 40 after two entries, then b = 30. An entry
      // exactly as far away as `a` is dropped, so a duplicate record cannot take the second
      // receiver.
      if (d < a.distance) {
        b = a;
        a = {e, d, true};
      } else if (d > a.distance && d < b.distance) {
        b = {e, d, true};
      }
    }
  }

  // Taken after the database lock of step 1 is released and held to the end. Step 6 takes the
  // database lock inside this one, so step 1 must keep its own scope or the two locks would nest
  // in both orders.
  auto radioLock = radios.Lock();
  // 2. Only receivers tuned automatically are retuned.
  TuneVor(hub, radios.vor1, hub->positions[0], a, "MCDU_VOR1");
  TuneVor(hub, radios.vor2, hub->positions[1], b, "MCDU_VOR2");

  // 3-5. The ILS.
  CIlsRadio& ils = radios.ils;
  if (phase != kPhaseDone) {
    const cFlightPlan* plan = hub->activePlan();
    const cPlanAirport& origin = *plan->origin;
    const cPlanAirport& destination = *plan->destination;
    const bool arrival = !hub->onGround5s && (phase == kPhaseDescent || phase == kPhaseApproach);
    const double dt = hub->root->frameTimer ? hub->root->frameTimer->Elapsed() : 0.0;
    // Until the arrival condition is confirmed, the departure branch below stays in charge.
    if (hub->arrivalConfirm.Confirm(arrival, dt)) {
      if (destination.ilsSet) {
        if (ils.tuneMode == CAbstractRadio::kTuneAuto) {
          const int f = Hundredths(destination.ils.frequency);
          // Retunes only on a difference in frequency, course or ident, which keeps the log and
          // the named variables from being rewritten on each run.
          if (!hub->IsNavaidDeselected(destination.ils.key) &&
              (f != ils.active || ils.GetCourse() != destination.runway.ilsCourse ||
               strcasecmp(ils.ident, destination.ils.ident) != 0))
            TuneIlsAuto(hub, ils, destination, "RAD NAV: ARR ILS autotuned to:% .2f (CRS %d).\n");
        } else {
          TuneIlsCourse(hub, ils, destination, origin, "RAD NAV: ARR ILS crs tuned to: %d (FREQ %d.%d).\n");
        }
      }
    } else if (origin.ilsSet && phase != kPhaseApproach) {
      if (ils.tuneMode == CAbstractRadio::kTuneAuto) {
        if (!hub->IsNavaidDeselected(origin.ils.key)) {
          const int f = Hundredths(origin.ils.frequency);
          if (phase >= kPhaseTakeoff) {
            // From takeoff on the departure ILS is cleared, once, since the test fails when no
            // frequency is active. The mode is set back to automatic because the arrival branch
            // tunes only a receiver in that mode.
            if (ils.active / 100 > 0) {
              ils.ResetIlsTuning();
              ils.untuned = 1;
              ils.tuneMode = CAbstractRadio::kTuneAuto;
            }
          } else if (f != ils.active || ils.active != Hundredths(hub->positions[0].navaids[3].value)) {
            TuneIlsAuto(hub, ils, origin, "RAD NAV: DEP ILS autotuned to:% .2f (CRS %d).\n");
          }
        }
      } else {
        TuneIlsCourse(hub, ils, origin, destination, "RAD NAV: DEP ILS crs tuned to: %d (FREQ %d.%d).\n");
      }
    }
  }

  // 6. An ILS tuned by frequency takes its course from the database entry of the TO waypoint's ident.
  if ((hub->positions[0].ilsByFrequency || hub->positions[1].ilsByFrequency) && to->ident[0] != '\0') {
    auto dbLock = hub->navDb.Lock();
    cNavDataReader* navaids = hub->navDb.Reader(kReaderNavaid);
    const cNavNavaidEntry* found = nullptr;
    // Several navaids can share an ident, so the frequency in slot 3 decides, and the first match
    // wins.
    if (navaids && hub->navDb.QueryNavaid("id='%s'", to->ident))
      for (const cNavNavaidEntry& e : navaids->navaidList)
        if (!found && std::fabs(e.frequency - hub->positions[0].navaids[3].value) < 0.001) found = &e;
    if (found && navaids->load_nav_ByKey(found->key) > 0) {
      const cNavNavaid& n = navaids->navaid;
      const int course = n.course >= 0 ? n.course : -1;
      // Both sides get the result, even when only one of them was tuned by frequency.
      for (cFMGC_Position& p : hub->positions) {
        p.ilsCourse = course;
        SetCandidateFromLookup(&p.navaids[3], n);
        p.ilsCourseEntered = 0;
      }
    }
  }
}
