#include "host/flight_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/aircraft_systems.h"
#include "host/kinematic_aircraft.h"
#include "host/scenario.h"
#include "platform/os/named_pipe.h"
#include "platform/os/paths.h"

namespace host {

namespace {

constexpr double kMaxStep = 0.05;  // s, the longest step of the kinematic aircraft

void PutDouble(uint8_t* record, int offset, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) record[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

double GetDouble(const uint8_t* bytes, int offset) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[offset + i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The FCU knobs and buttons as the panel's gauges keep them: the knob values, the knob modes (1 pushed, -1
// pulled, back to 0 when the knob is let go) and the buttons, whose L:vars the panel holds at the state it
// shows and flips on each press.
struct Knob {
  const char* value;
  const char* mode;
};
const std::map<std::string, Knob>& Knobs() {
  static const std::map<std::string, Knob> knobs = {
      {"spd", {"TS_AP_SPEED_Select", "TS_AP_SPDmode_set"}},
      {"hdg", {"TS_AP_HDG_Select", "TS_AP_HDGmode_set"}},
      {"alt", {"TS_AP_ALT_Selected", "TS_AP_ALTmode"}},
      {"vs", {"TS_AP_VS_Select2", "TS_AP_VSlevel"}},
      {"mach", {"TS_AP_Mach_Select", nullptr}},
  };
  return knobs;
}
const std::map<std::string, const char*>& Buttons() {
  static const std::map<std::string, const char*> buttons = {
      {"ap1", "TS_AP_AP1"},           {"ap2", "TS_AP_AP2"},         {"fd", "TS_MPL_FD"},
      {"loc", "TS_AP_LOC"},           {"loc2", "TS_AP_LOC2"},       {"exp", "TS_AP_EXP"},
      {"hdgtrk", "TS_AP_HDGTRK_but"}, {"spdmach", "TS_AP_SPDMACH"}, {"altstep", "TS_AP_ALTSTEP"},
  };
  return buttons;
}

// A value the host's aircraft model keeps up to date until someone else sets it (a scenario playing that
// gauge by hand, or a shared-cockpit peer): from then on the other value holds and the model leaves it alone.
class ModelValue {
 public:
  // Returns false once the value has been taken over.
  bool Write(double now_value, double value) {
    if (manual_) return false;
    if (written_ ? now_value != last_ : now_value != 0.0) return (manual_ = true, false);
    last_ = value;
    written_ = true;
    return true;
  }

 private:
  bool manual_ = false, written_ = false;
  double last_ = 0.0;
};

class FlightFixture {
 public:
  explicit FlightFixture(ScenarioPlayer& player) : player_(player) {}

  enum class Roll { FlightDirector, FlyByWire, Fixed };

  ScenarioPlayer& player_;
  KinematicAircraft aircraft;
  bool flying = false;
  Roll roll = Roll::FlightDirector;
  double fixed_bank = 0.0;
  bool fbw = true;
  double fbw_modes = 1.0;   // the record's mode-enable value (offset 24)
  double fbw_active = 0.0;  // the record's interface flag (offset 184): nonzero keeps the autopilots off
  double roll_command = 0.0;
  int ap_engaged = 0;
  // The ILS receiver: following the module's ILS tuning ("MCDU_ILS1"), a fixed frequency, or off.
  enum class Ils { Follow, Fixed, Off };
  Ils ils = Ils::Follow;
  double ils_mhz = 0.0;
  IlsBeams beams;
  bool beams_loaded = false;
  std::string beams_file = "navdata/Cartella/airports.txt";
  std::ofstream log;
  double log_every = 1.0, next_log = 0.0;
  struct Release {
    std::string lvar;
    double at;
  };
  std::vector<Release> releases;

  Engines engines;
  FuelTanks tanks;
  AircraftSystems systems;
  // What each engine burns, kg/h: the ECAM's fuel flow where it publishes one, else the engines' own.
  double fuel_flow_kgh[2] = {0.0, 0.0};
  bool flex_armed_ = false;
  double epr_n1_offset_ = 0.0;  // the engine control's N1 correction for an EPR limit

  void Frame();
  bool LoadBeams(std::string* error);
  void Publish();
  void AdoptOutsideFuel();
  void StepSystems(double dt);
  void PublishSystems();
  void StepPanelSystems(double dt);
  ThrustLimitsN1 PublishedLimits(double dt, const FlightConditions& c, const double lever[2],
                                 double outside_c);
  void PublishPanelSystems();
  void ExchangeFbw(double now);
  void WriteLogLine(double now);

 private:
  // The L:vars the aircraft's other gauges write and the module variables of the engines and the fuel.
  void WriteLVar(const char* name, double value);
  void WriteToken(int32_t token, double value);
  std::map<std::string, ModelValue> lvars_;
  std::map<int32_t, ModelValue> tokens_;
  // What the fuel model last wrote into the world and the fuel token: a different value there is a refuel.
  double tanks_written_[3] = {-1, -1, -1};
  double fuel_token_written_ = -1;
  os::PipeClient pipe_;
  double next_connect_ = 0.0;
  double last_time_ = -1.0;
};

bool FlightFixture::LoadBeams(std::string* error) {
  if (beams_loaded) return true;
  const std::string path = beams_file[0] == '/' ? beams_file : os::SimulatorFolder() + "/" + beams_file;
  if (!beams.Load(path, error)) return false;
  beams_loaded = true;
  return true;
}

void FlightFixture::ExchangeFbw(double now) {
  if (!pipe_.Connected()) {
    if (now < next_connect_) return;
    next_connect_ = now + 1.0;
    if (pipe_.Connect("FBW_DataExchange") != os::PipeStatus::Ok) return;
  }
  const AircraftState& s = aircraft.state();
  uint8_t record[256] = {};
  PutDouble(record, 24, fbw_modes);
  PutDouble(record, 40, s.bank);
  PutDouble(record, 64, s.cas);
  PutDouble(record, 72, s.mach);
  // An altitude of exactly 0 tells the module the record holds no air data.
  PutDouble(record, 80, s.altitude == 0.0 ? 0.01 : s.altitude);
  PutDouble(record, 88, s.vertical_speed / 60.0);  // ft/s
  PutDouble(record, 152, s.heading);
  PutDouble(record, 160, s.cas);
  PutDouble(record, 168, s.tas);
  const int32_t active = static_cast<int32_t>(fbw_active);
  std::memcpy(record + 184, &active, 4);
  uint8_t reply[24];
  if (pipe_.Write(record, sizeof record) != os::PipeStatus::Ok ||
      pipe_.ReadReply(reply, sizeof reply, 5000) != os::PipeStatus::Ok) {
    pipe_.Close();
    roll_command = 0.0;
    return;
  }
  const double command = GetDouble(reply, 8);
  roll_command = std::isfinite(command) ? command : 0.0;
  ap_engaged = reply[16];
}

void FlightFixture::Publish() {
  SimHost& sim = player_.sim();
  const AircraftState& s = aircraft.state();
  sim.PlaceAircraft(s.lat, s.lon, s.altitude, s.heading);
  gauge::PanelStore& panel = sim.panel();
  panel.SetToken(60, aircraft.on_ground() ? 1.0 : 0.0);
  panel.SetToken(614, aircraft.height_agl());
  // The panel's drift gauge: the track is the heading plus the drift.
  double drift = std::fmod(s.track - s.heading + 540.0, 360.0) - 180.0;
  panel.SetLVar("WindDriftVal", drift);
  sim::World& w = sim.world();
  w.SetVariable("PLANE BANK DEGREES", s.bank, "degrees");
  w.SetVariable("HEADING INDICATOR", s.heading * 3.14159265358979323846 / 180.0, "radians");
  w.SetVariable("PLANE HEADING DEGREES MAGNETIC", s.heading, "degrees");
  w.SetVariable("PLANE HEADING DEGREES GYRO", s.heading, "degrees");
  w.SetVariable("GPS GROUND TRUE TRACK", s.track, "degrees");
  w.SetVariable("AIRSPEED INDICATED", s.cas, "knots");
  w.SetVariable("AIRSPEED TRUE", s.tas, "knots");
  w.SetVariable("AIRSPEED MACH", s.mach, "mach");
  w.SetVariable("GROUND VELOCITY", s.ground_speed, "knots");
  // What a GPS receiver reads of the aircraft besides its position.
  panel.SetAircraftVar(589, 0, s.ground_speed, "knots");
  panel.SetAircraftVar(592, 0, s.track, "degrees");
  // The navigation display draws its track from the velocity over the ground (x east, z north).
  const double track_rad = s.track * 3.14159265358979323846 / 180.0;
  w.SetVariable("VELOCITY WORLD X", s.ground_speed * 1852.0 / 3600.0 * std::sin(track_rad),
                "meters per second");
  w.SetVariable("VELOCITY WORLD Z", s.ground_speed * 1852.0 / 3600.0 * std::cos(track_rad),
                "meters per second");
  w.SetVariable("VERTICAL SPEED", s.vertical_speed, "feet per minute");
  // The wind at the aircraft: token 344 the direction it blows from, token 343 its speed.
  panel.SetToken(344, aircraft.wind_from());
  panel.SetToken(343, aircraft.wind_speed());
  w.SetVariable("AMBIENT WIND DIRECTION", aircraft.wind_from(), "degrees");
  w.SetVariable("AMBIENT WIND VELOCITY", aircraft.wind_speed(), "knots");
  w.SetVariable("SIM ON GROUND", aircraft.on_ground() ? 1.0 : 0.0, "bool");
  w.SetVariable("RADIO HEIGHT", aircraft.height_agl(), "feet");
  w.SetVariable("Indicated Altitude", s.altitude, "feet");
  w.SetVariable("GROUND ALTITUDE", aircraft.ground_elevation(), "feet");

  // NAV receiver 1 (the module's receiver block, index 1) and the same values as the world's variables.
  double mhz = ils == Ils::Fixed ? ils_mhz : ils == Ils::Follow ? panel.GetLVar("MCDU_ILS1") : 0.0;
  std::string error;
  const IlsRunway* runway = mhz > 0 && LoadBeams(&error) ? beams.Find(mhz) : nullptr;
  IlsSignal signal;
  if (runway) signal = IlsBeams::Signal(*runway, s.lat, s.lon, s.altitude);
  panel.SetAircraftVar(621, 1, std::round(mhz * 100.0) * 10000.0, "number");
  panel.SetAircraftVar(623, 1, signal.in_range ? 100.0 : 0.0, "number");
  panel.SetAircraftVar(628, 1, signal.in_range ? 1.0 : 0.0, "number");
  panel.SetAircraftVar(638, 1, signal.cdi, "number");
  panel.SetAircraftVar(630, 1, signal.gs_valid ? 1.0 : 0.0, "number");
  panel.SetAircraftVar(639, 1, signal.gsi, "number");
  w.SetVariable("NAV1 ACTIVE FREQUENCY", mhz * 1e6, "hertz");
  w.SetVariable("NAV1 CDI", signal.cdi, "number");
  w.SetVariable("NAV1 GLIDE SLOPE ERROR", signal.gs_error, "degrees");
  w.SetVariable("NAV GS FLAG:1", signal.gs_valid ? 1.0 : 0.0, "bool");
  w.SetVariable("NAV HAS LOCALIZER:1", signal.in_range ? 1.0 : 0.0, "bool");
}

void FlightFixture::WriteLVar(const char* name, double value) {
  gauge::PanelStore& panel = player_.sim().panel();
  if (lvars_[name].Write(panel.GetLVar(name), value)) panel.SetLVar(name, value);
}

void FlightFixture::WriteToken(int32_t token, double value) {
  gauge::PanelStore& panel = player_.sim().panel();
  if (tokens_[token].Write(panel.Token(token), value)) panel.SetToken(token, value);
}

namespace {
constexpr double kKgPerGallon = 3.0455;  // jet fuel at 0.8046 kg/l, the density the ECAM's FOB counts with
constexpr double kKgPerLb = 0.45359237;
constexpr double kDefaultZeroFuelWeightKg = 60000.0;
constexpr double kOilQuantityQt = 17.0;
constexpr double kDefaultTypeIdent = 32;
constexpr int32_t kTokenOutsideAirC = 800, kTokenQnhHpa = 75;
constexpr const char* kTankNames[3] = {"FUEL TANK LEFT MAIN QUANTITY", "FUEL TANK RIGHT MAIN QUANTITY",
                                       "FUEL TANK CENTER QUANTITY"};
}  // namespace

// Fuel put in from outside since the last frame: tanks set in the world (the ECAM's fuel model writes them
// back), or the total set through the fuel token (a refuel, spread over the tanks).
void FlightFixture::AdoptOutsideFuel() {
  SimHost& sim = player_.sim();
  double in_world[3];
  for (int i = 0; i < 3; ++i) in_world[i] = sim.world().GetVariable(kTankNames[i], "gallons") * kKgPerGallon;
  if (in_world[0] != tanks_written_[0] || in_world[1] != tanks_written_[1] ||
      in_world[2] != tanks_written_[2])
    tanks.Set(in_world[0], in_world[1], in_world[2]);
  const double fuel_token = sim.panel().Token(791);
  if (fuel_token != fuel_token_written_) tanks.SetTotal(fuel_token * kKgPerLb);
}

void FlightFixture::StepSystems(double dt) {
  gauge::PanelStore& panel = player_.sim().panel();

  const AircraftState& s = aircraft.state();
  const double zfw_t = panel.GetLVar("TS_ZFW_Calc");
  FlightConditions c;
  c.altitude_ft = s.altitude;
  c.tas_kt = s.tas;
  c.mach = s.mach;
  c.ground_speed_kt = s.ground_speed;
  c.vertical_speed_fpm = s.vertical_speed;
  c.on_ground = aircraft.on_ground();
  c.mass_kg = (zfw_t > 0 && zfw_t <= 150 ? zfw_t * 1000.0 : kDefaultZeroFuelWeightKg) + tanks.total();
  const bool running[2] = {panel.Token(406) != 0.0, panel.Token(445) != 0.0};
  const double lever[2] = {panel.GetLVar("Throttle_ani_fix_L"), panel.GetLVar("Throttle_ani_fix_R")};
  const double outside_c = IsaTemperatureK(s.altitude) - 273.15;
  engines.Step(dt, running, lever, c, outside_c, PublishedLimits(dt, c, lever, outside_c));
  // One fuel flow for the aircraft: the ECAM's fuel model burns the tanks with the flow it shows, so the
  // engines burn that flow too, and every display, the tanks and the fuel used tell one story.
  static constexpr const char* kEcamFlow[2] = {"TURB ENG CORRECTED FF:1", "TURB ENG CORRECTED FF:2"};
  for (int i = 0; i < 2; ++i) {
    const double ecam = panel.Check(kEcamFlow[i]) > 0 ? panel.GetLVar(kEcamFlow[i]) : -1.0;
    fuel_flow_kgh[i] = !running[i]                          ? 0.0
                       : std::isfinite(ecam) && ecam >= 0.0 ? ecam
                                                            : engines.engine(i).fuel_flow_kgh;
  }
  tanks.Burn(fuel_flow_kgh[0] * dt / 3600.0, fuel_flow_kgh[1] * dt / 3600.0);
  StepPanelSystems(dt);
}

// The thrust limits the ECAM publishes, as N1: the N1-rated engines' limits are N1 already; an EPR-rated
// engine's N1 for its EPR limit is found by the engine control's loop, which moves the N1 of every limit by
// the error between the limit in force and the EPR the ECAM reads. Also the flexible take-off armed while a
// flexible temperature above the outside air is set, until the levers leave FLX/MCT in flight.
ThrustLimitsN1 FlightFixture::PublishedLimits(double dt, const FlightConditions& c, const double lever[2],
                                              double outside_c) {
  gauge::PanelStore& panel = player_.sim().panel();
  const double max_lever = std::max(lever[0], lever[1]);
  if (c.on_ground)
    flex_armed_ = panel.GetLVar("FADEC_FLXTEMP") > outside_c;
  else if (max_lever <= kLeverClimb || max_lever >= 100.0)
    flex_armed_ = false;
  WriteLVar("FADEC_FLXENB", flex_armed_ ? 1.0 : 0.0);
  const double clb = panel.GetLVar("FADEC_CLB"), mct = panel.GetLVar("FADEC_MCT"),
               toga = panel.GetLVar("FADEC_TOGA");
  ThrustLimitsN1 limits;
  if (!(clb > 0.0 && toga > 0.0 && std::isfinite(clb) && std::isfinite(toga))) return limits;
  const bool epr_rated = static_cast<int>(panel.GetLVar("TS_TypeIdent")) % 10 == 1;
  if (!epr_rated) {
    limits.valid = true;
    limits.clb = clb;
    limits.flx_mct = mct > 0.0 && std::isfinite(mct) ? mct : clb;
    limits.toga = toga;
    return limits;
  }
  // The limit in force by the lever's detent, and the EPR of the running engines.
  double limit = 0.0;
  const EngineState &e1 = engines.engine(0), &e2 = engines.engine(1);
  if (std::fabs(max_lever - 100.0) < 0.5)
    limit = toga;
  else if (std::fabs(max_lever - 75.0) < 0.5)
    limit = mct;
  else if (std::fabs(max_lever - kLeverClimb) < 0.5 && (e1.autothrust || e2.autothrust) &&
           std::fabs(e1.target_n1 - e1.n1) < 1.0 && c.vertical_speed_fpm > 300.0)
    limit = clb;
  double epr = 0.0;
  int n = 0;
  for (int i = 0; i < 2; ++i) {
    if (!engines.engine(i).running) continue;
    epr += panel.GetLVar(i == 0 ? "TURB ENG1 EPR" : "TURB ENG2 EPR");
    ++n;
  }
  constexpr double kN1PerEprSecond = 40.0;
  if (limit > 0.0 && n > 0 && std::isfinite(epr))
    epr_n1_offset_ = std::clamp(epr_n1_offset_ + kN1PerEprSecond * (limit - epr / n) * dt, -30.0, 30.0);
  const double own = Engines::OwnClimbN1(c.altitude_ft) + epr_n1_offset_;
  limits.valid = true;
  limits.clb = own;
  limits.flx_mct = own + 2.0;
  limits.toga = own + 4.0;
  return limits;
}

// The pushbuttons of the overhead panel in their normal positions (a scenario that sets one holds it: a
// generator switched off, a pump off) and the systems they feed.
void FlightFixture::StepPanelSystems(double dt) {
  gauge::PanelStore& panel = player_.sim().panel();
  for (const char* on :
       {"TS_OVH_ELECGENL", "TS_OVH_ELECGENR", "TS_OVH_ELECBAT1", "TS_OVH_ELECBAT2", "TS_OVH_HYDL",
        "TS_OVH_HYDR", "TS_OVH_HYDELEC1", "TS_OVH_HYDPTU", "TS_OVH_PNEUBLEEDL", "TS_OVH_PNEUBLEEDR",
        "TS_OVH_PNEUPACKL", "TS_OVH_PNEUPACKR", "TS_OVH_HOTAIR", "TS_OVH_FUELPCL", "TS_OVH_FUELPCR",
        "TS_OVH_FUELMODE", "TS_OVH_ELECGENAPU"})
    WriteLVar(on, 1.0);
  const AircraftState& s = aircraft.state();
  SystemsInputs in;
  for (int i = 0; i < 2; ++i) {
    in.engine_running[i] = engines.engine(i).running;
    in.n1[i] = engines.engine(i).n1;
  }
  in.generator_on[0] = panel.GetLVar("TS_OVH_ELECGENL") != 0.0;
  in.generator_on[1] = panel.GetLVar("TS_OVH_ELECGENR") != 0.0;
  in.idg_disconnected[0] = panel.GetLVar("TS_OVH_IDG1") != 0.0;
  in.idg_disconnected[1] = panel.GetLVar("TS_OVH_IDG2") != 0.0;
  in.apu_master = panel.GetLVar("TS_OVH_APU_MASTER") != 0.0;
  in.apu_generator_on = panel.GetLVar("TS_OVH_ELECGENAPU") != 0.0;
  in.apu_bleed_on = panel.GetLVar("TS_OVH_PNEUBLEEDAPU") == 1.0;
  const double flaps = panel.GetLVar("FLAPS_LVR");
  in.flaps_lever = std::isfinite(flaps) ? static_cast<int>(std::clamp(flaps, 0.0, 5.0)) : 0;
  in.on_ground = aircraft.on_ground();
  in.altitude_ft = s.altitude;
  in.height_agl_ft = aircraft.height_agl();
  in.ground_elevation_ft = aircraft.ground_elevation();
  in.ground_speed_kt = s.ground_speed;
  in.vertical_speed_fpm = s.vertical_speed;
  in.max_lever = std::max(panel.GetLVar("Throttle_ani_fix_L"), panel.GetLVar("Throttle_ani_fix_R"));
  const double phase = panel.GetLVar("MCDU_FLT_PHS");
  in.fmgs_phase = std::isfinite(phase) ? static_cast<int>(std::clamp(phase, 0.0, 7.0)) : 0;
  in.outside_c = IsaTemperatureK(s.altitude) - 273.15;
  systems.Step(dt, in);
}

void FlightFixture::PublishPanelSystems() {
  sim::World& w = player_.sim().world();
  gauge::PanelStore& panel = player_.sim().panel();
  const SystemsValues& v = systems.values();
  WriteLVar("Flightmode", static_cast<double>(v.phase));
  for (const char* gear : {"GEAR LEFT POSITION", "GEAR RIGHT POSITION", "GEAR CENTER POSITION"})
    w.SetVariable(gear, v.gear_percent, "percent");
  w.SetVariable("GEAR HANDLE POSITION", v.gear_percent > 0.0 ? 1.0 : 0.0, "bool");
  w.SetVariable("ANTISKID BRAKES ACTIVE", 1.0, "bool");
  WriteLVar("Green_Pressure", v.green_psi);
  WriteLVar("Blue_Pressure", v.blue_psi);
  WriteLVar("Yellow_Pressure", v.yellow_psi);
  static constexpr const char* kSide[2] = {"1", "2"};
  static constexpr const char* kLr[2] = {"L", "R"};
  for (int i = 0; i < 2; ++i) {
    const std::string n = kSide[i], lr = kLr[i];
    WriteLVar(("AC" + n + "_Conf").c_str(), v.ac_source[i]);
    WriteLVar(("AC" + n + "_Load").c_str(), v.ac_load_pct[i]);
    WriteLVar(("Gen" + n + "_Load").c_str(), v.generator_load_pct[i]);
    WriteLVar(("IDG" + n + "_Temp_current").c_str(), v.idg_temp_c[i]);
    WriteLVar(("Battery" + n + "_custom_voltage").c_str(), v.battery_volts);
    WriteLVar(("Bleed" + std::string(i == 0 ? "l" : "r") + "_Pressure").c_str(), v.bleed_psi[i]);
    WriteLVar(("Bleedair" + lr + "_Temp").c_str(), v.bleed_temp_c[i]);
    WriteLVar(("Eng" + n + "_HP_Valve").c_str(),
              engines.engine(i).running && engines.engine(i).n1 < 60.0 ? 1.0 : 0.0);
    WriteLVar(("Packflow" + lr).c_str(), v.pack_flow_pct[i]);
    WriteLVar(("Packouttempvalve" + lr).c_str(), v.pack_bypass_pct[i]);
    WriteLVar(("Packfinal" + lr + "_Temp").c_str(), v.pack_outlet_c[i]);
    WriteLVar(("Packturbout" + lr + "_Temp").c_str(), v.pack_compressor_c[i]);
    WriteLVar(("TS_PDS_Eng" + n + "Master").c_str(), engines.engine(i).running ? 1.0 : 0.0);
  }
  WriteLVar("EXT_Avail", v.external_power_available ? 1.0 : 0.0);
  WriteLVar("APU_DOOR_ANIM", v.apu.flap_pct);
  WriteLVar("APU_PCT_RPM", v.apu.rpm_pct);
  WriteLVar("APU_EGT", v.apu.egt_c);
  WriteLVar("APU_Load", v.apu.load_pct);
  // The memos "APU AVAIL" and "APU BLEED".
  const bool apu_on = v.apu.available() && panel.GetLVar("TS_OVH_APU_MASTER") != 0.0;
  WriteLVar("MEMO_20", apu_on ? 1.0 : 0.0);
  WriteLVar("MEMO_21", apu_on && panel.GetLVar("TS_OVH_PNEUBLEEDAPU") == 1.0 ? 1.0 : 0.0);
  WriteLVar("FLAP_PeCT", v.flaps_pct);
  w.SetVariable("LEADING EDGE FLAPS LEFT PERCENT", v.slats_pct, "percent");
  w.SetVariable("LEADING EDGE FLAPS RIGHT PERCENT", v.slats_pct, "percent");
  w.SetVariable("TRAILING EDGE FLAPS LEFT PERCENT", v.flaps_pct, "percent");
  w.SetVariable("TRAILING EDGE FLAPS RIGHT PERCENT", v.flaps_pct, "percent");
  WriteLVar("Cab_altitude", v.cabin_altitude_ft);
  WriteLVar("Cab_pressdiff", v.cabin_delta_psi);
  WriteLVar("Cab_climrate", v.cabin_rate_fpm);
  for (const char* zone : {"ZONETEMP1", "ZONETEMP2", "ZONETEMP3"}) WriteLVar(zone, v.zone_c);
  for (const char* knob : {"TS_OVH_ZONETEMP1_disp", "TS_OVH_ZONETEMP2_disp", "TS_OVH_ZONETEMP3_disp"})
    WriteLVar(knob, 22.0);
  for (const char* duct : {"Zoneducttemp1", "Zoneducttemp2", "Zoneducttemp3"}) WriteLVar(duct, v.zone_duct_c);
  WriteLVar("Autobrake_position", 1.0);  // off
  for (const char* wheel : {"Left1_wheel_temp", "Left2_wheel_temp", "Right3_wheel_temp", "Right4_wheel_temp"})
    WriteLVar(wheel, v.brake_temp_c);
  // The flight controls at rest (the fly-by-wire program, where it runs, moves them).
  for (const char* surface : {"FBWAlieron_L", "FBWAlieron_R", "FBWELEV_L", "FBWELEV_R", "FBWRUD_EXTANIM"})
    WriteLVar(surface, 50.0);
  WriteLVar("Fuel_temperature", std::max(-40.0, w.GetVariable("AMBIENT TEMPERATURE", "celsius") + 10.0));
}

void FlightFixture::PublishSystems() {
  SimHost& sim = player_.sim();
  gauge::PanelStore& panel = sim.panel();
  sim::World& w = sim.world();
  const AircraftState& s = aircraft.state();
  static constexpr const char* kN1[2] = {"0TURB ENG CORRECTED N1:1", "0TURB ENG CORRECTED N1:2"};
  static constexpr int32_t kN1Token[2] = {626, 645};
  static constexpr const char* kEgt[2] = {"GENERAL ENG EXHAUST GAS TEMPERATURE:1",
                                          "GENERAL ENG EXHAUST GAS TEMPERATURE:2"};
  // The levers as the engine control reads them (the lever marks: 60 at the climb detent and beyond, the
  // limit in force), and the autothrust: engaged in the climb detent in flight, its target N1 and its demand
  // as a share of the way from idle to the climb limit.
  bool athr = false;
  for (int i = 0; i < 2; ++i) {
    const char* lever_name = i == 0 ? "Throttle_ani_fix_L" : "Throttle_ani_fix_R";
    WriteLVar(i == 0 ? "FADEC_L" : "FADEC_R",
              std::min(100.0, panel.GetLVar(lever_name) * 60.0 / kLeverClimb));
    const EngineState& e = engines.engine(i);
    athr = athr || e.autothrust;
    const double idle = Engines::IdleN1(s.altitude, aircraft.on_ground());
    const double clb =
        panel.GetLVar("FADEC_CLB") > idle ? panel.GetLVar("FADEC_CLB") : Engines::OwnClimbN1(s.altitude);
    WriteLVar(i == 0 ? "AP_FADECLSpdDif" : "AP_FADECRSpdDif", e.autothrust ? e.target_n1 : 0.0);
    WriteLVar(i == 0 ? "AP_LpidOut2" : "AP_RpidOut2",
              e.autothrust ? std::clamp(100.0 * (e.target_n1 - idle) / (clb - idle), 0.0, 100.0) : 0.0);
  }
  WriteLVar("TS_AP_ATHR", athr ? 1.0 : 0.0);
  // The aircraft's type, whose engine tables the ECAM reads: an A320 with CFM engines unless a scenario says.
  WriteLVar("TS_TypeIdent", kDefaultTypeIdent);
  for (int i = 0; i < 2; ++i) {
    const EngineState& e = engines.engine(i);
    const std::string n = ":" + std::to_string(i + 1);
    WriteLVar(kN1[i], e.n1);
    // The ECAM's engine model computes the EGT of its IAE engines itself; for the others it reads ours.
    WriteLVar(kEgt[i], e.egt_c);
    WriteToken(kN1Token[i], e.n1);
    w.SetVariable("GENERAL ENG COMBUSTION" + n, e.running ? 1.0 : 0.0, "bool");
    w.SetVariable("TURB ENG CORRECTED N1" + n, e.n1, "percent");
    w.SetVariable("TURB ENG CORRECTED N2" + n, e.n2, "percent");
    w.SetVariable("ENG FUEL FLOW PPH" + n, fuel_flow_kgh[i], "kilograms per hour");
    w.SetVariable("TURB ENG JET THRUST" + n, e.thrust_n / 4.4482216, "pounds");
    // The simulator gives this engine's oil pressure at seven times the gauge's psi (the ECAM divides by 7).
    w.SetVariable("GENERAL ENG OIL PRESSURE" + n, 7.0 * e.oil_pressure_psi, "psi");
    w.SetVariable("GENERAL ENG OIL TEMPERATURE" + n, e.oil_temperature_c, "celsius");
    WriteLVar(i == 0 ? "EngL_Oil_qty" : "EngR_Oil_qty", kOilQuantityQt);
  }
  const double kg[3] = {tanks.left(), tanks.right(), tanks.centre()};
  const double capacity[3] = {FuelTanks::kWingCapacityKg, FuelTanks::kWingCapacityKg,
                              FuelTanks::kCentreCapacityKg};
  static constexpr const char* kLevels[3] = {"FUEL TANK LEFT MAIN LEVEL", "FUEL TANK RIGHT MAIN LEVEL",
                                             "FUEL TANK CENTER LEVEL"};
  w.SetVariable("FUEL WEIGHT PER GALLON", kKgPerGallon, "kilograms");
  for (int i = 0; i < 3; ++i) {
    w.SetVariable(kTankNames[i], kg[i] / kKgPerGallon, "gallons");
    tanks_written_[i] = w.GetVariable(kTankNames[i], "gallons") * kKgPerGallon;
    w.SetVariable(kLevels[i], 100.0 * kg[i] / capacity[i], "percent");
  }
  w.SetVariable("FUEL TOTAL QUANTITY WEIGHT", tanks.total(), "kilograms");
  // The fuel pumps the overhead panel leaves on: both main pumps of each wing, the centre tank's in auto.
  for (const char* pump : {"TS_OVH_FUELPL1", "TS_OVH_FUELPL2", "TS_OVH_FUELPR1", "TS_OVH_FUELPR2",
                           "Fuel_CenterL", "Fuel_CenterR"})
    WriteLVar(pump, 1.0);
  // The fuel gauges' cells, kg.
  WriteLVar("Fuel_leftouter_qty", FuelTanks::OuterCell(tanks.left()));
  WriteLVar("Fuel_leftinner_qty", FuelTanks::InnerCell(tanks.left()));
  WriteLVar("Fuel_rightinner_qty", FuelTanks::InnerCell(tanks.right()));
  WriteLVar("Fuel_rightouter_qty", FuelTanks::OuterCell(tanks.right()));
  fuel_token_written_ = tanks.total() / kKgPerLb;
  panel.SetToken(791, fuel_token_written_);
  const double zfw_t = panel.GetLVar("TS_ZFW_Calc");
  const double gross =
      (zfw_t > 0 && zfw_t <= 150 ? zfw_t * 1000.0 : kDefaultZeroFuelWeightKg) + tanks.total();
  w.SetVariable("TOTAL WEIGHT", gross, "kilograms");

  // The air around the aircraft: the standard atmosphere.
  const double sat_k = IsaTemperatureK(s.altitude);
  w.SetVariable("AMBIENT PRESSURE", IsaPressurePa(s.altitude), "pascals");
  w.SetVariable("SEA LEVEL PRESSURE", IsaPressurePa(0.0), "pascals");
  w.SetVariable("AMBIENT TEMPERATURE", sat_k, "kelvin");
  w.SetVariable("TOTAL AIR TEMPERATURE", sat_k * (1.0 + 0.2 * s.mach * s.mach), "kelvin");
  // The same air as the panel's gauges give it: the outside air temperature (degrees C), the QNH (hPa) and
  // the air data units' temperatures available.
  WriteToken(kTokenOutsideAirC, sat_k - 273.15);
  WriteToken(kTokenQnhHpa, IsaPressurePa(0.0) / 100.0);
  WriteLVar("IRS_TEMP_AVAIL", 1.0);

  PublishPanelSystems();

  PanelGaugeInputs in;
  in.cruise_altitude_ft = panel.GetLVar("MCDU_Cruisealt");
  in.destination_elevation_ft = panel.GetLVar("TS_AP_MCDU_RWYALT");
  in.altitude_ft = s.altitude;
  in.vertical_speed_fpm = s.vertical_speed;
  in.ground_speed_kt = s.ground_speed;
  in.gross_weight_kg = gross;
  const PanelGaugeValues g = ComputePanelGauges(in);
  if (!g.valid) return;
  WriteLVar("TS_AP_DIST2TOC", g.distance_to_toc_nm);
  WriteLVar("MCDU_TOD2DEST_DIST", g.tod_to_destination_nm);
  WriteLVar("MCDU_TO_F", g.f_speed);
  WriteLVar("MCDU_TO_S", g.s_speed);
  WriteLVar("MCDU_TO_0", g.green_dot);
}

void FlightFixture::WriteLogLine(double now) {
  if (!log.is_open() || now + 1e-9 < next_log) return;
  next_log = now + log_every;
  const AircraftState& s = aircraft.state();
  gauge::PanelStore& panel = player_.sim().panel();
  sim::World& w = player_.sim().world();
  // What each display reads of the fuel: the flight-management module the fuel token, the ECAM the world's
  // centre tank and the wing cells, and the fuel flows of the world and of the ECAM.
  const double wing_cells_kg = panel.GetLVar("Fuel_leftouter_qty") + panel.GetLVar("Fuel_leftinner_qty") +
                               panel.GetLVar("Fuel_rightinner_qty") + panel.GetLVar("Fuel_rightouter_qty");
  char line[768];
  std::snprintf(
      line, sizeof line,
      "%.3f,%.7f,%.7f,%.1f,%.3f,%.3f,%.3f,%.1f,%.1f,%.1f,%.3f,%.3f,%.5f,%.2f,%.2f,%d,%.1f,%.1f,%.3f,%.1f,"
      "%.0f,%.0f,%.1f,%.1f,%.0f\n",
      now, s.lat, s.lon, s.altitude, s.heading, s.track, s.bank, s.cas, s.ground_speed, s.vertical_speed,
      panel.GetLVar("FDComBankReq"), roll_command, panel.GetLVar("MCDU_CrossTrackError"),
      w.GetVariable("NAV1 CDI", "number"), w.GetVariable("NAV1 GLIDE SLOPE ERROR", "degrees"), ap_engaged,
      tanks.total(), panel.Token(791) * kKgPerLb, w.GetVariable(kTankNames[2], "gallons"), wing_cells_kg,
      panel.GetLVar("TURB ENG CORRECTED FF:1"), panel.GetLVar("TURB ENG CORRECTED FF:2"),
      w.GetVariable("ENG FUEL FLOW PPH:1", "kilograms per hour"),
      w.GetVariable("ENG FUEL FLOW PPH:2", "kilograms per hour"), panel.GetLVar("LowECAM_Page"));
  log << line;
  log.flush();
}

void FlightFixture::Frame() {
  SimHost& sim = player_.sim();
  const double now = sim.SimTime();
  for (size_t i = 0; i < releases.size();) {
    if (now + 1e-9 >= releases[i].at) {
      sim.panel().SetLVar(releases[i].lvar, 0.0);
      releases.erase(releases.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  const double dt = last_time_ < 0 ? 0.0 : now - last_time_;
  last_time_ = now;
  if (!flying) return;
  if (fbw) ExchangeFbw(now);
  AdoptOutsideFuel();
  if (dt > 0) {
    // Steps of at most 50 ms whatever the simulation rate, so that every rate flies the same track.
    const int steps = std::max(1, static_cast<int>(std::ceil(dt / kMaxStep - 1e-9)));
    for (int i = 0; i < steps; ++i) {
      if (roll == Roll::FlyByWire)
        aircraft.Step(dt / steps, KinematicAircraft::RollInput::RollRate, roll_command);
      else
        aircraft.Step(dt / steps, KinematicAircraft::RollInput::BankTarget,
                      roll == Roll::Fixed ? fixed_bank : sim.panel().GetLVar("FDComBankReq"));
    }
    StepSystems(dt);
  }
  Publish();
  PublishSystems();
  WriteLogLine(now);
}

}  // namespace

void AddFlightCommands(ScenarioPlayer& player) {
  auto f = std::make_shared<FlightFixture>(player);
  player.sim().AddFrameHook([f] { f->Frame(); });
  // A scenario that moves the aircraft moves the one the fixture flies, or the next frame would put it back.
  player.sim().AddMoveHook([f](double lat, double lon, double alt, double hdg) {
    if (f->flying) f->aircraft.Place(lat, lon, alt, hdg);
  });

  player.AddCommand("fly", [&player, f](const std::vector<std::string>& args, std::string* e) {
    std::vector<std::string> a;
    std::map<std::string, std::string> opt;
    SplitOptions(args, &a, &opt);
    double v[4];
    if (a.size() == 5 && a[0] == "start") {
      for (int i = 0; i < 4; ++i)
        if (!ParseDouble(a[1 + i], &v[i])) return (*e = "bad number " + a[1 + i], false);
      if (std::fabs(v[0]) > 90 || std::fabs(v[1]) > 180) return (*e = "LAT and LON out of range", false);
      double cas = 250, ground = 0;
      if (opt.count("cas") && (!ParseDouble(opt["cas"], &cas) || cas < 0 || cas > 600))
        return (*e = "cas is 0 to 600 kt", false);
      if (opt.count("ground") && !ParseDouble(opt["ground"], &ground))
        return (*e = "bad ground elevation", false);
      f->aircraft.SetGroundElevation(ground);
      f->aircraft.SetSpeed(cas);
      f->aircraft.SetRate(0, false, 0);
      f->aircraft.Place(v[0], v[1], std::max(v[2], ground), v[3]);
      f->flying = true;
      f->Publish();
      return true;
    }
    if (a.size() == 1 && a[0] == "stop") {
      f->flying = false;
      return true;
    }
    if (a.size() == 2 && a[0] == "speed" && ParseDouble(a[1], &v[0]) && v[0] >= 0 && v[0] <= 600) {
      f->aircraft.SetSpeed(v[0]);
      return true;
    }
    if (a.size() == 3 && a[0] == "wind" && ParseDouble(a[1], &v[0]) && ParseDouble(a[2], &v[1]) &&
        v[1] >= 0 && v[1] <= 250) {
      f->aircraft.SetWind(v[0], v[1]);
      return true;
    }
    if (a.size() == 2 && a[0] == "rate" && ParseDouble(a[1], &v[0]) && std::fabs(v[0]) <= 20000) {
      double to = 0;
      if (opt.count("to") && !ParseDouble(opt["to"], &to)) return (*e = "bad altitude in to=", false);
      f->aircraft.SetRate(v[0], opt.count("to") != 0, to);
      return true;
    }
    if (a.size() >= 2 && a[0] == "roll") {
      if (a[1] == "fd" && a.size() == 2)
        f->roll = FlightFixture::Roll::FlightDirector;
      else if (a[1] == "fbw" && a.size() == 2)
        f->roll = FlightFixture::Roll::FlyByWire;
      else if (a[1] == "fixed" && a.size() == 3 && ParseDouble(a[2], &v[0]) && std::fabs(v[0]) <= 60) {
        f->roll = FlightFixture::Roll::Fixed;
        f->fixed_bank = v[0];
      } else {
        return (*e = "usage: fly roll fd|fbw|fixed BANK_DEG", false);
      }
      return true;
    }
    if (a.size() == 1 && a[0] == "fbw") {
      if (opt.count("on")) f->fbw = opt["on"] != "0";
      if (opt.count("modes") && !ParseDouble(opt["modes"], &f->fbw_modes)) return (*e = "bad modes=", false);
      if (opt.count("active") && !ParseDouble(opt["active"], &f->fbw_active))
        return (*e = "bad active=", false);
      return true;
    }
    if (a.size() == 2 && a[0] == "log") {
      f->log.close();
      if (a[1] == "off") return true;
      if (os::SafeBaseName(a[1]) != a[1] || a[1].empty())
        return (*e = "FILE must be a plain file name", false);
      if (opt.count("every") && (!ParseDouble(opt["every"], &f->log_every) || f->log_every < 0.01))
        return (*e = "every= is at least 0.01 s", false);
      os::MakeFolders(player.options().out_folder);
      const std::string path = ResolveIn(player.options().out_folder, a[1]);
      f->log.open(path, std::ios::trunc);
      if (!f->log) return (*e = "cannot write " + path, false);
      f->log << "time_s,lat,lon,alt_ft,heading,track,bank,cas_kt,gs_kt,vs_fpm,fd_bank_req,roll_cmd,xtk_nm,"
                "loc_cdi,gs_err_deg,ap,fuel_kg,fuel_token_kg,centre_tank_gal,wing_cells_kg,ecam_ff1_kgh,ecam_"
                "ff2_kgh,"
                "ff1_kgh,ff2_kgh,lower_ecam_page\n";
      f->next_log = 0.0;
      return true;
    }
    return (*e = "usage: fly start LAT LON ALT_FT HDG [cas=KT] [ground=FT] | fly stop | fly speed KT | fly "
                 "wind FROM_DEG KT | fly rate FPM [to=FT] | fly roll fd|fbw|fixed BANK | fly fbw [on=0|1] "
                 "[modes=N] [active=N] | fly log FILE|off [every=S]",
            false);
  });

  player.AddCommand("ils", [f](const std::vector<std::string>& a, std::string* e) {
    double mhz;
    if (a.size() == 2 && a[0] == "tune" && ParseDouble(a[1], &mhz) && mhz >= 108 && mhz < 118) {
      if (!f->LoadBeams(e)) return false;
      if (!f->beams.Find(mhz)) return (*e = "no ILS on " + a[1] + " MHz in " + f->beams_file, false);
      f->ils = FlightFixture::Ils::Fixed;
      f->ils_mhz = mhz;
      return true;
    }
    if (a.size() == 1 && a[0] == "follow") {
      f->ils = FlightFixture::Ils::Follow;
      return true;
    }
    if (a.size() == 1 && a[0] == "off") {
      f->ils = FlightFixture::Ils::Off;
      return true;
    }
    if (a.size() == 2 && a[0] == "data") {
      f->beams_file = a[1];
      f->beams_loaded = false;
      f->beams = IlsBeams();
      return f->LoadBeams(e);
    }
    return (*e = "usage: ils tune MHZ | ils follow | ils off | ils data AIRPORTS_FILE", false);
  });

  player.AddCommand("fcu", [&player, f](const std::vector<std::string>& args, std::string* e) {
    std::vector<std::string> a;
    std::map<std::string, std::string> opt;
    SplitOptions(args, &a, &opt);
    gauge::PanelStore& panel = player.sim().panel();
    double v;
    if (a.size() == 2 && Knobs().count(a[0]) && ParseDouble(a[1], &v)) {
      panel.SetLVar(Knobs().at(a[0]).value, v);
      return true;
    }
    if (a.size() == 2 && (a[0] == "push" || a[0] == "pull") && Knobs().count(a[1]) && Knobs().at(a[1]).mode) {
      double hold = 1.0;
      if (opt.count("for") && (!ParseDouble(opt["for"], &hold) || hold < 0 || hold > 3600))
        return (*e = "for= is 0 to 3600 s", false);
      const char* mode = Knobs().at(a[1]).mode;
      panel.SetLVar(mode, a[0] == "push" ? 1.0 : -1.0);
      // The FCU's heading window: dashes once the lateral guidance is managed (pushed), the selected heading
      // once it is pulled; the ND shows the selected heading index and the track line only with the latter.
      if (a[1] == "hdg") panel.SetLVar("TS_AP_HDGmode_setDisp", a[0] == "push" ? 1.0 : -1.0);
      if (hold > 0) f->releases.push_back({mode, player.sim().SimTime() + hold});
      return true;
    }
    if (a.size() == 2 && a[0] == "press" && Buttons().count(a[1])) {
      const char* name = Buttons().at(a[1]);
      panel.SetLVar(name, panel.GetLVar(name) != 0.0 ? 0.0 : 1.0);
      return true;
    }
    if (a.size() == 3 && a[0] == "set" && Buttons().count(a[1]) && ParseDouble(a[2], &v)) {
      panel.SetLVar(Buttons().at(a[1]), v);
      return true;
    }
    return (*e = "usage: fcu spd|hdg|alt|vs|mach VALUE | fcu push|pull spd|hdg|alt|vs [for=S] | fcu press "
                 "ap1|ap2|fd|loc|loc2|exp|hdgtrk|spdmach|altstep | fcu set BUTTON VALUE",
            false);
  });

  player.AddCommand("levers", [&player](const std::vector<std::string>& a, std::string* e) {
    double l, r;
    if (a.size() != 2 || !ParseDouble(a[0], &l) || !ParseDouble(a[1], &r) || l < 0 || l > 100 || r < 0 ||
        r > 100)
      return (*e = "usage: levers LEFT RIGHT (0 to 100)", false);
    player.sim().panel().SetLVar("Throttle_ani_fix_L", l);
    player.sim().panel().SetLVar("Throttle_ani_fix_R", r);
    return true;
  });

  // A condition that must hold on every frame of the next SECONDS of flight; the check reports the worst
  // value.
  player.AddCommand("during", [&player](const std::vector<std::string>& a, std::string* e) {
    double seconds, limit;
    const bool abs_value = a.size() >= 2 && a[1] == "abslvar";
    const bool is_lvar = a.size() >= 2 && (a[1] == "lvar" || abs_value);
    const bool is_simvar = a.size() == 6 && a[1] == "simvar";
    bool op_ok = false;
    if (!(a.size() == 5 && is_lvar) && !is_simvar)
      return (
          *e = "usage: during SECONDS lvar|abslvar NAME OP VALUE | during SECONDS simvar NAME OP VALUE UNITS",
          false);
    if (!ParseDouble(a[0], &seconds) || seconds < 0 || seconds > 7 * 86400 || !ParseDouble(a[4], &limit) ||
        !Compare(0, a[3], 0, &op_ok))
      return (
          *e = "usage: during SECONDS lvar|abslvar NAME OP VALUE | during SECONDS simvar NAME OP VALUE UNITS",
          false);
    auto read = [&] {
      const double x =
          is_simvar ? player.sim().world().GetVariable(a[2], a[5]) : player.sim().panel().GetLVar(a[2]);
      return abs_value ? std::fabs(x) : x;
    };
    bool all = true;
    double worst = read();
    double worst_at = 0;
    for (double t = 0; t < seconds - 1e-9; t += 0.05) {
      player.sim().Run(std::min(0.05, seconds - t));
      const double x = read();
      bool ok = false;
      Compare(x, a[3], limit, &ok);
      if (!ok && all) {
        worst = x;
        worst_at = t;
      }
      if (!ok) {
        all = false;
        if (std::fabs(x - limit) > std::fabs(worst - limit)) {
          worst = x;
          worst_at = t;
        }
      } else if (all && std::fabs(x - limit) < std::fabs(worst - limit)) {
        worst = x;  // the closest approach to the limit while it holds
      }
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, " for %.1f s (%s %.6g%s)", seconds, all ? "closest" : "worst", worst,
                  all ? "" : (" at +" + std::to_string(static_cast<int>(worst_at)) + " s").c_str());
    player.Check(all, std::string(abs_value   ? "|L:"
                                  : is_simvar ? ""
                                              : "L:") +
                          a[2] + (abs_value ? "|" : "") + " " + a[3] + " " + a[4] + buf);
    return true;
  });
}

}  // namespace host
