// The table block's dialog in the real program: a table pasted from the clipboard or imported from
// a file reads one line a row and one cell a number (a cell that is no plain number, or a row with
// a cell missing or empty, is refused by its row and column and the grid stays as it was; a number
// is shown so it reads back), the paste button follows the clipboard, and a row button or key with
// a cell's editor open moves whole rows, the typed text with its own row.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "blocks/tables.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "display_keys.h"
#include "program_runner.h"
#include "support/block_harness.h"
#include "support/clipboard_html_ui.h"
#include "support/linux_commands.h"
#include "support/stream_builder.h"

namespace {

constexpr wchar_t kTableDialogTitle[] = L"Табличная нелинейность";
constexpr POINT kTableBlockMiddle = {150, 130};      // the block at (100, 100), 100 x 60
constexpr POINT kGeneratorBlockMiddle = {125, 125};  // the generator there, 50 x 50
constexpr int kTableRowHeight = 23;              // the grid's rows, its header row as high
constexpr int kTableXColumnMiddle = 100;         // the "Вход" column is 200 wide

// The toolbar's buttons in their order.
enum TableButton { kAddRow, kDeleteRow, kRowUp, kRowDown, kCopyTable, kPasteTable, kExportTable, kImportTable };

// A scheme file with a table characteristic at (100, 100) holding its default table
// (0 0, 0.1 0.5, 0.5 1), or with a table generator there (0 0, 1 3, 3 2, 4 2).
std::wstring WriteTableScheme(const wchar_t* name, bool generator = false) {
  BuildBlockPalette();
  BlockHarness h;
  blk::Block* block = h.Create(generator ? "TabletGenerator" : "TabletNonlinear");
  block->x = 100;
  block->y = 100;
  if (generator) {
    static_cast<blk::TabletGenerator*>(block)->InsertDefaultPoints();
  } else {
    static_cast<blk::TabletNonlinear*>(block)->InsertDefaultPoints();
  }
  const std::wstring file = TempFolder() + name;
  WriteBytes(file, SchemeFileBytes(h.scheme));
  return file;
}

// The dialog, its grid and its toolbar's buttons (the 25-pixel squares of its first child, in order).
struct TableDialogWindows {
  HWND dialog = nullptr, grid = nullptr;
  std::vector<HWND> buttons;
};

TableDialogWindows OpenTableDialog(Program& program, const wchar_t* title = kTableDialogTitle,
                                   POINT blockMiddle = kTableBlockMiddle) {
  TableDialogWindows opened;
  HWND editor = OpenedDocument(program);
  if (!editor) return opened;
  UserDoubleClick(editor, blockMiddle);
  opened.dialog = program.FindForm(title);
  if (!opened.dialog) return opened;
  HWND toolbar = GetWindow(opened.dialog, GW_CHILD);
  for (HWND child = GetWindow(toolbar, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetClientRect(child, &r);
    if (r.right == 25 && r.bottom == 25) opened.buttons.push_back(child);
  }
  // The grid: the dialog's widest and tallest child below the toolbar.
  int largest = 0;
  for (HWND child = GetWindow(opened.dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetClientRect(child, &r);
    if (child != toolbar && r.right * r.bottom > largest) {
      largest = r.right * r.bottom;
      opened.grid = child;
    }
  }
  return opened;
}

void ClickTableButton(const TableDialogWindows& table, TableButton button) {
  UserClicks(table.buttons[button], POINT{12, 12}, 1);
}

// The user's click on a cell (column 0 "Вход", 1 "Выход"; row 1 the first point): its editor opens.
void ClickTableCell(const TableDialogWindows& table, int column, int row) {
  RECT r;
  GetClientRect(table.grid, &r);
  const int x = column == 0 ? kTableXColumnMiddle : (200 + r.right) / 2;
  UserClicks(table.grid, POINT{x, row * kTableRowHeight + kTableRowHeight / 2}, 1);
}

// The user's click on "Вставить" once it shows enabled for what was just copied: the program hears
// of the clipboard's change a moment later.
void PasteWithTheButton(const TableDialogWindows& table) {
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(table.buttons[kPasteTable]) != FALSE; })) << "\"Вставить\" enabled";
  ClickTableButton(table, kPasteTable);
}

void PutTableOnClipboard(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(block), text.c_str(), bytes);
  GlobalUnlock(block);
  EXPECT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
  CloseClipboard();
}

// The grid's table as the dialog's copy button puts it on the clipboard: "x|y" per row. The
// clipboard keeps a text meanwhile: the dialog enables its paste button by it whenever it is
// activated.
std::vector<std::string> CopiedTable(Program& program, const TableDialogWindows& table) {
  PutTableOnClipboard(L"-");
  ClickTableButton(table, kCopyTable);
  program.TakeInput();
  std::vector<std::string> rows;
  const std::string marker("-\0", 2);
  WaitUntil([&] { return ClipboardUtf16() != marker; });
  for (const std::vector<std::string>& cells : Rows(ClipboardUtf16())) {
    std::string row;
    for (size_t i = 0; i < cells.size(); ++i) row += (i ? "|" : "") + cells[i];
    rows.push_back(row);
  }
  return rows;
}

const std::vector<std::string> kDefaultTable = {"x|y", "0|0", "0.1|0.5", "0.5|1"};

