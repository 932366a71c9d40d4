// Whether a window manager frames the program's windows, and the desktop's keyboard.
#include "ui/window_manager.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/desktop_tool.h"

namespace {

// Wine's setting "Managed" ("N": Wine frames the windows itself) for this program, else for every
// program; true when neither says "N".
bool WineLeavesWindowsToManager() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring program(path, length);
  const size_t slash = program.find_last_of(L"\\/");
  if (slash != std::wstring::npos) program.erase(0, slash + 1);
  const std::wstring keys[] = {L"Software\\Wine\\AppDefaults\\" + program + L"\\X11 Driver", L"Software\\Wine\\X11 Driver"};
  for (const std::wstring& key : keys) {
    wchar_t value[8] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Managed", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
      continue;
    return value[0] != L'N' && value[0] != L'n';
  }
  return true;
}

// The window the user can work in that stands for `window`: its top-level window, or the window a
// modal form or box holds it disabled for.
HWND KeyboardWindowFor(HWND window) {
  HWND root = GetAncestor(window, GA_ROOT);
  if (!root || IsWindowEnabled(root)) return root;
  HWND popup = GetLastActivePopup(GetAncestor(root, GA_ROOTOWNER));
  return popup && IsWindowVisible(popup) && IsWindowEnabled(popup) ? popup : root;
}

// This program's top-level window that the desktop's window shows; null where it shows none.
HWND WindowOfThisProgramShownBy(uint64_t desktopWindow) {
  struct Search {
    uint64_t wanted;
    HWND found;
  } search = {desktopWindow, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && DesktopWindowOf(window) == s->wanted) s->found = window;
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

bool WindowsManagedByWindowManager() {
  // Windows itself has no window manager of this kind: there the system's rules for the front hold.
  static const bool managed = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr &&
                              WineLeavesWindowsToManager();
  return managed;
}

bool AskDesktopForKeyboard(HWND window) {
  const uint64_t desktopWindow = window ? DesktopWindowOf(KeyboardWindowFor(window)) : 0;
  if (!desktopWindow) return false;
  char arguments[64];
  std::snprintf(arguments, sizeof arguments, "%s %llu",
                WindowsManagedByWindowManager() ? "windowactivate" : "windowfocus",
                static_cast<unsigned long long>(desktopWindow));
  return StartDesktopTool(arguments);
}

DesktopKeyboard WhereDesktopKeyboardIs(HWND* here) {
  if (here) *here = nullptr;
  bool answered = false;
  // The window manager's active window; without one the display's own focus, which is the root
  // window's (PointerRoot, 1) or none (0) where no window has it. An answer that did not come is
  // no "nobody": taken for one, it would have the program take the keyboard back from wherever the
  // user went while the machine was too busy to tell.
  const std::string answer =
      AskDesktopTool(WindowsManagedByWindowManager() ? "getactivewindow" : "getwindowfocus", &answered);
  if (!answered) return DesktopKeyboard::kUnknown;
  const uint64_t window = std::strtoull(answer.c_str(), nullptr, 10);
  if (window <= 1) return DesktopKeyboard::kNobody;
  HWND shown = WindowOfThisProgramShownBy(window);
  if (here) *here = shown;
  return shown ? DesktopKeyboard::kHere : DesktopKeyboard::kElsewhere;
}

bool DisplayKeysGoTo(HWND window) {
  const uint64_t wanted = DesktopWindowOf(window);
  bool answered = false;
  const std::string answer = AskDesktopTool("getwindowfocus -f", &answered);
  return wanted && answered && std::strtoull(answer.c_str(), nullptr, 10) == wanted;
}
