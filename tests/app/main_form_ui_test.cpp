// The main window and its document windows under Wine: construction, command dispatch, the
// document-window services, loading and closing.
#include "app/main_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/editor_form.h"
#include "app/running_program.h"
#include "app_test_env.h"
#include "model/block.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "platform/file.h"
#include "platform/wide.h"
#include "support/fixtures.h"
#include "support/ploop_example.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "ui/framework.h"
#include "ui/input_box.h"
#include "ui/loop_guard.h"
#include "ui/qel_messages.h"
#include "ui/ribbon.h"
#include "ui/ribbon_menu.h"
#include "ui/speed_button.h"
#include "ui/user_dialogs.h"

namespace {

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    g_appDialogs.messages.clear();
    g_appDialogs.openAnswers.clear();
    g_appDialogs.helpTopics.clear();
  }
  void TearDown() override { CloseAllChildren(); }

  CQelRibbonButton* Button(int id) {
    for (CQelRibbonButton* b : main->ribbonButtons)
      if (b->commandId == id) return b;
    return nullptr;
  }
  CQelRibbonButton* PaletteButton(const char* className) {
    for (CQelRibbonButton* b : main->ribbonButtons) {
      auto* entry = static_cast<BlockClassEntry*>(b->tag);
      if (b->commandId == CMD_PLACE_BLOCK && entry && std::strcmp(entry->className, className) == 0) return b;
    }
    return nullptr;
  }
  // Presses a palette button as a click does: toggled, then its command with the button.
  void Press(CQelRibbonButton* button) {
    button->checked = !button->checked;
    SendMessageW(main->hwnd, WM_COMMAND, CMD_PLACE_BLOCK | (kRibbonCommandCode << 16),
                 reinterpret_cast<LPARAM>(button));
  }
  EditorForm* NewEditor() {
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    return dynamic_cast<EditorForm*>(main->ActiveChild());
  }
  std::u16string Title(HWND window) {
    wchar_t text[300] = {};
    GetWindowTextW(window, text, 300);
    return reinterpret_cast<const char16_t*>(text);
  }
  // A file in the temporary folder with the given bytes; its path.
  std::u16string TempFile(const char16_t* name, const std::string& bytes) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::u16string path = reinterpret_cast<const char16_t*>(folder);
    path += name;
    FILE* file = OpenFile(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file) {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
    return path;
  }

  // Opens the P-loop example through "Открыть"; the name its window shows it by, empty if none.
  std::u16string OpenPLoopExample() {
    g_appDialogs.openAnswers = {PLoopExamplePath()};
    SendMessageW(main->hwnd, WM_COMMAND, CMD_OPEN, 0);
    PumpPending();
    auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    return editor ? editor->fileName : std::u16string();
  }
  // Another program's request to be shown a file; this program's answer.
  LRESULT AskToShow(const std::u16string& file) {
    std::vector<wchar_t> path(file.begin(), file.end());
    path.push_back(0);
    COPYDATASTRUCT request = {kShowOpenFileRequest, static_cast<DWORD>(path.size() * sizeof(wchar_t)), path.data()};
    return SendMessageW(main->hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request));
  }

  // The P-loop example opened, then shown at another program's request: the program has taken the
  // front for it.
  void ShowPLoopAtAnotherProgramsRequest() {
    const std::u16string file = OpenPLoopExample();
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(AskToShow(file), kFileShownHere);
    PumpPending();
    ASSERT_EQ(GetForegroundWindow(), main->hwnd) << "shown in front";
  }

  MainForm* main = nullptr;
};

// An empty root scheme as a ".dalv" file: signature, no variables, no blocks.
const std::string kEmptySchemeFile = std::string("dalv2023") + std::string(8, '\0');

TEST_F(MainFormTest, MainWindowAndRibbon) {
  EXPECT_EQ(Title(main->hwnd), u"Тавлек 2023");
  wchar_t className[64] = {};
  GetClassNameW(main->hwnd, className, 64);
  EXPECT_STREQ(className, kMainClassName);
  ASSERT_NE(main->firstCategory, nullptr);
  EXPECT_EQ(std::u16string(main->firstCategory->caption), u"Главная");
  ASSERT_NE(main->firstCategory->next, nullptr);
  EXPECT_EQ(CategoryAtStart(), main->firstCategory->next->next)
      << "the palette's second tab is current at start";
  EXPECT_NE(main->mdiClient, nullptr);
  EXPECT_NE(PaletteButton("MacroInput"), nullptr);
  EXPECT_NE(Button(CMD_FIND_POINT), nullptr);
  EXPECT_EQ(main->applicationMenu->firstRecentCommandId, CMD_RECENT_FILE_FIRST);
}

// A command without a handler is disabled wherever it shows, even with a scheme editor active.
TEST_F(MainFormTest, CommandsWithoutHandlerAreDisabledInEveryTable) {
  ASSERT_NE(NewEditor(), nullptr);
  main->UpdateCommands(true);
  ASSERT_NE(Button(CMD_GENERATE_CODE), nullptr);
  EXPECT_TRUE(Button(CMD_GENERATE_CODE)->enabled) << "\"Ген.программы\" has its handler";
  EXPECT_TRUE(Button(CMD_TRANSIENT)->enabled);
  for (CQelRibbonButton* b : main->ribbonButtons) {
    if (!IsCommandHandled(b->commandId)) {
      EXPECT_FALSE(b->enabled) << "command " << b->commandId;
    }
  }
  std::vector<CQelMenuItem2*> pending = {main->applicationMenu};
  while (!pending.empty()) {
    CQelMenuItem2* item = pending.back();
    pending.pop_back();
    if (item->commandId != 0) {
      EXPECT_TRUE(IsCommandHandled(item->commandId)) << "menu command " << item->commandId;
    }
    for (CQelMenuItem2* child = item->firstChild; child; child = child->next) pending.push_back(child);
  }
}

