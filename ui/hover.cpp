// The hover timer: mouse-enter and mouse-leave notices for framework controls, and the tooltip
// after the cursor has rested for a while.
#include "ui/control.h"
#include "ui/framework.h"
#include "ui/hint_window.h"
#include "ui/qel_messages.h"

UINT_PTR g_hoverTimer = 0;
CQelControl* g_hoverControl = nullptr;
CHintWindow* g_hintWindow = nullptr;
bool g_hintsEnabled = true;

static bool s_hintShown = false;
static POINT s_lastCursor = {-1, -1};
static DWORD s_lastMoveTime = 0;

void StartHoverTimer() {
  if (!g_hoverTimer) g_hoverTimer = SetTimer(nullptr, 0, kHoverTimerPeriod, HoverTimerProc);
}

static void HoverTick(DWORD time) {
  POINT p;
  if (!GetCursorPos(&p)) return;
  if (p.x != s_lastCursor.x || p.y != s_lastCursor.y) {
    s_lastCursor = p;
    s_lastMoveTime = time;
    s_hintShown = false;
    delete g_hintWindow;
    if (GetCapture()) return;
    CQelControl* under = GetQelObject(WindowFromPoint(p));
    if (under != g_hoverControl) {
      if (g_hoverControl) g_hoverControl->Send(QM_MOUSELEAVE);
      g_hoverControl = under;
      if (under) under->Send(QM_MOUSEENTER);
    }
    return;
  }
  if (!s_hintShown && time - s_lastMoveTime > kHintRestTime) {
    delete g_hintWindow;
    s_hintShown = true;
    if (g_hoverControl && g_hoverControl->hint) new CHintWindow(g_hoverControl->hint);  // owned by its window
  }
}

void CALLBACK HoverTimerProc(HWND, UINT, UINT_PTR, DWORD time) {
  if (!g_hintsEnabled) return;
  try {
    HoverTick(time);
  } catch (...) {
    // No exception may cross a Windows callback.
  }
}
