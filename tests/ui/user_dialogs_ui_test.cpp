// The system layer of user dialogs: the program's own timed box closes by itself (Wine keeps
// MessageBoxTimeoutW open), and help on a missing file fails quietly.
#include <windows.h>

#include <gtest/gtest.h>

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

}  // namespace
