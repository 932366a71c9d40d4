// Panels (padding, gradient colours from the parent, frames) and separators in a flow row.
#include <windows.h>

#include <gtest/gtest.h>

#include "model/text.h"
#include "tests/ui/ui_test_support.h"
#include "ui/buttons.h"
#include "ui/draw_helpers.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"

namespace {

// Checks panels and separators on a real owner form in three ways: layout fields after Realign,
// pixels read back after a forced repaint, and window rectangles. Children placed with
// QEL_POS_AUTO take their position from the panel's flow cursor, so their x shows where that
// cursor stood. The looping tests delete each panel before building the next, so every case starts
// on a form without the previous one.
TEST(Panel, PaddingAndFlowStartByGradientAndHeight) {
  RecordingForm* form = MakeOwnerForm(500, 400);
  struct Case {
    const char* name;
    bool gradient;
    int height;
    // Height counts only together with the gradient: at 40 a gradient panel gets 1 and a plain one
    // 4, while a gradient panel of 50 is back at 4. The first child then sits 8 further in, at 9
    // or 12.
    int padding;
    int firstChildX;
  } cases[] = {
      {"low gradient panel (a toolbar)", true, 40, 1, 1 + 8},
      {"tall gradient panel", true, 50, 4, 4 + 8},
      {"plain panel", false, 40, 4, 4 + 8},
  };
  for (const Case& c : cases) {
    // Created at its width: the flow cursor starts from the panel's size at construction.
    auto* panel = new CQelPanel(form, 0, QEL_POS_TOP, 400, c.height, c.gradient);
    form->Realign();
    EXPECT_EQ(panel->padding.left, c.padding) << c.name;
    EXPECT_EQ(panel->padding.top, c.padding) << c.name;
    EXPECT_EQ(panel->gradient, c.gradient) << c.name;
    if (c.gradient) {
      EXPECT_EQ(panel->backColor, BlendColor(form->backColor, 0xFFFFFF, 128)) << c.name;
      EXPECT_EQ(panel->gradientColor, BlendColor(form->backColor, 0x000000, 64)) << c.name;
    }
    auto* child = new CQelButton(panel, u"A", 0, 0, QEL_POS_AUTO, 30, 20, nullptr, 0);
    EXPECT_EQ(child->GetPosition().x, c.firstChildX) << c.name;
    delete panel;
  }
  delete form;
}

TEST(Panel, RaisedFrameHasLightTopLeftAndDarkBottomRight) {
  RecordingForm* form = MakeOwnerForm(300, 200);
  struct Case {
    // The sign chooses which sides are light: 1 lights the left and top, -1 the right and bottom.
    // The flat case has one light shade on all four sides.
    signed char style;
    bool flat;
    int topLeftWeight;  // blend weight towards white (positive) or black (negative)
    int bottomRightWeight;
  } cases[] = {{1, false, 192, -192}, {-1, false, -192, 192}, {0, true, 192, 192}};
  for (const Case& c : cases) {
    auto* panel = new CQelPanel(form, c.style, MakePosition(10, 10), 100, 60, false);
    panel->flatFrame = c.flat;
    // RDW_UPDATENOW paints before the call returns, so GetPixel below sees the frame with the
    // flatFrame value just set.
    RedrawWindow(panel->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    auto shade = [&](int w) { return BlendColor(panel->backColor, w > 0 ? 0xFFFFFF : 0, w > 0 ? w : -w); };
    HDC dc = GetDC(panel->hwnd);
    // In a 100 by 60 panel, column 99 and row 59 are the last ones. Sampling near the middle of
    // each side avoids the corners, where two shades meet.
    EXPECT_EQ(GetPixel(dc, 0, 30), shade(c.topLeftWeight)) << int(c.style);
    EXPECT_EQ(GetPixel(dc, 50, 0), shade(c.topLeftWeight)) << int(c.style);
    EXPECT_EQ(GetPixel(dc, 99, 30), shade(c.bottomRightWeight)) << int(c.style);
    EXPECT_EQ(GetPixel(dc, 50, 59), shade(c.bottomRightWeight)) << int(c.style);
    ReleaseDC(panel->hwnd, dc);
    delete panel;
  }
  delete form;
}

TEST(Separator, TakesSevenPixelsPlusTheSpacing) {
  RecordingForm* form = MakeOwnerForm(400, 200);
  auto* panel = new CQelPanel(form, 0, QEL_POS_TOP, 400, 60, false);
  form->Realign();
  auto* a = new CQelButton(panel, u"A", 0, 0, QEL_POS_AUTO, 30, 20, nullptr, 0);
  auto* separator = new CQelSeparator(panel);
  auto* b = new CQelButton(panel, u"B", 0, 0, QEL_POS_AUTO, 30, 20, nullptr, 0);
  const int spacing = panel->GetFlowCursor()->spacing;
  // The 30 is the width of A. The spacing counts once on each side of the separator, so a spacing
  // of 4 would give a gap of 15.
  EXPECT_EQ(b->GetPosition().x - (a->GetPosition().x + 30), 7 + 2 * spacing);
  RECT r;
  GetWindowRect(separator->hwnd, &r);
  // The window itself is one pixel wide; the rest of the 7 is empty room in the row.
  EXPECT_EQ(r.right - r.left, 1);
  EXPECT_EQ(r.bottom - r.top, 60 - panel->padding.top - 2);
  delete form;
}

}  // namespace
