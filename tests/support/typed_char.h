// One character as a keyboard types it: a Unicode key press and release through SendInput, so it
// arrives whatever the keyboard layout. Shared by the in-process and the out-of-process drivers.
#pragma once
#include <windows.h>

inline void SendTypedChar(wchar_t c) {
  INPUT keys[2] = {};
  for (int i = 0; i < 2; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wScan = c;
    keys[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
  }
  SendInput(2, keys, sizeof(INPUT));
}
