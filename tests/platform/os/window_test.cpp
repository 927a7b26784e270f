/*
 * Puts a hook in front of a window's procedure, posts key messages and checks which ones get
 * through. Posting only queues; the procedures run inside PumpWindowMessages on the calling
 * thread. The hook hands on what it does not swallow through the saved procedure, so g_saved must
 * be set before the first pump.
 */
#include "platform/os/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Seen {
  uint32_t message;
  uintptr_t key;
  bool rightCtrl;
};
// A window procedure is a plain function without a context argument, so the test shares its state
// through these globals.
std::vector<Seen> g_base_seen;
os::WindowProc g_saved = nullptr;

intptr_t BaseProc(os::WindowHandle, uint32_t message, uintptr_t wparam, intptr_t) {
  g_base_seen.push_back({message, wparam, os::IsKeyDown(os::vk::kRControl)});
  return 7;
}

// Swallows 'A', passes everything else on.
intptr_t Hook(os::WindowHandle w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == os::kWmKeyDown && wparam == os::vk::kA) return 0;
  return os::CallWindowProc(g_saved, w, message, wparam, lparam);
}

TEST(WindowChain, SubclassedProcedureSeesMessagesFirstAndCanBeRemoved) {
  g_base_seen.clear();
  const os::WindowHandle w = os::CreateWindow("FS98MAIN", BaseProc);
  EXPECT_EQ(os::FindWindow("FS98MAIN"), w);
  EXPECT_EQ(os::FindWindow("OTHER"), 0u);

  g_saved = os::SetWindowProc(w, Hook);
  EXPECT_EQ(g_saved, &BaseProc);
  os::PostWindowMessage(w, os::kWmKeyDown, os::vk::kA, 0);
  os::PostWindowMessage(w, os::kWmKeyDown, os::vk::k0 + 3, 0, {false, false, true});
  // The count includes the swallowed 'A', though only the other key reached BaseProc.
  EXPECT_EQ(os::PumpWindowMessages(w), 2);
  ASSERT_EQ(g_base_seen.size(), 1u);
  EXPECT_EQ(g_base_seen[0].key, static_cast<uintptr_t>(os::vk::k0 + 3));
  EXPECT_TRUE(g_base_seen[0].rightCtrl);
  EXPECT_FALSE(os::IsKeyDown(os::vk::kRControl));  // only while that message was handled

  // Putting the saved procedure back returns the hook, and the next 'A' reaches BaseProc.
  EXPECT_EQ(os::SetWindowProc(w, g_saved), &Hook);
  os::PostWindowMessage(w, os::kWmKeyDown, os::vk::kA, 0);
  os::PumpWindowMessages(w);
  EXPECT_EQ(g_base_seen.size(), 2u);

  os::DestroyWindow(w);
  EXPECT_EQ(os::FindWindow("FS98MAIN"), 0u);
  EXPECT_EQ(os::SetWindowProc(w, Hook), nullptr);
  EXPECT_FALSE(os::PostWindowMessage(w, os::kWmClose, 0, 0));
}

}  // namespace
