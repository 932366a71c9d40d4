// The table blocks' dialogs in real windows: the clipboard text (copy, paste round trip, bytes
// behind the text's end, UTF-16 without guessing), file import with its messages, the row
// commands and their enabling, OK refused without a trace, modal results, help, export, and a
// screenshot of the dialog.
#include "blocks/tables_ui.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/undo_history.h"
#include "model/stream.h"
#include "model/variables.h"
#include "platform/file.h"
#include "platform/wide.h"
#include "support/block_harness.h"
#include "support/clipboard_html_ui.h"
#include "support/fixtures.h"
#include "support/stream_builder.h"
#include "tests/ui/ui_test_support.h"
#include "ui/buttons.h"
#include "ui/form.h"
#include "ui/grid.h"
#include "ui/image.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"

namespace {

using Rows = std::vector<std::pair<std::u16string, std::u16string>>;

// What the grid shows for a new characteristic, as `InsertDefaultPoints` fills it. The generator
// has other defaults, so tests on its dialog set their rows first or expect its four points.
const Rows kDefaultRows = {{u"0", u"0"}, {u"0.1", u"0.5"}, {u"0.5", u"1"}};

// Answers the file dialogs from lists and records every request; messages and help as recorded.
class TableTestDialogs : public RecordingDialogs {
 public:
  // Adds what the base class call does not expose here: caption, style and owner. The text itself
  // goes to `messages` through the base, so the lists grow together only as long as nothing but
  // `messages` is cleared; the tests read the newest entry with `back()`.
  int ShowMessage(HWND owner, const char16_t* text, const char16_t* caption, UINT style) override {
    captions.push_back(caption ? caption : u"");
    styles.push_back(style);
    owners.push_back(owner);
    return RecordingDialogs::ShowMessage(owner, text, caption, style);
  }
  bool GetOpenFile(OPENFILENAMEW* request) override {
    // The filter is a list with zero units inside, so it is copied by length; taken as an ordinary
    // string it would end after the first description.
    openFilter.assign(AsU16(request->lpstrFilter), AsU16(request->lpstrFilter) + FilterLength(request->lpstrFilter));
    openFlags = request->Flags;
    return Answer(request, openAnswer);
  }
  bool GetSaveFile(OPENFILENAMEW* request) override { return Answer(request, saveAnswer); }
  INT_PTR ShellOpen(HWND, const char16_t* file, const char16_t* parameters, int) override {
    shellLog.push_back(std::u16string(file) + u" " + (parameters ? parameters : u""));
    // ShellExecute reports success by a value above 32, so 42 tells the caller that the file was
    // opened.
    return 42;
  }

  std::u16string openAnswer, saveAnswer;  // empty: the user cancels
  std::u16string openFilter;              // with its zero separators
  DWORD openFlags = 0;
  std::vector<std::u16string> captions, shellLog;
  std::vector<UINT> styles;
  std::vector<HWND> owners;

 private:
  // Stops at the first of two zeros in a row and counts that one too. For "a", 0, "b", 0, 0 the
  // loop ends at n = 3 and the result is 4: the last entry keeps its separator and the final zero
  // is left out.
  static size_t FilterLength(const wchar_t* filter) {
    size_t n = 0;
    while (filter[n] || filter[n + 1]) ++n;
    return n + 1;
  }
  // `nMaxFile` includes the terminator, so a path of exactly that many units does not fit and is
  // refused. The caller then sees the same `false` as for a cancelled dialog.
  static bool Answer(OPENFILENAMEW* request, const std::u16string& answer) {
    if (answer.empty() || answer.size() >= request->nMaxFile) return false;
    std::memcpy(request->lpstrFile, answer.c_str(), (answer.size() + 1) * sizeof(char16_t));
    return true;
  }
};

// Puts UTF-16 units (terminator included by the caller) on the clipboard as they are.
void PutClipboardUnits(HWND owner, const std::u16string& units) {
  // The clipboard requires a movable block, filled while locked and unlocked before it is handed
  // over. Its size is that of `units` alone, so a test decides itself whether there is a
  // terminator and what follows it.
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, units.size() * sizeof(char16_t));
  ASSERT_NE(global, nullptr);
  std::memcpy(GlobalLock(global), units.data(), units.size() * sizeof(char16_t));
  GlobalUnlock(global);
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  // After a successful call the system owns the memory and it must not be freed here; only a
  // refused block is still ours.
  if (!SetClipboardData(CF_UNICODETEXT, global)) GlobalFree(global);
  CloseClipboard();
}

