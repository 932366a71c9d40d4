// The script language as the editor's completion knows it: every keyword, constant and built-in
// function with a Russian description and the argument lists of the functions, plus the scheme's
// variables.
#pragma once
#include <cstdint>
#include <vector>

#include "script/completion.h"

class SchemeVariableTable;

struct ReferenceArgument {
  const char16_t* name;
  const char16_t* description;  // null: none
};
struct ReferenceList {
  std::vector<ReferenceArgument> arguments;
  const char16_t* description = nullptr;  // null: the entry's description stands for the list
  char16_t separator = u',';
};
struct ReferenceEntry {
  int32_t kind;
  const char16_t* name;
  const char16_t* description;
  std::vector<ReferenceList> lists;
};

// The fixed entries in the order they are added (keywords, constants, then functions).
const std::vector<ReferenceEntry>& LanguageReference();

// Adds the fixed entries in order and, between the constants and the functions, one entry
// "Переменная схемы" per variable of `variables` (may be null) in the table's order.
void AddLanguageReference(CodeIdentifiers& entries, const SchemeVariableTable* variables);
