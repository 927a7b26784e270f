#pragma once
// Conversions and copies that stay within their bounds, for every folder of the module.
#include <cstdint>

// A double truncated toward zero when an int32 holds the result; false (and *out untouched) otherwise, NaN
// included.
bool TruncateToInt(double value, int32_t* out);
// The same with 0 for what no int32 holds.
int32_t TruncateToInt(double value);

// Copies a text into a buffer of `size` bytes, cut to fit and always terminated; a null text copies "".
// Nothing for a size of 0 or less.
void CopyText(char* to, int size, const char* from);