TEST(TableDialogProgram, PastedAndImportedCellsAreTakenWholeOrRefusedByRowAndColumn) {
  const std::wstring file = WriteTableScheme(L"dalv table paste.dalv");
  const std::wstring imported = TempFolder() + L"dalv table import.txt";
  // "−5" as a document writes it (U+2212), in UTF-8 as an editor saves it.
  WriteBytes(imported, "x;y\r\n0;1\r\n1;\xE2\x88\x92" "5\r\n");
  // The paste button is enabled as the dialog opens with a text on the clipboard.
  PutTableOnClipboard(L"0\t1\r\n");
  Program program(L"\"" + file + L"\"", {imported});
  ASSERT_TRUE(program.Started());
  TableDialogWindows table = OpenTableDialog(program);
  ASSERT_NE(table.dialog, nullptr);
  ASSERT_EQ(table.buttons.size(), 8u);

  const struct {
    const wchar_t* pasted;
    const wchar_t* refusal;
  } refused[] = {
      {L"x\ty\r\n0\t\u22125\r\n1\t(8-2)-1\r\n",
       L"Не удалось разобрать текст в буфере обмена: строка 2, столбец 2: Введено не число: \"\u22125\"; введите: -5"},
      {L"0\t1\r\n1\t(8-2)-1\r\n2\t1e-8\r\n",
       L"Не удалось разобрать текст в буфере обмена: строка 2, столбец 2: Введено не число: \"(8-2)-1\""},
      {L"0\t1\r\n8-2-1\t2\r\n", L"Не удалось разобрать текст в буфере обмена: строка 2, столбец 1: Введено не число: \"8-2-1\""},
  };
  for (const auto& c : refused) {
    PutTableOnClipboard(c.pasted);
    PasteWithTheButton(table);
    EXPECT_EQ(program.AnswerMessageBox(), c.refusal);
    EXPECT_EQ(CopiedTable(program, table), kDefaultTable) << Utf8(c.pasted);
  }

  // The file the same: refused by its line and cell, the grid as it was.
  ClickTableButton(table, kImportTable);
  EXPECT_EQ(program.AnswerMessageBox(),
            L"Ошибка разбора файла: строка 3, столбец 2: Введено не число: \"\u22125\"; введите: -5");
  EXPECT_EQ(CopiedTable(program, table), kDefaultTable);

  // Plain numbers are taken to the last bit: 1e-8 is no 0.0000000, nor 0.000123456789 0.0001235.
  PutTableOnClipboard(L"Вход\tВыход\r\n0\t1e-8\r\n0,000123456789\t-2\r\n");
  PasteWithTheButton(table);
  program.TakeInput();  // pasted before the copy below puts its own text on the clipboard
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "0|1e-08", "0.000123456789|-2"}));
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
}

void EmptyTableClipboard() {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
}

// A table reads as its text means it: one line a row, one cell a number. The paste button follows
// a clipboard filled after the dialog opened; an empty cell is refused by its row and column; a
// Russian spreadsheet's copy (tabs, decimal commas, a no-break space between thousands) pasted with
// Ctrl+V into a cell fills the rows from it; an English CSV file of whole numbers imports as its
// points.
TEST(TableDialogProgram, TablesReadOneLineARowAndOneCellANumber) {
  const std::wstring file = WriteTableScheme(L"dalv table texts.dalv");
  const std::wstring csv = TempFolder() + L"dalv table points.csv";
  WriteBytes(csv, "t,y\r\n0,0\r\n1,10\r\n2,20\r\n3,30\r\n");  // as Python's csv module writes it
  EmptyTableClipboard();
  Program program(L"\"" + file + L"\"", {csv});
  ASSERT_TRUE(program.Started());
  TableDialogWindows table = OpenTableDialog(program);
  ASSERT_NE(table.dialog, nullptr);
  ASSERT_EQ(table.buttons.size(), 8u);
  // (Wine's clipboard may still hand on the last program's copy for a moment.)
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(table.buttons[kPasteTable]); })) << "nothing to paste yet";

  // Another program copies a table while the dialog is open: the button pastes it.
  PutTableOnClipboard(L"0\t5\r\n1\t7\r\n");
  PasteWithTheButton(table);
  program.TakeInput();
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "0|5", "1|7"}));

  // A row with an empty cell pairs nothing with the next row's numbers.
  PutTableOnClipboard(L"0\t1\r\n1\t\r\n2\t5\r\n3\t7\r\n");
  PasteWithTheButton(table);
  EXPECT_EQ(program.AnswerMessageBox(), L"Не удалось разобрать текст в буфере обмена: строка 2, столбец 2: Пустая "
                                        L"ячейка: в каждой ячейке таблицы должно быть число");
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "0|5", "1|7"}));

  // Ctrl+V into the first cell's editor: the copy fills the rows from it, the grid growing.
  PutTableOnClipboard(L"x\ty\r\n0\t1\u00A0250,5\r\n0,5\t-2\u00A0000\r\n1\t3,25\r\n");
  ClickTableCell(table, 0, 1);
  program.TakeInput();
  UserChord(VK_CONTROL, 'V');
  program.TakeInput();
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "0|1250.5", "0.5|-2000", "1|3.25"}));

  ClickTableButton(table, kImportTable);
  program.TakeInput();
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "0|0", "1|10", "2|20", "3|30"}));
}

// The decimal mark of the user's own settings, as the program started here reads it.
bool TableUserMarkIsComma() {
  wchar_t mark[4] = {};
  return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, mark, 4) > 0 && mark[0] == L',';
}

