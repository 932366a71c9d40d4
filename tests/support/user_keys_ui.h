// Keys as a user presses them: real keyboard input through SendInput to the focused window of the
// foreground one, with the program's loop running after each key so the window sees it in order.
#pragma once
#include <windows.h>

#include <initializer_list>

#include "typed_char.h"
#include "ui/framework.h"
#include "user_mouse_ui.h"

namespace user_keys {

inline void SendKey(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof(input));
}

}  // namespace user_keys

// Presses the key with the modifiers held (none, or VK_CONTROL, VK_SHIFT …) and lets the loop run.
inline void UserPress(WORD key, std::initializer_list<WORD> modifiers = {}) {
  for (WORD m : modifiers) user_keys::SendKey(m, false);
  user_keys::SendKey(key, false);
  user_mouse::RunLoopFor(20);
  user_keys::SendKey(key, true);
  for (WORD m : modifiers) user_keys::SendKey(m, true);
  user_mouse::RunLoopFor(30);
}

// Types the text a character a key, as a keyboard with that layout would.
inline void UserType(const wchar_t* text) {
  for (; *text; ++text) {
    SendTypedChar(*text);
    user_mouse::RunLoopFor(10);
  }
}

// The user's Enter in a moment, when the modal loop running by then (a message box) takes it; `first`
// (if any) runs just before, inside that loop.
inline void PressEnterSoon(void (*first)() = nullptr) {
  static void (*s_first)() = nullptr;
  s_first = first;
  SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (s_first) s_first();
    user_keys::SendKey(VK_RETURN, false);
    user_keys::SendKey(VK_RETURN, true);
  });
}

// Presses the key with the modifiers held and dispatches what follows for a while through a loop
// that pre-translates keys as the program's own loops do: Tab moves the focus, Enter reaches a
// field before the default button.
inline void UserPressInProgramLoop(WORD key, std::initializer_list<WORD> modifiers = {}) {
  for (WORD m : modifiers) user_keys::SendKey(m, false);
  user_keys::SendKey(key, false);
  user_keys::SendKey(key, true);
  for (WORD m : modifiers) user_keys::SendKey(m, true);
  const DWORD start = GetTickCount();
  MSG message;
  while (GetTickCount() - start < 150) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      PreTranslateKeyboard(&message);
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}
