// Named limits of the scheme model and its mathematics: every bound on outside input or on work
// done for it lives here, never as a bare number in code.
#pragma once
#include <cstdint>

namespace limits {

// ---- Transfer-function algebra and roots



// ---- Parameter expressions



// ---- Nonlinear characteristics



// ---- Blocks, ports and the scheme stream



// ---- Macro blocks and scheme nesting



}  // namespace limits
