// The numbers of the analysis windows' tables: each table keeps its old text where it reads back,
// and every writer's table (transient, phase portrait, hodograph, log frequency) reads back to the
// very doubles the window holds.
#include "analysis/table_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/hodograph_view.h"
#include "analysis/lfr.h"
#include "analysis/phase_portrait.h"
#include "analysis/phase_portrait_view.h"
#include "analysis/transient_table.h"
#include "model/root_forms.h"
#include "model/stream.h"
#include "model/transfer_function.h"
#include "support/fixtures.h"

namespace {

// What the old forms lost: 1e-7 ("0"), 1/3 ("0.333333"); what they held: 0.5, -0, 1e300 (whole in
// fixed form, "1e+300" in "%g"), and the smallest double.
const double kTableTestValues[] = {1e-7, 1.0 / 3, 0.5, -0.0, 1e300, 5e-324};
constexpr double kTableTestDegreesPerRadian = 57.29577951308232;

// Rows of cells of a table's text (TAB between cells, CR LF after each row), as narrow text.
std::vector<std::vector<std::string>> NumberTableRows(const std::u16string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      rows.push_back(row);
      row.assign(1, std::string());
      ++i;
    } else if (text[i] == u'\t') {
      row.emplace_back();
    } else {
      row.back() += static_cast<char>(text[i]);
    }
  }
  return rows;
}

