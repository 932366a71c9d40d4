// Tab control: the first tab becomes active with its page, hit tests after painting, commands only
// on a change, tabs without pages, and removing the last tab.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/wide.h"
#include "tests/ui/ui_test_support.h"
#include "ui/font.h"
#include "ui/qel_messages.h"
#include "ui/tab_control.h"

namespace {

// Measures with the control's own font, because a DC from GetDC starts with the system font and
// would give other widths. The previous font is selected back before the DC is released.
int CaptionWidth(CQelTabControl* tabs, const wchar_t* caption) {
  HDC dc = GetDC(tabs->hwnd);
  HGDIOBJ saved = SelectObject(dc, tabs->font->handle);
  SIZE size = {};
  GetTextExtentPoint32W(dc, caption, static_cast<int>(wcslen(caption)), &size);
  SelectObject(dc, saved);
  ReleaseDC(tabs->hwnd, dc);
  return size.cx;
}

// RDW_UPDATENOW has WM_PAINT handled before the call returns, so values computed while painting
// can be read on the next line.
void Paint(CQelControl* control) { RedrawWindow(control->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

// IsWindowVisible also looks at the ancestors, so true means that the page, the tab control and
// the form are all shown. The index must be that of an existing page.
bool PageVisible(CQelTabControl* tabs, int index) { return IsWindowVisible(tabs->pages[index]->hwnd) != FALSE; }

TEST(TabControl, FirstTabActiveWithItsPageAndThePageArea) {
  RecordingForm* form = MakeOwnerForm(400, 300);
  auto* tabs = new CQelTabControl(form, 300, 200, MakePosition(10, 10));
  EXPECT_EQ(tabs->activeTab, -1);
  EXPECT_EQ(tabs->AddTab(u"Вход"), 0);
  EXPECT_EQ(tabs->activeTab, 0);
  // A null caption is accepted and still takes an index of its own, so the next tab gets 2.
  EXPECT_EQ(tabs->AddTab(nullptr), 1);
  EXPECT_EQ(tabs->AddTab(u"Методы"), 2);
  EXPECT_EQ(tabs->activeTab, 0);
  EXPECT_TRUE(PageVisible(tabs, 0));
  EXPECT_FALSE(PageVisible(tabs, 1));
  EXPECT_EQ(tabs->pages[0]->backColor, tabs->backColor);
  RECT area;
  tabs->GetClientRect(&area);
  // The page area starts at 24, directly under the tab row: the hit tests below still find a tab
  // at y = 23 and none at y = 24.
  EXPECT_EQ(area.top, 1 + 20 + 3);
  EXPECT_EQ(area.bottom, 200 - 1 - 1);
  RECT page;
  GetWindowRect(tabs->pages[0]->hwnd, &page);
  // GetWindowRect gives screen coordinates, while the area is in the control's client coordinates.
  // The rectangle is converted as two points before they are compared.
  MapWindowPoints(nullptr, tabs->hwnd, reinterpret_cast<POINT*>(&page), 2);
  EXPECT_EQ(page.top, area.top);
  EXPECT_EQ(page.left, area.left);
  delete form;
}

TEST(TabControl, HitTestsAndCommandsAfterPainting) {
  RecordingForm* form = MakeOwnerForm(400, 300);
  auto* tabs = new CQelTabControl(form, 300, 200, MakePosition(10, 10));
  tabs->AddTab(u"Вход");
  tabs->AddTab(u"Параметры");
  EXPECT_EQ(tabs->HitTest(12, 10), -1);  // nothing known before the first painting
  Paint(tabs);
  // Only the first tab has the extra 10 on its left; the second starts where the first ends. With
  // captions 30 and 60 wide the edges would be 10 + 30 + 24 = 64 and 64 + 60 + 24 = 148.
  const int first = 10 + CaptionWidth(tabs, L"Вход") + 24;
  EXPECT_EQ(tabs->tabRightEdges[0], first);
  EXPECT_EQ(tabs->tabRightEdges[1], first + CaptionWidth(tabs, L"Параметры") + 24);
  // A right edge belongs to the next tab: first - 1 hits tab 0 and first hits tab 1. Vertically
  // the row covers y = 3 to 23. The case at x = 299 relies on captions short enough for the second
  // tab to end before it.
  struct Case {
    const char* name;
    int x, y;
    int hit;
  } cases[] = {
      {"left of the first tab's slant", 0, 10, 0},
      {"inside the first tab", first - 1, 20, 0},
      {"second tab", first, 3, 1},
      {"row bottom", first + 5, 23, 1},
      {"above the row", 20, 2, -1},
      {"below the row", 20, 24, -1},
      {"right of every tab", 299, 10, -1},
      {"negative x", -1, 10, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(tabs->HitTest(c.x, c.y), c.hit) << c.name;

  form->log.clear();
  tabs->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first + 5, 10));
  tabs->Send(WM_LBUTTONUP, 0, MAKELPARAM(first + 5, 10));
  EXPECT_EQ(tabs->activeTab, 1);
  EXPECT_TRUE(PageVisible(tabs, 1));
  EXPECT_FALSE(PageVisible(tabs, 0));
  // ASSERT rather than EXPECT, because the next line dereferences the last recorded command and
  // must not run when there is none.
  ASSERT_EQ(form->Count(WM_COMMAND), 1);
  EXPECT_EQ(form->Last(WM_COMMAND)->lParam, reinterpret_cast<LPARAM>(tabs->hwnd));
  // The active tab again, and a click below the row: no command, no change.
  tabs->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first + 5, 10));
  tabs->Send(WM_LBUTTONUP, 0, MAKELPARAM(first + 5, 10));
  tabs->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 60));
  tabs->Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 60));
  // Pumped before counting, so that a command still waiting in the queue would be noticed too.
  PumpPending();
  EXPECT_EQ(tabs->activeTab, 1);
  int tabCommands = 0;
  for (const RecordedMessage& m : form->log) {
    // The comparison adds 1 or 0. Matching lParam against the control's handle leaves out commands
    // from other windows.
    tabCommands += m.message == WM_COMMAND && m.lParam == reinterpret_cast<LPARAM>(tabs->hwnd);
  }
  EXPECT_EQ(tabCommands, 1);
  // SetActiveTab tells nobody.
  tabs->SetActiveTab(0);
  EXPECT_EQ(form->Count(WM_COMMAND), tabCommands);
  delete form;
}

