// The flight matrix's fixed seeded sample: whole flights generated from the sample navigation data, flown
// with the pilot's actions drawn at random points, every flight checked against every invariant. A flight
// that fails for a fault already known is listed in the one table below and printed as it runs; any other
// failure fails the test.
#include "tools/flight_matrix/flight_matrix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace flight_matrix;

constexpr uint64_t kSeed = 1;
constexpr int kSample = 160;

// Flights of the sample that fail for a fault not mended yet: flight id, invariant, the fault.
struct Known {
  const char* flight;
  const char* invariant;
  const char* fault;
};
const Known kKnown[] = {
#include "known_failures.inc"
};

const char* KnownFault(const std::string& flight, const std::string& invariant) {
  for (const Known& k : kKnown)
    if (flight == k.flight && invariant == k.invariant) return k.fault;
  return nullptr;
}

TEST(FlightMatrix, EveryProcedureOfTheDataIsFlown) {
  const std::vector<Route> routes = EnumerateRoutes(TEST_DATA_DIR);
  std::set<std::string> sids, stars, approaches, vias;
  for (const Route& r : routes) {
    sids.insert(r.origin + " " + r.sid + " " + r.originRunway + " " + r.sidTrans);
    stars.insert(r.dest + " " + r.star + " " + r.starTrans);
    approaches.insert(r.dest + " " + r.approach);
    vias.insert(r.dest + " " + r.approach + " " + r.via);
  }
  // From the sample data: every SID with each of its runways and transitions, every STAR with each of its
  // transitions, every approach with each of its vias, and each with none.
  for (const char* s :
       {"EDDF ANEK1L 25C ", "EDDF ANEK1L 07C ", "EDDF OBOK1S 18 KERAX", "EDDF OBOK1S 18 TOBAK",
        "EDDF OBOK1S 18 ", "EDDF TOBA1T 25R ", "EDDN MANU1N 28 ", "EDDS ROLI1G 25 ", "EDDS ROLI1G 07 "})
    EXPECT_TRUE(sids.count(s)) << s;
  for (const char* s :
       {"EDDF SPES2A ", "EDDF SPES2A 25C", "EDDN ETAR1N SPESA", "EDDN ETAR1N ", "EDDS LBU1A ", "EDDF  "})
    EXPECT_TRUE(stars.count(s)) << s;
  for (const char* s : {"EDDF I25C", "EDDF R07C", "EDDF I25L", "EDDN I28", "EDDN R10", "EDDS I25"})
    EXPECT_TRUE(approaches.count(s)) << s;
  for (const char* s : {"EDDF I25C KERAX", "EDDF I25C TOBAK", "EDDN I28 ETARU", "EDDN I28 "})
    EXPECT_TRUE(vias.count(s)) << s;
  // The draws are the seed's: the same flight twice.
  EXPECT_EQ(DrawFlight(routes, 17, kSeed).Describe(), DrawFlight(routes, 17, kSeed).Describe());
  EXPECT_NE(DrawFlight(routes, 17, kSeed).Describe(), DrawFlight(routes, 17, kSeed + 1).Describe());
}

TEST(FlightMatrix, SeededSampleHoldsTheInvariants) {
  const std::vector<Route> routes = EnumerateRoutes(TEST_DATA_DIR);
  ASSERT_FALSE(routes.empty());
  std::map<std::string, int> failedBy, knownBy;
  std::set<std::string> knownSeen;
  int failedFlights = 0;
  for (int i = 0; i < kSample; ++i) {
    const Flight f = DrawFlight(routes, i, kSeed);
    const Result r = Fly(f, TEST_DATA_DIR);
    std::set<std::string> invariants;
    for (const Failure& x : r.failures) invariants.insert(x.invariant);
    if (!invariants.empty()) ++failedFlights;
    for (const std::string& inv : invariants) {
      std::string texts;
      for (const Failure& x : r.failures)
        if (x.invariant == inv) texts += "\n    " + x.text;
      if (const char* fault = KnownFault(f.Id(), inv)) {
        ++knownBy[inv];
        knownSeen.insert(f.Id() + " " + inv);
        std::printf("known failure %s %s (%s):%s\n", f.Id().c_str(), inv.c_str(), fault, texts.c_str());
      } else {
        ++failedBy[inv];
        ADD_FAILURE() << f.Describe() << "\n  " << inv << ":" << texts << "\n  table line: {\"" << f.Id()
                      << "\", \"" << inv << "\", \"?\"},";
      }
    }
  }
  for (const Known& k : kKnown)
    if (!knownSeen.count(std::string(k.flight) + " " + k.invariant))
      std::printf("known failure no longer seen, to drop from the table: %s %s (%s)\n", k.flight, k.invariant,
                  k.fault);
  std::printf("flight matrix: %d flights of seed %llu, %d failed\n", kSample,
              static_cast<unsigned long long>(kSeed), failedFlights);
  for (int i = 0; i < kInvariantCount; ++i)
    std::printf("  %-7s %3d known, %3d new\n", kInvariants[i], knownBy[kInvariants[i]],
                failedBy[kInvariants[i]]);
}

// The procedure generator writes legal procedures of every leg type into a scratch copy of the data: the
// readers take them, the enumeration offers them, and flights over them are flown to their end (their
// findings printed; the full runs of scripts/flight_matrix --generated count them).
TEST(FlightMatrix, GeneratedProceduresOfEveryLegTypeAreRead) {
  namespace fs = std::filesystem;
  const fs::path scratch = fs::temp_directory_path() / ("flight_matrix_gen_" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  fs::copy(fs::path(TEST_DATA_DIR) / "navdata", scratch / "navdata", fs::copy_options::recursive);
  EXPECT_GT(WriteRandomProcedures(scratch.string(), kSeed), 10);
  std::set<std::string> types;
  for (const auto& e : fs::directory_iterator(scratch / "navdata" / "Cartella" / "Proc")) {
    std::ifstream in(e.path());
    bool generated = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("SID,Z", 0) == 0 || line.rfind("STAR,Z", 0) == 0 || line.rfind("FINAL,RZ", 0) == 0 ||
          line.rfind("APPTR,RZ", 0) == 0)
        generated = true;
      else if (line.find(',') != 2)
        generated = generated && line.rfind("SID", 0) != 0 && line.rfind("STAR", 0) != 0;
      else if (generated)
        types.insert(line.substr(0, 2));
    }
  }
  for (const char* t : {"IF", "TF", "CF", "DF", "FA", "FC", "FD", "FM", "CA", "CD", "CI", "CR",
                        "VA", "VD", "VI", "VM", "VR", "AF", "RF", "HA", "HF", "HM", "PI"})
    EXPECT_TRUE(types.count(t)) << t;
  const std::vector<Route> routes = EnumerateRoutes(scratch.string());
  std::vector<Route> generated;
  for (const Route& r : routes)
    if (r.sid.rfind("Z", 0) == 0 || r.star.rfind("Z", 0) == 0 || r.approach.rfind("RZ", 0) == 0)
      generated.push_back(r);
  ASSERT_GE(generated.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const Flight f = DrawFlight(generated, i * static_cast<int>(generated.size()) / 4, kSeed);
    const Result r = Fly(f, scratch.string());
    EXPECT_GT(r.flownNm, 10.0) << f.Describe();
    std::printf("generated %s: %zu findings\n", f.Describe().c_str(), r.failures.size());
    for (const Failure& x : r.failures) std::printf("  %s: %s\n", x.invariant.c_str(), x.text.c_str());
  }
  fs::remove_all(scratch);
}

}  // namespace
