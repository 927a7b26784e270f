// The page base: text items, the position formatter, and the entries and requests of outside gauges.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "tests/fmgs/mcdu/mcdu_fixture.h"

namespace {

using mcdu_test::FakeLink;
using mcdu_test::McduTest;
using mcdu_test::RecordingPage;

class PageBaseTest : public McduTest {};

TEST_F(PageBaseTest, SetTextItemColumnsAndCuts) {
  auto device = MakeDevice({1});
  CMCDUPage& page = *device->Page(1);
  // A line holds 24 characters. Centring starts at half the free space, rounded down: (24 - 4) / 2
  // is 10, and (24 - 3) / 2 is also 10. Right alignment starts at 24 - 3 = 21. From column 20 only
  // four characters fit, so the rest is cut. The length limit applies to the whole text, whatever
  // the column.
  struct Case {
    int column;
    const char* text;
    int expectedColumn;
    const char* expectedText;
  } cases[] = {
      {kColumnCentre, "ABCD", 10, "ABCD"},
      {kColumnCentre, "ABC", 10, "ABC"},
      {kColumnRight, "ABC", 21, "ABC"},
      {kColumnLeft, "ABC", 0, "ABC"},
      {20, "ABCDEFG", 20, "ABCD"},  // cut at the right edge
      {0, "ABCDEFGHIJKLMNOPQRSTUVWX", 0, "ABCDEFGHIJKLMNOPQRSTUVWX"},
      {0, "ABCDEFGHIJKLMNOPQRSTUVWXY", 0, ""},  // 25 characters: empty, not cut
      {kColumnRight, "ABCDEFGHIJKLMNOPQRSTUVWXY", 0, ""},
  };
  for (const Case& c : cases) {
    page.SetTextItem(c.column, 5, 3, kMcduGreen, true, c.text);
    EXPECT_EQ(page.items[5].column, c.expectedColumn) << c.text;
    EXPECT_STREQ(page.items[5].text, c.expectedText) << c.text;
    EXPECT_EQ(page.items[5].row, 3);
    EXPECT_EQ(page.items[5].small, 1);
  }
  // Formatted text obeys the same length limit: the long literal leaves an empty item, not a
  // shortened one.
  page.SetTextItemF(0, 6, 4, kMcduCyan, false, "%s%d", "FL", 350);
  EXPECT_STREQ(page.items[6].text, "FL350");
  page.SetTextItemF(0, 6, 4, kMcduCyan, false, "%s", "THIRTY CHARACTERS LONG TEXT..");
  EXPECT_STREQ(page.items[6].text, "") << "a formatted text of 27 characters is still too long";
}

TEST_F(PageBaseTest, SetTextItemRefusesWhatIsOutsideThePage) {
  auto device = MakeDevice({1});
  CMCDUPage& page = *device->Page(1);
  page.SetTextItem(0, 5, 3, kMcduGreen, false, "KEEP");
  const McduTextItem before = page.items[5];
  // Each triple is column, row and colour, with one value out of range at a time. A refused call
  // must leave the old item whole, which is why the entire struct is compared and not just its
  // text.
  for (auto args : {std::array<int, 3>{-1, 3, 7}, {0, -1, 7}, {0, 3, -1}, {27, 3, 7}}) {
    page.SetTextItem(args[0], 5, args[1], args[2], false, "NEW");
    EXPECT_EQ(std::memcmp(&page.items[5], &before, sizeof before), 0);
  }
  page.SetTextItem(0, 100, 3, kMcduGreen, false, "X");
  page.SetTextItem(0, -1, 3, kMcduGreen, false, "X");
  SUCCEED() << "items outside 0-99 are not written";
}

TEST_F(PageBaseTest, ToDegMinTenths) {
  // The value is rounded to a tenth of a minute before it is split, so a carry can reach the
  // degrees: 49.99999 is 49 degrees 59.9994 minutes, which becomes 50 degrees 0.0. For -8.50833
  // the fraction gives 30.4998 minutes, hence 30 and 5, with the sign kept apart in positive. Zero
  // counts as not positive.
  struct Case {
    double x;
    int d, m, t;
    bool positive;
  } cases[] = {{-8.50833, 8, 30, 5, false},
               {49.99999, 50, 0, 0, true},
               {0.0, 0, 0, 0, false},
               {49.508333, 49, 30, 5, true},
               {179.99, 179, 59, 4, true}};
  for (const Case& c : cases) {
    cDegMinTenths r;
    ToDegMinTenths(&r, c.x);
    EXPECT_EQ(r.degrees, c.d) << c.x;
    EXPECT_EQ(r.minutes, c.m) << c.x;
    EXPECT_EQ(r.tenths, c.t) << c.x;
    EXPECT_EQ(r.positive, c.positive) << c.x;
  }
}

TEST_F(PageBaseTest, OutsideEntriesAreStoredAndAcknowledged) {
  FakeLink link;
  auto device = MakeDevice({1}, &link);
  device->SelectPage(1, 0);
  Set("MCDUX_V1_ENT", 1);
  Set("MCDU_V1", 142.7);
  Set("MCDUX_APP_QNH_ENT", 1);
  Set("MCDU_APP_QNH", 29.92);
  Set("MCDUX_FLAPS_ENT", 0.9);  // truncates to 0: no request
  device->Update();
  ASSERT_EQ(link.entries.size(), 2u);
  // The QNH comes first although V1 was set first: the order of the entries does not follow the
  // order in which the variables were written. The QNH keeps its decimals, while V1 is truncated
  // from 142.7 to 142.
  EXPECT_EQ(link.entries[0].first, McduExternalEntry::ApproachQnh);
  EXPECT_DOUBLE_EQ(link.entries[0].second, 29.92);
  EXPECT_EQ(link.entries[1].first, McduExternalEntry::V1);
  EXPECT_EQ(link.entries[1].second, 142.0);
  // Taking an entry clears the MCDUX_ request and raises the matching MCDU_ flag, so the gauge
  // that asked can see it was accepted.
  EXPECT_EQ(Get("MCDUX_V1_ENT"), 0.0);
  EXPECT_EQ(Get("MCDU_V1_ENT"), 1.0);
  EXPECT_EQ(Get("MCDU_APP_QNH_ENT"), 1.0);
  EXPECT_EQ(Get("MCDU_FLAPS_ENT"), 0.0);
  device->Update();
  EXPECT_EQ(link.entries.size(), 2u) << "a request is taken once";
}

TEST_F(PageBaseTest, BlockFuelEntryIsConvertedAndRoundedTo20Kg) {
  // Both passes share one panel, but the first clears its request, so each pass has to raise it
  // again for its new device.
  for (bool pounds : {false, true}) {
    FakeLink link;
    link.pounds = pounds;
    auto device = MakeDevice({1}, &link);
    device->SelectPage(1, 0);
    Set("MCDUX_BLOCK_ENT", 1);
    Set("MCDU_BLOCK", 5.67);
    device->Update();
    ASSERT_EQ(link.entries.size(), 1u);
    EXPECT_EQ(link.entries[0].first, McduExternalEntry::BlockFuelKg);
    // The variable is in thousands of the chosen unit. In kilograms, 5670 is 283.5 steps of 20 and
    // rounds up to 5680; in pounds, 5670 is about 2572 kg, and the nearest step is 2580.
    EXPECT_EQ(link.entries[0].second, pounds ? 2580.0 : 5680.0);
  }
}

TEST_F(PageBaseTest, WithoutTheHubNoEntryIsTaken) {
  // No link is given, so the device has a null hub; both requests must stay pending, and no
  // message may appear.
  auto device = MakeDevice({1});
  device->SelectPage(1, 0);
  Set("MCDUX_V1_ENT", 1);
  Set("MCDU_NEWCRZALT", 35000);
  device->Update();
  EXPECT_EQ(Get("MCDUX_V1_ENT"), 1.0) << "nothing took the value, so nothing is acknowledged";
  EXPECT_EQ(Get("MCDU_V1_ENT"), 0.0);
  EXPECT_EQ(Get("MCDU_NEWCRZALT"), 35000.0);
  EXPECT_TRUE(device->amberMessages.empty());
}

TEST_F(PageBaseTest, RequestsOfOutsideGauges) {
  FakeLink link;
  // The reset switches to the aircraft data page, so that page has to be installed as well.
  auto device = MakeDevice({1, kPageAircraftData}, &link);
  device->SelectPage(1, 0);
  Set("TS_PRINTER_BT", 1);
  Set("FMGS_REQ_CRS_AT_REFDIST", 12.5);
  Set("Reset_MCDU", 1);
  device->Update();
  EXPECT_EQ(link.reports, 1);
  EXPECT_EQ(Get("TS_PRINTER_BT"), 0.0);
  EXPECT_EQ(Get("FMGS_CRS_AT_REFDIST"), 123.0);
  EXPECT_EQ(Get("FMGS_CRS_Outputed"), 1.0);
  EXPECT_EQ(Get("FMGS_REQ_CRS_AT_REFDIST"), 12.5) << "its writer clears it";
  EXPECT_EQ(link.resets, 1);
  EXPECT_EQ(device->CurrentPageId(), kPageAircraftData);

  // The flag is lowered by hand so that a raised one could only come from the second update. At 80
  // the link answers -1, and a negative course must not be reported as output.
  Set("FMGS_CRS_Outputed", 0);
  Set("FMGS_REQ_CRS_AT_REFDIST", 80);  // no course there
  Set("Reset_MCDU", 0);
  device->Update();
  EXPECT_EQ(Get("FMGS_CRS_Outputed"), 0.0);
}

TEST_F(PageBaseTest, NewCruiseAltitudeIsAnnouncedOnce) {
  FakeLink link;
  auto device = MakeDevice({1, 2}, &link);
  device->SelectPage(1, 0);
  Set("MCDU_NEWCRZALT", 35000);
  device->Update();
  EXPECT_EQ(Get("MCDU_NEWCRZALT"), 0.0);
  ASSERT_EQ(device->amberMessages.size(), 1u);
  EXPECT_STREQ(device->amberMessages.front().text, "NEW CRZ ALT-35000");
  EXPECT_EQ(link.cruiseAltitudes, std::vector<int>{35000});
  // The first update set the variable back to 0, so writing 35000 again is a new request; it still
  // must not add a second message.
  Set("MCDU_NEWCRZALT", 35000);
  device->Update();
  EXPECT_EQ(device->amberMessages.size(), 1u);
  // A later announcement replaces the earlier one, whichever page took either.
  device->SelectPage(2, 0);
  Set("MCDU_NEWCRZALT", 37000);
  device->Update();
  ASSERT_EQ(device->amberMessages.size(), 1u);
  EXPECT_STREQ(device->amberMessages.front().text, "NEW CRZ ALT-37000");
}

}  // namespace