TEST(TabControl, WithoutPagesOnlyTheHighlightMoves) {
  RecordingForm* form = MakeOwnerForm(400, 300);
  auto* tabs = new CQelTabControl(form, 300, 200, MakePosition(10, 10));
  // Set before the first AddTab, since adding a tab is what creates its page.
  tabs->withPages = false;
  tabs->AddTab(u"А");
  tabs->AddTab(u"Б");
  EXPECT_TRUE(tabs->pages.empty());
  EXPECT_EQ(GetWindow(tabs->hwnd, GW_CHILD), nullptr);
  Paint(tabs);
  form->log.clear();
  // Two pixels past the first tab's right edge lies inside the second tab. The press alone
  // switches the tab and sends the command; no button release follows.
  tabs->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tabs->tabRightEdges[0] + 2, 10));
  EXPECT_EQ(tabs->activeTab, 1);
  EXPECT_EQ(form->Count(WM_COMMAND), 1);
  delete form;
}

TEST(TabControl, RemovingTheLastTab) {
  RecordingForm* form = MakeOwnerForm(400, 300);
  auto* tabs = new CQelTabControl(form, 300, 200, MakePosition(10, 10));
  tabs->AddTab(u"А");
  tabs->AddTab(u"Б");
  tabs->AddTab(u"В");
  tabs->SetActiveTab(2);
  // The handle is kept beforehand, because the entry in pages cannot be used once the tab is
  // removed.
  HWND lastPage = tabs->pages[2]->hwnd;
  tabs->RemoveLastTab();
  EXPECT_EQ(tabs->tabCount, 2);
  EXPECT_FALSE(IsWindow(lastPage));
  // The active tab was the one removed, so the tab before it takes over, together with its page.
  EXPECT_EQ(tabs->activeTab, 1);
  EXPECT_TRUE(PageVisible(tabs, 1));
  EXPECT_EQ(tabs->captions.size(), 2u);
  // With tab 0 active, removing tab 1 must leave the active tab alone.
  tabs->SetActiveTab(0);
  tabs->RemoveLastTab();
  EXPECT_EQ(tabs->activeTab, 0);
  tabs->RemoveLastTab();
  EXPECT_EQ(tabs->tabCount, 0);
  EXPECT_EQ(tabs->activeTab, -1);
  tabs->RemoveLastTab();  // nothing left: nothing happens
  // An emptied control starts over: the new tab gets index 0 and becomes active, as the very first
  // one did.
  EXPECT_EQ(tabs->AddTab(u"Снова"), 0);
  EXPECT_EQ(tabs->activeTab, 0);
  Paint(tabs);
  delete form;
}

}  // namespace

// The keyboard on a page follows the page shown, to its first field (or to the tabs where the page
// has none): left on the hidden page, the user's arrows changed a setting there unseen. A keyboard
// outside the pages stays where it is.
TEST(TabControl, TheKeyboardFollowsThePageShown) {
  RecordingForm* form = MakeOwnerForm(400, 300);
  ShowWindow(form->hwnd, SW_SHOW);
  SetActiveWindow(form->hwnd);
  auto* tabs = new CQelTabControl(form, 300, 200, MakePosition(10, 10));
  tabs->AddTab(u"Вход");
  tabs->AddTab(u"Параметры");
  tabs->AddTab(u"Пусто");
  // Adds an edit field with WS_TABSTOP to a page and returns its handle for comparing with
  // GetFocus. The third page gets none, which makes it the page without fields.
  auto field = [](CQelContainer* page) {
    auto* edit = new CQelControl;
    edit->Create(0, L"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, MakePosition(5, 5), 80, 20, page);
    return edit->hwnd;
  };
  HWND first = field(tabs->pages[0]);
  HWND second = field(tabs->pages[1]);
  auto* outside = new CQelControl;
  outside->Create(0, L"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, MakePosition(10, 250), 80, 20, form);
  // The keyboard has to be on the page about to be hidden, otherwise the switch would have nothing
  // to move.
  SetFocus(first);
  tabs->SetActiveTab(1);
  EXPECT_EQ(GetFocus(), second);
  tabs->SetActiveTab(2);
  EXPECT_EQ(GetFocus(), tabs->hwnd) << "a page without fields";
  // Page 0 does have a field, so the keyboard staying on the outside edit shows that switching
  // takes it only from a page.
  SetFocus(outside->hwnd);
  tabs->SetActiveTab(0);
  EXPECT_EQ(GetFocus(), outside->hwnd);
  delete form;
}
