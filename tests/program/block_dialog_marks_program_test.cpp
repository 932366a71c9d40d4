// The block dialogs in the real program, each opened by the user's double click on its block: a
// dialog confirmed as it showed (Enter, or a click on "OK") leaves the scheme's window without its
// changed mark and Undo disabled; a change typed or clicked and confirmed marks the scheme, and the
// user's Ctrl+Z in the editor takes it back, so the saved file holds the scheme as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/program_notifier.h"
#include "avr/avr_block.h"
#include "blocks/comment.h"
#include "blocks/tables.h"
#include "comm/uart.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/text.h"
#include "program_runner.h"
#include "support/stream_builder.h"

namespace block_dialog_marks {

// How the user confirms a dialog as it showed.
enum class Confirm { kEnter, kClickOk };

struct DialogCase {
  const char* className;
  Confirm confirm;
  std::function<void(blk::Block*)> prepare;  // null: the block as placed
};

// The cases' blocks on a grid, one a case, numbered as a read scheme numbers them and sized as the
// program sizes them (its texts measured as it measures them); their middles and dialog titles.
std::string GridScheme(const std::vector<DialogCase>& cases, std::vector<POINT>& middles,
                       std::vector<std::wstring>& titles) {
  BuildBlockPalette();
  ProgramNotifier measuring;
  Notifier* previous = SetNotifier(&measuring);
  Scheme scheme;
  for (size_t i = 0; i < cases.size(); ++i) {
    blk::Block* block = CreateBlock(&scheme, cases[i].className);
    if (!block) {
      ADD_FAILURE() << "no block " << cases[i].className;
      return "";
    }
    if (cases[i].prepare) cases[i].prepare(block);
    block->x = 40 + static_cast<int32_t>(i % 4) * 200;
    block->y = 40 + static_cast<int32_t>(i / 4) * 150;
    block->id = static_cast<int32_t>(i) + 1;
    block->LayoutPorts();
    middles.push_back({block->x + block->width / 2, block->y + block->height / 2});
    const bool point = std::string(cases[i].className) == "Point";
    titles.push_back(point ? L"Точка" : reinterpret_cast<const wchar_t*>(block->displayName));
  }
  SetNotifier(previous);
  return SchemeFileBytes(scheme);
}

// The dialog of the block at `middle`, opened by the user's double click; null when it did not come.
HWND OpenDialog(Program& program, HWND editor, POINT middle, const std::wstring& title) {
  UserDoubleClick(editor, middle);
  return program.FindForm(title.c_str());
}

bool ClickButton(Program& program, HWND dialog, const wchar_t* caption) {
  HWND button = ChildWithText(dialog, L"Button", caption);
  if (!button) return false;
  UserClicksMiddle(button);
  program.TakeInput();
  return true;
}

bool Closed(HWND dialog) {
  return WaitUntil([dialog] { return !IsWindow(dialog); });
}

const auto kNamedY = [](blk::Block* b) {
  static_cast<blk::Point*>(b)->SetName(u"y");
  static_cast<blk::Point*>(b)->FitWidthToName();
};
const auto kWithText = [](blk::Block* b) {
  static_cast<blk::Comment*>(b)->SetText(u"Заметка");
  static_cast<blk::Comment*>(b)->FitHeightToText();
};
const auto kTable = [](blk::Block* b) { static_cast<blk::TabletNonlinear*>(b)->InsertDefaultPoints(); };
const auto kGenerator = [](blk::Block* b) { static_cast<blk::TabletGenerator*>(b)->InsertDefaultPoints(); };
const auto kTransmitter = [](blk::Block* b) { static_cast<blk::UARTTransmitter*>(b)->AddDefaultPortsAndPacket(); };
const auto kReceiver = [](blk::Block* b) { static_cast<blk::UARTReceiver*>(b)->AddDefaultPortsAndPacket(); };

// Every dialog confirmed as it showed, by the user's Enter or click on "OK", one after another:
// after each the scheme is not marked changed and Undo stays disabled. (The comment, the coder,
// the decoder, the view point, both UART blocks, both table dialogs and the number of inputs
// marked the scheme and added a step to undo.)
TEST_F(ProgramTest, BlockDialogsConfirmedAsTheyShowedMarkNothing) {
  const std::vector<DialogCase> cases = {
      {"Comment", Confirm::kClickOk, kWithText},      {"Coder", Confirm::kEnter, nullptr},
      {"Decoder", Confirm::kClickOk, nullptr},         {"Point", Confirm::kEnter, kNamedY},
      {"UARTTransmitter", Confirm::kClickOk, kTransmitter}, {"UARTReceiver", Confirm::kClickOk, kReceiver},
      {"TabletNonlinear", Confirm::kClickOk, kTable},  {"TabletGenerator", Confirm::kClickOk, kGenerator},
      {"Aperiodic", Confirm::kEnter, nullptr},         {"Summator", Confirm::kEnter, nullptr},
      {"Macro", Confirm::kClickOk, nullptr},           {"Counter", Confirm::kClickOk, nullptr},
      {"Decoder", Confirm::kEnter, nullptr},           {"Macro", Confirm::kEnter, nullptr},
      {"UARTReceiver", Confirm::kEnter, kReceiver},    {"TabletGenerator", Confirm::kEnter, kGenerator},
  };
  std::vector<POINT> middles;
  std::vector<std::wstring> titles;
  const std::wstring file = TempFolder() + L"dalv program dialog marks.dalv";
  WriteBytes(file, GridScheme(cases, middles, titles));
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  HWND editor = OpenedDocument(program);
  ASSERT_NE(editor, nullptr);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].className);
    const Marks before = MarksOf(program, main);
    HWND dialog = OpenDialog(program, editor, middles[i], titles[i]);
    ASSERT_NE(dialog, nullptr) << "the dialog";
    if (i == 0) {
      EXPECT_TRUE(SaveScreenshot(dialog, u"block_dialog_marks_comment.png"));
    }
    if (cases[i].confirm == Confirm::kEnter) {
      ASSERT_TRUE(WaitForFocus(dialog));
      UserKey(VK_RETURN);
    } else {
      ASSERT_TRUE(ClickButton(program, dialog, L"OK"));
    }
    ASSERT_TRUE(Closed(dialog)) << "confirmed";
    const Marks marks = MarksOf(program, main);
    EXPECT_FALSE(marks.modified) << "not marked changed";
    EXPECT_FALSE(marks.undo) << "nothing to undo";
    EXPECT_EQ(marks.history, before.history) << "the undo history as it was";
  }
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "nothing changed: no question at the close";
  DeleteFileW(file.c_str());
}

