// FindReplaceDialog: the editor's modal find ("Поиск") and replace ("Замена") dialog, with the
// search options and the histories of searched and replacement texts kept for the program's run.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "model/text.h"
#include "platform/wide.h"
#include "script/code_editor.h"
#include "ui/buttons.h"
#include "ui/caption_fit.h"
#include "ui/container.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/group_boxes.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/qel_messages.h"
#include "ui/user_dialogs.h"

// A new dialog takes its starting choices from this value, and ReadOptions writes it back on each
// search or replacement, so the choices outlive the dialog. Before the first search the direction
// is down.
int g_findOptions = kFindDown;
// Both histories hold the newest text at index 0 and own their strings: RememberText releases an
// entry with std::free, so whatever is inserted must be a separate allocation that nobody else
// frees.
ArrayOf<char16_t*> g_findHistory;
ArrayOf<char16_t*> g_replaceHistory;

namespace {

constexpr int kReplaceWidth = 350, kReplaceHeight = 230, kFindHeight = 200;
constexpr int kLabelWidth = 80, kRowHeight = 21, kComboMargin = 108;
constexpr int kDirectionColumn = 130, kDirectionWidth = 120, kDirectionHeight = 70, kDirectionId = 1000;
constexpr int kOptionsColumn = 200, kOptionsDrop = 10, kWholeWordWidth = 290, kMatchCaseWidth = 200, kCheckHeight = 18;
constexpr int kButtonWidth = 90, kReplaceAllWidth = 110, kButtonHeight = 28;
constexpr char16_t kFindCaption[] = u"Искать:";
constexpr char16_t kReplaceCaption[] = u"Заменить на:";

// Moves `text` to the front of the history and the combo box's list (an equal entry goes first);
// an empty text counts only where empty entries are kept (the replacements, as null entries).
void RememberText(ArrayOf<char16_t*>& history, CQelComboBox* box, char16_t* text, bool keepEmpty) {
  // The function owns text from here on, but this exit needs no free because the pointer is null.
  if (!text && !keepEmpty) return;
  for (int64_t i = 0; i < history.count; ++i) {
    // Null and an empty string compare as equal, so repeated empty replacements share one entry
    // instead of piling up.
    if (StringsEqual(history.items[i] ? history.items[i] : u"", text ? text : u"")) {
      std::free(history.items[i]);
      history.RemoveAt(static_cast<uint64_t>(i));
      // The combo box list mirrors the history index for index, so both must lose the same
      // position. With a, b, c stored and b used again, index 1 goes from both, and the insertion
      // below gives b, a, c.
      box->Send(CB_DELETESTRING, static_cast<WPARAM>(i));
      break;
    }
  }
  // A negative result means the history did not take the string, so it is freed here and the box
  // is left without it too, which keeps the two in step.
  if (history.InsertFirst(text) < 0) {
    std::free(text);
    return;
  }
  box->Send(CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(AsWide(text ? text : u"")));
}

// The width of the row captions: the widest in the form's font, so that the combo boxes of both rows
// start at one x (a caption widened later by the caption fit would push its box out of line).
int CaptionColumnWidth(CQelContainer* form, bool replaceMode) {
  // 80 is the least width; a caption only widens the column when its text measures more than that.
  int width = kLabelWidth;
  for (const char16_t* caption : {kFindCaption, kReplaceCaption}) {
    // Comparing pointers is enough, because the loop list holds the addresses of these same two
    // arrays. A find dialog has no replacement row and must not be widened for its caption.
    if (caption == kReplaceCaption && !replaceMode) continue;
    width = std::max(width, TextWidthInFont(form->font ? form->font->handle : nullptr, AsWide(caption)));
  }
  return width;
}

// Builds one row and leaves the flow cursor on the next. Any caption width above 80 is taken off
// the box: with 95 the box is 15 narrower and starts 15 further right, so its right edge stays
// put.
CQelComboBox* MakeHistoryRow(CQelContainer* form, const char16_t* caption, int captionWidth,
                             const ArrayOf<char16_t*>& history) {
  new CQelLabel(form, caption, QEL_POS_AUTO, false, captionWidth, kRowHeight, -1);
  // The boxes end where they would beside the narrowest caption column.
  const int boxWidth = form->GetClientWidth() - kComboMargin - (captionWidth - kLabelWidth);
  auto* box = new CQelComboBox(form, 0, true, QEL_POS_AUTO, boxWidth, kRowHeight);
  // Adding in history order gives list positions equal to history indexes, which RememberText
  // relies on when it deletes by index.
  for (int64_t i = 0; i < history.count; ++i) box->AddItem(history.items[i] ? history.items[i] : u"", 0);
  // Offers the latest text as the starting value; with an empty history there is nothing to
  // select.
  if (history.count > 0) box->Send(CB_SETCURSEL, 0);
  form->GetFlowCursor()->NewLine();
  return box;
}

}  // namespace

