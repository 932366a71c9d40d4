// Table dialogs without windows: the copied table text, the row-command rule, and OK's check of
// every cell (blank, bad expression, negative time) before anything is written.
#include "blocks/table_dialog_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/stream.h"
#include "model/text.h"
#include "model/variables.h"
#include "support/fixtures.h"

namespace {

using Rows = std::vector<std::pair<const char16_t*, const char16_t*>>;

// A string grid's texts: the header row, then one row per pair (null: an empty cell).
grid::CellTexts GridOf(const Rows& rows) {
  grid::CellTexts cells;
  cells.Resize(2, static_cast<int32_t>(rows.size()) + 1);
  cells.Set(0, 0, u"Вход");
  cells.Set(1, 0, u"Выход");
  for (size_t i = 0; i < rows.size(); ++i) {
    cells.Set(0, static_cast<int32_t>(i) + 1, rows[i].first);
    cells.Set(1, static_cast<int32_t>(i) + 1, rows[i].second);
  }
  return cells;
}

// Accepts `budget` bytes, then writes short.
class ShortStream : public CStream {
 public:
  explicit ShortStream(int64_t budget) : budget_(budget) {}
  int64_t Write(const void*, int64_t count) override {
    const int64_t taken = count <= budget_ ? count : budget_;
    budget_ -= taken;
    return taken;
  }
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, int) override { return 0; }

 private:
  int64_t budget_;
};

TEST(TableDialogRules, WriteTableTexts) {
  const struct {
    const char* name;
    const char16_t* header;
    Rows rows;
    std::u16string expected;
  } cases[] = {
      {"default characteristic", blk::kCharacteristicTableHeader, {{u"0", u"0"}, {u"0.1", u"0.5"}, {u"0.5", u"1"}},
       u"x\ty\r\n0\t0\r\n0.1\t0.5\r\n0.5\t1\r\n"},
      {"generator header, expressions kept", blk::kGeneratorTableHeader, {{u"2*k", u"-1"}},
       u"Время [сек]\tЗначение\r\n2*k\t-1\r\n"},
      {"empty cells write nothing", blk::kCharacteristicTableHeader, {{nullptr, u"5"}, {u"1", nullptr}},
       u"x\ty\r\n\t5\r\n1\t\r\n"},
      {"no rows: the header alone", blk::kCharacteristicTableHeader, {}, u"x\ty\r\n"},
  };
  for (const auto& c : cases) {
    CMemoryStream stream;
    EXPECT_TRUE(blk::WriteTable(&stream, c.header, GridOf(c.rows))) << c.name;
    EXPECT_EQ(StreamText(stream), c.expected) << c.name;
  }
  // Every place where the stream can fall short fails the write.
  const grid::CellTexts cells = GridOf({{u"0.1", u"0.5"}, {u"0.5", u"1"}});
  CMemoryStream whole;
  ASSERT_TRUE(blk::WriteTable(&whole, blk::kCharacteristicTableHeader, cells));
  for (int64_t budget = 0; budget < whole.GetSize(); ++budget) {
    ShortStream stream(budget);
    EXPECT_FALSE(blk::WriteTable(&stream, blk::kCharacteristicTableHeader, cells)) << "budget " << budget;
  }
}

TEST(TableDialogRules, RowCommandsFollowTheCurrentRow) {
  const struct {
    int32_t current, rows;
    bool remove, moveUp, moveDown;
  } cases[] = {
      {0, 4, false, false, false},  // the header row
      {1, 4, true, false, true},    // the first row cannot go up
      {2, 4, true, true, true},
      {3, 4, true, true, false},    // the last row cannot go down
      {1, 2, true, false, false},   // the only row
      {0, 1, false, false, false},  // no rows
      {4, 4, false, false, false},  // beyond the grid: its last row was deleted
  };
  for (const auto& c : cases) {
    const blk::RowCommands r = blk::RowCommandsFor(c.current, c.rows);
    EXPECT_EQ(r.remove, c.remove) << "row " << c.current << " of " << c.rows;
    EXPECT_EQ(r.moveUp, c.moveUp) << "row " << c.current << " of " << c.rows;
    EXPECT_EQ(r.moveDown, c.moveDown) << "row " << c.current << " of " << c.rows;
  }
}

