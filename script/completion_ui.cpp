// The script editor's completion popup and argument hint, the editor's side of them, and the call
// that gives an editor the language reference.
#include "script/completion_ui.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/wide.h"
#include "script/language_reference.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/image_list.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/qel_messages.h"
#include "ui/splitter.h"

namespace {

// The completion list.
constexpr int kListMinWidth = 200;
constexpr int kListNameRoom = 46;        // icon, margins and the scroll bar beside the longest name
constexpr int kListLinesExtra = 16;
constexpr int kListMaxLinesHeight = 200;
constexpr int kListInfoRoom = 100;       // the description box and the splitter below the list
constexpr int kListInfoHeight = 85;
constexpr int kListColumnInset = 24;
constexpr int kListLeftShift = 16;       // the icon stands left of the word
// A COLORREF holds blue in the high byte and red in the low one, so this is red 33, green CC, blue
// EE: a light blue.
constexpr COLORREF kListFrameColour = 0xEECC33;
constexpr COLORREF kListInfoColour = 0xCCFFFF;
// The argument hint.
constexpr int kHintLeftShift = 2;
constexpr int kHintInitialWidth = 200;
constexpr int kHintInitialHeight = 20;
constexpr int kHintMargin = 4;
constexpr int kHintMinWidth = 200;
constexpr int kHintMaxDescriptionWidth = 500;
constexpr int kHintMaxArgumentWidth = 400;
constexpr int kHintLineStep = 20;
// A negative height asks CreateFontW for the character height, without the internal leading that a
// positive cell height would include.
constexpr int kHintFontHeight = -12;
constexpr COLORREF kHintBackground = 0xEEEEEE;
constexpr COLORREF kHintDescriptionColour = 0xFF6666;
constexpr wchar_t kHintFontName[] = L"Verdana";

// The screen point at `column` of `line` in the editor, at the bottom of the line.
POINT ScreenPointBelow(CodeEditor* editor, int32_t column, int32_t line) {
  // The sum is made in 64 bits and clamped before narrowing to LONG, so a very long or far
  // scrolled line cannot wrap round to a wrong position.
  const int64_t x = int64_t(kCodeTextLeft) - editor->scrollX + editor->ColumnOffset(line, column);
  const int64_t y = editor->LineTop(line) + editor->lineHeight;
  POINT p = {static_cast<LONG>(std::clamp<int64_t>(x, -0x7FFF, 0x7FFF)),
             static_cast<LONG>(std::clamp<int64_t>(y, -0x7FFF, 0x7FFF))};
  ClientToScreen(editor->hwnd, &p);
  return p;
}

// Creates `form` as a popup owned by the main form that never takes activation, at a screen point
// (which may lie left of or above the screen's origin).
void CreateNoActivatePopup(CQelForm* form, POINT at, int width, int height) {
  form->exStyle = WS_EX_NOACTIVATE;
  form->Create(g_mainForm, nullptr, MakePosition(0, 0), width, height, 0, false, false, false, false);
  // The form is created at (0, 0) and moved here, because SetWindowPos takes negative coordinates
  // as they are. The flags keep size, stacking order and activation unchanged.
  if (form->hwnd) SetWindowPos(form->hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ClosePopupWindow(CQelForm* form) {
  if (!form->hwnd) return;
  ShowWindow(form->hwnd, SW_HIDE);
  // The close is posted, not sent, because a popup can close itself from its own WndProc (a
  // double-click runs Accept). The window must outlive that handler, and hiding it first makes the
  // close look immediate.
  PostMessageW(form->hwnd, WM_CLOSE, kModalCancel, 0);
}

SIZE TextSize(HDC dc, const std::u16string& text) {
  SIZE size = {};
  GetTextExtentPoint32W(dc, AsWide(text.c_str()), static_cast<int>(text.size()), &size);
  return size;
}

// Draws `text` at x and returns the x after it.
int DrawRun(HDC dc, int x, int y, const std::u16string& text) {
  TextOutW(dc, x, y, AsWide(text.c_str()), static_cast<int>(text.size()));
  return x + TextSize(dc, text).cx;
}

// Word-wrapped text in a column from (x, y) of `width`; returns the rectangle it took.
RECT DrawWrapped(HDC dc, int x, int y, int width, const std::u16string& text) {
  // The rectangle starts with no height. DT_CALCRECT sets the bottom and fits the right edge to
  // the text, widening it for a word that does not fit, and the second call draws in the result.
  // DT_NOPREFIX keeps '&' a plain character.
  RECT r = {x, y, x + width, y};
  const UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_LEFT | DT_TOP;
  DrawTextW(dc, AsWide(text.c_str()), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
  DrawTextW(dc, AsWide(text.c_str()), static_cast<int>(text.size()), &r, format);
  return r;
}

}  // namespace

// ---- The completion list -----------------------------------------------------------------------

CodeIdentifierWindow::CodeIdentifierWindow(CodeEditor* owner, int32_t startColumn, int32_t wordLine,
                                           const std::vector<CodeIdentifiers::Identifier*>& matches)
    : editor(owner), column(startColumn), line(wordLine) {
  size_t longest = 0;
  for (const CodeIdentifiers::Identifier* entry : matches) longest = std::max(longest, entry->name.size());
  const int count = static_cast<int>(matches.size());
  // With a character width of 8, a longest name of 30 gives 240 + 46 = 286, while one of 10 gives
  // 126 and is raised to 200.
  const int width = std::max<int>(kListMinWidth, static_cast<int>(longest) * editor->charWidth + kListNameRoom);
  // Only the list part is capped. At a line height of 16, three matches take 64 + 100 = 164, while
  // twenty would need 336, are cut to 200 and take 300; the rest is reached by scrolling.
  const int height = std::min(editor->lineHeight * count + kListLinesExtra, kListMaxLinesHeight) + kListInfoRoom;
  // Kept as a member because KeepBelowHint measures from this point each time, not from where the
  // list happens to stand.
  lineBottom = ScreenPointBelow(editor, column, line);
  lineBottom.x -= kListLeftShift;
  if (editor->font) {
    font = editor->font;
    // The form shares the editor's font, so it takes a reference of its own.
    font->AddRef();
  }
  backColor = kListFrameColour;
  padding = {1, 1, 1, 1};
  CreateNoActivatePopup(this, lineBottom, width, height);
  // Without a window the children are not made and `list` and `infoBox` stay null, which the other
  // methods test for.
  if (!hwnd) return;
  // Called while the popup is still hidden, so it first appears in its final place instead of
  // jumping below the hint.
  KeepBelowHint();
  infoBox = new CQelInfoBox(this, nullptr, QEL_POS_BOTTOM, width, kListInfoHeight, 2);
  infoBox->backColor = kListInfoColour;
  new CQelHSplitter(this, QEL_POS_BOTTOM);
  list = new CQelListView(this, QEL_POS_FILL, width, height,
                          WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER |
                              LVS_NOLABELWRAP);
  list->InsertColumn(0, nullptr, width - kListColumnInset);
  list->SetImageList(editor->imageList);
  for (CodeIdentifiers::Identifier* entry : matches) {
    names.push_back(entry->name);
    descriptions.push_back(entry->description);
    // Items are added in step with `names` and `descriptions`, and the list has no sort style, so
    // an item's index is also its index in both vectors. Accept and the description box rely on
    // this. The kind picks the icon.
    list->AddItem(entry->name.c_str(), entry->kind, static_cast<LPARAM>(names.size() - 1));
  }
  Realign();
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  // Selecting comes last: it raises the change notification whose handler reads `descriptions` and
  // writes to `infoBox`, so both must be ready.
  list->SelectItem(0);
}

CodeIdentifierWindow::~CodeIdentifierWindow() {
  // The slot is cleared only while it still names this window. After a Detach `editor` is null,
  // and the slot may already hold a newer list that must not be lost.
  if (editor && editor->completionWindow == this) editor->completionWindow = nullptr;
}

int CodeIdentifierWindow::SelectedIndex() {
  if (!list || !list->hwnd) return -1;
  // The search starts from -1, that is, from the first item, and the control returns -1 when
  // nothing is selected.
  return static_cast<int>(list->Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void CodeIdentifierWindow::MoveSelection(int delta) {
  const int count = list ? static_cast<int>(list->Send(LVM_GETITEMCOUNT)) : 0;
  if (count <= 0) return;
  // The selection stops at the ends and does not wrap: from the last of five items, +1 stays at 4.
  // With nothing selected (-1), a step either way lands on item 0.
  const int index = std::clamp(SelectedIndex() + delta, 0, count - 1);
  list->SelectItem(index);
  list->Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}

void CodeIdentifierWindow::Accept() {
  CodeEditor* target = editor;
  // The editor and the selection are read before Detach, which nulls `editor`. Detaching before
  // the edit means the editor no longer knows this popup when the text changes. `names` can still
  // be read, since the close is only posted.
  const int index = SelectedIndex();
  Detach();
  if (!target) return;
  // The entry's name is copied: the edit may close popups and refresh the entries.
  if (index >= 0 && static_cast<size_t>(index) < names.size()) {
    const std::u16string name = names[static_cast<size_t>(index)];
    // `column` is the word's start from when the list opened, while the end is the caret's
    // position now, so characters typed since then are replaced too.
    ReplaceWordBeforeCaret(*target, line, column, name);
  }
  if (target->hwnd) SetFocus(target->hwnd);
}

void CodeIdentifierWindow::Detach() {
  // The slot is freed at once, not when the window finally closes, so the editor can open another
  // list in the meantime.
  if (editor && editor->completionWindow == this) editor->completionWindow = nullptr;
  editor = nullptr;
  ClosePopupWindow(this);
}

void CodeIdentifierWindow::KeepBelowHint() {
  if (!hwnd || !editor) return;
  RECT own;
  GetWindowRect(hwnd, &own);
  // Starting again from the line's bottom lets the list move back up when the hint has become
  // shorter.
  LONG top = lineBottom.y;
  const CodeArgumentWindow* hint = editor->argumentWindow;
  if (hint && hint->hwnd && IsWindowVisible(hint->hwnd)) {
    RECT shown;
    GetWindowRect(hint->hwnd, &shown);
    const LONG right = lineBottom.x + (own.right - own.left);
    // The list drops only when the two share some width. With the line's bottom at 140, a list
    // from x 100 to 300 and a hint from 98 to 500 ending at 180, the top becomes 180.
    const bool overlapsAcross = shown.left < right && shown.right > lineBottom.x;
    if (overlapsAcross && shown.bottom > top) top = shown.bottom;
  }
  // A list already in place is left alone, which spares a needless move on each relayout of the
  // hint.
  if (own.left != lineBottom.x || own.top != top)
    SetWindowPos(hwnd, nullptr, lineBottom.x, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CodeIdentifierWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // lParam is a pointer only for the notify messages, so the message is tested before `header` is
  // dereferenced; for others the cast value is never followed.
  const bool fromList =
      (message == WM_NOTIFY || message == QM_NOTIFY) && header && list && header->hwndFrom == list->hwnd;
  if (fromList && message == QM_NOTIFY && header->code == LVN_ITEMCHANGED) {
    // The change notification comes for the item losing the selection as well as for the one
    // gaining it. The selection is therefore asked of the list, and -1 clears the box.
    const int index = SelectedIndex();
    const bool valid = index >= 0 && static_cast<size_t>(index) < descriptions.size();
    if (infoBox && infoBox->hwnd) {
      SetWindowTextW(infoBox->hwnd, AsWide(valid ? descriptions[static_cast<size_t>(index)].c_str() : u""));
      InvalidateRect(infoBox->hwnd, nullptr, TRUE);
    }
  } else if (fromList && message == WM_NOTIFY && header->code == NM_DBLCLK) {
    Accept();
    return 0;
  } else if (fromList && message == WM_NOTIFY && header->code == NM_CUSTOMDRAW) {
    // The list never has the focus: its selection is drawn in the focused colours all the same.
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
    // Without this answer at the first stage the control would not send the per-item stage handled
    // next.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && (draw->nmcd.uItemState & CDIS_SELECTED)) {
      // While the selected flag is set, the control paints the row in its own selection colours
      // and ignores clrText and clrTextBk. Clearing it affects this drawing only, not the
      // selection.
      draw->nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
      draw->clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
      draw->clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
    }
    return CDRF_DODEFAULT;
  } else if (fromList && message == WM_NOTIFY && header->code == NM_SETFOCUS) {
    // A click in the list leaves the keyboard with the editor.
    if (editor && editor->hwnd) SetFocus(editor->hwnd);
  } else if (message == WM_MOUSEACTIVATE) {
    // The click still reaches the list, so items can be selected with the mouse; only the
    // activation is refused.
    return MA_NOACTIVATE;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

// ---- The argument hint -------------------------------------------------------------------------

CodeArgumentWindow::CodeArgumentWindow(CodeEditor* owner, int32_t parenColumn, int32_t parenLine,
                                       CodeIdentifiers::Identifier* entry)
    : editor(owner), identifier(entry), column(parenColumn), line(parenLine) {
  POINT at = ScreenPointBelow(editor, column, line);
  at.x -= kHintLeftShift;
  backColor = kTransparentColor;
  // The size is provisional: Relayout needs the window's device context to measure the text, and
  // sets the real size before the popup is shown.
  CreateNoActivatePopup(this, at, kHintInitialWidth, kHintInitialHeight);
  if (!hwnd) return;
  Relayout();
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
}

CodeArgumentWindow::~CodeArgumentWindow() {
  if (editor && editor->argumentWindow == this) editor->argumentWindow = nullptr;
}

// UpdateArgument calls this when the call has been left. The object lives on until the posted
// close is handled, and the null `editor` turns later updates into no-ops.
void CodeArgumentWindow::Detach() {
  if (editor && editor->argumentWindow == this) editor->argumentWindow = nullptr;
  editor = nullptr;
  ClosePopupWindow(this);
}

const CodeIdentifiers::ArgumentList& CodeArgumentWindow::ShownList() const {
  // Needs an entry with at least one list, which PlanCompletion ensures, and a listIndex in range,
  // which SwitchList keeps by clamping. The entry is referenced, not copied, so it has to stay in
  // the editor's list while the hint uses it.
  return identifier->lists[static_cast<size_t>(listIndex)];
}

void CodeArgumentWindow::Draw(HDC dc) {
  HFONT normal = CreateFontW(kHintFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kHintFontName);
  HFONT bold = CreateFontW(kHintFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kHintFontName);
  // The DC's original font, pen and brush are kept and put back at the end, because a GDI object
  // must not be deleted while it is selected into a DC.
  HGDIOBJ oldFont = SelectObject(dc, normal);
  HBRUSH brush = CreateSolidBrush(kHintBackground);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  RECT client = {};
  ::GetClientRect(hwnd, &client);
  Rectangle(dc, 0, 0, client.right, client.bottom);
  SetBkColor(dc, kHintBackground);
  SetBkMode(dc, OPAQUE);
  ::SetTextColor(dc, 0);

  const CodeIdentifiers::ArgumentList& shown = ShownList();
  int x = kHintMargin;
  if (identifier->lists.size() > 1) {
    // x becomes the counter's width + the margin.
    x = DrawRun(dc, kHintMargin, kHintMargin, HintListCounter(listIndex, identifier->lists.size()));
  }
  ::SetTextColor(dc, kHintDescriptionColour);
  const std::u16string& description = shown.description.empty() ? identifier->description : shown.description;
  // The text wraps at 500 pixels, but the returned rectangle is as narrow as the text allows, so a
  // short description does not widen the hint.
  const RECT described = DrawWrapped(dc, x, kHintMargin, kHintMaxDescriptionWidth, description);
  const int h = described.bottom - described.top;
  // A description ending at x 124 gives 128, which is raised to the minimum of 200. From here on
  // the width only grows as wider parts are drawn.
  measuredWidth = std::max<int>(kHintMinWidth, described.right + kHintMargin);

  ::SetTextColor(dc, 0);
  // The signature line stands below the wrapped description: a description 16 high puts it at 16 +
  // 8 = 24.
  const int y = h + 2 * kHintMargin;
  std::u16string head = identifier->name + u"(";
  // The '(' is counted in the limit, so a name of 63 characters or more is cut and shown without
  // it.
  if (head.size() > kCodeMaxHintHead) head.resize(kCodeMaxHintHead);
  int cx = DrawRun(dc, x, y, head);
  for (size_t i = 0; i < shown.arguments.size(); ++i) {
    if (i > 0) cx = DrawRun(dc, cx, y, std::u16string{shown.separator, u' '});
    // An index past the last argument, from more separators than the list has arguments, matches
    // none, and nothing is drawn in bold.
    const bool current = static_cast<int32_t>(i) == argumentIndex;
    if (current) SelectObject(dc, bold);
    cx = DrawRun(dc, cx, y, shown.arguments[i].name);
    if (current) SelectObject(dc, normal);
  }
  cx = DrawRun(dc, cx, y, u")");
  measuredWidth = std::max(measuredWidth, cx + kHintMargin);

  // A list without arguments, or an index beyond its end, leaves out the argument line, and the
  // hint ends after the signature.
  if (argumentIndex >= 0 && static_cast<size_t>(argumentIndex) < shown.arguments.size()) {
    const CodeIdentifiers::Argument& argument = shown.arguments[static_cast<size_t>(argumentIndex)];
    const int argumentY = y + kHintLineStep;
    SelectObject(dc, bold);
    int ax = DrawRun(dc, x, argumentY, argument.name);
    SelectObject(dc, normal);
    ax = DrawRun(dc, ax, argumentY, u" \u2013 ");
    const int remaining = measuredWidth - kHintMargin - ax;
    // The description takes the width left in the hint, or its own one-line width up to 400 if
    // that is more. With a hint of 300 and ax at 100, 196 remain; a text 350 wide asks for 354 and
    // widens the hint. It is measured with the normal font, the one it is drawn in.
    const int wanted = std::min<int>(TextSize(dc, argument.description).cx + kHintMargin, kHintMaxArgumentWidth);
    const RECT r = DrawWrapped(dc, ax, argumentY, std::max(remaining, wanted), argument.description);
    measuredWidth = std::max<int>(measuredWidth, r.right + kHintMargin);
    // With y at 24 the argument line is at 44, and a description 14 high gives 44 + 4 + 14 = 62.
    // Without that line the height is 24 + 20 = 44.
    measuredHeight = argumentY + kHintMargin + (r.bottom - r.top);
  } else {
    measuredHeight = y + kHintLineStep;
  }

  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  DeleteObject(normal);
  DeleteObject(bold);
}

void CodeArgumentWindow::Relayout() {
  if (!hwnd) return;
  HDC dc = GetDC(hwnd);
  // Drawn only for the measurements: the output is clipped to the old size, so the window is
  // resized from them and then invalidated to be painted whole.
  Draw(dc);
  ReleaseDC(hwnd, dc);
  SetWindowPos(hwnd, nullptr, 0, 0, measuredWidth, measuredHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd, nullptr, FALSE);
  // A taller hint would reach over an open completion list.
  if (editor && editor->completionWindow) editor->completionWindow->KeepBelowHint();
}

void CodeArgumentWindow::UpdateArgument() {
  if (!editor) return;
  // The separator belongs to the list, so the count depends on which list is shown.
  const int32_t index = CurrentArgument(*editor, column, line, ShownList().separator);
  if (index == kCallLeft) {
    Detach();
    return;
  }
  // Most caret moves stay within one argument; returning here saves a measuring draw and a repaint
  // for each of them.
  if (index == argumentIndex) return;
  argumentIndex = index;
  Relayout();
}

bool CodeArgumentWindow::SwitchList(int delta) {
  // False tells OfferVerticalKey that the key was not used. With several lists the answer is true
  // even at either end, where the clamp leaves the same list shown.
  if (identifier->lists.size() <= 1) return false;
  listIndex = std::clamp(listIndex + delta, 0, static_cast<int32_t>(identifier->lists.size()) - 1);
  // The new list may use another separator, so the argument is counted again. UpdateArgument lays
  // out only when the index changes, hence the Relayout after it, which is needed for the new
  // list's text in any case.
  UpdateArgument();
  Relayout();
  return true;
}

LRESULT CodeArgumentWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Draw(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      // Draw fills the whole client area, so reporting the background as erased avoids a flicker
      // before each paint.
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    default:
      break;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

// ---- The editor's side -------------------------------------------------------------------------

void CodeEditor::ShowCompletion() {
  const CompletionPlan plan = PlanCompletion(*this, *this);
  // Done before the action is looked at, so a ')' before the caret closes the hint even when there
  // is nothing to complete.
  if (plan.closeHint && argumentWindow) argumentWindow->Detach();
  switch (plan.action) {
    case CompletionPlan::Action::kNothing:
      return;
    case CompletionPlan::Action::kCloseAll:
      ClosePopups(false);
      return;
    case CompletionPlan::Action::kHint:
      // Both popups go first: a '(' typed inside another call replaces the outer function's hint
      // with the inner one's.
      EndPopups(false);
      argumentWindow = new CodeArgumentWindow(this, plan.column, plan.line, plan.target);
      return;
    case CompletionPlan::Action::kList:
      // The hint is updated before the list is built, because the list places itself below the
      // hint and needs its final size, or its absence.
      if (argumentWindow) argumentWindow->UpdateArgument();
      // The old list closes even when nothing matches now, so it never goes on offering entries
      // for a word that has changed.
      if (completionWindow) completionWindow->Detach();
      if (plan.matches.empty()) return;
      completionWindow = new CodeIdentifierWindow(this, plan.column, plan.line, plan.matches);
      return;
  }
}

void CodeEditor::EndPopups(bool keepArgumentHint) {
  if (completionWindow) completionWindow->Detach();
  if (!keepArgumentHint && argumentWindow) argumentWindow->Detach();
}

void CodeEditor::SetImageList(CQelImageList* list) {
  // The new list is referenced before the old one is released, so setting the same list again
  // cannot drop its last reference in between.
  if (list) list->AddRef();
  CQelImageList::Release(imageList);
  imageList = list;
}

bool CodeEditor::AcceptCompletion() {
  // False means there was no list, so the caller can treat the key as ordinary input. With a list
  // open the key counts as used even if no item was selected.
  if (!completionWindow) return false;
  completionWindow->Accept();
  return true;
}

bool CodeEditor::OfferVerticalKey(int delta) {
  // An open list takes the vertical keys before the hint does, so the hint's argument lists can be
  // switched only while no completion list is showing.
  if (completionWindow) {
    completionWindow->MoveSelection(delta);
    return true;
  }
  return argumentWindow && argumentWindow->SwitchList(delta);
}

void CodeEditor::UpdateArgumentHint() {
  if (argumentWindow) argumentWindow->UpdateArgument();
}

void AttachCompletion(CodeEditor& editor, CQelImageList* images, const SchemeVariableTable* variables) {
  // The editor takes its own reference to the images, so the caller's reference remains the
  // caller's to release.
  editor.SetImageList(images);
  AddLanguageReference(editor, variables);
}
