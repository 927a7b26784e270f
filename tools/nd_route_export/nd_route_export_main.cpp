// nd_route_export: the flight-management module's export files for the ND's route scenario, written by the
// module's own plan code and writer: Nuremberg 28 to Frankfurt 25C by the sample procedures (STAR SPES2A,
// ILS 25C with its missed approach), Stuttgart as alternate, profile points, then a revision
// with a temporary plan open.
//   nd_route_export DOCUMENTS_DIR SIMULATOR_DIR
// writes DOCUMENTS_DIR/Kestrane/Tessaro/MCDUFPLData.txt (revision 1) and MCDUFPLData_revision.txt
// (revision 2), and prints the plans' legs.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmgs/path/fpl_export.h"
#include "fmgs/path/path_geometry.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/pages/fp_revision.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/os/paths.h"
#include "tools/pathplot/sample_plans.h"

namespace {

namespace fs = std::filesystem;

bool SetAirport(cFMGC_Data* hub, cFlightPlan* plan, const char* icao, const char* runway,
                cPlanAirport* record, int index, int legType, int role) {
  cNavDatabase& db = hub->navDb;
  if (!db.QueryAirport("id='%s'", icao) || !plan->AssignAirport(record)) return false;
  plan->AddAirport(&record->airport, index, legType, role);
  cNavDataReader* reader = db.Reader(kReaderRunway);
  for (int i = 0; i < reader->NumRWYs(icao); ++i) {
    const cNavRunway* r = reader->rwy_v2(icao, i);
    if (r && std::strcmp(r->name + 4, runway) == 0) {
      plan->SetRunway(r, record);
      cFPWaypoint* w = plan->WptAt(plan->IndexOfRole(role, false));
      w->fix = {record->runway.latitude, record->runway.longitude};
      return true;
    }
  }
  return false;
}

int ProcIndex(cFMGC_Data* hub, const char* icao, const char* name, const char* runway) {
  cNavDataReader* reader = hub->navDb.Reader(kReaderProcedure);
  for (int i = 0; i < reader->proc_num(icao); ++i) {
    const cNavProcedure* p = reader->proc_v2(icao, i, nullptr);
    if (p && std::strcmp(p->name, name) == 0 && std::strcmp(p->runway, runway) == 0) return i;
  }
  return -1;
}

bool Route(cFMGC_Data* hub, cFlightPlan* plan, const char* from, const char* fromRunway, const char* to,
           const char* toRunway, const std::vector<std::pair<const char*, cLatLon>>& enRoute) {
  plan->Clear();
  plan->DeleteWpt(0, true);
  if (!SetAirport(hub, plan, from, fromRunway, plan->origin, 0, kLegIF, kRoleOrigin) ||
      !SetAirport(hub, plan, to, toRunway, plan->destination, 2, kLegTF, kRoleDestination))
    return false;
  int index = 1;
  for (const auto& [ident, at] : enRoute) plan->AddLegWpt(ident, at, index++, kLegTF, kRoleEnRoute, 0, 0.0);
  plan->inUse = 1;
  return true;
}

void DropDiscontinuities(cFlightPlan* plan) {
  for (int i = plan->WptCount() - 1; i >= 0; --i)
    if (plan->WptAt(i)->role == kRoleDiscontinuity) plan->DeleteWpt(i, true);
}

void PrintPlan(const char* title, const cFlightPlan& plan) {
  std::printf("%s:", title);
  for (const cFPWaypoint* w : plan.wpts)
    std::printf(" %s/%s", w->ident[0] ? w->ident : "-", LegTypeText(w->legType));
  std::printf("\n");
}

// A profile point as the predictions place it on the plan (a leg-less waypoint the writer exports as "PSD").
void AddProfilePoint(cFlightPlan* plan, int before, const char* ident, int type, int value,
                     const cLatLon& at) {
  cFPWaypoint* w = plan->WptAt(plan->IndexOfId(plan->AddLegWpt(ident, at, before, 0, kRoleEnRoute, 0, 0.0)));
  w->pseudoType = type;
  w->pseudoValue = value;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The writer numbers its files from the start of the process, and the path builder exports as well: the
// scenario gets revisions 1 and 2 whatever count this process reached.
std::string WithRevision(const std::string& text, int revision) {
  const size_t eol = text.find("\r\n");
  if (text.rfind("MCDUFlightPlanRev:", 0) != 0 || eol == std::string::npos) return text;
  return "MCDUFlightPlanRev:" + std::to_string(revision) + text.substr(eol);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: nd_route_export DOCUMENTS_DIR SIMULATOR_DIR\n");
    return 2;
  }
  const fs::path docs = fs::absolute(argv[1]), sim = fs::absolute(argv[2]);
  const fs::path tessaro = docs / "Kestrane" / "Tessaro";
  fs::create_directories(tessaro);
  os::SetSimulatorFolder(sim.string());
  fs::copy_file(sim / "navdata" / "NavData.ini", tessaro / "NavData.ini",
                fs::copy_options::overwrite_existing);
  path_samples::SampleWorld world(docs.string());
  cFMGC_Data* hub = world.hub();
  cFlightPlan* plan = hub->activePlan();
  const cLatLon manuk = {49.29, 10.45}, spesa = {49.8625, 9.548611};
  if (!Route(hub, plan, "EDDN", "28", "EDDF", "25C", {{"MANUK", manuk}, {"SPESA", spesa}}) ||
      !plan->InsertArrivalProc(plan, ProcIndex(hub, "EDDF", "I25C", "25C"), kRoleApproach, "ILS25C") ||
      !plan->InsertArrivalProc(plan, ProcIndex(hub, "EDDF", "SPES2A", "ALL"), kRoleStar, "")) {
    std::fprintf(stderr, "nd_route_export: the sample procedures did not go in\n");
    return 1;
  }
  DropDiscontinuities(plan);
  cFlightPlan* altn = hub->altnPlan();
  if (!Route(hub, altn, "EDDF", "25C", "EDDS", "25", {{"TAU", {50.2175, 8.446667}}})) {
    std::fprintf(stderr, "nd_route_export: no alternate\n");
    return 1;
  }
  DropDiscontinuities(altn);
  PrintPlan("active", *plan);
  PrintPlan("alternate", *altn);

  // In descent between MANUK and SPESA, the speed limit, the decelerate point and a level-off ahead.
  world.phase = 4;
  const cLatLon aircraft = guidance::Move(manuk, guidance::Bearing(manuk, spesa), 20.0);
  world.SetAircraft(aircraft);
  for (cFPWaypoint* w : plan->wpts) w->predTas = w->predGs = 250.0;
  for (cFPWaypoint* w : altn->wpts) w->predTas = w->predGs = 250.0;
  world.nav()->FPUpdate(altn, true);
  world.nav()->FPUpdate(plan, true);
  world.nav()->FPUpdate(plan, true);
  const int spesaIndex = plan->IndexOfIdent("SPESA", 0);
  AddProfilePoint(plan, spesaIndex, "(LVL)", 7, 1,
                  guidance::Move(aircraft, guidance::Bearing(manuk, spesa), 8.0));
  AddProfilePoint(plan, plan->IndexOfIdent("SPESA", 0) + 1, "(SPD)", 2, 0,
                  guidance::Move(spesa, guidance::Bearing(spesa, {50.2, 9.2}), 8.0));
  AddProfilePoint(plan, plan->IndexOfIdent("CF25C", 0), "(DEC)", 6, 0,
                  guidance::Move({50.085278, 8.764444}, 69.0, 6.0));
  plan->tod = guidance::Move(manuk, guidance::Bearing(manuk, spesa), 10.0);
  WriteFplData(*hub, plan, false, &world.services);
  // The top of climb comes from the predictions' profile points, which are not built yet: the line the
  // writer gives a profile point of type 3 is added by hand, behind the aircraft.
  const fs::path file = tessaro / "MCDUFPLData.txt";
  std::string text = WithRevision(ReadFile(file), 1);
  char toc[200];
  const cLatLon tocAt = guidance::Move(manuk, guidance::Bearing(manuk, spesa), 4.0);
  std::snprintf(toc, sizeof toc, "PSD,NO,(T/C),%f,%f,0.000000,0,0,[00:00],0,0,0,0,0,TOC,1\r\n", tocAt.lat,
                tocAt.lon);
  text += toc;
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  std::printf("revision 1 (%d): %s\n", FplDataRevision(), file.c_str());
  std::printf("aircraft %.6f %.6f track %.1f\n", aircraft.lat, aircraft.lon,
              guidance::Bearing(aircraft, spesa));
  fs::rename(file, tessaro / "MCDUFPLData_first.txt");

  // A revision: a temporary plan going direct from SPESA to CF25C.
  cFPRevision revision(hub);
  cFlightPlan* tmpy = revision.OpenTemporary();
  if (!tmpy || !hub->tmpyOpen) {
    std::fprintf(stderr, "nd_route_export: no temporary plan\n");
    return 1;
  }
  tmpy = hub->tmpyPlan();
  for (int i = tmpy->WptCount() - 1; i >= 0; --i) {
    const char* id = tmpy->WptAt(i)->ident;
    if (!std::strcmp(id, "KERAX") || !std::strcmp(id, "DF621") || tmpy->WptAt(i)->IsPseudo())
      tmpy->DeleteWpt(i, true);
  }
  PrintPlan("temporary", *tmpy);
  world.nav()->FPUpdate(tmpy, true);
  WriteFplData(*hub, plan, false, &world.services);
  std::ofstream(tessaro / "MCDUFPLData_revision.txt", std::ios::binary | std::ios::trunc)
      << WithRevision(ReadFile(file), 2);
  fs::remove(file);
  fs::rename(tessaro / "MCDUFPLData_first.txt", file);
  std::printf("revision 2 (%d): %s\n", FplDataRevision(), (tessaro / "MCDUFPLData_revision.txt").c_str());
  return 0;
}
