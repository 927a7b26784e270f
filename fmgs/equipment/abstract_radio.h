#pragma once
// CAbstractRadio: the tuning interface every receiver of the radio set presents to the RAD NAV page and the
// autotuning. Frequencies are ints in hundredths of the display unit: VOR, ILS and DME in MHz x 100
// (11060 = 110.60 MHz); the ADF in kHz x 10000 (whole kHz x 10000 + fraction x 100), the one ADF scale of
// the module; COM frequencies are read from the simulator in Hz.
#include <cstdint>

#include "fmgs/equipment/electric_device.h"

class cEquipmentLink;

class CAbstractRadio {
 public:
  // Tune modes.
  static constexpr int kTuneSwapped = 0;
  static constexpr int kTuneAuto = 1;
  static constexpr int kTuneManual = 2;

  virtual ~CAbstractRadio() = default;
  virtual void GetWholeRange(int* min, int* max) = 0;
  virtual void GetFractionRange(int* min, int* max) = 0;
  virtual void SetFrequency(bool active, int whole, int fraction, int tuneMode) = 0;
  virtual void GetFrequency(bool active, int* whole, int* fraction) = 0;
  virtual void Swap() = 0;
  virtual int IsTunable() { return 1; }
  virtual int GetFractionStep() { return 1; }
  virtual bool HasCourse() { return false; }
  virtual int GetCourse() { return 0; }
  virtual void SetCourse(int) {}
  virtual void Refresh() {}  // does nothing in every radio
  virtual const char* GetIdent() = 0;
  virtual void SetIdent(const char* ident) = 0;

  // The active frequency as whole x 100 + fraction (the scale the reception compares).
  int ActiveHundredths();

  uint8_t untuned = 1;  // a receiver receives only while this is clear
  int32_t number = 0;   // 1 or 2; 0 for the DME channels
  int32_t tuneMode = kTuneAuto;
  const cEquipmentLink* link = nullptr;

 protected:
  // The swap of VOR, ILS and ADF: active and standby read through GetFrequency and written crossed through
  // SetFrequency (standby first), tune mode 0.
  void SwapActiveStandby();
  // Stores a station ident cut to 15 characters; null empties it.
  static void StoreIdent(char (&to)[16], const char* from);
};

// The L:var "<prefix><number or 2>ManuallySelected" := 1 for manual tuning, else 0.
void WriteManuallySelected(const char* prefix, int number, int tuneMode);
