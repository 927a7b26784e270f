#include "tools/flight_matrix/flight_matrix.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "fmgs/autopilot/autopilot.h"
#include "fmgs/autopilot/lnav_tracking.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/frame_timer.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/path/lnav.h"
#include "fmgs/path/path_geometry.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "fmgs/predictions/predictions.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/paths.h"
#include "tools/pathplot/sample_plans.h"

namespace flight_matrix {

namespace fs = std::filesystem;
using namespace guidance;
using path_samples::DistanceToPiece;

const char* const kInvariants[] = {
    "ORDER",   // every waypoint sequenced, in the order of the plan
    "ABEAM",   // sequenced within 0.3 NM of abeam its fix
    "PIECES",  // no piece of a leg left unfinished at its sequencing
    "XTK",     // |XTK| <= 0.3 NM from 20 s after each roll-out
    "NAV",     // no NAV drop the pilot did not ask for
    "BANK",    // no turn tighter than 25 degrees of bank at the speed flown
    "FAR",     // no waypoint, T-P or pseudo waypoint farther than 500 NM from the route
    "DIST",    // predicted distance = built length within 1 %
    "TIME",    // once the path is built, each fix reached within a minute of its predicted distance
    "OFFSET",  // an inserted offset is flown at its distance, and left when cleared
    "ACTION",  // the pilot's action was taken by the pages
    "END",     // the flight reaches its runway
};
const int kInvariantCount = sizeof kInvariants / sizeof kInvariants[0];

namespace {

// SplitMix64: the same draws on every platform and library.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed) {}
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform(double lo, double hi) {
    return lo + (hi - lo) * (Next() >> 11) * (1.0 / 9007199254740992.0);
  }
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
  bool Chance(double p) { return Uniform(0.0, 1.0) < p; }
};

std::string Join(const std::vector<std::string>& parts, const char* sep) {
  std::string s;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!s.empty()) s += sep;
    s += p;
  }
  return s;
}

// The navigation-data folder the world reads: the main source of the sample set.
fs::path DataFolder(const std::string& simFolder) { return fs::path(simFolder) / "navdata" / "Cartella"; }

