// The comment's picture (its text in grey, word-wrapped and centred, without a box) and its dialog
// (the text and the width).
#include <windows.h>

#include <cstdlib>

#include "blocks/block_dialogs_ui.h"
#include "blocks/comment.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/labels.h"
#include "ui/painter.h"
#include "ui/spin_edit.h"

namespace blk {

namespace {

// Paints the note's text and lets the user edit the text and width. Draw uses ShownText, so a
// blank note still shows the default wording, whereas the dialog works on the raw text. The dialog
// changes the block after OK, and the height then follows from the new text and width.
constexpr COLORREF kCommentInk = 0xCCCCCC;

constexpr int kDialogWidth = 350;
constexpr int kDialogHeight = 230;
// The memo spans the client area but for this margin.
constexpr int kMemoMargin = 16;
constexpr int kMemoHeight = 80;
constexpr int kMinWidth = 30;
constexpr int kMaxWidth = 1000;
constexpr int kWidthStep = 5;
constexpr int kWidthEditWidth = 100;

}  // namespace

void Comment::Draw(CQelPainter* painter) {
  HDC dc = painter->dc;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kCommentInk);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  const char16_t* shown = ShownText();
  RECT area = {x, y, x + width, y + height};
  // DT_NOPREFIX draws an ampersand as it is instead of underlining the next character.
  DrawTextW(dc, AsWide(shown), static_cast<int>(StringLength(shown)), &area, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
}

}  // namespace blk

namespace blk {

int Comment::PropertyDialog(ChangeCallback onChange, void* userValue) {
  BlockDialog* dialog = BeginBlockDialog(this, onChange, userValue, kDialogWidth, kDialogHeight, true);
  new CQelLabel(dialog, u"Текст:", QEL_POS_AUTO, false, kMeasureFromText, kMeasureFromText, -1);
  dialog->GetFlowCursor()->NewLine();
  auto* memo = new CQelMemo(dialog, 0, QEL_POS_AUTO, dialog->GetClientWidth() - kMemoMargin, kMemoHeight, 0, true,
                            false, true, 0, false);
  // A blank note shows its stored text here, not the default one, so the default is not saved as
  // typed text.
  memo->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? AsWide(text) : L""));
  dialog->GetFlowCursor()->NewLine();
  new CQelLabel(dialog, u"Ширина блока:", QEL_POS_AUTO, false, kMeasureFromText, kMeasureFromText, -1);
  auto* widthEdit = new CQelSpinEdit(dialog, 0, true, kMinWidth, kMaxWidth, kWidthStep, 0, kWidthEditWidth);
  widthEdit->SetInt(width);
  AddDialogButtons(dialog);
  // The handle is taken before the modal run, so the check afterwards need not read it through
  // memo.
  HWND memoWindow = memo->hwnd;
  const int result = RunBlockDialog(dialog, memo);
  if (result != kModalOk || !IsWindow(memoWindow)) return result;
  char16_t* typed = memo->GetText();  // null when the memo is empty
  const int newWidth = widthEdit->GetInt();
  // The notification goes out while the block still has its old text, width and height.
  dialog->NotifyChange();
  SetText(typed);
  // SetText made its own copy, so the memo's buffer is released here.
  std::free(typed);
  width = newWidth;
  FitHeightToText();
  return result;
}

}  // namespace blk
