// The ribbon form: button clicks posted as WM_COMMAND (id | 0x30000, button), toggles, disabled
// buttons, broadcasts of enable and check states, tabs, Alt for the application menu, the
// application menu with recent files, a few text-free pixels and a screenshot.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "tests/ui/frame_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/frame_paint.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/menu_bar.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"
#include "ui/ribbon.h"
#include "ui/ribbon_menu.h"
#include "ui/speed_button.h"

namespace {

enum Command : int {
  kNew = 100, kOpen, kSave, kUndo, kRedo, kCut, kCopy, kPaste, kGrid, kRun, kStop, kZoom,
  kMenuNew = 200, kMenuExit, kMenuOptions,
  kRecentFirst = 300,
};

struct CommandRecord {
  WPARAM wParam;
  LPARAM lParam;
  bool checkedWhenPosted;
};

class TestRibbonForm : public CQelRibbonForm {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && HIWORD(wParam) == kRibbonCommandCode) {
      const CQelRibbonButton* button = FindButton(lParam);
      commands.push_back({wParam, lParam, button && button->checked});
    } else if (message == WM_COMMAND && lParam == 0) {
      commands.push_back({wParam, lParam, false});
    }
    return CQelRibbonForm::WndProc(message, wParam, lParam);
  }
  void OnCategoryChanged() override { ++categoryChanges; }
  // The ribbon button whose address lParam holds, or null (tests also send other values).
  const CQelRibbonButton* FindButton(LPARAM lParam) const {
    auto inPanel = [lParam](const CQelRibbonPanel* panel) -> const CQelRibbonButton* {
      for (const CQelRibbonControl* item = panel->firstItem; item; item = item->next) {
        if (reinterpret_cast<LPARAM>(item) == lParam) return dynamic_cast<const CQelRibbonButton*>(item);
      }
      return nullptr;
    };
    for (const CQelRibbonCategory* category = firstCategory; category; category = category->next) {
      for (const CQelRibbonPanel* panel = category->firstPanel; panel; panel = panel->next) {
        if (const CQelRibbonButton* button = inPanel(panel)) return button;
      }
    }
    return inPanel(quickAccessPanel);
  }
  std::vector<CommandRecord> commands;
  int categoryChanges = 0;
};

// A child window that records the QM_COMMAND reflections it receives.
class ReflectionProbe : public CQelControl {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == QM_COMMAND) ++reflections;
    return CQelControl::WndProc(message, wParam, lParam);
  }
  int reflections = 0;
};

CQelRibbonButton* AddButton(CQelRibbonPanel* panel, const char16_t* text, bool large, int command, int imageId) {
  auto* button = new CQelRibbonButton(panel, text, large, command, text);
  if (imageId) button->SetImage(CreateImageFromResource(imageId));
  return button;
}

class RibbonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTransparent = g_transparentSpeedButtons;
    g_hintsEnabled = false;
    SetCursorPos(0, 0);
    form = new TestRibbonForm;
    form->Create();
    form->backColor = form->colors.bandBackground;
    form->padding.top = form->BandHeight();
    form->titleLeftMargin = form->metrics.quickAccessLeft + form->metrics.quickAccessWidth;
    SetWindowPos(form->hwnd, nullptr, 20, 20, 900, 520, SWP_NOZORDER);
    for (int i = 0; i < 3; ++i) form->appButtonImages[i] = CreateImageFromResource(109 + (i == 1 ? 2 : i == 2 ? 1 : 0));

    home = new CQelRibbonCategory(form, u"Главная");
    auto* file = new CQelRibbonPanel(home, u"Файл", 230);
    newButton = AddButton(file, u"Новая схема", true, kNew, 159);
    openButton = AddButton(file, u"Открыть", true, kOpen, 160);
    AddButton(file, u"Вырезать", false, kCut, 103);
    AddButton(file, u"Копировать", false, kCopy, 103);
    AddButton(file, u"Вставить", false, kPaste, 117);
    auto* view = new CQelRibbonPanel(home, u"Вид", 120);
    gridButton = AddButton(view, u"Сетка", true, kGrid, 161);
    gridButton->toggle = true;
    modelling = new CQelRibbonCategory(form, u"Моделирование");
    auto* run = new CQelRibbonPanel(modelling, u"Расчёт", 160);
    AddButton(run, u"Пуск", true, kRun, 162);
    stopButton = AddButton(run, u"Стоп", true, kStop, 163);
    stopButton->enabled = false;
    analysis = new CQelRibbonCategory(form, u"Анализ");
    new CQelRibbonPanel(analysis, u"Частотные", 100);
    quickSave = AddButton(form->quickAccessPanel, nullptr, false, kSave, 152);
    AddButton(form->quickAccessPanel, nullptr, false, kUndo, 195);
    AddButton(form->quickAccessPanel, nullptr, false, kRedo, 194);

    CQelRibbonMainMenu* appMenu = form->applicationMenu;
    new CQelMenuItem2(appMenu, u"&Новая схема\tCtrl+N", 159, kMenuNew, 'N', kShortcutCtrl);
    new CQelMenuItem2(appMenu, u"&Параметры", 161, kMenuOptions, 0, 0);
    new CQelMenuItem2(appMenu, u"-", 0, 0, 0, 0);
    new CQelMenuItem2(appMenu, u"&Выход", 0, kMenuExit, 0, 0);
    appMenu->firstRecentCommandId = kRecentFirst;

    form->LayoutRibbon();
    home->Select(true);
    form->categoryChanges = 0;
    ShowWindow(form->hwnd, SW_SHOW);
    SetForegroundWindow(form->hwnd);
    UpdateWindow(form->hwnd);
    PumpPending();
    form->commands.clear();
  }
  void TearDown() override {
    delete form;
    PumpPending();
    g_transparentSpeedButtons = savedTransparent;
    g_hintsEnabled = true;
  }
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
  void Click(int x, int y, int releaseX, int releaseY) {
    SendMessageW(form->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageW(form->hwnd, WM_LBUTTONUP, 0, At(releaseX, releaseY));
    PumpPending();
  }
  void ClickCentre(const CQelRibbonControl* item) {
    const int x = (item->rect.left + item->rect.right) / 2, y = (item->rect.top + item->rect.bottom) / 2;
    Click(x, y, x, y);
  }

  bool savedTransparent = false;
  TestRibbonForm* form = nullptr;
  CQelRibbonCategory *home = nullptr, *modelling = nullptr, *analysis = nullptr;
  CQelRibbonButton *newButton = nullptr, *openButton = nullptr, *gridButton = nullptr, *stopButton = nullptr,
                   *quickSave = nullptr;
};

TEST_F(RibbonTest, LayoutOfTabsPanelsAndQuickAccess) {
  EXPECT_EQ(form->BandHeight(), 151);
  EXPECT_EQ(home->tabX, 47);
  EXPECT_EQ(modelling->tabX, 47 + home->tabWidth + 4);
  EXPECT_GT(home->tabWidth, 24);
  EXPECT_EQ(home->firstPanel->x, 7);
  EXPECT_EQ(home->firstPanel->next->x, 7 + 230 + 6);
  EXPECT_EQ(newButton->rect.left, 11);
  EXPECT_EQ(newButton->rect.top, 56);
  EXPECT_EQ(openButton->rect.left, 81);
  EXPECT_EQ(quickSave->rect.left, 51);
  EXPECT_EQ(quickSave->rect.top, 0);
  EXPECT_EQ(quickSave->rect.right - quickSave->rect.left, 22);
  // Small buttons with captions stack in one column over the width the large ones leave.
  CQelRibbonControl* cut = openButton->next;
  EXPECT_EQ(cut->rect.left, 151);
  EXPECT_EQ(cut->rect.right, 151 + 82);  // free width 230 - 8 - 140 = 82 in one column
}

// Asked by the owner, a panel widens so that its small buttons' column shows their captions whole
// in the ribbon's font; once is enough.
TEST_F(RibbonTest, SmallCaptionsFitWhenAsked) {
  CQelRibbonPanel* file = home->firstPanel;
  std::vector<CQelRibbonButton*> small;
  for (CQelRibbonControl* item = openButton->next; item; item = item->next)
    small.push_back(static_cast<CQelRibbonButton*>(item));
  ASSERT_EQ(small.size(), 3u);
  int need = 0;
  for (CQelRibbonButton* b : small) {
    EXPECT_GT(b->SmallCaptionWidth(), 16 + 4 + 4 + 2) << "picture, gaps and some text";
    need = std::max(need, b->SmallCaptionWidth());
  }
  EXPECT_EQ(newButton->SmallCaptionWidth(), 0) << "a large button";
  EXPECT_EQ(quickSave->SmallCaptionWidth(), 0) << "no caption";

  file->FitSmallCaptions();
  form->LayoutRibbon();
  EXPECT_EQ(file->givenWidth, 230 + std::max(0, need - 82));  // the one column was 82 wide
  for (CQelRibbonButton* b : small) EXPECT_GE(b->rect.right - b->rect.left, b->SmallCaptionWidth());
  EXPECT_EQ(file->next->x, 7 + file->width + 6) << "the next panel moves along";
  const int fitted = file->givenWidth;
  file->FitSmallCaptions();
  EXPECT_EQ(file->givenWidth, fitted);
}

