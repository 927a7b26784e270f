/*
 * Steps the edge, latch and timer elements, each keeping its state in its own fields between
 * passes.
 */
#include "fmgs/hub/logic_elements.h"

bool cLogicEdge::Step(bool input) {
  const uint8_t in = input ? 1 : 0;
  output = (in != reference && wasAtReference) ? 1 : 0;
  wasAtReference = in == reference ? 1 : 0;
  return output != 0;
}

bool cLogicLatch::Step(bool set, bool reset) {
  if (set && reset)
    output = resetDominant ? 0 : 1;
  else if (set)
    output = 1;
  else if (reset)
    output = 0;
  return output != 0;
}

bool cLogicTimer::Pulse(bool input, double dt) {
  const bool atReference = (input ? 1 : 0) == reference;
  // Once started, elapsed runs on even if the input returns. With duration 1.0 and dt 0.4, output
  // is 1 at 0.4 and 0.8, then 0 at 1.2.
  if (!atReference || elapsed > 0.0) elapsed += dt;
  if (atReference && elapsed > duration) elapsed = 0.0;
  output = (elapsed > 0.0 && elapsed <= duration) ? 1 : 0;
  return output != 0;
}

bool cLogicTimer::Confirm(bool input, double dt) {
  if ((input ? 1 : 0) == reference)
    elapsed = 0.0;
  else
    elapsed = elapsed >= duration ? duration : elapsed + dt;
  output = elapsed >= duration ? 1 : 0;
  return output != 0;
}
