// Track bar in a real window: keys post one WM_COMMAND per change, presses beside the thumb, drags
// past the end, and the focused thumb's colour.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>

#include "platform/layout_math.h"
#include "tests/ui/ui_test_support.h"
#include "ui/track_bar.h"

namespace {

// The range is 0 to 100 and the start value 30, which the tests below count on. Painting and
// pumping come before the log is cleared, so messages left over from creating the bar never show
// up in a test's counts.
CQelTrackBar* MakeTrackBar(RecordingForm* form) {
  auto* bar = new CQelTrackBar(form, 7, 7, 7, 999, 999, 0, 100, 30, 0);
  UpdateWindow(bar->hwnd);
  PumpPending();
  form->log.clear();
  return bar;
}

TEST(TrackBar, FixedSizeUnclampedStartAndKeys) {
  RecordingForm* form = MakeOwnerForm();
  auto* wide = new CQelTrackBar(form, 0, 0, 0, 500, 500, 0, 10, 25, 0);
  EXPECT_EQ(wide->GetClientWidth(), CQelTrackBar::kWidth);
  EXPECT_EQ(wide->GetClientHeight(), CQelTrackBar::kHeight);
  EXPECT_EQ(wide->value, 25);  // stored unclamped
  EXPECT_EQ(wide->step, 1);
  CQelTrackBar* bar = MakeTrackBar(form);
  // The cases share one bar and build on each other, so their order matters: from 30 End gives
  // 100, Page Up 50, Left 40, Home 0 and Page Down 50 again. A key that leaves the value as it was
  // must post nothing.
  struct Case {
    const char* name;
    WPARAM key;
    double value;
    int commands;  // WM_COMMAND posted
  } cases[] = {
      {"End", VK_END, 100, 1},       {"End at the maximum", VK_END, 100, 0}, {"Page Up", VK_PRIOR, 50, 1},
      {"Left", VK_LEFT, 40, 1},      {"Up does nothing", VK_UP, 40, 0},      {"Home", VK_HOME, 0, 1},
      {"Home at the minimum", VK_HOME, 0, 0},                                 {"Page Down", VK_NEXT, 50, 1},
  };
  for (const Case& c : cases) {
    form->log.clear();
    SendMessageW(bar->hwnd, WM_KEYDOWN, c.key, 0);
    // The bar posts WM_COMMAND rather than sending it, so the form logs it only once the queue is
    // pumped.
    PumpPending();
    EXPECT_EQ(bar->value, c.value) << c.name;
    EXPECT_EQ(form->Count(WM_COMMAND), c.commands) << c.name;
    // Last returns null when nothing was logged, so the sender is looked up only where a command
    // is expected.
    if (c.commands) {
      EXPECT_EQ(reinterpret_cast<HWND>(form->Last(WM_COMMAND)->lParam), bar->hwnd) << c.name;
    }
  }
  delete form;
}

TEST(TrackBar, PressesBesideTheThumbAndDragsPastTheEnd) {
  RecordingForm* form = MakeOwnerForm();
  CQelTrackBar* bar = MakeTrackBar(form);
  const int p = bar->ValueToPixel(bar->value);
  auto press = [&](int x) { SendMessageW(bar->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, bar->axis)); };
  auto release = [&](int x) { SendMessageW(bar->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, bar->axis)); };
  // Six pixels from the thumb's position is a miss and three is a grab, so the edge of the grab
  // zone lies between them. Neither press changes the value.
  press(p + 6);
  EXPECT_FALSE(bar->dragging);
  EXPECT_EQ(bar->value, 30);
  release(p + 6);
  press(p + 3);
  EXPECT_TRUE(bar->dragging);
  EXPECT_EQ(bar->value, 30);
  SendMessageW(bar->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(400, bar->axis));
  EXPECT_EQ(bar->value, 100);
  release(400);
  EXPECT_FALSE(bar->dragging);
  // A drag whose capture is taken away ends without the button's release.
  press(bar->ValueToPixel(100));
  ASSERT_TRUE(bar->dragging);
  // ReleaseCapture sends WM_CAPTURECHANGED before it returns, so the drag's end can be checked
  // without pumping.
  ReleaseCapture();
  EXPECT_FALSE(bar->dragging);
  // A drag still alive would pull the value down from 100 here.
  SendMessageW(bar->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(0, bar->axis));
  EXPECT_EQ(bar->value, 100);
  // A press too far across the groove is ignored.
  press(bar->ValueToPixel(100));
  EXPECT_TRUE(bar->dragging);
  release(0);
  SendMessageW(bar->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(bar->ValueToPixel(100), bar->axis + 9));
  EXPECT_FALSE(bar->dragging);
  release(0);
  delete form;
}

TEST(TrackBar, FocusedThumbIsAQuarterDarker) {
  RecordingForm* form = MakeOwnerForm();
  CQelTrackBar* bar = MakeTrackBar(form);
  // The three channels differ, so a mix-up between them would show in the comparison.
  bar->backColor = 0xC08040;
  const int p = bar->ValueToPixel(bar->value);
  auto thumbPixel = [&] {
    // RDW_UPDATENOW paints before the call returns, so the pixel read next shows the present focus
    // state.
    RedrawWindow(bar->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC dc = GetDC(bar->hwnd);
    const COLORREF pixel = GetPixel(dc, p, bar->axis + 3);
    ReleaseDC(bar->hwnd, dc);
    return pixel;
  };
  SetFocus(form->hwnd);
  EXPECT_EQ(thumbPixel(), 0xC08040u);
  SetFocus(bar->hwnd);
  EXPECT_EQ(thumbPixel(), layout::ScaleChannels(0xC08040, 192, 0));
  delete form;
}

TEST(TrackBar, BrokenRangesPaintOneTick) {
  RecordingForm* form = MakeOwnerForm();
  const double nan = std::nan("");
  // An empty span, a negative one and one that is not a number: a tick loop or a division by the
  // span could hang or fail on each of them.
  const double ranges[][2] = {{5, 5}, {10, 0}, {0, nan}};
  for (const auto& range : ranges) {
    auto* bar = new CQelTrackBar(form, 0, 0, 0, 0, 0, range[0], range[1], range[0], 0);
    RedrawWindow(bar->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);  // returns
    HDC dc = GetDC(bar->hwnd);
    EXPECT_EQ(GetPixel(dc, bar->trackStart, bar->axis - 12), 0u) << range[0] << ".." << range[1];
    ReleaseDC(bar->hwnd, dc);
    // Each bar sits at the same place, so it goes before the next one is made and its pixels are
    // read.
    delete bar;
  }
  delete form;
}

}  // namespace
