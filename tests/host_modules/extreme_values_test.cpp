// Every simulator variable and L:var the four modules read, set to values no aircraft has: the modules keep
// running (under the sanitizers: without a report) and draw again once the values are sane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/host_modules/modules_fixture.h"

namespace {

// One input of a module with the value it had before the sweep.
struct Input {
  enum Kind { kLVar, kToken, kAircraftVar, kWorldVar } kind;
  std::string name;  // L:var or world variable
  int32_t id = 0;    // token or aircraft variable
  int32_t index = 0;
  double baseline = 0.0;
};

class ExtremeValues : public host_modules::ModulesTest {
 protected:
  void SetUp() override { UseFolders("extreme_values", "Documents"); }

  // What the modules registered, read or asked the world for, with its present value.
  static std::vector<Input> Inventory(host::SimHost& sim) {
    std::vector<Input> inputs;
    for (const auto& [name, value] : sim.panel().AllLVars())
      inputs.push_back({Input::kLVar, name, 0, 0, value});
    for (int32_t token : sim.panel().TokensRead())
      if (!host::SimHost::IsWorldClockToken(token))
        inputs.push_back({Input::kToken, "", token, 0, sim.panel().Token(token)});
    for (const auto& [variable, index] : sim.panel().AircraftVarsRead())
      inputs.push_back({Input::kAircraftVar, "", variable, index,
                        sim.panel().AircraftVar(variable, sim.panel().UnitsByName("number"), index)});
    for (const std::string& name : sim.world().DefinedVariables())
      inputs.push_back({Input::kWorldVar, name, 0, 0, sim.world().GetVariable(name, "number")});
    return inputs;
  }

  static void Set(host::SimHost& sim, const Input& in, double value) {
    switch (in.kind) {
      case Input::kLVar:
        sim.panel().SetLVar(in.name, value);
        break;
      case Input::kToken:
        sim.panel().SetToken(in.id, value);
        break;
      case Input::kAircraftVar:
        sim.panel().SetAircraftVar(in.id, in.index, value);
        break;
      case Input::kWorldVar:
        sim.world().SetVariable(in.name, value, "number");
        break;
    }
  }

  static void ExpectEveryDisplayDraws(host::SimHost& sim) {
    for (const char* name : {"mcdu", "nd", "ecamu", "ecaml"}) {
      host::GaugeInstanceHost* g = sim.FindGauge(name);
      ASSERT_NE(g, nullptr) << name;
      const int before = g->pictures_taken;
      sim.Run(0.5);
      EXPECT_GT(g->pictures_taken, before) << name << " no longer draws";
    }
  }

  // Each value on every input at once, then on one input in eight at a time, so that one input that makes a
  // module give up early does not hide the others; the inputs go back to their values after each step.
  template <size_t N>
  static void Sweep(host::SimHost& sim, const std::vector<Input>& inputs, const double (&values)[N]) {
    constexpr size_t kStride = 8;
    const auto restore = [&] {
      for (const Input& in : inputs) Set(sim, in, in.baseline);
    };
    for (double value : values) {
      for (const Input& in : inputs) Set(sim, in, value);
      sim.Run(0.2);
      restore();
      for (size_t offset = 0; offset < kStride && offset < inputs.size(); ++offset) {
        for (size_t i = offset; i < inputs.size(); i += kStride) Set(sim, inputs[i], value);
        sim.Run(0.1);
        restore();
      }
    }
  }
};

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kValues[] = {
    1e300, -1e300, 3e9, -3e9, 1e-300, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), kInf, -kInf};

TEST_F(ExtremeValues, EveryInputOfTheFourModules) {
  host::SimHost* started = Start();
  ASSERT_NE(started, nullptr);
  host::SimHost& sim = *started;

  // The inventory is what the modules took, not a list kept by hand; an input that a value swept makes a
  // module read for the first time is swept in the next round. The computer's power and the pause stop a
  // whole module for seconds: they are swept last, on their own.
  const auto stops_a_module = [](const Input& in) {
    return in.kind == Input::kLVar && (in.name == "DC_ESS_Avail" || in.name == "Pause_code");
  };
  std::vector<Input> swept, stoppers;
  int counts[4] = {};
  for (int round = 0; round < 3; ++round) {
    std::vector<Input> fresh;
    for (const Input& in : Inventory(sim)) {
      bool known = false;
      for (const Input& s : swept)
        known = known || (s.kind == in.kind && s.name == in.name && s.id == in.id && s.index == in.index);
      for (const Input& s : stoppers) known = known || s.name == in.name;
      if (known) continue;
      (stops_a_module(in) ? stoppers : fresh).push_back(in);
      if (!stops_a_module(in)) ++counts[in.kind];
    }
    if (fresh.empty()) break;
    Sweep(sim, fresh, kValues);
    swept.insert(swept.end(), fresh.begin(), fresh.end());
  }
  std::printf("swept %d L:vars, %d tokens, %d aircraft variables, %d world variables\n", counts[Input::kLVar],
              counts[Input::kToken], counts[Input::kAircraftVar], counts[Input::kWorldVar]);
  EXPECT_GT(counts[Input::kLVar], 100);
  EXPECT_GT(counts[Input::kToken], 10);
  EXPECT_GT(counts[Input::kAircraftVar], 0);
  EXPECT_GT(counts[Input::kWorldVar], 20);
  ASSERT_EQ(stoppers.size(), 2u);
  Sweep(sim, stoppers, kValues);

  // Sane values again: every display draws again.
  sim.Run(1.0);
  ExpectEveryDisplayDraws(sim);
}

