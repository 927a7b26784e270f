// The hub behind the MCDU: the entry handshakes of outside gauges, the data reset, the requests and the
// parsers' limits, through the device, its pages and the L:vars, on a real hub.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "tests/fmgs/mcdu/hub_mcdu_fixture.h"

namespace {

using mcdu_test::HubMcduTest;

class FmgcLinkTest : public HubMcduTest {
 protected:
  cPerfInitData& Record() { return *hub_->planInUse->perf; }
  bool Logged(const std::string& line) {
    for (const std::string& l : folders_.Log())
      if (l == line) return true;
    return false;
  }
};

TEST_F(FmgcLinkTest, ExternalEntriesReachThePlanInUseAndAreAcknowledged) {
  Build();
  struct Case {
    const char* request;
    const char* value;
    const char* acknowledgement;
    double entered;
    std::function<double(cPerfInitData&)> stored;
    std::function<bool(cPerfInitData&)> set;
    std::function<bool(cPerfInitData&)> second;
  } cases[] = {
      {"MCDUX_BLOCK_ENT", "MCDU_BLOCK", "MCDU_BLOCK_ENT", 5.67, [](auto& r) { return r.block.value; },
       [](auto& r) { return r.block.set; }, [](auto& r) { return r.block.computed; }},
      {"MCDUX_FLAPS_ENT", "MCDU_FLAPS", "MCDU_FLAPS_ENT", 2.7, [](auto& r) { return r.flaps.value; },
       [](auto& r) { return r.flaps.set; }, [](auto& r) { return r.flaps.computed; }},
      {"MCDUX_APP_QNH_ENT", "MCDU_APP_QNH", "MCDU_APP_QNH_ENT", 1013.5, [](auto& r) { return r.qnh.value; },
       [](auto& r) { return r.qnh.set; }, [](auto& r) { return r.qnh.computed; }},
      {"MCDUX_APP_MDA_ENT", "MCDU_APP_MDA", "MCDU_APP_MDA_ENT", 820.9, [](auto& r) { return r.mda.value; },
       [](auto& r) { return r.mda.set; }, [](auto& r) { return r.mda.computed; }},
      {"MCDUX_V1_ENT", "MCDU_V1", "MCDU_V1_ENT", 141.0, [](auto& r) { return r.v1.value; },
       [](auto& r) { return r.v1.set; }, [](auto& r) { return r.v1.computed; }},
      {"MCDUX_VR_ENT", "MCDU_VR", "MCDU_VR_ENT", 143.0, [](auto& r) { return r.vr.value; },
       [](auto& r) { return r.vr.set; }, [](auto& r) { return r.vr.computed; }},
      {"MCDUX_V2_ENT", "MCDU_V2", "MCDU_V2_ENT", 147.0, [](auto& r) { return r.v2.value; },
       [](auto& r) { return r.v2.set; }, [](auto& r) { return r.v2.computed; }},
      {"MCDUX_APP_DH_ENT", "MCDU_APP_DH", "MCDU_APP_DH_ENT", 200.0, [](auto& r) { return r.dh.value; },
       [](auto& r) { return r.dh.set; }, [](auto& r) { return r.dh.computed; }},
      {"MCDUX_APP_Trans_alt_ENT", "MCDU_APP_Trans_alt", "MCDU_APP_Trans_alt_ENT", 6000.0,
       [](auto& r) { return r.arrTransAlt.value; }, [](auto& r) { return r.arrTransAlt.set; },
       [](auto& r) { return r.arrTransAlt.computed; }},
  };
  const double expected[] = {5680, 2, 1013.5, 820, 141, 143, 147, 200, 6000};
  hub_->planInUse->predicted = 1;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Set(c.value, c.entered);
    Set(c.request, 1);
    device_->Update();
    EXPECT_EQ(c.stored(Record()), expected[i]) << c.request;
    EXPECT_TRUE(c.set(Record())) << c.request;
    EXPECT_TRUE(c.second(Record())) << c.request << ": an entry from outside is marked as such";
    EXPECT_EQ(Get(c.acknowledgement), 1.0) << c.request;
    EXPECT_EQ(Get(c.request), 0.0) << c.request;
  }
  EXPECT_EQ(hub_->planInUse->predicted, 0) << "a new block fuel asks for new predictions";

  // A value of 0 is taken but leaves the slot unset.
  Set("MCDU_V1", 0.0);
  Set("MCDUX_V1_ENT", 1);
  device_->Update();
  EXPECT_FALSE(Record().v1.set);
  EXPECT_EQ(Get("MCDUX_V1_ENT"), 0.0);
}

TEST_F(FmgcLinkTest, BlockFuelFromOutsideFollowsTheHubsWeightUnit) {
  Build();
  Teardown();
  hub_ = new cFMGC_Data(&root_);
  root_.fmgcData = hub_;
  hub_->perfDefaults.weightInLb = 1;  // before the pages are built: they copy the unit
  device_ = new cMCDU_Device(nullptr, hub_, hub_->mcduLink);
  root_.mcdu = device_;
  Set("MCDU_BLOCK", 5.67);
  Set("MCDUX_BLOCK_ENT", 1);
  device_->Update();
  EXPECT_EQ(Record().block.value, 2580);  // 5670 lb is 2571.9 kg, rounded to 20 kg
}

