#pragma once
// Where the MCDU's text lies on its screen: the rows' baselines and the two glyph sizes, as fractions of the
// screen height. The painter lays the screen out with them; whoever reads a painted screen needs the same.
#include "fmgs/mcdu/mcdu_text_item.h"

// Row baselines (before the 0.05 offset), rows 0-13.
inline constexpr double kMcduRowBaseline[kMcduRows] = {0.0465, 0.125, 0.195, 0.25,  0.32, 0.375, 0.445,
                                                       0.5,    0.57,  0.625, 0.695, 0.75, 0.82,  0.91};
constexpr double kLargeGlyphSize = 0.049;
constexpr double kSmallGlyphSize = 0.0275;
