// A window's text as the tests compare it.
#pragma once
#include <windows.h>

#include <string>

inline std::u16string WindowText(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return reinterpret_cast<const char16_t*>(text);
}
