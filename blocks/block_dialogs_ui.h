// What the standard blocks' small dialogs share: the form of one block with its rows centred, the
// row of the "OK", "Отмена" and "Помощь" buttons, the modal run, and the input-count answer.
#pragma once
// Windows first, so that its GetClassName macro renames the operation alike in every block header.
#include <windows.h>

#include "app/block_dialog.h"
#include "blocks/arithmetic.h"
#include "ui/form.h"
#include "ui/qel_messages.h"

namespace blk {

// A new BlockDialog for `block`, titled with its display name, width × height, centred on the
// screen and owned by the main form, with caption and system menu (and, when `sizeable`, a sizing
// border and the minimize and maximize boxes). Its rows are being built: every control placed
// before RunBlockDialog is centred with its row.
BlockDialog* BeginBlockDialog(Block* block, ChangeCallback onChange, void* userValue, int width, int height,
                              bool sizeable);

// On a row of their own: "OK" (the default button, result 1), "Отмена" (result 2) and "Помощь"
// (the block's help page), 90 × 28 each.
void AddDialogButtons(BlockDialog* dialog);

// Centres the rows, gives `focus` the focus and runs the dialog modally: its result. The dialog and
// its controls live on until this thread's loop dispatches its destruction.
int RunBlockDialog(BlockDialog* dialog, CQelControl* focus);

// The dialog of a block with a user-set number of inputs: asks the count (AskInputCount) and, when
// the user confirms, calls the change callback (when given) and then `setCount`(n). The modal
// result: OK when applied, else Отмена.
template <typename SetCount>
int ChangeInputCount(Block* block, int minimum, ChangeCallback onChange, void* userValue, SetCount setCount) {
  const int n = AskInputCount(block, minimum);
  if (n < 0) return kModalCancel;
  if (onChange) onChange(userValue);
  setCount(n);
  return kModalOk;
}

}  // namespace blk
