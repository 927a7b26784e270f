// STORED WAYPOINT, STORED NAVAID and STORED RUNWAYS browse and delete alike: the same scenario on each list,
// with the one way they differ (an entry number out of range keeps the navaid shown, the others go back to
// the first).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fmgs/mcdu/mcdu_keys.h"
#include "tests/fmgs/pages/stored_pages_fixture.h"

namespace {

struct ListCase {
  const char* name;
  int page;
  int newPage;
  const char* idents[3];  // the plan uses the second
  bool keepsEntryOutOfRange;
};

const ListCase kLists[] = {
    {"Waypoints", kPageStoredWaypoints, kPageNewWaypoint, {"AAA", "KOMIB", "CCC"}, false},
    {"Navaids", kPageStoredNavaids, kPageNewNavaid, {"AAA", "KOMIB", "CCC"}, true},
    {"Runways", kPageStoredRunways, kPageNewRunway, {"EDAA07", "EDBB25", "EDCC09"}, false},
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class StoredLists : public stored_test::StoredPagesTest, public ::testing::WithParamInterface<ListCase> {
 protected:
  void Add(const char* ident) {
    const int page = GetParam().page;
    if (page == kPageStoredWaypoints)
      AddWaypoint(ident, 49.855, 8.15);
    else if (page == kPageStoredNavaids)
      AddNavaid(ident);
    else
      AddRunway(ident);
  }
  int Count() {
    const int page = GetParam().page;
    return page == kPageStoredWaypoints ? Store().waypointCount
           : page == kPageStoredNavaids ? Store().navaidCount
                                        : Store().runwayCount;
  }
  std::string Shown() { return Text(0).substr(19); }
  std::string Ident() { return Text(2).substr(0, Text(2).find(' ')); }
  std::string SlewMarks() {
    std::string row = RowText(Current(), 13);
    row.resize(24, ' ');
    return row.substr(22);
  }
  void ClrDelete() {
    Press(kKeyClr);
    Press(kKeyLsk1L);
  }
};

TEST_P(StoredLists, BrowseNewAndDeleteOneByOne) {
  const ListCase& list = GetParam();
  for (const char* ident : list.idents) Add(ident);
  MakePlan(hub_->activePlan(), "EDDF", {list.idents[1]}, "EDDN");

  Open(list.page, 3);
  EXPECT_EQ(Shown(), "03/03");
  EXPECT_EQ(Ident(), list.idents[2]);
  EXPECT_EQ(SlewMarks(), "$ ");
  Open(list.page, 9);
  EXPECT_EQ(Shown(), list.keepsEntryOutOfRange ? "03/03" : "01/03");

  // NEW opens the defining page; its RETURN leaves the list for the page below it.
  Press(kKeyLsk1R + 3);
  ASSERT_EQ(device_->CurrentPageId(), list.newPage);
  Press(kKeyLsk1R + 4);
  EXPECT_EQ(device_->CurrentPageId(), kPageMenu);

  Open(list.page, 1);
  Press(kKeyArrowUp);
  EXPECT_EQ(Shown(), "01/03") << "no wrap";
  EXPECT_EQ(SlewMarks(), " &");
  SetScratchpad("A");
  Press(kKeyLsk1L);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  EXPECT_EQ(Count(), 3);
  SetScratchpad("");
  ClearMessages();
  ClrDelete();
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Shown(), "01/02");
  EXPECT_EQ(Ident(), list.idents[1]);
  ClrDelete();
  EXPECT_EQ(Message(), "F-PLN ELEMENT RETAINED");
  EXPECT_EQ(Count(), 2);
  ClearMessages();
  Press(kKeyArrowDown);
  EXPECT_EQ(Ident(), list.idents[2]);
  ClrDelete();
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Shown(), "01/01") << "the entry before the deleted last one";
  EXPECT_EQ(Ident(), list.idents[1]);
  EXPECT_EQ(SlewMarks(), "  ");
  // The last one goes once no plan uses it: the defining page follows.
  hub_->activePlan()->Clear();
  ClrDelete();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(device_->CurrentPageId(), list.newPage);
}

INSTANTIATE_TEST_SUITE_P(, StoredLists, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

}  // namespace
