// The toolkit's start-up, its window procedures, object binding and owner lookup.
#include "ui/framework.h"

#include <commctrl.h>

#include <cstring>

#include "model/text.h"
#include "platform/system.h"
#include "platform/wide.h"
#include "ui/control.h"
#include "ui/qel_messages.h"

HINSTANCE g_instance = nullptr;
HICON g_appIcon = nullptr;
char16_t g_helpFilePath[kHelpPathLength] = {};
HCURSOR g_cursorTable[kCursorCount] = {};
char16_t g_windowPropName[16] = {};
MessageBoxTimeoutProc g_messageBoxTimeout = nullptr;

static bool s_frameworkStarted = false;

void SetDefaultHelpFilePath() {
  const std::u16string folder = GetProgramFolder();
  FormatText(g_helpFilePath, kHelpPathLength, u"%s\\dalv2023.chm", folder.c_str());
}

// System cursors by IDC_* id, resource cursors of the program by resource id.
struct CursorSource {
  bool system;
  uintptr_t id;
};
static const CursorSource kCursorSources[kCursorCount] = {
    {true, 32512},  {true, 32515},  {false, 32752}, {true, 32643},  {true, 32645},  {true, 32642},
    {true, 32644},  {true, 32516},  {true, 32514},  {false, 32764}, {false, 32765}, {true, 32650},
    {true, 32648},  {false, 32761}, {false, 32750}, {false, 32751}, {false, 32766}, {false, 32763},
    {false, 32110}, {false, 32111}, {false, 32112}, {false, 32113}, {true, 32513},
};

void InitQelFramework() {
  if (s_frameworkStarted) return;
  s_frameworkStarted = true;
  for (int i = 0; i < kCursorCount; ++i) {
    const CursorSource& source = kCursorSources[i];
    HCURSOR cursor = LoadCursorW(source.system ? nullptr : g_instance, MAKEINTRESOURCEW(source.id));
    // A program built without its resources still gets a visible cursor.
    g_cursorTable[i] = cursor ? cursor : LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  }

  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = QelWndProc;
  wc.hInstance = g_instance;
  wc.hIcon = g_appIcon;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kMainClassName;
  RegisterClassExW(&wc);

  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);

  FormatText(g_windowPropName, sizeof(g_windowPropName) / sizeof(g_windowPropName[0]), u"QelUI%08X",
             static_cast<unsigned>(GetCurrentProcessId()));

  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32) {
    g_messageBoxTimeout = reinterpret_cast<MessageBoxTimeoutProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "MessageBoxTimeoutW")));
  }
}

CQelControl* GetQelObject(HWND window) {
  if (!window || !g_windowPropName[0]) return nullptr;
  return static_cast<CQelControl*>(GetPropW(window, AsWide(g_windowPropName)));
}

static void Bind(HWND window, CQelControl* object) {
  object->hwnd = window;
  SetPropW(window, AsWide(g_windowPropName), object);
}

// A press whose handling ran a loop of its own (a dialog or message box opened by the click, as
// placing a view point asks its name) may find its release taken by that loop. The capture the
// base handling takes after the handler would then outlive the click and take the next click
// wherever it goes (a ribbon button, another window), so it is let go.
static LRESULT DispatchPress(CQelControl* object, HWND window, WPARAM wParam, LPARAM lParam) {
  const bool heldBefore = GetKeyState(VK_LBUTTON) < 0;
  const LRESULT result = object->WndProc(WM_LBUTTONDOWN, wParam, lParam);
  if (heldBefore && GetKeyState(VK_LBUTTON) >= 0 && GetCapture() == window) ReleaseCapture();
  return result;
}

// A control's notice is the control's to see first, before its parent or any owner hears it: a
// box's confirmed choice of the item it already held is no change for anyone.
static bool NoticeKeptByItsControl(HWND parent, WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == kRibbonCommandCode || !lParam) return false;  // a ribbon command carries no window
  HWND from = reinterpret_cast<HWND>(lParam);
  return IsWindow(from) && GetParent(from) == parent && GetQelObject(from) &&
         SendMessageW(from, QM_NOTICEFIRST, wParam, lParam) != 0;
}

// Slot 9 inside a catch-all: no exception may cross the window procedure.
static LRESULT Dispatch(CQelControl* object, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        bool mdiChild) {
  try {
    if (message == WM_LBUTTONDOWN) return DispatchPress(object, window, wParam, lParam);
    if (message == WM_COMMAND && NoticeKeptByItsControl(window, wParam, lParam)) return 0;
    return object->WndProc(message, wParam, lParam);
  } catch (...) {
  }
  return mdiChild ? DefMDIChildProcW(window, message, wParam, lParam)
                  : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK QelWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CQelControl* object;
  if (message == WM_NCCREATE || message == WM_CREATE) {
    object = static_cast<CQelControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (object) Bind(window, object);
  } else {
    object = GetQelObject(window);
  }
  if (!object) return DefWindowProcW(window, message, wParam, lParam);
  return Dispatch(object, window, message, wParam, lParam, false);
}

LRESULT CALLBACK QelMDIChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CQelControl* object = nullptr;
  if (message == WM_NCCREATE || message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* mdi = static_cast<MDICREATESTRUCTW*>(create->lpCreateParams);
    if (mdi) object = reinterpret_cast<CQelControl*>(mdi->lParam);
    if (object) Bind(window, object);
  } else {
    object = GetQelObject(window);
  }
  if (!object) return DefMDIChildProcW(window, message, wParam, lParam);
  return Dispatch(object, window, message, wParam, lParam, true);
}

HWND GetOwnerForm(HWND window) {
  while (window) {
    CQelControl* object = GetQelObject(window);
    if (object && object->isOwner) return window;
    HWND parent = GetParent(window);
    if (!parent) return window;
    window = parent;
  }
  return nullptr;
}