// A change in each of four dialogs, typed or clicked by the user and confirmed: the scheme is
// marked changed with a step to undo after the first; four Ctrl+Z in the editor take the four
// back, and the file saved by Ctrl+S holds the blocks as they were.
TEST_F(ProgramTest, BlockDialogChangesMarkTheSchemeAndCtrlZTakesThemBack) {
  const std::vector<DialogCase> cases = {{"Point", Confirm::kEnter, kNamedY},
                                         {"Coder", Confirm::kEnter, nullptr},
                                         {"Comment", Confirm::kClickOk, kWithText},
                                         {"TabletNonlinear", Confirm::kClickOk, kTable}};
  std::vector<POINT> middles;
  std::vector<std::wstring> titles;
  const std::wstring file = TempFolder() + L"dalv program dialog changes.dalv";
  const std::string original = GridScheme(cases, middles, titles);
  WriteBytes(file, original);
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  HWND editor = OpenedDocument(program);
  ASSERT_NE(editor, nullptr);
  const std::vector<std::function<void(HWND)>> changes = {
      [&](HWND dialog) {  // the point named "y2"
        ASSERT_TRUE(WaitForFocus(dialog));
        UserKey(VK_END);
        UserType(L"2");
        UserKey(VK_RETURN);
      },
      [&](HWND dialog) {  // one input more on the coder
        ASSERT_TRUE(WaitForFocus(dialog));
        HWND count = Children(dialog, L"Edit").at(0);
        const int shown = std::stoi(TextShownBy(count));
        UserKey(VK_END);
        UserKey(VK_BACK);
        UserType(std::to_wstring(shown + 1).c_str());
        UserKey(VK_RETURN);
      },
      [&](HWND dialog) {  // the comment's text grows
        ASSERT_TRUE(WaitForFocus(dialog));
        UserKey(VK_END);
        UserType(L"!");
        ASSERT_TRUE(ClickButton(program, dialog, L"OK"));
      },
      [&](HWND dialog) {  // the table made symmetric
        ASSERT_TRUE(ClickButton(program, dialog, L"Симметричная"));
        ASSERT_TRUE(ClickButton(program, dialog, L"OK"));
      },
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].className);
    HWND dialog = OpenDialog(program, editor, middles[i], titles[i]);
    ASSERT_NE(dialog, nullptr) << "the dialog";
    changes[i](dialog);
    ASSERT_TRUE(Closed(dialog)) << "confirmed";
    const Marks marks = MarksOf(program, main);
    EXPECT_TRUE(marks.modified) << "marked changed";
    EXPECT_TRUE(marks.undo) << "a step to undo";
    EXPECT_EQ(marks.history, "0\t" + std::to_string(i + 1) + "\t0\t1") << "one step a change";
  }
  ASSERT_TRUE(ClickCaption(editor));
  ASSERT_TRUE(WaitForFocus(editor));
  for (size_t i = 0; i < cases.size(); ++i) UserChord(VK_CONTROL, 'Z');
  UserChord(VK_CONTROL, 'S');
  program.TakeInput();
  EXPECT_FALSE(MarksOf(program, main).undo) << "the four steps undone, none left";
  Scheme was, saved;
  ASSERT_TRUE(LoadSchemeFileBytes(was, original));
  ASSERT_TRUE(LoadSchemeFileBytes(saved, ReadBytes(file)));
  std::vector<blk::Block*> blocks, blocksWere;
  for (blk::Block* b = saved.firstBlock; b; b = b->next) blocks.push_back(b);
  for (blk::Block* b = was.firstBlock; b; b = b->next) blocksWere.push_back(b);
  ASSERT_EQ(blocks.size(), cases.size());
  ASSERT_EQ(blocksWere.size(), cases.size());
  EXPECT_EQ(std::u16string(static_cast<blk::Point*>(blocks[0])->name), u"y");
  EXPECT_EQ(blocks[1]->InputCount(), blocksWere[1]->InputCount());
  EXPECT_EQ(std::u16string(static_cast<blk::Comment*>(blocks[2])->text), u"Заметка");
  EXPECT_EQ(static_cast<blk::TabletNonlinear*>(blocks[3])->symmetric,
            static_cast<blk::TabletNonlinear*>(blocksWere[3])->symmetric);
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "saved: no question at the close";
  DeleteFileW(file.c_str());
}

