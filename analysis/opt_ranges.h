// The variables an optimisation dialog offers: one entry per scheme variable with its tick and
// search range, and the ranges of the last search, remembered by variable name for the process.
#pragma once
#include <string>
#include <vector>

#include "analysis/optimisation.h"

class SchemeVariableTable;

// One remembered range; the name is a heap copy (malloc) or null.
struct RememberedRange {
  char16_t* name = nullptr;
  double minimum = 0.0;
  double maximum = 0.0;
};

class RememberedRangeList {
 public:
  RememberedRangeList() = default;
  ~RememberedRangeList() { Resize(0); }
  RememberedRangeList(const RememberedRangeList&) = delete;
  RememberedRangeList& operator=(const RememberedRangeList&) = delete;

  // Entries beyond n lose their names; added entries are {no name, 0, 20}; 0 frees the array.
  // False (list unchanged) when memory runs out.
  bool Resize(int n);
  // The first entry whose name equals `name` (a missing name on either side compares as ""), or null.
  const RememberedRange* Find(const char16_t* name) const;

  int count = 0;
  RememberedRange* entries = nullptr;
};

extern RememberedRangeList g_rememberedRanges;

// A dialog's entry: the range the search reads and the variable's name, by which the entry finds
// its variable again after the table dropped unused variables.
struct OptEntry {
  OptVarRange range;
  std::u16string name;
};

// One entry per variable of `table` in table order: ticked with the remembered range when the
// name was optimised last, else unticked with 0..20.
std::vector<OptEntry> BuildOptEntries(SchemeVariableTable* table, const RememberedRangeList& remembered);
// Makes `remembered` exactly the ranges of the search's parameters (names copied); false when
// memory runs out.
bool RememberSearchRanges(const ArrayOf<OptVarRange*>& parameters, RememberedRangeList& remembered);
// After the table may have dropped variables: every entry points at its variable found by name
// again, an entry whose variable is gone is removed, and the search's parameter list is rebuilt
// from the entries it held before (in their order).
void FindEntriesAgain(SchemeVariableTable* table, std::vector<OptEntry>& entries, ArrayOf<OptVarRange*>& parameters);
