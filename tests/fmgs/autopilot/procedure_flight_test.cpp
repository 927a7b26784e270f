// Every terminal procedure of the sample navigation data flown in NAV by the closed loop, in a wind from four
// directions (some also at 160 to 250 kt): the departures from the runway, the arrivals and approaches from
// their first fix. Each flight must sequence every waypoint in order, none short of abeam its fix (the runway
// at its threshold) nor more than 0.3 NM past it, finish every piece and stay within 0.3 NM of the path from
// 20 s after each roll-out, and on the DME arc of SPES2A and the RF leg of R07C from 20 s after the arc
// begins. A hold is entered, flown once round and left on the way in: within 0.3 NM of its path from 20 s
// after each roll-out onto a straight of it, within 0.5 NM in its turns.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fmgs/navdata/mag_var.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/predictions/predictions.h"
#include "loop_fixture.h"

namespace guidance_test {
namespace {

namespace fs = std::filesystem;

// A waypoint of the sample data flown after a departure's last fix.
struct Then {
  const char* ident;
  double lat, lon;
};
const Then kSpesa = {"SPESA", 49.8625, 9.548611};

struct ProcCase {
  const char* name;
  bool departure;
  const char* icao;    // the airport of the procedure
  const char* runway;  // its runway
  const char* proc;    // SID or approach (FINAL) name
  const char* procField;
  const char* trans = nullptr;  // SID transition or STAR name
  const char* transField = nullptr;
  const char* starTrans = nullptr;  // STAR transition field
  const char* via = nullptr;        // approach transition field
  const char* from = nullptr;       // an arrival flown from this fix rather than from the approach's first
  bool goAround = false;            // a go-around at the threshold, the missed approach and its hold flown
  int holdInbound = -1;             // the first hold's inbound course as the chart gives it (magnetic)
  bool speeds = false;              // flown at 160, 190, 220 and 250 kt, not only at the table's own speed
  const Then* then = nullptr;       // flown on to this waypoint after the departure's last fix
};

const cLatLon kOriginForPieces = {50.0, 8.5};

const ProcCase kCases[] = {
    {"EDDF_ANEK1L_25C", true, "EDDF", "25C", "ANEK1L", "25C", "ANEK1L", "ALL"},
    {"EDDF_ANEK1L_07C", true, "EDDF", "07C", "ANEK1L", "07C", "ANEK1L", "ALL"},
    {"EDDF_OBOK1S_18_KERAX", true, "EDDF", "18", "OBOK1S", "18", "OBOK1S", "KERAX"},
    {"EDDF_OBOK1S_18_TOBAK", true, "EDDF", "18", "OBOK1S", "18", "OBOK1S", "TOBAK"},
    {"EDDF_TOBA1T_25R", true, "EDDF", "25R", "TOBA1T", "25R"},
    {"EDDN_MANU1N_28", true, "EDDN", "28", "MANU1N", "28"},
    {"EDDS_ROLI1G_25", true, "EDDS", "25", "ROLI1G", "25", nullptr, nullptr, nullptr, nullptr, nullptr, false,
     -1, true},
    // Its turn onto the direct leg to ROLIS is flown heading for the fix; ROLIS is turned by abeam it.
    {"EDDS_ROLI1G_25_SPESA", true, "EDDS", "25", "ROLI1G", "25", nullptr, nullptr, nullptr, nullptr, nullptr,
     false, -1, true, &kSpesa},
    {"EDDS_ROLI1G_07", true, "EDDS", "07", "ROLI1G", "07"},
    {"EDDF_SPES2A_I25C_KERAX", false, "EDDF", "25C", "I25C", "25C", "SPES2A", "ALL", nullptr, "KERAX"},
    {"EDDF_I25C_TOBAK", false, "EDDF", "25C", "I25C", "25C", nullptr, nullptr, nullptr, "TOBAK", nullptr,
     false, 150},
    {"EDDF_SPES2A_25C_I25C", false, "EDDF", "25C", "I25C", "25C", "SPES2A", "ALL", "25C"},
    {"EDDF_R07C", false, "EDDF", "07C", "R07C", "07C"},
    {"EDDF_I25L", false, "EDDF", "25L", "I25L", "25L"},
    {"EDDN_ETAR1N_SPESA_I28_ETARU", false, "EDDN", "28", "I28", "28", "ETAR1N", "ALL", "SPESA", "ETARU"},
    {"EDDN_ETAR1N_I28", false, "EDDN", "28", "I28", "28", "ETAR1N", "ALL"},
    // The turn onto the final at DN410 is a reversal; the missed approach ends in the hold at NUB.
    {"EDDN_ETAR1N_I28_ETARU_GOAROUND", false, "EDDN", "28", "I28", "28", "ETAR1N", "ALL", nullptr, "ETARU",
     "ETARU", true, 100},
    {"EDDN_R10", false, "EDDN", "10", "R10", "10"},
    {"EDDS_LBU1A_I25", false, "EDDS", "25", "I25", "25", "LBU1A", "ALL"},
    // A 108-degree turn onto the final 2.3 NM after the end of a DME arc.
    {"EDDF_SPES2A_I25L", false, "EDDF", "25L", "I25L", "25L", "SPES2A", "ALL", nullptr, nullptr, nullptr,
     false, -1, true},
};

// Flights that do not pass yet, with what they show; each is skipped with its reason so that it stays in view.
struct Known {
  const char* name;
  double windFrom;  // -1: every wind
  const char* reason;
};
const std::vector<Known> kKnown = {};

struct Flown {
  const ProcCase* c;
  double windFrom;
  double kt = 0.0;  // 0: the table's own speed
};

class ProcedureFlight : public LoopFixture, public ::testing::WithParamInterface<Flown> {
 protected:
  ProcedureFlight() {
    // The sample data as the simulator's folder, and the database opened on it.
    const fs::path root = folders_.tessaro().parent_path().parent_path().parent_path();
    fs::create_directories(root / "sim");
    fs::copy(fs::path(TEST_DATA_DIR) / "navdata", root / "sim" / "navdata", fs::copy_options::recursive);
    os::SetSimulatorFolder((root / "sim").string());
    fs::copy_file(fs::path(TEST_DATA_DIR) / "navdata" / "NavData.ini", folders_.tessaro() / "NavData.ini",
                  fs::copy_options::overwrite_existing);
    hub_->navDb.Close();
    hub_->navDb.Open(hub_->documentsFolder.c_str(), false);
  }

