#pragma once
// INIT A (page 8): the city pair that clears and rebuilds the flight plan, the alternate, the flight number,
// the alignment position of the inertial units, the cost index, the cruise level and temperature and the
// tropopause. While the secondary plan is shown the page edits the secondary pair.
#include <cstdint>

#include "fmgs/mcdu/mcdu_page.h"

class cFlightPlan;

class cMCDUPage_InitA : public CMCDUPage {
 public:
  explicit cMCDUPage_InitA(cMCDU_Device* device) : CMCDUPage(device) {}

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  // The city pair; alternate: on the active plan's alternate. True when the pair was taken.
  static bool EnterFromTo(cMCDUPage_InitA* page, const char* fromText, const char* toText, bool alternate);
  // The alternate airport `ident` (a copy is taken: it may be the scratchpad); listRoutes: then the company
  // routes of the alternate city pair are offered. False when the airport is unknown (NEW WAYPOINT opened).
  static bool EnterAltn(cMCDUPage_InitA* page, const char* ident, bool listRoutes);

  uint8_t alignPrompt = 0;
  double latitude = 0.0;
  uint8_t latitudeValid = 0;
  double longitude = 0.0;
  uint8_t longitudeValid = 0;
  uint8_t slewOnLatitude = 1;
  char toIdent[20] = {};
  char fromIdent[22] = {};
  int32_t tropopause = 36090;  // ft, as shown
  uint8_t tropoEntered = 0;    // the shown tropopause is the pilot's entry
  uint8_t alignmentSeen = 0;
  uint8_t secondary = 0;

 private:
  // The plan the page shows and its mode (0-2 active side, 4 secondary).
  cFlightPlan* Plan(int* mode) const;
  cFlightPlan* AltnPlan() const;
  void ReadAlignment();
  // A refused CLR on an empty scratchpad; true when the scratchpad was empty.
  bool RefuseEmpty();
  void Slew(double step);
};
