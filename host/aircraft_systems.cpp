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
// The engines of the aircraft the flight-management module predicts with, so that the fuel burnt is the fuel
// predicted: climb thrust 127.5 kN for both at sea level, lapsing as 1 - h/62900 - 3e-11 h^2 (h in ft), and a
// specific consumption of 1.4e-5 kg per N per second. Thrust from idle to the climb limit grows as the power
// kThrustExponent of the N1 share: the ECAM's tables (tools/perfdat_gen) hold these engines' flow, and their
// curve of flow in N1 meets thrust x consumption so. The flow at idle at sea level, kg/h.
constexpr double kClimbThrustSeaLevel = 127500.0 / 2.0;
constexpr double kThrustExponent = 1.3;
constexpr double kTsfc = 1.4e-5;
constexpr double kIdleFuelFlowKgh = 300.0;
// Spool-up and spool-down: a first-order lag with a rate limit.
constexpr double kSpoolTimeConstant = 1.5;  // s
constexpr double kSpoolRate = 12.0;         // percent N1 per second
constexpr double kEgtTimeConstant = 5.0;    // s
constexpr double kStartRate = 1.0;          // percent N1 per second from rest to idle
constexpr double kLightOffN2 = 22.0;        // percent: the fuel lights in a start
// A windmilling engine: N1 percent per knot of true airspeed, at most this N1, and its N2 for its N1.
constexpr double kWindmillN1PerKt = 0.05, kWindmillMaxN1 = 17.0, kWindmillN2PerN1 = 1.4;
// The oil warms in a running engine; a stopped engine's oil cools slowly, in the air as on the ground.
constexpr double kOilTimeConstant = 20.0, kOilCoolingTimeConstant = 600.0;  // s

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

double Engines::OwnClimbN1(double altitude_ft) { return ClimbN1(altitude_ft); }

double Engines::LeverN1(double lever, double altitude_ft, bool on_ground, const ThrustLimitsN1& limits) {
  const double idle = IdleN1(altitude_ft, on_ground);
  const double clb = limits.valid ? limits.clb : ClimbN1(altitude_ft);
  const double mct = limits.valid ? limits.flx_mct : clb + 2.0, toga = limits.valid ? limits.toga : clb + 4.0;
  lever = std::clamp(lever, 0.0, 100.0);
  if (lever <= kLeverClimb) return idle + (clb - idle) * lever / kLeverClimb;
  if (lever <= 75.0) return clb + (mct - clb) * (lever - kLeverClimb) / 50.0;
  return mct + (toga - mct) * (lever - 75.0) / 25.0;
}

