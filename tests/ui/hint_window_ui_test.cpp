// Tooltips: placement against the virtual screen edges, size from the text, the hover timer's
// rest before showing, enter/leave notices, and the tooltip's own 5-second end.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/user_mouse_ui.h"
#include "tests/ui/ui_test_support.h"
#include "ui/framework.h"
#include "ui/hint_window.h"
#include "ui/qel_messages.h"

namespace {

TEST(HintWindow, PlacementAgainstTheScreenEdges) {
  struct Case {
    const char* name;
    int cx, cy;
    POINT expected;
  } cases[] = {
      {"beside the cursor", 300, 200, {300 - 30, 222}},
      {"right edge: ends at the edge", 1270, 200, {1280 - 90, 222}},
      {"left edge: never negative", 10, 200, {0, 222}},
      {"bottom edge: above the cursor", 300, 1010, {270, 1010 - 20}},
  };
  for (const Case& c : cases) {
    POINT p = PlaceHint(90, 20, c.cx, c.cy, 1280, 1024);
    EXPECT_EQ(p.x, c.expected.x) << c.name;
    EXPECT_EQ(p.y, c.expected.y) << c.name;
  }
}

RECT WindowRectOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

TEST(HintWindow, NullTextSizeAndNoActivation) {
  RecordingForm* owner = MakeOwnerForm();
  HWND active = GetActiveWindow();
  SetCursorPos(400, 300);
  auto* hint = new CHintWindow(nullptr);
  ASSERT_NE(hint->hwnd, nullptr);
  EXPECT_EQ(g_hintWindow, hint);
  RECT r = WindowRectOf(hint->hwnd);
  EXPECT_EQ(r.right - r.left, 15);
  EXPECT_EQ(r.bottom - r.top, 22);
  EXPECT_EQ(r.left, 400 - 15 / 3);
  EXPECT_EQ(r.top, 322);
  EXPECT_EQ(GetActiveWindow(), active);
  EXPECT_TRUE(GetWindowLongW(hint->hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Its own timer ends it (the 5-second timer, fired here at once).
  HWND window = hint->hwnd;
  SendMessageW(window, WM_TIMER, CHintWindow::kCloseTimer, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(g_hintWindow, nullptr);
  SetCursorPos(0, 0);
  delete owner;
}

// Counts the hover timer's notices.
class HoverProbe : public CQelControl {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    enters += message == QM_MOUSEENTER;
    leaves += message == QM_MOUSELEAVE;
    return CQelControl::WndProc(message, wParam, lParam);
  }
  int enters = 0, leaves = 0;
};

// A probe with a hint at (20, 20) of the owner; `centre` receives its middle on the screen.
HoverProbe* MakeHintedProbe(RecordingForm* owner, int width, int height, const char16_t* hint, POINT* centre) {
  auto* control = new HoverProbe;
  control->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(20, 20), width, height, owner);
  control->SetHintText(hint);
  *centre = {20 + width / 2, 20 + height / 2};
  ClientToScreen(owner->hwnd, centre);
  return control;
}

TEST(HintWindow, ShowsOnceAfterTheCursorRestsAndEndsOnMove) {
  RecordingForm* owner = MakeOwnerForm();
  POINT centre;
  HoverProbe* control = MakeHintedProbe(owner, 120, 40, u"Подсказка", &centre);
  g_hintsEnabled = true;
  SetCursorPos(centre.x, centre.y);
  PumpFor(120);
  EXPECT_EQ(g_hoverControl, control);
  EXPECT_EQ(control->enters, 1);
  EXPECT_EQ(owner->Count(QM_MOUSEENTER), 0);  // the notice goes to the control, not its owner
  EXPECT_EQ(g_hintWindow, nullptr);           // not before 300 ms of rest
  PumpFor(450);
  ASSERT_NE(g_hintWindow, nullptr);
  EXPECT_EQ(std::u16string(g_hintWindow->text), u"Подсказка");
  RECT r = WindowRectOf(g_hintWindow->hwnd);
  EXPECT_EQ(r.top, centre.y + 22);

  // Closed, it does not come back while the cursor stays.
  delete g_hintWindow;
  PumpFor(450);
  EXPECT_EQ(g_hintWindow, nullptr);

  // A move ends the hover over the control.
  SetCursorPos(0, 0);
  PumpFor(120);
  EXPECT_NE(g_hoverControl, control);
  EXPECT_EQ(control->leaves, 1);
  g_hintsEnabled = false;
  delete owner;
}

// A hint is only for what lies under the cursor when it is due: not for a control covered since
// it was entered (a window opened over it while the mouse held the capture), and not for a control
// of a form that a modal form disables; the modal form's own controls have theirs.
TEST(HintWindow, OnlyForWhatIsUnderTheCursorAndReachable) {
  RecordingForm* owner = MakeOwnerForm();
  POINT centre;
  HoverProbe* control = MakeHintedProbe(owner, 200, 120, u"Блок", &centre);
  g_hintsEnabled = true;

  // Entered, then covered by a popup while the mouse is captured: the hover stays with the control.
  SetCursorPos(centre.x, centre.y);
  PumpFor(120);
  ASSERT_EQ(g_hoverControl, control);
  auto* cover = new CQelForm;
  cover->Create(nullptr, u"Сверху", MakePosition(centre.x - 50, centre.y - 50), 100, 100, 0, false, false, false,
                false);
  ShowWindow(cover->hwnd, SW_SHOWNOACTIVATE);
  SetCapture(owner->hwnd);
  SetCursorPos(centre.x + 1, centre.y);
  PumpFor(120);
  ReleaseCapture();
  PumpFor(450);
  EXPECT_EQ(g_hintWindow, nullptr) << "the covered control's hint";
  delete cover;
  PumpPending();

  // While a modal form runs: its own control's hint, nothing over the control of the disabled owner.
  SetCursorPos(0, 0);
  PumpFor(120);
  auto* modal = new CQelForm;
  modal->Create(nullptr, u"Модальная", MakePosition(600, 500), 200, 100, 0, false, false, true, true);
  auto* inside = new CQelControl;
  inside->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(10, 10), 100, 40, modal);
  inside->SetHintText(u"Внутри");
  static struct {
    POINT outside, inside;
    bool outsideHint;
    std::u16string insideHint;
  } seen;
  seen = {centre, {60, 30}, true, u""};
  ClientToScreen(modal->hwnd, &seen.inside);
  // Over the owner's control, then over the modal form's, each time resting longer than the delay.
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    SetCursorPos(seen.outside.x, seen.outside.y);
    SetTimer(nullptr, 0, 600, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      seen.outsideHint = g_hintWindow != nullptr;
      SetCursorPos(seen.inside.x, seen.inside.y);
      SetTimer(nullptr, 0, 600, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        if (g_hintWindow) seen.insideHint = g_hintWindow->text;
        PostMessageW(GetModalWindow(), WM_CLOSE, kModalCancel, 0);
      });
    });
  });
  modal->ShowModal();
  PumpPending();
  EXPECT_FALSE(seen.outsideHint) << "a control of the disabled owner";
  EXPECT_EQ(seen.insideHint, u"Внутри") << "a control of the modal form";
  g_hintsEnabled = false;
  SetCursorPos(0, 0);
  delete g_hintWindow;
  delete owner;
}

