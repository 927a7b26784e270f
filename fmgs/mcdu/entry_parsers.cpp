/*
 * Checks what the pilot typed and turns it into numbers, idents and positions. Most field parsers
 * only pick digit counts and limits, call ParseInt or ParseReal, and let Standard turn the result
 * code into a message and a bool. ParseReal reads its two halves through ParseInt, which screens
 * characters and length through CheckIdent, so a change in those three reaches nearly every field.
 * Composite entries are cut into parts first, and each part goes to a simple parser as explicit
 * text; a null text stands for the scratchpad.
 */
#include "fmgs/mcdu/entry_parsers.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fmgs/core/bounded.h"
#include "fmgs/hub/mcdu_fmgc_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_page.h"

// Characters that CheckIdent refuses anywhere in the text. The route list differs from the ident
// list by allowing a space.
const char* const kIdentForbidden = "/. +-";
const char* const kCoRteForbidden = "/.+-";
const char* const kDigitsForbidden = "/. +-ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char* const kWordNoForbidden = "/. +-1234567890";

namespace {

// Thousands of pounds in a tonne.
constexpr double kTonnesToKlb = 2.20462262;

// Only a null pointer selects the scratchpad. An empty string stays empty, so a missing part of a
// composite entry is not replaced by the whole entry.
const char* EntryText(CMCDUPage* page, const char* text) { return text ? text : page->scratchpad; }

void BadFormat(CMCDUPage* page) { page->device->ShowMessage(0, "BAD FORMAT"); }
void OutOfRange(CMCDUPage* page) { page->device->ShowMessage(0, "OUT OF RANGE"); }

// The standard failure handling of a field parser.
bool Standard(CMCDUPage* page, int result) {
  // Result codes: 1 is a value, -2 is out of range, and the rest, including 0 for an empty integer
  // entry, counts as bad format.
  if (result == 1) return true;
  if (result == -2)
    OutOfRange(page);
  else
    BadFormat(page);
  return false;
}


// An int field with the magnitude range applied to the signed value (the elevation parsers).
int ParseSignedRange(CMCDUPage* page, int* out, int maxDigits, int minValue, int maxValue) {
  int value = 0;
  // ParseInt checks the magnitude only, so it gets the widest limits here and the signed value is
  // compared afterwards. That permits uneven limits such as -400 to 20470.
  int r = ParseInt(page, &value, 1, maxDigits, 0, 2147483647, true, true, nullptr);
  if (r == 1 && (value < minValue || value > maxValue)) r = -2;
  if (r == 1) *out = value;
  return r;
}

// Reads degrees and minutes run together, with the hemisphere letter at either end. 4530.5N is 45
// degrees and 30.5 minutes, so the result is 45.5083; with S it is negative. The limits are in the
// same form, 9000.0 standing for 90 degrees.
bool ParseHemisphere(const char* text, CMCDUPage* page, double* degrees, char positive, char negative,
                     int maxIntDigits, double maxValue) {
  const char* entry = EntryText(page, text);
  if (entry[0] == '\0') return false;
  char rest[kEntrySize];
  CopyEntry(rest, entry);
  const size_t length = std::strlen(rest);
  double sign = 0.0;
  if (rest[length - 1] == positive) {
    sign = 1.0;
    rest[length - 1] = '\0';
  } else if (rest[0] == positive) {
    sign = 1.0;
    // Moving `length` bytes takes the terminator along.
    std::memmove(rest, rest + 1, length);
  } else if (rest[length - 1] == negative) {
    sign = -1.0;
    rest[length - 1] = '\0';
  } else if (rest[0] == negative) {
    sign = -1.0;
    std::memmove(rest, rest + 1, length);
  } else {
    BadFormat(page);
    return false;
  }
  double value = 0.0;
  const int r = ParseReal(rest, page, &value, 1, maxIntDigits, 1, 1, false, true, 0.0, maxValue);
  if (r != 1) return Standard(page, r);
  const int whole = static_cast<int>(std::floor(value));
  const int wholeDegrees = whole / 100;
  // Minutes stop at 59.9, so 4560.0 is refused although it is below the limit.
  if (whole % 100 > 59) {
    BadFormat(page);
    return false;
  }
  *degrees = sign * (wholeDegrees + (value - wholeDegrees * 100) / 60.0);
  return true;
}

}  // namespace

