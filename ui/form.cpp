// Forms: the process-wide form list, paint and layout handling of every form, popup forms with
// their closing protocol and modal loop, and the frame form's MDI commands.
#include "ui/form.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "model/text.h"
#include "ui/caption_fit.h"
#include "ui/foreground.h"
#include "ui/framework.h"
#include "ui/loop_guard.h"
#include "ui/mdi_child_form.h"
#include "ui/mdi_select_form.h"
#include "ui/qel_messages.h"
#include "ui/user_dialogs.h"

ArrayOf<CQelCustomForm*> g_formList;
CQelForm* g_mainForm = nullptr;

// Windows of the forms whose ShowModal is on the stack, innermost last.
static std::vector<HWND> s_modalWindows;

HWND GetModalWindow() {
  for (size_t i = s_modalWindows.size(); i > 0; --i)
    if (IsWindow(s_modalWindows[i - 1])) return s_modalWindows[i - 1];
  return nullptr;
}

namespace {

// Boxes over boxes deeper than this are not looked for.
constexpr int kModalDepthLimit = 16;

// A captioned window of this thread that `owner` owns and that shows: a message box or system
// dialog over it (popups and hints have no caption); an enabled one first.
HWND OwnedBox(HWND owner) {
  struct Search {
    HWND owner, found;
  } search = {owner, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (GetWindow(window, GW_OWNER) != s->owner || !IsWindowVisible(window) ||
            (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
          return TRUE;
        if (!s->found || !IsWindowEnabled(s->found)) s->found = window;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool IsMouseButtonDown(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCXBUTTONDOWN:
      return true;
    default:
      return false;
  }
}

}  // namespace

HWND FrontModalWindow() {
  HWND main = g_mainForm ? g_mainForm->hwnd : nullptr;
  HWND front = GetModalWindow();
  if (!front) {
    if (!main || IsWindowEnabled(main)) return nullptr;  // nothing holds the program
    front = main;
  }
  // A modal loop disables the window it shows its box over.
  for (int depth = 0; depth < kModalDepthLimit && !IsWindowEnabled(front); ++depth) {
    HWND box = OwnedBox(front);
    if (!box) break;
    front = box;
  }
  return front == main ? nullptr : front;
}

bool BringModalWindowForward(FrontCause cause) {
  HWND front = FrontModalWindow();
  if (!front) return false;
  HWND main = g_mainForm ? g_mainForm->hwnd : nullptr;
  if (main && IsIconic(main)) ShowWindow(main, SW_SHOWNOACTIVATE);
  TakeForeground(front, cause);
  SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  HWND focus = GetFocus();
  if (focus != front && !IsChild(front, focus)) SetActiveWindow(front);
  return true;
}

// ---- CQelCustomForm.

CQelCustomForm::CQelCustomForm() {
  isOwner = true;
  g_formList.Add(this);
}

CQelCustomForm::~CQelCustomForm() {
  std::free(helpTopic);
  helpTopic = nullptr;
  for (int64_t i = 0; i < g_formList.count; ++i) {
    if (g_formList.items[i] == this) {
      g_formList.RemoveAt(static_cast<uint64_t>(i));
      break;
    }
  }
}

void CQelCustomForm::SetHelpTopic(const char16_t* topic) {
  std::free(helpTopic);
  helpTopic = CopyString(topic);
}

void CQelCustomForm::BringToFront() {
  if (hwnd) SetForegroundWindow(hwnd);
}

// No default handling: dialogs set their focus themselves. But a form activated again with the
// keyboard on nothing, or on the form, which does nothing with a key (a window manager took the
// keyboard away as the user went to another program, and gives the front back without it), would
// swallow every key while drawn active: the keyboard goes back where it was when the form was left.
void CQelCustomForm::KeepKeyboardAcrossActivation(WPARAM activation) {
  HWND focus = GetFocus();
  if (LOWORD(activation) == WA_INACTIVE) {
    if (focus && IsChild(hwnd, focus)) keyboardWhenLeft.emplace();
    return;
  }
  PostMessageW(hwnd, QM_ENDLAYOUT, 0, 0);
  if (HIWORD(activation) || !keyboardWhenLeft || (focus && focus != hwnd)) return;  // minimised, or it has its place
  HWND back = keyboardWhenLeft->Window();
  if (back && IsChild(hwnd, back)) SetFocus(back);
}

LRESULT CQelCustomForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      KeepKeyboardAcrossActivation(wParam);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      paintDC = BeginPaint(hwnd, &paint);
      painting = 1;
      try {
        SendMessageW(hwnd, QM_PAINT, 0, reinterpret_cast<LPARAM>(hwnd));
        PaintDecorations(paintDC);
      } catch (...) {
        // The paint cycle always ends with EndPaint.
      }
      EndPaint(hwnd, &paint);
      paintDC = nullptr;
      painting = 0;
      return 0;
    }
    case WM_KEYDOWN:
    case QM_KEYDOWN:
      if (wParam == VK_F1 && helpTopic) {
        GetUserDialogs().OpenHelp(hwnd, helpTopic, QEL_HH_DISPLAY_TOPIC, 0);
        return message == QM_KEYDOWN ? kKeyTaken : 0;
      }
      break;
    case QM_ENDLAYOUT:
      Realign();
      break;
    case WM_SETCURSOR:
      // A click on a form that a question or a modal form holds off brings that window forward, as
      // Windows does: Wine only beeps, and the question may lie under another program's window.
      if (static_cast<short>(LOWORD(lParam)) == HTERROR && IsMouseButtonDown(HIWORD(lParam))) BringModalWindowForward();
      break;
    default:
      break;
  }
  return CQelContainer::WndProc(message, wParam, lParam);
}

