// The scratchpad entry parsers on their edge lists: result, value and the message shown (or none).
#include "fmgs/mcdu/entry_parsers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <string>

#include "tests/fmgs/mcdu/mcdu_fixture.h"

namespace {

using mcdu_test::FakeLink;
using mcdu_test::McduTest;
using mcdu_test::RecordingPage;

// One parser call on a scratchpad text. value is the parser's output when it succeeds.
using Parser = std::function<bool(CMCDUPage*, double*)>;

// Adapts a parser with an int output to the double-valued Parser signature, so that one table can
// mix whole-number and decimal fields. The ints used here, up to 39000, are exact as doubles.
// After a refusal *v holds whatever was left in out, which Run ignores.
template <class F>
Parser IntParser(F f) {
  return [f](CMCDUPage* p, double* v) {
    // No case expects this number, so a parser that reports success without writing its output
    // fails the value check.
    int out = -12345;
    const bool ok = f(p, &out);
    *v = out;
    return ok;
  };
}

// One scratchpad entry with its expected outcome. The name serves only to label failures, and the
// 0 given as value in refused rows is a filler that is not compared.
struct Case {
  const char* name;
  Parser parse;
  const char* entry;
  bool ok;
  double value;         // checked when ok
  const char* message;  // "" for none
};

// Fixture with one device on a FakeLink and page 1 of it. The tests call parsers directly on that
// page; no keys are typed and nothing is drawn.
class ParserTest : public McduTest {
 protected:
  ParserTest() : device_(MakeDevice({1}, &link_)) { page_ = device_->Page(1); }

  // Runs one case from a clean message queue and checks three things: the return value, the parsed
  // value and the message. The checks are EXPECTs, so a failing row does not keep the later ones
  // from running.
  void Run(const Case& c) {
    // Without this, the message of an earlier refusal would still be at the front of the queue and
    // be taken for the result of this call.
    device_->normalMessages.clear();
    // The copy has no length limit, so the entry of a new case must fit the scratchpad buffer.
    std::strcpy(page_->scratchpad, c.entry);
    // Plays the same part as the start value in IntParser, for the parsers that write a double
    // themselves.
    double value = -99999.0;
    const bool ok = c.parse(page_, &value);
    const std::string where = std::string(c.name) + " \"" + c.entry + "\"";
    EXPECT_EQ(ok, c.ok) << where;
    // A wrong return value has been reported above already; comparing the number as well makes
    // sense only when the parser accepted an entry that it should accept.
    if (ok && c.ok) {
      // The tolerance leaves room for expected values written with nine decimals, such as
      // 49.508333333 for 49 + 30.5 / 60.
      EXPECT_NEAR(value, c.value, 1e-6) << where;
    }
    // An empty queue becomes "", which lets rows state "refused without a message" in the same
    // column as the message texts.
    const std::string shown = device_->normalMessages.empty() ? "" : device_->normalMessages.front().text;
    EXPECT_EQ(shown, c.message) << where;
  }

