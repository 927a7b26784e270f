#pragma once
// The ND's own facility lists, read at start-up from the navigation-data folder that "NavData.ini" names.
namespace mapdeck {
void freeNavLists();
void readAirports();
void readNavaids();
void readWaypoints();
}  // namespace mapdeck
