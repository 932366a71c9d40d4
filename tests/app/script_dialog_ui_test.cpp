// The script block's dialog on the real main window: its layout, the port commands with their
// rules and the change callback, the lock while the scheme's run window is open, the script text
// byte for byte, and the console button.
#include <windows.h>
#include <commctrl.h>

#include "script/script_dialog_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "analysis/ht_form.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "model/macro.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/variables.h"
#include "platform/wide.h"
#include "script/code_editor.h"
#include "script/completion_ui.h"
#include "script/console_ui.h"
#include "script/script_text.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "support/window_capture_ui.h"
#include "ui/clipboard_text.h"
#include "ui/image_list.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"
#include "ui/splitter.h"

namespace {

void CountCall(void* count) { ++*static_cast<int*>(count); }

std::u16string ItemText(CQelListView* list, int item) {
  wchar_t buffer[128] = {};
  LVITEMW read = {};
  read.iSubItem = 0;
  read.pszText = buffer;
  read.cchTextMax = 128;
  list->Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&read));
  return AsU16(buffer);
}

int ItemImage(CQelListView* list, int item) {
  LVITEMW read = {};
  read.mask = LVIF_IMAGE;
  read.iItem = item;
  list->Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
  return read.iImage;
}

int ItemCount(CQelListView* list) { return static_cast<int>(list->Send(LVM_GETITEMCOUNT)); }

// The end of a label edit as the list reports it: the item shows the typed text, then the owner hears.
LRESULT FinishLabelEdit(IScriptDialog* d, CQelListView* list, int item, const char16_t* text) {
  list->SelectItem(item);
  LVITEMW typed = {};
  typed.iSubItem = 0;
  typed.pszText = const_cast<wchar_t*>(AsWide(text));
  list->Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&typed));
  LVITEMW report = {};
  report.mask = LVIF_TEXT;
  report.iItem = item;
  report.pszText = const_cast<wchar_t*>(AsWide(text));
  return SendMessageW(d->hwnd, QM_LISTLABELEDITED, reinterpret_cast<WPARAM>(list->hwnd), reinterpret_cast<LPARAM>(&report));
}

void Command(IScriptDialog* d, int command) { SendMessageW(d->hwnd, WM_COMMAND, command, 0); }

bool Enabled(CQelControl* control) { return IsWindowEnabled(control->hwnd) != FALSE; }

SIZE ScriptPaneSize(CQelControl* control) {
  const RECT r = RectInParent(control->hwnd);
  return {r.right - r.left, r.bottom - r.top};
}

// The room of a toolbar's buttons: its client width (the padding is no button's).
int ScriptToolbarRoom(CQelControl* bar) {
  RECT r;
  ::GetClientRect(bar->hwnd, &r);
  return r.right;
}

// The right edge of a toolbar's last button, in the toolbar.
int ScriptToolbarEnd(CQelControl* bar) {
  int right = 0;
  for (HWND child = GetWindow(bar->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    right = std::max(right, static_cast<int>(RectInParent(child).right));
  return right;
}

class ScriptDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    g_appDialogs.messages.clear();
    g_appDialogs.messageAnswer = IDYES;
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(editor, nullptr);
    editor->scheme->variables->Append(u"gain", 2.0);
    block = new blk::IScript(editor->scheme);
    block->displayName = u"Скрипт";
    block->SetInputCount(3);
    block->SetOutputCount(2);
    const char16_t* inputs[] = {u"a", u"b", u"c"};
    const char16_t* outputs[] = {u"y", u"z"};
    for (size_t i = 0; i < 3; ++i) block->inputs[i]->SetName(inputs[i]);
    for (size_t i = 0; i < 2; ++i) block->outputs[i]->SetName(outputs[i]);
  }
  void TearDown() override {
    g_appDialogs.messageAnswer = IDOK;
    CloseAllChildren();
  }

  // Opens the block's dialog modally, runs `body` inside it, then closes it by its close box.
  void WithDialog(const std::function<void(IScriptDialog*)>& body) {
    bool ran = false;
    DriveModal({[&] {
      auto* d = OpenForm<IScriptDialog>();
      if (!d) return false;
      body(d);
      ran = true;
      PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
      return true;
    }});
    result = block->PropertyDialog(CountCall, &changes);
    EXPECT_TRUE(ran);
    PumpPending();
  }

  MainForm* main = nullptr;
  EditorForm* editor = nullptr;
  blk::IScript* block = nullptr;
  int changes = 0;
  int result = -1;
};

}  // namespace

