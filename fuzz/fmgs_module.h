#pragma once
// The flight-management module installed as the simulator installs it, on the sample navigation data, with
// its update thread running on the virtual clock: what the key, pipe and company-route fuzz programs drive.
#include <cstdint>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/frame/module_frame.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/clock.h"
#include "platform/os/named_pipe.h"
#include "tests/fmgs/core/fmgs_fixture.h"
#include "tests/fmgs/navdata/navdata_fixture.h"

namespace fuzz {

class FmgsModule {
 public:
  FmgsModule() : panel_(ImportTable) {
    os::SetPipeFolder((folders_.docs() / "pipes").string());
    panel_.store().SetTokenSource(604, [] { return os::ClockSeconds(); });
    panel_.store().SetLVar("DC_ESS_Avail", 1);
    Linkage.module_init();
    main_.Install();
  }
  ~FmgsModule() {
    main_.Kill();
    Linkage.module_deinit();
  }
  // A fresh instance for the next input, so that an input found replays on its own.
  void Reinstall() {
    main_.Kill();
    main_.Install();
  }
  cFMGS_Root* root() const { return g_fmgsRoot.load(); }
  // Gauge frames with the update thread's passes between them.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      main_.Frame();
      os::Sleep(50);
    }
  }
  navdata_test::NavDataFolders& folders() { return folders_; }

 private:
  os::VirtualClockScope clock_;
  navdata_test::NavDataFolders folders_;
  gauge::testing::TestPanel panel_;
  fmgs_test::GaugeUnderTest main_{"1"};
};

}  // namespace fuzz
