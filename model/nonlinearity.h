// Nonlinearity: a static nonlinear characteristic y = F(x) for the frequency-domain analyses, with
// the memory of its hysteresis and backlash kinds, its sector bound, and the combination of two.
#pragma once
#include <cstdint>

#include "model/point2d.h"

namespace blk {
class Block;
}

class NonlinearityTable;

// One tagged record: a kind and seven value slots whose meaning depends on the kind (value 1 is
// value[0]). A chain owns its member records, a table owns its point array; copying copies them.
class Nonlinearity {
 public:
  enum Kind : int32_t {
    kGain = 0,                 // k
    kSaturation = 1,           // k, lo, hi
    kDeadZone = 2,             // x1, x2, k
    kDeadZoneSaturation = 3,   // x1, x2, k, lo, hi
    kRelay = 4,                // y-, y+, x0
    kRelay3 = 5,               // y-, y+, x1, x2
    kHysteresisRelay = 6,      // y-, y+, xOff, xOn, state (int32 0/1)
    kHysteresisRelay3 = 7,     // y-, y+, xNegIn, xNegOut, xPosOut, xPosIn, state (int32 -1/0/1)
    kBacklash = 8,             // a, k, pos
    kBacklashSaturation = 9,   // a, k, lo, hi, pos
    kQuantizer = 10,           // q, offset, qOut
    kChain = 11,               // count (int32), members
    kTable = 12,               // count (int32), points, step flag
    kBlock = 13,               // the block, not owned
  };
  static constexpr int kSlots = 7;

  union Slot {
    double number;
    int32_t integer;
    Nonlinearity** members;
    POINT2D* points;
    bool step;
    blk::Block* block;
  };

  int32_t kind;
  Slot value[kSlots];

  Nonlinearity();  // the gain 1
  Nonlinearity(const Nonlinearity& other) : Nonlinearity() { InitCopy(other); }
  Nonlinearity& operator=(const Nonlinearity& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  ~Nonlinearity() { Clear(); }

  // Copying a record with a table or chain allocates; a failed allocation throws std::bad_alloc and
  // leaves this record a valid (possibly partial) characteristic.
  void InitCopy(const Nonlinearity& other);
  void Assign(const Nonlinearity& other);
  void Clear();  // frees members and points; the record becomes the gain 1
  static void Delete(Nonlinearity* p);

  // Turns the record into a plain kind with numeric values 1..n (the rest, state included, zero);
  // a chain or a table kind becomes an empty one.
  void Set(int32_t newKind, const double* numbers, int n);

  bool SetTableSize(int n);  // false when memory cannot be had (the table unchanged)
  bool SetChainSize(int n);
  int32_t Count() const { return value[0].integer; }  // of a chain or a table
  NonlinearityTable Table() const;

  void ResetState();
  double Evaluate(double x);
  double GetSectorBound();

  // This record (A) becomes the characteristic of A followed by b. False when the pair cannot be
  // combined or memory runs out; A may then already be changed.
  bool Combine(const Nonlinearity& b);

  // How a kind-13 record drives its block: set once by the block side. Without them a block
  // reference evaluates to 0 and its reset does nothing.
  using BlockEvaluate = double (*)(blk::Block* block, double x);
  using BlockReset = void (*)(blk::Block* block);
  static void SetBlockStepper(BlockEvaluate evaluate, BlockReset reset);

  double Num(int slot) const { return value[slot - 1].number; }
  void SetNum(int slot, double v) { value[slot - 1].number = v; }

  // The record becomes the chain [itself as it was, a copy of b]; throws std::bad_alloc.
  bool BecomeChain(const Nonlinearity& b);
  // The record becomes the constant c: the gain 0 for 0, else the one-point step table {(0, c)}.
  void BecomeConstant(double c);

 private:
  bool CombineChainB(const Nonlinearity& b);
  bool CombineMonotone(const Nonlinearity& b);
  bool CombineRelay(const Nonlinearity& b);
  bool CombineBacklash(const Nonlinearity& b);
};

// The view of a kind-12 record: count, ascending points and the step flag.
class NonlinearityTable {
 public:
  explicit NonlinearityTable(const Nonlinearity& record) : record_(record) {}
  int32_t Count() const { return record_.value[0].integer; }
  const POINT2D* Points() const { return record_.value[1].points; }
  bool IsStep() const { return record_.value[2].step; }
  int FindSegment(double x) const;
  double Evaluate(double x) const;

 private:
  const Nonlinearity& record_;
};

inline NonlinearityTable Nonlinearity::Table() const { return NonlinearityTable(*this); }
