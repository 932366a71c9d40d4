#include "app/block_dialog.h"

#include "app/block_help.h"
#include "app/editor_form.h"

BlockDialog::BlockDialog(blk::Block* block, blk::ChangeCallback onChange, void* userValue)
    : block(block), onChange(onChange), userValue(userValue) {}

void BlockDialog::NotifyChange() {
  if (!onChange) return;
  blk::ChangeCallback callback = onChange;
  onChange = nullptr;
  callback(userValue);
}

LRESULT BlockDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kCmdBlockHelp) {
    OpenBlockHelp(hwnd, *block);
    return 0;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}
