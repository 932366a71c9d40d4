// The numbers of a pasted or imported table: the separator and the decimal mark decided once for
// the whole text (the mark its cells show, else a semicolon text's comma, else the user's), one
// cell a number (decimal commas, digit groups, a text that reads two ways or shows two marks
// refused), rows with a cell missing, empty or too many refused by row and column, nothing paired
// across rows, one number pasted in place kept in its cell, lines of grouped numbers a column; and
// 540 tables written by Python's csv module or as web pages, 3 000 lines of one number and 1 500
// columns of grouped numbers (tools/gen_table_texts.py) read as meant or refused where they must
// be, in the locale that wrote them and in the other.
#include "model/table_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "model/stream.h"
#include "support/fixtures.h"

namespace {

const TableShape kTablePointRows = {2, 2, true, false, {}};

// The numbers of a text as "a b / c d" (rows), or "refuse ROW COLUMN: words".
std::string TableNumbersShown(const TableNumbers& numbers) {
  if (numbers.result == TableReadResult::kRefused)
    return "refuse " + std::to_string(numbers.row) + " " + std::to_string(numbers.column) + ": " +
           Utf8(numbers.refusal);
  if (!numbers.ok()) return "none";
  std::string shown;
  for (size_t i = 0; i < numbers.values.size(); ++i) {
    if (i) shown += i % static_cast<size_t>(numbers.columns) ? " " : " / ";
    char buffer[32];
    shown.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, numbers.values[i]).ptr);
  }
  return shown;
}

std::string TableNumbersOf(const std::u16string& text, const TableShape& shape = kTablePointRows) {
  return TableNumbersShown(ReadTableNumbers(TextTableReader(text), shape));
}

TableShape WithUserMark(TableShape shape, char16_t mark) {
  shape.userDecimalMark = mark;
  return shape;
}

