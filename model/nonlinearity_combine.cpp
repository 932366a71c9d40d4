// Nonlinearity::Combine: A followed by B as one characteristic, in closed form where the pair of
// kinds has an exact one, otherwise a chain that applies A and then B.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "model/limits.h"
#include "model/nonlinearity.h"

namespace {

constexpr double kInf = HUGE_VAL;

using NL = Nonlinearity;

bool IsStateful(const NL& f) {
  switch (f.kind) {
    case NL::kHysteresisRelay:
    case NL::kHysteresisRelay3:
    case NL::kBacklash:
    case NL::kBacklashSaturation:
    case NL::kBlock: return true;
    case NL::kChain:
      for (int32_t i = 0; i < f.Count(); ++i)
        if (f.value[1].members[i] && IsStateful(*f.value[1].members[i])) return true;
      return false;
    default: return false;
  }
}

// Kinds 0-3 all read as a dead zone with limits: F(x) = Limit(DeadZone(x; x1, x2, k), lo, hi).
// A gain is the dead zone {0, 0, k} (bit for bit: (x - 0)*k), a saturation adds limits.
struct Monotone {
  double x1, x2, k, lo, hi;
};

bool ReadMonotone(const NL& f, Monotone& m) {
  switch (f.kind) {
    case NL::kGain: m = {0, 0, f.Num(1), -kInf, kInf}; break;
    case NL::kSaturation: m = {0, 0, f.Num(1), f.Num(2), f.Num(3)}; break;
    case NL::kDeadZone: m = {f.Num(1), f.Num(2), f.Num(3), -kInf, kInf}; break;
    case NL::kDeadZoneSaturation: m = {f.Num(1), f.Num(2), f.Num(3), f.Num(4), f.Num(5)}; break;
    default: return false;
  }
  // Inverted edges or limits make the characteristic jump: no closed form is built for them.
  return m.x1 <= m.x2 && m.lo <= m.hi && std::isfinite(m.x1) && std::isfinite(m.x2) && std::isfinite(m.k);
}

bool IsUnlimited(const Monotone& m) { return m.lo == -kInf && m.hi == kInf; }

// F(x) = G(-x) with G of a positive slope, for a falling characteristic.
Monotone Mirror(const Monotone& m) { return {-m.x2, -m.x1, -m.k, m.lo, m.hi}; }

// The simplest kind that holds m exactly.
void WriteMonotone(NL& f, const Monotone& m) {
  const bool noZone = m.x1 == 0 && m.x2 == 0;
  if (IsUnlimited(m)) {
    if (noZone) {
      const double v[] = {m.k};
      f.Set(NL::kGain, v, 1);
    } else {
      const double v[] = {m.x1, m.x2, m.k};
      f.Set(NL::kDeadZone, v, 3);
    }
  } else if (noZone) {
    const double v[] = {m.k, m.lo, m.hi};
    f.Set(NL::kSaturation, v, 3);
  } else {
    const double v[] = {m.x1, m.x2, m.k, m.lo, m.hi};
    f.Set(NL::kDeadZoneSaturation, v, 5);
  }
}

// For a rising m (k > 0): the x from which m(x) >= t holds (-inf: always, +inf: never), and the x
// up to which m(x) <= t holds. At t = 0 the dead band decides which edge.
double AtLeastFrom(const Monotone& m, double t) {
  if (t <= m.lo) return -kInf;
  if (t > m.hi) return kInf;
  return t > 0 ? m.x2 + t / m.k : m.x1 + t / m.k;
}

double AtMostUpTo(const Monotone& m, double t) {
  if (t >= m.hi) return kInf;
  if (t < m.lo) return -kInf;
  return t >= 0 ? m.x2 + t / m.k : m.x1 + t / m.k;
}

void SetRelay(NL& f, double yMinus, double yPlus, double x0) {
  const double v[] = {yMinus, yPlus, x0};
  f.Set(NL::kRelay, v, 3);
}

void SetRelay3(NL& f, double yMinus, double yPlus, double x1, double x2) {
  const double v[] = {yMinus, yPlus, x1, x2};
  f.Set(NL::kRelay3, v, 4);
}

}  // namespace

