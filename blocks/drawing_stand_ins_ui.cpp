// Stand-ins for the standard blocks' dialogs until each family's own _ui file holds them: no
// dialog (closed as cancelled, nothing changed) and nothing to do on placing. Delete a line here
// when its family defines the operation.

#include "blocks/arithmetic.h"
#include "blocks/comment.h"
#include "blocks/counters.h"
#include "blocks/math_functions.h"

namespace blk {

// arithmetic
int MultiInputBlock::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return Block::PropertyDialog(onChange, userValue);
}

// comment
int Comment::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return Block::PropertyDialog(onChange, userValue);
}

// counters
int Coder::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return Block::PropertyDialog(onChange, userValue);
}
int Counter::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return Block::PropertyDialog(onChange, userValue);
}
int Decoder::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return Block::PropertyDialog(onChange, userValue);
}

// math_functions
void Math_len::OnInsert() {}
int Math_len::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return Block::PropertyDialog(onChange, userValue);
}

}  // namespace blk
