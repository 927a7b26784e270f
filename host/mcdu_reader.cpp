#include "host/mcdu_reader.h"

#include <agg_gamma_lut.h>
#include <agg_pixfmt_rgb_packed.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "fmgs/frame/module_frame.h"
#include "fmgs/mcdu/screen_geometry.h"
#include "fmgs/mcdu/stroke_font.h"
#include "fmgs/mcdu/text_engine.h"

namespace host {

namespace {

constexpr int kLitLevel = 40;  // a channel above it, at the text's full colour: a lit pixel

struct Cell {
  int x0, y0, width, height;
};

using GammaLut = agg::gamma_lut<agg::int8u, agg::int8u, 8, 8>;
using Pixels = agg::pixfmt_rgb555_gamma<GammaLut>;

// The glyph of CODE at SIZE pixels in the cell's column, drawn in white as the painter draws (16-bit pixels,
// its gamma of 3), as the brightness (0-255) of each pixel of the cell's box.
std::vector<int> DrawGlyph(const Cell& cell, int code, double size, double columnWidth, double penX,
                           double baseline) {
  static const GammaLut gamma(3.0);
  std::vector<uint8_t> surface(static_cast<size_t>(cell.width) * cell.height * 2, 0);
  agg::rendering_buffer buffer(surface.data(), cell.width, cell.height, cell.width * 2);
  Pixels pixels(buffer, gamma);
  agg::renderer_base<Pixels> base(pixels);
  agg::renderer_scanline_aa_solid<agg::renderer_base<Pixels>> renderer(base);
  agg::rasterizer_scanline_aa<> rasterizer;
  agg::scanline_p8 scanline;
  const char text[2] = {static_cast<char>(code), '\0'};
  TextEngine glyph;
  glyph.SetText(text);
  glyph.SetGlyphSize(size);
  const double box = std::min(0.8 * size, columnWidth);
  glyph.SetGlyphWidth(box / 0.8);
  glyph.SetSpacing(columnWidth - box);
  glyph.SetPen(penX + (columnWidth - box) / 2.0 - cell.x0, baseline - cell.y0);
  rasterizer.add_path(glyph);
  renderer.color(agg::rgba8(255, 255, 255));
  agg::render_scanlines(rasterizer, scanline, renderer);
  std::vector<int> level(static_cast<size_t>(cell.width) * cell.height);
  for (size_t i = 0; i < level.size(); ++i) {
    const unsigned v = surface[2 * i] | (surface[2 * i + 1] << 8);
    level[i] = static_cast<int>(((v >> 10) & 0x1F) * 255 / 31);  // the red channel: all three are alike
  }
  return level;
}

}  // namespace

std::string ReadMcduText(const draw::RgbaImage& picture, int row, int column, int count) {
  std::string text;
  if (row < 0 || row >= kMcduRows || column < 0 || count <= 0 || picture.width <= 0 || picture.height <= 0)
    return text;
  const double w = picture.width, h = picture.height;
  const McduLayout& layout = kMainLayout;
  const double columnWidth = layout.xScale * w / kMcduColumns;
  const double baseline = (kMcduRowBaseline[row] + 0.05) * layout.yScale * h + layout.yOffset * h;
  const double large = kLargeGlyphSize * layout.yScale * h;
  for (int k = column; k < std::min(column + count, kMcduColumns); ++k) {
    const double penX = k * columnWidth + layout.xOffset * w;
    Cell cell{static_cast<int>(std::floor(penX)), static_cast<int>(std::floor(baseline - 1.2 * large)), 0, 0};
    cell.width = static_cast<int>(std::ceil(penX + columnWidth)) - cell.x0;
    cell.height = static_cast<int>(std::ceil(baseline + 0.3 * large)) - cell.y0;
    std::vector<int> level(static_cast<size_t>(cell.width) * cell.height, 0);
    int colour = 1;  // the brightest channel of the cell: its text's colour where fully covered
    for (int y = 0; y < cell.height; ++y)
      for (int x = 0; x < cell.width; ++x) {
        const int px = cell.x0 + x, py = cell.y0 + y;
        if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
        const uint8_t* p = &picture.pixels[(static_cast<size_t>(py) * picture.width + px) * 4];
        level[static_cast<size_t>(y) * cell.width + x] = std::max({p[0], p[1], p[2]});
        colour = std::max({colour, int{p[0]}, int{p[1]}, int{p[2]}});
      }
    // The glyph, of either size, whose lit pixels differ from the cell's in the fewest; a blank for a dark
    // cell.
    int best = INT_MAX;
    char read = ' ';
    for (double size : {large, kSmallGlyphSize * layout.yScale * h})
      for (int code = ' '; code < kGlyphCount; ++code) {
        const std::vector<int> glyph = DrawGlyph(cell, code, size, columnWidth, penX, baseline);
        int differing = 0;
        for (size_t i = 0; i < level.size(); ++i)
          differing += (glyph[i] * colour / 255 > kLitLevel) != (level[i] > kLitLevel);
        if (differing < best) {
          best = differing;
          read = static_cast<char>(code);
        }
      }
    text += read;
  }
  return text;
}

}  // namespace host