TEST_F(ScriptDialogTest, OpensWithTheBlocksPortsAndTextAndTheRunButtonsDisabled) {
  const std::string text = WideToScriptText(u"print('« » №');\r\nsync();");
  block->SetText(text.c_str());
  WithDialog([&](IScriptDialog* d) {
    wchar_t title[64] = {};
    GetWindowTextW(d->hwnd, title, 64);
    EXPECT_EQ(std::u16string(AsU16(title)), u"Скрипт");
    ASSERT_EQ(ItemCount(d->inputList), 3);
    ASSERT_EQ(ItemCount(d->outputList), 2);
    EXPECT_EQ(ItemText(d->inputList, 2), u"c");
    EXPECT_EQ(ItemText(d->outputList, 1), u"z");
    EXPECT_EQ(ItemImage(d->inputList, 0), kCodeInput);
    EXPECT_EQ(ItemImage(d->outputList, 0), kCodeOutput);
    EXPECT_EQ(ImageList_GetImageCount(d->imageList->handle), 6) << "every picture of the image list loads";
    EXPECT_EQ(d->editor->GetText(), u"print('« » №');\r\nsync();");
    for (CQelSpdBtn* b : {d->runButton, d->stepOverButton, d->stepIntoButton}) EXPECT_TRUE(Enabled(b));
    EXPECT_FALSE(Enabled(d->stopButton));
    EXPECT_TRUE(Enabled(d->inputButtons[0])) << "add";
    EXPECT_FALSE(Enabled(d->inputButtons[1])) << "edit: nothing selected";
    EXPECT_FALSE(Enabled(d->undoButton));
    EXPECT_EQ(block->engine.debugCallback, static_cast<CScriptEngine::DebugCallback*>(d));
    RECT r;
    GetWindowRect(d->hwnd, &r);
    EXPECT_EQ(r.right - r.left, 1000);
    EXPECT_EQ(r.bottom - r.top, 600);
    d->inputList->SelectItem(1);
    SaveScreenshot(d->hwnd, u"script_dialog.png");
  });
  EXPECT_EQ(block->engine.debugCallback, nullptr);
  EXPECT_EQ(changes, 0) << "looking changes nothing";
  EXPECT_EQ(std::string(block->scriptText), text);
}

// "Вставить" follows the clipboard while the dialog is open: another program's copy enables it,
// an emptied clipboard disables it, with nothing done in the dialog meanwhile.
TEST_F(ScriptDialogTest, PasteFollowsTheClipboardWhileTheDialogIsOpen) {
  WithDialog([&](IScriptDialog* d) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    PumpPending();
    EXPECT_FALSE(Enabled(d->pasteButton));
    ASSERT_TRUE(WriteClipboardText(nullptr, u"sync();", 7));
    PumpPending();
    EXPECT_TRUE(Enabled(d->pasteButton));
  });
}

