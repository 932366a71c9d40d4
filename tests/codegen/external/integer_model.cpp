// The intended integer arithmetic of the generated code.
#include "integer_model.h"

#include <algorithm>
#include <cmath>

#include "model/stream.h"

namespace codegen_checks {

namespace {

// Replays generated contours in whole numbers, as a reference for the integer targets. During
// generation each Language call stores a closure in ops_; Run then executes the list once per
// controller step on a stack that starts with the input. Stacks are rebuilt for each step, but
// vars_ persists and carries the contour's state, so a model is generated once and then run in
// input order. The free functions hold the arithmetic, with separate AVR variants for
// multiplication and limited sums.
int64_t Whole(double v) { return static_cast<int64_t>(std::trunc(v)); }

// |v| as e / 2^s with e = round(|v| · 2^s) in 128 … 255 (0 for v = 0), found by doubling and
// halving rather than by the generators' own split.
void EightBitFactor(double v, int64_t& e, int& s) {
  double b = std::fabs(v);
  e = 0;
  s = 0;
  // Zero must leave here, since doubling it would never reach 127.5 and the loop would not end.
  if (b == 0) return;
  while (b * std::ldexp(1.0, s) < 127.5) ++s;
  while (b * std::ldexp(1.0, s) >= 255.5) --s;
  // The bounds 127.5 and 255.5 are those of the rounded result, so e lands in 128 … 255. For 0.05,
  // s = 12 gives 204.8 and e = 205.
  e = std::llround(b * std::ldexp(1.0, s));
}

// A right shift rounds towards minus infinity, so -5 shifted by 1 gives -3. A negative n
// multiplies instead, which avoids shifting a negative value left.
int64_t Shift(int64_t x, int n) { return n >= 0 ? x >> std::min(n, 62) : x * (int64_t{1} << -n); }

}  // namespace

int64_t FixedPointMultiply(int64_t x, double v) {
  int64_t e;
  int s;
  EightBitFactor(v, e, s);
  if (e == 0 || s > 30) return 0;
  // The sign is applied after the shift, which affects rounding: for v = -3.7 (237 / 2^6) and x =
  // 1 the result is -(237 >> 6) = -3, while shifting -237 would give -4.
  const int64_t r = Shift(x * e, s);
  return v < 0 ? -r : r;
}

int64_t WrapSigned(int64_t v, int bits) {
  const uint64_t mask = bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  uint64_t u = static_cast<uint64_t>(v) & mask;
  // Copies the sign bit upwards: 200 in 8 bits has bit 7 set and becomes -56.
  if (bits < 64 && (u >> (bits - 1)) & 1) u |= ~mask;
  return static_cast<int64_t>(u);
}

int64_t AvrMultiply(int64_t x, double v, int bits) {
  if (std::fabs(v - 1) < 0.001) return x;
  int64_t e;
  int s;
  EightBitFactor(v, e, s);
  if (e == 0) return 0;
  // A byte multiplied by 256 or more becomes a word.
  const int levelBits = bits == 8 && s < 0 ? 16 : bits;
  int64_t r = WrapSigned(Shift(x * e, s), levelBits);
  // Wrapped again because negating the lowest value overflows: -(-32768) in 16 bits comes back as
  // -32768.
  if (v < 0) r = WrapSigned(-r, levelBits);
  return r;
}

// The limit is tested before adding, so the sum may pass it by part of one step: with g = 100, 96
// + 16 gives 112, which then holds until x turns negative.
int64_t AvrAccumulate(int64_t var, int64_t x, int32_t g, int size) {
  if (size == 2) {
    const int64_t bound = std::min<int64_t>(std::max<int64_t>(g, 0), 32767);
    var = WrapSigned(var, 16);
    if (x >= 0 ? var < bound : var > -bound) var = WrapSigned(var + x, 16);
    return var;
  }
  const int64_t bound = std::min<int64_t>(std::max<int64_t>(g, 1), 127);
  if (x >= 0 ? var < bound : var >= -(bound - 1)) var = WrapSigned(var + x, 8);
  return var;
}

int64_t IntegerModel::Constant(double v) const {
  if (!avr_) return Whole(v);
  // In 8-bit AVR mode a constant of 300 becomes 44; the integer C branch above leaves it uncut.
  return WrapSigned(Whole(v), bits_);
}

CMemoryStream* IntegerModel::Finish() {
  // The text only has to be non-empty, as the tests take an empty result for a failed generation.
  // The caller receives ownership of the stream.
  auto* stream = new CMemoryStream;
  stream->WriteText("model");
  return stream;
}

int64_t IntegerModel::Wrap(int64_t v) const { return WrapSigned(v, bits_); }

int64_t IntegerModel::Run(int64_t x) {
  stack_.assign(1, Wrap(x));
  for (auto& op : ops_) op();
  return stack_.back();
}

bool IntegerModel::DeclareGlobal(const char* name, double initialValue, int32_t size, const char*) {
  sizes_[name] = bits_ == 16 ? 2 : size;
  vars_[name] = Wrap(Whole(initialValue));
  return true;
}
bool IntegerModel::StorePoint(const char* name) {
  // The name is copied into the closure, which runs after generation, when the caller's pointer
  // may be gone.
  return Add([this, n = std::string(name)] { vars_[n] = Top(); });
}
bool IntegerModel::PushConstant(double value) {
  return Add([this, c = Constant(value)] { stack_.push_back(c); });
}
bool IntegerModel::PushVariable(const char* name) {
  return Add([this, n = std::string(name)] { stack_.push_back(vars_[n]); });
}
bool IntegerModel::AddConstant(double value) {
  return Add([this, c = Constant(value)] { Top() = Wrap(Top() + c); });
}
bool IntegerModel::AddVariable(const char* name) {
  return Add([this, n = std::string(name)] { Top() = Wrap(Top() + vars_[n]); });
}
bool IntegerModel::AccumulateLimited(const char* variable, double limit) {
  if (avr_) {
    // The size is read while recording, so the variable must be declared first; an undeclared one
    // counts as two bytes.
    const int size = sizes_.count(variable) ? sizes_[variable] : 2;
    return Add([this, n = std::string(variable), g = static_cast<int32_t>(Whole(limit)), size] {
      vars_[n] = AvrAccumulate(vars_[n], Top(), g, size);
      Top() = vars_[n];
    });
  }
  return Add([this, n = std::string(variable), l = Whole(limit)] {
    int64_t& v = vars_[n];
    if (Top() >= 0 ? v < l : v > -l) v = Wrap(v + Top());
    Top() = v;
  });
}
bool IntegerModel::AddPop() {
  return Add([this] {
    int64_t t = Top();
    stack_.pop_back();
    Top() = Wrap(Top() + t);
  });
}
bool IntegerModel::SubConstant(double value) {
  return Add([this, c = Constant(value)] { Top() = Wrap(Top() - c); });
}
bool IntegerModel::SubVariable(const char* name) {
  return Add([this, n = std::string(name)] { Top() = Wrap(Top() - vars_[n]); });
}
bool IntegerModel::SubPop() {
  return Add([this] {
    // The top is subtracted from the value beneath it: 5 below 3 leaves 2.
    int64_t t = Top();
    stack_.pop_back();
    Top() = Wrap(Top() - t);
  });
}
bool IntegerModel::MulConstant(double factor) {
  // No Wrap to bits_ here, since AvrMultiply may have widened a byte to a word and the cut would
  // lose it.
  if (avr_) return Add([this, factor] { Top() = AvrMultiply(Top(), factor, bits_); });
  return Add([this, factor] { Top() = Wrap(FixedPointMultiply(Top(), factor)); });
}
bool IntegerModel::Negate() {
  return Add([this] { Top() = Wrap(-Top()); });
}
bool IntegerModel::Saturate(double upper, double lower) {
  return Add([this, u = Constant(upper), l = Constant(lower)] {
    if (Top() > u)
      Top() = u;
    else if (Top() < l)
      Top() = l;
  });
}
bool IntegerModel::DeadZone(double lower, double upper) {
  // Passes the distance beyond the zone: with -5 and 8, an input of 10 gives 2, -7 gives -2, and
  // both edges give 0.
  return Add([this, l = Constant(lower), u = Constant(upper)] {
    if (Top() < l)
      Top() = Wrap(Top() - l);
    else if (Top() > u)
      Top() = Wrap(Top() - u);
    else
      Top() = 0;
  });
}
bool IntegerModel::StepCharacteristic(int32_t count, const POINT2D* points) {
  std::vector<std::pair<int64_t, int64_t>> steps;
  // Whole inputs below a threshold are those below its ceiling.
  for (int32_t i = 0; i + 1 < count; ++i)
    steps.push_back({Constant(std::ceil(points[i + 1].x)), Constant(points[i].y)});
  // Needs count of at least 1 and ascending thresholds, as the first match wins. Points (0, 0),
  // (8, 50), (40, 120) map 7 to 0, 8 to 50 and 40 to 120.
  return Add([this, steps, last = Constant(points[count - 1].y)] {
    for (const auto& s : steps)
      if (Top() < s.first) {
        Top() = s.second;
        return;
      }
    Top() = last;
  });
}
bool IntegerModel::StoreTop(const char* variable) {
  return Add([this, n = std::string(variable)] { vars_[n] = Top(); });
}
bool IntegerModel::AssignVariable(const char* destination, const char* source) {
  return Add([this, d = std::string(destination), s = std::string(source)] { vars_[d] = vars_[s]; });
}
bool IntegerModel::DropSecond() {
  return Add([this] {
    int64_t t = Top();
    stack_.pop_back();
    Top() = t;
  });
}
bool IntegerModel::StoreTopAndPop(const char* variable) {
  // Something must remain or be pushed afterwards, because Run returns the top of the stack.
  return Add([this, n = std::string(variable)] {
    vars_[n] = Top();
    stack_.pop_back();
  });
}

}  // namespace codegen_checks
