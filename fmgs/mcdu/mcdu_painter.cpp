/*
 * Paints the MCDU screen into a gauge surface and skips the rasterising when nothing has changed.
 * PaintMcduScreen takes the device's screen copy, finds the instance's remembered frame and either
 * copies its stored pixels back or calls PaintFrame and remembers the new result. PaintFrame
 * blackens the screen area and then draws the text colour by colour. The buffer, rasterizer and
 * screen copy are shared by all instances, so calls must not overlap.
 */
#include "fmgs/mcdu/mcdu_painter.h"

#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cstring>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/equipment/electric_device.h"
#include "fmgs/mcdu/text_engine.h"

// Each AGG object refers to the one before it, so the chain depends on the member order buffer,
// gamma, pixels, base, renderer. The palette is indexed by McduColour and must keep that enum's
// order.
cMCDUPainter::cMCDUPainter()
    : gamma(3.0),
      pixels(buffer, gamma),
      base(pixels),
      renderer(base),
      palette{agg::rgba8(255, 191, 0),   agg::rgba8(0, 0, 0),       agg::rgba8(0, 247, 235),
              agg::rgba8(169, 169, 169), agg::rgba8(22, 207, 2),    agg::rgba8(139, 0, 139),
              agg::rgba8(253, 14, 53),   agg::rgba8(255, 255, 255), agg::rgba8(255, 216, 0)},
      screen() {}

namespace {

void PaintFrame(GaugeInstance* instance, cMCDUPainter* painter, bool powered, double a, double b, double c,
                double d);

// Takes two bytes per pixel and leaves out the padding at the end of each row, whose content is no
// part of the picture.
void CopyRows(std::vector<uint8_t>* to, const GaugeInstance& g) {
  const size_t row = static_cast<size_t>(g.width) * 2;
  to->resize(row * g.height);
  for (int y = 0; y < g.height; ++y)
    std::memcpy(to->data() + y * row, g.pixels + static_cast<size_t>(y) * g.rowPitch, row);
}

bool SameRows(const std::vector<uint8_t>& rows, const GaugeInstance& g) {
  const size_t row = static_cast<size_t>(g.width) * 2;
  // The size test comes first because a surface of another size would make the comparison read
  // past the stored rows.
  if (rows.size() != row * g.height) return false;
  for (int y = 0; y < g.height; ++y)
    if (std::memcmp(rows.data() + y * row, g.pixels + static_cast<size_t>(y) * g.rowPitch, row) != 0) return false;
  return true;
}

}  // namespace

void PaintMcduScreen(GaugeInstance* instance, cMCDUPainter* painter, cMCDU_Device* device, double a, double b,
                     double c, double d) {
  // The pitch test also turns away a negative pitch, so the row copies below run forward from
  // pixels.
  if (!instance || !painter || !device || !instance->pixels || instance->width <= 0 ||
      instance->height <= 0 || instance->rowPitch < instance->width * 2)
    return;
  const bool powered = IsDcEssAvail();
  // Without power the old copy stays in place; it is neither compared nor painted then.
  if (powered) device->CopyScreen(&painter->screen);
  auto frame = std::find_if(painter->frames.begin(), painter->frames.end(),
                            [&](const McduPaintedFrame& f) { return f.instance == instance; });
  if (frame == painter->frames.end()) {
    // Instances come and go with the panel: the frames of the few last ones are kept.
    if (painter->frames.size() >= 4) painter->frames.erase(painter->frames.begin());
    // Erasing and adding invalidate the iterator, so it is taken again from the end. New entries
    // go to the back, which makes the front one the longest held.
    painter->frames.emplace_back();
    frame = painter->frames.end() - 1;
    frame->instance = instance;
  }
  const double geometry[4] = {a, b, c, d};
  const size_t row = static_cast<size_t>(instance->width) * 2;
  // The pixels below count too: the area outside the screen is left as it was and glyph edges
  // blend, so the stored result holds only over the same background. The screens are compared byte
  // by byte; a difference in unused bytes merely costs a repaint.
  if (!frame->after.empty() && frame->width == instance->width && frame->height == instance->height &&
      std::memcmp(frame->geometry, geometry, sizeof geometry) == 0 && frame->powered == powered &&
      (!powered || std::memcmp(&frame->screen, &painter->screen, sizeof painter->screen) == 0) &&
      SameRows(frame->before, *instance)) {
    for (int y = 0; y < instance->height; ++y)
      std::memcpy(instance->pixels + static_cast<size_t>(y) * instance->rowPitch, frame->after.data() + y * row,
                  row);
    return;
  }
  // An empty after marks the entry as unusable until the new frame is complete. The background
  // must be saved before PaintFrame, which paints over it in place.
  frame->after.clear();
  CopyRows(&frame->before, *instance);
  PaintFrame(instance, painter, powered, a, b, c, d);
  frame->width = instance->width;
  frame->height = instance->height;
  std::memcpy(frame->geometry, geometry, sizeof geometry);
  frame->powered = powered;
  if (powered) frame->screen = painter->screen;
  CopyRows(&frame->after, *instance);
}

namespace {

void PaintFrame(GaugeInstance* instance, cMCDUPainter* painter, bool powered, double a, double b, double c,
                double d) {
  const double w = instance->width;
  const double h = instance->height;
  painter->buffer.attach(instance->pixels, static_cast<unsigned>(instance->width),
                         static_cast<unsigned>(instance->height), instance->rowPitch);
  // The base took its clip box when the buffer had no memory attached, so it must be set again for
  // each surface.
  painter->base.reset_clipping(true);
  painter->base.clip_box(0, 0, instance->width - 1, instance->height - 1);

  // Scaling has to come first, or the offset would be scaled as well. With w = 512, a = 0.1 and c
  // = 0.8 the right edge lies at 409.6 + 51.2 = 460.8.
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

  if (!powered) return;

  const McduScreenCopy& screen = painter->screen;
  const double scale = screen.brightness / 100.0;
  const double columnWidth = c * w / kMcduColumns;
  // The renderer has one solid colour at a time, so all texts of a colour are gathered into one
  // rasterizer pass.
  for (int k = 0; k < kMcduColourCount; ++k) {
    painter->rasterizer.reset();
    bool added = false;
    for (const McduTextItem& item : screen.items) {
      // The first row outside the screen ends the list; items after it may be left over from an
      // earlier drawing.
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
      // TextEngine advances by 0.8 of the width plus the spacing, which adds up to one column.
      // With a column of 10 and G = 20 the box is 10, the width 12.5 and the spacing 0; with G =
      // 10 they are 8, 10 and 2.
      text.SetGlyphWidth(box / 0.8);
      text.SetSpacing(columnWidth - box);
      text.SetPen(item.column * columnWidth + (columnWidth - box) / 2.0 + a * w,
                  (kMcduRowBaseline[item.row] + 0.05) * d * h + b * h);
      painter->rasterizer.add_path(text);
      added = true;
    }
    if (!added) continue;
    const agg::rgba8& p = painter->palette[k];
    // At brightness 75 amber (255, 191, 0) becomes (191, 143, 0); alpha is not scaled.
    painter->renderer.color(agg::rgba8(static_cast<unsigned>(p.r * scale), static_cast<unsigned>(p.g * scale),
                                       static_cast<unsigned>(p.b * scale), p.a));
    agg::render_scanlines(painter->rasterizer, painter->scanline, painter->renderer);
  }
}

}  // namespace
