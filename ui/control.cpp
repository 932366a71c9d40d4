// CQelControl: window creation and binding, the base message handling every control inherits
// (its reports to the owner form), and the small non-virtual operations.
#include "ui/control.h"

#include <commctrl.h>

#include <cstdlib>

#include "model/text.h"
#include "platform/wide.h"
#include "ui/container.h"
#include "ui/draw_helpers.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/menu_bar.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/screen_size.h"

// Ties an object to a window and handles the messages that controls have in common. Create makes
// either a window of a framework class, which receives the object as its creation parameter, or a
// system control, which is bound by a window property and subclassed with its old procedure kept
// in prevWndProc. WndProc reports input to the owner form, reflects notifications to the child
// that sent them, and hands what is left to DefaultStep. The object normally ends with its window,
// in WM_NCDESTROY; deleting the object first destroys the window instead.
CQelControl::CQelControl() : backColor(GetSysColor(COLOR_BTNFACE)), textColor(GetSysColor(COLOR_WINDOWTEXT)) {}

CQelControl::~CQelControl() {
  std::free(hint);
  hint = nullptr;
  CQelFont::Release(font);
  font = nullptr;
  // The global must not outlive the object it points to.
  if (g_hoverControl == this) g_hoverControl = nullptr;
  CloseMenusOwnedBy(this);  // an open popup must not keep pointers into the menu deleted here
  delete contextMenu;
  contextMenu = nullptr;
  if (hwnd && IsWindow(hwnd)) {
    HWND window = hwnd;
    // The window is unbound before it is destroyed: hwnd cleared, the old procedure put back, the
    // property removed. Otherwise its WM_NCDESTROY could reach this object and delete it a second
    // time. When the deletion itself comes from WM_NCDESTROY, hwnd is already null and this block
    // is skipped.
    hwnd = nullptr;
    if (prevWndProc) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prevWndProc));
    RemovePropW(window, AsWide(g_windowPropName));
    DestroyWindow(window);
  }
}

// A named class counts as the framework's when its registered procedure is QelWndProc.
static bool IsFrameworkClass(const wchar_t* className) {
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  // The program's own classes are tried first, then the system's; a name found in neither is not
  // the framework's.
  if (!GetClassInfoExW(g_instance, className, &info) && !GetClassInfoExW(nullptr, className, &info)) return false;
  return info.lpfnWndProc == QelWndProc;
}

