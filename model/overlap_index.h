// Where loaded and pasted blocks come to rest: the places the scheme's blocks take, found by cells
// of the shift's size, so that a load or a paste never scans the scheme for each block.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/geometry.h"

// A loaded block within this many pixels of another one in both directions is moved by
// kOverlapShift in both, once, so that it does not hide the other; a pasted block moves on until
// it lies clear, so that each paste at one place lands one step further than the last.
constexpr int32_t kOverlapDistance = 4;
constexpr int32_t kOverlapShift = 8;

class OverlapIndex {
 public:
  // A block of the scheme at `at`.
  void Add(SchemePoint at);
  // A block lies within kOverlapDistance of `at` in both directions.
  bool HasNeighbour(SchemePoint at) const;
  // Where a block read at `at` comes to rest, which from then on it takes: a pasted block moves
  // by kOverlapShift in both directions until no block lies near, or until the scheme's edge
  // stops it; a loaded one moves once when a block lies near.
  SchemePoint Place(SchemePoint at, bool paste);

 private:
  // A paste's walk past the places already taken. Every place a walk passed stays taken (blocks
  // only come), so each remembers where the next walk through it may go on from: a paste onto a
  // row of blocks, each a shift further than the last (as repeated pastes leave them), passes
  // the row at once instead of trying each place again for every pasted block.
  SchemePoint Walk(SchemePoint at);

  // Each cell of kOverlapShift pixels holds the distinct places taken in it (64 at most), so a
  // look at a cell costs the same however many blocks lie stacked on one place.
  std::unordered_map<uint64_t, std::vector<SchemePoint>> cells_;
  std::unordered_map<uint64_t, SchemePoint> goOnFrom_;
};
