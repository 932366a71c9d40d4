// The block families of the engine, each registering its creators with the palette. Every new
// family adds its header and one line here.
#include "avr/avr_block.h"
#include "blocks/arithmetic.h"
#include "blocks/comment.h"
#include "blocks/counters.h"
#include "blocks/discrete.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "blocks/logic.h"
#include "blocks/math_functions.h"
#include "blocks/modulators.h"
#include "blocks/moving_average.h"
#include "blocks/mux.h"
#include "blocks/nonlinear.h"
#include "blocks/quadrature.h"
#include "blocks/script.h"
#include "blocks/tables.h"
#include "blocks/triggers.h"
#include "comm/dll_block.h"
#include "comm/uart.h"
#include "fuzzy/fuzzy_block.h"
#include "model/macro.h"
#include "model/points.h"
#include "model/registry.h"

// Fills the palette at one point: each call hands a family's block creators to the registry, as
// RegisterGeneratorBlocks does with five RegisterBlockCreator calls, each pairing a class name
// with its static Create function. No state is kept here and no result is tested, so nothing at
// this level reports a family that failed to register. A family without a call here gets none of
// its creators registered by this function.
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
  RegisterDiscreteBlocks();
  RegisterMovingAverageBlocks();
  RegisterQuadratureBlocks();
  RegisterLogicBlocks();
  RegisterTriggerBlocks();
  RegisterCounterBlocks();
  RegisterModulatorBlocks();
  RegisterCommentBlock();
  RegisterUartBlocks();
  RegisterPluginBlock();
  RegisterFuzzyBlocks();
  RegisterScriptBlocks();
  RegisterAvrBlocks();
}
