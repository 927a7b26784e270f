// RUNWAY, NEW RUNWAY and STORED RUNWAYS on a real hub with the sample data: the fields a runway needs before
// it can be stored, the lookup of database and stored runways, the two ways a runway and its ILS are
// defined together with NEW NAVAID, a full store, browsing and deleting.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_stored_navaids.h"
#include "fmgs/pages/page_stored_runways.h"
#include "tests/fmgs/pages/stored_pages_fixture.h"

namespace {

// Each test works the pages by key presses, then compares the drawn rows, the message and the
// records in the store. Entries first collect in a page's draft, work, and reach the store only
// with STORE, so a test can look at both sides of that step. Open pushes a page over MCDU MENU,
// which is why leaving the last page is checked as kPageMenu. A runway and its ILS point at each
// other by slot keys, so the order in which elements are added decides the expected keys.
class StoredRunwayPages : public stored_test::StoredPagesTest {
 protected:
  // The cast is unchecked, so the page installed under kPageNewRunway must be a
  // cMCDUPage_NewRunway. It gives access to the draft, whose ilsKey tells a stored navaid from a
  // database one where the row shows just an ident.
  cMCDUPage_NewRunway& NewRunway() {
    return *static_cast<cMCDUPage_NewRunway*>(device_->Page(kPageNewRunway));
  }
  // Fills the fields NEW RUNWAY needs besides its ident.
  void FillRunway() {
    // LSK3L is left out because it has no field. The helper checks no message, so a refused entry
    // would show up later, as a runway that is not complete.
    Enter("N5000.0/E00800.0", kKeyLsk1L + 1);
    Enter("9000", kKeyLsk1L + 3);
    // -400 is the lowest elevation the page takes; the step table of the next test shows -401
    // refused.
    Enter("-400", kKeyLsk1L + 4);
    Enter("250", kKeyLsk1L + 5);
  }
};

TEST_F(StoredRunwayPages, UnknownRunwayIsDefinedFieldByFieldStoredAndFoundAgain) {
  Open(kPageRunwayLookup, 0);
  EXPECT_EQ(Text(0), "         RUNWAY");
  // A database runway is shown from its record.
  Enter("EDDF25L", kKeyLsk1L);
  EXPECT_EQ(Text(2), "EDDF25L              ---");
  EXPECT_EQ(Text(4), "5002.4N/00835.2E");
  // Only the unit is compared, so the test does not depend on the length in the sample data.
  EXPECT_NE(Text(8).find("FT"), std::string::npos);
  // An unknown one becomes the ident of a new runway.
  Enter("EDXX25", kKeyLsk1L);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewRunway);
  EXPECT_EQ(Text(0), "       NEW RUNWAY");
  EXPECT_EQ(Text(2), "EDXX25");
  EXPECT_STREQ(device_->scratchpad, "");
  // The steps build on each other in one draft. A refused entry leaves its field open, and the
  // same field is then filled by the next step: 3000 is out of range, 9000 is taken. STORE has to
  // stay hidden until the course, the last field, is in.
  struct Step {
    const char* entry;
    int key;
    const char* message;  // "" when taken
    bool storeShown;
  } const steps[] = {
      {"N5000.0", kKeyLsk1L + 1, "BAD FORMAT", false},
      {"N5000.0/E00800.0", kKeyLsk1L + 1, "", false},
      {"3000", kKeyLsk1L + 3, "OUT OF RANGE", false},
      {"9000", kKeyLsk1L + 3, "", false},
      {"-401", kKeyLsk1L + 4, "OUT OF RANGE", false},
      {"-400", kKeyLsk1L + 4, "", false},
      {"ABC", kKeyLsk1L + 2, "", false},  // no field on LSK3L: nothing happens
      {"250", kKeyLsk1L + 5, "", true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.entry);
    // Without this a message from the step before would still be there, and a step that expects ""
    // would fail.
    ClearMessages();
    Enter(s.entry, s.key);
    EXPECT_EQ(Message(), s.message);
    EXPECT_EQ(StoreShown(), s.storeShown);
  }
  SetScratchpad("");
  EXPECT_EQ(Text(4), "5000.0N/00800.0E");
  EXPECT_EQ(Text(8), "9000FT");
  EXPECT_EQ(Text(10), "-400             RETURN>");
  EXPECT_EQ(Text(12), "250'              STORE#");
  EXPECT_EQ(Text(2), "EDXX25                []") << "the ILS prompt comes with a complete runway";
  // LSK6R is STORE. NEW RUNWAY was opened from the lookup page, so storing comes back there and
  // not to the menu.
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(device_->CurrentPageId(), kPageRunwayLookup);
  ASSERT_EQ(Store().runwayCount, 1);
  EXPECT_STREQ(Store().runways[0].name, "EDXX25");
  EXPECT_EQ(Store().runways[0].elevation, -400);
  // Key 0 means no ILS is linked, which the lookup page below shows as dashes.
  EXPECT_EQ(Store().runways[0].ilsKey, 0);
  // The same ident that led to NEW RUNWAY before now finds the stored record.
  Enter("EDXX25", kKeyLsk1L);
  EXPECT_EQ(Text(2), "EDXX25               ---");
  EXPECT_EQ(Text(8), "9000FT");
  EXPECT_EQ(Text(12), "250");
}

