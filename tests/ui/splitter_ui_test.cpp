// Splitters: dragging resizes the docked neighbour, clamped to the minimum size and the parent's edge.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/qel_messages.h"
#include "ui/splitter.h"

namespace {

// Subtracts the edges of the outer window rectangle, so the result is in pixels and does not
// depend on where the window stands on the screen.
SIZE SizeOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

// Only creates the panel. Callers run Realign on the parent afterwards, and they delete the form
// or host, not the panel returned here.
CQelContainer* MakeDocked(CQelContainer* parent, uint32_t position, int width, int height) {
  auto* panel = new CQelContainer;
  panel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, position, width, height, parent);
  return panel;
}

// Presses at (2, 2), so the distance dragged is the target minus 2: x = 52 means 50 to the right,
// x = -48 means 50 to the left. MAKELPARAM keeps 16 bits per coordinate, so negative targets come
// back only if the word is read as signed.
void Drag(CQelControl* splitter, int x, int y) {
  splitter->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  splitter->Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
  splitter->Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

TEST(Splitter, DragResizesTheNeighbourWithinItsClamps) {
  RecordingForm* form = MakeOwnerForm(500, 300);
  RECT client;
  GetClientRect(form->hwnd, &client);
  struct Case {
    const char* name;
    bool vertical;
    uint32_t position;
    int mouse;         // along the splitter's axis
    int expectedSize;  // of the neighbour afterwards (-1: the parent's width)
  } cases[] = {
      {"left, 50 to the right", true, QEL_POS_LEFT, 52, 150},
      {"left, far left: minimum size", true, QEL_POS_LEFT, -500, 10},
      {"left, past the parent's edge", true, QEL_POS_LEFT, 2000, -1},
      {"right, 50 to the left", true, QEL_POS_RIGHT, -48, 150},
      {"top, 20 down", false, QEL_POS_TOP, 22, 120},
      {"bottom, 30 up", false, QEL_POS_BOTTOM, -28, 130},
  };
  for (const Case& c : cases) {
    // Each case gets a new host, so the neighbour starts at 100 by 100 again. The form is
    // realigned first, which gives the host its size before anything is docked inside it.
    auto* host = MakeDocked(form, QEL_POS_FILL, 0, 0);
    form->Realign();
    CQelContainer* neighbour = MakeDocked(host, c.position, 100, 100);
    CQelControl* splitter = c.vertical ? static_cast<CQelControl*>(new CQelVSplitter(host, c.position))
                                       : static_cast<CQelControl*>(new CQelHSplitter(host, c.position));
    MakeDocked(host, QEL_POS_FILL, 0, 0);
    host->Realign();
    EXPECT_EQ(splitter->cursor, c.vertical ? kVSplitterCursor : kHSplitterCursor) << c.name;
    // The other axis stays at 3, since only movement along the splitter's axis counts. For the
    // bottom case -28 is 30 up, and a neighbour docked there grows upwards: 100 + 30 = 130.
    Drag(splitter, c.vertical ? c.mouse : 3, c.vertical ? 3 : c.mouse);
    const SIZE size = SizeOf(neighbour->hwnd);
    // A client rectangle starts at 0, so its right edge is the width. The -1 marker therefore
    // suits vertical splitters only; a horizontal case would need client.bottom.
    const int expected = c.expectedSize >= 0 ? c.expectedSize : client.right;
    EXPECT_EQ(c.vertical ? size.cx : size.cy, expected) << c.name;
    // The splitter moved with the neighbour.
    const POINT at = splitter->GetPosition();
    // Checked only for left and top, where the neighbour starts at the host's origin and its size
    // equals the splitter's coordinate.
    if (c.position == QEL_POS_LEFT) {
      EXPECT_EQ(at.x, size.cx) << c.name;
    }
    if (c.position == QEL_POS_TOP) {
      EXPECT_EQ(at.y, size.cy) << c.name;
    }
    // Empties the form for the next case, whose host is docked with QEL_POS_FILL again.
    delete host;
  }
  delete form;
}

TEST(Splitter, MovesOnlyWhileDraggingAndNotWithALayoutCodeOfAnotherSide) {
  RecordingForm* form = MakeOwnerForm(500, 300);
  CQelContainer* neighbour = MakeDocked(form, QEL_POS_LEFT, 100, 100);
  auto* splitter = new CQelVSplitter(form, QEL_POS_LEFT);
  form->Realign();
  splitter->Send(WM_MOUSEMOVE, 0, MAKELPARAM(60, 3));  // no button down
  EXPECT_EQ(SizeOf(neighbour->hwnd).cx, 100);
  auto* misplaced = new CQelVSplitter(form, QEL_POS_TOP);
  MakeDocked(form, QEL_POS_TOP, 100, 40);
  form->Realign();
  // The same kind of drag that resizes in the test above. Here the splitter is vertical but
  // carries a top code, so the left panel must keep its width of 100.
  Drag(misplaced, 60, 3);
  EXPECT_EQ(SizeOf(neighbour->hwnd).cx, 100);
  delete form;
}

}  // namespace