  void SetAirport(const char* icao, const char* runway, cPlanAirport* record, int index, int legType, int role) {
    cNavDatabase& db = hub_->navDb;
    ASSERT_TRUE(db.QueryAirport("id='%s'", icao)) << icao;
    ASSERT_TRUE(plan()->AssignAirport(record));
    plan()->AddAirport(&record->airport, index, legType, role);
    cNavDataReader* reader = db.Reader(kReaderRunway);
    for (int i = 0; i < reader->NumRWYs(icao); ++i) {
      const cNavRunway* r = reader->rwy_v2(icao, i);
      if (r && std::strcmp(r->name + 4, runway) == 0) {
        plan()->SetRunway(r, record);
        cFPWaypoint* w = plan()->WptAt(plan()->IndexOfRole(role, false));
        w->fix = {record->runway.latitude, record->runway.longitude};
        return;
      }
    }
    FAIL() << "no runway " << runway;
  }
  int ProcIndex(const char* icao, const char* name, const char* field) {
    cNavDataReader* reader = hub_->navDb.Reader(kReaderProcedure);
    for (int i = 0; i < reader->proc_num(icao); ++i) {
      const cNavProcedure* p = reader->proc_v2(icao, i, nullptr);
      if (p && std::strcmp(p->name, name) == 0 && std::strcmp(p->runway, field) == 0) return i;
    }
    ADD_FAILURE() << "no procedure " << name << " " << field;
    return -1;
  }

