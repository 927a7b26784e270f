#pragma once
// The update thread: all simulation logic of the module runs on it, one pass about every 50 ms.
#include <atomic>
#include <cstdint>

#include "fmgs/core/frame_timer.h"

struct cFMGS_Root;

// Stop flags of the update thread and the pipe threads: 0 run, 1 stop.
extern std::atomic<uint8_t> g_updateThreadStop;
extern std::atomic<uint8_t> g_pipeThreadStop;

// Passes so far, modulo 10; a pass whose new value is 0 is a tenth pass.
extern std::atomic<uint32_t> g_passCounter;

// What one pass did.
enum class PassResult {
  Sampled,        // took a timer sample only (first samples, or simulated time stood still)
  RanBlock,       // ran the simulation block
  Paused,         // "Pause_code" set: the block was skipped
  StopRequested,  // the stop flag was set during the pass
  NoFrameTimer,   // the frame timer is missing: the thread ends without a word
};

struct PassReport {
  PassResult result;
  bool ranSaveLoadTriggers;
};

// One pass of the update thread (everything but the sleep and the missing-device test).
PassReport RunUpdatePass(cFMGS_Root* root);

// The thread procedure.
void UpdateTh(cFMGS_Root* root);
