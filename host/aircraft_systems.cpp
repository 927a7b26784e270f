#include "host/aircraft_systems.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kG = 9.80665;  // m/s^2
constexpr double kMsPerKt = 1852.0 / 3600.0;
constexpr double kMsPerFpm = 0.3048 / 60.0;
constexpr double kFtPerNm = 6076.12;
constexpr double kTropopauseFt = 36089.0;
constexpr double kSeaLevelDensity = 1.225;  // kg/m^3
constexpr double kGasConstant = 287.053;    // J/(kg K)

// A clean A320-sized polar: wing area m^2, zero-lift drag and induced-drag factor.
constexpr double kWingArea = 122.6;
constexpr double kCd0 = 0.024;
constexpr double kInducedDrag = 0.0375;
// Maximum climb thrust of one engine at sea level and rest, N, and its lapse with density and Mach.
constexpr double kClimbThrustSeaLevel = 105000.0;
// Specific fuel consumption, kg per N per second, rising with Mach; and the flow at idle at sea level.
constexpr double kTsfcStatic = 1.0e-5, kTsfcPerMach = 0.7e-5;
constexpr double kIdleFuelFlowKgh = 300.0;
// Spool-up and spool-down: a first-order lag with a rate limit.
constexpr double kSpoolTimeConstant = 1.5;  // s
constexpr double kSpoolRate = 12.0;         // percent N1 per second
constexpr double kEgtTimeConstant = 5.0;    // s
constexpr double kOilTimeConstant = 20.0;   // s

double Density(double altitude_ft) {
  return IsaPressurePa(altitude_ft) / (kGasConstant * IsaTemperatureK(altitude_ft));
}

double ClimbN1(double altitude_ft) {
  return 84.0 + 0.15 * std::clamp(altitude_ft, 0.0, kTropopauseFt) / 1000.0;
}

}  // namespace

double IsaTemperatureK(double altitude_ft) {
  return 288.15 - 0.0019812 * std::clamp(altitude_ft, -2000.0, kTropopauseFt);
}

double IsaPressurePa(double altitude_ft) {
  const double t = IsaTemperatureK(altitude_ft);
  const double p = 101325.0 * std::pow(t / 288.15, 5.25588);
  if (altitude_ft <= kTropopauseFt) return p;
  return p * std::exp(-(altitude_ft - kTropopauseFt) * 0.3048 * kG / (kGasConstant * t));
}

double Engines::IdleN1(double altitude_ft, bool on_ground) {
  return on_ground ? 19.5 : 21.0 + 0.3 * std::clamp(altitude_ft, 0.0, kTropopauseFt) / 1000.0;
}

double Engines::LeverN1(double lever, double altitude_ft, bool on_ground) {
  const double idle = IdleN1(altitude_ft, on_ground), clb = ClimbN1(altitude_ft);
  const double mct = clb + 2.0, toga = clb + 4.0;
  lever = std::clamp(lever, 0.0, 100.0);
  if (lever <= kLeverClimb) return idle + (clb - idle) * lever / kLeverClimb;
  if (lever <= 75.0) return clb + (mct - clb) * (lever - kLeverClimb) / 50.0;
  return mct + (toga - mct) * (lever - 75.0) / 25.0;
}

double Engines::ClimbThrust(double altitude_ft, double mach) {
  const double sigma = Density(altitude_ft) / kSeaLevelDensity;
  return kClimbThrustSeaLevel * std::pow(sigma, 0.85) * (1.0 - 0.3 * std::clamp(mach, 0.0, 1.0));
}

double Engines::RequiredThrust(const FlightConditions& c) {
  const double v = c.tas_kt * kMsPerKt;
  if (v < 1.0) return 0.0;
  const double q = 0.5 * Density(c.altitude_ft) * v * v;
  const double weight = c.mass_kg * kG;
  const double cl = std::min(1.5, weight / (q * kWingArea));
  const double drag = q * kWingArea * (kCd0 + kInducedDrag * cl * cl);
  const double sin_gamma = std::clamp(c.vertical_speed_fpm * kMsPerFpm / v, -0.3, 0.3);
  return drag + weight * sin_gamma;
}