// The clipboard's CF_UNICODETEXT block up to and with its first zero unit.
std::u16string ClipboardUnits(HWND owner) {
  std::u16string text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    const auto* units = static_cast<const char16_t*>(GlobalLock(data));
    // The block may be larger than its text and need not contain a zero, so the loop is limited by
    // the size as well as by the first zero unit. That zero is kept in the result, which lets a
    // test see that the copy was terminated.
    const size_t size = GlobalSize(data) / sizeof(char16_t);
    for (size_t i = 0; units && i < size; ++i) {
      text.push_back(units[i]);
      if (!units[i]) break;
    }
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

// Both blocks live in one scheme, and at most one dialog is open at a time. Tests change the grid
// through the helpers, press buttons and then compare the grid, the recorded messages, the block
// and the number of change calls.
class TableDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserDialogs(&dialogs);
    characteristic = harness.Add<blk::TabletNonlinear>();
    characteristic->InsertDefaultPoints();
    generator = harness.Add<blk::TabletGenerator>();
    generator->InsertDefaultPoints();
  }
  // The order matters: the dialog goes first and its remaining messages are handled while
  // `dialogs` is still installed. Only then is the global recorder put back, because `dialogs`
  // disappears with the fixture.
  void TearDown() override {
    CloseDialog();
    PumpPending();
    SetUserDialogs(&g_recordingDialogs);
  }

  // Opens the dialog of the block, not shown (hiding a shown window costs Wine two seconds without
  // a window manager); the change callback records an undo snapshot of the scheme.
  blk::TableDialog* OpenDialog(blk::Block* block) {
    // Closing the previous dialog here lets a loop open one per case. Pointers to the earlier
    // dialog or to its grid are invalid after this call.
    CloseDialog();
    if (auto* nonlinear = dynamic_cast<blk::TabletNonlinear*>(block))
      open = new blk::TabletNonlinearDialog(nonlinear, &TableDialogTest::OnChange, this);
    else
      open = new blk::TabletGeneratorDialog(static_cast<blk::TabletGenerator*>(block), &TableDialogTest::OnChange, this);
    // The handle is kept apart from the pointer: once OK has destroyed the dialog, `open` may no
    // longer be touched, but `IsWindow` can still be asked about the handle.
    openWindow = open->hwnd;
    PumpPending();
    return open;
  }
  // An accepted dialog has destroyed itself (its window owns it); a refused one is still open.
  void CloseDialog() {
    if (open && IsWindow(openWindow)) delete open;
    open = nullptr;
  }
  // Takes the snapshot during the call, while the dialog has not yet written to the block, so the
  // history holds the state to which undo returns. `user` has to be the fixture that was passed
  // when the dialog was opened.
  static void OnChange(void* user) {
    auto* self = static_cast<TableDialogTest*>(user);
    ++self->changes;
    self->history.Push(TakeSchemeSnapshot(&self->harness.scheme));
  }

  // Row 0 holds the headings and is left out, so entry i is grid row i + 1. A cell without text
  // counts as an empty string.
  static Rows GridRows(blk::TableDialog* dialog) {
    Rows rows;
    for (int r = 1; r < dialog->grid->rowCount; ++r) {
      const char16_t* x = dialog->grid->GetCellText(0, r);
      const char16_t* y = dialog->grid->GetCellText(1, r);
      rows.emplace_back(x ? x : u"", y ? y : u"");
    }
    return rows;
  }
  // Writes straight into the cells without opening an editor, so texts the editor would refuse can
  // be placed for the tests of OK. The size includes the heading row.
  static void SetRows(blk::TableDialog* dialog, const Rows& rows) {
    dialog->grid->SetSize(2, static_cast<int>(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      dialog->grid->SetCellText(0, static_cast<int>(i) + 1, rows[i].first.c_str());
      dialog->grid->SetCellText(1, static_cast<int>(i) + 1, rows[i].second.c_str());
    }
  }
  // Calls the control's own `Click` and then handles what it has posted, so the effects are
  // complete on return.
  static void Press(CQelControl* button) {
    button->Click();
    PumpPending();
  }
  // Goes through the button's window, as a mouse click does. Used for OK, after which the dialog
  // and `button` itself may be gone, so neither is used after the message.
  static void PushButton(CQelControl* button) {
    SendMessageW(button->hwnd, BM_CLICK, 0, 0);
    PumpPending();
  }

  BlockHarness harness;
  blk::TabletNonlinear* characteristic = nullptr;
  blk::TabletGenerator* generator = nullptr;
  TableTestDialogs dialogs;
  blk::TableDialog* open = nullptr;
  HWND openWindow = nullptr;
  UndoHistory history;
  int changes = 0;
};

// The expected strings end with an explicit zero because `ClipboardUnits` returns the terminator
// too. The headings are part of the copy, and paste has to be able to skip them again.
TEST_F(TableDialogTest, CopyGivesTheTableAsTabSeparatedText) {
  const struct {
    const char* name;
    bool generatorBlock;
    std::u16string expected;
  } cases[] = {
      {"characteristic", false, std::u16string(u"x\ty\r\n0\t0\r\n0.1\t0.5\r\n0.5\t1\r\n") + u'\0'},
      {"generator", true, std::u16string(u"Время [сек]\tЗначение\r\n0\t0\r\n1\t3\r\n3\t2\r\n4\t2\r\n") + u'\0'},
  };
  for (const auto& c : cases) {
    blk::TableDialog* dialog = OpenDialog(c.generatorBlock ? static_cast<blk::Block*>(generator) : characteristic);
    Press(dialog->copyButton);
    EXPECT_EQ(ClipboardUnits(dialog->hwnd), c.expected) << c.name;
  }
  // A cell still being typed is part of the copy.
  open->grid->SelectCell(1, 1);
  open->grid->BeginEdit();
  ASSERT_NE(open->grid->editor, nullptr);
  // Sets the editor's text without ending the edit, so the cell itself still holds "0". The 27
  // units compared are the heading line with its line break (22) and "0", tab, "9", line break
  // (5).
  SetWindowTextW(open->grid->editor->hwnd, L"9");
  Press(open->copyButton);
  EXPECT_EQ(ClipboardUnits(open->hwnd).substr(0, 27), u"Время [сек]\tЗначение\r\n0\t9\r\n");
}

