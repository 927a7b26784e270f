#pragma once
// Value slots: a value with its set byte (the value is valid) and computed byte (1 when the system computed
// or defaulted it, 0 when the pilot entered it; computed values are drawn in the small font). A default
// overwrites a slot only while it is not set or computed, so a pilot entry is never overwritten.
#include <cstdint>

struct cValueSlot {
  uint8_t set = 0;
  uint8_t computed = 0;
  int32_t value = 0;

  bool Defaultable() const { return !set || computed; }
  void Clear() { *this = cValueSlot(); }
  // A computed value: set while it is not 0.
  void SetComputed(int32_t x) {
    value = x;
    set = x != 0;
    computed = 1;
  }
};

// The double form. (The pages' contract calls the second byte the "entered flag"; it is the computed byte.)
struct cFlaggedValue {
  uint8_t set = 0;
  uint8_t computed = 0;
  double value = 0.0;

  bool Defaultable() const { return !set || computed; }
  void Clear() { *this = cFlaggedValue(); }
  // Stores x as a computed value.
  void Set(double x) {
    value = x;
    set = x != 0.0;
    computed = 1;
  }
};
