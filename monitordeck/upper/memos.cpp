// The memo column of the upper display, with the pushback detection behind "NW STRG DISC".
#include <cmath>

#include "monitordeck/ecam/geodesy.h"
#include "monitordeck/upper/upper_kit.h"

namespace monitordeck {

using namespace upper;

namespace upper {

// One frame of the motion state: the angle between the last movement and the heading, 0 to 180 degrees, or
// 0 once the aircraft has stood still for more than 20 frames.
double UpdatePushbackAngle(VarBlock& vb, const AircraftData& ad) {
  constexpr double kDegToRad = 0.017453292519943295;
  const GeoPosition present{ad[AD_PLANE_LATITUDE] * kDegToRad, ad[AD_PLANE_LONGITUDE] * kDegToRad};
  double result[3] = {0, 0, 0};
  // The first frame has no last position: a movement all the way from (0, 0) would be no movement at all.
  if (vb.MemoRefValid) {
    GeodesicInverse(present, {vb.MemoRefLatitude, vb.MemoRefLongitude}, result);
    if (result[2] > 0.001) {
      for (int i = 0; i < 3; ++i) vb.MemoLegResult[i] = result[i];
      vb.MemoCounter = 0;
    }
  }
  double angle = std::fabs((vb.MemoLegResult[1] - ad[AD_PLANE_HEADING_DEGREES_GYRO]) / kDegToRad);
  if (result[2] < 0.001) {
    vb.MemoCounter = vb.MemoCounter + 1;
    if (vb.MemoCounter > 20) {
      vb.MemoCounter = 21;
      angle = 0;
    }
  }
  if (angle > 180) angle -= 360;
  angle = std::fabs(angle);
  vb.MemoRefLatitude = present.latitude;
  vb.MemoRefLongitude = present.longitude;
  vb.MemoRefValid = true;
  vb.TrackHeadingDiff = angle;
  return angle;
}

}  // namespace upper

void D2DGauge::DrawMemos() {
  SharedState& st = GetSharedState();
  if (!st.varBlock || !st.aircraftData) return;
  VarBlock& vb = *st.varBlock;
  const AircraftData& ad = *st.aircraftData;
  int line = 1;
  auto memo = [&](bool on, const draw::Color& brush, const char* text) {
    if (on) DrawMemoLine(brush, line++, text);
  };
  memo(IsSet(GetNamedVar(LV_MW_03a)), brushRed, "AP OFF");
  memo(IsSet(GetNamedVar(LV_ATHR_Disc_Ecam_Memo)), brushAmber, "A/THR OFF");
  memo(IsSet(GetNamedVar(LV_MEMO_01)), brushMagenta, "T.O INHIBIT");
  memo(IsSet(GetNamedVar(LV_MEMO_02)), brushMagenta, "LDG INHIBIT");
  memo(IsSet(GetNamedVar(LV_TS_FBW_STEEP)), brushGreen, "STEEP APPR");
  memo(IsSet(GetNamedVar(LV_MEMO_03)), brushGreen, "CTR TK FEEDG");
  memo(IsSet(GetNamedVar(LV_MEMO_04)), brushGreen, "FUEL X FEED");
  const double speedBrake = GetNamedVar(LV_MEMO_06);
  memo(speedBrake == 1, brushGreen, "SPD BRK");
  if (speedBrake == 2) {
    // The flashing memo keeps its line in both blink phases, so the memos below it stay put.
    if (GetNamedVar(LV_Blink_state) != 0) DrawMemoLine(brushAmber, line, "SPD BRK");
    ++line;
  }
  memo(IsSet(GetNamedVar(LV_MEMO_07)), brushGreen, "AUTO BRK LO");
  memo(IsSet(GetNamedVar(LV_MEMO_08)), brushGreen, "AUTO BRK MED");
  memo(IsSet(GetNamedVar(LV_MEMO_09)), brushGreen, "AUTO BRK MAX");
  memo(IsSet(GetNamedVar(LV_MEMO_10)), brushGreen, "BRK FAN");
  memo(IsSet(GetNamedVar(LV_MEMO_11)), brushGreen, "PARK BRK");
  memo(IsSet(GetNamedVar(LV_MEMO_12)), brushGreen, "WING A.ICE");
  memo(IsSet(GetNamedVar(LV_MEMO_13)), brushGreen, "ENG A.ICE");
  memo(IsSet(GetNamedVar(LV_MEMO_14)), brushGreen, "HYD PTU");
  // Only the gauge that keeps the upper display's state moves the motion state; the other reads it.
  const double angle = UpdatesUpperState() ? UpdatePushbackAngle(vb, ad) : vb.TrackHeadingDiff.load();
  const bool running = ad[AD_GENERAL_ENG_COMBUSTION_1] == 1 || ad[AD_GENERAL_ENG_COMBUSTION_2] == 1;
  memo(ad[AD_AIRSPEED_INDICATED] < 50 && angle > 100, running ? brushAmber : brushGreen, "NW STRG DISC");
  memo(IsSet(GetNamedVar(LV_MEMO_15)), brushGreen, "RAT OUT");
  memo(IsSet(GetNamedVar(LV_MEMO_16)), brushGreen, "IGNITION");
  memo(IsSet(GetNamedVar(LV_MEMO_17)), brushGreen, "LDG LT");
  memo(IsSet(GetNamedVar(LV_MEMO_18)), brushGreen, "STROBE LT OFF");
  memo(IsSet(GetNamedVar(LV_MEMO_19)), brushGreen, "EMER GEN");
  memo(IsSet(GetNamedVar(LV_MEMO_20)), brushGreen, "APU AVAIL");
  memo(IsSet(GetNamedVar(LV_MEMO_21)), brushGreen, "APU BLEED");
  memo(IsSet(GetNamedVar(LV_MEMO_22)), brushGreen, "TCAS STBY");
  memo(IsSet(GetNamedVar(LV_MEMO_23)), brushGreen, "GPWS FLAP 3");
}

}  // namespace monitordeck