  // The plan of the case; the aircraft on the runway or at the first fix of the arrival.
  void Load(const ProcCase& c) {
    cFlightPlan* p = plan();
    p->Clear();
    p->DeleteWpt(0, true);
    const bool dep = c.departure;
    const char* other = std::strcmp(c.icao, "EDDF") ? "EDDF" : "EDDS";
    SetAirport(dep ? c.icao : other, dep ? c.runway : (other[3] == 'F' ? "25C" : "25"), p->origin, 0, kLegIF, kRoleOrigin);
    SetAirport(dep ? (std::strcmp(c.icao, "EDDN") ? "EDDN" : "EDDF") : c.icao, dep ? (std::strcmp(c.icao, "EDDN") ? "28" : "25C") : c.runway,
               p->destination, 2, kLegTF, kRoleDestination);
    p->inUse = 1;
    if (dep) {
      ASSERT_TRUE(p->InsertSid(p, ProcIndex(c.icao, c.proc, c.procField),
                               c.trans ? ProcIndex(c.icao, c.trans, c.transField) : -1));
      if (c.then)
        p->AddLegWpt(c.then->ident, {c.then->lat, c.then->lon}, p->IndexOfRole(kRoleDiscontinuity, false),
                     kLegTF, kRoleEnRoute, 0, 0.0);
    } else {
      const std::string text = std::string(c.proc[0] == 'I' ? "ILS" : "RNV") + c.runway;
      ASSERT_TRUE(p->InsertArrivalProc(p, ProcIndex(c.icao, c.proc, c.procField), kRoleApproach, text.c_str()));
      if (c.trans) {
        ASSERT_TRUE(p->InsertArrivalProc(p, ProcIndex(c.icao, c.trans, c.transField), kRoleStar, ""));
      }
      if (c.starTrans) {
        ASSERT_TRUE(p->InsertArrivalProc(p, ProcIndex(c.icao, c.trans, c.starTrans), kRoleStarTrans, c.starTrans));
      }
      if (c.via) {
        ASSERT_TRUE(p->InsertApproachVia(false, p, ProcIndex(c.icao, c.proc, c.via)));
      }
      // Flown from the first fix of the arrival: what lies before it is behind the aircraft.
      while (p->WptCount() > 1 &&
             (c.from ? std::strcmp(p->WptAt(0)->ident, c.from) != 0
                     : (p->WptAt(0)->role == kRoleOrigin || p->WptAt(0)->role == kRoleEnRoute ||
                        p->WptAt(0)->role == kRoleDiscontinuity || p->WptAt(1)->legType == kLegIF)))
        p->DeleteWpt(0, true);
    }
    p->toIndex = 1;
  }

  // The idents the aircraft must sequence in order: the real waypoints up to the first discontinuity, the
  // missed approach left out.
  std::vector<std::string> Expected() {
    std::vector<std::string> out;
    for (int i = 1; i < plan()->WptCount(); ++i) {
      const cFPWaypoint* w = plan()->WptAt(i);
      if (w->role == kRoleDiscontinuity || w->role == kRoleEndOfPlan || w->role == kRoleMissedApproach) break;
      if (w->IsPseudo() || !w->legType) continue;
      // Two legs of one fix (FC then FD, IF then a hold) read as one TO ident.
      if (out.empty() || out.back() != w->ident) out.push_back(w->ident);
    }
    return out;
  }

