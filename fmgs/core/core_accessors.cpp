/*
 * Reads one gauge token afresh per call; 0 without panel services.
 */
#include "fmgs/core/core_accessors.h"

#include "fmgs/core/named_var.h"

namespace {
constexpr int kTokenMagVar = 82;
}

double GetSimMagVar() { return ReadModuleVar(kTokenMagVar); }