// Every line a large button's caption sets with "\n" fits the button on one row, so two lines show
// whole under the picture ("Двухпозиц.\nреле с гист." keeps "гист."). Screenshot of the tab.
TEST_F(MainFormTest, LargeCaptionsShowEveryLineWhole) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ saved = SelectObject(dc, main->RibbonFont());
  for (CQelRibbonButton* b : main->ribbonButtons) {
    if (!b->large || !b->text || std::u16string(b->text).find(u'\n') == std::u16string::npos) continue;
    const std::u16string caption = b->text;
    size_t start = 0;
    for (size_t end; start <= caption.size(); start = end + 1) {
      end = caption.find(u'\n', start);
      if (end == std::u16string::npos) end = caption.size();
      SIZE size = {};
      GetTextExtentPoint32W(dc, AsWide(caption.c_str() + start), static_cast<int>(end - start), &size);
      EXPECT_LE(size.cx, b->rect.right - b->rect.left - 4) << Utf8(caption);
    }
  }
  SelectObject(dc, saved);
  ReleaseDC(nullptr, dc);
  ASSERT_NE(NewEditor(), nullptr);  // the palette enabled, as a user sees it
  CQelRibbonButton* relay = PaletteButton("HistRelay2");
  ASSERT_NE(relay, nullptr);
  CQelRibbonCategory* before = main->currentCategory;
  relay->panel->category->Select(true);
  RedrawWindow(main->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpPending();
  EXPECT_TRUE(SaveScreenshot(main->hwnd, u"palette_relays.png"));
  before->Select(true);
}

