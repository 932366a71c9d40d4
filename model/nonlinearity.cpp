// Static nonlinear characteristics: the record's copying and freeing, F(x) with the memory of the
// hysteresis and backlash kinds, and the sector bound of the absolute-stability analysis.
#include "model/nonlinearity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "model/span.h"

namespace {

Nonlinearity::BlockEvaluate g_blockEvaluate = nullptr;
Nonlinearity::BlockReset g_blockReset = nullptr;

// Limits u to [lo, hi] the way every saturating kind does (hi wins when the range is inverted).
double Limit(double u, double lo, double hi) {
  if (u > hi) return hi;
  if (lo > u) return lo;
  return u;
}

double DeadZone(double x, double x1, double x2, double k) {
  if (x > x2) return spans::DifferenceTimes(x, x2, k);
  if (x < x1) return spans::DifferenceTimes(x, x1, k);
  return 0;
}

// The backlash follows x with a play of a on either side of pos.
void MoveBacklash(double& pos, double x, double a) {
  // Inside the play pos is kept, and that is the memory. With a = 1 and pos = 0, x = 3 pulls pos
  // to 2, a return to 1.5 leaves it there, and x = 0 pushes it to 1.
  if (x > a + pos)
    pos = x - a;
  else if (x < pos - a)
    pos = a + x;
}

}  // namespace

// The copy constructor delegates here first, so that the Clear inside InitCopy meets a plain gain
// and frees nothing.
Nonlinearity::Nonlinearity() : kind(kGain) {
  std::memset(static_cast<void*>(value), 0, sizeof value);
  value[0].number = 1.0;
}

void Nonlinearity::SetBlockStepper(BlockEvaluate evaluate, BlockReset reset) {
  g_blockEvaluate = evaluate;
  g_blockReset = reset;
}

void Nonlinearity::Clear() {
  // The kind tells which union member is live, so the arrays must be freed before the kind is
  // changed below.
  if (kind == kTable) {
    std::free(value[1].points);
  } else if (kind == kChain) {
    for (int32_t i = 0; i < Count(); ++i) Delete(value[1].members[i]);
    std::free(value[1].members);
  }
  kind = kGain;
  std::memset(static_cast<void*>(value), 0, sizeof value);
  value[0].number = 1.0;
}

void Nonlinearity::Delete(Nonlinearity* p) { delete p; }

void Nonlinearity::Set(int32_t newKind, const double* numbers, int n) {
  // A chain or a table has counts and arrays, not numbers: it starts empty.
  if (newKind == kChain) {
    SetChainSize(0);
    return;
  }
  if (newKind == kTable) {
    SetTableSize(0);
    return;
  }
  // This wipes the slots before numbers is read, so numbers must not point into this record. Slot
  // 0 is then zeroed because Clear leaves 1 there, which would show when n is 0.
  Clear();
  kind = newKind;
  value[0].number = 0;
  for (int i = 0; i < n && i < kSlots; ++i) value[i].number = numbers[i];
}

// other must be neither this record nor a member of its chain, since Clear would destroy it before
// it is read. CombineChainB detaches the member it assigns for this reason.
void Nonlinearity::Assign(const Nonlinearity& other) {
  Clear();
  InitCopy(other);
}

void Nonlinearity::InitCopy(const Nonlinearity& other) {
  Clear();
  if (other.kind == kChain) {
    if (!SetChainSize(other.Count())) throw std::bad_alloc();
    // SetChainSize has filled the array with nulls, so if an allocation throws midway, the members
    // not yet copied are null and Evaluate skips them.
    for (int32_t i = 0; i < other.Count(); ++i) {
      const Nonlinearity* member = other.value[1].members[i];
      if (member) value[1].members[i] = new Nonlinearity(*member);
    }
  } else if (other.kind == kTable) {
    if (!SetTableSize(other.Count())) throw std::bad_alloc();
    if (other.Count() > 0)
      std::memcpy(value[1].points, other.value[1].points, sizeof(POINT2D) * other.Count());
    value[2].step = other.value[2].step;
  } else {
    kind = other.kind;
    std::memcpy(static_cast<void*>(value), other.value, sizeof value);
  }
}

bool Nonlinearity::SetTableSize(int n) {
  if (kind != kTable) {
    Clear();
    kind = kTable;
    value[0].integer = 0;
    value[1].points = nullptr;
    value[2].step = true;
  }
  n = std::max(n, 0);
  if (n == 0) {
    std::free(value[1].points);
    value[1].points = nullptr;
  } else {
    // Growing keeps the old points but leaves the added ones uninitialised, so the caller must
    // fill them.
    void* grown = std::realloc(value[1].points, sizeof(POINT2D) * static_cast<size_t>(n));
    if (!grown) return false;
    value[1].points = static_cast<POINT2D*>(grown);
  }
  value[0].integer = n;
  return true;
}

