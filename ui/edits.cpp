// The edit family: colours, keys, selection and text of single- and multi-line edits.
#include "ui/edits.h"

#include <cstdlib>

#include "platform/wide.h"
#include "ui/clipboard.h"
#include "ui/container.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

// Puts a chain of message handlers in front of the system's EDIT window: each class takes the
// messages it cares about and passes the rest to its base, down to CQelControl. The text and
// selection live in the window itself, so the methods work by sending it messages. The
// constructors that take a parent create that window first and only then set its length limit.
CQelCustomEdit::CQelCustomEdit() {
  backColor = GetSysColor(COLOR_WINDOW);
  cursor = -1;  // the edit's own I-beam
}

void CQelCustomEdit::SetBackColor(COLORREF color) {
  CQelControl::SetBackColor(color);
  // QM_CTLCOLOR is answered from `background` as well as backColor, so a new colour goes to both.
  background.Set(color);
}

LRESULT CQelCustomEdit::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Clipboard handling comes before the switch: a message it takes reaches neither the cases below
  // nor the edit.
  if (HandleEditClipboard(hwnd, message, wParam)) return 0;
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
        Send(EM_SETSEL, 0, -1);
        Send(EM_SCROLLCARET);
        return 0;
      }
      break;
    case WM_CHAR:
      // The owner form sees the character before the edit does; a nonzero answer swallows it.
      if (SendMessageW(GetOwnerForm(hwnd), QM_EDITCHAR, wParam, reinterpret_cast<LPARAM>(hwnd))) return 1;
      break;
    case QM_CTLCOLOR:
      return background.Answer(reinterpret_cast<HDC>(wParam), textColor, backColor);
    case WM_LBUTTONDOWN: {
      // The edit places the caret, then takes the focus itself: that focus selects nothing.
      focusByClick = true;
      // WM_SETFOCUS arrives nested inside this call, so the flag must be set before it and cleared
      // after it.
      const LRESULT result = CQelControl::WndProc(message, wParam, lParam);
      focusByClick = false;
      return result;
    }
    case WM_LBUTTONDBLCLK:
      // The owner hears of the double click, and the edit selects the word under the pointer (a
      // whole number), which the user's typing then replaces.
      CQelControl::WndProc(message, wParam, lParam);
      // The owner's handler may have destroyed the window, hence the check.
      return hwnd ? DefaultStep(message, wParam, lParam) : 0;
    case WM_SETFOCUS: {
      const LRESULT result = CQelControl::WndProc(message, wParam, lParam);
      // Selecting everything after a click would undo the caret position the click chose.
      if (selectAllOnFocus && !focusByClick && hwnd) {
        Send(EM_SETSEL, 0, -1);
        Send(EM_SCROLLCARET);
      }
      return result;
    }
    default:
      break;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}

char16_t* CQelCustomEdit::GetText() {
  if (!hwnd) return nullptr;
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return nullptr;
  // The length excludes the terminator: 5 characters need 6 units, 12 bytes.
  auto* text = static_cast<char16_t*>(std::malloc((static_cast<size_t>(length) + 1) * sizeof(char16_t)));
  if (!text) return nullptr;
  GetWindowTextW(hwnd, AsWide(text), length + 1);
  if (!text[0]) {
    std::free(text);
    return nullptr;
  }
  return text;
}

void CQelCustomEdit::SetSelection(int start, int end) {
  Send(EM_SETSEL, static_cast<WPARAM>(start), end);
  // EM_SETSEL alone does not scroll the caret into view.
  Send(EM_SCROLLCARET);
}

CQelEdit::CQelEdit(CQelContainer* parent, int, uint32_t positionCode, int width, int height, bool readOnly,
                   int maxLength) {
  selectAllOnFocus = true;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
  if (readOnly) style |= ES_READONLY;
  Create(WS_EX_CLIENTEDGE, L"EDIT", nullptr, style, positionCode, width, height, parent);
  Send(EM_LIMITTEXT, static_cast<WPARAM>(maxLength));
}

LRESULT CQelEdit::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A single-line EDIT beeps at Return's character, so it is dropped here.
  if (message == WM_CHAR && wParam == VK_RETURN) return 0;
  return CQelCustomEdit::WndProc(message, wParam, lParam);
}

LRESULT CQelCustomMemo::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) {
    LRESULT code = CQelCustomEdit::WndProc(message, wParam, lParam);
    // The Tab bit is set or cleared whatever the edit itself reported.
    code = wantTab ? (code | DLGC_WANTTAB) : (code & ~static_cast<LRESULT>(DLGC_WANTTAB));
    if (!wantReturn) code |= DLGC_WANTALLKEYS;
    return code;
  }
  if (message == WM_CHAR && wParam == VK_RETURN && !wantReturn) return 0;
  return CQelCustomEdit::WndProc(message, wParam, lParam);
}

CQelMemo::CQelMemo(CQelContainer* parent, int, uint32_t positionCode, int width, int height, int maxLength,
                   bool wordWrap, bool readOnly, bool wantReturn, int, bool wantTab)
    : CQelCustomMemo(wantReturn, wantTab) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
  // A multi-line EDIT wraps its lines unless it can scroll sideways.
  if (!wordWrap) style |= WS_HSCROLL | ES_AUTOHSCROLL;
  if (readOnly) style |= ES_READONLY;
  Create(WS_EX_CLIENTEDGE, L"EDIT", nullptr, style, positionCode, width, height, parent);
  Send(EM_LIMITTEXT, static_cast<WPARAM>(maxLength));
}

void CQelMemo::AppendText(const char16_t* text) {
  if (!text || !hwnd) return;
  const int end = GetWindowTextLengthW(hwnd);
  // An empty selection at the end makes EM_REPLACESEL insert there instead of overwriting what the
  // user had selected.
  SetSelection(end, end);
  Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(AsWide(text)));
  const int newEnd = GetWindowTextLengthW(hwnd);
  SetSelection(newEnd, newEnd);
}