// Covers the ways an ILS ident can end: refused, linked to a stored navaid, or chosen from a list.
// A database link is a positive line number, while a stored navaid is named by NavaidKey of its
// slot.
TEST_F(StoredRunwayPages, IlsIdentEntries) {
  cStoredNavaid ils;
  std::snprintf(ils.ident, sizeof ils.ident, "IXX");
  ils.navaidClass = kNavaidIls;
  ils.latitude = 50.0;
  ils.longitude = 8.0;
  ils.frequency = 110.3;
  // Written to slot 0 directly, so the link expected below is NavaidKey(0).
  Store().SetNavaid(0, ils);
  Open(kPageNewRunway, 0);
  Enter("EDXX25", kKeyLsk1L);
  Enter("IXX", kKeyLsk1R);
  EXPECT_EQ(Message(), "NOT ALLOWED") << "not before the runway is complete";
  FillRunway();
  // The refusal of IXX above gave the same text, so it must go before IFC can be seen to cause its
  // own.
  ClearMessages();
  Enter("IFC", kKeyLsk1R);
  EXPECT_EQ(Message(), "NOT ALLOWED") << "a single database navaid is refused";
  EXPECT_EQ(NewRunway().work.ilsKey, 0);
  Enter("IXX", kKeyLsk1R);
  EXPECT_EQ(NewRunway().work.ilsKey, cStoredData::NavaidKey(0));
  EXPECT_EQ(Text(2), "EDXX25               IXX");
  // Several navaids: DUPLICATE NAMES chooses, RETURN there keeps the link.
  Enter("TAU", kKeyLsk1R);
  ASSERT_EQ(device_->CurrentPageId(), kPageDuplicateName);
  Press(kKeyLsk1L + 5);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewRunway);
  EXPECT_EQ(NewRunway().work.ilsKey, cStoredData::NavaidKey(0));
  EXPECT_EQ(NewRunway().work.name[0], 'E') << "the runway stays";
  Enter("TAU", kKeyLsk1R);
  // LSK1L takes the first line of the list. Its database key replaces the link to IXX, which the
  // abandoned choice had left alone.
  Press(kKeyLsk1L);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewRunway);
  EXPECT_GT(NewRunway().work.ilsKey, 0);
  EXPECT_EQ(Text(2), "EDXX25               TAU");
  Press(kKeyLsk1R + 5);
  ASSERT_EQ(Store().runwayCount, 1);
  EXPECT_GT(Store().runways[0].ilsKey, 0);
}