// A CSV of decimal commas, every cell with a comma quoted (as a decimal-comma spreadsheet or
// Python's csv module writes it between commas), imports as its points: one text, one decimal mark.
// One spreadsheet cell "1,125" with its line end, pasted with Ctrl+V on a "Вход" or a "Выход" cell
// (its editor closed), is that cell's number alone, read by the user's own decimal mark, never 1 and
// 125 in two cells. Escape in a cell's editor ends the edit alone, the pasted table and the typed
// text staying; the next Escape closes the dialog as "Отмена".
void ExpectOneMarkAndPastesWhereAimed(const wchar_t* schemeName) {
  const std::wstring file = WriteTableScheme(schemeName);
  const std::wstring csv = TempFolder() + L"dalv table quoted commas.csv";
  WriteBytes(csv, "x,y\r\n0,\"0,5\"\r\n1,\"1,125\"\r\n2,\"2,25\"\r\n");
  EmptyTableClipboard();
  Program program(L"\"" + file + L"\"", {csv});
  ASSERT_TRUE(program.Started());
  TableDialogWindows table = OpenTableDialog(program);
  ASSERT_NE(table.dialog, nullptr);
  ASSERT_EQ(table.buttons.size(), 8u);

  ClickTableButton(table, kImportTable);
  program.TakeInput();
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "0|0.5", "1|1.125", "2|2.25"}));

  const std::string oneCell = TableUserMarkIsComma() ? "1.125" : "1125";
  const struct {
    int column, row;
    std::vector<std::string> table;
  } pastes[] = {
      {0, 2, {"x|y", "0|0.5", oneCell + "|1.125", "2|2.25"}},
      {1, 3, {"x|y", "0|0.5", oneCell + "|1.125", "2|" + oneCell}},
  };
  for (const auto& p : pastes) {
    PutTableOnClipboard(L"1,125\r\n");
    ClickTableCell(table, p.column, p.row);  // its editor opens; Enter closes it, the cell selected
    program.TakeInput();
    UserKey(VK_RETURN);
    program.TakeInput();
    UserChord(VK_CONTROL, 'V');
    program.TakeInput();
    EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
    EXPECT_EQ(CopiedTable(program, table), p.table) << "column " << p.column;
  }

  PutTableOnClipboard(L"0\t5\r\n1\t7\r\n");
  PasteWithTheButton(table);
  program.TakeInput();
  ClickTableCell(table, 1, 1);
  program.TakeInput();
  UserType(L"8");
  UserKey(VK_ESCAPE);
  program.TakeInput();
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
  ASSERT_TRUE(IsWindow(table.dialog) && IsWindowVisible(table.dialog)) << "Escape in the cell closed the dialog";
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "0|8", "1|7"}));
  SetForegroundWindow(table.dialog);
  UserKey(VK_ESCAPE);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(table.dialog); })) << "the next Escape closes the dialog";
  DeleteFileW(csv.c_str());
}

TEST(TableDialogProgram, OneDecimalMarkAPasteWhereAimedAndEscapeInACell) {
  ExpectOneMarkAndPastesWhereAimed(L"dalv table marks.dalv");
}

TEST(TableDialogProgram, OnePastedNumberReadsByTheCommaInTheRussianLocale) {
  ASSERT_TRUE(TableUserMarkIsComma()) << "run in the Russian locale";
  ExpectOneMarkAndPastesWhereAimed(L"dalv table marks ru.dalv");
}

// Writes the file the import's dialog answers with and a table scheme (a generator's where
// `generator`), and empties the clipboard: the program's command line (the scheme's path) for a
// test that starts with them.
std::wstring PrepareTableRun(const wchar_t* schemeName, const std::wstring& imported, const std::string& bytes,
                             bool generator = false) {
  WriteBytes(imported, bytes);
  EmptyTableClipboard();
  return L"\"" + WriteTableScheme(schemeName, generator) + L"\"";
}

::testing::AssertionResult TableDialogOpened(const TableDialogWindows& table) {
  if (!table.dialog) return ::testing::AssertionFailure() << "no table dialog";
  if (table.buttons.size() != 8u) return ::testing::AssertionFailure() << table.buttons.size() << " toolbar buttons";
  return ::testing::AssertionSuccess();
}

// The user's paste on a cell with a real key, its editor closed: a click opens the editor, Enter
// closes it with the cell selected, then `modifier`+`key` (Ctrl+V, Shift+Ins).
void PasteOnClosedCell(Program& program, const TableDialogWindows& table, int column, int row, WORD modifier,
                       WORD key) {
  ClickTableCell(table, column, row);
  program.TakeInput();
  UserKey(VK_RETURN);
  program.TakeInput();
  UserChord(modifier, key);
  program.TakeInput();
}

// The user's Ctrl+V in a cell's open editor over its whole text (one number, which the editor
// then holds), then Enter, which closes the editor with it.
void PasteInCellEditor(Program& program, const TableDialogWindows& table, int column, int row) {
  ClickTableCell(table, column, row);
  program.TakeInput();
  UserKey(VK_END);
  UserChord(VK_SHIFT, VK_HOME);
  UserChord(VK_CONTROL, 'V');
  program.TakeInput();
  UserKey(VK_RETURN);
  program.TakeInput();
}

