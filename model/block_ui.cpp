// The block base's user-interface operations (program build only).
#include "model/block.h"

namespace blk {

void Block::OnInsert() {}

}  // namespace blk
