// The tables the program copies and exports row by row: every analysis table and the table
// dialogs' table, with each number at the longest text a table writes for one, stay within the
// size bound a copy checks against the clipboard's limit before it writes a row, and write the
// same text row by row as whole.
#include "model/table_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "analysis/circuit.h"
#include "analysis/hodograph_view.h"
#include "analysis/lfr.h"
#include "analysis/phase_portrait.h"
#include "analysis/phase_portrait_view.h"
#include "analysis/transient_table.h"
#include "blocks/table_dialog_rules.h"
#include "model/root_forms.h"
#include "model/stream.h"
#include "model/transfer_function.h"
#include "support/fixtures.h"

namespace {

// A sign, 17 digits, a point and a four-character exponent: the longest text of a number.
constexpr double kLongestNumber = -2.2250738585072014e-308;
constexpr int kRowsEach = 5;

std::u16string RowByRow(const TableRows& table) {
  std::u16string text;
  for (int64_t i = 0; i < table.Count(); ++i) table.AppendRow(i, text);
  return text;
}

struct BoundCase {
  const char* name;
  std::function<std::unique_ptr<TableRows>()> make;
  bool exact;  // every number of the table takes the longest text, so the bound is the text
};

TEST(TableRows, EachTableStaysWithinItsBoundAndWritesTheSameRowByRow) {
  PPPlot trajectory, second;
  trajectory.next = &second;
  for (int i = 0; i < kRowsEach; ++i) {
    trajectory.points.Add({kLongestNumber, kLongestNumber, kLongestNumber});
    second.points.Add({kLongestNumber, kLongestNumber, kLongestNumber});
  }

  HtPlot curve, other;
  curve.SetName(u"Кα");
  for (int i = 0; i < kRowsEach; ++i) {
    ASSERT_TRUE(curve.Reserve());
    curve.Append(kLongestNumber);
  }
  ArrayOf<HtPlot*> curves;
  curves.Add(&curve);
  curves.Add(&other);

  auto* hodograph = new HodoCustomData;
  for (int i = 0; i < kRowsEach; ++i) {
    hodograph->hodograph.Append({kLongestNumber, kLongestNumber / 57.29577951308232, kLongestNumber});
    hodograph->ekku.Add({kLongestNumber, kLongestNumber, kLongestNumber});
  }
  CircuitPlot hodographCurve;
  hodographCurve.SetNameText(u"W");
  hodographCurve.SetData(hodograph);
  HodographView view;
  view.plots = &hodographCurve;

  ZeroPoleForm gain;
  gain.AssignTransferFunction(TransferFunction(1.0 / 3));
  CircuitPlot frequencyCurve;
  frequencyCurve.SetData(new WSCustomData(gain));

  grid::CellTexts cells;
  cells.Resize(2, 3);
  cells.Set(0, 1, u"1e-8");
  cells.Set(1, 1, u"a*2");
  cells.Set(1, 2, u"7");

  const BoundCase cases[] = {
      {"phase portrait", [&] { return std::unique_ptr<TableRows>(new PortraitTable(&trajectory)); }, true},
      {"transient", [&] { return std::unique_ptr<TableRows>(new TransientTable(curves, 0.1)); }, false},
      {"hodograph", [&] { return std::unique_ptr<TableRows>(new HodographTable(view)); }, true},
      {"log frequency",
       [&] {
         return std::unique_ptr<TableRows>(
             new LfrTable(&frequencyCurve, LfrColumns{-2, 5, kRowsEach}, LFR_HERTZ, LFR_PLAIN, LFR_DEGREES));
       },
       false},
      {"table dialog",
       [&] { return std::unique_ptr<TableRows>(new blk::GridTable(blk::kGeneratorTableHeader, cells)); }, true},
  };
  for (const BoundCase& c : cases) {
    const std::unique_ptr<TableRows> table = c.make();
    const std::u16string text = RowByRow(*table);
    CMemoryStream whole;
    ASSERT_TRUE(WriteTableRows(whole, *table)) << c.name;
    EXPECT_EQ(StreamText(whole), text) << c.name;
    if (c.exact)
      EXPECT_EQ(table->MostChars(), static_cast<int64_t>(text.size())) << c.name << ":\n" << Utf8(text);
    else
      EXPECT_GE(table->MostChars(), static_cast<int64_t>(text.size())) << c.name << ":\n" << Utf8(text);
  }
  curves.count = 0;  // the records live on the stack
  trajectory.next = nullptr;
}

TEST(TableRows, TheBoundOfAHugeTableSaturates) {
  EXPECT_EQ(TableCharsBound(10, 0, 100), 10);
  EXPECT_EQ(TableCharsBound(10, 1000, 76), 76010);
  EXPECT_EQ(TableCharsBound(10, INT64_MAX / 2, 76), INT64_MAX);
}

}  // namespace
