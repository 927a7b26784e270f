// The company-route loader: a route saved from a plan built on the pages comes back into the same plan on
// the loader's thread; the edge cases of the file and of the pages it drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include "fmgs/mcdu/mcdu_keys.h"
#include "platform/os/clock.h"
#include "tests/fmgs/pages/corte_fixture.h"

namespace {

using corte_test::CoRteTest;

class CoRteLoaderTest : public CoRteTest {
 protected:
  // Equal texts but for numbers that differ by less than 1e-3.
  static bool SameExport(const std::string& a, const std::string& b) {
    auto fields = [](const std::string& text) {
      std::vector<std::string> out(1);
      for (char c : text) {
        if (c == ' ') continue;
        if (c == ',' || c == '\r' || c == '\n' || c == '[' || c == ']' || c == '=') {
          out.push_back(std::string(1, c));
          out.emplace_back();
        } else {
          out.back() += c;
        }
      }
      return out;
    };
    const auto fa = fields(a), fb = fields(b);
    if (fa.size() != fb.size()) {
      ADD_FAILURE() << fa.size() << " fields, not " << fb.size();
      return false;
    }
    for (size_t i = 0; i < fa.size(); ++i) {
      if (fa[i] == fb[i]) continue;
      char *ea = nullptr, *eb = nullptr;
      const double va = std::strtod(fa[i].c_str(), &ea), vb = std::strtod(fb[i].c_str(), &eb);
      if (*ea != '\0' || *eb != '\0' || fa[i].empty() || std::fabs(va - vb) > 1e-3) {
        ADD_FAILURE() << "[" << fa[i] << "] [" << fb[i] << "]";
        return false;
      }
    }
    return true;
  }
  // The F-PLN A line key of the waypoint with that ident on the shown screen; -1 when it is not shown.
  int LineOf(const std::string& ident) {
    for (int line = 0; line < 5; ++line)
      if (Text(2 + 2 * line).rfind(ident, 0) == 0) return kKeyLsk1L + line;
    return -1;
  }
  // The export of the active plan as the update thread's next path build leaves it.
  std::string SettledExport() {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    root_.lnav->FPUpdate(hub_->activePlan(), false);
    return Export();
  }
  // CLR on the (first) discontinuity line of F-PLN A and TMPY INSERT.
  void ClearDiscontinuity() {
    Press(kKeyFpln);
    for (int i = 0; i < 10 && LineOf("--F-PLN DISCONTINUITY-") < 0; ++i) Press(kKeyArrowUp);
    const int key = LineOf("--F-PLN DISCONTINUITY-");
    ASSERT_GE(key, 0);
    Press(kKeyClr);
    Press(key);
    Press(kKeyLsk1R + 5);
  }
  // EDDF/EDDN on INIT A, a direct to ANEKI, the airway T161 from it to OBOKA, a direct to ETARU after it.
  void BuildOnPages() {
    Press(kKeyInit);
    Enter("EDDF/EDDN", kKeyLsk1R);
    ASSERT_EQ(device_->CurrentPageId(), kPageCoRteSelect);
    Press(kKeyFpln);
    Enter("ANEKI", LineOf("EDDN"));
    Press(kKeyLsk1L);  // DUPLICATE NAMES: the one near Frankfurt
    ClearDiscontinuity();
    Press(LineOf("ANEKI"));
    ASSERT_EQ(device_->CurrentPageId(), kPageLatRev);
    Press(kKeyLsk1R + 4);  // AIRWAYS
    Enter("T161", kKeyLsk1L);
    Enter("OBOKA", kKeyLsk1R);
    Press(kKeyLsk1R + 5);  // INSERT
    ASSERT_EQ(device_->CurrentPageId(), kPageFPlanA);
    Press(kKeyArrowUp);
    Enter("ETARU", LineOf("EDDN"));
    ASSERT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,KOMIB,OBOKA,ETARU,EDDN,(6),(7)");
  }
};

TEST_F(CoRteLoaderTest, ASavedRouteLoadsBackIntoTheSamePlan) {
  BuildOnPages();
  const std::string built = SettledExport();
  Press(kKeyMenu);
  Enter("EDDFEDDN1", kKeyLsk1L + 2);
  ASSERT_EQ(Message(), "CO RTE SAVED");
  EXPECT_EQ(ReadFile(RouteFolder() / "EDDFEDDN1.flp"),
            "[CoRte]\r\nArptDep=EDDF\r\nArptArr=EDDN\r\n"
            "DctWpt1=ANEKI\r\nDctWpt1Coordinates=49.961109,8.066667\r\n"
            "Airway2=T161\r\nAirway2FROM=ANEKI\r\nAirway2TO=OBOKA\r\n"
            "DctWpt3=ETARU\r\nDctWpt3Coordinates=49.639999,9.950000\r\n");

  // A new city pair clears the plan; the route page lists the route, and its key loads it.
  Press(kKeyInit);
  Enter("EDDF/EDDN", kKeyLsk1R);
  ASSERT_EQ(Idents(hub_->activePlan()), "EDDF,(5),EDDN,(6),(7)");
  ASSERT_EQ(Text(2), " EDDFEDDN1") << "the name is cleared after the page is drawn";
  Press(kKeyLsk1L);
  CoRteStopLoad(false);
  EXPECT_EQ(device_->CurrentPageId(), kPageInitA);
  // The city pair leaves its discontinuity before the destination, which the pilot clears.
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,KOMIB,OBOKA,ETARU,(5),EDDN,(6),(7)");
  ClearDiscontinuity();
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,KOMIB,OBOKA,ETARU,EDDN,(6),(7)");
  const std::string loaded = SettledExport();
  // All but the revision line; the file keeps positions to six decimals, so the turns may differ in the last.
  EXPECT_TRUE(SameExport(loaded.substr(loaded.find('\n')), built.substr(built.find('\n'))))
      << loaded << built;
  EXPECT_EQ(root_.busy.load(), 0);
}

// Full-route mode: a route file's runways and procedures go back through the DEPARTURE and ARRIVAL pages,
// and saving the loaded plan writes the same file again; also with the SID transition and the STAR beyond
// the first screen of their lists, so that the loader has to scroll to them.
TEST_F(CoRteLoaderTest, FullRouteProceduresLoadBackAndSaveTheSameFile) {
  FullRoute(true);
  const std::string route =
      "ArptDep=EDDF\r\nArptArr=EDDN\r\nRwyDep=EDDF18\r\nRwyArr=EDDN28\r\nRwyArrFINAL=ILS28\r\n"
      "SID=OBOK1S\r\nSTAR=ETAR1N\r\nSID_Trans=TOBAK\r\nAPPR_Trans=ETARU\r\n";
  // Inserts four copies of `block` (X replaced by A to D) before the line `before` of a procedure file.
  auto crowd = [this](const char* icao, const std::string& before, const std::string& block) {
    const auto path = folders_.cartella() / "Proc" / (std::string(icao) + ".txt");
    std::string text = ReadFile(path), extra;
    for (char c = 'A'; c < 'E'; ++c) {
      std::string b = block;
      for (size_t at; (at = b.find('X')) != std::string::npos;) b[at] = c;
      extra += b;
    }
    const size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos);
    text.insert(at, extra);
    std::ofstream(path, std::ios::binary) << text;
  };
  for (const bool crowded : {false, true}) {
    SCOPED_TRACE(crowded ? "beyond the first screen" : "on the first screen");
    if (crowded) {
      crowd("EDDF", "SID,OBOK1S,TOBAK,3",
            "SID,OBOK1S,TRNX,3\nTF,TOBAK,50.450000,8.300000,0,TAU,330.0,15.0,0,0.0,0,0,0,0,0,0,0,0\n");
      crowd("EDDN", "STAR,ETAR1N,ALL,2",
            "STAR,XXXX1N,ALL,2\nIF,ETARU,49.640000,9.950000,NUB,280.0,42.7,3,10000,0,0,0,0,0,0\n"
            "TF,DN410,49.520000,11.300000,0,NUB,96.0,17.0,0,0.0,2,4000,0,0,0,0,0,0\n");
      hub_->navDb.Close();
      hub_->navDb.Open(hub_->documentsFolder.c_str(), false);
    }
    WriteRoute("FULL0001", route);
    Press(kKeyInit);
    Enter("EDDF/EDDN", kKeyLsk1R);
    Press(kKeyLsk1L + 5);
    folders_.Log();
    ASSERT_TRUE(LoadMain("FULL0001"));
    const auto log = folders_.Log();
    for (const std::string& line : log) EXPECT_EQ(line.find("failed"), std::string::npos) << line;
    // The transition's index among its SID's, the STAR's row on the screen it is found on.
    for (const char* line :
         {crowded ? "\t CoRte loading SID_Trans: [TOBAK]/[5]: OK."
                  : "\t CoRte loading SID_Trans: [TOBAK]/[1]: OK.",
          crowded ? "\t CoRte loading STAR: [ETAR1N]/[1]: OK." : "\t CoRte loading STAR: [ETAR1N]/[0]: OK."})
      EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    const cFlightPlan* plan = hub_->activePlan();
    EXPECT_STREQ(plan->origin->sidTrans, "TOBAK");
    EXPECT_STREQ(plan->destination->star, "ETAR1N");
    EXPECT_EQ(Idents(plan),
              "EDDF,FFM/08,RID020,RID,RID,INTCPT,OBOKA,TOBAK,(5),ETARU,DN410,CF28,EDDN,2500,NUB,NUB,(6),(7)");
    Press(kKeyMenu);
    Enter(crowded ? "FULL0003" : "FULL0002", kKeyLsk1L + 2);
    ASSERT_EQ(Message(), "CO RTE SAVED");
    ClearMessages();
    EXPECT_EQ(ReadFile(RouteFolder() / (crowded ? "FULL0003.flp" : "FULL0002.flp")), "[CoRte]\r\n" + route);
    EXPECT_EQ(root_.busy.load(), 0);
  }
}

