// The program's place in front of other programs: a window brought forward keeps what the user is
// doing in it.
#include "ui/foreground.h"

#include <gtest/gtest.h>

#include "support/user_mouse_ui.h"
#include "ui_test_support.h"

namespace {

constexpr int kPressedButtonId = 77;

int ClicksOf(const RecordingForm& form, int id) {
  int clicks = 0;
  for (const RecordedMessage& m : form.log)
    if (m.message == WM_COMMAND && LOWORD(m.wParam) == id && HIWORD(m.wParam) == BN_CLICKED) ++clicks;
  return clicks;
}

}  // namespace

// Another program asks for the window in front (its question, which another start waits on) just
// as the user presses a button there: the window is in front already, and the press is the
// user's input in it, so the click comes whole.
TEST(Foreground, TakenDuringAPressTheWindowKeepsTheClick) {
  RecordingForm* form = MakeOwnerForm();
  HWND button = CreateWindowExW(0, L"BUTTON", L"Нет", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 90, 28,
                                form->hwnd, reinterpret_cast<HMENU>(kPressedButtonId), nullptr, nullptr);
  ASSERT_NE(button, nullptr);
  POINT middle = {65, 34};
  ClientToScreen(form->hwnd, &middle);
  ASSERT_TRUE(user_mouse::SettleCursor(middle));
  user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
  for (const DWORD start = GetTickCount(); GetCapture() != button && GetTickCount() - start < 5000;)
    user_mouse::RunLoopFor(10);
  ASSERT_EQ(GetCapture(), button) << "pressed";
  ASSERT_EQ(GetForegroundWindow(), form->hwnd);
  TakeForeground(form->hwnd);
  user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
  user_mouse::RunLoopFor(100);
  EXPECT_EQ(ClicksOf(*form, kPressedButtonId), 1);
  EXPECT_EQ(GetFocus(), button);
  delete form;
}
