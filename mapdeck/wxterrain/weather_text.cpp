/*
 * Converts coded METAR text into cloud groups, layer edges and intensity values, and packs
 * precipitation layers into fixed-width text and back. Letters found by findCloudGroups are in the
 * form the two letter functions accept. formatLayerText and parseLayerText share a layout of 20
 * characters per layer, so a change to one needs the same change in the other. Malformed METAR
 * groups are passed over and reading goes on. The stipple generator stands apart: its result
 * depends on the calls made before it on the same thread.
 */
#include "mapdeck/wxterrain/weather_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/os/checked_int.h"

namespace wxterrain {

namespace {

// Halves move away from zero on both sides: -2.5 becomes -3, and 2.25 to one decimal becomes 2.3.
double roundHalfAway(double v, int decimals) {
  const double f = std::pow(10.0, decimals);
  return (v < 0 ? -std::floor(-v * f + 0.5) : std::floor(v * f + 0.5)) / f;
}

// Indexed by density, row modulo 8 and counter. Each string needs 30 characters, because the
// counter runs from 0 to 29.
const char* const kDither[3][8] = {
    {"010001000100010001000100010001", "000100000001000000010001000000", "100010001000100010001000100000",
     "100010001000100010100100010010", "001000100010001000100010001000", "000100010001000100010000100010",
     "000101000100010001000100010001", "001010000100100001000100100001"},
    {"110101011010100110101001011010", "011011010010110100100101100100", "110101010111001011101010111101",
     "100010101001010010010010000010", "010010001010100100110101110101", "101010110010111010100101010010",
     "110100010100101001011001001011", "010010000100100010010000100000"},
    {"011011011110110110101101111011", "110110101011101110111011010101", "111111011011110101111110111111",
     "011101101111011011110111010110", "110110110111101111011011111111", "101111011111101111111011101111",
     "111101011010101101011010110101", "101011101110110111101111011011"}};

thread_local int t_ditherCounter[3] = {0, 0, 0};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Three digits at pos, or -1.
int threeDigits(std::string_view s, size_t pos) {
  if (pos + 3 > s.size()) return -1;
  if (!isDigit(s[pos]) || !isDigit(s[pos + 1]) || !isDigit(s[pos + 2])) return -1;
  return (s[pos] - '0') * 100 + (s[pos + 1] - '0') * 10 + (s[pos + 2] - '0');
}

// A decimal integer with an optional sign at pos; reading stops at the first other character. Bounded to
// the text and to nine digits.
bool readInt(std::string_view s, size_t pos, long* out) {
  long sign = 1, v = 0;
  if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) {
    sign = s[pos] == '-' ? -1 : 1;
    ++pos;
  }
  int digits = 0;
  while (pos < s.size() && isDigit(s[pos]) && digits < 9) {
    v = v * 10 + (s[pos] - '0');
    ++pos;
    ++digits;
  }
  *out = sign * v;
  // With no digits, out has still been set to 0; parseLayerText ignores the result and relies on
  // that.
  return digits > 0;
}

}  // namespace

// Walks from a starting altitude to the midpoint of the layer in half-foot steps, changing the
// percentage p on the way, then applies p to the depth. For 0 and 4 ft the midpoint is 2, p goes
// from 50 to 56 at x = 1, and the result is 2.24 ft. A midpoint below zero skips the walk and
// leaves 50 %.
double precipTopPoint(double lowerFt, double upperFt) {
  const double a = roundHalfAway(lowerFt, 0), b = roundHalfAway(upperFt, 0);
  const double d = b - a;
  const double m = roundHalfAway(a + d / 2, 1);
  double s = 0;
  int p = 50;
  // The highest entry not above the midpoint supplies the start and its p, with c at 0, so the
  // walk covers only the rest. The entries and the step rules below depend on each other.
  if (m >= 24259.5) {
    s = 24259.5, p = 63;
  } else if (m >= 9981.5) {
    s = 9981.5, p = 53;
  } else if (m >= 2778.5) {
    s = 2778.5, p = 60;
  } else if (m >= 1001.5) {
    s = 1001.5, p = 51;
  }
  int c = 0;
  double bucket = std::floor(s * 0.03125 * 0.3048);
  long h = static_cast<long>(2 * s * 0.3048 + 0.5);
  for (double x = s; x <= m; x += 0.5) {
    // Whole 32 m buckets: crossing into a new one advances c but leaves p alone.
    const double k = std::floor(x * 0.03125 * 0.3048);
    if (k != bucket) ++c, bucket = k;
    long h2 = h;
    // Altitude in half metres, rounded. At the two excluded altitudes the old count is kept, so
    // the change comes one step later; 312.5 ft is exactly 190.5 half metres, a tie.
    if (x != 312.5 && x != 99833.5) h2 = static_cast<long>(2 * x * 0.3048 + 0.5);
    if (h2 != h) {
      ++c;
      // c wraps at 20, and that step moves p by 7 instead of 6. Both moves wrap within 16 values,
      // which keeps p between 50 and 65.
      if (c > 19) {
        c -= 20;
        p = p >= 59 ? p - 9 : p + 7;
      } else {
        p = p >= 60 ? p - 10 : p + 6;
      }
      h = h2;
    }
  }
  return a + d / 100 * p;
}

