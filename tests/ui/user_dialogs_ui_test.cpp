// The system layer of user dialogs: the program's own timed box closes by itself (Wine keeps
// MessageBoxTimeoutW open), help on a missing file fails quietly, and the keyboard goes back where
// it was once a box closes.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/user_keys_ui.h"
#include "ui/user_dialogs.h"

namespace {

TEST(UserDialogs, TimedNoticeClosesByItself) {
  UserDialogs system;
  const DWORD start = GetTickCount();
  EXPECT_EQ(system.ShowTimedNotice(nullptr, u"Расчёт завершён", u"Сообщение", MB_OK | MB_ICONINFORMATION, 300),
            UserDialogs::kTimedOut);
  EXPECT_LT(GetTickCount() - start, 20000u);
}

TEST(UserDialogs, HelpOnAMissingFileOpensNothing) {
  UserDialogs system;
  EXPECT_EQ(system.OpenHelp(nullptr, u"Z:\\no\\such\\dalv2023.chm::/Integral.html", 0, 0), nullptr);
}

TEST(UserDialogs, ReplacementIsUsedAndRemoved) {
  struct Answering : UserDialogs {
    int ShowMessage(HWND, const char16_t*, const char16_t*, UINT) override { return IDNO; }
  } answering;
  UserDialogs& before = GetUserDialogs();
  SetUserDialogs(&answering);
  EXPECT_EQ(GetUserDialogs().ShowMessage(nullptr, u"?", u"Вопрос", MB_YESNO), IDNO);
  SetUserDialogs(&before);
  EXPECT_EQ(&GetUserDialogs(), &before);
}

// A message box over a window whose field had the keyboard, answered by the user's Enter: the field
// has the keyboard again. (The window activated again kept it on itself, and the user's next keys
// in the field were lost.)
TEST(UserDialogs, TheKeyboardGoesBackWhereItWasOnceAMessageCloses) {
  HWND window = CreateWindowExW(0, L"STATIC", L"Окно", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  // A window of the system's default handling, which on activation gives the keyboard to itself.
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
  HWND field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, window, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(window);
  SetFocus(field);
  ASSERT_EQ(GetFocus(), field);
  PressEnterSoon();
  UserDialogs system;
  EXPECT_EQ(system.ShowMessage(window, u"Не удалось вставить текст из буфера обмена!", u"Ошибка", MB_OK), IDOK);
  EXPECT_EQ(GetFocus(), field);
  DestroyWindow(window);
}

// The field that had the keyboard went while the box was up (a grid's cell editor closed by what
// the box answered): the keyboard goes to the control around it that takes the keyboard, not to
// the window, whose keys would go nowhere.
TEST(UserDialogs, TheKeyboardGoesToTheControlAroundAFieldThatWentUnderTheBox) {
  HWND window = CreateWindowExW(0, L"STATIC", L"Окно", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
  // A panel that takes no keyboard, in it a control that does (a grid), in that the field.
  HWND panel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 280, 160, window, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  HWND control = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 260, 140, panel,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
  static HWND s_field;
  s_field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, control, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(window);
  SetFocus(s_field);
  ASSERT_EQ(GetFocus(), s_field);
  PressEnterSoon([] { DestroyWindow(s_field); });
  UserDialogs system;
  EXPECT_EQ(system.ShowMessage(window, u"Не удалось вставить текст из буфера обмена!", u"Ошибка", MB_OK), IDOK);
  EXPECT_FALSE(IsWindow(s_field));
  EXPECT_EQ(GetFocus(), control);
  DestroyWindow(window);
}

}  // namespace