void CQelControl::Create(DWORD exStyle, const wchar_t* className, const char16_t* text, DWORD style,
                         uint32_t positionCode, int width, int height, CQelContainer* parent) {
  position = positionCode;
  if (!(style & WS_CHILD)) isOwner = true;

  // A font set before Create is kept. Otherwise the parent's is shared, with a reference of this
  // control's own that the destructor gives back.
  if (!font && parent && parent->font) {
    font = parent->font;
    font->AddRef();
  }
  if (!font) {
    font = CreateDefaultFont();
    font->AddRef();
  }

  int x = 0, y = 0;
  const bool child = (style & WS_CHILD) != 0;
  if (child) {
    // A child is double buffered only when its parent is too.
    if (parent) doubleBuffered = doubleBuffered && parent->doubleBuffered;
    if (positionCode == QEL_POS_AUTO && parent) {
      POINT p = parent->GetFlowCursor()->Place(width, height);
      x = p.x;
      y = p.y;
    } else if (!IsLayoutPosition(positionCode)) {
      // The low word is x and the high word y: 0x00140064 gives x = 100, y = 20. A layout position
      // leaves both at 0, and the parent's Realign moves the control to its place.
      x = static_cast<int>(positionCode & 0xFFFFu);
      y = static_cast<int>(positionCode >> 16);
    }
  } else if (positionCode == QEL_POS_AUTO) {
    x = y = CW_USEDEFAULT;
  } else if (positionCode == QEL_POS_CENTERSCREEN) {
    const SIZE screen = ScreenMetrics(SM_CXSCREEN, SM_CYSCREEN);
    // An 800 wide window on a 1920 wide screen starts at 560; one wider than the screen gets a
    // negative start and sticks out equally on both sides.
    x = (screen.cx - width) / 2;
    y = (screen.cy - height) / 2;
  } else if (!IsLayoutPosition(positionCode)) {
    x = static_cast<int>(positionCode & 0xFFFFu);
    y = static_cast<int>(positionCode >> 16);
  }

  // The parent's colour is taken only while this control still has the system's button face, so
  // another colour set before Create survives.
  if (child && parent && parent->backColor != kTransparentColor && backColor == GetSysColor(COLOR_BTNFACE)) {
    backColor = parent->backColor;
  }

  // The property name must exist before any window is bound, whatever kind comes first.
  InitQelFramework();
  HWND parentWindow = parent ? parent->hwnd : nullptr;
  const wchar_t* wideText = text ? AsWide(text) : nullptr;
  if (!className || IsFrameworkClass(className)) {
    // While this is set, WM_NCDESTROY does not delete the object: a creation that fails midway
    // destroys its window, and the caller still holds the pointer.
    creatingWindow = true;
    // The result is not kept: hwnd is set during the call, when the window procedure receives the
    // object, and the check further down relies on that.
    CreateWindowExW(exStyle | WS_EX_CONTROLPARENT, className ? className : kMainClassName, wideText,
                    style | WS_CLIPSIBLINGS, x, y, width, height, parentWindow, nullptr, g_instance, this);
    creatingWindow = false;
  } else {
    HWND window = CreateWindowExW(exStyle, className, wideText, style, x, y, width, height, parentWindow, nullptr,
                                  g_instance, nullptr);
    if (window) {
      // The object is bound before the procedure is replaced, because QelWndProc can be called as
      // soon as it is installed. The messages of the creation itself went to the system's
      // procedure and are not seen by WndProc.
      hwnd = window;
      SetPropW(window, AsWide(g_windowPropName), this);
      prevWndProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(QelWndProc)));
    }
  }
  if (!hwnd) return;  // creation failed: the caller sees a control without window
  // The window only borrows the handle, so the control must hold its reference to the font for as
  // long as the window uses it.
  Send(WM_SETFONT, reinterpret_cast<WPARAM>(font->handle), FALSE);
  SetBackColor(backColor);
}

void CQelControl::SetFont(CQelFont* newFont) {
  if (newFont) newFont->AddRef();
  CQelFont::Release(font);  // after the AddRef: setting the same font twice keeps it
  font = newFont;
  if (hwnd && newFont) Send(WM_SETFONT, reinterpret_cast<WPARAM>(newFont->handle), TRUE);
}

void CQelControl::SetBackColor(COLORREF color) { backColor = color; }
void CQelControl::SetTextColor(COLORREF color) { textColor = color; }

void CQelControl::DrawShadow(HDC dc, const RECT& rect) { DrawSoftShadow(dc, rect); }

void CQelControl::GetClientRect(RECT* rect) {
  *rect = {0, 0, 0, 0};
  if (hwnd) ::GetClientRect(hwnd, rect);
}

void CQelControl::Click() {
  if (!hwnd) return;
  // Posted, not sent: the command runs after the current message is finished. The high word is 0,
  // the code of a button click.
  PostMessageW(GetOwnerForm(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), reinterpret_cast<LPARAM>(hwnd));
}