void CopyEntry(char* out, const char* text) { CopyText(out, kEntrySize, text); }

int CountChar(char c, const char* text) {
  int n = 0;
  for (; text && *text; ++text)
    if (*text == c) ++n;
  return n;
}

// Returns a bit mask: 1 when the first part has text, 2 when the second has. With '/', "A/B" gives
// 3, "A/" gives 1, "/B" gives 2, and "A" without a separator gives 1. Both outputs need room for
// kEntrySize characters.
int SplitEntry(CMCDUPage* page, const char* text, char separator, char* first, char* second) {
  const char* entry = EntryText(page, text);
  if (entry[0] == '\0' || !first || !second) return 0;
  first[0] = '\0';
  second[0] = '\0';
  // Two separators leave no clear split, so the entry is refused with both outputs empty.
  if (CountChar(separator, entry) > 1) {
    BadFormat(page);
    return 0;
  }
  char buffer[kEntrySize];
  CopyEntry(buffer, entry);
  char* cut = std::strchr(buffer, separator);
  if (cut) *cut = '\0';
  int result = 0;
  if (buffer[0] != '\0') {
    std::strcpy(first, buffer);
    result |= 1;
  }
  if (cut && cut[1] != '\0') {
    std::strcpy(second, cut + 1);
    result |= 2;
  }
  return result;
}

// An empty entry fails without a message; a wrong length or a forbidden character shows one. `out`
// is written only on success.
bool CheckIdent(const char* text, CMCDUPage* page, char* out, int minLength, int maxLength,
                const char* forbidden) {
  const char* entry = EntryText(page, text);
  if (entry[0] == '\0') return false;
  const int length = static_cast<int>(std::strlen(entry));
  if (std::strpbrk(entry, forbidden) || length < minLength || length > maxLength) {
    BadFormat(page);
    return false;
  }
  CopyEntry(out, entry);
  return true;
}

// Returns 1 for a value, 0 for an empty entry, -1 for a bad form (message already shown) and -2
// for out of range (no message yet). A sign is not counted in the digits.
int ParseInt(CMCDUPage* page, int* out, int minDigits, int maxDigits, int minValue, int maxValue,
             bool plusAllowed, bool minusAllowed, const char* text) {
  const char* entry = EntryText(page, text);
  if (entry[0] == '\0') return 0;
  int sign = 1;
  if (entry[0] == '-' && minusAllowed) {
    sign = -1;
    ++entry;
  } else if (entry[0] == '+' && plusAllowed) {
    ++entry;
  }
  char digits[kEntrySize];
  if (!CheckIdent(entry, page, digits, minDigits, maxDigits, kDigitsForbidden)) return -1;
  // The only other character a key can type is the overfly mark, which is no digit either.
  long long magnitude = 0;
  for (const char* p = digits; *p; ++p) {
    if (*p < '0' || *p > '9') {
      BadFormat(page);
      return -1;
    }
    // Stops growing beyond twelve digits, so a long run of digits cannot overflow and still fails
    // the range check.
    if (magnitude < 100000000000LL) magnitude = magnitude * 10 + (*p - '0');
  }
  // The limits apply before the sign. With 100 to 999 and a minus allowed, -500 passes and -50
  // does not.
  if (magnitude < minValue || magnitude > maxValue) return -2;
  *out = static_cast<int>(magnitude) * sign;
  return 1;
}

