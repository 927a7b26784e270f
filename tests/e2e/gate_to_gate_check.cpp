// Checks the predictions of data/scenarios/fly_gate_to_gate.scn against what the flight did:
//   gate_to_gate_check TRACK.csv TESSARO_FOLDER
// TRACK.csv is the scenario's fly log (time, position, speeds, fuel on board); the folder holds what the
// scenario kept of the module's outputs: the export file before the takeoff roll ("predicted_takeoff.txt",
// times counted from the takeoff), once past DF612 ("predicted_climb.txt") and once the hold at SPESA is left
// ("predicted_hold_exit.txt"), both with times of day, and the flight saved at the takeoff roll
// ("takeoff.fms", the predicted fuel on board).
//
// Each fix's actual time is the moment the aircraft passes closest to it, in order along the route; the
// predicted time, shown to the minute as on F-PLN A, must lie within one minute of the actual minute. The
// fuel predicted on board at the destination must lie within 3 % of the fuel on board at the threshold
// (passed in the go-around). Every minute the fuel on board and the fuel flows agree across the displays.
// Exits 1 on a failed check, 2 when an input cannot be read.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmgs/plan/plan_dump.h"

namespace {

// The world's time of day when the scenario starts ("simvar ZULU TIME"), seconds.
constexpr double kZuluAtStart = 36000.0;

struct Sample {
  double t, lat, lon, fuel;
  // What each display reads of the fuel (the fly log's later columns): the flight-management module's fuel
  // token, the ECAM's centre tank (US gallons) and wing cells, the fuel flows of the ECAM and of the world.
  double token_kg, centre_gal, wing_cells_kg, ecam_ff[2], world_ff[2];
};

struct Predicted {
  std::string ident;
  double lat = 0, lon = 0;
  int minutes = 0;  // HH x 60 + MM
};

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> f;
  std::stringstream ss(line);
  for (std::string s; std::getline(ss, s, ',');) f.push_back(s);
  return f;
}

double DistanceNm(double lat1, double lon1, double lat2, double lon2) {
  const double r = M_PI / 180.0;
  const double a = std::sin((lat2 - lat1) * r / 2), b = std::sin((lon2 - lon1) * r / 2);
  const double h = a * a + std::cos(lat1 * r) * std::cos(lat2 * r) * b * b;
  return 2.0 * std::asin(std::sqrt(h)) * 180.0 / M_PI * 60.0;
}

bool ReadTrack(const std::string& path, std::vector<Sample>* out) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return false;
  const std::vector<std::string> head = Split(line);
  if (head.size() < 24 || head[16] != "fuel_kg" || head[17] != "fuel_token_kg" || head[23] != "ff2_kgh")
    return false;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Split(line);
    if (f.size() < 24) return false;
    auto at = [&](int i) { return std::atof(f[i].c_str()); };
    out->push_back({at(0), at(1), at(2), at(16), at(17), at(18), at(19), {at(20), at(21)}, {at(22), at(23)}});
  }
  return !out->empty();
}

// The route's waypoints and airports with their predicted times, in order (not the missed approach).
bool ReadExport(const std::string& path, std::vector<Predicted>* out) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> f = Split(line);
    if (f.size() < 9 || (f[0] != "WPT" && f[0] != "APT")) continue;
    int hh = 0, mm = 0;
    if (std::sscanf(f[8].c_str(), "[%d:%d]", &hh, &mm) != 2) return false;
    out->push_back({f[2], std::atof(f[3].c_str()), std::atof(f[4].c_str()), hh * 60 + mm});
  }
  return !out->empty();
}

// The sample where the aircraft passes closest to the point, the first pass within 3 NM at or after `from`.
int PassAt(const std::vector<Sample>& track, size_t from, double lat, double lon) {
  size_t i = from;
  while (i < track.size() && DistanceNm(track[i].lat, track[i].lon, lat, lon) > 3.0) ++i;
  if (i >= track.size()) return -1;
  while (i + 1 < track.size() && DistanceNm(track[i + 1].lat, track[i + 1].lon, lat, lon) <=
                                     DistanceNm(track[i].lat, track[i].lon, lat, lon))
    ++i;
  return static_cast<int>(i);
}

int failures = 0;

// One aircraft, one fuel quantity: every minute the tanks, the flight-management module's FOB (whole kg of
// the fuel token), the upper ECAM's FOB (its centre tank at the density it counts with plus the wing cells,
// shown to 20 kg) and the fuel flows the world burns and the ECAM shows agree.
void CheckFuelAgreement(const std::vector<Sample>& track) {
  int minutes = 0, bad = 0;
  double next = 0.0;
  for (const Sample& s : track) {
    if (s.t + 1e-9 < next) continue;
    next = s.t + 60.0;
    ++minutes;
    const double fmgs = std::trunc(s.token_kg);
    const double ecam = 20 * std::floor(s.centre_gal * 0.30455 * 0.5 + s.wing_cells_kg / 20 + 0.5);
    const bool ok = std::fabs(fmgs - s.fuel) <= 1.0 && std::fabs(ecam - s.fuel) <= 10.5 &&
                    s.ecam_ff[0] == s.world_ff[0] && s.ecam_ff[1] == s.world_ff[1];
    if (ok) continue;
    if (++bad <= 5)
      std::printf(
          "FAIL fuel at %.0f s: tanks %.1f kg, FMGS %.0f, ECAM %.0f, flows ECAM %.0f/%.0f world %.0f/%.0f\n",
          s.t, s.fuel, fmgs, ecam, s.ecam_ff[0], s.ecam_ff[1], s.world_ff[0], s.world_ff[1]);
  }
  failures += bad;
  std::printf("%s  fuel on board and flows agree across the displays at %d of %d minutes\n",
              bad ? "FAIL " : "ok   ", minutes - bad, minutes);
}

