// The analysis tables the program copies and exports, written row by row as a copy writes them
// (into one text) at 62 500 and 1 000 000 rows: the time per row at the larger length over that at
// the smaller one, about 1 when the cost is linear, and the characters a row takes against the
// bound a copy checks before it writes a row.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "analysis/circuit.h"
#include "analysis/hodograph.h"
#include "analysis/hodograph_view.h"
#include "analysis/phase_portrait.h"
#include "analysis/phase_portrait_view.h"
#include "analysis/transient_table.h"
#include "bench/thread_clock.h"
#include "model/table_rows.h"

namespace {

constexpr int64_t kShortTable = 62500, kLongTable = 1000000;

// A number of each row that takes many digits, as computed values do; the values repeat every
// kPeriodRows rows, so that both lengths write numbers of the same texts.
constexpr int64_t kPeriodRows = 10007;
double Value(int64_t i) { return 0.1 * static_cast<double>(i % kPeriodRows) / 3.0; }

// The data of one window's table of `rows` rows, owned while it lives.
struct TableData {
  PPPlot trajectory;
  HtPlot curve;
  ArrayOf<HtPlot*> curves;
  CircuitPlot hodographCurve;
  HodographView view;
  ~TableData() { curves.count = 0; }  // the curve is a member
};

enum TableKind { kPortrait, kTransient, kHodograph };

std::unique_ptr<TableRows> MakeTable(TableKind kind, int64_t rows, TableData& data) {
  switch (kind) {
    case kPortrait:
      data.trajectory.points.Reserve(static_cast<uint64_t>(rows));
      for (int64_t i = 0; i < rows; ++i) data.trajectory.points.Add({Value(i), -Value(i), 0.03 * Value(i)});
      return std::unique_ptr<TableRows>(new PortraitTable(&data.trajectory));
    case kTransient:
      for (int64_t i = 0; i < rows && data.curve.Reserve(); ++i) data.curve.Append(Value(i));
      data.curves.Add(&data.curve);
      return std::unique_ptr<TableRows>(new TransientTable(data.curves, 0.001));
    case kHodograph: {
      auto* points = new HodoCustomData;
      points->hodograph.Reserve(static_cast<uint64_t>(rows));
      for (int64_t i = 0; i < rows; ++i) points->hodograph.Append({Value(i), -Value(i), 1 + Value(i)});
      data.hodographCurve.SetData(points);
      data.view.plots = &data.hodographCurve;
      return std::unique_ptr<TableRows>(new HodographTable(data.view));
    }
  }
  return nullptr;
}

// Seconds of writing every row into one text, room for the bound made first as a copy makes it,
// and its characters.
double TimeRows(const TableRows& table, int64_t& chars) {
  SettleHeap();
  const double start = ThreadSeconds();
  std::u16string text, row;
  text.reserve(static_cast<size_t>(table.MostChars()));
  for (int64_t i = 0; i < table.Count(); ++i) {
    row.clear();
    table.AppendRow(i, row);
    text += row;
  }
  chars = static_cast<int64_t>(text.size());
  return ThreadSeconds() - start;
}

void BM_TableRowsGrowth(benchmark::State& state) {
  const auto kind = static_cast<TableKind>(state.range(0));
  TableData shortData, longData;
  const std::unique_ptr<TableRows> shortTable = MakeTable(kind, kShortTable, shortData);
  const std::unique_ptr<TableRows> longTable = MakeTable(kind, kLongTable, longData);
  double shortSeconds = 0, longSeconds = 0;
  int64_t chars = 0;
  for (auto _ : state) {
    shortSeconds += TimeRows(*shortTable, chars);
    longSeconds += TimeRows(*longTable, chars);
  }
  const double runs = static_cast<double>(state.iterations());
  const double ratio = (longSeconds / kLongTable) / (shortSeconds / kShortTable);
  state.counters["per_row_ratio"] = ratio;
  state.counters["chars_per_row"] = static_cast<double>(chars) / kLongTable;
  state.counters["bound_per_row"] = static_cast<double>(longTable->MostChars()) / kLongTable;
  static const char* const kNames[] = {"phase portrait", "transient process", "hodograph"};
  std::printf("%s table: %lld rows %.3f s, %lld rows %.3f s, per row x%.2f; %.1f characters a row, bound %.1f\n",
              kNames[kind], static_cast<long long>(kShortTable), shortSeconds / runs,
              static_cast<long long>(kLongTable), longSeconds / runs, ratio, static_cast<double>(chars) / kLongTable,
              static_cast<double>(longTable->MostChars()) / kLongTable);
}

BENCHMARK(BM_TableRowsGrowth)->DenseRange(kPortrait, kHodograph)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
