#include "host/kinematic_aircraft.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "host/aircraft_systems.h"

namespace host {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
constexpr double kNmPerRadian = 3437.7467707849396;  // one NM is one arc-minute
constexpr double kG = 9.80665;                       // m/s^2
constexpr double kMsPerKt = 1852.0 / 3600.0;

double Wrap360(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}

double Wrap180(double a) {
  a = Wrap360(a);
  return a > 180.0 ? a - 360.0 : a;
}

}  // namespace

void MovePoint(double lat, double lon, double course_deg, double distance_nm, double* out_lat,
               double* out_lon) {
  const double p1 = lat * kRad, l1 = lon * kRad, c = course_deg * kRad, d = distance_nm / kNmPerRadian;
  const double p2 =
      std::asin(std::clamp(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(c), -1.0, 1.0));
  const double l2 =
      l1 + std::atan2(std::sin(c) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
  *out_lat = p2 / kRad;
  *out_lon = Wrap180(l2 / kRad);
}

double BearingTo(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * kRad, p2 = lat2 * kRad, dl = (lon2 - lon1) * kRad;
  return Wrap360(std::atan2(std::sin(dl) * std::cos(p2),
                            std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) /
                 kRad);
}

double DistanceNm(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * kRad, p2 = lat2 * kRad;
  const double a = std::pow(std::sin((p2 - p1) / 2), 2) +
                   std::cos(p1) * std::cos(p2) * std::pow(std::sin((lon2 - lon1) * kRad / 2), 2);
  return 2 * std::asin(std::min(1.0, std::sqrt(a))) * kNmPerRadian;
}

void KinematicAircraft::Place(double lat_deg, double lon_deg, double altitude_ft, double heading_deg) {
  s_.lat = lat_deg;
  s_.lon = lon_deg;
  s_.altitude = altitude_ft;
  s_.heading = Wrap360(heading_deg);
  s_.bank = 0.0;
  s_.roll_rate = 0.0;
  UpdateSpeeds();
}

void KinematicAircraft::SetWind(double from_deg, double speed_kt) {
  wind_from_ = Wrap360(from_deg);
  wind_speed_ = std::max(0.0, speed_kt);
  UpdateSpeeds();
}

void KinematicAircraft::SetRate(double rate_fpm, bool has_target, double target_ft) {
  rate_ = rate_fpm;
  has_target_ = has_target;
  target_ = target_ft;
}

void KinematicAircraft::UpdateSpeeds() {
  // True airspeed from the calibrated one by the usual 2 % per thousand feet; Mach from the ISA speed of
  // sound (the tropopause held at 36089 ft). The wind blows towards from + 180.
  const double factor = 1.0 + 0.02 * std::max(0.0, s_.altitude) / 1000.0;
  const double to = (wind_from_ + 180.0) * kRad;
  const double wx = wind_speed_ * std::sin(to), wy = wind_speed_ * std::cos(to);
  const double hx = std::sin(s_.heading * kRad), hy = std::cos(s_.heading * kRad);
  if (on_ground()) {
    // On its wheels the set speed is the roll along the heading; the air moves past it with the wind.
    s_.ground_speed = cas_;
    s_.track = s_.heading;
    s_.tas = std::hypot(cas_ * hx - wx, cas_ * hy - wy);
    s_.cas = s_.tas / factor;
  } else {
    s_.cas = cas_;
    s_.tas = cas_ * factor;
    const double gx = s_.tas * hx + wx, gy = s_.tas * hy + wy;
    s_.ground_speed = std::hypot(gx, gy);
    s_.track = s_.ground_speed > 1e-9 ? Wrap360(std::atan2(gx, gy) / kRad) : s_.heading;
  }
  s_.mach = s_.tas / (38.967854 * std::sqrt(IsaTemperatureK(std::max(0.0, s_.altitude))));
}

void KinematicAircraft::Step(double dt, RollInput input, double value) {
  if (!(dt > 0.0)) return;
  const bool ground = on_ground() && rate_ <= 0.0;
  // Bank: towards a target at up to 5 degrees per second with a 1-s lag, or at the demanded roll rate; never
  // beyond the fixture's limit. On the ground the wings stay level.
  double rate = 0.0;
  if (!std::isfinite(value)) value = 0.0;
  if (input == RollInput::BankTarget) {
    const double target = std::clamp(value, -bank_limit_, bank_limit_);
    rate = std::clamp(target - s_.bank, -5.0, 5.0);
  } else {
    rate = -std::clamp(value, -20.0, 20.0);
  }
  if (ground) rate = -s_.bank / dt;
  const double before = s_.bank;
  s_.bank = std::clamp(s_.bank + rate * dt, -bank_limit_, bank_limit_);
  s_.roll_rate = (s_.bank - before) / dt;

  // Coordinated turn: psi' = g tan(phi) / V, the heading decreasing in a left (positive) bank.
  UpdateSpeeds();
  const double v = std::max(s_.tas, 30.0) * kMsPerKt;
  const double turn = -kG * std::tan(s_.bank * kRad) / v / kRad;  // degrees per second
  s_.heading = Wrap360(s_.heading + turn * dt);
  UpdateSpeeds();

  double lat, lon;
  MovePoint(s_.lat, s_.lon, s_.track, s_.ground_speed * dt / 3600.0, &lat, &lon);
  s_.lat = lat;
  s_.lon = lon;

  // Vertical: the set rate, stopping at the target and at the ground.
  double climb = rate_ / 60.0 * dt;
  if (has_target_) {
    const double left = target_ - s_.altitude;
    if ((rate_ > 0 && left <= 0) || (rate_ < 0 && left >= 0))
      climb = 0.0;
    else if (std::fabs(climb) > std::fabs(left))
      climb = left;
  }
  const double old_alt = s_.altitude;
  s_.altitude = std::max(ground_, s_.altitude + climb);
  s_.vertical_speed = (s_.altitude - old_alt) / dt * 60.0;
  UpdateSpeeds();
}

bool IlsBeams::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return (*error = "cannot read " + path, false);
  std::string line, airport;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string field; std::getline(ss, field, ',');) f.push_back(field);
    if (f.size() >= 2 && f[0] == "A") airport = f[1];
    if (f.size() < 12 || f[0] != "R") continue;
    // R,designator,course,length,width,ILS flag,ILS MHz,ILS course,threshold lat,lon,elevation,glide slope
    char* end = nullptr;
    auto number = [&](const std::string& s, double* out) {
      *out = std::strtod(s.c_str(), &end);
      return !s.empty() && end && *end == '\0' && std::isfinite(*out);
    };
    IlsRunway r;
    double flag = 0;
    if (!number(f[5], &flag) || flag == 0 || !number(f[6], &r.frequency_mhz) || !number(f[7], &r.course) ||
        !number(f[3], &r.length_ft) || !number(f[8], &r.threshold_lat) || !number(f[9], &r.threshold_lon) ||
        !number(f[10], &r.elevation) || !number(f[11], &r.glide_slope) || std::fabs(r.threshold_lat) > 90 ||
        std::fabs(r.threshold_lon) > 180 || r.length_ft < 0 || r.length_ft > 30000)
      continue;
    if (r.glide_slope <= 0.5 || r.glide_slope > 10) r.glide_slope = 3.0;
    r.airport = airport;
    r.runway = f[1];
    runways_.push_back(r);
  }
  return true;
}

