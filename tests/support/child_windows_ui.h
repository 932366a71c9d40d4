// The windows of a class below a window, for tests that find a dialog's controls as the system
// lists them (on its pages and panels too), in this program or in another one.
#pragma once
#include <windows.h>

#include <cwchar>
#include <vector>

// Every window of that class (the case ignored) below `parent`, its children's children too, in
// the order the system enumerates them.
inline std::vector<HWND> ChildWindowsOfClass(HWND parent, const wchar_t* className) {
  struct Search {
    const wchar_t* className;
    std::vector<HWND> found;
  } search{className, {}};
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (_wcsicmp(name, s->className) == 0) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}