TEST_F(FmgcLinkTest, ResetMcduClearsAllDataOnceAndShowsStatus) {
  Build();
  device_->SelectPage(kPageDataIndex, 0);
  Record().v1 = {1, 0, 140};
  Record().costIndex = {1, 0, 40};
  hub_->activePlan()->inUse = 1;
  folders_.Log();
  Set("Reset_MCDU", 1);
  device_->Update();
  EXPECT_EQ(device_->CurrentPageId(), kPageAircraftData);
  EXPECT_FALSE(Record().v1.set);
  EXPECT_FALSE(Record().costIndex.set);
  EXPECT_EQ(Get("MCDU_APP_QNH_ENT"), 1.0);
  EXPECT_TRUE(Logged("Resetting all data (flightmode 10 has been reached)."));

  // The L:var stays set, but the reset runs once until the flight-phase manager or a dump read re-arms it.
  device_->SelectPage(kPageDataIndex, 0);
  Record().v1 = {1, 0, 140};
  device_->Update();
  EXPECT_EQ(device_->CurrentPageId(), kPageDataIndex);
  EXPECT_TRUE(Record().v1.set);
  EXPECT_FALSE(Logged("Resetting all data (flightmode 10 has been reached)."));
}

TEST_F(FmgcLinkTest, CostIndexScaleComesFromTheSettings) {
  struct Case {
    const char* ini;  // null: no "FMGS.ini"
    const char* entry;
    bool accepted;
  } cases[] = {
      {nullptr, "250", true},  // without the file the scale stays 0-999
      {"[Common]\r\nCostIndexSystem=1\r\n", "999", true},
      {"[Common]\r\nLogging=1\r\n", "250", false},  // the file without the key: 0-99
      {"[Common]\r\nLogging=1\r\n", "99", true},
      {"[Common]\r\nCostIndexSystem=0\r\n", "100", false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folders_.tessaro() / "FMGS.ini");
    if (c.ini) std::ofstream(folders_.tessaro() / "FMGS.ini", std::ios::binary) << c.ini;
    Build();
    SetScratchpad(c.entry);
    int value = -1;
    EXPECT_EQ(ParseCostIndex(device_->CurrentPage(), &value), c.accepted)
        << c.entry << " with " << (c.ini ? c.ini : "no file");
    if (c.accepted) {
      EXPECT_EQ(value, std::atoi(c.entry));
    }
    Teardown();
  }
}

TEST_F(FmgcLinkTest, DataResetReadsTheCostIndexScaleAgain) {
  Build();
  EXPECT_TRUE(hub_->mcduLink->CostIndexSystem());
  std::ofstream(folders_.tessaro() / "FMGS.ini", std::ios::binary) << "[Common]\r\nCostIndexSystem=0\r\n";
  EXPECT_TRUE(hub_->mcduLink->ResetAllData(1));
  EXPECT_FALSE(hub_->mcduLink->CostIndexSystem());
}

TEST_F(FmgcLinkTest, WeightLimitsComeFromTheHub) {
  Build();
  struct Case {
    bool pounds;
    const char* entry;
    bool accepted;
    double tonnes;
  } cases[] = {
      {false, "75.0", true, 75.0},    {false, "75.1", false, 0.0}, {false, "34.9", false, 0.0},
      {true, "77.2", true, 35.01733}, {true, "77.1", false, 0.0},
  };
  for (const Case& c : cases) {
    hub_->perfDefaults.weightInLb = c.pounds ? 1 : 0;
    CMCDUPage* page = device_->Page(kPageDataIndex);
    page->weightInLb = c.pounds ? 1 : 0;
    double value = 0.0;
    EXPECT_EQ(ParseZfw(page, &value, c.entry), c.accepted) << c.entry;
    if (c.accepted) {
      EXPECT_NEAR(value, c.tonnes, 1e-5) << c.entry;
    }
  }
  // The block fuel is bounded by the tanks' capacity (18.7 t), in the hub's unit; not by a weight limit.
  hub_->perfDefaults.weightInLb = 0;
  double fuel = 0.0;
  SetScratchpad("18.7");
  EXPECT_TRUE(ParseBlockFuel(device_->CurrentPage(), &fuel));
  for (const char* over : {"18.8", "60.0"}) {
    SetScratchpad(over);
    EXPECT_FALSE(ParseBlockFuel(device_->CurrentPage(), &fuel)) << over;
    EXPECT_EQ(Message(), "OUT OF RANGE");
  }
  hub_->perfDefaults.weightInLb = 1;
  SetScratchpad("41.2");  // 18.7 t is 41.23 thousand pounds
  EXPECT_TRUE(ParseBlockFuel(device_->CurrentPage(), &fuel));
  SetScratchpad("41.3");
  EXPECT_FALSE(ParseBlockFuel(device_->CurrentPage(), &fuel));
}