double Engines::ClimbThrust(double altitude_ft) {
  return kClimbThrustSeaLevel * (1.0 - altitude_ft / 62900.0 - 3e-11 * altitude_ft * altitude_ft);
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
                   double outside_c, const ThrustLimitsN1& limits) {
  if (!(dt > 0.0)) return;
  const int burning = (running[0] ? 1 : 0) + (running[1] ? 1 : 0);
  const double idle = IdleN1(c.altitude_ft, c.on_ground);
  const double clb = limits.valid ? limits.clb : ClimbN1(c.altitude_ft);
  const double climb_thrust = ClimbThrust(c.altitude_ft);
  for (int i = 0; i < 2; ++i) {
    EngineState& e = e_[i];
    e.running = running[i];
    double target = 0.0;
    e.autothrust = running[i] && !c.on_ground && std::fabs(lever[i] - kLeverClimb) <= 1.0;
    if (running[i]) {
      const bool autothrust = e.autothrust;
      if (!autothrust) {
        target = LeverN1(lever[i], c.altitude_ft, c.on_ground, limits);
      } else if (c.vertical_speed_fpm > 300.0) {
        target = clb;  // climb thrust, the speed held by the pitch
      } else if (c.vertical_speed_fpm < -300.0) {
        target = idle;
      } else {
        // Speed mode: the thrust the flight needs, shared by the running engines, up to climb thrust.
        const double share = std::clamp(RequiredThrust(c) / burning / climb_thrust, 0.0, 1.0);
        target = idle + (clb - idle) * std::pow(share, 1.0 / kThrustExponent);
      }
    }
    // A stopped engine in flight windmills: the air turns its fan with the speed, never up to the 18 % at which
    // the displays take its generator as working.
    if (!running[i] && !c.on_ground) target = std::min(kWindmillMaxN1, kWindmillN1PerKt * c.tas_kt);
    e.target_n1 = target;
    // The start: the starter brings the engine to idle in about twenty seconds, not at the spool rate.
    const double up_rate = running[i] && e.n1 < idle ? kStartRate : kSpoolRate;
    const double step =
        std::clamp((target - e.n1) * std::min(1.0, dt / kSpoolTimeConstant), -kSpoolRate * dt, up_rate * dt);
    e.n1 = std::max(0.0, e.n1 + step);
    // N2 runs ahead of N1 at low speed: 57 % at a 20 % idle, about 91 % at 95 % N1; a windmilling core turns
    // slower than its fan would at that N1 under its own power.
    e.n2 = !running[i]   ? e.n1 * kWindmillN2PerN1
           : e.n1 < 20.0 ? e.n1 * 57.0 / 20.0
                         : 57.0 + 0.45 * (e.n1 - 20.0);
    const double over_idle = std::max(0.0, (e.n1 - idle) / (clb - idle));
    e.thrust_n = running[i] ? std::pow(over_idle, kThrustExponent) * climb_thrust : 0.0;
    const double sigma = Density(c.altitude_ft) / kSeaLevelDensity;
    const double idle_flow = kIdleFuelFlowKgh * (0.4 + 0.6 * sigma);
    const double flow = kTsfc * e.thrust_n * 3600.0;
    e.fuel_flow_kgh = running[i] ? std::max(idle_flow, flow) : 0.0;
    // A cold engine stands at the outside air's temperature.
    if (!started_) {
      e.egt_c = outside_c;
      e.oil_temperature_c = outside_c;
    }
    // About 400 degrees over the outside air at idle, 800 at takeoff thrust.
    // The exhaust warms from the light-off on: before it the starter turns the engine without fuel burning.
    const bool lit = running[i] && e.n2 >= kLightOffN2;
    const double egt_target = outside_c + (lit ? 380.0 + 6.0 * std::max(0.0, e.n1 - 20.0) : 0.0);
    e.egt_c += (egt_target - e.egt_c) * std::min(1.0, dt / kEgtTimeConstant);
    e.oil_pressure_psi = e.n2 * 0.6;
    const double oil_target = running[i] ? 60.0 + 0.5 * e.n1 : outside_c;
    e.oil_temperature_c += (oil_target - e.oil_temperature_c) *
                           std::min(1.0, dt / (running[i] ? kOilTimeConstant : kOilCoolingTimeConstant));
  }
  started_ = true;
}

namespace {

constexpr double kPsiPerPa = 1.0 / 6894.757;
constexpr double kSystemPsi = 3000.0;
constexpr double kPressureRatePsiPerS = 1500.0;  // a pump brings its system up in two seconds
constexpr double kGearTravelPctPerS = 10.0;      // ten seconds from up to down
constexpr double kMaxCabinAltitudeFt = 8000.0;
constexpr double kCabinScheduleCeilingFt = 39000.0;  // the altitude at which the cabin reaches its maximum
constexpr double kCabinRateFpm = 500.0;
// The gear comes down in the approach phase below this height above the ground (about the final approach
// fix).
constexpr double kGearDownHeightFt = 3500.0;
// The APU: its master switch opens the air intake flap in 15 s, then the unit starts and reaches its speed in
// 40 s; switched off, it runs down in 25 s and the flap closes behind it. Its exhaust lights off at 7 %,
// peaks 800 degrees over the outside air at 40 % and settles near 400 once the unit runs.
constexpr double kApuFlapPctPerS = 100.0 / 15.0, kApuStartPctPerS = 2.5, kApuRunDownPctPerS = 4.0;
constexpr double kApuLightOffPct = 7.0, kApuEgtPeakPct = 40.0, kApuEgtPeakC = 800.0, kApuEgtRunningC = 400.0;
constexpr double kApuEgtTimeConstant = 3.0;  // s
// The slats and flaps at each lever position, percent of their travel (slats 0, 1 and 3 at 0, 66.7, 81.5 and
// 100 %; flaps 0 to 4 at 0 to 100 %), and their rates over the whole travel: 30 s and 40 s.
struct SurfaceConfig {
  double slats, flaps;
};
constexpr SurfaceConfig kFlapsLever[6] = {{0, 0},       {66.666, 0},  {66.666, 25},
                                          {81.481, 50}, {81.481, 75}, {100, 100}};
constexpr double kSlatsPctPerS = 100.0 / 30.0, kFlapsPctPerS = 100.0 / 40.0;
// What a bus takes from a generator, percent of the generator's rating; its drive's oil warms in a minute
// with the engine and cools over minutes.
constexpr double kBusLoadPct = 28.0;
constexpr double kIdgTimeConstant = 60.0, kIdgCoolingTimeConstant = 600.0;  // s

double Toward(double value, double target, double max_step) {
  return value + std::clamp(target - value, -max_step, max_step);
}

bool GearWanted(const SystemsInputs& in, bool now_down) {
  if (in.on_ground) return true;
  const bool approach = in.fmgs_phase == 5 && in.height_agl_ft < kGearDownHeightFt;
  const bool low_descending = in.height_agl_ft < 1000.0 && in.vertical_speed_fpm < -300.0;
  if (approach || low_descending) return true;
  // Up after the liftoff, or in the go-around, once climbing clear of the ground.
  if (in.height_agl_ft > 50.0 && in.vertical_speed_fpm > 300.0) return false;
  return now_down;
}

AircraftPhase PhaseOf(const SystemsInputs& in, bool flown, bool gear_down) {
  const bool any = in.engine_running[0] || in.engine_running[1];
  if (in.on_ground) {
    if (!any) return flown ? AircraftPhase::kShutDown : AircraftPhase::kPowerOn;
    if (flown) return in.ground_speed_kt > 80.0 ? AircraftPhase::kLandingRoll : AircraftPhase::kTaxiIn;
    if (in.max_lever >= 75.0) return AircraftPhase::kTakeoffRoll;
    return in.ground_speed_kt >= 5.0 ? AircraftPhase::kTaxi : AircraftPhase::kEngineStart;
  }
  if (gear_down && in.fmgs_phase >= 4) return AircraftPhase::kApproach;
  if (in.fmgs_phase <= 1 || (in.fmgs_phase == 2 && in.height_agl_ft < 1500.0))
    return AircraftPhase::kClimbOut;
  return AircraftPhase::kEnRoute;
}

}  // namespace

