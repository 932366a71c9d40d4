// The optimisation dialog's rules that need no window: the step and period it starts with, which
// of its fields are shown, and the order of the result list.
#pragma once
#include "analysis/optimisation.h"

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
// Larger in `column` compares as `direction`, smaller as -direction, equal as 0.
int CompareCandidates(const MulticriteryItem& a, const MulticriteryItem& b, int column, int direction);
// A click on the result header: the same column reverses the direction, another starts
// ascending (g_optSortColumn, g_optSortDirection); then the list is sorted, equal ones keeping
// their order.
void ClickResultHeader(ArrayOf<MulticriteryItem*>& candidates, int column);
void SortCandidates(ArrayOf<MulticriteryItem*>& candidates, int column, int direction);
