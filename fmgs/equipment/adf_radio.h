#pragma once
// CAdfRadio: an ADF receiver. The active frequency is the simulator's (aircraft variable 613, index = radio
// number); the module keeps only a standby value. Inside the module an ADF frequency is kHz x 10000
// (whole kHz x 10000 + fraction x 100); the simulator gives Hz, converted once by AdfHzToInternal.
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/abstract_radio.h"

// Hz (the simulator's and the station data's unit) to the module's ADF scale, and back.
int AdfHzToInternal(double hz);
double AdfInternalToKhz(int internal);

class CAdfRadio : public cElectricDeviceAC, public CAbstractRadio {
 public:
  explicit CAdfRadio(int radioNumber);
  void GetWholeRange(int* min, int* max) override;
  void GetFractionRange(int* min, int* max) override;
  void SetFrequency(bool active, int whole, int fraction, int tuneMode) override;
  void GetFrequency(bool active, int* whole, int* fraction) override;
  void Swap() override { SwapActiveStandby(); }
  int GetFractionStep() override { return 5; }
  const char* GetIdent() override { return ident; }
  void SetIdent(const char* text) override { StoreIdent(ident, text); }
  // Back to automatic tuning; no frequency changes.
  void ReturnToAuto();

  cSimVarRef activeVar;  // 613
  cSimVarRef var617;
  cSimVarRef var616;
  char ident[16] = {};
  int32_t standby = 0;  // kHz x 10000
  uint8_t flag = 1;     // cleared by SetFrequency
};