TEST_F(ScriptDialogTest, RenamesFollowTheRulesAndTheCallbackFiresBeforeEach) {
  struct Case {
    bool isInput;
    int item;
    const char16_t* text;
    bool taken;
    const char16_t* message;  // null: none
  };
  const std::u16string long66(66, u'q');
  const Case cases[] = {
      {true, 0, u"sin", false,
       u"Название не должно совпадать с названием операторов или иными встроенными идентификаторами языка!"},
      {true, 0, u"Write", false,
       u"Название не должно совпадать с названием операторов или иными встроенными идентификаторами языка!"},
      {true, 0, u"gain", false, u"Название \"gain\" (латиница) похоже на переменную схемы \"gain\" (латиница)!"},
      {true, 1, u"2x", false, u"Название не должно начинаться с цифры!"},
      {true, 1, u"ёж", false, u"Запрещенный символ \"ё\" в названии!"},
      {false, 0, u"a", false, u"Вход с таким названем уже существует!"},
      {false, 0, u"z", false, u"Выход с таким названем уже существует!"},
      {true, 2, long66.c_str(), false, u"Название не должно быть длиннее 65 символов!"},
      // Names the script could read as another: Cyrillic letters beside Latin ones of one look.
      {true, 1, u"\u0430", false, u"Название \"\u0430\" (кириллица) похоже на название входа \"a\" (латиница)!"},
      {true, 1, u"\u0420I", false,
       u"Название \"\u0420I\" (кириллица и латиница) похоже на встроенный идентификатор языка \"PI\" (латиница)!"},
      {false, 0, u"g\u0430in", false,
       u"Название \"g\u0430in\" (латиница и кириллица) похоже на переменную схемы \"gain\" (латиница)!"},
      {true, 0, u"a", true, nullptr},  // its own name: passes, and fires the callback
      {true, 1, u"скорость", true, nullptr},
      {false, 1, u"out_2", true, nullptr},
  };
  WithDialog([&](IScriptDialog* d) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const char16_t* text = c.text;
      CQelListView* list = c.isInput ? d->inputList : d->outputList;
      const std::u16string before = c.isInput ? block->inputs[c.item]->name : block->outputs[c.item]->name;
      g_appDialogs.messages.clear();
      EXPECT_EQ(FinishLabelEdit(d, list, c.item, text), c.taken ? 1 : 0) << "case " << i;
      const std::u16string after = c.isInput ? block->inputs[c.item]->name : block->outputs[c.item]->name;
      if (c.taken) {
        EXPECT_EQ(after, text) << "case " << i;
        EXPECT_TRUE(g_appDialogs.messages.empty()) << "case " << i;
      } else {
        EXPECT_EQ(after, before) << "case " << i;
        ASSERT_EQ(g_appDialogs.messages.size(), 1u) << "case " << i;
        EXPECT_EQ(g_appDialogs.messages[0], c.message) << "case " << i;
        EXPECT_EQ(changes, 0) << "a refusal changes nothing: case " << i;
      }
      EXPECT_EQ(ItemText(list, c.item), after) << "the item shows the port's name: case " << i;
    }
    // The editor's completion knows the ports by their new names.
    const CodeIdentifiers::Identifier* renamed = d->editor->FindIdentifier(u"скорость", kCodeInput);
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->kind, kCodeInput);
    EXPECT_EQ(d->editor->FindIdentifier(u"b", kCodeOutput), nullptr);
    ASSERT_NE(d->editor->FindIdentifier(u"out_2", kCodeOutput), nullptr);
    EXPECT_EQ(d->editor->FindIdentifier(u"out_2", kCodeOutput)->kind, kCodeOutput);
  });
  EXPECT_EQ(changes, 3) << "a notice before each name taken (the editor makes one undo step of the opening)";
}

