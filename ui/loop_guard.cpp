// The list of nested loops on the stack and the closes and commands that wait for them.
#include "ui/loop_guard.h"

#include <algorithm>
#include <vector>

namespace {

// What a remembered message waits for before it is posted again.
enum class WaitsFor { kOwnOrHoldingLoops, kAnyLoop, kHoldingLoops };

struct Waiting {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  WaitsFor waitsFor;
};

std::vector<LoopGuard*> s_guards;
std::vector<Waiting> s_waiting;

}  // namespace

// The guards live on the stack, so the list is in nesting order; the checks below read it through
// these helpers, which see the private fields.
struct LoopGuardList {
  static bool Blocks(const Waiting& w) {
    for (LoopGuard* g : s_guards) {
      switch (w.waitsFor) {
        case WaitsFor::kAnyLoop:
          return true;
        case WaitsFor::kHoldingLoops:
          if (g->holdsCommands_) return true;
          break;
        case WaitsFor::kOwnOrHoldingLoops:
          if (g->holdsCommands_ || (g->window_ && g->window_ == w.window)) return true;
          break;
      }
    }
    return false;
  }
  static bool Remember(HWND window, UINT message, WPARAM wParam, LPARAM lParam, WaitsFor waitsFor) {
    Waiting w = {window, message, wParam, lParam, waitsFor};
    if (!window || !Blocks(w)) return false;
    // One close of a window is enough: a second request while the first waits changes nothing.
    if (message == WM_CLOSE)
      for (const Waiting& other : s_waiting)
        if (other.window == window && other.message == WM_CLOSE) return true;
    s_waiting.push_back(w);
    return true;
  }
  static void Release() {
    // Posted in the order they came: a command sent before a close runs before it.
    std::vector<Waiting> still;
    for (const Waiting& w : s_waiting) {
      if (Blocks(w)) {
        still.push_back(w);
      } else if (IsWindow(w.window)) {
        PostMessageW(w.window, w.message, w.wParam, w.lParam);
      }
    }
    s_waiting.swap(still);
  }
};

LoopGuard::LoopGuard(HWND window, std::function<void()> stop, bool holdsCommands)
    : window_(window), stop_(std::move(stop)), holdsCommands_(holdsCommands) {
  s_guards.push_back(this);
}

LoopGuard::~LoopGuard() {
  s_guards.erase(std::remove(s_guards.begin(), s_guards.end(), this), s_guards.end());
  LoopGuardList::Release();
}

bool LoopGuard::DeferClose(HWND window, WPARAM wParam) {
  return LoopGuardList::Remember(window, WM_CLOSE, wParam, 0, WaitsFor::kOwnOrHoldingLoops);
}

bool LoopGuard::DeferMainClose(HWND window, WPARAM wParam) {
  return LoopGuardList::Remember(window, WM_CLOSE, wParam, 0, WaitsFor::kAnyLoop);
}

bool LoopGuard::DeferCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  return LoopGuardList::Remember(window, WM_COMMAND, wParam, lParam, WaitsFor::kHoldingLoops);
}

bool LoopGuard::DeferMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return LoopGuardList::Remember(window, message, wParam, lParam, WaitsFor::kHoldingLoops);
}

bool LoopGuard::AnyRunning() { return !s_guards.empty(); }

void LoopGuard::StopAll() {
  // A stop may end its loop's guard at once: work on a copy.
  std::vector<LoopGuard*> guards = s_guards;
  for (LoopGuard* g : guards)
    if (std::find(s_guards.begin(), s_guards.end(), g) != s_guards.end() && g->stop_) g->stop_();
}

int LoopGuard::Depth() { return static_cast<int>(s_guards.size()); }

int LoopGuard::Count(HWND window) {
  return static_cast<int>(std::count_if(s_guards.begin(), s_guards.end(), [&](LoopGuard* g) { return g->window_ == window; }));
}
