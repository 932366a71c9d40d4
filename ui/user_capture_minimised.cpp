// The own-caption form while minimised. Without a window manager the system leaves a minimised
// window on the screen as a small box of its frame (its client area is empty) and paints nothing
// in it for a window without a system caption: the form paints its box itself, answers a click or
// Enter on it by restoring, and keeps every input of that moment away from the windows it hides.
#include <cstdlib>
#include <string>

#include "platform/wide.h"
#include "ui/font.h"
#include "ui/frame_paint.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"
#include "ui/user_capture_form.h"

namespace {

// The timer that ends the taking of the restoring click's presses.
constexpr UINT_PTR kRestoringClickTimer = 0x5143;
// The box's inner margin, left of the icon and right of the title.
constexpr int kMinimisedMargin = 4;

bool AnyMouseButtonHeld() {
  return GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0 || GetKeyState(VK_MBUTTON) < 0;
}

bool IsMouseButtonMessage(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

std::u16string TextOf(HWND window) {
  wchar_t text[kTitleLength + 1] = {};
  if (window) GetWindowTextW(window, text, kTitleLength + 1);
  return AsU16(text);
}

}  // namespace

std::u16string CQelUserCaptureForm::MinimisedTitle() const {
  HWND document = mdiClient ? reinterpret_cast<HWND>(SendMessageW(mdiClient, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  const std::u16string name = TextOf(document);
  return name.empty() ? TextOf(hwnd) : name + u" - " + kMainFormTitle;
}

void CQelUserCaptureForm::DrawTitle(HDC dc, const wchar_t* title, RECT r, UINT alignment, bool active) {
  HGDIOBJ savedFont = font ? SelectObject(dc, font->handle) : nullptr;
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  OffsetRect(&r, 0, (r.bottom - r.top - metrics.tmHeight) / 2);
  ::SetTextColor(dc, active ? activeCaptionTextColor : inactiveCaptionTextColor);
  SetBkColor(dc, active ? activeCaptionColor : inactiveCaptionColor);
  DrawTextW(dc, title, -1, &r, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | alignment);
  if (savedFont) SelectObject(dc, savedFont);
}

void CQelUserCaptureForm::PaintMinimised() {
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  RECT box;
  GetWindowRect(hwnd, &box);
  OffsetRect(&box, -box.left, -box.top);
  // Always in the active colours: the inactive title is too faint for the one thing that tells
  // the boxes apart.
  FillSolidRect(dc, 0, 0, box.right, box.bottom, activeCaptionColor);
  FrameRectColor(dc, 0, 0, box.right, box.bottom, kMinimisedOutlineColour);
  int left = kMinimisedMargin;
  if (iconSize > 0 && g_appIcon) {
    DrawIconEx(dc, left, (box.bottom - iconSize) / 2, g_appIcon, iconSize, iconSize, 0, nullptr, DI_NORMAL);
    left += iconSize + kMinimisedMargin;
  }
  const std::u16string title = MinimisedTitle();
  DrawTitle(dc, AsWide(title.c_str()), {left, 0, box.right - kMinimisedMargin, box.bottom}, DT_LEFT, true);
  ReleaseDC(hwnd, dc);
}

void CQelUserCaptureForm::RestoreByClick(POINT at) {
  SetForegroundWindow(hwnd);
  ShowWindow(hwnd, SW_RESTORE);
  // The release, and a second press of a double click, come after the restore, to whatever now
  // lies under the cursor: the form takes them until the double-click time has passed.
  restoringClickAt = at;
  restoringClick = true;
  SetCapture(hwnd);
  SetTimer(hwnd, kRestoringClickTimer, GetDoubleClickTime(), nullptr);
}

void CQelUserCaptureForm::EndRestoringClick() {
  if (!restoringClick) return;
  restoringClick = false;
  KillTimer(hwnd, kRestoringClickTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
}

bool CQelUserCaptureForm::TakesRestoringClick(UINT message) {
  if (!restoringClick) return false;
  if (IsMouseButtonMessage(message)) return true;
  if (message != WM_MOUSEMOVE) return false;
  // A move away ends it, as it ends a double click: the user goes on to work in the window. The
  // place is the message's own: the cursor may be elsewhere by now.
  const DWORD place = GetMessagePos();
  const POINT cursor = {static_cast<short>(LOWORD(place)), static_cast<short>(HIWORD(place))};
  const bool closeBy = std::abs(cursor.x - restoringClickAt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                       std::abs(cursor.y - restoringClickAt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  if (closeBy || AnyMouseButtonHeld()) return true;
  EndRestoringClick();
  return false;
}

void CQelUserCaptureForm::FollowMinimised(bool minimised) {
  if (minimised) {
    wasMinimised = true;
    comingBack = false;
    // With the focus nowhere, keys go to the minimised form itself, where only Enter acts (it
    // restores); a focused window inside it would take them unseen.
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd, focus)) {
      focusBeforeMinimised = focus;
      SetFocus(nullptr);
    }
    return;
  }
  if (!wasMinimised) return;
  wasMinimised = false;
  comingBack = true;
  if (GetActiveWindow() == hwnd) PostMessageW(hwnd, QM_CAMEBACK, 0, 0);
}

void CQelUserCaptureForm::FollowActivation(WPARAM activation) {
  if (LOWORD(activation) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (!IsIconic(hwnd) && focus && IsChild(hwnd, focus)) focusBeforeMinimised = focus;
    return;
  }
  if (HIWORD(activation)) return;  // still minimised: the restore follows
  // Only the activation that ends a restore gives the keyboard back, and not one by a click: the
  // click puts the keyboard where it lands. Any other activation leaves it to the default handling.
  if (comingBack && LOWORD(activation) != WA_CLICKACTIVE) {
    PostMessageW(hwnd, QM_CAMEBACK, 0, 0);
    return;
  }
  comingBack = false;
  focusBeforeMinimised = nullptr;
}

void CQelUserCaptureForm::ComeBackActive() {
  if (!comingBack || IsIconic(hwnd) || GetActiveWindow() != hwnd) return;
  comingBack = false;
  HWND back = focusBeforeMinimised;
  focusBeforeMinimised = nullptr;
  // A window manager takes the activation away while the form is minimised, and its active
  // document window, deactivated with it (drawn inactive, its commands disabled), is not told
  // again that it is the active one.
  HWND document = mdiClient ? reinterpret_cast<HWND>(SendMessageW(mdiClient, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  if (document) SendMessageW(document, WM_NCACTIVATE, TRUE, 0);
  // A document brought to the front on the way back (a file another start handed over) keeps the
  // front and takes the keyboard: the focus from before lies in the document that was in front
  // then, and would bring that one over it.
  if (document && back && IsChild(mdiClient, back) && back != document && !IsChild(document, back)) back = document;
  if (back && IsChild(hwnd, back) && IsWindowVisible(back) && IsWindowEnabled(back)) SetFocus(back);
}

bool CQelUserCaptureForm::HandleMinimised(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  if (message == WM_TIMER && wParam == kRestoringClickTimer) {
    if (!AnyMouseButtonHeld()) EndRestoringClick();
    return true;
  }
  if (message == WM_CAPTURECHANGED && restoringClick && reinterpret_cast<HWND>(lParam) != hwnd) {
    restoringClick = false;  // another window took the mouse: the click is over
    KillTimer(hwnd, kRestoringClickTimer);
    return false;
  }
  if (message == QM_CAMEBACK) {
    ComeBackActive();
    return true;
  }
  if (!IsIconic(hwnd)) return false;
  switch (message) {
    case WM_NCHITTEST:
      // The whole box is the caption: no part of it stands for what lies there in the full window.
      *result = HTCAPTION;
      return true;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      RestoreByClick({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return true;
    case WM_NCPAINT:
      PaintMinimised();
      return true;
    case WM_NCACTIVATE:
      // The default handling paints the system's frame over the box.
      *result = CQelForm::WndProc(message, wParam, lParam);
      PaintMinimised();
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (wParam == VK_RETURN) {
        ShowWindow(hwnd, SW_RESTORE);
        return true;
      }
      // Alt+F4 still closes; any other key acts on nothing hidden.
      if (message == WM_SYSKEYDOWN) return false;
      return true;
    default:
      return false;
  }
}
