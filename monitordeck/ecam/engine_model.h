#pragma once
// The engine model: thrust limits and the limit in force, flight idle, EPR/N2/EGT (IAE engines), fuel flow
// and the thrust correction for the ground model, once per worker cycle from the engine performance tables.
namespace monitordeck {

// One pass; worker thread only.
void UpdateEngineModel();
// Back to the module-start state (the fuel-flow and EGT lags at 0).
void ResetEngineModel();

// The model's pieces that the displays and tests share.
int TemperatureIndex(double altitudeFt, double ambientC);
// The fuel-flow polynomial (pounds per hour) of N1 n, Mach m and pressure ratio r.
double FuelFlowPolynomial(double n, double m, double r);

}  // namespace monitordeck
