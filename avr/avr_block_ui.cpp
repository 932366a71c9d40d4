// The AVR block's picture and its dialog.
#include <windows.h>

#include "avr/avr_block.h"
#include "avr/avr_dialog_ui.h"

namespace blk {

namespace {
constexpr COLORREF kAvrFill = 0xFFFFFF;
constexpr COLORREF kAvrCaption = 0x00BB00;
}  // namespace

void AVR::Draw(CQelPainter* painter) {
  DrawBox(painter, kAvrFill);
  DrawCaption(painter, u"AVR", kAvrCaption);
}

int AVR::PropertyDialog(ChangeCallback onChange, void* userValue) {
  auto* dialog = new AVRForm(this, onChange, userValue);
  if (!dialog->hwnd) {
    delete dialog;
    return kModalCancel;
  }
  return dialog->ShowModal();  // the window owns the dialog
}

}  // namespace blk
