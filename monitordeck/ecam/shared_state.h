#pragma once
// The module-wide state of the ECAM: the L:var cache (one NamedVar record per L:var the module knows), the
// simulator values of data definition 0 (AircraftData), the values the module computes itself
// (ComputedValues), the header cells the display operations keep between frames, the list of records the
// worker refreshes, and the thread flags.
//
// Values shared between threads are whole 64-bit atomics: one thread writes each, the others read without a
// lock. Only the polled list is guarded, by the module's one critical section.
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "monitordeck/ecam/aircraft_data_definition.h"
#include "monitordeck/ecam/named_var_list.h"
#include "platform/os/sync.h"

namespace monitordeck {

struct NamedVar {
  static constexpr int32_t kUnresolved = std::numeric_limits<int32_t>::min();  // no simulator id is this

  std::atomic<int32_t> id{kUnresolved};
  std::atomic<double> value{0.0};
  std::atomic<double> previous{0.0};  // the value before the last change; catches up after 20 unchanged polls
  std::atomic<int32_t> stableCount{0};
  std::atomic<bool> polled{false};
  const char* name = "";
};

// Header cells (each written by one operation, read by others) and the references to the records.
struct VarBlock {
  std::atomic<double> MemoRefLatitude{0.0};   // radians
  std::atomic<double> MemoRefLongitude{0.0};  // radians
  std::atomic<double> MemoLegResult[3] = {};  // last GeodesicInverse result
  std::atomic<bool> MemoRefValid{false};     // false until the first position was taken
  std::atomic<int32_t> MemoCounter{0};
  std::atomic<double> WarningWindowEnd{0.0};
  std::atomic<std::atomic<double>*> PagedWarning{
      nullptr};  // the cached value of the paged fire warning's gate
  std::atomic<double> ActiveThrustLimit{0.0};
  std::atomic<double> LimitCLB{0.0};
  std::atomic<double> LimitMCT{0.0};
  std::atomic<double> LimitFLX{0.0};
  std::atomic<double> LimitTOGA{0.0};
  // The maximum reverse limit in the engine's rating parameter: N1 64 % (CFM), the EPR at that N1 (IAE).
  std::atomic<double> LimitREV{64.0};
  std::atomic<double> DoorOpenTime{0.0};      // simulator absolute time, seconds
  std::atomic<double> StatusOffTime{0.0};     // simulator absolute time, seconds
  std::atomic<double> TrackHeadingDiff{0.0};  // degrees
  NamedVar* records[kNamedVarCount] = {};
};

// The 75 simulator values of data definition 0, as the last data frame brought them.
struct AircraftData {
  std::atomic<double> values[kAircraftDataCount] = {};
  double operator[](int i) const { return values[i].load(std::memory_order_relaxed); }
  void Set(int i, double v) { values[i].store(v, std::memory_order_relaxed); }
};

struct ComputedValues {
  std::atomic<double> ElevatorAxis{0.0};
  std::atomic<double> AileronAxis{0.0};
  std::atomic<int32_t> BrakeAxisActive{0};
  std::atomic<uint8_t> GroundFdeEnabled{0};
  std::atomic<double> LastZuluMinutes{0.0};
  std::atomic<double> LastZuluHours{0.0};
  std::atomic<double> FuelUsedEng1{0.0};  // kilograms
  std::atomic<double> FuelUsedEng2{0.0};
  std::atomic<double> ModelVelocityZ{0.0};      // feet per second
  std::atomic<double> ThrustAcceleration{0.0};  // written by the engine model
  std::atomic<double> StartupRandom1{0.0};      // uniform in 0..15
  std::atomic<double> StartupRandom2{0.0};      // uniform in 0..0.6
  std::atomic<double> StartupRandom3{0.0};      // uniform in 0..0.9
  std::atomic<double> StartupRandom4{0.0};      // uniform in 0..1
  std::atomic<double> BrakeLeft{0.0};           // 0..100
  std::atomic<double> BrakeRight{0.0};
  std::atomic<double> FuelCenter{0.0};  // gallons: the fuel model's copies, written back as one record
  std::atomic<double> FuelLeftMain{0.0};
  std::atomic<double> FuelRightMain{0.0};
};

class D2DGauge;

struct SharedState {
  std::unique_ptr<VarBlock> varBlock;
  std::unique_ptr<AircraftData> aircraftData;
  std::unique_ptr<ComputedValues> computedValues;
  std::vector<NamedVar*> PolledList;  // guarded by criticalSection
  std::atomic<uint8_t> StopRequested{0};
  std::atomic<uint8_t> DrawingStarted{0};
  std::atomic<uint8_t> RegistrationDone{0};
  std::unique_ptr<os::Thread> WorkerHandle;  // null until the worker runs

  // The module's one critical section: it guards PolledList only.
  os::CriticalSection criticalSection;
  // The records themselves: made by the first registration and kept for the life of the process.
  std::unique_ptr<NamedVar[]> recordStore;
  // The gauge object whose render thread keeps the warning and memo state; see D2DGauge::UpdatesUpperState.
  std::atomic<D2DGauge*> upperStateOwner{nullptr};
};

// Created on the first call (by module init, before any other thread exists).
SharedState& GetSharedState();

// The record of an L:var by its index; valid once RegistrationDone is set.
NamedVar& Var(NamedVarIndex index);

// Cached read: resolves the id at the first use and puts the record in the polled list. Never calls the
// simulator for the value.
double GetNamedVar(NamedVar& record);
inline double GetNamedVar(NamedVarIndex index) { return GetNamedVar(Var(index)); }
// Write: the cache at once, and the simulator by id.
void SetNamedVar(double value, NamedVar& record);
inline void SetNamedVar(double value, NamedVarIndex index) { SetNamedVar(value, Var(index)); }
void AddToPolledList(NamedVar& record);
// Makes (or, in a later session of the same process, resets) the records, stores them in the var block and
// sets RegistrationDone. Does not contact the simulator.
void RegisterNamedVars();
// One refresh of every polled record from the simulator (the worker, every 50 ms).
void PollNamedVars();
// The worker's end: every record leaves the polled list.
void ClearPolledList();

// The module's last result code of the simulator interfaces, kept and otherwise unused.
extern std::atomic<int32_t> g_lastResult;

}  // namespace monitordeck
