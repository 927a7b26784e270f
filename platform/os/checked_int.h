#pragma once
// The one conversion from a double that came from outside (simulator variables, L:vars, records, files) to
// an int. A plain cast of NaN or of a value beyond the int range is undefined behaviour; here it is a result
// the caller chooses, and the caller can tell.
#include <cstdint>

namespace os {

// The value truncated toward zero when an int32 holds the result; false (and *out untouched) otherwise, NaN
// and infinities included.
inline bool TruncateToInt(double value, int32_t* out) {
  // The open interval of the doubles whose truncation lies in [INT32_MIN, INT32_MAX]; false for NaN.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// The same with `fallback` for what no int32 holds.
inline int32_t TruncateToInt(double value, int32_t fallback = 0) {
  int32_t out = fallback;
  TruncateToInt(value, &out);
  return out;
}

}  // namespace os
