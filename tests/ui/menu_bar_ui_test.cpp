// Popup menus driven inside their own loop by a thread timer: the first entry selected on open,
// submenus after four timer ticks, keys, mnemonics, the mouse (the news of a resting pointer
// selecting nothing), commands posted after the chain has closed, WM_QUIT passed on, the owner
// destroyed while open and another program coming to the front.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "tests/ui/frame_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/container.h"
#include "ui/image.h"
#include "ui/menu_bar.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"

namespace {

constexpr int kNewCommand = 10, kOpenCommand = 11, kEditCommand = 12, kDeleteCommand = 13, kExitCommand = 14;

// Entries: 0 "Файл" (submenu), 1 "Правка", 2 "Выход"; "Удалить" is disabled, a separator after "Файл".
std::unique_ptr<CQelMenuItem2> MakeMenu() {
  auto root = std::make_unique<CQelMenuItem2>(nullptr, nullptr, 0, 0, 0, 0);
  auto* file = new CQelMenuItem2(root.get(), u"&Файл", 0, 0, 0, 0);
  new CQelMenuItem2(file, u"&Создать\tCtrl+N", 0, kNewCommand, 'N', kShortcutCtrl);
  new CQelMenuItem2(file, u"&Открыть", 117, kOpenCommand, 0, 0);
  new CQelMenuItem2(root.get(), u"-", 0, 0, 0, 0);
  auto* edit = new CQelMenuItem2(root.get(), u"&Правка\tCtrl+E", 0, kEditCommand, 'E', kShortcutCtrl);
  edit->checked = true;
  auto* remove = new CQelMenuItem2(root.get(), u"Удалить\tDel", 105, kDeleteCommand, VK_DELETE, 0);
  remove->enabled = false;
  new CQelMenuItem2(root.get(), u"В&ыход", 0, kExitCommand, 0, 0);
  return root;
}

// An owner form that notes how many popups are still open when a command arrives.
class MenuOwner : public RecordingForm {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) popupsAtCommand.push_back(static_cast<int>(OpenPopups().size()));
    return RecordingForm::WndProc(message, wParam, lParam);
  }
  std::vector<int> popupsAtCommand;
};

void PostKey(int key) { PostMessageW(GetActiveWindow(), WM_KEYDOWN, static_cast<WPARAM>(key), 0); }

// The open popups painted and captured with a margin, saved under that name; the captured area.
RECT CapturePopups(const std::vector<CQelMenuBar2*>& popups, CImage& shot, const char16_t* name) {
  RECT all = {0, 0, 0, 0};
  for (CQelMenuBar2* popup : popups) {
    UpdateWindow(popup->hwnd);
    RECT r;
    GetWindowRect(popup->hwnd, &r);
    UnionRect(&all, &all, &r);
  }
  InflateRect(&all, 12, 12);
  EXPECT_TRUE(CaptureScreen(all, shot, name));
  return all;
}

class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = new MenuOwner;
    owner->Create(nullptr, u"Владелец", MakePosition(100, 100), 300, 200, 0, true, true, true, true);
    ShowWindow(owner->hwnd, SW_SHOW);
    SetForegroundWindow(owner->hwnd);
    PumpPending();
    owner->log.clear();
    menu = MakeMenu();
    SetCursorPos(0, 0);
  }
  void TearDown() override {
    menu.reset();
    delete owner;
    PumpPending();
  }
  void Open(std::vector<std::function<void()>> steps) {
    RunScripted([this] { menu->Popup(owner, 200, 150); }, std::move(steps));
  }
  // The commands the owner received.
  std::vector<WPARAM> Commands() {
    std::vector<WPARAM> commands;
    for (const RecordedMessage& m : owner->log) {
      if (m.message == WM_COMMAND) {
        commands.push_back(m.wParam);
        EXPECT_EQ(m.lParam, 0);
      }
    }
    return commands;
  }
  MenuOwner* owner = nullptr;
  std::unique_ptr<CQelMenuItem2> menu;
};