// The tabs share the row with the buttons of a maximised document window: they end before those
// buttons (squeezed when they must) and take their measured widths back when there is room.
TEST_F(MainFormTest, MaximisedDocumentButtonsKeepClearOfTheTabs) {
  EditorForm* editor = NewEditor();
  ASSERT_NE(editor, nullptr);
  auto rowEnd = [&] {
    int right = 0;
    for (CQelRibbonCategory* c = main->firstCategory; c; c = c->next)
      right = std::max(right, static_cast<int>(c->TabRect().right));
    return right;
  };
  auto tabsInOrder = [&](const char* when) {
    int x = main->metrics.tabsLeft, i = 0;
    for (CQelRibbonCategory* c = main->firstCategory; c; c = c->next, ++i) {
      EXPECT_EQ(c->tabX, x) << when << ", tab " << i;
      EXPECT_GT(c->tabWidth, 0) << when << ", tab " << i;
      x += c->tabWidth + main->metrics.tabGap;
    }
  };
  ShowWindow(editor->hwnd, SW_MAXIMIZE);
  PumpPending();
  ASSERT_TRUE(GetWindowLongW(main->childMinimizeButton->hwnd, GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(SaveScreenshot(main->hwnd, u"main_maximised_editor.png"));
  tabsInOrder("maximised");
  const int buttonsLeft = main->childMinimizeButton->GetPosition().x;
  EXPECT_LE(rowEnd(), buttonsLeft - main->metrics.tabGap) << "no tab under the document's buttons";

  ShowWindow(editor->hwnd, SW_RESTORE);
  PumpPending();
  EXPECT_FALSE(GetWindowLongW(main->childMinimizeButton->hwnd, GWL_STYLE) & WS_VISIBLE);
  tabsInOrder("restored");
  EXPECT_LE(rowEnd(), main->GetClientWidth() - main->metrics.marginRight);
  int measuredEnd = main->metrics.tabsLeft - main->metrics.tabGap;
  for (CQelRibbonCategory* c = main->firstCategory; c; c = c->next)
    measuredEnd += c->measuredTabWidth + main->metrics.tabGap;
  if (measuredEnd <= main->GetClientWidth() - main->metrics.marginRight) {
    for (CQelRibbonCategory* c = main->firstCategory; c; c = c->next) EXPECT_EQ(c->tabWidth, c->measuredTabWidth);
  }
}

TEST_F(MainFormTest, SmallRibbonButtonsShowTheirCaptions) {
  int captioned = 0;
  for (CQelRibbonButton* b : main->ribbonButtons) {
    if (!b->SmallCaptionWidth()) continue;
    ++captioned;
    EXPECT_GE(b->rect.right - b->rect.left, b->SmallCaptionWidth()) << "command " << b->commandId;
  }
  EXPECT_GT(captioned, 5);
}

TEST_F(MainFormTest, CommandsFollowTheActiveChild) {
  SendMessageW(main->hwnd, QM_MDICHILDSTATE, kMdiStateClosed, 0);
  EXPECT_FALSE(Button(CMD_PLACE_BLOCK)->enabled) << "no document window";
  EditorForm* editor = NewEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->pristine);
  EXPECT_EQ(Title(editor->hwnd), u"<Без имени>");
  for (WPARAM state : {kMdiStateActive, kMdiStateResized}) {
    SendMessageW(main->hwnd, QM_MDICHILDSTATE, state, 0);
    EXPECT_TRUE(Button(CMD_PLACE_BLOCK)->enabled) << "state " << state;
    EXPECT_TRUE(Button(CMD_SAVE)->enabled) << "state " << state;
    EXPECT_TRUE(Button(CMD_TRANSIENT)->enabled) << "state " << state;
    EXPECT_TRUE(Button(CMD_DELETE_ALL_POINTS)->enabled) << "state " << state;
  }
  SendMessageW(main->hwnd, QM_MDICHILDSTATE, kMdiStateClosed, 0);
  EXPECT_FALSE(Button(CMD_SAVE)->enabled) << "state 0 disables the document commands";
}

TEST_F(MainFormTest, ControlKeysInADocumentWindow) {
  EditorForm* editor = NewEditor();
  ASSERT_NE(editor, nullptr);
  size_t before = main->Children().size();
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  SendMessageW(editor->hwnd, WM_KEYDOWN, 'N', 0);
  EXPECT_EQ(main->Children().size(), before + 1) << "Ctrl+N opens a new document";
  g_appDialogs.openAnswers.clear();
  SendMessageW(editor->hwnd, WM_KEYDOWN, 'O', 0);  // the open dialog is cancelled
  SendMessageW(editor->hwnd, WM_KEYDOWN, 'S', 0);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(main->Children().size(), before + 1);
  EXPECT_TRUE(g_appDialogs.messages.empty());
}

TEST_F(MainFormTest, LoadFailuresKeepTheEditor) {
  EditorForm* editor = NewEditor();
  ASSERT_NE(editor, nullptr);
  struct Case {
    const char16_t* name;
    std::string bytes;
    const char16_t* message;
  };
  const Case cases[] = {
      {u"dalv_short.dalv", "dalv202", u"Не удалось прочитать сигнатуру файла \"%s\"!"},
      {u"dalv_wrong.dalv", "dalv2024" + std::string(8, '\0'), u"Неверная сигнатура файла \"%s\"!"},
      {u"dalv_cut.dalv", "dalv2023\x01", u"Ошибка чтения файла \"%s\"!"},
  };
  for (const Case& c : cases) {
    g_appDialogs.messages.clear();
    std::u16string path = TempFile(c.name, c.bytes);
    EXPECT_FALSE(editor->LoadFromFile(path.c_str()));
    std::u16string expected = c.message;
    expected.replace(expected.find(u"%s"), 2, path);
    ASSERT_EQ(g_appDialogs.messages.size(), 1u);
    EXPECT_TRUE(g_appDialogs.messages[0] == expected);
    EXPECT_TRUE(IsWindow(editor->hwnd));
  }
  g_appDialogs.messages.clear();
  EXPECT_FALSE(editor->LoadFromFile(u"Z:\\no\\such\\file.dalv"));
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_TRUE(g_appDialogs.messages[0] == u"Невозможно открыть файл \"Z:\\no\\such\\file.dalv\"!");
}

TEST_F(MainFormTest, OpenUsesThePristineEditorAndRecentFiles) {
  std::u16string path = TempFile(u"dalv_good scheme.dalv", kEmptySchemeFile);
  EditorForm* editor = NewEditor();
  ASSERT_NE(editor, nullptr);
  // Earlier tests of this program may have filled the list up to its last entry.
  main->applicationMenu->recentPaths.clear();
  size_t before = main->Children().size();
  g_appDialogs.openAnswers = {path};
  SendMessageW(main->hwnd, WM_COMMAND, CMD_OPEN, 0);
  PumpPending();
  EXPECT_EQ(main->Children().size(), before) << "loaded into the pristine editor";
  EXPECT_EQ(Title(editor->hwnd), u"dalv_good scheme.dalv");
  EXPECT_FALSE(editor->pristine);
  ASSERT_GE(main->applicationMenu->RecentCount(), 1);
  EXPECT_TRUE(main->applicationMenu->recentPaths[0] == path);
  EXPECT_EQ(main->currentCategory, main->firstCategory) << "a load shows \"Главная\"";

  // The editor now holds a file: the next open makes a new one, which goes again when it fails.
  g_appDialogs.openAnswers = {u"Z:\\missing.dalv"};
  SendMessageW(main->hwnd, WM_COMMAND, CMD_OPEN, 0);
  PumpPending();
  EXPECT_EQ(main->Children().size(), before);
  EXPECT_EQ(g_appDialogs.messages.size(), 1u);

  // Recent entry 0 is open in the editor: from a new pristine one, the entry brings that editor to
  // the front and loads nothing.
  ASSERT_NE(NewEditor(), nullptr);
  SendMessageW(main->hwnd, WM_COMMAND, CMD_RECENT_FILE_FIRST, 0);
  PumpPending();
  EXPECT_EQ(main->Children().size(), before + 1);
  EXPECT_EQ(main->ActiveChild(), editor);
  SendMessageW(main->hwnd, WM_COMMAND, CMD_RECENT_FILE_FIRST + kRecentFileLimit - 1, 0);  // no such entry
  EXPECT_EQ(main->Children().size(), before + 1);
}

// Clicks the OK button of the thread's message box or modal form with the real mouse once it shows
// (the timer comes again until then).
BOOL CALLBACK FindOkChild(HWND child, LPARAM found) {
  wchar_t className[16] = {}, text[16] = {};
  GetClassNameW(child, className, 16);
  GetWindowTextW(child, text, 16);
  if (lstrcmpiW(className, L"Button") != 0 || lstrcmpW(text, L"OK") != 0 || !IsWindowVisible(child)) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}
BOOL CALLBACK FindOkButton(HWND window, LPARAM found) {
  if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (lstrcmpW(className, L"#32770") == 0) *reinterpret_cast<HWND*>(found) = GetDlgItem(window, IDOK);
  else EnumChildWindows(window, FindOkChild, found);
  return *reinterpret_cast<HWND*>(found) == nullptr;
}
void CALLBACK ClickOkWhenShown(HWND, UINT, UINT_PTR id, DWORD) {
  HWND ok = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindOkButton, reinterpret_cast<LPARAM>(&ok));
  if (!ok) return;
  KillTimer(nullptr, id);
  RECT r;
  GetWindowRect(ok, &r);
  user_mouse::MoveScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
  user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
}

