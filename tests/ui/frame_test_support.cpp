// Helpers of the caption, menu and ribbon GUI tests (see frame_test_support.h).
#include "tests/ui/frame_test_support.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wide.h"
#include "support/user_mouse_ui.h"
#include "tests/ui/ui_test_support.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/menu_bar.h"

namespace {

std::vector<std::function<void()>> s_steps;
size_t s_nextStep = 0;

void CALLBACK ScriptTick(HWND, UINT, UINT_PTR id, DWORD) {
  if (s_nextStep >= s_steps.size()) {
    KillTimer(nullptr, id);
    return;
  }
  auto step = s_steps[s_nextStep++];
  step();
}

BOOL CALLBACK CollectPopup(HWND window, LPARAM list) {
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  if (std::wstring(name) == kMenuBarClassName && IsWindowVisible(window)) {
    if (auto* popup = dynamic_cast<CQelMenuBar2*>(GetQelObject(window))) {
      if (!popup->closing) reinterpret_cast<std::vector<CQelMenuBar2*>*>(list)->push_back(popup);
    }
  }
  return TRUE;
}

// The screen rectangle's pixels, row by row, as `shot` (32 bpp, created here) holds them.
bool CopyScreen(const RECT& area, CImage& shot, std::vector<uint32_t>& pixels) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (!shot.Create(w, h, 32)) return false;
  HDC screen = GetDC(nullptr);
  HDC dc = shot.GetDC();
  BitBlt(dc, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
  shot.ReleaseDC();
  ReleaseDC(nullptr, screen);
  GdiFlush();
  pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * w], shot.GetPixelAddress(0, y), static_cast<size_t>(w) * 4);
  return true;
}

}  // namespace

std::vector<CQelMenuBar2*> OpenPopups() {
  std::vector<CQelMenuBar2*> all;
  EnumThreadWindows(GetCurrentThreadId(), CollectPopup, reinterpret_cast<LPARAM>(&all));
  std::vector<CQelMenuBar2*> chain;
  for (CQelMenuBar2* popup : all) {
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
  const UINT_PTR timer = SetTimer(nullptr, 0, period, ScriptTick);
  open();
  KillTimer(nullptr, timer);
  s_steps.clear();
  for (CQelMenuBar2* popup : OpenPopups()) popup->CloseChain();
  PumpPending();
}

POINT EntryCentre(CQelMenuBar2* popup, int entry) {
  const RECT& r = popup->entries[entry].rect;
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
  constexpr DWORD kStillMs = 150, kMostMs = 3000;
  std::vector<uint32_t> shown, now;
  for (DWORD start = GetTickCount(), since = start;; Sleep(30)) {
    if (!CopyScreen(area, shot, now)) return false;
    if (now != shown) {
      shown.swap(now);
      since = GetTickCount();
    } else if (GetTickCount() - since >= kStillMs) {
      break;
    }
    if (GetTickCount() - start >= kMostMs) break;
  }
  CreateDirectoryW(AsWide(u"" DALV_SCREENSHOT_DIR), nullptr);
  return shot.SavePng((std::u16string(u"" DALV_SCREENSHOT_DIR "/") + fileName).c_str());
}
