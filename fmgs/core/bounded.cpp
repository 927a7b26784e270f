#include "fmgs/core/bounded.h"

#include <cstring>

bool TruncateToInt(double value, int32_t* out) {
  // The open interval of the doubles whose truncation lies in [INT32_MIN, INT32_MAX]; false for NaN.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

int32_t TruncateToInt(double value) {
  int32_t out = 0;
  return TruncateToInt(value, &out) ? out : 0;
}

void CopyText(char* to, int size, const char* from) {
  if (size <= 0) return;
  if (!from) from = "";
  const size_t n = strnlen(from, static_cast<size_t>(size) - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}
