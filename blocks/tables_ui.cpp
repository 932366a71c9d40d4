// The table blocks' program-side operations: the table a newly placed block starts with.
#include "blocks/tables.h"

namespace blk {

void TabletNonlinear::OnInsert() { InsertDefaultPoints(); }
void TabletGenerator::OnInsert() { InsertDefaultPoints(); }

}  // namespace blk