// The runway first: its unknown ILS is defined on NEW NAVAID, which comes back to store the runway with it.
TEST_F(StoredRunwayPages, UnknownIlsOfANewRunwayIsDefinedOnNewNavaid) {
  // Takes slot 0, so the runway defined next is due for slot 1 and its key differs from that of
  // the first slot.
  AddRunway("EDAA07");
  Open(kPageNewRunway, 0);
  Enter("EDXX25", kKeyLsk1L);
  FillRunway();
  Enter("IYY", kKeyLsk1R);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewNavaid);
  auto& navaid = *static_cast<cMCDUPage_NewNavaid*>(device_->Page(kPageNewNavaid));
  EXPECT_TRUE(navaid.runwayIls);
  EXPECT_STREQ(navaid.work.ident, "IYY");
  // The link names a slot that is still empty: with one runway stored, the next goes to slot 1. It
  // comes true only if no other runway is stored in between.
  EXPECT_EQ(navaid.work.runwayLink, cStoredData::RunwayKey(1));
  EXPECT_EQ(Text(2), "IYY               EDXX25");
  EXPECT_EQ(Store().runwayCount, 1) << "nothing stored before STORE";
  Enter("ILS", kKeyLsk1L + 1);
  Enter("N5000.0/E00800.0", kKeyLsk1L + 2);
  Enter("110.30", kKeyLsk1L + 3);
  Enter("300", kKeyLsk1L + 4);
  Enter("250", kKeyLsk1R + 2);
  ASSERT_TRUE(navaid.Complete());
  // One STORE saves both elements and links them both ways: runway slot 1 gets NavaidKey(0),
  // navaid slot 0 gets RunwayKey(1).
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(device_->CurrentPageId(), kPageMenu) << "both pages returned";
  ASSERT_EQ(Store().navaidCount, 1);
  ASSERT_EQ(Store().runwayCount, 2);
  EXPECT_STREQ(Store().runways[1].name, "EDXX25");
  EXPECT_EQ(Store().runways[1].ilsKey, cStoredData::NavaidKey(0));
  EXPECT_EQ(Store().navaids[0].runwayLink, cStoredData::RunwayKey(1));
}

// The ILS first: NEW NAVAID's unknown runway is defined here in navaid-linked mode.
TEST_F(StoredRunwayPages, UnknownRunwayOfANewIlsIsDefinedInNavaidLinkedMode) {
  // All the other ILS fields are filled before the runway is named, so the runway is the last
  // thing missing and its STORE can complete both.
  Open(kPageNewNavaid, 0);
  Enter("IZZ", kKeyLsk1L);
  Enter("ILS", kKeyLsk1L + 1);
  Enter("N5000.0/E00800.0", kKeyLsk1L + 2);
  Enter("110.30", kKeyLsk1L + 3);
  Enter("300", kKeyLsk1L + 4);
  Enter("070", kKeyLsk1R + 2);
  Enter("EDYY07", kKeyLsk1R);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewRunway);
  EXPECT_TRUE(NewRunway().navaidLinked);
  EXPECT_EQ(Text(2), "EDYY07               IZZ");
  EXPECT_EQ(Row(Current(), 2)[0].colour, kMcduGreen);
  EXPECT_EQ(Text(12), "070'") << "the course comes from the ILS";
  Enter("EDZZ07", kKeyLsk1L);
  EXPECT_EQ(Message(), "NOT ALLOWED") << "the name is the ILS's";
  ClearMessages();
  Enter("IAA", kKeyLsk1R);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  ClearMessages();
  // Three entries are enough here, as name, ILS and course are already given by the navaid.
  Enter("N5000.0/E00800.0", kKeyLsk1L + 1);
  Enter("9000", kKeyLsk1L + 3);
  Enter("300", kKeyLsk1L + 4);
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(device_->CurrentPageId(), kPageMenu);
  ASSERT_EQ(Store().runwayCount, 1);
  ASSERT_EQ(Store().navaidCount, 1);
  EXPECT_STREQ(Store().runways[0].name, "EDYY07");
  // The entry 070 is read as decimal; taken as octal it would give 56.
  EXPECT_EQ(Store().runways[0].course, 70);
  EXPECT_EQ(Store().runways[0].ilsKey, cStoredData::NavaidKey(0));
  EXPECT_EQ(Store().navaids[0].runwayLink, cStoredData::RunwayKey(0));
}

