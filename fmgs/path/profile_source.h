#pragma once
// The predictions' profile points (T/C, T/D, level-offs, start of climb) that the export draws on the path.
// The predictions sit above the path and own the points, so the path declares the one accessor it needs and
// the predictions define it.
#include "fmgs/core/list.h"
#include "fmgs/plan/plan_records.h"

class cPerfContext;

// The context's profile points; null when it has none.
const cList<cProfilePoint>* PredictionProfilePoints(const cPerfContext* ctx);