// The first click after a message box or a modal form was closed with the mouse acts like any
// other: a click on a ribbon tab switches the tab at once.
TEST_F(MainFormTest, FirstRibbonClickAfterADialogSwitchesTheTab) {
  SetForegroundWindow(main->hwnd);
  PumpPending();
  CQelRibbonCategory* start = main->currentCategory;
  auto clickTab = [&](CQelRibbonCategory* tab) {
    const RECT r = tab->TabRect();
    UserClick(main->hwnd, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  };
  auto otherTab = [&] { return main->currentCategory == main->firstCategory ? main->firstCategory->next : main->firstCategory; };
  UserDialogs system;
  for (int round = 0; round < 2; ++round) {
    SetTimer(nullptr, 0, 50, ClickOkWhenShown);
    system.ShowMessage(main->hwnd, u"Сообщение", u"Проверка", MB_OK);
    CQelRibbonCategory* target = otherTab();
    clickTab(target);
    EXPECT_EQ(main->currentCategory, target) << "after a message box, round " << round;

    SetTimer(nullptr, 0, 50, ClickOkWhenShown);
    std::free(InputBox(main, u"Точка", u"Имя точки:", u"A"));
    target = otherTab();
    clickTab(target);
    EXPECT_EQ(main->currentCategory, target) << "after a modal form, round " << round;
  }
  clickTab(start);
  EXPECT_EQ(main->currentCategory, start);
  SetCursorPos(0, 0);
}

// Two quick clicks of the real mouse on a palette button press it and release it again: the second
// one, a double click for the system, is not lost.
TEST_F(MainFormTest, QuickSecondClickOnAPaletteButtonCounts) {
  ASSERT_NE(NewEditor(), nullptr);
  CQelRibbonButton* button = nullptr;
  CQelRibbonCategory* palette = main->firstCategory;
  for (; palette && !button; palette = button ? palette : palette->next)
    for (CQelRibbonPanel* panel = palette->firstPanel; panel && !button; panel = panel->next)
      for (CQelRibbonControl* item = panel->firstItem; item && !button; item = item->next) {
        auto* candidate = dynamic_cast<CQelRibbonButton*>(item);
        if (candidate && candidate->commandId == CMD_PLACE_BLOCK && candidate != PaletteButton("MacroInput"))
          button = candidate;
      }
  ASSERT_NE(button, nullptr);
  CQelRibbonCategory* before = main->currentCategory;
  palette->Select(true);
  SetForegroundWindow(main->hwnd);
  PumpPending();
  const POINT middle = {(button->rect.left + button->rect.right) / 2, (button->rect.top + button->rect.bottom) / 2};
  UserClick(main->hwnd, middle, 30);
  EXPECT_EQ(main->pressedPaletteButton, button);
  UserClick(main->hwnd, middle, 30);
  EXPECT_EQ(main->pressedPaletteButton, nullptr) << "the second click released it";
  before->Select(true);
  SetCursorPos(0, 0);
}

// New scheme windows cascade, each one wholly inside the document area.
TEST_F(MainFormTest, NewWindowsLieWithinTheDocumentArea) {
  for (int i = 0; i < 5; ++i) {
    EditorForm* editor = NewEditor();
    ASSERT_NE(editor, nullptr);
    RECT area;  // the area changes with the panels an editor brings
    GetClientRect(main->mdiClient, &area);
    ASSERT_FALSE(IsZoomed(editor->hwnd));
    RECT r;
    GetWindowRect(editor->hwnd, &r);
    MapWindowPoints(nullptr, main->mdiClient, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_GE(r.left, 0) << "window " << i;
    EXPECT_GE(r.top, 0) << "window " << i;
    EXPECT_LE(r.right, area.right) << "window " << i;
    EXPECT_LE(r.bottom, area.bottom) << "window " << i;
    if (i > 0) {
      EXPECT_GT(r.bottom - r.top, area.bottom / 2) << "window " << i << " keeps a useful size";
    }
  }
}

// Opening the P-loop after schemes without variables, with Ctrl+O: the variables panel comes
// after the new window was placed and narrows the document area. The window is moved into what
// is left, and its minimise, maximise and close buttons take the user's clicks (screenshot).
TEST_F(MainFormTest, WindowOpenedBesideTheVariablesPanelKeepsItsCaptionButtons) {
  constexpr int kSchemesWithoutVariables = 2;  // the P-loop's window cascades below theirs
  const std::u16string empty[kSchemesWithoutVariables] = {TempFile(u"dalv_no variables.dalv", kEmptySchemeFile),
                                                          TempFile(u"dalv_no variables 2.dalv", kEmptySchemeFile)};
  ASSERT_NE(NewEditor(), nullptr);  // as the program starts: one empty editor
  SetForegroundWindow(main->hwnd);
  // Ctrl+O typed in the active document window.
  auto open = [&](const std::u16string& path) {
    SetFocus(main->ActiveChild()->hwnd);
    g_appDialogs.openAnswers = {path};
    UserPress('O', {VK_CONTROL});
  };
  for (const std::u16string& path : empty) open(path);
  ASSERT_EQ(main->Children().size(), static_cast<size_t>(kSchemesWithoutVariables));
  EXPECT_FALSE(IsWindowVisible(main->variablesList->hwnd));
  open(PLoopExamplePath());
  auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(main->Children().size(), static_cast<size_t>(kSchemesWithoutVariables + 1));
  ASSERT_TRUE(IsWindowVisible(main->variablesList->hwnd)) << "the P-loop's variable K";

  RECT area, r;
  GetClientRect(main->mdiClient, &area);
  GetWindowRect(editor->hwnd, &r);
  MapWindowPoints(nullptr, main->mdiClient, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_GE(r.left, 0);
  EXPECT_LE(r.right, area.right) << "the window lies within the area the panel leaves";
  EXPECT_LE(r.bottom, area.bottom);
  const struct {
    const char* name;
    LRESULT hit;
  } kButtons[] = {{"minimise", HTMINBUTTON}, {"maximise", HTMAXBUTTON}, {"close", HTCLOSE}};
  POINT maximise = {};
  for (const auto& button : kButtons) {
    POINT p;
    ASSERT_TRUE(FindFramePoint(editor->hwnd, button.hit, p)) << button.name;
    if (button.hit == HTMAXBUTTON) maximise = p;
    ClientToScreen(editor->hwnd, &p);
    EXPECT_EQ(WindowFromPoint(p), editor->hwnd) << button.name << " button: nothing lies over it";
  }
  EXPECT_TRUE(SaveScreenshot(main->hwnd, u"ploop_beside_the_variables_panel.png"));
  UserCaptionClick(editor->hwnd, maximise);
  EXPECT_TRUE(IsZoomed(editor->hwnd)) << "a click on the maximise button";
  ShowWindow(editor->hwnd, SW_RESTORE);
  PumpPending();
  SetCursorPos(0, 0);
}

// Minimised and brought back, the main window gives the keyboard back to the window that had it
// (here the variables list, where the system's own activation would not put it), however it went
// and came back: a window manager deactivates it before it minimises it, then activates it while
// still minimised or only once restored; its own caption button leaves it active. A switch to
// another window and back without a minimise is left to the system, as before.
TEST_F(MainFormTest, KeyboardComesBackAfterAMinimise) {
  ASSERT_NE(NewEditor(), nullptr);
  g_appDialogs.openAnswers = {PLoopExamplePath()};
  SendMessageW(main->hwnd, WM_COMMAND, CMD_OPEN, 0);
  PumpPending();
  auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(editor, nullptr);
  HWND list = main->variablesList->hwnd;
  ASSERT_TRUE(IsWindowVisible(list)) << "the P-loop's variable K";
  HWND other = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"another program", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  auto activate = [](HWND window) {
    SetForegroundWindow(window);
    PumpPending();
  };
  auto command = [&](UINT message, WPARAM wParam) {
    SendMessageW(main->hwnd, message, wParam, 0);
    PumpPending();
  };
  auto minimisedAway = [&] {
    activate(other);
    command(WM_SYSCOMMAND, SC_MINIMIZE);
  };
  auto restoredInactive = [&] {
    ShowWindow(main->hwnd, SW_SHOWNOACTIVATE);
    PumpPending();
  };
  auto startInTheList = [&] {
    activate(main->hwnd);
    SetFocus(list);
  };
  auto focusIn = [](HWND window) {
    HWND focus = GetFocus();
    return focus && (focus == window || IsChild(window, focus));
  };

  startInTheList();
  activate(other);
  activate(main->hwnd);
  HWND afterASwitch = GetFocus();
  EXPECT_NE(afterASwitch, list) << "the system's own activation puts the keyboard elsewhere";

  const struct {
    const char* name;
    std::function<void()> minimiseAndRestore;
  } kWays[] = {
      {"a manager: minimised away, activated while minimised, restored",
       [&] {
         minimisedAway();
         activate(main->hwnd);
         command(WM_SYSCOMMAND, SC_RESTORE);
       }},
      {"a manager: minimised away, restored while another window is active",
       [&] {
         minimisedAway();
         restoredInactive();
         activate(main->hwnd);
       }},
      {"the caption button, then Enter on the box",
       [&] {
         command(WM_COMMAND, SC_MINIMIZE);
         command(WM_KEYDOWN, VK_RETURN);
       }},
  };
  for (const auto& way : kWays) {
    startInTheList();
    way.minimiseAndRestore();
    EXPECT_FALSE(IsIconic(main->hwnd)) << way.name;
    EXPECT_EQ(GetActiveWindow(), main->hwnd) << way.name;
    EXPECT_TRUE(focusIn(list)) << way.name;
    EXPECT_TRUE(Button(CMD_TRANSIENT)->enabled) << way.name << ": the document's commands";
  }

  startInTheList();
  activate(other);
  activate(main->hwnd);
  EXPECT_EQ(GetFocus(), afterASwitch) << "a switch without a minimise, as before";
  DestroyWindow(other);
}

// Another program asks this one to show a file it shows: "shown here" while the program stays,
// "ask again" once its close is agreed. Its windows then close from its loop, which still answers
// meanwhile; "shown here" would have ended the asking start with the file opened nowhere.
TEST_F(MainFormTest, AProgramWhoseCloseIsAgreedHandsNoFileOver) {
  const std::u16string file = OpenPLoopExample();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(AskToShow(file), kFileShownHere);
  PumpPending();
  main->closing = true;  // as after WM_CLOSE agreed, before its posted destruction
  EXPECT_EQ(AskToShow(file), kFileShownAskLater);
  main->closing = false;
}

// The same while the file's own window, closed by the user, asks whether to save it: "ask again"
// under the question, and also after "Нет" until the window's posted destruction is done (the
// other program's next look comes first: "shown here" then opened the file here again, unchanged,
// once the window had gone). Then the file is shown here no more, so the other program opens it
// itself. ("Shown here" under the question left it opened nowhere.)
TEST_F(MainFormTest, AWindowAskingWhetherToSaveItsFileHandsItNotOver) {
  const std::u16string file = OpenPLoopExample();
  ASSERT_FALSE(file.empty());
  auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(editor, nullptr);
  EditorForm::MarkModified(editor, true);
  struct AskingUnderTheQuestion : InstalledAppDialogs {
    std::function<LRESULT()> ask;
    std::vector<LRESULT> answers;
    int ShowMessage(HWND, const char16_t*, const char16_t*, UINT) override {
      answers.push_back(ask());
      return IDNO;
    }
  } dialogs;
  dialogs.ask = [&] { return AskToShow(file); };
  SendMessageW(editor->hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(dialogs.answers, std::vector<LRESULT>{kFileShownAskLater}) << "under the question";
  EXPECT_EQ(AskToShow(file), kFileShownAskLater) << "answered, before the window's destruction";
  PumpPending();
  EXPECT_EQ(main->FindFileEditor(file.c_str()), nullptr) << "closed by \"Нет\"";
  EXPECT_EQ(AskToShow(file), kFileNotShownHere);
  PumpPending();
  EXPECT_EQ(main->FindFileEditor(file.c_str()), nullptr) << "not opened here again";
}

// The same when "Да" saves over a file another program changed meanwhile, which asks once more:
// "ask again" under that question too. (The asker was told "shown here" there, stopped waiting,
// and the file, saved and closed, was opened nowhere.)
TEST_F(MainFormTest, AWindowSavingItsFileAtItsCloseHandsItNotOver) {
  const std::u16string path = TempFile(u"dalv closing save.dalv", ReadFileBytes(PLoopExamplePath()));
  g_appDialogs.openAnswers = {path};
  SendMessageW(main->hwnd, WM_COMMAND, CMD_OPEN, 0);
  PumpPending();
  auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(editor, nullptr);
  const std::u16string file = editor->fileName;
  EditorForm::MarkModified(editor, true);
  TempFile(u"dalv closing save.dalv", "changed by another program");
  struct SavingUnderTheQuestions : InstalledAppDialogs {
    std::function<LRESULT()> ask;
    std::vector<std::u16string> asked;
    std::vector<LRESULT> answers;
    int ShowMessage(HWND, const char16_t* text, const char16_t*, UINT) override {
      asked.push_back(text);
      answers.push_back(ask());
      return IDYES;
    }
  } dialogs;
  dialogs.ask = [&] { return AskToShow(file); };
  SendMessageW(editor->hwnd, WM_CLOSE, 0, 0);
  ASSERT_EQ(dialogs.asked.size(), 2u) << "the close question, then whether to write over the changed file";
  EXPECT_EQ(dialogs.answers, (std::vector<LRESULT>{kFileShownAskLater, kFileShownAskLater}));
  PumpPending();
  EXPECT_EQ(main->FindFileEditor(file.c_str()), nullptr) << "saved and closed";
  EXPECT_EQ(AskToShow(file), kFileNotShownHere);
  EXPECT_NE(ReadFileBytes(path), "changed by another program") << "written over, as answered";
  DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str()));
}

// The front while the question below is up, seen from within the question's loop, and the question.
HWND g_frontWhileAsked = nullptr;
HWND g_questionAsked = nullptr;

void CALLBACK LookAtTheFrontAndAnswer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  g_frontWhileAsked = GetForegroundWindow();
  // Answered by its button's command: a click would not reach a question hidden by the window.
  SendMessageW(g_questionAsked, WM_COMMAND, IDOK, 0);
}

// Once the question shows: Wine's late news of another program's window puts nobody in front, and
// the program hears it has lost the front.
void CALLBACK NobodyInFrontOnceAsked(HWND, UINT, UINT_PTR id, DWORD) {
  HWND ok = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindOkButton, reinterpret_cast<LPARAM>(&ok));
  if (!ok) return;
  KillTimer(nullptr, id);
  g_questionAsked = GetAncestor(ok, GA_ROOT);
  SetForegroundWindow(GetDesktopWindow());
  SendMessageW(TheMainForm()->hwnd, WM_ACTIVATEAPP, FALSE, 0);
  SetTimer(nullptr, 0, 300, LookAtTheFrontAndAnswer);
}

