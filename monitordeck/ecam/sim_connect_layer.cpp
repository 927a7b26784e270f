/*
 * Connects the module to the simulator: it declares the data and events it wants, then turns each
 * message into shared values, L:vars and writes back to the aircraft. The opening message sets up
 * the definitions, the sim start event requests a data record per frame, and each record drives
 * the ground roll and fuel models. A pending resync makes the next frame take speed and tank
 * contents from the simulator instead of integrating them. Models and L:var writes wait until the
 * worker has registered the records. The resync flag and the airspeed trend are plain variables,
 * so messages must be handled on one thread.
 */
#include "monitordeck/ecam/sim_connect_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "monitordeck/ecam/module_services.h"
#include "monitordeck/ecam/shared_state.h"

namespace monitordeck {

sim::Handle g_simConnect = nullptr;

namespace {

// Written and read on the simulator's thread only.
bool g_resync = false;
double g_iasTrend = 0.0;

// The acquire load pairs with the release store at the end of the registration.
bool Registered() { return GetSharedState().RegistrationDone.load(std::memory_order_acquire) != 0; }

// Axis and brake values: the event's signed value scaled to 0..100 (integer division, as the panel expects).
double AxisPercent(int32_t v) { return static_cast<double>((static_cast<int64_t>(v) + 16383) / 327); }

void Remember(sim::HResult r) { g_lastResult.store(r); }

void OnOpen() {
  sim::Handle h = g_simConnect;
  Remember(sim::SubscribeToSystemEvent(h, kEventSimStart, "SimStart"));
  Remember(sim::SubscribeToSystemEvent(h, kEventSimStopOrPause, "SimStop"));
  // Stop and pause share one event id, since both only ask for a resync.
  Remember(sim::SubscribeToSystemEvent(h, kEventSimStopOrPause, "Pause"));
  // The order of these calls fixes the layout of the record: value i of a frame belongs to entry i
  // of the table.
  for (const AircraftDatum& d : kAircraftDataDefinition)
    Remember(sim::AddToDataDefinition(h, kDefinitionAircraftData, d.variable, d.units));
  Remember(sim::AddToDataDefinition(h, kDefinitionAccelerationBodyZ, "ACCELERATION BODY Z",
                                    "Feet per second squared"));
  Remember(sim::AddToDataDefinition(h, kDefinitionVelocityBodyZ, "VELOCITY BODY Z", "Feet per second"));
  Remember(sim::AddToDataDefinition(h, kDefinitionRotationVelocityBodyY, "ROTATION VELOCITY BODY Y",
                                    "degree per second"));
  // The fuel write sends its three values in this same order: centre, left, right.
  for (const char* tank :
       {"FUEL TANK CENTER QUANTITY", "FUEL TANK LEFT MAIN QUANTITY", "FUEL TANK RIGHT MAIN QUANTITY"})
    Remember(sim::AddToDataDefinition(h, kDefinitionFuelTanks, tank, "Gallons"));
  const struct {
    SimEvent id;
    const char* name;
  } events[] = {
      {kEventLeftBrakeAxis, "AXIS_LEFT_BRAKE_SET"},
      {kEventRightBrakeAxis, "AXIS_RIGHT_BRAKE_SET"},
      {kEventBrakesLeft, "BRAKES_LEFT"},
      {kEventBrakesRight, "BRAKES_RIGHT"},
      {kEventBrakes, "BRAKES"},
      {kEventElevatorAxis, "AXIS_ELEVATOR_SET"},
      {kEventAileronsAxis, "AXIS_AILERONS_SET"},
      {kEventRudderAxis, "AXIS_RUDDER_SET"},
      {kEventThrottleAxis, "AXIS_THROTTLE_SET"},
      {kEventThrottle1Axis, "AXIS_THROTTLE1_SET"},
      {kEventThrottle2Axis, "AXIS_THROTTLE2_SET"},
  };
  for (const auto& e : events) Remember(sim::MapClientEventToSimEvent(h, e.id, e.name));
  for (SimEvent e :
       {kEventLeftBrakeAxis, kEventRightBrakeAxis, kEventBrakesLeft, kEventBrakesRight, kEventBrakes})
    Remember(sim::AddClientEventToNotificationGroup(h, 0, e, false));
}

void OnEvent(uint32_t id, uint32_t data) {
  // The event carries a signed value in an unsigned field; 0xFFFFC001 becomes -16383.
  const int32_t v = static_cast<int32_t>(data);
  ComputedValues& cv = *GetSharedState().computedValues;
  switch (id) {
    case kEventSimStart:
      Remember(sim::RequestDataOnSimObject(g_simConnect, kRequestAircraftData, kDefinitionAircraftData,
                                           sim::kObjectIdUser, sim::Period::SimFrame, 0));
      g_resync = true;
      return;
    case kEventSimStopOrPause:
      g_resync = true;
      return;
    case kEventLeftBrakeAxis:
    case kEventBrakesLeft:
      cv.BrakeAxisActive = 1;
      cv.BrakeLeft = AxisPercent(v);
      return;
    case kEventRightBrakeAxis:
    case kEventBrakesRight:
      cv.BrakeAxisActive = 1;
      cv.BrakeRight = AxisPercent(v);
      return;
    case kEventBrakes:
      cv.BrakeAxisActive = 0;
      return;
    default:
      break;
  }
  // The rest write L:vars, whose records exist only once the worker made them.
  if (!Registered()) return;
  switch (id) {
    case kEventElevatorAxis: {
      // Full travel of 16383 gives 100 and -16383 gives -100. The stick L:var runs the other way
      // on a scale of 0 to 100, so these become 0 and 100, and the centre is 50.
      const int32_t n = v / 163;
      cv.ElevatorAxis = n;
      SetNamedVar(n * -0.5 + 50, LV_FBW_StickY);
      break;
    }
    case kEventAileronsAxis: {
      const int32_t n = v / 163;
      cv.AileronAxis = n;
      SetNamedVar(n * -0.5 + 50, LV_FBW_StickX);
      break;
    }
    case kEventRudderAxis:
      SetNamedVar(v / 163, LV_FBWRUD55);
      break;
    case kEventThrottleAxis:
      if (GetNamedVar(LV_MP_CONN) == 0) {
        // An axis value of -16383 gives 0, 0 gives 50 and 16383 gives 100.
        SetNamedVar(AxisPercent(v), LV_FADEC_L);
        SetNamedVar(AxisPercent(v), LV_FADEC_R);
      }
      break;
    case kEventThrottle1Axis:
      if (GetNamedVar(LV_MP_CONN) == 0) SetNamedVar(AxisPercent(v), LV_FADEC_L);
      break;
    case kEventThrottle2Axis:
      if (GetNamedVar(LV_MP_CONN) == 0) SetNamedVar(AxisPercent(v), LV_FADEC_R);
      break;
    default:
      break;
  }
}

void WriteAccelerationBodyZ(double value) {
  Remember(sim::SetDataOnSimObject(g_simConnect, kDefinitionAccelerationBodyZ, sim::kObjectIdUser, 0, 1,
                                   sizeof value, &value));
}

// The body-axis speed while the aircraft rolls on the ground, integrated over the Zulu minutes m (0 < m <
// 10).
void GroundModel(const AircraftData& ad, ComputedValues& cv, double m) {
  const double v = ad[AD_VELOCITY_BODY_Z];
  // Written as negated comparisons so that a value that is not a number also ends the model.
  if (!(v > 0) || !(GetSharedState().varBlock->TrackHeadingDiff.load() < 100) || ad[AD_SIM_ON_GROUND] == 0)
    return;
  const double w = ad[AD_TOTAL_WEIGHT];
  const double a = cv.ThrustAcceleration;
  // Both brakes together reach 200; the first 5 do not count, so b runs from -5 to 195.
  const double b = cv.BrakeLeft + cv.BrakeRight - 5;
  const bool fde = cv.GroundFdeEnabled != 0;
  double V = cv.ModelVelocityZ;
  // Each of the first two branches covers a low speed range with the module's own thrust and drag,
  // chosen by the ground flag. Any other speed integrates the simulator's acceleration plus the
  // L:var's. The factor 60 turns minutes into seconds: m = 0.01 is 0.6 s.
  if (v <= 3 && !fde) {
    V = V + 60 * m * a;
    V = V - 2e-06 * w / std::max(1.0, V) * 60 * m;
    // Up to b = 100 the divisor stays 1 and the brakes have no effect; b = 150 divides the speed
    // by 1.5.
    const double d = std::max(1.0, b / 100);
    V = V / d <= 0 ? 0 : V / d;
  } else if (v <= 55 && fde) {
    V = V + 60 * m * a * 3.28084;
    V = V - 0.0001 * w * m;
    const double c = std::min(300.0, 5 * V);
    V = V - 1e-05 * w / (c + 1) * m;
    // Brakes bite harder at low speed: q is 1 from 30 upwards and 3 at 10, where b = 95 gives a
    // divisor of about 1.04.
    const double q = std::max(1.0, std::fabs(30 / V));
    const double d = 1 + std::max(0.0, b) * q / 7000;
    V = V / d <= 0 ? 0 : V / d;
  } else {
    V = V + 60 * m * GetNamedVar(LV_ACCELERATION_BODY_Z) + 60 * m * ad[AD_ACCELERATION_BODY_Z];
  }
  // A speed that is not a number (a thrust term of 0/0, say) goes back to the simulator's own, like one at or
  // below 0: it is never written into the simulator.
  if (!(V > 0) || !std::isfinite(V) || GetNamedVar(LV_MP_CONN) != 0 ||
      ad[AD_BRAKE_PARKING_INDICATOR] * 200 + cv.BrakeLeft + cv.BrakeRight >= 190) {
    // Nothing is sent in this case; the model just follows the simulator. A parking brake
    // indicator of 1 counts as 200 and passes the limit of 190 alone, while the pedals need nearly
    // full pressure on both sides.
    V = v;
  } else {
    SetVelocityBodyZ(V);
    if (v <= 3) WriteAccelerationBodyZ(GetNamedVar(LV_ACCELERATION_BODY_Z));
  }
  cv.ModelVelocityZ = V;
}

// Stops the aircraft when it rolls backwards at more than 100 feet per second, or when it moves
// forward on the ground while track and heading differ by more than 100 degrees. The ground model
// demands a difference below 100, so the two never both write a speed in the second case.
void ReverseRollStop(AircraftData& ad) {
  const double v = ad[AD_VELOCITY_BODY_Z];
  if (v < -100 || (GetSharedState().varBlock->TrackHeadingDiff.load() > 100 && GetNamedVar(LV_MP_CONN) == 0 &&
                   v > 0 && ad[AD_SIM_ON_GROUND] != 0)) {
    SetVelocityBodyZ(0);
    // The cached copy is changed too, or its readers would see the old speed until the next frame.
    ad.Set(AD_VELOCITY_BODY_Z, 0);
  }
}

// Burnt fuel over the Zulu minutes m (0 < m < 10), taken from the tanks the pumps and the crossfeed select.
void FuelModel(const AircraftData& ad, ComputedValues& cv, double m) {
  const bool comb1 = ad[AD_GENERAL_ENG_COMBUSTION_1] != 0, comb2 = ad[AD_GENERAL_ENG_COMBUSTION_2] != 0;
  // A fuel flow below 0 (or not a number) burns nothing: it must not put fuel back or lower the fuel used.
  const double ff1 = GetNamedVar(LV_TURB_ENG_CORRECTED_FF_1), ff2 = GetNamedVar(LV_TURB_ENG_CORRECTED_FF_2);
  // The flow is per hour and m in minutes: 1200 kg per hour over 0.05 minutes burns 1 kg.
  const double b1 = comb1 && ff1 > 0 ? m * ff1 / 60 : 0;  // kg
  const double b2 = comb2 && ff2 > 0 ? m * ff2 / 60 : 0;
  cv.FuelUsedEng1 = cv.FuelUsedEng1 + b1;
  cv.FuelUsedEng2 = cv.FuelUsedEng2 + b2;
  const double apu_rpm = GetNamedVar(LV_APU_PCT_RPM);
  // At 100 percent the APU burns 130 kg per hour, so 0.6 minutes take 1.3 kg.
  const double a = std::max(0.0, m * (apu_rpm / 100) * 130 / 60);
  const double per_gallon = ad[AD_FUEL_WEIGHT_PER_GALLON];  // kg
  // Without a fuel density the burn has no volume; dividing by 0 would empty or overfill the tanks.
  if (per_gallon > 0 && std::isfinite(per_gallon)) {
    // The APU burn is drawn together with engine 1's but is not part of its fuel used.
    const double g1 = (a + b1) / per_gallon, g2 = b2 / per_gallon;
    const double pl1 = GetNamedVar(LV_TS_OVH_FUELPL1), pl2 = GetNamedVar(LV_TS_OVH_FUELPL2);
    const double pr1 = GetNamedVar(LV_TS_OVH_FUELPR1), pr2 = GetNamedVar(LV_TS_OVH_FUELPR2);
    const bool centre_usable = ad[AD_FUEL_TANK_CENTER_LEVEL] >= 1.5;
    // Without crossfeed each engine draws from its own side: the centre tank if its valve variable
    // is 1 and enough is left there, otherwise the wing tank if one of that side's pumps is on.
    // With neither, no tank is lowered.
    if (GetNamedVar(LV_TS_OVH_FUELXF) == 0) {
      if (GetNamedVar(LV_Fuel_CenterL) == 1 && centre_usable)
        cv.FuelCenter = cv.FuelCenter - g1;
      else if (pl1 != 0 || pl2 != 0)
        cv.FuelLeftMain = cv.FuelLeftMain - g1;
      if (GetNamedVar(LV_Fuel_CenterR) == 1 && centre_usable)
        cv.FuelCenter = cv.FuelCenter - g2;
      else if (pr1 != 0 || pr2 != 0)
        cv.FuelRightMain = cv.FuelRightMain - g2;
    } else if (centre_usable) {
      cv.FuelCenter = cv.FuelCenter - (g1 + g2);
    } else {
      // Two running pumps on a side count as one. With pumps on both sides each wing gives half of
      // the burn; with pumps on one side only, that wing gives it all.
      const double l = std::min(1.0, pl1 + pl2), r = std::min(1.0, pr1 + pr2);
      if (l + r > 0) {
        cv.FuelLeftMain = cv.FuelLeftMain - (g1 + g2) * l / (l + r);
        cv.FuelRightMain = cv.FuelRightMain - (g1 + g2) * r / (l + r);
      }
    }
  }
  // A step can take more than a tank still holds.
  cv.FuelCenter = std::max(0.0, cv.FuelCenter.load());
  cv.FuelLeftMain = std::max(0.0, cv.FuelLeftMain.load());
  cv.FuelRightMain = std::max(0.0, cv.FuelRightMain.load());
  // With nothing burning the tanks are not written, which leaves the simulator's contents alone.
  if (comb1 || comb2 || apu_rpm > 1) {
    const double tanks[3] = {cv.FuelCenter, cv.FuelLeftMain, cv.FuelRightMain};
    Remember(sim::SetDataOnSimObject(g_simConnect, kDefinitionFuelTanks, sim::kObjectIdUser, 0, 1,
                                     sizeof tanks, tanks));
  }
}

void OnData(const sim::RecvSimObjectData& message) {
  if (message.request_id != kRequestAircraftData) return;
  // The copy below fills a fixed array, so the size must match exactly.
  if (message.data_size != kAircraftDataCount * sizeof(double)) {
    WriteLog("Aircraft data of a wrong size ignored\n");
    return;
  }
  double frame[kAircraftDataCount];
  std::memcpy(frame, message.Data(), sizeof frame);
  SharedState& s = GetSharedState();
  AircraftData& ad = *s.aircraftData;
  ComputedValues& cv = *s.computedValues;
  const bool registered = Registered();

  // Kept from the previous frame, because the copy loop overwrites them and the engine start is
  // seen only by comparison.
  const double comb1_before = ad[AD_GENERAL_ENG_COMBUSTION_1], comb2_before = ad[AD_GENERAL_ENG_COMBUSTION_2];
  const double abs_before = ad[AD_ABSOLUTE_TIME];
  // The trend needs the old airspeed and time, so it comes before the copy. Equal times would
  // divide by 0.
  if (registered && frame[AD_ABSOLUTE_TIME] != abs_before) {
    const double rate =
        (frame[AD_AIRSPEED_INDICATED] - ad[AD_AIRSPEED_INDICATED]) / (frame[AD_ABSOLUTE_TIME] - abs_before);
    // Moves one sixth of the way to the new rate: from 0 towards 6 it gives 1, then about 1.83.
    g_iasTrend = g_iasTrend + (rate * 13.502474328420682 - g_iasTrend) / 6;
    SetNamedVar(g_iasTrend, LV_IAS_Accel);
  }
  for (int i = 0; i < kAircraftDataCount; ++i) ad.Set(i, frame[i]);
  // Fuel used counts from the moment combustion starts.
  if (comb1_before == 0 && ad[AD_GENERAL_ENG_COMBUSTION_1] != 0) cv.FuelUsedEng1 = 0;
  if (comb2_before == 0 && ad[AD_GENERAL_ENG_COMBUSTION_2] != 0) cv.FuelUsedEng2 = 0;

  const double zulu_hours = ad[AD_ZULU_TIME_HOURS], zulu_minutes = ad[AD_ZULU_TIME_MINUTES];
  // A jump of more than an hour, including 23 to 0, restarts the step at the current minute, so m
  // is 0 and neither model integrates in this frame.
  if (std::fabs(cv.LastZuluHours - zulu_hours) > 1) {
    cv.LastZuluMinutes = zulu_minutes;
    cv.LastZuluHours = zulu_hours;
  }
  if (ad[AD_SIMULATION_RATE] < 0.5 || g_resync) {
    cv.FuelLeftMain = ad[AD_FUEL_TANK_LEFT_MAIN_QUANTITY];
    cv.FuelRightMain = ad[AD_FUEL_TANK_RIGHT_MAIN_QUANTITY];
    cv.FuelCenter = ad[AD_FUEL_TANK_CENTER_QUANTITY_B];
  }
  const double vbz = ad[AD_VELOCITY_BODY_Z];
  // In the air the model follows the simulator, so it starts from the true speed at touchdown.
  if (ad[AD_SIM_ON_GROUND] == 0) cv.ModelVelocityZ = vbz;
  if (g_resync) {
    cv.ModelVelocityZ = vbz;
    // While this variable is 4 the flag stays set, and each frame ends here with fresh simulator
    // values.
    if (registered && GetNamedVar(LV_TS_MCDU2_LD_LOAD) == 4) return;
    g_resync = false;
    // The last Zulu minute is left as it was, so the next step also covers the time of this frame.
    return;
  }
  const bool combusting = ad[AD_GENERAL_ENG_COMBUSTION_1] != 0 || ad[AD_GENERAL_ENG_COMBUSTION_2] != 0;
  // This asks for a resync in the next frame; the current one still runs the models if the records
  // exist. With no engine running, resync and model frames therefore alternate.
  if (ad[AD_ABSOLUTE_TIME] == 0 || !registered || !combusting) {
    cv.ModelVelocityZ = vbz;
    g_resync = true;
  }
  if (!registered) return;  // the models read L:vars, whose records do not exist yet
  if (GetNamedVar(LV_TS_MCDU2_LD_LOAD) == 4) {
    g_resync = true;
    return;
  }
  // The positions run from 0 to 1 and replace what the brake events stored, on the same scale of 0
  // to 100.
  cv.BrakeLeft = ad[AD_BRAKE_LEFT_POSITION] * 100;
  cv.BrakeRight = ad[AD_BRAKE_RIGHT_POSITION] * 100;
  // The models integrate over Zulu minutes and run only forward: a clock set back by less than an hour gives
  // a negative step, which would put burnt fuel back into the tanks.
  const double m = zulu_minutes - cv.LastZuluMinutes;
  // A gap of 10 minutes or more is skipped instead of being integrated in one step.
  const bool step_ok = m > 0 && m < 10;
  if (step_ok) GroundModel(ad, cv, m);
  ReverseRollStop(ad);
  if (step_ok) FuelModel(ad, cv, m);
  // Stored for a refused step too, so the next one is measured from here and not from before the
  // jump.
  cv.LastZuluMinutes = zulu_minutes;
  cv.LastZuluHours = zulu_hours;
}

}  // namespace

void OpenSimConnection() {
  g_simConnect = nullptr;
  const sim::HResult r = sim::Open(&g_simConnect, "D2DGauge", nullptr, 0, nullptr, sim::kLocalConfiguration);
  Remember(r);
  if (sim::Succeeded(r) && g_simConnect) {
    // Names the function that receives the messages; the definitions are made when the opening
    // message arrives there.
    sim::CallDispatch(g_simConnect, SimConnectDispatch, nullptr);
  } else {
    g_simConnect = nullptr;
  }
}

void CloseSimConnection() {
  if (g_simConnect) Remember(sim::Close(g_simConnect));
  // The null handle makes a second close do nothing.
  g_simConnect = nullptr;
}

void SimConnectDispatch(const sim::Recv* message, uint32_t size, void*) {
  // The size must cover the common header before the id can be read, and the state must exist
  // before a handler uses it.
  if (!message || size < sizeof(sim::Recv) || !GetSharedState().computedValues) return;
  switch (message->id) {
    case sim::RecvId::Open:
      OnOpen();
      break;
    case sim::RecvId::Event:
      if (size >= sizeof(sim::RecvEvent)) {
        const auto* e = static_cast<const sim::RecvEvent*>(message);
        OnEvent(e->event_id, e->data);
      }
      break;
    case sim::RecvId::SimObjectData:
      if (size >= sizeof(sim::RecvSimObjectData)) {
        const auto* d = static_cast<const sim::RecvSimObjectData*>(message);
        // The announced data length must fit in the bytes received, or the copy of the frame would
        // read past the message.
        if (sizeof(sim::RecvSimObjectData) + d->data_size <= size) OnData(*d);
      }
      break;
    default:
      break;
  }
}

void SetVelocityBodyZ(double value) {
  Remember(sim::SetDataOnSimObject(g_simConnect, kDefinitionVelocityBodyZ, sim::kObjectIdUser, 0, 1,
                                   sizeof value, &value));
}

bool SimLayerResyncPending() { return g_resync; }
double SimLayerAirspeedTrend() { return g_iasTrend; }
// Clears what would otherwise carry over into a later session of the same process.
void ResetSimLayer() {
  g_resync = false;
  g_iasTrend = 0.0;
}

}  // namespace monitordeck
