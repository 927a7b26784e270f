#pragma once
// CVorRadio: a VOR receiver with its DME: the station it receives (ident, position), the radial from it, the
// deviation from the selected course with the TO/FROM flag, and the DME distance.
#include "fmgs/core/nav_math.h"
#include "fmgs/equipment/abstract_radio.h"

class CVorRadio : public cElectricDeviceAC, public CAbstractRadio {
 public:
  static constexpr int kDefaultActive = 11060;
  static constexpr int kDefaultStandby = 11620;

  explicit CVorRadio(int radioNumber);
  void GetWholeRange(int* min, int* max) override;
  void GetFractionRange(int* min, int* max) override;
  void SetFrequency(bool active, int whole, int fraction, int tuneMode) override;
  void GetFrequency(bool active, int* whole, int* fraction) override;
  void Swap() override { SwapActiveStandby(); }
  int GetFractionStep() override { return 5; }
  bool HasCourse() override { return true; }
  int GetCourse() override { return static_cast<int>(course); }
  void SetCourse(int c) override { course = c; }
  const char* GetIdent() override { return ident; }
  void SetIdent(const char* text) override { StoreIdent(ident, text); }

  // Radial, deviation, FROM flag and DME distance from the aircraft's position (the selected side's) to a
  // station position; the radial is magnetic (the simulator's variation at the aircraft).
  void UpdateDeviation(bool dmeAvailable, double stationLat, double stationLon);
  // The same from a given aircraft position.
  void UpdateDeviationFrom(const cLatLon& aircraft, bool dmeAvailable, double stationLat, double stationLon,
                           double magVar);
  void ReturnToAuto();

  char ident[16] = {};
  double radial = 0.0;       // from the station, degrees magnetic
  double deviation = 0.0;    // -1..1, full scale 10 degrees
  double dmeDistance = 0.0;  // NM
  uint8_t dmeAvailable = 0;
  uint8_t from = 0;
  double course = -1.0;  // -1: none
  int32_t active = kDefaultActive;
  int32_t standby = kDefaultStandby;
  cLatLon station = {kUnsetPosition, kUnsetPosition};
};