TEST_F(FmgcLinkTest, RequestsOfOutsideGauges) {
  Build();
  folders_.Log();
  // The printer button: no report without a departure runway; the button is released either way.
  Set("TS_PRINTER_BT", 1);
  device_->Update();
  EXPECT_EQ(Get("TS_PRINTER_BT"), 0.0);
  EXPECT_FALSE(std::filesystem::exists(folders_.tessaro() / "performance.prt"));
  hub_->planInUse->origin->airportSet = hub_->planInUse->origin->runwaySet = 1;
  Set("TS_PRINTER_BT", 1);
  device_->Update();
  EXPECT_EQ(Get("TS_PRINTER_BT"), 0.0);
  EXPECT_TRUE(std::filesystem::exists(folders_.tessaro() / "performance.prt"));
  EXPECT_TRUE(Logged("ACARS2Printer: 00JAN00 0000."));
  hub_->planInUse->origin->airportSet = hub_->planInUse->origin->runwaySet = 0;

  // A new cruise altitude from outside goes into the record of the plan in use.
  Set("MCDU_NEWCRZALT", 35000);
  device_->Update();
  EXPECT_EQ(Record().crzAlt.value, 35000);
  EXPECT_TRUE(Record().crzAlt.set);
  EXPECT_FALSE(Record().crzAlt.computed);
  EXPECT_EQ(Record().crzLevelChanged, 1);
  EXPECT_EQ(Message(), "NEW CRZ ALT-35000");

  // No built path: no course at a reference distance, and nothing is written.
  Set("FMGS_REQ_CRS_AT_REFDIST", 10);
  device_->Update();
  EXPECT_EQ(Get("FMGS_CRS_Outputed"), 0.0);
}

TEST_F(FmgcLinkTest, RevisionStateOfThePlanInUse) {
  Build();
  cMcduFmgcLink* link = hub_->mcduLink;
  EXPECT_EQ(link->RevisionMode(), -1);
  link->SetRevisionMode(5);
  EXPECT_EQ(hub_->planInUse->revMark, 5);
  EXPECT_FALSE(link->TemporaryPlanExists());
  hub_->tmpyOpen = 1;
  EXPECT_TRUE(link->TemporaryPlanExists());

  Record().apprActivated = 1;
  EXPECT_TRUE(link->ApproachActivated());
  Set("MCDU_ApprActivated", 1);
  device_->SelectPage(kPageDataIndex, 0);  // not in the approach phase: the activation is dropped
  EXPECT_FALSE(link->ApproachActivated());
  EXPECT_EQ(Get("MCDU_ApprActivated"), 0.0);

  // In revision mode 5 a page change leaves the secondary plan as it is, whatever the offset's slot holds
  // (an inserted offset keeps its source there).
  cFlightPlan* second = hub_->plans[cFMGC_Data::kOffsetPlan];
  second->AddDefaultPoints();
  second->origin->airportSet = 1;
  second->destination->airportSet = 1;
  std::snprintf(second->origin->ident, sizeof second->origin->ident, "EDDF");
  link->SetRevisionMode(5);
  device_->SelectPage(kPageAircraftData, 0);
  EXPECT_FALSE(hub_->secPlan()->HasAirports());
  EXPECT_TRUE(second->HasAirports());
  EXPECT_EQ(link->RevisionMode(), -1) << "A/C STATUS is not a page under which revision mode 5 stays";
}

// The route name goes into the MAIN store; without a city pair there is no route to write.
TEST_F(FmgcLinkTest, CompanyRouteWithoutCityPairIsNotSaved) {
  Build();
  folders_.Log();
  device_->SelectPage(kPageMenu, 0);
  SetScratchpad("EDDFEDDS1");
  device_->KeyDispatch(kKeyLsk1L + 2);
  EXPECT_EQ(hub_->mcduLink->MainCoRteName(), "EDDFEDDS1");
  EXPECT_FALSE(std::filesystem::exists(folders_.tessaro() / "FlightPlans" / "EDDFEDDS1.flp"));
  EXPECT_TRUE(Logged("CoRte [EDDFEDDS1], exists: [0]."));
  EXPECT_STREQ(device_->scratchpad, "EDDFEDDS1") << "nothing was taken";
  EXPECT_EQ(Message(), "NOT ALLOWED");
}

TEST_F(FmgcLinkTest, AircraftIdentityFollowsItsLVars) {
  Set("Tessaro_AircraftType1", 0);
  Build();
  EXPECT_FALSE(hub_->mcduLink->AircraftIdentityValid());
  Set("Tessaro_AircraftType1", 321);
  Set("Tessaro_AircraftType2", 211);
  Set("Tessaro_EngineType", 4);
  device_->Update();
  EXPECT_TRUE(hub_->mcduLink->AircraftIdentityValid());
  EXPECT_EQ(RowText(*device_->CurrentPage(), 0), "        A321-211");
  EXPECT_EQ(RowText(*device_->CurrentPage(), 2), "IAE V2527-A5");
}

}  // namespace