// ---- CQelForm.

CQelForm::~CQelForm() {
  if (accelerators) DestroyAcceleratorTable(accelerators);
  accelerators = nullptr;
  if (g_mainForm == this) {
    g_mainForm = nullptr;
    if (!noQuit) PostQuitMessage(0);
  }
}

void CQelForm::Create(CQelContainer* parent, const char16_t* title, uint32_t positionCode, int width, int height, int,
                      bool sizeable, bool minimizeBox, bool systemMenu, bool caption) {
  StartHoverTimer();
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  if (sizeable) style |= WS_THICKFRAME | (systemMenu ? WS_MAXIMIZEBOX : 0);
  if (minimizeBox) style |= WS_MINIMIZEBOX;
  if (systemMenu) style |= WS_SYSMENU;
  if (caption) style |= WS_CAPTION;
  if (!g_mainForm) g_mainForm = this;
  CQelControl::Create(exStyle, nullptr, title, style, positionCode, width, height, parent);
  created = true;
}

LRESULT CQelForm::DefWndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!mdiClient) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_SIZE) return 0;  // the frame's Realign places the MDI client
  return DefFrameProcW(hwnd, mdiClient, message, wParam, lParam);
}

void CQelForm::Realign() {
  CQelContainer::Realign();
  if (mdiClient) {
    RECT before;
    ::GetClientRect(mdiClient, &before);
    SetWindowPos(mdiClient, HWND_BOTTOM, layoutRect.left, layoutRect.top, layoutRect.right - layoutRect.left,
                 layoutRect.bottom - layoutRect.top, SWP_NOCOPYBITS);
    // Document windows take the client area they live in. A window sized from the frame's
    // rectangle before the system settled the frame's real size (a maximisation that a display
    // without window manager never carries out) would otherwise stay larger than its area, and one
    // placed before a panel narrowed the area would keep its caption buttons under the panel.
    FitDocumentWindowsToArea(mdiClient, {before.right, before.bottom});
  }
}

