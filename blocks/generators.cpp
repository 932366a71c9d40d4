// The signal generators (see generators.h).
#include "blocks/generators.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "blocks/block_helpers.h"
#include "blocks/limits.h"
#include "blocks/sampling.h"
#include "model/notifier.h"
#include "model/parameter.h"
#include "model/random.h"
#include "model/registry.h"
#include "model/span.h"
#include "model/trig.h"

namespace blk {

namespace {

// Produces test signals from a block's own clock. Reset sets that clock to zero and prepares the
// working state; every Tick then writes output 0. The sine, square and triangle sources write the
// value for the current time and advance afterwards, while the noise source advances first and
// draws a sample once a period has elapsed. GetMaxDT tells how coarse a step still resolves each
// waveform, and the constructors bind the editable parameters to the fields that Tick reads.
constexpr double kPi = 3.141592653589793;
constexpr double kSpinStep = 2.0;
constexpr int32_t kGeneratorSize = 65;
constexpr int32_t kIdentitySize = 50;
// A hit on the circle replaces candidates from 4 pixels on (the base body needs 5).
constexpr int32_t kCircleTakenBelow = 4;
// Equal to the threshold above, so a circle tested later still takes the hit from one that has
// already claimed it at distance 4.
constexpr int32_t kCircleDistance = 4;

}  // namespace

Generator::Generator(Scheme* scheme, int32_t size) : Block(scheme) {
  width = size;
  height = size;
  new Output(this, nullptr, u"Выход генератора");
  LayoutPorts();
}

void Generator::HitTest(HitInfo& hit) {
  if (hit.distance < kCircleTakenBelow) return;
  // For a width of 65 the radius is 32: a point 32 pixels right of the centre hits, one at 33
  // misses since 1089 > 1024. The 64-bit type matters because an int32 square overflows from a
  // difference of 46341 on.
  int64_t r = width / 2;
  int64_t dx = static_cast<int64_t>(hit.x) - (x + width / 2);
  int64_t dy = static_cast<int64_t>(hit.y) - (y + height / 2);
  if (dx * dx + dy * dy > r * r) return;
  hit.kind = HIT_BLOCK;
  hit.distance = kCircleDistance;
  hit.object = this;
}

// ---- Constant ----------------------------------------------------------------------------------

Block* IdentityGenerator::Create(Scheme* scheme) { return new (std::nothrow) IdentityGenerator(scheme); }

IdentityGenerator::IdentityGenerator(Scheme* scheme) : Generator(scheme, kIdentitySize) {
  Parameter::InitDouble(this, u"Величина выходного сигнала", &c, 0, 0, kSpinStep);
}

// The value is written once per run and Tick leaves it alone, so an edit of c shows after the next
// Reset.
bool IdentityGenerator::Reset(double) {
  OutputValue(0) = c;
  return true;
}

void IdentityGenerator::Tick(double) {}

// ---- Sine --------------------------------------------------------------------------------------

Block* SinGenerator::Create(Scheme* scheme) { return new (std::nothrow) SinGenerator(scheme); }

SinGenerator::SinGenerator(Scheme* scheme) : Generator(scheme, kGeneratorSize) {
  Parameter::InitDouble(this, u"Частота [Гц]", &frequency, limits::kMinSineFrequency, limits::kMaxSineFrequency, kSpinStep);
  Parameter::InitDouble(this, u"Фаза [°]", &phase, 0, 0, kSpinStep);
  Parameter::InitDouble(this, u"Ампитуда", &amplitude, 0, limits::kMaxSineAmplitude, kSpinStep);
  Parameter::InitDouble(this, u"Смещение среднего значения", &offset, 0, 0, kSpinStep);
}

// Stores the raw frequency and phase beside the results so that Step can detect an edit by
// comparison. 50 Hz and 90° give a period of 0.02 s, about 314.16 rad/s and 1.5708 rad.
void SinGenerator::Derive() {
  derivedFrequency = frequency;
  derivedPhase = phase;
  phaseRadians = (phase * kPi) / 180.0;
  angularFrequency = frequency * (2.0 * kPi);
  period = 1.0 / frequency;
}

bool SinGenerator::Reset(double) {
  t = 0.0;
  Derive();
  // Must follow Derive, whose results it uses. Phase 90°, amplitude 2 and offset 1 put 3 on the
  // output before the run's first step.
  Tick(0.0);  // the output at t = 0
  return true;
}

inline double SinGenerator::Step(double dt) {
  // Parameters changed without a reset (or NaN ones) are derived again.
  if (!(frequency == derivedFrequency && phase == derivedPhase)) Derive();
  const double y = trig::Sin(phaseRadians + angularFrequency * t) * amplitude + offset;
  OutputValue(0) = y;
  // Dropping whole periods leaves the sine unchanged but keeps t small; a growing t would lose
  // resolution against dt in a long run.
  t = WrapIntoOpenClosedPeriod(t + dt, period);
  return y;
}

void SinGenerator::Tick(double dt) { Step(dt); }
// A source has no input, so the passed value is ignored; sharing Step keeps both entry points
// identical.
double SinGenerator::TickPassing(double dt, double) { return Step(dt); }

// Four steps per period at the least: 0.005 s for 50 Hz.
double SinGenerator::GetMaxDT() { return 0.25 / frequency; }

// ---- Square wave and triangle ------------------------------------------------------------------

bool TwoLevelGenerator::CheckParams() {
  if (!Block::CheckParams()) return false;
  // The triangle admits a half-period of 0, so both could be 0 together; the period would then be
  // 0 and the wrap in Tick would have nothing to wrap into.
  if (t1 + t2 <= 0.0)
    return RefuseParameters(
        &t1, u"Общее время двух полупериодов генератора треугольных импульсов не может быть меньше нуля!");
  return true;
}

bool TwoLevelGenerator::Reset(double) {
  t = 0.0;
  OutputValue(0) = y1;
  // Re-arms a source that stopped after its single period; otherwise Tick would return at once in
  // the next run.
  running = true;
  return true;
}

namespace {

// The smallest half-period is the caller's choice: the triangle passes 0 to allow vertical edges,
// the square wave a small positive bound.
void InitTwoLevelParameters(TwoLevelGenerator* g, const char16_t* firstValue, const char16_t* secondValue,
                            double smallestHalfPeriod) {
  Parameter::InitDouble(g, firstValue, &g->y1, 0, 0, kSpinStep);
  Parameter::InitDouble(g, u"Продолжительность первого полупериода [сек]", &g->t1, smallestHalfPeriod, limits::kMaxHalfPeriod,
                        kSpinStep);
  Parameter::InitDouble(g, secondValue, &g->y2, 0, 0, kSpinStep);
  Parameter::InitDouble(g, u"Продолжительность второго полупериода [сек]", &g->t2, smallestHalfPeriod, limits::kMaxHalfPeriod,
                        kSpinStep);
  Parameter::InitBool(g, u"Повторять", &g->repeat);
}

}  // namespace

// A failed allocation of the block yields null instead of an exception, so callers must test the
// result.
Block* MeanderGenerator::Create(Scheme* scheme) { return new (std::nothrow) MeanderGenerator(scheme); }

MeanderGenerator::MeanderGenerator(Scheme* scheme) : TwoLevelGenerator(scheme, kGeneratorSize) {
  InitTwoLevelParameters(this, u"Значение на выходе в первый полупериод", u"Значение на выходе во второй полупериод",
                         limits::kMinSquareHalfPeriod);
}

// A repeating generator first brings its time into [0, P), so the wrap costs no step of its own and
// the period and the duty are exact on average at any step.
void MeanderGenerator::Tick(double dt) {
  if (!running) return;
  double period = t1 + t2;
  // The remainder carries over. With both halves 0.5 and dt 0.3, t runs 0, 0.3, 0.6, 0.9 and then
  // 1.2 wrapped to 0.2, giving y1, y1, y2, y2, y1.
  if (repeat) t = WrapIntoClosedOpenPeriod(t, period);
  if (t < t1) {
    OutputValue(0) = y1;
  } else if (t <= period) {
    OutputValue(0) = y2;
  } else {  // past its only period
    // A finished single pulse returns to y1, but with no second half the signal is a plain step
    // and stays at y2. Later ticks write nothing, so this value holds until Reset.
    OutputValue(0) = t2 > 0.0 ? y1 : y2;
    running = false;
    return;
  }
  t += dt;
}

double MeanderGenerator::GetMaxDT() {
  // Half the shorter half-period, so neither level is stepped over: 0.2 and 0.8 give 0.1. A t2 of
  // at most a thousandth of t1 counts as an instantaneous edge and does not shrink the step.
  if (t1 > 0.0 && t1 < t2) return t1 * 0.5;
  if (t2 > 0.0 && t1 >= t2 && t2 > t1 / 1000.0) return t2 * 0.5;
  return (t1 + t2) * 0.5;
}

Block* TriangleGenerator::Create(Scheme* scheme) { return new (std::nothrow) TriangleGenerator(scheme); }

TriangleGenerator::TriangleGenerator(Scheme* scheme) : TwoLevelGenerator(scheme, kGeneratorSize) {
  InitTwoLevelParameters(this, u"Значение на выходе в начале первого полупериода",
                         u"Значение на выходе в начале второго полупериода", 0.0);
}

void TriangleGenerator::Tick(double dt) {
  if (!running) return;
  double period = t1 + t2;
  if (repeat) t = WrapIntoClosedOpenPeriod(t, period);
  if (t <= t1) {
    // A first half-period of 0 is passed at t = 0 with its start value, not 0/0. The levels may
    // lie further apart than a double holds (-1e308 and 1e308): Along keeps the ramp finite.
    OutputValue(0) = t1 > 0.0 ? spans::Along(y1, y2, t, t1) : y1;
  } else if (!repeat && t2 <= 0.0) {
    // With no falling half a single ramp ends at y2 and holds it; the last branch would drop it
    // back to y1.
    OutputValue(0) = y2;
    running = false;
    return;
  } else if (t <= period) {
    // The fall is measured from the end of the rise: levels 0 and 10, t1 = 1, t2 = 2 and t = 2
    // give 5. A repeating saw-tooth with t2 = 0 does not get here, since the wrap keeps t below
    // t1, so the zero length is not divided by.
    OutputValue(0) = spans::Along(y2, y1, t - t1, t2);
  } else {  // past its only period
    OutputValue(0) = y1;
    running = false;
    return;
  }
  t += dt;
}

double TriangleGenerator::GetMaxDT() {
  // A ramp needs finer steps than a level: a fifth of the shorter half, or a tenth of the period
  // when t2 is negligible. A saw-tooth with t1 = 1 and t2 = 0 gets 0.1.
  if (t1 > 0.0 && t1 < t2) return t1 / 5.0;
  if (t2 > 0.0 && t1 >= t2 && t2 >= t1 / 1000.0) return t2 / 5.0;
  return (t1 + t2) / 10.0;
}

// ---- Noise -------------------------------------------------------------------------------------

Block* NoiseGenerator::Create(Scheme* scheme) { return new (std::nothrow) NoiseGenerator(scheme); }

NoiseGenerator::NoiseGenerator(Scheme* scheme) : Generator(scheme, kGeneratorSize) {
  Parameter::InitDouble(this, u"Сведнее значение сигнала", &m, 0, 0, kSpinStep);
  Parameter::InitDouble(this, u"Амплитуда (3 сигма)", &amplitude, limits::kMinNoiseAmplitude, limits::kMaxNoiseAmplitude, kSpinStep);
  Parameter::InitDouble(this, u"Период формирования [сек] или 0, если непрерывно", &period, 0, limits::kMaxNoisePeriod, kSpinStep);
  // The lines must stay in the order of the Distribution values, uniform first.
  Parameter::InitChoice(this, u"Тип распределения", &distribution, u"Равномерное\nНормальное");
}

bool NoiseGenerator::Reset(double) {
  t = 0.0;  // the output keeps its value until the first sample
  if (distribution == kNormal) {
    // Normal noise works from these copies, so edits of m or amplitude wait for a Reset, while
    // uniform noise reads both fields at each sample. An amplitude of 3 means a deviation of 1.
    mean = m;
    deviation = amplitude / 3.0;
    // Drops the half-pair left by the previous run, which was drawn for that run.
    hasSpare = false;
    spare = 0.0;
  }
  return true;
}

void NoiseGenerator::Tick(double dt) {
  t += dt;
  if (period > t) return;
  if (distribution == kNormal) {
    double g;
    // The polar method yields two independent normal values per accepted pair, so every second
    // sample comes from the spare and draws nothing.
    if (hasSpare) {
      g = spare;
      hasSpare = false;
    } else {
      double u, w, s;
      do {  // Marsaglia's polar method
        u = 2.0 * NoiseUniform() - 1.0;
        w = 2.0 * NoiseUniform() - 1.0;
        // Points outside the unit circle are rejected to keep the direction uniform, and s = 0
        // because its logarithm is infinite. About 79% of the pairs pass.
        s = w * w + u * u;
      } while (s >= 1.0 || s == 0.0);
      double q = std::sqrt(-2.0 * std::log(s) / s);
      spare = q * w;
      hasSpare = true;
      g = q * u;
    }
    OutputValue(0) = g * deviation + mean;
  } else {
    double r = Rand();
    // Maps r = 0 to m - amplitude and r = 32767 to m + amplitude.
    OutputValue(0) = (amplitude * 2.0 * r) / 32767.0 + m - amplitude;
  }
  // A step spanning several periods gives one sample and keeps the remainder: period 0.1 and t =
  // 0.25 leave 0.05.
  t = period > 0.0 ? t - std::floor(t / period) * period : 0.0;
}

double NoiseGenerator::GetMaxDT() { return period > 0.0 ? period : kNoStepLimit; }

}  // namespace blk

void RegisterGeneratorBlocks() {
  // Each name equals what the class's GetClassName returns; keep the two in step.
  RegisterBlockCreator("IdentityGenerator", &blk::IdentityGenerator::Create);
  RegisterBlockCreator("SinGenerator", &blk::SinGenerator::Create);
  RegisterBlockCreator("MeanderGenerator", &blk::MeanderGenerator::Create);
  RegisterBlockCreator("TriangleGenerator", &blk::TriangleGenerator::Create);
  RegisterBlockCreator("NoiseGenerator", &blk::NoiseGenerator::Create);
}