// Unlike ParseInt, it returns -2 for an empty entry, and its limits apply to the signed value.
int ParseReal(const char* text, CMCDUPage* page, double* out, int minIntDigits, int maxIntDigits,
              int minDecimals, int maxDecimals, bool minusAllowed, bool pointRequired, double minValue,
              double maxValue) {
  const char* entry = EntryText(page, text);
  if (entry[0] == '\0') return -2;
  double sign = 1.0;
  if (entry[0] == '-' && minusAllowed) {
    sign = -1.0;
    ++entry;
  }
  const int points = CountChar('.', entry);
  if (points > 1) return -1;
  double value = 0.0;
  if (points == 0) {
    if (pointRequired) return -1;
    int whole = 0;
    // The wide limits never reject anything themselves; the digit counts and the final range check
    // do the work.
    if (ParseInt(page, &whole, minIntDigits, maxIntDigits, -1000000, 1000000, false, false, entry) != 1)
      return -1;
    value = whole;
  } else {
    // The halves are parsed from a copy, so the caller's text keeps its point. Both need digits:
    // "5." and ".5" are refused even where minDecimals is 0.
    char buffer[kEntrySize];
    CopyEntry(buffer, entry);
    char* point = std::strchr(buffer, '.');
    *point = '\0';
    const char* decimals = point + 1;
    int whole = 0, fraction = 0;
    if (ParseInt(page, &whole, minIntDigits, maxIntDigits, -1000000, 1000000, false, false, buffer) != 1)
      return -1;
    if (ParseInt(page, &fraction, minDecimals, maxDecimals, -1000000, 1000000, false, false, decimals) != 1)
      return -1;
    value = fraction;
    // Divides once per typed decimal, which keeps leading zeros: "05" is read as 5 and becomes
    // 0.05.
    for (size_t i = std::strlen(decimals); i > 0; --i) value /= 10.0;
    value += whole;
  }
  value *= sign;
  if (value < minValue || value > maxValue) return -2;
  *out = value;
  return 1;
}

// The result is the index in the table, so reordering the names changes what callers receive. The
// loop count must follow the table's length.
bool ParseNavaidClass(CMCDUPage* page, int* out) {
  static const char* const kClasses[] = {"VOR", "DME", "VORDME", "VORTAC", "NDB", "LOC", "ILS", "ILSDME"};
  if (page->scratchpad[0] == '\0') return false;
  for (int i = 0; i < 8; ++i) {
    if (std::strcmp(page->scratchpad, kClasses[i]) == 0) {
      *out = i;
      return true;
    }
  }
  BadFormat(page);
  return false;
}

// At least four digits are required, so 900 must be typed as 0900.
bool ParseFeet(CMCDUPage* page, int* out, int maxFeet, const char* text) {
  return Standard(page, ParseInt(page, out, 4, 5, 0, maxFeet, false, false, text));
}

bool ParseBlockFuel(CMCDUPage* page, double* out) {
  cMcduFmgcLink* link = page->device->link;
  if (!link) return false;  // no hub, no fuel capacity to check against
  double maximum = link->FuelCapacityTonnes();
  // Only the limit is converted; the value returned stays in the unit the pilot typed.
  if (link->WeightInPounds()) maximum *= kTonnesToKlb;
  return Standard(page, ParseReal(nullptr, page, out, 1, 2, 0, 1, false, false, 0.0, maximum));
}

// The sign is optional and the limits hold for the magnitude, so -999 to -100 and 100 to 999 are
// accepted.
bool ParseCabinRate(CMCDUPage* page, int* out) {
  return Standard(page, ParseInt(page, out, 3, 3, 100, 999, false, true, nullptr));
}

bool ParseZfwCg(CMCDUPage* page, double* out, const char* text) {
  return Standard(page, ParseReal(text, page, out, 1, 2, 0, 1, false, false, 8.0, 45.0));
}

bool CheckCoRteName(CMCDUPage* page, char* out) {
  // Removes a leading slash from the scratchpad itself, not from a copy. The scratchpad must hold
  // at least kEntrySize bytes.
  if (page->scratchpad[0] == '/') std::memmove(page->scratchpad, page->scratchpad + 1, kEntrySize - 1);
  return CheckIdent(nullptr, page, out, 7, 10, kCoRteForbidden);
}

