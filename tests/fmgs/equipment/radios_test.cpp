/*
 * Places the aircraft, tunes receivers by frequency, runs UpdateReception and reads ident,
 * station, distance and deviation back from the receivers. Simulator values enter through the
 * panel store, stations through the navaid file behind the host's "FS9GPS". Tuning has to come
 * before the reception pass, since a VOR that was never tuned takes no station. The VOR deviation
 * cases need no panel and hand position and variation straight to the receiver. The tuning cases
 * fix the scales: hundredths of a MHz for a VOR, kHz x 10000 for an ADF.
 */
#include <cmath>
#include <fstream>

#include "equipment_fixture.h"

namespace {

using equipment_test::EquipmentFixture;

// The expected position of FFM, compared with what the receiver stored to within 0.002 degrees,
// about 0.1 NM.
constexpr double kFfmLat = 50.053611, kFfmLon = 8.637222;

class RadioTest : public EquipmentFixture {};

TEST_F(RadioTest, AVorTunedByFrequencyReceivesItsStationAndIdent) {
  SetPosition(50.2, 8.9);  // about 13 NM north-east of FFM 114.20
  radios().vor1.SetFrequency(true, 114, 20, CAbstractRadio::kTuneManual);
  radios().vor2.SetFrequency(true, 116, 70, CAbstractRadio::kTuneManual);  // TAU
  EXPECT_EQ(store().GetLVar("VOR1ManuallySelected"), 1);
  radios().UpdateReception();
  EXPECT_STREQ(radios().vor1.ident, "FFM");
  EXPECT_EQ(radios().vor1.dmeAvailable, 1);
  EXPECT_NEAR(radios().vor1.station.lat, kFfmLat, 0.002);
  EXPECT_NEAR(radios().vor1.station.lon, kFfmLon, 0.002);
  EXPECT_NEAR(radios().vor1.dmeDistance, 13.6, 0.3);
  EXPECT_STREQ(radios().vor2.ident, "TAU");
  // Out of the 30-NM range without a fly-by-wire altitude: nothing received, nothing changed.
  SetPosition(48.0, 8.9);
  // The first pass left "FFM" here. Clearing it makes the empty ident below mean that this pass
  // received nothing.
  radios().vor1.SetIdent(nullptr);
  radios().UpdateReception();
  EXPECT_STREQ(radios().vor1.ident, "");
}

TEST_F(RadioTest, AnUntunedReceiverReceivesNothing) {
  SetPosition(kFfmLat, kFfmLon);
  // Written straight into the field, past SetFrequency, so the receiver still counts as untuned.
  // The aircraft stands on the station, so range cannot be the reason for the empty ident.
  radios().vor1.active = 11420;  // the frequency, but never tuned
  radios().UpdateReception();
  EXPECT_STREQ(radios().vor1.ident, "");
}

// Ten degrees off the course are a deviation of 1.0. On the FROM side it is course minus radial:
// 90 and 100 give -1.0. On the TO side it is radial minus the reciprocal course: 90 and 265 give
// (265 - 270) / 10 = -0.5. The cases with course 0 and 350 take the reciprocal across north: 350
// becomes 170, and radial 175 gives 0.5.
TEST(VorDeviation, ToFromAndDeviationByRadial) {
  const struct {
    double course, radial;
    int from;
    double deviation;
  } cases[] = {
      {90, 270, 0, 0.0}, {90, 100, 1, -1.0}, {90, 265, 0, -0.5}, {90, 275, 0, 0.5},
      {90, 95, 1, -0.5}, {90, 85, 1, 0.5},   {0, 180, 0, 0.0},   {350, 175, 0, 0.5},
  };
  const cLatLon station = {50.0, 8.0};
  for (const auto& c : cases) {
    CVorRadio vor(1);
    vor.course = c.course;
    cLatLon aircraft;
    // Puts the aircraft on the wanted radial as seen from the station. With a variation of 0 the
    // true bearing is also the magnetic radial.
    PointFromCourseDistance(&aircraft, station, c.radial, 20.0);
    vor.UpdateDeviationFrom(aircraft, true, station.lat, station.lon, 0.0);
    EXPECT_NEAR(vor.radial, c.radial, 0.01) << c.course << "/" << c.radial;
    EXPECT_EQ(vor.from, c.from) << c.course << "/" << c.radial;
    EXPECT_NEAR(vor.deviation, c.deviation, 0.01) << c.course << "/" << c.radial;
    EXPECT_NEAR(vor.dmeDistance, 20.0, 0.01);
  }
  // The radial is magnetic: the simulator's variation (east positive) comes off.
  CVorRadio vor(1);
  vor.course = 90;
  cLatLon aircraft;
  PointFromCourseDistance(&aircraft, station, 272.0, 20.0);
  // 272 true less 2 east is radial 270, the reciprocal of course 90, hence TO with no deviation.
  vor.UpdateDeviationFrom(aircraft, true, station.lat, station.lon, 2.0);
  EXPECT_NEAR(vor.radial, 270.0, 0.01);
  EXPECT_NEAR(vor.deviation, 0.0, 0.01);
}

TEST_F(RadioTest, DmePairsMeasureTheirDistances) {
  SetPosition(50.2, 8.9);
  radios().dme[0].SetFrequency(true, 114, 20, CAbstractRadio::kTuneManual);  // FFM
  radios().dme[1].SetFrequency(true, 113, 0, CAbstractRadio::kTuneManual);   // EGE, a DME only
  radios().dme[2].SetFrequency(true, 109, 20, CAbstractRadio::kTuneManual);  // LBU, out of range
  radios().UpdateReception();
  EXPECT_STREQ(radios().dme[0].ident, "FFM");
  EXPECT_NEAR(radios().dme[0].distance, GreatCircleDistance({50.2, 8.9}, {kFfmLat, kFfmLon}), 0.05);
  EXPECT_STREQ(radios().dme[1].ident, "EGE");
  EXPECT_NEAR(radios().dme[1].distance, GreatCircleDistance({50.2, 8.9}, {49.96, 8.646667}), 0.05);
  EXPECT_STREQ(radios().dme[2].ident, "");
  // The next pass recomputes from the stored station as the aircraft moves.
  SetPosition(50.1, 8.7);
  radios().UpdateReception();
  EXPECT_NEAR(radios().dme[0].distance, GreatCircleDistance({50.1, 8.7}, {kFfmLat, kFfmLon}), 0.05);
}

TEST_F(RadioTest, IlsLocalizerAndGlideSlopeFromTheNavReceiver) {
  const struct {
    double locValid, loc, gsValid, gs;
    uint8_t wantLocValid, wantGsValid;
    double wantLoc, wantGs;
  } cases[] = {
      {1, 12.5, 1, -40, 1, 1, 12.5, -40},
      {1, 200, 1, -300, 1, 1, 119, -119},
      {0, 5, 0.4, 3, 0, 1, 5, 3},
  };
  // Deviations are limited to 119 either way: 200 becomes 119 and -300 becomes -119. A validity of
  // 0.4 already counts as valid, so it must not be cut to an integer first. An invalid localizer
  // still passes its deviation on (5 in the last case), so a reader has to check the valid flag.
  for (const auto& c : cases) {
    store().SetAircraftVar(628, 1, c.locValid);
    store().SetAircraftVar(638, 1, c.loc);
    store().SetAircraftVar(630, 1, c.gsValid);
    store().SetAircraftVar(639, 1, c.gs);
    store().SetAircraftVar(623, 1, 0.8);
    radios().UpdateReception();
    EXPECT_EQ(radios().ils.locValid, c.wantLocValid);
    EXPECT_EQ(radios().ils.gsValid, c.wantGsValid);
    EXPECT_EQ(radios().ils.locDeviation, c.wantLoc);
    EXPECT_EQ(radios().ils.gsDeviation, c.wantGs);
    EXPECT_EQ(radios().ils.signal, 0.8);
  }
}

TEST_F(RadioTest, TuningSwapAndReturnToAuto) {
  CVorRadio& vor = radios().vor1;
  EXPECT_EQ(vor.active, 11060);
  EXPECT_EQ(vor.standby, 11620);
  vor.SetFrequency(true, 114, 20, CAbstractRadio::kTuneManual);
  // Tuning the active side overwrites 11420 and leaves the standby alone, so the swap below brings
  // up the initial 11620.
  vor.SetFrequency(true, 110, 60, CAbstractRadio::kTuneManual);
  vor.Swap();
  EXPECT_EQ(vor.active, 11620);
  EXPECT_EQ(vor.standby, 11060);
  EXPECT_EQ(vor.tuneMode, CAbstractRadio::kTuneSwapped);
  // The swap also takes back the manual flag that SetFrequency had set.
  EXPECT_EQ(store().GetLVar("VOR1ManuallySelected"), 0);
  vor.SetIdent("ABCDEFGHIJKLMNOPQRS");
  // The ident holds 15 characters and the terminator; the rest is cut off.
  EXPECT_STREQ(vor.GetIdent(), "ABCDEFGHIJKLMNO");
  vor.ReturnToAuto();
  EXPECT_EQ(vor.untuned, 1);
  EXPECT_STREQ(vor.ident, "");
  // Back from the swapped 11620 to the frequency a new receiver starts with.
  EXPECT_EQ(vor.active, 11060);

  // The ADF's one scale: kHz x 10000 inside, Hz from the simulator.
  store().SetAircraftVar(613, 1, 338000, "hertz");
  int whole, fraction;
  radios().adf1.GetFrequency(true, &whole, &fraction);
  EXPECT_EQ(whole, 338);
  EXPECT_EQ(fraction, 0);
  // The fraction is in hundredths of a kHz: 410 and 50 are 410.5 kHz, stored as 4105000. Tuning
  // the standby side sets the manual flag too.
  radios().adf1.SetFrequency(false, 410, 50, CAbstractRadio::kTuneManual);
  EXPECT_EQ(radios().adf1.standby, 4105000);
  EXPECT_EQ(store().GetLVar("ADF1ManuallySelected"), 1);
  EXPECT_DOUBLE_EQ(AdfInternalToKhz(radios().adf1.standby), 410.5);

  // COM radios are read, never tuned.
  store().SetAircraftVar(604, 2, 121800000, "hertz");
  // Here the fraction comes in thousandths of a MHz, so 121.8 MHz reads as 121 and 800, not 80 as
  // on a VOR's scale.
  radios().com2.GetFrequency(true, &whole, &fraction);
  EXPECT_EQ(whole, 121);
  EXPECT_EQ(fraction, 800);
}

TEST_F(RadioTest, AnAdfShowsTheNearestNdbOnItsFrequency) {
  SetPosition(50.0, 8.45);
  store().SetAircraftVar(613, 1, 338000, "hertz");
  radios().adf1.SetFrequency(false, 338, 0, CAbstractRadio::kTuneManual);  // tuned: no longer untuned
  radios().UpdateReception();
  EXPECT_STREQ(radios().adf1.ident, "FW");
}

// Stations on 114.60, 114.604 and 114.65 MHz: the first two are received on 114.60, the third is not.
class FrequencyMatchTest : public EquipmentFixture {
 protected:
  // Writes the file on each call and returns the same path within one process; the process id
  // keeps parallel runs apart.
  static std::string File() {
    const std::string path = "/tmp/equipment_navaids_" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path) << "VA,A,114.60,1,1,130,50.00,8.00,0,ED,0\n"
                           "VB,B,114.604,1,1,130,52.00,8.00,0,ED,0\n"
                           "VC,C,114.65,1,1,130,54.00,8.00,0,ED,0\n";
    return path;
  }
  // The argument is evaluated before the base class is built, so the file exists by the time the
  // base constructs the host's GPS with it.
  FrequencyMatchTest() : EquipmentFixture(File()) {}
  ~FrequencyMatchTest() override { std::remove(File().c_str()); }
};

// On 114.60 the limit is 0.005 MHz: 114.604 is 0.004 away and matches, 114.65 is 0.05 away and
// does not. The stations lie two degrees of latitude, 120 NM, apart.
TEST_F(FrequencyMatchTest, WithinHalfAHundredthOfAMegahertz) {
  const struct {
    double lat, lon;
    const char* ident;
  } cases[] = {{50.1, 8.0, "VA"}, {52.1, 8.0, "VB"}, {54.1, 8.0, ""}};
  for (const auto& c : cases) {
    SetPosition(c.lat, c.lon);  // one station within range at a time
    // The receiver is shared by all cases, so a match from the case before must not pass for one
    // in this case, least of all in the last, which expects none.
    radios().vor1.SetIdent(nullptr);
    radios().vor1.SetFrequency(true, 114, 60, CAbstractRadio::kTuneManual);
    radios().UpdateReception();
    EXPECT_STREQ(radios().vor1.ident, c.ident);
  }
}

}  // namespace
