/*
 * Stores a VOR receiver's tuning and turns a station position into radial, TO/FROM flag, deviation
 * and DME distance. Frequencies are whole numbers in hundredths of a MHz. UpdateDeviation supplies
 * the aircraft position and magnetic variation, and UpdateDeviationFrom calculates from them
 * alone.
 */
#include "fmgs/equipment/vor_radio.h"

#include <algorithm>
#include <cmath>

#include "fmgs/core/core_accessors.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/equipment_link.h"

namespace {
// Into [-180, 180] in one step: a loop of 360-degree steps never ends on an angle of 1e300 (a magnetic
// variation or a course the simulator gave as garbage).
double Fold180(double a) { return std::remainder(a, 360.0); }
}  // namespace

CVorRadio::CVorRadio(int radioNumber) { number = radioNumber; }

void CVorRadio::GetWholeRange(int* min, int* max) {
  *min = 107;
  *max = 118;
}

void CVorRadio::GetFractionRange(int* min, int* max) {
  *min = 0;
  *max = 95;
}

// 110 and 60 are stored as 11060, and GetFrequency splits them again. Clearing untuned lets the
// station search consider this receiver.
void CVorRadio::SetFrequency(bool isActive, int whole, int fraction, int mode) {
  (isActive ? active : standby) = whole * 100 + fraction;
  tuneMode = mode;
  untuned = 0;
  WriteManuallySelected("VOR", number, mode);
}

void CVorRadio::GetFrequency(bool isActive, int* whole, int* fraction) {
  const int value = isActive ? active : standby;
  *whole = value / 100;
  *fraction = value % 100;
}

void CVorRadio::UpdateDeviation(bool dme, double stationLat, double stationLon) {
  const cLatLon aircraft = link ? link->SelectedSidePosition() : cLatLon{kUnsetPosition, kUnsetPosition};
  UpdateDeviationFrom(aircraft, dme, stationLat, stationLon, GetSimMagVar());
}

void CVorRadio::UpdateDeviationFrom(const cLatLon& aircraft, bool dme, double stationLat, double stationLon,
                                    double magVar) {
  const cLatLon st = {stationLat, stationLon};
  dmeDistance = SphericalDistance(aircraft, st);
  // The course runs from the station to the aircraft, so the argument order matters: swapped, it
  // would give the bearing to the station.
  radial = InitialCourseDeg(st, aircraft) - magVar;
  dmeAvailable = dme ? 1 : 0;
  const double c = course;
  const double reciprocal = c < 180.0 ? c + 180.0 : c - 180.0;
  // With course 90 and radial 265 the reciprocal is 270, so d is 5: TO, deviation -0.5. On radial
  // 95 this difference is 175, so the flag becomes FROM and d is taken again as 95 - 90 = 5, also
  // giving -0.5.
  double d = Fold180(reciprocal - radial);
  from = std::fabs(d) > 90.0 ? 1 : 0;
  if (from) d = Fold180(radial - c);
  deviation = std::clamp(-(d / 10.0), -1.0, 1.0);
}

void CVorRadio::ReturnToAuto() {
  cNamedVar(number == 1 ? "MCDU_VOR1" : "MCDU_VOR2").SetInt(0);
  untuned = 1;
  tuneMode = kTuneAuto;
  WriteManuallySelected("VOR", number, kTuneAuto);
  // The empty ident stops the recalculation against the old station, whose position stays stored.
  ident[0] = '\0';
  active = kDefaultActive;
  standby = kDefaultStandby;
}
