// Group boxes in a real window: the item grid, radio exclusivity, the checked index and the
// group's id on its items' commands.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/buttons.h"
#include "ui/font.h"
#include "ui/group_boxes.h"
#include "ui/qel_messages.h"

namespace {

// Checks group boxes in a real window by comparing item rectangles, button states and the commands
// the owner form records. ChildRect turns an item's screen rectangle into client coordinates of
// its group box, so positions can be compared with the box's inner area. A top of 0 serves as the
// sign of an item not yet laid out, since laid-out items start below the caption. Each test builds
// its own form and deletes it at the end.
RECT ChildRect(HWND parent, CQelControl* child) {
  RECT r;
  GetWindowRect(child->hwnd, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST(GroupBox, ItemsFillCellsBelowTheCaption) {
  RecordingForm* form = MakeOwnerForm(500, 400);
  // A caption font 13 pixels high: the items start at 13 + 8.
  auto* font = new CQelFont(u"Tahoma", -10, 400);
  auto* radios = new CQelRadioGroupBox(form, 77, u"Выбор", MakePosition(10, 10), 216, 129);
  radios->SetFont(font);
  // The caption height is measured with the same font, so the expected top follows the font really
  // selected.
  HDC screen = GetDC(nullptr);
  HGDIOBJ saved = SelectObject(screen, font->handle);
  SIZE a;
  GetTextExtentPoint32W(screen, L"A", 1, &a);
  SelectObject(screen, saved);
  ReleaseDC(nullptr, screen);
  radios->columnCount = 2;
  // A raised counter keeps AddItem from arranging; Arrange, called directly, places the items
  // although nothing here lowered it.
  ++radios->updateCounter;
  for (int i = 0; i < 5; ++i) radios->AddItem(u"Пункт");
  EXPECT_EQ(ChildRect(radios->hwnd, radios->items[4]).top, 0);  // nothing laid out inside the update
  radios->Arrange();
  RECT inner;
  radios->GetClientRect(&inner);
  EXPECT_EQ(inner.top, a.cy + 8);
  EXPECT_EQ(inner.left, 8);
  const int w = inner.right - inner.left, h = inner.bottom - inner.top;
  struct Expect {
    int item, column, row;
  } cells[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 2}};
  for (const Expect& e : cells) {
    const RECT r = ChildRect(radios->hwnd, radios->items[e.item]);
    // Multiplying before dividing keeps the remainder from adding up: for a height of 101, row 2
    // of 3 starts at 67, not 66.
    EXPECT_EQ(r.left, inner.left + w * e.column / 2) << "item " << e.item;
    EXPECT_EQ(r.top, inner.top + h * e.row / 3) << "item " << e.item;
    EXPECT_EQ(r.right - r.left, w / 2) << "item " << e.item;
    EXPECT_EQ(r.bottom - r.top, h / 3) << "item " << e.item;
  }
  // Three check boxes in four columns: one row of quarter cells.
  auto* checks = new CQelCheckGroupBox(form, u"Флаги", MakePosition(240, 10), 216, 100);
  // No update is open here, so adding the items lays them out without a call to Arrange.
  checks->columnCount = 4;
  for (int i = 0; i < 3; ++i) checks->AddItem(u"Ф");
  RECT checkInner;
  checks->GetClientRect(&checkInner);
  const RECT last = ChildRect(checks->hwnd, checks->items[2]);
  EXPECT_EQ(last.top, checkInner.top);
  EXPECT_EQ(last.right - last.left, (checkInner.right - checkInner.left) / 4);
  EXPECT_EQ(last.bottom - last.top, checkInner.bottom - checkInner.top);
  delete form;
}

TEST(GroupBox, RadiosAreExclusiveAndReportWithTheGroupId) {
  RecordingForm* form = MakeOwnerForm();
  auto* radios = new CQelRadioGroupBox(form, 77, u"Выбор", MakePosition(10, 10), 300, 120);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(radios->AddItem(u"Пункт"), i);
  EXPECT_EQ(radios->GetItemIndex(), -1);
  radios->items[2]->Click();
  radios->items[1]->Click();
  PumpPending();
  EXPECT_EQ(radios->GetItemIndex(), 1);
  EXPECT_EQ(radios->items[2]->Send(BM_GETCHECK), BST_UNCHECKED);
  // Two clicks give two commands: unchecking item 2 sends none of its own.
  ASSERT_EQ(form->Count(WM_COMMAND), 2);
  EXPECT_EQ(LOWORD(form->Last(WM_COMMAND)->wParam), 77);
  EXPECT_EQ(reinterpret_cast<HWND>(form->Last(WM_COMMAND)->lParam), radios->items[1]->hwnd);
  // A resize ends an open update.
  radios->updateCounter = 1;
  radios->AddItem(u"Ещё");
  EXPECT_EQ(ChildRect(radios->hwnd, radios->items[3]).top, 0);
  // SWP_NOMOVE ignores the zero position, so only the height changes, from 120 to 160.
  SetWindowPos(radios->hwnd, nullptr, 0, 0, 300, 160, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(radios->updateCounter, 0);
  EXPECT_GT(ChildRect(radios->hwnd, radios->items[3]).top, 0);
  delete form;
}

}  // namespace