// A control whose double click opens a modal form, as a block opens its dialog; the form records
// whether a hint showed once it was up and closes itself.
class DialogOnDoubleClick : public CQelControl {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_LBUTTONDBLCLK) return CQelControl::WndProc(message, wParam, lParam);
    auto* dialog = new CQelForm;
    dialog->Create(nullptr, u"Свойства", MakePosition(500, 400), 200, 100, 0, false, false, true, true);
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      s_hintUnderDialog = g_hintWindow != nullptr && IsWindowVisible(g_hintWindow->hwnd);
      PostMessageW(GetModalWindow(), WM_CLOSE, kModalCancel, 0);
    });
    dialog->ShowModal();
    ++dialogs;
    return 0;
  }
  int dialogs = 0;
  static inline bool s_hintUnderDialog = true;
};

// The user rests the mouse on a control until its hint shows and double-clicks it without moving:
// the modal form it opens disables its window, and the hint goes with that.
TEST(HintWindow, EndsWhenAModalFormHoldsItsWindowOff) {
  RecordingForm* owner = MakeOwnerForm();
  auto* control = new DialogOnDoubleClick;
  control->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(20, 20), 160, 80, owner);
  control->SetHintText(u"Блок");
  g_hintsEnabled = true;
  user_mouse::MoveTo(control->hwnd, {80, 40});
  PumpFor(450);
  ASSERT_NE(g_hintWindow, nullptr) << "the hint after a rest";
  for (int i = 0; i < 2; ++i) {
    user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
    user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
  }
  PumpFor(300);
  EXPECT_EQ(control->dialogs, 1);
  EXPECT_FALSE(DialogOnDoubleClick::s_hintUnderDialog) << "the hint under the modal form";
  g_hintsEnabled = false;
  SetCursorPos(0, 0);
  delete g_hintWindow;
  delete owner;
}

}  // namespace
