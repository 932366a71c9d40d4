// Scheme variables: the named values that parameter expressions read, one table per root scheme,
// shared by the inner schemes of its macro blocks.
#pragma once

class Scheme;
class SchemeVariableTable;

struct SchemeVariable {
  SchemeVariableTable* table = nullptr;  // the owning table
  SchemeVariable* next = nullptr;
  SchemeVariable* previous = nullptr;
  char16_t* name = nullptr;  // heap copy (malloc), owned
  double value = 0.0;

  // True when a block of the scheme, or of an inner scheme below it, refers to this variable
  // (defined with the scheme container).
  bool IsUsedIn(Scheme* scheme) const;
};

// A doubly linked list of variables in creation order; the table owns them and their names.
class SchemeVariableTable {
 public:
  SchemeVariableTable() = default;
  ~SchemeVariableTable() { Clear(); }
  SchemeVariableTable(const SchemeVariableTable&) = delete;
  SchemeVariableTable& operator=(const SchemeVariableTable&) = delete;

  // The first variable whose name equals `name` exactly (case-sensitive; null compares as "").
  SchemeVariable* Find(const char16_t* name) const;
  // Appends a variable with a copy of the name; null (table unchanged) when memory runs out.
  SchemeVariable* Append(const char16_t* name, double value);
  // Takes the variable out of the list and frees it with its name.
  void Remove(SchemeVariable* variable);
  // Frees every variable.
  void Clear();
  int Count() const;

  SchemeVariable* first = nullptr;
  SchemeVariable* last = nullptr;
};
