// The GUI test program runs under Wine on an Xvfb display: a real window is created and read back.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/wide.h"

TEST(GuiHarness, RealWindowRoundTrip) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"DalvSmokeWindow";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND window = CreateWindowExW(0, wc.lpszClassName, AsWide(u"Схема 1"), WS_OVERLAPPEDWINDOW, 10, 20, 300, 200,
                                nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  EXPECT_TRUE(IsWindowVisible(window));
  wchar_t text[32];
  GetWindowTextW(window, text, 32);
  EXPECT_EQ(std::u16string(AsU16(text)), u"Схема 1");
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
  DestroyWindow(window);
  EXPECT_FALSE(IsWindow(window));
  UnregisterClassW(wc.lpszClassName, wc.hInstance);
}