TEST_F(RibbonTest, Screenshot) {
  form->CheckCommand(kGrid, true);
  const RECT& r = openButton->rect;
  SendMessageW(form->hwnd, WM_MOUSEMOVE, 0, At(r.left + 10, r.top + 10));  // hot button and panel
  RedrawWindow(form->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpFor(100);
  RECT area;
  GetWindowRect(form->hwnd, &area);
  area.bottom = area.top + form->BandHeight() + 20;
  CImage shot;
  EXPECT_TRUE(CaptureScreen(area, shot, u"ribbon.png"));
}

TEST_F(RibbonTest, ClickPostsOneCommandWithTheButton) {
  ClickCentre(openButton);
  ASSERT_EQ(form->commands.size(), 1u);
  EXPECT_EQ(form->commands[0].wParam, static_cast<WPARAM>(kOpen | 0x30000));
  EXPECT_EQ(form->commands[0].lParam, reinterpret_cast<LPARAM>(openButton));
  EXPECT_FALSE(openButton->pressed);

  // The quick-access bar lies in the caption: the hit test gives it ordinary mouse messages.
  form->commands.clear();
  ClickCentre(quickSave);
  ASSERT_EQ(form->commands.size(), 1u);
  EXPECT_EQ(form->commands[0].wParam, static_cast<WPARAM>(kSave | 0x30000));

  // Released outside, or on a disabled button: nothing.
  form->commands.clear();
  const RECT& r = openButton->rect;
  Click(r.left + 5, r.top + 5, r.right + 20, r.top + 5);
  EXPECT_FALSE(openButton->pressed);
  modelling->Select(true);
  ClickCentre(stopButton);
  EXPECT_FALSE(stopButton->pressed);
  EXPECT_TRUE(form->commands.empty());

  // A toggle flips before its command is posted; released outside it keeps its state.
  home->Select(true);
  ClickCentre(gridButton);
  ASSERT_EQ(form->commands.size(), 1u);
  EXPECT_TRUE(form->commands[0].checkedWhenPosted);
  EXPECT_EQ(form->IsCommandChecked(kGrid), 1);
  const RECT& g = gridButton->rect;
  Click(g.left + 5, g.top + 5, g.left - 30, g.top + 5);
  EXPECT_TRUE(gridButton->checked);
  ClickCentre(gridButton);
  EXPECT_EQ(form->IsCommandChecked(kGrid), 0);
}

TEST_F(RibbonTest, RibbonCommandsAreNotReflectedToAWindow) {
  // A button object's address may alias a live window handle: a command with high word 3 is
  // never reflected, whatever lParam holds.
  auto* probe = new ReflectionProbe;
  probe->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(10, 200), 20, 20, form);
  SendMessageW(form->hwnd, WM_COMMAND, kOpen | 0x30000, reinterpret_cast<LPARAM>(probe->hwnd));
  EXPECT_EQ(probe->reflections, 0);
  SendMessageW(form->hwnd, WM_COMMAND, kOpen, reinterpret_cast<LPARAM>(probe->hwnd));
  EXPECT_EQ(probe->reflections, 1);
}

TEST_F(RibbonTest, BroadcastsReachCategoriesQuickAccessAndTheApplicationMenu) {
  auto* quickOpen = AddButton(form->quickAccessPanel, nullptr, false, kOpen, 0);
  CQelMenuItem2* exitItem = form->applicationMenu->firstChild->next->next->next;
  CQelMenuItem2* optionsItem = form->applicationMenu->firstChild->next;
  form->EnableCommand(kOpen, false);
  EXPECT_FALSE(openButton->enabled);
  EXPECT_FALSE(quickOpen->enabled);
  form->EnableCommand(kMenuExit, false);
  EXPECT_FALSE(exitItem->enabled);
  form->CheckCommand(kStop, true);  // a category that is not current
  EXPECT_TRUE(stopButton->checked);
  EXPECT_EQ(form->IsCommandChecked(kStop), 1);
  EXPECT_EQ(form->IsCommandChecked(kOpen), 0);
  EXPECT_EQ(form->IsCommandChecked(kMenuOptions), 0);
  form->CheckCommand(kMenuOptions, true);
  EXPECT_TRUE(optionsItem->checked);
  EXPECT_EQ(form->IsCommandChecked(kMenuOptions), 1);
  EXPECT_EQ(form->IsCommandChecked(999), 255);
}

