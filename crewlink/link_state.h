#pragma once
// The module state of crewlink: the flags the link threads share with the simulator's thread, the fixed
// named variables with their per-frame copies, the simulator's own flight data, the follower's smoothing
// slots, the details log and the number format of its lines.
//
// Threads: the simulator's thread (gauge callback, SimConnect dispatch, key-event handler), the receive-loop
// thread and the sender thread. Every value they share is atomic. Locks: the details log's, the link end's
// (the key relay's way to it), an end's stream record queue and the server's connection map; the end's lock
// is taken before the record queue's, the others alone, and none is held across a network call.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gauge/panel_services.h"

namespace crewlink {

// The panel services the simulator put into ImportTable; null before it did.
gauge::PanelServices* Panel();

// ---- Fixed named variables, registered in this order -----------------------------------------------------
constexpr int kFixedVarCount = 83;
inline constexpr const char* kFixedVarNames[kFixedVarCount] = {"TS_Tiller_Enabled",
                                                               "OPTALT",
                                                               "RAW_OPTALT",
                                                               "MP_CONN",
                                                               "MCDU_Cruisealt",
                                                               "MCDU_WPT_DEST_Dist",
                                                               "TS_AP_KNOBALT",
                                                               "TS_AP_ALT_Select",
                                                               "TS_AP_DIST2TOC",
                                                               "MP_START",
                                                               "MCDU_SEL_Mach",
                                                               "MCDU_FLT_PHS",
                                                               "MCDU_FAF2Dest_Dist",
                                                               "MCDU_WPT_ALTCSTR_COND1_Dist_DES",
                                                               "MCDU_WPT_ALTCSTR_COND2_Dist_DES",
                                                               "MCDU_WPT_ALTCSTR_COND3_Dist_DES",
                                                               "MCDU_WPT_ALTCSTR_COND4_Dist_DES",
                                                               "MCDU_KeysClear",
                                                               "MP_TGL",
                                                               "MP_IP2",
                                                               "MP_IP3",
                                                               "MP_IP4",
                                                               "MP_SYNCWX",
                                                               "MCDU_Decel2Dest_Dist",
                                                               "MP_SYNCDSP",
                                                               "MCDU_V2",
                                                               "MCDU_APP_VAPP",
                                                               "MCDU_MP_START_DES",
                                                               "HNDL_SpoilerArm",
                                                               "HNDL_SpoilerLVR",
                                                               "TS_AP_MCDU_RWYALT",
                                                               "MCDU_CrossTrackError",
                                                               "QZ_SPOILERS_SET",
                                                               "0TURB ENG CORRECTED N1:1",
                                                               "0TURB ENG CORRECTED N1:2",
                                                               "AP_AP_ALT_Mode",
                                                               "TS_AP_VS_Select2",
                                                               "TS_AP_ALT_Selected",
                                                               "ND_LevelOffDist",
                                                               "ND_LevelOffData",
                                                               "TS_ThurstBump",
                                                               "MCDU_SOCSymbData",
                                                               "MCDU_TODSymbDist",
                                                               "MCDU_TODSymbData",
                                                               "MCDU_TOD_DIST",
                                                               "FBWOutTiller",
                                                               "ABrkactiv",
                                                               "AXIS_LEFT_BRAKE_SET",
                                                               "AXIS_RIGHT_BRAKE_SET",
                                                               "BRKPIDCOUNTER2",
                                                               "TS_AP_HDGmode_setDisp",
                                                               "TS_AP_VdevAlt",
                                                               "TS_AP_VdevFPAIAS",
                                                               "MCDU_WPT_SPDCSTRlast",
                                                               "TS_MCDU2_LS_REQ",
                                                               "TS_MCDU2_LS_RES",
                                                               "TS_MCDU2_LS_PAX",
                                                               "TS_MCDU2_LS_CAR_KG",
                                                               "TS_MCDU2_LS_FUEL_KG",
                                                               "TS_MCDU2_LS_PAX_KG",
                                                               "TS_MCDU2_LS_CG",
                                                               "TS_MCDU2_LS_UNITS",
                                                               "TS_MCDU2_LD_LOAD",
                                                               "TS_MCDU2_LD_PAX",
                                                               "TS_MCDU2_LD_CARGO",
                                                               "TS_MCDU2_LD_CG",
                                                               "TS_MCDU2_LD_FUEL",
                                                               "TS_MCUD2_LD_STS_PAX",
                                                               "TS_MCUD2_LD_STS_CAR",
                                                               "TS_MCUD2_LD_STS_FUEL",
                                                               "TS_MCUD2_LD_TIME",
                                                               "TS_FBW_STEEP",
                                                               "TS_FBW_STEEP_ON",
                                                               "TS_FBW_STEEP_ON_S",
                                                               "MP_STS",
                                                               "Throttle_ani_fix_L",
                                                               "Throttle_ani_fix_R",
                                                               "Throttle_ani_var_L",
                                                               "Throttle_ani_var_R",
                                                               "Spoiler_lv_Anim",
                                                               "TS_TypeIdent",
                                                               "MCDUCSTRRev",
                                                               "MCDUFlightPlanRev"};

constexpr int FixedIndex(std::string_view name) {
  for (int i = 0; i < kFixedVarCount; ++i)
    if (name == kFixedVarNames[i]) return i;
  return -1;
}

// The fixed names that steer the link.
enum FixedVar : int {
  FV_MP_CONN = FixedIndex("MP_CONN"),
  FV_MP_START = FixedIndex("MP_START"),
  FV_MCDU_KeysClear = FixedIndex("MCDU_KeysClear"),
  FV_MP_TGL = FixedIndex("MP_TGL"),
  FV_MP_SYNCWX = FixedIndex("MP_SYNCWX"),
  FV_MP_SYNCDSP = FixedIndex("MP_SYNCDSP"),
  FV_MP_STS = FixedIndex("MP_STS"),
};
static_assert(FV_MP_CONN >= 0 && FV_MP_START >= 0 && FV_MCDU_KeysClear >= 0 && FV_MP_TGL >= 0 &&
              FV_MP_SYNCWX >= 0 && FV_MP_SYNCDSP >= 0 && FV_MP_STS >= 0);

// Per fixed name its id (-1 until looked up) and the value last read by readSharedVars.
struct SharedVarBlock {
  std::atomic<int32_t> id[kFixedVarCount];
  std::atomic<double> value[kFixedVarCount];
  std::atomic<double> publishedStatus{0.0};  // last value written to MP_STS by a sender
  void Reset();
};

// ---- Own flight data: SimConnect definition 34, 41 doubles in this order ----------------------------------
enum OwnValue : int {
  OWN_TOTAL_WEIGHT,
  OWN_PLANE_ALTITUDE,
  OWN_AIRSPEED_INDICATED,
  OWN_AIRSPEED_MACH,
  OWN_VELOCITY_WORLD_Z,
  OWN_VELOCITY_BODY_Z,
  OWN_VELOCITY_BODY_X,
  OWN_VELOCITY_BODY_Y,
  OWN_AIRSPEED_TRUE,
  OWN_LEADING_EDGE_FLAPS,
  OWN_G_FORCE,
  OWN_PLANE_BANK,
  OWN_PLANE_PITCH,
  OWN_PLANE_LATITUDE,
  OWN_PLANE_LONGITUDE,
  OWN_DELTA_HEADING_RATE,
  OWN_PLANE_HEADING_TRUE,
  OWN_GPS_GROUND_MAGNETIC_TRACK,
  OWN_GROUND_VELOCITY,
  OWN_BRAKE_LEFT,
  OWN_BRAKE_RIGHT,
  OWN_ABSOLUTE_TIME,
  OWN_SIM_ON_GROUND,
  OWN_GEAR_HANDLE_POSITION,
  OWN_VERTICAL_SPEED,
  OWN_REVERSE_NOZZLE_1,
  OWN_REVERSE_NOZZLE_2,
  OWN_ROTATION_BODY_Z,
  OWN_ROTATION_BODY_X,
  OWN_ROTATION_BODY_Y,
  OWN_ACCELERATION_BODY_Z,
  OWN_ACCELERATION_BODY_X,
  OWN_ACCELERATION_BODY_Y,
  OWN_AILERON_POSITION,
  OWN_ELEVATOR_POSITION,
  OWN_ELEVATOR_TRIM,
  OWN_BRAKE_PARKING,
  OWN_COM_STANDBY_1,
  OWN_COM_ACTIVE_1,
  OWN_COM_STANDBY_2,
  OWN_COM_ACTIVE_2,
  kOwnValueCount
};
static_assert(kOwnValueCount == 41);

struct OwnFlightData {
  std::atomic<double> v[kOwnValueCount];
  double Get(OwnValue i) const { return v[i].load(std::memory_order_relaxed); }
  void Reset();
};

// One follower smoothing slot. The target is written by the receive loop and read by the dispatch
// procedure; value and divisor live on the simulator's thread.
struct SmoothSlot {
  double value = 0.0;
  std::atomic<double> target{0.0};
  double divisor = 0.0;
};
constexpr int kSmoothSlotCount = 15;

struct LinkState {
  SharedVarBlock vars;
  OwnFlightData own;
  SmoothSlot slots[kSmoothSlotCount];
  std::atomic<double> lastGearHandle{0.0};
  // Platform-clock seconds of the last flight record applied; the follower stops smoothing when records stop.
  std::atomic<double> lastFlightRecordTime{-1e9};
};

// Created on first use and kept for the life of the process.
LinkState& State();

// ---- Module flags
// ------------------------------------------------------------------------------------------
extern std::atomic<int32_t> linkStopFlag;  // 0 run, 1 stop requested, 2 the sender has finished its clean-up
extern std::atomic<uint8_t> linkRunning;   // 1 from the launch until the stop hand-shake saw the threads end
extern std::atomic<int8_t> linkStatus;     // 0 not connected yet, 1 connected, 2 failed or lost
extern std::atomic<uint8_t> linkRole;      // 0 master, 1 follower

// ---- Named variables
// --------------------------------------------------------------------------------------- The copy of a fixed
// variable read this frame.
double FixedCopy(FixedVar v);
void SetFixedCopy(FixedVar v, double value);
// Reads and writes a fixed variable through its id now (nothing when it has no id).
double ReadFixed(FixedVar v);
void WriteFixed(FixedVar v, double value);

// ---- Details log "SharedDetails.log" ---------------------------------------------------------------------
// Appends one line (the text and "\n"). Lines are kept in memory and written together, at the latest
// kDetailsLogDelay platform seconds after the first of them (the link threads and every frame look), so that
// a busy link does not open the file for each one. The file is capped: once it would pass kDetailsLogCap
// bytes it is renamed to "SharedDetails.log.old" (replacing the one before) and a new file begins, so a peer
// cannot fill the disk.
constexpr long kDetailsLogCap = 8L * 1024 * 1024;
constexpr double kDetailsLogDelay = 0.05;
void writeDetailsLog(const std::string& text);
void FlushDetailsLog();
void FlushDetailsLogIfDue();
void SetDetailsLogCapForTesting(long bytes);  // 0 restores the default

// A number as a text stream prints it by default: six significant digits, exponent form when long.
std::string formatDouble(double value);

// Path of a file in the Documents folder under \Kestrane\Tessaro\.
std::string TessaroPath(const char* file_name);

}  // namespace crewlink