LRESULT CQelForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == FrontPassedMessage() && message) {
    TakePassedFront(hwnd);
    return 0;
  }
  switch (message) {
    case WM_CLOSE:
      // A second WM_CLOSE (a doubly reflected button, a double click) must not post a second result.
      if (closing) return 0;
      if (wParam == kModalOk && acceptOk && !acceptOk()) return 0;
      closing = true;
      PostMessageW(hwnd, QM_MODALRESULT, wParam, 0);
      PostMessageW(hwnd, QM_DESTROY, 0, 0);
      return 0;
    case QM_DESTROY:
      PassFrontOn(hwnd);
      DestroyWindow(hwnd);
      return 0;
    case WM_GETMINMAXINFO:
      if (minimumSize.cx > 0 || minimumSize.cy > 0) {
        RECT frame = {0, 0, minimumSize.cx, minimumSize.cy};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // Never beyond what the screen allows: a form must still fit on it.
        const LONG width = std::max(info->ptMinTrackSize.x, frame.right - frame.left);
        const LONG height = std::max(info->ptMinTrackSize.y, frame.bottom - frame.top);
        info->ptMinTrackSize = {std::min(width, info->ptMaxTrackSize.x), std::min(height, info->ptMaxTrackSize.y)};
        return 0;
      }
      break;
    case WM_COMMAND:
      if (mdiClient) {
        const WPARAM command = LOWORD(wParam);
        HWND active = reinterpret_cast<HWND>(SendMessageW(mdiClient, WM_MDIGETACTIVE, 0, 0));
        if (command == kWindowListCommand) {
          ShowWindowList(this);
          return 0;
        }
        if (command == SC_RESTORE) {
          if (active) ShowWindow(active, SW_RESTORE);
        } else if (command == SC_MINIMIZE) {
          if (active) ShowWindow(active, SW_MINIMIZE);
        } else if (command != kWindowListCommand && (command & kMdiChildCommandBits) == kMdiChildCommandBits) {
          HWND child = GetDlgItem(mdiClient, static_cast<int>(command));
          if (child) SendMessageW(mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        }
      }
      break;
    default:
      break;
  }
  return CQelCustomForm::WndProc(message, wParam, lParam);
}

namespace {

// An edit in place takes Escape itself, and the dialog around it must stay open: the edit of a list
// or tree item (Escape cancels the rename) and a grid's cell editor (Escape ends the edit), seen
// from the window with the keyboard (an editable combo editor's keyboard is in its edit).
bool TakesEscapeItself(HWND window) {
  const HWND parent = window ? GetParent(window) : nullptr;
  if (!parent) return false;
  if (SendMessageW(window, QM_OWNESCAPE, 0, 0) == 1 || SendMessageW(parent, QM_OWNESCAPE, 0, 0) == 1) return true;
  wchar_t className[32] = {};
  GetClassNameW(parent, className, 32);
  return lstrcmpiW(className, WC_LISTVIEWW) == 0 || lstrcmpiW(className, WC_TREEVIEWW) == 0;
}

}  // namespace

bool IsDroppedComboBox(HWND window) {
  for (HWND w = window; w; w = GetParent(w)) {
    wchar_t className[32] = {};
    GetClassNameW(w, className, 32);
    if (lstrcmpiW(className, WC_COMBOBOXW) == 0) return SendMessageW(w, CB_GETDROPPEDSTATE, 0, 0) != 0;
    if (w != window) return false;  // the edit's parent only
  }
  return false;
}

bool HasEscapeHandler(HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (SendMessageW(child, QM_WANTESCAPE, 0, 0) == 1 || HasEscapeHandler(child)) return true;
  }
  return false;
}

