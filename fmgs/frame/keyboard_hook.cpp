/*
 * Lets the PC keyboard type into the MCDU by placing a window procedure in front of the
 * simulator's own. KbInputEngagement reacts to changes of the switch variable, swaps the
 * procedures and keeps the simulator's one in the root. MyWindowProc then runs for each window
 * message, has key-downs translated by MapKeyboardKey and forwards what it does not use. The
 * engaged flag and the saved procedure are shared between the update thread and the window's
 * thread, so both are read atomically.
 */
#include "fmgs/frame/keyboard_hook.h"

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "platform/os/clock.h"

namespace {

constexpr const char* kSimulatorWindowClass = "FS98MAIN";
// On pages 11 to 16 the left and right arrows give different key codes.
constexpr int kFirstPerfPage = 11;
constexpr int kLastPerfPage = 16;

// Keeps the low 32 bits, for the %X fields of the log only; the result cannot be turned back into
// a pointer.
unsigned Hex(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & 0xFFFFFFFFu); }
unsigned Hex(uintptr_t v) { return static_cast<unsigned>(v & 0xFFFFFFFFu); }

os::WindowProc SavedProc(cFMGS_Root* root) {
  return reinterpret_cast<os::WindowProc>(root->savedWindowProc.load());
}

}  // namespace

int MapKeyboardKey(int vk, bool shift, bool leftCtrl, bool rightCtrl, int currentPage) {
  // Ctrl with 1 to 6, on the top row or the numeric pad, gives codes 0 to 5 for the left Ctrl and
  // 6 to 11 for the right. The right one wins when both are held. Other keys with Ctrl return -1,
  // so the simulator still gets its shortcuts.
  if (rightCtrl || leftCtrl) {
    int digit = -1;
    if (vk >= os::vk::k0 + 1 && vk <= os::vk::k0 + 6) digit = vk - os::vk::k0;
    if (vk >= os::vk::kNumpad0 + 1 && vk <= os::vk::kNumpad0 + 6) digit = vk - os::vk::kNumpad0;
    if (digit < 0) return -1;
    return rightCtrl ? 5 + digit : digit - 1;
  }
  // Tested after Ctrl, so Ctrl+Shift with a digit still gives a code, while Shift alone leaves the
  // key to the simulator.
  if (shift) return -1;
  const bool perf = currentPage >= kFirstPerfPage && currentPage <= kLastPerfPage;
  // Virtual key codes of letters are their ASCII values: A is 65 and gives 39, Z is 90 and gives
  // 64.
  if (vk >= os::vk::kA && vk <= os::vk::kA + 25) return vk - 26;
  if (vk >= os::vk::k0 && vk <= os::vk::k0 + 9) return vk - 21;
  // Numeric pad 0 is 96 and gives 27, the same code as top-row 0, which is 48 - 21.
  if (vk >= os::vk::kNumpad0 && vk <= os::vk::kNumpad0 + 9) return vk - 69;
  switch (vk) {
    case os::vk::kSpace:
      return 66;
    case os::vk::kAdd:
    case os::vk::kSubtract:
    case os::vk::kOemPlus:
    case os::vk::kOemMinus:
      return 65;
    case os::vk::kOemPeriod:
    case os::vk::kDecimal:
      return 37;
    case os::vk::kOem2:
    case os::vk::kDivide:
      return 38;
    case os::vk::kBack:
      return 68;
    case os::vk::kUp:
      return 17;
    case os::vk::kDown:
      return 19;
    case os::vk::kLeft:
      // On these pages the arrows give the same codes as left Ctrl+6 and right Ctrl+6.
      return perf ? 5 : 25;
    case os::vk::kRight:
      return perf ? 11 : 18;
    default:
      return -1;
  }
}

