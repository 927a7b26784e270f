/*
 * Cuts text to fit a fixed buffer: size 4 turns "abcdef" into "abc".
 */
#include "fmgs/core/bounded.h"

#include <cstring>

void CopyText(char* to, int size, const char* from) {
  if (size <= 0) return;
  if (!from) from = "";
  const size_t n = strnlen(from, static_cast<size_t>(size) - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}