// A web page's table alone on the clipboard, its block of odd or of even length, pastes with a
// real Ctrl+V on a cell, in a cell's editor and with "Вставить"; one number whose digits plain
// spaces group, pasted on a cell (Ctrl+V, Shift+Ins, in its editor), is that cell's, in the last
// column too; an 8-bit table file that ends in a zero imports as the 8-bit text it is.
TEST(TableDialogProgram, WebTablesOfEitherLengthAndGroupedNumbersPasteWhereAimed) {
  const std::wstring imported = TempFolder() + L"dalv table zero end.txt";
  // The file's zero at an odd offset.
  Program program(PrepareTableRun(L"dalv table web.dalv", imported, std::string("x\ty\r\n0\t1\r\n2\t3\0", 14)),
                  {imported});
  ASSERT_TRUE(program.Started());
  TableDialogWindows table = OpenTableDialog(program);
  ASSERT_TRUE(TableDialogOpened(table));

  const std::string oneCell = TableUserMarkIsComma() ? "1.125" : "1125";
  const std::string webRow = "<table><tr><td>7</td><td>1,125</td></tr></table>";
  for (HtmlBlockLength length : kHtmlBlockLengths) {
    const char* name = HtmlBlockLengthName(length);
    PutTableOnClipboard(L"0\t0\r\n0.1\t0.5\r\n0.5\t1\r\n");  // the block's own table again
    PasteWithTheButton(table);
    program.TakeInput();
    ASSERT_TRUE(PutHtmlOnlyOnClipboard(nullptr, webRow, length)) << name;
    PasteOnClosedCell(program, table, 0, 1, VK_CONTROL, 'V');
    EXPECT_FALSE(program.HasMessageBox()) << name << ": " << Utf8(program.AnswerMessageBox());
    EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "7|" + oneCell, "0.1|0.5", "0.5|1"}))
        << name << ", Ctrl+V on the grid";

    ASSERT_TRUE(PutHtmlOnlyOnClipboard(nullptr, "<table><tr><td>8</td><td>2,5</td></tr></table>", length)) << name;
    ClickTableCell(table, 0, 2);
    program.TakeInput();
    UserChord(VK_CONTROL, 'V');
    program.TakeInput();
    EXPECT_FALSE(program.HasMessageBox()) << name << ": " << Utf8(program.AnswerMessageBox());
    EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "7|" + oneCell, "8|2.5", "0.5|1"}))
        << name << ", Ctrl+V in the editor";

    ASSERT_TRUE(PutHtmlOnlyOnClipboard(nullptr, "<table><tr><td>0</td><td>5</td></tr><tr><td>1</td><td>7</td></tr>"
                                                "<tr><td>2</td><td>9</td></tr></table>",
                                       length))
        << name;
    PasteWithTheButton(table);
    program.TakeInput();
    EXPECT_FALSE(program.HasMessageBox()) << name << ": " << Utf8(program.AnswerMessageBox());
    EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "0|5", "1|7", "2|9"}))
        << name << ", \"Вставить\"";
  }

  const struct {
    const char* door;
    const wchar_t* pasted;
    int column, row;
    WORD modifier, key;  // none: Ctrl+V in the cell's editor
    std::vector<std::string> table;
  } grouped[] = {
      {"Ctrl+V on the last column", L"1 000\r\n", 1, 1, VK_CONTROL, 'V', {"x|y", "0|1000", "1|7", "2|9"}},
      {"Shift+Ins on the last column", L"-3 226 761,4472", 1, 2, VK_SHIFT, VK_INSERT,
       {"x|y", "0|1000", "1|-3226761.4472", "2|9"}},
      {"Ctrl+V on the first column", L"1 000.5", 0, 3, VK_CONTROL, 'V',
       {"x|y", "0|1000", "1|-3226761.4472", "1000.5|9"}},
      {"Ctrl+V in the last column's editor", L"2 500", 1, 3, 0, 0, {"x|y", "0|1000", "1|-3226761.4472", "1000.5|2500"}},
  };
  for (const auto& g : grouped) {
    PutTableOnClipboard(g.pasted);
    if (g.key) {
      PasteOnClosedCell(program, table, g.column, g.row, g.modifier, g.key);
    } else {
      PasteInCellEditor(program, table, g.column, g.row);
    }
    EXPECT_FALSE(program.HasMessageBox()) << g.door << ": " << Utf8(program.AnswerMessageBox());
    EXPECT_EQ(CopiedTable(program, table), g.table) << g.door;
  }

  ClickTableButton(table, kImportTable);
  program.TakeInput();
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "0|1", "2|3"}));
  DeleteFileW(imported.c_str());
}