void CQelControl::Enable(bool enabled) {
  if (!hwnd) return;
  EnableWindow(hwnd, enabled ? TRUE : FALSE);
  Repaint(true);
  // Child windows (a spin edit's arrows) follow the look of their control.
  if (GetWindow(hwnd, GW_CHILD)) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

bool CQelControl::HasFocus() { return hwnd && GetFocus() == hwnd; }

LRESULT CQelControl::DefWndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CQelControl::DefaultStep(UINT message, WPARAM wParam, LPARAM lParam) {
  // A subclassed control must go on to its old procedure, which does its drawing and editing;
  // DefWindowProcW alone would leave it lifeless.
  if (prevWndProc) return CallWindowProcW(prevWndProc, hwnd, message, wParam, lParam);
  return DefWndProc(message, wParam, lParam);
}

LRESULT CQelControl::Send(UINT message, WPARAM wParam, LPARAM lParam) {
  return hwnd ? SendMessageW(hwnd, message, wParam, lParam) : 0;
}

void CQelControl::ReportButtonUp(LPARAM lParam) {
  SendMessageW(GetOwnerForm(hwnd), QM_LBUTTONUP, reinterpret_cast<WPARAM>(hwnd), lParam);
  if (!hwnd) return;
  RECT r;
  GetClientRect(&r);
  // The coordinates are signed, since under capture the mouse may be released left of or above the
  // control: a low word of 65531 means -5. Releasing outside the rectangle makes no click.
  POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (PtInRect(&r, p)) Click();
}

// Transparent children (speed buttons on a tool bar) are not clipped out of their parent's
// painting: where the parent painted its background it covered them, and they must paint again
// over it, also when only the parent was invalidated. Exactly there: a child invalidated where the
// parent did not paint would draw its picture over itself (two parts of the parent invalid at once,
// say the buttons at both ends of a bar, have a clip box that spans the buttons between them).
static void RepaintTransparentChildren(HWND parent, HDC eraseDc) {
  HRGN erased = CreateRectRgn(0, 0, 0, 0);
  // 1 means that a region was returned; 0 (none) and -1 (an error) go to the clip box below.
  if (GetRandomRgn(eraseDc, erased, SYSRGN) == 1) {
    POINT origin = {0, 0};  // the system region is in screen coordinates
    ClientToScreen(parent, &origin);
    OffsetRgn(erased, -origin.x, -origin.y);
  } else {
    RECT box;
    // With no clip box the region stays empty and no child is repainted.
    if (GetClipBox(eraseDc, &box) == ERROR) SetRectEmpty(&box);
    SetRectRgn(erased, box.left, box.top, box.right, box.bottom);
  }
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT) || !IsWindowVisible(child)) continue;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    HRGN covered = CreateRectRgnIndirect(&r);
    // The result is ERROR (0), NULLREGION (1) or a higher value for a real overlap, so this one
    // test skips both failure and emptiness.
    if (CombineRgn(covered, covered, erased, RGN_AND) > NULLREGION) {
      // From the parent's coordinates to the child's: where the parent painted x 0 to 50 and the
      // child stands at 40 to 80, the overlap 40 to 50 becomes 0 to 10.
      OffsetRgn(covered, -r.left, -r.top);
      InvalidateRgn(child, covered, FALSE);
    }
    DeleteObject(covered);
  }
  DeleteObject(erased);
}