// The program came to the front for a file another program asked to see, and asked its user a
// question since. Taking the front again after Wine put nobody there, it brings the question: the
// main window brought over it would hide the one window that takes input.
TEST_F(MainFormTest, TheFrontTakenAgainGoesToTheQuestionAskedSince) {
  ASSERT_NO_FATAL_FAILURE(ShowPLoopAtAnotherProgramsRequest());

  g_frontWhileAsked = g_questionAsked = nullptr;
  SetTimer(nullptr, 0, 50, NobodyInFrontOnceAsked);
  UserDialogs system;
  system.ShowMessage(main->hwnd, u"Файл не сохранен! Сохранить?", u"Закрытие", MB_OK);
  ASSERT_NE(g_questionAsked, nullptr);
  EXPECT_EQ(g_frontWhileAsked, g_questionAsked) << "the question in front, not " << g_frontWhileAsked;
  PumpPending();
}

// The program came to the front for a file another program asked to see, and Wine then put nobody
// in front; before the program takes the front again, the user is typing in another of its windows
// (the save dialog of "Сохранить как…"). The front and the keyboard stay there.
TEST_F(MainFormTest, TheFrontTakenMeanwhileIsNotTakenAgain) {
  ASSERT_NO_FATAL_FAILURE(ShowPLoopAtAnotherProgramsRequest());
  HWND typing = CreateWindowExW(0, L"STATIC", L"Сохранить как", WS_POPUP | WS_VISIBLE, 0, 0, 200, 60, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(typing, nullptr);
  HWND edit = CreateWindowExW(0, L"EDIT", L"dalv", WS_CHILD | WS_VISIBLE, 4, 4, 180, 24, typing, nullptr, nullptr, nullptr);
  SetForegroundWindow(GetDesktopWindow());
  SendMessageW(main->hwnd, WM_ACTIVATEAPP, FALSE, 0);
  SetForegroundWindow(typing);
  SetFocus(edit);
  PumpPending();
  EXPECT_EQ(GetForegroundWindow(), typing);
  EXPECT_EQ(GetFocus(), edit);
  DestroyWindow(typing);
  PumpPending();
}

TEST_F(MainFormTest, PaletteButtonPressAndRelease) {
  EditorForm* rootEditor = NewEditor();
  ASSERT_NE(rootEditor, nullptr);
  CQelRibbonButton* gain = nullptr;
  for (CQelRibbonButton* b : main->ribbonButtons)
    if (b->commandId == CMD_PLACE_BLOCK && b != PaletteButton("MacroInput")) gain = b;
  ASSERT_NE(gain, nullptr);
  Press(gain);
  EXPECT_EQ(main->pressedPaletteButton, gain);
  EXPECT_EQ(rootEditor->Mode(), kEditorModePlace);
  SendMessageW(main->hwnd, WM_COMMAND, CMD_COPY, 0);
  EXPECT_EQ(main->pressedPaletteButton, nullptr) << "any command releases the button first";
  EXPECT_FALSE(gain->checked);
  EXPECT_EQ(rootEditor->Mode(), kEditorModeIdle);

  // "MacroInput" on a root scheme: the message, and no button stays pressed.
  CQelRibbonButton* macroInput = PaletteButton("MacroInput");
  Press(macroInput);
  EXPECT_EQ(main->pressedPaletteButton, nullptr);
  EXPECT_FALSE(macroInput->checked);
  EXPECT_EQ(rootEditor->Mode(), kEditorModeIdle);
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);

  // In an inner scheme's editor it stays pressed.
  Scheme* inner = new Scheme(rootEditor->scheme->variables);
  inner->parent = rootEditor->scheme;
  auto* innerEditor = new EditorForm(inner);
  PumpPending();
  ASSERT_EQ(main->ActiveChild(), innerEditor);
  Press(macroInput);
  EXPECT_EQ(main->pressedPaletteButton, macroInput);
  EXPECT_EQ(innerEditor->Mode(), kEditorModePlace);
  Press(macroInput);  // released by the user
  EXPECT_EQ(main->pressedPaletteButton, nullptr);
  EXPECT_EQ(innerEditor->Mode(), kEditorModeIdle);
  EXPECT_EQ(g_appDialogs.messages.size(), 1u);
  CloseAllChildren();
  delete inner;
}