  // Declared before device_, which is given its address: members are destroyed in reverse order,
  // so the link outlives the device that uses it.
  FakeLink link_;
  std::unique_ptr<cMCDU_Device> device_;
  // Not owned. It points at a page of device_, so a test that replaces the device must fetch it
  // again before the next Run.
  CMCDUPage* page_;
};

// The constants from here on bind each parser to its extra arguments, such as a ceiling or a sign
// option, so that a table row needs to give only the text.
const Parser kCourse = IntParser([](CMCDUPage* p, int* o) { return ParseCourse(p, o); });
// 39000 is the ceiling in feet. Three digits count as hundreds, so "390" gives 39000 and "400" is
// out of range, while four digits are plain feet: "3900" stays 3900.
const Parser kAlt = IntParser([](CMCDUPage* p, int* o) { return ParseAltOrFL(nullptr, p, o, 39000); });
const Parser kOffset = IntParser([](CMCDUPage* p, int* o) { return ParseOffset(p, o); });
const Parser kStationDec = IntParser([](CMCDUPage* p, int* o) { return ParseStationDec(p, o); });
const Parser kUtc = IntParser([](CMCDUPage* p, int* o) { return ParseUtc(p, o); });
const Parser kRwyElev = IntParser([](CMCDUPage* p, int* o) { return ParseRunwayElevation(p, o); });
const Parser kNavElev = IntParser([](CMCDUPage* p, int* o) { return ParseNavaidElevation(p, o); });
const Parser kCabin = IntParser([](CMCDUPage* p, int* o) { return ParseCabinRate(p, o); });
const Parser kDh = IntParser([](CMCDUPage* p, int* o) { return ParseDecisionHeight(p, o); });
const Parser kClass = IntParser([](CMCDUPage* p, int* o) { return ParseNavaidClass(p, o); });
const Parser kSpeed = IntParser([](CMCDUPage* p, int* o) { return ParseSpeed(p, o); });
const Parser kTemp = IntParser([](CMCDUPage* p, int* o) { return ParseTemperature(p, o); });
const Parser kQnhHpa = IntParser([](CMCDUPage* p, int* o) { return ParseQnhHpa(p, o); });
const Parser kRwyLength = IntParser([](CMCDUPage* p, int* o) { return ParseRunwayLength(p, o); });
// With -50 as the last argument the limit lies at 4950: the table accepts that value and refuses
// 4951.
const Parser kMinAlt = IntParser([](CMCDUPage* p, int* o) { return ParseMinimumAltitude(p, o, -50); });
// The last argument is the highest shift accepted, 2500 itself included. The low end is closed to
// zero: "0" is out of range.
const Parser kShift = IntParser([](CMCDUPage* p, int* o) { return ParseTakeoffShift(p, o, 2500); });
const Parser kCostIndex = IntParser([](CMCDUPage* p, int* o) { return ParseCostIndex(p, o); });
const Parser kLat = [](CMCDUPage* p, double* o) { return ParseLatitude(nullptr, p, o); };
const Parser kLon = [](CMCDUPage* p, double* o) { return ParseLongitude(nullptr, p, o); };
const Parser kThs = [](CMCDUPage* p, double* o) { return ParseThs(nullptr, p, o); };
const Parser kMach = [](CMCDUPage* p, double* o) { return ParseMach(p, o); };
const Parser kZfw = [](CMCDUPage* p, double* o) { return ParseZfw(p, o); };
// The flag chooses the band: false takes VOR frequencies such as 113.45, true in kAdf takes ADF
// ones such as 1750. In both, a well-formed frequency outside the band is refused without a
// message.
const Parser kVor = [](CMCDUPage* p, double* o) { return ParseFrequency(p, o, false); };
const Parser kAdf = [](CMCDUPage* p, double* o) { return ParseFrequency(p, o, true); };
const Parser kQnhInHg = [](CMCDUPage* p, double* o) { return ParseQnhInHg(p, o); };
const Parser kDist = [](CMCDUPage* p, double* o) { return ParseDistance(p, o, false); };
// True admits a minus sign, so "-5.5" is accepted here, while kDist refuses "-5" as a bad format.
const Parser kSignedDist = [](CMCDUPage* p, double* o) { return ParseDistance(p, o, true); };
const Parser kBlock = [](CMCDUPage* p, double* o) { return ParseBlockFuel(p, o); };
const Parser kZfwCg = [](CMCDUPage* p, double* o) { return ParseZfwCg(p, o); };
const Parser kTaxi = [](CMCDUPage* p, double* o) { return ParseTaxiFuel(p, o); };
const Parser kMerit = IntParser([](CMCDUPage* p, int* o) { return ParseFigureOfMerit(p, o); });
const Parser kFlaps = IntParser([](CMCDUPage* p, int* o) { return ParseFlaps(p, o); });
const Parser kWind = IntParser([](CMCDUPage* p, int* o) { return ParseWindSpeed(p, o); });
const Parser kTransAlt = IntParser([](CMCDUPage* p, int* o) { return ParseFeet(p, o, 39000); });
// An identifier has no numeric value, so its length stands in for one: "FFM" must come out as 3.
const Parser kNavIdent = [](CMCDUPage* p, double* o) {
  char ident[25];
  // The buffer starts uninitialised, so its length may be taken only after the check has succeeded
  // and filled it.
  const bool ok = CheckNavaidIdent(p, ident);
  *o = ok ? static_cast<double>(std::strlen(ident)) : 0;
  return ok;
};
// ParseReal returns a code rather than a bool; 1 means accepted and any other code counts here as
// a refusal. Its refusals in the table show no message.
const Parser kReal = [](CMCDUPage* p, double* o) {
  return ParseReal(nullptr, p, o, 1, 3, 0, 2, true, false, -500.0, 500.0) == 1;
};

// Pins each parser at its limits and tells three kinds of refusal apart: "BAD FORMAT" for a wrong
// shape, "OUT OF RANGE" for a well-formed number beyond the limits, and no message at all. Which
// one applies differs by field: an empty course is a bad format, whereas an empty altitude,
// latitude or navaid class is refused silently.
TEST_F(ParserTest, FieldAndCompositeParsersOnTheirEdges) {
  // Some expected values are converted: course "360" becomes 0, UTC "0930" becomes 9 * 60 + 30 =
  // 570 minutes, and west, south, left and DN turn negative, so "3330.0S" is -33.5. Digit counts
  // matter as well as size: cabin rate "-99" is a bad format for want of a third digit, while
  // "-099" has the right shape and is out of range.
  const Case cases[] = {
      {"course", kCourse, "360", true, 0, ""},
      {"course", kCourse, "361", false, 0, "OUT OF RANGE"},
      {"course", kCourse, "1234", false, 0, "BAD FORMAT"},
      {"course", kCourse, "", false, 0, "BAD FORMAT"},
      {"course", kCourse, "9\x1f", false, 0, "BAD FORMAT"},
      {"alt", kAlt, "FL390", true, 39000, ""},
      {"alt", kAlt, "390", true, 39000, ""},
      {"alt", kAlt, "400", false, 0, "OUT OF RANGE"},
      {"alt", kAlt, "3900", true, 3900, ""},
      {"alt", kAlt, "39001", false, 0, "OUT OF RANGE"},
      {"alt", kAlt, "F390", false, 0, "BAD FORMAT"},
      {"alt", kAlt, "", false, 0, ""},
      {"offset", kOffset, "L10", true, -10, ""},
      {"offset", kOffset, "10R", true, 10, ""},
      {"offset", kOffset, "0", true, 0, ""},
      {"offset", kOffset, "05", true, 0, ""},
      {"offset", kOffset, "10", false, 0, "BAD FORMAT"},
      {"offset", kOffset, "L51", false, 0, "BAD FORMAT"},
      {"station dec", kStationDec, "5E", true, 5, ""},
      {"station dec", kStationDec, "12W", true, -12, ""},
      {"station dec", kStationDec, "0", true, 0, ""},
      {"station dec", kStationDec, "0W", true, 0, ""},
      {"station dec", kStationDec, "5", false, 0, "BAD FORMAT"},
      {"station dec", kStationDec, "E5", false, 0, "BAD FORMAT"},
      {"utc", kUtc, "0930", true, 570, ""},
      {"utc", kUtc, "1260", false, 0, "OUT OF RANGE"},
      {"utc", kUtc, "2400", false, 0, ""},
      {"latitude", kLat, "4930.5N", true, 49.508333333, ""},
      {"latitude", kLat, "N4930.5", true, 49.508333333, ""},
      {"latitude", kLat, "S0000.0", true, 0, ""},
      {"latitude", kLat, "3330.0S", true, -33.5, ""},
      {"latitude", kLat, "4930N", false, 0, "BAD FORMAT"},
      {"latitude", kLat, "4960.0N", false, 0, "BAD FORMAT"},
      {"latitude", kLat, "9000.1N", false, 0, "OUT OF RANGE"},
      {"latitude", kLat, "4930.5", false, 0, "BAD FORMAT"},
      {"latitude", kLat, "", false, 0, ""},
      {"longitude", kLon, "00830.0E", true, 8.5, ""},
      {"longitude", kLon, "W17959.9", true, -179.998333333, ""},
      {"longitude", kLon, "18000.1E", false, 0, "OUT OF RANGE"},
      {"ths", kThs, "UP7.0", true, 7.0, ""},
      {"ths", kThs, "DN5.0", true, -5.0, ""},
      {"ths", kThs, "1.5UP", true, 1.5, ""},
      {"ths", kThs, "UP7.1", false, 0, "OUT OF RANGE"},
      {"ths", kThs, "DN5.1", false, 0, "OUT OF RANGE"},
      {"ths", kThs, "UP2", false, 0, "BAD FORMAT"},
      {"ths", kThs, "2.0", false, 0, "BAD FORMAT"},
      {"mach", kMach, ".78", true, 0.78, ""},
      {"mach", kMach, "0", false, 0, "BAD FORMAT"},
      {"mach", kMach, "ABC", false, 0, "BAD FORMAT"},
      {"mach", kMach, ".83", false, 0, "OUT OF RANGE"},
      // Digits and one point only: an exponent, "INF" or trailing letters are no Mach number.
      {"mach", kMach, "1E-1", false, 0, "BAD FORMAT"},
      {"mach", kMach, "INF", false, 0, "BAD FORMAT"},
      {"mach", kMach, ".7X", false, 0, "BAD FORMAT"},
      {"mach", kMach, "0.7.8", false, 0, "BAD FORMAT"},
      {"mach", kMach, "0.78", true, 0.78, ""},
      {"runway elevation", kRwyElev, "-400", true, -400, ""},
      {"runway elevation", kRwyElev, "-401", false, 0, "OUT OF RANGE"},
      {"runway elevation", kRwyElev, "+364", true, 364, ""},
      {"runway elevation", kRwyElev, "20471", false, 0, "BAD FORMAT"},
      {"navaid elevation", kNavElev, "-2000", true, -2000, ""},
      {"navaid elevation", kNavElev, "-2001", false, 0, "OUT OF RANGE"},
      {"navaid elevation", kNavElev, "-1999", true, -1999, ""},
      {"cabin rate", kCabin, "-350", true, -350, ""},
      {"cabin rate", kCabin, "350", true, 350, ""},
      {"cabin rate", kCabin, "-099", false, 0, "OUT OF RANGE"},
      {"cabin rate", kCabin, "-99", false, 0, "BAD FORMAT"},
      {"cabin rate", kCabin, "-", false, 0, "BAD FORMAT"},
      {"decision height", kDh, "NO", true, -1, ""},
      {"decision height", kDh, "700", true, 700, ""},
      {"decision height", kDh, "701", false, 0, "OUT OF RANGE"},
      {"decision height", kDh, "NO1", false, 0, "BAD FORMAT"},
      {"decision height", kDh, "NE", false, 0, "BAD FORMAT"},
      {"navaid class", kClass, "VORTAC", true, 3, ""},
      {"navaid class", kClass, "ILSDME", true, 7, ""},
      {"navaid class", kClass, "TACAN", false, 0, "BAD FORMAT"},
      {"navaid class", kClass, "", false, 0, ""},
      {"speed", kSpeed, "100", true, 100, ""},
      {"speed", kSpeed, "351", false, 0, "OUT OF RANGE"},
      {"speed", kSpeed, "99", false, 0, "BAD FORMAT"},
      {"temperature", kTemp, "-55", true, -55, ""},
      {"temperature", kTemp, "+15", true, 15, ""},
      {"temperature", kTemp, "123", false, 0, "BAD FORMAT"},
      {"qnh hpa", kQnhHpa, "1013", true, 1013, ""},
      {"qnh hpa", kQnhHpa, "949", false, 0, "OUT OF RANGE"},
      {"qnh inhg", kQnhInHg, "29.92", true, 29.92, ""},
      {"qnh inhg", kQnhInHg, "2992", false, 0, "BAD FORMAT"},
      {"qnh inhg", kQnhInHg, "31.02", false, 0, "OUT OF RANGE"},
      {"runway length", kRwyLength, "3281", false, 0, "OUT OF RANGE"},
      {"runway length", kRwyLength, "13123", true, 13123, ""},
      {"minimum altitude", kMinAlt, "4950", true, 4950, ""},
      {"minimum altitude", kMinAlt, "4951", false, 0, "OUT OF RANGE"},
      {"takeoff shift", kShift, "0", false, 0, "OUT OF RANGE"},
      {"takeoff shift", kShift, "2500", true, 2500, ""},
      {"cost index", kCostIndex, "99", true, 99, ""},
      {"cost index", kCostIndex, "100", false, 0, "BAD FORMAT"},
      {"vor frequency", kVor, "113.45", true, 113.45, ""},
      {"vor frequency", kVor, "117.96", false, 0, ""},
      {"vor frequency", kVor, "113.456", false, 0, "BAD FORMAT"},
      {"adf frequency", kAdf, "1750", true, 1750, ""},
      {"adf frequency", kAdf, "189.9", false, 0, ""},
      {"distance", kDist, "99.9", true, 99.9, ""},
      {"distance", kDist, "-5", false, 0, "BAD FORMAT"},
      {"signed distance", kSignedDist, "-5.5", true, -5.5, ""},
      {"block fuel", kBlock, "19.0", true, 19.0, ""},
      {"block fuel", kBlock, "19.1", false, 0, "OUT OF RANGE"},
      {"zfw cg", kZfwCg, "25.5", true, 25.5, ""},
      {"zfw cg", kZfwCg, "7.9", false, 0, "OUT OF RANGE"},
      {"taxi fuel", kTaxi, "0.4", true, 0.4, ""},
      {"taxi fuel", kTaxi, "10", false, 0, "BAD FORMAT"},
      {"figure of merit", kMerit, "3", true, 3, ""},
      {"figure of merit", kMerit, "4", false, 0, "OUT OF RANGE"},
      {"flaps", kFlaps, "2", true, 2, ""},
      {"wind speed", kWind, "201", false, 0, "OUT OF RANGE"},
      {"trans alt", kTransAlt, "5000", true, 5000, ""},
      {"trans alt", kTransAlt, "500", false, 0, "BAD FORMAT"},
      {"navaid ident", kNavIdent, "FFM", true, 3, ""},
      {"navaid ident", kNavIdent, "FFMXY", false, 0, "BAD FORMAT"},
      {"navaid ident", kNavIdent, "F.M", false, 0, "BAD FORMAT"},
      {"real", kReal, ".5", false, 0, ""},
      {"real", kReal, "5.", false, 0, ""},
      {"real", kReal, "1.2.3", false, 0, ""},
      {"real", kReal, "-5.05", true, -5.05, ""},
      {"real", kReal, "", false, 0, ""},
  };
  // The rows share one device, but Run resets the messages and the scratchpad each time, so their
  // order does not matter.
  for (const Case& c : cases) Run(c);
}

// The lower limit is 35 tonnes in either unit. In pounds the entry is in thousands: 77.2 /
// 2.20462262 is about 35.02 and passes, 77.1 gives about 34.97 and is refused. The accepted value
// is always compared in tonnes.
TEST_F(ParserTest, ZeroFuelWeightInTonnesAndPounds) {
  Run({"zfw t", kZfw, "35.0", true, 35.0, ""});
  Run({"zfw t", kZfw, "34.9", false, 0, "OUT OF RANGE"});
  Run({"zfw t", kZfw, "75.1", false, 0, "OUT OF RANGE"});
  link_.pounds = true;
  // The new device is built on the link after it has been switched to pounds. The assignment
  // destroys the first device.
  device_ = MakeDevice({1}, &link_);
  // The old pointer belonged to the destroyed device, and Run writes through page_.
  page_ = device_->Page(1);
  Run({"zfw lb", kZfw, "77.2", true, 77.2 / 2.20462262, ""});
  Run({"zfw lb", kZfw, "77.1", false, 0, "OUT OF RANGE"});
  EXPECT_NEAR(WeightToTonnes(page_, 20.0), 9.0718474, 1e-7);
}

// The flag is set when the device already exists, so the parser has to follow the link's present
// state. It widens the entry from two digits to three: "100" is a bad format in the table above,
// here "999" passes and "1000" is the first one too long.
TEST_F(ParserTest, CostIndexScaleFollowsTheHub) {
  link_.wideCostIndex = true;
  const Parser ci = kCostIndex;
  Run({"cost index", ci, "999", true, 999, ""});
  Run({"cost index", ci, "1000", false, 0, "BAD FORMAT"});
}

// Result codes of ParseInt: 1 accepted, 0 empty text, -1 wrong form, -2 out of range. Only a wrong
// form shows a message, and even then a lone "-" stays silent where minus is allowed. The range
// result is silent too, unlike the field parsers that show "OUT OF RANGE".
TEST_F(ParserTest, ParseIntResults) {
  struct IntCase {
    const char* text;
    // Whether a leading plus or minus is allowed; "+30" succeeds or fails on this flag alone.
    bool plus, minus;
    int result, value;
    bool message;
  } cases[] = {{"", true, true, 0, 0, false},       {"-", false, true, -1, 0, false},
               {"-30", false, true, 1, -30, false}, {"+30", true, false, 1, 30, false},
               {"+30", false, false, -1, 0, true},  {"51", false, false, -2, 0, false},
               {"1A", false, false, -1, 0, true},   {"123", false, false, -1, 0, true}};
  for (const IntCase& c : cases) {
    device_->normalMessages.clear();
    int value = 0;
    // One or two digits, limits 0 to 50. The limits apply to the digits without their sign: "-30"
    // is accepted although -30 is less than 0.
    EXPECT_EQ(ParseInt(page_, &value, 1, 2, 0, 50, c.plus, c.minus, c.text), c.result) << c.text;
    if (c.result == 1) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(!device_->normalMessages.empty(), c.message) << c.text;
  }
}

// The result works as two bits, 1 for a first part and 2 for a second, so "A/B" gives 3 and "/B"
// gives 2. Zero covers both an empty text and one separator too many, and only the latter shows a
// message.
TEST_F(ParserTest, SplitEntryAndCountChar) {
  char first[25], second[25];
  struct SplitCase {
    const char* text;
    int result;
    const char* first;
    const char* second;
  } cases[] = {{"A/B", 3, "A", "B"}, {"A/", 1, "A", ""},   {"/B", 2, "", "B"},
               {"A", 1, "A", ""},    {"A/B/C", 0, "", ""}, {"", 0, "", ""}};
  for (const SplitCase& c : cases) {
    device_->normalMessages.clear();
    // Both buffers start with a marker, so a part that should come out empty, such as the second
    // of "A/", fails if SplitEntry leaves it untouched.
    std::strcpy(first, "x");
    std::strcpy(second, "x");
    EXPECT_EQ(SplitEntry(page_, c.text, '/', first, second), c.result) << c.text;
    // For an empty text only the result and the silence are checked, not what the buffers hold.
    if (c.text[0]) {
      EXPECT_STREQ(first, c.first) << c.text;
      EXPECT_STREQ(second, c.second) << c.text;
    }
    EXPECT_EQ(device_->normalMessages.empty(), std::string(c.text) != "A/B/C") << c.text;
  }
  // A null output buffer yields 0 even for a text that would split well.
  EXPECT_EQ(SplitEntry(page_, "A/B", '/', nullptr, second), 0);
  EXPECT_EQ(CountChar('/', "A/B/C"), 2);
  EXPECT_EQ(CountChar('/', ""), 0);
}

// An identifier is the airport, two runway digits and an optional L, C or R. "EDDF37" has the
// right shape but no runway is numbered above 36, and it is refused without a message, unlike the
// malformed entries.
TEST_F(ParserTest, RunwayIdentifier) {
  char out[25];
  struct RwyCase {
    const char* entry;
    bool ok;
    const char* message;
  } cases[] = {{"EDDF25L", true, ""},        {"EDDF07", true, ""},          {"EDDF25C", true, ""},
               {"EDDF25R", true, ""},        {"EDDF25X", false, "BAD FORMAT"}, {"A1", false, "BAD FORMAT"},
               {"EDDF37", false, ""},        {"ED.F25", false, "BAD FORMAT"}};
  for (const RwyCase& c : cases) {
    device_->normalMessages.clear();
    std::strcpy(page_->scratchpad, c.entry);
    EXPECT_EQ(ParseRunwayId(page_, out), c.ok) << c.entry;
    if (c.ok) {
      EXPECT_STREQ(out, c.entry);
    }
    EXPECT_EQ(std::string(device_->normalMessages.empty() ? "" : device_->normalMessages.front().text),
              c.message)
        << c.entry;
  }
}

// Covers two forms: place-bearing/place-bearing, and place/bearing/distance. A bearing of 360 is
// stored as 0, as with a course, and 361 is out of range.
TEST_F(ParserTest, PlaceBearingForms) {
  char ident1[25], ident2[25];
  int brg1 = 0, brg2 = 0;
  std::strcpy(page_->scratchpad, "FFM-090/TAU-360");
  ASSERT_TRUE(ParsePbPb(page_, ident1, &brg1, ident2, &brg2));
  EXPECT_STREQ(ident1, "FFM");
  EXPECT_EQ(brg1, 90);
  EXPECT_STREQ(ident2, "TAU");
  EXPECT_EQ(brg2, 0);
  std::strcpy(page_->scratchpad, "FFM-090/TAU-361");
  EXPECT_FALSE(ParsePbPb(page_, ident1, &brg1, ident2, &brg2));
  EXPECT_STREQ(device_->normalMessages.front().text, "OUT OF RANGE");

  double dist = 0;
  std::strcpy(page_->scratchpad, "FFM/090/12.5");
  ASSERT_TRUE(ParsePbd(page_, ident1, &brg1, &dist));
  EXPECT_STREQ(ident1, "FFM");
  EXPECT_EQ(brg1, 90);
  EXPECT_DOUBLE_EQ(dist, 12.5);
  // Success leaves only the place in the scratchpad, so a caller that still needs the whole entry
  // must copy it before the call.
  EXPECT_STREQ(page_->scratchpad, "FFM") << "left cut at the first slash";
  // The distance is what fails here, after both slashes have been found, so the refusal has to
  // restore the text that the user typed.
  std::strcpy(page_->scratchpad, "FFM/090/120.5");
  EXPECT_FALSE(ParsePbd(page_, ident1, &brg1, &dist));
  EXPECT_STREQ(page_->scratchpad, "FFM/090/120.5") << "both slashes put back";
  std::strcpy(page_->scratchpad, "FFM/090");
  // Earlier refusals in this test have left messages behind; without clearing, front() would
  // return one of those.
  device_->normalMessages.clear();
  EXPECT_FALSE(ParsePbd(page_, ident1, &brg1, &dist));
  EXPECT_STREQ(device_->normalMessages.front().text, "BAD FORMAT");
}

// The slash is removed from the scratchpad as well as from the output. Seven characters are enough
// for a name, the six of "EDDFEG" are not.
TEST_F(ParserTest, CompanyRouteNameDropsALeadingSlash) {
  char out[25];
  std::strcpy(page_->scratchpad, "/EDDFEGL");
  ASSERT_TRUE(CheckCoRteName(page_, out));
  EXPECT_STREQ(out, "EDDFEGL");
  EXPECT_STREQ(page_->scratchpad, "EDDFEGL");
  std::strcpy(page_->scratchpad, "EDDFEG");
  EXPECT_FALSE(CheckCoRteName(page_, out));
  EXPECT_STREQ(device_->normalMessages.front().text, "BAD FORMAT");
  std::strcpy(page_->scratchpad, "EDDF EGLL");
  EXPECT_TRUE(CheckCoRteName(page_, out)) << "a space is allowed in a route name";
}

// Both entries show a message in the big table. While suppression is on they are still refused,
// but nothing is queued, so the return value is the only sign of failure.
TEST_F(ParserTest, MessagesAreDroppedWhileSuppressed) {
  device_->messageSuppression = 1;
  Run({"course", kCourse, "1234", false, 0, ""});
  Run({"latitude", kLat, "9000.1N", false, 0, ""});
}

TEST_F(ParserTest, MachIsReadInTheCLocale) {
  // setlocale returns the name of the locale just set, or null when it is not installed. The
  // pointer therefore tells whether the switch took place; without it the case below simply runs
  // in the unchanged locale. German writes a decimal comma, so a locale-dependent conversion would
  // stop at the point in ".78".
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  Run({"mach", kMach, ".78", true, 0.78, ""});
  // The locale belongs to the whole process, so it is put back to "C", the one a program starts
  // in, before other tests run.
  if (previous) std::setlocale(LC_NUMERIC, "C");
}

// Without a link these parsers lack the unit or scale they depend on. The entries are well formed,
// so the refusal comes from the absent link, and it shows no message.
TEST_F(ParserTest, ParsersThatNeedTheHubFailQuietlyWithoutIt) {
  device_ = MakeDevice({1});
  page_ = device_->Page(1);
  Run({"block fuel", kBlock, "5.0", false, 0, ""});
  Run({"zfw", kZfw, "60.0", false, 0, ""});
  Run({"cost index", kCostIndex, "50", false, 0, ""});
}

}  // namespace
