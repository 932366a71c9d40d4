// Named limits of the scheme model and its mathematics: every bound on outside input or on work
// done for it lives here, never as a bare number in code.
#pragma once
#include <cstdint>

namespace limits {

// ---- Transfer-function algebra and roots



// ---- Parameter expressions



// ---- Nonlinear characteristics

// Most points a combination may build into a step table (a saturated quantizer); beyond it the
// combination stays a chain of the two characteristics.
constexpr int32_t kCombineTablePoints = 100000;


// ---- Blocks, ports and the scheme stream



// ---- Macro blocks and scheme nesting



}  // namespace limits
