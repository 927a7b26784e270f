#pragma once
// The autopilot-interface members of the hub that the guidance code writes: AP/FD engagement, the logic
// elements of the mode logic (the selected targets are cApTargets, written by the FCU target selection), the ILS deviation block, the lateral-navigation outputs, the
// lateral guidance law's state and the roll control. Units: degrees, kt, ft, ft/min, seconds. The hub holds
// one (cFMGC_Data::ap); the update thread is its only writer.
#include <cstdint>

#include "fmgs/hub/logic_elements.h"

// ILS deviations filtered for the localizer law. -999999 marks "no ILS" in the filtered deviation, the raw
// deviation and the course.
struct cIlsDeviations {
  static constexpr double kUnusable = -999999.0;
  static constexpr int32_t kNoCourse = -999999;
  uint8_t ilsLost = 1;
  double locDeviation = kUnusable;  // filtered, -1..1 across the receiver's full scale
  double locMemory = 0.0;
  int32_t ilsCourse = kNoCourse;  // degrees
  double locRate = 0.0;           // per s
  double locRateMemory = 0.0;
  uint8_t usable = 0;
  uint8_t prevUsable = 0;
  int32_t receiverCourse = 0;
  int32_t courseNotUsable = kNoCourse;
  double rawLocDeviation = kUnusable;
  double deviationNotUsable = kUnusable;
};

// What the lateral navigation (fly_lnav) hands the guidance law.
struct cLNavOutputs {
  int32_t kind = 0;                     // 1 fly desiredTrack as a heading, 2 as a track, 3 follow the path
  double desiredTrack = 0.0;            // degrees magnetic (heading legs)
  int32_t turnDir = 0;                  // preset direction: 0 shortest, 2 negative request, other positive
  double crossTrack = 0.0;              // NM, positive right of the path
  double trackAngleError = 0.0;         // degrees
  double nominalBank = 0.0;             // degrees, negative for a right turn
  double longStraightCorrection = 0.0;  // degrees
};

// Roll control: a PI law from the bank request to the roll command of the fly-by-wire reply. Gains are pairs
// (high speed, low speed); both are equal.
struct cRollControl {
  double rollCommand = 0.0;  // -20..20
  double bankTarget = 0.0;
  double errorGain[2] = {-0.5, -0.5};
  double integralGain[2] = {-0.055, -0.055};
  double rollRateGain[2] = {-0.1, -0.1};
  double bankLimit[2] = {30.0, 30.0};
  double unused[2] = {1.0, 1.0};
  double bankRateLimit[2] = {5.0, 5.0};  // degrees per second
  double rateLimitedTarget = 0.0;
  double integrator = 0.0;  // -20..20
  double prevIntegrand = 0.0;
};

struct cAutopilotState {
  cAutopilotState();

  // Engagement state.
  uint8_t planOk = 0;
  uint8_t airDataValid = 0;
  uint8_t noInhibit = 0;
  uint8_t fd1On = 0;
  uint8_t fd2On = 0;
  uint8_t ap1Engaged = 0;
  uint8_t ap2Engaged = 0;
  uint8_t apJustEngaged = 0;
  uint8_t fd1JustOn = 0;
  uint8_t ap1JustEngaged = 0;
  uint8_t ap2JustEngaged = 0;
  uint8_t goAroundCondition = 0;
  uint8_t goAroundLatched = 0;
  uint8_t takeoffCondition = 0;
  uint8_t takeoffLatched = 0;
  uint8_t leversAbove74 = 0;
  uint8_t runwayCondition = 0;
  uint8_t runwayLatched = 0;
  // Button levels seen last ("TS_MPL_FD", "TS_AP_LOC", "TS_AP_EXP", "TS_AP_LOC2", "TS_AP_HDGTRK_but").
  uint8_t prevButton[5] = {};
  uint8_t apLevel[2] = {};  // "TS_AP_AP1", "TS_AP_AP2" seen last

  // Logic elements, durations set by the constructor.
  cLogicEdge accelAltEdge;
  cLogicEdge anyApEdge, ap1Edge, ap2Edge;
  cLogicLatch ap1Latch, ap2Latch, fd1Latch, fd2Latch;
  cLogicEdge fd1Edge;
  cLogicEdge modeClearEdge;
  cLogicTimer powerUpPulse;  // 120 s
  cLogicLatch takeoffLatch;
  cLogicEdge leverEdge;
  cLogicTimer leverPulse;  // 0.9 s
  cLogicLatch runwayLatch;
  cLogicTimer goAroundPulse;  // 0.9 s
  cLogicLatch goAroundLatch;
  cLogicEdge mode18Edge;
  cLogicEdge engineStartEdge;

  double speedRef = 0.0;        // kt
  double altAtOpenClimb = 0.0;  // ft
  int32_t vertExtra = 0;  // cleared by engaging a vertical mode

  // Lateral guidance.
  uint8_t managedLat = 0;
  double maxBank = 25.0;         // degrees
  double maxBankSetting = 30.0;  // managed modes
  double bankRequest = 0.0;
  cLNavOutputs lnav;
  double pathBankState = 0.0;
  uint8_t locCapturePossible = 0;
  uint8_t locConfirmed = 0;
  cLogicTimer locConfirmTimer;  // 10 s
  uint8_t fdDisplay = 0;        // "TS_AP_HDGmode_setDisp" > 0
  int32_t lastActiveMode = 0;   // the previous call's active lateral mode and guidance kind
  int32_t lastGuidanceKind = 0;
  uint8_t seqSuppressed = 0;  // no selected-heading sequencing while set

  cIlsDeviations ils;
  cRollControl roll;
};

inline cAutopilotState::cAutopilotState() {
  powerUpPulse.duration = 120.0;
  leverPulse.duration = 0.9;
  goAroundPulse.duration = 0.9;
  locConfirmTimer.duration = 10.0;
}