bool Nonlinearity::SetChainSize(int n) {
  if (kind != kChain) {
    Clear();
    kind = kChain;
    value[0].integer = 0;
    value[1].members = nullptr;
  }
  n = std::max(n, 0);
  int32_t count = Count();
  Nonlinearity** members = value[1].members;
  for (int32_t i = n; i < count; ++i) Delete(members[i]);
  // The count drops as soon as the surplus members are deleted, so it covers no dangling pointer
  // even if the realloc below fails.
  if (n < count) value[0].integer = count = n;
  if (n == 0) {
    std::free(members);
    value[1].members = nullptr;
    return true;
  }
  void* resized = std::realloc(members, sizeof(Nonlinearity*) * static_cast<size_t>(n));
  if (!resized) return n <= count;  // a failed shrink keeps the larger array
  value[1].members = static_cast<Nonlinearity**>(resized);
  for (int32_t i = count; i < n; ++i) value[1].members[i] = nullptr;
  value[0].integer = n;
  return true;
}

void Nonlinearity::ResetState() {
  switch (kind) {
    case kHysteresisRelay: value[4].integer = 0; break;
    case kHysteresisRelay3: value[6].integer = 0; break;
    case kBacklash: SetNum(3, 0); break;
    case kBacklashSaturation: SetNum(5, 0); break;
    case kChain:
      for (int32_t i = 0; i < Count(); ++i)
        if (value[1].members[i]) value[1].members[i]->ResetState();
      break;
    case kBlock:
      if (g_blockReset && value[0].block) g_blockReset(value[0].block);
      break;
    default: break;
  }
}

double Nonlinearity::Evaluate(double x) {
  switch (kind) {
    case kGain: return Num(1) * x;
    case kSaturation: return Limit(Num(1) * x, Num(2), Num(3));
    case kDeadZone: return DeadZone(x, Num(1), Num(2), Num(3));
    case kDeadZoneSaturation: return Limit(DeadZone(x, Num(1), Num(2), Num(3)), Num(4), Num(5));
    case kRelay: return x >= Num(3) ? Num(2) : Num(1);
    case kRelay3:
      // The lower threshold is tested first, so y- wins where both thresholds are equal.
      // CombineMonotone relies on this when it writes a falling relay with two equal thresholds.
      if (x <= Num(3)) return Num(1);
      if (x >= Num(4)) return Num(2);
      return 0;
    case kHysteresisRelay: {
      int32_t& state = value[4].integer;
      if (x >= Num(4))
        state = 1;
      else if (x <= Num(3))
        state = 0;
      return state != 0 ? Num(2) : Num(1);
    }
    case kHysteresisRelay3: {
      int32_t& state = value[6].integer;
      // The local s lets a single call leave the positive state and enter the negative one. With
      // -2, -1, 1, 2 in slots 3 to 6, the inputs 3, 1.5, 1, -2, -1.5, -1 give y+, y+, 0, y-, y-,
      // 0.
      int32_t s = state;
      if (x >= Num(6))
        state = s = 1;
      else if (s == 1 && x <= Num(5))
        state = s = 0;
      if (x <= Num(3)) {
        state = -1;
        return Num(1);
      }
      if (s == -1) {
        if (x >= Num(4)) {
          state = 0;
          return 0;
        }
        return Num(1);
      }
      return s == 1 ? Num(2) : 0;
    }
    case kBacklash: {
      double pos = Num(3);
      MoveBacklash(pos, x, Num(1));
      SetNum(3, pos);
      return pos * Num(2);
    }
    case kBacklashSaturation: {
      double pos = Num(5);
      MoveBacklash(pos, x, Num(1));
      SetNum(5, pos);
      // The stored pos is taken before gain and limits, so it goes on following x while the output
      // is clipped.
      return Limit(pos * Num(2), Num(3), Num(4));
    }
    // With q = 2, offset = 1 and qOut = 2, x = 0.9 gives 0, x = 1 gives 2 and x = -1.5 gives -2.
    case kQuantizer: return std::floor((x + Num(2)) / Num(1)) * Num(3);
    case kChain:
      for (int32_t i = 0; i < Count(); ++i)
        if (value[1].members[i]) x = value[1].members[i]->Evaluate(x);
      return x;
    case kTable: return Table().Evaluate(x);
    case kBlock:
      if (g_blockEvaluate && value[0].block) return g_blockEvaluate(value[0].block, x);
      return 0;
    default: return 0;
  }
}

