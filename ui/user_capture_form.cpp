// The own-caption form: caption buttons, painting of the bar, hit test, tracking sizes and the
// buttons of a maximized MDI child.
#include "ui/user_capture_form.h"

#include <initializer_list>

#include "platform/wide.h"
#include "ui/font.h"
#include "ui/foreground.h"
#include "ui/frame_paint.h"
#include "ui/mdi_child_form.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"
#include "ui/speed_button.h"

CQelUserCaptureForm::CQelUserCaptureForm()
    : captionButtonWidth(GetSystemMetrics(SM_CXSIZE)),
      captionButtonHeight(GetSystemMetrics(SM_CYSIZE)),
      captionHeight(GetSystemMetrics(SM_CYCAPTION)),
      iconSize(GetSystemMetrics(SM_CXSMICON)) {
  mdiClient = nullptr;
  exStyle = 0;
}

// The caption buttons are child windows and go with the form's window.
CQelUserCaptureForm::~CQelUserCaptureForm() = default;

namespace {

struct CaptionButtonSpec {
  int commandId;
  int imageId;
  const char16_t* hint;
  bool child;
};

const CaptionButtonSpec kCaptionButtons[6] = {
    {SC_CLOSE, kCloseImageId, u"Закрыть", false},
    {SC_MAXIMIZE, kMaximizeImageId, u"Развернуть", false},
    {SC_MINIMIZE, kMinimizeImageId, u"Свернуть", false},
    {0, kCloseImageId, u"Закрыть дочернее окно", true},
    {0, kRestoreImageId, u"Восстановить дочернее окно", true},
    {0, kMinimizeImageId, u"Свернуть дочернее окно", true},
};

}  // namespace

void CQelUserCaptureForm::Create() {
  StartHoverTimer();
  if (!g_mainForm) g_mainForm = this;
  CQelControl::Create(exStyle, nullptr, kMainFormTitle, kUserCaptionStyle, QEL_POS_AUTO, kUserCaptionFormWidth,
                      kUserCaptionFormHeight, nullptr);
  created = false;
  padding.top = captionHeight;
  maximizeImageId = kMaximizeImageId;
  restoreImageId = kRestoreImageId;
  g_transparentSpeedButtons = false;
  CQelSpdBtn** slots[6] = {&closeButton,      &maximizeButton,     &minimizeButton,
                           &childCloseButton, &childRestoreButton, &childMinimizeButton};
  for (int i = 0; i < 6; ++i) {
    const CaptionButtonSpec& spec = kCaptionButtons[i];
    const int w = spec.child ? caption::kChildButtonWidth : captionButtonWidth;
    const int h = spec.child ? caption::kChildButtonHeight : captionButtonHeight;
    auto* button = new CQelSpdBtn(this, spec.commandId, spec.imageId, spec.hint, false, w, h, nullptr, 0, false);
    button->baseColor = spec.child ? backColor : activeCaptionColor;
    *slots[i] = button;
    if (spec.child) button->SetVisible(false);
  }
  g_transparentSpeedButtons = true;
  created = true;
  LayoutCaptionButtons();
}

static int WindowWidth(CQelControl* control) {
  if (!control || !control->hwnd) return -1;
  RECT r;
  GetWindowRect(control->hwnd, &r);
  return r.right - r.left;
}

