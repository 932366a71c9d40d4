// The discrete-time linear blocks (see discrete.h): sampling, updates, transfer functions and code.
#include "blocks/discrete.h"

#include <cmath>
#include <new>

#include "blocks/block_helpers.h"
#include "blocks/limits.h"
#include "blocks/sampling.h"
#include "codegen/language.h"
#include "model/macro.h"
#include "model/parameter.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/text.h"
#include "model/transfer_function.h"

namespace blk {

namespace {

// Simulates proportional, integral, differential and first-order lag blocks in discrete time, and
// also describes them as transfer functions and generated code. Tick asks how many samples are due
// and passes that count with one input value to Update, which carries the block's state forward.
// Large counts are replaced by closed formulas or a bounded loop, so the work per tick stays
// limited. The integral and differential gains and the lag's time constant already include the
// sampling period: Update never multiplies by it, and the transfer functions take it back out
// through AnalysisPeriod.
constexpr double kSpinStep = 2.0;
constexpr double kMinOwnStep = 1e-16;
constexpr double kMaxOwnStep = 10000.0;
constexpr double kMinLimit = 1e-16;
constexpr double kMaxLimit = 1e20;
constexpr size_t kNameSize = 32;

// Width in bytes of the generated state variables.
constexpr int32_t kAccumulatorBytes = 2;
constexpr int32_t kSampleBytes = 1;

// The generator's next name of the form `pattern` ("sum%d"), advancing its counter.
void NextName(codegen::Language* language, const char* pattern, char (&name)[kNameSize]) {
  // One counter serves every pattern, so names taken in a row differ in number too, such as
  // oldDiff4 and then x5.
  FormatTextA(name, kNameSize, pattern, static_cast<int>(language->nameCounter));
  ++language->nameCounter;
}

}  // namespace

// ---- The shared part ---------------------------------------------------------------------------

DigitalBlock::DigitalBlock(Scheme* scheme) : Block(scheme) {
  new Input(this, nullptr, u"Вход");
  new Output(this, nullptr, u"Выход");
}

// The derived constructors call this after adding their own parameters, which puts the step
// settings last. The step value is tied to the flag, since it has no effect while the flag is off.
void DigitalBlock::AddStepParameters() {
  Parameter* flag = Parameter::InitBool(this, u"Использовать собственный шаг расчета", &useOwnStep);
  Parameter* step = Parameter::InitDouble(this, u"Шаг расчета (сек)", &ownStep, kMinOwnStep, kMaxOwnStep, kSpinStep);
  if (step) step->enabling = flag;
}

// Integer mode cuts towards zero: 2.7 becomes 2 and -2.7 becomes -2.
double DigitalBlock::Whole(double v) const { return integerMode ? std::trunc(v) : v; }

// Clears the sampling time and the output here and leaves the state of the particular block to
// ClearState.
bool DigitalBlock::Reset(double) {
  accumulator = 0.0;
  ClearState();
  OutputValue(0) = 0.0;
  return true;
}

// Finds the period for the transfer functions, which receive no dt: the block's own step, else the
// tick of the nearest enclosing macro that has one, else the global step.
double DigitalBlock::AnalysisPeriod() const {
  if (useOwnStep) return ownStep;
  // An owner that is not a macro block, or one without its own tick, passes the search up.
  for (const Scheme* s = scheme; s && s->ownerBlock; s = s->ownerBlock->scheme) {
    const Macro* macro = dynamic_cast<const Macro*>(s->ownerBlock);
    if (macro && macro->HasOwnTick()) return macro->ownTick;
  }
  return g_calcStep;
}

void DigitalBlock::Tick(double dt) {
  // Without an own step the period equals dt. When no sample is due, Update is skipped and the
  // output holds its last value.
  double count = TakeSamples(accumulator, dt, useOwnStep ? ownStep : dt);
  if (count > 0.0) Update(Whole(InputValue(0)), count);
}

// ---- Proportional ------------------------------------------------------------------------------

Block* DigitalProportional::Create(Scheme* scheme) { return new (std::nothrow) DigitalProportional(scheme); }

DigitalProportional::DigitalProportional(Scheme* scheme) : DigitalBlock(scheme) {
  width = 120;
  height = 45;
  Parameter::InitDouble(this, u"Коэффициент усиления", &k, 0, 0, kSpinStep);
  Parameter::InitBool(this, u"Целочисленный", &integerMode);
  AddStepParameters();
  LayoutPorts();
}

// Every repeated update sees the same input: one is enough.
void DigitalProportional::Update(double u, double) { OutputValue(0) = Whole(u * k); }

void DigitalProportional::GetTransferFunction(TransferFunction& result, int, int) {
  // Coefficients are listed from the constant term upwards, here and in the other blocks.
  result = TransferFunction(Polynomial{k}, Polynomial{1.0});
}

bool DigitalProportional::GenerateCode(codegen::Language* language) {
  return EmitComment(language, u"Пропорциональное звено") && language->MulConstant(k);
}

// ---- Integral ----------------------------------------------------------------------------------

Block* DigitalIntegral::Create(Scheme* scheme) { return new (std::nothrow) DigitalIntegral(scheme); }

DigitalIntegral::DigitalIntegral(Scheme* scheme) : DigitalBlock(scheme) {
  width = 120;
  height = 60;
  Parameter::InitDouble(this, u"Коэффициент усиления, включая умножение на Δt", &k, 0, 0, kSpinStep);
  Parameter::InitBool(this, u"Целочисленный", &integerMode);
  Parameter* flag = Parameter::InitBool(this, u"Использовать ограничения роста", &useLimits);
  Parameter* bound = Parameter::InitDouble(this, u"Ограничение роста", &limit, kMinLimit, kMaxLimit, kSpinStep);
  Parameter* method = Parameter::InitBool(this, u"Способ ограничения роста", &clampToLimit);
  if (bound) bound->enabling = flag;
  if (method) {
    method->enabling = flag;
    // The first line stands for clampToLimit being false, the second for true, so their order must
    // match Accumulate.
    method->choices = u"Ограничить, оставив последнее превышенное значение\nОграничить и урезать";
  }
  AddStepParameters();
  LayoutPorts();
}

// Adds one sample under the chosen limit rule. With limit 10 and input 4 the sum goes 4, 8 and
// then 10 when clamped, or 12 when the last exceeding value is kept. In the latter mode further
// additions in that direction stop, while an input of the opposite sign still moves the sum back.
void DigitalIntegral::Accumulate(double u) {
  if (!useLimits) {
    sum = sum + u;
  } else if (clampToLimit) {
    sum = sum + u;
    if (sum > limit)
      sum = limit;
    else if (sum < -limit)
      sum = -limit;
  } else if (u >= 0 ? sum < limit : sum > -limit) {
    sum = sum + u;
  }
}

// Applies count equal samples, one by one up to the bound and by formula beyond it.
void DigitalIntegral::Update(double u, double count) {
  if (count <= limits::kMaxSamplesPerTick) {
    for (double i = 0; i < count; ++i) Accumulate(u);
  } else if (!useLimits || clampToLimit) {
    // The input keeps one sign during the tick, so for a sum that starts within the limits one cut
    // at the end gives the same result as a cut after each addition.
    sum = sum + count * u;
    if (useLimits) sum = std::fmin(std::fmax(sum, -limit), limit);
  } else if (u != 0.0 && (u > 0 ? sum < limit : sum > -limit)) {
    // Keeping the last exceeding value: the additions stop at the first sum past the bound.
    double toBound = std::ceil(((u > 0 ? limit : -limit) - sum) / u);
    // With sum 0, limit 10 and u = 4, toBound is ceil(2.5) = 3 and the sum ends at 12, as in the
    // step-by-step walk. A smaller count ends the additions sooner.
    sum = sum + std::fmin(count, std::fmax(toBound, 1.0)) * u;
  }
  // The gain comes after the limit, so limit 10 with k = 0.5 bounds the output at 5.
  OutputValue(0) = Whole(sum * k);
}

void DigitalIntegral::GetTransferFunction(TransferFunction& result, int, int) {
  // k contains the period, so dividing by it restores the continuous gain: k = 0.01 at a period of
  // 0.001 gives 10/s.
  result = TransferFunction(Polynomial{k / AnalysisPeriod()}, Polynomial{0.0, 1.0});
}

bool DigitalIntegral::GenerateCode(codegen::Language* language) {
  if (!EmitComment(language, u"Интегрирующее звено")) return false;
  char name[kNameSize];
  NextName(language, "sum%d", name);
  if (!EmitDeclareGlobal(language, name, 0, kAccumulatorBytes, u"Интегральная сумма")) return false;
  // As the tick: the sum itself is bounded by the limit (the gain applies after), either keeping
  // the last exceeding value or cut to ±limit.
  bool accumulated;
  if (!useLimits)
    accumulated = language->AddVariable(name) && language->StoreTop(name);
  else if (clampToLimit)
    accumulated = language->AddVariable(name) && language->Saturate(limit, -limit) && language->StoreTop(name);
  else
    accumulated = language->AccumulateLimited(name, limit);
  // The gain already includes the sampling period (the Tick gives sum · k): no further dT.
  return accumulated && language->MulConstant(k);
}

// ---- Differential ------------------------------------------------------------------------------

Block* DigitalDifferential::Create(Scheme* scheme) { return new (std::nothrow) DigitalDifferential(scheme); }

DigitalDifferential::DigitalDifferential(Scheme* scheme) : DigitalBlock(scheme) {
  width = 120;
  height = 45;
  Parameter::InitDouble(this, u"Коэффициент усиления, включая деление на Δt", &k, 0, 0, kSpinStep);
  Parameter::InitBool(this, u"Целочисленный", &integerMode);
  AddStepParameters();
  LayoutPorts();
}

// From the second repeated update on the difference is that of the input with itself.
void DigitalDifferential::Update(double u, double count) {
  // With previous = 3, u = 5 and k = 10 one sample gives 20; two or more give 0, so a third pass
  // would change nothing.
  for (double i = 0; i < count && i < 2; ++i) {
    OutputValue(0) = Whole((u - previous) * k);
    previous = u;
  }
}

void DigitalDifferential::GetTransferFunction(TransferFunction& result, int, int) {
  // k contains a division by the period, which the multiplication here undoes.
  result = TransferFunction(Polynomial{0.0, k * AnalysisPeriod()}, Polynomial{1.0});
}

bool DigitalDifferential::GenerateCode(codegen::Language* language) {
  if (!EmitComment(language, u"Дифференцирующее звено")) return false;
  char previousName[kNameSize], inputName[kNameSize];
  NextName(language, "oldDiff%d", previousName);
  NextName(language, "x%d", inputName);
  // The old sample is pushed before its variable is overwritten with the input, so the subtraction
  // still sees the previous value.
  return EmitDeclareGlobal(language, previousName, 0, kSampleBytes, u"Предыдущее значение диф.звена") &&
         language->StorePoint(inputName) && language->PushVariable(previousName) &&
         language->AssignVariable(previousName, inputName) && language->SubPop() && language->MulConstant(k);
}

// ---- Aperiodic ---------------------------------------------------------------------------------

Block* DigitalAperiodic::Create(Scheme* scheme) { return new (std::nothrow) DigitalAperiodic(scheme); }

DigitalAperiodic::DigitalAperiodic(Scheme* scheme) : DigitalBlock(scheme) {
  width = 100;
  height = 60;
  Parameter::InitDouble(this, u"Коэффициент усиления", &k, 0, 0, kSpinStep);
  Parameter::InitDouble(this, u"Постоянная времени, включая деление на Δt", &stepsN, 0, 0, kSpinStep);
  Parameter::InitBool(this, u"Целочисленный", &integerMode);
  AddStepParameters();
  LayoutPorts();
}

// Adds the input and drains one N-th of the sum. With N = 4 and u = 8 the sum goes 8, 14, 18.5 and
// approaches u · N = 32, where inflow and drain are equal.
void DigitalAperiodic::Lag(double u) { lagSum = lagSum + u - Whole(lagSum / stepsN); }

void DigitalAperiodic::Update(double u, double count) {
  if (count <= limits::kMaxSamplesPerTick) {
    for (double i = 0; i < count; ++i) Lag(u);
  } else if (!integerMode) {
    // z(m) = z* + (z − z*)·(1 − 1/N)^m with the fixed point z* = u·N.
    double settled = u * stepsN;
    // For N = 4, u = 8 and a sum of 0, two samples would give 32 - 32 · 0.75² = 14, the same as
    // two calls of Lag.
    lagSum = settled + (lagSum - settled) * std::pow(1.0 - 1.0 / stepsN, count);
  } else {
    // Whole numbers reach their fixed point within the bound, or keep the bounded walk.
    for (int32_t i = 0; i < limits::kMaxSamplesPerTick; ++i) {
      double before = lagSum;
      Lag(u);
      // An unchanged sum means that later samples would not change it either.
      if (lagSum == before) break;
    }
  }
  // Dividing by N brings the settled sum u · N back to u, so the steady output is u · k.
  OutputValue(0) = Whole(lagSum * k / stepsN);
}

void DigitalAperiodic::GetTransferFunction(TransferFunction& result, int, int) {
  // The lag is given in sampling periods, so N times the period is the time constant in seconds.
  result = TransferFunction(Polynomial{k}, Polynomial{1.0, stepsN * AnalysisPeriod()});
}

bool DigitalAperiodic::GenerateCode(codegen::Language* language) {
  if (!EmitComment(language, u"Апериодическое звено")) return false;
  char name[kNameSize];
  NextName(language, "z%d", name);
  // Follows Lag and the output formula: input plus z, minus z/N, is stored back into z and then
  // scaled by k/N. The drain is taken from the old z, because the store comes after the
  // subtraction.
  return EmitDeclareGlobal(language, name, 0, kAccumulatorBytes, u"Интегральная сумма апериод.звена") &&
         language->AddVariable(name) && language->PushVariable(name) && language->MulConstant(1 / stepsN) &&
         language->SubPop() && language->StoreTop(name) && language->MulConstant(k / stepsN);
}

}  // namespace blk

// Makes the four concrete blocks known by name; DigitalBlock is their shared base and is not
// registered.
void RegisterDiscreteBlocks() {
  RegisterBlockCreator("DigitalProportional", &blk::DigitalProportional::Create);
  RegisterBlockCreator("DigitalIntegral", &blk::DigitalIntegral::Create);
  RegisterBlockCreator("DigitalDifferential", &blk::DigitalDifferential::Create);
  RegisterBlockCreator("DigitalAperiodic", &blk::DigitalAperiodic::Create);
}
