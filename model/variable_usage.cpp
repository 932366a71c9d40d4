// The purge of unused scheme variables and the searches of blocks by variable name and by id.
#include "model/variable_usage.h"

#include "model/block.h"
#include "model/scheme.h"
#include "model/variables.h"

// Usage is asked of the tree from the root, since the table is shared: a variable used only
// outside an inner `scheme` passed here must survive.
int PurgeUnusedVariables(Scheme* scheme) {
  if (!scheme) return 0;
  Scheme* root = scheme->GetRoot();
  SchemeVariableTable* table = root->variables;
  if (!table) return 0;
  int removed = 0;
  for (SchemeVariable* v = table->first; v;) {
    // Read before Remove, which frees `v` and its link.
    SchemeVariable* next = v->next;
    if (!v->IsUsedIn(root)) {
      table->Remove(v);
      ++removed;
    }
    v = next;
  }
  return removed;
}

static void CollectReferences(Scheme* scheme, const char16_t* name, std::vector<VariableReference>& out) {
  // The scheme's own users need a separate pass: a single loop would list an inner scheme's blocks
  // ahead of later blocks of this one.
  for (blk::Block* b = scheme->firstBlock; b; b = b->next)
    if (b->UsesName(name)) out.push_back({b, scheme});
  for (blk::Block* b = scheme->firstBlock; b; b = b->next)
    if (Scheme* inner = b->GetInnerScheme()) CollectReferences(inner, name, out);
}

std::vector<VariableReference> FindBlocksUsingName(Scheme* scheme, const char16_t* name) {
  std::vector<VariableReference> found;
  if (scheme) CollectReferences(scheme, name, found);
  return found;
}

blk::Block* FindBlockById(Scheme* scheme, int32_t id) {
  if (!scheme || id == 0) return nullptr;
  for (blk::Block* b = scheme->firstBlock; b; b = b->next) {
    if (b->id == id) return b;
    // A block without an inner scheme passes null here, which the check at the top turns into no
    // match.
    if (blk::Block* inner = FindBlockById(b->GetInnerScheme(), id)) return inner;
  }
  return nullptr;
}