TEST_F(MenuBarTest, FirstEntrySelectedAndItsSubmenuAfterFourTicks) {
  int opened = -1, selectedOnOpen = -1, beforeFourth = -1, entriesOfSubmenu = -1, afterEscape = -1;
  bool stillOpen = false, secondPopupIgnored = false;
  Open({
      [&] {
        std::vector<CQelMenuBar2*> popups = OpenPopups();
        opened = static_cast<int>(popups.size());
        if (popups.empty()) return;
        CQelMenuBar2* root = popups[0];
        selectedOnOpen = root->selected;
        KillTimer(root->hwnd, menu::kPopupTimerId);  // the ticks come from here from now on
        root->delayTicks = 0;
        for (int i = 0; i < 3; ++i) SendMessageW(root->hwnd, WM_TIMER, menu::kPopupTimerId, 0);
        beforeFourth = static_cast<int>(OpenPopups().size());
        SendMessageW(root->hwnd, WM_TIMER, menu::kPopupTimerId, 0);
        std::vector<CQelMenuBar2*> chain = OpenPopups();
        if (chain.size() == 2) entriesOfSubmenu = chain[1]->entryCount;
        // Another context popup cannot start while this one runs.
        menu->Popup(owner, 10, 10);
        secondPopupIgnored = OpenPopups().size() == 2;
        PostKey(VK_ESCAPE);  // closes only the submenu
      },
      [&] {
        afterEscape = static_cast<int>(OpenPopups().size());
        stillOpen = g_popupMenuOpen;
        PostKey(VK_DOWN);
        PostKey(VK_RETURN);
      },
  });
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(selectedOnOpen, 0);
  EXPECT_EQ(beforeFourth, 1);
  EXPECT_EQ(entriesOfSubmenu, 2);
  EXPECT_TRUE(secondPopupIgnored);
  EXPECT_EQ(afterEscape, 1);
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(g_popupMenuOpen);
  EXPECT_EQ(Commands(), std::vector<WPARAM>{kEditCommand});
  EXPECT_TRUE(OpenPopups().empty());
}

TEST_F(MenuBarTest, CommandArrivesAfterTheChainClosed) {
  std::vector<int> entryCounts;
  Open({
      [&] { PostKey(VK_RETURN); },  // Enter on "Файл" opens its submenu
      [&] {
        for (CQelMenuBar2* p : OpenPopups()) entryCounts.push_back(p->entryCount);
        PostKey(VK_DOWN);
        PostKey(VK_RETURN);  // "Открыть"
      },
  });
  EXPECT_EQ(entryCounts, (std::vector<int>{3, 2}));
  EXPECT_EQ(Commands(), std::vector<WPARAM>{kOpenCommand});
  EXPECT_EQ(owner->popupsAtCommand, std::vector<int>{0});  // posted after every popup had closed
  EXPECT_TRUE(OpenPopups().empty());
}

TEST_F(MenuBarTest, KeysDoNotWrapAndCharactersOnlySelect) {
  struct Step {
    int key;        // 0: type `ch`
    char16_t ch;
    int selected;   // expected afterwards in the root
  } steps[] = {
      {VK_UP, 0, 0},      // at the first entry: no wrap
      {VK_DOWN, 0, 1}, {VK_DOWN, 0, 2},
      {VK_DOWN, 0, 2},    // at the last entry: no wrap
      {VK_LEFT, 0, 2},    // Left in the root does nothing
      {0, u'п', 1},       // mnemonic of "&Правка": selected, not chosen
      {0, u'Ы', 2},
  };
  std::vector<int> seen;
  std::vector<std::function<void()>> script;
  for (const Step& s : steps) {
    script.push_back([s] {
      if (s.key) PostKey(s.key);
      else PostMessageW(GetActiveWindow(), WM_CHAR, s.ch, 0);
    });
    script.push_back([&seen] {
      std::vector<CQelMenuBar2*> popups = OpenPopups();
      seen.push_back(popups.empty() ? -9 : popups[0]->selected);
    });
  }
  script.push_back([] { PostKey(VK_ESCAPE); });
  Open(script);
  ASSERT_EQ(seen.size(), sizeof(steps) / sizeof(steps[0]));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], steps[i].selected) << "step " << i;
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuBarTest, MouseSelectsChoosesAndClosesOnASeparator) {
  int hovered = -1;
  Open({
      [&] {
        std::vector<CQelMenuBar2*> popups = OpenPopups();
        ASSERT_FALSE(popups.empty()) << ScriptedNews();
        MoveMouse(EntryCentre(popups[0], 1));
      },
      [&] {
        std::vector<CQelMenuBar2*> popups = OpenPopups();
        ASSERT_FALSE(popups.empty()) << ScriptedNews();
        hovered = popups[0]->selected;
        ClickMouse(EntryCentre(popups[0], 2));  // "Выход"
      },
  });
  EXPECT_EQ(hovered, 1);
  EXPECT_EQ(Commands(), std::vector<WPARAM>{kExitCommand});

  owner->log.clear();
  bool openBeforePress = false;
  Open({
      [&] {
        std::vector<CQelMenuBar2*> popups = OpenPopups();
        ASSERT_FALSE(popups.empty()) << ScriptedNews();
        CQelMenuBar2* root = popups[0];
        openBeforePress = true;
        POINT separator = {root->width / 2, root->itemRects[1].top};
        ClientToScreen(root->hwnd, &separator);
        ClickMouse(separator);
      },
      [&] {},
      [&] {},
      [&] { ADD_FAILURE() << "the press on the separator left the popup open"; },
  });
  EXPECT_TRUE(openBeforePress);
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(OpenPopups().empty());
}