// A world of its own for one flight: a bound panel, a Documents folder, the hub with its path builder,
// inertial unit and MCDU device, and the navigation data of the simulator folder.
class World {
 public:
  World(const std::string& simFolder, const std::string& logPath) : panel_(ImportTable) {
    static int counter = 0;
    root_dir_ = fs::temp_directory_path() /
                ("flight_matrix_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(root_dir_);
    fs::create_directories(Tessaro());
    os::SetDocumentsFolder((root_dir_ / "docs").string());
    os::SetSimulatorFolder(simFolder);
    fs::copy_file(fs::path(simFolder) / "navdata" / "NavData.ini", Tessaro() / "NavData.ini",
                  fs::copy_options::overwrite_existing);
    // The settings as a fresh installation has them (every key at its default).
    std::ofstream(Tessaro() / "FMGS.ini") << "[Common]\n";
    log_ = std::fopen(logPath.empty() ? "/dev/null" : logPath.c_str(), "w");
    g_fmgsLog = log_;
    panel_.store().SetLVar("DC_ESS_Avail", 1.0);
    panel_.store().SetToken(406, 1.0);
    panel_.store().SetToken(445, 1.0);
    panel_.store().SetToken(82, 0.0);
    root_.frameTimer = &timer_;
    root_.adiru = &adiru_;
    hub_ = new cFMGC_Data(&root_);
    root_.fmgcData = hub_;
    hub_->adiruInUse = &adiru_;
    hub_->hooks.flightPhase = [this](const cFMGC_Data&) { return phase; };
    hub_->hooks.adiruSample = [this](const cFMGC_Data&, cAdiruSample* s) {
      s->airspeedKt = adiru_.tas;
      s->altitudeFt = altitude;
      return true;
    };
    nav_ = new cLNav(hub_);
    root_.lnav = nav_;
    device_ = new cMCDU_Device(hub_->perfContext, hub_, hub_->mcduLink);
    root_.mcdu = device_;
  }
  ~World() {
    delete device_;
    root_.mcdu = nullptr;
    root_.lnav = nullptr;
    delete nav_;
    delete hub_;
    root_.fmgcData = nullptr;
    root_.adiru = nullptr;
    root_.frameTimer = nullptr;
    if (log_) std::fclose(log_);
    g_fmgsLog = nullptr;
    std::error_code ec;
    fs::remove_all(root_dir_, ec);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  fs::path Tessaro() const { return root_dir_ / "docs" / "Kestrane" / "Tessaro"; }
  cFMGC_Data* hub() { return hub_; }
  cLNav* nav() { return nav_; }
  cMCDU_Device* device() { return device_; }
  cFlightPlan* plan() { return hub_->activePlan(); }
  cADIRU_Device& adiru() { return adiru_; }
  gauge::PanelStore& store() { return panel_.store(); }

  int phase = 1;
  double altitude = 0.0;

 private:
  gauge::testing::TestPanel panel_;
  fs::path root_dir_;
  std::FILE* log_ = nullptr;
  cFrameTimer timer_;
  cADIRU_Device adiru_{1};
  cFMGS_Root root_;
  cFMGC_Data* hub_ = nullptr;
  cLNav* nav_ = nullptr;
  cMCDU_Device* device_ = nullptr;
};

struct ProcEntry {
  int type;
  std::string name, field, routeType;
};

std::vector<ProcEntry> ReadProcs(cNavDatabase& db, const std::string& icao) {
  std::vector<ProcEntry> out;
  cNavDataReader* reader = db.Reader(kReaderProcedure);
  if (!reader) return out;
  auto lock = db.Lock();
  for (int i = 0; i < reader->proc_num(icao.c_str()); ++i) {
    const cNavProcedure* p = reader->proc_v2(icao.c_str(), i, nullptr);
    out.push_back(p ? ProcEntry{p->type, p->name, p->runway, p->routeType} : ProcEntry{0, "", "", ""});
  }
  return out;
}

std::vector<std::string> Runways(cNavDatabase& db, const std::string& icao) {
  std::vector<std::string> out;
  cNavDataReader* reader = db.Reader(kReaderRunway);
  if (!reader) return out;
  auto lock = db.Lock();
  for (int i = 0; i < reader->NumRWYs(icao.c_str()); ++i)
    if (const cNavRunway* r = reader->rwy_v2(icao.c_str(), i)) out.push_back(r->name + 4);
  return out;
}

int ProcIndex(const std::vector<ProcEntry>& procs, int type, const std::string& name,
              const std::string& field) {
  for (size_t i = 0; i < procs.size(); ++i)
    if (procs[i].type == type && procs[i].name == name && procs[i].field == field) return static_cast<int>(i);
  return -1;
}

bool IsIn(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The departures of an airport: SID x runway x (no transition, each transition).
struct Departure {
  std::string runway, sid, trans;
};
std::vector<Departure> Departures(const std::vector<ProcEntry>& procs,
                                  const std::vector<std::string>& runways) {
  std::vector<Departure> out;
  std::set<std::string> names;
  for (const ProcEntry& e : procs)
    if (e.type == kProcSid) names.insert(e.name);
  for (const std::string& sid : names) {
    std::vector<std::string> rwys, trans;
    for (const ProcEntry& e : procs) {
      if (e.type != kProcSid || e.name != sid) continue;
      if (IsIn(runways, e.field))
        rwys.push_back(e.field);
      else if (e.field != "ALL")
        trans.push_back(e.field);
    }
    for (const std::string& r : rwys) {
      out.push_back({r, sid, ""});
      for (const std::string& t : trans) out.push_back({r, sid, t});
    }
  }
  // With no SID: from each runway.
  if (out.empty())
    for (const std::string& r : runways) out.push_back({r, "", ""});
  return out;
}

// The arrivals of an airport: approach x (no via, each via) x (no STAR, each STAR x (none, each of its
// transitions and runway parts that fit the approach's runway)).
struct Arrival {
  std::string runway, approach, via, star, starTrans;
};
std::vector<Arrival> Arrivals(const std::vector<ProcEntry>& procs, const std::vector<std::string>& runways) {
  std::vector<Arrival> out;
  std::set<std::string> stars;
  for (const ProcEntry& e : procs)
    if (e.type == kProcStar) stars.insert(e.name);
  for (const ProcEntry& f : procs) {
    if (f.type != kProcFinal || !IsIn(runways, f.field)) continue;
    std::vector<std::string> vias = {""};
    for (const ProcEntry& e : procs)
      if (e.type == kProcApptr && e.name == f.name) vias.push_back(e.field);
    std::vector<std::pair<std::string, std::string>> arrivals = {{"", ""}};
    for (const std::string& star : stars) {
      bool common = false;
      std::vector<std::string> parts;
      for (const ProcEntry& e : procs) {
        if (e.type != kProcStar || e.name != star) continue;
        if (e.field == "ALL")
          common = true;
        else if (!IsIn(runways, e.field) || e.field == f.field)
          parts.push_back(e.field);
      }
      if (!common) continue;
      arrivals.push_back({star, ""});
      for (const std::string& p : parts) arrivals.push_back({star, p});
    }
    for (const std::string& via : vias)
      for (const auto& [star, trans] : arrivals) out.push_back({f.field, f.name, via, star, trans});
  }
  return out;
}

std::vector<std::string> ProcAirports(const std::string& simFolder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(DataFolder(simFolder) / "Proc", ec))
    if (e.path().extension() == ".txt") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::string Route::Id() const {
  return Join({origin + originRunway, sid, sidTrans}, ".") + "-" +
         Join({star, starTrans, via, approach}, ".") + "-" + dest + destRunway;
}

std::vector<Route> EnumerateRoutes(const std::string& simFolder) {
  World world(simFolder, "");
  cNavDatabase& db = world.hub()->navDb;
  std::vector<Route> out;
  const std::vector<std::string> airports = ProcAirports(simFolder);
  std::map<std::string, std::vector<Departure>> deps;
  std::map<std::string, std::vector<Arrival>> arrs;
  for (const std::string& a : airports) {
    const std::vector<std::string> runways = Runways(db, a);
    if (runways.empty()) continue;
    const std::vector<ProcEntry> procs = ReadProcs(db, a);
    deps[a] = Departures(procs, runways);
    arrs[a] = Arrivals(procs, runways);
  }
  // Every departure and every arrival flown at least once; each pairing of airports takes them in turn, so
  // that the list grows with the data and not with its product.
  for (const auto& [from, d] : deps)
    for (const auto& [to, a] : arrs) {
      if (from == to || d.empty() || a.empty()) continue;
      const size_t n = std::max(d.size(), a.size());
      for (size_t i = 0; i < n; ++i) {
        const Departure& x = d[i % d.size()];
        const Arrival& y = a[i % a.size()];
        out.push_back({from, x.runway, x.sid, x.trans, to, y.runway, y.star, y.starTrans, y.approach, y.via});
      }
    }
  return out;
}

std::string Flight::Id() const {
  char s[64];
  std::snprintf(s, sizeof s, "F%05d-%llu", index, static_cast<unsigned long long>(seed));
  return s;
}

std::string Flight::Describe() const {
  char s[160];
  std::snprintf(s, sizeof s, " %.0fkt wind %03.0f/%.0f rate %g%s", kt, windFrom, windKt, rate,
                goAround ? " GA" : "");
  std::string text = Id() + " " + route.Id() + s;
  static const char* kNames[] = {"OFFSET", "HOLD", "DIRTO", "CRZ"};
  for (const Action& a : actions) {
    char b[120];
    std::snprintf(b, sizeof b, " %s@%.0fNM(pick %d value %d%s exit %d/%d %.0f)", kNames[a.kind], a.atNm,
                  a.pick, a.value, a.flag ? " *" : "", a.exitPiece, a.laps, a.clearNm);
    text += b;
  }
  return text;
}

Flight DrawFlight(const std::vector<Route>& routes, int index, uint64_t seed) {
  Flight f;
  f.index = index;
  f.seed = seed;
  Rng rng(seed * 0x100000001B3ull + static_cast<uint64_t>(index) * 0x9E3779B97F4A7C15ull + 1);
  if (!routes.empty()) f.route = routes[static_cast<size_t>(index) % routes.size()];
  f.kt = std::round(rng.Uniform(140.0, 300.0));
  f.windFrom = 45.0 * rng.Int(0, 7);
  f.windKt = rng.Chance(0.15) ? 0.0 : std::round(rng.Uniform(0.0, 60.0));
  static const double kRates[] = {1.0, 2.0, 4.0, 8.0};  // 8: the host's longest frame, 0.25 s
  f.rate = kRates[rng.Int(0, 3)];
  f.goAround = rng.Chance(0.3);
  const int n = rng.Int(0, 3);
  for (int i = 0; i < n; ++i) {
    Action a{};
    a.kind = static_cast<Action::Kind>(rng.Int(0, 3));
    a.atNm = rng.Uniform(3.0, 90.0);
    a.pick = rng.Int(0, 40);
    switch (a.kind) {
      case Action::kOffset:
        a.value = rng.Int(1, 20) * (rng.Chance(0.5) ? -1 : 1);
        a.flag = rng.Chance(0.25);
        a.clearNm = rng.Uniform(5.0, 40.0);
        break;
      case Action::kHold:
        a.value = rng.Int(1, 360);
        a.flag = rng.Chance(0.7);
        a.exitPiece = rng.Int(0, 5);
        a.laps = rng.Int(0, 2);
        break;
      case Action::kDirTo:
        a.value = rng.Chance(0.3) ? rng.Int(0, 359) : -1;
        a.flag = rng.Chance(0.5);
        a.clearNm = rng.Chance(0.2) ? 1.0 : 0.0;
        break;
      case Action::kCruiseLevel:
        a.value = rng.Int(60, 330) * 100;
        break;
    }
    f.actions.push_back(a);
  }
  std::sort(f.actions.begin(), f.actions.end(),
            [](const Action& x, const Action& y) { return x.atNm < y.atNm; });
  return f;
}

bool Result::HasFailed(const std::string& invariant) const {
  for (const Failure& x : failures)
    if (x.invariant == invariant) return true;
  return false;
}

namespace {

bool IsMarker(const cFPWaypoint* w) {
  return !w || w->role == kRoleDiscontinuity || w->role == kRoleEndOfPlan || w->role == kRoleEndOfAltn;
}
bool FixTerminated(int legType) {
  return legType == kLegAF || legType == kLegCF || legType == kLegDF || legType == kLegIF ||
         legType == kLegRF || legType == kLegTF;
}
// Legs whose end the builder cannot know to the mile (an altitude, a manual termination, a hold flown until
// the pilot leaves it, an intercept of a radial or a DME distance).
bool OpenEnded(int legType) {
  switch (legType) {
    case kLegCA:
    case kLegVA:
    case kLegFA:
    case kLegHA:
    case kLegHF:
    case kLegHM:
    case kLegVM:
    case kLegFM:
    case kLegPI:
      return true;
    default:
      return false;
  }
}

// The flight itself: the world, the aircraft, the pilot and the checks.
class Flyer {
 public:
  Flyer(const Flight& f, const std::string& simFolder, const std::string& logPath)
      : f_(f), w_(simFolder, logPath), rng_(f.seed ^ (static_cast<uint64_t>(f.index) << 20) ^ 0xA5A5) {
    r_.flight = f;
  }

  Result Run();

 private:
  cFMGC_Data* hub() { return w_.hub(); }
  cFlightPlan* plan() { return w_.plan(); }
  cMCDU_Device* dev() { return w_.device(); }

  // One line per invariant and subject: a flight that fails on every pass says so once, with the worst
  // value seen.
  void Fail(const std::string& invariant, const std::string& text, double worst = 0.0) {
    const std::string key = invariant + "|" + text.substr(0, text.find(' '));
    auto it = failedAt_.find(key);
    if (it == failedAt_.end()) {
      failedAt_[key] = {r_.failures.size(), worst};
      r_.failures.push_back({invariant, text, p_, t_});
    } else if (worst > it->second.second) {
      it->second.second = worst;
      r_.failures[it->second.first] = {invariant, text, p_, t_};
    }
  }
  void Event(const std::string& text) {
    char s[32];
    std::snprintf(s, sizeof s, "%7.1f s %6.1f NM ", t_, r_.flownNm);
    r_.events.push_back(s + text);
  }

  bool Load();
  bool SetAirport(const std::string& icao, const std::string& runway, cPlanAirport* record, int index,
                  int legType, int role);
  void ClearDiscontinuitiesBeforeDestination();
  void PlanChanged();
  std::vector<std::string> Expected();
  void Sense();
  void Move(double dt);
  void Vertical(double dt);
  void BuildAll();
  void Pass(double dt);
  void Observe();
  void CheckPlan();
  void CheckDistance();
  void Pilot();
  void DoAction(const Action& a);
  void Offset(const Action& a);
  void ClearOffset();
  void Hold(const Action& a);
  void DirTo(const std::string& ident, int radial, bool outbound);
  bool ImmExit();
  void GoAround();
  void Enter(const std::string& text, int key) {
    while (dev()->DismissOldestMessage()) {
    }
    std::snprintf(dev()->scratchpad, sizeof dev()->scratchpad, "%s", text.c_str());
    dev()->KeyDispatch(key);
  }
  std::string Message() {
    McduMessage shown;
    return dev()->ShownMessage(&shown) ? shown.text : "";
  }
  std::string Row(int row);
  double OffPath(int toIndex);
  double MilesToRunway();

  Flight f_;
  World w_;
  Rng rng_;
  Result r_;

  // The aircraft.
  cLatLon p_{};
  double heading_ = 0.0, track_ = 0.0, gs_ = 0.0, bank_ = 0.0, turnRate_ = 0.0;
  double cruiseFt_ = 20000.0, elevation_ = 0.0, destElevation_ = 0.0;
  double t_ = 0.0, buildTimer_ = 2.0;
  bool airborne_ = false;

  // The checks.
  std::map<std::string, std::pair<size_t, double>> failedAt_;
  std::vector<cLatLon> routeFixes_;
  std::vector<std::string> expected_;
  size_t expectedAt_ = 0;
  std::string prevTo_;
  int prevToId_ = -1;
  struct Leaving {
    cLatLon fix{kUnsetPosition, kUnsetPosition};
    int legType = 0, piece = 0, pieces = 0, id = -1;
    double built = 0.0;  // its pieces and its turn as last built
  } leaving_;
  double lastTurn_ = 0.0, lastEdit_ = 0.0, arcSince_ = -1.0;
  std::vector<std::string> passedOrder_;
  int lastPieceKey_ = -1;
  // The distance checks: at a quiet moment the distances the predictions use from here to each fix ahead,
  // compared with the miles flown when each is sequenced, and the distance to the runway with the length of
  // the pieces flown to it, each leg as built when it was the TO waypoint (a turn ahead is built only then).
  struct Snapshot {
    bool valid = false;
    double flown0 = 0.0;
    std::map<int, std::pair<std::string, double>> ahead;  // waypoint id -> ident, predicted NM
    double toDest = 0.0;
    int toId = -1;
    std::string toIdent;
    double built = 0.0;  // from the aircraft along the pieces flown since
  } snap_;
  bool snapTaken_ = false;
  // The pilot.
  size_t nextAction_ = 0;
  bool landed_ = false, wentAround_ = false, done_ = false;
  struct HoldPlan {
    int id = -1;
    int exitPiece = 0, laps = 0;
    int lapsSeen = 0, lastPiece = -1;
    bool exitAsked = false;
    double since = 0.0, exitAt = 0.0;
  } hold_;
  bool pendingHold_ = false;
  std::pair<int, int> pendingExit_;
  double toSince_ = 0.0;
  int dirToFor_ = -1;
  bool trace_ = std::getenv("FLIGHT_MATRIX_TRACE") != nullptr;
  bool offsetOn_ = false;
  double offsetClearAt_ = 0.0;
  int offsetValue_ = 0;
  double offsetInsertedAt_ = 0.0;
  std::vector<std::pair<cLatLon, cLatLon>> offsetRoute_;
};

std::string Flyer::Row(int row) {
  const CMCDUPage* page = dev()->CurrentPage();
  std::string line(24, ' ');
  if (!page) return "";
  for (int i = 1; i < kMcduItemsPerPage; ++i) {
    const McduTextItem& item = page->items[i];
    if (item.row < 0 || item.row > 13) break;
    if (item.row != row) continue;
    for (int k = 0; item.text[k] != '\0' && item.column + k < 24; ++k) line[item.column + k] = item.text[k];
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

bool Flyer::SetAirport(const std::string& icao, const std::string& runway, cPlanAirport* record, int index,
                       int legType, int role) {
  cNavDatabase& db = hub()->navDb;
  if (!db.QueryAirport("id='%s'", icao.c_str())) return false;
  if (!plan()->AssignAirport(record)) return false;
  plan()->AddAirport(&record->airport, index, legType, role);
  cNavDataReader* reader = db.Reader(kReaderRunway);
  for (int i = 0; reader && i < reader->NumRWYs(icao.c_str()); ++i) {
    const cNavRunway* r = reader->rwy_v2(icao.c_str(), i);
    if (r && runway == r->name + 4) {
      plan()->SetRunway(r, record);
      cFPWaypoint* w = plan()->WptAt(plan()->IndexOfRole(role, false));
      if (w) w->fix = {record->runway.latitude, record->runway.longitude};
      return true;
    }
  }
  return false;
}

void Flyer::ClearDiscontinuitiesBeforeDestination() {
  // As the pilot clears them on F-PLN: the leg after becomes a TF from the fix before.
  cFlightPlan* p = plan();
  const int dest = p->IndexOfDestination();
  for (int i = dest - 1; i > 0; --i) {
    if (p->WptAt(i)->role != kRoleDiscontinuity) continue;
    p->DeleteWpt(i, true);
    if (cFPWaypoint* n = p->WptAt(i); n && n->legType == kLegIF) n->legType = kLegTF;
  }
}

bool Flyer::Load() {
  const Route& r = f_.route;
  cFlightPlan* p = plan();
  p->Clear();
  p->DeleteWpt(0, true);
  if (!SetAirport(r.origin, r.originRunway, p->origin, 0, kLegIF, kRoleOrigin) ||
      !SetAirport(r.dest, r.destRunway, p->destination, 2, kLegTF, kRoleDestination)) {
    Fail("END", "route not loaded: airports " + r.origin + r.originRunway + " " + r.dest + r.destRunway);
    return false;
  }
  p->inUse = 1;
  const std::vector<ProcEntry> deps = ReadProcs(hub()->navDb, r.origin);
  const std::vector<ProcEntry> arrs = ReadProcs(hub()->navDb, r.dest);
  bool ok = true;
  if (!r.sid.empty()) ok = ok && p->InsertSid(p, ProcIndex(deps, kProcSid, r.sid, r.originRunway), -1);
  if (!r.sidTrans.empty()) ok = ok && p->InsertSid(p, -1, ProcIndex(deps, kProcSid, r.sid, r.sidTrans));
  if (!r.approach.empty()) {
    const std::string text = std::string(r.approach[0] == 'I' ? "ILS" : "RNV") + r.destRunway;
    ok = ok && p->InsertArrivalProc(p, ProcIndex(arrs, kProcFinal, r.approach, r.destRunway), kRoleApproach,
                                    text.c_str());
  }
  if (!r.star.empty())
    ok = ok && p->InsertArrivalProc(p, ProcIndex(arrs, kProcStar, r.star, "ALL"), kRoleStar, "");
  if (!r.starTrans.empty())
    ok = ok && p->InsertArrivalProc(p, ProcIndex(arrs, kProcStar, r.star, r.starTrans), kRoleStarTrans,
                                    r.starTrans.c_str());
  if (!r.via.empty())
    ok = ok && p->InsertApproachVia(false, p, ProcIndex(arrs, kProcApptr, r.approach, r.via));
  if (!ok) {
    Fail("END", "route not loaded: a procedure was refused");
    return false;
  }
  ClearDiscontinuitiesBeforeDestination();
  p->toIndex = 1;
  for (const cFPWaypoint* x : p->wpts)
    if (cLatLon::IsSet(&x->fix)) routeFixes_.push_back(x->fix);
  return true;
}

// The idents the aircraft must sequence in order from the TO waypoint: the real waypoints up to the first
// discontinuity, the missed approach left out until the go-around.
std::vector<std::string> Flyer::Expected() {
  std::vector<std::string> out;
  int to = 0;
  ToWaypoint(plan(), &to);
  for (int i = std::max(1, to); i < plan()->WptCount(); ++i) {
    const cFPWaypoint* w = plan()->WptAt(i);
    if (IsMarker(w) || w->role == kRoleMissedApproach) break;
    if (w->IsPseudo() || !w->legType || w->sequenced) continue;
    if (out.empty() || out.back() != w->ident) out.push_back(w->ident);
  }
  return out;
}

void Flyer::PlanChanged() {
  expected_ = Expected();
  expectedAt_ = 0;
  lastEdit_ = t_;
  lastTurn_ = t_;
  snap_.valid = false;
  snapTaken_ = false;
}

void Flyer::Sense() {
  const double driftRad = DegToRad(f_.windFrom + 180.0 - heading_);
  const double vx = f_.kt + f_.windKt * std::cos(driftRad);
  const double vy = f_.windKt * std::sin(driftRad);
  const double drift = RadToDeg(std::atan2(vy, vx));
  track_ = Wrap360(heading_ + drift);
  gs_ = std::hypot(vx, vy);
  cADIRU_Device& u = w_.adiru();
  u.heading = u.fbwHeading = heading_;
  u.windDrift = drift;
  u.tas = u.cas = f_.kt;
  u.token343 = f_.windKt;
  cAircraftState& s = hub()->aircraft;
  s.heading = heading_;
  s.track = track_;
  s.tas = s.cas = s.bankLimitSpeed = f_.kt;
  s.headingRate = s.trackRate = turnRate_;
  s.bank = bank_;
  s.fbwAltitude = s.pressureAlt = w_.altitude;
  for (cFMGC_Position& pos : hub()->positions) {
    pos.fmgcLat = p_.lat;
    pos.fmgcLon = p_.lon;
    pos.valid = 1;
  }
}

void Flyer::Move(double dt) {
  // Towards the bank asked for with a one-second lag, at most the host's 30 degrees in managed flight.
  const double target = std::clamp(hub()->apState.bankRequest, -30.0, 30.0);
  bank_ += (target - bank_) * std::min(1.0, dt);
  turnRate_ = -1091.0 * std::tan(DegToRad(bank_)) / f_.kt;
  heading_ = Wrap360(heading_ + turnRate_ * dt);
  const double d = gs_ * dt / 3600.0;
  p_ = guidance::Move(p_, track_, d);
  r_.flownNm += d;
}

// The aircraft's own idea of the miles to the runway, for its descent: the fixes ahead one after the other
// (not the system's distance, which is under test).
double Flyer::MilesToRunway() {
  const cFlightPlan* p = plan();
  int to = 0;
  ToWaypoint(p, &to);
  const int dest = p->IndexOfDestination();
  cLatLon at = p_;
  double d = 0.0;
  for (int i = std::max(to, 1); dest >= 0 && i <= dest; ++i) {
    const cFPWaypoint* w = p->WptAt(i);
    if (!w || !cLatLon::IsSet(&w->fix) || IsRacetrackHold(w->legType)) continue;
    d += Distance(at, w->fix);
    at = w->fix;
  }
  return dest >= 0 ? d : 999.0;
}

void Flyer::Vertical(double dt) {
  const double destDist = MilesToRunway();
  if (wentAround_ && !landed_) {
    w_.altitude = std::min(w_.altitude + 2000.0 * dt / 60.0, destElevation_ + 4000.0);
    if (w_.phase == 6 && w_.altitude > destElevation_ + 3000.0) w_.phase = 5;
    return;
  }
  const double descent = destElevation_ + 50.0 + 318.0 * std::max(0.0, destDist);
  if (w_.altitude < cruiseFt_ && w_.phase <= 3)
    w_.altitude = std::min(cruiseFt_, w_.altitude + 2000.0 * dt / 60.0);
  if (w_.phase >= 3 && descent < w_.altitude) w_.altitude = descent;
  if (w_.phase == 1 && w_.altitude > elevation_ + 1500.0) w_.phase = 2;
  if (w_.phase == 2 && w_.altitude >= cruiseFt_ - 1.0) w_.phase = 3;
  if (w_.phase == 2 && descent < w_.altitude) w_.phase = 3;  // short flight: no cruise to speak of
  if (w_.phase == 3 && descent < cruiseFt_ - 100.0) w_.phase = 4;
  if (w_.phase == 4 && destDist < 15.0) w_.phase = 5;
  hub()->heightAgl = w_.altitude - (destDist < 50.0 ? destElevation_ : elevation_);
}

void Flyer::BuildAll() {
  // As the FMGC cycle does every 2 s: all eight plans, the active one first.
  std::lock_guard<os::CriticalSection> lock(hub()->fpLock);
  for (int i : {cFMGC_Data::kActivePlan, cFMGC_Data::kAltnPlan, cFMGC_Data::kTmpyPlan,
                cFMGC_Data::kOffsetPlan, cFMGC_Data::kSecPlan, cFMGC_Data::kSecAltnPlan,
                cFMGC_Data::kAltnTmpyPlan, cFMGC_Data::kAltnSparePlan})
    w_.nav()->FPUpdate(hub()->plans[i], true);
}

void Flyer::Pass(double dt) {
  Sense();
  hub()->frameDt = dt;
  buildTimer_ += dt;
  if (buildTimer_ >= 2.0) {
    buildTimer_ = 0.0;
    BuildAll();
    CheckPlan();
  }
  UpdateLateralGuidance(*hub(), w_.nav());
  Move(dt);
  Vertical(dt);
  t_ += dt;
  ++r_.passes;
}

// The checks of the plan as built: nothing far from the route, no turn tighter than the aircraft turns at
// 25 degrees of bank at its speed, and the distance snapshot once the plan has been quiet for a while.
void Flyer::CheckPlan() {
  const cFlightPlan* p = plan();
  const double minRadius = TurnRadius(f_.kt, DegToRad(25.0)) * 0.98;
  int to = 0;
  const cFPWaypoint* toW = ToWaypoint(p, &to);
  for (int i = 0; i < p->WptCount(); ++i) {
    const cFPWaypoint* w = p->WptAt(i);
    if (cLatLon::IsSet(&w->fix) && !routeFixes_.empty()) {
      double nearest = 1e9;
      for (const cLatLon& q : routeFixes_) nearest = std::min(nearest, Distance(q, w->fix));
      if (nearest > 500.0)
        Fail("FAR",
             std::string(w->ident) + " " + std::to_string(static_cast<int>(nearest)) + " NM from the route");
    }
    // The turns of the TO waypoint and the one after it, as they will be flown.
    if (i < to || i > to + 1 || w->legType == kLegRF || w->legType == kLegAF) continue;
    auto check = [&](const cList<cPathSegment>& segs, bool transition) {
      for (const cPathSegment& s : segs)
        if (s.kind == cPathSegment::kArc && s.length > 0.05 && s.radius < minRadius)
          Fail("BANK", std::string(w->ident) + (transition ? " turn" : " leg") + " radius " +
                           std::to_string(s.radius).substr(0, 4) + " NM < " +
                           std::to_string(minRadius).substr(0, 4) + " at " +
                           std::to_string(static_cast<int>(f_.kt)) + " kt");
    };
    check(w->segs, false);
    if (w->transition.kind) check(w->transition.segs, true);
  }
  // The snapshot: NAV flying, the plan unchanged for 6 s, nothing open-ended from the TO waypoint to the
  // runway.
  if (snapTaken_ || !toW || !airborne_ || hub()->latActive != 3 || t_ < lastEdit_ + 6.0 ||
      t_ < lastTurn_ + 20.0 || landed_)
    return;
  const int dest = p->IndexOfDestination();
  if (dest < 0) return;
  for (int i = to; i <= dest; ++i) {
    const cFPWaypoint* w = p->WptAt(i);
    if (IsMarker(w) || OpenEnded(w->legType) || (w->legType && !FixTerminated(w->legType) && i != dest) ||
        std::strcmp(w->ident, "INTCPT") == 0)
      return;
  }
  snapTaken_ = true;
  snap_ = Snapshot{};
  snap_.valid = true;
  snap_.flown0 = r_.flownNm;
  snap_.toDest = p->distToDest;
  snap_.toId = toW->id;
  snap_.toIdent = toW->ident;
  // What is left of the TO waypoint's leg: of the piece flown, then its other pieces and its turn.
  for (int k = toW->interceptCount; k < toW->segs.Count(); ++k) {
    const cPathSegment& s = *toW->segs.At(k);
    if (k > toW->interceptCount)
      snap_.built += s.length;
    else if (s.kind == cPathSegment::kStraight)
      snap_.built += std::max(0.0, s.length - std::max(0.0, AlongTrack(p_, s.start, s.course)));
    else
      snap_.built += DegToRad(TurnAngle(Bearing(s.centre, p_), s.endBearing, s.direction)) * s.radius;
  }
  if (toW->transition.kind && to < dest)
    for (const cPathSegment& s : toW->transition.segs) snap_.built += s.length;
  Event("distances taken: TO " + snap_.toIdent + ", " + std::to_string(p->distToDest).substr(0, 5) +
        " NM to the runway predicted");
  for (int i = to; i <= dest; ++i) {
    const cFPWaypoint* w = p->WptAt(i);
    if (w->IsPseudo() || !w->legType) continue;
    snap_.ahead[w->id] = {w->ident, p->distToDest - w->distToGo};
  }
}

// At the runway: the distance predicted at the snapshot against the pieces flown since, as built.
void Flyer::CheckDistance() {
  if (!snap_.valid || !snapTaken_) return;
  const double built = snap_.built;
  if (std::fabs(built - snap_.toDest) > 0.01 * built + 0.1)
    Fail("DIST",
         snap_.toIdent + ": " + std::to_string(snap_.toDest).substr(0, 5) + " NM to the runway predicted, " +
             std::to_string(built).substr(0, 5) + " NM built and flown",
         std::fabs(built - snap_.toDest));
  snap_.valid = false;
}

// How far the aircraft is from the path it flies, measured on the pieces themselves (not on the guidance's
// own cross-track): the TO waypoint's pieces, the turn of the waypoint before and the plan's own turn.
double Flyer::OffPath(int toIndex) {
  const cFlightPlan* p = plan();
  double d = 1e9;
  auto near = [&](const cList<cPathSegment>& segs) {
    for (const cPathSegment& s : segs) d = std::min(d, DistanceToPiece(s, p_));
  };
  if (const cFPWaypoint* to = p->WptAt(toIndex)) {
    near(to->segs);
    // A leg that ends at an altitude or an intercept goes on along its last straight until it ends there.
    const cPathSegment* last = to->segs.Count() > 0 ? to->segs.Last() : nullptr;
    if (last && last->kind == cPathSegment::kStraight && !FixTerminated(to->legType) &&
        AlongTrack(p_, last->start, last->course) > last->length)
      d = std::min(d, std::fabs(CrossTrack(p_, last->start, last->course)));
    if (to->transition.kind) near(to->transition.segs);
  }
  if (const cFPWaypoint* before = toIndex > 0 ? p->WptAt(toIndex - 1) : nullptr)
    if (before->transition.kind) near(before->transition.segs);
  if (p->transition.kind) near(p->transition.segs);
  return d;
}

void Flyer::Observe() {
  cFlightPlan* p = plan();
  int toIndex = 0;
  cFPWaypoint* to = ToWaypoint(p, &toIndex);
  const std::string ident = to ? to->ident : "-";
  const int id = to ? to->id : -1;
  const bool navOn = hub()->latActive == 3;
  if (hub()->apState.lnav.nominalBank != 0.0 || std::fabs(bank_) > 1.0) lastTurn_ = t_;

  if (id != prevToId_ && prevToId_ != -1 && t_ <= lastEdit_ + 0.3) {
    // The pilot's edit of the pass before put another TO waypoint in its place: nothing was sequenced.
    Event("TO " + prevTo_ + " replaced by " + ident);
    size_t k = expectedAt_;
    while (k < expected_.size() && expected_[k] != ident) ++k;
    if (k < expected_.size()) expectedAt_ = k;
    lastPieceKey_ = -1;
    toSince_ = t_;
  } else if (id != prevToId_ && prevToId_ != -1) {
    // The waypoint just sequenced.
    const std::string left = prevTo_;
    if (FixTerminated(leaving_.legType) && left != "INTCPT" && left != "T-P") passedOrder_.push_back(left);
    Event("sequenced " + left + " -> " + ident);
    if (trace_ && to) {
      auto dump = [&](const char* what, const cList<cPathSegment>& segs) {
        for (const cPathSegment& s : segs)
          std::fprintf(stderr, "   %s %s: kind %d %.5f,%.5f -> %.5f,%.5f crs %.1f len %.2f r %.2f dir %d\n",
                       ident.c_str(), what, s.kind, s.start.lat, s.start.lon, s.end.lat, s.end.lon, s.course,
                       s.length, s.radius, s.direction);
      };
      std::fprintf(stderr, "%7.1f sequenced %s -> %s at %.5f,%.5f trk %.0f fix %.5f,%.5f\n", t_, left.c_str(),
                   ident.c_str(), p_.lat, p_.lon, track_, to->fix.lat, to->fix.lon);
      dump("leg", to->segs);
      dump("trans", to->transition.segs);
      dump("own", p->transition.segs);
    }
    if (cLatLon::IsSet(&leaving_.fix) &&
        (FixTerminated(leaving_.legType) || IsRacetrackHold(leaving_.legType))) {
      const double along = AlongTrack(p_, leaving_.fix, track_);
      if (std::fabs(along) > 0.3)
        Fail("ABEAM", left + " sequenced " + std::to_string(along).substr(0, 5) + " NM " +
                          (along < 0 ? "short of" : "past") + " abeam its fix");
      if (!IsRacetrackHold(leaving_.legType) && leaving_.piece < leaving_.pieces - 1)
        Fail("PIECES", left + " sequenced on piece " + std::to_string(leaving_.piece) + " of " +
                           std::to_string(leaving_.pieces));
    }
    // In order: the new TO is the next one expected.
    size_t k = expectedAt_;
    while (k < expected_.size() && expected_[k] != ident) ++k;
    if (k < expected_.size()) {
      for (size_t j = expectedAt_; j < k; ++j)
        if (expected_[j] != left)
          Fail("ORDER", expected_[j] + " never sequenced (" + left + " -> " + ident + ")");
      expectedAt_ = k;
    } else if (to && !IsMarker(to) && !to->IsPseudo() && t_ > lastEdit_ + 1.0 &&
               left != plan()->destination->airport.ident) {
      Fail("ORDER", ident + " is TO out of the plan's order after " + left);
    }
    // The leg just flown, as last built; the distance to the sequenced fix against the snapshot's.
    if (snap_.valid && prevToId_ != snap_.toId) snap_.built += leaving_.built;
    if (snap_.valid) {
      auto it = snap_.ahead.find(prevToId_);
      if (it != snap_.ahead.end()) {
        // A minute of flight at the slowest the aircraft goes over the ground.
        const double flown = r_.flownNm - snap_.flown0;
        const double predicted = it->second.second;
        const double minute = (f_.kt - f_.windKt) / 60.0;
        if (std::fabs(flown - predicted) > minute)
          Fail("TIME",
               left + " reached after " + std::to_string(flown).substr(0, 5) + " NM, " +
                   std::to_string(predicted).substr(0, 5) +
                   " NM predicted (a minute: " + std::to_string(minute).substr(0, 4) + " NM)",
               std::fabs(flown - predicted) / minute);
      }
    }
    lastPieceKey_ = -1;
    toSince_ = t_;
  }
  if (trace_ && std::fmod(t_, 10.0) < 0.26) {
    std::fprintf(stderr,
                 "%7.1f TO %s[%d] role %d lt %d piece %d/%d dest %.2f dtg %.2f flown+dest %.2f off %.2f "
                 "phase %d alt %.0f hdg %.0f\n",
                 t_, ident.c_str(), toIndex, to ? to->role : -9, to ? to->legType : -1,
                 to ? to->interceptCount : -1, to ? to->segs.Count() : -1, p->distToDest,
                 to ? to->distToGo : -1.0, r_.flownNm + p->distToDest, to ? OffPath(toIndex) : -1.0, w_.phase,
                 w_.altitude, heading_);
  }
  // NAV stays on unless the plan ends or breaks ahead.
  if (!navOn && airborne_ && !done_) {
    if (to && !IsMarker(to)) Fail("NAV", "NAV dropped with " + ident + " as TO");
    if (to && !IsMarker(to)) SetLNavMode(*hub(), 3, 2);
  }
  // The cross-track error once the aircraft has rolled out; on a DME arc or RF leg 20 s after it begins.
  const cPathSegment* piece =
      to && to->interceptCount < to->segs.Count() ? to->segs.At(to->interceptCount) : nullptr;
  const bool onArc = piece && piece->kind == cPathSegment::kArc && piece->radius >= 2.0 &&
                     (to->legType == kLegAF || to->legType == kLegRF);
  if (!onArc) arcSince_ = -1.0;
  if (onArc && arcSince_ < 0.0) arcSince_ = t_;
  // (A manual leg is flown on its heading, with no piece to hold.)
  if (navOn && airborne_ && to && !IsMarker(to) && to->legType != kLegVM && to->legType != kLegFM &&
      (t_ > lastTurn_ + 20.0 || (onArc && t_ > arcSince_ + 20.0))) {
    const double off = OffPath(toIndex);
    if (off > 1e8)
      Fail("PIECES", (ident.empty() ? std::string("the TO waypoint") : ident) + " has no piece to fly");
    else if (off > 0.3)
      Fail("XTK", ident + " off the path by " + std::to_string(off).substr(0, 5) + " NM", off);
  }
  // The pieces flown, for the picture.
  if (to) {
    const int key = id * 64 + std::min(to->interceptCount, 63);
    if (key != lastPieceKey_) {
      lastPieceKey_ = key;
      for (const cPathSegment& s : to->segs) r_.pieces.push_back(s);
      if (to->transition.kind)
        for (const cPathSegment& s : to->transition.segs) r_.pieces.push_back(s);
      if (cLatLon::IsSet(&to->fix)) r_.fixes.push_back({to->ident, to->fix});
    }
    double built = 0.0;
    for (const cPathSegment& s : to->segs) built += s.length;
    if (to->transition.kind && to->role != kRoleDestination)
      for (const cPathSegment& s : to->transition.segs) built += s.length;
    leaving_ = {to->fix, to->legType, to->interceptCount, to->segs.Count(), to->id, built};
  }
  // The offset is flown at its distance from the route it was inserted on.
  if (offsetOn_ && t_ > offsetInsertedAt_ + 120.0 && navOn && t_ > lastTurn_ + 20.0 &&
      !offsetRoute_.empty() && cNamedVar("MCDU_PathOfst").Get() != 0.0) {
    double nearest = 1e9;
    bool nearCorner = false;
    for (const auto& [a, b] : offsetRoute_) {
      const double along = AlongTrack(p_, a, Bearing(a, b));
      const double len = Distance(a, b);
      if (along >= 0.0 && along <= len)
        nearest = std::min(nearest, std::fabs(CrossTrack(p_, a, Bearing(a, b))));
      if (Distance(p_, b) < std::abs(offsetValue_) + 6.0 || Distance(p_, a) < std::abs(offsetValue_) + 6.0)
        nearCorner = true;
    }
    if (!nearCorner && nearest < 1e8 && std::fabs(nearest - std::abs(offsetValue_)) > 1.0)
      Fail("OFFSET", "flown " + std::to_string(nearest).substr(0, 5) +
                         " NM from the route with an offset of " + std::to_string(offsetValue_) + " NM");
  }
  prevTo_ = ident;
  prevToId_ = id;
}

void Flyer::Offset(const Action& a) {
  // LAT REV at the waypoint, OFFSET, the distance, INSERT.
  int to = 0;
  ToWaypoint(plan(), &to);
  std::vector<int> candidates;
  for (int i = a.flag ? 0 : std::max(1, to); i < plan()->WptCount(); ++i)
    if (!IsMarker(plan()->WptAt(i)) && !plan()->WptAt(i)->IsPseudo()) candidates.push_back(i);
  if (a.flag) candidates = {0};
  if (candidates.empty()) return;
  const int index = candidates[static_cast<size_t>(a.pick) % candidates.size()];
  const std::string at = plan()->WptAt(index)->ident;
  dev()->PushPage(kPageOffset, index);
  if (dev()->CurrentPageId() != kPageOffset) {
    Event("OFFSET page not opened at " + at);
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%c%d", a.value < 0 ? 'L' : 'R', std::abs(a.value));
  Enter(text, kKeyLsk1L);
  std::string msg = Message();
  if (!hub()->tmpyOpen) {
    Event(std::string("OFFSET ") + text + " at " + at + " refused: " + msg);
    return;
  }
  // The route the offset is flown beside: the legs of the active plan as they stand.
  offsetRoute_.clear();
  const cFlightPlan* p = hub()->activePlan();
  for (int i = std::max(0, to - 1); i + 1 < p->WptCount(); ++i) {
    const cFPWaypoint* x = p->WptAt(i);
    const cFPWaypoint* y = p->WptAt(i + 1);
    if (IsMarker(y) || y->role == kRoleApproach || y->role == kRoleMissedApproach ||
        y->role == kRoleDestination)
      break;
    if (cLatLon::IsSet(&x->fix) && cLatLon::IsSet(&y->fix) && y->legType == kLegTF)
      offsetRoute_.push_back({x->fix, y->fix});
  }
  dev()->KeyDispatch(kKeyLsk1R + 5);  // INSERT
  msg = Message();
  if (hub()->tmpyOpen) {
    Fail("ACTION", std::string("OFFSET ") + text + " at " + at + " not inserted: " + msg);
    return;
  }
  offsetOn_ = true;
  offsetValue_ = a.value;
  offsetInsertedAt_ = t_;
  offsetClearAt_ = r_.flownNm + a.clearNm;
  Event(std::string("OFFSET ") + text + " inserted at " + at + (msg.empty() ? "" : " (" + msg + ")"));
  if (cNamedVar("MCDU_PathOfst").Get() != a.value)
    Fail("OFFSET",
         "MCDU_PathOfst " + std::to_string(cNamedVar("MCDU_PathOfst").Get()) + " after inserting " + text);
}

void Flyer::ClearOffset() {
  offsetOn_ = false;
  dev()->PushPage(kPageOffset, 1);
  if (dev()->CurrentPageId() != kPageOffset) return;
  dev()->KeyDispatch(kKeyLsk1R + 5);  // *DELETE
  Event("OFFSET cleared" + (Message().empty() ? "" : " (" + Message() + ")"));
  if (cNamedVar("MCDU_PathOfst").Get() != 0.0) Fail("OFFSET", "MCDU_PathOfst stays after *DELETE");
}

void Flyer::Hold(const Action& a) {
  int to = 0;
  ToWaypoint(plan(), &to);
  std::vector<int> candidates;
  for (int i = std::max(1, to); i < plan()->WptCount(); ++i) {
    const cFPWaypoint* w = plan()->WptAt(i);
    if (IsMarker(w) || w->IsPseudo() || w->role == kRoleDestination || w->role == kRoleMissedApproach) break;
    if (FixTerminated(w->legType) && !IsRacetrackHold(w->legType)) candidates.push_back(i);
  }
  if (candidates.empty()) return;
  const int index = candidates[static_cast<size_t>(a.pick) % candidates.size()];
  const std::string at = plan()->WptAt(index)->ident;
  dev()->PushPage(kPageHold, index);
  if (dev()->CurrentPageId() != kPageHold) return;
  char text[16];
  std::snprintf(text, sizeof text, "%03d", a.value);
  Enter(text, kKeyLsk1L);
  Enter(a.flag ? "R" : "L", kKeyLsk1L + 1);
  dev()->KeyDispatch(kKeyLsk1L + 5);  // to F-PLN
  dev()->KeyDispatch(kKeyLsk1R + 5);  // INSERT
  if (hub()->tmpyOpen) {
    Fail("ACTION", "HOLD at " + at + " not inserted: " + Message());
    return;
  }
  Event(std::string("HOLD ") + text + (a.flag ? "R" : "L") + " inserted at " + at);
  pendingHold_ = true;
  pendingExit_ = {a.exitPiece, a.laps};
}

void Flyer::DirTo(const std::string& ident, int radial, bool outbound) {
  dev()->KeyDispatch(kKeyDir);
  if (dev()->CurrentPageId() != kPageDir) {
    Fail("ACTION", "DIR TO page not opened");
    return;
  }
  Enter(ident, kKeyLsk1L);
  if (dev()->CurrentPageId() != kPageDir) dev()->KeyDispatch(kKeyLsk1L);  // DUPLICATE NAMES: the first
  if (dev()->CurrentPageId() != kPageDir || !hub()->tmpyOpen) {
    Fail("ACTION", "DIR TO " + ident + " not taken: " + Message());
    if (hub()->tmpyOpen) dev()->KeyDispatch(kKeyLsk1L + 5);
    return;
  }
  std::string what = "DIR TO " + ident;
  if (radial >= 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", radial);
    Enter(text, outbound ? kKeyLsk1R + 4 : kKeyLsk1R + 3);
    what += std::string(outbound ? " RADIAL OUT " : " RADIAL IN ") + text +
            (Message().empty() ? "" : " (" + Message() + ")");
  }
  dev()->KeyDispatch(kKeyLsk1R + 5);  // INSERT
  if (hub()->tmpyOpen) {
    Fail("ACTION", what + " not inserted: " + Message());
    dev()->KeyDispatch(kKeyLsk1L + 5);
    return;
  }
  Event(what);
}

// IMM EXIT on F-PLN beside the hold's line.
bool Flyer::ImmExit() {
  dev()->PushPage(kPageFPlanA, 0);
  for (int row = 1; row <= 12; ++row) {
    const std::string text = Row(row);
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "IMM") == 0) {
      dev()->KeyDispatch(kKeyLsk1R + (row - 1) / 2);
      return true;
    }
  }
  return false;
}

void Flyer::GoAround() {
  wentAround_ = true;
  w_.phase = 6;
  Event("go-around");
  {
    std::lock_guard<os::CriticalSection> lock(hub()->fpLock);
    GoAroundRoute(plan(), hub());
    w_.nav()->FPUpdate(plan(), true);
  }
  landed_ = false;
  PlanChanged();
  // After the missed approach, the expected run goes on into the approach flown again.
  std::vector<std::string> more;
  bool afterDisc = false;
  for (int i = 1; i < plan()->WptCount(); ++i) {
    const cFPWaypoint* w = plan()->WptAt(i);
    if (w->role == kRoleDiscontinuity) afterDisc = true;
    if (!afterDisc || IsMarker(w) || w->IsPseudo() || !w->legType) continue;
    more.push_back(w->ident);
  }
  (void)more;
}

void Flyer::DoAction(const Action& a) {
  switch (a.kind) {
    case Action::kOffset:
      if (!offsetOn_) Offset(a);
      break;
    case Action::kHold:
      Hold(a);
      break;
    case Action::kDirTo: {
      int to = 0;
      ToWaypoint(plan(), &to);
      std::vector<std::string> targets;
      if (a.clearNm > 0.0 && !passedOrder_.empty()) {
        for (const std::string& s : passedOrder_)
          if (s.size() >= 2 && !std::isdigit(static_cast<unsigned char>(s[0])) && s != f_.route.origin)
            targets.push_back(s);
      } else {
        for (int i = std::max(1, to); i < plan()->WptCount(); ++i) {
          const cFPWaypoint* w = plan()->WptAt(i);
          if (IsMarker(w) || w->role == kRoleMissedApproach) break;
          if (!w->IsPseudo() && FixTerminated(w->legType) && w->role != kRoleDestination)
            targets.push_back(w->ident);
        }
      }
      if (!targets.empty()) DirTo(targets[static_cast<size_t>(a.pick) % targets.size()], a.value, a.flag);
      break;
    }
    case Action::kCruiseLevel:
      cruiseFt_ = a.value;
      if (plan()->perf) plan()->perf->crzAlt.value = a.value;
      Event("cruise level " + std::to_string(a.value));
      if (w_.phase == 4 && w_.altitude < cruiseFt_) w_.phase = 2;
      break;
  }
  PlanChanged();
}

void Flyer::Pilot() {
  cFlightPlan* p = plan();
  int toIndex = 0;
  cFPWaypoint* to = ToWaypoint(p, &toIndex);
  // The actions, each at its point of the flight, airborne and on NAV, never in a hold.
  if (nextAction_ < f_.actions.size() && airborne_ && r_.flownNm >= f_.actions[nextAction_].atNm &&
      hub()->latActive == 3 && to && !IsRacetrackHold(to->legType) && !landed_ && w_.phase <= 4) {
    DoAction(f_.actions[nextAction_++]);
    return;
  }
  if (offsetOn_ && r_.flownNm >= offsetClearAt_) {
    ClearOffset();
    PlanChanged();
  }
  // A hold: left by IMM EXIT on the drawn piece after the drawn laps.
  if (to && IsRacetrackHold(to->legType)) {
    if (hold_.id != to->id) {
      // The pilot's own hold leaves as the action drew it; a hold of the procedures as drawn here.
      hold_ = HoldPlan{to->id, pendingHold_ ? pendingExit_.first : rng_.Int(0, 5),
                       pendingHold_ ? pendingExit_.second : rng_.Int(0, 1)};
      hold_.since = t_;
      pendingHold_ = false;
    }
    if (hold_.exitAsked && t_ > hold_.exitAt + 1800.0) {
      Fail("END", std::string("the hold at ") + to->ident + " not left 30 min after IMM EXIT");
      done_ = true;
      return;
    }
    if (!hold_.exitAsked) {
      if (to->interceptCount < hold_.lastPiece) ++hold_.lapsSeen;
      hold_.lastPiece = to->interceptCount;
      const int piece = std::min(hold_.exitPiece, std::max(0, to->segs.Count() - 1));
      if (hold_.lapsSeen >= hold_.laps && to->interceptCount >= piece) {
        hold_.exitAsked = true;
        hold_.exitAt = t_;
        if (ImmExit()) {
          Event("IMM EXIT on piece " + std::to_string(to->interceptCount) + " of " +
                std::to_string(to->segs.Count()) + " after " + std::to_string(hold_.lapsSeen) + " laps at " +
                to->ident);
        } else {
          Fail("ACTION", std::string("no IMM EXIT offered for the hold at ") + to->ident);
          done_ = true;
        }
        lastTurn_ = t_;
      }
    }
  }
  // A manual leg flown for a minute, or a discontinuity ahead as TO: the pilot goes direct to the waypoint
  // after it.
  const bool manual = to && (to->legType == kLegVM || to->legType == kLegFM) && t_ > toSince_ + 60.0;
  if (to && (to->role == kRoleDiscontinuity || manual) && airborne_) {
    // Once per waypoint: a DIR TO that leaves the same TO behind it ends the flight.
    if (dirToFor_ == to->id) {
      Fail("END", std::string("DIR TO after ") + (manual ? to->ident : "the discontinuity") +
                      " left it the TO waypoint");
      done_ = true;
      return;
    }
    dirToFor_ = to->id;
    for (int i = toIndex + 1; i < p->WptCount(); ++i) {
      const cFPWaypoint* n = p->WptAt(i);
      if (IsMarker(n)) break;
      if (!n->IsPseudo() && (FixTerminated(n->legType) || n->role == kRoleDestination)) {
        DirTo(n->role == kRoleDestination ? std::string(p->destination->airport.ident) : n->ident, -1, false);
        SetLNavMode(*hub(), 3, 2);
        PlanChanged();
        return;
      }
    }
    done_ = true;
    if (!landed_) Fail("END", "the plan ends at a discontinuity before the runway");
  }
}

Result Flyer::Run() {
  if (!Load()) return r_;
  cFlightPlan* p = plan();
  for (cFPWaypoint* x : p->wpts) x->predTas = x->predGs = f_.kt;
  const cFPWaypoint* first = p->WptAt(0);
  p_ = first->fix;
  heading_ = p->origin->runway.course;
  elevation_ = p->origin->runway.elevation;
  destElevation_ = p->destination->runway.elevation;
  w_.altitude = elevation_;
  cruiseFt_ = 20000.0;
  Sense();
  w_.phase = 1;
  SetLNavMode(*hub(), 3, 2);
  BuildAll();
  PlanChanged();
  lastEdit_ = -10.0;  // the plan as loaded is no pilot's edit
  Observe();
  double routeNm = 0.0;
  for (int i = 1; i < p->WptCount(); ++i)
    if (cLatLon::IsSet(&p->WptAt(i)->fix) && cLatLon::IsSet(&p->WptAt(i - 1)->fix))
      routeNm += Distance(p->WptAt(i - 1)->fix, p->WptAt(i)->fix);
  const double limit = 3600.0 + 3.0 * routeNm / f_.kt * 3600.0 * (f_.goAround ? 2.0 : 1.0);
  const double dt = std::min(0.25, 0.05 * f_.rate);
  double trackTimer = 0.0;
  const cLatLon threshold = {p->destination->runway.latitude, p->destination->runway.longitude};
  const std::string destIdent = p->destination->airport.ident;
  while (!done_ && t_ < limit) {
    Pass(dt);
    airborne_ = w_.altitude > elevation_ + 50.0 || t_ > 30.0;
    trackTimer += dt;
    if (trackTimer >= 2.0) {
      trackTimer = 0.0;
      r_.track.push_back(p_);
    }
    const std::string before = prevTo_;
    Observe();
    // The runway sequenced: landed, or the go-around and the approach again.
    if (before == destIdent && prevTo_ != destIdent) {
      const double d = Distance(p_, threshold);
      if (d > 0.5)
        Fail("ABEAM", "runway sequenced " + std::to_string(d).substr(0, 5) + " NM from its threshold");
      CheckDistance();
      landed_ = true;
      if (f_.goAround && !wentAround_) {
        GoAround();
        continue;
      }
      done_ = true;
      break;
    }
    Pilot();
    if (done_) break;
  }
  if (!landed_ && !done_)
    Fail("END", "runway not reached after " + std::to_string(static_cast<int>(t_)) + " s, TO " + prevTo_);
  r_.seconds = t_;
  r_.track.push_back(p_);
  return r_;
}

}  // namespace

Result Fly(const Flight& flight, const std::string& simFolder, const std::string& logPath) {
  Flyer flyer(flight, simFolder, logPath);
  return flyer.Run();
}

}  // namespace flight_matrix
