// The fuzzy block in the program: a new block gets its default content.
#include "fuzzy/fuzzy_block.h"

namespace blk {

void Fuzzy::OnInsert() { SetDefaultContent(); }

}  // namespace blk
