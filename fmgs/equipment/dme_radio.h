#pragma once
// CDmeRadio: one DME channel: the station it receives and the distance to it.
#include "fmgs/core/nav_math.h"
#include "fmgs/equipment/abstract_radio.h"

class CDmeRadio : public cElectricDeviceAC, public CAbstractRadio {
 public:
  static constexpr int kDefaultFrequency = 11010;

  CDmeRadio() = default;
  void GetWholeRange(int*, int*) override {}
  void GetFractionRange(int*, int*) override {}
  void SetFrequency(bool active, int whole, int fraction, int tuneMode) override;
  void GetFrequency(bool active, int* whole, int* fraction) override;
  void Swap() override {}
  const char* GetIdent() override { return ident; }
  void SetIdent(const char* text) override { StoreIdent(ident, text); }

  // Distance from the selected side's position to the station.
  void UpdateDistance(double stationLat, double stationLon);

  double distance = 0.0;  // NM
  cLatLon station = {kUnsetPosition, kUnsetPosition};
  char ident[16] = {};
  int32_t frequency = kDefaultFrequency;
};
