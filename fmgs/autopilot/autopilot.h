#pragma once
// The autopilot interface, the mode logic and the lateral guidance law of the hub, run once per FMGC cycle
// on the update thread in this order: UpdateIlsDeviations, FilterAircraftState, ReadAPButtons, (the FCU
// target selection), UpdateModes, UpdateLateralGuidance. Their state is cFMGC_Data::ap.
//
// Signs: a bank request or nominal bank is positive for a left turn and negative for a right turn; a
// cross-track error is positive right of the path; angles in degrees, speeds in kt, altitudes in ft.
//
// Lateral modes: 1 heading, 2 track, 3 NAV, 4 runway, 5/6 localizer (6 capture, 5 tracking), 7 and 8 no
// law, 9/10 localizer. Vertical modes: 1 takeoff, 2 VS, 3 FPA, 4 managed climb, 5 open climb, 6 open
// descent, 8 altitude capture (armed only), 9/10 expedite climb/descent, 12 managed descent, 18 go-around.
#include <cstdint>

class cFMGC_Data;
class cLNav;
struct cRollControl;
struct cAircraftState;

// The FCU knob modes the mode logic reads ("TS_AP_*mode*" L:vars: 1.0 pushed, -1.0 pulled, exactly).
struct cFcuKnobs {
  bool spdPushed = false, spdPulled = false;
  bool hdgPushed = false, hdgPulled = false;
  bool altPushed = false, altPulled = false;
  bool vsPushed = false, vsPulled = false;
};
cFcuKnobs ReadFcuKnobs();

// Autopilot interface.
void UpdateIlsDeviations(cFMGC_Data& hub);
void FilterAircraftState(cFMGC_Data& hub);
void ReadAPButtons(cFMGC_Data& hub);
void ResetGuidanceStateAp(cFMGC_Data& hub);
void ResetFlightStateAp(cFMGC_Data& hub);

// Mode logic.
void UpdateModes(cFMGC_Data& hub);

// Lateral modes: action 2 engages, 1 arms, 0 drops.
void SetLNavMode(cFMGC_Data& hub, int mode, int action);
void UpdateLatModeState(cFMGC_Data& hub, int mode, int action);
void UpdateMaxBank(cFMGC_Data& hub);
// Laws; each returns a bank request (degrees).
double HeadingLaw(cFMGC_Data& hub, bool useTrack, bool noPreset, bool presetIs2, double target);
double LocalizerLaw(cFMGC_Data& hub);
double PathLaw(cFMGC_Data& hub);
void RollControlUpdate(cRollControl& roll, const cAircraftState& aircraft, double maxBank, double bankRequest,
                       double dt);
void UpdateLateralGuidance(cFMGC_Data& hub, cLNav* lnav);

// Sets the hub's hooks to the functions above and fly_lnav on `lnav`, and the TO-waypoint hook.
void InstallGuidanceHooks(cFMGC_Data* hub, cLNav* lnav);