bool ParseCostIndex(CMCDUPage* page, int* out) {
  cMcduFmgcLink* link = page->device->link;
  if (!link) return false;  // the cost-index scale belongs to the hub
  const bool wide = link->CostIndexSystem();
  // The digit count follows the scale, so on the narrow scale 100 reads "BAD FORMAT" rather than
  // "OUT OF RANGE".
  return Standard(page, ParseInt(page, out, 1, wide ? 3 : 2, 0, wide ? 999 : 99, false, false, nullptr));
}

bool ParseDistance(CMCDUPage* page, double* out, bool isSigned, const char* text) {
  // When no sign is allowed, a minus is a format error, not a range error.
  return Standard(page,
                  ParseReal(text, page, out, 1, 2, 0, 1, isSigned, false, isSigned ? -99.9 : 0.0, 99.9));
}

bool ParseRunwayElevation(CMCDUPage* page, int* out) {
  return Standard(page, ParseSignedRange(page, out, 4, -400, 20470));
}

bool ParseNavaidElevation(CMCDUPage* page, int* out) {
  return Standard(page, ParseSignedRange(page, out, 4, -2000, 20470));
}

bool ParseFigureOfMerit(CMCDUPage* page, int* out) {
  return Standard(page, ParseInt(page, out, 1, 1, 0, 3, false, false, nullptr));
}

bool ParseFlaps(CMCDUPage* page, int* out, const char* text) {
  // 4 is out of range, while 10 is a bad format because only one digit is allowed.
  return Standard(page, ParseInt(page, out, 1, 1, 0, 3, false, false, text));
}

// Does not go through Standard, so a value outside the band fails here without a message.
bool ParseFrequency(CMCDUPage* page, double* out, bool adf) {
  const int r = adf ? ParseReal(nullptr, page, out, 3, 4, 0, 1, false, false, 190.0, 1750.0)
                    : ParseReal(nullptr, page, out, 3, 3, 0, 2, false, false, 108.0, 117.95);
  return r == 1;
}

bool ParseRunwayLength(CMCDUPage* page, int* out) {
  return Standard(page, ParseInt(page, out, 4, 5, 3282, 39999, false, false, nullptr));
}

bool ParseMach(CMCDUPage* page, double* out) {
  // An optional sign, then digits with at most one point: exponents, "INF" and letters are no Mach number.
  const char* text = page->scratchpad;
  const char* p = text + ((text[0] == '-' || text[0] == '+') ? 1 : 0);
  int digits = 0;
  int points = 0;
  for (; *p; ++p) {
    if (*p >= '0' && *p <= '9')
      ++digits;
    else if (*p == '.')
      ++points;
    else
      break;
  }
  // Numbers are read in the C locale whatever the process's locale.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  // Text that fails the scan becomes 0.0, and so does a typed zero, so both end in "BAD FORMAT". A
  // negative number passes the scan and is reported as out of range.
  const double value = (*p == '\0' && digits > 0 && points <= 1) ? strtod_l(text, nullptr, cLocale) : 0.0;
  if (value == 0.0 || std::isnan(value)) {
    BadFormat(page);
    return false;
  }
  if (value < 0.0 || value > 0.82) {
    OutOfRange(page);
    return false;
  }
  *out = value;
  return true;
}

bool CheckNavaidIdent(CMCDUPage* page, char* out) {
  return CheckIdent(nullptr, page, out, 1, 4, kIdentForbidden);
}

bool ParseQnhHpa(CMCDUPage* page, int* out) {
  return Standard(page, ParseInt(page, out, 3, 4, 950, 1050, false, false, nullptr));
}

bool ParseQnhInHg(CMCDUPage* page, double* out) {
  // The point is required: 29.92 is accepted, 2992 is not.
  return Standard(page, ParseReal(nullptr, page, out, 2, 2, 1, 2, false, true, 28.06, 31.01));
}

bool ParseSpeed(CMCDUPage* page, int* out, const char* text) {
  return Standard(page, ParseInt(page, out, 3, 3, 100, 350, false, false, text));
}

