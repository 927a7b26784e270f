// What the peer sends: the first byte says how the rest arrives (a datagram, records on the stream, or
// flight records), then the records are applied to a link session with a table of every group; a frame
// follows, so that what was applied is also sent on and smoothed.
#include <cstdint>
#include <memory>

#include "crewlink/apply.h"
#include "crewlink/link_state.h"
#include "crewlink/module_frame.h"
#include "fuzz/fuzz_folders.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/clock.h"
#include "platform/sim/world.h"

namespace {

struct Session {
  Session() {
    world.Bind();
    fuzz::Folders::Write(folders.tessaro() / "LVars.cfg", kTable, sizeof kTable - 1);
    crewlink::linkModuleInit();
    world.Dispatch();
    Service(gauge::PANEL_SERVICE_PRE_INITIALIZE);
    Frame();
  }
  ~Session() {
    Service(gauge::PANEL_SERVICE_PRE_KILL);
    crewlink::linkModuleDeinit();
  }
  static void Service(int32_t service) {
    Linkage.gauge_table[0]->gauge_callback(Linkage.gauge_table[0], service, 0);
  }
  void Frame() {
    world.Step(0.02);
    world.Dispatch();
    Service(gauge::PANEL_SERVICE_PRE_UPDATE);
  }

  static constexpr char kTable[] = "first\nsecond;FCTL\nMCDU_X;MBTN\nthird;GEAR\n";
  os::VirtualClockScope clock;  // the wait for the MCDU passes in virtual time
  fuzz::Folders folders{"crewlink"};
  sim::World world;
  gauge::testing::TestPanel panel{ImportTable};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Session session;
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  ++data;
  --size;
  if (mode == 0) {
    crewlink::ApplyDatagram(data, static_cast<int>(size));
  } else if (mode == 1) {
    for (size_t at = 0; at + crewlink::kLinkRecordSize <= size; at += crewlink::kLinkRecordSize)
      crewlink::ApplyRecord(crewlink::DecodeLinkRecord(data + at), false);
  } else {
    for (size_t at = 0; at + crewlink::kFlightRecordSize <= size; at += crewlink::kFlightRecordSize)
      crewlink::ApplyFlightRecord(crewlink::DecodeFlightRecord(data + at));
  }
  session.Frame();
  return 0;
}
