// Containers on real windows: docking in creation order, the first fill child, anchors on resize,
// flow placement, hiding a docked child, background inheritance and explicit positions.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/container.h"
#include "ui/draw_helpers.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

namespace {

// Lays out real child windows inside a fixed-size area and compares where they land, in the
// parent's client pixels, with rectangles worked out by hand. MakeArea puts a container at the
// owner form's origin, and MakePanel creates children in it whose position argument selects
// docking, flow or an explicit point. ChildRect reads the real window back, mapping both corners
// from screen to parent coordinates. Creation order matters, since docking and flow hand out space
// in that order. Each test builds its own form and deletes it at the end.
RECT ChildRect(CQelControl* control) {
  RECT r;
  GetWindowRect(control->hwnd, &r);
  MapWindowPoints(nullptr, GetParent(control->hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

CQelContainer* MakePanel(CQelContainer* parent, uint32_t position, int width, int height) {
  auto* panel = new CQelContainer;
  panel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, position, width, height, parent);
  return panel;
}

// A plain container with a fixed client size to lay children out in.
CQelContainer* MakeArea(RecordingForm* owner, int width, int height) {
  return MakePanel(owner, MakePosition(0, 0), width, height);
}

// Each docked child takes a strip off what the earlier ones left. The two top panels use 0..50, so
// left and right start at y 50; those two cut the width to 60..360, and the bottom panel spans
// only that, leaving 60,50 to 360,275 for the fill child. Reordering the table changes the
// expected rectangles.
TEST(Container, DockingFillAndHiding) {
  RecordingForm* owner = MakeOwnerForm();
  CQelContainer* area = MakeArea(owner, 400, 300);
  struct Case {
    uint32_t position;
    int width, height;
    RECT expected;
  } cases[] = {
      {QEL_POS_TOP, 10, 30, {0, 0, 400, 30}},     {QEL_POS_TOP, 10, 20, {0, 30, 400, 50}},
      {QEL_POS_LEFT, 60, 10, {0, 50, 60, 300}},   {QEL_POS_RIGHT, 40, 10, {360, 50, 400, 300}},
      {QEL_POS_BOTTOM, 10, 25, {60, 275, 360, 300}}, {QEL_POS_FILL, 10, 10, {60, 50, 360, 275}},
      {QEL_POS_FILL, 10, 10, {0, 0, 10, 10}},     // a second fill child is ignored
  };
  std::vector<CQelContainer*> children;
  for (const Case& c : cases) children.push_back(MakePanel(area, c.position, c.width, c.height));
  area->Realign();
  for (size_t i = 0; i < children.size(); ++i) {
    RECT r = ChildRect(children[i]);
    const RECT& e = cases[i].expected;
    EXPECT_TRUE(EqualRect(&r, &e)) << "child " << i << ": " << r.left << "," << r.top << "," << r.right << ","
                                   << r.bottom;
  }
  // layoutRect holds what docking left over, here the same rectangle the first fill child
  // received.
  EXPECT_EQ(area->layoutRect.left, 60);
  EXPECT_EQ(area->layoutRect.bottom, 275);

  // Hiding the left panel makes the parent realign without it.
  children[2]->SetVisible(false);
  // The right panel still holds 360..400, so the fill child grows to the left only.
  RECT fill = ChildRect(children[5]);
  EXPECT_EQ(fill.left, 0);
  EXPECT_EQ(fill.right, 360);

  // A bottom child leaves its reserve free at the right end.
  children[4]->dockRightReserve = 40;
  // The reserve takes effect in this pass: the bottom child's right edge goes from 360 to 360 - 40
  // = 320.
  area->Realign();
  EXPECT_EQ(ChildRect(children[4]).right, 320);
  delete owner;
}

// Every child starts at 10,10 with size 50 x 20. Right alone moves it by the full 20 pixels
// (10..60 becomes 30..80), left with right stretches it to 10..80, and the centre anchor moves it
// by half, 10 pixels. The vertical anchors do the same with the growth of 10; with none the child
// stays put.
TEST(Container, AnchorsFollowAResize) {
  RecordingForm* owner = MakeOwnerForm();
  CQelContainer* area = MakeArea(owner, 200, 100);
  area->Realign();
  struct Case {
    uint8_t anchors;
    RECT expected;  // after the area grows by 20 x 10
  } cases[] = {
      {layout::kAnchorRight, {30, 10, 80, 30}},
      {layout::kAnchorLeft | layout::kAnchorRight, {10, 10, 80, 30}},
      {layout::kAnchorCenterX, {20, 10, 70, 30}},
      {layout::kAnchorBottom, {10, 20, 60, 40}},
      {layout::kAnchorTop | layout::kAnchorBottom, {10, 10, 60, 40}},
      {0, {10, 10, 60, 30}},
  };
  std::vector<CQelContainer*> children;
  for (const Case& c : cases) {
    CQelContainer* child = MakePanel(area, MakePosition(10, 10), 50, 20);
    child->anchors = c.anchors;
    children.push_back(child);
  }
  SetWindowPos(area->hwnd, nullptr, 0, 0, 220, 110, SWP_NOMOVE | SWP_NOZORDER);  // WM_SIZE realigns
  for (size_t i = 0; i < children.size(); ++i) {
    RECT r = ChildRect(children[i]);
    EXPECT_TRUE(EqualRect(&r, &cases[i].expected))
        << "case " << i << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  delete owner;
}

// Flow leaves 8 pixels around controls, below the 40 pixel top panel, so the first lands at 8,48
// and the next ones 108 further right. A fourth would span 332..432, beyond the width of 400, so
// it wraps to y 48 + 30 + 8 = 86.
TEST(Container, FlowPlacesAutoControlsAfterDocking) {
  RecordingForm* owner = MakeOwnerForm();
  CQelContainer* area = MakeArea(owner, 400, 300);
  MakePanel(area, QEL_POS_TOP, 10, 40);
  const POINT expected[] = {{8, 48}, {116, 48}, {224, 48}, {8, 48 + 30 + 8}};
  for (int i = 0; i < 4; ++i) {
    CQelContainer* child = MakePanel(area, QEL_POS_AUTO, 100, 30);
    // Read without a Realign: creating an auto control already places it.
    RECT r = ChildRect(child);
    EXPECT_EQ(r.left, expected[i].x) << "control " << i;
    EXPECT_EQ(r.top, expected[i].y) << "control " << i;
  }
  // QM_ENDLAYOUT ends the cursor; the next auto control starts a fresh one.
  SendMessageW(area->hwnd, QM_ENDLAYOUT, 0, 0);
  EXPECT_EQ(area->flowCursor, nullptr);
  // The fresh cursor does not remember the four earlier controls, so this panel lands on the spot
  // of the first one, still below the docked panel.
  RECT fresh = ChildRect(MakePanel(area, QEL_POS_AUTO, 100, 30));
  EXPECT_EQ(fresh.left, 8);
  EXPECT_EQ(fresh.top, 48);
  delete owner;
}

TEST(Container, CenteredRows) {
  RecordingForm* owner = MakeOwnerForm();
  CQelContainer* area = MakeArea(owner, 400, 300);
  CQelFlowCursor* flow = area->GetFlowCursor();
  MakePanel(area, QEL_POS_AUTO, 50, 20);
  // Called after the first panel, so that one keeps its own row at the left. CenterRows has to
  // come after a and b exist, since it moves the row they form.
  flow->BeginCenteredRows();
  CQelContainer* a = MakePanel(area, QEL_POS_AUTO, 100, 20);
  CQelContainer* b = MakePanel(area, QEL_POS_AUTO, 100, 20);
  flow->CenterRows();
  // The row 8..216 moves right by ((400 - 0) - 208) / 2 - 8 = 88.
  EXPECT_EQ(ChildRect(a).left, 96);
  EXPECT_EQ(ChildRect(b).left, 204);
  EXPECT_EQ(ChildRect(a).top, 20 + 8 + 8);  // below the first row
  delete owner;
}

// A child takes the parent's background during Create, so the area's colour must be set first. A
// colour assigned to the child before its own Create wins over the parent's.
TEST(Container, BackgroundInheritanceAndExplicitPositions) {
  RecordingForm* owner = MakeOwnerForm();
  CQelContainer* area = MakeArea(owner, 400, 300);
  area->backColor = 0xFFFFFF;
  CQelContainer* inherits = MakePanel(area, MakePosition(3, 4), 20, 20);
  EXPECT_EQ(inherits->backColor, 0xFFFFFFu);
  auto* keeps = new CQelContainer;
  keeps->backColor = 0x123456;
  keeps->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(30, 4), 20, 20, area);
  EXPECT_EQ(keeps->backColor, 0x123456u);
  RECT r = ChildRect(inherits);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.top, 4);
  // Explicit positions are 16 unsigned bits each: a negative x cannot be expressed.
  EXPECT_EQ(MakePosition(-1, 5) & 0xFFFFu, 0xFFFFu);
  keeps->SetPosition({50, 60});
  POINT p = keeps->GetPosition();
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 60);
  delete owner;
}

// Range 0..150 with a page of 50 gives a last position of 150 - 50 = 100. The codes build on each
// other: a line down goes from 30 to 35, bottom goes to 100, and a page down from there stays at
// 100. The final check shows that the bar itself was updated, not just the returned value.
TEST(Container, ScrollCodesOnARealScrollBar) {
  RecordingForm* owner = MakeOwnerForm();
  auto* box = new CQelControl;
  box->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, MakePosition(0, 0), 100, 100, owner);
  SCROLLINFO info = {sizeof(info), SIF_ALL, 0, 150, 50, 30, 0};
  SetScrollInfo(box->hwnd, SB_VERT, &info, FALSE);
  EXPECT_EQ(ApplyScrollCode(SB_VERT, SB_LINEDOWN, box->hwnd), 35);
  EXPECT_EQ(ApplyScrollCode(SB_VERT, SB_BOTTOM, box->hwnd), 100);
  EXPECT_EQ(ApplyScrollCode(SB_VERT, SB_PAGEDOWN, box->hwnd), 100);
  EXPECT_EQ(GetScrollPos(box->hwnd, SB_VERT), 100);
  delete owner;
}

}  // namespace