// A cell that OK refuses as unfilled: none, or only blanks, tabs, CR and LF (model/text.h).
TEST(TableDialogRules, BlankCells) {
  const struct {
    const char16_t* text;
    bool blank;
  } cases[] = {
      {nullptr, true}, {u"", true}, {u" \t\r\n", true}, {u"\u0001", false}, {u" 0 ", false}, {u"\u00A0", false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(IsBlankText(cases[i].text), cases[i].blank) << "case " << i;
}

TEST(TableDialogRules, EveryCellIsCheckedBeforeAnythingIsWritten) {
  using F = blk::TableCheck;
  const struct {
    const char* name;
    Rows rows;
    bool timeColumn;
    F::Failure failure;
    int32_t column, row;
    const char16_t* message;  // null: any refusal
  } cases[] = {
      {"blank y in the last row", {{u"0", u"0"}, {u"1", u" \t\r\n"}}, false, F::kBlankCell, 1, 2,
       u"Необходимо заполнить или удалить строку!"},
      {"empty x", {{nullptr, u"0"}}, false, F::kBlankCell, 0, 1, u"Необходимо заполнить или удалить строку!"},
      {"a blank cell is found before an earlier bad expression", {{u"2*s", u"0"}, {u"1", u""}}, false,
       F::kBlankCell, 1, 2, u"Необходимо заполнить или удалить строку!"},
      {"bad expression in the last row", {{u"0", u"0"}, {u"1", u"2*s"}}, false, F::kBadExpression, 1, 2, nullptr},
      {"a text not read to its end", {{u"0", u"2 3"}}, false, F::kBadExpression, 1, 1,
       u"Строка 1, столбец \"Выход\": Неизвестная операция (введено \"2 3\")"},
      {"letters after a number", {{u"5abc", u"0"}}, false, F::kBadExpression, 0, 1,
       u"Строка 1, столбец \"Вход\": Неизвестная операция (введено \"5abc\")"},
      {"a decimal comma", {{u"0", u"0,5"}}, false, F::kBadExpression, 1, 1,
       u"Строка 1, столбец \"Выход\": дробная часть числа отделяется точкой, а не запятой (введено \"0,5\")"},
      // Cells follow the rule of typed parameters: an operand missing, a grouping of its own, a name
      // that is a number, a value that is not finite.
      {"an operand missing in the middle", {{u"0", u"0"}, {u"1", u"2**3"}}, false, F::kBadExpression, 1, 2,
       u"Строка 2, столбец \"Выход\": Неизвестная операция (введено \"2**3\")"},
      {"the evaluator's grouping", {{u"8-2-1", u"0"}}, false, F::kBadExpression, 0, 1,
       u"Строка 1, столбец \"Вход\": \"8-2-1\" читается как 8-(2-1); поставьте скобки: (8-2)-1"},
      {"a number without its zero", {{u"0", u".5"}}, false, F::kBadExpression, 1, 1,
       u"Строка 1, столбец \"Выход\": число пишется с нулём перед точкой: 0.5 (введено \".5\")"},
      {"infinite", {{u"0.5", u"1/0"}}, false, F::kBadExpression, 1, 1,
       u"Строка 1, столбец \"Выход\": значение выражения не является конечным числом (введено \"1/0\")"},
      {"too large", {{u"1e300*1e300", u"0"}}, false, F::kBadExpression, 0, 1,
       u"Строка 1, столбец \"Вход\": значение выражения не является конечным числом (введено \"1e300*1e300\")"},
      {"a no-break space alone is blank", {{u"0", u"\u00A0"}}, false, F::kBlankCell, 1, 1,
       u"Необходимо заполнить или удалить строку!"},
      {"negative time", {{u"0", u"0"}, {u"-1", u"3"}}, true, F::kNegativeTime, 0, 2,
       u"Время не может быть отрицательным!"},
      {"a negative x of the characteristic is fine", {{u"-1", u"-3"}}, false, F::kNone, -1, -1, nullptr},
      {"a negative value of the generator is fine", {{u"1", u"-3"}}, true, F::kNone, -1, -1, nullptr},
      {"no rows", {}, false, F::kNone, -1, -1, nullptr},
  };
  for (const auto& c : cases) {
    SchemeVariableTable variables;
    variables.Append(u"k", 2.0);
    blk::PointTable prepared;
    const blk::TableCheck check = blk::PrepareTable(GridOf(c.rows), nullptr, nullptr, &variables, c.timeColumn, prepared);
    EXPECT_EQ(check.failure, c.failure) << c.name;
    EXPECT_EQ(check.column, c.column) << c.name;
    EXPECT_EQ(check.row, c.row) << c.name;
    if (c.failure == F::kNone) {
      EXPECT_EQ(check.message, u"") << c.name;
      EXPECT_EQ(prepared.count, static_cast<int32_t>(c.rows.size())) << c.name;
    } else {
      ASSERT_NE(check.message, u"") << c.name;
      if (c.message) {
        EXPECT_EQ(Utf8(check.message), Utf8(c.message)) << c.name;
      }
      EXPECT_EQ(prepared.count, 0) << c.name;
    }
    EXPECT_EQ(variables.Count(), 1) << c.name;
  }
}

TEST(TableDialogRules, CommitPutsTheCheckedTableInPlace) {
  SchemeVariableTable variables;
  variables.Append(u"k", 0.25);
  blk::PointTable table;
  ASSERT_TRUE(table.SetCount(1));
  ASSERT_TRUE(table.SetTexts(0, u"9", u"9"));

  // A name the scheme does not hold yet passes; the check itself leaves the variables alone.
  blk::PointTable prepared;
  const grid::CellTexts cells = GridOf({{u"2*myVar", u"k"}, {u"0.5", u"-k"}});
  ASSERT_TRUE(blk::PrepareTable(cells, &table, nullptr, &variables, false, prepared).ok());
  EXPECT_EQ(variables.Find(u"myVar"), nullptr);
  EXPECT_EQ(std::u16string(table.xTexts[0]), u"9") << "the block's table is untouched by the check";

  blk::CommitTable(table, prepared, &variables);
  ASSERT_EQ(table.count, 2);
  EXPECT_EQ(std::u16string(table.xTexts[0]), u"2*myVar") << "texts keep the typed order";
  EXPECT_EQ(std::u16string(table.yTexts[1]), u"-k");
  ASSERT_NE(variables.Find(u"myVar"), nullptr) << "the commit creates the named variable";
  EXPECT_EQ(variables.Find(u"myVar")->value, 1.0);
  EXPECT_TRUE(table.evaluated);
  EXPECT_EQ(table.points[0].x, 0.5) << "points sorted by x";
  EXPECT_EQ(table.points[0].y, -0.25);
  EXPECT_EQ(table.points[1].x, 2.0);
  EXPECT_EQ(table.points[1].y, 0.25);
  EXPECT_EQ(prepared.count, 1) << "the old cells went to the prepared table";
}

// A no-break space pasted into a cell is a blank: the cell reads, and is kept, as "k +1".
TEST(TableDialogRules, CellsKeepTheTextThatWasRead) {
  SchemeVariableTable variables;
  variables.Append(u"k", 4.0);
  blk::PointTable prepared;
  ASSERT_TRUE(
      blk::PrepareTable(GridOf({{u"k\u00A0+1", u"2\u202F*\u3000k"}}), nullptr, nullptr, &variables, false, prepared)
          .ok());
  EXPECT_EQ(Utf8(prepared.xTexts[0]), "k +1");
  EXPECT_EQ(Utf8(prepared.yTexts[0]), "2 * k");
  EXPECT_EQ(prepared.points[0].x, 5.0);
  EXPECT_EQ(prepared.points[0].y, 8.0);
  EXPECT_EQ(variables.Count(), 1);
}

// A cell the user left as the scheme stored it keeps the evaluator's reading wherever its row has
// gone ("8-2-1" is 7, a stored no-break space stays); the same text typed into another row, or
// into a row of a pasted table, is typed and refused.
TEST(TableDialogRules, OnlyACellLeftAsStoredKeepsTheEvaluatorsReading) {
  SchemeVariableTable variables;
  blk::PointTable stored;
  ASSERT_TRUE(stored.SetCount(2));
  ASSERT_TRUE(stored.SetTexts(0, u"0", u"8-2-1"));
  ASSERT_TRUE(stored.SetTexts(1, u"1", u"2\u00A03"));
  const std::u16string grouping = u"\"8-2-1\" читается как 8-(2-1); поставьте скобки: (8-2)-1";
  const struct {
    const char* name;
    std::function<void(blk::StoredRows&)> commands;  // what the user did to the rows
    Rows rows;                                       // what the grid shows then
    int32_t failingRow;                              // -1: taken
    std::u16string message;
  } cases[] = {
      {"left as they are", [](blk::StoredRows&) {}, {{u"0", u"8-2-1"}, {u"1", u"2\u00A03"}}, -1, u""},
      {"moved down with a row added above",
       [](blk::StoredRows& r) {
         r.Append();
         r.Exchange(3, 2);
         r.Exchange(2, 1);
       },
       {{u"-1", u"0"}, {u"0", u"8-2-1"}, {u"1", u"2\u00A03"}}, -1, u""},
      {"typed into an added row", [](blk::StoredRows& r) { r.Append(); },
       {{u"0", u"8-2-1"}, {u"1", u"2\u00A03"}, {u"2", u"8-2-1"}}, 3, u"Строка 3, столбец \"Выход\": " + grouping},
      {"typed over another stored row", [](blk::StoredRows&) {}, {{u"0", u"8-2-1"}, {u"1", u"8-2-1"}}, 2,
       u"Строка 2, столбец \"Выход\": " + grouping},
      {"typed into the other column", [](blk::StoredRows&) {}, {{u"8-2-1", u"8-2-1"}, {u"1", u"2\u00A03"}}, 1,
       u"Строка 1, столбец \"Вход\": " + grouping},
      {"its row deleted, the next one moves up", [](blk::StoredRows& r) { r.Delete(1); }, {{u"0", u"8-2-1"}}, 1,
       u"Строка 1, столбец \"Выход\": " + grouping},
      {"a pasted table", [](blk::StoredRows& r) { r.ShowNew(3); }, {{u"0", u"8-2-1"}, {u"1", u"2"}}, 1,
       u"Строка 1, столбец \"Выход\": " + grouping},
  };
  for (const auto& c : cases) {
    blk::StoredRows rows;
    rows.ShowStored(stored.count);
    c.commands(rows);
    blk::PointTable prepared;
    const blk::TableCheck check = blk::PrepareTable(GridOf(c.rows), &stored, &rows, &variables, false, prepared);
    if (c.failingRow < 0) {
      ASSERT_TRUE(check.ok()) << c.name << ": " << Utf8(check.message);
      const int32_t last = prepared.count - 1;
      EXPECT_EQ(prepared.points[last - 1].y, 7.0) << c.name;
      EXPECT_EQ(Utf8(prepared.yTexts[last]), "2\u00A03") << c.name << ": kept as stored";
      continue;
    }
    EXPECT_EQ(check.failure, blk::TableCheck::kBadExpression) << c.name;
    EXPECT_EQ(check.row, c.failingRow) << c.name;
    EXPECT_EQ(Utf8(check.message), Utf8(c.message)) << c.name;
  }
}

TEST(TableDialogRules, StoredRowsFollowTheRowCommands) {
  blk::StoredRows rows;
  rows.ShowStored(3);
  rows.Exchange(1, 2);  // up
  rows.Append();        // insert
  rows.Delete(3);       // delete the last stored one
  rows.Delete(9);       // no such row
  rows.Exchange(0, 9);  // nor here
  EXPECT_EQ((std::vector<int32_t>{rows.PointOf(0), rows.PointOf(1), rows.PointOf(2), rows.PointOf(3), rows.PointOf(4)}),
            (std::vector<int32_t>{-1, 1, 0, -1, -1}));
  rows.ShowNew(3);
  EXPECT_EQ(rows.PointOf(1), -1);
}

}  // namespace

namespace {

// A cell whose edit ends before a row command is checked alone, as OK checks it: blank and stored
// cells pass, a typed one is read by the typed rule, a negative time is refused, and nothing the
// reading creates stays in the scheme.
TEST(TableDialogRules, OneCellIsCheckedAsOkChecksIt) {
  SchemeVariableTable variables;
  blk::PointTable stored;
  ASSERT_TRUE(stored.SetCount(1));
  ASSERT_TRUE(stored.SetTexts(0, u"0", u"8-2-1"));
  blk::StoredRows rows;
  rows.ShowStored(1);
  const grid::CellTexts cells = GridOf({{u"0", u"8-2-1"}, {u"-1", u"8-2-1"}, {nullptr, u" "}, {u"2*newName", u"(1"}});
  const struct {
    int32_t column, row;
    bool timeColumn;
    blk::TableCheck::Failure failure;
  } cases[] = {
      {1, 1, false, blk::TableCheck::kNone},           // stored: the evaluator's reading
      {1, 2, false, blk::TableCheck::kBadExpression},  // the same text typed elsewhere
      {0, 2, false, blk::TableCheck::kNone},
      {0, 2, true, blk::TableCheck::kNegativeTime},
      {1, 2, true, blk::TableCheck::kBadExpression},   // the y column is no time
      {0, 3, false, blk::TableCheck::kNone},           // empty: OK asks for it later
      {1, 3, false, blk::TableCheck::kNone},           // blank
      {0, 4, false, blk::TableCheck::kNone},           // a new name passes and is not kept
      {1, 4, false, blk::TableCheck::kBadExpression},
      {0, 0, false, blk::TableCheck::kNone},           // the header and cells beyond the grid are no cells
      {2, 1, false, blk::TableCheck::kNone},
      {0, 5, false, blk::TableCheck::kNone},
  };
  for (const auto& c : cases) {
    const blk::TableCheck check = blk::CheckCell(cells, c.column, c.row, &stored, &rows, &variables, c.timeColumn);
    EXPECT_EQ(check.failure, c.failure) << "cell " << c.column << "," << c.row;
    if (!check.ok()) {
      EXPECT_EQ(check.column, c.column);
      EXPECT_EQ(check.row, c.row);
      EXPECT_FALSE(check.message.empty());
    }
  }
  EXPECT_EQ(variables.Count(), 0);
}

}  // namespace
