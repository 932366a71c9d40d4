// Document windows in the main form's MDI client and their state reports to the main form.
#include "ui/mdi_child_form.h"

#include <algorithm>

#include "platform/wide.h"
#include "ui/caption_fit.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

// The main form: the owner of the MDI client that holds the child.
static HWND MainOf(HWND child) { return child ? GetOwnerForm(GetParent(child)) : nullptr; }

// Posted by Create: the window's controls are built once the constructor that called it is done.
static UINT FitCaptionsMessage() {
  static const UINT message = RegisterWindowMessageW(L"DalvDocumentFitCaptions");
  return message;
}

void FitDocumentWindow(HWND child, bool onlyLarger) {
  HWND client = GetParent(child);
  RECT area;
  if (!client || !GetClientRect(client, &area) || area.right <= 0 || area.bottom <= 0) return;
  if (IsZoomed(child) || IsIconic(child)) return;
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
  const bool larger = r.right - r.left > area.right || r.bottom - r.top > area.bottom;
  const bool outside = r.left < 0 || r.top < 0 || r.right > area.right || r.bottom > area.bottom;
  if (!larger && (onlyLarger || !outside)) return;
  const int width = std::min<int>(r.right - r.left, area.right);
  const int height = std::min<int>(r.bottom - r.top, area.bottom);
  const int x = std::max<int>(0, std::min<int>(r.left, area.right - width));
  const int y = std::max<int>(0, std::min<int>(r.top, area.bottom - height));
  SetWindowPos(child, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void FitDocumentWindowsToArea(HWND mdiClient, SIZE before) {
  RECT area;
  if (!mdiClient || !GetClientRect(mdiClient, &area)) return;
  const bool shrank = area.right < before.cx || area.bottom < before.cy;
  for (HWND child = GetWindow(mdiClient, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, mdiClient, reinterpret_cast<POINT*>(&r), 2);
    const bool wasInside = r.left >= 0 && r.top >= 0 && r.right <= before.cx && r.bottom <= before.cy;
    const bool nowOutside = r.right > area.right || r.bottom > area.bottom;
    FitDocumentWindow(child, !(shrank && wasInside && nowOutside));
  }
}

CQelMDIChildForm::~CQelMDIChildForm() {
  if (hwnd && IsWindow(hwnd)) {
    HWND client = GetParent(hwnd);
    SendMessageW(client, WM_MDIREFRESHMENU, 0, 0);
    SendMessageW(MainOf(hwnd), QM_MDICHILDSTATE, kMdiStateClosed, 0);
  }
}

void CQelMDIChildForm::Create(const char16_t* title, int width, int height) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = QelMDIChildWndProc;
    wc.hInstance = g_instance;
    wc.hIcon = g_appIcon;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMdiChildClassName;
    registered = RegisterClassExW(&wc) != 0;
  }
  if (!font && g_mainForm && g_mainForm->font) {
    font = g_mainForm->font;
    font->AddRef();
  }
  if (!font) {
    font = CreateDefaultFont();
    font->AddRef();
  }
  HWND client = g_mainForm ? g_mainForm->mdiClient : nullptr;
  if (!client) return;  // the main form creates its MDI client before any document window
  InitQelFramework();
  MDICREATESTRUCTW create = {};
  create.szClass = kMdiChildClassName;
  create.szTitle = title ? AsWide(title) : L"";
  create.hOwner = g_instance;
  create.x = create.y = CW_USEDEFAULT;
  create.cx = width;
  create.cy = height;
  create.style = kMdiChildStyle;
  create.lParam = reinterpret_cast<LPARAM>(this);
  creatingWindow = true;
  HWND window = reinterpret_cast<HWND>(SendMessageW(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
  creatingWindow = false;
  if (!window) return;
  hwnd = window;
  // The client cascades a new window below the last one: it must still lie wholly in the area.
  FitDocumentWindow(hwnd, false);
  PostMessageW(hwnd, FitCaptionsMessage(), 0, 0);
  if (doubleBuffered) SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_COMPOSITED);
  ShowWindow(hwnd, SW_SHOW);
  created = true;
  SendMessageW(GetOwnerForm(g_mainForm->hwnd), QM_MDICHILDSTATE, kMdiStateActive, 0);
}

LRESULT CQelMDIChildForm::DefWndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefMDIChildProcW(hwnd, message, wParam, lParam);
}

