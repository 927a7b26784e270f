/*
 * Feeds fixed values to the free functions that turn coded weather text, layer records and knob
 * positions into numbers, and compares the results with worked ones. No display or weather system
 * is built, so each test stands alone. Layer records are written to fixed-width text and parsed
 * back, while the METAR tests mix complete groups with truncated ones. The dither counters keep
 * their state between calls, so their test resets them first.
 */
#include "mapdeck/wxterrain/weather_text.h"

#include <gtest/gtest.h>

namespace wxterrain {
namespace {

TEST(WeatherText, PrecipTopPointSawtooth) {
  const struct {
    double a, b, top;
  } kCases[] = {{0, 1000, 550},     {1000, 3000, 2300},    {3000, 3500, 3260},
                {5000, 9000, 7400}, {10000, 30000, 22200}, {1500, 1500, 1500}};
  for (const auto& c : kCases) EXPECT_DOUBLE_EQ(precipTopPoint(c.a, c.b), c.top) << c.a << ".." << c.b;
}

TEST(WeatherText, LetterValues) {
  EXPECT_EQ(precipIntensityFromLetters('H', 'R'), 179);
  // The rate sets a level and the type scales it, with the fraction dropped: 128 x 0.4 = 51.2
  // gives 51.
  EXPECT_EQ(precipIntensityFromLetters('M', 'S'), 51);
  EXPECT_EQ(precipIntensityFromLetters('H', 'H'), 143);
  EXPECT_EQ(precipIntensityFromLetters('V', 'F'), 15);
  EXPECT_EQ(precipIntensityFromLetters('D', 'R'), 230);
  // An unlisted type, or rate N with a valid type, gives zero.
  EXPECT_EQ(precipIntensityFromLetters('M', 'X'), 0);
  EXPECT_EQ(precipIntensityFromLetters('N', 'R'), 0);
  EXPECT_EQ(turbulenceFromLetter('Q'), 157);
  EXPECT_EQ(turbulenceFromLetter('S'), 230);
}

TEST(WeatherText, TiltKnob) {
  // The middle slope is 10/73 degree per step, so knob 60 gives -5 + 36 x 10/73 = -0.0685. Knob 61
  // would give +0.0685 on that line, but must read exactly zero.
  EXPECT_EQ(wxTiltFromKnob(61), 0.0);
  EXPECT_NEAR(wxTiltFromKnob(60), -0.0685, 1e-4);
  EXPECT_NEAR(wxTiltFromKnob(62), 0.2055, 1e-4);
  EXPECT_DOUBLE_EQ(wxTiltFromKnob(0), -15);
  EXPECT_NEAR(wxTiltFromKnob(24), -5, 1e-12);
  EXPECT_NEAR(wxTiltFromKnob(98), 5.137, 1e-3);
  EXPECT_NEAR(wxTiltFromKnob(122), 15, 1e-12);
}

TEST(WeatherText, LayerTextRoundTripAndPartialLayers) {
  PrecipLayerRecord in[3] = {{1250, 5000, 179, 77, 0}, {8000, 9000, 51, 0, 0}, {20000, 30000, 255, 230, 0}};
  const std::string text = formatLayerText(in, 3);
  EXPECT_EQ(text.substr(0, 19), "01250,05000,179,077");
  // Three layers of 19 characters and two commas.
  EXPECT_EQ(text.size(), 59u);
  PrecipLayerRecord out[5];
  ASSERT_EQ(parseLayerText(text, out, 5), 3);
  EXPECT_EQ(out[2].precipHighFt, 30000);
  EXPECT_EQ(out[2].intensity, 255);
  // One missing character drops the whole last layer.
  EXPECT_EQ(parseLayerText(text.substr(0, 58), out, 5), 2);
  EXPECT_EQ(formatLayerText(in, 0), "00000,00000,000,000");
  // The text written for no layers still parses as one layer, all zeros.
  EXPECT_EQ(parseLayerText("00000,00000,000,000", out, 5), 1);
  // A top above 99,999 ft (a base of FL999 with 30,000 ft of depth) keeps the places of the layers after it.
  const PrecipLayerRecord high[2] = {{99900, 129900, 255, 0, 0}, {-12000, 2000, 51, 0, 0}};
  const std::string clipped = formatLayerText(high, 2);
  EXPECT_EQ(clipped, "99900,99999,255,000,-9999,02000,051,000");
  ASSERT_EQ(parseLayerText(clipped, out, 5), 2);
  EXPECT_EQ(out[1].precipHighFt, 2000);
  EXPECT_EQ(out[1].intensity, 51);
}

TEST(WeatherText, HostileGroupsAreSkippedNotRead) {
  const struct {
    const char* metar;
    size_t groups;
    int skipped;
  } kCases[] = {
      {"", 0, 0},
      {"&CU030", 0, 0},                                // at position 0: never found
      {"XX030&CU", 0, 1},                              // truncated right after the group
      {"METAR BKN030&CU0400LMR025 ", 1, 0},            // complete
      {"ab&CU0400LMR025 OVC120&ST0200NNN000 ", 1, 1},  // first group has no base digits
      {"BKN030&CU0400LMR0", 0, 1},                     // cut inside the precipitation base
  };
  for (const auto& c : kCases) {
    // Starts at -1 so that a count left unwritten fails, even for empty text.
    int skipped = -1;
    const auto g = findCloudGroups(c.metar, &skipped);
    EXPECT_EQ(g.size(), c.groups) << c.metar;
    EXPECT_EQ(skipped, c.skipped) << c.metar;
  }
  const auto g = findCloudGroups("METAR BKN030&CU0400LMR025 ", nullptr);
  EXPECT_EQ(g[0].baseFt, 3000);
  EXPECT_EQ(g[0].turbulence, 'L');
  EXPECT_EQ(g[0].rate, 'M');
  EXPECT_EQ(g[0].type, 'R');
  EXPECT_EQ(g[0].precipBaseFt, 2500);
}

TEST(WeatherText, NonCloudEdges) {
  const auto e = findNonCloudEdges("METAR X &B-1500&D3000 &B1000&D");
  ASSERT_EQ(e.size(), 1u);
  // Metres in, feet out: -1500 + 3000 = 1500 m, or 4,921 ft. The second group has no depth digits
  // and adds no edge.
  EXPECT_EQ(e[0], 4921);
  // Nine digits of depth: an edge beyond any altitude marks nothing and converts nothing out of range.
  EXPECT_TRUE(findNonCloudEdges("x&B1 &D9999999999").empty());
  EXPECT_EQ(findNonCloudEdges("x&B-999999999 &D9").size(), 0u);
}

TEST(WeatherText, DitherCountersAndDensities) {
  resetDitherCounters();
  int ones = 0;
  // Equal arguments give different bits, as each call moves one place along the 30-character
  // pattern.
  for (int i = 0; i < 30; ++i) ones += ditherPattern(0, 0);
  EXPECT_EQ(ones, 8);                  // "010001000100010001000100010001"
  EXPECT_EQ(ditherPattern(-3, 1), 1);  // a negative row reads row 0
  EXPECT_EQ(ditherPattern(5, 3), 0);
}

}  // namespace
}  // namespace wxterrain