uint8_t turbulenceFromLetter(char letter) {
  switch (letter) {
    case 'N':
      return 0;
    case 'O':
      return 26;
    case 'L':
      return 77;
    case 'M':
      return 128;
    case 'H':
      return 179;
    case 'S':
      return 230;
    default:
      // An unknown letter lands between M and H instead of counting as no turbulence.
      return 157;
  }
}

// The rate sets a base and the type scales it, with the fraction cut off: M with F is 128 x 0.6 =
// 76.8, giving 76. An unknown rate still has a base of 157, but an unknown type gives 0.
uint8_t precipIntensityFromLetters(char rate, char type) {
  if (rate == 'N') return 0;
  double base = 157;
  switch (rate) {
    case 'V':
      base = 26;
      break;
    case 'L':
      base = 77;
      break;
    case 'M':
      base = 128;
      break;
    case 'H':
      base = 179;
      break;
    case 'D':
      base = 230;
      break;
    default:
      break;
  }
  double factor = 0;
  switch (type) {
    case 'R':
      factor = 1.0;
      break;
    case 'H':
      factor = 0.8;
      break;
    case 'F':
      factor = 0.6;
      break;
    case 'S':
      factor = 0.4;
      break;
    default:
      return 0;
  }
  return static_cast<uint8_t>(base * factor);
}

// Three straight pieces, finer in the middle: 0 gives -15, 24 gives -5 and 122 gives +15.
// Positions beyond these are not clamped.
double wxTiltFromKnob(int v) {
  // The middle piece would give about 0.07 degrees here, so level is set exactly.
  if (v == 61) return 0.0;
  if (v <= 24) return v * 0.4166666666666667 - 15;
  if (v <= 98) return (v - 24) * 0.136986301369863 - 5;
  return (v - 98) * 0.4166666666666667 + 5;
}

// Each call takes the next character for its density. The row only selects the string and does not
// restart the counter; resetDitherCounters does that.
int ditherPattern(int row, int density) {
  if (density < 0 || density > 2) return 0;
  int r = row % 8;
  if (r < 0 || r > 7) r = 0;
  int& counter = t_ditherCounter[density];
  if (counter < 0 || counter > 29) counter = 0;
  const int value = kDither[density][r][counter] == '1' ? 1 : 0;
  counter = counter >= 29 ? 0 : counter + 1;
  // Using one density rewinds the other two, so each begins its pattern afresh when it is next
  // used.
  for (int d = 0; d < 3; ++d)
    if (d != density) t_ditherCounter[d] = 0;
  return value;
}

void resetDitherCounters() { t_ditherCounter[0] = t_ditherCounter[1] = t_ditherCounter[2] = 0; }

std::string formatLayerText(const PrecipLayerRecord* records, int count) {
  // parseLayerText reads this text back as one layer of zeros, not as no layers.
  if (count <= 0) return "00000,00000,000,000";
  std::string out;
  char buf[64];
  // An altitude wider than its five places (a top above 99,999 ft: a base of FL999 with its depth) would
  // shift every later layer out of the places the reader takes them from: it is written at the limit.
  const auto place = [](int32_t ft) { return static_cast<double>(std::clamp(ft, -9999, 99999)); };
  for (int j = 0; j < count; ++j) {
    std::snprintf(buf, sizeof buf, j == 0 ? "%05.0f,%05.0f,%03.0f,%03.0f" : ",%05.0f,%05.0f,%03.0f,%03.0f",
                  place(records[j].precipLowFt), place(records[j].precipHighFt),
                  static_cast<double>(records[j].intensity), static_cast<double>(records[j].turbulence));
    out += buf;
  }
  return out;
}

