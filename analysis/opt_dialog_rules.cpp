// Optimisation dialog rules: start step and period, shown fields, result order.
#include "analysis/opt_dialog_rules.h"

#include <algorithm>

#include "analysis/limits.h"
#include "analysis/transient_run.h"
#include "blocks/sampling.h"
#include "model/text.h"
#include "model/typed_number.h"

namespace L = analysis_limits;

// The step is settled first because the period is judged in steps. With largestStep 0.02 and a
// step of 0.05, the step becomes 0.02 / 20 = 0.001; a period of 10 is then 10000 steps and stays.
void PresetOptStepAndPeriod(double largestStep) {
  if (g_calcStep > largestStep || g_calcStep < largestStep / L::kSmallestKeptStepDivisor)
    g_calcStep = largestStep / L::kOptDefaultStepDivisor;
  const double hundredSteps = g_calcStep * L::kOptLeastStepsPerPeriod;
  // Exactly 100 steps are kept, while exactly a million are already too many.
  if (hundredSteps > g_calcPeriod || g_calcPeriod >= g_calcStep * L::kMostPeriodSteps)
    g_calcPeriod = NicePeriod(hundredSteps);
}

// A negative method is what an empty selection of the method list gives (CB_ERR is -1).
bool OptGridPointsShown(int method) { return method == kOptCoordinate || method == kOptFull || method < 0 || method > kOptRandom; }
bool OptIterationsShown(int method) { return method != kOptFull; }
bool OptTargetsShown(int qualityMode) { return qualityMode == 1; }

double CandidateColumnValue(const MulticriteryItem& item, int column) {
  // Column 4 is values[0], column 5 is values[1]. There is no range check, so callers must keep
  // the column below 4 + count.
  if (column < kOptResultFigureColumns) return item.Figure(column);
  return item.values[column - kOptResultFigureColumns];
}

// `last` is raised to `first` when it is smaller, so Count() is never negative.
CandidateRows::CandidateRows(const ArrayOf<MulticriteryItem*>& candidates, int64_t first, int64_t last, int columns)
    : candidates_(candidates), first_(first), last_(std::max(first, last)), columns_(columns) {}

void CandidateRows::AppendRow(int64_t index, std::u16string& text) const {
  if (index > 0) text += u'\n';
  const MulticriteryItem& item = *candidates_.items[first_ + index];
  char16_t cell[kNumberBufferSize];
  for (int c = 0; c < columns_; ++c) {
    if (c > 0) text += u'\t';
    // A column the candidate has no value for stays empty but keeps its TAB, so the rows have
    // equal widths.
    if (c < kOptResultFigureColumns + item.count) text += FormatFieldNumber(CandidateColumnValue(item, c), cell);
  }
}

int64_t CandidateRows::MostChars() const {
  // The + 1 leaves room for the separator beside each cell.
  return TableCharsBound(0, Count(), static_cast<int64_t>(columns_) * (kTableNumberMostChars + 1));
}

int CompareCandidates(const MulticriteryItem& a, const MulticriteryItem& b, int column, int direction) {
  const double x = CandidateColumnValue(a, column), y = CandidateColumnValue(b, column);
  if (x > y) return direction;
  if (x < y) return -direction;
  return 0;
}

void SortCandidates(ArrayOf<MulticriteryItem*>& candidates, int column, int direction) {
  // The first candidate's count sets the column limit; an empty list accepts only the four figures
  // and has nothing to sort.
  if (column < 0 || column >= kOptResultFigureColumns + (candidates.count ? candidates.items[0]->count : 0)) return;
  std::stable_sort(candidates.items, candidates.items + candidates.count,
                   [&](const MulticriteryItem* a, const MulticriteryItem* b) {
                     // A direction of -1 turns the comparison itself round rather than the
                     // finished list, so equal candidates keep their order both ways.
                     return CompareCandidates(*a, *b, column, direction) < 0;
                   });
}

void ClickResultHeader(ArrayOf<MulticriteryItem*>& candidates, int column) {
  if (column == g_optSortColumn) {
    g_optSortDirection = -g_optSortDirection;
  } else {
    g_optSortColumn = column;
    g_optSortDirection = 1;
  }
  SortCandidates(candidates, g_optSortColumn, g_optSortDirection);
}