// Whether the cell, the whole of it, reads as a number that is `value` itself (its zero's sign too).
::testing::AssertionResult NumberCellIs(const std::string& cell, double value) {
  double read = 0;
  const std::from_chars_result r = std::from_chars(cell.data(), cell.data() + cell.size(), read);
  if (r.ec != std::errc() || r.ptr != cell.data() + cell.size())
    return ::testing::AssertionFailure() << "\"" << cell << "\" is no number";
  if (read != value || std::signbit(read) != std::signbit(value))
    return ::testing::AssertionFailure() << "\"" << cell << "\" reads " << read << ", not " << value;
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(TableNumber, OldTextKeptWhereItReadsBackElseTheShortest) {
  struct Case {
    const char* name;
    std::u16string text;
    const char16_t* want;
  } const cases[] = {
      {"trimmed time 0", TrimmedTableNumber(0.0, 8), u"0"},
      {"trimmed time 2.5", TrimmedTableNumber(2.5, 8), u"2.5"},
      {"trimmed time 3 * 0.1", TrimmedTableNumber(3 * 0.1, 8), u"0.30000000000000004"},
      {"trimmed time 1e-9", TrimmedTableNumber(1e-9, 8), u"1e-09"},
      {"trimmed sample -0", TrimmedTableNumber(-0.0, 6), u"-0"},
      {"trimmed sample -4e-7", TrimmedTableNumber(-0.0000004, 6), u"-4e-07"},
      {"trimmed sample keeps its exponent's zero", TrimmedTableNumber(1.5e-10, 6), u"1.5e-10"},
      // A large number is not written in all its digits, most of which no double holds.
      {"trimmed sample 2^80", TrimmedTableNumber(1208925819614629174706176.0, 6), u"1.2089258196146292e+24"},
      {"trimmed sample -1e31", TrimmedTableNumber(-1e31, 6), u"-1e+31"},
      {"fixed 1e70", FixedTableNumber(1e70, 6), u"1e+70"},
      {"fixed 1.5", FixedTableNumber(1.5, 6), u"1.500000"},
      {"fixed 1e-7", FixedTableNumber(1e-7, 6), u"1e-07"},
      {"fixed 1/3", FixedTableNumber(1.0 / 3, 6), u"0.3333333333333333"},
      {"general 0.5", GeneralTableNumber(0.5), u"0.5"},
      {"general 1e300", GeneralTableNumber(1e300), u"1e+300"},
      {"general smallest double", GeneralTableNumber(5e-324), u"4.94066e-324"},
      {"general 1/3", GeneralTableNumber(1.0 / 3), u"0.3333333333333333"},
      {"general 123456.7", GeneralTableNumber(123456.7), u"123456.7"},
      {"general cells", GeneralTableCells({-0.0, 2e-7, 100}), u"-0\t2e-07\t100"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(c.text), Utf8(c.want)) << c.name;
}

// A transient whose step is 1e-9 (its times were all "0" in eight decimals), both encodings.
TEST(TableNumber, TransientTableReadsBackItsTimesAndSamples) {
  constexpr double kStep = 1e-9;
  HtPlot plot;
  plot.SetName(u"y");
  for (const double v : kTableTestValues) {
    ASSERT_TRUE(plot.Reserve());
    plot.Append(v);
  }
  ArrayOf<HtPlot*> plots;
  plots.Add(&plot);
  for (const bool utf16 : {false, true}) {
    CMemoryStream stream;
    ASSERT_TRUE(WriteTransientTable(stream, plots, kStep, utf16));
    std::u16string text;
    if (utf16) {
      text = StreamText(stream);
    } else {
      const uint8_t* bytes = stream.GetData();
      text.assign(bytes, bytes + stream.GetSize());
    }
    const std::vector<std::vector<std::string>> rows = NumberTableRows(text);
    ASSERT_EQ(rows.size(), plot.count + 1) << utf16;
    for (size_t i = 0; i < plot.count; ++i) {
      ASSERT_EQ(rows[i + 1].size(), 2u) << i;
      EXPECT_TRUE(NumberCellIs(rows[i + 1][0], static_cast<double>(i) * kStep)) << "utf16 " << utf16 << " row " << i;
      EXPECT_TRUE(NumberCellIs(rows[i + 1][1], plot.samples[i])) << "utf16 " << utf16 << " row " << i;
    }
  }
  plots.count = 0;  // the record lives on the stack
}

TEST(TableNumber, PhasePortraitTableReadsBackItsPoints) {
  PPPlot trajectory;
  const size_t n = sizeof kTableTestValues / sizeof kTableTestValues[0];
  for (size_t i = 0; i < n; ++i)
    ASSERT_GE(trajectory.points.Add({kTableTestValues[i], kTableTestValues[n - 1 - i], 0.1 * static_cast<double>(i)}), 0);
  CMemoryStream stream;
  ASSERT_TRUE(WriteExport(stream, &trajectory));
  const std::vector<std::vector<std::string>> rows = NumberTableRows(StreamText(stream));
  ASSERT_EQ(rows.size(), n + 2);
  for (size_t i = 0; i < n; ++i) {
    const PPPlot::Item& p = trajectory.points.items[i];
    ASSERT_EQ(rows[i + 2].size(), 3u) << i;
    EXPECT_TRUE(NumberCellIs(rows[i + 2][0], p.x)) << "point " << i;
    EXPECT_TRUE(NumberCellIs(rows[i + 2][1], p.y)) << "point " << i;
    EXPECT_TRUE(NumberCellIs(rows[i + 2][2], p.t)) << "point " << i;
  }
}

// The hodograph's phase column is in degrees: the value the window shows for its radians.
TEST(TableNumber, HodographTableReadsBackItsPointsAndHarmonicBalance) {
  auto* data = new HodoCustomData;
  for (const double v : kTableTestValues) {
    data->hodograph.Append({v, v, v});
    data->ekku.Add({v, -v, v});
  }
  CircuitPlot plot;
  plot.SetData(data);
  HodographView view;
  view.plots = &plot;
  CMemoryStream stream;
  ASSERT_TRUE(view.WriteTable(&stream));
  const std::vector<std::vector<std::string>> rows = NumberTableRows(StreamText(stream));
  ASSERT_EQ(rows.size(), data->hodograph.count + 1);
  for (int64_t i = 0; i < data->hodograph.count; ++i) {
    const std::vector<std::string>& row = rows[static_cast<size_t>(i) + 1];
    const HodographItem& h = data->hodograph.items[i];
    const EKKUItem& e = data->ekku.items[i];
    ASSERT_EQ(row.size(), 6u) << i;
    const double expected[] = {h.amplitude, h.phase * kTableTestDegreesPerRadian, h.frequency, e.re, e.im, e.amplitude};
    for (size_t c = 0; c < 6; ++c) EXPECT_TRUE(NumberCellIs(row[c], expected[c])) << "point " << i << " cell " << c;
  }
}

// Curves of constant gains in plain units and radians: each amplitude and phase is the response
// the window evaluates at the column's frequency (a gain of -0 has none: empty cells).
TEST(TableNumber, LogFrequencyTableReadsBackItsFrequenciesAndResponses) {
  CircuitPlot* first = nullptr;
  CircuitPlot** end = &first;
  for (const double gain : kTableTestValues) {
    ZeroPoleForm form;
    form.AssignTransferFunction(TransferFunction(gain));
    *end = new CircuitPlot;
    (*end)->SetData(new WSCustomData(form));
    end = &(*end)->next;
  }
  const LfrColumns columns{-2, 5, 4};
  CMemoryStream stream;
  ASSERT_TRUE(WriteLfrTable(&stream, first, columns, LFR_RAD_PER_SECOND, LFR_PLAIN, LFR_RADIANS));
  const std::vector<std::vector<std::string>> rows = NumberTableRows(StreamText(stream));
  ASSERT_EQ(rows.size(), static_cast<size_t>(columns.width) + 1);
  int evaluated = 0;
  for (int32_t i = 0; i < columns.width; ++i) {
    const std::vector<std::string>& row = rows[static_cast<size_t>(i) + 1];
    ASSERT_EQ(row.size(), 1 + 2 * (sizeof kTableTestValues / sizeof kTableTestValues[0])) << i;
    const double omega = columns.Frequency(i);
    EXPECT_TRUE(NumberCellIs(row[0], omega)) << "column " << i;
    size_t cell = 1;
    for (const CircuitPlot* plot = first; plot; plot = plot->next, cell += 2) {
      double amplitude, phase;
      if (!LfrResponse(static_cast<const WSCustomData*>(plot->data)->form, omega, amplitude, phase)) {
        EXPECT_EQ(row[cell] + row[cell + 1], "") << "column " << i << " cell " << cell;
        continue;
      }
      ++evaluated;
      EXPECT_TRUE(NumberCellIs(row[cell], amplitude)) << "column " << i << " cell " << cell;
      EXPECT_TRUE(NumberCellIs(row[cell + 1], phase)) << "column " << i << " cell " << cell;
    }
  }
  EXPECT_GE(evaluated, 4 * columns.width) << "every gain but -0 (and one too small to evaluate) tabulated";
  DeleteCircuitPlots(first);
}
