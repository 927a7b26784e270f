#pragma once
// MCDU key codes 0-68, the same for the panel's key L:vars, the keyboard and the key pipe, and the L:var of
// each key on the panel.

enum McduKeyCode : int {
  kKeyLsk1L = 0,  // 0-5: line-select keys, left
  kKeyLsk1R = 6,  // 6-11: line-select keys, right
  kKeyDir = 12,
  kKeyProg = 13,
  kKeyFpln = 14,
  kKeyRadNav = 15,
  kKeyAirport = 16,
  kKeyArrowUp = 17,
  kKeyNextPage = 18,
  kKeyArrowDown = 19,
  kKeyPerf = 20,
  kKeyInit = 21,
  kKeyData = 22,
  kKeyFuelPred = 23,
  kKeySecFpln = 24,
  kKeyPrevPage = 25,
  kKeyMenu = 26,
  kKey0 = 27,  // 27-36: digits
  kKey9 = 36,
  kKeyPoint = 37,
  kKeySlash = 38,
  kKeyA = 39,  // 39-64: letters
  kKeyZ = 64,
  kKeyPlusMinus = 65,
  kKeySpace = 66,
  kKeyOverfly = 67,
  kKeyClr = 68,
};
constexpr int kMcduKeyCodeCount = 69;

// The panel L:var of every key code, indexed by code.
extern const char* const kMcduKeyLVars[kMcduKeyCodeCount];

// The order in which one poll tests the key L:vars: page keys, typing keys, line-select keys, arrows.
extern const int kMcduKeyPollOrder[kMcduKeyCodeCount];

// The brightness keys have no code; the poll handles them itself.
constexpr const char* kMcduBrightLVar = "MCDU_BRT";
constexpr const char* kMcduDimLVar = "MCDU_DIM";
// 0: the panel may present keys; 1: the module took keys and waits for the panel to release them.
constexpr const char* kMcduKeysClearLVar = "MCDU_KeysClear";
