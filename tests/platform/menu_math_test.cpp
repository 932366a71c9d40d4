// Popup menu logic: popup sizes for given text widths, the screen clamp, the key state machine,
// mnemonic searches and the recent-file list with its captions.
#include "platform/menu_math.h"

#include <gtest/gtest.h>

using namespace menu;

namespace {

// Every character is 7 pixels wide, bold ones 8.
int FakeWidth(const char16_t* text, bool bold) {
  int n = 0;
  while (text[n]) ++n;
  return n * (bold ? 8 : 7);
}

TEST(MenuMeasure, OrdinaryPopup) {
  std::vector<MeasureItem> items = {
      {u"Открыть", false, true, false},                   // 7 x 7 = 49: below the 100 minimum
      {u"-", true, true, false},
      {u"Сохранить всё\tCtrl+Shift+S", false, true, true}, // 26 x 8 + 16 = 224
      {u"Закрыть", false, false, false},                  // disabled: a row but no entry
      {nullptr, false, true, false},
  };
  PopupGeometry g = MeasurePopup(items, FakeWidth);
  EXPECT_EQ(g.width, 224 + 52);
  EXPECT_EQ(g.height, 2 + 4 * 25 + 3);
  ASSERT_EQ(g.entryItems, (std::vector<int>{0, 2, 4}));
  const menu::Rect expected[] = {{2, 2, 274, 25}, {2, 30, 274, 53}, {2, 80, 274, 103}};
  for (int i = 0; i < 3; ++i) {
    const menu::Rect& r = g.entryRects[i];
    EXPECT_TRUE(r.left == expected[i].left && r.top == expected[i].top && r.right == expected[i].right &&
                r.bottom == expected[i].bottom)
        << "entry " << i << ": " << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
  }
  EXPECT_EQ(g.itemRects[1].top, 27);  // the separator's line, in the middle of its three pixels 26-28
  EXPECT_EQ(g.itemRects[3].top, 55);  // the disabled row sits where its entry would be

  // An empty popup keeps the minimum text column.
  g = MeasurePopup({}, FakeWidth);
  EXPECT_EQ(g.width, 152);
  EXPECT_EQ(g.height, 2);
  EXPECT_TRUE(g.entryItems.empty());
}

TEST(MenuMeasure, EntriesStopAt256) {
  std::vector<MeasureItem> items(300, MeasureItem{u"x", false, true, false});
  PopupGeometry g = MeasurePopup(items, FakeWidth);
  EXPECT_EQ(g.entryItems.size(), 256u);
  EXPECT_EQ(g.height, 2 + 300 * 25);  // the rest keeps its space
}

TEST(MenuMeasure, ApplicationMenuWithRecentColumn) {
  const AppMenuMetrics m = {38, 44, 24, 8};
  std::vector<MeasureItem> items = {{u"&Новая схема", false, true, false},  // 12 x 7 = 84
                                    {u"-", true, true, false},
                                    {u"&Выход", false, true, false}};
  std::vector<MeasureItem> recent = {{u"&1. a.dalv", false, true, false}, {u"&2. b.dalv", false, true, false}};
  PopupGeometry g = MeasureAppMenu(items, recent, m, FakeWidth);
  const int mainRight = 84 + 38 + 32 + 8 + 1;
  EXPECT_EQ(g.recentColumnX, mainRight + 1);
  EXPECT_EQ(g.recentColumnWidth, 200);
  EXPECT_EQ(g.mainEntryCount, 2);
  ASSERT_EQ(g.entryItems, (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(g.entryRects[0].left, 9);
  EXPECT_EQ(g.entryRects[0].top, 26);
  EXPECT_EQ(g.entryRects[0].bottom, 70);
  EXPECT_EQ(g.entryRects[1].top, 26 + 45 + 3 + 1);  // past the separator, and the padding
  EXPECT_EQ(g.entryRects[2].left, mainRight + 3);
  EXPECT_EQ(g.entryRects[2].top, 24 + 22 + 1);
  EXPECT_EQ(g.entryRects[3].top, 24 + 22 + 1 + 24);
  EXPECT_EQ(g.entryRects[3].right, mainRight + 3 + 200);
  EXPECT_EQ(g.width, mainRight + 3 + 200 + 8);
  EXPECT_EQ(g.height, 2 * 46 + 3 + 24 + 8);  // the main column is the taller one

  // Many recent files make the recent column decide the height.
  std::vector<MeasureItem> many(8, MeasureItem{u"&1. c.dalv", false, true, false});
  g = MeasureAppMenu(items, many, m, FakeWidth);
  EXPECT_EQ(g.height, 8 * 25 + 22 + 24 + 8);
}

TEST(MenuShow, ScreenClamp) {
  struct Case {
    int x, w, screen, expected;
  } cases[] = {
      {100, 200, 1280, 100},   // fits
      {1100, 200, 1280, 916},  // flips left, overlapping by 16
      {1260, 200, 1280, 1076},
      {1270, 200, 1280, 1070}, // x + 16 is off screen: flips by the whole width
      {150, 200, 300, 0},      // neither side has room
      {1300, 200, 1280, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ClampToScreen(c.x, c.w, c.screen), c.expected) << c.x << " " << c.w;
}

TEST(MenuKeys, StateMachine) {
  struct Case {
    const char* name;
    int key;
    PopupKeyState state;
    KeyAction action;
    int index;
  } cases[] = {
      {"Enter opens a submenu", kKeyReturn, {1, 3, false, true}, KeyAction::kOpenSubmenu, 1},
      {"Enter chooses", kKeyReturn, {2, 3, false, false}, KeyAction::kCommand, 2},
      {"Enter without selection", kKeyReturn, {-1, 3, false, false}, KeyAction::kNone, -1},
      {"Enter without entries", kKeyReturn, {0, 0, false, false}, KeyAction::kNone, -1},
      {"Escape closes the innermost", kKeyEscape, {0, 3, true, false}, KeyAction::kCloseInnermost, -1},
      {"Escape closes the root too", kKeyEscape, {0, 3, false, false}, KeyAction::kCloseInnermost, -1},
      {"Left closes a submenu", kKeyLeft, {0, 3, true, false}, KeyAction::kCloseInnermost, -1},
      {"Left in the root does nothing", kKeyLeft, {0, 3, false, false}, KeyAction::kNone, -1},
      {"Up without selection", kKeyUp, {-1, 3, false, false}, KeyAction::kSelect, 0},
      {"Up at the first entry: no wrap", kKeyUp, {0, 3, false, false}, KeyAction::kNone, -1},
      {"Up", kKeyUp, {2, 3, false, false}, KeyAction::kSelect, 1},
      {"Down without selection", kKeyDown, {-1, 3, false, false}, KeyAction::kSelect, 0},
      {"Down at the last entry: no wrap", kKeyDown, {2, 3, false, false}, KeyAction::kNone, -1},
      {"Down", kKeyDown, {0, 3, false, false}, KeyAction::kSelect, 1},
      {"Down without entries", kKeyDown, {-1, 0, false, false}, KeyAction::kNone, -1},
      {"Right opens", kKeyRight, {1, 3, false, true}, KeyAction::kOpenSubmenu, 1},
      {"other keys", 'A', {1, 3, false, true}, KeyAction::kNone, -1},
  };
  for (const Case& c : cases) {
    KeyResult r = HandleMenuKey(c.key, c.state);
    EXPECT_EQ(r.action, c.action) << c.name;
    EXPECT_EQ(r.index, c.index) << c.name;
  }
}

TEST(MenuMnemonics, RuleAndSearchStart) {
  EXPECT_TRUE(HasMnemonic(u"&Файл", u'ф', UpperLetter));
  EXPECT_TRUE(HasMnemonic(u"Сохранить &как", u'К', UpperLetter));
  EXPECT_TRUE(HasMnemonic(u"&ёлка", u'Ё', UpperLetter));
  EXPECT_FALSE(HasMnemonic(u"Файл", u'ф', UpperLetter));
  EXPECT_FALSE(HasMnemonic(u"Файл&", u'ф', UpperLetter));
  EXPECT_FALSE(HasMnemonic(nullptr, u'ф', UpperLetter));
  // A doubled '&' is the character shown, not a mark of what follows it.
  EXPECT_FALSE(HasMnemonic(u"&2. a&&b.dalv", u'B', UpperLetter));
  EXPECT_TRUE(HasMnemonic(u"&2. a&&b.dalv", u'2', UpperLetter));
  EXPECT_TRUE(HasMnemonic(u"a&&&b", u'B', UpperLetter));

  // Entries 0..5; 'a' at 0, 2 and 4.
  const std::vector<const char16_t*> captions = {u"&a0", u"&b1", u"&a2", u"&c3", u"&a4", u"&d5"};
  struct Case {
    int selected;
    char16_t ch;
    int expected;
  } cases[] = {
      {-1, u'a', 0},  // none selected: from the first
      {0, u'a', 0},   // the first selected: from the first again
      {1, u'A', 2},   // after the selection
      {2, u'a', 4},
      {4, u'a', 0},   // one of the last two: from the first
      {3, u'b', 1},   // a miss after the selection tries from the first
      {3, u'z', -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindMnemonicAfterSelection(captions, c.ch, c.selected, UpperLetter), c.expected)
        << "selected " << c.selected << " char " << static_cast<int>(c.ch);
  }
  EXPECT_EQ(FindMnemonic(captions, u'd', 6, UpperLetter), -1);
}

TEST(MenuRecent, ListAndCaptions) {
  std::vector<std::u16string> list;
  AddRecentPath(list, nullptr, kRecentLimit);
  AddRecentPath(list, u"", kRecentLimit);
  EXPECT_TRUE(list.empty());
  AddRecentPath(list, u"C:\\Схемы\\Привод.dalv", kRecentLimit);
  AddRecentPath(list, u"C:\\b.dalv", kRecentLimit);
  AddRecentPath(list, u"c:\\схемы\\ПРИВОД.DALV", kRecentLimit);  // another letter case: moves to the front
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], u"c:\\схемы\\ПРИВОД.DALV");
  EXPECT_EQ(list[1], u"C:\\b.dalv");

  // The caller tells which paths name one file: two names that differ only in case may be two files
  // (a Linux folder under Wine), another spelling may be the same file.
  const SameRecentPath exactOrSlashed = [](const char16_t* listed, const char16_t* added) {
    std::u16string a = listed, b = added;
    for (std::u16string* text : {&a, &b})
      for (char16_t& c : *text)
        if (c == u'/') c = u'\\';
    return a == b;
  };
  list.clear();
  AddRecentPath(list, u"Z:\\s\\case.dalv", kRecentLimit, exactOrSlashed);
  AddRecentPath(list, u"Z:\\s\\CASE.dalv", kRecentLimit, exactOrSlashed);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"Z:\\s\\CASE.dalv", u"Z:\\s\\case.dalv"})) << "two files";
  AddRecentPath(list, u"Z:/s/case.dalv", kRecentLimit, exactOrSlashed);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"Z:/s/case.dalv", u"Z:\\s\\CASE.dalv"})) << "one file moves";

  list.clear();
  for (int i = 1; i <= 9; ++i) AddRecentPath(list, (u"C:\\f" + std::u16string(1, char16_t(u'0' + i))).c_str(), kRecentLimit);
  ASSERT_EQ(list.size(), 8u);  // the ninth drops the oldest
  EXPECT_EQ(list.front(), u"C:\\f9");
  EXPECT_EQ(list.back(), u"C:\\f2");

  const std::u16string name48(44, u'ж');
  EXPECT_EQ(RecentCaption(0, u"D:\\x\\" + name48 + u".dlv"), u"&1. " + name48 + u".dlv");
  const std::u16string name49 = name48 + u".dalv";
  EXPECT_EQ(RecentCaption(7, u"D:/x/" + name49), u"&8. " + name49.substr(0, 45) + u"...");
  // The menu shows the name as the user named it: its '&' is doubled, not a mnemonic.
  EXPECT_EQ(RecentCaption(1, u"D:\\Работа\\Модель & стенд.dalv"), u"&2. Модель && стенд.dalv");
  EXPECT_EQ(RecentCaption(2, u"a&&b" + name49), u"&3. a&&&&b" + name48.substr(0, 41) + u"...");
}

}  // namespace