void Engines::Step(double dt, const bool running[2], const double lever[2], const FlightConditions& c,
                   double outside_c) {
  if (!(dt > 0.0)) return;
  const int burning = (running[0] ? 1 : 0) + (running[1] ? 1 : 0);
  const double idle = IdleN1(c.altitude_ft, c.on_ground), clb = ClimbN1(c.altitude_ft);
  const double climb_thrust = ClimbThrust(c.altitude_ft, c.mach);
  for (int i = 0; i < 2; ++i) {
    EngineState& e = e_[i];
    e.running = running[i];
    double target = 0.0;
    if (running[i]) {
      const bool autothrust = !c.on_ground && std::fabs(lever[i] - kLeverClimb) <= 1.0;
      if (!autothrust) {
        target = LeverN1(lever[i], c.altitude_ft, c.on_ground);
      } else if (c.vertical_speed_fpm > 300.0) {
        target = clb;  // climb thrust, the speed held by the pitch
      } else if (c.vertical_speed_fpm < -300.0) {
        target = idle;
      } else {
        // Speed mode: the thrust the flight needs, shared by the running engines, up to climb thrust.
        const double share = std::clamp(RequiredThrust(c) / burning / climb_thrust, 0.0, 1.0);
        target = idle + (clb - idle) * std::sqrt(share);
      }
    }
    const double step = std::clamp((target - e.n1) * std::min(1.0, dt / kSpoolTimeConstant), -kSpoolRate * dt,
                                   kSpoolRate * dt);
    e.n1 = std::max(0.0, e.n1 + step);
    // N2 runs ahead of N1 at low speed: 57 % at a 20 % idle, about 91 % at 95 % N1.
    e.n2 = e.n1 < 20.0 ? e.n1 * 57.0 / 20.0 : 57.0 + 0.45 * (e.n1 - 20.0);
    const double over_idle = std::max(0.0, (e.n1 - idle) / (clb - idle));
    e.thrust_n = running[i] ? over_idle * over_idle * climb_thrust : 0.0;
    const double sigma = Density(c.altitude_ft) / kSeaLevelDensity;
    const double idle_flow = kIdleFuelFlowKgh * (0.4 + 0.6 * sigma);
    const double flow = (kTsfcStatic + kTsfcPerMach * std::clamp(c.mach, 0.0, 1.0)) * e.thrust_n * 3600.0;
    e.fuel_flow_kgh = running[i] ? std::max(idle_flow, flow) : 0.0;
    // About 400 degrees over the outside air at idle, 800 at takeoff thrust.
    const double egt_target = outside_c + (running[i] ? 380.0 + 6.0 * std::max(0.0, e.n1 - 20.0) : 0.0);
    e.egt_c += (egt_target - e.egt_c) * std::min(1.0, dt / kEgtTimeConstant);
    e.oil_pressure_psi = e.n2 * 0.6;
    const double oil_target = running[i] ? 60.0 + 0.5 * e.n1 : outside_c;
    e.oil_temperature_c += (oil_target - e.oil_temperature_c) * std::min(1.0, dt / kOilTimeConstant);
  }
}

void FuelTanks::SetTotal(double kg) {
  kg = std::max(0.0, std::isfinite(kg) ? kg : 0.0);
  const double wing = std::min(kg / 2.0, kWingCapacityKg);
  Set(wing, wing, kg - 2.0 * wing);
}

void FuelTanks::Set(double left_kg, double right_kg, double centre_kg) {
  auto clean = [](double v) { return std::isfinite(v) ? std::max(0.0, v) : 0.0; };
  left_ = clean(left_kg);
  right_ = clean(right_kg);
  centre_ = clean(centre_kg);
}

void FuelTanks::Burn(double engine1_kg, double engine2_kg) {
  double side[2] = {std::max(0.0, engine1_kg), std::max(0.0, engine2_kg)};
  double* wing[2] = {&left_, &right_};
  for (int i = 0; i < 2; ++i) {
    const double from_centre = std::min(centre_, side[i]);
    centre_ -= from_centre;
    *wing[i] = std::max(0.0, *wing[i] - (side[i] - from_centre));
  }
}

PanelGaugeValues ComputePanelGauges(const PanelGaugeInputs& in) {
  PanelGaugeValues v;
  if (!(in.cruise_altitude_ft > 0.0) || !(in.gross_weight_kg > 0.0)) return v;
  v.valid = true;
  // While the aircraft climbs, its own gradient; on the ground or level below the cruise level, the plain
  // one.
  double gradient = kPlainClimbGradientFtPerNm;
  if (in.vertical_speed_fpm > 300.0 && in.ground_speed_kt > 60.0)
    gradient = in.vertical_speed_fpm / (in.ground_speed_kt / 60.0);
  v.distance_to_toc_nm = std::max(0.0, in.cruise_altitude_ft - in.altitude_ft) / gradient;
  v.tod_to_destination_nm = std::max(0.0, in.cruise_altitude_ft - in.destination_elevation_ft) /
                            (kFtPerNm * std::tan(kDescentPathDeg * kPi / 180.0));
  // Stall speeds at 1 g scale with the square root of the weight: clean 148 kt and CONF 2 116 kt at 60 t.
  const double scale = std::sqrt(in.gross_weight_kg / 60000.0);
  v.f_speed = std::round(1.22 * 116.0 * scale);
  v.s_speed = std::round(1.23 * 148.0 * scale);
  v.green_dot = std::round(2.0 * in.gross_weight_kg / 1000.0 + 85.0);
  return v;
}

}  // namespace host