// Lines of numbers with blanks (plain, no-break) between digit groups are a column in both table
// dialogs: pasted on a cell of either column with real keys (Ctrl+V or Shift+Ins on the closed cell,
// Ctrl+V in its editor), a number a line down that column, the other column as it was; through
// "Вставить" and "Импорт из файла", which want pairs, refused naming the first line. A web page's
// number without a table pastes as the number.
TEST(TableDialogProgram, AColumnOfGroupedNumbersIsANumberALineByEveryDoorOfBothDialogs) {
  const std::wstring pairsRefusal = L"строка 1, столбец 2: В строке одно число \"%s\": строки текста — столбец "
                                    L"чисел с пробелами между разрядами, а не пары чисел; разделите числа пары "
                                    L"табуляцией или точкой с запятой";
  auto refusalOf = [&](const wchar_t* first) {
    std::wstring words = pairsRefusal;
    return words.replace(words.find(L"%s"), 2, first);
  };
  const struct {
    const wchar_t* title;
    bool generator;
    std::vector<std::string> table;  // the default table, its heading first
  } dialogs[] = {
      {kTableDialogTitle, false, {"x|y", "0|0", "0.1|0.5", "0.5|1"}},
      {L"Табличный генератор", true, {"Время [сек]|Значение", "0|0", "1|3", "3|2", "4|2"}},
  };
  for (const auto& d : dialogs) {
    const std::wstring imported = TempFolder() + L"dalv table column.txt";
    Program program(PrepareTableRun(d.generator ? L"dalv generator column.dalv" : L"dalv table column.dalv", imported,
                                    "1 234,5\r\n2 345,25\r\n17,5\r\n", d.generator),
                    {imported});
    ASSERT_TRUE(program.Started());
    TableDialogWindows table =
        OpenTableDialog(program, d.title, d.generator ? kGeneratorBlockMiddle : kTableBlockMiddle);
    ASSERT_TRUE(TableDialogOpened(table));
    const std::string& heading = d.table[0];
    std::vector<std::string> expected = d.table;
    const struct {
      const char* door;
      const wchar_t* pasted;
      int column;
      WORD modifier, key;  // none: Ctrl+V in the cell's editor
      std::vector<std::string> lines;  // the column's cells from row 1 down
    } pastes[] = {
        {"Ctrl+V on a closed \"Вход\" cell", L"1 000\r\n2 000\r\n3 000", 0, VK_CONTROL, 'V', {"1000", "2000", "3000"}},
        {"Shift+Ins on a closed \"Выход\" cell", L"1 234,5\r\n2 345,25\r\n17,5", 1, VK_SHIFT, VK_INSERT,
         {"1234.5", "2345.25", "17.5"}},
        {"Ctrl+V in a \"Вход\" cell's editor", L"5\u00A0000,5\r\n6\u00A0000,5\r\n", 0, 0, 0, {"5000.5", "6000.5"}},
    };
    for (const auto& p : pastes) {
      PutTableOnClipboard(p.pasted);
      if (p.key) {
        PasteOnClosedCell(program, table, p.column, 1, p.modifier, p.key);
      } else {
        ClickTableCell(table, p.column, 1);  // its editor opens
        program.TakeInput();
        UserChord(VK_CONTROL, 'V');
        program.TakeInput();
      }
      EXPECT_FALSE(program.HasMessageBox()) << p.door << ": " << Utf8(program.AnswerMessageBox());
      for (size_t i = 0; i < p.lines.size(); ++i) {
        std::string& row = expected[i + 1];
        const size_t bar = row.find('|');
        row = p.column == 0 ? p.lines[i] + row.substr(bar) : row.substr(0, bar + 1) + p.lines[i];
      }
      EXPECT_EQ(CopiedTable(program, table), expected) << p.door;
    }

    PutTableOnClipboard(L"1 000\r\n2 000\r\n3 000\r\n");
    PasteWithTheButton(table);
    ASSERT_TRUE(WaitUntil([&] { return program.HasMessageBox(); }));
    SaveScreenshot(program.FindBox(), d.generator ? u"table_generator_column_refused.png" : u"table_column_refused.png");
    EXPECT_EQ(program.AnswerMessageBox(), L"Не удалось разобрать текст в буфере обмена: " + refusalOf(L"1 000"));
    ClickTableButton(table, kImportTable);
    EXPECT_EQ(program.AnswerMessageBox(), L"Ошибка разбора файла: " + refusalOf(L"1 234,5"));
    EXPECT_EQ(CopiedTable(program, table), expected) << "refused by \"Вставить\" and \"Импорт из файла\"";

    ASSERT_TRUE(PutHtmlOnlyOnClipboard(nullptr, "<p>1 000</p>", HtmlBlockLength::kEven));
    PasteOnClosedCell(program, table, 1, 3, VK_CONTROL, 'V');
    EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
    expected[3] = expected[3].substr(0, expected[3].find('|') + 1) + "1000";
    EXPECT_EQ(CopiedTable(program, table), expected) << heading << ": a web page's number";
    DeleteFileW(imported.c_str());
  }
}

// A web page's table alone on the clipboard pastes by a cell editor's own menu as Ctrl+V pastes it:
// the user's right click in the open editor, then "Вставить" chosen by its key, "в".
TEST(TableDialogProgram, TheCellEditorsMenuPastesAWebTableAsCtrlVDoes) {
  const std::wstring file = WriteTableScheme(L"dalv table editor menu.dalv");
  EmptyTableClipboard();
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  TableDialogWindows table = OpenTableDialog(program);
  ASSERT_TRUE(TableDialogOpened(table));
  ASSERT_TRUE(PutHtmlOnlyOnClipboard(nullptr, "<table><tr><td>4</td><td>5</td></tr></table>", HtmlBlockLength::kOdd));
  ClickTableCell(table, 0, 2);  // its editor opens
  program.TakeInput();
  POINT screen = {kTableXColumnMiddle, 2 * kTableRowHeight + kTableRowHeight / 2};
  ClientToScreen(table.grid, &screen);
  SendMouseMove(screen);
  INPUT buttons[2] = {AbsoluteMouseInput(screen, MOUSEEVENTF_RIGHTDOWN), AbsoluteMouseInput(screen, MOUSEEVENTF_RIGHTUP)};
  SendInput(2, buttons, sizeof(INPUT));
  ASSERT_TRUE(WaitUntil([] { return IsWindowVisible(FindWindowExW(nullptr, nullptr, L"#32768", nullptr)) != FALSE; }))
      << "the editor's menu";
  UserType(L"в");  // the item's key
  program.TakeInput();
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "0|0", "4|5", "0.5|1"}));
  DeleteFileW(file.c_str());
}

