// Every simulator variable and L:var the four modules read, set to values no aircraft has: the modules keep
// running (under the sanitizers: without a report) and draw again once the values are sane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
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
    for (const auto& [name, value] : sim.panel().AllLVars()) inputs.push_back({Input::kLVar, name, 0, 0, value});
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

TEST_F(ExtremeValues, EveryInputOfTheFourModules) {
  const double kValues[] = {1e300, -1e300, 3e9, -3e9, 1e-300, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()};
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
      for (const Input& s : swept) known = known || (s.kind == in.kind && s.name == in.name && s.id == in.id &&
                                                     s.index == in.index);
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
  for (const char* name : {"mcdu", "nd", "ecamu", "ecaml"}) {
    host::GaugeInstanceHost* g = sim.FindGauge(name);
    ASSERT_NE(g, nullptr) << name;
    const int before = g->pictures_taken;
    sim.Run(0.5);
    EXPECT_GT(g->pictures_taken, before) << name << " no longer draws";
  }
}

}  // namespace
