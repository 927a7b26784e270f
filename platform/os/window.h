#pragma once
// Top-level windows with the procedure chain the modules subclass: a window has a class name and a window
// procedure that any thread may replace (the previous one comes back, as GWLP_WNDPROC gives it); messages are
// queued by any thread and delivered on the window's own thread by PumpWindowMessages, through whatever
// procedure is current then. The key state of Shift and the two Ctrl keys is that of the message being
// handled, as GetKeyState gives it.
#include <cstdint>
#include <string>

namespace os {

// A window by number; 0 is no window. A number stays invalid once its window is destroyed.
using WindowHandle = uintptr_t;
using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmNcDestroy = 0x0082;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;

// Virtual-key codes.
namespace vk {
constexpr int kBack = 0x08;
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kSpace = 0x20;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int k0 = 0x30;  // '0'..'9'
constexpr int kA = 0x41;  // 'A'..'Z'
constexpr int kNumpad0 = 0x60;
constexpr int kMultiply = 0x6A;
constexpr int kAdd = 0x6B;
constexpr int kSubtract = 0x6D;
constexpr int kDecimal = 0x6E;
constexpr int kDivide = 0x6F;
constexpr int kF1 = 0x70;
constexpr int kLShift = 0xA0;
constexpr int kLControl = 0xA2;
constexpr int kRControl = 0xA3;
constexpr int kOemPlus = 0xBB;
constexpr int kOemMinus = 0xBD;
constexpr int kOemPeriod = 0xBE;
constexpr int kOem2 = 0xBF;  // '/'
}  // namespace vk

// The modifier keys held while a message is handled.
struct KeyModifiers {
  bool shift = false;
  bool leftCtrl = false;
  bool rightCtrl = false;
};

// The host's side: a window of a class with its own procedure.
WindowHandle CreateWindow(const std::string& class_name, WindowProc procedure);
void DestroyWindow(WindowHandle window);

// The first live window of the class; 0 when there is none.
WindowHandle FindWindow(const std::string& class_name);
// Installs a procedure and returns the one it replaced (null for no such window).
WindowProc SetWindowProc(WindowHandle window, WindowProc procedure);
WindowProc GetWindowProc(WindowHandle window);
intptr_t CallWindowProc(WindowProc procedure, WindowHandle window, uint32_t message, uintptr_t wparam,
                        intptr_t lparam);

// Queues a message for the window (any thread).
bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                       KeyModifiers modifiers = {});
// Delivers the queued messages of the window on the calling thread; returns how many.
int PumpWindowMessages(WindowHandle window);

// GetKeyState of Shift (either), left Ctrl, right Ctrl or Ctrl (either) for the message being handled on
// this thread: true while held. Other keys read as not held.
bool IsKeyDown(int virtual_key);

}  // namespace os
