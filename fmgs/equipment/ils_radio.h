#pragma once
// CIlsRadio: the ILS receiver. Its localizer and glide-slope outputs come from the simulator's NAV receiver
// 1 (the receiver-variable block); tuning and the station ident are the module's.
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/abstract_radio.h"

// The simulator's NAV receiver 1 variables, read every tenth pass.
struct cNavReceiverVars {
  cNavReceiverVars();
  cElectricDeviceAC supplyA;
  cElectricDeviceAC supplyB;
  cSimVarRef activeHz{621, 1}, signal{623, 1}, v642{642, 1}, v633{633, 1}, v643{643, 1};
  cSimVarRef locDeviation{638, 1}, gsDeviation{639, 1}, v627{627, 1}, locValid{628, 1}, gsValid{630, 1};
  cSimVarRef v629{629, 1}, v631{631, 1}, v645{645, 1}, v632{632, 1};
  double token47 = 0.0;  // module variable 47, initialised with the block
};

class CIlsRadio : public cElectricDeviceAC, public CAbstractRadio {
 public:
  explicit CIlsRadio(int radioNumber = 1);
  ~CIlsRadio() override = default;
  void GetWholeRange(int* min, int* max) override;
  void GetFractionRange(int* min, int* max) override;
  void SetFrequency(bool active, int whole, int fraction, int tuneMode) override;
  void GetFrequency(bool active, int* whole, int* fraction) override;
  void Swap() override { SwapActiveStandby(); }
  int GetFractionStep() override { return 5; }
  bool HasCourse() override { return true; }
  int GetCourse() override { return static_cast<int>(course); }
  void SetCourse(int c) override { course = c; }
  const char* GetIdent() override { return ident; }
  void SetIdent(const char* text) override { StoreIdent(ident, text); }

  // Localizer and glide slope from the simulator (deviations clamped to -119..119).
  void UpdateFromReceiver();
  // Outputs, course and frequencies cleared; "MCDU_ILS1" and "MCDU_ILS1_CRS" := 0.
  void ResetIlsTuning();

  cNavReceiverVars receiver;
  char ident[16] = {};
  uint8_t locValid = 0;
  double locDeviation = 0.0;
  uint8_t gsValid = 0;
  double gsDeviation = 0.0;
  double signal = 0.0;
  double course = -1.0;  // -1: none
  int32_t active = 0;
  int32_t standby = 0;
};
