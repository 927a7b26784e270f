#pragma once
// One text of the MCDU screen and the screen's fixed sizes.
#include <cstdint>

constexpr int kMcduColumns = 24;
constexpr int kMcduRows = 14;  // rows 0-13; a row outside them ends a page's item list
constexpr int kMcduItemsPerPage = 100;
constexpr int kMcduEndRow = 14;  // what pages write after their last item

// Palette codes of the text colours.
enum McduColour : int32_t {
  kMcduAmber = 0,
  kMcduBlack = 1,
  kMcduCyan = 2,
  kMcduGrey = 3,
  kMcduGreen = 4,
  kMcduMagenta = 5,
  kMcduRed = 6,
  kMcduWhite = 7,
  kMcduYellow = 8,
};
constexpr int kMcduColourCount = 9;

struct McduTextItem {
  char text[28];   // at most 24 characters and the terminator
  int32_t column;  // 0-23, the column of the first character
  int32_t row;     // 0-13
  int32_t colour;  // palette code 0-8
  uint8_t small;   // 1: small font
};
