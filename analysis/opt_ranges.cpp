// Optimisation entries and the remembered ranges of the last search.
#include "analysis/opt_ranges.h"

#include <cstdlib>

#include "model/text.h"
#include "model/variables.h"

namespace {

constexpr double kDefaultRangeMaximum = 20.0;

const char16_t* OrEmpty(const char16_t* s) { return s ? s : u""; }

}  // namespace

RememberedRangeList g_rememberedRanges;

// Frees the names past n before the array shrinks, since the shrunken block no longer holds their
// pointers. Going from 5 entries to 3 frees names 3 and 4; a negative n is taken as 0.
bool RememberedRangeList::Resize(int n) {
  if (n < 0) n = 0;
  for (int i = n; i < count; ++i) {
    std::free(entries[i].name);
    entries[i].name = nullptr;
  }
  // Zero has its own branch because realloc with size 0 may return null, which would read as out
  // of memory below.
  if (n == 0) {
    std::free(entries);
    entries = nullptr;
    count = 0;
    return true;
  }
  auto* grown = static_cast<RememberedRange*>(std::realloc(entries, static_cast<size_t>(n) * sizeof(RememberedRange)));
  if (!grown) {
    count = count < n ? count : n;  // the names beyond n are already gone
    return false;
  }
  entries = grown;
  // realloc leaves added slots uninitialised; a null name there lets a later free or Find use
  // them.
  for (int i = count; i < n; ++i) entries[i] = {nullptr, 0.0, kDefaultRangeMaximum};
  count = n;
  return true;
}

const RememberedRange* RememberedRangeList::Find(const char16_t* name) const {
  for (int i = 0; i < count; ++i)
    if (StringsEqual(OrEmpty(entries[i].name), OrEmpty(name))) return &entries[i];
  return nullptr;
}

std::vector<OptEntry> BuildOptEntries(SchemeVariableTable* table, const RememberedRangeList& remembered) {
  std::vector<OptEntry> entries;
  if (!table) return entries;
  for (SchemeVariable* v = table->first; v; v = v->next) {
    OptEntry e;
    e.name = OrEmpty(v->name);
    e.range.variable = v;
    // The pointer from Find goes into the list's array, so it holds only until the next Resize;
    // the limits are copied out at once.
    if (const RememberedRange* r = remembered.Find(v->name)) {
      e.range.ticked = true;
      e.range.minimum = r->minimum;
      e.range.maximum = r->maximum;
    } else {
      e.range.ticked = false;
      e.range.minimum = 0.0;
      e.range.maximum = kDefaultRangeMaximum;
    }
    entries.push_back(e);
  }
  return entries;
}

bool RememberSearchRanges(const ArrayOf<OptVarRange*>& parameters, RememberedRangeList& remembered) {
  if (!remembered.Resize(static_cast<int>(parameters.count))) return false;
  for (int j = 0; j < remembered.count; ++j) {
    const OptVarRange* p = parameters.items[j];
    RememberedRange& r = remembered.entries[j];
    // After Resize a slot holds an old name or null, and free accepts both. With 2 remembered and
    // 3 parameters, slots 0 and 1 release old names and slot 2 frees null.
    std::free(r.name);
    r.name = CopyString(p->variable ? p->variable->name : nullptr);
    r.minimum = p->minimum;
    r.maximum = p->maximum;
  }
  return true;
}

void FindEntriesAgain(SchemeVariableTable* table, std::vector<OptEntry>& entries, ArrayOf<OptVarRange*>& parameters) {
  // The parameters by name first: the entries' addresses change when one is removed.
  std::vector<std::u16string> parameterNames;
  for (int64_t i = 0; i < parameters.count; ++i)
    for (const OptEntry& e : entries)
      if (&e.range == parameters.items[i]) parameterNames.push_back(e.name);
  // Runs backwards so that an erase shifts only entries already handled. A null table finds
  // nothing and empties the list.
  for (size_t i = entries.size(); i-- > 0;) {
    SchemeVariable* v = table ? table->Find(entries[i].name.c_str()) : nullptr;
    if (v)
      entries[i].range.variable = v;
    else
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Addresses are taken only now, after the last erase. A name whose entry was removed matches
  // nothing and drops out.
  parameters.count = 0;
  for (const std::u16string& name : parameterNames)
    for (OptEntry& e : entries)
      if (e.name == name) {
        parameters.Add(&e.range);
        break;
      }
}
