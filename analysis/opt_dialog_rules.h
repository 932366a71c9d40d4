// The optimisation dialog's rules that need no window: the step and period it starts with, which
// of its fields are shown, and the order of the result list.
#pragma once
#include <string>

#include "analysis/optimisation.h"
#include "model/table_rows.h"

// Brings g_calcStep and g_calcPeriod in line with a root whose largest step is `largestStep`: a
// step above it or below a 50000th of it becomes largestStep / 20, and a period outside 100 steps
// up to a million steps becomes a round number near 100 steps.
void PresetOptStepAndPeriod(double largestStep);

// The grid-point field serves the methods that sweep a grid (and any unknown one).
bool OptGridPointsShown(int method);
// Every method but the full search counts iterations.
bool OptIterationsShown(int method);
// The targets serve the multi-criteria search only.
bool OptTargetsShown(int qualityMode);

// The result list's columns: the four figures, then one per parameter.
constexpr int kOptResultFigureColumns = 4;
// The value a candidate shows in a result column.
double CandidateColumnValue(const MulticriteryItem& item, int column);
// The result list's rows `first` .. `last` - 1 as its grid copies them: a row's `columns` cells
// with a TAB between, each candidate's values as the variable grid shows a value
// (FormatFieldNumber), so that they read back to what "Применить" applies; a line feed before
// each row but the first. It reads the candidates as they are while it is written.
class CandidateRows : public TableRows {
 public:
  CandidateRows(const ArrayOf<MulticriteryItem*>& candidates, int64_t first, int64_t last, int columns);
  int64_t Count() const override { return last_ - first_; }
  void AppendRow(int64_t index, std::u16string& text) const override;
  int64_t MostChars() const override;

 private:
  const ArrayOf<MulticriteryItem*>& candidates_;
  int64_t first_, last_;
  int columns_;
};

// Larger in `column` compares as `direction`, smaller as -direction, equal as 0.
int CompareCandidates(const MulticriteryItem& a, const MulticriteryItem& b, int column, int direction);
// A click on the result header: the same column reverses the direction, another starts
// ascending (g_optSortColumn, g_optSortDirection); then the list is sorted, equal ones keeping
// their order.
void ClickResultHeader(ArrayOf<MulticriteryItem*>& candidates, int column);
void SortCandidates(ArrayOf<MulticriteryItem*>& candidates, int column, int direction);