  std::string PlanText() {
    std::string s;
    for (int i = 0; i < plan()->WptCount(); ++i) {
      const cFPWaypoint* w = plan()->WptAt(i);
      s += std::string(w->ident) + "/" + std::to_string(w->legType) + ":" + std::to_string(w->role) + " ";
    }
    return s;
  }
};

TEST_P(ProcedureFlight, FliesEveryWaypointInOrderOnThePath) {
  const ProcCase& c = *GetParam().c;
  for (const Known& k : kKnown)
    if (!std::strcmp(k.name, c.name) && (k.windFrom < 0.0 || k.windFrom == GetParam().windFrom))
      GTEST_SKIP() << "known failure: " << k.reason;
  Load(c);
  if (HasFatalFailure()) return;
  const bool dep = c.departure;
  phase_ = dep ? 1 : 5;
  a_.kt = GetParam().kt > 0.0 ? GetParam().kt : dep ? 160.0 : 180.0;
  a_.windFrom = GetParam().windFrom;
  a_.windKt = 25.0;
  const cFPWaypoint* first = plan()->WptAt(0);
  a_.p = first->fix;
  a_.heading = dep ? plan()->origin->runway.course : Bearing(first->fix, plan()->WptAt(1)->fix);
  const double elevation = dep ? plan()->origin->runway.elevation : plan()->destination->runway.elevation;
  double altitude = dep ? elevation : 5000.0;
  svc_.altitude = altitude;
  // The speeds the predictions would give the legs ahead of an arrival: the aircraft's own (the turns, the
  // holds' among them, are built for them).
  if (!dep)
    for (cFPWaypoint* w : plan()->wpts) w->predTas = w->predGs = a_.kt + 10.0;
  nav_->FPUpdate(plan(), true);
  // An arrival's distance to the destination is the length of the pieces that will be flown to it (a DME
  // arc's lead-in, a runway join's turn and the turns at the fixes ahead among them): close to what the
  // aircraft flies to the threshold, which adds its capture of the first leg and about 0.2 NM a turn in 25 kt
  // of wind. A hold's laps are counted apart.
  const int dest = plan()->IndexOfDestination();
  bool holdBefore = false;
  for (int i = 0; i <= dest; ++i) holdBefore = holdBefore || IsRacetrackHold(plan()->WptAt(i)->legType);
  double predicted = -1.0, flown = 0.0, flownToRunway = -1.0;
  if (!dep && dest > 0 && !holdBefore) {
    Sense();
    nav_->FPUpdate(plan(), true);
    predicted = plan()->distToDest;
  }
  // A flight that begins at a hold's own fix begins on the hold's path.
  const cFPWaypoint* second = plan()->WptAt(1);
  if (!dep && Distance(first->fix, second->fix) < 0.01 && second->segs.Count() > 0)
    a_.heading = StartCourse(*second->segs.At(0));
  if (c.holdInbound >= 0) {
    // The racetrack on the chart's inbound course: its last piece flown on it to the fix, its outbound leg
    // behind the fix on the side of the hold's turns.
    const cFPWaypoint* hold = nullptr;
    for (const cFPWaypoint* w : plan()->wpts)
      if (!hold && IsRacetrackHold(w->legType)) hold = w;
    ASSERT_TRUE(hold && hold->segs.Count() >= 4) << PlanText();
    const double inbound = Wrap360(c.holdInbound + GetMagVar(hold->fix.lat, hold->fix.lon));
    EXPECT_LT(std::fabs(AngleDiff180(EndCourse(*hold->segs.Last()), inbound)), 1.0) << hold->ident;
    const cPathSegment& out = *hold->segs.At(hold->segs.Count() - 3);
    const cLatLon mid = guidance::Move(out.start, out.course, out.length / 2.0);
    EXPECT_LT(AlongTrack(mid, hold->fix, inbound), 0.0) << hold->ident;
    EXPECT_GT((hold->turnDir == 1 ? -1.0 : 1.0) * CrossTrack(mid, hold->fix, inbound), hold->radius) << hold->ident;
  }
  std::vector<std::string> expected = Expected();
  std::string planText = PlanText();
  std::string firstMissed;
  for (int i = 1; i < plan()->WptCount() && firstMissed.empty(); ++i)
    if (plan()->WptAt(i)->role == kRoleMissedApproach) firstMissed = plan()->WptAt(i)->ident;
  const cLatLon threshold = {plan()->destination->runway.latitude, plan()->destination->runway.longitude};
  SetLNavMode(*hub_, 3, 2);
  toSeen_.push_back(ToWaypoint(plan())->ident);

  double lastTurn = 0.0, worst = 0.0;
  std::string worstAt;
  double runwayDistance = -1.0;
  std::string prevTo;
  int holdLaps = 0;
  HoldWatch holdWatch;
  bool wentAround = false;
  std::string toAtGoAround;
  // The TO waypoint as the previous pass left it, to judge its sequencing: how far short of abeam its fix
  // the aircraft was, and whether its last leg piece was the one being flown.
  struct Leaving {
    cLatLon fix;
    int legType = kLegNone;
    int piece = 0, pieces = 0;
  } leaving;
  double earliest = 0.0, latest = 0.0;
  std::string earliestAt, latestAt, unfinished;
  double arcSince = -1.0;
  std::string wrongPieces;
  const bool done = FlyUntil(3600.0, [&] {
    if (dep || wentAround) {
      altitude = std::min(altitude + 2000.0 / 600.0, elevation + 4000.0);  // 2000 ft/min at 0.1-s passes
      if (dep && altitude > 1500.0 + elevation) phase_ = 2;
      if (dep && a_.kt < 220.0 && GetParam().kt == 0.0) a_.kt += 0.05;
    } else {
      altitude = std::min(5000.0, elevation + 50.0 + 318.0 * plan()->distToDest);  // a 3-degree final
    }
    svc_.altitude = altitude;
    hub_->aircraft.fbwAltitude = hub_->aircraft.pressureAlt = altitude;
    if (hub_->apState.lnav.nominalBank != 0.0 || std::fabs(a_.bank) > 1.0) lastTurn = t_;
    cFPWaypoint* to = ToWaypoint(plan());
    const std::string ident = to ? to->ident : "-";
    // A hold: its entry and one lap, left on the way in to the fix as the HOLD page's IMM EXIT asks.
    if (to && IsRacetrackHold(to->legType) && !to->holdExit) {
      holdWatch.Observe(*to, a_.p, t_);
      if (to->interceptCount == to->segs.Count() - 1) {
        ++holdLaps;
        to->ToggleHoldExit(a_.p, a_.track);
        nav_->FPUpdate(plan(), true);
      }
    }
    // A DME arc or an RF leg is one long turn: it is held to the path from 20 s after it begins.
    const cPathSegment* piece =
        to && to->interceptCount < to->segs.Count() ? to->segs.At(to->interceptCount) : nullptr;
    const bool onArc = piece && piece->kind == cPathSegment::kArc && piece->radius >= 2.0 &&
                       (to->legType == kLegAF || to->legType == kLegRF);
    if (!onArc) arcSince = -1.0;
    if (onArc && arcSince < 0.0) arcSince = t_;
    if ((t_ > lastTurn + 20.0 || (onArc && t_ > arcSince + 20.0)) && std::fabs(Xtk()) > worst) {
      worst = std::fabs(Xtk());
      worstAt = ident;
    }
    // The runway is sequenced at its threshold.
    flown += gs_ * 0.1 / 3600.0;
    if (!dep && !wentAround && prevTo == plan()->destination->airport.ident && ident != prevTo &&
        runwayDistance < 0.0) {
      runwayDistance = Distance(a_.p, threshold);
      flownToRunway = flown;
    }
    if (!prevTo.empty() && ident != prevTo && cLatLon::IsSet(&leaving.fix) &&
        std::set<int>{kLegAF, kLegCF, kLegDF, kLegIF, kLegRF, kLegTF, kLegHF, kLegHM}.count(
            leaving.legType)) {
      // Sequenced once abeam its fix (the bisector of a fly-by turn) or past it: never short of it.
      const double along = AlongTrack(a_.p, leaving.fix, a_.track);
      if (along < earliest) {
        earliest = along;
        earliestAt = prevTo;
      }
      if (along > latest && leaving.legType != kLegHF && leaving.legType != kLegHM) {
        latest = along;
        latestAt = prevTo;
      }
      if (!IsRacetrackHold(leaving.legType) && leaving.piece < leaving.pieces - 1)
        unfinished += prevTo + " after piece " + std::to_string(leaving.piece) + " of " +
                      std::to_string(leaving.pieces) + " ";
    }
    // A leg that turns onto its course and flies it to its termination, once its turn is flown: the turn
    // never tighter than the aircraft turns at 25 degrees of bank at the speed it flies it (a radial leg's
    // turn built ahead for a lower speed is built again), and the straight after it not running against the
    // leg's course.
    if (to && to->interceptCount >= 1 &&
        std::set<int>{kLegCR, kLegVR, kLegCD, kLegVD, kLegCI, kLegVI}.count(to->legType)) {
      for (int i = 0; i < std::min(to->segs.Count(), 2); ++i) {
        const cPathSegment& s = *to->segs.At(i);
        const bool back = i == 1 && s.kind == cPathSegment::kStraight && s.length > 0.05 &&
                          std::fabs(AngleDiff180(s.course, to->course)) > 90.0;
        const bool tight = i == 0 && s.kind == cPathSegment::kArc &&
                           (to->legType == kLegCR || to->legType == kLegVR) &&
                           s.radius < TurnRadius(a_.kt, DegToRad(25.0)) * 0.99;
        if ((back || tight) && wrongPieces.find(ident) == std::string::npos)
          wrongPieces += ident + (back ? " straight against its course " : " turn of radius ") +
                         (back ? std::to_string(s.course) : std::to_string(s.radius)) + "; ";
      }
    }
    // An approach's CF leg captured by a turn from a leg flown into the fix before it is flown on its own course
    // into its fix: the turn ends on that course, with no corner left between the turn's end and the straight.
    // (From an IF where a flight begins, the leg runs straight from that fix.)
    int toAt = 0;
    ToWaypoint(plan(), &toAt);
    const cFPWaypoint* before = to && toAt > 0 ? plan()->WptAt(toAt - 1) : nullptr;
    if (!dep && to && to->legType == kLegCF && before && before->legType != kLegIF && before->transition.kind &&
        before->transition.segs.Count() > 0 && to->segs.Count() > 0 &&
        to->segs.Last()->kind == cPathSegment::kStraight && to->segs.Last()->length > 0.5 &&
        std::fabs(AngleDiff180(to->segs.Last()->course, to->course)) > 5.0 &&
        wrongPieces.find(ident) == std::string::npos)
      wrongPieces += ident + " straight off its course " + std::to_string(to->segs.Last()->course) + "; ";
    if (to) leaving = {to->fix, to->legType, to->interceptCount, to->segs.Count()};
    prevTo = ident;
    if (!to || to->role == kRoleDiscontinuity || to->role == kRoleEndOfPlan) return true;
    if (dep) return to->role != kRoleSid && to->role != kRoleSidTrans && !(c.then && ident != c.then->ident);
    if (c.goAround && runwayDistance >= 0.0 && !wentAround) {
      // The go-around at the threshold: the missed approach becomes the route, as the flight-phase manager
      // makes it.
      wentAround = true;
      toAtGoAround = ident;
      phase_ = 6;
      GoAroundRoute(plan(), hub_);
      nav_->FPUpdate(plan(), true);
      for (const std::string& s : Expected()) expected.push_back(s);
      planText += "| " + PlanText();
      return false;
    }
    return !c.goAround && (to->role == kRoleMissedApproach || runwayDistance >= 0.0);
  });
  std::vector<std::string> seen;
  for (const std::string& s : toSeen_)
    if (std::find(expected.begin(), expected.end(), s) != expected.end()) seen.push_back(s);
  EXPECT_TRUE(done) << "TO sequence ended at " << toSeen_.back() << " after " << t_ << " s";
  std::string seenText;
  for (const auto& s : toSeen_) seenText += s + " ";
  EXPECT_EQ(seen, expected) << "seen: " << seenText << "\nplan: " << planText;
  EXPECT_LT(worst, 0.3) << "at TO " << worstAt;
  // On the hold's path from 20 s after each roll-out, and never far from it in the turns.
  EXPECT_LT(holdWatch.rolledOut, 0.3);
  EXPECT_LT(holdWatch.anyTime, 0.5);
  EXPECT_GT(earliest, -0.3) << earliestAt << " sequenced short of abeam its fix";
  EXPECT_LT(latest, 0.3) << latestAt << " sequenced past abeam its fix";
  EXPECT_EQ(unfinished, "") << "sequenced with leg pieces left";
  EXPECT_EQ(wrongPieces, "");
  if (!dep) {
    EXPECT_GE(runwayDistance, 0.0) << "runway not sequenced; seen: " << seenText;
    EXPECT_LT(runwayDistance, 0.5) << "runway sequenced early";
    if (predicted >= 0.0 && flownToRunway >= 0.0) {
      EXPECT_NEAR(predicted, flownToRunway, 0.015 * flownToRunway + 0.5) << planText;
    }
  }
  if (c.goAround) {
    EXPECT_TRUE(wentAround);
    // Nothing of the missed approach is passed before the go-around.
    EXPECT_EQ(toAtGoAround, firstMissed) << "seen: " << seenText;
    EXPECT_EQ(holdLaps, 1) << "seen: " << seenText << "\nplan: " << planText;
  }
}

std::vector<Flown> AllFlights() {
  std::vector<Flown> out;
  for (const ProcCase& c : kCases)
    for (double wind : {0.0, 90.0, 180.0, 270.0}) {
      if (!c.speeds)
        out.push_back({&c, wind});
      else
        for (double kt : {160.0, 190.0, 220.0, 250.0}) out.push_back({&c, wind, kt});
    }
  return out;
}

INSTANTIATE_TEST_SUITE_P(SampleData, ProcedureFlight, ::testing::ValuesIn(AllFlights()),
                         [](const ::testing::TestParamInfo<Flown>& info) {
                           return std::string(info.param.c->name) + "_wind" +
                                  std::to_string(static_cast<int>(info.param.windFrom)) +
                                  (info.param.kt > 0.0
                                       ? "_" + std::to_string(static_cast<int>(info.param.kt)) + "kt"
                                       : std::string());
                         });

}  // namespace
}  // namespace guidance_test