TEST_F(ScriptDialogTest, AddMoveAndDeleteKeepTheLinksThroughSaveAndReload) {
  // Script blocks on both sides: the scheme must load again.
  auto* source = new blk::IScript(editor->scheme);
  source->SetOutputCount(3);
  auto* reader = new blk::IScript(editor->scheme);
  reader->SetInputCount(2);
  for (int i = 0; i < 3; ++i) BlockHarness::Connect(source, i, block, i);
  BlockHarness::Connect(block, 0, reader, 0);
  BlockHarness::Connect(block, 1, reader, 1);
  block->outputs[0]->SetName(u"in4");  // the proposal passes it by
  block->SetOutputCount(3);
  block->outputs[2]->SetName(u"w");
  BlockHarness::Connect(block, 2, reader, 1);  // the reader's second input now reads w
  struct Count {
    const char* step;
    int changes;
  };
  std::vector<Count> counts;
  WithDialog([&](IScriptDialog* d) {
    Command(d, CMD_ADD_INPUT);
    ASSERT_EQ(block->InputCount(), 4);
    EXPECT_EQ(std::u16string(block->inputs[3]->name), u"in5");
    EXPECT_EQ(ItemText(d->inputList, 3), u"in5");
    SendMessageW(reinterpret_cast<HWND>(d->inputList->Send(LVM_GETEDITCONTROL)), WM_KEYDOWN, VK_ESCAPE, 0);
    PumpPending();
    counts.push_back({"add", changes});

    d->inputList->SelectItem(0);
    Command(d, CMD_INPUT_UP);  // the first cannot move up: the callback fires all the same
    EXPECT_EQ(std::u16string(block->inputs[0]->name), u"a");
    counts.push_back({"impossible move", changes});
    d->inputList->SelectItem(1);
    Command(d, CMD_INPUT_UP);
    EXPECT_EQ(std::u16string(block->inputs[0]->name), u"b");
    EXPECT_EQ(block->inputs[0]->index, 0);
    EXPECT_EQ(ItemText(d->inputList, 0), u"b");
    EXPECT_EQ(d->inputList->Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0) << "the moved input stays selected";

    d->outputList->SelectItem(1);
    g_appDialogs.messageAnswer = IDNO;
    Command(d, CMD_DELETE_OUTPUT);
    EXPECT_EQ(block->OutputCount(), 3) << "No keeps the output";
    g_appDialogs.messageAnswer = IDYES;
    Command(d, CMD_DELETE_OUTPUT);
    ASSERT_EQ(block->OutputCount(), 2);
    EXPECT_EQ(g_appDialogs.messages.back(), u"Удалить выход \"z\"?");
    EXPECT_EQ(std::u16string(block->outputs[1]->name), u"w");
    EXPECT_EQ(block->outputs[1]->index, 1);
    EXPECT_EQ(ItemCount(d->outputList), 2);
  });
  // A notice before each change: the editor finds what did not change the scheme and records it not.
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(counts[0].changes, 2) << "the port added, its proposed name kept";
  EXPECT_EQ(counts[1].changes, 3);
  // The links went with their ports.
  EXPECT_EQ(block->inputs[0]->connected, source->outputs[1]) << "b kept its source through the move";
  EXPECT_EQ(block->inputs[1]->connected, source->outputs[0]);
  EXPECT_EQ(reader->inputs[1]->connected, block->outputs[1]) << "w moved down to index 1, its reader with it";

  CMemoryStream stream;
  ASSERT_TRUE(editor->scheme->Save(&stream, false));
  Scheme copy;
  stream.Seek(0, 0);
  ASSERT_TRUE(copy.Load(&stream));
  blk::Block* loaded = nullptr;
  blk::Block* loadedReader = nullptr;
  for (blk::Block* b = copy.firstBlock; b; b = b->next) {
    if (b->InputCount() == 4) loaded = b;
    if (b->InputCount() == 2) loadedReader = b;
  }
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loadedReader, nullptr);
  EXPECT_EQ(loaded->InputCount(), 4);
  EXPECT_EQ(loadedReader->inputs[1]->connected, loaded->outputs[1]) << "the reader of w after reloading";
  EXPECT_EQ(loadedReader->inputs[0]->connected, loaded->outputs[0]);
}

TEST_F(ScriptDialogTest, AnOpenRunWindowLocksThePortsUntilItCloses) {
  auto* run = new HtForm(editor->scheme);
  ASSERT_NE(run->hwnd, nullptr);
  WithDialog([&](IScriptDialog* d) {
    EXPECT_EQ(d->runWindow, run);
    for (CQelSpdBtn* b : d->inputButtons) EXPECT_FALSE(Enabled(b));
    for (CQelSpdBtn* b : d->outputButtons) EXPECT_FALSE(Enabled(b));
    EXPECT_TRUE(Enabled(d->stopButton));
    d->inputList->SelectItem(0);
    for (int command : {CMD_ADD_INPUT, CMD_DELETE_INPUT, CMD_INPUT_DOWN, CMD_ADD_OUTPUT}) Command(d, command);
    EXPECT_EQ(block->InputCount(), 3);
    EXPECT_EQ(std::u16string(block->inputs[0]->name), u"a");
    EXPECT_EQ(block->OutputCount(), 2);
    EXPECT_EQ(FinishLabelEdit(d, d->inputList, 0, u"q"), 0);
    EXPECT_EQ(std::u16string(block->inputs[0]->name), u"a");
    NMHDR begin = {d->inputList->hwnd, 0, static_cast<UINT>(LVN_BEGINLABELEDITW)};
    EXPECT_EQ(SendMessageW(d->hwnd, QM_NOTIFY, 0, reinterpret_cast<LPARAM>(&begin)), 1) << "no label edit begins";
    EXPECT_EQ(changes, 0);

    // The run window goes (closed without asking, cut from its scheme first, as other windows
    // close it): the next activation gives the ports back.
    run->created = false;
    run->scheme = nullptr;
    SendMessageW(run->hwnd, WM_CLOSE, 2, 0);
    PumpPending();
    SendMessageW(d->hwnd, QM_ENDLAYOUT, 0, 0);
    EXPECT_EQ(d->runWindow, nullptr);
    EXPECT_TRUE(Enabled(d->inputButtons[0]));
    EXPECT_TRUE(Enabled(d->inputButtons[1])) << "an input is selected";
    EXPECT_FALSE(Enabled(d->stopButton));
    Command(d, CMD_ADD_OUTPUT);
    EXPECT_EQ(block->OutputCount(), 3);
  });
}