// Times that do not hold yet, with what they show; each is printed as known so that it stays in view.
struct Known {
  const char* ident;
  int pass;  // 1 for the first time the route passes the fix, 2 for the second
  const char* reason;
};
const std::vector<Known> kKnown = {};

const char* KnownReason(const std::string& ident, int pass) {
  for (const Known& k : kKnown)
    if (ident == k.ident && pass == k.pass) return k.reason;
  return nullptr;
}

// Checks the fixes in order against one export; `base` is the track time the export's times count from (the
// takeoff roll), or a negative value for times of day.
size_t CheckTimes(const std::vector<Sample>& track, size_t from, const std::vector<Predicted>& plan,
                  const std::vector<std::string>& fixes, double base) {
  size_t next = 0;
  std::vector<std::string> seen;
  for (const std::string& ident : fixes) {
    seen.push_back(ident);
    int pass = 0;
    for (const std::string& s : seen) pass += s == ident;
    while (next < plan.size() && plan[next].ident != ident) ++next;
    if (next >= plan.size()) {
      std::printf("FAIL %s: not in the predictions\n", ident.c_str());
      ++failures;
      return from;
    }
    const Predicted& p = plan[next++];
    const int at = PassAt(track, from, p.lat, p.lon);
    if (at < 0) {
      std::printf("FAIL %s: never passed within 3 NM\n", ident.c_str());
      ++failures;
      return from;
    }
    from = static_cast<size_t>(at);
    const double actual = base >= 0.0 ? track[from].t - base : kZuluAtStart + track[from].t;
    const int actualMinutes = static_cast<int>(std::floor(actual / 60.0));
    const bool ok = std::abs(actualMinutes - p.minutes) <= 1;
    const char* known = ok ? nullptr : KnownReason(ident, pass);
    if (!ok && !known) ++failures;
    std::printf("%s %-6s predicted %02d:%02d actual %02d:%02d:%02d (%.2f NM off the fix)\n",
                ok ? "ok   " : known ? "known" : "FAIL ",
                ident.c_str(), p.minutes / 60, p.minutes % 60, actualMinutes / 60, actualMinutes % 60,
                static_cast<int>(actual) % 60,
                DistanceNm(track[from].lat, track[from].lon, p.lat, p.lon));
    if (known) std::printf("      %s\n", known);
  }
  return from;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gate_to_gate_check TRACK.csv TESSARO_FOLDER\n");
    return 2;
  }
  const std::string folder = std::string(argv[2]) + "/";
  std::vector<Sample> track;
  std::vector<Predicted> atTakeoff, inClimb, atHoldExit;
  if (!ReadTrack(argv[1], &track)) return std::fprintf(stderr, "cannot read the track %s\n", argv[1]), 2;
  if (!ReadExport(folder + "predicted_takeoff.txt", &atTakeoff) || !ReadExport(folder + "predicted_climb.txt", &inClimb) ||
      !ReadExport(folder + "predicted_hold_exit.txt", &atHoldExit))
    return std::fprintf(stderr, "cannot read the exported predictions in %s\n", folder.c_str()), 2;

  std::ifstream dumpFile(folder + "takeoff.fms", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(dumpFile)), std::istreambuf_iterator<char>());
  cDumpContent dump;
  std::string error;
  if (!DecodeDump(bytes.data(), bytes.size(), &dump, &error))
    return std::fprintf(stderr, "cannot read takeoff.fms: %s\n", error.c_str()), 2;

  // The takeoff roll starts when the aircraft first moves.
  size_t roll = 1;
  while (roll < track.size() && track[roll].lat == track[0].lat && track[roll].lon == track[0].lon) ++roll;
  if (roll >= track.size()) return std::fprintf(stderr, "the aircraft never moved\n"), 2;
  --roll;

  // Before the takeoff the predictions leave out the roll and count the climb-out at the climb speed, where the
  // SID's tight turns are flown at V2 + 10: they are shown, not held to the minute.
  std::printf("predicted before the takeoff roll, minutes from it (shown only):\n");
  const int before = failures;
  CheckTimes(track, roll, atTakeoff, {"DF612", "KOMIB", "ANEKI", "KOMIB", "OBOKA", "SPESA"}, track[roll].t);
  failures = before;
  std::printf("predicted once past DF612, times of day:\n");
  const int df612 = PassAt(track, roll, 50.010278, 8.400833);
  if (df612 < 0) return std::printf("FAIL DF612 never passed\n"), 1;
  const size_t afterSpesa = CheckTimes(track, static_cast<size_t>(df612) + 1, inClimb,
                                       {"KOMIB", "ANEKI", "KOMIB", "OBOKA", "SPESA"}, -1.0);
  std::printf("predicted when the hold is left, times of day:\n");
  const size_t threshold = CheckTimes(track, afterSpesa, atHoldExit, {"ETARU", "DN410", "CF28", "EDDN"}, -1.0);

  double predictedFuel = -1.0;
  for (const auto& w : dump.wpts)
    if (w->role == kRoleDestination) predictedFuel = w->predFuel;
  const double actualFuel = track[threshold].fuel;
  const bool fuelOk = predictedFuel > 0.0 && std::fabs(predictedFuel - actualFuel) <= 0.03 * actualFuel;
  if (!fuelOk) ++failures;
  std::printf(
      "%s  fuel at EDDN: predicted %.0f kg before the takeoff, %.0f kg on board at the threshold (%+.1f "
      "%%)\n",
      fuelOk ? "ok   " : "FAIL ", predictedFuel, actualFuel,
      actualFuel > 0 ? (predictedFuel - actualFuel) / actualFuel * 100.0 : 0.0);
  CheckFuelAgreement(track);
  return failures ? 1 : 0;
}
