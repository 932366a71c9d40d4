// The names of a scheme's variable table in its order, for tests that check what a reading or an
// edit left in the table.
#pragma once
#include <string>
#include <vector>

#include "model/variables.h"

inline std::vector<std::u16string> VariableNames(const SchemeVariableTable& table) {
  std::vector<std::u16string> names;
  for (const SchemeVariable* v = table.first; v; v = v->next) names.emplace_back(v->name);
  return names;
}
