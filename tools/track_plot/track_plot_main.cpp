// track_plot: draws the track that simhost's "fly log" wrote as a PNG: the ground track in a north-up
// projection (equal scales at the track's mean latitude), named marks, a scale and a title.
//   track_plot TRACK.csv OUT.png [--title TEXT] [--mark NAME,LAT,LON]...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/draw/png_image.h"
#include "platform/draw/text_format.h"

namespace {

struct Point {
  double lat, lon;
};
struct Mark {
  std::string name;
  Point at;
};

// Accepts a field only if the whole of it is a finite number, so empty text, trailing characters,
// "nan" and "inf" are refused. The output is overwritten even then, so use it only after a true
// result.
bool Number(const std::string& s, double* out) {
  char* end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(*out);
}

// Splits at plain commas, without any quoting. An empty field in the middle is kept, so later
// columns hold their positions; an empty one at the very end is dropped, and an empty line gives
// no fields.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f;
  std::stringstream ss(line);
  for (std::string field; std::getline(ss, field, ',');) f.push_back(field);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: track_plot TRACK.csv OUT.png [--title TEXT] [--mark NAME,LAT,LON]...\n");
    return 2;
  }
  std::string title = argv[1];
  std::vector<Mark> marks;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--title") {
      title = argv[i + 1];
    } else if (option == "--mark") {
      const std::vector<std::string> f = Fields(argv[i + 1]);
      Mark m;
      // The count is tested first, which is what makes reading the second and third fields valid.
      if (f.size() != 3 || !Number(f[1], &m.at.lat) || !Number(f[2], &m.at.lon)) {
        std::fprintf(stderr, "track_plot: a mark is NAME,LAT,LON: %s\n", argv[i + 1]);
        return 2;
      }
      m.name = f[0];
      marks.push_back(m);
    } else {
      std::fprintf(stderr, "track_plot: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  std::ifstream in(argv[1]);
  std::string line;
  if (!in || !std::getline(in, line)) {
    std::fprintf(stderr, "track_plot: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<std::string> header = Fields(line);
  // A name that is not found gives an index equal to the header's size, which the next test takes
  // as missing. Looking columns up by name lets the log hold others in any order.
  const auto lat_col = std::find(header.begin(), header.end(), "lat") - header.begin();
  const auto lon_col = std::find(header.begin(), header.end(), "lon") - header.begin();
  if (lat_col >= static_cast<long>(header.size()) || lon_col >= static_cast<long>(header.size())) {
    std::fprintf(stderr, "track_plot: %s has no lat and lon columns\n", argv[1]);
    return 1;
  }
  std::vector<Point> track;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Fields(line);
    Point p;
    // A short or unreadable line is skipped, and the drawn track then runs straight between its
    // neighbours.
    if (static_cast<long>(f.size()) > std::max(lat_col, lon_col) && Number(f[lat_col], &p.lat) &&
        Number(f[lon_col], &p.lon))
      track.push_back(p);
  }
  if (track.empty()) {
    std::fprintf(stderr, "track_plot: %s holds no track\n", argv[1]);
    return 1;
  }

  // The bounds start inside out so that the first point sets all four; the track is known not to
  // be empty here. Marks widen them too, so a mark far from the track still falls inside the
  // picture.
  double lat0 = 1e9, lat1 = -1e9, lon0 = 1e9, lon1 = -1e9;
  auto extend = [&](const Point& p) {
    lat0 = std::min(lat0, p.lat), lat1 = std::max(lat1, p.lat);
    lon0 = std::min(lon0, p.lon), lon1 = std::max(lon1, p.lon);
  };
  for (const Point& p : track) extend(p);
  for (const Mark& m : marks) extend(m.at);
  // A degree of longitude is shorter than one of latitude by this factor, for example 0.5 at 60
  // degrees north.
  const double k = std::cos((lat0 + lat1) / 2 * 3.14159265358979323846 / 180.0);
  // The larger of height and width sets one scale for both axes. The floor of 1 NM avoids a
  // division by zero for a track that stands still. A track 30 NM tall and narrower than that
  // gives a span of 33 NM and 680 / 33 = 20.6 pixels per NM, so it fills about 618 of the 800
  // pixels.
  const double span_nm = std::max({(lat1 - lat0) * 60.0, (lon1 - lon0) * 60.0 * k, 1.0}) * 1.1;
  const int size = 800, margin = 60;
  const double scale = (size - 2 * margin) / span_nm;  // pixels per NM
  const double mid_lat = (lat0 + lat1) / 2, mid_lon = (lon0 + lon1) / 2;
  // Puts the middle of the bounds at pixel (400, 400). Latitude is subtracted because y grows
  // downwards while north is up.
  auto at = [&](const Point& p) {
    return draw::PointF{static_cast<float>(size / 2 + (p.lon - mid_lon) * 60.0 * k * scale),
                        static_cast<float>(size / 2 - (p.lat - mid_lat) * 60.0 * scale)};
  };

  draw::Canvas canvas(size, size);
  canvas.BeginDraw();
  canvas.Clear(draw::Color::FromArgb(0xFF101820));
  const draw::Color track_colour = draw::Color::FromArgb(0xFF30E030);
  const draw::Color mark_colour = draw::Color::FromArgb(0xFFFF40FF);
  const draw::Color text_colour = draw::Color::FromArgb(0xFFFFFFFF);
  // Starts at the second point, so a track of one point shows just the dot.
  for (size_t i = 1; i < track.size(); ++i)
    canvas.DrawLine(at(track[i - 1]), at(track[i]), track_colour, 2.0f);
  canvas.FillEllipse(at(track.front()), 5.0f, 5.0f, text_colour);
  draw::TextFormat label("DejaVu Sans", 13.0f);
  for (const Mark& m : marks) {
    const draw::PointF c = at(m.at);
    canvas.DrawEllipse(c, 5.0f, 5.0f, mark_colour, 2.0f);
    canvas.DrawText(m.name, label, {c.x + 7.0f, c.y - 18.0f, c.x + 200.0f, c.y + 2.0f}, mark_colour);
  }
  // A scale bar of a round number of NM.
  double bar = 1;
  // The last length that fits in 200 pixels wins, so the list must stay in rising order. At 20.6
  // pixels per NM, 5 NM takes 103 and 10 NM would take 206, so the bar is 5 NM. If not even 1 NM
  // fits, the bar stays at 1.
  for (double b : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0})
    if (b * scale <= size / 4) bar = b;
  const float y = size - 30.0f;
  canvas.DrawLine({40.0f, y}, {static_cast<float>(40 + bar * scale), y}, text_colour, 2.0f);
  canvas.DrawText(std::to_string(static_cast<int>(bar)) + " NM", label, {40.0f, y - 20.0f, 240.0f, y - 2.0f},
                  text_colour);
  draw::TextFormat heading("DejaVu Sans", 18.0f, 700);
  canvas.DrawText(title, heading, {12.0f, 8.0f, static_cast<float>(size - 12), 38.0f}, text_colour);
  canvas.DrawText("north up; track green from the white dot, marks magenta", label,
                  {static_cast<float>(size / 2), y - 20.0f, static_cast<float>(size - 12), y - 2.0f},
                  text_colour);
  canvas.EndDraw();
  std::string error;
  if (!draw::WritePng(argv[2], canvas.Snapshot(), &error)) {
    std::fprintf(stderr, "track_plot: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
