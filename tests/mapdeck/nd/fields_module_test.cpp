// The fields through the running module: scripted traffic and the TCAS voice alerts, the chronometer on
// the simulator's clock, the report printed to a PDF, and the change messages' 550 ms.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "mapdeck/nd/chronos.h"
#include "mapdeck/nd/draw_cycle.h"
#include "mapdeck/nd/nd_messages.h"
#include "mapdeck/nd/report_printing.h"
#include "mapdeck/nd/settings.h"
#include "mapdeck/nd/tcas_display.h"
#include "mapdeck/nd/traffic.h"
#include "nd_module.h"
#include "platform/draw/printer.h"

namespace mapdeck {
namespace {

class NdFieldsModule : public testing::NdModule {
 protected:
  void SetUp() override {
    NdModule::SetUp();
    world_.SetVariable("PLANE LATITUDE", 50.0, "degrees");
    world_.SetVariable("PLANE LONGITUDE", 8.5, "degrees");
    world_.SetVariable("PLANE ALTITUDE", 10000, "feet");
    world_.SetVariable("RADIO HEIGHT", 5000, "feet");
    world_.SetVariable("GROUND VELOCITY", 250, "knots");
    world_.SetText("ATC ID", "D-OWN");
    Init();
    Install();
    store().SetLVar("DC_ESS_Avail", 1);
    store().SetLVar("TS_MPL_ND_Power", 1);
    store().SetLVar("TS_MPL_ND_Mode", 3);
    store().SetLVar("TS_MPL_ND_Range", 1);
    store().SetLVar("TS_MPL_ND_Bright", 20);
    store().SetLVar("Mod_Xponder_mode", 5);
    // The traffic of an earlier test in this process would still be drawn for a second.
    freeTrafficList();
    trafficTargetCount = 0;
    resetTcasLatches();
    Frames(4);
  }
  void Traffic(const char* atc, double lat, double alt) {
    const uint32_t id = world_.AddObject(sim::SimObjectType::Aircraft);
    world_.SetObjectVariable(id, "PLANE LATITUDE", lat, "degrees");
    world_.SetObjectVariable(id, "PLANE LONGITUDE", 8.5, "degrees");
    world_.SetObjectVariable(id, "PLANE ALTITUDE", alt, "feet");
    world_.SetObjectVariable(id, "Indicated Altitude", alt, "feet");
    world_.SetObjectVariable(id, "RADIO HEIGHT", 5000, "feet");
    world_.SetObjectText(id, "ATC ID", atc);
  }
  // The sound gauge's part: it plays an alert and sets its L:var back to 0; returns what was raised.
  std::string Heard() {
    std::string out;
    for (const char* a : {"VMC_TCAS_TRAFFICTRAFFIC", "VMC_TCAS_ClimbClimb", "VMC_TCAS_ClimbClimbNow",
                          "VMC_TCAS_DecentDescent", "VMC_TCAS_DecentDescentNow", "VMC_TCAS_ClearOfConflict"})
      if (store().GetLVar(a) == 1.0) {
        out += std::string(out.empty() ? "" : " ") + a;
        store().SetLVar(a, 0);
      }
    return out;
  }
  // Frames for n seconds, collecting every alert heard in order.
  std::string Listen(double seconds) {
    std::string all;
    for (int i = 0; i < static_cast<int>(seconds / 0.05); ++i) {
      Frame();
      const std::string h = Heard();
      if (!h.empty()) all += (all.empty() ? "" : " ") + h;
    }
    return all;
  }
};

TEST_F(NdFieldsModule, ResolutionAdvisoryClimbsOnceAndClearsOfConflict) {
  // 800 ft below at 1.0 NM: an RA, relative altitude -8: "climb", said once.
  Traffic("INTRUDER", 50.0 + 1.0 / 60, 9200);
  EXPECT_EQ(Listen(3), "VMC_TCAS_ClimbClimb");
  EXPECT_EQ(Listen(3), "");
  EXPECT_EQ(trafficTargetCount, 1);
  world_.ClearObjects();
  EXPECT_EQ(Listen(3), "VMC_TCAS_ClearOfConflict");
  EXPECT_EQ(Listen(2), "");
  // A traffic advisory at 2.5 NM: TRAFFIC once; in PLAN the RA raises its message, the sense still follows.
  Traffic("TA", 50.0 + 2.5 / 60, 9500);
  EXPECT_EQ(Listen(3), "VMC_TCAS_TRAFFICTRAFFIC");
  world_.ClearObjects();
  Listen(3);
  store().SetLVar("TS_MPL_ND_Mode", 4);
  Traffic("ABOVE", 50.0 + 1.0 / 60, 10150);
  EXPECT_EQ(Listen(3), "VMC_TCAS_DecentDescentNow");
  // Transponder to standby: latches cleared, no clear-of-conflict.
  store().SetLVar("Mod_Xponder_mode", 3);
  EXPECT_EQ(Listen(2), "");
}

TEST_F(NdFieldsModule, TaOnlyBelowAThousandFeetAndSeventeenthTargetIgnored) {
  world_.SetVariable("RADIO HEIGHT", 950, "feet");
  // 17 targets: 16 far away, the 17th nearest is a close one... sorted nearest first, so put the close one
  // 17th by making sixteen others nearer still but harmless (far above).
  for (int i = 0; i < 16; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "HIGH%02d", i);
    Traffic(name, 50.0 + (0.2 + 0.01 * i) / 60, 12500);
  }
  Traffic("LOW17", 50.0 + 0.5 / 60, 9950);
  EXPECT_EQ(Listen(3), "");
  EXPECT_EQ(trafficTargetCount, 17);
  world_.ClearObjects();
  Traffic("NEAR", 50.0 + 0.5 / 60, 9950);
  // TA only under 1000 ft: a class-3 geometry is an advisory; not climbing below 900 ft, it is a TA call.
  EXPECT_EQ(Listen(3), "VMC_TCAS_TRAFFICTRAFFIC");
}

TEST_F(NdFieldsModule, ChronometerOnTheSimulatorClock) {
  store().SetLVar("TS_MPL_CHRONO_OFFSET", 120);
  store().SetLVar("TS_MPL_CHRONO", 1);
  Frames(2);
  EXPECT_EQ(store().GetLVar("TS_MPL_CHRONO_OFFSET"), 0.0);  // the preset is taken in the same frame
  EXPECT_EQ(store().GetLVar("TS_MPL_CHRONO_VALUE"), 120.0);
  Frames(20, 0.1);
  EXPECT_EQ(store().GetLVar("TS_MPL_CHRONO_VALUE"), 122.0);
  store().SetLVar("TS_MPL_CHRONO", 2);
  Frames(20, 0.1);
  EXPECT_EQ(store().GetLVar("TS_MPL_CHRONO_VALUE"), 122.0);  // held
  store().SetLVar("TS_MPL_CHRONO_OFFSET", 30);
  Frames(2);
  EXPECT_EQ(store().GetLVar("TS_MPL_CHRONO_VALUE"), 30.0);
  // A new run starts from 0: the preset was taken while stopped (61.9 s of run reads 61). The run starts at
  // the first frame's clock and counts the clock's difference: after that frame whole-second frames reach the
  // same reading as small ones, with a tenth of the drawing.
  store().SetLVar("TS_MPL_CHRONO", 1);
  Frame(0.1);
  Frames(61, 1.0);
  Frames(8, 0.1);
  EXPECT_EQ(store().GetLVar("TS_MPL_CHRONO_VALUE"), 61.0);
  store().SetLVar("TS_MPL_CHRONO", 3);
  Frames(2);
  EXPECT_EQ(store().GetLVar("TS_MPL_CHRONO_VALUE"), 0.0);
}

TEST_F(NdFieldsModule, RangeChangeShowsFor550Ms) {
  store().SetLVar("TS_MPL_ND_Range", 2);
  Frame(0.01);
  ASSERT_TRUE(msgRangeChange);
  // Frames of 10 ms: still up at 550 ms after the start, gone in the first frame after.
  int shownFrames = 0;
  while (msgRangeChange && shownFrames < 100) {
    Frame(0.01);
    ++shownFrames;
  }
  EXPECT_GE(shownFrames, 55);
  EXPECT_LE(shownFrames, 57);
}

std::string PdfText(const std::string& pdf) {
  const std::string cmd = "pdftotext -layout '" + pdf + "' -";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

TEST_F(NdFieldsModule, ReportPrintedToPdfThenDeleted) {
  const std::string report = "Documents/Kestrane/Tessaro/performance.prt";
  const std::filesystem::path printer = root_ / "printer";
  draw::SetPrinterSetup({true, draw::PrintDialogAnswer::Ok, printer.string()});
  const int printed = draw::PrintedDocuments();
  Write(report, "TAKEOFF PERFORMANCE\r\nRWY 25L  FLEX 58\r\nV1 142  VR 145  V2 149\r\n");
  Frames(7);
  EXPECT_FALSE(std::filesystem::exists(root_ / report));
  ASSERT_EQ(draw::PrintedDocuments(), printed + 1);
  const std::string text = PdfText(draw::LastPrintedFile());
  const size_t a = text.find("TAKEOFF PERFORMANCE"), b = text.find("RWY 25L"), c = text.find("V1 142");
  ASSERT_NE(a, std::string::npos) << text;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_NE(
      Read("Documents/Kestrane/KestraneOrbelline/mapdeck.log").find("Printer: Performance report printed!"),
      std::string::npos);

  // The dialog cancelled: the report stays and is refused once, not every sixth cycle.
  gaugeSettings().useDefaultPrinter = 0;
  draw::SetPrinterSetup({true, draw::PrintDialogAnswer::Cancel, printer.string()});
  Write(report, "SECOND REPORT\n");
  Frames(30);
  EXPECT_TRUE(std::filesystem::exists(root_ / report));
  const std::string log = Read("Documents/Kestrane/KestraneOrbelline/mapdeck.log");
  const size_t first = log.find("Printer: Printer dialog aborted!");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(first, log.rfind("Printer: Printer dialog aborted!"));
  // The crew chooses a printer: the report (rewritten) goes out.
  draw::SetPrinterSetup({true, draw::PrintDialogAnswer::Ok, printer.string()});
  Write(report, "SECOND REPORT AGAIN\n");
  Frames(7);
  EXPECT_FALSE(std::filesystem::exists(root_ / report));
  EXPECT_NE(PdfText(draw::LastPrintedFile()).find("SECOND REPORT AGAIN"), std::string::npos);
  draw::SetPrinterSetup({});
}

TEST(NdReport, NothingWithoutABaseFolder) {
  documentPaths() = DocumentPaths{};
  EXPECT_FALSE(checkFilesToPrint());
}

}  // namespace
}  // namespace mapdeck