// Only the units before the first zero are text; what lies behind it in the block must neither add
// rows nor rescue a text without numbers. Headings and other lines without a pair are skipped,
// decimal commas become points, and a text without any pair changes nothing.
TEST_F(TableDialogTest, PasteReadsTheClipboardTextUpToItsEnd) {
  blk::TableDialog* dialog = OpenDialog(characteristic);
  // Copy, change the grid, paste: the rows come back, numbers formatted again.
  Press(dialog->copyButton);
  SetRows(dialog, {{u"7", u"7"}});
  Press(dialog->pasteButton);
  EXPECT_EQ(GridRows(dialog), kDefaultRows) << "round trip";

  const std::u16string cyrillic(600, u'б');  // 0x0431: its low byte is the digit '1'
  const struct {
    const char* name;
    std::u16string units;
    Rows expected;  // empty: refused, grid unchanged
  } cases[] = {
      {"bytes after the terminator are not text", std::u16string(u"1\t2\r\n") + u'\0' + u"7\t8\r\n9\t9", {{u"1", u"2"}}},
      {"UTF-16 even where its first bytes look 8-bit", cyrillic + u"\r\n5\t6\r\n" + u'\0', {{u"5", u"6"}}},
      {"decimal commas and a generator header", std::u16string(u"Время [сек]\tЗначение\r\n0,5\t-1,25\r\n") + u'\0',
       {{u"0.5", u"-1.25"}}},
      // (Wine writes a terminator into the last unit itself: a line break is lost then.)
      {"no terminator at all", u"1\t2\r\n3\t4\r\n", {{u"1", u"2"}, {u"3", u"4"}}},
      {"no pair", std::u16string(u"нет чисел") + u'\0', {}},
      {"a number after the terminator only", std::u16string(u"текст") + u'\0' + u"1\t2", {}},
  };
  for (const auto& c : cases) {
    // The row 7, 7 occurs in none of the pasted texts, so it shows whether a refused paste really
    // left the grid alone.
    SetRows(dialog, {{u"7", u"7"}});
    dialogs.messages.clear();
    PutClipboardUnits(dialog->hwnd, c.units);
    Press(dialog->pasteButton);
    if (c.expected.empty()) {
      EXPECT_EQ(GridRows(dialog), Rows({{u"7", u"7"}})) << c.name;
      ASSERT_EQ(dialogs.messages.size(), 1u) << c.name;
      EXPECT_EQ(dialogs.messages[0], u"Не удалось разобрать текст в буфере обмена!") << c.name;
      EXPECT_EQ(dialogs.captions.back(), u"Ошибка") << c.name;
      // The message has to belong to the dialog's window, so that it blocks the dialog and does
      // not fall behind it.
      EXPECT_EQ(dialogs.owners.back(), dialog->hwnd) << c.name;
    } else {
      EXPECT_EQ(GridRows(dialog), c.expected) << c.name;
      EXPECT_TRUE(dialogs.messages.empty()) << c.name;
    }
  }

  // The paste button follows the clipboard while the dialog is open, whoever empties or fills it;
  // a paste the clipboard has no text for says so.
  EXPECT_TRUE(IsWindowEnabled(dialog->pasteButton->hwnd));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  // The dialog learns of a clipboard change through a message, so the button changes only after
  // the queue has been handled.
  PumpPending();
  EXPECT_FALSE(IsWindowEnabled(dialog->pasteButton->hwnd));
  dialogs.messages.clear();
  // Called directly, past the disabled button: the command has to check the clipboard itself,
  // since its contents can vanish between the last update and the paste.
  dialog->PasteTable();
  EXPECT_EQ(dialogs.messages, std::vector<std::u16string>{u"Не удалось вставить: в буфере обмена нет текста."});
  PutClipboardUnits(nullptr, std::u16string(u"1\t2") + u'\0');
  PumpPending();
  EXPECT_TRUE(IsWindowEnabled(dialog->pasteButton->hwnd));
}

// A table pasted into a cell's editor fills the cells from it, row under row, the grid growing by
// the rows it needs; a row short of a cell is refused by its row and column, the grid unchanged.
TEST_F(TableDialogTest, CellsPastedIntoACellFillTheRowsFromIt) {
  blk::TableDialog* dialog = OpenDialog(characteristic);
  CQelStringGrid* grid = dialog->grid;
  const struct {
    const char* name;
    std::u16string clipboard;
    Rows expected;
    const char16_t* message;
  } cases[] = {
      {"a Russian spreadsheet's copy", u"x\ty\r\n2\t1\u00A0250,5\r\n3,5\t-4\r\n4\t5\r\n" + std::u16string(1, u'\0'),
       {{u"0", u"0"}, {u"0.1", u"0.5"}, {u"2", u"1250.5"}, {u"3.5", u"-4"}, {u"4", u"5"}}, nullptr},
      {"a row short of a cell", u"2\t1\r\n3\r\n" + std::u16string(1, u'\0'), kDefaultRows,
       u"Не удалось разобрать текст в буфере обмена: строка 2, столбец 2: В строке 1 ячейка вместо 2 (ячейки "
       u"разделены табуляцией)"},
  };
  for (const auto& c : cases) {
    SetRows(dialog, kDefaultRows);
    dialogs.messages.clear();
    PutClipboardUnits(dialog->hwnd, c.clipboard);
    // The edit starts in the last of three rows. The heading line of the clipboard is skipped and
    // its three number rows land in rows 3, 4 and 5, so the grid grows by two. The no-break space
    // in "1 250,5" groups digits and does not separate cells, hence 1250.5.
    grid->SelectCell(0, 3);
    grid->BeginEdit();
    ASSERT_NE(grid->editor, nullptr) << c.name;
    SendMessageW(grid->editor->hwnd, WM_CHAR, 0x16, 0);  // Ctrl+V
    PumpPending();
    // Ends the edit before the grid is read, because an open editor could still hold a text that
    // the cell does not have yet.
    grid->EndEdit();
    EXPECT_EQ(GridRows(dialog), c.expected) << c.name;
    EXPECT_EQ(dialogs.messages, c.message ? std::vector<std::u16string>{c.message} : std::vector<std::u16string>{})
        << c.name;
  }
  // The rows it added are the block's points at OK.
  PutClipboardUnits(dialog->hwnd, cases[0].clipboard);
  grid->SelectCell(0, 3);
  // The same paste sent to the grid without an editor. The refused case before it left the default
  // rows, so row 3 is again the last one and the block ends with five points; grid row 3 is index
  // 2 of the table.
  SendMessageW(grid->hwnd, WM_PASTE, 0, 0);
  PushButton(dialog->okButton);
  ASSERT_EQ(characteristic->table.count, 5);
  EXPECT_EQ(std::u16string(characteristic->table.yTexts[2]), u"1250.5");
  EXPECT_EQ(std::u16string(characteristic->table.xTexts[4]), u"4");
}

