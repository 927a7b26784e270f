// FIX INFO on a real hub and device: reference fixes from the sample data (KERAX lies 12 NM north of the
// eastbound route at lon 9.2), radial, radius and abeam crossings with their predictions, the insertion of a
// crossing point, the entries' refusals and the export's lines.
#include <fstream>
#include <sstream>
#include <string>

#include "fmgs/path/fpl_export.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_fix_info.h"
#include "platform/os/paths.h"
#include "tests/fmgs/pages/rev_pages_fixture.h"

namespace rev_pages_test {
namespace {

class FixInfoTest : public RevPagesTest {
 protected:
  FixInfoTest() {
    // predictions: 40 NM per degree of longitude, 10 min per waypoint, climbing 1000 ft per waypoint
    cFlightPlan* p = hub_->activePlan();
    const int n = p->WptCount();
    const cLatLon dest = {50.0, 13.0};
    for (int i = 0; i < n; ++i) {
      cFPWaypoint* w = p->WptAt(i);
      w->distToGo = cLatLon::IsSet(&w->fix) ? GreatCircleDistance(w->fix, dest) : 0.0;
      w->predTime = 36000.0 + i * 600.0;
      w->predAlt = 3000.0 + i * 1000.0;
    }
    p->distToDest = GreatCircleDistance(p->WptAt(0)->fix, dest);
    device_->PushPage(kPageFixInfo, 0);
  }
  cMCDUPage_FixInfo* Page() { return static_cast<cMCDUPage_FixInfo*>(device_->pages[kPageFixInfo]); }
  const FixInfoElement& El(int e) { return (*Page()->fixes[Page()->fixSel].elements)[e]; }
  std::string Export() {
    std::lock_guard lock(hub_->fpLock);
    WriteFplData(*hub_, hub_->activePlan(), false, root_.lnav->Services());
    std::ifstream in(os::MapPath(std::string(hub_->documentsFolder) + "MCDUFPLData.txt"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(FixInfoTest, RadialCrossingWithPredictionsIsInsertedOnce) {
  Enter("KERAX", kKeyLsk1L);
  EXPECT_NE(Text(2).find("KERAX"), std::string::npos) << Text(2);
  Enter("180", kKeyLsk1L + 1);
  const FixInfoElement& e = El(0);
  EXPECT_STREQ(e.name, "KER180");
  EXPECT_NEAR(e.lat, 50.0, 0.01);
  EXPECT_NEAR(e.lon, 9.2, 0.05);  // 12 NM south of the fix, with a few degrees of variation
  // between DEF (lon 9, 10:20, 5000 ft) and GHI (lon 10, 10:30, 6000 ft), in proportion to the distance
  const cFlightPlan* p = hub_->activePlan();
  const cLatLon x = {e.lat, e.lon};
  const double frac =
      GreatCircleDistance(p->WptAt(2)->fix, x) / GreatCircleDistance(p->WptAt(2)->fix, p->WptAt(3)->fix);
  EXPECT_NEAR(e.utc, 37200 + frac * 600.0, 2.0);
  EXPECT_NEAR(e.alt, 5000 + frac * 1000.0, 10.0);
  EXPECT_NEAR(e.dtg, p->distToDest - (p->WptAt(3)->distToGo + GreatCircleDistance(x, p->WptAt(3)->fix)), 1.0);
  EXPECT_EQ(e.nextWptId, p->WptAt(3)->id);
  EXPECT_NE(Text(4).find("*180'"), std::string::npos) << Text(4);
  char hhmm[16];
  std::snprintf(hhmm, sizeof hhmm, "%02d%02d", e.utc / 3600, e.utc / 60 % 60);
  EXPECT_NE(Text(4).find(hhmm), std::string::npos) << Text(4);
  // The export carries the fix, the crossing's name and the 320 NM line.
  const std::string text = Export();
  const cLookupCandidate& ref = *Page()->fixes[0].refPoint;
  char fix[80];
  std::snprintf(fix, sizeof fix, "%f,%f,", ref.latitude, ref.longitude);
  EXPECT_NE(text.find(std::string("WPT0,TF,KERAX,") + fix), std::string::npos) << text;
  EXPECT_NE(text.find("WPT0,TF,KER180,"), std::string::npos);
  EXPECT_NE(text.find(",0,0,0,0,0,,0\r\n"), std::string::npos);
  const size_t seg = text.find(std::string("SEG0,STRAIGHT,") + fix);
  ASSERT_NE(seg, std::string::npos);
  EXPECT_EQ(text.substr(text.find("\r\n", seg) - 4, 4), ",4,2");

  const int count = hub_->activePlan()->WptCount();
  Enter("", kKeyLsk1L + 1);  // insert the crossing point
  EXPECT_EQ(hub_->activePlan()->WptCount(), count + 1);
  EXPECT_STREQ(hub_->activePlan()->WptAt(3)->ident, "KER180");
  EXPECT_STREQ(hub_->activePlan()->WptAt(4)->ident, "GHI");
  EXPECT_NE(Text(4).find(" 180'"), std::string::npos) << Text(4);
  Enter("", kKeyLsk1L + 1);
  EXPECT_EQ(hub_->activePlan()->WptCount(), count + 1);
  EXPECT_EQ(Export().find(std::string("SEG0,STRAIGHT,") + fix), std::string::npos);  // its line is gone
}

TEST_F(FixInfoTest, RadiusEntersTheCircleOnlyWhenLargeEnough) {
  Enter("KERAX", kKeyLsk1L);
  Enter("10", kKeyLsk1L + 3);
  EXPECT_EQ(El(3).value, -1);
  EXPECT_NE(Text(8).find(" [ ]NM"), std::string::npos) << Text(8);
  Enter("15", kKeyLsk1L + 3);
  EXPECT_STREQ(El(3).name, "D015KER");
  EXPECT_NEAR(El(3).lat, 50.0, 0.01);
  // entered west of the abeam point: 15 NM from the fix
  EXPECT_LT(El(3).lon, 9.2);
  EXPECT_NEAR(GreatCircleDistance({El(3).lat, El(3).lon}, {50.2, 9.2}), 15.0, 0.1);
  EXPECT_NE(Text(8).find("*015 NM"), std::string::npos) << Text(8);
  EXPECT_NE(Export().find("SEG0,CURVE,"), std::string::npos);
  // CLR removes it and its circle
  device_->scratchpad[0] = '\0';
  device_->clrFlag = 1;
  Press(kKeyLsk1L + 3);
  EXPECT_EQ(El(3).value, -1);
  EXPECT_EQ(Export().find("SEG0,CURVE,"), std::string::npos);
}

TEST_F(FixInfoTest, AbeamLineAndRunwayReference) {
  Enter("KERAX", kKeyLsk1L);
  Press(kKeyLsk1L + 4);
  EXPECT_STREQ(El(2).name, "ABKER");
  // from the fix north of the eastbound leg, towards it (the great circle runs a little north of east)
  EXPECT_NEAR(El(2).value, 180, 1);
  EXPECT_NEAR(El(2).lon, 9.2, 0.01);
  EXPECT_NE(Text(10).find("*17"), std::string::npos) << Text(10);
  // a runway becomes the reference at its threshold; the elements of the fix before are dropped
  Enter("EDDF07C", kKeyLsk1L);
  const FixInfoFix& f = Page()->fixes[0];
  EXPECT_EQ(f.entryKind, 8);
  EXPECT_NEAR(f.refPoint->latitude, 50.032542, 1e-5);
  EXPECT_EQ(El(2).value, -1);
  EXPECT_NE(Text(2).find("EDDF07C"), std::string::npos);
}

TEST_F(FixInfoTest, RefusedEntries) {
  struct Case {
    const char* name;
    bool withFix;
    const char* text;
    int key;
    const char* message;
  } cases[] = {
      {"unknown reference", false, "QQQQQ", kKeyLsk1L, "BAD FORMAT"},
      {"runway of no airport", false, "ZZZZ07C", kKeyLsk1L, "BAD FORMAT"},
      {"radius too large", true, "300", kKeyLsk1L + 3, "OUT OF RANGE"},
      {"radius not a number", true, "1A", kKeyLsk1L + 3, "BAD FORMAT"},
      {"typed abeam", true, "12", kKeyLsk1L + 4, "NOT ALLOWED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.withFix) Enter("KERAX", kKeyLsk1L);
    Enter(c.text, c.key);
    EXPECT_EQ(Message(), c.message);
  }
  // page keys move between the four fixes and stop at the ends
  for (int i = 0; i < 5; ++i) Press(kKeyNextPage);
  EXPECT_EQ(Page()->fixSel, 3);
  EXPECT_NE(Text(0).find("4"), std::string::npos);
  for (int i = 0; i < 5; ++i) Press(kKeyPrevPage);
  EXPECT_EQ(Page()->fixSel, 0);
}

TEST_F(FixInfoTest, DataResetForgetsEveryFixWhereverThePageIs) {
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "FIX INFO shown" : "another page shown");
    FillPlan(hub_->activePlan(), {"ABC", "DEF", "GHI", "JKL", "MNO", "PQR"}, 50.0);  // the reset clears it
    Enter("KERAX", kKeyLsk1L);
    Enter("180", kKeyLsk1L + 1);
    Press(kKeyNextPage);
    Enter("FFM", kKeyLsk1L);
    Enter("15", kKeyLsk1L + 3);
    ASSERT_NE(Export().find("WPT0,TF,KER180,"), std::string::npos);
    if (!shown) device_->PushPage(kPageFPlanA, 0);
    ASSERT_TRUE(hub_->ResetAllData(true));
    // the export written by the reset and every one after it have no FIX INFO line
    EXPECT_EQ(Export().find("WPT0,"), std::string::npos);
    EXPECT_EQ(Export().find("SEG0,"), std::string::npos);
    if (!shown) device_->PushPage(kPageFixInfo, 0);
    Page()->Draw();
    EXPECT_EQ(Page()->fixSel, 0);
    EXPECT_NE(Text(2).find("\\\\"), std::string::npos) << Text(2);
    EXPECT_EQ(Text(4), "");
    for (const FixInfoFix& f : Page()->fixes) EXPECT_FALSE(f.refPoint && f.refPoint->name[0]);
    EXPECT_EQ(Page()->fixRadial1[0], 0);
    // a radial typed after the reset on a new reference and a new plan works as before
    FillPlan(hub_->activePlan(), {"ABC", "DEF", "GHI", "JKL", "MNO", "PQR"}, 50.0);
    Enter("KERAX", kKeyLsk1L);
    Enter("180", kKeyLsk1L + 1);
    EXPECT_STREQ(El(0).name, "KER180");
    Page()->ResetFixes();
  }
}

}  // namespace
}  // namespace rev_pages_test