namespace guidance_test {
namespace {

// A straight piece is finished once the aircraft is abeam or past its end, even when it has flown on past
// the end by more than the piece is long (the look-ahead point then lies farther from the end than the
// start does, which read as "behind the start").
TEST_F(LoopFixture, StraightFinishedWhenTheAircraftIsPastItsEnd) {
  const cLatLon a = kOriginForPieces;
  const cPathSegment s = MakeStraight(a, guidance::Move(a, 140.0, 0.9));
  nav_->distanceAhead = 0.5;
  double xtk = 0.0;
  a_.heading = 140.0;
  for (double past : {0.1, 1.0, 2.5, 6.0}) {
    a_.p = guidance::Move(s.end, 140.0, past);
    Sense();
    EXPECT_TRUE(TrackStraightSegment(s, *nav_, &xtk)) << past << " NM past the end";
  }
  for (double before : {0.8, 0.3}) {  // before the end with the look-ahead point short of it
    a_.p = guidance::Move(s.end, 320.0, before + 0.6);
    Sense();
    EXPECT_FALSE(TrackStraightSegment(s, *nav_, &xtk)) << before;
  }
}

// An arc of more than 270 degrees (a reversal flown as one turn) is finished at its end, not at its start
// where its end bearing lies just behind the aircraft.
TEST_F(LoopFixture, WideArcFinishedAtItsEnd) {
  for (int dir : {0, 1}) {
    const cLatLon centre = kOriginForPieces;
    const double start = 100.0, sweep = 331.0;
    const double end = dir ? Wrap360(start + sweep) : Wrap360(start - sweep);
    const cPathSegment s = MakeArc(centre, 1.2, start, end, dir);
    ASSERT_NEAR(s.length / s.radius * 180.0 / M_PI, sweep, 0.5);
    nav_->distanceAhead = 0.3;
    double xtk = 0.0;
    bool finished = false;
    double flown = 0.0;
    for (; flown <= sweep + 20.0 && !finished; flown += 2.0) {
      const double b = dir ? start + flown : start - flown;
      a_.p = guidance::Move(centre, Wrap360(b), 1.2);
      a_.heading = Wrap360(dir ? b + 90.0 : b - 90.0);
      Sense();
      finished = TrackArcSegment(s, *nav_, &xtk);
    }
    EXPECT_TRUE(finished) << dir;
    EXPECT_GT(flown, sweep - 30.0) << "finished early, direction " << dir;
  }
}

}  // namespace
}  // namespace guidance_test
