/*
 * Turns a place and a moment into the sun's elevation, and that elevation into one of six lighting
 * phases. ComputeSunPhase takes position, date and universal time from the aircraft data,
 * SunPosition shifts them to solar time and solves the elevation, and SunPhase grades the result
 * against morning or afternoon limits. Nothing is stored between calls, so the result depends on
 * the arguments alone.
 */
#include "monitordeck/ecam/sun_position.h"

#include <algorithm>
#include <cmath>

#include "monitordeck/ecam/shared_state.h"

namespace monitordeck {
namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 1.0f / kDegToRad;
// Day of the year before each month, less half a day (no leap days).
constexpr float kDayTable[12] = {-0.5f,  30.5f,  58.5f,  89.5f,  119.5f, 150.5f,
                                 180.5f, 211.5f, 242.5f, 272.5f, 303.5f, 333.5f};

int LastDay(int month) {
  switch (month) {
    case 2:
      return 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      return 31;
  }
}

float Round3(float v) { return std::floor(v * 1000.0f + 0.5f) / 1000.0f; }

}  // namespace

float SunPosition(float latitude, float longitude, int month, int day, float hour, float minute) {
  // The day table has twelve entries; a month outside them must not read beside it.
  month = std::clamp(month, 1, 12);
  // One hour per 15 degrees, rounded to a whole zone: longitude -100 gives floor(-6.17) = -7, so 3
  // h universal time becomes -4 and then 20 h of the day before. On 1 March that step back lands
  // on 28 February.
  float h = hour + std::floor(longitude / 15.0f + 0.5f);
  if (h < 0) {
    h += 24;
    if (--day == 0) {
      month = month == 1 ? 12 : month - 1;
      day = LastDay(month);
    }
  } else if (h >= 24) {
    h -= 24;
    if (++day > LastDay(month)) {
      day = 1;
      month = month == 12 ? 1 : month + 1;
    }
  }
  const float n = kDayTable[month - 1] + 0.5f + static_cast<float>(day);
  // The yearly angle is zero at n = 82, which the table gives for 23 March (58.5 + 0.5 + 23).
  const float theta = (n - 82.0f) * 360.0f / 365.0f * kDegToRad;
  const float s = std::sin(theta), c = std::cos(theta);
  const float d = Round3(std::acos(std::cos(0.40927970642223954f) * s * s + c * c) * kRadToDeg);
  // The arc cosine has no sign, so the sign of s makes the declination negative in the southern
  // half of the year.
  const float delta = (s >= 0 ? d : -d) * kDegToRad;
  const float omega = (minute / 60.0f + h - 12.0f) * 15.0f * kDegToRad;
  const float phi = latitude * kDegToRad;
  const float e =
      std::asin(std::cos(phi) * std::cos(delta) * std::cos(omega) + std::sin(phi) * std::sin(delta));
  return Round3(e * kRadToDeg);
}

int SunPhase(float elevation, double localTimeHours) {
  // The limits differ by half-day: an elevation of 5 gives x = -4 and phase 1 in the morning, but
  // x = 1 and phase 0 in the afternoon.
  if (localTimeHours < 12) {
    const float x = elevation - 9.0f;
    if (x > -0.5f) return 0;
    if (x > -8.6f) return 1;
    if (x > -10.7f) return 2;
    if (x > -14.0f) return 3;
    if (x > -15.0f) return 4;
    return 5;
  }
  const float x = elevation - 4.0f;
  if (x > -0.5f) return 0;
  if (x > -3.0f) return 1;
  if (x > -9.0f) return 2;
  if (x > -10.0f) return 3;
  if (x > -13.0f) return 4;
  return 5;
}

int ComputeSunPhase(const AircraftData& data) {
  // Clamping before the cast matters because converting a double outside the range of int is
  // undefined; a value that is not finite becomes 0.
  auto whole = [](double v) {
    return std::isfinite(v) ? static_cast<int>(std::clamp(std::floor(v), -1e6, 1e6)) : 0;
  };
  const float e =
      SunPosition(static_cast<float>(data[AD_PLANE_LATITUDE]), static_cast<float>(data[AD_PLANE_LONGITUDE]),
                  whole(data[AD_LOCAL_MONTH_OF_YEAR]), whole(data[AD_LOCAL_DAY_OF_MONTH]),
                  static_cast<float>(data[AD_ZULU_TIME_HOURS]), 0.0f);
  return SunPhase(e, data[AD_LOCAL_TIME]);
}

}  // namespace monitordeck
