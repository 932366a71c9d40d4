// What a user does from the steps that drive a modal loop (support/modal_steps_ui.h): typing over
// a field, a click that may end the loop; and the end of the steps once the loop has returned.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"

// The user clicks into the field, selects all it shows and types `typed` over it (an empty
// `typed`: deletes it).
inline void UserTypeOver(HWND field, const wchar_t* typed) {
  RECT r;
  GetClientRect(field, &r);
  UserClick(field, {r.right / 3, r.bottom / 2});
  UserPress(VK_END);
  UserPress(VK_HOME, {VK_SHIFT});
  if (*typed) UserType(typed);
  else UserPress(VK_DELETE);
}

// A click whose release the modal loop under the step must take itself (the click may close its
// form, and only that loop sees the result it posts): the button goes down here and comes up
// once the step has returned.
inline void UserClickReleasedInLoop(HWND window, POINT client) {
  user_mouse::MoveTo(window, client);
  user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
  user_mouse::RunLoopFor(30);
  user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
}

// The same click in the middle of a button.
inline void UserClickButtonReleasedInLoop(HWND button) {
  RECT r;
  GetClientRect(button, &r);
  UserClickReleasedInLoop(button, {r.right / 2, r.bottom / 2});
}

// After the modal loop has returned: the steps still queued run, then the test goes on. Steps that
// never ran are dropped, so that none of them acts in the next test.
inline void FinishModalSteps() {
  const DWORD start = GetTickCount();
  while (!ModalStepsDone() && GetTickCount() - start < 5000) user_mouse::RunLoopFor(20);
  PumpPending();
  EXPECT_TRUE(ModalStepsDone());
  modal_steps::next = modal_steps::queue.size();
}
