#pragma once
// CComRadio: a COM radio; the module reads its frequencies (aircraft variables 604 active and 605 standby,
// in Hz, index = radio number) and never changes them.
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/abstract_radio.h"

class CComRadio : public cElectricDeviceDC, public CAbstractRadio {
 public:
  explicit CComRadio(int radioNumber);
  void GetWholeRange(int* min, int* max) override;
  void GetFractionRange(int* min, int* max) override;
  void SetFrequency(bool active, int whole, int fraction, int tuneMode) override;
  void GetFrequency(bool active, int* whole, int* fraction) override;
  void Swap() override {}
  int GetFractionStep() override { return 25; }
  const char* GetIdent() override { return nullptr; }
  void SetIdent(const char*) override {}

  cSimVarRef activeVar;
  cSimVarRef standbyVar;
};