TEST_F(MainFormTest, ForgedButtonPointerIsIgnored) {
  EditorForm* editor = NewEditor();
  ASSERT_NE(editor, nullptr);
  static char notAButton[64];
  for (int id : {CMD_PLACE_BLOCK, CMD_CUT_LINK}) {
    EXPECT_EQ(SendMessageW(main->hwnd, WM_COMMAND, id, reinterpret_cast<LPARAM>(notAButton)), 0);
    EXPECT_EQ(SendMessageW(main->hwnd, WM_COMMAND, id, 0), 0);
    EXPECT_EQ(main->pressedPaletteButton, nullptr);
    EXPECT_EQ(editor->Mode(), kEditorModeIdle) << id;
  }
  // The real "Срезать" button switches cut mode.
  CQelRibbonButton* cut = Button(CMD_CUT_LINK);
  cut->checked = true;
  SendMessageW(main->hwnd, WM_COMMAND, CMD_CUT_LINK, reinterpret_cast<LPARAM>(cut));
  EXPECT_EQ(editor->Mode(), kEditorModeCutLinks);
  cut->checked = false;
  SendMessageW(main->hwnd, WM_COMMAND, CMD_CUT_LINK, reinterpret_cast<LPARAM>(cut));
  EXPECT_EQ(editor->Mode(), kEditorModeIdle);
}

