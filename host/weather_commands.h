#pragma once
namespace host {
class ScenarioPlayer;
// "weather" (storm cells of the world's weather) and "terrain" (the terrain database in the simulator's
// folder) for scenarios.
void AddWeatherCommands(ScenarioPlayer& player);
}  // namespace host