static void FillBackground(CQelControl* control, HDC dc) {
  // The system's rectangle, not the control's own GetClientRect, which a container narrows by its
  // padding: the padding needs its background too.
  RECT r;
  ::GetClientRect(control->hwnd, &r);
  if (control->gradient) {
    FillVerticalGradient(dc, r, control->backColor, control->gradientColor);
  } else {
    HBRUSH brush = CreateSolidBrush(control->backColor);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
}

LRESULT CQelControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LPARAM self = reinterpret_cast<LPARAM>(hwnd);
  const WPARAM selfW = reinterpret_cast<WPARAM>(hwnd);
  switch (message) {
    case WM_SIZE:
      SendMessageW(GetOwnerForm(hwnd), QM_SIZE, 0, self);
      break;
    case WM_ERASEBKGND:
      if (backColor != kTransparentColor) {
        FillBackground(this, reinterpret_cast<HDC>(wParam));
        RepaintTransparentChildren(hwnd, reinterpret_cast<HDC>(wParam));
      }
      // Also for a transparent control: 1 says the background is done, which keeps the default
      // handling from filling it with the class brush.
      return 1;
    case WM_ENABLE:
      // A window a modal form or box holds off keeps no tooltip of its controls on the screen.
      if (!wParam) CloseHint(hwnd);
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header && header->hwndFrom) {
        // The control that sent the notification is asked first, and a non-zero answer ends the
        // matter. The form then gets it as QM_NOTIFY, not WM_NOTIFY, so it does not enter this
        // case again when the form is this very window.
        LRESULT reflected = SendMessageW(header->hwndFrom, QM_NOTIFYREFLECT, wParam, lParam);
        if (reflected) return reflected;
      }
      HWND owner = GetOwnerForm(hwnd);
      if (owner) return SendMessageW(owner, QM_NOTIFY, wParam, lParam);
      break;
    }
    case WM_NCDESTROY: {
      // The old procedure gets its last message while hwnd is still valid, so that it can free
      // what it keeps for the window.
      if (prevWndProc) CallWindowProcW(prevWndProc, hwnd, message, wParam, lParam);
      prevWndProc = nullptr;
      HWND window = hwnd;
      RemovePropW(window, AsWide(g_windowPropName));
      // Cleared before the deletion below, or the destructor would try to destroy a window that is
      // already going.
      hwnd = nullptr;
      DefWindowProcW(window, message, wParam, lParam);
      if (!creatingWindow) delete this;  // a failed creation leaves the object to its constructor's caller
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (contextMenu && contextMenu->HandleShortcut(hwnd, static_cast<int>(wParam))) return 0;
      break;
    case WM_COMMAND: {
      // A ribbon command (high word 3) carries a button object, not a window, in lParam.
      HWND from = HIWORD(wParam) == kRibbonCommandCode ? nullptr : reinterpret_cast<HWND>(lParam);
      // The control may carry out its own command by answering non-zero; otherwise the command
      // goes to the owner form.
      if (from && IsWindow(from) && SendMessageW(from, QM_COMMAND, wParam, lParam)) return 0;
      HWND owner = GetOwnerForm(hwnd);
      // The form is its own owner, and without the second test it would send the command to itself
      // without end.
      if (owner && owner != hwnd) SendMessageW(owner, WM_COMMAND, wParam, lParam);
      return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const bool horizontal = message == WM_HSCROLL;
      // Only a scroll bar control has a window in lParam; the bars of the window's own frame send
      // null, and there is nothing to reflect to.
      if (lParam) SendMessageW(reinterpret_cast<HWND>(lParam), horizontal ? QM_HSCROLLREFLECT : QM_VSCROLLREFLECT, wParam, lParam);
      SendMessageW(GetOwnerForm(hwnd), horizontal ? QM_HSCROLL : QM_VSCROLL, wParam, self);
      break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      // The child chooses its colours and brush; 0 leaves them to the default handling.
      LRESULT brush = SendMessageW(reinterpret_cast<HWND>(lParam), QM_CTLCOLOR, wParam, 0);
      if (brush) return brush;
      break;
    }
    case WM_MOUSEMOVE:
      if (cursor >= 0 && cursor < kCursorCount) SetCursor(g_cursorTable[cursor]);
      SendMessageW(GetOwnerForm(hwnd), QM_MOUSEMOVE, selfW, lParam);
      break;
    case WM_LBUTTONDOWN:
      // Capture brings the button's release here even when the mouse has left the control.
      SetCapture(hwnd);
      SendMessageW(GetOwnerForm(hwnd), QM_LBUTTONDOWN, selfW, lParam);
      break;
    case WM_LBUTTONUP: {
      // Asked before the capture is released. A release without it belongs to a press made
      // elsewhere or one that was interrupted, and it is not reported.
      const bool hadCapture = GetCapture() == hwnd;
      if (hadCapture) ReleaseCapture();
      if (hadCapture && hwnd) ReportButtonUp(lParam);
      break;
    }
    case WM_LBUTTONDBLCLK: {
      // The double click reaches the form as an ordinary NM_DBLCLK notification. It must be sent,
      // not posted, because the header lives on this stack.
      NMHDR header = {hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), static_cast<UINT>(NM_DBLCLK)};
      SendMessageW(GetOwnerForm(hwnd), WM_NOTIFY, selfW, reinterpret_cast<LPARAM>(&header));
      return 0;
    }
    case WM_RBUTTONDOWN:
      SendMessageW(GetOwnerForm(hwnd), QM_RBUTTONDOWN, selfW, lParam);
      break;
    case WM_RBUTTONUP:
      SendMessageW(GetOwnerForm(hwnd), QM_RBUTTONUP, selfW, lParam);
      [[fallthrough]];
    case WM_CONTEXTMENU:
      // Returning here after WM_RBUTTONUP skips the default handling, which would make a
      // WM_CONTEXTMENU of it and open the menu twice. Without a menu that default step is wanted:
      // it offers the click to the parent windows. A menu asked for from the keyboard also opens
      // at the mouse.
      if (contextMenu) {
        POINT p;
        GetCursorPos(&p);
        contextMenu->Popup(this, p.x, p.y);
        return 1;
      }
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      SendMessageW(GetOwnerForm(hwnd), message == WM_MBUTTONDOWN ? QM_MBUTTONDOWN : QM_MBUTTONUP, selfW, lParam);
      break;
    case WM_MOUSEWHEEL:
      // A non-zero answer means the form used the wheel; otherwise the default handling passes it
      // on.
      if (SendMessageW(GetOwnerForm(hwnd), QM_MOUSEWHEEL, wParam, self)) return 1;
      break;
    case WM_DROPFILES:
      return SendMessageW(GetOwnerForm(hwnd), QM_DROPFILES, wParam, self);
    case QM_NOTICEFIRST:
      return 0;  // the notice goes on; never the system control's to see
    default:
      break;
  }
  return hwnd ? DefaultStep(message, wParam, lParam) : 0;
}

