/*
 * Keeps one frequency for both the active and the standby side, as whole x 100 + fraction, and
 * measures the distance to a station.
 */
#include "fmgs/equipment/dme_radio.h"

#include "fmgs/equipment/equipment_link.h"

void CDmeRadio::SetFrequency(bool, int whole, int fraction, int mode) {
  frequency = whole * 100 + fraction;
  tuneMode = mode;
  untuned = 0;
}

void CDmeRadio::GetFrequency(bool, int* whole, int* fraction) {
  *whole = frequency / 100;
  *fraction = frequency % 100;
}

void CDmeRadio::UpdateDistance(double stationLat, double stationLon) {
  // Without a link the aircraft position is the unset one.
  const cLatLon aircraft = link ? link->SelectedSidePosition() : cLatLon{kUnsetPosition, kUnsetPosition};
  distance = GreatCircleDistance(aircraft, {stationLat, stationLon});
}
