// Key codes, the panel's key L:vars with their acknowledgement, and the typing of the page base.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "fmgs/mcdu/mcdu_keys.h"
#include "tests/fmgs/mcdu/mcdu_fixture.h"

namespace {

using mcdu_test::McduTest;
using mcdu_test::RecordingPage;

// Every key code with its panel L:var.
const struct {
  // The code doubles as the index into kMcduKeyLVars. Digits run from 27 and letters from 39
  // without gaps, which is what lets tests write a key as kKey0 + 4.
  int code;
  const char* lvar;
} kKeyTable[kMcduKeyCodeCount] = {
    {0, "MCDU_LSK1L"},       {1, "MCDU_LSK2L"},      {2, "MCDU_LSK3L"},       {3, "MCDU_LSK4L"},
    {4, "MCDU_LSK5L"},       {5, "MCDU_LSK6L"},      {6, "MCDU_LSK1R"},       {7, "MCDU_LSK2R"},
    {8, "MCDU_LSK3R"},       {9, "MCDU_LSK4R"},      {10, "MCDU_LSK5R"},      {11, "MCDU_LSK6R"},
    {12, "MCDU1_DIR_key"},   {13, "MCDU1_PROG_key"}, {14, "MCDU1_FPLN_key"},  {15, "MCDU1_RAD_key"},
    {16, "MCDU1_ARPRT_key"}, {17, "MCDU_arrowup"},   {18, "MCDU_arrowright"}, {19, "MCDU_arrowdn"},
    {20, "MCDU1_PERF_key"},  {21, "MCDU1_INIT_key"}, {22, "MCDU1_DATA_key"},  {23, "MCDU1_FUEL_key"},
    {24, "MCDU1_SPLN_key"},  {25, "MCDU_arrowleft"}, {26, "MCDU1_MENU_key"},  {27, "MCDU_0"},
    {28, "MCDU_1"},          {29, "MCDU_2"},         {30, "MCDU_3"},          {31, "MCDU_4"},
    {32, "MCDU_5"},          {33, "MCDU_6"},         {34, "MCDU_7"},          {35, "MCDU_8"},
    {36, "MCDU_9"},          {37, "MCDU_ST"},        {38, "MCDU_SL"},         {39, "MCDU_A"},
    {40, "MCDU_B"},          {41, "MCDU_C"},         {42, "MCDU_D"},          {43, "MCDU_E"},
    {44, "MCDU_F"},          {45, "MCDU_G"},         {46, "MCDU_H"},          {47, "MCDU_I"},
    {48, "MCDU_J"},          {49, "MCDU_K"},         {50, "MCDU_L"},          {51, "MCDU_M"},
    {52, "MCDU_N"},          {53, "MCDU_O"},         {54, "MCDU_P"},          {55, "MCDU_Q"},
    {56, "MCDU_R"},          {57, "MCDU_S"},         {58, "MCDU_T"},          {59, "MCDU_U"},
    {60, "MCDU_V"},          {61, "MCDU_W"},         {62, "MCDU_X"},          {63, "MCDU_Y"},
    {64, "MCDU_Z"},          {65, "MCDU_SGN"},       {66, "MCDU_SP"},         {67, "MCDU_OVFLY"},
    {68, "MCDU_CLR"},
};

// Fixture with a recording page selected as page 1, so a test can check both which keys the page
// was offered and what they did to the device.
class KeyInputTest : public McduTest {
 protected:
  KeyInputTest() : device_(MakeDevice({1})) {
    device_->InstallPage(kPageMenu, nullptr);  // every function key then finds no page
    device_->InstallPage(kPageFPlanA, nullptr);
    device_->InstallPage(kPageInitA, nullptr);
    device_->SelectPage(1, 0);
    page_ = PageOf(*device_, 1);
    // Drops what was recorded during set-up, so each test starts from an empty list.
    page_->calls.clear();
  }
  // Returns the recorded OnKey calls in order and empties the record, so a second call reports
  // only the keys that came after the first. Other recorded calls are discarded too.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (const std::string& c : page_->calls)
      if (c.rfind("OnKey", 0) == 0) keys.push_back(c);
    page_->calls.clear();
    return keys;
  }
  // The panel's side of the protocol: release every key, then "MCDU_KeysClear".
  void PanelReleases() {
    for (const auto& k : kKeyTable) Set(k.lvar, 0);
    // The two brightness keys have no key code and so are not in the table.
    Set("MCDU_BRT", 0);
    Set("MCDU_DIM", 0);
    // The acknowledgement goes last, once no key is down: a key still at 1 with this at 0 is
    // dispatched again by the next poll.
    Set("MCDU_KeysClear", 0);
  }
  // Feeds key codes straight to the dispatcher, past the L:vars and their acknowledgement.
  void Type(std::initializer_list<int> keys) {
    for (int k : keys) device_->KeyDispatch(k);
  }

