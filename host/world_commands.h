#pragma once
// Scenario commands that play the simulated world beyond the user aircraft: scripted traffic, system events,
// station positions, and the faults of a simulator connection (short replies, a refused open).
namespace host {
class ScenarioPlayer;
void AddWorldCommands(ScenarioPlayer& player);
}  // namespace host
