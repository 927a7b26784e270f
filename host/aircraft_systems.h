#pragma once
// The rest of the aircraft around the kinematic one, as the modules read it: two engines that follow their
// levers, the fuel they burn from the tanks, and the panel gauges that estimate the top of climb, the top of
// descent and the takeoff speeds. A plain model, not a performance model: it gives values an A320 crew would
// find plausible, so that the modules' predictions and displays can be compared with what the host flies.
//
// Units: altitudes ft, speeds kt, vertical speed ft/min, masses kg, fuel flow kg/h, thrust N, N1 and N2 in
// percent.
namespace host {

// The flight the engines and gauges see, from the kinematic aircraft.
struct FlightConditions {
  double altitude_ft = 0.0;
  double tas_kt = 0.0;
  double mach = 0.0;
  double ground_speed_kt = 0.0;
  double vertical_speed_fpm = 0.0;
  bool on_ground = true;
  double mass_kg = 60000.0;
};

// Lever positions: 0 idle, 25 the climb detent (where the autothrust sets the thrust), 75 FLX/MCT, 100 TOGA.
constexpr double kLeverClimb = 25.0;

// The thrust limits the engine control computes (the ECAM publishes them), as N1 percent: climb, the limit of
// the FLX/MCT detent (flexible or maximum continuous) and take-off. Without them the engines use their own.
struct ThrustLimitsN1 {
  bool valid = false;
  double clb = 0.0, flx_mct = 0.0, toga = 0.0;
};

struct EngineState {
  bool running = false;
  bool autothrust = false;  // in the climb detent in flight: the thrust set by the autothrust
  double target_n1 = 0.0;   // what the engine spools towards
  double n1 = 0.0, n2 = 0.0;
  double fuel_flow_kgh = 0.0;
  double thrust_n = 0.0;
  double egt_c = 0.0;  // follows N1 over the outside air temperature with a few seconds' lag
  double oil_pressure_psi = 0.0, oil_temperature_c = 0.0;
};

class Engines {
 public:
  // One step of dt seconds. running: the engine's master switch; lever 0..100 per engine; the outside air
  // temperature in degrees C.
  void Step(double dt, const bool running[2], const double lever[2], const FlightConditions& c,
            double outside_c = 15.0, const ThrustLimitsN1& limits = {});
  const EngineState& engine(int i) const { return e_[i]; }
  double total_fuel_flow_kgh() const { return e_[0].fuel_flow_kgh + e_[1].fuel_flow_kgh; }

  // The N1 the lever asks for at the thrust limits of its detents (between the detents in proportion).
  static double LeverN1(double lever, double altitude_ft, bool on_ground, const ThrustLimitsN1& limits = {});
  // The engines' own climb limit, N1 percent.
  static double OwnClimbN1(double altitude_ft);
  static double IdleN1(double altitude_ft, bool on_ground);
  // Maximum climb thrust of one engine, N.
  static double ClimbThrust(double altitude_ft);
  // Thrust the aircraft needs for its flight (drag of a clean polar plus the weight's share along a climb),
  // N for both engines; negative in a descent steeper than the glide.
  static double RequiredThrust(const FlightConditions& c);

 private:
  EngineState e_[2];
  bool started_ = false;  // stepped once: the temperatures have left the outside air's
};

// Wing tanks first filled, the centre tank with the rest; the engines burn the centre tank first.
class FuelTanks {
 public:
  static constexpr double kWingCapacityKg = 6200.0;  // each side
  static constexpr double kCentreCapacityKg = 6500.0;
  static constexpr double kOuterCellCapacityKg = 690.0;  // of each wing, burnt last

  void SetTotal(double kg);
  void Set(double left_kg, double right_kg, double centre_kg);
  // Takes each engine's burn from the centre while it holds fuel, else from the engine's own side.
  void Burn(double engine1_kg, double engine2_kg);
  // A wing's fuel in its outer and inner cells.
  static double OuterCell(double wing_kg) {
    return wing_kg < kOuterCellCapacityKg ? wing_kg : kOuterCellCapacityKg;
  }
  static double InnerCell(double wing_kg) { return wing_kg - OuterCell(wing_kg); }
  double left() const { return left_; }
  double right() const { return right_; }
  double centre() const { return centre_; }
  double total() const { return left_ + right_ + centre_; }