  std::unique_ptr<cMCDU_Device> device_;
  RecordingPage* page_;
};

// Presses the keys one at a time and expects exactly one OnKey with the matching code, followed by
// the acknowledgement. Each round ends with a release, as the next poll would otherwise ignore its
// key.
TEST_F(KeyInputTest, EveryKeyLVarDispatchesItsCode) {
  std::set<std::string> names;
  for (const auto& k : kKeyTable) {
    EXPECT_STREQ(kMcduKeyLVars[k.code], k.lvar);
    names.insert(k.lvar);
    Set(k.lvar, 1);
    device_->PollKeyLVars();
    // The page is offered every key first; a function key of a page that exists then selects it, and the
    // test goes back to its recording page.
    EXPECT_EQ(Keys(), std::vector<std::string>{"OnKey(" + std::to_string(k.code) + ")"}) << k.lvar;
    if (device_->CurrentPageId() != 1) {
      device_->SelectPage(1, 0);
      page_->calls.clear();
    }
    EXPECT_EQ(Get("MCDU_KeysClear"), 1.0);
    PanelReleases();
  }
  EXPECT_EQ(names.size(), 69u);
  // Duplicates collapse in the set, so 69 distinct entries, the number of codes from 0 to 68, mean
  // that no key is left out of the poll order.
  std::set<int> polled(std::begin(kMcduKeyPollOrder), std::end(kMcduKeyPollOrder));
  EXPECT_EQ(polled.size(), 69u);
}

// The first poll dispatches the key and sets "MCDU_KeysClear" to 1; the second finds it still set
// and does nothing. Once it is cleared with the key still down, the key counts as a new press,
// hence "AA".
TEST_F(KeyInputTest, HeldKeyWaitsForThePanelToReleaseTheAcknowledgement) {
  Set("MCDU_A", 1);
  device_->PollKeyLVars();
  device_->PollKeyLVars();
  EXPECT_EQ(Keys().size(), 1u);
  Set("MCDU_KeysClear", 0);  // the panel releases the acknowledgement, the key is still down
  device_->PollKeyLVars();
  EXPECT_EQ(Keys().size(), 1u);
  EXPECT_STREQ(device_->scratchpad, "AA");
}

// The order follows the groups and neither the codes nor the order of pressing: function key,
// digit, letter, line select, arrow. The function key leaves the recording page selected,
// otherwise the four keys after it would not be recorded there.
TEST_F(KeyInputTest, OnePollDispatchesEveryPressedKeyByGroup) {
  Set("MCDU_arrowup", 1);
  Set("MCDU_LSK2R", 1);
  Set("MCDU_Z", 1);
  Set("MCDU_3", 1);
  Set("MCDU1_INIT_key", 1);
  device_->PollKeyLVars();
  EXPECT_EQ(Keys(),
            (std::vector<std::string>{"OnKey(21)", "OnKey(30)", "OnKey(64)", "OnKey(7)", "OnKey(17)"}));
}

// A value of 0.6 is not rounded up to a press, and with nothing dispatched no acknowledgement is
// given.
TEST_F(KeyInputTest, KeyBelowOneIsNotPressed) {
  Set("MCDU_A", 0.6);
  device_->PollKeyLVars();
  EXPECT_TRUE(Keys().empty());
  EXPECT_EQ(Get("MCDU_KeysClear"), 0.0);
}

// Starting at 75, fifteen steps of 5 reach 0, and the sixteenth press must stay there. A press at
// a limit changes nothing but is still acknowledged.
TEST_F(KeyInputTest, BrightnessKeysStepByFiveWithinLimits) {
  for (int poll = 1; poll <= 16; ++poll) {
    Set("MCDU_DIM", 1);
    device_->PollKeyLVars();
    EXPECT_EQ(Get("MCDU_KeysClear"), 1.0);
    EXPECT_EQ(device_->brightness, std::max(0.0, 75.0 - 5 * poll)) << poll;
    // Without the release the acknowledgement would stay set and the next poll would not dim any
    // further.
    PanelReleases();
  }
  device_->brightness = 100.0;
  Set("MCDU_BRT", 1);
  device_->PollKeyLVars();
  EXPECT_EQ(device_->brightness, 100.0);
  EXPECT_EQ(Get("MCDU_KeysClear"), 1.0);
  PanelReleases();
  device_->brightness = 50.0;
  Set("MCDU_BRT", 1);
  device_->PollKeyLVars();
  McduScreenCopy screen;
  device_->CopyScreen(&screen);
  // The test calls no Update between the poll and the copy, so the poll itself has to pass the new
  // brightness on.
  EXPECT_EQ(screen.brightness, 55.0) << "the painter sees the change";
}