void CQelControl::SetHintText(const char16_t* text) {
  // The old text is freed before the new one is copied, so the argument must not be the control's
  // present hint.
  std::free(hint);
  hint = CopyString(text);
}

static CQelContainer* ParentContainer(HWND window) {
  // Null when the parent has no object or is not a container, so callers test the result.
  return dynamic_cast<CQelContainer*>(GetQelObject(GetParent(window)));
}

void CQelControl::SetVisible(bool visible) {
  if (!hwnd) return;
  HWND parentWindow = GetParent(hwnd);
  RECT was = {};
  // A control that was not on the screen, its own style or a hidden parent being the cause, leaves
  // nothing to repaint.
  const bool hiding = !visible && parentWindow && IsWindowVisible(hwnd);
  if (hiding) {
    // Taken before the window is hidden and the parent realigned, since docking may then move it.
    GetWindowRect(hwnd, &was);
    MapWindowPoints(nullptr, parentWindow, reinterpret_cast<POINT*>(&was), 2);
  }
  ShowWindow(hwnd, visible ? SW_SHOW : SW_HIDE);
  // Docking takes the visible flag into account, so the neighbours are laid out anew after the
  // change.
  if (CQelContainer* parent = ParentContainer(hwnd)) parent->Realign();
  // What lay under a hidden control paints again, neighbours included; a shown one paints whole,
  // with its own child windows (a spin edit's arrows).
  if (hiding) RedrawWindow(parentWindow, &was, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  if (visible) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

int CQelControl::GetClientWidth() {
  RECT r;
  GetClientRect(&r);
  // Measured through the virtual GetClientRect: for a container the padding is already taken off.
  return r.right - r.left;
}

int CQelControl::GetClientHeight() {
  RECT r;
  GetClientRect(&r);
  return r.bottom - r.top;
}

POINT CQelControl::GetPosition() {
  RECT r = {};
  if (hwnd) GetWindowRect(hwnd, &r);
  POINT p = {r.left, r.top};
  // A child's position is in its parent's client coordinates, any other window's in screen
  // coordinates.
  if (hwnd && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) ScreenToClient(GetParent(hwnd), &p);
  return p;
}

RECT RectInParent(HWND window) {
  RECT r = {};
  if (!window) return r;
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void CQelControl::SetPosition(POINT point) {
  // Stored even without a window. A layout code is then carried out by the parent's Realign, any
  // other one is unpacked into x and y as in Create.
  position = MakePosition(point.x, point.y);
  if (!hwnd) return;
  if (IsLayoutPosition(position)) {
    if (CQelContainer* parent = ParentContainer(hwnd)) parent->Realign();
  } else {
    SetWindowPos(hwnd, nullptr, static_cast<int>(position & 0xFFFFu), static_cast<int>(position >> 16), 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE);
  }
}

void CQelControl::Repaint(bool erase) {
  if (!hwnd) return;
  HWND parent = GetParent(hwnd);
  // A transparent control paints no background, so the parent must erase and repaint the area
  // below it, or the old picture would show through the new one.
  if (backColor == kTransparentColor && parent) {
    RECT r;
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    InvalidateRect(parent, &r, TRUE);
  }
  InvalidateRect(hwnd, nullptr, erase ? TRUE : FALSE);
}
