#pragma once
// The update thread: all simulation logic of the module runs on it, one pass about every 50 ms.
#include <atomic>
#include <cstdint>

struct cFMGS_Root;

// The module's clock of simulated time: the last two samples of gauge token 604 (elapsed simulated seconds).
class cFrameTimer {
 public:
  static constexpr int32_t kElapsedSimTimeToken = 604;

  void Update();
  // The interval between the last two samples; 0 while there is at most one.
  double Elapsed() const;

  double now = 0.0;
  double previous = -1.0;  // -1: no sample taken yet
};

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
