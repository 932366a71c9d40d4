// Scheme variables: lookup by exact name, appending, removal.
#include "model/variables.h"

#include <cstdlib>
#include <new>

#include "model/text.h"

namespace {

// Keeps a doubly linked list between `first` and `last`, whose variables point back at their
// table. Append links at the tail, Remove joins the neighbours or moves the ends, and Clear
// removes from the head.
bool SameName(const char16_t* a, const char16_t* b) {
  if (!a) a = u"";
  if (!b) b = u"";
  while (*a && *a == *b) ++a, ++b;
  // Equal only if both stopped at their terminators: "ab" against "abc" stops at 0 and 'c'.
  return *a == *b;
}

}  // namespace

SchemeVariable* SchemeVariableTable::Find(const char16_t* name) const {
  for (SchemeVariable* v = first; v; v = v->next)
    if (SameName(v->name, name)) return v;
  return nullptr;
}

SchemeVariable* SchemeVariableTable::Append(const char16_t* name, double value) {
  SchemeVariable* v = new (std::nothrow) SchemeVariable;
  if (!v) return nullptr;
  if (name) {
    v->name = CopyString(name);
    // Nothing is linked yet, so dropping the node leaves the list untouched.
    if (!v->name) {
      delete v;
      return nullptr;
    }
  }
  v->table = this;
  v->value = value;
  v->previous = last;
  if (last)
    last->next = v;
  else
    first = v;
  last = v;
  return v;
}

void SchemeVariableTable::Remove(SchemeVariable* variable) {
  // Turns away another table's variable; the pointer is read here, so it must not be freed
  // already.
  if (!variable || variable->table != this) return;
  if (variable->previous)
    variable->previous->next = variable->next;
  else
    first = variable->next;
  if (variable->next)
    variable->next->previous = variable->previous;
  else
    last = variable->previous;
  std::free(variable->name);
  delete variable;
}

void SchemeVariableTable::Clear() {
  while (first) Remove(first);
}

int SchemeVariableTable::Count() const {
  int n = 0;
  for (SchemeVariable* v = first; v; v = v->next) ++n;
  return n;
}