const IlsRunway* IlsBeams::Find(double frequency_mhz) const {
  for (const IlsRunway& r : runways_)
    if (std::fabs(r.frequency_mhz - frequency_mhz) < 0.0025) return &r;
  return nullptr;
}

const IlsRunway* IlsBeams::Find(const std::string& airport, const std::string& runway) const {
  for (const IlsRunway& r : runways_)
    if (r.airport == airport && r.runway == runway) return &r;
  return nullptr;
}

IlsSignal IlsBeams::Signal(const IlsRunway& r, double lat, double lon, double altitude_ft) {
  IlsSignal s;
  double ant_lat, ant_lon;
  MovePoint(r.threshold_lat, r.threshold_lon, r.course, r.length_ft / 6076.12, &ant_lat, &ant_lon);
  const double dist = DistanceNm(lat, lon, ant_lat, ant_lon);
  // Seen from the antenna, an aircraft left of the inbound course lies right of the outbound one; the
  // outbound course is taken at the antenna, where the beam starts.
  const double outbound = BearingTo(ant_lat, ant_lon, r.threshold_lat, r.threshold_lon);
  const double off = Wrap180(BearingTo(ant_lat, ant_lon, lat, lon) - outbound);
  s.loc_angle = off;
  s.in_range = dist <= 25.0 && std::fabs(off) <= 35.0;
  // Full scale (127) at 2.5 degrees, about the half-width of a localizer course sector.
  s.cdi = s.in_range ? std::clamp(off / 2.5 * 127.0, -127.0, 127.0) : 0.0;

  double gs_lat, gs_lon;
  MovePoint(r.threshold_lat, r.threshold_lon, r.course, 1000.0 / 6076.12, &gs_lat, &gs_lon);
  const double gs_dist_nm = DistanceNm(lat, lon, gs_lat, gs_lon);
  const double ahead = Wrap180(BearingTo(lat, lon, gs_lat, gs_lon) - r.course);
  s.gs_valid = s.in_range && gs_dist_nm <= 10.0 && std::fabs(ahead) < 90.0 && gs_dist_nm > 0.01;
  if (s.gs_valid) {
    const double elevation_angle = std::atan2(altitude_ft - r.elevation, gs_dist_nm * 6076.12) / kRad;
    s.gs_error = r.glide_slope - elevation_angle;
    // Full scale (119) at 0.7 degrees.
    s.gsi = std::clamp(s.gs_error / 0.7 * 119.0, -119.0, 119.0);
  }
  return s;
}

}  // namespace host
