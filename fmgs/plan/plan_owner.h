#pragma once
// cPlanOwner: the few services a flight plan and its performance record take from the hub that owns them.
// The hub implements it; plans built without an owner (tests, scratch copies) do without.
class cFlightPlan;
class cNavDatabase;
struct cPerfDefaults;

// What the inertial/air-data unit in use gives the hub.
struct cAdiruSample {
  double lat = -201.0;  // degrees
  double lon = -201.0;
  double airspeedKt = 0.0;  // 0 below 30 kt
  double altitudeFt = 0.0;
};

class cPlanOwner {
 public:
  // Flight phase of the prediction context (0 without one).
  virtual int FlightPhase() const = 0;
  // The inertial/air-data unit in use; false when there is none.
  virtual bool AdiruSample(cAdiruSample* out) const = 0;
  // Aircraft position, degrees.
  virtual double GetPosLat() const = 0;
  virtual double GetPosLon() const = 0;
  virtual cNavDatabase& NavDb() = 0;
  virtual const cPerfDefaults& PerfDefaults() const = 0;
  // The plan being shown and edited; null before the hub built its plans.
  virtual const cFlightPlan* PlanInUse() const = 0;

 protected:
  ~cPlanOwner() = default;
};
