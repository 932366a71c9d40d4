// Helpers of the caption, menu and ribbon GUI tests (see frame_test_support.h).
#include "tests/ui/frame_test_support.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wide.h"
#include "support/screen_pixels_ui.h"
#include "support/user_mouse_ui.h"
#include "tests/ui/ui_test_support.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/menu_bar.h"

namespace {

// Drives GUI tests from inside a nested message loop. RunScripted stores the steps in s_steps,
// starts a thread timer and calls open; the loop that open enters dispatches the timer to
// ScriptTick, which runs the next step. Meanwhile two message hooks append input and window events
// to s_news, which ScriptedNews returns afterwards. Steps find their targets through OpenPopups
// and EntryCentre. The script state is file-wide, so one RunScripted call must finish before
// another begins.
std::vector<std::function<void()>> s_steps;
size_t s_nextStep = 0;

void CALLBACK ScriptTick(HWND, UINT, UINT_PTR id, DWORD) {
  if (s_nextStep >= s_steps.size()) {
    KillTimer(nullptr, id);
    return;
  }
  // The index advances before the call because a step may enter a nested loop itself; a tick in
  // there must get the following step, not this one again.
  auto step = s_steps[s_nextStep++];
  step();
}

// What could close a popup while a scripted loop runs (presses, keys, the news of another program
// in front, windows ending), for the word of a step that finds none open.
std::string s_news;
HHOOK s_newsHooks[2] = {};

void NoteNews(HWND window, UINT message, WPARAM wParam) {
  const char* name = nullptr;
  switch (message) {
    case WM_LBUTTONDOWN: name = "press"; break;
    case WM_NCLBUTTONDOWN: name = "frame press"; break;
    case WM_RBUTTONDOWN: name = "right press"; break;
    case WM_KEYDOWN: name = "key"; break;
    case WM_SYSKEYDOWN: name = "system key"; break;
    case WM_CHAR: name = "char"; break;
    case WM_ACTIVATEAPP: name = "activate app"; break;
    case WM_ACTIVATE: name = "activate"; break;
    case WM_CANCELMODE: name = "cancel mode"; break;
    case WM_DESTROY: name = "destroy"; break;
    default: return;
  }
  wchar_t kind[32] = {};
  GetClassNameW(window, kind, 32);
  char line[96];
  std::snprintf(line, sizeof line, " %s %lx to %p %ls;", name, static_cast<unsigned long>(wParam),
                static_cast<void*>(window), kind);
  // The limit is tested before appending, so the text can end slightly above it: 3999 characters
  // plus a full line of 95 gives 4094.
  if (s_news.size() < 4000) s_news += line;
}

LRESULT CALLBACK NoteTakenMessage(int code, WPARAM wParam, LPARAM lParam) {
  const auto* m = reinterpret_cast<const MSG*>(lParam);
  // A message peeked with PM_NOREMOVE comes round again, so only its removal is noted.
  if (code == HC_ACTION && wParam == PM_REMOVE) NoteNews(m->hwnd, m->message, m->wParam);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK NoteSentMessage(int code, WPARAM wParam, LPARAM lParam) {
  const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION) NoteNews(m->hwnd, m->message, m->wParam);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CALLBACK CollectPopup(HWND window, LPARAM list) {
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  if (std::wstring(name) == kMenuBarClassName && IsWindowVisible(window)) {
    if (auto* popup = dynamic_cast<CQelMenuBar2*>(GetQelObject(window))) {
      // A closing popup can still be a visible window, so the flag is needed to leave it out.
      if (!popup->closing) reinterpret_cast<std::vector<CQelMenuBar2*>*>(list)->push_back(popup);
    }
  }
  return TRUE;
}

}  // namespace

std::vector<CQelMenuBar2*> OpenPopups() {
  std::vector<CQelMenuBar2*> all;
  EnumThreadWindows(GetCurrentThreadId(), CollectPopup, reinterpret_cast<LPARAM>(&all));
  std::vector<CQelMenuBar2*> chain;
  for (CQelMenuBar2* popup : all) {
    // Enumeration does not follow menu order, so the popup without a parent is found first and its
    // submenu links give the order. No such popup means an empty result.
    if (!popup->parentPopup) {
      for (CQelMenuBar2* p = popup; p; p = p->submenu) chain.push_back(p);
      break;
    }
  }
  return chain;
}

void RunScripted(const std::function<void()>& open, std::vector<std::function<void()>> steps, UINT period) {
  s_steps = std::move(steps);
  s_nextStep = 0;
  // A last resort, so that a failing test cannot leave the loop running forever.
  for (int i = 0; i < 8; ++i) {
    s_steps.push_back([] {
      for (CQelMenuBar2* popup : OpenPopups()) popup->CloseChain();
    });
  }
  s_news.clear();
  s_newsHooks[0] = SetWindowsHookExW(WH_GETMESSAGE, NoteTakenMessage, nullptr, GetCurrentThreadId());
  s_newsHooks[1] = SetWindowsHookExW(WH_CALLWNDPROC, NoteSentMessage, nullptr, GetCurrentThreadId());
  // Without a window the system picks the timer id, and KillTimer needs that returned value.
  const UINT_PTR timer = SetTimer(nullptr, 0, period, ScriptTick);
  open();
  KillTimer(nullptr, timer);
  for (HHOOK& hook : s_newsHooks) {
    if (hook) UnhookWindowsHookEx(hook);
    hook = nullptr;
  }
  // Also releases whatever the step lambdas captured, which may be references to the calling
  // test's locals.
  s_steps.clear();
  for (CQelMenuBar2* popup : OpenPopups()) popup->CloseChain();
  PumpPending();
}

std::string ScriptedNews() { return "what reached the loop:" + s_news; }

POINT EntryCentre(CQelMenuBar2* popup, int entry) {
  const RECT& r = popup->entries[entry].rect;
  // The entry's rectangle is in client coordinates: {0, 20, 100, 44} gives (50, 32), then
  // converted to screen coordinates. The index is not checked.
  POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(popup->hwnd, &p);
  return p;
}

void MoveMouse(POINT p) { user_mouse::MoveScreen(p); }

void ClickMouse(POINT p) {
  MoveMouse(p);
  user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
  user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
}

bool CaptureScreen(const RECT& area, CImage& shot, const char16_t* fileName) {
  // A window painted a moment ago reaches a busy display later: the picture is the screen once it
  // has stayed the same for a while (at most a few seconds, for an area that never rests).
  const std::vector<uint32_t> pixels = StillScreenPixels(area, 3000);
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (pixels.empty() || !shot.Create(width, height, 32)) return false;
  for (int y = 0; y < height; ++y)
    std::memcpy(shot.GetPixelAddress(0, y), &pixels[static_cast<size_t>(y) * width], static_cast<size_t>(width) * 4);
  // Fails harmlessly when the folder exists; SavePng's result tells whether the picture was
  // written.
  CreateDirectoryW(AsWide(u"" DALV_SCREENSHOT_DIR), nullptr);
  return shot.SavePng((std::u16string(u"" DALV_SCREENSHOT_DIR "/") + fileName).c_str());
}