TEST_F(RibbonTest, TabsSelectCategories) {
  const RECT current = home->TabRect();
  Click(current.left + 5, current.top + 5, current.left + 5, current.top + 5);
  EXPECT_EQ(form->currentCategory, home);
  EXPECT_EQ(form->categoryChanges, 0);
  const RECT other = analysis->TabRect();
  Click(other.left + 5, other.top + 5, other.left + 5, other.top + 5);
  EXPECT_EQ(form->currentCategory, analysis);
  EXPECT_EQ(form->categoryChanges, 1);
  EXPECT_TRUE(form->commands.empty());
  // The panels of the other categories are neither shown nor hit.
  ClickCentre(newButton);
  EXPECT_TRUE(form->commands.empty());
}

TEST_F(RibbonTest, HoverSetsTheHintAndLeavingClearsIt) {
  const int x = (newButton->rect.left + newButton->rect.right) / 2, y = newButton->rect.top + 10;
  SendMessageW(form->hwnd, WM_MOUSEMOVE, 0, At(x, y));
  EXPECT_EQ(form->hoveredItem, newButton);
  EXPECT_EQ(form->hoveredPanel, home->firstPanel);
  ASSERT_NE(form->hint, nullptr);
  EXPECT_EQ(std::u16string(form->hint), u"Новая схема");
  SendMessageW(form->hwnd, WM_MOUSEMOVE, 0, At(10, 10));
  EXPECT_EQ(form->appButtonState, kAppButtonHot);
  EXPECT_EQ(form->hint, nullptr);
  SendMessageW(form->hwnd, QM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(form->hoveredItem, nullptr);
  EXPECT_EQ(form->hoveredPanel, nullptr);
}

// A hand that comes onto a button, clicks it and moves on before the hover timer's next tick (a
// command's window opening meanwhile), with the real mouse: the button, its group and its tab go
// back once the mouse has left, though the timer never saw the mouse over the ribbon.
TEST_F(RibbonTest, AClickAndAMoveOnBeforeTheHoverTickLeaveNothingLit) {
  g_hintsEnabled = true;  // the hover timer follows the mouse
  POINT onOpen = {(openButton->rect.left + openButton->rect.right) / 2, (openButton->rect.top + openButton->rect.bottom) / 2};
  ClientToScreen(form->hwnd, &onOpen);
  RECT frame;
  GetWindowRect(form->hwnd, &frame);
  const POINT bare = {frame.left + 10, frame.bottom + 40};  // the bare screen below the window
  // The whole hand's way goes out before the loop takes any of it: no tick comes between.
  user_mouse::MoveScreen(onOpen);
  user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
  user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
  user_mouse::MoveScreen(bare);
  user_mouse::RunLoopFor(10 * kHoverTimerPeriod);
  EXPECT_EQ(form->commands.size(), 1u) << "the click";
  EXPECT_EQ(form->hoveredPanel, nullptr);
  EXPECT_EQ(form->hoveredItem, nullptr);
  // A mouse that rests on the button keeps it lit across the ticks.
  ASSERT_TRUE(user_mouse::SettleCursor(onOpen));
  user_mouse::RunLoopFor(10 * kHoverTimerPeriod);
  EXPECT_EQ(form->hoveredItem, openButton);
  EXPECT_EQ(form->hoveredPanel, home->firstPanel);
  g_hintsEnabled = false;
}

TEST_F(RibbonTest, AltAloneOpensTheApplicationMenu) {
  int opened = 0;
  RunScripted(
      [&] {
        SendMessageW(form->hwnd, QM_KEYDOWN, VK_MENU, 0);
        EXPECT_EQ(form->appButtonState, kAppButtonHot);
        SendMessageW(form->hwnd, QM_KEYUP, VK_MENU, 0);
      },
      {[&] {
        std::vector<CQelMenuBar2*> popups = OpenPopups();
        opened = static_cast<int>(popups.size());
        if (!popups.empty()) {
          EXPECT_NE(dynamic_cast<CQelRibbonMenuBar*>(popups[0]), nullptr);
        }
        EXPECT_EQ(form->appButtonState, kAppButtonPressed);
        PostMessageW(form->hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
      }});
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(form->appButtonState, kAppButtonNormal);

  // Alt, then another key before the release: no menu.
  SendMessageW(form->hwnd, QM_KEYDOWN, VK_MENU, 0);
  SendMessageW(form->hwnd, QM_KEYDOWN, 'S', 0);
  EXPECT_EQ(form->appButtonState, kAppButtonNormal);
  SendMessageW(form->hwnd, QM_KEYUP, VK_MENU, 0);
  EXPECT_TRUE(OpenPopups().empty());
  EXPECT_FALSE(form->altArmed);
}

TEST_F(RibbonTest, AltReachesTheRibbonThroughTheKeyboardPreTranslation) {
  // Keys typed in a window of the form reach it as QM_KEYDOWN; keys of the form's own window do
  // not (those of its document windows do: program_tests' document keys).
  auto* child = new ReflectionProbe;
  child->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(10, 200), 20, 20, form);
  MSG alt = {child->hwnd, WM_SYSKEYDOWN, VK_MENU, 0, 0, {0, 0}};
  PreTranslateKeyboard(&alt);
  EXPECT_EQ(form->appButtonState, kAppButtonHot);
  EXPECT_TRUE(form->altArmed);
  MSG other = {child->hwnd, WM_KEYDOWN, 'S', 0, 0, {0, 0}};
  PreTranslateKeyboard(&other);
  EXPECT_FALSE(form->altArmed);
  EXPECT_EQ(form->appButtonState, kAppButtonNormal);
  MSG own = {form->hwnd, WM_SYSKEYDOWN, VK_MENU, 0, 0, {0, 0}};
  PreTranslateKeyboard(&own);
  EXPECT_FALSE(form->altArmed);
}

TEST_F(RibbonTest, ApplicationMenuWithRecentFiles) {
  CQelRibbonMainMenu* appMenu = form->applicationMenu;
  appMenu->AddRecentFile(u"C:\\Схемы\\Следящий привод.dalv");
  appMenu->AddRecentFile(u"C:\\Схемы\\Регулятор температуры с очень длинным именем файла схемы.dalv");
  appMenu->AddRecentFile(u"D:\\Работа\\Модель & стенд.dalv");
  EXPECT_EQ(appMenu->RecentCount(), 3);
  int entries = 0, mainEntries = 0;
  bool placedUnderTheButton = false;
  RunScripted([&] { form->ShowApplicationMenu(); },
              {[&] {
                 std::vector<CQelMenuBar2*> popups = OpenPopups();
                 auto* bar = popups.empty() ? nullptr : dynamic_cast<CQelRibbonMenuBar*>(popups[0]);
                 ASSERT_NE(bar, nullptr);
                 entries = bar->entryCount;
                 mainEntries = bar->mainEntryCount;
                 POINT origin = {0, 0};
                 ClientToScreen(form->hwnd, &origin);
                 RECT r;
                 GetWindowRect(bar->hwnd, &r);
                 placedUnderTheButton = r.left == origin.x && r.top == origin.y + 24;
                 MoveMouse(EntryCentre(bar, 4));  // the second recent file
               },
               [&] {
                 std::vector<CQelMenuBar2*> popups = OpenPopups();
                 ASSERT_FALSE(popups.empty()) << ScriptedNews();
                 CQelMenuBar2* bar = popups[0];
                 UpdateWindow(bar->hwnd);
                 UpdateWindow(form->hwnd);
                 RECT formRect, barRect, both;
                 GetWindowRect(form->hwnd, &formRect);
                 GetWindowRect(bar->hwnd, &barRect);
                 UnionRect(&both, &formRect, &barRect);
                 CImage shot;
                 EXPECT_TRUE(CaptureScreen(both, shot, u"ribbon_application_menu.png"));
                 ClickMouse(EntryCentre(bar, 4));
               }},
              60);
  EXPECT_EQ(mainEntries, 3);
  EXPECT_EQ(entries, 6);
  EXPECT_TRUE(placedUnderTheButton);
  ASSERT_EQ(form->commands.size(), 1u);
  EXPECT_EQ(form->commands[0].wParam, static_cast<WPARAM>(kRecentFirst + 1));
  EXPECT_EQ(form->appButtonState, kAppButtonNormal);
}

// Names with a '&' in the recent files, with real keys: the entry's number selects its entry, the
// letter after another name's '&' selects nothing, and Enter chooses the selected entry.
TEST_F(RibbonTest, ARecentNameWithAnAmpersandIsChosenByItsNumberNotByItsLetters) {
  CQelRibbonMainMenu* appMenu = form->applicationMenu;
  appMenu->AddRecentFile(u"C:\\Схемы\\Q&R.dalv");
  appMenu->AddRecentFile(u"D:\\Работа\\Модель & стенд.dalv");
  const auto press = [](WORD key) {
    return [key] {
      user_keys::SendKey(key, false);
      user_keys::SendKey(key, true);
    };
  };
  RunScripted([&] { form->ShowApplicationMenu(); }, {press('1'), press('R'), press(VK_RETURN)}, 60);
  ASSERT_EQ(form->commands.size(), 1u) << ScriptedNews();
  EXPECT_EQ(form->commands[0].wParam, static_cast<WPARAM>(kRecentFirst)) << "«1. Модель & стенд.dalv»";
}

// ---- Pixels.

TEST(RibbonPixels, GradientStopsMakeHardEdges) {
  Canvas canvas(10, 100);
  const COLORREF colours[4] = {0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00};
  const float positions[4] = {0.0f, 0.3f, 0.3f, 1.0f};
  FillGradientStops(canvas.dc, 0, 0, 10, 100, colours, positions, 4);
  EXPECT_EQ(canvas.At(5, 0), 0x0000FFu);
  EXPECT_EQ(canvas.At(5, 29), 0x0000FFu);
  EXPECT_EQ(canvas.At(5, 30), 0x00FF00u);  // the repeated position: a hard edge at row 30
  EXPECT_EQ(canvas.At(5, 99), 0x00FF00u);
  // Equal colours fill solid.
  const COLORREF grey[2] = {0x808080, 0x808080};
  const float ends[2] = {0.0f, 1.0f};
  FillGradientStops(canvas.dc, 0, 0, 10, 100, grey, ends, 2);
  EXPECT_EQ(canvas.At(3, 50), 0x808080u);
}

TEST_F(RibbonTest, DisabledPicturesAreFaded) {
  // Opaque black pictures over white show their opacity directly.
  auto blackPicture = [] {
    auto* image = new CImage;
    image->Create(16, 16, 32, true);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) *static_cast<uint32_t*>(image->GetPixelAddress(x, y)) = 0xFF000000u;
    }
    return image;
  };
  struct Case {
    bool large, enabled;
    int expected;  // red channel over white
  } cases[] = {{true, true, 0}, {true, false, 255 - 64}, {false, true, 0}, {false, false, 255 - 128}};
  for (const Case& c : cases) {
    auto* button = new CQelRibbonButton(form->quickAccessPanel, nullptr, c.large, 900, nullptr);
    button->SetImage(blackPicture());
    button->enabled = c.enabled;
    button->rect = {0, 0, c.large ? 70 : 22, c.large ? 70 : 22};
    Canvas canvas(80, 80);
    button->Paint(canvas.dc);
    const int x = c.large ? 35 : 11, y = c.large ? 4 + 8 : 11;
    const int red = GetRValue(canvas.At(x, y));
    EXPECT_NEAR(red, c.expected, 1) << (c.large ? "large" : "small") << (c.enabled ? " enabled" : " disabled");
    delete button;
  }
}

