// Fuzz target: a block record of any registered class read from arbitrary bytes (the first byte
// picks the class), then the loaded block evaluated, checked, reset and ticked.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/block.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "script/script_file.h"

namespace {

std::vector<const char*> Classes() {
  BuildBlockPalette();
  std::vector<const char*> names;
  for (BlockPaletteTab* tab = GetFirstPaletteTab(); tab; tab = tab->next)
    for (BlockPaletteGroup* group = tab->firstGroup; group; group = group->next)
      for (BlockClassEntry* entry = group->firstEntry; entry; entry = entry->next)
        if (entry->creator) names.push_back(entry->className);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Script blocks in the input may name files: scripts here reach none.
  static bool noFiles = (SetScriptFileAccess(false), true);
  (void)noFiles;
  static const std::vector<const char*> classes = Classes();
  if (size < 1 || classes.empty()) return 0;
  Scheme scheme;
  blk::Block* block = CreateBlock(&scheme, classes[data[0] % classes.size()]);
  if (!block) return 0;
  CMemoryStream stream;
  stream.AttachReadOnly(data + 1, static_cast<int64_t>(size - 1));
  if (!block->Load(&stream)) return 0;
  block->EvaluateParams();
  if (block->CheckParams() && block->Reset(0.01))
    for (int i = 0; i < 4; ++i) block->Tick(0.01);
  return 0;
}
