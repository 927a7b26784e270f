/*
 * Finds the station behind each tuned receiver on every reception pass. UpdateReception holds the
 * radio-set lock, refreshes the ILS receiver, then runs the VOR, DME and NDB searches one after
 * another over a single GPS callback. Each search writes the aircraft position and its limits,
 * reads how many stations came back, then sets an index so that the following reads describe that
 * one station. A station whose frequency matches a tuned receiver is written into that receiver.
 */
#include "fmgs/equipment/radio_set.h"

#include <cmath>
#include <cstring>

#include "fmgs/core/named_var.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/equipment_link.h"

namespace {

// "FS9GPS" properties.
constexpr int32_t kLat = 65654, kLon = 65655, kMax = 65656, kRange = 65657, kTake = 65659, kLeave = 65660;
constexpr int32_t kCount = 65662, kIndex = 65663, kName = 65664, kIdent = 65665, kType = 65666;
constexpr int32_t kFreq = 65667, kDist = 65668, kBearing = 65669;
constexpr int32_t kNdbLat = 65670, kNdbLon = 65671, kNdbMax = 65672, kNdbRange = 65673, kNdbCount = 65674;
constexpr int32_t kNdbIndex = 65675, kNdbIdent = 65677, kNdbFreq = 65679, kNdbDist = 65680;
// Serves twice: it is sent as the limit of each search and also caps the count read back.
constexpr double kMaxStations = 252;
constexpr int kVorDmeType = 2;

// A failed read and a NaN or infinite value both come back as 0, so callers can calculate with the
// result without checking it.
double Number(gauge::IGaugeCCallback* g, int32_t id) {
  double v = 0.0;
  return g->GetPropertyValue(id, &v) && std::isfinite(v) ? v : 0.0;
}

// The text of a property, cut to what a station ident holds; empty when there is none.
void Text(gauge::IGaugeCCallback* g, int32_t id, char (&out)[16]) {
  const char* text = nullptr;
  out[0] = '\0';
  if (g->GetPropertyValue(id, &text) && text) {
    std::strncpy(out, text, sizeof out - 1);
    out[sizeof out - 1] = '\0';
  }
}

// The cap is applied while the count is still a double, so a huge value cannot overflow the cast
// to int. A failed read or a negative count gives 0 and the search loop does not run.
int StationCount(gauge::IGaugeCCallback* g, int32_t id) {
  const double n = Number(g, id);
  return n > 0 ? static_cast<int>(std::fmin(n, kMaxStations)) : 0;
}

}  // namespace

// Both pointers are only borrowed: the destructor releases the two GPS callbacks and leaves link
// and adiru alone, so they must outlive the set.
cRadioSet::cRadioSet(const cEquipmentLink* link_, const cADIRU_Device* adiru_) : link(link_), adiru(adiru_) {
  for (CAbstractRadio* r : std::initializer_list<CAbstractRadio*>{
           &com1, &com2, &adf1, &adf2, &ils, &vor1, &vor2, &dme[0], &dme[1], &dme[2], &dme[3]}) {
    r->link = link;
    // The searches skip a receiver with this flag set, so none gets a station before it is tuned.
    r->untuned = 1;
    r->tuneMode = CAbstractRadio::kTuneAuto;
  }
  gauge::PanelServices* p = Panel();
  auto* panel =
      p ? static_cast<gauge::IPanelCCallback*>(p->panel_get_registered_c_callback("FS9GPS")) : nullptr;
  // Without panel services or the module, both callbacks stay null and UpdateReception stops after
  // the ILS receiver.
  if (panel) gpsAircraft_ = panel->CreateAircraftCCallback(0);
  if (gpsAircraft_) gps = gpsAircraft_->CreateGaugeCCallback();
}

cRadioSet::~cRadioSet() {
  // Released in the reverse of the order they were obtained, since the gauge callback was created
  // from the aircraft callback.
  if (gps) gps->Release();
  if (gpsAircraft_) gpsAircraft_->Release();
}

void cRadioSet::UpdateReception() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // Comes before the GPS check because the ILS receiver does not depend on the GPS callback.
  ils.UpdateFromReceiver();
  if (!gps) return;
  const cLatLon at = link ? link->SelectedSidePosition() : cLatLon{kUnsetPosition, kUnsetPosition};
  // Without an air-data unit the altitude counts as 0 ft, which gives a range of 30000, or 30 NM.
  // At 13000 ft it would be 525000 + 30000 = 555000, or 555 NM.
  const double range = SearchRange(adiru ? adiru->fbwAltitude : 0.0);
  SearchVors(at, range);
  SearchDmes(at, range);
  SearchNdbs(at, range);
}

