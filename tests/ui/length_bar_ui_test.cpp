// The range bar driven by mouse messages: track clicks, body drags with their WM_COMMAND to the
// owner, cursors by part, and the whole track of an empty range (edge drags are tested natively).
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/framework.h"
#include "ui/length_bar.h"
#include "ui/qel_messages.h"

namespace {

// Sends mouse messages straight to the bar and reads back its range, drag part and cursor, while
// the owner form logs the commands it receives. Realign has to run before the track or thumb is
// measured, since docking stretches the bar to the owner's client area. SendMessageW returns only
// after the bar has handled the message, so the fields can be checked at once.
constexpr int kBarId = 31;

CQelLengthBar* MakeBar(CQelContainer* parent, bool vertical, bool inverted, int length) {
  auto* bar = new CQelLengthBar;
  bar->vertical = vertical;
  bar->inverted = inverted;
  bar->low = 40;
  bar->high = 60;
  const int thickness = GetSystemMetrics(vertical ? SM_CXVSCROLL : SM_CYHSCROLL) + 2;
  bar->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, vertical ? QEL_POS_RIGHT : QEL_POS_BOTTOM,
              vertical ? thickness : length, vertical ? length : thickness, parent);
  // The id is what the owner finds in wParam, and CommandsFrom matches on it.
  SetWindowLongW(bar->hwnd, GWL_ID, kBarId);
  return bar;
}

// The coordinate across the bar stays at 5, and p runs along the track.
LPARAM At(bool vertical, int p) { return vertical ? MAKELPARAM(5, p) : MAKELPARAM(p, 5); }

// Comparing the whole wParam with the id also requires a notification code of zero in its high
// word.
int CommandsFrom(RecordingForm* owner, CQelLengthBar* bar) {
  int n = 0;
  for (const RecordedMessage& m : owner->log) {
    n += m.message == WM_COMMAND && m.wParam == kBarId && m.lParam == reinterpret_cast<LPARAM>(bar->hwnd);
  }
  return n;
}

TEST(LengthBar, DocksAndKeepsAFifthWhileDraggingTheBody) {
  for (bool vertical : {false, true}) {
    for (bool inverted : {false, true}) {
      RecordingForm* owner = MakeOwnerForm(400, 400);
      CQelLengthBar* bar = MakeBar(owner, vertical, inverted, 100);
      owner->Realign();
      const int length = bar->GetTrackLength();
      ASSERT_EQ(length, vertical ? owner->GetClientHeight() : owner->GetClientWidth());
      const layout::ThumbSpan thumb = bar->GetThumb();
      // The middle of the thumb keeps the press off its edges, so the body is dragged and both
      // ends move together.
      const int grab = (thumb.t1 + thumb.t2) / 2;
      owner->log.clear();
      SendMessageW(bar->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(vertical, grab));
      EXPECT_TRUE(bar->dragPart == 4 || bar->dragPart == 5);
      SendMessageW(bar->hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(vertical, grab + 40));
      EXPECT_DOUBLE_EQ(bar->high - bar->low, 20);
      // Far past the track, the range stops at its limit with its width of 20 kept: 80 to 100, or
      // 0 to 20 when inverted.
      SendMessageW(bar->hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(vertical, 5000));
      EXPECT_DOUBLE_EQ(bar->high - bar->low, 20);
      EXPECT_DOUBLE_EQ(inverted ? bar->low : bar->high, inverted ? 0 : 100);
      SendMessageW(bar->hwnd, WM_LBUTTONUP, 0, At(vertical, 5000));
      EXPECT_EQ(bar->dragPart, -1);
      // The log was cleared before the press, so the press, both moves and the release together
      // give two commands.
      EXPECT_EQ(CommandsFrom(owner, bar), 2) << vertical << inverted;
      delete owner;
    }
  }
}

TEST(LengthBar, TrackClickJumpsOneEndAndCursorsFollowTheParts) {
  RecordingForm* owner = MakeOwnerForm(400, 300);
  CQelLengthBar* bar = MakeBar(owner, false, false, 400);
  owner->Realign();
  owner->log.clear();
  SendMessageW(bar->hwnd, WM_MOUSEMOVE, 0, At(false, 5));
  EXPECT_EQ(bar->cursor, 18);
  SendMessageW(bar->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(false, 5));
  // Pixel 5 lies before the thumb. The low end goes from 40 right to 0, not to the value under the
  // mouse, and no drag starts.
  EXPECT_EQ(bar->low, 0);
  EXPECT_EQ(bar->high, 60);
  EXPECT_EQ(bar->dragPart, -1);
  SendMessageW(bar->hwnd, WM_LBUTTONUP, 0, At(false, 5));
  EXPECT_GE(CommandsFrom(owner, bar), 1);
  // Read after the click, because moving the low end also moved the thumb.
  const layout::ThumbSpan thumb = bar->GetThumb();
  SendMessageW(bar->hwnd, WM_MOUSEMOVE, 0, At(false, thumb.t2 + 5));
  EXPECT_EQ(bar->cursor, 19);
  SendMessageW(bar->hwnd, WM_MOUSEMOVE, 0, At(false, thumb.t1 + 3));
  EXPECT_EQ(bar->cursor, 13);
  delete owner;
}

TEST(LengthBar, EmptyRangeShowsTheWholeTrack) {
  RecordingForm* owner = MakeOwnerForm(400, 300);
  CQelLengthBar* bar = MakeBar(owner, false, false, 400);
  // With equal limits there is no span to scale 40 and 60 by, so the thumb fills the track except
  // one pixel at each end.
  bar->minimum = bar->maximum = 7;
  owner->Realign();
  const layout::ThumbSpan thumb = bar->GetThumb();
  EXPECT_EQ(thumb.t1, 1);
  EXPECT_EQ(thumb.t2, bar->GetTrackLength() - 1);
  delete owner;
}

}  // namespace
