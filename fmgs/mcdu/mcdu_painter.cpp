#include "fmgs/mcdu/mcdu_painter.h"

#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include <algorithm>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/equipment/electric_device.h"
#include "fmgs/mcdu/text_engine.h"

cMCDUPainter::cMCDUPainter()
    : gamma(3.0),
      pixels(buffer, gamma),
      base(pixels),
      renderer(base),
      palette{agg::rgba8(255, 191, 0),   agg::rgba8(0, 0, 0),       agg::rgba8(0, 247, 235),
              agg::rgba8(169, 169, 169), agg::rgba8(22, 207, 2),    agg::rgba8(139, 0, 139),
              agg::rgba8(253, 14, 53),   agg::rgba8(255, 255, 255), agg::rgba8(255, 216, 0)},
      screen() {}

void PaintMcduScreen(GaugeInstance* instance, cMCDUPainter* painter, cMCDU_Device* device, double a, double b,
                     double c, double d) {
  if (!instance || !painter || !device || !instance->pixels || instance->width <= 0 ||
      instance->height <= 0 || instance->rowPitch < instance->width * 2)
    return;
  const double w = instance->width;
  const double h = instance->height;
  painter->buffer.attach(instance->pixels, static_cast<unsigned>(instance->width),
                         static_cast<unsigned>(instance->height), instance->rowPitch);
  painter->base.reset_clipping(true);
  painter->base.clip_box(0, 0, instance->width - 1, instance->height - 1);

  agg::trans_affine screenTransform = agg::trans_affine_scaling(c * w, d * h);
  screenTransform *= agg::trans_affine_translation(a * w, b * h);
  agg::path_storage square;
  square.move_to(0, 0);
  square.line_to(1, 0);
  square.line_to(1, 1);
  square.line_to(0, 1);
  square.close_polygon();
  agg::conv_transform<agg::path_storage> screenArea(square, screenTransform);
  painter->rasterizer.reset();
  painter->rasterizer.add_path(screenArea);
  painter->renderer.color(painter->palette[kMcduBlack]);
  agg::render_scanlines(painter->rasterizer, painter->scanline, painter->renderer);

  if (!IsDcEssAvail()) return;

  device->CopyScreen(&painter->screen);
  const McduScreenCopy& screen = painter->screen;
  const double scale = screen.brightness / 100.0;
  const double columnWidth = c * w / kMcduColumns;
  for (int k = 0; k < kMcduColourCount; ++k) {
    painter->rasterizer.reset();
    bool added = false;
    for (const McduTextItem& item : screen.items) {
      if (item.row < 0 || item.row >= kMcduRows) break;
      if (item.colour != k || item.text[0] == '\0') continue;
      const double g = (item.small ? kSmallGlyphSize : kLargeGlyphSize) * d * h;
      TextEngine text;
      text.SetText(item.text);
      text.SetGlyphSize(g);
      // A character advances by exactly one column, so that 24 of them fit the screen. The glyph box is 0.8 G
      // wide, more than a column on the 2-D layout: there the glyph is narrowed to the column (its height
      // stays G), and a narrower box is centred in its column.
      const double box = std::min(0.8 * g, columnWidth);
      text.SetGlyphWidth(box / 0.8);
      text.SetSpacing(columnWidth - box);
      text.SetPen(item.column * columnWidth + (columnWidth - box) / 2.0 + a * w,
                  (kMcduRowBaseline[item.row] + 0.05) * d * h + b * h);
      painter->rasterizer.add_path(text);
      added = true;
    }
    if (!added) continue;
    const agg::rgba8& p = painter->palette[k];
    painter->renderer.color(agg::rgba8(static_cast<unsigned>(p.r * scale), static_cast<unsigned>(p.g * scale),
                                       static_cast<unsigned>(p.b * scale), p.a));
    agg::render_scanlines(painter->rasterizer, painter->scanline, painter->renderer);
  }
}
