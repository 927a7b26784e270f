// NEW NAVAID and STORED NAVAID on a real hub with the sample data: the fields each class needs before it
// can be stored, the ILS's runway link, the runway-ILS mode NEW RUNWAY opens, browsing and deleting.
#include <gtest/gtest.h>

#include <string>

#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_stored_navaids.h"
#include "tests/fmgs/pages/stored_pages_fixture.h"

namespace {

class StoredNavaidPages : public stored_test::StoredPagesTest {
 protected:
  cMCDUPage_NewNavaid& NewNavaid() {
    return *static_cast<cMCDUPage_NewNavaid*>(device_->Page(kPageNewNavaid));
  }
};

TEST_F(StoredNavaidPages, NewVorNeedsItsFieldsBeforeStore) {
  Open(kPageNewNavaid, 0);
  EXPECT_EQ(Text(0), "       NEW NAVAID");
  // Each entry in turn; STORE only once the declination is in.
  struct Step {
    const char* entry;
    int key;
    bool storeShown;
  } const steps[] = {
      {"ABC", kKeyLsk1L, false},
      {"VOR", kKeyLsk1L + 1, false},
      {"N4930.0/E00830.0", kKeyLsk1L + 2, false},
      {"112.30", kKeyLsk1L + 3, false},
      {"5E", kKeyLsk1R, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.entry);
    Enter(s.entry, s.key);
    EXPECT_STREQ(device_->scratchpad, "");
    EXPECT_EQ(StoreShown(), s.storeShown);
  }
  EXPECT_EQ(Text(2), "ABC                  05E");
  EXPECT_EQ(Text(8), "112.30");
  EXPECT_EQ(Text(12), "[]                STORE#");
  // A VOR has no elevation; a category belongs to an ILS.
  Enter("400", kKeyLsk1L + 4);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  ClearMessages();
  Enter("1", kKeyLsk1R + 1);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  // STORE without a figure of merit stores 2 and returns with the slot number.
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(device_->CurrentPageId(), kPageMenu);
  ASSERT_EQ(Store().navaidCount, 1);
  EXPECT_STREQ(Store().navaids[0].ident, "ABC");
  EXPECT_EQ(Store().navaids[0].figureOfMerit, 2);
  EXPECT_EQ(Store().navaids[0].declination, 5);
  EXPECT_DOUBLE_EQ(Store().navaids[0].frequency, 112.30);
}

TEST_F(StoredNavaidPages, IlsAndItsRunway) {
  AddRunway("EDXX25");
  Open(kPageNewNavaid, 0);
  // ILSDME belongs to the runway-ILS mode only.
  Enter("ILSDME", kKeyLsk1L + 1);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  ClearMessages();
  Enter("IXX", kKeyLsk1L);
  Enter("ILS", kKeyLsk1L + 1);
  Enter("N5000.0/E00800.0", kKeyLsk1L + 2);
  Enter("110.30", kKeyLsk1L + 3);
  Enter("300", kKeyLsk1L + 4);
  Enter("250", kKeyLsk1R + 2);
  EXPECT_FALSE(StoreShown()) << "no runway yet";
  // A database runway has no key to link: refused; the stored one is linked.
  Enter("EDDF25L", kKeyLsk1R);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  EXPECT_EQ(NewNavaid().work.runwayLink, 0);
  Enter("EDXX25", kKeyLsk1R);
  EXPECT_EQ(NewNavaid().work.runwayLink, cStoredData::RunwayKey(0));
  EXPECT_EQ(Text(2), "IXX               EDXX25");
  EXPECT_TRUE(StoreShown());
  Press(kKeyLsk1R + 5);
  ASSERT_EQ(Store().navaidCount, 1);
  EXPECT_EQ(Store().navaids[0].runwayLink, cStoredData::RunwayKey(0));
  EXPECT_EQ(Store().navaids[0].category, 0);
  EXPECT_EQ(Store().navaids[0].course, 250);
  // A runway nobody knows is defined on NEW RUNWAY; its RETURN abandons the navaid too.
  Open(kPageNewNavaid, 0);
  Enter("ILS", kKeyLsk1L + 1);
  Enter("EDYY07", kKeyLsk1R);
  EXPECT_EQ(device_->CurrentPageId(), kPageNewRunway);
  Press(kKeyLsk1R + 4);
  EXPECT_EQ(device_->CurrentPageId(), kPageNewNavaid);
  EXPECT_EQ(NewNavaid().work.navaidClass, -1);
}

// What NEW RUNWAY does with the page: opens it for the ILS of the runway it defines (argument 100, the
// ident from the scratchpad, linked to the runway's coming slot), then comes back with that slot.
TEST_F(StoredNavaidPages, RunwayIlsModeAndTheRunwaysAnswer) {
  AddRunway("EDXX25");
  Open(kPageNewNavaid, 0);
  SetScratchpad("IYY");
  NewNavaid().Activate(100);
  EXPECT_TRUE(NewNavaid().runwayIls);
  EXPECT_STREQ(NewNavaid().work.ident, "IYY");
  EXPECT_EQ(NewNavaid().work.runwayLink, cStoredData::RunwayKey(1));
  Enter("ABC", kKeyLsk1L);
  EXPECT_EQ(Message(), "NOT ALLOWED") << "the ident is the runway's";
  ClearMessages();
  Enter("VOR", kKeyLsk1L + 1);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  Enter("ILSDME", kKeyLsk1L + 1);
  EXPECT_EQ(NewNavaid().work.runwayLink, cStoredData::RunwayKey(1)) << "a class keeps the runway's link";
  NewNavaid().work.latitude = 50.0;
  NewNavaid().work.longitude = 8.0;
  NewNavaid().Activate(2);
  EXPECT_EQ(device_->CurrentPageId(), kPageMenu);
  ASSERT_EQ(Store().navaidCount, 1);
  EXPECT_STREQ(Store().navaids[0].ident, "IYY");
  EXPECT_EQ(Store().navaids[0].navaidClass, kNavaidIlsDme);
  EXPECT_EQ(Store().navaids[0].runwayLink, cStoredData::RunwayKey(1));
}

TEST_F(StoredNavaidPages, StoredNavaidBrowseAndDelete) {
  Open(kPageStoredNavaids, 1);
  EXPECT_EQ(device_->CurrentPageId(), kPageNewNavaid) << "none stored";
  for (const char* ident : {"AAA", "KOMIB", "CCC"}) AddNavaid(ident);
  MakePlan(hub_->activePlan(), "EDDF", {"KOMIB"}, "EDDN");
  Open(kPageStoredNavaids, 2);
  EXPECT_EQ(Text(0), "     STORED NAVAID 02/03");
  EXPECT_EQ(Text(2), "KOMIB");
  EXPECT_EQ(Text(4), "NDB");
  EXPECT_EQ(Text(8), "350.0            NAVAID>");
  EXPECT_EQ(RowText(Current(), 13).substr(22), "$&");
  Press(kKeyArrowDown);
  EXPECT_EQ(Text(2), "CCC");
  Press(kKeyArrowDown);
  EXPECT_EQ(Text(2), "CCC");
  Press(kKeyClr);
  Press(kKeyLsk1L);
  EXPECT_EQ(Store().navaidCount, 2);
  Press(kKeyLsk1R + 4);
  EXPECT_EQ(Message(), "F-PLN ELEMENT RETAINED");
  ASSERT_EQ(Store().navaidCount, 1);
  EXPECT_STREQ(Store().navaids[0].ident, "KOMIB");
  hub_->activePlan()->Clear();
  Press(kKeyLsk1R + 4);
  EXPECT_EQ(Store().navaidCount, 0);
  EXPECT_EQ(device_->CurrentPageId(), kPageNewNavaid);
}

}  // namespace
