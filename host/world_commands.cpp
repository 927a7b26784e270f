/*
 * Registers scenario commands that act on the player's simulated world and on the C callbacks of
 * its panel. The handlers run after this function has returned and hold the player by reference,
 * so the player must outlive them. Malformed input gives a message in *e and false, while an
 * expectation that does not hold goes to player.Check and the command itself still succeeds. Only
 * the traffic command keeps state between calls, a map from scenario names to world object ids.
 */
#include "host/world_commands.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "host/scenario.h"
#include "platform/gauge/c_callback.h"

namespace host {

void AddWorldCommands(ScenarioPlayer& player) {
  // Traffic by name: a repeated name moves the same object.
  auto names = std::make_shared<std::map<std::string, uint32_t>>();

  // The handler holds its own copy of the shared pointer, which keeps the name map alive after
  // AddWorldCommands returns.
  player.AddCommand("traffic", [&player, names](const std::vector<std::string>& a, std::string* e) {
    sim::World& world = player.sim().world();
    if (a.size() == 1 && a[0] == "clear") {
      world.ClearObjects();
      // The ids die with their objects, so the map has to be emptied too; a later "remove" would
      // otherwise pass on the id of a deleted object.
      names->clear();
      return true;
    }
    if (a.size() == 2 && a[0] == "remove") {
      auto it = names->find(a[1]);
      if (it == names->end()) return (*e = "no traffic " + a[1], false);
      world.RemoveObject(it->second);
      names->erase(it);
      return true;
    }
    double lat, lon, alt;
    if (a.size() < 5 || (a[1] != "aircraft" && a[1] != "helicopter") || !ParseDouble(a[2], &lat) ||
        !ParseDouble(a[3], &lon) || !ParseDouble(a[4], &alt))
      return (
          *e = "usage: traffic NAME aircraft|helicopter LAT LON ALT_FT [rh=FT] [ias=FT] [vs=FPM] [gnd=FT] "
               "[onground=0|1] [atc=ID] [category=TEXT] [state=TEXT] | traffic remove NAME | traffic clear",
          false);
    const sim::SimObjectType type =
        a[1] == "aircraft" ? sim::SimObjectType::Aircraft : sim::SimObjectType::Helicopter;
    // A repeated name gets a new object with a new id, not an update of the old one. Options given
    // earlier, such as gnd, are therefore not carried over and have to be repeated.
    auto it = names->find(a[0]);
    if (it != names->end()) world.RemoveObject(it->second);
    const uint32_t id = world.AddObject(type);
    (*names)[a[0]] = id;
    world.SetObjectVariable(id, "PLANE LATITUDE", lat, "degrees");
    world.SetObjectVariable(id, "PLANE LONGITUDE", lon, "degrees");
    world.SetObjectVariable(id, "PLANE ALTITUDE", alt, "feet");
    world.SetObjectVariable(id, "Indicated Altitude", alt, "feet");
    // Starting values that the options below may replace. With an altitude of 3000 and no rh
    // option, the radio height is also 3000 feet; without atc, the ATC ID is the scenario's name
    // for the object.
    world.SetObjectVariable(id, "RADIO HEIGHT", alt, "feet");
    world.SetObjectText(id, "ATC ID", a[0]);
    for (size_t i = 5; i < a.size(); ++i) {
      // Only the first '=' splits the option, so a text value may itself contain one: "atc=A=B"
      // sets the text "A=B".
      const size_t eq = a[i].find('=');
      if (eq == std::string::npos) return (*e = "traffic option must be KEY=VALUE: " + a[i], false);
      const std::string key = a[i].substr(0, eq), value = a[i].substr(eq + 1);
      double v = 0;
      // A new numeric option needs only a row here, giving the variable and its unit; text options
      // go in the table below.
      static const std::map<std::string, std::pair<const char*, const char*>> kNumbers = {
          {"rh", {"RADIO HEIGHT", "feet"}},
          {"ias", {"Indicated Altitude", "feet"}},
          {"vs", {"VERTICAL SPEED", "feet per minute"}},
          {"gnd", {"GROUND ALTITUDE", "feet"}},
          {"onground", {"SIM ON GROUND", "bool"}}};
      static const std::map<std::string, const char*> kTexts = {
          {"atc", "ATC ID"}, {"category", "CATEGORY"}, {"state", "AI TRAFFIC STATE"}};
      if (auto n = kNumbers.find(key); n != kNumbers.end()) {
        if (!ParseDouble(value, &v)) return (*e = "bad number in " + a[i], false);
        world.SetObjectVariable(id, n->second.first, v, n->second.second);
      } else if (auto t = kTexts.find(key); t != kTexts.end()) {
        world.SetObjectText(id, t->second, value);
      } else {
        return (*e = "unknown traffic option " + key, false);
      }
    }
    return true;
  });

  // A system event to every client that subscribed to it ("Paused", "Unpaused", "SimStart", ...).
  player.AddCommand("sysevent", [&player](const std::vector<std::string>& a, std::string* e) {
    double data = 0;
    if (a.empty() || a.size() > 2 || (a.size() == 2 && !ParseDouble(a[1], &data)))
      return (*e = "usage: sysevent NAME [DATA]", false);
    player.sim().world().SendSystemEvent(a[0], static_cast<uint32_t>(data));
    return true;
  });

  // A station position as a LATLONALT datum reads it: "latlonalt \"NAV VOR LATLONALT:1\" 50.05 8.6 110".
  player.AddCommand("latlonalt", [&player](const std::vector<std::string>& a, std::string* e) {
    double lat, lon, alt;
    if (a.size() != 4 || !ParseDouble(a[1], &lat) || !ParseDouble(a[2], &lon) || !ParseDouble(a[3], &alt))
      return (*e = "usage: latlonalt NAME LAT LON ALT_M", false);
    player.sim().world().SetLatLonAlt(a[0], lat, lon, alt);
    return true;
  });

  // Connection faults: data blocks cut to BYTES ("off" sends them whole), and opens refused.
  player.AddCommand("simconnect", [&player](const std::vector<std::string>& a, std::string* e) {
    double bytes = 0;
    // With "off" the number stays 0, so "short off" and "short 0" both set a limit of 0.
    if (a.size() == 2 && a[0] == "short" && (a[1] == "off" || (ParseDouble(a[1], &bytes) && bytes >= 0))) {
      player.sim().world().SetReplyLimit(static_cast<uint32_t>(bytes));
      return true;
    }
    if (a.size() == 2 && a[0] == "refuse" && (a[1] == "on" || a[1] == "off")) {
      player.sim().world().SetRefuseOpen(a[1] == "on");
      return true;
    }
    return (*e = "usage: simconnect short BYTES|off | simconnect refuse on|off", false);
  });

  // An XML gauge of the panel using a registered C-gauge callback: properties by name, set and read the way
  // the panel does (a new aircraft and gauge callback for every command).
  player.AddCommand("cgauge", [&player](const std::vector<std::string>& a, std::string* e) {
    const char* usage =
        "usage: cgauge CALLBACK set PROPERTY VALUE | cgauge CALLBACK expect PROPERTY OP VALUE | cgauge "
        "CALLBACK "
        "expect-text PROPERTY TEXT";
    if (a.size() < 4) return (*e = usage, false);
    // The static_cast checks nothing at run time, so the name must belong to a callback registered
    // as an IPanelCCallback.
    auto* panel = static_cast<gauge::IPanelCCallback*>(player.sim().panel().GetCCallback(a[0]));
    if (!panel) return (*e = "no C-gauge callback " + a[0], false);
    int32_t id = -1;
    if (!panel->ConvertStringToProperty(a[2].c_str(), &id)) return (*e = "no property " + a[2], false);
    // Both callbacks created here are released at the end of the handler. The branches below
    // therefore set ok instead of returning early, which would skip the releases.
    gauge::IAircraftCCallback* aircraft = panel->CreateAircraftCCallback(0);
    gauge::IGaugeCCallback* g = aircraft ? aircraft->CreateGaugeCCallback() : nullptr;
    bool ok = true;
    double v = 0;
    if (!g) {
      *e = "the callback gives no gauge callback";
      ok = false;
    } else if (a[1] == "set" && a.size() == 4 && ParseDouble(a[3], &v)) {
      // A refused value counts as a failed check of the scenario, not as a command error, so ok
      // stays true.
      if (!g->SetPropertyValue(id, v)) player.Check(false, a[0] + " takes " + a[2]);
    } else if (a[1] == "expect" && a.size() == 5 && ParseDouble(a[4], &v)) {
      double actual = 0;
      const bool got = g->GetPropertyValue(id, &actual);
      const std::string& op = a[3];
      // The comparison is exact, with no tolerance, and an operator not listed here makes the
      // check fail. The message prints nine digits, so a value of 0.30000000000000004 fails "==
      // 0.3" although it is reported as 0.3. A property that cannot be read fails too and is
      // reported as 0.
      const bool pass =
          got && ((op == "==" && actual == v) || (op == "!=" && actual != v) || (op == "<" && actual < v) ||
                  (op == "<=" && actual <= v) || (op == ">" && actual > v) || (op == ">=" && actual >= v));
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.9g", actual);
      player.Check(pass, a[0] + " " + a[2] + " " + op + " " + a[4] + " (is " + buf + ")");
    } else if (a[1] == "expect-text" && a.size() == 4) {
      // The pointer's type selects the text form of GetPropertyValue. The text is copied into a
      // string while the gauge callback is still held, and a null pointer becomes "(none)", since
      // a std::string must not be built from null.
      const char* text = nullptr;
      const bool got = g->GetPropertyValue(id, &text);
      const std::string actual = text ? text : "(none)";
      player.Check(got && actual == a[3], a[0] + " " + a[2] + " is " + a[3] + " (is " + actual + ")");
    } else {
      *e = usage;
      ok = false;
    }
    // Released in the reverse order of creation; either may be null if its creation failed.
    if (g) g->Release();
    if (aircraft) aircraft->Release();
    return ok;
  });
}

}  // namespace host
