#pragma once
// The four modules loaded by the host's simulator in this process, with their gauges installed and powered,
// in a Documents folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/scenario.h"
#include "host/sim_host.h"
#include "platform/os/clock.h"
#include "platform/os/named_pipe.h"
#include "platform/os/paths.h"

namespace host_modules {

inline const char* const kSetup =
    "write NavData.ini \"[NavData]\\r\\nuseCartella=1\\r\\npathCartella=navdata\\\\Cartella\\\\\\r\\n"
    "pathNavigraph=navdata\\\\Navigraph\\\\\\r\\n\"\n"
    "write SharedConfig.cfg \"127.0.0.1\\n1\\n\"\n"
    "lvar Tessaro_AircraftType1 320\n"
    "lvar Tessaro_AircraftType2 232\n"
    "lvar Tessaro_EngineType 5\n"
    "lvar TS_TypeIdent 32\n"
    "token 406 1\n"
    "token 445 1\n"
    "aircraft 49.8323 8.4835 5000 196\n"
    "gauge mcdu fmgs FMGS1 param=1 size=200x187 format=rgb555\n"
    "gauge nd mapdeck TS_ND_Gauge size=340x340\n"
    "gauge ecamu monitordeck TS_ECAMU size=340x340\n"
    "gauge ecaml monitordeck TS_ECAML size=340x340\n"
    "gauge link crewlink MultiShared size=1x1\n"
    "lvar DC_ESS_Avail 1\n"
    "lvar TS_OVH_IRS1_KNOB 1\n"
    "lvar TS_MPL_ND_Power 1\n"
    "lvar TS_MPL_ND_Bright 20\n"
    "lvar TS_MPL_ND_Mode 3\n"
    "lvar TS_MPL_ND_Range 2\n"
    "lvar TS_MPL_ECAMU_Power 20\n"
    "lvar TS_MPL_ECAML_Power 20\n"
    "lvar LowECAM_Page 1\n"
    "rate 4\n"
    "run 14\n"  // the flight-management computer comes up 12 s after its power
    "rate 1\n";

class ModulesTest : public ::testing::Test {
 protected:
  // documents: the name of the Documents folder under the test's folder.
  void UseFolders(const std::string& test, const std::string& documents) {
    // A folder per test: ctest runs a fixture's tests at once, and each clears its folder first.
    root_ = std::filesystem::path(::testing::TempDir()) / test /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root_);
    documents_ = root_ / documents;
    std::filesystem::create_directories(documents_ / "Kestrane" / "Tessaro");  // the installer's part
    documents_before_ = os::DocumentsFolder();
    os::SetDocumentsFolder(documents_.string());
    os::SetSimulatorFolder(TEST_DATA_DIR);
    os::SetPipeFolder((root_ / "pipes").string());
  }
  void TearDown() override {
    Stop();
    os::SetDocumentsFolder(documents_before_);
  }

  // A host on the virtual clock with the four modules loaded, their gauges installed and the set-up played;
  // null after a failure. The fixture keeps the player (its frame hooks run with every frame) and ends all
  // three in order.
  host::SimHost* Start() {
    clock_ = std::make_unique<os::VirtualClockScope>();
    sim_ = std::make_unique<host::SimHost>();
    sim_->SetModuleFolder(MODULE_DIR);
    std::string error;
    for (const char* module : {"fmgs", "mapdeck", "monitordeck", "crewlink"}) {
      if (!sim_->LoadModule(module, &error)) {
        ADD_FAILURE() << error;
        return nullptr;
      }
    }
    player_ = std::make_unique<host::ScenarioPlayer>(*sim_, host::ScenarioOptions{});
    const int failed = player_->PlayText(kSetup, "set-up");
    EXPECT_EQ(failed, 0);
    return failed == 0 ? sim_.get() : nullptr;
  }
  void Stop() {
    if (sim_) sim_->Shutdown();
    player_.reset();
    sim_.reset();
    clock_.reset();
  }

  std::unique_ptr<os::VirtualClockScope> clock_;
  std::unique_ptr<host::SimHost> sim_;
  std::unique_ptr<host::ScenarioPlayer> player_;
  std::filesystem::path root_, documents_;
  std::string documents_before_;
};

}  // namespace host_modules
