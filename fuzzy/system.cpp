// The fuzzy inference system's lists and one inference step: firing rules and defuzzifying outputs.
#include "fuzzy/system.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "model/span.h"
#include "model/text.h"

namespace fuzzy {

using namespace spans;

namespace {

// Resizes an owned pointer list to n (n < 0 as 0): the items at n and above are deleted, new slots
// are null. False when growing runs out of memory (the list is unchanged then).
template <typename T>
bool ResizeOwned(std::vector<T*>& list, int64_t n) {
  size_t count = static_cast<size_t>(std::max<int64_t>(n, 0));
  if (count > list.size()) {
    try {
      list.resize(count, nullptr);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  for (size_t i = count; i < list.size(); ++i) delete list[i];
  list.resize(count);
  if (count == 0) list.shrink_to_fit();
  return true;
}

template <typename T>
int32_t AppendOwned(std::vector<T*>& list, T* item) {
  try {
    list.push_back(item);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int32_t>(list.size() - 1);
}

template <typename T>
int32_t IndexIn(const std::vector<T*>& list, const T* item) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == item) return static_cast<int32_t>(i);
  return -1;
}

// Resizes every rule's entries of one side; new entries 0. False when memory runs out.
bool ResizeEntries(std::vector<FuzzyRule*>& rules, std::vector<int32_t> FuzzyRule::*side, int64_t n) {
  size_t count = static_cast<size_t>(std::max<int64_t>(n, 0));
  try {
    for (FuzzyRule* rule : rules)
      if (rule) (rule->*side).resize(count, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

// ---- Variables ---------------------------------------------------------------------------------

FuzzyVariable::~FuzzyVariable() {
  for (MembershipFunction* f : functions) delete f;
  std::free(name);
}

bool FuzzyVariable::SetMFCount(int64_t n) { return ResizeOwned(functions, n); }

int32_t FuzzyVariable::AddMF(MembershipFunction* function) { return AppendOwned(functions, function); }

int32_t FuzzyVariable::IndexOfMF(const MembershipFunction* function) const { return IndexIn(functions, function); }

void FuzzyVariable::RemoveMF(int32_t index) {
  if (index < 0 || index >= MFCount()) return;
  delete functions[index];
  functions.erase(functions.begin() + index);
}

bool FuzzyVariable::SetName(const char16_t* text) { return ReplaceName(name, text); }

// ---- Rules -------------------------------------------------------------------------------------

FuzzyRule::FuzzyRule(FuzzySystem* owner) : system(owner) {
  try {
    antecedent.assign(owner->InputCount(), 0);
  } catch (const std::bad_alloc&) {
  }
  try {
    consequent.assign(owner->OutputCount(), 0);
  } catch (const std::bad_alloc&) {
  }
}

double FuzzyRule::Evaluate() {
  const FuzzySystem& s = *system;
  double strength = connection == CONNECT_AND ? 1.0 : 0.0;
  bool first = true;
  size_t inputs = std::min(antecedent.size(), s.inputs.size());
  for (size_t i = 0; i < inputs; ++i) {
    int32_t e = antecedent[i];
    if (e == 0) continue;
    const FuzzyVariable& input = *s.inputs[i];
    int64_t k = e < 0 ? -static_cast<int64_t>(e) : e;
    if (k - 1 < input.MFCount()) {
      double mu = input.functions[k - 1]->GetValue(input.value);
      if (e < 0) mu = 1 - mu;
      if (first) {
        strength = mu;
      } else if (connection == CONNECT_AND) {
        if (s.andMethod == AND_MIN)
          strength = std::min(mu, strength);
        else if (s.andMethod == AND_PROD)
          strength = strength * mu;
      } else {
        if (s.orMethod == OR_MAX)
          strength = std::max(mu, strength);
        else if (s.orMethod == OR_PROBOR)
          strength = strength + mu - strength * mu;
      }
    }
    first = false;
  }
  strength *= weight;
  size_t outputs = std::min(consequent.size(), s.outputs.size());
  for (size_t j = 0; j < outputs; ++j) {
    int32_t e = consequent[j];
    if (e == 0) continue;
    const FuzzyVariable& output = *s.outputs[j];
    int64_t k = e < 0 ? -static_cast<int64_t>(e) : e;
    if (k - 1 >= output.MFCount()) continue;
    double d = e < 0 ? 1 - strength : strength;
    // Several rules on one function combine by the OR method, not the aggregation method.
    double& a = output.functions[k - 1]->activation;
    if (s.orMethod == OR_MAX) {
      if (d > a) a = d;
    } else if (s.orMethod == OR_PROBOR) {
      a = a + d - a * d;
    }
  }
  return strength;
}

// ---- The system's lists ------------------------------------------------------------------------

bool FuzzySystem::SetInputCount(int64_t n) {
  if (!ResizeOwned(inputs, n) || !ResizeEntries(rules, &FuzzyRule::antecedent, n)) return false;
  for (FuzzyVariable* output : outputs)
    if (output)
      for (MembershipFunction* f : output->functions)
        if (f) f->AdaptToInputs(*this);
  return true;
}

bool FuzzySystem::SetOutputCount(int64_t n) {
  return ResizeOwned(outputs, n) && ResizeEntries(rules, &FuzzyRule::consequent, n);
}

bool FuzzySystem::SetRuleCount(int64_t n) { return ResizeOwned(rules, n); }

int32_t FuzzySystem::AddInput(FuzzyVariable* variable) { return AppendOwned(inputs, variable); }
int32_t FuzzySystem::AddOutput(FuzzyVariable* variable) { return AppendOwned(outputs, variable); }
int32_t FuzzySystem::AddRule(FuzzyRule* rule) { return AppendOwned(rules, rule); }
int32_t FuzzySystem::IndexOfInput(const FuzzyVariable* variable) const { return IndexIn(inputs, variable); }
int32_t FuzzySystem::IndexOfOutput(const FuzzyVariable* variable) const { return IndexIn(outputs, variable); }

void FuzzySystem::Clear() {
  SetInputCount(0);
  SetOutputCount(0);
  SetRuleCount(0);
}

void FuzzySystem::Swap(FuzzySystem& other) {
  std::swap(type, other.type);
  std::swap(andMethod, other.andMethod);
  std::swap(orMethod, other.orMethod);
  std::swap(implicationMethod, other.implicationMethod);
  std::swap(aggregationMethod, other.aggregationMethod);
  std::swap(defuzzMethod, other.defuzzMethod);
  inputs.swap(other.inputs);
  outputs.swap(other.outputs);
  rules.swap(other.rules);
  for (FuzzyRule* rule : rules) rule->system = this;
  for (FuzzyRule* rule : other.rules) rule->system = &other;
}

// ---- Defuzzification ---------------------------------------------------------------------------

namespace {

constexpr int kMomFirstStart = 127;  // first index of the maximum when nothing rises above 0
constexpr int kMomLastNone = 128;    // L when no sample equals the maximum

bool NoneInfinite(const double* p) {
  return std::all_of(p, p + kOutputSamples, [](double v) { return !std::isinf(v); });
}

// The aggregated membership of a Mamdani output at its samples x_j = min + span·j/256.
// Shortcuts that leave every sample bit for bit as the full computation would:
// - a function with activation ±0 whose values lie in [0, 1] implies ±0 at every sample, which
//   changes no sample under max or sum, nor a finite sample under probor (an infinite one would
//   become NaN through inf·0); under max a zero activation changes nothing whatever the values;
// - with a finite activation of at least 0 the points outside a function's support imply +0,
//   which likewise changes no sample: they are not evaluated.
// Under probor the samples stay finite while every function combined so far had values and an
// activation in [0, 1]; otherwise they are checked before a shortcut is taken.
// A function's values at the samples are kept between steps (see SampledValues) for the first
// kMaxSampledFunctions / output count functions of each output.
void Aggregate(const FuzzySystem& s, const FuzzyVariable& output, double* p) {
  std::fill(p, p + kOutputSamples, 0.0);
  if (s.implicationMethod != IMP_MIN && s.implicationMethod != IMP_PROD) return;
  if (s.aggregationMethod != AGG_MAX && s.aggregationMethod != AGG_SUM && s.aggregationMethod != AGG_PROBOR) return;
  double x[kOutputSamples];
  for (int j = 0; j < kOutputSamples; ++j) x[j] = PointAcross(output.min, output.max, j * (1.0 / kOutputSamples));
  const bool ascending = std::isfinite(output.min) && std::isfinite(output.max) && output.max > output.min;
  const bool probor = s.aggregationMethod == AGG_PROBOR;
  const size_t kept = static_cast<size_t>(kMaxSampledFunctions / std::max(s.OutputCount(), 1));
  bool finite = true;  // no sample is known to be infinite (a NaN stays NaN whatever is combined)
  auto zeroIsNeutral = [&] { return !probor || finite || (finite = NoneInfinite(p)); };
  double v[kOutputSamples];
  for (size_t i = 0; i < output.functions.size(); ++i) {
    MembershipFunction* f = output.functions[i];
    if (!f) continue;
    double a = f->activation;
    if (a == 0 && s.aggregationMethod == AGG_MAX) continue;
    bool unit = false;
    const double* mu = nullptr;
    if (i < kept)
      mu = f->SampledValues(x, output.min, output.max, unit);
    else
      f->ForgetSamples();
    if (a == 0 && unit && zeroIsNeutral()) continue;
    int first = 0, last = kOutputSamples;
    double lo, hi;
    if (ascending && a >= 0 && std::isfinite(a) && f->GetSupport(lo, hi) && zeroIsNeutral()) {
      first = static_cast<int>(std::lower_bound(x, x + kOutputSamples, lo) - x);
      last = static_cast<int>(std::lower_bound(x + first, x + kOutputSamples, hi) - x);
    }
    if (!mu) {
      f->GetValues(x + first, v + first, last - first);
      mu = v;
    }
    if (s.implicationMethod == IMP_MIN)
      for (int j = first; j < last; ++j) v[j] = std::min(mu[j], a);
    else
      for (int j = first; j < last; ++j) v[j] = mu[j] * a;
    if (s.aggregationMethod == AGG_MAX)
      for (int j = first; j < last; ++j) p[j] = std::max(p[j], v[j]);
    else if (s.aggregationMethod == AGG_SUM)
      for (int j = first; j < last; ++j) p[j] = p[j] + v[j];
    else
      for (int j = first; j < last; ++j) p[j] = p[j] + v[j] - p[j] * v[j];
    // Finite samples stay finite under probor with implied values in [0, 1].
    finite = finite && unit && a >= 0 && a <= 1;
  }
}

// A Sugeno output's value: Σ A_i·z_i / Σ A_i (wtaver; the middle of its range when Σ A_i is not
// above 0) or Σ A_i·z_i (wtsum). A function with activation 0 adds nothing, whatever its crisp
// output: a linear function far out on a wide input is inf there, and 0·inf made the output NaN.
// Where a sum or a crisp output leaves a double on the way, the sums are taken again as wide
// numbers, so the value is finite wherever the answer is.
double SugenoValue(const FuzzySystem& s, const FuzzyVariable& output, bool average) {
  double weighted = 0.0, total = 0.0;
  for (const MembershipFunction* f : output.functions) {
    if (!f || f->activation == 0) continue;
    weighted += f->activation * f->GetSugenoOutput(s);
    total += f->activation;
  }
  if (std::isfinite(weighted) && std::isfinite(total)) {
    if (!average) return weighted;
    return total > 0 ? weighted / total : Middle(output.min, output.max);
  }
  WideNumber wideWeighted, wideTotal;
  for (const MembershipFunction* f : output.functions) {
    if (!f || f->activation == 0) continue;
    wideWeighted = WideSum(wideWeighted, WideProduct(f->GetWideSugenoOutput(s), f->activation));
    wideTotal = WideSum(wideTotal, Wide(f->activation));
  }
  if (!average) return ToDouble(wideWeighted);
  return wideTotal.mantissa > 0 ? WideQuotient(wideWeighted, wideTotal) : Middle(output.min, output.max);
}

// The centroid of the aggregated samples in sample units (c of the defuzzification), kSamples/2
// when nothing fired. Where the moment or the area overflowed (activations far above 1 under
// product implication and sum) the samples are taken in units of the largest.
double CentroidOfSamples(const double* p) {
  double moment = 0.0, area = 0.0;
  for (int j = 0; j < kOutputSamples; ++j) {
    moment += (j + 0.5) * p[j];
    area += p[j];
  }
  if (!std::isfinite(moment) || !std::isfinite(area)) {
    double unit = 0.0;
    for (int j = 0; j < kOutputSamples; ++j) unit = std::isfinite(p[j]) ? std::max(unit, p[j]) : HUGE_VAL;
    if (std::isfinite(unit) && unit > 0) {
      moment = area = 0.0;
      for (int j = 0; j < kOutputSamples; ++j) {
        moment += (j + 0.5) * (p[j] / unit);
        area += p[j] / unit;
      }
    }
  }
  return area > 0 ? moment / area : kOutputSamples / 2;
}

// The forward scan of som and mom: the first index of the strict running maximum; M the maximum.
int FirstOfMaximum(const double* p, double& m) {
  m = 0.0;
  int first = kMomFirstStart;
  for (int j = 0; j < kOutputSamples; ++j)
    if (p[j] > m) m = p[j], first = j;
  return first;
}

}  // namespace

const char16_t* const kDefuzzMethodCaptions[kDefuzzMethodCount] = {
    u"Центр масс", u"Биссектриса", u"MOM", u"SOM", u"LOM", u"twaver (усреднение)", u"twsum (сумма)"};

int32_t DefaultDefuzzMethod(int32_t type) { return type == TYPE_SUGENO ? DEFUZZ_WTAVER : DEFUZZ_CENTROID; }

bool DefuzzMethodFitsType(int32_t type, int32_t method) {
  const bool weighted = method == DEFUZZ_WTAVER || method == DEFUZZ_WTSUM;
  if (type == TYPE_SUGENO) return weighted;
  return !weighted && method >= DEFUZZ_CENTROID && method <= DEFUZZ_LOM;
}

void FuzzySystem::EvaluateOutput(FuzzyVariable& output, double* buffer) const {
  if (type == TYPE_SUGENO) {
    if (defuzzMethod != DEFUZZ_WTAVER && defuzzMethod != DEFUZZ_WTSUM) return;
    output.value = SugenoValue(*this, output, defuzzMethod == DEFUZZ_WTAVER);
    return;
  }
  Aggregate(*this, output, buffer);
  double c, scale;
  switch (defuzzMethod) {
    case DEFUZZ_CENTROID:
    case DEFUZZ_BISECTOR:
      c = CentroidOfSamples(buffer);
      scale = 1.0 / kOutputSamples;
      break;
    case DEFUZZ_MOM: {
      double m;
      int first = FirstOfMaximum(buffer, m);
      int last = kMomLastNone;
      for (int j = kOutputSamples - 1; j >= 0; --j)
        if (buffer[j] == m) {
          last = j + 1;
          break;
        }
      c = first + last;
      scale = 1.0 / (2 * kOutputSamples);
      break;
    }
    case DEFUZZ_SOM: {
      double m;
      c = FirstOfMaximum(buffer, m);
      scale = 1.0 / kOutputSamples;
      break;
    }
    case DEFUZZ_LOM: {
      double m = 0.0;
      int index = kMomFirstStart;
      for (int j = 0; j < kOutputSamples; ++j)
        if (buffer[j] >= m) m = buffer[j], index = j;
      c = index + 1;
      scale = 1.0 / kOutputSamples;
      break;
    }
    default:
      return;  // wtaver and wtsum mean nothing to a Mamdani output
  }
  output.value = PointAcross(output.min, output.max, c * scale);
}

void FuzzySystem::Evaluate(double* buffer) {
  for (FuzzyVariable* output : outputs)
    for (MembershipFunction* f : output->functions) f->activation = 0.0;
  for (FuzzyRule* rule : rules) rule->Evaluate();
  for (FuzzyVariable* output : outputs) EvaluateOutput(*output, buffer);
}

}  // namespace fuzzy
