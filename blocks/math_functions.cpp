// The mathematical-function blocks (see math_functions.h).
#include "blocks/math_functions.h"

#include <cmath>
#include <new>

#include "blocks/limits.h"
#include "model/nonlinearity.h"
#include "model/registry.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/trig.h"

namespace blk {

namespace {

constexpr double kPi = 3.141592653589793;
// How close the guarded tangent and cotangent come to their poles.
constexpr double kPoleGap = 1e-8;
// This lies just inside ±1, so even an input of exactly 1 is moved: arcsin then gives about
// 1.57075 instead of π/2, and arccos about 4.5e-5 instead of 0.
constexpr double kArcLimit = 0.999999999;
// At or below this argument the logarithm block answers 0; just above it the result is near −36.8,
// so the output jumps there.
constexpr double kSmallestLogArgument = 1e-16;

// x − (2·b)·π with b = floor((x + π)/(2π)): into [−π, π).
double ReduceAngle(double x) {
  // Shifting by π makes floor count whole turns from −π. For x = 4, b = 1 and the result is 4 − 2π
  // ≈ −2.283; x = π also gives b = 1 and so lands on −π.
  double b = std::floor((x + kPi) / (2.0 * kPi));
  return x - (2.0 * b) * kPi;
}

double ClampArcArgument(double x) {
  if (x < -kArcLimit) return -kArcLimit;
  if (x > kArcLimit) return kArcLimit;
  return x;
}

}  // namespace

// ---- The one-input functions -------------------------------------------------------------------

MathBlock::MathBlock(Scheme* scheme) : Block(scheme) {
  width = 80;
  height = 30;
  flags |= BLOCK_NO_DIALOG;
  new Input(this, nullptr, u"Вход");
  new Output(this, nullptr, u"Выход");
  LayoutPorts();
}

// Nothing is kept between ticks: the output follows from the current input alone, and the time
// step is ignored.
void MathBlock::Tick(double) { OutputValue(0) = Compute(InputValue(0)); }

// The port indices are ignored, as there is one input and one output. Each call makes a new object
// that this block does not keep, or gives null when memory runs out. The object refers back to the
// block, so it must not be used after the block is gone.
Nonlinearity* MathBlock::GetNonlinearity(int, int) {
  auto* self = new (std::nothrow) Nonlinearity;
  if (!self) return nullptr;
  self->kind = Nonlinearity::kBlock;
  self->value[0].block = this;
  return self;
}

Block* Math_sin::Create(Scheme* scheme) { return new (std::nothrow) Math_sin(scheme); }
Block* Math_cos::Create(Scheme* scheme) { return new (std::nothrow) Math_cos(scheme); }
Block* Math_SafeTg::Create(Scheme* scheme) { return new (std::nothrow) Math_SafeTg(scheme); }
Block* Math_Safectan::Create(Scheme* scheme) { return new (std::nothrow) Math_Safectan(scheme); }
Block* Math_fabs::Create(Scheme* scheme) { return new (std::nothrow) Math_fabs(scheme); }
Block* Math_sign::Create(Scheme* scheme) { return new (std::nothrow) Math_sign(scheme); }
Block* Math_sqr::Create(Scheme* scheme) { return new (std::nothrow) Math_sqr(scheme); }
Block* Math_SafeArcsin::Create(Scheme* scheme) { return new (std::nothrow) Math_SafeArcsin(scheme); }
Block* Math_SafeArccos::Create(Scheme* scheme) { return new (std::nothrow) Math_SafeArccos(scheme); }
Block* Math_atan::Create(Scheme* scheme) { return new (std::nothrow) Math_atan(scheme); }
Block* Math_exp::Create(Scheme* scheme) { return new (std::nothrow) Math_exp(scheme); }
Block* Math_SafeLn::Create(Scheme* scheme) { return new (std::nothrow) Math_SafeLn(scheme); }
Block* Math_lead::Create(Scheme* scheme) { return new (std::nothrow) Math_lead(scheme); }
Block* Math_sqrt::Create(Scheme* scheme) { return new (std::nothrow) Math_sqrt(scheme); }

double Math_sin::Compute(double x) { return trig::Sin(x); }
double Math_cos::Compute(double x) { return trig::Cos(x); }

// The poles in the reduced range are ±π/2. An angle closer than 1e-8 is moved to that distance on
// its own side, and the pole itself counts as the outer side: π/2 becomes π/2 + 1e-8 and gives
// about −1e8, while −π/2 gives about +1e8.
double Math_SafeTg::Compute(double x) {
  constexpr double kHalfPi = kPi / 2.0;
  double a = ReduceAngle(x);
  if (a < kHalfPi && kHalfPi - a < kPoleGap) a = kHalfPi - kPoleGap;
  else if (a >= kHalfPi && a - kHalfPi < kPoleGap) a = kHalfPi + kPoleGap;
  if (a > -kHalfPi && a + kHalfPi < kPoleGap) a = -kHalfPi + kPoleGap;
  else if (a <= -kHalfPi && a + kHalfPi > -kPoleGap) a = -kHalfPi - kPoleGap;
  return trig::Tan(a);
}

// The poles are at 0 and ±π, where the tangent in the divisor vanishes. Near ±π/2 the tangent is
// large and the quotient just nears 0, so no guard is needed there.
double Math_Safectan::Compute(double x) {
  constexpr double kEdge = kPi - kPoleGap;
  double a = ReduceAngle(x);
  a = a > 0.0 ? std::fmax(a, kPoleGap) : std::fmin(a, -kPoleGap);  // an exact 0 goes to −1e-8
  // ReduceAngle can return exactly −π, which becomes −π + 1e-8 and gives about +1e8.
  if (a < -kEdge) a = -kEdge;
  if (a > kEdge) a = kEdge;
  return 1.0 / trig::Tan(a);
}

double Math_fabs::Compute(double x) { return std::fabs(x); }
double Math_sign::Compute(double x) { return x < 0.0 ? -1.0 : x > 0.0 ? 1.0 : 0.0; }
double Math_sqr::Compute(double x) { return x * x; }
double Math_SafeArcsin::Compute(double x) { return std::asin(ClampArcArgument(x)); }
double Math_SafeArccos::Compute(double x) { return std::acos(ClampArcArgument(x)); }
double Math_atan::Compute(double x) { return std::atan(x); }
double Math_exp::Compute(double x) { return std::exp(x); }
double Math_SafeLn::Compute(double x) { return x <= kSmallestLogArgument ? 0.0 : std::log(x); }
double Math_lead::Compute(double x) { return ReduceAngle(x); }
// Negative input gives 0 instead of the NaN that std::sqrt would return.
double Math_sqrt::Compute(double x) { return x < 0.0 ? 0.0 : std::sqrt(x); }

// ---- Vector length -----------------------------------------------------------------------------

Block* Math_len::Create(Scheme* scheme) { return new (std::nothrow) Math_len(scheme); }

// Without inputs until the user places it (two) or a record gives its count.
Math_len::Math_len(Scheme* scheme) : Block(scheme) {
  // Only the width is fixed here; SetInputCount derives the height. BLOCK_NO_DIALOG stays unset
  // because this block has a dialog.
  width = 80;
  new Output(this, nullptr, u"Выход. Длина вектора");
  LayoutPorts();
}

// Inputs are added and removed at the end, so those that remain keep their index. A failed
// allocation returns false with the inputs added so far still in place and the height and layout
// not updated.
bool Math_len::SetInputCount(int n) {
  if (n <= 0 || n == InputCount()) return true;
  while (InputCount() > n) RemoveLastInput();
  static const char16_t kComponentNames[] = u"xyzwuv";
  constexpr int kLetterNames = 6;
  while (InputCount() < n) {
    // The index is taken before the new Input raises the count. Growing from 2 to 7 adds z, w, u,
    // v and Вх6.
    int32_t i = InputCount();
    char16_t name[32], description[64];
    if (i < kLetterNames) {
      name[0] = kComponentNames[i];
      name[1] = 0;
    } else {
      FormatText32(name, u"Вх%d", i);
    }
    FormatText64(description, u"%d-й компонент вектора", i);
    if (!new (std::nothrow) Input(this, name, description)) return false;
  }
  height = 15 * n + 10;
  LayoutPorts();
  return true;
}

bool Math_len::Save(CStream* stream) { return stream->WriteInt32(InputCount()) && SaveCommon(stream); }

// Reads in the order Save writes. The count is checked before any input is made, and the inputs
// exist before LoadCommon runs; a count of 0 leaves a new block without inputs.
bool Math_len::Load(CStream* stream) {
  int32_t count = 0;
  if (!stream->ReadInt32(count) || count < 0 || count > limits::kMaxUserInputCount) return false;
  return SetInputCount(count) && LoadCommon(stream);
}

// Inputs 3 and 4 give 9 + 16 = 25 and so 5. A component beyond about 1.3e154 makes its square, and
// the length, infinite.
void Math_len::Tick(double) {
  double sum = 0.0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    double x = InputValue(i);
    sum += x * x;
  }
  OutputValue(0) = std::sqrt(sum);
}