// A slot can be reused only when no plan uses its runway, so the test fills the store and varies
// what the plan holds.
TEST_F(StoredRunwayPages, FullStoreOfRunwaysInUse) {
  std::vector<std::string> names;
  for (int i = 0; i < cStoredData::kRunwaySlots; ++i) {
    // The letter makes each name unique: EDXA25, EDXB25 and so on, one for each slot.
    names.push_back("EDX" + std::string(1, static_cast<char>('A' + i)) + "25");
    AddRunway(names.back().c_str());
  }
  MakePlan(hub_->activePlan(), "EDDF", names, "EDDN");
  Open(kPageNewRunway, 0);
  // The push itself succeeds, but the page finds no slot to give and returns to the menu at once.
  EXPECT_EQ(Message(), "LIST OF 10 IN USE");
  EXPECT_EQ(device_->CurrentPageId(), kPageMenu);
  // One that no plan uses gives its slot to the next runway.
  MakePlan(hub_->activePlan(), "EDDF", {names.begin(), names.end() - 1}, "EDDN");
  ClearMessages();
  Open(kPageNewRunway, 0);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewRunway);
  Enter("EDYY25", kKeyLsk1L);
  FillRunway();
  Press(kKeyLsk1R + 5);
  // The count stays at the limit because the new runway replaces the unused one instead of being
  // added.
  EXPECT_EQ(Store().runwayCount, cStoredData::kRunwaySlots);
  EXPECT_STREQ(Store().runways[cStoredData::kRunwaySlots - 1].name, "EDYY25");
}

// Deleting one by one and DELETE ALL both keep a runway the plan uses, so EDBB25 survives until
// the plan is cleared.
TEST_F(StoredRunwayPages, StoredRunwaysBrowseAndDelete) {
  Open(kPageStoredRunways, 1);
  EXPECT_EQ(device_->CurrentPageId(), kPageNewRunway) << "none stored";
  for (const char* name : {"EDAA07", "EDBB25", "EDCC09"}) AddRunway(name);
  MakePlan(hub_->activePlan(), "EDDF", {"EDBB25"}, "EDDN");
  Open(kPageStoredRunways, 2);
  EXPECT_EQ(Text(0), "    STORED RUNWAYS 02/03");
  EXPECT_EQ(Text(2), "EDBB25");
  EXPECT_EQ(Text(4), "5000.0N/00800.0E");
  EXPECT_EQ(Text(8), "8000FT           RUNWAY>");
  EXPECT_EQ(Text(10), "300          DELETE ALL#");
  EXPECT_EQ(Text(12), "250'");
  EXPECT_EQ(RowText(Current(), 13).substr(22), "$&");
  Press(kKeyLsk1L);
  EXPECT_EQ(Message(), "NOT ALLOWED") << "deletion needs CLR";
  ClearMessages();
  Press(kKeyClr);
  Press(kKeyLsk1L);
  EXPECT_EQ(Message(), "F-PLN ELEMENT RETAINED");
  EXPECT_EQ(Store().runwayCount, 3);
  ClearMessages();
  Press(kKeyArrowDown);
  EXPECT_EQ(Text(2), "EDCC09");
  Press(kKeyArrowDown);
  EXPECT_EQ(Text(2), "EDCC09");
  Press(kKeyClr);
  Press(kKeyLsk1L);
  ASSERT_EQ(Store().runwayCount, 2);
  // The deleted entry was the last, so the page falls back to the one before it, now 2 of 2.
  EXPECT_EQ(Text(0), "    STORED RUNWAYS 02/02");
  // LSK5R is DELETE ALL. It removes EDAA07 in spite of the message, and EDBB25 moves up from slot
  // 1 to slot 0.
  Press(kKeyLsk1R + 4);
  EXPECT_EQ(Message(), "F-PLN ELEMENT RETAINED");
  ASSERT_EQ(Store().runwayCount, 1);
  EXPECT_STREQ(Store().runways[0].name, "EDBB25");
  hub_->activePlan()->Clear();
  Press(kKeyLsk1R + 4);
  EXPECT_EQ(Store().runwayCount, 0);
  EXPECT_EQ(device_->CurrentPageId(), kPageNewRunway);
  Press(kKeyLsk1R + 4);  // NEW RUNWAY's RETURN
}

}  // namespace
