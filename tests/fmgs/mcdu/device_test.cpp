// cMCDU_Device: page history, key dispatch, scratchpad messages and the periodic update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "tests/fmgs/mcdu/mcdu_fixture.h"

namespace {

using mcdu_test::FakeLink;
using mcdu_test::McduTest;
using mcdu_test::RecordingPage;
using Calls = std::vector<std::string>;

// MakeDevice takes the ids of the pages whose calls a test wants to read through PageOf. With an
// empty list the device still has its own pages, which is why some tests remove pages with
// InstallPage and nullptr.
class DeviceTest : public McduTest {};

TEST_F(DeviceTest, StartsOnAircraftStatus) {
  auto device = MakeDevice({});
  EXPECT_EQ(device->CurrentPageId(), kPageAircraftData);
  EXPECT_EQ(device->historyIndex, 0);
  ASSERT_NE(device->CurrentPage(), nullptr);
  EXPECT_EQ(device->brightness, 75.0);
  EXPECT_EQ(device->keyboardMessageTimer.load(), -1);
  EXPECT_NE(device->Page(kPageMenu), nullptr);
  // The start page was activated and published for the painter, even without a hub behind it.
  McduScreenCopy screen;
  device->CopyScreen(&screen);
  bool label = false;
  for (const McduTextItem& item : screen.items) {
    // A row outside 0 to 13 ends the scan, so items after it are not searched.
    if (item.row < 0 || item.row > 13) break;
    label = label || std::string(item.text) == " ACTIVE NAV DATA BASE";
  }
  EXPECT_TRUE(label);
}

TEST_F(DeviceTest, RemoteDisplayModeComesFromTheSettings) {
  EXPECT_EQ(MakeDevice({})->remoteDisplayMode.load(), 1) << "default without FMGS.ini";
  documents_.WriteFile("FMGS.ini", "[Common]\r\nHTML_Interface=0\r\n");
  // The setting is picked up when a device is made, so the file has to be written before this
  // second device exists.
  EXPECT_EQ(MakeDevice({})->remoteDisplayMode.load(), 0);
}

TEST_F(DeviceTest, PushTwiceThenReturnActivatesTheMiddlePageWithTheCallersArgument) {
  auto device = MakeDevice({1, 2, 3});
  device->SelectPage(1, 0);
  ASSERT_TRUE(device->PushPage(2, 7));
  ASSERT_TRUE(device->PushPage(3, 8));
  // Clears what selecting and pushing recorded, so the lists below hold only the calls that Return
  // causes.
  for (int id : {1, 2, 3}) PageOf(*device, id)->calls.clear();

  // Page 2 was pushed with argument 7 but is activated with 5: Return hands on its own argument,
  // not the one kept in the history entry.
  device->Return(5);
  EXPECT_EQ(device->historyIndex, 1);
  EXPECT_EQ(device->CurrentPageId(), 2);
  EXPECT_EQ(PageOf(*device, 3)->calls, (Calls{"Deactivate"}));
  EXPECT_EQ(PageOf(*device, 2)->calls, (Calls{"Activate(5)", "Draw"}));
  EXPECT_TRUE(PageOf(*device, 1)->calls.empty());
}

TEST_F(DeviceTest, PushLeavesThePageBelowAsItWasAndReturnAtTheBottomDoesNothing) {
  auto device = MakeDevice({1, 2});
  device->SelectPage(1, 0);
  PageOf(*device, 1)->calls.clear();
  device->PushPage(2, 4);
  EXPECT_TRUE(PageOf(*device, 1)->calls.empty()) << "a push does not deactivate the page below";
  EXPECT_EQ(device->history[1].page, 2);
  EXPECT_EQ(device->history[1].argument, 4);
  device->Return(0);
  // The first Return already reached entry 0. This one finds nothing below and must leave the
  // index at 0 rather than make it negative.
  device->Return(0);
  EXPECT_EQ(device->historyIndex, 0);
  EXPECT_EQ(device->CurrentPageId(), 1);
}

TEST_F(DeviceTest, SelectPageOfAPageThatDoesNotExistSelectsNothing) {
  auto device = MakeDevice({1});
  device->InstallPage(kPageFPlanA, nullptr);
  device->SelectPage(1, 0);
  PageOf(*device, 1)->calls.clear();
  // Three ways for a page to be missing: a removed page, an id without a page and a negative id.
  // Page 1 must record no Deactivate, so the target has to be checked before the current page is
  // left.
  device->SelectPage(kPageFPlanA, 0);
  device->SelectPage(41, 0);
  device->SelectPage(-1, 0);
  EXPECT_FALSE(device->PushPage(kPageFPlanA, 0));
  EXPECT_EQ(device->CurrentPageId(), 1);
  EXPECT_EQ(device->historyIndex, 0);
  EXPECT_TRUE(PageOf(*device, 1)->calls.empty());
}

TEST_F(DeviceTest, HistoryRefusesAPushBeyondItsSize) {
  auto device = MakeDevice({1, 2});
  device->SelectPage(1, 0);
  // SelectPage filled entry 0, so kMcduHistorySize - 1 pushes fill the rest. Pages 2 and 1
  // alternate, and each argument equals the index of its entry, which lets the last entry be
  // recognised after the refused push.
  for (int i = 1; i < kMcduHistorySize; ++i) ASSERT_TRUE(device->PushPage(i % 2 ? 2 : 1, i)) << i;
  EXPECT_EQ(device->historyIndex, kMcduHistorySize - 1);
  const double brightness = device->brightness;
  EXPECT_FALSE(device->PushPage(2, 99));
  EXPECT_EQ(device->historyIndex, kMcduHistorySize - 1);
  EXPECT_EQ(device->history[kMcduHistorySize - 1].argument, kMcduHistorySize - 1);
  EXPECT_EQ(device->brightness, brightness);
  // The way back still works from the top.
  device->Return(0);
  EXPECT_EQ(device->historyIndex, kMcduHistorySize - 2);
}

TEST_F(DeviceTest, MessageListsKeepOneNormalAndFiveAmberWithoutDuplicates) {
  auto device = MakeDevice({});
  // The first argument picks the list: 0 is the normal one, where a new text replaces the old, and
  // 1 is the amber one, which works as a queue.
  device->ShowMessage(0, "NOT ALLOWED");
  device->ShowMessage(0, "NOT ALLOWED");
  ASSERT_EQ(device->normalMessages.size(), 1u);
  device->ShowMessage(0, "BAD FORMAT");
  ASSERT_EQ(device->normalMessages.size(), 1u);
  EXPECT_STREQ(device->normalMessages.front().text, "BAD FORMAT");

  // The repeated A3 is moved and not added, so the order becomes A1, A2, A4, A5, A3.
  for (const char* m : {"A1", "A2", "A3", "A4", "A5", "A3"}) device->ShowMessage(1, m);
  ASSERT_EQ(device->amberMessages.size(), 5u);
  EXPECT_STREQ(device->amberMessages.front().text, "A1");
  EXPECT_STREQ(device->amberMessages.back().text, "A3") << "an equal text moves to the end";
  // With the list full at five, A1 goes out at the front and A6 comes in at the end: A2, A4, A5,
  // A3, A6.
  device->ShowMessage(1, "A6");
  ASSERT_EQ(device->amberMessages.size(), 5u);
  EXPECT_STREQ(device->amberMessages.front().text, "A2") << "the sixth drops the oldest";
  EXPECT_EQ(device->amberMessages.front().amber, 1);

  // Kind 2 does not reach the amber list even though the text is in it. The same call with kind 1
  // removes it.
  device->RemoveMessage(2, "A2");
  EXPECT_EQ(device->amberMessages.size(), 5u);
  device->RemoveMessage(1, "A2");
  EXPECT_EQ(device->amberMessages.size(), 4u);

  // The text has 25 characters and is cut to 24, so one exclamation mark is lost.
  device->ShowMessage(0, "TWENTY-FIVE CHARACTERS!!!");
  EXPECT_STREQ(device->normalMessages.front().text, "TWENTY-FIVE CHARACTERS!!");

  // While suppression is set, new messages of both kinds are dropped and those already listed stay
  // as they are.
  device->messageSuppression = 1;
  device->ShowMessage(0, "OUT OF RANGE");
  device->ShowMessage(1, "A7");
  EXPECT_STREQ(device->normalMessages.front().text, "TWENTY-FIVE CHARACTERS!!");
  EXPECT_EQ(device->amberMessages.size(), 4u);
}

TEST_F(DeviceTest, KeyGoesToThePageFirstThenFunctionKeysStartANewHistory) {
  auto device = MakeDevice({1, 8, 2, 0});
  device->SelectPage(1, 0);
  device->PushPage(8, 0);
  PageOf(*device, 1)->calls.clear();
  // The current page, 8, sees the key first. The device then goes back to entry 0 and selects the
  // flight plan from there, so Deactivate reaches page 1 and not page 8.
  device->KeyDispatch(kKeyFpln);
  // The new history starts at entry 0: its page is the one deactivated, the pushed page only had the key.
  EXPECT_EQ(PageOf(*device, 8)->calls.back(), "OnKey(14)");
  EXPECT_EQ(PageOf(*device, 1)->calls, (Calls{"Deactivate"}));
  EXPECT_EQ(device->historyIndex, 0);
  EXPECT_EQ(device->CurrentPageId(), kPageFPlanA);

  PageOf(*device, 2)->calls.clear();
  // A line select key reaches the page as OnKey(3) and, unlike a function key, does not change the
  // page by itself.
  device->KeyDispatch(kKeyLsk1L + 3);
  EXPECT_EQ(PageOf(*device, 2)->calls, (Calls{"OnKey(3)"}));
  EXPECT_EQ(device->CurrentPageId(), kPageFPlanA);

  device->KeyDispatch(kKeyInit);
  EXPECT_EQ(device->CurrentPageId(), kPageInitA);
  device->KeyDispatch(kKeyMenu);
  EXPECT_EQ(device->CurrentPageId(), kPageMenu);
  device->KeyDispatch(kKeyData);
  EXPECT_EQ(device->CurrentPageId(), kPageDataIndex);
}

TEST_F(DeviceTest, FunctionKeyOfAMissingPageLeavesHistoryAlone) {
  auto device = MakeDevice({1, 8});
  device->InstallPage(kPageFPlanA, nullptr);
  device->InstallPage(kPageDir, nullptr);
  device->InstallPage(kPageRadNav, nullptr);
  device->InstallPage(kPageTakeoffPerf, nullptr);
  device->InstallPage(kPageProgTakeOff, nullptr);
  device->InstallPage(kPageFuelPred, nullptr);
  device->SelectPage(1, 0);
  device->PushPage(8, 0);
  // The airport key is in the list because it also leads to the flight plan page. For each key the
  // index must stay 1: the target page has to be looked up before the history is reset, or the
  // pilot would be thrown back to entry 0 with nothing new shown.
  for (int key :
       {kKeyFpln, kKeyRadNav, kKeyProg, kKeyAirport, kKeyFuelPred, kKeyDir, kKeyPerf}) {
    device->KeyDispatch(key);
    EXPECT_EQ(device->historyIndex, 1) << key;
    EXPECT_EQ(device->CurrentPageId(), kPageInitA) << key;
  }
}

TEST_F(DeviceTest, DirIsRefusedWhileATemporaryPlanIsPending) {
  FakeLink link;
  auto device = MakeDevice({1, 8, kPageDir}, &link);
  device->SelectPage(1, 0);
  device->PushPage(8, 3);
  // DIR is refused for either of two reasons, tried one after the other: a pending temporary plan,
  // or a revision mode other than -1.
  link.temporaryPlan = true;
  device->KeyDispatch(kKeyDir);
  EXPECT_STREQ(device->normalMessages.front().text, "NOT ALLOWED");
  EXPECT_EQ(device->historyIndex, 1);
  EXPECT_EQ(device->CurrentPageId(), kPageInitA);

  link.temporaryPlan = false;
  link.revisionMode = 5;
  // The list still holds the first refusal. Without clearing it, the check below would pass even
  // if the second key press gave no message.
  device->normalMessages.clear();
  device->KeyDispatch(kKeyDir);
  EXPECT_FALSE(device->normalMessages.empty());

  // With no temporary plan and mode -1 the key is accepted, and like other function keys it starts
  // a new history at entry 0.
  link.revisionMode = -1;
  device->KeyDispatch(kKeyDir);
  EXPECT_EQ(device->CurrentPageId(), kPageDir);
  EXPECT_EQ(device->historyIndex, 0);
}

TEST_F(DeviceTest, ProgOverwritesADuplicateNamesEntryAboveTheFirst) {
  FakeLink link;
  auto device = MakeDevice({1, kPageDuplicateName, kPageProgTakeOff}, &link);
  device->SelectPage(1, 0);
  device->PushPage(kPageDuplicateName, 0);
  link.revisionMode = 5;
  device->KeyDispatch(kKeyProg);
  // Entry 1 lies above the current index 0 and still has to hold the PROG page. The duplicate
  // names page must not remain there, and the revision mode 5 that went with it ends as -1.
  EXPECT_EQ(device->history[1].page, kPageProgTakeOff);
  EXPECT_EQ(device->historyIndex, 0);
  EXPECT_EQ(device->CurrentPageId(), kPageProgTakeOff);
  EXPECT_EQ(link.revisionMode, -1);
}

TEST_F(DeviceTest, PerfSelectsThePageOfTheFlightPhase) {
  FakeLink link;
  auto device = MakeDevice({1, 11, 12, 13, 14, 15, 16}, &link);
  // Indexed by flight phase: 0 and 1 share page 11, phases 2 to 6 take pages 12 to 16, and 7 goes
  // back to 11.
  const int expected[8] = {11, 11, 12, 13, 14, 15, 16, 11};
  for (int phase = 0; phase < 8; ++phase) {
    link.phase = phase;
    device->KeyDispatch(kKeyPerf);
    EXPECT_EQ(device->CurrentPageId(), expected[phase]) << phase;
  }
  device->SelectPage(1, 0);
  device->PushPage(12, 0);
  // Phase 9 has no page. The index falls from 1 to 0, but entry 0 keeps page 1, unlike the keys of
  // a removed page, which leave the index alone.
  link.phase = 9;
  device->KeyDispatch(kKeyPerf);
  EXPECT_EQ(device->historyIndex, 0) << "an unknown phase starts a new history and selects nothing";
  EXPECT_EQ(device->CurrentPageId(), 1);
}

TEST_F(DeviceTest, AirportKeyShowsTheFlightPlanAndMovesItToTheNextAirport) {
  auto device = MakeDevice({kPageFPlanA});
  device->KeyDispatch(kKeyAirport);
  // The order matters: the page is activated and drawn before it gets AirportKey, so the move to
  // the next airport acts on a page already in use.
  EXPECT_EQ(PageOf(*device, kPageFPlanA)->calls, (Calls{"Activate(-1)", "Draw", "AirportKey(1)"}));
}

TEST_F(DeviceTest, KeysAreIgnoredWhileTheRootIsBusy) {
  cFMGS_Root root;
  g_fmgsRoot.store(&root);
  auto device = MakeDevice({1, 2});
  device->SelectPage(1, 0);
  PageOf(*device, 1)->calls.clear();
  // Busy blocks function keys and character keys alike, and they are not kept for later: once busy
  // is 0, only the newly pressed A is in the scratchpad.
  root.busy = 1;
  device->KeyDispatch(kKeyFpln);
  device->KeyDispatch(kKeyA);
  EXPECT_TRUE(PageOf(*device, 1)->calls.empty());
  EXPECT_EQ(device->CurrentPageId(), 1);
  root.busy = 0;
  device->KeyDispatch(kKeyA);
  EXPECT_STREQ(device->scratchpad, "A");
  // The root is a local of this test, so the global pointer has to be cleared before it goes out
  // of scope, or later tests would follow a dangling pointer.
  g_fmgsRoot.store(nullptr);
}

TEST_F(DeviceTest, RevisionModeSurvivesOnlyTheRevisionPages) {
  FakeLink link;
  auto device = MakeDevice({1, 2, 3, 4, 8, 9, 11, 32}, &link);
  device->SelectPage(1, 0);
  struct Case {
    // Mode 5 stays or becomes -1 depending on both pages and sometimes the argument. Page 8 loses
    // the mode when reached from 1 but keeps it from 9 or 3, and page 2 selected from itself keeps
    // it only with argument -1.
    int from, to, argument, expected;
  } cases[] = {
      {1, 9, 0, 5},   {1, 4, 0, 5},  {1, 11, 0, 5}, {1, 8, 0, -1}, {9, 8, 0, 5},  {3, 8, 0, 5},
      {1, 32, 0, -1}, {1, 2, 0, -1}, {3, 2, 0, 5},  {2, 2, -1, 5}, {2, 2, 0, -1},
  };
  for (const Case& c : cases) {
    // Writes the entry directly, so the page being left is set without a SelectPage that could
    // itself change the revision mode.
    device->historyIndex = 0;
    device->history[0] = {c.from, 0};
    link.revisionMode = 5;
    device->SelectPage(c.to, c.argument);
    EXPECT_EQ(link.revisionMode, c.expected) << c.from << " -> " << c.to;
  }
  // F-PLN pushed over a revision page keeps the mode.
  device->history[0] = {4, 0};
  link.revisionMode = 5;
  device->PushPage(2, 0);
  EXPECT_EQ(link.revisionMode, 5);
}

TEST_F(DeviceTest, SelectPageEndsAnApproachActivationOutsideTheApproachPhase) {
  FakeLink link;
  auto device = MakeDevice({1}, &link);
  link.approachActivated = true;
  // 5 is the approach phase, where an activation survives a page change. In phase 4 the same call
  // ends it, and both the link's flag and the MCDU_ApprActivated variable have to be cleared.
  link.phase = 5;
  device->SelectPage(1, 0);
  EXPECT_TRUE(link.approachActivated);
  Set("MCDU_ApprActivated", 2);
  link.phase = 4;
  device->SelectPage(1, 0);
  EXPECT_FALSE(link.approachActivated);
  EXPECT_EQ(Get("MCDU_ApprActivated"), 0.0);
}

TEST_F(DeviceTest, UpdateRunsTheCurrentPageAndAlwaysTheFlightPlanPage) {
  auto device = MakeDevice({1, kPageFPlanA});
  device->SelectPage(1, 0);
  device->Update();
  EXPECT_EQ(PageOf(*device, 1)->calls.back(), "Update");
  // The flight plan page gets Update while page 1 is shown, but no Activate or Draw, so it works
  // in the background without touching the screen.
  EXPECT_EQ(PageOf(*device, kPageFPlanA)->calls, (Calls{"Update"}));
  device->SelectPage(kPageFPlanA, 0);
  PageOf(*device, kPageFPlanA)->calls.clear();
  device->Update();
  EXPECT_EQ(PageOf(*device, kPageFPlanA)->calls, (Calls{"Update"})) << "once, not twice";
}

TEST_F(DeviceTest, InitARedrawsWhenAlignmentOrThePromptChanges) {
  auto device = MakeDevice({kPageInitA});
  device->SelectPage(kPageInitA, 0);
  auto* initA = PageOf(*device, kPageInitA);
  auto draws = [&] { return std::count(initA->calls.begin(), initA->calls.end(), "Draw"); };
  initA->calls.clear();
  device->Update();
  EXPECT_EQ(draws(), 0);
  // The change of the value causes the redraw, not the value itself: the first pass after it draws
  // once, and the next pass with the same 1.0 draws nothing.
  Set("IRS3_Align_state", 1.0);
  device->Update();
  EXPECT_EQ(draws(), 1);
  device->Update();
  EXPECT_EQ(draws(), 1);
  Set("IRS_AlignPrompt_MCDU", 0.7);  // truncates to 0
  device->Update();
  EXPECT_EQ(draws(), 1);
  Set("IRS_AlignPrompt_MCDU", 1.0);
  device->Update();
  EXPECT_EQ(draws(), 2);
}

TEST_F(DeviceTest, IrsResetReminderUntilAllKnobsAreBackAtNav) {
  auto device = MakeDevice({1});
  device->SelectPage(1, 0);
  // All knobs at 0 bring the state to 1. From there the reminder can come up once a knob is back
  // at 1, the NAV position, while others are not.
  SetAllIrsKnobs(0);
  device->Update();
  EXPECT_EQ(device->irsResetState, 1);
  Set("TS_OVH_IRS1_KNOB", 1);
  // Every pass may raise the reminder again, but an equal text is not listed twice, so one message
  // remains after three passes.
  for (int pass = 0; pass < 3; ++pass) {
    device->Update();
    ASSERT_EQ(device->amberMessages.size(), 1u);
    EXPECT_STREQ(device->amberMessages.front().text, "RESET IRS TO NAV");
  }
  int colour = -1;
  EXPECT_EQ(ScratchpadLine(*device, &colour), "RESET IRS TO NAV");
  EXPECT_EQ(colour, kMcduAmber);
  // Not while the pilot types.
  device->amberMessages.clear();
  // Text in the scratchpad holds the reminder back. It is emptied again below so that it does not
  // affect the passes that follow.
  std::strcpy(device->scratchpad, "12");
  device->Update();
  EXPECT_TRUE(device->amberMessages.empty());
  device->scratchpad[0] = '\0';

  SetAllIrsKnobs(1);
  // The list was cleared above, so the reminder is put back by hand. Otherwise the empty list at
  // the end would not show that the device removes it.
  device->ShowMessage(1, "RESET IRS TO NAV");
  // With all knobs at NAV the state moves one step with each Update: 1 to 3, then 30, then 0,
  // where the reminder is gone.
  device->Update();
  EXPECT_EQ(device->irsResetState, 3);
  device->Update();  // the prompt is off
  EXPECT_EQ(device->irsResetState, 30);
  device->Update();
  EXPECT_EQ(device->irsResetState, 0);
  EXPECT_TRUE(device->amberMessages.empty());
}

TEST_F(DeviceTest, KeyboardMessagesGoAfterTheirTimer) {
  auto device = MakeDevice({});
  struct Case {
    const char* text;
    int timer;
  } cases[] = {{"KEYB INPUT ON", 10}, {"KEYB INPUT OFF", 15}};
  for (const Case& c : cases) {
    device->ShowMessage(1, c.text);
    device->keyboardMessageTimer = c.timer;
    // With a timer of 10 the message is still there after pass 10 and goes in pass 11; with 15 it
    // goes in pass 16. The timer then returns to -1, its idle value.
    for (int pass = 1; pass <= c.timer; ++pass) device->Update();
    EXPECT_EQ(device->amberMessages.size(), 1u) << c.text;
    device->Update();
    EXPECT_TRUE(device->amberMessages.empty()) << c.text << " stays past pass " << c.timer + 1;
    EXPECT_EQ(device->keyboardMessageTimer.load(), -1);
  }
}

TEST_F(DeviceTest, AircraftIdentityIsRetriedAndRedrawsTheStatusPage) {
  FakeLink link;
  link.identityValid = false;
  auto device = MakeDevice({kPageAircraftData}, &link);
  device->SelectPage(kPageAircraftData, 0);
  auto* status = PageOf(*device, kPageAircraftData);
  // Selecting the page has already drawn it, so the record is cleared to count only the redraws
  // that Update causes.
  status->calls.clear();
  device->Update();
  EXPECT_EQ(std::count(status->calls.begin(), status->calls.end(), "Draw"), 0);
  // The link now turns valid when asked again. The pass that finds the identity draws the page
  // once, while the failed try before it drew nothing.
  link.identityBecomesValid = true;
  device->Update();
  EXPECT_EQ(std::count(status->calls.begin(), status->calls.end(), "Draw"), 1);
}

}  // namespace
