#pragma once
// A kinematic aircraft for the host: a test fixture that flies where the module steers it, not a flight
// model. It banks towards a commanded bank (or at a commanded roll rate), turns at the coordinated rate of
// that bank, flies a set calibrated airspeed through a set wind, and climbs or descends at a set rate towards
// a set altitude. Positions are on a sphere on which one nautical mile is one arc-minute.
//
// Signs are the simulator's: a positive bank is a left turn (the heading decreases), as the module's bank
// request and the fly-by-wire record have it.
#include <string>
#include <vector>

namespace host {

struct AircraftState {
  double lat = 0.0, lon = 0.0;  // degrees
  double altitude = 0.0;        // ft above sea level
  double heading = 0.0;         // degrees true, 0..360
  double bank = 0.0;            // degrees, positive left
  double roll_rate = 0.0;       // degrees per second
  double cas = 0.0;             // kt
  double tas = 0.0;             // kt
  double mach = 0.0;
  double ground_speed = 0.0;    // kt
  double track = 0.0;           // degrees true over the ground
  double vertical_speed = 0.0;  // ft/min
};

class KinematicAircraft {
 public:
  // How the bank is driven: towards a bank target (the flight director's bank request or a fixed bank), or
  // by a roll-rate demand (the fly-by-wire roll command).
  enum class RollInput { BankTarget, RollRate };

  void Place(double lat_deg, double lon_deg, double altitude_ft, double heading_deg);
  void SetSpeed(double cas_kt) { cas_ = cas_kt; }
  // Wind from the given direction (degrees true), kt.
  void SetWind(double from_deg, double speed_kt);
  // Climbs (positive) or descends at rate_fpm; with a target it levels off there.
  void SetRate(double rate_fpm, bool has_target, double target_ft);
  void SetGroundElevation(double ft) { ground_ = ft; }
  // The bank limit of the fixture, degrees (30 by default).
  void SetBankLimit(double deg) { bank_limit_ = deg; }

  // One step of dt seconds with the given roll input: a bank target (degrees, positive left) or a roll
  // command as the fly-by-wire reply carries it (-20..20; a negative command rolls left).
  void Step(double dt, RollInput input, double value);

  const AircraftState& state() const { return s_; }
  double ground_elevation() const { return ground_; }
  double wind_from() const { return wind_from_; }
  double wind_speed() const { return wind_speed_; }
  bool on_ground() const { return s_.altitude <= ground_ + 0.5; }
  double height_agl() const { return s_.altitude - ground_; }

 private:
  void UpdateSpeeds();

  AircraftState s_;
  double cas_ = 0.0;
  double wind_from_ = 0.0, wind_speed_ = 0.0;
  double rate_ = 0.0;
  bool has_target_ = false;
  double target_ = 0.0;
  double ground_ = 0.0;
  double bank_limit_ = 30.0;
};

// The ILS beams of the runways in an airports file (the sample navigation data's layout: "A," airport lines
// followed by "R," runway lines with the ILS flag, frequency and course). The localizer antenna stands at the
// far end of the runway, the glide-slope antenna 1000 ft past the threshold.
struct IlsRunway {
  std::string airport, runway;
  double frequency_mhz = 0.0;
  double course = 0.0;  // degrees, flown as true
  double threshold_lat = 0.0, threshold_lon = 0.0;
  double elevation = 0.0;  // ft
  double length_ft = 0.0;
  double glide_slope = 3.0;  // degrees
};

struct IlsSignal {
  bool in_range = false;   // within 25 NM in front of the localizer, within 35 degrees of its course
  double cdi = 0.0;        // -127..127, positive when the aircraft is left of the course (needle right)
  double loc_angle = 0.0;  // degrees off the course, positive left
  bool gs_valid = false;   // in front of the glide-slope antenna, within 10 NM
  double gsi = 0.0;        // -119..119, positive when the aircraft is below the glide path
  double gs_error = 0.0;   // degrees, positive below the path
};

class IlsBeams {
 public:
  // Reads the runways with an ILS from an airports file; false with a message when it cannot be read. Lines
  // of another layout are skipped.
  bool Load(const std::string& path, std::string* error);
  void Add(const IlsRunway& runway) { runways_.push_back(runway); }
  // The runway whose ILS has the frequency (to 5 kHz); null when none.
  const IlsRunway* Find(double frequency_mhz) const;
  const IlsRunway* Find(const std::string& airport, const std::string& runway) const;
  static IlsSignal Signal(const IlsRunway& runway, double lat, double lon, double altitude_ft);
  const std::vector<IlsRunway>& runways() const { return runways_; }

 private:
  std::vector<IlsRunway> runways_;
};

// Spherical helpers of the fixture (NM, degrees true).
void MovePoint(double lat, double lon, double course_deg, double distance_nm, double* out_lat,
               double* out_lon);
double BearingTo(double lat1, double lon1, double lat2, double lon2);
double DistanceNm(double lat1, double lon1, double lat2, double lon2);

}  // namespace host
