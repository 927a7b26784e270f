// The takeoff report "performance.prt": a golden report, the values that change its lines, and no file
// without a departure runway.
#include "fmgs/hub/takeoff_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "platform/os/paths.h"
#include "tests/fmgs/hub/hub_fixture.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written, so comparisons of whole files are exact. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// getline drops the '\n' and yields no extra line after a final one, so the count equals the
// number of lines in the text. A '\r' would stay at the end of its line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class TakeoffReportTest : public hub_test::HubFixture {
 protected:
  // Sets up a plan complete enough for a report. Each test then changes or clears only the values
  // it is about, and the expected texts below follow from the numbers given here.
  TakeoffReportTest() {
    cFlightPlan& p = *hub_->planInUse;
    CopyText(p.origin->ident, 20, "EDDF");
    CopyText(p.origin->runwayName, 20, "EDDF25C");
    p.origin->airportSet = p.origin->runwaySet = 1;
    // The length is in feet while the report prints metres: 13123 * 0.3048 is about 4000.
    p.origin->runway.length = 13123;
    cPerfInitData& perf = *p.perf;
    CopyText(perf.flightNumber, sizeof perf.flightNumber, "DLH123");
    perf.gw = {1, 1, 64480};
    perf.flaps = {1, 0, 2};
    perf.flexTemp = {1, 0, 58};
    perf.v1 = {1, 0, 142};
    perf.vr = {1, 0, 145};
    perf.v2 = {1, 1, 149};
    CopyText(hub_->stored.aircraftType, sizeof hub_->stored.aircraftType, "A320-214");
    // Tokens 745, 746 and 747 are day, month and year, and 3 and 4 are hour and minute, which
    // together give "07MAR15 1432". The fractions show the rounding: 250.2 and 8.5 print as wind
    // 250/09, and 1013.4 prints as QNH 1013.
    for (auto [token, value] : std::vector<std::pair<int, double>>{{745, 7},
                                                                   {746, 3},
                                                                   {747, 2015},
                                                                   {3, 14},
                                                                   {4, 32},
                                                                   {800, 14.6},
                                                                   {344, 250.2},
                                                                   {343, 8.5},
                                                                   {75, 1013.4}})
      store().SetToken(token, value);
  }
  // Builds the report text without writing a file. The time string that the function also fills is
  // not needed here and is dropped.
  std::string Text() {
    std::string time;
    return TakeoffReportText(*hub_->planInUse, hub_->stored.aircraftType, &time);
  }
};