// Fields start at 0, 6, 12 and 16 within each 20-character layer, and an unreadable field becomes
// 0. The out array must have room for maxLayers records.
int parseLayerText(std::string_view text, PrecipLayerRecord* out, int maxLayers) {
  int n = 0;
  for (int j = 0; j < maxLayers && text.size() >= static_cast<size_t>(20 * j + 19); ++j) {
    const size_t b = 20 * static_cast<size_t>(j);
    long low = 0, high = 0, inten = 0, turb = 0;
    readInt(text, b, &low);
    readInt(text, b + 6, &high);
    readInt(text, b + 12, &inten);
    readInt(text, b + 16, &turb);
    out[n].precipLowFt = static_cast<int32_t>(low);
    out[n].precipHighFt = static_cast<int32_t>(high);
    // Only the low byte is kept, so a field of 300 would become 44.
    out[n].intensity = static_cast<uint8_t>(inten & 0xFF);
    out[n].turbulence = static_cast<uint8_t>(turb & 0xFF);
    out[n].spare = 0;
    ++n;
  }
  return n;
}

// Takes the nearest marker of the four kinds each time, so groups come back in text order. The
// base stands in the three digits before the '&': 025 gives 2,500 ft.
std::vector<CloudGroup> findCloudGroups(std::string_view metar, int* skipped) {
  std::vector<CloudGroup> groups;
  int bad = 0;
  static const char* const kKinds[4] = {"&CI", "&ST", "&CU", "&CB"};
  size_t from = 0;
  for (;;) {
    size_t best = std::string_view::npos;
    int kind = -1;
    for (int k = 0; k < 4; ++k) {
      // The smallest position greater than 0; a group at the very start is never found.
      size_t pos = metar.find(kKinds[k], from);
      if (pos == 0) pos = metar.find(kKinds[k], 1);
      if (pos != std::string_view::npos && pos < best) best = pos, kind = k;
    }
    if (best == std::string_view::npos) break;
    from = best + 1;
    const int base = best >= 3 ? threeDigits(metar, best - 3) : -1;
    // Checked before the fixed offsets below are read, the last being best + 12.
    if (base < 0 || best + 12 >= metar.size()) {
      ++bad;
      continue;
    }
    CloudGroup g;
    g.p = best;
    // The letters follow the order of kKinds; the two must change together.
    g.kind = "ITUB"[kind];
    g.baseFt = base * 100;
    g.turbulence = metar[best + 7];
    g.rate = metar[best + 8];
    g.type = metar[best + 9];
    const int pb = threeDigits(metar, best + 10);
    g.precipBaseFt = pb < 0 ? -1 : pb * 100;
    groups.push_back(g);
  }
  if (skipped) *skipped = bad;
  return groups;
}

// Only the type letter decides, so an unknown type counts too, although precipIntensityFromLetters
// gives it 0.
bool reportsPrecipitation(std::string_view metar) {
  for (const CloudGroup& g : findCloudGroups(metar, nullptr))
    if (g.type != 'N') return true;
  return false;
}

// Pairs each "&B" with the first "&D" after it: a base of 1000 m and a depth of 500 m give an edge
// near 4,921 ft. A pair with an unreadable number is skipped.
std::vector<int> findNonCloudEdges(std::string_view metar) {
  std::vector<int> edges;
  size_t from = 1;
  for (;;) {
    const size_t b = metar.find("&B", from);
    if (b == std::string_view::npos || b == 0) break;
    const size_t d = metar.find("&D", b + 1);
    if (d == std::string_view::npos) break;
    long base = 0, depth = 0;
    // An edge no int holds (a depth of nine digits of metres) lies above any layer: it marks nothing.
    int32_t edge = 0;
    // readInt stops at nine digits, so the sum stays below two thousand million and fits even a
    // 32-bit long.
    if (readInt(metar, b + 2, &base) && readInt(metar, d + 2, &depth) &&
        os::TruncateToInt(static_cast<double>(base + depth) / 0.3048, &edge))
      edges.push_back(edge);
    from = b + 1;
  }
  return edges;
}

}  // namespace wxterrain
