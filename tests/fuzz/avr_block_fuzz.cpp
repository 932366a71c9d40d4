// Fuzz target: the AVR block's record read from arbitrary bytes (part descriptions from the
// source tree), then the loaded block checked, reset and ticked for a few of its largest steps.
#include <cstddef>
#include <cstdint>

#include "avr/avr_block.h"
#include "model/scheme.h"
#include "model/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool folderSet = (SetAvrFolderForTests(DALV_AVR_FOLDER), true);
  (void)folderSet;
  Scheme scheme;
  blk::Block* block = blk::AVR::Create(&scheme);
  if (!block) return 0;
  CMemoryStream stream;
  stream.AttachReadOnly(data, static_cast<int64_t>(size));
  if (!block->Load(&stream)) return 0;
  double dt = block->GetMaxDT();
  if (block->CheckParams() && block->Reset(dt))
    for (int i = 0; i < 4; ++i) block->Tick(dt);
  return 0;
}