TEST_F(TakeoffReportTest, GoldenReport) {
  folders_.Log();
  ASSERT_TRUE(WriteTakeoffReport(*hub_, *hub_->planInUse));
  const std::string written = ReadFile(folders_.tessaro() / "performance.prt");
  const fs::path golden = fs::path(TEST_SOURCE_DIR) / "golden" / "performance.prt";
  // With UPDATE_GOLDEN set, the new output replaces the golden file first, so the comparison below
  // then reads back what was just written. The temporary stream closes at the end of the
  // statement, which flushes it before that read.
  if (std::getenv("UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << written;
  EXPECT_EQ(written, ReadFile(golden));
  EXPECT_EQ(folders_.Log("ACARS2Printer"), std::vector<std::string>{"ACARS2Printer: 07MAR15 1432."});
  // Nothing of the temporary name is left behind.
  int files = 0;
  // rfind with position 0 is a prefix test, so the report itself and a name such as
  // "performance.prt" plus a suffix both count. Each match adds 1.
  for (const auto& e : fs::directory_iterator(folders_.tessaro()))
    files += e.path().filename().string().rfind("performance.prt", 0) == 0;
  EXPECT_EQ(files, 1);
}

TEST_F(TakeoffReportTest, APrintOnAFullDiskKeepsTheReportOfBeforeAndSaysSo) {
  std::vector<std::string> shown;
  hub_->hooks.showMessage = [&](cFMGC_Data&, int, const char* text) { shown.push_back(text); };
  ASSERT_TRUE(WriteTakeoffReport(*hub_, *hub_->planInUse));
  const std::string before = ReadFile(folders_.tessaro() / "performance.prt");
  folders_.Log();
  // V1 goes from 142 to 123 so that a new report would differ from the old one. Only then does an
  // equal file show that the old report was kept.
  hub_->planInUse->perf->v1 = {1, 0, 123};
  os::SimulateFullDisk(true);
  EXPECT_FALSE(WriteTakeoffReport(*hub_, *hub_->planInUse));
  // A failed EXPECT does not leave the test, so this line is reached even when the write wrongly
  // succeeds, and the files are read with the simulation off.
  os::SimulateFullDisk(false);
  EXPECT_EQ(ReadFile(folders_.tessaro() / "performance.prt"), before);
  EXPECT_EQ(shown, std::vector<std::string>{"NOT ALLOWED"});
  const std::vector<std::string> log = folders_.Log("File writing error");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("performance.prt [28;No space left on device]!"), std::string::npos) << log[0];
}

TEST_F(TakeoffReportTest, ValuesThatChangeTheLines) {
  // Each case makes one change and names the one line it must show. For the runway, 10000 ft *
  // 0.3048 is 3048 m, given as 3050. For the centred place, the 8 characters of "EDDF/25C" in 66
  // columns leave (66 - 8) / 2 = 29 spaces in front.
  const struct Case {
    const char* name;
    std::function<void(cFlightPlan&)> change;
    int line;  // 1-based
    std::string expected;
  } cases[] = {
      {"TORA to 50 m", [](cFlightPlan& p) { p.origin->runway.length = 10000; }, 14, "TORA: 3050 M"},
      {"no weight", [](cFlightPlan& p) { p.perf->gw.set = 0; }, 19, "TOGW: N/A"},
      {"flaps not set", [](cFlightPlan& p) { p.perf->flaps.set = 0; }, 22, "OFF         ON              0"},
      {"V1 not set", [](cFlightPlan& p) { p.perf->v1.set = 0; }, 27, "V1: 0"},
      {"month 0", [this](cFlightPlan&) { store().SetToken(746, 0); }, 2, "DLH123    07JAN15"},
      {"short runway name", [](cFlightPlan& p) { CopyText(p.origin->runwayName, 20, "25C"); }, 3, "EDDF/25C"},
      {"place centred", [](cFlightPlan&) {}, 10, std::string(29, ' ') + "EDDF/25C"},
      {"long flight number", [](cFlightPlan& p) { CopyText(p.perf->flightNumber, 9, "DLH12345"); }, 7,
       "FLIGHT NO. DLH12345                                         A/C-ID"},
      {"wind and QNH", [](cFlightPlan&) {}, 17,
       "WIND: 250/09 KTS                                         QNH: 1013"},
  };
  for (const Case& c : cases) {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    cFlightPlan& p = *hub_->planInUse;
    // Copies by value, put back at the end of the pass, so that every case starts from the
    // constructor's plan and not from the change before it.
    const cPlanAirport origin = *p.origin;
    const cPerfInitData perf = *p.perf;
    c.change(p);
    const std::vector<std::string> lines = SplitLines(Text());
    // Must be an ASSERT, because the next line indexes into the vector and a short report would be
    // read past its end.
    ASSERT_EQ(lines.size(), 39u) << c.name;
    EXPECT_EQ(lines[c.line - 1], c.expected) << c.name;
    *p.origin = origin;
    *p.perf = perf;
    // The month lives in the token store and not in the plan, so the two copies above do not
    // restore it.
    store().SetToken(746, 3);
  }
}

TEST_F(TakeoffReportTest, NoReportWithoutADepartureRunway) {
  hub_->planInUse->origin->runwaySet = 0;
  EXPECT_FALSE(WriteTakeoffReport(*hub_, *hub_->planInUse));
  EXPECT_FALSE(fs::exists(folders_.tessaro() / "performance.prt"));
  // Only a main plan is reported.
  cFlightPlan* secondary = hub_->secPlan();
  secondary->origin->CopyFrom(*hub_->planInUse->origin);
  // The origin was copied after its runwaySet was cleared. Setting it here means a missing runway
  // is no longer a reason to refuse this plan.
  secondary->origin->runwaySet = 1;
  EXPECT_FALSE(WriteTakeoffReport(*hub_, *secondary));
}

TEST(AppendRightAlignedTest, EndsInColumn66UnlessTheLineIsFull) {
  std::string line = "ABC";
  AppendRightAligned(&line, "XYZ");
  // 3 characters, 60 spaces and 3 characters make 66.
  EXPECT_EQ(line.size(), 66u);
  EXPECT_EQ(line.substr(60), "   XYZ");
  line = std::string(70, '-');
  // 70 characters are already past column 66, so the text follows directly without padding.
  AppendRightAligned(&line, "XYZ");
  EXPECT_EQ(line, std::string(70, '-') + "XYZ");
  // Only one place is left below the limit of 259, so just the "X" is added.
  line = std::string(258, '-');
  AppendRightAligned(&line, "XYZ");
  EXPECT_EQ(line.size(), 259u);  // the line buffer's limit
}

}  // namespace
