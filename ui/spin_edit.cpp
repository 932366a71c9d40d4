// Spin edit and its arrows: value rules, stepping, taking over typed text, the right text margin.
#include "ui/spin_edit.h"

#include <commctrl.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "model/format.h"
#include "model/text.h"
#include "model/typed_expression.h"
#include "model/typed_number.h"
#include "platform/wide.h"
#include "ui/button_click.h"
#include "ui/buttons.h"
#include "ui/container.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"
#include "ui/user_dialogs.h"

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
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      heldOff = false;
      return CQelControl::WndProc(message, wParam, lParam);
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
    : value(low), integerMode(integer), step(by), minimum(low), maximum(high), limited(!(low == 0 && high == 0)) {
  selectAllOnFocus = true;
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

void CQelSpinEdit::SetLimits(double low, double high) {
  minimum = low;
  maximum = high;
  limited = true;
}

double CQelSpinEdit::Limited(double x) const {
  if (!limited) return x;
  if (x > maximum) x = maximum;
  if (x < minimum) x = minimum;
  return x;
}

void CQelSpinEdit::Clamp() { value = Limited(value); }

// Limits an integer value to the int range too, for a spin edit without limits.
static int32_t ToInt32(double x) {
  if (x >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (x <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

NumberFieldRule CQelSpinEdit::Rule() const {
  NumberFieldRule rule;
  rule.wholeNumber = integerMode;
  if (limited) {
    rule.minimum = minimum;
    rule.maximum = maximum;
  } else if (integerMode) {  // an int holds no more
    rule.minimum = std::numeric_limits<int32_t>::min();
    rule.maximum = std::numeric_limits<int32_t>::max();
  }
  rule.positive = notPositiveMessage != nullptr;
  rule.holdsSingle = holdsSingle;
  return rule;
}

bool CQelSpinEdit::HoldsAsTyped(const char16_t* text, double& typed) const {
  const TypedNumber read = ReadTypedNumber(text);
  if (!FieldHoldsAsNamed(Rule(), read)) return false;
  typed = read.value == 0 ? 0.0 : read.value;  // "-0" is 0, never shown or written out as "-0"
  return true;
}

// Reads typed text not yet taken over. A number is taken (limited where it lies beyond a limit);
// any other text, an emptied field too, and a number no double holds (beyond the largest, or one
// the field would hold only as 0), is refused, keeps the edit modified and leaves the reason in
// `refusal`.
CQelSpinEdit::Typed CQelSpinEdit::ReadTyped() {
  if (!IsModified()) return Typed::kNone;
  char16_t text[kReadLimit] = {};
  GetWindowTextW(hwnd, AsWide(text), kReadLimit);
  const TypedNumber read = ReadTypedNumber(text);
  const NumberFieldRule rule = Rule();
  refusal.clear();
  if (read.kind == TypedNumberKind::kEmpty) {
    refusal = integerMode ? kEmptyWholeNumberMessage : kEmptyNumberMessage;
    return Typed::kRefused;
  }
  const bool notWhole = read.kind == TypedNumberKind::kNumber && integerMode && !IsWholeNumber(read.value);
  if (read.kind == TypedNumberKind::kNotANumber || notWhole) {
    char16_t message[kReadLimit + 64];
    FormatTypedNumberRefusal(message, sizeof message / sizeof message[0], text, notWhole, NumberFieldTakes(rule));
    refusal = message;
    return Typed::kRefused;
  }
  // A positive number a double holds only as 0 is above zero as typed: it is refused for that.
  const bool positiveMadeZero = read.tooSmall && !std::signbit(read.value);
  if (notPositiveMessage && !(read.value > 0) && !positiveMadeZero) {
    refusal = notPositiveMessage;
    return Typed::kRefused;
  }
  // A field whose value acts at once names its limits for a number beyond them: one beyond a
  // double, or one a double holds only as a 0 that lies beyond them, too.
  const bool bounded = std::isfinite(rule.minimum) || std::isfinite(rule.maximum);
  if (actsAtOnce && bounded && !(read.value >= rule.minimum && read.value <= rule.maximum)) {
    refusal = NumberRangeRefusal(text, rule.minimum, rule.maximum);
    return Typed::kRefused;
  }
  // Shown as 0 the number would be lost with no word, even where OK follows.
  if (HeldOnlyAsZero(rule, read)) {
    refusal = FormatString(kTooSmallNumberMessage, text);
    return Typed::kRefused;
  }
  // Taken as the largest double (or a limit), it would be another number than the one typed.
  if (read.kind == TypedNumberKind::kOverflow) {
    refusal = UnheldNumberRefusal(read, text);
    return Typed::kRefused;
  }
  value = read.value;
  // "-0" is 0: a signed zero would be shown and written out as "-0".
  if (value == 0) value = 0.0;
  Clamp();
  if (integerMode) value = ToInt32(value);
  ClearModified();
  textTaken = true;
  return value == read.value ? Typed::kTaken : Typed::kLimited;
}

// The value in force is the one typed (limited), stepped (limited) or set by the owner: one the
// owner sets beyond the limits (a value loaded from a file or computed) is held and shown as it is,
// so the field never shows, nor gives back, a limit in place of the value the program holds.
int32_t CQelSpinEdit::GetInt() {
  ReadTyped();
  value = ToInt32(value);
  return static_cast<int32_t>(value);
}

void CQelSpinEdit::SetInt(int32_t n) {
  value = n;
  char16_t text[kReadLimit];
  FormatText(text, kReadLimit, u"%d", static_cast<int>(value));
  ShowText(text);
  ClearModified();
}

double CQelSpinEdit::GetValue() {
  ReadTyped();
  return value;
}

void CQelSpinEdit::SetValue(double x) {
  value = x;
  char16_t text[kReadLimit];
  FormatFieldNumber(value, text);
  ShowText(text);
  ClearModified();
}

void CQelSpinEdit::ShowText(const char16_t* text) {
  textTaken = false;
  showingValue = true;
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(AsWide(text)));
  showingValue = false;
}

// A number its owner put into the field as text is the value in force from then on, so that a
// refused text later shows it again; any other text (an expression) leaves the value alone.
void CQelSpinEdit::TakeShownNumber() {
  char16_t text[kReadLimit] = {};
  GetWindowTextW(hwnd, AsWide(text), kReadLimit);
  const TypedNumber read = ReadTypedNumber(text);
  textTaken = false;
  if (read.kind != TypedNumberKind::kNumber || (integerMode && !IsWholeNumber(read.value))) return;
  value = read.value;
}

// The edit shows the value in force, also when the owner read the typed text before (which
// limited a typed value and took the modified flag, leaving an out-of-range text on view).
void CQelSpinEdit::ShowValueInForce() {
  char16_t shown[kReadLimit] = {}, inForce[kReadLimit];
  GetWindowTextW(hwnd, AsWide(shown), kReadLimit);
  if (integerMode) {
    FormatText(inForce, kReadLimit, u"%d", static_cast<int>(ToInt32(value)));
  } else {
    FormatFieldNumber(value, inForce);
  }
  if (StringsEqual(shown, inForce)) return;
  if (integerMode) {
    SetInt(ToInt32(value));
  } else {
    SetValue(value);
  }
}

// Takes typed text over as leaving the field does; the owner hears of a value taken from it. A
// text its owner put there stays as it is until the user types.
CQelSpinEdit::Typed CQelSpinEdit::Commit() {
  const Typed typed = ReadTyped();
  if (typed != Typed::kNone || textTaken) ShowValueInForce();
  textTaken = false;
  ClearModified();
  if (typed == Typed::kTaken || typed == Typed::kLimited)
    SendMessageW(GetOwnerForm(hwnd), QM_SPINCHANGE, kSpinTyped, reinterpret_cast<LPARAM>(hwnd));
  return typed;
}

bool CQelSpinEdit::CommitTyped() {
  const Typed typed = Commit();
  if (typed == Typed::kRefused) SayRefusal();
  return typed != Typed::kRefused && typed != Typed::kLimited;
}

// Tells the user why the typed text was refused (when it was), then brings the user back to the
// field, its text selected.
void CQelSpinEdit::SayRefusal() {
  const std::u16string text = std::move(refusal);
  refusal.clear();
  const HWND field = hwnd;
  if (!text.empty()) GetUserDialogs().ShowMessage(GetAncestor(field, GA_ROOT), text.c_str(), u"Ошибка", MB_ICONERROR);
  if (!IsWindow(field) || !IsWindowVisible(field)) return;
  SetFocus(field);
  SendMessageW(field, EM_SETSEL, 0, -1);
}

// An arrow's result with 15 significant digits: 0.1 x 1.5 steps to 0.15, not to the
// 0.15000000000000002 of binary arithmetic, so the field's short text is the value in force.
static double StepResult(double x) {
  char text[kNumberBufferSize];
  FormatTextA(text, sizeof text, "%.15g", x);
  double rounded = x;
  std::from_chars(text, text + std::strlen(text), rounded);
  return rounded;
}

// Where an arrow's step from `from` to `next` goes: within the limits, and never against the
// arrow, so a value held beyond the limit the arrow steps toward stays where it is.
double CQelSpinEdit::StepWithinLimits(double from, double next, bool up) const {
  next = Limited(next);
  return (up ? next < from : next > from) ? from : next;
}

// In an expression field the text is what the owner reads: the arrows step it only when it is a
// number the owner reads as that same number (not an expression, a decimal comma, nor a number
// beyond a double).
bool CQelSpinEdit::ShowsSteppableNumber() {
  char16_t text[kReadLimit] = {};
  GetWindowTextW(hwnd, AsWide(text), kReadLimit);
  const TypedNumber read = ReadTypedNumber(text);
  if (read.kind != TypedNumberKind::kNumber) return false;
  const TypedExpression owners = ReadTypedExpression(text, nullptr, u"", Rule());
  return owners.taken && owners.value == read.value;
}

void CQelSpinEdit::Step(bool up) {
  if (keepOnFocusLoss && !ShowsSteppableNumber()) return;
  // The arrows step a number: a typed text is read first. Any other text is refused, and the
  // arrows stop where they are.
  const Typed typed = ReadTyped();
  if (typed == Typed::kRefused) {
    if (keepOnFocusLoss) return;
    ShowValueInForce();
    ClearModified();
    if (arrows) arrows->heldOff = true;
    PostMessageW(hwnd, QM_SPINREFUSED, 0, 0);
    return;
  }
  const HWND owner = GetOwnerForm(hwnd);
  if (integerMode) {
    const int32_t by = static_cast<int32_t>(step);  // a fractional step truncates (0.5 never moves)
    const double from = GetInt();
    SetInt(ToInt32(StepWithinLimits(from, from + (up ? by : -by), up)));
  } else {
    const double from = GetValue();
    double next = up ? from + step : from - step;
    if (multiplicative && from == 0) {
      next = up ? smallestStep : -smallestStep;
    } else if (multiplicative) {
      // The factor takes a value away from 0 and its inverse toward it: up is away for a positive
      // value and toward 0 for a negative one.
      next = up == (from > 0) ? from * step : from / step;
    }
    if (!std::isfinite(next)) {
      // Past the largest double there is no value to step to: the field keeps (and shows) its own.
      ShowValueInForce();
      if (typed != Typed::kNone) SendMessageW(owner, QM_SPINCHANGE, kSpinTyped, reinterpret_cast<LPARAM>(hwnd));
      return;
    }
    SetValue(StepWithinLimits(from, StepResult(next), up));
  }
  SendMessageW(owner, QM_SPINCHANGE, up ? kSpinStepUp : kSpinStepDown, reinterpret_cast<LPARAM>(hwnd));
}

// The edit class paints through its parent's clipping (CS_PARENTDC), so its own painting, and the
// whole-box repaint it does itself when the focus comes or goes, covers the arrows, which are its
// child: they are drawn again over it, their ground too (the gap between them kept the edit's
// white, where any other painting of them shows their own).
LRESULT CQelSpinEdit::PaintingOverArrows(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CQelCustomEdit::WndProc(message, wParam, lParam);
  if (hwnd && arrows && arrows->hwnd)
    RedrawWindow(arrows->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return result;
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
      // The reason is said once the focus has settled: a box shown while it moves would move it
      // again. A click on Cancel leaves a refused text without a word; any other button clicked
      // meanwhile loses the focus with it, so it acts only when clicked again, once a corrected
      // value is shown.
      const Typed typed = keepOnFocusLoss ? Typed::kNone : Commit();
      const CQelButton* clicked = PushButtonBeingClicked(reinterpret_cast<HWND>(wParam));
      const bool cancelled = clicked && clicked->modalResult == kModalCancel;
      if (typed == Typed::kRefused && cancelled) {
        refusal.clear();
      } else if (typed == Typed::kRefused || (typed == Typed::kLimited && clicked && !cancelled)) {
        PostMessageW(hwnd, QM_SPINREFUSED, 0, 0);
      }
      return PaintingOverArrows(message, wParam, lParam);
    }
    case WM_SETFOCUS:
      return PaintingOverArrows(message, wParam, lParam);
    case QM_SPINREFUSED:
      SayRefusal();
      return 0;
    case QM_COMMITTYPED:
      return keepOnFocusLoss || CommitTyped() ? 0 : kKeepEnter;
    case WM_PAINT:
      notYetPainted = false;
      return PaintingOverArrows(message, wParam, lParam);
    case WM_SETTEXT: {
      const LRESULT result = CQelCustomEdit::WndProc(message, wParam, lParam);
      if (!showingValue) TakeShownNumber();
      return result;
    }
    case WM_NOTIFY: {
      auto* change = reinterpret_cast<NMUPDOWN*>(lParam);
      const bool heldOff = arrows && arrows->heldOff;
      if (change->hdr.code == static_cast<UINT>(UDN_DELTAPOS) && change->iDelta != 0 && !heldOff)
        Step(change->iDelta < 0);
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
