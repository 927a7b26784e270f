#pragma once
// cMCDUPainter: paints the MCDU screen in software into a gauge instance's 16-bit RGB555 surface with
// Anti-Grain Geometry, once per simulator frame (POST_DRAW, gauge thread). One painter serves every instance.
#include <agg_color_rgba.h>
#include <agg_gamma_lut.h>
#include <agg_pixfmt_rgb_packed.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>

#include <cstdint>
#include <vector>

#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_text_item.h"
#include "fmgs/mcdu/screen_geometry.h"

struct GaugeInstance;


// One instance's last painted frame: what it was painted over and from, and the pixels it gave.
struct McduPaintedFrame {
  const GaugeInstance* instance = nullptr;
  int width = 0, height = 0;
  double geometry[4] = {};
  bool powered = false;
  McduScreenCopy screen{};
  std::vector<uint8_t> before, after;  // the surface's rows, without their padding
};

class cMCDUPainter {
 public:
  using GammaLut = agg::gamma_lut<agg::int8u, agg::int8u, 8, 8>;
  using PixelFormat = agg::pixfmt_rgb555_gamma<GammaLut>;
  using RendererBase = agg::renderer_base<PixelFormat>;
  using Renderer = agg::renderer_scanline_aa_solid<RendererBase>;

  cMCDUPainter();
  cMCDUPainter(const cMCDUPainter&) = delete;
  cMCDUPainter& operator=(const cMCDUPainter&) = delete;

  agg::rendering_buffer buffer;
  GammaLut gamma;
  PixelFormat pixels;
  RendererBase base;
  Renderer renderer;
  agg::rasterizer_scanline_aa<> rasterizer;
  agg::scanline_p8 scanline;
  agg::rgba8 palette[kMcduColourCount];
  McduScreenCopy screen;  // the device's screen as this frame paints it
  // The same screen painted over the same pixels gives the same pixels: the simulator draws twenty frames a
  // second and more, the screen changes far less often, and rasterising it was most of a flight's time.
  std::vector<McduPaintedFrame> frames;
};

// Paints one frame of the device's current page into the instance's surface. The MCDU screen is the unit
// square scaled by (c W, d H) and moved by (a W, b H); an unpowered MCDU ("DC_ESS_Avail" not exactly 1.0) is
// a black screen.
void PaintMcduScreen(GaugeInstance* instance, cMCDUPainter* painter, cMCDU_Device* device, double a, double b,
                     double c, double d);
