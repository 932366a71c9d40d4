// Whether a window manager frames the program's windows, read from Wine's settings.
#include "ui/window_manager.h"

#include <string>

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

// The window last brought forward, and how many more times its main window is looked at.
HWND s_broughtForward = nullptr;
int s_looksLeft = 0;
constexpr UINT_PTR kLookAgainTimer = 0x57A1;
constexpr UINT kLookAgainMs = 300;
constexpr int kLooksAfterward = 6;

// The restore activates the main window, which a window over it (a modal form, a dialog) holds
// disabled: that window takes the activation back, and the manager's keyboard goes to it.
void ActivateOverMain(HWND main, HWND window) {
  HWND root = window && IsWindow(window) ? GetAncestor(window, GA_ROOT) : nullptr;
  if (root && root != main && IsWindowVisible(root) && IsWindowEnabled(root)) SetActiveWindow(root);
}

void CALLBACK LookAgain(HWND main, UINT, UINT_PTR timer, DWORD) {
  if (--s_looksLeft <= 0) KillTimer(main, timer);
  if (!IsIconic(main)) return;
  ShowWindow(main, SW_RESTORE);
  ActivateOverMain(main, s_broughtForward);
}

}  // namespace

bool WindowsManagedByWindowManager() {
  // Windows itself has no window manager of this kind: there the system's rules for the front hold.
  static const bool managed = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr &&
                              WineLeavesWindowsToManager();
  return managed;
}

void BringForwardThroughWindowManager(HWND window) {
  HWND main = GetAncestor(window, GA_ROOTOWNER);
  if (!main || !IsWindowVisible(main)) return;
  if (!IsIconic(main)) ShowWindow(main, SW_SHOWMINNOACTIVE);
  ShowWindow(main, SW_RESTORE);
  ActivateOverMain(main, window);
  // The manager answers the minimise a while later. On a loaded machine that answer may come after
  // the restore (a second bring-forward soon after the first crossed it), and the window stayed
  // minimised with the keyboard nowhere: it is looked at again for a moment, and restored.
  s_broughtForward = window;
  s_looksLeft = kLooksAfterward;
  SetTimer(main, kLookAgainTimer, kLookAgainMs, LookAgain);
}