// The mouse rests where the popup then shows, over "Выход"; the user types the mnemonic of
// "Правка" and presses Enter. The system's news of the pointer over the popup, a move to where it
// rests, may come between the two: "Правка" stays chosen.
TEST_F(MenuBarTest, NewsOfTheRestingPointerLeavesTheEntryTheKeysChose) {
  POINT exit = {};
  Open({
      [&] {
        std::vector<CQelMenuBar2*> popups = OpenPopups();
        ASSERT_FALSE(popups.empty()) << ScriptedNews();
        exit = EntryCentre(popups[0], 2);
      },
      [] { PostKey(VK_ESCAPE); },
  });
  MoveMouse(exit);
  PumpPending();
  owner->log.clear();
  int afterNews = -1;
  Open({
      [] { PostMessageW(GetActiveWindow(), WM_CHAR, u'п', 0); },
      [] {
        std::vector<CQelMenuBar2*> popups = OpenPopups();
        ASSERT_FALSE(popups.empty()) << ScriptedNews();
        PostMessageW(popups[0]->hwnd, WM_MOUSEMOVE, 0, 0);
      },
      [&] {
        std::vector<CQelMenuBar2*> popups = OpenPopups();
        ASSERT_FALSE(popups.empty()) << ScriptedNews();
        afterNews = popups[0]->selected;
        PostKey(VK_RETURN);
      },
  });
  EXPECT_EQ(afterNews, 1);
  EXPECT_EQ(Commands(), std::vector<WPARAM>{kEditCommand});
}

TEST_F(MenuBarTest, QuitIsPassedOnAndClosesThePopups) {
  Open({[] { PostQuitMessage(7); }});
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
  PumpPending();
  EXPECT_TRUE(OpenPopups().empty());
}