namespace {

// The right edge of the last shown control of `toolbar`, in `form`'s client area, with a small
// gap after it; 0 without a tool bar.
int ToolbarReach(HWND form, HWND toolbar) {
  constexpr int kEndGap = 4;
  int reach = 0;
  if (!toolbar || !IsWindow(toolbar)) return 0;
  for (HWND control = GetWindow(toolbar, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
    if (!(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&r), 2);
    reach = std::max(reach, static_cast<int>(r.right));
  }
  return reach > 0 ? reach + kEndGap : 0;
}

}  // namespace

void CQelMDIChildForm::KeepToolbarInReach(HWND toolbar) {
  reachedToolbar = toolbar;
  WidenToToolbar();
}

void CQelMDIChildForm::WidenToToolbar() {
  RECT client;
  if (!hwnd || IsIconic(hwnd) || IsZoomed(hwnd) || !::GetClientRect(hwnd, &client)) return;
  if (client.right >= ToolbarReach(hwnd, reachedToolbar)) return;
  RECT frame;
  GetWindowRect(hwnd, &frame);
  // The frame's least width (WM_GETMINMAXINFO) widens it.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CQelMDIChildForm::BringToFront() {
  if (!hwnd) return;
  SendMessageW(GetParent(hwnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0);
  SendMessageW(MainOf(hwnd), QM_MDICHILDSTATE, kMdiStateActive, 0);
}

// A minimised window keeps no keys, nor do its controls: the arrows reached the hidden scheme and
// moved its selected blocks, a change the user could not see. The MDI client takes them while the
// window is an icon (the system gives a minimised window no focus; the document keys still act
// through the client), and the window or its control gets them back when the window is restored
// or maximised.
void CQelMDIChildForm::FollowMinimising(WPARAM sizing) {
  HWND focus = GetFocus();
  HWND client = GetParent(hwnd);
  if (sizing == SIZE_MINIMIZED) {
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) {
      keyboardWhenMinimised = focus;
      SetFocus(client);
    }
    return;
  }
  if (focus == hwnd || focus == client) GiveKeyboardBack();
}

// The window or its control that had the keys as the window was minimised gets them again. Kept
// until the window itself gets the focus: the MDI client's activation gives it the focus after its
// restore.
void CQelMDIChildForm::GiveKeyboardBack() {
  HWND back = keyboardWhenMinimised;
  if (back && !IsIconic(hwnd) && (back == hwnd || (IsChild(hwnd, back) && IsWindowVisible(back)))) SetFocus(back);
}

LRESULT CQelMDIChildForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == FitCaptionsMessage() && message != 0) {
    FitCaptions(hwnd);  // sizes were written for one font; the system's may be wider
    WidenToToolbar();
    FitDocumentWindow(hwnd, true);
    return 0;
  }
  switch (message) {
    case WM_SETFOCUS:
      // Brought back by the MDI client's activation, the window itself gets the focus first.
      if (keyboardWhenMinimised && !IsIconic(hwnd)) {
        const LRESULT result = CQelCustomForm::WndProc(message, wParam, lParam);
        GiveKeyboardBack();
        keyboardWhenMinimised = nullptr;
        return result;
      }
      break;
    case WM_SIZE:
      FollowMinimising(wParam);
      SendMessageW(MainOf(hwnd), QM_MDICHILDSTATE, kMdiStateResized, 0);
      break;
    case WM_CLOSE:
      if (!destructionPosted) PostMessageW(hwnd, QM_DESTROY, wParam, 0);
      destructionPosted = true;
      return 0;
    case WM_MOUSEACTIVATE: {
      // A click on the window (its caption, a plot) gives it the keyboard focus unless one of its
      // own windows has it: an active document window may have the focus nowhere (a modal form
      // that ended restores the focus it found, maybe none), and its keys (Ctrl+C) must reach it.
      // A control that takes the focus on its own click still takes it afterwards. The default
      // answer for the caption is "no activation" (the caption click activates by itself), so the
      // answer does not decide this.
      const LRESULT result = CQelCustomForm::WndProc(message, wParam, lParam);
      HWND focus = GetFocus();
      if (!IsIconic(hwnd) && focus != hwnd && !IsChild(hwnd, focus)) SetFocus(hwnd);
      return result;
    }
    case WM_GETMINMAXINFO:
      if (const int reach = ToolbarReach(hwnd, reachedToolbar); reach > 0) {
        const LRESULT result = DefWndProc(message, wParam, lParam);
        RECT frame = {0, 0, reach, 0};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, frame.right - frame.left);
        return result;
      }
      break;
    case WM_NCACTIVATE:
      captionDrawnActive = wParam != 0;
      SendMessageW(hwnd, QM_ENDLAYOUT, wParam, 0);
      PostMessageW(MainOf(hwnd), QM_MDICHILDSTATE, wParam ? kMdiStateActive : kMdiStateClosed, 0);
      break;
    case QM_DESTROY: {
      // The object is deleted inside WM_MDIDESTROY: take everything needed first.
      HWND self = hwnd;
      HWND client = GetParent(self);
      HWND main = GetOwnerForm(client);
      SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(self), 0);
      // A window closed from another one (a scheme's editor closes its analysis windows) leaves
      // the active window active, and no activation news comes to say so: "closed" alone would
      // leave the frame showing no document's commands.
      const bool oneActive = SendMessageW(client, WM_MDIGETACTIVE, 0, 0) != 0;
      SendMessageW(main, QM_MDICHILDSTATE, oneActive ? kMdiStateActive : kMdiStateClosed, 0);
      return 0;
    }
    default:
      break;
  }
  return CQelCustomForm::WndProc(message, wParam, lParam);
}