void Nonlinearity::BecomeConstant(double c) {
  if (c == 0) {
    const double v[] = {0};
    Set(kGain, v, 1);
    return;
  }
  if (!SetTableSize(1)) throw std::bad_alloc();
  value[1].points[0] = {0, c};
  value[2].step = true;
}

bool Nonlinearity::BecomeChain(const Nonlinearity& b) {
  Nonlinearity* first = new Nonlinearity(*this);
  Nonlinearity* second = nullptr;
  try {
    second = new Nonlinearity(b);
  } catch (...) {
    delete first;
    throw;
  }
  Clear();  // a chain would keep its members
  if (!SetChainSize(2)) {
    delete first;
    delete second;
    throw std::bad_alloc();
  }
  value[1].members[0] = first;
  value[1].members[1] = second;
  return true;
}

bool Nonlinearity::Combine(const Nonlinearity& b) {
  try {
    if (&b == this) {  // the record is rewritten while b is read
      const Nonlinearity copy(b);
      return Combine(copy);
    }
    if (b.kind == kChain) return CombineChainB(b);
    switch (kind) {
      case kChain: {
        Nonlinearity* copy = new Nonlinearity(b);
        const int32_t n = Count();
        if (!SetChainSize(n + 1)) {
          delete copy;
          return false;
        }
        value[1].members[n] = copy;
        return true;
      }
      case kGain:
      case kSaturation:
      case kDeadZone:
      case kDeadZoneSaturation: return CombineMonotone(b);
      case kRelay:
      case kRelay3:
      case kHysteresisRelay:
      case kHysteresisRelay3: return CombineRelay(b);
      case kBacklash:
      case kBacklashSaturation: return CombineBacklash(b);
      case kQuantizer: return false;
      case kTable:
        if (b.kind == kGain) {
          for (int32_t i = 0; i < Count(); ++i) value[1].points[i].y *= b.Num(1);
          return true;
        }
        return BecomeChain(b);
      default: return BecomeChain(b);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// A followed by a chain: the chain's members are folded in one by one while each pair has a
// closed form; the rest stays a chain.
bool Nonlinearity::CombineChainB(const Nonlinearity& b) {
  Nonlinearity* first = new Nonlinearity(*this);
  Clear();  // a chain would keep its members
  if (!SetChainSize(1 + b.Count())) {
    delete first;
    return false;
  }
  Nonlinearity** members = value[1].members;
  members[0] = first;
  for (int32_t i = 0; i < b.Count(); ++i)
    if (b.value[1].members[i]) value[1].members[i + 1] = new Nonlinearity(*b.value[1].members[i]);
  while (Count() > 1) {
    members = value[1].members;
    if (!members[0] || !members[1]) return false;
    Nonlinearity* r = new Nonlinearity(*members[0]);
    if (!r->Combine(*members[1])) {
      Delete(r);
      return false;
    }
    if (r->kind == kChain) {
      Delete(r);
      break;
    }
    Delete(members[0]);
    Delete(members[1]);
    members[0] = r;
    for (int32_t i = 1; i + 1 < Count(); ++i) members[i] = members[i + 1];
    members[Count() - 1] = nullptr;
    SetChainSize(Count() - 1);
  }
  if (Count() == 1) {
    Nonlinearity* only = value[1].members[0];
    value[1].members[0] = nullptr;
    if (only) {
      Assign(*only);
      Delete(only);
    } else {
      SetChainSize(0);
    }
  }
  return true;
}

namespace {

// m followed by a monotone continuous b (kinds 0-3) for a rising m: b's zone edges pulled back
// through m, then limited to the range b takes over m's range. False when the result is not a
// dead zone with limits (b moves 0 while m has a dead band).
bool ComposeMonotone(const Monotone& m, const Monotone& b, NL& bRecord, Monotone& out) {
  const bool dead = m.x1 < m.x2;
  if (dead && !(b.x1 <= 0 && 0 <= b.x2)) return false;
  out.k = m.k * b.k;
  out.x1 = m.x1 + b.x1 / m.k;
  out.x2 = m.x2 + b.x2 / m.k;
  const double atLo = bRecord.Evaluate(m.lo);
  const double atHi = bRecord.Evaluate(m.hi);
  out.lo = std::min(atLo, atHi);
  out.hi = std::max(atLo, atHi);
  return !std::isnan(out.lo) && !std::isnan(out.hi);
}

// The rising m followed by the step table b: each step of b starts where m reaches its x. The
// thresholds stay exact when m never (+inf) or always (-inf) reaches a point.
void ComposeStepTable(const Monotone& m, const NonlinearityTable& b, POINT2D* out) {
  for (int32_t i = 0; i < b.Count(); ++i) out[i] = {AtLeastFrom(m, b.Points()[i].x), b.Points()[i].y};
}

// m followed by the quantizer b. A gain scales the step; a rising m limited on both sides gives a
// step table of the levels b reaches over [lo, hi]; anything else stays a chain.
bool CombineQuantizer(NL& a, const Monotone& m, const NL& b) {
  const double q = b.Num(1), offset = b.Num(2), qOut = b.Num(3);
  if (IsUnlimited(m) && m.x1 == 0 && m.x2 == 0) {
    const double v[] = {q / m.k, offset / m.k, qOut};
    a.Set(NL::kQuantizer, v, 3);
    return true;
  }
  if (!(m.k > 0 && q > 0 && std::isfinite(m.lo) && std::isfinite(m.hi) && std::isfinite(q)))
    return a.BecomeChain(b);
  const double first = std::floor((m.lo + offset) / q);
  const double last = std::floor((m.hi + offset) / q);
  if (!(last - first + 1 <= limits::kCombineTablePoints)) return a.BecomeChain(b);
  if (last == first) {
    a.BecomeConstant(first * qOut);
    return true;
  }
  const int32_t n = static_cast<int32_t>(last - first) + 1;
  std::vector<POINT2D> points(static_cast<size_t>(n));
  for (int32_t i = 1; i < n; ++i) {
    const double level = first + i;
    points[static_cast<size_t>(i)] = {AtLeastFrom(m, level * q - offset), level * qOut};
  }
  // The level below the first step, held from there down.
  const double firstStep = points[1].x;
  points[0] = {firstStep - std::max(1.0, std::fabs(firstStep)), first * qOut};
  if (!a.SetTableSize(n)) throw std::bad_alloc();
  std::copy(points.begin(), points.end(), a.value[1].points);
  a.value[2].step = true;
  return true;
}

// m followed by the table b. A step table keeps its steps at the x where m reaches them (rising m
// only: a falling one would close each step on the other side). A linear table needs m without a
// dead band: its points are mapped through the slope, and m's limits become flat ends.
bool CombineTable(NL& a, const Monotone& m, const NL& b) {
  const NonlinearityTable table = b.Table();
  if (table.Count() <= 1) {
    a.BecomeConstant(table.Evaluate(0));
    return true;
  }
  if (table.IsStep()) {
    if (!(m.k > 0)) return a.BecomeChain(b);
    std::vector<POINT2D> points(static_cast<size_t>(table.Count()));
    ComposeStepTable(m, table, points.data());
    if (!a.SetTableSize(table.Count())) throw std::bad_alloc();
    std::copy(points.begin(), points.end(), a.value[1].points);
    a.value[2].step = true;
    return true;
  }
  if (m.x1 != m.x2) return a.BecomeChain(b);
  const bool rising = m.k > 0;
  const Monotone up = rising ? m : Mirror(m);
  const double centre = up.x1, k = up.k, lo = up.lo, hi = up.hi;
  if (lo == hi) {
    a.BecomeConstant(table.Evaluate(lo));
    return true;
  }
  // Built in the input space of b (v = k·(x - centre)), mapped to x at the end.
  std::vector<POINT2D> v;
  if (lo != -kInf) {
    v.push_back({lo - 1, table.Evaluate(lo)});
    v.push_back({lo, table.Evaluate(lo)});
  }
  for (int32_t i = 0; i < table.Count(); ++i) {
    const POINT2D& p = table.Points()[i];
    if (p.x > lo && p.x < hi) v.push_back(p);
  }
  // An open end with no point of b left on it still follows b's end segment.
  if (lo == -kInf && (v.empty() || v.front().x >= hi)) v.insert(v.begin(), {hi - 1, table.Evaluate(hi - 1)});
  if (hi != kInf) {
    v.push_back({hi, table.Evaluate(hi)});
    v.push_back({hi + 1, table.Evaluate(hi)});
  } else if (v.size() < 2 || v.back().x <= lo) {
    v.push_back({lo + 1, table.Evaluate(lo + 1)});
  }
  std::vector<POINT2D> points;
  for (const POINT2D& p : v) points.push_back({centre + p.x / k, p.y});
  for (size_t i = 1; i < points.size(); ++i)
    if (!(points[i].x >= points[i - 1].x)) return a.BecomeChain(b);
  // The flat ends need a segment of their own.
  if (!(points[1].x > points[0].x && points.back().x > points[points.size() - 2].x))
    return a.BecomeChain(b);
  if (!rising) {
    std::reverse(points.begin(), points.end());
    for (POINT2D& p : points) p.x = -p.x;
  }
  const int32_t n = static_cast<int32_t>(points.size());
  if (!a.SetTableSize(n)) throw std::bad_alloc();
  std::copy(points.begin(), points.end(), a.value[1].points);
  a.value[2].step = false;
  return true;
}

}  // namespace

// A of kinds 0-3 followed by b.
bool Nonlinearity::CombineMonotone(const Nonlinearity& b) {
  const bool limitedKind = kind != kGain;
  if (b.kind == kBlock) return false;
  if (b.kind == kBacklashSaturation && limitedKind) return false;

  Monotone m;
  if (!ReadMonotone(*this, m)) return BecomeChain(b);
  if (m.k == 0) {  // A is a constant
    if (IsStateful(b)) return BecomeChain(b);
    Nonlinearity probe(b);
    BecomeConstant(probe.Evaluate(Evaluate(0)));
    return true;
  }
  const bool rising = m.k > 0;
  const Monotone up = rising ? m : Mirror(m);

  switch (b.kind) {
    case kGain:
    case kSaturation:
    case kDeadZone:
    case kDeadZoneSaturation: {
      Monotone bm;
      if (!ReadMonotone(b, bm)) return BecomeChain(b);
      Nonlinearity probe(b);
      if (bm.k == 0) {
        BecomeConstant(probe.Evaluate(0));
        return true;
      }
      Monotone out;
      if (!ComposeMonotone(up, bm, probe, out)) return BecomeChain(b);
      WriteMonotone(*this, rising ? out : Mirror(out));
      return true;
    }
    case kRelay: {
      const double yMinus = b.Num(1), yPlus = b.Num(2);
      if (rising) {
        const double from = AtLeastFrom(up, b.Num(3));
        if (from == -kInf) return BecomeConstant(yPlus), true;
        if (from == kInf) return BecomeConstant(yMinus), true;
        SetRelay(*this, yMinus, yPlus, from);
      } else {
        // y+ up to a point, inclusive: a three-position relay whose middle is empty.
        const double upTo = -AtLeastFrom(up, b.Num(3));
        if (upTo == kInf) return BecomeConstant(yPlus), true;
        if (upTo == -kInf) return BecomeConstant(yMinus), true;
        SetRelay3(*this, yPlus, yMinus, upTo, upTo);
      }
      return true;
    }
    case kRelay3: {
      const double yMinus = b.Num(1), yPlus = b.Num(2);
      if (rising) {
        const double lowUpTo = AtMostUpTo(up, b.Num(3));
        const double highFrom = AtLeastFrom(up, b.Num(4));
        if (lowUpTo == kInf) return BecomeConstant(yMinus), true;
        if (lowUpTo == -kInf) {
          if (highFrom == -kInf) return BecomeConstant(yPlus), true;
          if (highFrom == kInf) return BecomeConstant(0), true;
          SetRelay(*this, 0, yPlus, highFrom);
          return true;
        }
        SetRelay3(*this, yMinus, yPlus, lowUpTo, highFrom);
        return true;
      }
      const double lowFrom = -AtMostUpTo(up, b.Num(3));    // y- from here on (it wins)
      const double highUpTo = -AtLeastFrom(up, b.Num(4));  // y+ up to here
      if (lowFrom == -kInf) return BecomeConstant(yMinus), true;
      if (lowFrom == kInf && highUpTo == kInf) return BecomeConstant(yPlus), true;
      if (!(lowFrom > highUpTo)) return BecomeChain(b);
      if (lowFrom == kInf) {
        if (highUpTo == -kInf) return BecomeConstant(0), true;
        SetRelay3(*this, yPlus, 0, highUpTo, highUpTo);
        return true;
      }
      SetRelay3(*this, yPlus, yMinus, highUpTo, lowFrom);
      return true;
    }
    case kHysteresisRelay: {
      if (!rising) return BecomeChain(b);
      const double v[] = {b.Num(1), b.Num(2), AtMostUpTo(up, b.Num(3)), AtLeastFrom(up, b.Num(4))};
      Set(kHysteresisRelay, v, 4);
      return true;
    }
    case kHysteresisRelay3: {
      if (!rising) return BecomeChain(b);
      const double v[] = {b.Num(1), b.Num(2), AtMostUpTo(up, b.Num(3)), AtLeastFrom(up, b.Num(4)),
                          AtMostUpTo(up, b.Num(5)), AtLeastFrom(up, b.Num(6))};
      Set(kHysteresisRelay3, v, 6);
      return true;
    }
    case kBacklash:
    case kBacklashSaturation: {
      // The play scales with the gain: b's play a' on k·x is a play a'/|k| on x.
      if (limitedKind || m.x1 != 0 || m.x2 != 0) return BecomeChain(b);
      const double k = m.k;
      if (b.kind == kBacklash) {
        const double v[] = {b.Num(1) / std::fabs(k), k * b.Num(2)};
        Set(kBacklash, v, 2);
      } else {
        const double v[] = {b.Num(1) / std::fabs(k), k * b.Num(2), b.Num(3), b.Num(4)};
        Set(kBacklashSaturation, v, 4);
      }
      return true;
    }
    case kQuantizer: return CombineQuantizer(*this, m, b);
    case kTable: return CombineTable(*this, m, b);
    default: return BecomeChain(b);
  }
}

// A relay followed by b: the relay keeps its thresholds and its output levels go through b. b is
// probed from its reset state in the orders the relay can produce; a disagreement (b's memory
// matters) leaves a chain. The middle level 0 of a three-position relay must stay 0.
bool Nonlinearity::CombineRelay(const Nonlinearity& b) {
  const double yMinus = Num(1), yPlus = Num(2);
  const bool threeLevels = kind == kRelay3 || kind == kHysteresisRelay3;
  Nonlinearity probe(b);
  if (threeLevels) {
    if (IsStateful(b) || probe.Evaluate(0) != 0) return BecomeChain(b);
  }
  probe.ResetState();
  const double plusFirst = probe.Evaluate(yPlus);
  const double minusAfterPlus = probe.Evaluate(yMinus);
  probe.ResetState();
  const double minus1 = probe.Evaluate(yMinus);
  const double plus1 = probe.Evaluate(yPlus);
  const double minus2 = probe.Evaluate(yMinus);
  const double plus2 = probe.Evaluate(yPlus);
  if (!(minus1 == minus2 && plus1 == plus2 && plusFirst == plus1 && minusAfterPlus == minus1))
    return BecomeChain(b);
  SetNum(1, minus1);
  SetNum(2, plus1);
  return true;
}

// A backlash followed by b: a gain scales the output (and the limits); a further play on k·pos
// adds a'/|k| to the play.
bool Nonlinearity::CombineBacklash(const Nonlinearity& b) {
  const double a = Num(1), k = Num(2);
  if (b.kind == kGain) {
    const double g = b.Num(1);
    SetNum(2, k * g);
    if (kind == kBacklashSaturation) {
      const double lo = Num(3) * g, hi = Num(4) * g;
      SetNum(3, std::min(lo, hi));
      SetNum(4, std::max(lo, hi));
    }
    return true;
  }
  const bool plays = a >= 0 && b.Num(1) >= 0 && k != 0 && std::isfinite(k);
  if (kind == kBacklash && plays && (b.kind == kBacklash || b.kind == kBacklashSaturation)) {
    const double widened = a + b.Num(1) / std::fabs(k);
    if (b.kind == kBacklash) {
      const double v[] = {widened, k * b.Num(2)};
      Set(kBacklash, v, 2);
    } else {
      const double v[] = {widened, k * b.Num(2), b.Num(3), b.Num(4)};
      Set(kBacklashSaturation, v, 4);
    }
    return true;
  }
  return BecomeChain(b);
}