TEST_F(MenuBarTest, AnotherProgramComingToTheFrontClosesAll) {
  int chainBefore = 0;
  Open({
      [] { PostKey(VK_RETURN); },
      [&] {
        std::vector<CQelMenuBar2*> popups = OpenPopups();
        chainBefore = static_cast<int>(popups.size());
        if (!popups.empty()) SendMessageW(popups.back()->hwnd, WM_ACTIVATEAPP, FALSE, 0);
      },
      [&] {},
      [&] { ADD_FAILURE() << "WM_ACTIVATEAPP left the popups open"; },
  });
  EXPECT_EQ(chainBefore, 2);
  EXPECT_TRUE(OpenPopups().empty());
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuBarTest, OwnerDestroyedWhileOpen) {
  auto* panel = new CQelContainer;
  panel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(10, 10), 100, 80, owner);
  panel->contextMenu = MakeMenu().release();
  bool forgotten = false;
  RunScripted([&] { panel->contextMenu->Popup(panel, 220, 160); },
              {
                  [] { PostKey(VK_RETURN); },
                  [&] {
                    std::vector<CQelMenuBar2*> popups = OpenPopups();
                    delete panel;  // deletes its context menu too
                    forgotten = popups.size() == 2 && popups[0]->entryCount == 0 && !popups[1]->menu;
                    PostKey(VK_RETURN);  // must not reach a deleted item
                  },
                  [] {},
                  [] { ADD_FAILURE() << "the popups outlived their owner"; },
              });
  EXPECT_TRUE(forgotten);
  EXPECT_TRUE(OpenPopups().empty());
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuBarTest, ScreenshotWithCheckedAndDisabledItemsAndASubmenu) {
  COLORREF checkedCell = 0, background = 0;
  Open({
      [] { PostKey(VK_RETURN); },
      [&] {
        std::vector<CQelMenuBar2*> popups = OpenPopups();
        ASSERT_EQ(popups.size(), 2u);
        popups[1]->Select(1);  // "Открыть" highlighted in the submenu
      },
      [&] {
        std::vector<CQelMenuBar2*> popups = OpenPopups();
        ASSERT_EQ(popups.size(), 2u);
        CImage shot;
        const RECT all = CapturePopups(popups, shot, u"context_menu.png");
        // Text-free pixels: the checked item's cell and the popup background right of the text.
        const RECT& edit = popups[0]->entries[1].rect;
        POINT cell = {edit.left + 2, edit.top + 2};
        ClientToScreen(popups[0]->hwnd, &cell);
        checkedCell = shot.GetPixel(cell.x - all.left, cell.y - all.top);
        POINT inside = {popups[0]->width - 5, 1};
        ClientToScreen(popups[0]->hwnd, &inside);
        background = shot.GetPixel(inside.x - all.left, inside.y - all.top);
        PostKey(VK_ESCAPE);
        PostKey(VK_ESCAPE);
      },
  });
  EXPECT_EQ(checkedCell, kMenuCheckedCell);
  EXPECT_EQ(background, kMenuBackground);
  EXPECT_TRUE(Commands().empty());
}

// The application menu's Help submenu: its 32 x 32 pictures (made for the application menu's large
// rows) are drawn 16 x 16 in an ordinary popup, inside each row's picture box. Screenshot.
TEST_F(MenuBarTest, LargePicturesAreDrawnSixteenSquareInOrdinaryPopups) {
  menu = std::make_unique<CQelMenuItem2>(nullptr, nullptr, 0, 0, 0, 0);
  auto* help = new CQelMenuItem2(menu.get(), u"Помощь...", 173, 0, 0, 0);
  new CQelMenuItem2(help, u"Справка\tF1", 174, kNewCommand, 0, 0);
  new CQelMenuItem2(help, u"О программе", 172, kOpenCommand, 0, 0);
  int pictureRows = 0, outside = 0, entries = 0;
  Open({
      [] { PostKey(VK_RETURN); },
      [&] {
        std::vector<CQelMenuBar2*> popups = OpenPopups();
        ASSERT_EQ(popups.size(), 2u);
        CQelMenuBar2* sub = popups[1];
        sub->Select(-1);
        CImage shot;
        const RECT all = CapturePopups(popups, shot, u"help_submenu.png");
        // The pictures' blue and green pixels lie in the 16 x 16 boxes, one box per row.
        entries = sub->entryCount;
        RECT client;
        GetClientRect(sub->hwnd, &client);
        POINT origin = {0, 0};
        ClientToScreen(sub->hwnd, &origin);
        std::vector<bool> rowHasPicture(static_cast<size_t>(entries), false);
        for (int y = 0; y < client.bottom; ++y)
          for (int x = 0; x < client.right; ++x) {
            const COLORREF c = shot.GetPixel(origin.x + x - all.left, origin.y + y - all.top);
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            if (!((b > 150 && r < 80) || (g > 120 && r < 80 && b < 80))) continue;
            bool inBox = false;
            for (int i = 0; i < entries; ++i) {
              const RECT& e = sub->entries[i].rect;
              const int left = e.left + (menu::kLeftColumn - menu::kIconSize) / 2;
              const int top = (e.top + e.bottom - menu::kIconSize) / 2;
              if (x >= left && x < left + menu::kIconSize && y >= top && y < top + menu::kIconSize) {
                inBox = true;
                rowHasPicture[static_cast<size_t>(i)] = true;
              }
            }
            if (!inBox) ++outside;
          }
        for (bool has : rowHasPicture) pictureRows += has ? 1 : 0;
        PostKey(VK_ESCAPE);
        PostKey(VK_ESCAPE);
      },
  });
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(pictureRows, 2) << "each row shows its picture";
  EXPECT_EQ(outside, 0) << "no picture pixel outside its 16 x 16 box";
}

}  // namespace