TEST_F(RibbonTest, QuickAccessShapeIsAntiAliased) {
  for (CImage*& image : form->appButtonImages) {  // nothing over the shape's left end
    delete image;
    image = nullptr;
  }
  RECT client;
  GetClientRect(form->hwnd, &client);
  Canvas canvas(client.right, form->BandHeight());
  form->PaintCaption(canvas.dc, client.right, client.bottom);
  const ribbon::RibbonMetrics& m = form->metrics;
  const COLORREF fill = form->colors.quickAccessFill, outline = form->colors.quickAccessOutline;
  EXPECT_EQ(canvas.At(m.quickAccessLeft + m.quickAccessWidth - 4, m.quickAccessHeight / 2), fill);
  // Along the left arc, pixels between the caption colour and the outline: the edge is smoothed.
  int between = 0;
  for (int y = 1; y < m.quickAccessHeight; ++y) {
    for (int x = m.quickAccessLeft - 11; x < m.quickAccessLeft + 4; ++x) {
      const COLORREF c = canvas.At(x, y);
      if (c != fill && c != outline && c != 0xFFFFFFu && GetRValue(c) > GetRValue(outline)) ++between;
    }
  }
  EXPECT_GT(between, 3);
  // The band under the caption.
  EXPECT_EQ(canvas.At(client.right - 3, m.captionHeight + 1), form->colors.bandBackground);
}

}  // namespace