void cRadioSet::SearchVors(const cLatLon& at, double range) {
  gps->SetPropertyValue(kLat, at.lat);
  gps->SetPropertyValue(kLon, at.lon);
  gps->SetPropertyValue(kMax, kMaxStations);
  gps->SetPropertyValue(kRange, range);
  // The DME search divides the same six types differently through the same two properties, so each
  // search has to assign all six again.
  for (int t : {3, 4}) gps->SetPropertyValue(kLeave, t);
  for (int t : {1, 2, 5, 6}) gps->SetPropertyValue(kTake, t);
  const int n = StationCount(gps, kCount);
  // A receiver that already has an ident is first recalculated against its stored station. Its
  // radial and deviation thus follow the aircraft even when the station is not in this pass's
  // list.
  for (CVorRadio* vor : {&vor1, &vor2})
    if (vor->ident[0] != '\0') vor->UpdateDeviation(vor->dmeAvailable, vor->station.lat, vor->station.lon);
  for (int i = 0; i < n; ++i) {
    gps->SetPropertyValue(kIndex, i);
    char name[16], ident[16];
    Text(gps, kName, name);
    Text(gps, kIdent, ident);
    const double freq = Number(gps, kFreq), dist = Number(gps, kDist), bearing = Number(gps, kBearing);
    const int type = static_cast<int>(Number(gps, kType));
    // Both receivers are tested against each station, so two tuned to the same frequency both
    // receive it.
    for (CVorRadio* vor : {&vor1, &vor2}) {
      // Dividing Hz by 10000 gives the hundredths of a MHz that active holds: 110600000 becomes
      // 11060, which is 110.60 MHz. The half-unit tolerance absorbs rounding without reaching the
      // neighbouring value.
      if (std::fabs(vor->active - freq / 10000.0) >= 0.5 || vor->untuned) continue;
      cLatLon station;
      // The station's position is worked out from its bearing and distance as seen from the
      // aircraft, so it is relative to the same position that was sent to the search.
      RadialDistancePoint(&station, at, bearing, dist / 1000.0);
      vor->dmeAvailable = type == kVorDmeType ? 1 : 0;
      // A station without an ident causes no new deviation here, but its empty ident and its
      // position are still stored below.
      if (ident[0] != '\0') vor->UpdateDeviation(vor->dmeAvailable, station.lat, station.lon);
      vor->SetIdent(ident);
      vor->station = station;
    }
  }
}

void cRadioSet::SearchDmes(const cLatLon& at, double range) {
  gps->SetPropertyValue(kLat, at.lat);
  gps->SetPropertyValue(kLon, at.lon);
  gps->SetPropertyValue(kMax, kMaxStations);
  gps->SetPropertyValue(kRange, range);
  for (int t : {1, 4, 5, 6}) gps->SetPropertyValue(kLeave, t);
  for (int t : {2, 3}) gps->SetPropertyValue(kTake, t);
  const int n = StationCount(gps, kCount);
  // As with the VORs, a DME with an ident keeps its distance current from the stored station
  // before the new list is read.
  for (CDmeRadio& d : dme)
    if (d.ident[0] != '\0') d.UpdateDistance(d.station.lat, d.station.lon);
  for (int i = 0; i < n; ++i) {
    gps->SetPropertyValue(kIndex, i);
    char ident[16];
    Text(gps, kIdent, ident);
    const double freq = Number(gps, kFreq), dist = Number(gps, kDist), bearing = Number(gps, kBearing);
    for (CDmeRadio& d : dme) {
      if (std::fabs(d.frequency - freq / 10000.0) >= 0.5 || d.untuned) continue;
      cLatLon station;
      PointFromCourseDistance(&station, at, bearing, dist / 1000.0);
      // The distance is measured to the calculated point, and only for a station that has an
      // ident.
      if (ident[0] != '\0') d.distance = GreatCircleDistance(at, station);
      d.SetIdent(ident);
      d.station = station;
    }
  }
}

void cRadioSet::SearchNdbs(const cLatLon& at, double range) {
  // The nearest match so far for ADF1 and ADF2, kept apart because they may be tuned differently.
  // The start value exceeds any real distance, so the first match is accepted.
  double best[2] = {1e10, 1e10};
  gps->SetPropertyValue(kNdbLat, at.lat);
  gps->SetPropertyValue(kNdbLon, at.lon);
  gps->SetPropertyValue(kNdbMax, kMaxStations);
  gps->SetPropertyValue(kNdbRange, range);
  const int n = StationCount(gps, kNdbCount);
  for (int i = 0; i < n; ++i) {
    gps->SetPropertyValue(kNdbIndex, i);
    char ident[16];
    Text(gps, kNdbIdent, ident);
    // Station frequencies come in Hz; the receivers compare hundredths of a kHz.
    const double freqHundredthsKhz = Number(gps, kNdbFreq) / 10.0;
    const double dist = Number(gps, kNdbDist);
    CAdfRadio* adfs[2] = {&adf1, &adf2};
    for (int k = 0; k < 2; ++k) {
      CAdfRadio* adf = adfs[k];
      // 350 kHz arrives as 350000 Hz and is compared as 35000. Of several stations on one
      // frequency the nearest wins, and at equal distance the earlier one stays.
      if (std::fabs(adf->ActiveHundredths() - freqHundredthsKhz) >= 0.5 || adf->untuned || dist >= best[k])
        continue;
      best[k] = dist;
      adf->SetIdent(ident);
    }
  }
}
