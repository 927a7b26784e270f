// DIR TO revisions: abeam points of the skipped waypoints, RADIAL IN / RADIAL OUT with the intercept point,
// the target lookup the guidance and the export use, and the export's inbound radial.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/path/fpl_export.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/mag_var.h"
#include "fmgs/pages/page_dir.h"
#include "platform/os/paths.h"
#include "tests/fmgs/pages/rev_pages_fixture.h"

namespace rev_pages_test {
namespace {

// The inertial unit's track and speed, in front of the pages' services.
struct Inertial : cLNavServices {
  cLNavServices* base = nullptr;
  double track = 90.0;
  double speed = 240.0;
  double PresentSpeedKt() override { return speed; }
  double PresentTrackDeg() override { return track; }
  bool DirPageExists() override { return base->DirPageExists(); }
  int DirRadial() override { return base->DirRadial(); }
  bool DirRadialOutbound() override { return base->DirRadialOutbound(); }
  bool DirIntcptInPlan() override { return base->DirIntcptInPlan(); }
  int DirTargetIndex(const cFlightPlan* p) override { return base->DirTargetIndex(p); }
  bool DirTargetPosition(const cFlightPlan* p, cLatLon* out) override {
    return base->DirTargetPosition(p, out);
  }
  cLatLon DirInterceptPoint() override { return base->DirInterceptPoint(); }
  void DeleteRadialIn(bool d) override { base->DeleteRadialIn(d); }
  bool OffsetPage(cOffsetSettings* out) override { return base->OffsetPage(out); }
};

class DirRadialTest : public RevPagesTest {
 protected:
  DirRadialTest() {
    inertial_.base = root_.lnav->Services();
    root_.lnav->SetServices(&inertial_);
    log_ = std::tmpfile();
    g_fmgsLog = log_;
  }
  ~DirRadialTest() override {
    g_fmgsLog = nullptr;
    std::fclose(log_);
    root_.lnav->SetServices(inertial_.base);
  }
  cMCDUPage_Dir* Page() { return static_cast<cMCDUPage_Dir*>(device_->pages[kPageDir]); }
  void At(double lat, double lon, double track) {
    hub_->positions[0].fmgcLat = lat;
    hub_->positions[0].fmgcLon = lon;
    inertial_.track = track;
  }
  // DIR TO a waypoint of the list by its ident.
  void DirTo(const char* ident) {
    Press(kKeyDir);
    ASSERT_EQ(device_->CurrentPageId(), kPageDir);
    Enter(ident, kKeyLsk1L);
    ASSERT_TRUE(hub_->tmpyOpen);
  }
  std::string Log() {
    std::fflush(log_);
    std::rewind(log_);
    std::string s;
    char buf[512];
    while (std::fgets(buf, sizeof buf, log_)) s += buf;
    return s;
  }
  std::string Export() {
    std::lock_guard lock(hub_->fpLock);
    WriteFplData(*hub_, hub_->activePlan(), false, root_.lnav->Services());
    std::ifstream in(os::MapPath(std::string(hub_->documentsFolder) + "MCDUFPLData.txt"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Straight pieces that carry the single number of the inbound radial.
  static int RadialLines(const std::string& text) {
    int n = 0;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("SEG,STRAIGHT,", 0) == 0 && l.size() > 3 && l.compare(l.size() - 3, 3, ",6\r") == 0) ++n;
    return n;
  }
  static int Legs(const cFlightPlan* p, const char* ident) {
    const int i = p->IndexOfIdent(ident, 0);
    return i < 0 ? -1 : p->WptAt(i)->legType;
  }
  Inertial inertial_;
  FILE* log_ = nullptr;
};

TEST_F(DirRadialTest, AbeamPointsOnlyForSkippedWaypointsAheadOfTheAircraft) {
  struct Case {
    const char* name;
    bool defSequenced;
    const char* idents;
    int defLeg;  // leg type of the DEF point in the temporary
  } cases[] = {
      // ABC (lon 8) is behind the aircraft (lon 8.5): no abeam point for it.
      {"plain skipped waypoints", false, "T-P,ABDEF,ABGHI,JKL,", kLegPI},
      // A skipped point that is already an abeam point keeps its name and becomes the first (DF) leg.
      {"skipped abeam point", true, "T-P,DEF,ABGHI,JKL,", kLegDF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hub_->activePlan()->WptAt(hub_->activePlan()->IndexOfIdent("DEF", 0))->sequenced = c.defSequenced;
    At(50.1, 8.5, 90.0);
    DirTo("JKL");
    ClearMessages();
    Press(kKeyLsk1R + 2);
    const cFlightPlan* tmpy = hub_->planInUse;
    EXPECT_EQ(Idents(tmpy).substr(0, std::string(c.idents).size()), c.idents);
    EXPECT_EQ(tmpy->WptAt(1)->legType, c.defLeg);
    EXPECT_EQ(Legs(tmpy, "JKL"), kLegDF);
    EXPECT_EQ(tmpy->WptAt(2)->legType, kLegPI);
    EXPECT_EQ(tmpy->WptAt(2)->role, kRolePseudo);
    // the abeam point is the foot of the perpendicular from GHI on the direct course
    const cFPWaypoint* ab = tmpy->WptAt(2);
    EXPECT_NEAR(ab->fix.lon, 10.0, 0.05);
    EXPECT_GT(ab->fix.lat, 50.0);
    EXPECT_EQ(Page()->dirMode, 2);
    EXPECT_EQ(Idents(hub_->activePlan()).substr(0, 9), "EDDF,ABC,");  // active untouched
    // again: already in abeam mode
    Press(kKeyLsk1R + 2);
    EXPECT_EQ(Message(), "NOT ALLOWED");
    Press(kKeyLsk1L + 5);  // ERASE
    hub_->activePlan()->WptAt(hub_->activePlan()->IndexOfIdent("DEF", 0))->sequenced = 0;
  }
  // without a temporary
  Press(kKeyDir);
  ClearMessages();
  Press(kKeyLsk1R + 2);
  EXPECT_EQ(Message(), "NOT ALLOWED");
}

TEST_F(DirRadialTest, RadialInWithInterceptArmsNavAndExportsTheInboundRadial) {
  At(50.5, 12.0, 180.0);  // east of JKL, flying south onto its 090 radial
  DirTo("JKL");
  Enter("090", kKeyLsk1R + 3);
  cMCDUPage_Dir* page = Page();
  const int expected = static_cast<int>(Wrap360(270.0 + GetMagVar(50.0, 11.0)));
  EXPECT_EQ(page->radialTrueCourse, expected);
  EXPECT_EQ(page->dirMode, 3);
  char line[80];
  std::snprintf(line, sizeof line, "DIR_TO_RADIAL_IN at JKL: 90 => 270 => %d.", expected);
  EXPECT_NE(Log().find(line), std::string::npos) << Log();
  const cFlightPlan* tmpy = hub_->planInUse;
  EXPECT_EQ(Idents(tmpy).substr(0, 19), "IN-BND,INTCPT,JKL,M");
  EXPECT_EQ(tmpy->revMark, 2);
  // the intercept lies on the radial, ahead of the aircraft
  EXPECT_NEAR(tmpy->WptAt(1)->fix.lon, 12.0, 0.01);
  EXPECT_NEAR(tmpy->WptAt(1)->fix.lat, 50.0, 0.15);
  EXPECT_NE(Text(8).find("090'"), std::string::npos) << Text(8);
  EXPECT_TRUE(page->interceptExists);

  Set("MCDU_DIR_RDL_NAVARM", 0);
  Press(kKeyLsk1R + 5);  // INSERT
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_EQ(Get("MCDU_DIR_RDL_NAVARM"), 1.0);
  hub_->ServeLateralRequest();  // the cycle's part of the engagement
  EXPECT_EQ(hub_->latArmed, 1);  // NAV armed on the present heading
  EXPECT_NE(Log().find("MCDU_DIR_RDL_NAVARM: "), std::string::npos);
  bool amber = false;
  for (const McduMessage& m : device_->amberMessages)
    amber |= std::string(m.text) == "ADJUST DESIRED HDG/TRK";
  EXPECT_TRUE(amber);

  // The guidance finds the target by id in the new active plan.
  cLNavServices* svc = root_.lnav->Services();
  EXPECT_EQ(svc->DirTargetIndex(hub_->activePlan()), 2);
  EXPECT_EQ(svc->DirRadial(), expected);
  EXPECT_FALSE(svc->DirRadialOutbound());

  // Export: the intercept line is left out while NAV is armed on an inbound radial, the target and the rest
  // are written, and the radial is drawn from the target outwards with the number 6.
  const std::string text = Export();
  EXPECT_EQ(text.find(",INTCPT,"), std::string::npos);
  EXPECT_NE(text.find("WPT,DF,JKL,"), std::string::npos);
  char seg[120];
  std::snprintf(seg, sizeof seg, "SEG,STRAIGHT,%f,%f,", 50.0, 11.0);
  const size_t at = text.find(seg);
  ASSERT_NE(at, std::string::npos) << text;
  const std::string rest = text.substr(at, text.find("\r\n", at) - at);
  EXPECT_EQ(rest.substr(rest.size() - 2), ",6") << rest;
  double lat1, lon1, lat2, lon2;
  ASSERT_EQ(std::sscanf(rest.c_str(), "SEG,STRAIGHT,%lf,%lf,%lf,%lf", &lat1, &lon1, &lat2, &lon2), 4);
  EXPECT_NEAR(GreatCircleDistance({lat1, lon1}, {lat2, lon2}), 320.0, 0.5);
  EXPECT_GT(lon2, lon1);  // the 090 radial runs east of the target
  EXPECT_EQ(RadialLines(text), 1);

  // The guidance ends the radial: the page forgets its target.
  svc->DeleteRadialIn(true);
  EXPECT_EQ(svc->DirRadial(), -1);
  EXPECT_EQ(Get("MCDU_DIR_RDL_NAVARM"), 0.0);
  EXPECT_EQ(RadialLines(Export()), 0);
}

TEST_F(DirRadialTest, RadialWithoutInterceptAndInsertMessages) {
  At(50.5, 12.0, 0.0);  // flying north, away from the radial
  DirTo("JKL");
  Enter("090", kKeyLsk1R + 3);
  EXPECT_EQ(hub_->planInUse->IndexOfIdent("INTCPT", kLegTF), -1);
  EXPECT_FALSE(Page()->interceptExists);
  // turning onto the radial makes the intercept, turning away drops it again
  inertial_.track = 180.0;
  {
    std::lock_guard lock(hub_->fpLock);
    Page()->UpdateRadialIntercept(180.0, {50.5, 12.0});
  }
  EXPECT_EQ(hub_->planInUse->IndexOfIdent("INTCPT", kLegTF), 1);
  {
    std::lock_guard lock(hub_->fpLock);
    Page()->UpdateRadialIntercept(10.0, {50.5, 12.0});
  }
  EXPECT_EQ(hub_->planInUse->IndexOfIdent("INTCPT", kLegTF), -1);
  EXPECT_NE(Log().find("DirTo Radial: INTCPT removed: JKL. 3,"), std::string::npos);
  // A track 2 degrees off the radial would meet it some 800 NM away: no intercept.
  for (double track : {120.0, 92.0}) {
    std::lock_guard lock(hub_->fpLock);
    Page()->UpdateRadialIntercept(track, {50.5, 12.0});
    EXPECT_EQ(hub_->planInUse->IndexOfIdent("INTCPT", kLegTF), track == 92.0 ? -1 : 1) << track;
  }
  inertial_.track = 0.0;
  ClearMessages();
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(Message(), "NO NAV INTERCEPT");
  // a radial that does not parse
  DirTo("JKL");
  Enter("4X", kKeyLsk1R + 4);
  EXPECT_EQ(Message(), "BAD FORMAT");
  EXPECT_EQ(Page()->radialTrueCourse, -1);
}

TEST_F(DirRadialTest, RadialOutRewritesOnlyTheTemporaryTarget) {
  At(50.1, 8.5, 90.0);
  DirTo("JKL");
  Press(kKeyLsk1R + 2);  // ABEAM PTS refreshes the temporary from the active plan
  Enter("180", kKeyLsk1R + 4);
  const cFlightPlan* tmpy = hub_->planInUse;
  // the present track (east) meets the outbound radial (south) north of the target
  EXPECT_EQ(Idents(tmpy).substr(0, 22), "OUT-BND,INTCPT,MANUAL,");
  const cFPWaypoint* manual = tmpy->WptAt(2);
  EXPECT_EQ(manual->legType, kLegVM);
  EXPECT_EQ(manual->course, Page()->radialTrueCourse);
  EXPECT_NE(Text(10).find("180'"), std::string::npos) << Text(10);
  // The active plan's JKL is not the outbound leg.
  const cFlightPlan* active = hub_->activePlan();
  const int jkl = active->IndexOfIdent("JKL", 0);
  ASSERT_GE(jkl, 0);
  EXPECT_EQ(active->WptAt(jkl)->legType, kLegTF);
  EXPECT_TRUE(root_.lnav->Services()->DirRadialOutbound());
  // A second radial starts again from the plain DIR TO.
  Enter("090", kKeyLsk1R + 3);
  EXPECT_EQ(Idents(hub_->planInUse).substr(0, 7), "IN-BND,");
  EXPECT_GE(hub_->planInUse->IndexOfIdent("JKL", kLegDF), 1);
  Press(kKeyLsk1L + 5);  // ERASE
  EXPECT_EQ(Idents(hub_->activePlan()).substr(0, 9), "EDDF,ABC,");
  EXPECT_EQ(hub_->activePlan()->WptAt(jkl)->legType, kLegTF);
}

TEST_F(DirRadialTest, PointTargetNeedsADirToInThePlan) {
  cLNavServices* svc = root_.lnav->Services();
  EXPECT_EQ(svc->DirTargetIndex(hub_->activePlan()), -1);  // first leg is TF
  At(50.1, 8.5, 90.0);
  DirTo("GHI");
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(svc->DirTargetIndex(hub_->activePlan()), 1);
  // the active plan's records are replaced by a copy: the id still finds the target
  {
    std::lock_guard lock(hub_->fpLock);
    cFlightPlan copy(nullptr, false);
    copy.CopyFrom(*hub_->activePlan());
    hub_->activePlan()->ClearWpts();
    hub_->activePlan()->CopyFrom(copy);
  }
  EXPECT_EQ(svc->DirTargetIndex(hub_->activePlan()), 1);
  cLatLon at;
  ASSERT_TRUE(svc->DirTargetPosition(hub_->activePlan(), &at));
  EXPECT_DOUBLE_EQ(at.lon, 10.0);
  EXPECT_EQ(Log().find("PointTarget error"), std::string::npos);
}

}  // namespace
}  // namespace rev_pages_test