// ---- Rotation, atan2, power --------------------------------------------------------------------

Block* Math_rot::Create(Scheme* scheme) { return new (std::nothrow) Math_rot(scheme); }

Math_rot::Math_rot(Scheme* scheme) : Block(scheme) {
  flags |= BLOCK_NO_DIALOG;
  new Input(this, u"x", u"Координата x входного вектора");
  new Input(this, u"y", u"Координата y входного вектора");
  new Input(this, u"a", u"Угол поворота (радианы)");
  new Output(this, u"x", u"Координата x выходного (повернутого) вектора");
  new Output(this, u"y", u"Координата y выходного (повернутого) вектора");
  LayoutPorts();
}

void Math_rot::Tick(double) {
  // All inputs are read before either output is written, so both results use the same vector and
  // angle. The vector (1, 0) turned by π/2 becomes about (0, 1).
  double x0 = InputValue(0), x1 = InputValue(1), angle = InputValue(2);
  double s = trig::Sin(angle), c = trig::Cos(angle);
  OutputValue(0) = c * x0 - s * x1;
  OutputValue(1) = c * x1 + s * x0;
}

Block* Math_atan2::Create(Scheme* scheme) { return new (std::nothrow) Math_atan2(scheme); }

Math_atan2::Math_atan2(Scheme* scheme) : Block(scheme) {
  width = 90;
  height = 40;
  flags |= BLOCK_NO_DIALOG;
  // y comes first, matching the argument order of std::atan2 in Tick.
  new Input(this, u"y", u"Координата y входного вектора");
  new Input(this, u"x", u"Координата x входного вектора");
  new Output(this, nullptr, u"Угол в радианах");
  LayoutPorts();
}