// The decimal mark of the prefix's settings now (Wine's registry, read afresh: a program's own
// reading of it is kept once read).
std::wstring TableSettingsDecimalMark() {
  wchar_t mark[8] = {};
  DWORD size = sizeof mark;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\International", L"sDecimal", RRF_RT_REG_SZ, nullptr, mark,
                   &size) != ERROR_SUCCESS)
    return L"<none>";
  return mark;
}

// Starts a program of the prefix (its reg.exe, which only reads) in the Linux locale `locale`, from
// Linux as tools/run.sh starts its helpers (a Windows program's child keeps its parent's locale),
// and waits until the prefix's decimal mark is `mark`: as every program that starts in the prefix,
// it writes its locale's settings there.
bool RunPrefixProgramInLocale(const std::string& locale, const wchar_t* mark) {
  return RunOnLinux("/bin/sh -c \"LC_ALL=" + locale +
                        " wine reg.exe query 'HKCU\\Control Panel\\International' /v sDecimal >/dev/null 2>&1\"",
                    [mark] { return TableSettingsDecimalMark() == mark; });
}

// The decimal mark is the program's settings as it started: another locale's program started in
// the prefix afterwards rewrites them (as tools/run.sh's own helpers did), and "1,125" still reads
// 1.125 by every door that reads a table (Ctrl+V on a cell, in its editor, "Вставить", the import).
TEST(TableDialogProgram, TheDecimalMarkIsTheProgramsAsItStartedInTheRussianLocale) {
  ASSERT_EQ(TableSettingsDecimalMark(), L",") << "run in the Russian locale";
  const std::wstring imported = TempFolder() + L"dalv table mark held.txt";
  Program program(PrepareTableRun(L"dalv table mark held.dalv", imported, "x\ty\r\n4\t4,125\r\n"), {imported});
  ASSERT_TRUE(program.Started());
  TableDialogWindows table = OpenTableDialog(program);
  ASSERT_TRUE(TableDialogOpened(table));

  ASSERT_TRUE(RunPrefixProgramInLocale("C.UTF-8", L".")) << "an English program rewrites the settings";

  PutTableOnClipboard(L"1,125\r\n");
  PasteOnClosedCell(program, table, 0, 1, VK_CONTROL, 'V');
  PutTableOnClipboard(L"2,125");
  PasteInCellEditor(program, table, 1, 1);
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "1.125|2.125", "0.1|0.5", "0.5|1"}));

  PutTableOnClipboard(L"x\ty\r\n3\t3,125\r\n");
  PasteWithTheButton(table);
  program.TakeInput();
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "3|3.125"}));

  ClickTableButton(table, kImportTable);
  program.TakeInput();
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "4|4.125"}));

  // The prefix's settings back in the Russian locale, for the tests after this one.
  EXPECT_TRUE(RunPrefixProgramInLocale("ru_RU.UTF-8", L","));
  DeleteFileW(imported.c_str());
}

