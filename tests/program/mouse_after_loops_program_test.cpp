// A click reaches the program after each of the system's own menus and window loops: a document
// window's window menu, left by an item or by Escape; its frame clicked or dragged; "Переместить"
// by the keys, restored and minimised; the edit menu of a dialog's field and of a table cell's
// editor, left by "Вставить" or by Escape. The clicks and keys are the display's own, so the test
// holds under a window manager (where the program was taken for a full-screen one, whose pointer
// Wine confines, and each menu's end let the confinement go while its window stayed over the
// screen) as on a bare display.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "display_keys.h"
#include "blocks/tables.h"
#include "model/points.h"
#include "model/registry.h"
#include "program_runner.h"
#include "support/block_harness.h"
#include "support/stream_builder.h"

namespace {

constexpr wchar_t kTableDialogTitle[] = L"Табличная нелинейность";
constexpr wchar_t kSineDialogTitle[] = L"Генератор гармонического сигнала (sin)";
constexpr POINT kTableBlockMiddle = {150, 130};  // the table block at (100, 100), 100 x 60
constexpr POINT kSineBlockMiddle = {325, 125};   // the sine generator at (300, 100), 50 x 50
constexpr int kTableRowHeight = 23;              // the grid's rows, its header row as high
constexpr int kTableXColumnWidth = 200;          // the "Вход" column; "Выход" fills the rest

// A scheme with a table characteristic (its default table) and a sine generator side by side, the sine into a view
// point (the transient run's setup opens for it).
std::wstring WriteDialogsScheme(const wchar_t* name) {
  BuildBlockPalette();
  BlockHarness h;
  auto* table = static_cast<blk::TabletNonlinear*>(h.Create("TabletNonlinear"));
  table->InsertDefaultPoints();  // three rows
  table->x = 100;
  table->y = 100;
  blk::Block* sine = h.Create("SinGenerator");
  sine->x = 300;
  sine->y = 100;
  auto* point = static_cast<blk::Point*>(h.Create("Point"));
  point->SetName(u"A");
  point->x = 420;
  point->y = 115;
  BlockHarness::Connect(sine, 0, point, 0);
  const std::wstring file = TempFolder() + name;
  WriteBytes(file, SchemeFileBytes(h.scheme));
  return file;
}

POINT OnScreen(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

POINT MiddleOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string At(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

bool DisplayDoubleClick(POINT screen) {
  return DisplayCommandOutput("xdotool mousemove " + At(screen) + " click --repeat 2 --delay 80 1") != "<none>";
}

bool DisplayRightClick(POINT screen) {
  return DisplayCommandOutput("xdotool mousemove " + At(screen) + " click 3") != "<none>";
}

bool DisplayDrag(POINT from, POINT to) {
  return DisplayCommandOutput("xdotool mousemove " + At(from) + " mousedown 1 mousemove " + At(to) + " mouseup 1") !=
         "<none>";
}

// Whether a popup menu of the program shows.
bool MenuShown(DWORD process) {
  struct Search {
    DWORD process;
    bool found;
  } search = {process, false};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t name[16] = {};
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        s->found = owner == s->process && IsWindowVisible(window) && GetClassNameW(window, name, 16) &&
                   lstrcmpW(name, L"#32768") == 0;
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A menu opened by the display's click at that point, then the keys: true once it showed and has
// gone.
bool MenuUsed(DWORD process, const std::function<bool()>& open, const std::string& keys) {
  if (!open() || !WaitUntil([&] { return MenuShown(process); })) return false;
  return DisplayKeys(keys) && WaitUntil([&] { return !MenuShown(process); });
}

// The document window's window menu by a click on its icon.
bool ClickDocumentIcon(HWND document) {
  POINT icon;
  return CaptionButtonPoint(document, HTSYSMENU, icon) && DisplayClick(icon);
}

// The display's click on the dialog's "Отмена" closes it.
bool CancelTakesAClick(HWND dialog) {
  HWND cancel = ButtonTitled(dialog, L"Отмена");
  return cancel && DisplayClick(MiddleOf(cancel)) &&
         WaitUntil([dialog] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
}

}  // namespace

TEST_F(ProgramTest, AClickActsAfterTheSystemsMenusAndWindowLoops) {
  const std::wstring file = WriteDialogsScheme(L"dalv mouse after loops.dalv");
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND scheme = OpenedDocument(program);
  ASSERT_NE(scheme, nullptr);
  ASSERT_TRUE(WaitForDisplayFocus(main));
  DWORD process = 0;
  GetWindowThreadProcessId(main, &process);
  RECT button;
  ASSERT_TRUE(DumpedRect(program.Dump(main), "button", CMD_TRANSIENT, button));
  const POINT transient = OnScreen(main, {(button.left + button.right) / 2, (button.top + button.bottom) / 2});
  // A click on "Переходный процесс" opens the run's setup, which Escape closes again.
  const auto ribbonTakesAClick = [&] {
    if (!DisplayClick(transient)) return false;
    HWND setup = program.FindForm(L"Настройка параметров переходного процесса");
    if (!setup) return false;
    DisplayKeys("Escape");
    return WaitUntil([setup] { return !IsWindow(setup) || !IsWindowVisible(setup); });
  };
  const auto frame = [&] {
    RECT r;
    GetWindowRect(scheme, &r);
    return r;
  };

  struct WindowLoop {
    const char* what;
    std::function<void()> use;
  };
  const WindowLoop loops[] = {
      {"the window menu left by Escape twice",
       [&] { EXPECT_TRUE(MenuUsed(process, [&] { return ClickDocumentIcon(scheme); }, "Escape Escape")); }},
      {"the window menu left by an item (\"Следующее\")",
       [&] { EXPECT_TRUE(MenuUsed(process, [&] { return ClickDocumentIcon(scheme); }, "Up Return")); }},
      {"one click on the frame",
       [&] {
         const RECT r = frame();
         ASSERT_TRUE(DisplayClick({r.right - 2, (r.top + r.bottom) / 2}));
       }},
      {"the frame dragged by the mouse",
       [&] {
         const RECT before = frame();
         ASSERT_TRUE(DisplayDrag({before.right - 2, before.bottom - 2}, {before.right - 42, before.bottom - 32}));
         EXPECT_TRUE(WaitUntil([&] {
           const RECT now = frame();
           return now.right == before.right - 40 && now.bottom == before.bottom - 30;
         })) << "the drag sized the window";
       }},
      {"\"Переместить\" by the keys",
       [&] {
         const RECT before = frame();
         EXPECT_TRUE(MenuUsed(process, [&] { return ClickDocumentIcon(scheme); }, "Down Down Return"));
         ASSERT_TRUE(DisplayKeys("Right Right Down Return"));
         EXPECT_TRUE(WaitUntil([&] { return frame().left > before.left && frame().top > before.top; }))
             << "the keys moved the window";
       }},
      {"\"Переместить\" by the keys, minimised",
       [&] {
         ASSERT_TRUE(ClickMinimiseButton(scheme));
         // Minimised (its style changes first), and in its new place, where its icon shows.
         POINT icon;
         ASSERT_TRUE(WaitUntil([&] { return IsIconic(scheme) && CaptionButtonPoint(scheme, HTSYSMENU, icon); }));
         EXPECT_TRUE(MenuUsed(process, [&] { return ClickDocumentIcon(scheme); }, "Down Down Return"));
         ASSERT_TRUE(DisplayKeys("Right Right Up Return"));
       }},
  };
  for (const WindowLoop& loop : loops) {
    SCOPED_TRACE(loop.what);
    loop.use();
    EXPECT_TRUE(ribbonTakesAClick()) << "a click on the ribbon after it acts";
  }
  ShowWindow(scheme, SW_RESTORE);
  ASSERT_TRUE(WaitUntil([&] { return !IsIconic(scheme); }));

  struct DialogMenu {
    const char* what;
    const wchar_t* dialogTitle;
    POINT block;
    bool tableCell;  // in a table cell's editor; else in the dialog's first field
    const char* keys;
  };
  PutTextOnClipboard(L"2");
  const DialogMenu menus[] = {
      {"a field's menu left by Escape", kSineDialogTitle, kSineBlockMiddle, false, "Escape"},
      {"a table cell editor's menu left by \"Вставить\"", kTableDialogTitle, kTableBlockMiddle, true,
       "Down Down Down Down Return"},
      {"a table cell editor's menu left by Escape", kTableDialogTitle, kTableBlockMiddle, true, "Escape"},
  };
  for (const DialogMenu& menu : menus) {
    SCOPED_TRACE(menu.what);
    ASSERT_TRUE(DisplayDoubleClick(OnScreen(scheme, menu.block)));
    HWND dialog = program.FindForm(menu.dialogTitle);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitForDisplayFocus(dialog));
    POINT inField;
    if (menu.tableCell) {
      // The grid: the dialog's largest child after its tool bar, the first.
      HWND toolbar = GetWindow(dialog, GW_CHILD), grid = nullptr;
      int largest = 0;
      for (HWND child = GetWindow(toolbar, GW_HWNDNEXT); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetClientRect(child, &r);
        if (r.right * r.bottom > largest) largest = r.right * r.bottom, grid = child;
      }
      ASSERT_NE(grid, nullptr);
      RECT r;
      GetClientRect(grid, &r);
      inField = OnScreen(grid, {(kTableXColumnWidth + r.right) / 2, 2 * kTableRowHeight + kTableRowHeight / 2});
      ASSERT_TRUE(DisplayClick(inField));  // "Выход" of row 2: its editor opens there
      ASSERT_TRUE(WaitUntil([&] { return !Children(grid, L"Edit").empty(); })) << "the cell's editor opened";
    } else {
      const std::vector<HWND> fields = Children(dialog, L"Edit");
      ASSERT_FALSE(fields.empty());
      inField = MiddleOf(fields[0]);
    }
    EXPECT_TRUE(MenuUsed(process, [&] { return DisplayRightClick(inField); }, menu.keys));
    EXPECT_TRUE(CancelTakesAClick(dialog)) << "a click on \"Отмена\" after it closes the dialog";
    EXPECT_TRUE(ribbonTakesAClick()) << "and the ribbon takes a click after the dialog";
  }
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

// The main window the user chooses in the desktop's list of windows (Alt+Tab, a task bar) while a
// dialog of the program is up stays under the dialog, which the user then sees and answers. (The
// program's maximised main window was taken for a full-screen one, which a window manager keeps
// over every other window while it has the keyboard: over its own dialog too.)
TEST_F(ProgramTest, TheMainWindowChosenInTheDesktopsListStaysUnderItsDialog) {
  if (!DisplayHasWindowManager()) GTEST_SKIP() << "a bare display has no list of windows to choose from";
  Program program(L"\"" DALV_PLOOP_PATH L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(OpenedDocument(program), nullptr);
  ASSERT_TRUE(WaitForDisplayFocus(main));
  ASSERT_TRUE(ClickRibbonButton(program, main, CMD_OPTIMIZATION));
  HWND dialog = program.FindForm(L"Параметрическая оптимизация");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitForDisplayFocus(dialog));
  ASSERT_TRUE(DisplayChoose(main));
  Sleep(1000);  // the manager restacks at once; a late restack would show within this
  // The manager's stacking of its windows, from the bottom: the dialog over the main window.
  const std::string stacking = DisplayCommandOutput("xprop -root _NET_CLIENT_LIST_STACKING");
  const auto place = [&](HWND w) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(GetPropW(w, L"__wine_x11_whole_window"))));
    for (size_t at = stacking.find(id); at != std::string::npos; at = stacking.find(id, at + 1))
      if (!std::isxdigit(static_cast<unsigned char>(stacking[at + std::strlen(id)]))) return at;
    return std::string::npos;
  };
  ASSERT_NE(place(dialog), std::string::npos) << stacking;
  ASSERT_NE(place(main), std::string::npos) << stacking;
  EXPECT_GT(place(dialog), place(main)) << "the main window lies over the dialog: " << stacking;
  DisplayKeys("Escape");
  EXPECT_TRUE(WaitUntil([dialog] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}
