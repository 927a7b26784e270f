/*
 * Exercises the panel store through the service table that Bind returns, the way a gauge calls it,
 * and checks the results from the host side through the store itself. Values go in by one side and
 * come out by the other, so a test fails when the two disagree on ids, units or tables. A new
 * store per test keeps ids and recorded events apart.
 */
#include "platform/gauge/panel_store.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(PanelStore, LVarIdsStartAtOneAndNamesMatchExactly) {
  gauge::PanelStore store;
  gauge::PanelServices* p = store.Bind();
  EXPECT_EQ(p->check_named_variable("MCDU_KeysClear"), -1);
  const gauge::NamedVarId id = p->register_named_variable("MCDU_KeysClear");
  EXPECT_GE(id, 1);
  EXPECT_EQ(p->check_named_variable("MCDU_KeysClear"), id);
  EXPECT_EQ(p->check_named_variable("mcdu_keysclear"), -1);
  EXPECT_EQ(p->get_named_variable_value(id), 0.0);  // created with 0
  p->set_named_variable_typed_value(id, 2.5, p->get_units_enum("number"));
  EXPECT_EQ(store.GetLVar("MCDU_KeysClear"), 2.5);
  EXPECT_STREQ(p->get_name_of_named_variable(id), "MCDU_KeysClear");
  EXPECT_EQ(p->get_named_variable_value(0), 0.0);  // id 0 is never handed out
}

// Id 604 is used in both tables on purpose: a shared table would let the second write overwrite
// 12.5.
TEST(PanelStore, TokensAndAircraftVariablesAreSeparateTables) {
  gauge::PanelStore store;
  gauge::PanelServices* p = store.Bind();
  store.SetToken(604, 12.5);
  store.SetAircraftVar(604, 1, 118000000.0, "hertz");
  gauge::ModuleVar var;
  var.id = 604;
  p->initialize_var(&var);
  p->lookup_var(&var);
  EXPECT_EQ(var.value, 12.5);
  EXPECT_EQ(p->aircraft_varget(604, p->get_units_enum("hertz"), 1), 118000000.0);
  EXPECT_EQ(p->aircraft_varget(604, p->get_units_enum("hertz"), 2), 0.0);
  int calls = 0;
  // The source runs once per lookup and its result is not cached: the second lookup_var returns
  // 2.0, not the first call's 1.0.
  store.SetTokenSource(5, [&] { return ++calls * 1.0; });
  var.id = 5;
  p->lookup_var(&var);
  p->lookup_var(&var);
  EXPECT_EQ(var.value, 2.0);
}

TEST(PanelStore, AircraftVariablesConvertBetweenUnitsOfOneDimension) {
  gauge::PanelStore store;
  gauge::PanelServices* p = store.Bind();
  store.SetAircraftVar(583, 0, 1000.0, "meters");
  // The value is stored with its unit and converted on reading: 1000 m / 0.3048 = 3280.84 ft.
  EXPECT_NEAR(p->aircraft_varget(583, p->get_units_enum("feet"), 0), 3280.84, 0.01);
  store.SetAircraftVar(48, 0, 0.5, "radians");
  EXPECT_NEAR(p->aircraft_varget(48, p->get_units_enum("degrees"), 0), 28.6479, 1e-4);
  EXPECT_EQ(p->aircraft_varget(48, p->get_units_enum("radians"), 0), 0.5);
}

TEST(PanelStore, ConcurrentRegistrationsAndWritesAreSafe) {
  gauge::PanelStore store;
  gauge::PanelServices* p = store.Bind();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([p, t] {
      for (int i = 0; i < 500; ++i) {
        // Four threads share 50 names. Check and register are separate calls, so two threads may
        // both get -1 for a name; registering must then not add a second entry, or the final count
        // would pass 50.
        const std::string name = "VAR_" + std::to_string(i % 50);
        gauge::NamedVarId id = p->check_named_variable(name.c_str());
        if (id == -1) id = p->register_named_variable(name.c_str());
        p->set_named_variable_value(id, t);
        (void)p->get_named_variable_value(id);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(store.AllLVars().size(), 50u);
}

TEST(PanelStore, KeyEventsReachHandlersAndAreKept) {
  gauge::PanelStore store;
  gauge::PanelServices* p = store.Bind();
  std::vector<uint32_t> seen;
  auto handler = [](gauge::KeyEventId, uint32_t value, void* user) {
    static_cast<std::vector<uint32_t>*>(user)->push_back(value);
  };
  p->register_key_event_handler(handler, &seen);
  p->trigger_key_event(gauge::KEY_EVENT_FIRST + 1, 7);
  // The handler is removed with the same function and user pointer it was registered with. Event
  // value 8 then no longer reaches seen, but the store still records it, hence two triggered
  // events against one seen value.
  p->unregister_key_event_handler(handler, &seen);
  p->trigger_key_event(gauge::KEY_EVENT_FIRST + 1, 8);
  EXPECT_EQ(seen, std::vector<uint32_t>{7});
  EXPECT_EQ(store.TriggeredKeyEvents().size(), 2u);
}

}  // namespace