bool ParseTaxiFuel(CMCDUPage* page, double* out) {
  return Standard(page, ParseReal(nullptr, page, out, 1, 1, 0, 1, false, false, 0.0, 9.9));
}

bool ParseTemperature(CMCDUPage* page, int* out, const char* text) {
  // The limits apply to the magnitude, which gives -99 to 99.
  return Standard(page, ParseInt(page, out, 1, 2, 0, 99, true, true, text));
}

bool ParseTakeoffShift(CMCDUPage* page, int* out, int maxValue) {
  // The lower limit of 1 refuses a shift of zero.
  return Standard(page, ParseInt(page, out, 1, 4, 1, maxValue, false, false, nullptr));
}

bool ParseWindSpeed(CMCDUPage* page, int* out, const char* text) {
  return Standard(page, ParseInt(page, out, 1, 3, 0, 200, false, false, text));
}

bool ParseCourse(CMCDUPage* page, int* out, const char* text) {
  int value = 0;
  if (!Standard(page, ParseInt(page, &value, 1, 3, 0, 360, false, false, text))) return false;
  *out = value == 360 ? 0 : value;
  return true;
}

bool ParseDecisionHeight(CMCDUPage* page, int* out) {
  // An entry starting with N can only be the word "NO", since the length must be exactly two. It
  // returns -1, which the numeric range of 0 to 700 cannot produce.
  if (page->scratchpad[0] == 'N') {
    char word[kEntrySize];
    if (!CheckIdent(nullptr, page, word, 2, 2, kWordNoForbidden)) return false;
    if (!std::strstr(word, "NO")) {
      BadFormat(page);
      return false;
    }
    *out = -1;
    return true;
  }
  return Standard(page, ParseInt(page, out, 1, 3, 0, 700, false, false, nullptr));
}

bool ParseMinimumAltitude(CMCDUPage* page, int* out, int minimumFt) {
  // The window moves with the minimum: for 200 ft it accepts 200 to 5200.
  return Standard(page, ParseInt(page, out, 1, 5, minimumFt, minimumFt + 5000, false, false, nullptr));
}

bool ParseZfw(CMCDUPage* page, double* out, const char* text) {
  cMcduFmgcLink* link = page->device->link;
  if (!link) return false;  // no hub, no weight limit to check against
  const double maximum = link->MaxZeroFuelWeightTonnes();
  double value = 0.0;
  // The lower limit in pounds is the same 35 tonnes, as 35 * 2.20462262 = 77.1617917. The result
  // is always in tonnes: 80.0 typed in pounds gives about 36.29.
  const int r = page->weightInLb ? ParseReal(text, page, &value, 2, 2, 0, 1, false, false, 77.1617917,
                                             maximum * kTonnesToKlb)
                                 : ParseReal(text, page, &value, 2, 2, 0, 1, false, false, 35.0, maximum);
  if (!Standard(page, r)) return false;
  *out = page->weightInLb ? value / kTonnesToKlb : value;
  return true;
}

double WeightToTonnes(const CMCDUPage* page, double value) {
  // The value is in thousands of pounds, so 100 becomes 45.359237 tonnes.
  return page->weightInLb ? value * 0.45359237 : value;
}

bool ParseFlightLevel(CMCDUPage* page, int* out, int maxLevel, const char* text) {
  const char* entry = EntryText(page, text);
  // Only the full prefix "FL" is removed. A single F stays and is refused as a letter.
  if (entry[0] == 'F' && entry[1] == 'L') entry += 2;
  return Standard(page, ParseInt(page, out, 1, 3, 0, maxLevel, false, false, entry));
}

bool ParseAltOrFL(const char* text, CMCDUPage* page, int* outFeet, int maxFeet) {
  const char* entry = EntryText(page, text);
  const size_t length = std::strlen(entry);
  if (length == 0) return false;
  // Up to three characters are a flight level, longer entries are feet: "350" and "FL350" both
  // give 35000, "4500" gives 4500. The limit in feet is divided by 100 for the level check.
  if (entry[0] == 'F' || length <= 3) {
    int level = 0;
    if (!ParseFlightLevel(page, &level, maxFeet / 100, entry)) return false;
    *outFeet = level * 100;
    return true;
  }
  return ParseFeet(page, outFeet, maxFeet, entry);
}

