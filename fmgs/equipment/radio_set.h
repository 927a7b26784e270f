#pragma once
// cRadioSet: the receivers the FMGC tunes and reads (COM1-2, ADF1-2, the ILS receiver, VOR1-2, DME1-4).
// Every tenth update pass it updates the ILS receiver from the simulator and asks the simulator's GPS module
// ("FS9GPS") for the nearest VOR, DME and NDB stations, so that each tuned receiver finds the station it
// receives.
//
// Lock: the radio-set lock guards the receivers. The reception holds it; the autotuning and the pages take
// it around their tuning (after the flight-plan and database locks, before the message lists and L:vars).
#include <mutex>

#include "fmgs/equipment/adf_radio.h"
#include "fmgs/equipment/com_radio.h"
#include "fmgs/equipment/dme_radio.h"
#include "fmgs/equipment/ils_radio.h"
#include "fmgs/equipment/vor_radio.h"
#include "platform/gauge/c_callback.h"

class cADIRU_Device;
class cEquipmentLink;

class cRadioSet {
 public:
  // link: the aircraft position; adiru: the unit whose fly-by-wire altitude widens the search.
  cRadioSet(const cEquipmentLink* link, const cADIRU_Device* adiru);
  ~cRadioSet();
  cRadioSet(const cRadioSet&) = delete;
  cRadioSet& operator=(const cRadioSet&) = delete;

  void UpdateReception();
  [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(lock_); }

  // The search range of the station searches (thousandths of a nautical mile) at a fly-by-wire altitude.
  static double SearchRange(double fbwAltitudeFt) { return fbwAltitudeFt * 525000.0 / 13000.0 + 30000.0; }

  CComRadio com1{1}, com2{2};
  CAdfRadio adf1{1}, adf2{2};
  CIlsRadio ils{1};
  CVorRadio vor1{1}, vor2{2};
  CDmeRadio dme[4];  // 0 and 1 for side 1, 2 and 3 for side 2
  const cEquipmentLink* link;
  const cADIRU_Device* adiru;
  gauge::IGaugeCCallback* gps = nullptr;  // null without an "FS9GPS" module

 private:
  void SearchVors(const cLatLon& at, double range);
  void SearchDmes(const cLatLon& at, double range);
  void SearchNdbs(const cLatLon& at, double range);

  std::recursive_mutex lock_;
  gauge::IAircraftCCallback* gpsAircraft_ = nullptr;
};
