#pragma once
// Scratchpad entry parsers. Each checks the form of an entry, converts it into the page's unit and checks its
// range. On failure it has shown "BAD FORMAT" or "OUT OF RANGE" as a normal message (unless its comment says
// otherwise) and returns false; the caller's field stays unchanged. A text argument of null means the
// asking page's scratchpad. Parsers never clear the scratchpad; the caller does once it took the value.
#include <cstddef>
#include <cstdint>

class CMCDUPage;

// Forbidden-character sets.
extern const char* const kIdentForbidden;   // "/. +-"
extern const char* const kCoRteForbidden;   // "/.+-" (space allowed)
extern const char* const kDigitsForbidden;  // "/. +-" and A-Z
extern const char* const kWordNoForbidden;  // "/. +-1234567890"

// Generic building blocks.
// An entry's buffer: the scratchpad's 24 characters and the terminator.
constexpr size_t kEntrySize = 25;
// Copies an entry into a buffer of kEntrySize.
void CopyEntry(char* out, const char* text);

int CountChar(char c, const char* text);
// Splits at the separator into two buffers of at least 25 bytes. 0: empty text, a null buffer, or more than
// one separator ("BAD FORMAT"); else bit 1 = a first part, bit 2 = a second part (A/B 3, A/ 1, /B 2, A 1).
int SplitEntry(CMCDUPage* page, const char* text, char separator, char* first, char* second);
// Empty: false, no message. A forbidden character or a length outside the limits: "BAD FORMAT".
bool CheckIdent(const char* text, CMCDUPage* page, char* out, int minLength, int maxLength,
                const char* forbidden);
// 1 ok, 0 empty (no message), -1 bad digits ("BAD FORMAT" from the digit check; a lone sign has none),
// -2 magnitude out of range (no message). The range applies to the magnitude before the sign.
int ParseInt(CMCDUPage* page, int* out, int minDigits, int maxDigits, int minValue, int maxValue,
             bool plusAllowed, bool minusAllowed, const char* text);
// 1 ok, -1 bad form, -2 empty (no message) or out of range.
int ParseReal(const char* text, CMCDUPage* page, double* out, int minIntDigits, int maxIntDigits,
              int minDecimals, int maxDecimals, bool minusAllowed, bool pointRequired, double minValue,
              double maxValue);

// Field parsers.
bool ParseNavaidClass(CMCDUPage* page, int* out);  // index in VOR DME VORDME VORTAC NDB LOC ILS ILSDME
bool ParseFeet(CMCDUPage* page, int* out, int maxFeet, const char* text = nullptr);
bool ParseBlockFuel(CMCDUPage* page, double* out);  // in the entered unit
bool ParseCabinRate(CMCDUPage* page, int* out);     // ft/min, negative when "-" was typed
bool ParseZfwCg(CMCDUPage* page, double* out, const char* text = nullptr);  // %
bool CheckCoRteName(CMCDUPage* page, char* out);  // drops a leading "/" from the scratchpad
bool ParseCostIndex(CMCDUPage* page, int* out);
bool ParseDistance(CMCDUPage* page, double* out, bool isSigned, const char* text = nullptr);  // NM
bool ParseRunwayElevation(CMCDUPage* page, int* out);                                         // ft
bool ParseNavaidElevation(CMCDUPage* page, int* out);                                         // ft
bool ParseFigureOfMerit(CMCDUPage* page, int* out);
bool ParseFlaps(CMCDUPage* page, int* out, const char* text = nullptr);
// MHz (VOR, ILS) or kHz (ADF); shows no message of its own, only the digit check's "BAD FORMAT".
bool ParseFrequency(CMCDUPage* page, double* out, bool adf);
bool ParseRunwayLength(CMCDUPage* page, int* out);  // ft
bool ParseMach(CMCDUPage* page, double* out);
bool CheckNavaidIdent(CMCDUPage* page, char* out);
bool ParseQnhHpa(CMCDUPage* page, int* out);
bool ParseQnhInHg(CMCDUPage* page, double* out);
bool ParseSpeed(CMCDUPage* page, int* out, const char* text = nullptr);  // kt
bool ParseTaxiFuel(CMCDUPage* page, double* out);
bool ParseTemperature(CMCDUPage* page, int* out, const char* text = nullptr);  // deg C
bool ParseTakeoffShift(CMCDUPage* page, int* out, int maxValue);
bool ParseWindSpeed(CMCDUPage* page, int* out, const char* text = nullptr);  // kt
bool ParseCourse(CMCDUPage* page, int* out, const char* text = nullptr);     // degrees, 360 stored as 0
bool ParseDecisionHeight(CMCDUPage* page, int* out);                         // ft; "NO" gives -1
bool ParseMinimumAltitude(CMCDUPage* page, int* out, int minimumFt);
bool ParseZfw(CMCDUPage* page, double* out, const char* text = nullptr);  // tonnes
double WeightToTonnes(const CMCDUPage* page, double value);
bool ParseFlightLevel(CMCDUPage* page, int* out, int maxLevel, const char* text = nullptr);

// Composite parsers.
bool ParseAltOrFL(const char* text, CMCDUPage* page, int* outFeet, int maxFeet);
bool ParseRunwayId(CMCDUPage* page, char* out);  // out: at least 25 bytes, the whole entry
bool ParsePlaceBrg(const char* text, CMCDUPage* page, char* ident, int* bearing);
bool ParsePbPb(CMCDUPage* page, char* ident1, int* bearing1, char* ident2, int* bearing2);
// On success the scratchpad is left cut at its first "/".
bool ParsePbd(CMCDUPage* page, char* ident, int* bearing, double* distanceNm);
bool ParseOffset(CMCDUPage* page, int* nm);           // positive right, negative left
bool ParseStationDec(CMCDUPage* page, int* degrees);  // east positive
bool ParseUtc(CMCDUPage* page, int* minutes);
bool ParseLatitude(const char* text, CMCDUPage* page, double* degrees);
bool ParseLongitude(const char* text, CMCDUPage* page, double* degrees);
bool ParseThs(const char* text, CMCDUPage* page, double* out);  // DN5.0 (-5.0) to UP7.0
