// Named limits of the standard blocks: bounds on what a block record from a file may ask for and
// on the work one tick may do for it.
#pragma once
#include <cstdint>

namespace limits {

// ---- Linear, arithmetic, generator, function and multiplexer blocks



// ---- Nonlinear and table blocks, text tables



// ---- Discrete-time, logic, trigger, counter, coder and modulator blocks



}  // namespace limits
