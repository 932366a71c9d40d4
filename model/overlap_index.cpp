// Where loaded and pasted blocks come to rest (see overlap_index.h).
#include "model/overlap_index.h"

#include <algorithm>
#include <cstdlib>

#include "model/limits.h"

namespace {

int64_t Cell(int32_t v) {
  return v >= 0 ? v / kOverlapShift : -((-static_cast<int64_t>(v) + kOverlapShift - 1) / kOverlapShift);
}

uint64_t Key(int64_t a, int64_t b) {
  return (static_cast<uint64_t>(a) << 32) ^ (static_cast<uint64_t>(b) & 0xFFFFFFFFu);
}

uint64_t PlaceKey(SchemePoint p) { return Key(p.x, p.y); }

bool SamePlace(SchemePoint a, SchemePoint b) { return a.x == b.x && a.y == b.y; }

// One shift further; a block's coordinates stop at the scheme's edge, as SetRect keeps them.
SchemePoint Shifted(SchemePoint p) {
  return {std::min(p.x + kOverlapShift, limits::kMaxSchemeCoordinate),
          std::min(p.y + kOverlapShift, limits::kMaxSchemeCoordinate)};
}

}  // namespace

void OverlapIndex::Add(SchemePoint at) {
  std::vector<SchemePoint>& cell = cells_[Key(Cell(at.x), Cell(at.y))];
  if (std::none_of(cell.begin(), cell.end(), [at](SchemePoint p) { return SamePlace(p, at); })) cell.push_back(at);
}

bool OverlapIndex::HasNeighbour(SchemePoint at) const {
  const int64_t cx = Cell(at.x), cy = Cell(at.y);
  for (int64_t dx = -1; dx <= 1; ++dx)
    for (int64_t dy = -1; dy <= 1; ++dy) {
      auto found = cells_.find(Key(cx + dx, cy + dy));
      if (found == cells_.end()) continue;
      for (SchemePoint other : found->second)
        if (std::abs(static_cast<int64_t>(other.x) - at.x) <= kOverlapDistance &&
            std::abs(static_cast<int64_t>(other.y) - at.y) <= kOverlapDistance)
          return true;
    }
  return false;
}

SchemePoint OverlapIndex::Walk(SchemePoint at) {
  std::vector<uint64_t> passed;
  for (;;) {
    const auto known = goOnFrom_.find(PlaceKey(at));
    SchemePoint next;
    if (known != goOnFrom_.end())
      next = known->second;
    else if (HasNeighbour(at))
      next = Shifted(at);
    else
      break;
    if (SamePlace(next, at)) break;  // the scheme's edge: the shift no longer moves it
    passed.push_back(PlaceKey(at));
    at = next;
  }
  // The block resting here takes this place too: a later walk goes on one shift further.
  const SchemePoint after = Shifted(at);
  for (uint64_t key : passed) goOnFrom_[key] = after;
  goOnFrom_[PlaceKey(at)] = after;
  return at;
}

SchemePoint OverlapIndex::Place(SchemePoint at, bool paste) {
  if (paste)
    at = Walk(at);
  else if (HasNeighbour(at))
    at = Shifted(at);
  Add(at);
  return at;
}