FindReplaceDialog::FindReplaceDialog(CodeEditor* codeEditor, bool replaceMode)
    : options(g_findOptions), editor(codeEditor) {
  created = false;
  exStyle = WS_EX_TOPMOST;
  Create(g_mainForm, replaceMode ? u"Замена" : u"Поиск", QEL_POS_CENTERSCREEN, kReplaceWidth,
         replaceMode ? kReplaceHeight : kFindHeight, 0, false, false, true, true);
  created = false;  // every message goes to the form until the controls stand
  // Without a window no controls are made, and created stays false, so WndProc keeps passing
  // messages to the base form.
  if (!hwnd) return;
  CQelFlowCursor* flow = GetFlowCursor();
  const int captionWidth = CaptionColumnWidth(this, replaceMode);
  findBox = MakeHistoryRow(this, kFindCaption, captionWidth, g_findHistory);
  // The replacement box exists only in replace mode, and ReadOptions and FindNext use its presence
  // to tell the two modes apart.
  if (replaceMode) replaceBox = MakeHistoryRow(this, kReplaceCaption, captionWidth, g_replaceHistory);

  flow->columnTop = flow->rowTop;  // the columns start below the rows above
  flow->BeginColumn(kDirectionColumn);
  directionGroup = new CQelRadioGroupBox(this, kDirectionId, u"Направление", QEL_POS_AUTO, kDirectionWidth,
                                         kDirectionHeight);
  directionGroup->AddItem(u"Вверх");
  directionGroup->AddItem(u"Вниз");
  // Item 0 is up and item 1 is down, in the order added above; ReadOptions depends on the same
  // numbering.
  directionGroup->items[(options & kFindDown) ? 1 : 0]->Send(BM_SETCHECK, BST_CHECKED);
  flow->BeginColumn(kOptionsColumn);
  flow->rowTop += kOptionsDrop;
  wholeWordBox = new CQelCheckBox(this, u"Слово целиком", (options & kFindWholeWord) != 0, 0, QEL_POS_AUTO,
                                  kWholeWordWidth, kCheckHeight);
  flow->NewLine();
  matchCaseBox = new CQelCheckBox(this, u"Учитывать регистр", (options & kFindMatchCase) != 0, 0, QEL_POS_AUTO,
                                  kMatchCaseWidth, kCheckHeight);
  flow->EndColumns();

  flow->BeginCenteredRows();
  // This button and the replace-all button both have id 0, so WndProc tells them apart by window
  // handle.
  findButton = new CQelButton(this, replaceMode ? u"Заменить" : u"Найти", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO,
                              kButtonWidth, kButtonHeight, nullptr, 0);
  if (replaceMode) {
    replaceAllButton = new CQelButton(this, u"Заменить все", 0, 0, QEL_POS_AUTO, kReplaceAllWidth, kButtonHeight,
                                      nullptr, 0);
  }
  new CQelButton(this, u"Закрыть", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  flow->CenterRows();
  SetFocus(findBox->hwnd);
  // From here WndProc handles the button commands itself, as every control it looks at now exists.
  created = true;
}

// Gathers the flags from the controls and, as a side effect, records the current texts in the
// histories. Replacing all forces the downward flag whatever the radio buttons say, and that
// result also becomes the starting choice of the next dialog.
int FindReplaceDialog::ReadOptions(bool replaceAll) {
  int result = replaceAll ? kFindReplaceAll : 0;
  if (replaceAll || directionGroup->GetItemIndex() == 1) result |= kFindDown;
  if (matchCaseBox->IsChecked()) result |= kFindMatchCase;
  if (wholeWordBox->IsChecked()) result |= kFindWholeWord;
  // GetText hands over an allocated string, and RememberText either stores it or frees it, so
  // nothing is released here.
  RememberText(g_findHistory, findBox, findBox->GetText(), false);
  if (replaceBox) RememberText(g_replaceHistory, replaceBox, replaceBox->GetText(), true);
  options = result;
  g_findOptions = result;
  return result;
}

// An empty box yields a null text, which is what is tested; the user is told here, so callers just
// stop on true.
bool FindReplaceDialog::FindTextIsEmpty() {
  char16_t* text = findBox->GetText();
  const bool empty = !text;
  std::free(text);
  if (empty) GetUserDialogs().ShowMessage(hwnd, u"Введите текст для поиска!", u"Ошибка", MB_ICONERROR);
  return empty;
}

void FindReplaceDialog::FindNext() {
  // The texts are read before the histories move items of the lists.
  char16_t* text = findBox->GetText();
  // Null in find mode and also when the replacement box is empty.
  char16_t* replacement = replaceBox ? replaceBox->GetText() : nullptr;
  const int found = ReadOptions(false);
  // The search starts at the caret; after a successful Find the same two variables give the place
  // of the match.
  int32_t column = editor->caretColumn, line = editor->caretLine;
  const char16_t* caption = replaceBox ? u"Замена" : u"Поиск";
  if (editor->Find(text, found, column, line)) {
    editor->SetCaret(column, line);
    // The match lies within one line: a three-character text found at column 4 selects columns 4
    // to 7.
    editor->SetSelection(column, line, column + static_cast<int32_t>(StringLength(text)), line);
    if (replaceBox && GetUserDialogs().ShowMessage(hwnd, u"Заменить данное вхождение?", u"Замена",
                                                   MB_ICONQUESTION | MB_YESNO) == IDYES) {
      // The snapshot has to come before the insertion to hold the text as it was. An empty
      // replacement is inserted as an empty string.
      editor->SaveUndoSnapshot();
      editor->InsertText(replacement ? replacement : u"");
    }
  } else {
    GetUserDialogs().ShowMessage(hwnd, u"Больше не найдено!", caption, MB_ICONINFORMATION);
  }
  // These are this method's own copies; ReadOptions fetched separate ones for the histories.
  std::free(text);
  std::free(replacement);
}

LRESULT FindReplaceDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only notifications sent by a control are of interest: they carry its window handle in lParam,
  // while menu and accelerator commands carry zero. A button click has notification code 0.
  if (!created || message != WM_COMMAND || HIWORD(wParam) > 1 || !lParam)
    return CQelForm::WndProc(message, wParam, lParam);
  const HWND from = reinterpret_cast<HWND>(lParam);
  if (findButton && from == findButton->hwnd) {
    if (!FindTextIsEmpty()) FindNext();
    return 0;
  }
  // This button exists only in replace mode, so replaceBox can be used below without a check.
  if (replaceAllButton && from == replaceAllButton->hwnd) {
    if (FindTextIsEmpty()) return 0;
    char16_t* text = findBox->GetText();
    char16_t* replacement = replaceBox->GetText();
    const int all = ReadOptions(true);
    editor->ReplaceAll(hwnd, text, replacement, all);
    std::free(text);
    std::free(replacement);
    return 0;
  }
  // Commands of the other controls, the closing button with its kModalCancel id among them, are
  // left to the base form.
  return CQelForm::WndProc(message, wParam, lParam);
}