void AircraftSystems::Step(double dt, const SystemsInputs& in) {
  if (!(dt >= 0.0)) return;
  SystemsValues& v = v_;
  const bool any = in.engine_running[0] || in.engine_running[1];
  if (!in.on_ground) flown_ = true;
  if (in.on_ground && !any && v.phase == AircraftPhase::kShutDown) flown_ = true;

  v.gear_percent =
      Toward(v.gear_percent, GearWanted(in, v.gear_percent > 0.0) ? 100.0 : 0.0, kGearTravelPctPerS * dt);
  v.phase = PhaseOf(in, flown_, v.gear_percent > 0.0);

  // Hydraulics: green from engine 1's pump, yellow from engine 2's, blue from its electric pump once an
  // engine runs. Before the engines start all three are unpressurised, as they should be.
  const double psi_step = kPressureRatePsiPerS * dt;
  v.green_psi = Toward(v.green_psi, in.engine_running[0] ? kSystemPsi : 0.0, psi_step);
  v.yellow_psi = Toward(v.yellow_psi, in.engine_running[1] ? kSystemPsi : 0.0, psi_step);
  v.blue_psi = Toward(v.blue_psi, any ? kSystemPsi : 0.0, psi_step);

  if (!stepped_) {
    v.apu.egt_c = in.outside_c;
    v.idg_temp_c[0] = v.idg_temp_c[1] = in.outside_c;
  }
  stepped_ = true;
  StepApu(dt, in);
  StepFlaps(dt, in);

  // Electrics: each AC bus from its own generator, else the APU's, external power, the other engine's.
  bool generator[2];
  for (int i = 0; i < 2; ++i)
    generator[i] = in.generator_on[i] && in.n1[i] >= 18.0 && !in.idg_disconnected[i] && in.engine_running[i];
  const bool apu_generator = v.apu.available() && in.apu_generator_on && in.apu_master;
  // The ground power unit stays at the gate until a generator takes over.
  v.external_power_available = in.on_ground && !generator[0] && !generator[1];
  int feeding[2] = {0, 0}, apu_feeding = 0;
  for (int i = 0; i < 2; ++i) {
    const int other = 1 - i;
    v.ac_source[i] = generator[i]                 ? 1
                     : apu_generator              ? 3
                     : v.external_power_available ? 4
                     : generator[other]           ? 2
                                                  : 0;
    if (v.ac_source[i] == 1) ++feeding[i];
    if (v.ac_source[i] == 2) ++feeding[other];
    if (v.ac_source[i] == 3) ++apu_feeding;
  }
  for (int i = 0; i < 2; ++i) {
    v.generator_load_pct[i] = kBusLoadPct * feeding[i];
    v.ac_load_pct[i] = v.ac_source[i] != 0 ? kBusLoadPct : 0.0;
    const double idg_target = in.engine_running[i] ? 70.0 + 0.2 * in.n1[i] : in.outside_c;
    v.idg_temp_c[i] +=
        (idg_target - v.idg_temp_c[i]) *
        std::min(1.0, dt / (in.engine_running[i] ? kIdgTimeConstant : kIdgCoolingTimeConstant));
  }
  v.apu.load_pct = kBusLoadPct * apu_feeding;

  // Bleed and packs: engine bleed at about 40 psi and 180 degrees, the packs at their normal flow.
  for (int i = 0; i < 2; ++i) {
    v.bleed_psi[i] = in.engine_running[i] ? 30.0 + 0.15 * std::max(0.0, in.n1[i] - 20.0) : 0.0;
    v.bleed_temp_c[i] =
        in.engine_running[i] ? std::min(220.0, 170.0 + 0.5 * std::max(0.0, in.n1[i] - 20.0)) : in.outside_c;
  }
  const bool air = any || (v.apu.available() && in.apu_bleed_on && in.apu_master);
  for (int i = 0; i < 2; ++i) {
    v.pack_flow_pct[i] = air ? 80.0 : 0.0;
    v.pack_bypass_pct[i] = air ? 50.0 : 0.0;
    v.pack_outlet_c[i] = air ? 15.0 : in.outside_c;
    v.pack_compressor_c[i] = air ? 160.0 : in.outside_c;
  }
  v.zone_c = air ? 22.0 : std::max(in.outside_c, 15.0);
  v.zone_duct_c = air ? 18.0 : v.zone_c;

  // Cabin pressure: the cabin climbs with the aircraft to 8000 ft at 39000 ft, at most 500 ft/min, and is
  // at the field's elevation on the ground.
  const double target = in.on_ground
                            ? in.ground_elevation_ft
                            : std::max(in.ground_elevation_ft,
                                       std::min(kMaxCabinAltitudeFt, in.altitude_ft * kMaxCabinAltitudeFt /
                                                                         kCabinScheduleCeilingFt));
  if (v.cabin_altitude_ft == 0.0 && v.phase == AircraftPhase::kPowerOn)
    v.cabin_altitude_ft = in.ground_elevation_ft;
  const double before = v.cabin_altitude_ft;
  v.cabin_altitude_ft = Toward(v.cabin_altitude_ft, target, kCabinRateFpm / 60.0 * dt);
  v.cabin_rate_fpm = dt > 0.0 ? (v.cabin_altitude_ft - before) / dt * 60.0 : 0.0;
  v.cabin_delta_psi =
      std::max(0.0, (IsaPressurePa(v.cabin_altitude_ft) - IsaPressurePa(in.altitude_ft)) * kPsiPerPa);

  v.brake_temp_c = in.outside_c + 10.0;
}

