// Many threads drawing text through the drawing layer at once, as the display modules do in one process:
// canvases made and dropped, text in several faces and sizes under several transforms, inside and outside
// layers. A fault in how the layer guards the font library's shared caches shows as an abort inside it.
// Usage: font_stress [--threads N] [--seconds S]
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/canvas.h"

namespace {

std::atomic<bool> g_stop{false};
std::atomic<long> g_frames{0};

void Work(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* families[] = {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", "No Such Family"};
  const float sizes[] = {9, 11, 12.5f, 14, 17, 22};
  const float angles[] = {0, 15, 30, 45, 90, 180};
  const char* texts[] = {"FL150", "N1 88.5 %", "ENG 2 FIRE", "-PACK 2 ...OFF", "TAT +15 °C", "1e-\n2.0"};
  std::vector<draw::TextFormat> formats;
  for (const char* f : families)
    for (float s : sizes) formats.emplace_back(f, s, pick(2) ? 700 : 400);
  const draw::Color green{0, 1, 0, 1};
  draw::PathGeometry mask;
  mask.BeginFigure({10, 10});
  mask.AddLine({150, 10});
  mask.AddLine({150, 120});
  mask.AddLine({10, 120});
  mask.EndFigure(draw::FigureEnd::Closed);
  while (!g_stop.load(std::memory_order_relaxed)) {
    draw::Canvas canvas(120 + pick(3) * 110, 120 + pick(3) * 110);
    for (int frame = 0, frames = 1 + pick(4); frame < frames; ++frame) {
      canvas.BeginDraw();
      canvas.Clear({0, 0, 0, 1});
      for (int k = 0; k < 12; ++k) {
        const float a = angles[pick(6)] * static_cast<float>(M_PI) / 180;
        canvas.SetTransform({std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 100, 100});
        const draw::TextFormat& format = formats[pick(static_cast<int>(formats.size()))];
        if (pick(3) == 0) {
          draw::LayerParameters layer;
          layer.geometric_mask = &mask;
          layer.opacity = pick(2) ? 1.0f : 0.6f;
          canvas.PushLayer(layer);
          canvas.DrawText(texts[pick(6)], format, {0, 0, 200, 60}, green);
          canvas.PopLayer();
        } else {
          canvas.DrawText(texts[pick(6)], format, {0, 0, 200, 60}, green);
        }
        if (pick(4) == 0) canvas.MeasureText(texts[pick(6)], format, {0, 0, 300, 100});
        canvas.DrawLine({0, 0}, {50, 50}, green, 2);
      }
      canvas.EndDraw();
      g_frames.fetch_add(1, std::memory_order_relaxed);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 16;
  double seconds = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--threads") == 0)
      threads = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--seconds") == 0)
      seconds = std::atof(argv[i + 1]);
  }
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(Work, 1234u + t);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  g_stop = true;
  for (std::thread& t : pool) t.join();
  std::printf("%d threads, %.0f s: %ld frames, no abort\n", threads, seconds, g_frames.load());
  return 0;
}