// What a route file does to the plan: the items read, where they go, and files that change nothing.
TEST_F(CoRteLoaderTest, RouteFileEdgeCases) {
  std::string items39, items81;
  for (int n = 1; n <= 81; ++n) {
    char text[96];
    std::snprintf(text, sizeof text, "DctWpt%d=W%02d\r\nDctWpt%dCoordinates=%f,%f\r\n", n, n, n,
                  50.0 - n * 0.01, 8.6 + n * 0.03);
    (n <= 39 ? items39 : items81) += text;
  }
  items81 = items39 + items81;
  const std::string pair = "ArptDep=EDDF\r\nArptArr=EDDN\r\n";
  struct Case {
    const char* what;
    std::string body;
    const char* plan;  // the active plan's idents after the load; "" = as before
    const char* log;   // a line the load logs
    size_t count = 0;  // when not 0: the number of waypoints of the plan instead
  };
  const Case cases[] = {
      {"no arrival airport: the load ends", "ArptDep=EDDF\r\nDctWpt1=KOMIB\r\n", "",
       "CoRte [EDGE0001] loading started: [MAIN]."},
      // An item with a bad value is left out with a log line; every other item loads.
      {"coordinates off the earth", pair + "DctWpt1=KOMIB\r\nDctWpt1Coordinates=91.0,8.0\r\nDctWpt2=ANEKI\r\n",
       "EDDF,ANEKI,(5),EDDN,(6),(7)", "CoRte [EDGE0001]: bad value of DctWpt1 in the route file, item skipped."},
      {"coordinates that are no numbers", pair + "DctWpt1=KOMIB\r\nDctWpt1Coordinates=1e999,x\r\n",
       "EDDF,(5),EDDN,(6),(7)", "CoRte [EDGE0001]: bad value of DctWpt1 in the route file, item skipped."},
      {"an ident that is no ident", pair + "DctWpt1=K'OM\r\nDctWpt2=ANEKI\r\n", "EDDF,ANEKI,(5),EDDN,(6),(7)",
       "CoRte [EDGE0001]: bad value of DctWpt1 in the route file, item skipped."},
      {"a bad airway and a bad SID", pair + "SID=OB/K1\r\nAirway1=T1'61\r\nAirway1FROM=ANEKI\r\nAirway1TO=OBOKA\r\n"
       "DctWpt2=ANEKI\r\n", "EDDF,ANEKI,(5),EDDN,(6),(7)",
       "CoRte [EDGE0001]: bad value of Airway1 in the route file, item skipped."},
      {"an airport that is no ident", "ArptDep=../ED\r\nArptArr=EDDN\r\n", "",
       "CoRte [EDGE0001]: bad route file (airport), nothing loaded."},
      {"the items end at the first missing one", pair + "DctWpt1=ANEKI\r\nDctWpt2=KOMIB\r\nDctWpt4=OBOKA\r\n",
       "EDDF,ANEKI,KOMIB,(5),EDDN,(6),(7)", "\t CoRte - new WPT [KOMIB, from 0 to 2] adding: OK."},
      {"a linked waypoint already in the plan fails, the next is read",
       pair +
           "DctWpt1=ANEKI\r\nDctWptId1=ANEKI\r\nDctWptId1Nx=EDDN\r\nDctWptId2=RIDSU\r\nDctWptId2Nx=EDDN\r\n",
       "EDDF,ANEKI,(5),RIDSU,EDDN,(6),(7)", "\t CoRte loading DirectWpt: [ANEKI] to [EDDN] failed (1)."},
      {"a waypoint and a navaid at the same place: the waypoint", pair + "DctWpt1=TAU\r\n",
       "EDDF,TAU,(5),EDDN,(6),(7)", "\t CoRte - new WPT [TAU, from 0 to 1] adding: OK."},
      {"39 items", pair + items39, nullptr, "\t CoRte loading DirectWptCoord: [W39] (after W38) OK.", 39 + 5},
      {"as many items as the writer writes, and no more", pair + items81, nullptr,
       "\t CoRte loading DirectWptCoord: [W80] (after W79) OK.", 80 + 5},
  };
  // TAU is a navaid of the sample data; here it is a waypoint at the same place as well.
  {
    std::ifstream in(folders_.cartella() / "waypoints.txt");
    std::string text, line;
    while (std::getline(in, line)) {
      if (line.rfind("TOBAK", 0) == 0) text += "TAU,50.217500,8.446667,ED\n";
      text += line + "\n";
    }
    std::ofstream(folders_.cartella() / "waypoints.txt", std::ios::binary) << text;
    hub_->navDb.Close();
    hub_->navDb.Open(hub_->documentsFolder.c_str(), false);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Press(kKeyInit);
    Enter("EDDF/EDDN", kKeyLsk1R);
    Press(kKeyLsk1L + 5);
    {
      std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
      hub_->coRteMain->MemorizeAirway("OBOKA", "T161", "ANEKI");
    }
    const std::string before = Idents(hub_->activePlan());
    WriteRoute("EDGE0001", c.body);
    folders_.Log();
    ASSERT_TRUE(LoadMain("EDGE0001"));
    if (c.count)
      EXPECT_EQ(hub_->activePlan()->WptCount(), static_cast<int>(c.count));
    else
      EXPECT_EQ(Idents(hub_->activePlan()), c.plan[0] ? c.plan : before);
    const auto log = folders_.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), c.log), log.end()) << c.log;
    if (c.plan && !c.plan[0] && std::string(c.log).find("bad route") != std::string::npos)
      EXPECT_EQ(hub_->coRteMain->airways.size(), 1u) << "the store's lists are kept";
    EXPECT_EQ(root_.busy.load(), 0);
  }
}