// UTF-16 bytes of a text, little-endian, or big-endian after its mark FE FF.
std::string TableUtf16Bytes(const std::wstring& text, bool bigEndianMarked) {
  std::string bytes = bigEndianMarked ? "\xFE\xFF" : "";
  for (wchar_t c : text) {
    const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
    bytes += bigEndianMarked ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// With the user's decimal comma a text that reads two ways is refused by "Вставить" as a paste on a
// "Вход" cell refuses it, naming its first line: decimal commas a line ("0,5" over "1,5"), a web
// page showing "2,5" (on a cell it is that cell's 2.5); grouped numbers beside a line that splits
// (a doubled group blank on a "Вход" cell, with Ctrl+V on the closed cell and in its editor; "4 5"
// in a file) fill no column and no pairs, the "Выход" column kept. UTF-16 files import whatever
// their heading holds and whichever their byte order: a box line U+2500 without a mark, a
// big-endian file after its mark.
TEST(TableDialogProgram, TextsThatReadTwoWaysAreRefusedByEveryDoorInTheRussianLocale) {
  ASSERT_TRUE(TableUserMarkIsComma()) << "run in the Russian locale";
  const std::wstring groups = TempFolder() + L"dalv table split groups.txt";
  const std::wstring boxLine = TempFolder() + L"dalv table box line.txt";
  const std::wstring bigEndian = TempFolder() + L"dalv table big-endian.txt";
  WriteBytes(boxLine, TableUtf16Bytes(L"Вход \u2500 x\tВыход\r\n4\t5,5\r\n", false));
  WriteBytes(bigEndian, TableUtf16Bytes(L"Вход\tВыход\r\n0\t1,5\r\n2\t3\r\n", true));
  Program program(PrepareTableRun(L"dalv table two ways.dalv", groups, "1 000\r\n2 000\r\n4 5\r\n"),
                  {groups, boxLine, bigEndian});
  ASSERT_TRUE(program.Started());
  TableDialogWindows table = OpenTableDialog(program);
  ASSERT_TRUE(TableDialogOpened(table));
  const std::wstring pasteRefused = L"Не удалось разобрать текст в буфере обмена: строка ";
  auto twoWays = [](const wchar_t* number) {
    return std::wstring(L"1, столбец 1: Текст читается двояко: запятая в \"") + number +
           L"\" — десятичная или разделяет ячейки; разделите ячейки табуляцией или точкой с запятой";
  };

  PutTableOnClipboard(L"0,5\r\n1,5\r\n2,5\r\n");
  PasteWithTheButton(table);
  if (WaitUntil([&] { return program.HasMessageBox(); }))
    SaveScreenshot(program.FindBox(), u"table_two_ways_refused.png");
  EXPECT_EQ(program.AnswerMessageBox(), pasteRefused + twoWays(L"0,5")) << "\"Вставить\"";
  PutTableOnClipboard(L"0,5\r\n1,5\r\n2,5\r\n");
  PasteOnClosedCell(program, table, 0, 1, VK_CONTROL, 'V');
  EXPECT_EQ(program.AnswerMessageBox(), pasteRefused + twoWays(L"0,5")) << "Ctrl+V on a \"Вход\" cell";
  EXPECT_EQ(CopiedTable(program, table), kDefaultTable);

  ASSERT_TRUE(PutHtmlOnlyOnClipboard(nullptr, "<p>2,5</p>", HtmlBlockLength::kEven));
  PasteWithTheButton(table);
  EXPECT_EQ(program.AnswerMessageBox(), pasteRefused + twoWays(L"2,5")) << "a web page's 2,5 by \"Вставить\"";
  ASSERT_TRUE(PutHtmlOnlyOnClipboard(nullptr, "<p>2,5</p>", HtmlBlockLength::kEven));
  PasteOnClosedCell(program, table, 0, 2, VK_CONTROL, 'V');
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "0|0", "2.5|0.5", "0.5|1"}));

  const std::wstring doubled = L"1, столбец 1: В строке одно число \"1 000\" с пробелами между разрядами, а в строке "
                               L"2 — не одно: \"2  000\"; пишите в строке одно число или разделяйте числа табуляцией "
                               L"или точкой с запятой";
  PutTableOnClipboard(L"1 000\r\n2  000\r\n");
  PasteOnClosedCell(program, table, 0, 1, VK_CONTROL, 'V');
  EXPECT_EQ(program.AnswerMessageBox(), pasteRefused + doubled) << "Ctrl+V on a closed \"Вход\" cell";
  PutTableOnClipboard(L"1 000\r\n2  000\r\n");
  ClickTableCell(table, 0, 1);  // its editor opens
  program.TakeInput();
  UserChord(VK_CONTROL, 'V');
  program.TakeInput();
  EXPECT_EQ(program.AnswerMessageBox(), pasteRefused + doubled) << "Ctrl+V in a \"Вход\" cell's editor";
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "0|0", "2.5|0.5", "0.5|1"}))
      << "the \"Выход\" column kept";

  ClickTableButton(table, kImportTable);
  EXPECT_EQ(program.AnswerMessageBox(),
            L"Ошибка разбора файла: строка 1, столбец 1: В строке одно число \"1 000\" с пробелами между разрядами, а "
            L"в строке 3 — не одно: \"4 5\"; пишите в строке одно число или разделяйте числа табуляцией или точкой с "
            L"запятой");
  ClickTableButton(table, kImportTable);
  program.TakeInput();
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "4|5.5"})) << "a box line in the heading";
  ClickTableButton(table, kImportTable);
  program.TakeInput();
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "0|1.5", "2|3"})) << "big-endian";
  for (const std::wstring& f : {groups, boxLine, bigEndian}) DeleteFileW(f.c_str());
}

// "Экспорт в Excel" of the table onto the scheme file whose window shows the block: refused with
// the words of "Сохранить как…", the scheme unchanged and the dialog open.
TEST(TableDialogProgram, ExportOntoTheSchemeItsWindowShowsIsRefused) {
  const std::wstring file = WriteTableScheme(L"dalv table exported over.dalv");
  const std::string scheme = ReadBytes(file);
  Program program(L"\"" + file + L"\"", {file});
  ASSERT_TRUE(program.Started());
  TableDialogWindows table = OpenTableDialog(program);
  ASSERT_NE(table.dialog, nullptr);
  ASSERT_EQ(table.buttons.size(), 8u);
  ClickTableButton(table, kExportTable);
  EXPECT_EQ(program.AnswerMessageBox(),
            L"Файл \"" + file + L"\" открыт в другом окне! Закройте его или выберите другое имя.");
  const std::string after = ReadBytes(file);
  EXPECT_TRUE(after == scheme) << "unchanged byte for byte: " << after.size() << " bytes for " << scheme.size();
  EXPECT_TRUE(IsWindowVisible(table.dialog));
  EXPECT_EQ(program.TestFile(L"shell.txt"), "") << "nothing opened in Excel";
  DeleteFileW(file.c_str());
}

