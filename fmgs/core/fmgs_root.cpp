#include "fmgs/core/fmgs_root.h"

// The root empties its instance list without freeing the records: their owners free them at kill.
cFMGS_Root::~cFMGS_Root() { instances.Clear(); }

int32_t RegisterGaugeInstance(cFMGS_Root* root, GaugeInstance* instance) {
  root->instances.Add(instance);
  instance->id = ++root->lastInstanceId;
  return instance->id;
}

GaugeInstance* FindGaugeInstance(cFMGS_Root* root, int32_t id) {
  if (id == 0) return nullptr;
  for (GaugeInstance* instance : root->instances)
    if (instance->id == id) return instance;
  return nullptr;
}

bool UnregisterGaugeInstance(cFMGS_Root* root, int32_t id) {
  for (int i = 0; i < root->instances.Count(); ++i) {
    if (root->instances.At(i)->id == id) {
      root->instances.RemoveAt(i);
      return true;
    }
  }
  return false;
}