int NonlinearityTable::FindSegment(double x) const {
  const int32_t count = Count();
  const POINT2D* p = Points();
  if (count <= 0 || x < p[0].x) return 0;
  // The points must ascend. An x equal to a point's belongs to the segment that starts there, and
  // among points with the same x the last one wins.
  for (int32_t i = 1; i < count; ++i)
    if (x < p[i].x) return i - 1;
  // Past the last point a step table holds its last level, while a linear one reuses its last
  // segment so that i + 1 stays a valid index. A single linear point would give -1 here, hence the
  // early return for count 1 in Evaluate.
  return IsStep() ? count - 1 : count - 2;
}

double NonlinearityTable::Evaluate(double x) const {
  const int32_t count = Count();
  const POINT2D* p = Points();
  if (count <= 0) return 0;
  if (count == 1) return p[0].y;
  const int i = FindSegment(x);
  if (IsStep()) return p[i].y;
  return spans::Interpolated(x, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
}

namespace {

// y+/x0 for a two-position relay that is off (0) below a positive threshold; else outside.
double RelaySector(double yMinus, double yPlus, double x0) {
  if (x0 > 1e-10 && std::isfinite(x0) && std::fabs(yMinus) < 1e-10) return yPlus / x0;
  return -1;
}

double Relay3Sector(double yMinus, double yPlus, double a, double b) {
  if (!(a < -1e-10)) return -1;
  // Each level is constant beyond its threshold, so the ratio y/x peaks at the threshold itself.
  // Levels -2 and 3 with thresholds -1 and 2 give max(1.5, 2) = 2.
  if (b > 1e-10 && yMinus < 0 && yPlus > 0) return std::max(yPlus / b, yMinus / a);
  return -1;
}

// The scan for characteristics that only tell their values: F(c)/c and F(-c)/(-c) from c = 1e-4
// growing by 1.8 up to 1e6.
double ScanSector(Nonlinearity& f) {
  // The scan discards the memory f had and leaves it as the last sample set it.
  f.ResetState();
  double r = 0;
  for (double c = 1e-4; c < 1e6; c *= 1.8) {
    const double e = f.Evaluate(c) / c;
    if (e < 0) return -1;
    const double d = f.Evaluate(-c) / (-c);
    r = std::max(r, std::max(e, d));
    if (d < 0) return -1;
  }
  return r;
}

// A table that leaves the sector (a negative ratio) is -1 like every other kind; one that is
// nonzero at 0 has no finite bound (1e20).
double TableSector(const NonlinearityTable& table) {
  if (std::fabs(table.Evaluate(0)) > 1e-8) return 1e20;
  double r = 0;
  for (int32_t i = 0; i < table.Count(); ++i) {
    const POINT2D& p = table.Points()[i];
    if (std::fabs(p.x) <= 1e-10) continue;
    const double ratio = p.y / p.x;
    if (ratio < 0) return -1;
    r = std::max(r, ratio);
  }
  if (table.IsStep()) return r;
  // On a straight segment y/x is monotone on either side of 0, so the points and these two far
  // samples, which approximate the end slopes, are enough.
  const double c = table.Evaluate(-1e8) / -1e8;
  const double d = table.Evaluate(1e8) / 1e8;
  if (c < 0 || d < 0) return -1;
  return std::max(r, std::max(c, d));
}

}  // namespace

double Nonlinearity::GetSectorBound() {
  switch (kind) {
    case kGain:
    case kSaturation: return Num(1);
    case kDeadZone:
    case kDeadZoneSaturation: return Num(3);
    case kRelay: return RelaySector(Num(1), Num(2), Num(3));
    // Slot 3 is the switch-off threshold: y+ can persist down to it, so the largest ratio occurs
    // there and not at the switch-on threshold.
    case kHysteresisRelay: return RelaySector(Num(1), Num(2), Num(3));
    case kRelay3: return Relay3Sector(Num(1), Num(2), Num(3), Num(4));
    case kHysteresisRelay3:
      // A combination may leave a threshold that is never crossed (infinite): no bound then.
      for (int slot = 3; slot <= 6; ++slot)
        if (!std::isfinite(Num(slot))) return -1;
      // Slots 4 and 5 are likewise the thresholds where the outer levels are left, the nearer ones
      // to 0.
      return Relay3Sector(Num(1), Num(2), Num(4), Num(5));
    case kBacklash:
    case kBacklashSaturation: return -1;
    case kQuantizer: {
      // The output leaves 0 at q - offset going up and just below -offset going down, and the
      // nearer step sets the bound. With q = 2, offset = 0.5 and qOut = 2, c is 0.5 and the bound
      // 4. A step at 0 itself has no bound.
      const double c = std::min(Num(2), Num(1) - Num(2));
      if (c < 1e-20) return -1;
      return Num(3) / c;
    }
    case kTable: return TableSector(Table());
    default: return ScanSector(*this);
  }
}
