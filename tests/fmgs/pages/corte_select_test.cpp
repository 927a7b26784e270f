// The company-route selection page: the routes of the city pair five to a screen, the current route, the
// choice that starts the loader, and the alternate role behind INIT A's alternate entry.
#include <gtest/gtest.h>

#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_corte_select.h"
#include "tests/fmgs/pages/corte_fixture.h"

namespace {

using corte_test::CoRteTest;

// Writes nine route files before each test, then drives the page by keys and reads back its rows,
// its fields and the route stores. Seven files share EDDF/EDDN, enough for one screen of five and
// two more lines. OTHER01 has the same departure airport but another arrival, so matching on the
// departure alone would give a count of eight.
class CoRteSelectTest : public CoRteTest {
 protected:
  CoRteSelectTest() {
    for (const char* name : {"RTE0001", "RTE0002", "RTE0003", "RTE0004", "RTE0005", "RTE0006", "RTE0007"})
      WriteRoute(name, "ArptDep=EDDF\r\nArptArr=EDDN\r\n");
    WriteRoute("OTHER01", "ArptDep=EDDF\r\nArptArr=EDDS\r\n");
    WriteRoute("ALTN001", "ArptDep=EDDN\r\nArptArr=EDDS\r\n");
  }
  cMCDUPage_CoRTESelect& Page() {
    return *static_cast<cMCDUPage_CoRTESelect*>(device_->Page(kPageCoRteSelect));
  }
  void CityPair(const std::string& pair) {
    Press(kKeyInit);
    Enter(pair, kKeyLsk1R);
    ASSERT_EQ(device_->CurrentPageId(), kPageCoRteSelect);
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (int row = 2; row <= 10; row += 2) out.push_back(Text(row));
    return out;
  }
};

TEST_F(CoRteSelectTest, ListsTheRoutesOfTheCityPairFiveToAScreen) {
  CityPair("EDDF/EDDN");
  EXPECT_EQ(Text(0), "       EDDF/EDDN");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"!RTE0001", "!RTE0002", "!RTE0003", "!RTE0004", "!RTE0005"}));
  EXPECT_EQ(Text(12), "<RETURN");
  EXPECT_EQ(Page().count, 7);
  // The list moves by whole screens: first goes from 0 to 5, and 10 would lie past the seven
  // routes, so the second press leaves it at 5.
  Press(kKeyArrowUp);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"!RTE0006", "!RTE0007", "", "", ""}));
  Press(kKeyArrowUp);
  EXPECT_EQ(Page().first, 5) << "no screen past the last route";
  Press(kKeyArrowDown);
  EXPECT_EQ(Lines()[0], "!RTE0001");
  Press(kKeyLsk1L + 5);
  EXPECT_EQ(device_->CurrentPageId(), kPageInitA);
}

TEST_F(CoRteSelectTest, CurrentRouteIsGreenAndTheChoiceStartsTheLoad) {
  CityPair("EDDF/EDDN");
  hub_->coRteMain->SetName("RTE0002");
  Page().Draw();
  EXPECT_EQ(Text(4), " RTE0002");
  EXPECT_EQ(Row(Page(), 4)[0].colour, kMcduGreen);
  EXPECT_EQ(Row(Page(), 2)[0].colour, kMcduCyan);

  // The page is not drawn again after this, so RTE0003 is still on its third line and the missing
  // file comes to light only at the choice.
  std::filesystem::remove(RouteFolder() / "RTE0003.flp");
  Press(kKeyLsk1L + 2);
  EXPECT_EQ(Message(), "NOT IN DATABASE") << "deleted after the page was drawn";
  EXPECT_STREQ(hub_->coRteMain->name, "RTE0003") << "the store keeps the chosen name";
  EXPECT_FALSE(CoRteLoadRunning());

  Press(kKeyLsk1L + 1);  // the current route is loaded again
  // With false the load runs to its end, so the log and the page are checked after the loader is
  // done.
  CoRteStopLoad(false);
  EXPECT_FALSE(folders_.Log("CoRte [RTE0002] loading started: [MAIN].").empty());
  EXPECT_EQ(device_->CurrentPageId(), kPageInitA);
}

TEST_F(CoRteSelectTest, NoRouteForThePairShowsNone) {
  CityPair("EDDN/EDDF");
  EXPECT_EQ(Text(2), "NONE");
  EXPECT_EQ(Page().count, 0);
  // Drops what entering the pair may have left, so that the empty message below speaks for the key
  // press alone.
  ClearMessages();
  Press(kKeyLsk1L);
  EXPECT_EQ(Message(), "");
  EXPECT_FALSE(CoRteLoadRunning());
  EXPECT_STREQ(hub_->coRteMain->name, "");
}

TEST_F(CoRteSelectTest, AlternateEntryListsTheAlternatePairIntoTheAltnStore) {
  CityPair("EDDF/EDDN");
  Press(kKeyLsk1L + 5);
  // The pair listed next is the main destination and this alternate. RETURN chose no main route,
  // so the two store names at the end show where the choice went.
  Enter("EDDS", kKeyLsk1R + 1);
  ASSERT_EQ(device_->CurrentPageId(), kPageCoRteSelect);
  EXPECT_EQ(Text(0), "       EDDN/EDDS");
  EXPECT_EQ(Lines()[0], "!ALTN001");
  Press(kKeyLsk1L);
  CoRteStopLoad(false);
  EXPECT_STREQ(hub_->coRteAltn->name, "ALTN001");
  EXPECT_STREQ(hub_->coRteMain->name, "");
  EXPECT_FALSE(folders_.Log("CoRte [ALTN001] loading started: [ALTN].").empty());
}

}  // namespace