 private:
  double left_ = 0.0, right_ = 0.0, centre_ = 0.0;
};

// The values the aircraft's own gauges compute for the flight-management module: the top of climb from a
// plain climb gradient (the current one while the aircraft climbs), the top of descent from a 3-degree
// descent to the destination, and the flap, slat and green-dot speeds from the gross weight.
struct PanelGaugeInputs {
  double cruise_altitude_ft = 0.0;  // 0: no cruise level, nothing to compute
  double destination_elevation_ft = 0.0;
  double altitude_ft = 0.0;
  double vertical_speed_fpm = 0.0;
  double ground_speed_kt = 0.0;
  double gross_weight_kg = 0.0;
};
struct PanelGaugeValues {
  bool valid = false;
  double distance_to_toc_nm = 0.0;  // from the aircraft; 0 at or above the cruise level
  double tod_to_destination_nm = 0.0;
  double f_speed = 0.0, s_speed = 0.0, green_dot = 0.0;  // kt
};
// A plain climb, 2500 ft/min at the speed limit's 250 kt over the ground: 600 ft per NM.
constexpr double kPlainClimbGradientFtPerNm = 2500.0 / (250.0 / 60.0);
constexpr double kDescentPathDeg = 3.0;
PanelGaugeValues ComputePanelGauges(const PanelGaugeInputs& in);

// The aircraft's other systems as its panel gauges play them, plainly: what a crew sees of a normal aircraft,
// derived from the engines, the flight and the flight-management module's phase.
struct SystemsInputs {
  bool engine_running[2] = {false, false};
  double n1[2] = {0.0, 0.0};  // percent
  bool on_ground = true;
  double altitude_ft = 0.0, height_agl_ft = 0.0, ground_elevation_ft = 0.0;
  double ground_speed_kt = 0.0, vertical_speed_fpm = 0.0;
  double max_lever = 0.0;  // the further thrust lever, 0..100
  int fmgs_phase = 0;  // "MCDU_FLT_PHS": 0 preflight, 1 takeoff, 2 climb, 3 cruise, 4 descent, 5 approach,
                       // 6 go-around, 7 done
  double outside_c = 15.0;
  // The overhead panel's pushbuttons, 1 on (the generators' and the bleeds'), and the IDGs, 1 disconnected.
  bool generator_on[2] = {true, true}, idg_disconnected[2] = {false, false};
  // The APU's master switch (it opens the air intake and starts the unit) and its generator and bleed
  // pushbuttons.
  bool apu_master = false, apu_generator_on = true, apu_bleed_on = false;
  int flaps_lever = 0;  // "FLAPS_LVR" 0 to 5: 0, 1, 1+F, 2, 3, FULL
};

// The APU as its page shows it: the air intake flap, the speed and the exhaust gas temperature.
struct ApuValues {
  double flap_pct = 0.0, rpm_pct = 0.0, egt_c = 0.0;
  double load_pct = 0.0;                             // of its generator
  bool available() const { return rpm_pct > 99.0; }  // "AVAIL": the generator and the bleed may be used
};

// The aircraft's phase as its warning computer counts it ("Flightmode"): 1 power on, 2 engine start, 3 taxi,
// 4 takeoff roll, 5 climb-out, 6 en route, 7 approach with the gear down, 8 landing roll, 9 taxi in, 10
// engines shut down after the flight.
enum class AircraftPhase {
  kPowerOn = 1,
  kEngineStart = 2,
  kTaxi = 3,
  kTakeoffRoll = 4,
  kClimbOut = 5,
  kEnRoute = 6,
  kApproach = 7,
  kLandingRoll = 8,
  kTaxiIn = 9,
  kShutDown = 10,
};

struct SystemsValues {
  AircraftPhase phase = AircraftPhase::kPowerOn;
  double gear_percent = 100.0;  // 100 down and locked
  double green_psi = 0.0, blue_psi = 0.0, yellow_psi = 0.0;
  // AC bus sources ("AC1_Conf"): 0 none, 1 its own generator, 2 the other side's, 3 the APU's, 4 external
  // power.
  int ac_source[2] = {0, 0};
  bool external_power_available = false;
  double generator_load_pct[2] = {0.0, 0.0}, ac_load_pct[2] = {0.0, 0.0}, idg_temp_c[2] = {0.0, 0.0};
  double battery_volts = 28.1;
  double bleed_psi[2] = {0.0, 0.0}, bleed_temp_c[2] = {0.0, 0.0};
  double pack_flow_pct[2] = {0.0, 0.0}, pack_bypass_pct[2] = {0.0, 0.0};
  double pack_outlet_c[2] = {0.0, 0.0}, pack_compressor_c[2] = {0.0, 0.0};
  double cabin_altitude_ft = 0.0, cabin_delta_psi = 0.0, cabin_rate_fpm = 0.0;
  double zone_duct_c = 0.0, zone_c = 0.0;
  double brake_temp_c = 0.0;
  ApuValues apu;
  // The slats ("LEADING EDGE FLAPS LEFT PERCENT") and the flaps ("FLAP_PeCT"), percent of their travel.
  double slats_pct = 0.0, flaps_pct = 0.0;
};

// Steps the systems by dt seconds from their last values.
class AircraftSystems {
 public:
  void Step(double dt, const SystemsInputs& in);
  const SystemsValues& values() const { return v_; }

 private:
  SystemsValues v_;
  void StepApu(double dt, const SystemsInputs& in);
  void StepFlaps(double dt, const SystemsInputs& in);

  bool flown_ = false;    // airborne once: the ground phases after it are the landing's
  bool stepped_ = false;  // stepped once: the temperatures have left the outside air's
  double engine_start_s_ = 0.0;
};

// The standard atmosphere: temperature (K) and pressure (Pa) at a pressure altitude, the tropopause held at
// 36089 ft.
double IsaTemperatureK(double altitude_ft);
double IsaPressurePa(double altitude_ft);

}  // namespace host
