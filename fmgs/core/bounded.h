#pragma once
// Conversions and copies that stay within their bounds, for every folder of the module.
#include <cstdint>

#include "platform/os/checked_int.h"

using os::TruncateToInt;

// Copies a text into a buffer of `size` bytes, cut to fit and always terminated; a null text copies "".
// Nothing for a size of 0 or less.
void CopyText(char* to, int size, const char* from);