TEST_F(ScriptDialogTest, EveryByteOfTheScriptComesBackFromTheEditor) {
  std::string bytes;
  for (int b = 1; b < 256; ++b)
    if (b != '\r' && b != '\n') bytes.push_back(static_cast<char>(b));
  bytes += "\r\n";  // a line break is CR LF in the editor
  block->SetText(bytes.c_str());
  WithDialog([&](IScriptDialog* d) {
    EXPECT_EQ(d->editor->GetText(), ScriptTextToWide(bytes.c_str()));
    d->editor->SetCaret(0, 1);
    SendMessageW(d->editor->hwnd, WM_CHAR, 'x', 0);
    EXPECT_TRUE(d->editor->modified);
  });
  EXPECT_EQ(changes, 1) << "the first text change";
  EXPECT_EQ(std::string(block->scriptText), bytes + "x");
}

// A character typed into the script that its code page has no byte for was dropped when the dialog
// closed: the close is refused naming it and its line, the dialog stays with the character
// selected, and once it is deleted the close keeps the rest of the text.
TEST_F(ScriptDialogTest, ACharacterTheScriptCannotHoldKeepsTheDialogOpen) {
  block->SetText("y = 1;");
  std::vector<std::u16string> atClose;
  std::u16string selected;
  bool stayed = false;
  DriveModal({
      [&] {
        auto* d = OpenForm<IScriptDialog>();
        if (!d) return false;
        RECT text;
        GetClientRect(d->editor->hwnd, &text);
        UserClick(d->editor->hwnd, {text.right / 2, text.bottom / 2});
        UserPress(VK_END, {VK_CONTROL});
        UserPress(VK_RETURN);
        UserType(L"z = 2; // \u4E2D\u00A7");
        g_appDialogs.messages.clear();
        PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
      [&] {
        auto* d = OpenForm<IScriptDialog>();
        if (!d || g_appDialogs.messages.empty()) return false;
        stayed = true;
        atClose = g_appDialogs.messages;
        selected = d->editor->GetSelectedText();
        UserPress(VK_DELETE);
        g_appDialogs.messages.clear();
        PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
  });
  result = block->PropertyDialog(CountCall, &changes);
  PumpPending();
  EXPECT_TRUE(stayed);
  ASSERT_EQ(atClose.size(), 1u);
  EXPECT_EQ(Utf8(atClose[0]),
            Utf8(u"Текст скрипта не сохранён: символа \"\u4E2D\" (U+4E2D) нет в кодировке Windows-1251 (строка 2)"));
  EXPECT_EQ(selected, u"\u4E2D");
  EXPECT_TRUE(g_appDialogs.messages.empty()) << "the second close says nothing";
  ASSERT_NE(block->scriptText, nullptr);
  EXPECT_EQ(std::string(block->scriptText), "y = 1;\r\nz = 2; // \xA7") << "'§' is the code page's 0xA7";
}

TEST_F(ScriptDialogTest, InsertingAPortNameAndTheBreakpointCommand) {
  block->SetText("y = ;");
  WithDialog([&](IScriptDialog* d) {
    d->editor->SetCaret(4, 0);
    d->inputList->SelectItem(2);
    NMHDR click = {d->inputList->hwnd, 0, static_cast<UINT>(NM_DBLCLK)};
    SendMessageW(d->hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(d->editor->GetText(), u"y = c;");
    EXPECT_TRUE(Enabled(d->undoButton)) << "the insertion can be undone";
    Command(d, CMD_UNDO);
    EXPECT_EQ(d->editor->GetText(), u"y = ;");
    Command(d, CMD_SCRIPT_BREAKPOINT);
    EXPECT_TRUE(d->editor->HasBreakpoint(0));
    Command(d, CMD_SCRIPT_BREAKPOINT);
    EXPECT_FALSE(d->editor->HasBreakpoint(0));
  });
}

TEST_F(ScriptDialogTest, TheBlockDrawsAsAWhiteBoxWithItsPictureInTheMiddle) {
  block->x = 60;
  block->y = 60;
  RedrawWindow(editor->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC dc = GetDC(editor->hwnd);
  const int left = block->x - editor->scrollOffset.x, top = block->y - editor->scrollOffset.y;
  const int cx = left + block->width / 2, cy = top + block->height / 2;
  EXPECT_EQ(GetPixel(dc, left + 3, top + 3), RGB(255, 255, 255)) << "the box is white";
  int coloured = 0;  // the picture: 32 x 32 around the middle
  for (int y = cy - 16; y < cy + 16; ++y)
    for (int x = cx - 16; x < cx + 16; ++x) coloured += GetPixel(dc, x, y) != RGB(255, 255, 255);
  EXPECT_GT(coloured, 200);
  ReleaseDC(editor->hwnd, dc);
  SaveScreenshot(editor->hwnd, u"script_block.png");
}

// Completion in the dialog knows the block's ports by their current names, and neither popup takes
// the activation from the dialog.
TEST_F(ScriptDialogTest, CompletionOffersThePortsAndLeavesTheDialogActive) {
  block->SetText("");
  WithDialog([&](IScriptDialog* d) {
    CodeEditor* e = d->editor;
    SetFocus(e->hwnd);
    EXPECT_EQ(FinishLabelEdit(d, d->inputList, 1, u"bx"), 1);
    for (char16_t c : std::u16string(u"y = b")) e->Send(WM_CHAR, c, 1);
    for (int i = 0; i < kCodeCompletionDelay / kCodeTimerPeriod; ++i) e->Send(WM_TIMER, CODE_EDITOR_TIMER_ID, 0);
    ASSERT_NE(e->completionWindow, nullptr) << "by the timer";
    CQelListView* list = e->completionWindow->list;
    std::vector<std::u16string> items;
    for (int i = 0; i < ItemCount(list); ++i) items.push_back(ItemText(list, i));
    EXPECT_NE(std::find(items.begin(), items.end(), u"bx"), items.end()) << "the renamed input";
    EXPECT_EQ(std::find(items.begin(), items.end(), u"b"), items.end()) << "its old name is gone";
    EXPECT_TRUE(GetWindowLongW(e->completionWindow->hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    EXPECT_EQ(GetActiveWindow(), d->hwnd);
    EXPECT_EQ(GetFocus(), e->hwnd);
    PumpPending();
    ASSERT_NE(e->completionWindow, nullptr);
    SaveScreenshot(d->hwnd, u"script_dialog_completion.png");
    e->Send(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(e->completionWindow, nullptr);
    for (char16_t c : std::u16string(u"x + sin(")) e->Send(WM_CHAR, c, 1);
    for (int i = 0; i < kCodeCompletionDelay / kCodeTimerPeriod; ++i) e->Send(WM_TIMER, CODE_EDITOR_TIMER_ID, 0);
    ASSERT_NE(e->argumentWindow, nullptr) << "the hint after a known function's '('";
    EXPECT_EQ(GetActiveWindow(), d->hwnd);
    SaveScreenshot(d->hwnd, u"script_dialog_hint.png");
    e->Send(WM_CHAR, u')', 1);
    EXPECT_EQ(e->argumentWindow, nullptr) << "the call's ')' closes it";
  });
}

// The port lists' menu shortcuts act while a list has the focus.
TEST_F(ScriptDialogTest, ListShortcutsActWhileTheListHasTheFocus) {
  block->SetText("");
  WithDialog([&](IScriptDialog* d) {
    d->inputList->SelectItem(0);
    SetFocus(d->inputList->hwnd);
    SendMessageW(d->inputList->hwnd, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(g_appDialogs.messages.back(), u"Удалить вход \"a\"?");
    EXPECT_EQ(block->InputCount(), 2);
    d->outputList->SelectItem(1);
    SetFocus(d->outputList->hwnd);
    SendMessageW(d->outputList->hwnd, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(d->editor->GetText(), u"z");
    d->inputList->SelectItem(0);
    SetFocus(d->inputList->hwnd);
    SendMessageW(d->inputList->hwnd, WM_KEYDOWN, VK_F2, 0);
    HWND edit = reinterpret_cast<HWND>(d->inputList->Send(LVM_GETEDITCONTROL));
    ASSERT_NE(edit, nullptr) << "F2 begins the label edit";
    SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    PumpPending();
  });
}

// A script block inside a macro block: the run window of the root scheme locks its ports.
TEST_F(ScriptDialogTest, TheRootsRunWindowLocksABlockInsideAMacro) {
  auto* macro = static_cast<blk::Macro*>(CreateBlock(editor->scheme, "Macro"));
  ASSERT_NE(macro, nullptr);
  block = new blk::IScript(macro->inner);
  block->SetInputCount(1);
  block->inputs[0]->SetName(u"u");
  auto* run = new HtForm(editor->scheme);
  ASSERT_NE(run->hwnd, nullptr);
  WithDialog([&](IScriptDialog* d) {
    EXPECT_EQ(d->runWindow, run);
    EXPECT_FALSE(Enabled(d->inputButtons[0]));
    Command(d, CMD_ADD_INPUT);
    EXPECT_EQ(block->InputCount(), 1);
  });
}

// The dialog keeps a least size at which its layout holds. Dragged by its corner with the real
// mouse, or sized by the program, towards 300 x 160, it stops there: every button of the editor's
// toolbar shows, the editor keeps some lines and the output list some rows. A port side widened by
// its splitter keeps its width (the splitter stops short of the editor's toolbar), and the least
// size grows with it: dragged as far as it goes, the dialog keeps its width.
TEST_F(ScriptDialogTest, ALeastSizeKeepsTheEditorAndTheOutputs) {
  struct Case {
    const char* name;
    bool widenSide;
    bool byMouse;
  } const cases[] = {
      {"dragged by the corner", false, true},
      {"sized by the program", false, false},
      {"port side widened by its splitter, then dragged", true, true},
  };
  for (const Case& c : cases) {
    WithDialog([&](IScriptDialog* d) {
      RECT opened;
      GetWindowRect(d->hwnd, &opened);
      if (c.widenSide) {  // the splitter dragged as far right as the mouse goes in the dialog
        RECT bar;
        GetClientRect(d->sideSplitter->hwnd, &bar);
        POINT edge = {opened.right, 0};
        ScreenToClient(d->sideSplitter->hwnd, &edge);
        UserDrag(d->sideSplitter->hwnd, {bar.right / 2, bar.bottom / 2}, {edge.x, bar.bottom / 2});
        EXPECT_GT(ScriptPaneSize(d->portSide).cx, 300) << c.name << ": the side was widened";
      }
      const int sideWidth = ScriptPaneSize(d->portSide).cx;
      EXPECT_LE(ScriptToolbarEnd(d->editorBar), ScriptToolbarRoom(d->editorBar)) << c.name;

      const POINT small = {opened.left + 300, opened.top + 160};
      if (c.byMouse) {
        ASSERT_TRUE(UserDragCorner(d->hwnd, small)) << c.name;
      } else {
        SetWindowPos(d->hwnd, nullptr, 0, 0, 300, 160, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        PumpPending();
      }
      RECT r;
      GetWindowRect(d->hwnd, &r);
      MINMAXINFO limits = {};  // as the system fills it before asking
      limits.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
      SendMessageW(d->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
      EXPECT_LT(r.bottom - r.top, opened.bottom - opened.top) << c.name << ": the dialog did shrink";
      EXPECT_EQ(r.right - r.left, limits.ptMinTrackSize.x) << c.name << ": stopped at its least width";
      EXPECT_EQ(r.bottom - r.top, limits.ptMinTrackSize.y) << c.name << ": stopped at its least height";
      EXPECT_EQ(ScriptPaneSize(d->portSide).cx, sideWidth) << c.name << ": the port side keeps its width";
      EXPECT_LE(ScriptToolbarEnd(d->editorBar), ScriptToolbarRoom(d->editorBar)) << c.name << ": every tool shows";
      EXPECT_GE(ScriptPaneSize(d->editor).cx, ScriptToolbarEnd(d->editorBar)) << c.name;
      EXPECT_GE(ScriptPaneSize(d->editor).cy, 5 * d->editor->lineHeight) << c.name << ": some lines";
      EXPECT_TRUE(IsWindowVisible(d->outputList->hwnd)) << c.name;
      EXPECT_GE(d->outputList->GetClientHeight(), 48) << c.name << ": some rows of outputs";
      EXPECT_LE(RectInParent(d->outputList->hwnd).bottom, d->portSide->GetClientHeight() + 4) << c.name;
      std::printf("[ script dialog ] %s: %ld x %ld\n", c.name, r.right - r.left, r.bottom - r.top);
      if (c.byMouse && !c.widenSide) {
        SaveScreenshot(d->hwnd, u"script_dialog_least_size.png");
      }
    });
  }
}

// The completion list opens below the argument hint, not over it: the call with its current
// argument and the descriptions stay in sight while the user picks a name.
TEST_F(ScriptDialogTest, TheCompletionListOpensBelowTheArgumentHint) {
  block->SetText("");
  WithDialog([&](IScriptDialog* d) {
    CodeEditor* e = d->editor;
    RECT text;
    GetClientRect(e->hwnd, &text);
    UserClick(e->hwnd, {text.right / 2, text.bottom / 2});
    UserType(L"y = atan2(");
    user_mouse::RunLoopFor(kCodeCompletionDelay + 200);
    ASSERT_NE(e->argumentWindow, nullptr) << "the hint half a second after the '('";
    UserType(L"x, P");
    user_mouse::RunLoopFor(kCodeCompletionDelay + 200);
    ASSERT_NE(e->completionWindow, nullptr) << "the list for P";
    ASSERT_NE(e->argumentWindow, nullptr) << "the hint stays";
    EXPECT_EQ(e->argumentWindow->argumentIndex, 1);
    RECT hint, list, common;
    GetWindowRect(e->argumentWindow->hwnd, &hint);
    GetWindowRect(e->completionWindow->hwnd, &list);
    EXPECT_FALSE(IntersectRect(&common, &hint, &list))
        << "hint " << hint.left << "," << hint.top << "-" << hint.right << "," << hint.bottom << " list " << list.left
        << "," << list.top << "-" << list.right << "," << list.bottom;
    EXPECT_EQ(list.top, hint.bottom) << "right below the hint";
    EXPECT_LT(list.left, hint.right) << "under it, not beside it";
    SaveScreenshot(d->hwnd, u"script_dialog_list_below_hint.png");
    UserPress(VK_ESCAPE);
  });
}

// A literal left open shows the lines after it with their band from the gutter's edge on, as the
// dialog opens. The band goes when the literal is closed, or when its line is deleted, with the
// real keys: the screen, read as it stands, keeps nothing of it, not even a strip at the left edge
// of the text area.
TEST_F(ScriptDialogTest, AnOpenLiteralsBandGoesWhole) {
  constexpr COLORREF kOpenLiteralBand = 0xCCCCEE;
  // Pixels of the band in the columns between the gutter and the text, and right of them.
  struct BandPixels {
    int edge = 0, text = 0;
  };
  const auto bandPixels = [](CodeEditor* e, const char16_t* shotName) {
    BandPixels found;
    CImage shot;
    if (!CaptureShownWindowPng(e->hwnd, shotName, &shot)) return BandPixels{-1, -1};
    RECT window;
    GetWindowRect(e->hwnd, &window);
    POINT origin = {0, 0};
    ClientToScreen(e->hwnd, &origin);
    for (int y = 0; y < e->lineCount * e->lineHeight; ++y)
      for (int x = kCodeGutterWidth; x < e->clientWidth; ++x)
        if (shot.GetPixel(x + origin.x - window.left, y + origin.y - window.top) == kOpenLiteralBand)
          ++(x < kCodeTextLeft ? found.edge : found.text);
    return found;
  };
  struct Case {
    const char* name;
    const char16_t* shot;
    std::function<void(CodeEditor*)> keys;  // with the caret at the end of the literal's line
  } cases[] = {
      {"the closing quote typed", u"code_editor_literal_closed.png", [](CodeEditor*) { UserType(L"'"); }},
      {"its line deleted", u"code_editor_literal_line_deleted.png",
       [](CodeEditor*) {
         UserPress(VK_HOME);
         UserPress(VK_DOWN, {VK_SHIFT});
         UserPress(VK_DELETE);
       }},
  };
  for (const Case& c : cases) {
    block->SetText("y = 'open;\r\nsync();\r\nwhile (true) sync();");
    WithDialog([&](IScriptDialog* d) {
      CodeEditor* e = d->editor;
      RedrawWindow(e->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      ASSERT_EQ(e->unterminatedMark, 1) << c.name;
      EXPECT_GT(bandPixels(e, u"code_editor_open_literal.png").edge, 0) << c.name << ": the band reaches the gutter";
      UserClick(e->hwnd, {kCodeTextLeft + (e->LineLength(0) + 2) * e->charWidth, e->lineHeight / 2});
      c.keys(e);
      user_mouse::RunLoopFor(300);
      EXPECT_EQ(e->unterminatedMark, -1) << c.name;
      const BandPixels left = bandPixels(e, c.shot);
      EXPECT_EQ(left.edge, 0) << c.name << ": a strip at the left edge";
      EXPECT_EQ(left.text, 0) << c.name << ": the band";
    });
  }
}