// A plan entered, the radar and then the terrain on, while every input jumps between the extremes each frame
// for minutes: the state the modules carry from frame to frame (filters, the radar's sweep, the predictions)
// meets every value in every order, and still comes back once the values are sane.
TEST_F(ExtremeValues, EveryInputChangingEveryFrameWithAPlanTheRadarAndTheTerrain) {
  // A simulator folder of the test's own, so that the terrain database it generates is not written into the
  // sample data: the sample's folders linked, the terrain folder left to the generator.
  const std::filesystem::path simulator = root_ / "simulator";
  std::filesystem::create_directories(simulator);
  for (const auto& entry : std::filesystem::directory_iterator(TEST_DATA_DIR))
    std::filesystem::create_symlink(entry.path(), simulator / entry.path().filename());
  os::SetSimulatorFolder(simulator.string());
  host::SimHost* started = Start();
  ASSERT_NE(started, nullptr);
  host::SimHost& sim = *started;
  ASSERT_EQ(
      player_->PlayText("terrain generate 49.3 50.3 7.9 9.1\n"
                        "weather cell CB1 49.6 8.38 10 38000 3 base=2000\n"
                        "press MCDU1_INIT_key\n"
                        "press MCDU_E MCDU_D MCDU_D MCDU_F MCDU_SL MCDU_E MCDU_D MCDU_D MCDU_N MCDU_LSK1R\n"
                        "press MCDU_LSK6L\n"
                        "press MCDU_2 MCDU_0 MCDU_0 MCDU_LSK6L\n"
                        "press MCDU1_FPLN_key\n"
                        "lvar TS_WX_GAIN 25\n"
                        "lvar TS_WX_SYS 0\n"
                        "lvar TS_MPL_ND_TERR 0\n"
                        "run 2\n"
                        "check log FMGS.log \"DEP/ARR: EDDF/EDDN\"\n",
                        "plan and radar"),
      0);

  // The displays stay selected and powered, so that what they draw goes on meeting the values.
  const auto kept = [](const Input& in) {
    for (const char* name : {"DC_ESS_Avail", "Pause_code", "TS_WX_SYS", "TS_MPL_ND_TERR", "TS_MPL_ND_Power",
                             "TS_MPL_ECAMU_Power", "TS_MPL_ECAML_Power"})
      if (in.kind == Input::kLVar && in.name == name) return true;
    return false;
  };
  std::vector<Input> inputs;
  for (const Input& in : Inventory(sim))
    if (!kept(in)) inputs.push_back(in);
  ASSERT_GT(inputs.size(), 100u);

  // Shared with the hook, which the host keeps until the fixture ends it.
  struct Churn {
    std::vector<Input> inputs;
    size_t frame = 0;
    bool on = true;
  };
  auto churn = std::make_shared<Churn>();
  churn->inputs = std::move(inputs);
  sim.AddFrameHook([churn, &sim] {
    if (!churn->on) return;
    constexpr size_t kCount = sizeof(kValues) / sizeof(kValues[0]);
    // Each input walks the values at its own stride, so neighbours never hold the same value for long.
    for (size_t i = 0; i < churn->inputs.size(); ++i)
      Set(sim, churn->inputs[i], kValues[(churn->frame * (1 + i % 7) + i) % kCount]);
    ++churn->frame;
  });
  sim.Run(60.0);
  ASSERT_EQ(player_->PlayText("lvar TS_WX_SYS 1\nlvar TS_MPL_ND_TERR 1\n", "terrain"), 0);
  sim.Run(60.0);
  churn->on = false;
  for (const Input& in : churn->inputs) Set(sim, in, in.baseline);
  std::printf("%zu inputs changed in each of %zu frames\n", churn->inputs.size(), churn->frame);

  sim.Run(2.0);
  ExpectEveryDisplayDraws(sim);
}

}  // namespace