// The overfly key types the control character \x1f, which CLR removes like any other: the two
// presses take that character and then the space. Codes outside 0 to 68 must be ignored, negative
// ones included.
TEST_F(KeyInputTest, TypingKeys) {
  Type({kKey0 + 4, kKey0 + 9, kKeyPoint, kKeySlash, kKeyA, kKeyZ, kKeySpace, kKeyOverfly});
  EXPECT_STREQ(device_->scratchpad, "49./AZ \x1f");
  Type({kKeyClr, kKeyClr});
  EXPECT_STREQ(device_->scratchpad, "49./AZ");
  Type({kKeyLsk1L, kKeyArrowUp, 69, -1, 255});
  EXPECT_STREQ(device_->scratchpad, "49./AZ") << "keys without a character type nothing";
}

// The sign key looks at the last character only: a sign there is flipped, anything else, or an
// empty scratchpad, gets a minus appended.
TEST_F(KeyInputTest, PlusMinusTogglesTheLastSign) {
  Type({kKeyPlusMinus});
  EXPECT_STREQ(device_->scratchpad, "-");
  device_->scratchpad[0] = '\0';
  Type({kKey0 + 2, kKey0 + 5, kKeyPlusMinus});
  EXPECT_STREQ(device_->scratchpad, "25-");
  Type({kKeyPlusMinus});
  EXPECT_STREQ(device_->scratchpad, "25+");
  Type({kKeyPlusMinus});
  EXPECT_STREQ(device_->scratchpad, "25-");
}

// Thirty letters are typed and the first 24, A to X, stay. The sign key would have to append after
// the X, so it is held to the same limit.
TEST_F(KeyInputTest, FullScratchpadTakesNoMoreCharacters) {
  for (int i = 0; i < 30; ++i) Type({kKeyA + i % 26});
  EXPECT_EQ(std::strlen(device_->scratchpad), 24u);
  EXPECT_STREQ(device_->scratchpad, "ABCDEFGHIJKLMNOPQRSTUVWX");
  Type({kKeyPlusMinus});
  EXPECT_EQ(std::strlen(device_->scratchpad), 24u);
}

// "CLR" is a mode kept in clrFlag and only drawn on the scratchpad line; the scratchpad text
// itself stays empty. Update has to run before the line is read, since it redraws it.
TEST_F(KeyInputTest, ClrOnAnEmptyScratchpadShowsClrUntilTheNextClr) {
  Type({kKeyClr});
  EXPECT_EQ(device_->clrFlag, 1);
  device_->Update();
  EXPECT_EQ(ScratchpadLine(*device_), "CLR");
  Type({kKey0 + 1});
  EXPECT_STREQ(device_->scratchpad, "") << "a digit does nothing in CLR mode";
  Type({kKeyClr});
  EXPECT_EQ(device_->clrFlag, 0);
  device_->Update();
  EXPECT_EQ(ScratchpadLine(*device_), "");
}

// Display and dismissal go in opposite orders: the amber message is shown first, but a key removes
// the normal one first. A letter removes a message and is typed as well, whereas CLR is used up by
// the removal and deletes no character.
TEST_F(KeyInputTest, AKeyFirstDismissesTheOldestMessage) {
  device_->ShowMessage(0, "NOT ALLOWED");
  device_->ShowMessage(1, "NEW CRZ ALT-35000");
  device_->Update();
  int colour = -1;
  EXPECT_EQ(ScratchpadLine(*device_, &colour), "NEW CRZ ALT-35000") << "amber first";
  EXPECT_EQ(colour, kMcduAmber);
  Type({kKeyA});
  EXPECT_TRUE(device_->normalMessages.empty()) << "the normal one goes, not the one shown";
  EXPECT_EQ(device_->amberMessages.size(), 1u);
  EXPECT_STREQ(device_->scratchpad, "A") << "the key still types";
  Type({kKeyClr});
  EXPECT_TRUE(device_->amberMessages.empty());
  EXPECT_STREQ(device_->scratchpad, "A") << "CLR only dismissed the message";
  device_->Update();
  EXPECT_EQ(ScratchpadLine(*device_, &colour), "A");
  EXPECT_EQ(colour, kMcduWhite);
}

// The message covers the typed "A" on the line. The key has to come before the message, because a
// key pressed afterwards would dismiss it.
TEST_F(KeyInputTest, ScratchpadLineShowsANormalMessageInWhite) {
  Type({kKeyA});
  device_->ShowMessage(0, "BAD FORMAT");
  device_->Update();
  int colour = -1;
  EXPECT_EQ(ScratchpadLine(*device_, &colour), "BAD FORMAT");
  EXPECT_EQ(colour, kMcduWhite);
}

}  // namespace
