#pragma once
// Scenario commands that fly the user aircraft with the module's guidance in the loop: the kinematic aircraft
// ("fly"), the ILS beams of the sample runways ("ils"), the FCU and autopilot panel ("fcu", "levers") and
// checks that must hold over a stretch of flight ("during").
namespace host {
class ScenarioPlayer;
void AddFlightCommands(ScenarioPlayer& player);
}  // namespace host