// "Экспорт в Excel" on a machine without Excel, from the table dialog and from the transient
// window: the message says so in front with the keyboard (Enter closes it), and only then is the
// file shown in Explorer, whose window would have taken the front from the message.
TEST(TableDialogProgram, WithoutExcelTheExportSaysSoWithTheKeyboardThenShowsTheFile) {
  constexpr int kTransientExport = 59255;
  const std::wstring table = WriteTableScheme(L"dalv table export without excel.dalv");
  const std::wstring exported = TempFolder() + L"dalv export without excel.xls";
  struct Door {
    const char* what;
    std::wstring scheme;
    std::function<bool(Program&)> exportTable;  // with the program showing its scheme
  };
  const Door doors[] = {
      {"the table dialog", table,
       [](Program& program) {
         TableDialogWindows dialog = OpenTableDialog(program);
         if (dialog.buttons.size() != 8u) return false;
         ClickTableButton(dialog, kExportTable);
         return true;
       }},
      {"the transient window", DALV_TRANSIENT_FIXTURE,
       [](Program& program) {
         HWND transient = RunTransientByUser(program, program.MainWindow());
         HWND button = transient ? ToolbarButton(transient, kTransientExport) : nullptr;
         if (!button) return false;
         UserClicks(button, POINT{8, 8}, 1);
         return true;
       }},
  };
  for (const Door& door : doors) {
    SCOPED_TRACE(door.what);
    Program program(L"\"" + door.scheme + L"\"", {exported});
    ASSERT_TRUE(program.Started());
    program.WriteTestFile(L"missing-programs.txt", "excel\n");
    ASSERT_TRUE(door.exportTable(program));
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = program.FindBox()) != nullptr; }));
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    EXPECT_EQ(std::wstring(text), L"Не удалось запустить Excel. Откройте файл \"" + exported + L"\" самостоятельно!");
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box; })) << DescribeFront();
    EXPECT_TRUE(WaitForFocus(box)) << "the keyboard in the message";
    EXPECT_TRUE(WaitForDisplayFocus(box)) << "the display's keyboard in the message";
    const std::string excel = "excel \"" + Utf8(exported) + "\"\n";
    EXPECT_EQ(program.TestFile(L"shell.txt"), excel) << "nothing else started while the message waits";
    ASSERT_TRUE(DisplayKeys("Return"));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << "Enter closed the message";
    EXPECT_TRUE(WaitUntil([&] {
      return program.TestFile(L"shell.txt") == excel + "explorer /select,\"" + Utf8(exported) + "\"\n";
    })) << "then the file shown in Explorer: " << program.TestFile(L"shell.txt");
    const std::string bytes = ReadBytes(exported);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << "the table was written";
  }
  DeleteFileW(exported.c_str());
  DeleteFileW(table.c_str());
}

TEST(TableDialogProgram, RowCommandsWithACellEditorOpenMoveWholeRows) {
  const std::wstring file = WriteTableScheme(L"dalv table rows.dalv");
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  TableDialogWindows table = OpenTableDialog(program);
  ASSERT_NE(table.dialog, nullptr);
  ASSERT_EQ(table.buttons.size(), 8u);

  const struct {
    const char* step;
    int column, row;       // the cell clicked: its editor opens
    const wchar_t* typed;  // typed over its text (null: nothing)
    TableButton button;    // clicked with the editor open, where no key is pressed
    WORD key;              // pressed in the editor instead (0: none), with Ctrl where `ctrl`
    bool ctrl;
    std::vector<std::string> table;
  } steps[] = {
      {"down, the x cell just opened", 0, 2, nullptr, kRowDown, 0, false, {"x|y", "0|0", "0.5|1", "0.1|0.5"}},
      {"up, the x cell typed", 0, 3, L"0.25", kRowUp, 0, false, {"x|y", "0|0", "0.25|0.5", "0.5|1"}},
      {"down, the y cell typed", 1, 1, L"7", kRowDown, 0, false, {"x|y", "0.25|0.5", "0|7", "0.5|1"}},
      {"Ctrl+Down in the editor", 0, 2, L"3", kRowDown, VK_DOWN, true, {"x|y", "0.25|0.5", "0.5|1", "3|7"}},
      {"add, a cell typed", 1, 1, L"9", kAddRow, 0, false, {"x|y", "0.25|9", "0.5|1", "3|7", "|"}},
      {"delete, the cell typed in another row", 0, 2, L"6", kDeleteRow, 0, false, {"x|y", "0.25|9", "3|7", "|"}},
      {"Insert in the editor", 0, 2, L"4", kAddRow, VK_INSERT, false, {"x|y", "0.25|9", "4|7", "|", "|"}},
      {"Ctrl+Delete in the editor", 1, 1, L"8", kDeleteRow, VK_DELETE, true, {"x|y", "4|7", "|", "|"}},
  };
  for (const auto& s : steps) {
    ClickTableCell(table, s.column, s.row);
    program.TakeInput();
    if (s.typed) UserType(s.typed);
    if (s.key && s.ctrl) {
      UserChord(VK_CONTROL, s.key);
    } else if (s.key) {
      UserKey(s.key);
    } else {
      ClickTableButton(table, s.button);
    }
    program.TakeInput();
    EXPECT_FALSE(program.HasMessageBox()) << s.step << ": " << Utf8(program.AnswerMessageBox());
    EXPECT_EQ(CopiedTable(program, table), s.table) << s.step;
  }

  // A typed text the cell's rule refuses stops the command: said, and no row moves.
  ClickTableCell(table, 1, 1);
  program.TakeInput();
  UserType(L"\u22125");
  ClickTableButton(table, kRowDown);
  const std::wstring said = program.AnswerMessageBox();
  EXPECT_EQ(said.rfind(L"Строка 1, столбец \"Выход\": ", 0), 0u) << Utf8(said);
  EXPECT_NE(said.find(L"-5"), std::wstring::npos) << Utf8(said);
  EXPECT_EQ(CopiedTable(program, table), std::vector<std::string>({"x|y", "4|\xE2\x88\x92" "5", "|", "|"}));
}

}  // namespace