// The generator's dialog as the characteristic's: a web page's table alone, its block of either
// length, pastes by "Вставить", onto the grid and in a cell's editor; one number whose digits plain
// spaces group is the "Значение" cell's, onto the grid and in its editor.
TEST_F(TableDialogTest, GeneratorTakesWebTablesAndGroupedNumbersByEveryPaste) {
  blk::TableDialog* dialog = OpenDialog(generator);
  CQelStringGrid* grid = dialog->grid;
  auto pasteInEditor = [&](int column, int row) {
    grid->SelectCell(column, row);
    grid->BeginEdit();
    ASSERT_NE(grid->editor, nullptr);
    // Selects the whole text first, so that a pasted number replaces the old one instead of being
    // inserted into it.
    grid->editor->Send(EM_SETSEL, 0, -1);
    SendMessageW(grid->editor->hwnd, WM_CHAR, 0x16, 0);  // Ctrl+V
    PumpPending();
    grid->EndEdit();
  };
  for (HtmlBlockLength length : kHtmlBlockLengths) {
    const char* name = HtmlBlockLengthName(length);
    SetRows(dialog, {{u"7", u"7"}});
    // The clipboard gets HTML and no plain text, so the table can come only from the markup. Both
    // block lengths run the same steps, and each round starts from one row of sevens.
    ASSERT_TRUE(PutHtmlOnlyOnClipboard(
        dialog->hwnd, "<table><tr><td>0</td><td>5</td></tr><tr><td>1,5</td><td>7</td></tr></table>", length));
    Press(dialog->pasteButton);
    EXPECT_EQ(GridRows(dialog), Rows({{u"0", u"5"}, {u"1.5", u"7"}})) << name << ", \"Вставить\"";
    ASSERT_TRUE(PutHtmlOnlyOnClipboard(dialog->hwnd, "<table><tr><td>2</td><td>8</td></tr></table>", length));
    // Pasting from a cell overwrites from there on, while the paste button replaces the whole
    // table: row 1 stays (0, 5) and only row 2 becomes (2, 8).
    grid->SelectCell(0, 2);
    SendMessageW(grid->hwnd, WM_PASTE, 0, 0);
    PumpPending();
    EXPECT_EQ(GridRows(dialog), Rows({{u"0", u"5"}, {u"2", u"8"}})) << name << ", onto the grid";
    pasteInEditor(0, 1);
    EXPECT_EQ(GridRows(dialog), Rows({{u"2", u"8"}, {u"2", u"8"}})) << name << ", in the editor";
  }
  // The blanks could be taken for separators between cells. Here they group digits of one number,
  // so the text must fill just the selected value cell with -3226761.4472 and leave the time
  // beside it alone.
  PutClipboardUnits(dialog->hwnd, u"-3 226 761,4472\r\n" + std::u16string(1, u'\0'));
  grid->SelectCell(1, 1);
  SendMessageW(grid->hwnd, WM_PASTE, 0, 0);
  PumpPending();
  PutClipboardUnits(dialog->hwnd, u"1 000" + std::u16string(1, u'\0'));
  pasteInEditor(1, 2);
  EXPECT_EQ(GridRows(dialog), Rows({{u"2", u"-3226761.4472"}, {u"2", u"1000"}}));
  EXPECT_TRUE(dialogs.messages.empty()) << Utf8(dialogs.messages.empty() ? u"" : dialogs.messages[0]);
}

// Lines of numbers with blanks between digit groups are a column in both dialogs: pasted on a cell,
// a number a line in that column; through "Вставить" and "Импорт из файла", which want pairs,
// refused naming the first line. A web page's number without a table pastes as the number.
TEST_F(TableDialogTest, AColumnOfGroupedNumbersIsANumberALineOrNoPairs) {
  const std::u16string column = u"1 000\r\n2 000\r\n3 000";
  const std::u16string refusal =
      u"строка 1, столбец 2: В строке одно число \"1 000\": строки текста — столбец чисел с пробелами между "
      u"разрядами, а не пары чисел; разделите числа пары табуляцией или точкой с запятой";
  const std::u16string file = ScratchPath(u"grouped column.txt");
  {
    // The stream lives in its own block so that the file is written out and closed before a dialog
    // opens it for import.
    CFileStream out;
    ASSERT_TRUE(out.Open(file.c_str(), "wb"));
    ASSERT_TRUE(out.WriteText("1 234,5\r\n2 345,25\r\n17,5\r\n"));
  }
  for (blk::Block* block : {static_cast<blk::Block*>(characteristic), static_cast<blk::Block*>(generator)}) {
    blk::TableDialog* dialog = OpenDialog(block);
    const Rows sevens = {{u"7", u"7"}, {u"7", u"7"}, {u"7", u"7"}};
    SetRows(dialog, sevens);
    dialogs.messages.clear();
    PutClipboardUnits(dialog->hwnd, column + u'\0');
    // Pasted at the top of each column in turn. The second paste must not disturb the first
    // column, so both end with 1000, 2000, 3000 in the three existing rows.
    for (int cell : {0, 1}) {
      dialog->grid->SelectCell(cell, 1);
      SendMessageW(dialog->grid->hwnd, WM_PASTE, 0, 0);
      PumpPending();
    }
    EXPECT_EQ(GridRows(dialog), Rows({{u"1000", u"1000"}, {u"2000", u"2000"}, {u"3000", u"3000"}}));
    SetRows(dialog, sevens);
    Press(dialog->pasteButton);
    dialogs.openAnswer = file;
    Press(dialog->importButton);
    EXPECT_EQ(GridRows(dialog), sevens);
    // Both ways refuse with the same explanation after different openings. The expected file
    // message is made by exchanging the quoted number, five characters in the clipboard text, for
    // the first line of the file, "1 234,5". The list also shows that the pastes onto the cells
    // gave no message.
    EXPECT_EQ(dialogs.messages,
              std::vector<std::u16string>({u"Не удалось разобрать текст в буфере обмена: " + refusal,
                                           u"Ошибка разбора файла: " +
                                               std::u16string(refusal).replace(refusal.find(u"1 000"), 5, u"1 234,5")}));
    // A paragraph without a table is one number, and only the selected cell in row 2 may change.
    // If it were read as a column or as a pair, a neighbouring seven would disappear.
    ASSERT_TRUE(PutHtmlOnlyOnClipboard(dialog->hwnd, "<p>1 000</p>", HtmlBlockLength::kOdd));
    dialog->grid->SelectCell(1, 2);
    SendMessageW(dialog->grid->hwnd, WM_PASTE, 0, 0);
    PumpPending();
    EXPECT_EQ(GridRows(dialog), Rows({{u"7", u"7"}, {u"7", u"1000"}, {u"7", u"7"}}));
  }
  DeleteFileAt(file.c_str());
}

