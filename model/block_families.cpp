// The families of block classes built so far, each registering its creators with the palette.
#include "blocks/arithmetic.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "blocks/math_functions.h"
#include "blocks/mux.h"
#include "blocks/nonlinear.h"
#include "blocks/tables.h"
#include "model/macro.h"
#include "model/points.h"
#include "model/registry.h"

void RegisterBlockFamilies() {
  RegisterPointBlocks();
  RegisterMacroBlocks();
  RegisterLinearBlocks();
  RegisterArithmeticBlocks();
  RegisterGeneratorBlocks();
  RegisterMathFunctionBlocks();
  RegisterSwitchBlocks();
  RegisterNonlinearBlocks();
  RegisterTableBlocks();
}