// Splits from the right, because the airport ident may have one to four characters. "EDDF25C"
// loses its C, "25" is checked as 1 to 36, and "EDDF" is checked as an ident.
bool ParseRunwayId(CMCDUPage* page, char* out) {
  char entry[kEntrySize];
  CopyEntry(entry, page->scratchpad);
  size_t length = std::strlen(entry);
  // Parallel runways: left, centre and right (EDDF25C is a runway of Frankfurt).
  if (length > 0 && (entry[length - 1] == 'L' || entry[length - 1] == 'C' || entry[length - 1] == 'R'))
    entry[--length] = '\0';
  if (length < 3 || length > 6) {
    BadFormat(page);
    return false;
  }
  int number = 0;
  if (ParseInt(page, &number, 2, 2, 1, 36, false, false, entry + length - 2) != 1) return false;
  entry[length - 2] = '\0';
  char airport[kEntrySize];
  if (!CheckIdent(entry, page, airport, 1, 4, kIdentForbidden)) return false;
  // Returns the entry as typed, side letter included, not the shortened copy.
  CopyEntry(out, page->scratchpad);
  return true;
}

// The ident is written before the bearing is checked, so on failure the outputs may be partly
// filled and must not be used. "ABC-" has an empty bearing and fails with "BAD FORMAT".
bool ParsePlaceBrg(const char* text, CMCDUPage* page, char* ident, int* bearing) {
  char place[kEntrySize], course[kEntrySize];
  if (SplitEntry(page, text, '-', place, course) == 0) return false;
  if (!CheckIdent(place, page, ident, 1, 5, kIdentForbidden)) return false;
  return ParseCourse(page, bearing, course);
}

bool ParsePbPb(CMCDUPage* page, char* ident1, int* bearing1, char* ident2, int* bearing2) {
  char first[kEntrySize], second[kEntrySize];
  if (SplitEntry(page, nullptr, '/', first, second) == 0) return false;
  // The second pair is parsed only when the first is good, so a bad entry stops at its first
  // error.
  return ParsePlaceBrg(first, page, ident1, bearing1) && ParsePlaceBrg(second, page, ident2, bearing2);
}

// Cuts the scratchpad in place at both slashes to parse ident, bearing and distance as separate
// strings. After a failure both slashes are put back and the entry reads as typed. After success
// the first cut remains, which leaves only the ident in the scratchpad.
bool ParsePbd(CMCDUPage* page, char* ident, int* bearing, double* distanceNm) {
  char* pad = page->scratchpad;
  if (CountChar('/', pad) != 2) {
    BadFormat(page);
    return false;
  }
  char* slash1 = std::strchr(pad, '/');
  char* slash2 = std::strchr(slash1 + 1, '/');
  *slash1 = '\0';
  *slash2 = '\0';
  const bool ok = CheckIdent(pad, page, ident, 1, 5, kIdentForbidden) &&
                  ParseCourse(page, bearing, slash1 + 1) &&
                  ParseDistance(page, distanceNm, false, slash2 + 1);
  *slash2 = '/';
  if (!ok) *slash1 = '/';
  return ok;
}

