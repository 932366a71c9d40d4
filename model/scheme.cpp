// Scheme container (see scheme.h).
#include "model/scheme.h"

#include <new>

#include "model/block.h"
#include "model/variables.h"

Scheme::Scheme(SchemeVariableTable* table) : variables(table) {
  if (!variables) {
    variables = new SchemeVariableTable;
    ownsTable = true;
  }
}

Scheme::~Scheme() {
  Clear();
  if (ownsTable) delete variables;
}

void Scheme::Clear() {
  while (firstBlock) delete firstBlock;  // the destructor unlinks it
}

void Scheme::AppendBlock(blk::Block* block) {
  block->scheme = this;
  block->next = nullptr;
  block->previous = lastBlock;
  if (lastBlock)
    lastBlock->next = block;
  else
    firstBlock = block;
  lastBlock = block;
}

void Scheme::UnlinkBlock(blk::Block* block) {
  if (block->previous)
    block->previous->next = block->next;
  else if (firstBlock == block)
    firstBlock = block->next;
  if (block->next)
    block->next->previous = block->previous;
  else if (lastBlock == block)
    lastBlock = block->previous;
  block->next = block->previous = nullptr;
}

int64_t Scheme::CountBlocks() const {
  int64_t n = 0;
  for (blk::Block* b = firstBlock; b; b = b->next) ++n;
  return n;
}

bool SchemeVariable::IsUsedIn(Scheme* scheme) const {
  if (!scheme) return false;
  for (blk::Block* b = scheme->firstBlock; b; b = b->next) {
    if (b->UsesName(name)) return true;
    if (IsUsedIn(b->GetInnerScheme())) return true;
  }
  return false;
}
