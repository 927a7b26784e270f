/*
 * Registers a fixed list of named panel variables and, on each call of readNDInputs, copies them
 * and the own-aircraft state into the shared NdInputs and WxShared objects. One index links name,
 * enum value and id, and reads give 0 until registerNDLVars has run. A pass takes the raw values
 * first, then applies settings overrides, then derives flags and a bounded waypoint index. A
 * changed plan revision or index sets the gauge's fplReadPending. The previous-pass values are
 * overwritten at the very end, because the comparisons before that still need the old ones.
 */
#include "mapdeck/nd/lvars.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "mapdeck/nd/chronos.h"
#include "mapdeck/nd/fpl_records.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/module_frame.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/own_aircraft.h"
#include "mapdeck/nd/settings.h"
#include "mapdeck/nd/wx_terrain.h"
#include "mapdeck/wxterrain/services.h"

namespace mapdeck {

namespace {

// Built from the same list macro as NdLVar, so a name's position here equals its enum value and
// both stay in step when the list changes.
const char* const kNames[kNdLVarCount] = {
#define MAPDECK_LVAR_NAME(name) #name,
    MAPDECK_ND_LVARS(MAPDECK_LVAR_NAME)
#undef MAPDECK_LVAR_NAME
};

// Indexed by NdLVar. The zeros before registration would pass as usable ids, which is why lvarId
// also tests g_registered.
int g_ids[kNdLVarCount] = {};
bool g_registered = false;

int I(NdLVar v) { return saturatingInt(readLVar(v)); }
bool B(NdLVar v) { return readLVar(v) != 0.0; }  // NaN counts as true

// The draw-cycle period statistics (slot 6), as the radar switch lines report them.
void LogCycleStatistics(const char* state) {
  addChronoSample(1, getChronoMs(6), 6);
  getChronoAverage(6);
  const ChronoStats s = getChronoStats(6);
  // Taking the reciprocal turns the order round: for positive periods s.min prints the largest
  // figure. A period of 25 gives 400.00, and 0 gives 0 instead of a division by zero.
  auto per = [](double ms) { return ms != 0 ? 10000.0 / ms : 0.0; };
  protoInfo(0, protoFormat("t.c. %s %d: %.2f, %.2f, %.2f, %d, %.2f, %.2f", state, s.count, per(s.average),
                           per(s.min), per(s.max), s.rejected, s.rejectedMin, s.rejectedMax));
  // Cleared after the line is written, so the next switch line starts from fresh statistics.
  resetChronoStats(6);
}

}  // namespace

const char* lvarName(NdLVar v) { return v >= 0 && v < kNdLVarCount ? kNames[v] : ""; }

// One result, -1, covers a value outside the enum, a call before registration and a name whose
// registration failed, so callers need a single test.
int lvarId(NdLVar v) { return g_registered && v >= 0 && v < kNdLVarCount ? g_ids[v] : -1; }

// A failed read can't be told from a stored 0. Where 0 has a meaning, as with TS_WX_SYS, the
// failed read counts as that state.
double readLVar(NdLVar v) {
  gauge::PanelServices* p = panel();
  const int id = lvarId(v);
  if (!p || !p->get_named_variable_value || id < 0) return 0.0;
  return p->get_named_variable_value(id);
}

// Without services or a usable id the write is dropped and nothing is logged.
void writeLVar(NdLVar v, double value) {
  gauge::PanelServices* p = panel();
  const int id = lvarId(v);
  if (p && p->set_named_variable_value && id >= 0) p->set_named_variable_value(id, value);
}

int registerLVar(const char* name) {
  gauge::PanelServices* p = panel();
  // Starts negative so that missing services end in the same warning and -1 as a refused name.
  int id = -1;
  if (p && p->register_named_variable && p->check_named_variable) {
    p->register_named_variable(name);
    id = p->check_named_variable(name);
  }
  if (id < 0) {
    protoWarning(protoFormat("LVAR '%s' could not be registered!", name));
    return -1;
  }
  return id;
}

void registerNDLVars() {
  // A failed name stores -1 and the loop goes on, so one bad variable doesn't disable the rest.
  for (int i = 0; i < kNdLVarCount; ++i) g_ids[i] = registerLVar(kNames[i]);
  g_registered = true;
}

NdInputs& ndInputs() {
  static NdInputs inputs;
  return inputs;
}

// Works on the magnitude, so both signs behave alike: -3.6 splits into 3 and 0.6 and gives -3.5,
// while 2.9 gives 2.8.
double quantiseTilt(double tilt) {
  const double a = std::fabs(tilt);
  const double whole = std::trunc(a), f = a - whole;
  const double q = f < 0.25 ? 0.0 : f < 0.5 ? 0.3 : f < 0.75 ? 0.5 : 0.8;
  return std::copysign(whole + q, tilt);
}

// Results stay in the module-wide objects; the gauge itself is touched just to raise
// fplReadPending.
void readNDInputs(mapdeck_Gauge& gauge) {
  NdInputs& in = ndInputs();
  const GaugeSettings& cfg = gaugeSettings();
  WxShared& wx = wxShared();

  // 1. The EFIS panel, the plan values, the autopilot selections, the second VOR and the MCDU radios.
  in.rangeSelector = I(LV_TS_MPL_ND_Range);
  in.ndBright = I(LV_TS_MPL_ND_Bright);
  in.terrBright = I(LV_TS_MPL_NDTERR_Bright);
  in.efisArpt = I(LV_TS_MPL_ND_ARPT);
  in.efisNdb = I(LV_TS_MPL_ND_NDB);
  in.efisVor = I(LV_TS_MPL_ND_VOR);
  in.efisWpt = I(LV_TS_MPL_ND_WPT);
  in.efisCstr = I(LV_TS_MPL_ND_CSTR);
  in.modeSelector = I(LV_TS_MPL_ND_Mode);
  in.selector1 = I(LV_TS_MPL_ND_Arrow1);
  in.selector2 = I(LV_TS_MPL_ND_Arrow2);
  in.lsButton = I(LV_TS_MPL_ILS);
  in.fplRevision = I(LV_MCDUFlightPlanRev);
  in.appType = I(LV_MCDUAppType);
  in.transAlt = I(LV_MCDU_Trans_alt);
  in.depTransAlt = I(LV_MCDU_DepTrans_alt);
  in.transAltStartIndex = I(LV_MCDU_TransAlt_StartingAtWPTIndex);
  in.irsOut = B(LV_IRS_PFD_ND_Out);
  in.chronoSwitch = I(LV_TS_MPL_CHRONO);
  in.chronoOffset = I(LV_TS_MPL_CHRONO_OFFSET);
  in.terrButton = I(LV_TS_MPL_ND_TERR);
  in.overheadTerr = B(LV_TS_OVH_GPWS_TERR);
  in.energy = readLVar(LV_TS_ND_Energy);
  in.energyVisible = B(LV_TS_ND_Energy_Vis);
  in.levelOffDist = readLVar(LV_ND_LevelOffDist);
  in.levelOffData = I(LV_ND_LevelOffData);
  in.speedChgDist = readLVar(LV_ND_SpeedChgDist);
  in.speedChgData = I(LV_ND_SpeedChgData);
  // The half is added before the conversion to int: 89.6 goes in as 90.1, from which dropping the
  // fraction leaves 90.
  in.hdgSelect = saturatingInt(readLVar(LV_TS_AP_HDG_Select) + 0.5);
  in.hdgModeSetDisp = I(LV_TS_AP_HDGmode_setDisp);
  in.trkSet = I(LV_Autopilot_TRK_set);
  in.hdgTrk = I(LV_TS_AP_HDGTRK);
  in.crossTrackError = readLVar(LV_MCDU_CrossTrackError);
  in.pathOffset = readLVar(LV_MCDU_PathOfst);
  in.vor2Lat = readLVar(LV_TS_RD_VOR2Lat);
  in.vor2Lon = readLVar(LV_TS_RD_VOR2Lon);
  // Keeps the low byte as one character code; 321 (0x141) becomes 65, the letter A.
  in.vor2Chars[0] = I(LV_TS_RD_VOR2_0) & 0xFF;
  in.vor2Chars[1] = I(LV_TS_RD_VOR2_1) & 0xFF;
  in.vor2Chars[2] = I(LV_TS_RD_VOR2_2) & 0xFF;
  in.vor2Dist = readLVar(LV_TS_RD_VOR2_DIST);
  in.vor2Brg = readLVar(LV_TS_RD_VOR2_BRG);
  in.vor2Invalid = B(LV_TS_RD_VOR2_INVL);
  in.vor2MagVar = readLVar(LV_TS_RD_VOR2_MAGVAR);
  // The low 16 bits are read as a signed number, so 65535 becomes -1.
  in.vor2Type = static_cast<int16_t>(I(LV_TS_RD_VOR2_Type) & 0xFFFF);
  in.mcduIls1 = readLVar(LV_MCDU_ILS1);
  in.mcduVor1 = readLVar(LV_MCDU_VOR1);
  in.mcduVor2 = readLVar(LV_MCDU_VOR2);
  in.mcduAdf1 = readLVar(LV_MCDU_ADF1);
  in.mcduAdf2 = readLVar(LV_MCDU_ADF2);
  in.mcduIls1Crs = readLVar(LV_MCDU_ILS1_CRS);
  in.mcduVor1Crs = readLVar(LV_MCDU_VOR1_CRS);

  // 2. Weather-radar values, with the settings' overrides.
  in.wxSys = I(LV_TS_WX_SYS);
  // An override of 0 means that the panel value is used. Both sources pass through boundedGain.
  wx.wxGain = wxterrain::boundedGain(cfg.gainValueOverride != 0 ? static_cast<double>(cfg.gainValueOverride)
                                                                : readLVar(LV_TS_WX_GAIN));
  // An override is taken as the tilt itself and bypasses the knob conversion; exactly 0.0 counts
  // as not set.
  if (cfg.tiltManualModeOverride != 0.0) {
    wx.wxTilt = cfg.tiltManualModeOverride;
  } else {
    const int knob = I(LV_TS_WX_TILT);
    wx.wxTilt = wxTerrain().wxTiltFromKnob(&knob);
  }
  wx.wxMode = I(LV_TS_WX_MODE);
  // Has to follow both branches above, so that the shown tilt matches an override as well as the
  // knob.
  wx.wxTiltShown = quantiseTilt(wx.wxTilt);
  // 33 hands the choice to the panel switch, 0 forces off and other values force on. The
  // ground-clutter setting works the same way.
  wx.wxMultiscan = cfg.multiscanAutoOverride == 33 ? B(LV_TS_WX_MULTI_AUTO) : cfg.multiscanAutoOverride != 0;
  wx.wxGroundClutter = cfg.gcsOverride == 33 ? B(LV_TS_WX_GCS) : cfg.gcsOverride != 0;
  wx.wxFlightPhase = cfg.flightStatusOverride != 0 ? cfg.flightStatusOverride : I(LV_MCDU_FLT_PHS);
  wx.flapsLever = I(LV_FLAPS_LVR);
  wx.thrustMode = readLVar(LV_FMA_THRmode);
  wx.typeIdent = I(LV_TS_TypeIdent);

  // 3. Radar switching (TS_WX_SYS 0 is on); from a cold panel the start values are written once.
  if (in.wxSys == 0 && !wx.wxRadarOn) {
    if (cfg.wxBackgroundScanProto) {
      LogCycleStatistics("ON");
      protoInfo(0, "WX RADAR switched ON");
    }
    // All three conditions must hold together. The writes go to the panel, while the copies in
    // NdInputs keep this pass's values until the next read.
    if (wx.wxAppliedTilt == -15.0 && wx.wxAppliedGain == 0.0 && in.terrBright == 0) {
      writeLVar(LV_TS_MPL_ND_Bright, 17);
      writeLVar(LV_TS_MPL_NDTERR_Bright, 10);
      writeLVar(LV_TS_WX_TILT, 61);
      writeLVar(LV_TS_WX_SYS, 0);
      writeLVar(LV_TS_WX_GAIN, 25);
    }
    // Latches the state, so the switch-on branch runs once per change and not on each pass with
    // the radar on.
    wx.wxRadarOn = true;
  } else if (in.wxSys != 0) {
    if (wx.wxRadarOn && cfg.wxBackgroundScanProto) {
      LogCycleStatistics("OFF");
      protoInfo(0, "WX RADAR switched OFF");
    }
    wx.wxRadarOn = false;
  }

  // 4. The second VOR's ident and the selected-heading flag.
  in.vor2Ident.clear();
  // The ident ends at the first zero code: 65, 0, 66 gives "A". The string was emptied before, so
  // nothing of the former station stays.
  for (int c : in.vor2Chars) {
    if (c == 0) break;
    in.vor2Ident.push_back(static_cast<char>(c));
  }
  in.hdgSelValueShown = in.hdgModeSetDisp <= 0;

  // 5.
  in.ilsManual = I(LV_ILSManuallySelected);
  in.vor1Manual = I(LV_VOR1ManuallySelected);
  in.vor2Manual = I(LV_VOR2ManuallySelected);
  in.adf1Manual = I(LV_ADF1ManuallySelected);
  in.adf2Manual = I(LV_ADF2ManuallySelected);
  in.lifeBit = I(LV_MCDU_LifeBit);
  in.nextToIndex = I(LV_MCDUFlightPlanNextToIndex);
  in.secActive = B(LV_MCDUFlightPlanSecActive);
  in.wptMapOnside = B(LV_MCDUWPTMAPOnside);
  in.wptAltOnside = B(LV_MCDUWPTALTOnside);

  // 6. The plan-mode waypoint index, kept inside the records.
  int64_t i = I(LV_MCDUFlightPlanWaypointIndex);
  // Records of the secondary plan follow the primary ones: with 12 primary records, index 3
  // becomes 15. The 64-bit sum can't overflow from two int values.
  if (in.secActive) i += ndFplPrimaryCount;
  const int n = MCDUFPLWaypointCounter;
  int index;
  // With n = 10, an index of -2 becomes 0, 14 becomes 9 and 9 stays. The n > 0 test in the second
  // case keeps an empty list from giving -1.
  if (i < 0) {
    protoWarning(
        protoFormat("Received FlightPlanWaypointIndex (%d) < 0 and reset to zero!", static_cast<int>(i)));
    index = 0;
  } else if (i > n - 1 && n > 0) {
    // The setting controls just the message; the index is limited either way.
    if (cfg.wxBackgroundScanProto)
      protoWarning(
          protoFormat("Received FlightPlanWaypointIndex (%d) is greater than MCDUFPLWaypointCounter -1 (%d) "
                      "and reset to last element in list (%d)!",
                      static_cast<int>(i), n - 1, n - 1));
    index = n - 1;
  } else if (i > 0 && n == 0) {
    index = 0;
  } else {
    index = static_cast<int>(i);
  }
  in.planWaypointIndex = index;
  // Compares the limited index, not the raw one. If raw 14 stays but the list grows from 10 to 12
  // records, the index moves from 9 to 11 and a read is requested.
  if (index != in.prevPlanWaypointIndex) gauge.fplReadPending = true;

  // 7.
  in.dcEssAvail = I(LV_DC_ESS_Avail);
  in.ndPower = I(LV_TS_MPL_ND_Power);
  in.latModeActive = I(LV_FMA_Latmode_act);

  // 8. Own-aircraft copies.
  const OwnAircraftState& o = *getOwnAircraftState();
  in.groundSpeed = static_cast<float>(o.groundSpeed);
  in.trueAirspeed = static_cast<float>(o.trueAirspeed);
  in.windSpeed = static_cast<float>(o.windSpeed);
  in.windDirection = static_cast<float>(o.windDirection);
  in.headingGyro = static_cast<float>(o.headingGyro);
  in.headingTrue = static_cast<float>(o.headingTrue);
  in.headingMagnetic = static_cast<float>(o.headingMagnetic);
  // Loaded once, so both limits below are tested against the same latitude.
  const double lat = ownLatitude.load();
  // The limits are strict and not symmetrical: exactly -60 or 73 degrees still gives false.
  in.trueNorthRef = lat < -60.0 || lat > 73.0;
  in.nav1Frequency = static_cast<float>(o.nav1Frequency);
  in.nav2Frequency = static_cast<float>(o.nav2Frequency);
  in.nav1Obs = static_cast<float>(o.nav1Obs);
  in.nav2Obs = static_cast<float>(o.nav2Obs);
  // strnlen stops at the array's end, so an ident that fills its array without a terminating zero
  // is still read within bounds.
  in.nav1Ident.assign(o.nav1Ident, strnlen(o.nav1Ident, sizeof o.nav1Ident));
  in.adf1Ident.assign(o.adf1Ident, strnlen(o.adf1Ident, sizeof o.adf1Ident));
  in.adf2Ident.assign(o.adf2Ident, strnlen(o.adf2Ident, sizeof o.adf2Ident));
  in.nav2Ident.assign(o.nav2Ident, strnlen(o.nav2Ident, sizeof o.nav2Ident));
  in.adf1Frequency = static_cast<float>(o.adf1Frequency);
  in.adf2Frequency = static_cast<float>(o.adf2Frequency);
  in.nav1Dme = static_cast<float>(o.nav1Dme);
  in.nav2Dme = static_cast<float>(o.nav2Dme);
  in.velocityWorldX = static_cast<float>(o.velocityWorldX);
  in.velocityWorldZ = static_cast<float>(o.velocityWorldZ);
  in.magVar = static_cast<float>(o.magVar);
  // True for exactly -1.0, unlike the neighbouring flags, which accept any nonzero value.
  in.lsStation = o.nav1HasNav == -1.0;
  in.nav1HasLocalizer = o.nav1HasLocalizer != 0;
  in.nav1HasGlideSlope = o.nav1HasGlideSlope != 0;
  in.nav2HasNav = o.nav2HasNav != 0;
  in.nav2HasLocalizer = o.nav2HasLocalizer != 0;
  in.nav2HasGlideSlope = o.nav2HasGlideSlope != 0;
  in.adf1Signal = static_cast<float>(o.adf1Signal);
  in.adf2Signal = static_cast<float>(o.adf2Signal);
  in.nav1GsFlag = o.nav1GsFlag != 0;
  in.nav1Radial = static_cast<float>(o.nav1Radial);
  in.nav2Radial = static_cast<float>(o.nav2Radial);
  in.nav1MagVar = static_cast<float>(o.nav1MagVar);
  in.nav2MagVar = static_cast<float>(o.nav2MagVar);
  in.adf1Radial = static_cast<float>(o.adf1Radial);
  in.adf2Radial = static_cast<float>(o.adf2Radial);
  // Copies the three coordinates by name, so the two position types needn't share a layout.
  auto pos = [](const StationPosition& s) { return NdStationPosition{s.latitude, s.longitude, s.altitude}; };
  in.vor1Position = pos(o.vor1Position);
  in.vor2Position = pos(o.vor2Position);
  in.adf1Position = pos(o.adf1Position);
  in.adf2Position = pos(o.adf2Position);
  in.nav1Codes = static_cast<int16_t>(saturatingInt(o.nav1Codes) & 0xFFFF);
  in.nav2Codes = static_cast<int16_t>(saturatingInt(o.nav2Codes) & 0xFFFF);
  in.nav1GsError = static_cast<float>(o.nav1GsError);
  in.onGround = o.onGround != 0;
  in.nav1Cdi = static_cast<float>(o.nav1Cdi);
  in.nav2Cdi = static_cast<float>(o.nav2Cdi);
  // Stays double, since a float's roughly seven digits would swallow small steps of a large time
  // value.
  in.absoluteTime = o.absoluteTime;
  in.radioHeight = static_cast<float>(o.radioHeight);
  in.verticalSpeed = static_cast<float>(o.verticalSpeed);
  in.ownAtcId = o.atcId;
  in.deltaHeadingRate = static_cast<float>(o.deltaHeadingRate);
  in.gearHandle = o.gearHandle != 0;
  wx.inCloud = o.inCloud;
  // Scaled on the way into the shared weather data: 10000 becomes 0.1.
  wx.visibility = o.visibility * 0.00001;
  wx.precipState = o.precipState;
  in.slewActive = o.slewActive != 0;
  in.timeOfDay = saturatingInt(o.timeOfDay);
  in.localMonth = saturatingInt(o.localMonth);
  in.indicatedAltitude = static_cast<float>(o.indicatedAltitude);

  // 9., 10. The plan's revision and index.
  if (in.fplRevision != in.prevFplRevision) {
    gauge.fplReadPending = true;
    protoInfo(1, protoFormat("NDMCDUFlightPlanRev changed to %d", in.fplRevision));
  }
  if (in.planWaypointIndex != in.prevPlanWaypointIndex)
    protoInfo(1, protoFormat("NDMCDUFlightPlanWaypointIndex changed to %d", in.planWaypointIndex));

  // 11.
  in.ndPowered = in.dcEssAvail == 1 && in.ndPower == 1;

  // 12., 13. Change lines of the EFIS panel.
  const int efis[5] = {in.efisArpt, in.efisNdb, in.efisVor, in.efisWpt, in.efisCstr};
  bool efisChanged = false;
  // Before the first pass the previous values are 0, so switches that start nonzero are reported
  // as a change.
  for (int k = 0; k < 5; ++k) efisChanged = efisChanged || efis[k] != in.prevEfis[k];
  if (efisChanged) {
    protoInfo(
        1, protoFormat("EFIS Data Display Switches changed to: ARPT(%d), NDB(%d), VOR(%d), WPT(%d), CSTR(%d)",
                       efis[0], efis[1], efis[2], efis[3], efis[4]));
    resetAllChronoStats();
  }
  static const char* kSelector[3] = {"VOR", "OFF", "ADF"};
  // The range test protects the three-entry name table. A value outside it logs nothing but is
  // still remembered, so coming back from it is logged.
  if (in.selector1 != in.prevSelector1 && in.selector1 >= 0 && in.selector1 <= 2)
    protoInfo(1, protoFormat("EFIS VOR/ADF selector No1 changed to %s", kSelector[in.selector1]));
  if (in.selector2 != in.prevSelector2 && in.selector2 >= 0 && in.selector2 <= 2)
    protoInfo(1, protoFormat("EFIS VOR/ADF selector No2 changed to %s", kSelector[in.selector2]));

  // 14.
  for (int k = 0; k < 5; ++k) in.prevEfis[k] = efis[k];
  in.prevModeSelector = in.modeSelector;
  in.prevSelector1 = in.selector1;
  in.prevSelector2 = in.selector2;
  in.prevPlanWaypointIndex = in.planWaypointIndex;
  in.prevFplRevision = in.fplRevision;
}

}  // namespace mapdeck
