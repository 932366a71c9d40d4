// Scroll box: extents from the visible children, bars only when needed, scrolling by bar, wheel
// (with the horizontal fallback at the bottom) and ScrollTo, and the owner's veto on the wheel.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ui/ui_test_support.h"
#include "ui/qel_messages.h"
#include "ui/scroll_box.h"

namespace {

SCROLLINFO BarOf(HWND window, int bar) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(window, bar, &info);
  return info;
}

CQelControl* MakeChild(CQelContainer* parent, int width, int height) {
  auto* child = new CQelControl;
  child->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, QEL_POS_AUTO, width, height, parent);
  return child;
}

TEST(ScrollBox, ExtentsAndBarsFromTheVisibleChildren) {
  RecordingForm* form = MakeOwnerForm(500, 400);
  const int vBar = GetSystemMetrics(SM_CXVSCROLL), hBar = GetSystemMetrics(SM_CYHSCROLL);
  struct Case {
    const char* name;
    int childWidth, childHeight;
    bool hidden;
    int pageWidth, pageHeight;  // expected pages
  } cases[] = {
      // Child at (8, 8) (the flow spacing): content = right + 8, bottom + 8.
      {"fits: no bars", 100, 50, false, 200, 150},
      // The visible extent is the outer size, borders included: content one pixel inside it
      // needs no bar, though it is larger than the client area.
      {"just inside the outer size: no bars", 183, 133, false, 200, 150},
      {"taller: vertical bar only", 100, 300, false, 200 - vBar, 150},
      {"wider and taller: both bars", 400, 300, false, 200 - vBar, 150 - hBar},
      {"hidden child counts nothing", 400, 300, true, 200, 150},
  };
  for (const Case& c : cases) {
    auto* box = new CQelScrollBox(form, MakePosition(10, 10), 200, 150);
    EXPECT_EQ(box->padding.left, CQelScrollBox::kPadding) << c.name;
    CQelControl* child = MakeChild(box, c.childWidth, c.childHeight);
    if (c.hidden) ShowWindow(child->hwnd, SW_HIDE);
    box->UpdateScrollRange();
    const int contentWidth = c.hidden ? 8 : 8 + c.childWidth + 8;
    const int contentHeight = c.hidden ? 8 : 8 + c.childHeight + 8;
    EXPECT_EQ(box->GetExtent(SB_HORZ), contentWidth) << c.name;
    EXPECT_EQ(box->GetExtent(SB_VERT), contentHeight) << c.name;
    // The system caps a page at the range (maximum - minimum + 1): such a bar is hidden.
    EXPECT_EQ(static_cast<int>(BarOf(box->hwnd, SB_HORZ).nPage), std::min(c.pageWidth, contentWidth + 1)) << c.name;
    EXPECT_EQ(static_cast<int>(BarOf(box->hwnd, SB_VERT).nPage), std::min(c.pageHeight, contentHeight + 1)) << c.name;
    const LONG style = GetWindowLongW(box->hwnd, GWL_STYLE);
    EXPECT_EQ((style & WS_HSCROLL) != 0, c.pageWidth < contentWidth) << c.name;
    EXPECT_EQ((style & WS_VSCROLL) != 0, c.pageHeight < contentHeight) << c.name;
    // Children lay out over the whole content, or the visible area when that is larger.
    RECT layout;
    box->GetClientRect(&layout);
    EXPECT_GE(layout.right, contentWidth) << c.name;
    EXPECT_GE(layout.bottom, contentHeight) << c.name;
    delete box;
  }
  delete form;
}

TEST(ScrollBox, WheelScrollsDownThenSidewaysAtTheBottom) {
  RecordingForm* form = MakeOwnerForm(500, 400);
  auto* box = new CQelScrollBox(form, MakePosition(10, 10), 200, 150);
  CQelControl* child = MakeChild(box, 600, 400);
  box->UpdateScrollRange();
  const POINT before = child->GetPosition();
  const WPARAM notchDown = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
  EXPECT_EQ(box->Send(WM_MOUSEWHEEL, notchDown), 1);
  EXPECT_EQ(box->scrollY, 120);
  EXPECT_EQ(box->scrollX, 0);
  EXPECT_EQ(child->GetPosition().y, before.y - 120);  // children move with the content
  const int bottom = BarOf(box->hwnd, SB_VERT).nMax - static_cast<int>(BarOf(box->hwnd, SB_VERT).nPage);
  box->ScrollTo(0, 10000);
  EXPECT_EQ(box->scrollY, bottom);
  box->Send(WM_MOUSEWHEEL, notchDown);
  EXPECT_EQ(box->scrollY, bottom);
  EXPECT_EQ(box->scrollX, 120);
  EXPECT_EQ(form->Count(QM_MOUSEWHEEL), 2);

  form->answer = 1;  // the owner takes the wheel
  box->Send(WM_MOUSEWHEEL, notchDown);
  EXPECT_EQ(box->scrollX, 120);
  form->answer = 0;
  box->ScrollTo(-50, -50);
  EXPECT_EQ(box->scrollX, 0);
  EXPECT_EQ(box->scrollY, 0);
  delete form;
}

TEST(ScrollBox, BarScrollingReportsToTheOwner) {
  RecordingForm* form = MakeOwnerForm(500, 400);
  auto* box = new CQelScrollBox(form, MakePosition(10, 10), 200, 150);
  SetWindowLongW(box->hwnd, GWL_ID, 33);
  MakeChild(box, 600, 400);
  box->UpdateScrollRange();
  form->log.clear();
  box->Send(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(box->scrollY, BarOf(box->hwnd, SB_VERT).nPos);
  EXPECT_GT(box->scrollY, 0);
  box->Send(WM_HSCROLL, SB_BOTTOM);
  EXPECT_EQ(box->scrollX, BarOf(box->hwnd, SB_HORZ).nMax - static_cast<int>(BarOf(box->hwnd, SB_HORZ).nPage));
  ASSERT_EQ(form->Count(QM_VSCROLL), 1);
  EXPECT_EQ(form->Last(QM_VSCROLL)->wParam, 33u);
  EXPECT_EQ(form->Last(QM_VSCROLL)->lParam, reinterpret_cast<LPARAM>(box->hwnd));
  EXPECT_EQ(form->Count(QM_HSCROLL), 1);
  delete form;
}

}  // namespace
