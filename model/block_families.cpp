// The families of block classes built so far, each registering its creators with the palette.
#include "blocks/nonlinear.h"
#include "blocks/tables.h"
#include "model/macro.h"
#include "model/points.h"
#include "model/registry.h"

void RegisterBlockFamilies() {
  RegisterPointBlocks();
  RegisterMacroBlocks();
  blk::RegisterNonlinearBlocks();
  blk::RegisterTableBlocks();
}
