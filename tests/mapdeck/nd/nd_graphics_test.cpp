// The ND's graphics calls that draw many symbols at once draw what the calls one by one draw.
#include "mapdeck/nd/nd_graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace mapdeck {
namespace {

struct Picture {
  Picture()
      : pixels(64 * 64 * 4, 0),
        graphics(gauge::Surface{64, 64, 64 * 4, gauge::PixelFormat::Argb32, pixels.data(), pixels.data()}) {}
  std::vector<uint8_t> pixels;
  NdGraphics graphics;
};

// Diamonds as one fill of their outlines' rings, against DrawPolygon's stroke of each outline: at whole, half
// and odd fractions of a pixel, under a translation and a turn, with pens of 1, 2 and 3 pixels, partly off the
// picture. The two rasterise the same outline a little differently at its edges, never by more than a few
// levels of a channel.
TEST(NdGraphicsBatches, DiamondsAsTheirOutlinesStroked) {
  struct Case {
    float x, y, turn, width;
  };
  const Case kCases[] = {{32, 32, 0, 2},       {32.5f, 32.5f, 0, 2}, {31.37f, 32.81f, 0, 2},
                         {20.2f, 40.9f, 0, 1}, {33.6f, 30.1f, 0, 3}, {3.3f, 31.2f, 30, 2},
                         {-2.5f, 30, 0, 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.x << " " << c.y << " " << c.turn << " " << c.width);
    Picture one, batch;
    const Pen pen(0xFF16CF02, c.width);
    for (Picture* p : {&one, &batch}) {
      p->graphics.BeginFrame();
      p->graphics.Clear(0xFF101020);
      if (c.turn != 0) {
        p->graphics.TranslateTransform(10, 5);
        p->graphics.RotateTransform(c.turn);
      }
    }
    const float x = c.x, y = c.y;
    one.graphics.DrawPolygon(pen, {{x, y - 4}, {x + 4, y}, {x, y + 4}, {x - 4, y}, {x, y - 4}});
    one.graphics.DrawPolygon(
        pen, {{x + 12, y + 6}, {x + 16, y + 10}, {x + 12, y + 14}, {x + 8, y + 10}, {x + 12, y + 6}});
    batch.graphics.DrawDiamonds(pen, {{x, y}, {x + 12, y + 10}}, 4);
    one.graphics.EndFrame();
    batch.graphics.EndFrame();
    int worst = 0, differing = 0;
    for (size_t i = 0; i < one.pixels.size(); ++i) {
      const int d = std::abs(int{one.pixels[i]} - int{batch.pixels[i]});
      worst = std::max(worst, d);
      differing += d > 0;
    }
    EXPECT_LE(worst, 16) << differing << " channel values differ";
  }
}

}  // namespace
}  // namespace mapdeck
