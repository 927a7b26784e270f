#pragma once
// Saving and restoring the flight plan for an outside program: it sets one of four trigger L:vars and puts
// the path of its flight file in an environment variable; the plan in use is then dumped to, or restored
// from, a ".fms" file of that name in the module's Documents folder. Polled by the update thread.
#include <string>

class cFMGC_Data;

// One poll of the four triggers; each acts on its rise only.
void SaveLoadTriggers(cFMGC_Data* hub);

// The dump's file name for a flight file's path: its base name (after the last '\' or '/') with the
// three-letter extension replaced by "fms". Empty when the value has no three-letter extension or no folder,
// when a component is "..", or when the name is one that is never used for dumps.
std::string DumpFileName(const char* value);
