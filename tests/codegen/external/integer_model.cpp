// The intended integer arithmetic of the generated code.
#include "integer_model.h"

#include <cmath>

#include "model/stream.h"

namespace codegen_checks {

namespace {

int64_t Whole(double v) { return static_cast<int64_t>(std::trunc(v)); }

// The shift of a reciprocal near 2, 4, 8 or 16, else 0.
int ReciprocalShift(double r) {
  if (r >= 1.9 && r < 2.1) return 1;
  if (r >= 3.9 && r < 4.1) return 2;
  if (r >= 7.9 && r < 8.1) return 3;
  if (r >= 15.9 && r < 16.1) return 4;
  return 0;
}

int64_t Shift(int64_t x, int n) { return n >= 0 ? x >> n : x * (int64_t{1} << -n); }

}  // namespace

int64_t FixedPointMultiply(int64_t x, double v) {
  const int64_t sign = v < 0 ? -1 : 1;
  double b = std::fabs(v);
  if (b != 0 && ReciprocalShift(1 / b)) return sign * (x >> ReciprocalShift(1 / b));
  int d = b < 1 ? 1 : 0;
  if (b < 1) b *= 256;
  if (b != 0 && ReciprocalShift(1 / b)) return sign * (x >> (ReciprocalShift(1 / b) + 8 * d));
  if (b > 255) {
    b /= 256;
    --d;
  }
  int f = 0;
  if (b < 1) {
    b *= 256;
    f = 1;
  }
  const int64_t e = Whole(b);
  if (e == 0 || (e == 1 && f == 1 && d == 1)) return 0;
  for (int log2 = 0; log2 <= 5; ++log2)
    if (e == (int64_t{1} << log2)) return sign * Shift(x, 8 * (f + d) - log2);
  const int64_t product = (f ? x >> 8 : x) * e;
  return sign * Shift(product, 8 * d);
}

CMemoryStream* IntegerModel::Finish() {
  auto* stream = new CMemoryStream;
  stream->WriteText("model");
  return stream;
}

int64_t IntegerModel::Wrap(int64_t v) const {
  const uint64_t mask = bits_ >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits_) - 1;
  uint64_t u = static_cast<uint64_t>(v) & mask;
  if (bits_ < 64 && (u >> (bits_ - 1)) & 1) u |= ~mask;
  return static_cast<int64_t>(u);
}

int64_t IntegerModel::Run(int64_t x) {
  stack_.assign(1, Wrap(x));
  for (auto& op : ops_) op();
  return stack_.back();
}

bool IntegerModel::DeclareGlobal(const char* name, double initialValue, int32_t, const char*) {
  vars_[name] = Wrap(Whole(initialValue));
  return true;
}
bool IntegerModel::StorePoint(const char* name) {
  return Add([this, n = std::string(name)] { vars_[n] = Top(); });
}
bool IntegerModel::PushConstant(double value) {
  return Add([this, c = Wrap(Whole(value))] { stack_.push_back(c); });
}
bool IntegerModel::PushVariable(const char* name) {
  return Add([this, n = std::string(name)] { stack_.push_back(vars_[n]); });
}
bool IntegerModel::AddConstant(double value) {
  return Add([this, c = Whole(value)] { Top() = Wrap(Top() + c); });
}
bool IntegerModel::AddVariable(const char* name) {
  return Add([this, n = std::string(name)] { Top() = Wrap(Top() + vars_[n]); });
}
bool IntegerModel::AccumulateLimited(const char* variable, double limit) {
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
  return Add([this, c = Whole(value)] { Top() = Wrap(Top() - c); });
}
bool IntegerModel::SubVariable(const char* name) {
  return Add([this, n = std::string(name)] { Top() = Wrap(Top() - vars_[n]); });
}
bool IntegerModel::SubPop() {
  return Add([this] {
    int64_t t = Top();
    stack_.pop_back();
    Top() = Wrap(Top() - t);
  });
}
bool IntegerModel::MulConstant(double factor) {
  return Add([this, factor] { Top() = Wrap(FixedPointMultiply(Top(), factor)); });
}
bool IntegerModel::Negate() {
  return Add([this] { Top() = Wrap(-Top()); });
}
bool IntegerModel::Saturate(double upper, double lower) {
  return Add([this, u = Whole(upper), l = Whole(lower)] {
    if (Top() > u)
      Top() = u;
    else if (Top() < l)
      Top() = l;
  });
}
bool IntegerModel::DeadZone(double lower, double upper) {
  return Add([this, l = Whole(lower), u = Whole(upper)] {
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
  for (int32_t i = 0; i + 1 < count; ++i) steps.push_back({Whole(points[i + 1].x), Whole(points[i].y)});
  return Add([this, steps, last = Whole(points[count - 1].y)] {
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
  return Add([this, n = std::string(variable)] {
    vars_[n] = Top();
    stack_.pop_back();
  });
}

}  // namespace codegen_checks
