// Spin edit and its arrows: value rules, stepping, taking over typed text, the right text margin.
#include "ui/spin_edit.h"

#include <commctrl.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "model/text.h"
#include "platform/wide.h"
#include "ui/container.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

CQelUpDown::CQelUpDown(HWND spinEdit, int x, int width, int height) {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&icc);
  // Created directly: its parent is the edit, not a container.
  HWND window = CreateWindowExW(0, UPDOWN_CLASSW, nullptr,
                                WS_CHILD | WS_VISIBLE | UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, x,
                                0, width, height, spinEdit, nullptr, g_instance, nullptr);
  if (!window) return;
  hwnd = window;
  SetPropW(window, AsWide(g_windowPropName), this);
  prevWndProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(QelWndProc)));
}

LRESULT CQelUpDown::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      // The arrows end their auto-repeat only on a button-up that finds them holding the capture:
      // they see it first and let the capture go themselves.
      const bool hadCapture = GetCapture() == hwnd;
      const LRESULT result = DefaultStep(message, wParam, lParam);
      if (hwnd && GetCapture() == hwnd) ReleaseCapture();
      if (hadCapture && hwnd) ReportButtonUp(lParam);
      return result;
    }
    default:
      return CQelControl::WndProc(message, wParam, lParam);
  }
}

CQelSpinEdit::CQelSpinEdit(CQelContainer* parent, int controlId, bool integer, double low, double high, double by,
                           int, int width)
    : value(low), integerMode(integer), step(by), minimum(low), maximum(high) {
  Create(WS_EX_CLIENTEDGE, L"EDIT", nullptr,
         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | ES_AUTOHSCROLL, QEL_POS_AUTO, width,
         kHeight, parent);
  if (!hwnd) return;
  SetWindowLongW(hwnd, GWL_ID, controlId);
  Send(EM_LIMITTEXT, kTextLimit);
  SetTextMargin();
  arrows = new CQelUpDown(hwnd, GetClientWidth() - arrowWidth - 2, arrowWidth, kArrowHeight);
  if (integerMode) {
    SetInt(static_cast<int32_t>(value));
  } else {
    SetValue(value);
  }
}

// A single-line edit ignores a formatting rectangle; its right margin keeps text off the arrows.
void CQelSpinEdit::SetTextMargin() { Send(EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, arrowWidth + 2)); }

void CQelSpinEdit::Clamp() {
  if (minimum == 0 && maximum == 0) return;
  if (value > maximum) value = maximum;
  if (value < minimum) value = minimum;
}

// The leading integer of a typed text (spaces, one sign, digits; 0 when no digit follows), as a
// double so that a number too long for an int is still a number beyond any limit.
static double ReadLeadingInteger(const char16_t* text) {
  while (*text == u' ' || *text == u'\t') ++text;
  const bool negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  double n = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) n = n * 10 + (*text - u'0');
  return negative ? -n : n;
}

// A typed number as ParseDouble reads it (0 when unreadable), except that a number too large for
// a double is taken as the largest double of its sign, so that the clamp makes it the nearest
// limit like any other number out of range, and one too small as zero.
static double ReadTypedNumber(const char16_t* text) {
  const double n = ParseDouble(text, std::numeric_limits<double>::quiet_NaN());
  if (!std::isnan(n)) return n;
  bool negative = false;
  for (const char16_t* p = text; *p; ++p) {
    if (*p == u'e' || *p == u'E') {
      if (p[1] == u'-') return 0;
      break;
    }
    if (*p == u'-') negative = true;
  }
  return negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
}

// Limits an integer value to the int range too, for a spin edit without limits.
static int32_t ToInt32(double x) {
  if (x >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (x <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

int32_t CQelSpinEdit::GetInt() {
  if (IsModified()) {
    char16_t text[kReadLimit] = {};
    GetWindowTextW(hwnd, AsWide(text), kReadLimit);
    value = ReadLeadingInteger(text);
    ClearModified();
  }
  Clamp();
  value = ToInt32(value);
  return static_cast<int32_t>(value);
}

void CQelSpinEdit::SetInt(int32_t n) {
  value = n;
  Clamp();
  char16_t text[kReadLimit];
  FormatText(text, kReadLimit, u"%d", static_cast<int>(value));
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(AsWide(text)));
  ClearModified();
}

double CQelSpinEdit::GetValue() {
  if (IsModified()) {
    char16_t text[kReadLimit] = {};
    GetWindowTextW(hwnd, AsWide(text), kReadLimit);
    value = ReadTypedNumber(text);
    ClearModified();
  }
  Clamp();
  return value;
}

void CQelSpinEdit::SetValue(double x) {
  value = x;
  Clamp();
  char16_t text[kReadLimit];
  FormatDouble(value, text, -1);
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(AsWide(text)));
  ClearModified();
}

void CQelSpinEdit::Step(bool up) {
  if (integerMode) {
    const int32_t by = static_cast<int32_t>(step);  // a fractional step truncates (0.5 never moves)
    SetInt(GetInt() + (up ? by : -by));
  } else if (multiplicative) {
    SetValue(up ? GetValue() * step : GetValue() / step);
  } else {
    SetValue(up ? GetValue() + step : GetValue() - step);
  }
  SendMessageW(GetOwnerForm(hwnd), QM_SPINCHANGE, up ? kSpinStepUp : kSpinStepDown, reinterpret_cast<LPARAM>(hwnd));
}

LRESULT CQelSpinEdit::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      SetTextMargin();
      RECT r;
      ::GetClientRect(hwnd, &r);
      if (arrows && arrows->hwnd) {
        MoveWindow(arrows->hwnd, r.right - arrowWidth - 2, 0, arrowWidth, r.bottom - 3, TRUE);
      }
      break;
    }
    case WM_KILLFOCUS: {
      if (keepOnFocusLoss) break;
      const bool typed = IsModified();
      // An emptied text keeps the previous value and shows it again.
      if (typed && GetWindowTextLengthW(hwnd) > 0) {
        if (integerMode) {
          GetInt();
        } else {
          GetValue();
        }
      }
      Clamp();
      // The edit shows the value in force, also when the owner read the typed text before (which
      // clamped the value and took the modified flag, leaving an out-of-range text on view).
      char16_t shown[kReadLimit] = {}, inForce[kReadLimit];
      GetWindowTextW(hwnd, AsWide(shown), kReadLimit);
      if (integerMode) {
        FormatText(inForce, kReadLimit, u"%d", static_cast<int>(ToInt32(value)));
      } else {
        FormatDouble(value, inForce, -1);
      }
      if (!StringsEqual(shown, inForce)) {
        if (integerMode) {
          SetInt(ToInt32(value));
        } else {
          SetValue(value);
        }
      }
      if (typed) SendMessageW(GetOwnerForm(hwnd), QM_SPINCHANGE, kSpinTyped, reinterpret_cast<LPARAM>(hwnd));
      ClearModified();
      break;
    }
    case WM_PAINT:
      notYetPainted = false;
      break;
    case WM_NOTIFY: {
      auto* change = reinterpret_cast<NMUPDOWN*>(lParam);
      if (change->hdr.code == static_cast<UINT>(UDN_DELTAPOS) && change->iDelta != 0) Step(change->iDelta < 0);
      return 0;
    }
    case QM_COMMAND:
      // Showing the first value must not reach the owner as an edit change.
      return notYetPainted ? 1 : 0;
    default:
      break;
  }
  return CQelCustomEdit::WndProc(message, wParam, lParam);
}