int CQelForm::ShowModal() {
  // A form without window could never receive its result.
  if (!hwnd) return kModalCancel;
  struct RememberedForm {
    HWND window;
    bool enabled;
  };
  std::vector<RememberedForm> others;
  for (int64_t i = 0; i < g_formList.count; ++i) {
    CQelCustomForm* form = g_formList.items[i];
    if (form == this || !form->hwnd) continue;
    others.push_back({form->hwnd, IsWindowEnabled(form->hwnd) != FALSE});
    form->Enable(false);
  }
  HWND focus = GetFocus();
  HWND activeBefore = GetActiveWindow();
  const unsigned frontsTakenBefore = FrontsTakenForOthers();
  HWND self = hwnd;
  HWND owner = GetWindow(self, GW_OWNER);
  if (!owner) owner = GetParent(self);
  // A form without an owner belongs to the window it was opened from (the main window where none of
  // the program's is active): the system and a window manager keep it over that window, so that a
  // user who brings the main window forward (from the desktop's list of windows) still sees the
  // form he must answer.
  if (!owner) {
    HWND from = activeBefore ? GetAncestor(activeBefore, GA_ROOT) : nullptr;
    if (!from || from == self || !IsWindowVisible(from)) from = g_mainForm ? g_mainForm->hwnd : nullptr;
    if (from && from != self && IsWindowVisible(from)) {
      SetWindowLongPtrW(self, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(from));
      owner = from;
    }
  }
  FitCaptions(self);  // sizes were written for one font; the system's may be wider
  ShowWindow(self, SW_SHOW);
  SetActiveWindow(self);
  // A form that gave none of its controls the keyboard would take every key but Enter, Escape and
  // Tab and do nothing with it (the arrows and Space the user meant for its first list): the
  // keyboard goes to its first tab stop, as a Windows dialog's does.
  if (GetActiveWindow() == self) {
    HWND given = GetFocus();
    if (!given || given == self || !IsChild(self, given)) {
      if (HWND first = FindTabStop(self, kTabForward)) SetFocus(first);
    }
  }
  // While the loop runs, whatever opened the form keeps its objects: closes and commands wait.
  LoopGuard loop(nullptr);
  s_modalWindows.push_back(self);

  int result = kModalCancel;
  bool endedByItself = false;
  bool quit = false;
  WPARAM quitCode = 0;
  MSG message;
  for (;;) {
    if (!IsWindow(self)) break;  // destroyed under the loop: nothing can answer any more
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      quitCode = message.wParam;
      break;
    }
    if (got == -1) break;
    // Escape over an open drop-down list closes the list alone, as the list itself does.
    if (message.message == WM_KEYDOWN && LOWORD(message.wParam) == VK_ESCAPE && !TakesEscapeItself(message.hwnd) &&
        !IsDroppedComboBox(message.hwnd)) {
      bool taken = false;
      for (HWND child = GetWindow(self, GW_CHILD); child && !taken; child = GetWindow(child, GW_HWNDNEXT)) {
        taken = SendMessageW(child, QM_WANTESCAPE, 0, 0) == 1 || HasEscapeHandler(child);
      }
      if (taken) continue;
      if (closesOnEscape) {
        PostMessageW(self, WM_CLOSE, kModalCancel, 0);
        continue;
      }
    }
    if (message.message == QM_MODALRESULT && message.hwnd == self) {
      result = static_cast<int>(static_cast<uint32_t>(message.wParam));
      endedByItself = endsByItself;  // read while the form still lives
      break;
    }
    PreTranslateKeyboard(&message);
    if (IsWindow(self) && accelerators) TranslateAcceleratorW(self, accelerators, &message);
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  s_modalWindows.pop_back();
  for (const RememberedForm& form : others) {
    if (IsWindow(form.window)) EnableWindow(form.window, form.enabled ? TRUE : FALSE);
  }
  // The activation goes back where it was: to the dialog that opened this one, not to an owner that
  // an outer modal loop still holds disabled (activated, it flashed in front of that dialog).
  // Only while this program is in front: another program that came forward meanwhile (one this
  // program handed a file to) keeps the keyboard, which Wine, framing the windows itself, would
  // give to this program's window at an activation or focus here. A window manager may give the
  // keyboard, as the form goes, to another program (the one the user went to while it was up): the
  // front is taken back through it.
  auto takesActivation = [self](HWND window) {
    return window && window != self && IsWindow(window) && IsWindowEnabled(window);
  };
  if (ProgramIsInFront()) {
    HWND next = takesActivation(activeBefore) ? activeBefore : takesActivation(owner) ? owner : nullptr;
    if (!endedByItself) KeepFrontAsWindowGoes(self, next, frontsTakenBefore);
    if (next) SetActiveWindow(next);
    if (focus && IsWindow(focus)) SetFocus(focus);
  }
  // The outer loop must see the quit too, or the program would never end.
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  return result;
}

CQelControl* CQelForm::GetActiveMDIChild() {
  if (!mdiClient) return nullptr;
  return GetQelObject(reinterpret_cast<HWND>(SendMessageW(mdiClient, WM_MDIGETACTIVE, 0, 0)));
}

int CQelForm::GetMDIChildCount() {
  int count = 0;
  if (!mdiClient) return 0;
  for (HWND child = GetWindow(mdiClient, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++count;
  return count;
}

CQelControl* CQelForm::GetMDIChild(int index) {
  if (!mdiClient || index < 0) return nullptr;
  HWND child = GetWindow(mdiClient, GW_CHILD);
  for (int i = 0; child && i < index; ++i) child = GetWindow(child, GW_HWNDNEXT);
  return GetQelObject(child);
}
