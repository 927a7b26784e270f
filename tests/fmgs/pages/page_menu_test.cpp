// MCDU MENU: its screen and the company-route save under a typed name.
#include "fmgs/pages/page_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/plan/corte_store.h"
#include "tests/fmgs/mcdu/hub_mcdu_fixture.h"
#include "tests/fmgs/mcdu/mcdu_fixture.h"

namespace {

using mcdu_test::FakeLink;
using mcdu_test::McduTest;

// Opens the MCDU MENU page on a device made over a FakeLink or over none. The link records the
// saved routes and holds the one that already exists, so these tests store nothing on disk.
class MenuTest : public McduTest {
 protected:
  // A null link gives a device without flight data. The page check is an EXPECT because gtest's
  // ASSERT macros return without a value and cannot be used in a function that returns one.
  std::unique_ptr<cMCDU_Device> Menu(FakeLink* link) {
    auto device = MakeDevice({kPageInitA}, link);
    device->KeyDispatch(kKeyMenu);
    EXPECT_EQ(device->CurrentPageId(), kPageMenu);
    return device;
  }
  // Gives the first item in list order whose row matches, or nullptr when the row is blank, so a
  // row with several items yields just one of them.
  static const McduTextItem* ItemOnRow(const CMCDUPage& page, int row) {
    for (const McduTextItem& item : page.items) {
      // A row outside 0 to 13 ends the list: items after it are not looked at, even if their row
      // would match.
      if (item.row < 0 || item.row > 13) break;
      if (item.row == row) return &item;
    }
    return nullptr;
  }
  static std::string Message(cMCDU_Device& device) {
    return device.normalMessages.empty() ? "" : device.normalMessages.front().text;
  }
};

TEST_F(MenuTest, ScreenShowsTheMainRouteOrTenBoxes) {
  FakeLink link;
  auto device = Menu(&link);
  const CMCDUPage& page = *device->Page(kPageMenu);
  ASSERT_NE(ItemOnRow(page, 0), nullptr);
  EXPECT_STREQ(ItemOnRow(page, 0)->text, "MCDU MENU");
  EXPECT_EQ(ItemOnRow(page, 0)->column, 7);
  EXPECT_STREQ(ItemOnRow(page, 2)->text, "<FMGC");
  EXPECT_STREQ(ItemOnRow(page, 5)->text, "CO RTE:");
  EXPECT_EQ(ItemOnRow(page, 5)->small, 1);
  // Each backslash is escaped, so the text is ten characters, one box for each character of a
  // route name not yet given.
  EXPECT_STREQ(ItemOnRow(page, 6)->text, "\\\\\\\\\\\\\\\\\\\\");
  EXPECT_EQ(ItemOnRow(page, 6)->colour, kMcduAmber);
}

TEST_F(MenuTest, SavesTheRouteUnderANewName) {
  FakeLink link;
  auto device = Menu(&link);
  std::strcpy(device->scratchpad, "/EDDFLIS");
  // The line select keys are numbered in sequence, so kKeyLsk1L + 2 is LSK3L, the key beside row
  // 6.
  device->KeyDispatch(kKeyLsk1L + 2);
  EXPECT_EQ(link.saved, std::vector<std::string>{"EDDFLIS"});
  EXPECT_STREQ(device->scratchpad, "");
  EXPECT_EQ(Message(*device), "CO RTE SAVED");
  // Looked up again after the key, because the row now has to carry the saved name in cyan instead
  // of the amber boxes.
  const McduTextItem* name = ItemOnRow(*device->Page(kPageMenu), 6);
  EXPECT_STREQ(name->text, "EDDFLIS");
  EXPECT_EQ(name->colour, kMcduCyan);
}

TEST_F(MenuTest, RefusesShortNamesExistingRoutesAndClr) {
  FakeLink link;
  link.existingRoute = "EDDFEGLL";
  auto device = Menu(&link);
  // Six characters are too few, while the seven of EDDFLIS are accepted in the test above.
  std::strcpy(device->scratchpad, "EDDFEG");
  device->KeyDispatch(kKeyLsk1L + 2);
  EXPECT_EQ(Message(*device), "BAD FORMAT");
  std::strcpy(device->scratchpad, "EDDFEGLL");
  device->KeyDispatch(kKeyLsk1L + 2);  // the key first dismisses BAD FORMAT
  EXPECT_EQ(Message(*device), "ALREADY EXISTS");
  EXPECT_EQ(link.routeName, "EDDFEGLL") << "the store keeps the name just entered";
  EXPECT_TRUE(link.saved.empty());

  // The old message and the typed name are removed by hand, so CLR meets an empty scratchpad and
  // the next key acts as a clear of the route name.
  device->normalMessages.clear();
  device->scratchpad[0] = '\0';
  device->KeyDispatch(kKeyClr);
  device->KeyDispatch(kKeyLsk1L + 2);
  EXPECT_EQ(Message(*device), "NOT ALLOWED");
  // The refused clear still uses up the CLR, so it cannot act on a later key.
  EXPECT_EQ(device->clrFlag, 0);
}

TEST_F(MenuTest, WithoutFlightDataThereIsNoPlanToStore) {
  auto device = Menu(nullptr);
  // A name of valid length, so the refusal comes from the absent flight data and not from the
  // format.
  std::strcpy(device->scratchpad, "EDDFEGLL");
  device->KeyDispatch(kKeyLsk1L + 2);
  EXPECT_EQ(Message(*device), "NOT ALLOWED");
  EXPECT_STREQ(device->scratchpad, "EDDFEGLL");
}

// On the module's own hub: no city pair, nothing to store (the name stays); with one, the route file is
// written into the route folder, and the same name again already exists.
class MenuOnHubTest : public mcdu_test::HubMcduTest {};

TEST_F(MenuOnHubTest, SavesTheActivePlanAsARouteFile) {
  Build();
  device_->KeyDispatch(kKeyMenu);
  SetScratchpad("EDDFEGLL");
  device_->KeyDispatch(kKeyLsk1L + 2);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  EXPECT_STREQ(device_->scratchpad, "EDDFEGLL");
  EXPECT_STREQ(hub_->coRteMain->name, "EDDFEGLL") << "the store keeps the name";

  // With both airports named the plan has a city pair. LSK3L is then pressed without typing again,
  // since the refusal left EDDFEGLL in the scratchpad.
  std::snprintf(hub_->activePlan()->origin->ident, 20, "EDDF");
  std::snprintf(hub_->activePlan()->destination->ident, 20, "EDDN");
  // Removes NOT ALLOWED, so that the message read next can only come from this press.
  device_->normalMessages.clear();
  device_->KeyDispatch(kKeyLsk1L + 2);
  EXPECT_EQ(Message(), "CO RTE SAVED");
  EXPECT_TRUE(std::filesystem::exists(folders_.tessaro() / "FlightPlans" / "EDDFEGLL.flp"));
  EXPECT_EQ(RowText(*device_->Page(kPageMenu), 6), "EDDFEGLL");
  device_->normalMessages.clear();
  SetScratchpad("EDDFEGLL");
  device_->KeyDispatch(kKeyLsk1L + 2);
  EXPECT_EQ(Message(), "ALREADY EXISTS");
}

TEST_F(MenuTest, FmgcLeadsToInitA) {
  auto device = Menu(nullptr);
  device->KeyDispatch(kKeyLsk1L);
  EXPECT_EQ(device->CurrentPageId(), kPageInitA);
}

}  // namespace
