#include "monitordeck/frame/module_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "../module_fixture.h"
#include "monitordeck/ecam/d2d_gauge.h"
#include "platform/draw/png_image.h"
#include "platform/os/clock.h"

namespace monitordeck {
namespace {

// A gauge life driven as the simulator drives it, on the platform's virtual clock.
class GaugeLife : public testing::ModuleSession {
 protected:
  struct Instance {
    gauge::ElementHeader element{
        gauge::ELEMENT_TYPE_STATIC_IMAGE, kEcamBitmapResource, 0, 0, kEcamImageFlags, {}};
    gauge::ElementHeader* list[2] = {&element, nullptr};
    gauge::GaugeHeader header{};
    std::vector<uint8_t> pixels;
    draw::RgbaImage picture;  // the last picture taken
    int pictures = 0;
  };
  void SetUp() override {
    ModuleSession::SetUp();
    clock_ = std::make_unique<os::VirtualClockScope>();
  }
  void TearDown() override {
    ModuleSession::TearDown();
    clock_.reset();
  }
  void Install(Instance& g, gauge::GaugeHeader* declared, int size = 340) {
    g.header = *declared;
    g.header.elements_list = g.list;
    g.pixels.assign(static_cast<size_t>(size) * size * 4, 0);
    g.element.surface = {size, size, size * 4, gauge::PixelFormat::Argb32, g.pixels.data(), g.pixels.data()};
    g.element.image_flags = kEcamImageFlags | gauge::IMAGE_ON_SCREEN;
    Call(g, gauge::PANEL_SERVICE_CONNECT_TO_WINDOW);
    Call(g, gauge::PANEL_SERVICE_PRE_INITIALIZE);
  }
  void Call(Instance& g, int32_t service) { g.header.gauge_callback(&g.header, service, 0); }
  // Simulator frames for the given platform milliseconds: pre-draw, then take a published picture.
  void Run(std::vector<Instance*> gauges, int ms) {
    for (int t = 0; t < ms; t += 20) {
      for (Instance* g : gauges) {
        Call(*g, gauge::PANEL_SERVICE_PRE_DRAW);
        std::atomic_ref<uint32_t> flags(g->element.image_flags);
        if (!(flags.load(std::memory_order_acquire) & gauge::IMAGE_ON_SCREEN)) {
          g->picture = draw::SurfaceToRgba(g->element.surface);
          ++g->pictures;
          flags.fetch_or(gauge::IMAGE_ON_SCREEN, std::memory_order_release);
        }
      }
      os::Sleep(20);
    }
  }
  static const draw::RgbaImage& Picture(const Instance& g) { return g.picture; }
  static bool AllBlack(const draw::RgbaImage& img) {
    for (size_t i = 0; i < img.pixels.size(); i += 4)
      if (img.pixels[i] || img.pixels[i + 1] || img.pixels[i + 2]) return false;
    return true;
  }
  gauge::GaugeHeader* Declared(int i) { return Linkage.gauge_table[i]; }
  std::unique_ptr<os::VirtualClockScope> clock_;
};

TEST_F(GaugeLife, EntryDataOfTheModule) {
  EXPECT_EQ(Linkage.module_id, 0x13);
  EXPECT_EQ(Linkage.module_version, 0x900u);
  ASSERT_NE(Declared(0), nullptr);
  EXPECT_STREQ(Declared(0)->gauge_name, "TS_ECAMU");
  EXPECT_STREQ(Declared(1)->gauge_name, "TS_ECAML");
  EXPECT_EQ(Declared(2), nullptr);
  EXPECT_EQ(Declared(0)->elements_list[0]->image_flags, 0x2024u);
  EXPECT_EQ(Declared(0)->elements_list[0]->resource_id, 4096);
  EXPECT_EQ(Declared(1)->size_x_mm, 340);
}

TEST_F(GaugeLife, PoweredFramesShowTheOverlayUnpoweredOnlyBlack) {
  store().SetLVar("DC_ESS_Avail", 1);
  store().SetLVar("TS_MPL_ECAMU_Power", 20);
  store().SetLVar("TS_MPL_ECAML_Power", 20);
  Instance upper, lower;
  Install(upper, Declared(0));
  Install(lower, Declared(1));
  Run({&upper, &lower}, 600);
  ASSERT_GT(upper.pictures, 3);
  ASSERT_GT(lower.pictures, 3);
  EXPECT_TRUE(state().WorkerHandle);
  // Brightness 20: a 16 % blue-grey veil over black.
  const draw::RgbaImage lit = Picture(upper);
  EXPECT_NEAR(lit.pixels[0], 0.2838 * 255 * 0.16, 1.5);
  EXPECT_NEAR(lit.pixels[2], 0.4005 * 255 * 0.16, 1.5);
  EXPECT_FALSE(AllBlack(Picture(lower)));

  store().SetLVar("DC_ESS_Avail", 0);
  Run({&upper, &lower}, 300);
  EXPECT_TRUE(AllBlack(Picture(upper)));
  EXPECT_TRUE(AllBlack(Picture(lower)));

  // The simulator may disconnect before the kill: the object stops its thread first.
  Call(upper, gauge::PANEL_SERVICE_DISCONNECT);
  Call(upper, gauge::PANEL_SERVICE_PRE_KILL);
  Call(lower, gauge::PANEL_SERVICE_PRE_KILL);
  Call(lower, gauge::PANEL_SERVICE_DISCONNECT);
  EXPECT_EQ(upper.header.user_data, 0u);
  EXPECT_EQ(lower.header.user_data, 0u);
}

TEST_F(GaugeLife, RenderTargetWaitsForTheRecordsAndADeviceContext) {
  Instance upper;
  Install(upper, Declared(0));
  upper.element.surface.pixels = nullptr;  // no device context yet
  Run({&upper}, 200);
  auto* object = reinterpret_cast<D2DGauge*>(upper.header.user_data);
  EXPECT_TRUE(state().RegistrationDone);
  EXPECT_FALSE(object->renderThread);
  upper.element.surface.pixels = upper.pixels.data();
  Run({&upper}, 200);
  EXPECT_TRUE(object->renderThread);
  EXPECT_GT(upper.pictures, 0);
  Call(upper, gauge::PANEL_SERVICE_PRE_KILL);
  Run({&upper}, 20);  // takes a picture the thread published before it stopped
  const int pictures = upper.pictures;
  Run({&upper}, 200);  // no new thread after the kill
  EXPECT_EQ(upper.pictures, pictures);
  Call(upper, gauge::PANEL_SERVICE_DISCONNECT);
}

// Counts who draws the warning area and who may change its state; takes a CLR press as the warning
// display does.
class Probe : public D2DGauge {
 public:
  void DrawWarnings() override {
    ++calls;
    if (!UpdatesUpperState()) return;
    ++owner_calls;
    if (GetNamedVar(LV_TS_ECAM_CLR_Act) == 1) {
      SetNamedVar(0, LV_TS_ECAM_CLR_Act);
      ++presses_taken;
    }
  }
  static std::atomic<int> presses_taken;
  std::atomic<int> calls{0}, owner_calls{0};
};
std::atomic<int> Probe::presses_taken{0};

TEST_F(GaugeLife, WithTheUpperDisplayOffBothThreadsDrawItButOneKeepsItsState) {
  store().SetLVar("DC_ESS_Avail", 1);
  store().SetLVar("TS_MPL_ECAMU_Power", 0);
  store().SetLVar("TS_MPL_ECAML_Power", 20);
  Instance upper, lower;
  Install(upper, Declared(0));
  Install(lower, Declared(1));
  // The objects the callbacks made give way to probes of the same mode.
  for (auto [instance, mode] : {std::pair{&upper, 1}, std::pair{&lower, 2}}) {
    delete reinterpret_cast<D2DGauge*>(instance->header.user_data);
    auto* p = new Probe();
    p->mode = mode;
    p->element = &instance->element;
    instance->header.user_data = reinterpret_cast<uintptr_t>(p);
  }
  Probe::presses_taken = 0;
  Run({&upper, &lower}, 400);
  auto* up = reinterpret_cast<Probe*>(upper.header.user_data);
  auto* low = reinterpret_cast<Probe*>(lower.header.user_data);
  EXPECT_GT(low->calls, 2);  // the lower display shows the upper display's content
  EXPECT_EQ(low->owner_calls, 0);
  EXPECT_EQ(up->owner_calls.load(), up->calls.load());
  // The lower display's content is the upper one's under the lower display's own brightness.
  EXPECT_NEAR(Picture(lower).pixels[2], 0.4005 * 255 * 0.16, 1.5);
  EXPECT_EQ(Picture(upper).pixels[2], 1);

  for (int press = 0; press < 3; ++press) {
    store().SetLVar("TS_ECAM_CLR_Act", 1);
    Run({&upper, &lower}, 200);
  }
  EXPECT_EQ(Probe::presses_taken, 3);  // each press taken once
  Call(upper, gauge::PANEL_SERVICE_PRE_KILL);
  Call(lower, gauge::PANEL_SERVICE_PRE_KILL);
  Call(upper, gauge::PANEL_SERVICE_DISCONNECT);
  Call(lower, gauge::PANEL_SERVICE_DISCONNECT);
  EXPECT_EQ(GetSharedState().upperStateOwner.load(), nullptr);
}

// The real displays on their render threads, the upper one switched off: both draw the warning area, one
// CLR press pages ENG 1 FIRE once, the next clears it.
TEST_F(GaugeLife, OneClrPressPagesTheFireOnceWithBothDisplaysDrawingIt) {
  store().SetLVar("DC_ESS_Avail", 1);
  store().SetLVar("TS_MPL_ECAMU_Power", 0);
  store().SetLVar("TS_MPL_ECAML_Power", 20);
  store().SetLVar("ECAM_CALL_104", 1);
  Instance upper, lower;
  Install(upper, Declared(0));
  Install(lower, Declared(1));
  Run({&upper, &lower}, 400);
  store().SetLVar("TS_ECAM_CLR_Act", 1);
  Run({&upper, &lower}, 300);
  EXPECT_EQ(state().varBlock->WarningWindowEnd, 13);
  EXPECT_EQ(store().GetLVar("ECAM_CALL_104"), 1);
  EXPECT_EQ(store().GetLVar("TS_ECAM_CLR_Act"), 0);
  store().SetLVar("TS_ECAM_CLR_Act", 1);
  Run({&upper, &lower}, 300);
  EXPECT_EQ(store().GetLVar("ECAM_CALL_104"), -1);
  EXPECT_EQ(state().varBlock->WarningWindowEnd, 7);
  EXPECT_FALSE(AllBlack(Picture(lower)));
  for (Instance* g : {&upper, &lower}) {
    Call(*g, gauge::PANEL_SERVICE_PRE_KILL);
    Call(*g, gauge::PANEL_SERVICE_DISCONNECT);
  }
}

TEST_F(GaugeLife, IaeLayoutLatchesUntilTheObjectIsRecreated) {
  RegisterNamedVars();
  D2DGauge g;
  g.mode = 1;
  g.renderTarget = std::make_unique<draw::Canvas>(340, 170);  // a flat target: s = 0.5
  store().SetLVar("DC_ESS_Avail", 1);
  GetNamedVar(LV_DC_ESS_Avail);
  GetNamedVar(LV_TS_TypeIdent);
  PollNamedVars();
  g.UpperFrame();
  EXPECT_FLOAT_EQ(g.RowY1, 48 * 0.5f);
  EXPECT_EQ(g.RowY2, 0);  // not set by the CFM layout
  EXPECT_NEAR(g.FontSizeA, 12 * std::sqrt(340.0 * 340 + 170 * 170) / 480.8, 1e-4);
  store().SetLVar("TS_TypeIdent", 21);
  PollNamedVars();
  g.UpperFrame();
  EXPECT_EQ(g.iaeLayout, 1);
  EXPECT_FLOAT_EQ(g.RowY1, 158 * 0.5f);
  EXPECT_FLOAT_EQ(g.RowY2, 38 * 0.5f);
  store().SetLVar("TS_TypeIdent", 22);
  PollNamedVars();
  g.UpperFrame();
  EXPECT_EQ(g.iaeLayout, 1);
  EXPECT_FLOAT_EQ(g.DialY1, 158 * 0.5f);
  g.LowerFrame();
  EXPECT_FLOAT_EQ(g.LowerPos6, 202 * 0.5f);
  EXPECT_NEAR(g.FontSizeC, 10.5 * std::sqrt(340.0 * 340 + 170 * 170) / 480.8, 1e-4);
}

}  // namespace
}  // namespace monitordeck
