#pragma once
// The keyboard hook: while "MCDU_KBD" is true the simulator's main window ("FS98MAIN") gets MyWindowProc in
// front of its own procedure, which turns key presses into MCDU key codes and keeps them from the simulator.
#include <cstdint>

#include "platform/os/window.h"

// Update thread, every pass: follows "MCDU_KBD" and installs or removes the procedure (the module's root
// unless one is given).
void KbInputEngagement(struct cFMGS_Root* root = nullptr);
// The replacement window procedure; runs on the window's thread.
intptr_t MyWindowProc(os::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// The MCDU key code of a key-down with the modifiers held, on the current page; -1 for none.
int MapKeyboardKey(int virtualKey, bool shift, bool leftCtrl, bool rightCtrl, int currentPage);
// Puts the simulator's procedure back when MyWindowProc is installed (the main instance's kill).
void RestoreSimulatorWindowProc();
