#include "run/run_state.h"

#include <new>

namespace {
// Static storage: the buffers are allocated once, with the program.
alignas(RunState) unsigned char storage[sizeof(RunState)];
RunState* state = new (storage) RunState();
}  // namespace

RunState& runState() {
  return *state;
}

void resetRunState() {
  state->~RunState();
  state = new (storage) RunState();
}
