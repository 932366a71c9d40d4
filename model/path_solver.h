// The path solver: W(s) between two view points of a scheme from the blocks' own transfer
// functions (a linear system over transfer functions), and the combined static characteristic of
// the nonlinear blocks on the path between them.
#pragma once
#include <cstdint>
#include <vector>

#include "model/transfer_function.h"

class Nonlinearity;
class Scheme;

namespace blk {
class Block;
class Output;

// One step of a signal path: the block is entered through `input` and left through `output`.
struct BLOCK_IO {
  Block* block;
  int32_t input;
  int32_t output;
};
}  // namespace blk

// n unknowns, n rows of n + 1 transfer functions; column n is the right-hand side and, after
// Solve, the solution.
class SymbolicLinearSystem {
 public:
  int Size() const { return n_; }
  // n × (n + 1) constants 0 when n differs from the current size; false when memory runs out
  // (the system is then empty).
  bool Resize(int n);
  TransferFunction& At(int row, int column) { return elements_[static_cast<size_t>(row) * (n_ + 1) + column]; }
  // Gaussian elimination and back substitution. The unknowns are eliminated in the order that
  // touches the fewest elements (degrees, and with them rounding, grow with every touch), the
  // unknown `lastUnknown`, when given, last; a zero pivot is replaced by a row with a nonzero entry
  // in its column. False when there is none: the system is singular (the last pivot included).
  // The algebra's unequal-delay failure passes through as TransferFunctionError.
  bool Solve(int lastUnknown = -1);

 private:
  void SwapRows(int a, int b);

  int n_ = 0;
  std::vector<TransferFunction> elements_;
};

// result := W(s) from a's source (the output its input 0 reads) to b's source, normalised. a and b
// are view points or any blocks whose input 0 ends the contour, in one scheme. Throws
// TransferFunctionError for a missing point, a missing path or lack of memory; shows a block fed
// by itself, a failing block transfer function and an unsolvable system itself (error box) and
// then gives the constant 0.
void GetPathTransferFunction(TransferFunction& result, blk::Block* a, blk::Block* b);

// The combined characteristic of the nonlinear blocks on the path from a to b (owned by the
// caller, Nonlinearity::Delete), or null when the path has none; *firstBlock := the first
// nonlinear block from a. Throws TransferFunctionError on every failure. A block that may stand as
// a gain between two nonlinear blocks is switched to it (BLOCK_AS_NONLINEAR, kept until its next
// CheckParams).
Nonlinearity* GetPathNonlinearity(blk::Block* a, blk::Block* b, blk::Block** firstBlock);