TEST_F(MainFormTest, HelpOpensTheHelpFile) {
  SendMessageW(main->hwnd, WM_COMMAND, CMD_HELP, 0);
  ASSERT_EQ(g_appDialogs.helpTopics.size(), 1u);
  EXPECT_TRUE(g_appDialogs.helpTopics[0] == std::u16string(g_helpFilePath));
}

TEST_F(MainFormTest, CloseGoesThroughThePostedDestroy) {
  CloseAllChildren();
  EditorForm* editor = NewEditor();
  ASSERT_NE(editor, nullptr);
  HWND window = editor->hwnd;
  {
    SchemeBusyMark run(editor->scheme);
    EXPECT_EQ(SendMessageW(window, WM_CLOSE, 0, 0), 1) << "refused while a run of its root is on the stack";
    PumpPending();
    EXPECT_TRUE(IsWindow(window));
  }
  SendMessageW(main->hwnd, QM_MDICHILDSTATE, kMdiStateActive, 0);
  EXPECT_TRUE(Button(CMD_PLACE_BLOCK)->enabled);
  EXPECT_EQ(SendMessageW(window, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(window)) << "gone only once the posted QM_DESTROY is handled";
  PumpPending();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(main->Children().empty());
  EXPECT_FALSE(Button(CMD_PLACE_BLOCK)->enabled) << "the main window saw the closing report";
}

// Root, inner and deeper editors of one tree.
struct EditorTree {
  EditorForm* root;
  Scheme* inner;
  Scheme* deeper;
  EditorForm* innerEditor;
  EditorForm* deeperEditor;
};

EditorTree OpenTree(MainForm* main) {
  EditorTree t;
  SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
  t.root = dynamic_cast<EditorForm*>(main->ActiveChild());
  t.inner = new Scheme(t.root->scheme->variables);
  t.inner->parent = t.root->scheme;
  t.deeper = new Scheme(t.root->scheme->variables);
  t.deeper->parent = t.inner;
  t.innerEditor = new EditorForm(t.inner);
  t.deeperEditor = new EditorForm(t.deeper);
  PumpPending();
  return t;
}

TEST_F(MainFormTest, FindEditorFormAndShowBlock) {
  EditorTree t = OpenTree(main);
  EXPECT_EQ(main->FindEditorForm(t.inner), t.innerEditor) << "the inner scheme's editor, never the root's";
  EXPECT_EQ(main->FindEditorForm(t.root->scheme), t.root);
  EXPECT_EQ(main->FindChildForm(typeid(EditorForm), t.deeper), t.deeperEditor);
  EXPECT_EQ(main->FindChildForm(typeid(CustomMDIChild), t.deeper), nullptr) << "exact type only";

  // ShowBlock selects the block alone in its own scheme's editor and brings that editor forward.
  const char* className = nullptr;
  for (BlockPaletteTab* tab = GetFirstPaletteTab(); tab && !className; tab = tab->next)
    for (BlockPaletteGroup* g = tab->firstGroup; g && !className; g = g->next)
      for (BlockClassEntry* e = g->firstEntry; e && !className; e = e->next)
        if (e->creator && std::strcmp(e->className, "MacroInput") != 0) className = e->className;
  ASSERT_NE(className, nullptr);
  blk::Block* first = CreateBlock(t.inner, className);
  blk::Block* second = CreateBlock(t.inner, className);
  ASSERT_TRUE(first && second);
  first->flags |= blk::BLOCK_SELECTED;
  SendMessageW(main->mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(t.root->hwnd), 0);
  main->ShowBlock(second);
  EXPECT_EQ(main->ActiveChild(), t.innerEditor);
  EXPECT_FALSE(first->flags & blk::BLOCK_SELECTED);
  EXPECT_TRUE(second->flags & blk::BLOCK_SELECTED);
  // A tree without an open editor: nothing happens.
  Scheme orphan;
  blk::Block* lone = CreateBlock(&orphan, className);
  ASSERT_NE(lone, nullptr);
  main->ShowBlock(lone);
  EXPECT_FALSE(lone->flags & blk::BLOCK_SELECTED);
  EXPECT_EQ(main->ActiveChild(), t.innerEditor);
  CloseAllChildren();
  delete t.deeper;
  delete t.inner;
}

TEST_F(MainFormTest, LoadClosesEditorsAtEveryDepth) {
  std::u16string path = TempFile(u"dalv_tree.dalv", kEmptySchemeFile);
  EditorTree t = OpenTree(main);
  HWND inner = t.innerEditor->hwnd, deeper = t.deeperEditor->hwnd;
  EXPECT_TRUE(t.root->LoadFromFile(path.c_str()));
  EXPECT_EQ(t.innerEditor->scheme, nullptr);
  EXPECT_EQ(t.deeperEditor->scheme, nullptr) << "two levels down";
  PumpPending();
  PumpPending();
  EXPECT_FALSE(IsWindow(inner));
  EXPECT_FALSE(IsWindow(deeper));
  EXPECT_TRUE(IsWindow(t.root->hwnd));
  delete t.deeper;
  delete t.inner;
}

// A document window that runs a loop holding its root busy until asked to stop.
class LoopWindow : public CustomMDIChild {
 public:
  bool QueryClose() override {
    ++questions;
    return false;  // keeps the program open for the next tests
  }
  void RunLoop() {
    SchemeBusyMark mark(scheme);
    LoopGuard guard(hwnd, [this] { stop = true; }, false);
    running = true;
    MSG message;
    while (!stop && GetMessageW(&message, nullptr, 0, 0)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
      if (questions > 0) questionsDuringLoop = true;
    }
    running = false;
  }
  bool running = false, stop = false, questionsDuringLoop = false;
  int questions = 0;
};

// The program's close asks for a changed scheme behind the window the user works in, which comes
// in front for its question: "Отмена" keeps the program as it was, with the user's window in front
// again (it stayed behind the asked one).
TEST_F(MainFormTest, AProgramCloseCancelledLeavesTheUsersWindowInFront) {
  EditorForm* changed = NewEditor();
  ASSERT_NE(changed, nullptr);
  EditorForm::MarkModified(changed, true);
  EditorForm* working = NewEditor();
  ASSERT_NE(working, nullptr);
  struct Cancelling : InstalledAppDialogs {
    CustomMDIChild* front = nullptr;
    int ShowMessage(HWND, const char16_t*, const char16_t*, UINT) override {
      front = TheMainForm()->ActiveChild();
      return IDCANCEL;
    }
  } dialogs;
  SendMessageW(main->hwnd, WM_CLOSE, 0, 0);
  PumpPending();
  EXPECT_EQ(dialogs.front, changed) << "the asked window in front for its question";
  ASSERT_TRUE(IsWindow(main->hwnd)) << "cancelled";
  EXPECT_EQ(main->ActiveChild(), working);
  EXPECT_TRUE(IsWindow(changed->hwnd));
  EditorForm::MarkModified(changed, false);
}

TEST_F(MainFormTest, CloseWaitsForARunningLoop) {
  EditorForm* editor = NewEditor();
  ASSERT_NE(editor, nullptr);
  auto* loop = new LoopWindow;
  loop->scheme = editor->scheme;
  loop->Create(u"Расчёт", 300, 200);
  HWND loopWindow = loop->hwnd;
  PumpPending();
  SetTimer(main->hwnd, 0x77, 30, [](HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    PostMessageW(window, WM_CLOSE, 0, 0);
  });
  loop->RunLoop();
  EXPECT_TRUE(loop->stop) << "the close asked the loop to stop";
  EXPECT_FALSE(loop->questionsDuringLoop) << "no question under the loop";
  EXPECT_TRUE(IsWindow(loopWindow));
  EXPECT_TRUE(IsWindow(editor->hwnd));
  DWORD until = GetTickCount() + 1000;
  while (loop->questions == 0 && GetTickCount() < until) {
    PumpPending();
    Sleep(10);
  }
  EXPECT_EQ(loop->questions, 1) << "the close ran once the loop had ended";
  EXPECT_TRUE(IsWindow(main->hwnd)) << "and was refused by the window";
  // The user who cancelled the close is told the run was stopped for it.
  EXPECT_EQ(g_appDialogs.messages,
            std::vector<std::u16string>{u"Закрытие программы отменено. Расчет, который шел, был остановлен при закрытии."});
}

}  // namespace
