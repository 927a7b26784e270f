/*
 * Registers two scenario commands whose handlers run later, each time a scenario issues them. One
 * edits the world's storm cells by name, the other writes a terrain database for a latitude and
 * longitude box under the simulator's folder. A handler that refuses its arguments stores a
 * message in *e and returns false, so e must not be null. Neither handler keeps state between
 * calls.
 */
#include "host/weather_commands.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "host/scenario.h"
#include "platform/os/paths.h"
#include "platform/sim/weather.h"
#include "tools/terrain_gen/terrain_relief.h"

namespace host {

void AddWeatherCommands(ScenarioPlayer& player) {
  player.AddCommand("weather", [](const std::vector<std::string>& a, std::string* e) {
    sim::Weather& weather = sim::WorldWeather();
    if (a.size() == 1 && a[0] == "clear") {
      weather.Clear();
      return true;
    }
    if (a.size() == 2 && a[0] == "remove") {
      if (!weather.RemoveCell(a[1])) return (*e = "no storm cell " + a[1], false);
      return true;
    }
    // The cell is filled in locally and reaches the world only through SetCell at the end, so a
    // bad argument leaves the weather as it was.
    sim::StormCell c;
    double intensity = 0;
    if (a.size() < 7 || a.size() > 8 || a[0] != "cell" || !ParseDouble(a[2], &c.latitude) ||
        !ParseDouble(a[3], &c.longitude) || !ParseDouble(a[4], &c.radiusNm) ||
        !ParseDouble(a[5], &c.topsFt) || !ParseDouble(a[6], &intensity) || intensity < 0 || intensity > 3 ||
        c.radiusNm <= 0)
      return (
          *e =
              "usage: weather cell NAME LAT LON RADIUS_NM TOPS_FT INTENSITY(0..3) [base=FT] | weather remove "
              "NAME | weather clear",
          false);
    c.name = a[1];
    // The cast drops the fraction: 2.9 gives 2, and only 3 itself gives 3.
    c.intensity = static_cast<int>(intensity);
    if (a.size() == 8) {
      if (a[7].rfind("base=", 0) != 0 || !ParseDouble(a[7].substr(5), &c.baseFt))
        return (*e = "weather cell option must be base=FT: " + a[7], false);
    }
    weather.SetCell(c);
    return true;
  });
  player.AddCommand("terrain", [](const std::vector<std::string>& a, std::string* e) {
    // Four degrees of latitude by six of longitude around the airport, unless all four limits are
    // given.
    double box[4] = {terrain_gen::kAirportLat - 2, terrain_gen::kAirportLat + 2, terrain_gen::kAirportLon - 3,
                     terrain_gen::kAirportLon + 3};
    if (a.empty() || a[0] != "generate" || (a.size() != 1 && a.size() != 5))
      return (*e = "usage: terrain generate [LATMIN LATMAX LONMIN LONMAX]", false);
    for (size_t i = 1; i < a.size(); ++i)
      if (!ParseDouble(a[i], &box[i - 1])) return (*e = "bad number " + a[i], false);
    // Checked before any folder is made, so a refused box leaves nothing on disk.
    if (!terrain_gen::ValidBox(box[0], box[1], box[2], box[3])) return (*e = terrain_gen::kBadBox, false);
    const std::string folder = os::SimulatorFolder() + "/Kestrane/Tessaro_Fallback/TerrOnND";
    if (!os::MakeFolders(folder)) return (*e = "cannot create " + folder, false);
    return terrain_gen::WriteDatabase(folder + "/VMDBTerrOnND.dat", box[0], box[1], box[2], box[3], e);
  });
}

}  // namespace host
