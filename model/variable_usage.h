// Which blocks of a scheme tree use a scheme variable: the purge of variables that no block uses
// any more, the list of the blocks that refer to one name, and the search of a block by its id.
// A block reports the variables it reads through blk::Block::UsesName; whatever it does not
// report, the purge deletes.
#pragma once
#include <cstdint>
#include <vector>

class Scheme;
namespace blk {
class Block;
}

// Removes from the tree's variable table (the root's, shared by its inner schemes) every variable
// that no block of the tree under the root of `scheme` uses, in table order, freeing each with its
// name. Returns how many were removed (0 for a null scheme or one without a table).
int PurgeUnusedVariables(Scheme* scheme);

// One block that uses the name, and the scheme whose list holds it.
struct VariableReference {
  blk::Block* block;
  Scheme* scheme;
};

// The blocks under `scheme` that use `name`, in tree order: the scheme's own users in list order,
// then, for each of its blocks with an inner scheme in list order, that scheme's (recursively).
std::vector<VariableReference> FindBlocksUsingName(Scheme* scheme, const char16_t* name);

// The block with the id under `scheme`, or null: the blocks in list order, each compared and then
// its inner scheme searched, depth first. Id 0 (unconnected) never matches.
blk::Block* FindBlockById(Scheme* scheme, int32_t id);
