// The company-route loader: a route saved from a plan built on the pages comes back into the same plan on
// the loader's thread; the edge cases of the file and of the pages it drives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

}  // namespace