void KbInputEngagement(cFMGS_Root* root) {
  if (!root) root = g_fmgsRoot.load();
  if (!root || !root->mcdu) {
    LogLine(g_fmgsLog, "KbInputEngagement error.");
    return;
  }
  cMCDU_Device* mcdu = root->mcdu;
  const bool engaged = cNamedVar("MCDU_KBD").IsTrue();
  // Only a change goes further, so calling this every pass neither swaps the procedure nor shows
  // the message again.
  if (engaged == (mcdu->keyboardEngaged.load() != 0)) return;
  // Set before the swap: when switching off, MyWindowProc stops taking keys even while it is still
  // installed.
  mcdu->keyboardEngaged = engaged ? 1 : 0;
  LogLine(g_fmgsLog, "KbInputEngagement: %s.\n", engaged ? "ON" : "OFF");
  const os::WindowHandle window = os::FindWindow(kSimulatorWindowClass);
  if (!window) {
    LogLine(g_fmgsLog, "KbInputEngagement: FindWindow error\n");
    return;
  }
  if (engaged) {
    const os::WindowProc saved = os::SetWindowProc(window, MyWindowProc);
    // A second engagement while installed keeps the simulator's own procedure as the saved one.
    if (saved != MyWindowProc) root->savedWindowProc = reinterpret_cast<void*>(saved);
    LogLine(g_fmgsLog, "hFSWnd: [%X], FSXWindowProc: [%X], changed to MyWindowProc: [%X].\n", Hex(window),
            Hex(reinterpret_cast<void*>(SavedProc(root))), Hex(reinterpret_cast<void*>(MyWindowProc)));
    LogLine(g_fmgsLog, "Starting after WP: %X,%X.\n", Hex(reinterpret_cast<void*>(SavedProc(root))),
            Hex(window));
    mcdu->ShowMessage(1, "KEYB INPUT ON");
    mcdu->keyboardMessageTimer = 10;
  } else if (SavedProc(root)) {
    // The saved procedure is not cleared, so a message still inside MyWindowProc can be forwarded.
    const os::WindowProc replaced = os::SetWindowProc(window, SavedProc(root));
    LogLine(g_fmgsLog, "hFSWnd: [%X], MyWindowProc: [%X], changed back to FSXWindowProc: [%X].\n",
            Hex(window), Hex(reinterpret_cast<void*>(replaced)),
            Hex(reinterpret_cast<void*>(SavedProc(root))));
    os::Sleep(500);
    mcdu->ShowMessage(1, "KEYB INPUT OFF");
    mcdu->keyboardMessageTimer = 15;
  }
}

intptr_t MyWindowProc(os::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  cFMGS_Root* root = g_fmgsRoot.load();
  if (!root) {
    LogLine(g_fmgsLog, "KbInput error.");
    return 0;
  }
  cMCDU_Device* mcdu = root->mcdu;
  const os::WindowProc saved = SavedProc(root);
  // Without an MCDU this is false, and messages go straight to the saved procedure.
  const bool engaged = mcdu && mcdu->keyboardEngaged.load() != 0;
  if (engaged && message == os::kWmKeyDown) {
    const int code = MapKeyboardKey(static_cast<int>(wparam), os::IsKeyDown(os::vk::kShift),
                                    os::IsKeyDown(os::vk::kLControl), os::IsKeyDown(os::vk::kRControl),
                                    mcdu->CurrentPageIdLocked());
    // Returning here keeps the key from the simulator. Code 0 is a valid key, so only negative
    // values fall through to it.
    if (code >= 0) {
      mcdu->KeyDispatch(code);
      return 0;
    }
  }
  if (engaged && saved &&
      (message == os::kWmClose || message == os::kWmDestroy || message == os::kWmNcDestroy)) {
    const os::WindowHandle fs = os::FindWindow(kSimulatorWindowClass);
    const os::WindowProc current = os::GetWindowProc(fs);
    LogLine(g_fmgsLog, "FSWnd:%X;@WM_CLOSE. MyWindowProc: [%X], changed back to FSXWindowProc: [%X].\n",
            Hex(fs), Hex(reinterpret_cast<void*>(current)), Hex(reinterpret_cast<void*>(saved)));
    // The procedure is put back only if MyWindowProc is still the installed one; otherwise
    // whatever replaced it stays and the message is forwarded.
    if (current == MyWindowProc) {
      os::SetWindowProc(fs, saved);
      os::Sleep(1000);
      return 0;
    }
  }
  return os::CallWindowProc(saved, window, message, wparam, lparam);
}

// Has to run before the MCDU and the root are deleted, because MyWindowProc uses both for each
// message. It does nothing if no procedure was ever saved.
void RestoreSimulatorWindowProc() {
  cFMGS_Root* root = g_fmgsRoot.load();
  if (!root || !SavedProc(root)) return;
  const os::WindowHandle window = os::FindWindow(kSimulatorWindowClass);
  if (window && os::GetWindowProc(window) == MyWindowProc) os::SetWindowProc(window, SavedProc(root));
}