// The result lies in −π..π: y = 1 and x = −1 give 3π/4.
void Math_atan2::Tick(double) { OutputValue(0) = std::atan2(InputValue(0), InputValue(1)); }

Block* Math_pow::Create(Scheme* scheme) { return new (std::nothrow) Math_pow(scheme); }

Math_pow::Math_pow(Scheme* scheme) : Block(scheme) {
  width = 90;
  height = 40;
  flags |= BLOCK_NO_DIALOG;
  new Input(this, u"x", u"Основание степени");
  new Input(this, u"y", u"Показатель степени");
  new Output(this, nullptr, u"Выход");
  LayoutPorts();
}

// A negative base with a fractional exponent gives NaN; any base to the power 0 gives 1.
void Math_pow::Tick(double) { OutputValue(0) = std::pow(InputValue(0), InputValue(1)); }

}  // namespace blk

// Each name equals what the class's GetClassName returns, so the two strings must change together.
// MathBlock is absent because it is abstract.
void RegisterMathFunctionBlocks() {
  RegisterBlockCreator("Math_fabs", &blk::Math_fabs::Create);
  RegisterBlockCreator("Math_sqr", &blk::Math_sqr::Create);
  RegisterBlockCreator("Math_sqrt", &blk::Math_sqrt::Create);
  RegisterBlockCreator("Math_pow", &blk::Math_pow::Create);
  RegisterBlockCreator("Math_sign", &blk::Math_sign::Create);
  RegisterBlockCreator("Math_SafeLn", &blk::Math_SafeLn::Create);
  RegisterBlockCreator("Math_exp", &blk::Math_exp::Create);
  RegisterBlockCreator("Math_sin", &blk::Math_sin::Create);
  RegisterBlockCreator("Math_cos", &blk::Math_cos::Create);
  RegisterBlockCreator("Math_SafeTg", &blk::Math_SafeTg::Create);
  RegisterBlockCreator("Math_Safectan", &blk::Math_Safectan::Create);
  RegisterBlockCreator("Math_SafeArcsin", &blk::Math_SafeArcsin::Create);
  RegisterBlockCreator("Math_atan", &blk::Math_atan::Create);
  RegisterBlockCreator("Math_SafeArccos", &blk::Math_SafeArccos::Create);
  RegisterBlockCreator("Math_atan2", &blk::Math_atan2::Create);
  RegisterBlockCreator("Math_lead", &blk::Math_lead::Create);
  RegisterBlockCreator("Math_len", &blk::Math_len::Create);
  RegisterBlockCreator("Math_rot", &blk::Math_rot::Create);
}
