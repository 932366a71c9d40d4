// The variables a paste brings in, checked against the scheme's own by their look.
#include "model/pasted_variables.h"

#include "model/look_alike_index.h"
#include "model/typed_characters.h"
#include "model/variables.h"

std::u16string PastedVariableRefusal(const SchemeVariableTable& table, const SchemeVariable* lastBefore) {
  if (!lastBefore) return u"";
  // Only names up to lastBefore are entered, so pasted variables are compared with the scheme's
  // own and not with one another.
  LookAlikeIndex<const SchemeVariable*> held;
  const SchemeVariable* v = table.first;
  for (; v; v = v->next) {
    held.Add(v->name, v);
    if (v == lastBefore) break;
  }
  // The walk ran off the list without meeting lastBefore, so nothing can be told apart as pasted.
  if (!v) return u"";
  for (const SchemeVariable* added = lastBefore->next; added; added = added->next) {
    const std::u16string name = added->name ? added->name : u"";
    // The condition passes over a held name spelled exactly like the added one, as only different
    // spellings count as look-alikes.
    const auto* alike = held.Find(ComparedName(name.c_str()), [&](const auto& e) { return e.name != name; });
    if (alike)
      return LookAlikeRefusal(u"Блоки не вставлены: переменная %s вставленных блоков похожа на переменную %s схемы!",
                              name.c_str(), alike->name.c_str());
  }
  return u"";
}