void CQelUserCaptureForm::LayoutCaptionButtons() {
  if (!hwnd) return;
  RECT client;
  ::GetClientRect(hwnd, &client);
  const int width = client.right;
  CQelSpdBtn* system[3] = {closeButton, maximizeButton, minimizeButton};
  const int widths[3] = {WindowWidth(closeButton), WindowWidth(maximizeButton), WindowWidth(minimizeButton)};
  const caption::CaptionButtonPlaces places = caption::PlaceCaptionButtons(width, widths);
  for (int i = 0; i < 3; ++i) {
    if (widths[i] < 0) continue;
    SetWindowPos(system[i]->hwnd, nullptr, places.x[i], 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (system[i] != maximizeButton) continue;
    const bool nowMaximized = (GetWindowLongW(hwnd, GWL_STYLE) & WS_MAXIMIZE) != 0;
    if (nowMaximized == maximized) continue;
    maximized = nowMaximized;
    maximizeButton->SetImage(CreateImageFromResource(maximized ? restoreImageId : maximizeImageId));
    maximizeButton->SetHintText(maximized ? u"Восстановить" : u"Развернуть");
    maximizeButton->Repaint(true);
  }
  captionButtonsWidth = places.buttonsWidth;
  CQelSpdBtn* children[3] = {childCloseButton, childRestoreButton, childMinimizeButton};
  for (int i = 0; i < 3; ++i) {
    if (!children[i] || !children[i]->hwnd) continue;
    SetWindowPos(children[i]->hwnd, nullptr, places.childX[i], captionHeight, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

bool CQelUserCaptureForm::CaptionActive() const {
  // The program is active while the foreground window is one of its own: its popups and its
  // modeless windows leave the caption active, a modal form or box (which disables this one) not.
  if (hwnd && !IsWindowEnabled(hwnd)) return false;
  return ProgramIsInFront();
}

void CQelUserCaptureForm::InvalidateCaption() {
  if (IsIconic(hwnd)) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);  // the box is all frame
    return;
  }
  RECT band;
  ::GetClientRect(hwnd, &band);
  band.bottom = captionHeight;
  InvalidateRect(hwnd, &band, FALSE);
}

void CQelUserCaptureForm::PaintCaption(HDC dc, int width, int) {
  const bool active = CaptionActive();
  captionDrawnActive = active;
  FillSolidRect(dc, 0, 0, width, captionHeight, active ? activeCaptionColor : inactiveCaptionColor);

  wchar_t title[kTitleLength + 1] = {};
  GetWindowTextW(hwnd, title, kTitleLength + 1);
  if (title[0]) {
    const RECT r = {titleLeftMargin + iconSize + (iconSize > 0 ? 8 : 0), 0,
                    width - captionButtonsWidth - titleRightMargin, captionHeight};
    const UINT alignment = titleAlignment == kTitleCentred ? DT_CENTER
                           : titleAlignment == kTitleRight ? DT_RIGHT
                                                           : DT_LEFT;
    DrawTitle(dc, title, r, alignment, active);
  }
  if (iconSize > 0 && g_appIcon) DrawIconEx(dc, 4, 0, g_appIcon, iconSize, iconSize, 0, nullptr, DI_NORMAL);
}

void CQelUserCaptureForm::FollowTitle() {
  if (!hwnd) return;
  wchar_t title[kTitleLength + 1] = {};
  GetWindowTextW(hwnd, title, kTitleLength + 1);
  if (followedTitle == AsU16(title)) return;
  followedTitle = AsU16(title);
  InvalidateCaption();
}

void CQelUserCaptureForm::FollowCaptionActivation() {
  if (!hwnd || IsIconic(hwnd)) return;
  const bool active = CaptionActive();
  if (active != captionDrawnActive) InvalidateCaption();
  // The active document's caption follows the frame's as the system's frame handling tells it.
  auto* child = dynamic_cast<CQelMDIChildForm*>(GetActiveMDIChild());
  if (child && child->CaptionDrawnActive() != active) SendMessageW(child->hwnd, WM_NCACTIVATE, active ? TRUE : FALSE, 0);
}

int CQelUserCaptureForm::CaptionHitTest(int x, int y, int, int) {
  return caption::CaptionHitTest(x, y, captionHeight, iconSize);
}

void CQelUserCaptureForm::ShowChildButtons() {
  HWND active = mdiClient ? reinterpret_cast<HWND>(SendMessageW(mdiClient, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  const bool show = active && (GetWindowLongW(active, GWL_STYLE) & WS_MAXIMIZE);
  for (CQelSpdBtn* button : {childCloseButton, childRestoreButton, childMinimizeButton}) {
    if (!button || !button->hwnd) continue;
    ShowWindow(button->hwnd, show ? SW_SHOW : SW_HIDE);
    Realign();
  }
}

bool CQelUserCaptureForm::HandleChildButton(HWND button) {
  if (!button) return false;
  const bool isClose = childCloseButton && button == childCloseButton->hwnd;
  const bool isRestore = childRestoreButton && button == childRestoreButton->hwnd;
  const bool isMinimize = childMinimizeButton && button == childMinimizeButton->hwnd;
  if (!isClose && !isRestore && !isMinimize) return false;
  CQelControl* child = GetActiveMDIChild();
  if (child && child->hwnd) {
    if (isClose) PostMessageW(child->hwnd, WM_CLOSE, kModalCancel, 0);
    if (isRestore) ShowWindow(child->hwnd, SW_RESTORE);
    if (isMinimize) ShowWindow(child->hwnd, SW_MINIMIZE);
  }
  return true;
}

bool CQelUserCaptureForm::FramelessMaximised() const {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  return (style & WS_MAXIMIZE) && (style & WS_CAPTION) == WS_CAPTION;
}

SIZE CQelUserCaptureForm::FrameWidth() const {
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(&frame, kUserCaptionStyle, FALSE, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
  return {-frame.left, -frame.top};
}

void CQelUserCaptureForm::FollowMaximised() {
  // A window without a caption that covers the screen is taken for a full-screen game by Wine: it
  // confines the pointer to it, and under a window manager has it kept above every other window,
  // the program's own dialogs included. The grab that confines the pointer is let go by every menu
  // and every move or size of a window that ends, while the window that confines it stays over the
  // screen: each click after that went nowhere until the user went to another program and back. A
  // maximised form therefore carries the caption style, which tells a maximised window, and keeps
  // no frame (a maximised window's frame lies off the screen anyway): its caption stays its own.
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  const bool maximised = (style & WS_MAXIMIZE) != 0;
  if (maximised == ((style & WS_CAPTION) == WS_CAPTION)) return;
  SetWindowLongW(hwnd, GWL_STYLE, maximised ? (style | WS_CAPTION) : (style & ~WS_CAPTION));
}

LRESULT CQelUserCaptureForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (TakesRestoringClick(message)) return 0;
  LRESULT minimised = 0;
  if (HandleMinimised(message, wParam, lParam, &minimised)) return minimised;
  switch (message) {
    case WM_COMMAND:
      if (created && HIWORD(wParam) <= 1 && HandleChildButton(reinterpret_cast<HWND>(lParam))) return 0;
      switch (LOWORD(wParam)) {
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, IsZoomed(hwnd) ? SW_RESTORE : SW_SHOWMAXIMIZED);
          return 0;
        case SC_CLOSE:
          SendMessageW(hwnd, WM_CLOSE, 0, 0);
          return 0;
        default:
          break;
      }
      break;
    case WM_SIZE:
      FollowMinimised(wParam == SIZE_MINIMIZED);
      if (created) LayoutCaptionButtons();
      break;
    case WM_ACTIVATEAPP:
      if (wParam)
        FollowProgramActivation();
      else
        FollowProgramDeactivation();
      InvalidateCaption();  // the bar follows the program's activation, painted later
      break;
    case WM_ACTIVATE:
      FollowActivation(wParam);
      [[fallthrough]];
    case WM_ENABLE:
      InvalidateCaption();  // the bar follows the program's activation, painted later
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      RECT client;
      ::GetClientRect(hwnd, &client);
      try {
        PaintCaption(dc, client.right, client.bottom);
        PaintDecorations(dc);
      } catch (...) {
        // The paint cycle always ends with EndPaint.
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {kMinimumTrackSize, kMinimumTrackSize};
      MONITORINFO monitor = {};
      monitor.cbSize = sizeof(monitor);
      if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        info->ptMaxTrackSize = {work.right - work.left + kMaximumTrackExtra,
                                work.bottom - work.top + kMaximumTrackExtra};
        // Maximised, the form has no frame (see FollowMaximised): it takes the work area exactly.
        info->ptMaxPosition = {work.left - monitor.rcMonitor.left, work.top - monitor.rcMonitor.top};
        info->ptMaxSize = {work.right - work.left, work.bottom - work.top};
        return 0;
      }
      break;
    }
    case WM_WINDOWPOSCHANGING:
      FollowMaximised();
      break;
    case WM_NCCALCSIZE:
      if (wParam && FramelessMaximised()) return 0;  // the whole window is client
      break;
    case WM_NCHITTEST: {
      // Measured from where the frame's outer edge lies in either state, the frameless maximised
      // one included, so that a point of the bar is the same part of it whether maximised or not.
      RECT window;
      GetWindowRect(hwnd, &window);
      if (FramelessMaximised()) InflateRect(&window, FrameWidth().cx, FrameWidth().cy);
      const int x = static_cast<short>(LOWORD(lParam)) - window.left;
      const int y = static_cast<short>(HIWORD(lParam)) - window.top - caption::kHitTestFrameAllowance;
      const int code = CaptionHitTest(x, y, window.right - window.left, window.bottom - window.top);
      if (code != caption::kHitUndecided) return code;
      break;
    }
    case QM_KEYDOWN:  // a key of one of its windows
    case WM_PARENTNOTIFY:  // a click in one of them
      FollowCaptionActivation();
      break;
    case QM_MDICHILDSTATE:
      if (created) ShowChildButtons();
      FollowTitle();
      FollowCaptionActivation();
      if (IsIconic(hwnd)) InvalidateCaption();  // the box names the active document
      return 0;
    case WM_SETTEXT:
    case WM_WINDOWPOSCHANGED:
    case WM_NCPAINT: {
      // The MDI client changes the text without WM_SETTEXT and announces it by a frame change.
      const LRESULT result = CQelForm::WndProc(message, wParam, lParam);
      FollowTitle();
      FollowCaptionActivation();
      return result;
    }
    default:
      break;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}
