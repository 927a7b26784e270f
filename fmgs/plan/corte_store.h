#pragma once
// cCoRte_Store: a company route being built on the pages and its route files. The hub owns two, MAIN (bound
// to the active plan) and ALTN (bound to its alternate). Each keeps the route's name and the airways and
// direct waypoints the pilot entered, in the order entered; the writer turns the plan and these lists into
// "<name>.flp" (one [CoRte] section) in the "FlightPlans\" folder of the module's Documents folder, and the
// loader replays such a file through the pages.
//
// Threads: the lists change under the flight-plan lock (pages, loader, data reset); the name and the listing
// are page work (the device's page lock). A route name is joined to the folder only when ValidName holds.
#include <string>
#include <vector>

class cFlightPlan;
class cMCDU_Device;

class cCoRte_Store {
 public:
  static constexpr int kNameSize = 12;  // up to 11 characters and the terminator

  struct Airway {
    char airway[7];
    char from[6];
    char to[6];
  };
  struct Direct {
    char ident[20];
    double latitude;  // degrees; -201 when not set
    double longitude;
    char previous[20];  // the plan waypoint it was entered after
  };
  // One route of the folder listing.
  struct ListEntry {
    char name[kNameSize];
    char departure[6];
    char arrival[6];
  };

  // documentsFolder: the module's Documents folder as a module path ending in a separator.
  cCoRte_Store(bool altn, cFlightPlan* plan, const char* documentsFolder);

  void ClearName() { name[0] = '\0'; }
  void SetName(const char* text);
  void ClearAirways() { airways.clear(); }
  void ClearDirects() { directs.clear(); }
  void MemorizeAirway(const char* toIdent, const char* airway, const char* fromIdent);
  void MemorizeDirect(double latitude, double longitude, const char* ident, const char* previousIdent);
  // Forgets the direct entries of a waypoint being deleted from `plan` (the plan that holds it; the store's
  // own plan when null); entries entered after it are re-linked to the waypoint before it. Always false.
  bool ForgetWaypoint(const char* ident, const cFlightPlan* plan = nullptr);

  // Writes the route file of the current name from the store's plan; false when nothing could be written
  // (no name, no airports, no folder). The file is written whole, so no key of an older file survives.
  bool Save();
  bool Exists() const;
  // One step of the listing of the folder's route files: index 1 starts it, any other continues, above 998
  // ends it. False at the end. Files that are not routes (no "ArptArr") are skipped with a log line.
  bool ListNext(ListEntry* out, int index);

  // A name that may become a file name: 1 to 11 letters, digits, blanks or underscores.
  static bool ValidName(const char* text);
  // The route file of a name (module path); empty for a name ValidName refuses.
  std::string PathOf(const char* routeName) const;
  std::string Path() const { return PathOf(name); }
  // "FullRoute" of [CoRte] in "FMGS.ini".
  bool FullRouteMode() const;

  char name[kNameSize] = {};
  cFlightPlan* plan;
  std::string folder;              // Documents + "FlightPlans\"
  std::string settings;            // Documents + "FMGS.ini"
  cMCDU_Device* device = nullptr;  // set by the loader
  std::vector<Airway> airways;
  std::vector<Direct> directs;
  const bool altn;

 private:
  std::vector<std::string> listing_;  // file names of the running listing, in the order shown
  size_t listPos_ = 0;
  bool listOpen_ = false;
};