// The AVR block's input editor ("Правка входа") in the real program: the input's row clicked in
// the AVR dialog, Enter opens the box and Enter confirms it as it showed: the scheme stays without
// its changed mark and its undo history as it was, the dialog still open and once it is closed by
// its caption's button. A name typed longer in the box marks the scheme at once and is one step to
// undo. (The box confirmed as it showed marked the scheme and added a step to undo.)
TEST_F(ProgramTest, TheAvrInputEditorConfirmedAsItShowedMarksNothing) {
  BuildBlockPalette();
  Scheme scheme;
  auto* block = static_cast<blk::AVR*>(CreateBlock(&scheme, "AVR"));
  ASSERT_NE(block, nullptr);
  block->modelName = CopyString(u"ATmega328P");
  block->avr->packageName = CopyStringA("PDIP");
  ASSERT_TRUE(block->LoadPartDescription());
  block->SetInputCount(1);
  block->inputs[0]->SetName(u"Кнопка");
  block->inputs[0]->SetDescription(u"PB1,OC1A,PCINT1");
  {
    ProgramNotifier measuring;  // the ports' names measured as the program measures them
    Notifier* previous = SetNotifier(&measuring);
    block->FitToPorts();
    SetNotifier(previous);
  }
  block->x = 100;
  block->y = 100;
  block->id = 1;
  const POINT middle = {block->x + block->width / 2, block->y + block->height / 2};
  const std::wstring file = TempFolder() + L"dalv program avr input box.dalv";
  WriteBytes(file, SchemeFileBytes(scheme));
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  HWND editor = OpenedDocument(program);
  ASSERT_NE(editor, nullptr);
  const Marks before = MarksOf(program, main);
  ASSERT_FALSE(before.modified);
  HWND dialog = OpenDialog(program, editor, middle, L"Микропроцессор AVR");
  ASSERT_NE(dialog, nullptr);
  const std::vector<HWND> lists = Children(dialog, L"SysListView32");
  ASSERT_FALSE(lists.empty());
  HWND inputs = lists[0];
  for (const wchar_t* typed : {L"", L"2"}) {  // "": as it showed
    SCOPED_TRACE(*typed ? "a name typed longer" : "as it showed");
    UserClicksListRow(inputs, 0, 1);
    program.TakeInput();
    UserKey(VK_RETURN);
    HWND box = program.FindForm(L"Правка входа");
    ASSERT_NE(box, nullptr) << "the input editor";
    ASSERT_TRUE(WaitForFocus(box));
    if (*typed) {
      UserKey(VK_END);
      UserType(typed);
    }
    UserKey(VK_RETURN);
    ASSERT_TRUE(Closed(box));
    if (*typed) {
      EXPECT_TRUE(WaitUntil([&] { return MarksOf(program, main).modified; })) << "marked at once, the dialog open";
    } else {
      EXPECT_TRUE(HoldsFor(500, [&] { return !MarksOf(program, main).modified; })) << "not marked, the dialog open";
      EXPECT_EQ(MarksOf(program, main).history, before.history);
    }
  }
  ASSERT_TRUE(ClickCaptionButton(dialog, HTCLOSE));
  ASSERT_TRUE(Closed(dialog));
  const Marks marks = MarksOf(program, main);
  EXPECT_TRUE(marks.modified);
  EXPECT_EQ(marks.history, "0\t1\t0\t1") << "one step for the opening";
  EXPECT_FALSE(program.HasMessageBox());
  DeleteFileW(file.c_str());
}

}  // namespace block_dialog_marks
