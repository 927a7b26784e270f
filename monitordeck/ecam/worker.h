#pragma once
// The worker thread that keeps the L:var cache fresh and the timers and the sun phase current.
namespace monitordeck {

// Registers the records, then every 50 ms polls the L:vars and runs one cycle.
void WorkerThread();
// One cycle of the worker after the poll (timers, fuel used, engine model, sun phase); separate so that tests
// can run it.
void WorkerCycle();

}  // namespace monitordeck