TEST(TableNumbers, ATableReadsAsItsTextMeansIt) {
  const struct {
    const char* name;
    std::u16string text;
    const char* shown;
  } cases[] = {
      // Files and pastes the table dialogs met as other pairs, with no word.
      {"CSV of a script: points and whole numbers", u"t,y\n0,0\n0.5,1.25\n1,2\n1.5,2.75\n2,3\n",
       "0 0 / 0.5 1.25 / 1 2 / 1.5 2.75 / 2 3"},
      {"CSV of whole numbers", u"0,0\r\n1,10\r\n2,20\r\n3,30\r\n", "0 0 / 1 10 / 2 20 / 3 30"},
      {"CSV of small whole numbers", u"0,5\n1,7\n2,9\n3,11\n", "0 5 / 1 7 / 2 9 / 3 11"},
      {"CSV with a negative cell", u"26,-13\n1,2", "26 -13 / 1 2"},
      {"Russian spreadsheet copy: no-break thousands", u"x\ty\r\n0\t1\u00A0250,5\r\n1\t2\u202F000\r\n",
       "0 1250.5 / 1 2000"},
      {"English spreadsheet copy: thousands commas", u"1\t1,234.5\r\n2\t-12,345,678\r\n", "1 1234.5 / 2 -12345678"},
      {"a thousands comma settled by the text's decimal point", u"1\t1,250\r\n2\t0.5", "1 1250 / 2 0.5"},
      {"a three-decimal comma settled by the text's decimal comma", u"1;1,250\n2;0,5", "1 1.25 / 2 0.5"},
      {"semicolons and decimal commas, quoted", u"\"t\";\"v\"\n\"1,5\";\"2\"\n\"0,25\";\"-1\"", "1.5 2 / 0.25 -1"},
      {"blanks and decimal commas", u"0,5 1,25\n2 3,5\n", "0.5 1.25 / 2 3.5"},
      {"blanks and points", u"  7   8  \n1e-3 -2E2", "7 8 / 0.001 -200"},
      {"comma and blank, the blank no number", u"10, 20\n30, 40", "10 20 / 30 40"},
      {"HTML at the first byte, blanks and entities in a number",
       u"<html><body><table><tr><td>1</td><td>1&nbsp;000</td></tr><tr><td>2</td><td><b>1 234,5</b></td></tr>",
       "1 1000 / 2 1234.5"},
      {"headings and blank lines passed over", u"Время [сек]\tЗначение\r\n\r\n0\t1\r\n\r\n2\t3\r\n\r\n", "0 1 / 2 3"},
      {"exact numbers", u"1e-8\t0.30000000000000004\n5e-324\t1.7976931348623157e+308",
       "1e-08 0.30000000000000004 / 5e-324 1.7976931348623157e+308"},
      // Refused by row and column, with the words of the fault.
      {"an empty cell", u"0\t1\r\n1\t\r\n2\t5\r\n3\t7\r\n",
       "refuse 2 2: Пустая ячейка: в каждой ячейке таблицы должно быть число"},
      {"an empty first cell", u"0;1\n;2", "refuse 2 1: Пустая ячейка: в каждой ячейке таблицы должно быть число"},
      {"a missing cell", u"0\t1\n5\n", "refuse 2 2: В строке 1 ячейка вместо 2 (ячейки разделены табуляцией)"},
      {"an extra cell", u"1 2 99\n3 4", "refuse 1 3: В строке 3 ячейки вместо 2 (ячейки разделены пробелами)"},
      {"a row of one number is not paired with the next", u"1\n2 3\n4 5",
       "refuse 1 2: В строке 1 ячейка вместо 2 (ячейки разделены пробелами)"},
      {"CSV of three columns", u"1,2,3\n4,5,6", "refuse 1 3: В строке 3 ячейки вместо 2 (ячейки разделены запятыми)"},
      {"the headings' separator is the numbers' too", u"t;y\n614,7", "refuse 2 2: В строке 1 ячейка вместо 2 "
       "(ячейки разделены точкой с запятой)"},
      {"HTML row short of a cell", u"<html><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr>",
       "refuse 2 2: В строке 1 ячейка вместо 2 (ячейки таблицы HTML)"},
      {"comma CSV with quoted decimal commas", u"x,y\n0,\"0,5\"\n1,\"1,125\"\n2,\"2,25\"\n",
       "0 0.5 / 1 1.125 / 2 2.25"},
      {"comma CSV, every cell quoted, three decimals", u"x,y\n\"0,5\",\"1,250\"\n\"1,5\",\"2,5\"\n2,\"-79,555\"\n",
       "0.5 1.25 / 1.5 2.5 / 2 -79.555"},
      {"semicolons and three decimals", u"t;y\n27;-52,689\n-36;94,336\n-2;-10", "27 -52.689 / -36 94.336 / -2 -10"},
      {"HTML: rows in a comment are none", u"<html><table><!-- <tr><td>9</td><td>9</td></tr> --><tr><td>1</td><td>2</td>",
       "1 2"},
      {"HTML: a comment left open holds the rest", u"<html><tr><td>1</td><td>2</td></tr><!-- <tr><td>3</td><td>4</td>",
       "1 2"},
      {"two decimal marks", u"1.5\t2\n3\t2,5",
       "refuse 2 2: Число \"2,5\" записано с десятичной запятой, а \"1.5\" в строке 1 — с десятичной точкой: у чисел "
       "таблицы должна быть одна десятичная метка"},
      {"two decimal marks in a comma CSV", u"0.5,\"1,5\"",
       "refuse 1 2: Число \"1,5\" записано с десятичной запятой, а \"0.5\" в строке 1 — с десятичной точкой: у чисел "
       "таблицы должна быть одна десятичная метка"},
      {"HTML: a line break in a cell is two numbers", u"<html><tr><td>1</td><td>2<br>3</td></tr>",
       "refuse 1 2: Введено не число: \"2\n3\""},
      {"commas and blanks both fit: it reads two ways, whatever the numbers", u"1,250 500\n2,750 300",
       "refuse 1 1: Текст читается двояко: ячейки разделены запятыми или пробелами; разделите их табуляцией или "
       "точкой с запятой"},
      {"a text that reads two ways", u"1,5 000\n2,5 000",
       "refuse 1 1: Текст читается двояко: ячейки разделены запятыми или пробелами; разделите их табуляцией или "
       "точкой с запятой"},
      {"digits in wrong groups", u"1\t12 34", "refuse 1 2: Введено не число: \"12 34\""},
      // Of two readings refused, the one read further into the line names the cell the user wrote
      // wrong: between commas "abc" lies beyond the third cell between blanks ("857,abc").
      {"a refusal names a cell of the reading it names", u"x,f(x)\n-45 409 857,abc",
       "refuse 2 2: Введено не число: \"abc\""},
      {"the same where the blanks read further", u"x y\n1,5 abc", "refuse 2 2: Введено не число: \"abc\""},
      // Its quotes show a CSV: between blanks "8,207,314",112.829 would be one cell nobody wrote.
      {"a damaged English CSV names its fault where the user wrote it",
       u"t,f(t)\n1.2.3,-1730400.0\n\"8,207,314\",112.829\n7264885,3", "refuse 2 1: Введено не число: \"1.2.3\""},
      {"a point among thousands points", u"1\t1.234.567", "refuse 1 2: Введено не число: \"1.234.567\""},
      {"the typed rule's refusals and hints", u"0\t\u22125", "refuse 1 2: Введено не число: \"\u22125\"; введите: -5"},
      {"not a plain number", u"0\t(8-2)-1", "refuse 1 2: Введено не число: \"(8-2)-1\""},
      {"hexadecimal", u"0\t0x10", "refuse 1 2: Введено не число: \"0x10\""},
      {"beyond a double", u"0\t1e400", "refuse 1 2: Введено не конечное число: \"1e400\""},
      {"a text row after the numbers", u"1 2\nитого 3", "refuse 2 1: Введено не число: \"итого\""},
      {"no number", u"x y z\n", "none"},
      {"nothing", u"", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(TableNumbersOf(c.text), c.shown) << c.name;
}

// Cells pasted in place: a block as wide as its first row, up to the grid's edge, a blank row
// refused where it would move the rows after it.
TEST(TableNumbers, CellsPastedInPlaceKeepTheirPlaces) {
  const TableShape column = {1, 1, false, true, {}};
  const TableShape upToTwo = {1, 2, false, true, {}};
  const struct {
    const char* name;
    std::u16string text;
    const TableShape& shape;
    const char* shown;
  } cases[] = {
      {"a column of decimal commas", u"1,5\n2,25\n", column, "1.5 / 2.25"},
      {"a column of whole numbers", u"5\r\n6\r\n", column, "5 / 6"},
      {"a column with a blank line", u"5\n\n6", column,
       "refuse 2 1: Пустая ячейка: в каждой ячейке таблицы должно быть число"},
      {"two columns where one fits", u"1\t2\n", column,
       "refuse 1 2: В строке 2 ячейки, а в таблице от ячейки вставки до её края 1 столбец"},
      {"two columns where two fit", u"1\t2\n3\t4", upToTwo, "1 2 / 3 4"},
      {"rows unlike the first", u"1\t2\n3\n", upToTwo, "refuse 2 2: В строке 1 ячейка вместо 2 (ячейки разделены табуляцией)"},
      {"commas between two cells by the user's point mark", u"1,5\n2,5\n", upToTwo, "1 5 / 2 5"},
      // One line that is one number is that cell's, wherever the grid has room; the same text means
      // the same with a second line.
      {"one decimal-comma number and a line end", u"0,5\r\n", upToTwo, "0.5"},
      {"one number with no-break thousands", u"1\u00A0250,5", upToTwo, "1250.5"},
      {"the same with a second line", u"1\u00A0250,5\n2", column, "1250.5 / 2"},
      {"one number with thousands commas", u"1,234.5\n", upToTwo, "1234.5"},
      {"the same with a second line", u"1,234.5\n2", column, "1234.5 / 2"},
      {"a point and a comma: two cells", u"0.5,12", upToTwo, "0.5 12"},
      {"semicolons: two cells", u"0,5;12", upToTwo, "0.5 12"},
      {"semicolon rows", u"0,5;12\n1;2", upToTwo, "0.5 12 / 1 2"},
      {"a tab: two cells", u"0,5\t12\r\n", upToTwo, "0.5 12"},
      {"two numbers between blanks", u"1 2", upToTwo, "1 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(TableNumbersOf(c.text, c.shape), c.shown) << c.name;
}

// One line that the cell rule reads as one number, pasted on a cell, is that cell's number on a
// one-wide and on a two-wide place, whatever groups its digits; a tab, a semicolon or cells that no
// one number reads fill cells as before; where neither blanks nor commas read, the reading whose
// cells are all numbers names the fault.
TEST(TableNumbers, OneNumberPastedInPlaceIsThatCellsWhateverGroupsItsDigits) {
  const TableShape column = {1, 1, false, true, {}};
  const TableShape upToTwo = {1, 2, false, true, {}};
  const struct {
    const char* name;
    std::u16string text;
    const char* shown;
    bool oneNumber;  // read the same on one column; else on two only
  } cases[] = {
      {"plain-space groups", u"1 000", "1000", true},
      {"plain-space groups and a line end", u"1 000\r\n", "1000", true},
      {"plain-space groups and a decimal comma", u"-3 226 761,4472", "-3226761.4472", true},
      {"plain-space groups and a decimal point", u"1 000.5\n", "1000.5", true},
      {"no-break groups", u"1\u00A0000", "1000", true},
      {"thin-space groups", u"12\u2009345\u2009678", "12345678", true},
      {"narrow no-break groups", u"-7\u202F000,25", "-7000.25", true},
      {"comma groups", u"1,234,567\r\n", "1234567", true},
      {"blanks around", u"  1 000  \n", "1000", true},
      {"a point and a blank", u"0.5 12", "0.5 12", false},
      {"a semicolon", u"0,5;12", "0.5 12", false},
      {"a point and a comma", u"0.5,12", "0.5 12", false},
      {"a tab", u"1 000\t2", "1000 2", false},
      {"a blank where no group is", u"1 00", "1 0", false},
      {"the numbers' blanks misshapen, the commas' cell no number", u"1\n2 345\n6,7 8",
       "refuse 2 2: В строке 2 ячейки вместо 1 (ячейки разделены пробелами)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TableNumbersOf(c.text, upToTwo), c.shown) << c.name << " on two columns";
    if (c.oneNumber) {
      EXPECT_EQ(TableNumbersOf(c.text, column), c.shown) << c.name << " on one column";
    }
  }
  // Lines of grouped numbers are a number a line on either; lines that are no number each fill
  // cells as before.
  const struct {
    const char* name;
    std::u16string text;
    const char* onOne;
    const char* onTwo;
  } lines[] = {
      {"plain-space groups", u"1 000\n2 000\n", "1000 / 2000", "1000 / 2000"},
      {"groups and decimal commas", u"-3 226,5\r\n1 000\r\n", "-3226.5 / 1000", "-3226.5 / 1000"},
      {"no number a line", u"0.5 12\n3 4", "refuse 1 2: В строке 2 ячейки, а в таблице от ячейки вставки до её края 1 столбец",
       "0.5 12 / 3 4"},
      {"a line no number", u"1 000\n2 abc", "refuse 2 1: Введено не число: \"2 abc\"",
       "refuse 2 2: Введено не число: \"abc\""},
  };
  for (const auto& c : lines) {
    EXPECT_EQ(TableNumbersOf(c.text, column), c.onOne) << c.name << " on one column";
    EXPECT_EQ(TableNumbersOf(c.text, upToTwo), c.onTwo) << c.name << " on two columns";
  }
}

// Where blanks and commas both split a text into numbers and only their rows' widths are wrong, the
// split with fewer rows of the wrong width names the fault; with as many, the commas, unless their
// cells hold a plain space, which between blanks separates.
TEST(TableNumbers, OfTwoSplitsWithRowsOfWrongWidthsTheFewerNamesTheFault) {
  const std::string wrongWidth = "В строке 1 ячейка вместо 2 (ячейки разделены ";
  const struct {
    const char* name;
    std::u16string text;
    std::string shown;
  } cases[] = {
      {"fewer rows of the wrong width between commas", u"1,2 345\n5,6\n6\n7,8 901",
       "refuse 3 2: " + wrongWidth + "запятыми)"},
      {"fewer between blanks", u"1,2 ,3\n4 ,5\n6 ,7\n8", "refuse 4 2: " + wrongWidth + "пробелами)"},
      {"as many: a plain space in a cell between commas", u"1,2 345\n6\n7,8 901",
       "refuse 2 2: " + wrongWidth + "пробелами)"},
      {"as many: none", u"1 ,2\n3\n4 ,5", "refuse 2 2: " + wrongWidth + "запятыми)"},
  };
  for (const auto& c : cases) EXPECT_EQ(TableNumbersOf(c.text), c.shown) << c.name;
}

// Lines that the cell rule reads as one number each, with blanks (plain, no-break, thin) between
// digit groups on one at least, are a column: pasted in place a number a line on any width, never
// spread into the next column nor split at a decimal comma; where pairs are wanted, refused at the
// first line. Texts without such groups keep their readings.
TEST(TableNumbers, LinesOfGroupedNumbersAreAColumnInEveryDoor) {
  const std::string firstLine = "refuse 1 2: В строке одно число \"";
  const std::string column =
      "\": строки текста — столбец чисел с пробелами между разрядами, а не пары чисел; разделите числа пары "
      "табуляцией или точкой с запятой";
  const std::string groupsSplit =
      "refuse 1 1: В строке одно число \"1 250\" с пробелами между разрядами, а в строке 2 — не одно: \"0 500\"; "
      "пишите в строке одно число или разделяйте числа табуляцией или точкой с запятой";
  const struct {
    const char* name;
    std::u16string text;
    const char* inPlace;  // the same on every place from `narrowest` to three wide
    std::string pairs;
    int32_t narrowest = 1;
  } cases[] = {
      {"plain-space groups", u"1 000\r\n2 000\r\n3 000", "1000 / 2000 / 3000", firstLine + "1 000" + column},
      {"a Russian column: groups, decimal commas, a line without groups", u"1 234,5\n2 345,25\n17,5",
       "1234.5 / 2345.25 / 17.5", firstLine + "1 234,5" + column},
      {"no-break groups", u"1\u00A0234,5\n2\u00A0345,25\n17,5", "1234.5 / 2345.25 / 17.5",
       firstLine + "1\u00A0234,5" + column},
      {"groups of a million", u"1 000 000\n2 000 000\n", "1e+06 / 2e+06", firstLine + "1 000 000" + column},
      {"thin-space groups and decimal points, the first line without", u"7.25\n12\u2009345.5",
       "7.25 / 12345.5", firstLine + "7.25" + column},
      {"narrow no-break groups under a heading", u"Вход\n-7\u202F000,25\n3",
       "-7000.25 / 3", "refuse 2 2: В строке одно число \"-7\u202F000,25" + column},
      {"decimal commas that read two ways between blanks and commas", u"1 000,5\n2 000,5", "1000.5 / 2000.5",
       firstLine + "1 000,5" + column},
      // A line of grouped digits beside a line that splits: no column and no pairs.
      {"a grouped line over a line led by a zero", u"1 250\n0 500", groupsSplit.c_str(), groupsSplit, 2},
      // No groups: as before, the commas between cells by the user's point mark.
      {"three decimals or thousands", u"1,125\n2,250", "1 125 / 2 250", "1 125 / 2 250", 2},
      {"an English CSV of whole numbers", u"x,y\n1,125\n2,250", nullptr, "1 125 / 2 250"},
      {"blanks between numbers", u"0.5 12\n1 2", "0.5 12 / 1 2", "0.5 12 / 1 2", 2},
      {"tabs", u"1 000\t2\n3 000\t4", "1000 2 / 3000 4", "1000 2 / 3000 4", 2},
      {"semicolons", u"1 000;2\n3 000;4", "1000 2 / 3000 4", "1000 2 / 3000 4", 2},
      // A tab or a semicolon anywhere, a heading's too, is the separator before any column: its
      // lines are rows of one cell, a semicolon text's comma decimal.
      {"a tab in the heading", u"Вход\tВыход\n1 000\n2 000", "1000 / 2000",
       "refuse 2 2: В строке 1 ячейка вместо 2 (ячейки разделены табуляцией)"},
      {"a semicolon in the heading", u"t;y\n1 000\n614,716", "1000 / 614.716",
       "refuse 2 2: В строке 1 ячейка вместо 2 (ячейки разделены точкой с запятой)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TableNumbersOf(c.text), c.pairs) << c.name << " as pairs";
    if (!c.inPlace) continue;
    for (int32_t width = c.narrowest; width <= 3; ++width)
      EXPECT_EQ(TableNumbersOf(c.text, TableShape{1, width, false, true, {}}), c.inPlace) << c.name << ", " << width
                                                                                         << " wide";
  }
}

// A text whose cells show no decimal mark reads by the user's own: "1,125" is 1125 in an English
// setting and 1.125 in a Russian one, as the spreadsheet that wrote it there read it; a mark the
// cells show, or a semicolon text's comma, holds in either.
TEST(TableNumbers, ATextThatShowsNoMarkReadsByTheUsersOwn) {
  const TableShape upToTwo = {1, 2, false, true, {}};
  const struct {
    const char* name;
    std::u16string text;
    const TableShape& shape;
    const char* withPoint;
    const char* withComma;
  } cases[] = {
      {"tabs", u"1\t1,250\n2\t3", kTablePointRows, "1 1250 / 2 3", "1 1.25 / 2 3"},
      {"blanks", u"x f(x)\n-54,804 -31", kTablePointRows, "-54804 -31", "-54.804 -31"},
      {"comma CSV, the cell quoted", u"x,y\n1,\"1,125\"", kTablePointRows, "1 1125", "1 1.125"},
      {"HTML", u"<html><tr><td>1</td><td>1,125</td></tr>", kTablePointRows, "1 1125", "1 1.125"},
      {"one cell pasted in place", u"1,125\r\n", upToTwo, "1125", "1.125"},
      {"the cells show the point", u"1\t1,250\r\n2\t0.5", kTablePointRows, "1 1250 / 2 0.5", "1 1250 / 2 0.5"},
      {"the cells show the comma", u"1\t1,250\r\n2\t0,5", kTablePointRows, "1 1.25 / 2 0.5", "1 1.25 / 2 0.5"},
      {"commas grouping digits show the point", u"1\t1,250\r\n2\t1,000,000", kTablePointRows, "1 1250 / 2 1e+06",
       "1 1250 / 2 1e+06"},
      {"a semicolon text's comma", u"1;1,250", kTablePointRows, "1 1.25", "1 1.25"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TableNumbersOf(c.text, WithUserMark(c.shape, u'.')), c.withPoint) << c.name;
    EXPECT_EQ(TableNumbersOf(c.text, WithUserMark(c.shape, u',')), c.withComma) << c.name;
  }
}

// What the pairs doors ("Вставить", "Импорт из файла") and a paste on a table dialog's "Вход" cell
// (two columns to the grid's edge) make of a reader's text, with the user's point mark and with
// the comma mark: "pairs . / pairs , / in place . / in place ,".
std::string TableNumbersInEveryDoor(const TextTableReader& reader) {
  const TableShape inPlace = {1, 2, false, true, {}};
  std::string shown;
  for (const TableShape* shape : {&kTablePointRows, &inPlace})
    for (char16_t mark : {u'.', u','})
      shown += (shown.empty() ? "" : " | ") + TableNumbersShown(ReadTableNumbers(reader, WithUserMark(*shape, mark)));
  return shown;
}

// UTF-16 bytes of a text without a byte-order mark, little-endian or big-endian.
std::string TableNumbersUtf16(const std::u16string& text, bool bigEndian) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(bigEndian ? c >> 8 : c & 0xFF));
    bytes.push_back(static_cast<char>(bigEndian ? c & 0xFF : c >> 8));
  }
  return bytes;
}

// The texts that read as other numbers with no word: one reading in every door, or one refusal
// naming the first line where the readings part. A comma text is pairs only where the text shows
// its commas separate (here the user's point mark); a line of grouped digits beside a line that
// splits is no column and no pairs.
TEST(TableNumbers, ATextReadsOneWayInEveryDoorWithEitherMark) {
  const std::string twoWays = "refuse 1 1: Текст читается двояко: запятая в \"";
  const std::string twoWaysEnd =
      "\" — десятичная или разделяет ячейки; разделите ячейки табуляцией или точкой с запятой";
  const std::string groupsEnd = "\"; пишите в строке одно число или разделяйте числа табуляцией или точкой с запятой";
  const auto everywhere = [](const std::string& s) { return s + " | " + s + " | " + s + " | " + s; };
  const std::string webPage = "Version:0.9\r\nStartHTML:0000000105\r\n<html><body><!--StartFragment--><p>2,5</p>"
                              "<!--EndFragment--></body></html>";
  const struct {
    const char* name;
    std::u16string text;  // the clipboard's, or the page's where `page`
    bool page;
    std::string shown;
  } cases[] = {
      {"decimal commas a line through \"Вставить\"", u"0,5\r\n1,5\r\n2,5\r\n", false,
       "0 5 / 1 5 / 2 5 | " + twoWays + "0,5" + twoWaysEnd + " | 0 5 / 1 5 / 2 5 | " + twoWays + "0,5" + twoWaysEnd},
      {"a web page showing 2,5", U16(webPage.c_str()), true, "2 5 | " + twoWays + "2,5" + twoWaysEnd + " | 2.5 | 2.5"},
      {"a heading of names split by commas shows them separate", u"x,y\n0,5\n1,5", false,
       everywhere("0 5 / 1 5")},
      {"so do quoted fields", u"\"0\",5\n\"1\",5", false, everywhere("0 5 / 1 5")},
      {"a column of grouped numbers with a line of two short numbers", u"1 000\n2 000\n4 5", false,
       everywhere("refuse 1 1: В строке одно число \"1 000\" с пробелами между разрядами, а в строке 3 — не одно: "
                  "\"4 5" + groupsEnd)},
      {"the short line first", u"12 5\r\n1 000\r\n", false,
       everywhere("refuse 2 1: В строке одно число \"1 000\" с пробелами между разрядами, а в строке 1 — не одно: "
                  "\"12 5" + groupsEnd)},
      {"a doubled group blank", u"1 000\n2  000", false,
       everywhere("refuse 1 1: В строке одно число \"1 000\" с пробелами между разрядами, а в строке 2 — не одно: "
                  "\"2  000" + groupsEnd)},
      {"lines that split alone keep their pairs", u"4 5\n12 5", false, everywhere("4 5 / 12 5")},
  };
  for (const auto& c : cases) {
    const std::string bytes = Utf8(c.text);
    CMemoryStream stream;
    stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(TableNumbersInEveryDoor(c.page ? TextTableReader(&stream, true) : TextTableReader(c.text)), c.shown)
        << c.name;
    if (!c.page) {
      EXPECT_EQ(TableNumbersInEveryDoor(TextTableReader(&stream)), c.shown) << c.name << " in a file";
    }
  }
  // UTF-16 files without a mark whose heading holds a character with a zero low byte, and
  // big-endian files with their mark and without: the table they hold, in every door.
  const struct {
    const char* name;
    bool bigEndian;
    const char* mark;
  } forms[] = {{"little-endian", false, ""}, {"big-endian", true, ""}, {"big-endian marked", true, "\xFE\xFF"}};
  for (char16_t c : {u'\u2500', u'\u2300', u'\u0400', u'\u2200', u'\u0100', u'\u3000'})
    for (const auto& form : forms) {
      const std::u16string text = u"Вход " + std::u16string(1, c) + u" x\tВыход\r\n0\t1,5\r\n2\t3\r\n";
      const std::string bytes = form.mark + TableNumbersUtf16(text, form.bigEndian);
      CMemoryStream file;
      file.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
      EXPECT_EQ(TableNumbersInEveryDoor(TextTableReader(&file)), everywhere("0 1.5 / 2 3"))
          << form.name << " U+" << std::hex << static_cast<int>(c);
    }
}

// "\t", "\r", "\n" and "\\" of a fixture line as the characters.
std::u16string TableNumbersUnescaped(const std::string& line) {
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      text.push_back(line[i]);
      continue;
    }
    const char next = line[++i];
    text.push_back(next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : next);
  }
  return U16(text.c_str());
}

// The points a fixture line "pairs x y ..." names.
std::vector<double> TableNumbersMeant(const std::string& expected) {
  std::vector<double> meant;
  for (size_t at = 6; at < expected.size();) {
    size_t end = expected.find(' ', at);
    if (end == std::string::npos) end = expected.size();
    double value = 0;
    std::from_chars(expected.data() + at, expected.data() + end, value);
    meant.push_back(value);
    at = end + 1;
  }
  return meant;
}

// The lines of a fixture of tools/gen_table_texts.py, its final line break left out.
std::vector<std::string> TableNumbersFixtureLines(const char* name) {
  const std::string fixture = ReadFileBytes(FixturePath(name));
  std::vector<std::string> lines;
  for (size_t at = 0; at < fixture.size();) {
    const size_t end = fixture.find('\n', at);
    lines.push_back(fixture.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? fixture.size() : end + 1;
  }
  return lines;
}

// Each table of the fixture, as the clipboard gives it (UTF-16) and as a file holds it (UTF-8), read
// with the mark of the locale that wrote it (the points meant, or the refusal), and with the other
// (the same, but where the fixture says its cells show no mark and hold a "1,250").
TEST(TableNumbers, TablesWrittenByPythonsCsvModuleReadAsMeantOrAreRefused) {
  const std::vector<std::string> lines = TableNumbersFixtureLines("table_import/csv_tables.txt");
  ASSERT_FALSE(lines.empty());
  int tables = 0, refused = 0, differing = 0;
  std::string name;
  for (size_t i = 0; i + 3 < lines.size(); ++i) {
    if (lines[i].rfind("# ", 0) == 0) name = lines[i].substr(2);
    if (lines[i].rfind("mark ", 0) != 0) continue;
    const char16_t mark = lines[i][5] == ',' ? u',' : u'.';
    ASSERT_EQ(lines[i + 1].rfind("text ", 0), 0u) << name;
    const std::u16string text = TableNumbersUnescaped(lines[i + 1].substr(5));
    const std::string& expected = lines[i + 2];
    const bool otherDiffers = lines[i + 3] == "other differs";
    ASSERT_TRUE(otherDiffers || lines[i + 3] == "other same") << name;
    ++tables;
    differing += otherDiffers;
    const std::string utf8 = Utf8(text);
    CMemoryStream file;
    file.AttachReadOnly(utf8.data(), static_cast<int64_t>(utf8.size()));
    const TableShape own = WithUserMark(kTablePointRows, mark);
    const TableShape other = WithUserMark(kTablePointRows, mark == u',' ? u'.' : u',');
    const TableNumbers fromClipboard = ReadTableNumbers(TextTableReader(text), own);
    for (const TableNumbers& numbers : {fromClipboard, ReadTableNumbers(TextTableReader(&file), own)}) {
      if (expected.rfind("refuse ", 0) == 0) {
        ++refused;
        EXPECT_EQ(TableNumbersShown(numbers).substr(0, expected.size() + 1), expected + ":") << name;
        continue;
      }
      ASSERT_EQ(expected.rfind("pairs ", 0), 0u) << name;
      ASSERT_TRUE(numbers.ok()) << name << ": " << TableNumbersShown(numbers);
      EXPECT_EQ(numbers.values, TableNumbersMeant(expected)) << name;
    }
    const std::string otherShown = TableNumbersShown(ReadTableNumbers(TextTableReader(text), other));
    if (otherDiffers) {
      EXPECT_NE(otherShown, TableNumbersShown(fromClipboard)) << name;
    } else {
      EXPECT_EQ(otherShown, TableNumbersShown(fromClipboard)) << name;
    }
  }
  EXPECT_EQ(tables, 540);
  EXPECT_GT(refused, 0);
  EXPECT_GT(differing, 0);
}

// Thousands of lines of one number as a spreadsheet or a document of either locale writes it
// (tools/gen_table_texts.py), pasted in place: each is that cell's number, by the user's mark of
// the locale that wrote it; by the other mark only a "1,250" reads otherwise, and still as one.
TEST(TableNumbers, GeneratedOneNumberLinesPastedInPlaceAreThatCellsNumber) {
  const std::vector<std::string> fixture = TableNumbersFixtureLines("table_import/one_number_lines.txt");
  ASSERT_FALSE(fixture.empty());
  int lines = 0, otherwise = 0;
  for (const std::string& line : fixture) {
    const size_t textEnd = line.find('\t', 2);
    ASSERT_NE(textEnd, std::string::npos) << line;
    const std::u16string text = TableNumbersUnescaped(line.substr(2, textEnd - 2));
    double value = 0;
    std::from_chars(line.data() + textEnd + 1, line.data() + line.size(), value);
    const char16_t mark = line[0] == ',' ? u',' : u'.';
    ++lines;
    for (int32_t width : {1, 2}) {
      const TableShape place = {1, width, false, true, {}};
      const TableNumbers own = ReadTableNumbers(TextTableReader(text), WithUserMark(place, mark));
      ASSERT_TRUE(own.ok()) << line << ": " << TableNumbersShown(own);
      EXPECT_EQ(own.values, std::vector<double>{value}) << line;
      const char16_t otherMark = mark == u',' ? u'.' : u',';
      const TableNumbers other = ReadTableNumbers(TextTableReader(text), WithUserMark(place, otherMark));
      ASSERT_TRUE(other.ok()) << line << ": " << TableNumbersShown(other);
      ASSERT_EQ(other.values.size(), 1u) << line;
      otherwise += other.values[0] != value;
    }
  }
  EXPECT_EQ(lines, 3000);
  EXPECT_GT(otherwise, 0);
}

// Texts of two to four lines of numbers as either locale writes them, blanks between the digit
// groups of some lines (tools/gen_table_texts.py): pasted in place on a one-, two- or three-wide
// place, a number a line, by the user's mark of the locale that wrote them (by the other, still a
// number a line); where pairs are wanted, refused at the first number's line.
TEST(TableNumbers, GeneratedColumnsOfGroupedNumbersAreANumberALine) {
  const std::vector<std::string> fixture = TableNumbersFixtureLines("table_import/number_columns.txt");
  ASSERT_FALSE(fixture.empty());
  int texts = 0;
  for (const std::string& line : fixture) {
    const size_t textBegin = line.find('\t', 2) + 1, textEnd = line.find('\t', textBegin);
    ASSERT_NE(textEnd, std::string::npos) << line;
    const int32_t first = std::stoi(line.substr(2, textBegin - 3));
    const std::u16string text = TableNumbersUnescaped(line.substr(textBegin, textEnd - textBegin));
    const std::vector<double> values = TableNumbersMeant("pairs " + line.substr(textEnd + 1));
    const char16_t mark = line[0] == ',' ? u',' : u'.', otherMark = mark == u',' ? u'.' : u',';
    ++texts;
    for (int32_t width = 1; width <= 3; ++width) {
      const TableShape place = {1, width, false, true, {}};
      const TableNumbers own = ReadTableNumbers(TextTableReader(text), WithUserMark(place, mark));
      ASSERT_TRUE(own.ok()) << line << ": " << TableNumbersShown(own);
      EXPECT_EQ(own.columns, 1) << line;
      EXPECT_EQ(own.values, values) << line;
      const TableNumbers other = ReadTableNumbers(TextTableReader(text), WithUserMark(place, otherMark));
      ASSERT_TRUE(other.ok()) << line << ": " << TableNumbersShown(other);
      EXPECT_EQ(other.values.size(), values.size()) << line;
    }
    const std::string refused = "refuse " + std::to_string(first) + " 2: В строке одно число";
    const TableNumbers pairs = ReadTableNumbers(TextTableReader(text), WithUserMark(kTablePointRows, mark));
    EXPECT_EQ(TableNumbersShown(pairs).substr(0, refused.size()), refused) << line;
  }
  EXPECT_EQ(texts, 1500);
}

// Texts that split at their commas or blanks (tools/gen_table_texts.py): lines of two whole numbers
// between commas, pairs where the text shows its commas separate (the user's point mark, a heading
// of names, quotes) and else refused at the first number's line, and lines of grouped numbers
// beside a line of two short numbers or of a doubled group blank, refused at the first grouped
// line; read the same by the pairs doors and pasted in place on a two- and a three-wide place (a
// line alone that is one number, "1681,70", pasted in place is that cell's), with either user mark.
TEST(TableNumbers, GeneratedSplitTextsReadOneWayInEveryDoor) {
  const std::vector<std::string> fixture = TableNumbersFixtureLines("table_import/split_texts.txt");
  ASSERT_FALSE(fixture.empty());
  int texts = 0, refused = 0;
  for (const std::string& line : fixture) {
    const size_t pointAt = line.find('\t') + 1, commaAt = line.find('\t', pointAt) + 1;
    ASSERT_GT(commaAt, pointAt) << line;
    const std::u16string text = TableNumbersUnescaped(line.substr(0, pointAt - 1));
    const TextTableReader reader(text);
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const size_t numberLines = std::count_if(reader.Lines().begin(), reader.Lines().end(), [&](const auto& l) {
      return std::any_of(text.begin() + l.begin, text.begin() + l.end, isDigit);
    });
    const bool oneNumber = numberLines == 1 && text.find(u'"') == std::u16string::npos;
    const std::pair<TableShape, bool> doors[] = {{kTablePointRows, false},
                                                 {TableShape{1, 2, false, true, {}}, oneNumber},
                                                 {TableShape{1, 3, false, true, {}}, oneNumber}};
    ++texts;
    for (char16_t mark : {u'.', u','}) {
      const std::string expected = mark == u'.' ? line.substr(pointAt, commaAt - 1 - pointAt) : line.substr(commaAt);
      const std::string name = line + (mark == u'.' ? " with the point mark" : " with the comma mark");
      for (const auto& door : doors) {
        const TableNumbers numbers = ReadTableNumbers(reader, WithUserMark(door.first, mark));
        if (door.second) {
          EXPECT_TRUE(numbers.ok() && numbers.values.size() == 1) << name << ": " << TableNumbersShown(numbers);
        } else if (expected.rfind("refuse ", 0) == 0) {
          ++refused;
          EXPECT_EQ(TableNumbersShown(numbers).substr(0, expected.size() + 1), expected + ":") << name;
        } else {
          ASSERT_TRUE(numbers.ok()) << name << ": " << TableNumbersShown(numbers);
          EXPECT_EQ(numbers.values, TableNumbersMeant(expected)) << name;
        }
      }
    }
  }
  EXPECT_EQ(texts, 2000);
  EXPECT_GT(refused, 0);
}

}  // namespace
