// Scheme: the container of one block diagram (a document's root scheme or a macro's inner one):
// its blocks in stepping order, its view points and the variables its parameter texts use.
#pragma once
#include <cstdint>

namespace blk {
class Block;
class Point;
}
class SchemeVariableTable;

class Scheme {
 public:
  // Empty; with a null table the scheme creates its own and owns it, else it shares `table`.
  explicit Scheme(SchemeVariableTable* table = nullptr);
  // Destroys every block, then the table when owned.
  ~Scheme();
  Scheme(const Scheme&) = delete;
  Scheme& operator=(const Scheme&) = delete;

  // Destroys every block (destructors only: links between them die with them); variables stay.
  void Clear();

  // The block list (blocks join and leave it in their constructor and destructor).
  void AppendBlock(blk::Block* block);
  void UnlinkBlock(blk::Block* block);
  int64_t CountBlocks() const;

  Scheme* parent = nullptr;
  blk::Block* ownerBlock = nullptr;  // the macro block whose inner scheme this is
  blk::Block* firstBlock = nullptr;
  blk::Block* lastBlock = nullptr;
  blk::Point* firstPoint = nullptr;
  SchemeVariableTable* variables = nullptr;
  bool ownsTable = false;
};
