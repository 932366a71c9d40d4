// Loop guards: which closes and commands wait for which loops, their posting again in order with
// their parameters once the loops have ended, the stop request, and the guards of the toolkit's
// own loops (modal forms).
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/ui_test_support.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/loop_guard.h"

namespace {

struct Seen {
  UINT message;
  WPARAM wParam;
};
std::vector<Seen> g_seen;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE || message == WM_COMMAND) {
    g_seen.push_back({message, wParam});
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A plain window that records the WM_CLOSE and WM_COMMAND it receives.
HWND MakeRecordingWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW c = {};
    c.lpfnWndProc = RecordingProc;
    c.hInstance = g_instance;
    c.lpszClassName = L"LoopGuardProbe";
    RegisterClassW(&c);
    registered = true;
  }
  return CreateWindowW(L"LoopGuardProbe", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, g_instance, nullptr);
}

TEST(LoopGuard, WhatWaitsForWhichLoop) {
  HWND window = MakeRecordingWindow();
  HWND other = MakeRecordingWindow();
  struct Case {
    const char* name;
    bool ownWindow;      // the loop is the window's own (else it belongs to no window)
    bool holdsCommands;  // an operation's loop (else a run)
    bool closeWaits, commandWaits, otherCloseWaits;
  } cases[] = {
      {"a modal form or message box", false, true, true, true, true},
      {"the window's own run", true, false, true, false, false},
      {"a run of another window", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    {
      LoopGuard loop(c.ownWindow ? window : nullptr, nullptr, c.holdsCommands);
      EXPECT_TRUE(LoopGuard::AnyRunning()) << c.name;
      EXPECT_EQ(LoopGuard::Count(window), c.ownWindow ? 1 : 0) << c.name;
      EXPECT_EQ(LoopGuard::DeferCommand(window, 7, 0), c.commandWaits) << c.name;
      EXPECT_EQ(LoopGuard::DeferClose(window, 2), c.closeWaits) << c.name;
      EXPECT_EQ(LoopGuard::DeferClose(window, 2), c.closeWaits) << c.name << ": a second close";
      EXPECT_EQ(LoopGuard::DeferClose(other, 1), c.otherCloseWaits) << c.name;
      // The main window's close waits for any loop (a close already waiting counts once).
      EXPECT_TRUE(LoopGuard::DeferMainClose(other, 3)) << c.name;
      PumpPending();
      EXPECT_TRUE(g_seen.empty()) << c.name << ": nothing comes while the loop lives";
    }
    EXPECT_FALSE(LoopGuard::AnyRunning());
    PumpPending();
    std::vector<UINT> expected;
    if (c.commandWaits) expected.push_back(WM_COMMAND);
    if (c.closeWaits) expected.push_back(WM_CLOSE);
    size_t i = 0;
    ASSERT_EQ(g_seen.size(), expected.size() + 1) << c.name << ": and the other window's one close";
    for (const Seen& s : g_seen) {
      if (i < expected.size() && s.message == expected[i]) ++i;
    }
    EXPECT_EQ(i, expected.size()) << c.name << ": in their order, each once";
    for (const Seen& s : g_seen) {
      if (s.message == WM_COMMAND) {
        EXPECT_EQ(s.wParam, 7u) << c.name;
      }
    }
  }
  DestroyWindow(window);
  DestroyWindow(other);
}

TEST(LoopGuard, NestedLoopsReleaseAtTheOutermostAndStopsAreAsked) {
  HWND window = MakeRecordingWindow();
  g_seen.clear();
  int stops = 0;
  {
    LoopGuard run(window, [&] { ++stops; }, false);
    {
      LoopGuard box(nullptr);
      EXPECT_TRUE(LoopGuard::DeferClose(window, 5));
      LoopGuard::StopAll();
    }
    PumpPending();
    EXPECT_TRUE(g_seen.empty()) << "the window's own run is still on the stack";
  }
  EXPECT_EQ(stops, 1);
  PumpPending();
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(g_seen[0].wParam, 5u) << "with its own wParam";
  DestroyWindow(window);
}

// ShowModal holds a guard: a command that reaches its loop is posted again after the form.
TEST(LoopGuard, ModalFormLoopHoldsCommands) {
  HWND window = MakeRecordingWindow();
  g_seen.clear();
  RecordingForm* form = MakeOwnerForm();
  HWND formWindow = form->hwnd;
  static HWND s_window = nullptr;
  static bool s_deferred = false;
  s_window = window;
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    s_deferred = LoopGuard::DeferCommand(s_window, 9, 0);
    PostMessageW(GetModalWindow(), WM_CLOSE, kModalCancel, 0);
  });
  EXPECT_EQ(form->ShowModal(), kModalCancel);
  EXPECT_TRUE(s_deferred);
  EXPECT_TRUE(g_seen.empty());
  PumpPending();
  ASSERT_EQ(g_seen.size(), 1u) << "posted again after the form";
  EXPECT_EQ(g_seen[0].wParam, 9u);
  EXPECT_FALSE(IsWindow(formWindow)) << "its posted QM_DESTROY ended it";
  DestroyWindow(window);
}

}  // namespace
