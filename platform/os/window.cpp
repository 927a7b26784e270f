/*
 * Keeps a process-wide table of windows, each with a replaceable procedure and a message queue.
 * PostWindowMessage appends under g_mutex, and PumpWindowMessages takes messages off one at a time
 * and calls the procedure with the mutex released. The modifiers travel with each message and are
 * placed in a thread-local for the length of the call, which is where IsKeyDown reads them.
 */
#include "platform/os/window.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace os {
namespace {

struct QueuedMessage {
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
  KeyModifiers modifiers;
};

struct WindowRecord {
  std::string class_name;
  // Atomic because it is swapped and loaded through a shared_ptr after g_mutex has been released.
  std::atomic<WindowProc> procedure{nullptr};
  std::deque<QueuedMessage> queue;  // guarded by g_mutex
};

std::mutex g_mutex;
std::map<WindowHandle, std::shared_ptr<WindowRecord>> g_windows;  // ordered: the first created comes first
WindowHandle g_next = 1;

thread_local KeyModifiers t_keys;

// Returning a shared_ptr keeps the record alive for the caller even if another thread destroys the
// window right afterwards.
std::shared_ptr<WindowRecord> Find(WindowHandle window) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_windows.find(window);
  return it == g_windows.end() ? nullptr : it->second;
}

}  // namespace

WindowHandle CreateWindow(const std::string& class_name, WindowProc procedure) {
  auto record = std::make_shared<WindowRecord>();
  record->class_name = class_name;
  record->procedure.store(procedure);
  std::lock_guard<std::mutex> lock(g_mutex);
  // The counter only goes up, so a stale handle does not come to name a newer window.
  const WindowHandle handle = g_next++;
  g_windows[handle] = std::move(record);
  return handle;
}

void DestroyWindow(WindowHandle window) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_windows.erase(window);
}

WindowHandle FindWindow(const std::string& class_name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const auto& [handle, record] : g_windows)
    if (record->class_name == class_name) return handle;
  return 0;
}

WindowProc SetWindowProc(WindowHandle window, WindowProc procedure) {
  const auto record = Find(window);
  return record ? record->procedure.exchange(procedure) : nullptr;
}

WindowProc GetWindowProc(WindowHandle window) {
  const auto record = Find(window);
  return record ? record->procedure.load() : nullptr;
}

intptr_t CallWindowProc(WindowProc procedure, WindowHandle window, uint32_t message, uintptr_t wparam,
                        intptr_t lparam) {
  return procedure ? procedure(window, message, wparam, lparam) : 0;
}

bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                       KeyModifiers modifiers) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_windows.find(window);
  if (it == g_windows.end()) return false;
  it->second->queue.push_back({message, wparam, lparam, modifiers});
  return true;
}

int PumpWindowMessages(WindowHandle window) {
  int delivered = 0;
  for (;;) {
    std::shared_ptr<WindowRecord> record;
    QueuedMessage m;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      auto it = g_windows.find(window);
      // The window is looked up again for each message because the previous procedure may have
      // destroyed it; messages still queued then are dropped with the record. Messages posted
      // during a call are delivered by this same loop.
      if (it == g_windows.end() || it->second->queue.empty()) return delivered;
      record = it->second;
      m = record->queue.front();
      record->queue.pop_front();
    }
    // Saved and put back so that a procedure which pumps messages itself finds its own key state
    // again afterwards.
    const KeyModifiers saved = t_keys;
    t_keys = m.modifiers;
    // Called without g_mutex, which is not recursive: a procedure may post, find, replace or
    // destroy windows. A replacement installed here takes effect from the next message.
    CallWindowProc(record->procedure.load(), window, m.message, m.wparam, m.lparam);
    t_keys = saved;
    ++delivered;
  }
}

bool IsKeyDown(int virtual_key) {
  switch (virtual_key) {
    case vk::kShift:
    case vk::kLShift:
      return t_keys.shift;
    case vk::kLControl:
      return t_keys.leftCtrl;
    case vk::kRControl:
      return t_keys.rightCtrl;
    case vk::kControl:
      return t_keys.leftCtrl || t_keys.rightCtrl;
    default:
      return false;
  }
}

}  // namespace os
