#pragma once
// An upper-display gauge object on a canvas of its own that records what it hands to the text and line
// primitives, in a module session with the L:var records made.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../module_fixture.h"
#include "monitordeck/ecam/d2d_gauge.h"
#include "monitordeck/ecam/engine_model.h"
#include "monitordeck/ecam/perf_tables.h"
#include "platform/os/paths.h"

namespace monitordeck::testing {

struct Drawn {
  std::string text;
  draw::Color color;
  draw::RectF rect;
  int kind = -1, line = 0;  // warning lines: title flag and line number; memo lines: line number
  float a5 = 0, a6 = 0;
  bool boxed = false;
};

class Recorder : public D2DGauge {
 public:
  void DrawLabelText(const draw::TextFormat* f, const draw::Color& c, draw::RectF r, std::string t,
                     int m) override {
    texts.push_back({PrepareLabelText(t, m), c, r});
    D2DGauge::DrawLabelText(f, c, r, t, m);
  }
  void DrawNumberText(const draw::TextFormat* f, const draw::Color& c, draw::RectF r, std::string t, int m,
                      double v) override {
    texts.push_back({PrepareNumberText(t, m, v), c, r});
    D2DGauge::DrawNumberText(f, c, r, t, m, v);
  }
  void DrawWarningLine(const draw::Color& c, uint8_t kind, int line, std::string t, float a5, float a6,
                       bool boxed) override {
    warnings.push_back({t, c, {}, kind, line, a5, a6, boxed});
    D2DGauge::DrawWarningLine(c, kind, line, t, a5, a6, boxed);
  }
  void DrawMemoLine(const draw::Color& c, int line, std::string t) override {
    memos.push_back({t, c, {}, -1, line});
    D2DGauge::DrawMemoLine(c, line, t);
  }
  void Clear() { texts.clear(), warnings.clear(), memos.clear(); }
  // The recorded text that equals t (the NUL fill of mode 3 cut off), or null.
  const Drawn* Text(const std::string& t) const {
    for (const Drawn& d : texts)
      if (std::string(d.text.c_str()) == t) return &d;
    return nullptr;
  }
  std::vector<Drawn> texts, warnings, memos;
};

inline bool Same(const draw::Color& a, const draw::Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

class UpperSession : public ModuleSession {
 protected:
  UpperSession() : ModuleSession(false) {}
  void SetUp() override {
    ModuleSession::SetUp();
    RegisterNamedVars();
    os::SetSimulatorFolder(TEST_DATA_DIR);
    FreePerfTables();
    // The module draws these once at start; fixed here so that pictures repeat.
    ComputedValues& cv = *state().computedValues;
    cv.StartupRandom1 = 7.5, cv.StartupRandom2 = 0.3, cv.StartupRandom3 = 0.45, cv.StartupRandom4 = 0.5;
    L("DC_ESS_Avail", 1);
    L("TS_MPL_ECAMU_Power", 20);
    Data(AD_AMBIENT_TEMPERATURE, 15);
    Data(AD_TOTAL_AIR_TEMPERATURE, 15);
    Data(AD_TOTAL_WEIGHT, 150000);
    Data(AD_SEA_LEVEL_PRESSURE, 29.92);
    Data(AD_AMBIENT_PRESSURE, 29.92);
    Data(AD_SIM_ON_GROUND, 1);
    NewGauge();
  }
  void TearDown() override {
    g.reset();
    FreePerfTables();
    os::SetSimulatorFolder("");
    ModuleSession::TearDown();
  }
  void NewGauge(int w = 340, int h = 340) {
    g = std::make_unique<Recorder>();
    g->mode = 1;
    g->renderTarget = std::make_unique<draw::Canvas>(w, h);
    g->CreateBrushes();
  }
  // An L:var by its name, written as another gauge of the aircraft writes it (cache and simulator).
  static void L(const char* name, double v) {
    for (int i = 0; i < kNamedVarCount; ++i)
      if (std::string(Var(static_cast<NamedVarIndex>(i)).name) == name)
        return SetNamedVar(v, static_cast<NamedVarIndex>(i));
    ADD_FAILURE() << "no L:var " << name;
  }
  static double L(const char* name) {
    for (int i = 0; i < kNamedVarCount; ++i)
      if (std::string(Var(static_cast<NamedVarIndex>(i)).name) == name)
        return GetNamedVar(static_cast<NamedVarIndex>(i));
    ADD_FAILURE() << "no L:var " << name;
    return 0;
  }
  void Data(int i, double v) { state().aircraftData->Set(i, v); }
  // One upper frame as the render thread draws it; the recorder holds what it drew.
  draw::RgbaImage Frame() {
    g->Clear();
    g->UpperFrame();
    g->ReleaseTextFormats();
    return g->renderTarget->Snapshot();
  }
  std::unique_ptr<Recorder> g;
};

}  // namespace monitordeck::testing
