// Keys from several threads reach the pages one at a time and in each source's order, while the painter
// paints from its own copy of the screen (run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/mcdu/mcdu_painter.h"
#include "tests/fmgs/mcdu/mcdu_fixture.h"

namespace {

using mcdu_test::McduTest;

class ThreadsTest : public McduTest {};

TEST_F(ThreadsTest, KeysFromThreeSourcesWhilePaintingAndUpdating) {
  Set("DC_ESS_Avail", 1.0);
  auto device = MakeDevice({1, kPageFPlanA});
  device->SelectPage(1, 0);

  std::atomic<bool> stop{false};
  // The update thread: its pass, with the L:var poll (no key pressed).
  std::thread update([&] {
    while (!stop) {
      device->PollKeyLVars();
      device->Update();
    }
  });
  // The gauge thread: paints every frame.
  std::thread gauge([&] {
    cMCDUPainter painter;
    std::vector<uint16_t> pixels(200 * 187);
    GaugeInstance instance;
    instance.width = 200;
    instance.height = 187;
    instance.rowPitch = 400;
    instance.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    while (!stop) PaintMcduScreen(&instance, &painter, device.get(), 0.07, 0.02, 0.9203166, 0.97983);
  });
  // The key pipe and the keyboard: twelve letters each, then a page key in between the key of the other.
  auto typist = [&](int firstKey) {
    for (int i = 0; i < 12; ++i) {
      device->KeyDispatch(firstKey + i);
      std::this_thread::yield();
    }
  };
  std::thread pipe(typist, kKeyA);
  std::thread keyboard(typist, kKeyA + 12);
  pipe.join();
  keyboard.join();
  stop = true;
  update.join();
  gauge.join();

  const std::string typed = device->scratchpad;
  ASSERT_EQ(typed.size(), 24u);
  // Each source's keys in its own order.
  std::string fromPipe, fromKeyboard;
  for (char c : typed) (c < 'M' ? fromPipe : fromKeyboard) += c;
  EXPECT_EQ(fromPipe, "ABCDEFGHIJKL");
  EXPECT_EQ(fromKeyboard, "MNOPQRSTUVWX");
}

TEST_F(ThreadsTest, PageWorkOfAnotherThreadIsPublishedWhenItEnds) {
  auto device = MakeDevice({1});
  device->SelectPage(1, 0);
  std::thread loader([&] {
    cMcduPageWork work(device.get());
    device->Page(1)->SetTextItem(0, 3, 5, kMcduCyan, false, "LOADED");
    device->Page(1)->items[4].row = kMcduEndRow;
    device->Page(1)->items[2].row = 6;  // the test page ends its list at item 2; move it on
  });
  loader.join();
  McduScreenCopy screen;
  device->CopyScreen(&screen);
  EXPECT_STREQ(screen.items[3].text, "LOADED");
}

TEST_F(ThreadsTest, MessageFromCodeHoldingTheFlightPlanLockNeverWaitsForPageWork) {
  auto device = MakeDevice({1});
  std::mutex flightPlanLock;
  std::atomic<int> step{0};
  bool pageGotTheLock = false;
  // The FMGC cycle: holds the flight-plan lock and shows a message while a key's page work waits for it.
  std::thread cycle([&] {
    std::lock_guard<std::mutex> fp(flightPlanLock);
    step = 1;
    while (step != 2) std::this_thread::yield();
    device->ShowMessage(1, "CHECK WEIGHTS");
  });
  std::thread key([&] {
    while (step != 1) std::this_thread::yield();
    cMcduPageWork work(device.get());
    step = 2;
    // A bounded wait, so that a deadlock fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(pageGotTheLock = flightPlanLock.try_lock()) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    if (pageGotTheLock) flightPlanLock.unlock();
  });
  cycle.join();
  key.join();
  EXPECT_TRUE(pageGotTheLock);
  EXPECT_EQ(device->amberMessages.size(), 1u);
}

}  // namespace