// The side letter may stand at either end: "5R" and "R5" give 5, "L5" gives -5. Without a letter
// only an entry starting with 0 is accepted, and it means no offset.
bool ParseOffset(CMCDUPage* page, int* nm) {
  char entry[kEntrySize];
  CopyEntry(entry, page->scratchpad);
  const size_t length = std::strlen(entry);
  int sign = 0;
  if (length > 0) {
    if (entry[length - 1] == 'R') {
      sign = 1;
      entry[length - 1] = '\0';
    } else if (entry[0] == 'R') {
      sign = 1;
      std::memmove(entry, entry + 1, length);
    } else if (entry[length - 1] == 'L') {
      sign = -1;
      entry[length - 1] = '\0';
    } else if (entry[0] == 'L') {
      sign = -1;
      std::memmove(entry, entry + 1, length);
    }
  }
  if (sign == 0) {
    if (entry[0] == '0') {
      *nm = 0;
      return true;
    }
    BadFormat(page);
    return false;
  }
  int value = 0;
  if (ParseInt(page, &value, 1, 2, 1, 50, false, false, entry) != 1) {
    // ParseInt shows no message for a number out of range, so this call gives 51 to 99 the same
    // "BAD FORMAT" as the other errors.
    BadFormat(page);
    return false;
  }
  *nm = sign * value;
  return true;
}

bool ParseStationDec(CMCDUPage* page, int* degrees) {
  char entry[kEntrySize];
  CopyEntry(entry, page->scratchpad);
  const size_t length = std::strlen(entry);
  int sign = 0;
  if (length > 0 && entry[length - 1] == 'E') sign = 1;
  if (length > 0 && entry[length - 1] == 'W') sign = -1;
  if (sign != 0) entry[length - 1] = '\0';
  int value = 0;
  if (ParseInt(page, &value, 1, 2, 0, 99, false, false, entry) != 1) return false;
  // Zero needs no letter, as east and west are the same there. Other values without E or W are
  // refused below.
  if (value == 0) {
    *degrees = 0;
    return true;
  }
  if (sign == 0) {
    BadFormat(page);
    return false;
  }
  *degrees = sign * value;
  return true;
}

bool ParseUtc(CMCDUPage* page, int* minutes) {
  int value = 0;
  if (ParseInt(page, &value, 1, 4, 0, 2359, false, false, nullptr) != 1) return false;
  // The range check alone would let 1275 through, so the minutes are tested apart.
  if (value % 100 > 59) {
    OutOfRange(page);
    return false;
  }
  *minutes = value / 100 * 60 + value % 100;
  return true;
}

bool ParseLatitude(const char* text, CMCDUPage* page, double* degrees) {
  return ParseHemisphere(text, page, degrees, 'N', 'S', 4, 9000.0);
}

bool ParseLongitude(const char* text, CMCDUPage* page, double* degrees) {
  // Longitude takes one digit more than latitude, as degrees go up to 180.
  return ParseHemisphere(text, page, degrees, 'E', 'W', 5, 18000.0);
}

// Accepts UP or DN before or after the number, up being positive: "UP2.5" gives 2.5 and "2.5DN"
// gives -2.5.
bool ParseThs(const char* text, CMCDUPage* page, double* out) {
  char entry[kEntrySize];
  CopyEntry(entry, EntryText(page, text));
  const size_t length = std::strlen(entry);
  double sign = 0.0;
  if (length >= 2) {
    if (std::strncmp(entry, "UP", 2) == 0) {
      sign = 1.0;
      // Moves the rest of the text and its terminator, length - 2 characters plus one.
      std::memmove(entry, entry + 2, length - 1);
    } else if (std::strcmp(entry + length - 2, "UP") == 0) {
      sign = 1.0;
      entry[length - 2] = '\0';
    } else if (std::strncmp(entry, "DN", 2) == 0) {
      sign = -1.0;
      std::memmove(entry, entry + 2, length - 1);
    } else if (std::strcmp(entry + length - 2, "DN") == 0) {
      sign = -1.0;
      entry[length - 2] = '\0';
    }
  }
  double value = 0.0;
  // Every failure of the form reads "BAD FORMAT", a missing point (UP2) included.
  if (sign == 0.0 || ParseReal(entry, page, &value, 1, 1, 1, 1, false, true, 0.0, 9.9) != 1) {
    BadFormat(page);
    return false;
  }
  value *= sign;
  // The limits differ by direction, so they are checked after the sign is applied: 6.0 is accepted
  // up but not down.
  if (value < -5.0 || value > 7.0) {
    OutOfRange(page);
    return false;
  }
  *out = value;
  return true;
}
