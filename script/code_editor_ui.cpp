// CodeEditor's window: messages into CodeText's input, painting through an off-screen bitmap of
// the update rectangle, scroll bars, redraws and notifications, and the clipboard.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/wide.h"
#include "script/code_editor.h"
#include "script/limits.h"
#include "ui/clipboard_text.h"
#include "ui/draw_helpers.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/user_dialogs.h"

namespace {

// Turns window messages into calls on the text model and draws the model's state. Input goes from
// WndProc to the model's handlers, which change the text and call back through the hooks here to
// mark areas for redraw, tell the owner form, take the focus and move the view. Drawing follows on
// WM_PAINT, where Paint measures the font, draws the gutter and has PaintLine draw the lines that
// touch the update area. The client size, scroll offsets and character cell are fields shared with
// the model. The hooks do nothing without a window.
constexpr COLORREF kGutterColour = 0xE0E0E0;
constexpr COLORREF kBreakpointColour = 0x000099;
constexpr COLORREF kTextBackground = 0xFFFFFF;
constexpr COLORREF kErrorLineColour = 0x9999FF;
constexpr COLORREF kExecutionLineColour = 0xCCEECC;
constexpr COLORREF kUnterminatedColour = 0xCCCCEE;
constexpr COLORREF kBracketColour = 0xDDDDDD;
constexpr COLORREF kSelectionColour = 0xFFCC99;
// A COLORREF holds blue in its high byte, so 0xFF0000 is pure blue and 0x0000BB a dark red.
// PaintLine indexes this table by token kind without a range check, so a new kind needs an entry
// here.
constexpr COLORREF kTokenColours[] = {0x000000, 0xFF0000, 0x0000BB, 0x009900};  // CodeTokenKind order
constexpr int kBreakpointLeft = 2, kBreakpointRight = 13, kBreakpointSize = 11;
constexpr int kCaretInset = 2;
constexpr int kGutterCursor = 13;  // the program's cursor resource 32761
constexpr int kTextCursor = 22;    // IDC_IBEAM
constexpr LRESULT kWantedKeys = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
constexpr char16_t kEditorFontName[] = u"Courier New";
constexpr int kEditorFontHeight = -14;

// Positions are computed in 64 bits and limited here before they narrow to int, so a line or
// column far outside the window stays on its own side instead of wrapping round into view.
int Pixel(int64_t value) {
  return static_cast<int>(std::clamp(value, -script_limits::kMaxPixelOffset, script_limits::kMaxPixelOffset));
}

// Fills by drawing an empty string with an opaque rectangle, which needs no brush to create and
// delete. The background colour of the DC stays changed afterwards.
void Fill(HDC dc, int64_t left, int64_t top, int64_t right, int64_t bottom, COLORREF colour) {
  RECT r = {Pixel(left), Pixel(top), Pixel(right), Pixel(bottom)};
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// GetKeyState sets the high bit of its short result while the key is down, which makes the value
// negative.
bool KeyHeld(int key) { return GetKeyState(key) < 0; }

}  // namespace

// CodeText's constructor has already set an empty text, but virtual calls made there cannot reach
// this class. SetText therefore runs again at the end, once the window, font and client size
// exist.
CodeEditor::CodeEditor(CQelContainer* parent, uint32_t positionCode, int width, int height) {
  Create(WS_EX_STATICEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, positionCode,
         width, height, parent);
  // Without a window there is no timer and no font; editorFont stays null, which Paint allows for.
  if (!hwnd) return;
  SetTimer(hwnd, CODE_EDITOR_TIMER_ID, kCodeTimerPeriod, nullptr);
  editorFont = new CQelFont(kEditorFontName, kEditorFontHeight, FW_NORMAL);
  editorFont->AddRef();
  SetFont(editorFont);
  RECT client;
  ::GetClientRect(hwnd, &client);
  clientWidth = client.right;
  clientHeight = client.bottom;
  SetText(nullptr);
}

CodeEditor::~CodeEditor() {
  completionCountdown = 0;
  EndPopups(false);
  SetImageList(nullptr);
  // The viewer is not owned, so it is asked to close by a posted message and forgotten, not
  // deleted.
  if (valueWindow && valueWindow->hwnd) PostMessageW(valueWindow->hwnd, WM_CLOSE, kModalCancel, 0);
  valueWindow = nullptr;
  CQelFont::Release(editorFont);
}

// ---- Hooks -------------------------------------------------------------------------------------

void CodeEditor::Invalidate(const CodeArea& area) {
  if (!hwnd) return;
  if (area.kind == CodeAreaKind::kAll) {
    // Nothing asks for erasing: Paint covers the gutter and the text area itself, and an erase
    // before it would only flicker.
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  const CodeRect r = AreaRect(area);
  const RECT rect = {r.left, r.top, r.right, r.bottom};
  InvalidateRect(hwnd, &rect, FALSE);
}

// The owner form gets a WM_COMMAND with id 0, the code in the high word and this window in lParam.
// It is sent, not posted, so the owner's handler runs before this returns and may read the text;
// the model has to be consistent by then.
void CodeEditor::Notify(uint16_t code) {
  if (!hwnd) return;
  SendMessageW(GetOwnerForm(hwnd), WM_COMMAND, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(hwnd));
}

void CodeEditor::TakeFocus() {
  if (hwnd && GetFocus() != hwnd) SetFocus(hwnd);
}

void CodeEditor::ScrollView(int32_t dx, int32_t dy, int32_t fromX) {
  if (!hwnd) return;
  // The same rectangle limits what moves and what is clipped, so pixels left of fromX stay still.
  // SW_INVALIDATE then marks the uncovered strip for painting.
  RECT area = {fromX, 0, clientWidth, clientHeight};
  ScrollWindowEx(hwnd, dx, dy, &area, &area, nullptr, nullptr, SW_INVALIDATE);
}

void CodeEditor::SetScrollBars(const CodeScrollBar& vertical, const CodeScrollBar& horizontal) {
  if (!hwnd) return;
  const CodeScrollBar* bars[] = {&vertical, &horizontal};
  const int kinds[] = {SB_VERT, SB_HORZ};
  for (int i = 0; i < 2; ++i) {
    // A bar that would not change is not set again: every keystroke asks, and each setting
    // redraws the bar.
    CodeScrollBar& shown = shownBars[i];
    if (shownBarsValid && shown.maximum == bars[i]->maximum && shown.page == bars[i]->page &&
        shown.position == bars[i]->position)
      continue;
    shown = *bars[i];
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    // SIF_DISABLENOSCROLL greys out a bar that has nothing to scroll instead of hiding it, so the
    // client area keeps its size.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMax = bars[i]->maximum;
    // The page is unsigned in SCROLLINFO; a negative one would become a huge number.
    info.nPage = static_cast<UINT>(std::max(bars[i]->page, 0));
    info.nPos = bars[i]->position;
    SetScrollInfo(hwnd, kinds[i], &info, TRUE);
  }
  // Until the first call has gone through, the zeros in shownBars say nothing about the real bars,
  // so both are set whatever their values.
  shownBarsValid = true;
}

// The base call cancels a pending completion before the open windows are ended. The value viewer
// closes even when the argument hint is kept.
void CodeEditor::ClosePopups(bool keepArgumentHint) {
  CodeText::ClosePopups(keepArgumentHint);
  EndPopups(keepArgumentHint);
  if (valueWindow && valueWindow->hwnd) PostMessageW(valueWindow->hwnd, WM_CLOSE, kModalCancel, 0);
  valueWindow = nullptr;
}

// ---- Clipboard ---------------------------------------------------------------------------------

void CodeEditor::Copy() {
  if (!HasSelection()) return;
  const std::u16string text = GetSelectedText();
  // A selection lying wholly past the end of its line gives no text, and the clipboard then keeps
  // what it had.
  if (!text.empty()) WriteClipboardText(hwnd, text.data(), text.size());
}

void CodeEditor::Cut() {
  if (readOnly || !HasSelection()) return;
  const std::u16string text = GetSelectedText();
  if (text.empty()) return;
  SaveUndoSnapshot();
  // The text goes only once it is on the clipboard.
  if (WriteClipboardText(hwnd, text.data(), text.size())) DeleteSelection();
}

void CodeEditor::Paste() {
  // Windows offers CF_TEXT also when a program has put only Unicode text on the clipboard, so this
  // test covers both.
  if (readOnly || !IsClipboardFormatAvailable(CF_TEXT)) return;
  SaveUndoSnapshot();  // taken even when the clipboard then fails, as the editor always did
  std::u16string text;
  const ClipboardRead read = ReadClipboardText(hwnd, text);
  // A clipboard that could not be opened leaves the selection alone, while one without text still
  // removes it: InsertText(nullptr) deletes the selection and inserts nothing.
  if (read == ClipboardRead::kNotOpened) return;
  if (read == ClipboardRead::kNoText) InsertText(nullptr);
  else InsertText(text.data(), text.size());
}

// ---- Find and replace --------------------------------------------------------------------------

void CodeEditor::ShowFindDialog() {
  (new FindReplaceDialog(this, false))->ShowModal();
  TakeFocus();
}

void CodeEditor::ShowReplaceDialog() {
  if (readOnly) return;
  (new FindReplaceDialog(this, true))->ShowModal();
  TakeFocus();
}

void CodeEditor::ReplaceAll(HWND owner, const char16_t* text, const char16_t* replacement, int options) {
  const int32_t count = ReplaceAllCount(text, replacement, options);
  // A negative count ends without a message; zero replacements are still reported.
  if (count < 0) return;
  GetUserDialogs().ShowMessage(owner, ReplaceAllMessage(count).c_str(), u"Замена", MB_ICONINFORMATION);
}

// ---- Painting ----------------------------------------------------------------------------------

int64_t CodeEditor::DrawTabbedText(HDC dc, int64_t x, int64_t y, int64_t x0, const char16_t* text, int64_t count) {
  if (count < 0) count = static_cast<int64_t>(std::char_traits<char16_t>::length(text));
  const int64_t tabWidth = int64_t(kCodeTabCells) * charWidth;
  int64_t start = 0;
  // The loop runs one step past the last character so that the run after the last tab is drawn
  // too.
  for (int64_t i = 0; i <= count; ++i) {
    if (i < count && text[i] != u'\t') continue;
    if (i > start) {
      TextOutW(dc, Pixel(x), Pixel(y), AsWide(text + start), static_cast<int>(i - start));
      x += (i - start) * charWidth;
    }
    // Moves to the next tab stop, always at least one pixel on. With x0 = 20 and a tab width of
    // 32, a tab at x = 45 gives 20 + (25 / 32 + 1) * 32 = 52, and a tab exactly on the stop at 52
    // goes on to 84.
    if (i < count && tabWidth > 0) x = x0 + ((x - x0) / tabWidth + 1) * tabWidth;
    start = i + 1;
  }
  return x;
}

void CodeEditor::PaintLine(HDC dc, int32_t line, int64_t top, std::vector<CodeToken>& tokens) {
  // The layers are drawn from back to front: line band, bracket cells, selection, then text.
  // Changing the order would hide the brackets or the selection under a band.
  const int64_t x0 = int64_t(kCodeTextLeft) - scrollX, bottom = top + lineHeight;
  COLORREF background = kTextBackground;
  // Only one band shows per line: the error line wins over the execution line, and both win over
  // the band after an unclosed literal.
  if (line == errorLine) background = kErrorLineColour;
  else if (line == executionLine) background = kExecutionLineColour;
  else if (unterminatedMark >= 0 && line >= unterminatedMark) background = kUnterminatedColour;
  if (background != kTextBackground) Fill(dc, kCodeGutterWidth, top, clientWidth, bottom, background);
  for (int k = 0; k < 2; ++k) {
    // A negative first entry means that no bracket pair is marked.
    if (bracketLine[k] != line || bracketLine[0] < 0) continue;
    const int64_t x = x0 + ColumnOffset(line, bracketColumn[k]);
    Fill(dc, x, top, x + charWidth, bottom, kBracketColour);
  }
  int32_t from, to;
  if (SelectedSpan(line, from, to)) Fill(dc, x0 + ColumnOffset(line, from), top, x0 + ColumnOffset(line, to), bottom, kSelectionColour);

  const bool openLiteral = TokenizeLine(line, tokens);
  const char16_t* text = Line(line).data();
  for (const CodeToken& token : tokens) {
    ::SetTextColor(dc, kTokenColours[static_cast<int>(token.kind)]);
    const int64_t x = x0 + token.cell * charWidth;
    // A keyword goes out as one run. Other tokens may contain tabs, and their stops count from the
    // start of the line at x0, not from the token.
    if (token.kind == CodeTokenKind::kKeyword) TextOutW(dc, Pixel(x), Pixel(top), AsWide(text + token.start), token.length);
    else DrawTabbedText(dc, x, top, x0, text + token.start, token.length);
  }
  // The mark comes from a scan that ignores comments, so the quote in "// don't" counts there as
  // an open literal. The tokenizer's answer for this line is handed on after drawing.
  CorrectUnterminatedMark(line, openLiteral);
}

void CodeEditor::Paint(HDC dc) {
  RECT client;
  GetClientRect(&client);
  clientWidth = client.right - client.left;
  clientHeight = client.bottom - client.top;
  HGDIOBJ oldFont = SelectObject(dc, editorFont ? editorFont->handle : GetStockObject(SYSTEM_FIXED_FONT));
  SIZE w = {};
  GetTextExtentPoint32W(dc, L"W", 1, &w);
  const bool remeasured = (w.cx > 0 && w.cx != charWidth) || (w.cy > 0 && w.cy != lineHeight);
  // The measured cell is stored before the visible lines are worked out, since line positions and
  // columns depend on it. A zero measurement keeps the earlier value.
  if (w.cx > 0) charWidth = w.cx;
  if (w.cy > 0) lineHeight = w.cy;
  int32_t first, last;
  VisibleLines(first, last);

  const RECT gutter = {0, 0, kCodeGutterWidth, clientHeight};
  if (RectVisible(dc, &gutter)) {
    Fill(dc, 0, 0, kCodeGutterWidth, clientHeight, kGutterColour);
    HBRUSH brush = CreateSolidBrush(kBreakpointColour);
    HPEN pen = CreatePen(PS_SOLID, 1, kBreakpointColour);
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    for (int32_t n = first; n <= last; ++n) {
      if (!HasBreakpoint(n)) continue;
      // Centres the dot in the line: with a line height of 16 it starts (16 - 11) / 2 = 2 pixels
      // below the top.
      const int t = Pixel(LineTop(n) + (lineHeight - kBreakpointSize) / 2);
      Ellipse(dc, kBreakpointLeft, t, kBreakpointRight, t + kBreakpointSize);
    }
    // GDI does not delete an object that is still selected into a DC, so the old brush and pen go
    // back first.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
  }
  const RECT textArea = {kCodeGutterWidth, 0, clientWidth, clientHeight};
  if (RectVisible(dc, &textArea)) {
    Fill(dc, kCodeGutterWidth, 0, clientWidth, clientHeight, kTextBackground);
    const int saved = SaveDC(dc);
    // The clip keeps text that is scrolled to the left from running over the gutter, which is
    // already drawn.
    IntersectClipRect(dc, textArea.left, textArea.top, textArea.right, textArea.bottom);
    // Transparent text leaves the bands and the selection visible behind it; Fill stays opaque
    // because it asks for that itself.
    SetBkMode(dc, TRANSPARENT);
    std::vector<CodeToken> tokens;
    for (int32_t n = first; n <= last; ++n) {
      const int64_t top = LineTop(n);
      const RECT lineRect = {kCodeGutterWidth, Pixel(top), clientWidth, Pixel(top + lineHeight)};
      if (RectVisible(dc, &lineRect)) PaintLine(dc, n, top, tokens);
    }
    // The caret is drawn here and shows during the first half of the blink period. Setting
    // blinkPhase to 0, as the edits do, therefore makes it visible at once.
    if (blinkPhase < blinkPeriod / 2 && HasFocus()) {
      const int64_t x = int64_t(kCodeTextLeft) - scrollX + ColumnOffset(caretLine, caretColumn);
      const int64_t top = LineTop(caretLine);
      RECT caret = {Pixel(x), Pixel(top + kCaretInset), Pixel(x + 1), Pixel(top + lineHeight - kCaretInset)};
      FillRect(dc, &caret, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    RestoreDC(dc, saved);
  }
  SelectObject(dc, oldFont);
  // The first paint measures the font: the scroll ranges follow.
  if (remeasured) UpdateScrollBars();
}

// ---- Messages ----------------------------------------------------------------------------------

LRESULT CodeEditor::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Cases that return have consumed their message; those that break also pass it to CQelControl.
  try {
    switch (message) {
      case WM_SIZE:
        Resize(LOWORD(lParam), HIWORD(lParam));
        break;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        InvalidateCaret();
        break;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC target = BeginPaint(hwnd, &ps);
        const RECT& r = ps.rcPaint;
        const int width = r.right - r.left, height = r.bottom - r.top;
        HDC memory = width > 0 && height > 0 ? CreateCompatibleDC(target) : nullptr;
        HBITMAP bitmap = memory ? CreateCompatibleBitmap(target, width, height) : nullptr;
        if (bitmap) {
          // Layers go to a bitmap of the update rectangle, then to the screen in one copy.
          HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
          // Paint works in client coordinates. With an update rectangle starting at (100, 40),
          // this shift puts that point on pixel (0, 0) of the bitmap.
          SetViewportOrgEx(memory, -r.left, -r.top, nullptr);
          // A clip region is in device units, so it starts at 0 despite the shifted origin. It
          // lets RectVisible in Paint skip the lines outside the update rectangle.
          HRGN clip = CreateRectRgn(0, 0, width, height);
          SelectClipRgn(memory, clip);
          DeleteObject(clip);
          try {
            Paint(memory);
          } catch (...) {
            // Out of memory while drawing: the rest of this paint is lost, the window stays usable.
          }
          BitBlt(target, r.left, r.top, width, height, memory, r.left, r.top, SRCCOPY);
          SelectObject(memory, oldBitmap);
          DeleteObject(bitmap);
        } else if (width > 0 && height > 0) {
          // When no bitmap can be made, the drawing goes straight to the window.
          Paint(target);
        }
        if (memory) DeleteDC(memory);
        EndPaint(hwnd, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 0;
      case WM_GETDLGCODE:
        return kWantedKeys;
      case WM_KEYDOWN:
        if (KeyDown(static_cast<int>(wParam), KeyHeld(VK_CONTROL), KeyHeld(VK_SHIFT))) return 0;
        break;
      case WM_CHAR:
        if (CharTyped(static_cast<char16_t>(wParam), KeyHeld(VK_CONTROL), KeyHeld(VK_SHIFT))) return 0;
        break;
      case WM_UNICHAR:
        // Answering 1 to this probe tells the sender that the window takes WM_UNICHAR.
        if (wParam == UNICODE_NOCHAR) return 1;
        if (!readOnly && !KeyHeld(VK_CONTROL)) {
          // 8 is the backspace character. At column 0 it passes -1, which DeleteChar takes as a
          // join with the line above.
          if (wParam == 8) {
            DeleteChar(caretColumn - 1, caretLine);
          } else if (wParam <= 0xFFFF) {
            InsertChar(static_cast<char16_t>(wParam));
          } else if (wParam <= 0x10FFFF) {
            // Splits a code point above 0xFFFF into a surrogate pair; 0xD7C0 is 0xD800 less the
            // 0x10000 offset shifted by 10. U+1F600 gives 0xD7C0 + 0x7D = 0xD83D and 0xDC00 +
            // 0x200 = 0xDE00.
            const char16_t pair[] = {static_cast<char16_t>(0xD7C0 + (wParam >> 10)),
                                     static_cast<char16_t>(0xDC00 + (wParam & 0x3FF))};
            InsertText(pair, 2);
          }
        }
        break;
      case WM_TIMER:
        if (wParam == CODE_EDITOR_TIMER_ID) Tick();
        return 0;
      case WM_VSCROLL:
      case WM_HSCROLL: {
        // The bar has moved itself: what it shows is noted before the view follows.
        const bool vertical = message == WM_VSCROLL;
        const int position = ApplyScrollCode(vertical ? SB_VERT : SB_HORZ, LOWORD(wParam), hwnd);
        shownBars[vertical ? 0 : 1].position = position;
        vertical ? ScrollVerticallyTo(position) : ScrollHorizontallyTo(position);
        return 0;
      }
      case WM_MOUSEWHEEL:
        if (GET_WHEEL_DELTA_WPARAM(wParam) == 0) break;
        Wheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
      case WM_MOUSEMOVE:
        // The cursor is chosen before the message goes on to the base class below. The coordinates
        // are read as signed, since they can be negative while the mouse is captured.
        cursor = MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) ? kGutterCursor : kTextCursor;
        break;
      case WM_LBUTTONDOWN:
        LeftButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (wParam & (MK_SHIFT | MK_CONTROL)) != 0);
        break;
      case WM_LBUTTONUP:
        LeftButtonUp();
        break;
      default:
        break;
    }
  } catch (const std::bad_alloc&) {
    // An edit that runs out of memory stops with the text whole and nothing announced.
    return 0;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}
