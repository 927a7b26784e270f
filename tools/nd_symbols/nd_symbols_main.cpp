// nd_symbols: draws the ND's symbol pictures, masks and map-not-available picture into the panel folders of
// the aircraft variants under a simulator folder:
//   nd_symbols OUT_SIMULATOR_FOLDER
// writes SimObjects/Airplanes/<variant>/Panel_Fallback/ND/* (PNG with alpha, and one 24-bit BMP).
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Draw = std::function<void(cairo_t*)>;

// Takes 0xAARRGGBB and scales each byte to 0..1. The alpha sits in the top byte, so a colour
// written without it would draw nothing. 0xFFE43DE4 gives alpha 1.0 and red 228/255, about 0.894.
void Rgba(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

// A new ARGB32 surface starts fully transparent, so whatever draw leaves untouched stays
// see-through in the file. The folder in path must already exist. The context belongs to this
// function; draw only borrows it.
bool Png(const std::string& path, int w, int h, const Draw& draw) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  draw(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

// A 24-bit bottom-up BMP of a cairo picture, written field by field.
bool Bmp(const std::string& path, int w, int h, const Draw& draw) {
  // RGB24 still stores four bytes per pixel with the top one unused, so the copy below steps by 4
  // in the source and by 3 in the file.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  draw(cr);
  cairo_destroy(cr);
  // Cairo requires a flush before the pixels are read directly, otherwise pending drawing could be
  // missing from them.
  cairo_surface_flush(s);
  const uint8_t* px = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // BMP rows are padded to a multiple of four bytes: a width of 170 needs 510 bytes and gets 512.
  // The padding stays zero because the buffer is zero-filled.
  const int row = (w * 3 + 3) & ~3;
  const uint32_t size = 54 + static_cast<uint32_t>(row) * h;
  std::vector<uint8_t> out(size, 0);
  // Header fields are stored low byte first by shifting, so the host's byte order and struct
  // padding do not matter.
  auto u16 = [&](size_t at, uint16_t v) { out[at] = v & 0xFF, out[at + 1] = v >> 8; };
  auto u32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 0xFF;
  };
  out[0] = 'B', out[1] = 'M';
  // Pixels start at 54, after the 14-byte file header and the 40-byte info header. A positive
  // height marks the rows as bottom-up, and the fields not set here, compression among them, stay
  // 0.
  u32(2, size), u32(10, 54), u32(14, 40), u32(18, w), u32(22, h), u16(26, 1), u16(28, 24), u32(34, row * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // File row 0 is the picture's bottom row, hence h - 1 - y. The pixel is read as a whole
      // integer, so its low byte is blue, the byte BMP wants first.
      const uint32_t p = *reinterpret_cast<const uint32_t*>(px + (h - 1 - y) * stride + x * 4);
      uint8_t* o = &out[54 + y * row + x * 3];
      o[0] = p & 0xFF, o[1] = (p >> 8) & 0xFF, o[2] = (p >> 16) & 0xFF;
    }
  cairo_surface_destroy(s);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose comes first in the condition so that the file is closed even after a short write, and
  // an error while flushing the last data still counts as a failure.
  return std::fclose(f) == 0 && ok;
}

// 12 x 12 symbols centred on (6, 6), in the ND's magenta (E43DE4) or the tuned-navaid cyan (00E3E3).
Draw Ndb(uint32_t c) {
  // The colour is captured by value because the returned function runs long after this call has
  // ended.
  return [c](cairo_t* cr) {
    Rgba(cr, c);
    cairo_arc(cr, 6, 6, 1.6, 0, 2 * M_PI);
    cairo_fill(cr);
    // Each dot is filled on its own, which also empties the path; otherwise cairo_arc would join
    // it to the previous dot with a line. The ring reaches 4.3 + 0.8 = 5.1 from the centre, inside
    // the 12-pixel picture.
    for (int i = 0; i < 8; ++i) {
      cairo_arc(cr, 6 + 4.3 * std::cos(i * M_PI / 4), 6 + 4.3 * std::sin(i * M_PI / 4), 0.8, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  };
}
// The two flags add their parts independently: vor the hexagon with its centre dot, dme the square
// around it. With both set the hexagon's radius of 3.6 fits within the square.
Draw Vor(uint32_t c, bool dme, bool vor) {
  return [=](cairo_t* cr) {
    Rgba(cr, c);
    cairo_set_line_width(cr, 1.2);
    if (vor) {
      for (int i = 0; i < 6; ++i) {
        const double a = M_PI / 3 * i;
        // On an empty path the first cairo_line_to acts as a move, so the hexagon needs no
        // separate starting point.
        cairo_line_to(cr, 6 + 3.6 * std::cos(a), 6 + 3.6 * std::sin(a));
      }
      cairo_close_path(cr);
      cairo_stroke(cr);
      cairo_arc(cr, 6, 6, 0.9, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    if (dme) {
      cairo_rectangle(cr, 1.1, 1.1, 9.8, 9.8);
      cairo_stroke(cr);
    }
  };
}
Draw Waypoint(uint32_t c) {
  return [c](cairo_t* cr) {
    Rgba(cr, c);
    cairo_set_line_width(cr, 1.3);
    cairo_move_to(cr, 6, 1), cairo_line_to(cr, 11, 6), cairo_line_to(cr, 6, 11), cairo_line_to(cr, 1, 6);
    cairo_close_path(cr);
    cairo_stroke(cr);
  };
}
// Shape 3 is a square, 2 a circle and any other value a diamond. Only shape 0 is outlined, so 0
// and 1 share the diamond and differ in filling.
Draw Traffic(uint32_t c, int shape) {
  return [=](cairo_t* cr) {
    Rgba(cr, c);
    cairo_set_line_width(cr, 1.3);
    if (shape == 3) {
      cairo_rectangle(cr, 1.5, 1.5, 9, 9);
    } else if (shape == 2) {
      cairo_arc(cr, 6, 6, 4.6, 0, 2 * M_PI);
    } else {
      cairo_move_to(cr, 6, 1), cairo_line_to(cr, 11, 6), cairo_line_to(cr, 6, 11), cairo_line_to(cr, 1, 6);
      cairo_close_path(cr);
    }
    if (shape == 0)
      cairo_stroke(cr);
    else
      cairo_fill(cr);
  };
}

// The masks: opaque black outside the map area, transparent inside it.
Draw RoseMask() {
  return [](cairo_t* cr) {
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // With the even-odd rule an area enclosed by both the rectangle and the circle counts as
    // outside, which leaves the hole. The default winding rule could fill it as well.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, 340, 340);
    cairo_arc(cr, 170, 170, 116, 0, 2 * M_PI);
    cairo_fill(cr);
  };
}
Draw ArcMask() {
  return [](cairo_t* cr) {
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, 340, 340);
    // The arc peaks at y = 268 - 213 = 55 and starts and ends beyond the side edges, at about x =
    // -40 and 380. The lines that follow bring the outline back to the edges at the same height,
    // about y = 234.7, and down to 323, so the strip below stays opaque.
    cairo_arc(cr, 170, 268, 213, M_PI * 1.05, M_PI * 1.95);
    cairo_line_to(cr, 340, 268 - 213 * std::sin(M_PI * 0.05));
    cairo_line_to(cr, 340, 323);
    cairo_line_to(cr, 0, 323);
    cairo_line_to(cr, 0, 268 - 213 * std::sin(M_PI * 0.05));
    cairo_close_path(cr);
    cairo_fill(cr);
  };
}
Draw MapNotAvailable() {
  return [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    // Coordinates from here on are in 340-unit space although the surface is 170 wide. The scale
    // must precede the text measurement so that extents and position share the same units.
    cairo_scale(cr, 0.5, 0.5);
    cairo_set_source_rgb(cr, 0xE4 / 255.0, 0, 0);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 20);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "MAP NOT AVAIL", &e);
    // Subtracting the bearing centres the visible ink rather than the pen position: a width of 160
    // with a bearing of 2 starts the pen at 88, and the ink spans 90 to 250.
    cairo_move_to(cr, 170 - e.width / 2 - e.x_bearing, 160);
    cairo_show_text(cr, "MAP NOT AVAIL");
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nd_symbols OUT_SIMULATOR_FOLDER\n");
    return 2;
  }
  const uint32_t magenta = 0xFFE43DE4, cyan = 0xFF00E3E3;
  const struct {
    const char* name;
    Draw draw;
  } symbols[] = {
      {"NDB_symbol_magenta.png", Ndb(magenta)},
      {"VOR_symbol_VOR_magenta.png", Vor(magenta, false, true)},
      {"VOR_symbol_VOR-DME_magenta.png", Vor(magenta, true, true)},
      {"VOR_symbol_DME-or-TACAN_magenta.png", Vor(magenta, true, false)},
      {"WPT_symbol_magenta.png", Waypoint(magenta)},
      {"NDB_symbol_blue.png", Ndb(cyan)},
      {"VOR_symbol_VOR_blue.png", Vor(cyan, false, true)},
      {"VOR_symbol_VOR-DME_blue.png", Vor(cyan, true, true)},
      {"VOR_symbol_DME-or-TACAN_blue.png", Vor(cyan, true, false)},
      {"TCAS-No_Threat.png", Traffic(0xFFC8C8C8, 0)},
      {"TCAS-Prox.png", Traffic(0xFFC8C8C8, 1)},
      {"TCAS-TA.png", Traffic(0xFFFFC800, 2)},
      {"TCAS-RA.png", Traffic(0xFFE40000, 3)},
  };
  int failed = 0;
  // Every variant gets the same pictures, redrawn for each folder. A picture that cannot be
  // written is counted and the rest still go ahead; the exit code is 1 if any failed.
  for (const char* variant :
       {"Kestrane Tessaro A318_A319 Base", "Kestrane Tessaro A320_A321 Base", "Kestrane Orbelline Base"}) {
    const std::filesystem::path dir =
        std::filesystem::path(argv[1]) / "SimObjects" / "Airplanes" / variant / "Panel_Fallback" / "ND";
    std::filesystem::create_directories(dir);
    for (const auto& s : symbols) failed += !Png((dir / s.name).string(), 12, 12, s.draw);
    failed += !Png((dir / "Map_Shield_Rose_newDisp.png").string(), 340, 340, RoseMask());
    failed += !Png((dir / "Map_Shield_2_newDisp.png").string(), 340, 340, ArcMask());
    // Drawn stretched to 340 x 340: half the size keeps the file small.
    failed += !Bmp((dir / "ND_RENDER_MAPNOTAVAILABLE.bmp").string(), 170, 170, MapNotAvailable());
  }
  if (failed) std::fprintf(stderr, "nd_symbols: %d picture(s) not written\n", failed);
  return failed ? 1 : 0;
}