// "PLEASE WAIT" while the painter still paints, then the busy flag keeps it away; both gone at the end.
TEST_F(CoRteLoaderTest, PleaseWaitIsShownUntilTheLoadEnds) {
  WriteRoute("WAIT0001", "ArptDep=EDDF\r\nArptArr=EDDN\r\nDctWpt1=KOMIB\r\n");
  Press(kKeyInit);
  os::VirtualClockScope clock;
  root_.frameEvent = new os::Event(true, true);
  hub_->coRteMain->SetName("WAIT0001");
  folders_.Log();
  ASSERT_TRUE(CoRteStartLoad(hub_->coRteMain));
  EXPECT_FALSE(CoRteStartLoad(hub_->coRteMain)) << "one load at a time";
  bool sawWait = false, sawBusy = false;
  while (CoRteLoadRunning()) {
    os::Sleep(
        20);  // a frame of the painter: it paints (and sets the event) only while the loader is not busy
    sawWait = sawWait || Message() == "PLEASE WAIT";
    sawBusy = sawBusy || root_.busy.load() != 0;
    if (root_.busy.load() == 0 && !root_.frameEvent->IsSignalled()) root_.frameEvent->Set();
  }
  CoRteStopLoad(false);
  EXPECT_TRUE(sawWait);
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(root_.busy.load(), 0);
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,KOMIB,(5),EDDN,(6),(7)");
  for (const std::string& line : folders_.Log()) EXPECT_EQ(line.find("EventWait error"), std::string::npos);
  delete root_.frameEvent;
  root_.frameEvent = nullptr;
}

// The module's kill: a load waiting for its frame is woken, stops, and is gone before the event is deleted.
TEST_F(CoRteLoaderTest, StoppedLoadChangesNothingAndReleasesItsFrameWait) {
  WriteRoute("STOP0001", "ArptDep=EDDF\r\nArptArr=EDDN\r\nDctWpt1=KOMIB\r\n");
  Press(kKeyInit);
  Enter("EDDF/EDDS", kKeyLsk1R);
  os::VirtualClockScope clock;
  root_.frameEvent = new os::Event(true, false);
  hub_->coRteMain->SetName("STOP0001");
  ASSERT_TRUE(CoRteStartLoad(hub_->coRteMain));
  os::Sleep(400);  // the loader now waits for a frame that never comes
  const double start = os::ClockSeconds();
  CoRteStopLoad();
  EXPECT_LT(os::ClockSeconds() - start, 0.5) << "woken, not timed out";
  EXPECT_FALSE(CoRteLoadRunning());
  delete root_.frameEvent;
  root_.frameEvent = nullptr;
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,(5),EDDS,(6),(7)");
  EXPECT_EQ(root_.busy.load(), 0);
  EXPECT_EQ(Message(), "");
}

}  // namespace