void AircraftSystems::StepApu(double dt, const SystemsInputs& in) {
  ApuValues& a = v_.apu;
  if (in.apu_master) {
    a.flap_pct = Toward(a.flap_pct, 100.0, kApuFlapPctPerS * dt);
    if (a.flap_pct >= 100.0) a.rpm_pct = Toward(a.rpm_pct, 100.0, kApuStartPctPerS * dt);
  } else {
    a.rpm_pct = Toward(a.rpm_pct, 0.0, kApuRunDownPctPerS * dt);
    if (a.rpm_pct <= 0.0) a.flap_pct = Toward(a.flap_pct, 0.0, kApuFlapPctPerS * dt);
  }
  double over = 0.0;  // burning only with the master switch on
  if (in.apu_master && a.rpm_pct >= kApuLightOffPct)
    over = a.rpm_pct <= kApuEgtPeakPct
               ? kApuEgtPeakC * a.rpm_pct / kApuEgtPeakPct
               : kApuEgtPeakC - (kApuEgtPeakC - kApuEgtRunningC) * (a.rpm_pct - kApuEgtPeakPct) /
                                    (100.0 - kApuEgtPeakPct);
  a.egt_c += (in.outside_c + over - a.egt_c) * std::min(1.0, dt / kApuEgtTimeConstant);
}

void AircraftSystems::StepFlaps(double dt, const SystemsInputs& in) {
  const SurfaceConfig& to = kFlapsLever[std::clamp(in.flaps_lever, 0, 5)];
  v_.slats_pct = Toward(v_.slats_pct, to.slats, kSlatsPctPerS * dt);
  v_.flaps_pct = Toward(v_.flaps_pct, to.flaps, kFlapsPctPerS * dt);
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
  // one, that of the climb after a liftoff, so that the top of climb stays where it was as the aircraft lifts
  // off (half that gradient put it twice as far on the ground as once airborne).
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