// One dialog imports all the files, so each case first puts back a single row of sevens. A
// successful import replaces that row instead of adding to it, and it gives no message; a refusal
// leaves it and gives one.
TEST_F(TableDialogTest, ImportFromFiles) {
  blk::TableDialog* dialog = OpenDialog(generator);
  const char16_t* const kParseError = u"Ошибка разбора файла!";
  const struct {
    const char* name;
    const char* fixture;
    Rows expected;             // empty: refused, grid unchanged
    const char16_t* message;   // for a refusal
  } cases[] = {
      {"tab-separated with a text header", "table_import/tab.txt", kDefaultRows, nullptr},
      {"semicolons", "table_import/semicolon.csv", {{u"1", u"2"}, {u"3", u"4"}}, nullptr},
      {"decimal commas", "table_import/decimal_comma.txt", {{u"1.5", u"2.25"}, {u"-0.5", u"0.001"}}, nullptr},
      {"HTML with a header row, bold and &nbsp;", "table_import/table.html", {{u"1", u"1234.5"}, {u"2.5", u"-3"}},
       nullptr},
      {"UTF-16 without byte-order mark", "table_import/utf16_no_bom.txt", {{u"0", u"1"}, {u"2", u"3"}}, nullptr},
      {"no pairs", "table_import/no_pairs.txt", {}, kParseError},
  };
  for (const auto& c : cases) {
    SetRows(dialog, {{u"7", u"7"}});
    dialogs.messages.clear();
    dialogs.openAnswer = FixturePath(c.fixture);
    Press(dialog->importButton);
    if (c.message) {
      EXPECT_EQ(GridRows(dialog), Rows({{u"7", u"7"}})) << c.name;
      ASSERT_EQ(dialogs.messages.size(), 1u) << c.name;
      EXPECT_EQ(dialogs.messages[0], c.message) << c.name;
      EXPECT_EQ(dialogs.styles.back(), static_cast<UINT>(MB_ICONERROR)) << c.name;
    } else {
      EXPECT_EQ(GridRows(dialog), c.expected) << c.name;
      EXPECT_TRUE(dialogs.messages.empty()) << c.name;
    }
  }
  // The literal ends with a written zero and the one the language adds. Subtracting 1 from its
  // length drops the added one, which matches what `FilterLength` copies.
  static const char16_t kFilter[] =
      u"Все файлы (*.*)\0*.*\0txt-файлы (*.txt)\0*.txt\0html-файлы (*.html,*htm)\0*.html;*.htm\0csv-файлы\0*.csv\0";
  EXPECT_EQ(dialogs.openFilter, std::u16string(kFilter, sizeof kFilter / sizeof kFilter[0] - 1));
  EXPECT_EQ(dialogs.openFlags, static_cast<DWORD>(OFN_EXPLORER | OFN_LONGNAMES | OFN_ENABLESIZING | OFN_FILEMUSTEXIST |
                                                   OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXTENSIONDIFFERENT));

  // A file another program holds without sharing cannot be read.
  const std::u16string locked = FixturePath("table_import/tab.txt");
  // Share mode 0 keeps everyone else from opening the file while `holder` exists. The handle is
  // closed right after the import, before any ASSERT can leave the test and keep the file locked.
  HANDLE holder = CreateFileW(AsWide(locked.c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  SetRows(dialog, {{u"7", u"7"}});
  dialogs.messages.clear();
  dialogs.openAnswer = locked;
  Press(dialog->importButton);
  CloseHandle(holder);
  EXPECT_EQ(GridRows(dialog), Rows({{u"7", u"7"}}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0], u"Ошибка чтения файла \"" + locked + u"\"!");

  // Cancel: nothing at all.
  dialogs.messages.clear();
  // An empty answer makes `GetOpenFile` return false, as it does when the user cancels; that is no
  // error and must not produce a message.
  dialogs.openAnswer.clear();
  Press(dialog->importButton);
  EXPECT_EQ(GridRows(dialog), Rows({{u"7", u"7"}}));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TableDialogTest, RowCommandsFollowTheCurrentRow) {
  blk::TableDialog* dialog = OpenDialog(characteristic);
  CQelStringGrid* grid = dialog->grid;
  // A high word of zero in `wParam` is how a menu command arrives, so this takes the path of the
  // context menu and not that of the buttons.
  auto command = [dialog](int id) {
    SendMessageW(dialog->hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
    PumpPending();
  };
  // Ctrl+key on the grid, as the context menu's shortcuts take it.
  auto ctrlKey = [grid](UINT key) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(grid->hwnd, WM_KEYDOWN, key, 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    PumpPending();
  };
  const struct {
    const char* step;
    std::function<void()> action;
    const char16_t* xColumn;  // the x texts from the first row
    int current;
    bool remove, up, down;
  } steps[] = {
      {"opened: the header is current", [] {}, u"0|0.1|0.5", 0, false, false, false},
      {"first row selected", [&] { grid->SelectCell(0, 1); }, u"0|0.1|0.5", 1, true, false, true},
      {"up on the first row does nothing", [&] { command(blk::CMD_ROW_UP); }, u"0|0.1|0.5", 1, true, false, true},
      {"down button", [&] { Press(dialog->downButton); }, u"0.1|0|0.5", 2, true, true, true},
      {"down again: now the last row", [&] { command(blk::CMD_ROW_DOWN); }, u"0.1|0.5|0", 3, true, true, false},
      {"down on the last row does nothing", [&] { command(blk::CMD_ROW_DOWN); }, u"0.1|0.5|0", 3, true, true, false},
      {"Ctrl+Up moves the current row", [&] { ctrlKey(VK_UP); }, u"0.1|0|0.5", 2, true, true, true},
      {"up button", [&] { Press(dialog->upButton); }, u"0|0.1|0.5", 1, true, false, true},
      {"add: an empty last row", [&] { Press(dialog->addButton); }, u"0|0.1|0.5|", 4, true, true, false},
      {"Ctrl+Delete the last row", [&] { ctrlKey(VK_DELETE); }, u"0|0.1|0.5", 3, true, true, false},
      {"delete the middle row", [&] { grid->SelectCell(0, 2); command(blk::CMD_ROW_DELETE); }, u"0|0.5", 2, true,
       true, false},
      {"delete the rest", [&] { command(blk::CMD_ROW_DELETE); command(blk::CMD_ROW_DELETE); }, u"", 0, false, false,
       false},
      {"delete without rows does nothing", [&] { command(blk::CMD_ROW_DELETE); }, u"", 0, false, false, false},
      {"Insert key adds a row", [&] { SendMessageW(grid->hwnd, WM_KEYDOWN, VK_INSERT, 0); PumpPending(); }, u"", 1,
       true, false, false},
  };
  // The steps build on each other: each starts with the rows and the current cell the previous one
  // left, so none can be moved or removed alone. A moved row takes the current cell along: "down"
  // from row 1 turns 0|0.1|0.5 into 0.1|0|0.5 with row 2 current.
  for (const auto& s : steps) {
    s.action();
    std::u16string xs;
    for (int r = 1; r < grid->rowCount; ++r) {
      if (r > 1) xs += u"|";
      const char16_t* x = grid->GetCellText(0, r);
      xs += x ? x : u"";
    }
    EXPECT_EQ(xs, s.xColumn) << s.step;
    EXPECT_EQ(grid->currentCell.row, s.current) << s.step;
    // `IsWindowEnabled` returns a BOOL that may be any nonzero number, so it is compared with
    // FALSE before it is matched against a `bool`.
    EXPECT_EQ(IsWindowEnabled(dialog->deleteButton->hwnd) != FALSE, s.remove) << s.step;
    EXPECT_EQ(IsWindowEnabled(dialog->upButton->hwnd) != FALSE, s.up) << s.step;
    EXPECT_EQ(IsWindowEnabled(dialog->downButton->hwnd) != FALSE, s.down) << s.step;
    EXPECT_TRUE(IsWindowEnabled(dialog->addButton->hwnd)) << s.step;
    // The context menu's items agree with the buttons.
    const bool expected[] = {true, s.remove, true, s.up, s.down};
    int i = 0;
    for (CQelMenuItem2* item = grid->contextMenu->firstChild; item; item = item->next, ++i) {
      if (!item->IsSeparator()) {
        EXPECT_EQ(item->enabled, expected[i]) << s.step << ", menu item " << i;
      }
    }
  }
  // No rows and one blank row both give an empty `xs`. The row count tells them apart: the heading
  // and the row that the Insert key added.
  EXPECT_EQ(grid->rowCount, 2);
}

// The context menu's command arrives as the menu posts it, with the cell's editor still open: the
// typed text stays in its own row, which moves whole; a text the cell refuses (a negative time in
// the generator) stops the command, and a paste too.
TEST_F(TableDialogTest, MenuCommandsWithACellEditorOpenEndTheEditFirst) {
  blk::TableDialog* dialog = OpenDialog(generator);
  CQelStringGrid* grid = dialog->grid;
  auto typeInCell = [grid](int column, int row, const wchar_t* text) {
    grid->SelectCell(column, row);
    grid->BeginEdit();
    ASSERT_NE(grid->editor, nullptr);
    SetWindowTextW(grid->editor->hwnd, text);
  };
  // Posted and not sent, so the command comes out of the message queue while the editor is still
  // open, as it does after a real menu has closed.
  auto menuCommand = [dialog](int id) {
    PostMessageW(dialog->hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
    PumpPending();
  };
  typeInCell(0, 2, L"1.5");
  menuCommand(blk::CMD_ROW_DOWN);
  // The typed 1.5 belongs to the row (1, 3). The edit ends first and the row then changes places
  // with (3, 2), so 1.5 keeps its value 3. In the other order the text would land in the row that
  // moved up.
  EXPECT_EQ(GridRows(dialog), Rows({{u"0", u"0"}, {u"3", u"2"}, {u"1.5", u"3"}, {u"4", u"2"}}));
  EXPECT_TRUE(dialogs.messages.empty());

  typeInCell(0, 1, L"-1");
  menuCommand(blk::CMD_ROW_DOWN);
  // The refused text stays in the cell for correction; only the move is dropped, so the rows keep
  // their order and row 1 stays current.
  EXPECT_EQ(GridRows(dialog), Rows({{u"-1", u"0"}, {u"3", u"2"}, {u"1.5", u"3"}, {u"4", u"2"}}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0], u"Время не может быть отрицательным!");
  EXPECT_EQ(grid->currentCell.row, 1);

  PutClipboardUnits(dialog->hwnd, std::u16string(u"5\t6\r\n") + u'\0');
  typeInCell(1, 2, L"(1");
  Press(dialog->pasteButton);
  // The clipboard's (5, 6) must not appear: the unfinished "(1" stops the paste, which would
  // otherwise replace the table together with the cell to be corrected.
  EXPECT_EQ(GridRows(dialog), Rows({{u"-1", u"0"}, {u"3", u"(1"}, {u"1.5", u"3"}, {u"4", u"2"}}));
  ASSERT_EQ(dialogs.messages.size(), 2u);
  // Searching backwards from position 0 tests for a prefix. Only the part naming the row and the
  // column is fixed here; the evaluator's own explanation follows it.
  EXPECT_EQ(dialogs.messages[1].rfind(u"Строка 2, столбец \"Значение\": ", 0), 0u);
}

// The faulty cell is in the last row each time, so the rows before it have already been accepted
// when OK fails. Anything written to the block or the scheme on the way would show up in the saved
// bytes.
TEST_F(TableDialogTest, RefusedOkLeavesBlockTextsAndUndoAsTheyWere) {
  const char16_t* const kBlank = u"Необходимо заполнить или удалить строку!";
  const struct {
    const char* name;
    bool generatorBlock;
    Rows rows;
    int column, row;           // the cell selected after the refusal
    const char16_t* message;
  } cases[] = {
      {"blank y in the last row", false, {{u"0", u"0"}, {u"1", u"2*k"}, {u"2", u"  \t"}}, 1, 3, kBlank},
      {"bad expression in the last row", false, {{u"0", u"0"}, {u"1", u"newVar"}, {u"2", u"2*s"}}, 1, 3,
       u"Строка 3, столбец \"Выход\": Выражение должно приводиться к вещественному числу (не содержать s)! "
       u"(введено \"2*s\")"},
      {"negative time", true, {{u"0", u"0"}, {u"2", u"1"}, {u"-k", u"1"}}, 0, 3, u"Время не может быть отрицательным!"},
  };
  // With k = 0.5 the expression "2*k" is valid and "-k" is a negative time. `newVar` is unknown,
  // and it must not be left behind as a new variable when a later row is refused.
  harness.scheme.variables->Append(u"k", 0.5);
  for (const auto& c : cases) {
    blk::Block* block = c.generatorBlock ? static_cast<blk::Block*>(generator) : characteristic;
    const std::string before = SaveSchemeBytes(harness.scheme);
    blk::TableDialog* dialog = OpenDialog(block);
    SetRows(dialog, c.rows);
    dialog->flagBox->Click();
    // Setting the selection by message sends no change notification, so OK has to read the box
    // itself. Both this and the flag differ from the block's settings, so a write before the
    // refusal would alter the saved bytes.
    dialog->interpolationBox->Send(CB_SETCURSEL, 1);
    dialogs.messages.clear();
    PushButton(dialog->okButton);
    // Has to be an ASSERT: the checks below read the dialog, which would no longer exist if OK had
    // accepted the rows.
    ASSERT_TRUE(IsWindow(openWindow)) << c.name << ": the dialog stays open";
    EXPECT_EQ(SaveSchemeBytes(harness.scheme), before) << c.name << ": block, texts, flags and variables";
    EXPECT_EQ(changes, 0) << c.name;
    EXPECT_EQ(history.count, 0) << c.name;
    EXPECT_EQ(dialog->grid->currentCell.column, c.column) << c.name;
    EXPECT_EQ(dialog->grid->currentCell.row, c.row) << c.name;
    ASSERT_EQ(dialogs.messages.size(), 1u) << c.name;
    if (c.message) {
      EXPECT_EQ(dialogs.messages[0], c.message) << c.name;
    }
    EXPECT_EQ(dialogs.captions.back(), u"Ошибка") << c.name;
    EXPECT_EQ(dialogs.styles.back(), static_cast<UINT>(MB_ICONERROR)) << c.name;
  }

  // Mended, the same dialog's OK writes everything, after one change call.
  blk::TableDialog* dialog = open;
  dialog->grid->SetCellText(0, 3, u"2*myVar");
  PushButton(dialog->okButton);
  // From here only the handle and the block may be used; `dialog` points to an object that no
  // longer exists.
  EXPECT_FALSE(IsWindow(openWindow)) << "accepted: closed";
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(history.count, 1);
  ASSERT_EQ(generator->table.count, 3);
  EXPECT_EQ(std::u16string(generator->table.xTexts[2]), u"2*myVar");
  EXPECT_FALSE(generator->repeat) << "the box was unticked";
  EXPECT_TRUE(generator->linear);
  ASSERT_NE(harness.scheme.variables->Find(u"myVar"), nullptr) << "a new name becomes a variable at OK";
}

// Drives the next table dialog's modal loop from inside it.
std::function<void(blk::TableDialog*)> g_modalAction;

// `PropertyDialog` does not return before its window closes, so the test acts from a timer that
// the modal loop itself dispatches. The timer fires again until a table dialog exists and is
// visible.
void CALLBACK DriveTableDialog(HWND, UINT, UINT_PTR id, DWORD) {
  for (int64_t i = 0; i < g_formList.count; ++i) {
    auto* dialog = dynamic_cast<blk::TableDialog*>(g_formList.items[i]);
    if (!dialog || !dialog->created || !IsWindowVisible(dialog->hwnd)) continue;
    // Stopped before the action, which handles messages of its own and could otherwise be started
    // a second time. The `return` after it is needed too: the action may have destroyed the dialog
    // and changed the list of forms.
    KillTimer(nullptr, id);
    g_modalAction(dialog);
    return;
  }
}

TEST_F(TableDialogTest, PropertyDialogReturnsTheModalResult) {
  const struct {
    const char* name;
    std::function<void(blk::TableDialog*)> action;
    int result;
    int changes;
    const char16_t* firstX;
  } cases[] = {
      {"OK after a refused OK", [](blk::TableDialog* d) {
         // The empty value makes the first OK fail. Both clicks are sent, so each is finished
         // before the next line runs, and the refused dialog can be mended in the same action.
         // After the last click `d` must not be used.
         d->grid->SetCellText(1, 1, u"");
         SendMessageW(d->okButton->hwnd, BM_CLICK, 0, 0);
         d->grid->SetCellText(0, 1, u"0.25");
         d->grid->SetCellText(1, 1, u"4");
         SendMessageW(d->okButton->hwnd, BM_CLICK, 0, 0);
       }, kModalOk, 2, u"0.25"},  // a notice at each OK past its first check: the editor makes one step
      {"Отмена", [](blk::TableDialog* d) {
         d->grid->SetCellText(0, 1, u"9");
         // The Cancel button is found by its caption among the windows beside OK.
         SendMessageW(FindWindowExW(GetParent(d->okButton->hwnd), nullptr, L"BUTTON", L"Отмена"), BM_CLICK, 0, 0);
       }, kModalCancel, 0, u"0.25"},
      {"caption close", [](blk::TableDialog* d) { PostMessageW(d->hwnd, WM_CLOSE, 0, 0); }, kModalClosed, 0, u"0.25"},
  };
  for (const auto& c : cases) {
    changes = 0;
    g_modalAction = c.action;
    // The timer has to be running before the call below, which blocks. The cases share one block:
    // the first stores 0.25, and the other two expect to find it unchanged after closing without
    // OK.
    SetTimer(nullptr, 0, 10, DriveTableDialog);
    EXPECT_EQ(characteristic->PropertyDialog(&TableDialogTest::OnChange, this), c.result) << c.name;
    PumpPending();
    EXPECT_EQ(changes, c.changes) << c.name;
    EXPECT_EQ(std::u16string(characteristic->table.xTexts[0]), c.firstX) << c.name;
  }
}

TEST_F(TableDialogTest, HelpExportAndLayout) {
  const struct {
    const char* name;
    bool generatorBlock;
    const char16_t* topic;
    const char16_t* headers[2];
    const char16_t* flag;
    bool ticked;
    const char16_t* screenshot;
  } cases[] = {
      {"characteristic", false, u"Z:\\dalv2023.chm::/TabletNonlinear.html", {u"Вход", u"Выход"}, u"Симметричная", true,
       u"table_dialog.png"},
      {"generator", true, u"Z:\\dalv2023.chm::/TabletGenerator.html", {u"Время [сек]", u"Значение"}, u"Повторять", true,
       nullptr},
  };
  for (const auto& c : cases) {
    blk::Block* block = c.generatorBlock ? static_cast<blk::Block*>(generator) : characteristic;
    blk::TableDialog* dialog = OpenDialog(block);
    EXPECT_EQ(std::u16string(dialog->grid->GetCellText(0, 0)), c.headers[0]) << c.name;
    EXPECT_EQ(std::u16string(dialog->grid->GetCellText(1, 0)), c.headers[1]) << c.name;
    wchar_t text[64] = {};
    GetWindowTextW(dialog->flagBox->hwnd, text, 64);
    EXPECT_EQ(std::u16string(AsU16(text)), c.flag) << c.name;
    EXPECT_EQ(dialog->flagBox->IsChecked(), c.ticked) << c.name;
    // Entry 0 is step interpolation, the default of both blocks; the test of a refused OK selects
    // entry 1 for linear.
    EXPECT_EQ(dialog->interpolationBox->Send(CB_GETCURSEL), 0) << c.name;
    // The kept hints: the button says "выше", the menu "вниз".
    EXPECT_EQ(std::u16string(dialog->downButton->hint), u"Опустить строку выше") << c.name;
    EXPECT_EQ(std::u16string(dialog->grid->contextMenu->firstChild->next->next->next->next->caption),
              u"Опустить строку вниз\tCtrl+Вниз")
        << c.name;

    dialogs.helpTopics.clear();
    // Found by its caption in the window that also holds the OK button.
    HWND help = FindWindowExW(GetParent(dialog->okButton->hwnd), nullptr, L"BUTTON", L"Помощь");
    ASSERT_NE(help, nullptr) << c.name;
    SendMessageW(help, BM_CLICK, 0, 0);
    PumpPending();
    ASSERT_EQ(dialogs.helpTopics.size(), 1u) << c.name;
    EXPECT_EQ(dialogs.helpTopics[0], c.topic) << c.name;

    // Export: the table as UTF-16 after a byte-order mark, then opened.
    EXPECT_TRUE(IsWindowEnabled(dialog->exportButton->hwnd)) << c.name;
    dialogs.saveAnswer = ScratchPath(u"таблица.xls");
    dialogs.shellLog.clear();
    Press(dialog->exportButton);
    CMemoryStream expected;
    // The expected file is built from the mark and the dialog's own `WriteTable`, so the
    // comparison covers what export adds around the table: the mark, nothing after the text, and a
    // file complete by the time the click returns.
    ASSERT_TRUE(expected.WriteUInt16(0xFEFF));
    ASSERT_TRUE(dialog->WriteTable(&expected));
    EXPECT_EQ(ReadFileBytes(dialogs.saveAnswer),
              std::string(reinterpret_cast<const char*>(expected.GetData()), static_cast<size_t>(expected.GetSize())))
        << c.name;
    // One request to open the file, made through the recorder, so no program is started. The file
    // can therefore be deleted right after.
    EXPECT_EQ(dialogs.shellLog.size(), 1u) << c.name;
    DeleteFileW(AsWide(dialogs.saveAnswer.c_str()));

    if (c.screenshot) {
      // The picture needs a visible window, unlike the other checks, which work on the hidden one.
      // It is shown without taking the focus, and the pause lets it paint before it is captured.
      ShowWindow(dialog->hwnd, SW_SHOWNOACTIVATE);
      dialog->grid->SelectCell(1, 2);
      PumpFor(100);
      CImage shot;
      EXPECT_TRUE(CaptureWindowPng(dialog->hwnd, c.screenshot, &shot));
    }
  }
}

}  // namespace
