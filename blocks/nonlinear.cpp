// The nonlinear blocks (see nonlinear.h): parameters, steps, resets, static characteristics and
// controller code.
#include "blocks/nonlinear.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <new>

#include "blocks/block_helpers.h"
#include "codegen/language.h"
#include "model/nonlinearity.h"
#include "model/parameter.h"
#include "model/random.h"
#include "model/registry.h"
#include "model/span.h"

namespace blk {

namespace {

// Simulates the typical nonlinear elements of a control loop and describes most of them to the
// rest of the program. Each constructor sets up ports, size and settings; Reset, where present,
// puts outputs and memory into a starting state, and Tick computes the output from the current
// inputs. GetNonlinearity hands out the same law as a table of constants for analysis, and some
// blocks also emit it as controller code, so a change to a law in Tick must be repeated in those
// methods. The backlash and the friction use their own last output as state, so nothing else may
// overwrite it between ticks.
constexpr double kSpinStep = 2.0;
constexpr double kLargestSetting = 1e12;
// Lower limit for the friction's speed setting, above zero because Friction::Tick divides by the
// square of that setting.
constexpr double kSmallestMinimumSpeed = 1e-8;
// Below this speed magnitude the mechanism counts as standing.
constexpr double kStandingSpeed = 1e-6;
constexpr int32_t kWidth = 80;
constexpr int32_t kHeight = 60;
constexpr int32_t kFrictionWidth = 100;
constexpr char16_t kInput[] = u"Вход";
constexpr char16_t kOutput[] = u"Выход";

// A value setting without a range.
void InitSetting(Block* block, const char16_t* caption, double* value) {
  // Equal limits of 0 and 0 stand for "no range" here, so any ordering between settings has to be
  // enforced in CheckParams.
  Parameter::InitDouble(block, caption, value, 0, 0, kSpinStep);
}

// One unnamed input and output, 80 × 60: the shape of every block here but the friction.
void InitOneToOne(Block* block) {
  new Input(block, nullptr, kInput);
  new Output(block, nullptr, kOutput);
  block->width = kWidth;
  block->height = kHeight;
}

// A new characteristic of a plain kind, or null when memory runs out.
Nonlinearity* NewCharacteristic(int32_t kind, std::initializer_list<double> values) {
  // The values go to Set by position, so each caller must list them in the order its kind expects.
  // A null result is passed straight on by the GetNonlinearity methods, whose callers must expect
  // it.
  Nonlinearity* result = new (std::nothrow) Nonlinearity();
  if (result) result->Set(kind, values.begin(), static_cast<int>(values.size()));
  return result;
}

}  // namespace

// ---- Saturation --------------------------------------------------------------------------------

Block* LimitBlock::Create(Scheme* scheme) { return new (std::nothrow) LimitBlock(scheme); }

LimitBlock::LimitBlock(Scheme* scheme) : Block(scheme) {
  InitOneToOne(this);
  InitSetting(this, u"Ограничение сверху", &upper);
  InitSetting(this, u"Ограничение снизу", &lower);
  LayoutPorts();
}

void LimitBlock::Tick(double) {
  const double x = InputValue(0);
  // The argument order of max matters for NaN: both comparisons fail and the lower limit comes out
  // instead of NaN. With limits −1 and 1, inputs −3, 0.4 and 2 give −1, 0.4 and 1.
  OutputValue(0) = x > upper ? upper : std::max(lower, x);
}

Nonlinearity* LimitBlock::GetNonlinearity(int, int) {
  return NewCharacteristic(Nonlinearity::kSaturation, {1.0, lower, upper});
}

bool LimitBlock::GenerateCode(codegen::Language* language) {
  // The && stops at a failed comment, so no saturation code follows it and the failure is
  // returned.
  return EmitComment(language, u"Блок ограничения") && language->Saturate(upper, lower);
}

// ---- Dead zone ---------------------------------------------------------------------------------

Block* DeadZoneBlock::Create(Scheme* scheme) { return new (std::nothrow) DeadZoneBlock(scheme); }

DeadZoneBlock::DeadZoneBlock(Scheme* scheme) : Block(scheme) {
  InitOneToOne(this);
  InitSetting(this, u"Нижняя граница нечувствительности", &lower);
  InitSetting(this, u"Верхняя граница нечувствительности", &upper);
  LayoutPorts();
}

void DeadZoneBlock::Tick(double) {
  const double x = InputValue(0);
  // Subtracting the bound that was passed keeps the output continuous at the edges. With bounds −1
  // and 1, an input of 1.5 gives 0.5, −3 gives −2, and anything from −1 to 1 gives 0.
  OutputValue(0) = x > upper ? x - upper : x < lower ? x - lower : 0.0;
}

Nonlinearity* DeadZoneBlock::GetNonlinearity(int, int) {
  return NewCharacteristic(Nonlinearity::kDeadZone, {lower, upper, 1.0});
}

bool DeadZoneBlock::GenerateCode(codegen::Language* language) {
  return EmitComment(language, u"Зона нечувствительности") && language->DeadZone(lower, upper);
}

// ---- Two-position relay ------------------------------------------------------------------------

Block* Relay2::Create(Scheme* scheme) { return new (std::nothrow) Relay2(scheme); }

Relay2::Relay2(Scheme* scheme) : Block(scheme) {
  InitOneToOne(this);
  InitSetting(this, u"Правое выходное значение (значение при срабатывании)", &right);
  InitSetting(this, u"Левое выходное значение (значение при отпускании)", &left);
  InitSetting(this, u"Порог срабатывания", &threshold);
  LayoutPorts();
}

bool Relay2::Reset(double) {
  OutputValue(0) = threshold > 0 ? left : right;  // the step's value for x = 0
  return true;
}

// The comparison is strict, so an input equal to the threshold already gives the right value.
// Reset and the two coinciding points in GenerateCode follow the same rule.
void Relay2::Tick(double) { OutputValue(0) = InputValue(0) < threshold ? left : right; }

Nonlinearity* Relay2::GetNonlinearity(int, int) {
  return NewCharacteristic(Nonlinearity::kRelay, {left, right, threshold});
}

bool Relay2::GenerateCode(codegen::Language* language) {
  const POINT2D steps[] = {{threshold, left}, {threshold, right}};
  return EmitComment(language, u"Реле 2") && language->StepCharacteristic(2, steps);
}

// ---- Three-position relay ----------------------------------------------------------------------

Block* Relay3::Create(Scheme* scheme) { return new (std::nothrow) Relay3(scheme); }

Relay3::Relay3(Scheme* scheme) : Block(scheme) {
  InitOneToOne(this);
  InitSetting(this, u"Правое выходное значение", &right);
  InitSetting(this, u"Левое выходное значение", &left);
  InitSetting(this, u"Правый порог срабатывания", &rightThreshold);
  InitSetting(this, u"Левый порог срабатывания", &leftThreshold);
  LayoutPorts();
}

// The block's general checks run first. Equal thresholds are refused too, since an input at that
// point would satisfy both inclusive tests in Tick and the zero level would vanish.
bool Relay3::CheckParams() {
  if (!Block::CheckParams()) return false;
  if (leftThreshold >= rightThreshold)
    return RefuseParameters(&leftThreshold, u"Левый порог срабатывания должен быть меньше правого!");
  return true;
}

bool Relay3::Reset(double) {
  // The same inclusive tests as in Tick, worked out for x = 0: a left threshold at or above 0
  // gives left, a right one at or below 0 gives right, otherwise the output starts at 0.
  OutputValue(0) = leftThreshold >= 0 ? left : rightThreshold <= 0 ? right : 0.0;
  return true;
}

void Relay3::Tick(double) {
  const double x = InputValue(0);
  OutputValue(0) = x <= leftThreshold ? left : x >= rightThreshold ? right : 0.0;
}

Nonlinearity* Relay3::GetNonlinearity(int, int) {
  return NewCharacteristic(Nonlinearity::kRelay3, {left, right, leftThreshold, rightThreshold});
}

bool Relay3::GenerateCode(codegen::Language* language) {
  // As the tick: x up to the left threshold inclusive gives the left level, so the step comes
  // just above it; the right level starts at the right threshold itself.
  const double aboveLeft = std::nextafter(leftThreshold, std::numeric_limits<double>::infinity());
  // With the default settings the levels are −1 up to and including −0.5, 0 from the next double
  // above it, and 1 from 0.5.
  const POINT2D steps[] = {{leftThreshold, left}, {aboveLeft, 0.0}, {rightThreshold, right}};
  return EmitComment(language, u"Реле 3") && language->StepCharacteristic(3, steps);
}

// ---- Two-position relay with hysteresis --------------------------------------------------------

Block* HistRelay2::Create(Scheme* scheme) { return new (std::nothrow) HistRelay2(scheme); }

HistRelay2::HistRelay2(Scheme* scheme) : Block(scheme) {
  InitOneToOne(this);
  InitSetting(this, u"Правое выходное значение (значение при срабытвании)", &right);
  InitSetting(this, u"Левое выходное значение (значение при отпускании)", &left);
  InitSetting(this, u"Порог срабатывания", &switchOnThreshold);
  InitSetting(this, u"Порог отпускания", &releaseThreshold);
  LayoutPorts();
}

// Release must lie strictly below switch-on: the gap between them is the band in which Tick keeps
// the previous state.
bool HistRelay2::CheckParams() {
  if (!Block::CheckParams()) return false;
  if (releaseThreshold >= switchOnThreshold)
    return RefuseParameters(&releaseThreshold, u"Левый порог отпускания должен меньше порога срабатывания!");
  return true;
}

bool HistRelay2::Reset(double) {
  // There is no earlier state to hold yet, so the relay starts off unless the switch-on threshold
  // is at or below zero.
  on = switchOnThreshold <= 0;
  OutputValue(0) = on ? right : left;
  return true;
}

// An input between the thresholds, or equal to either, changes nothing. With thresholds −0.5 and
// 0.5, the inputs 0.6, 0 and −0.6 in turn give right, right and left.
void HistRelay2::Tick(double) {
  const double x = InputValue(0);
  if (x > switchOnThreshold)
    on = true;
  else if (x < releaseThreshold)
    on = false;
  OutputValue(0) = on ? right : left;
}

Nonlinearity* HistRelay2::GetNonlinearity(int, int) {
  return NewCharacteristic(Nonlinearity::kHysteresisRelay, {left, right, releaseThreshold, switchOnThreshold});
}

// ---- Three-position relay with hysteresis ------------------------------------------------------

Block* HistRelay3::Create(Scheme* scheme) { return new (std::nothrow) HistRelay3(scheme); }

HistRelay3::HistRelay3(Scheme* scheme) : Block(scheme) {
  InitOneToOne(this);
  InitSetting(this, u"Правое выходное значение", &right);
  InitSetting(this, u"Левое выходное значение", &left);
  InitSetting(this, u"Правый порог срабатывания", &rightSwitchOn);
  InitSetting(this, u"Правый порог отпускания", &rightRelease);
  InitSetting(this, u"Левый порог срабатывания", &leftSwitchOn);
  InitSetting(this, u"Левый порог отпускания", &leftRelease);
  LayoutPorts();
}

// Together the three strict comparisons force left switch-on < left release < right release <
// right switch-on. Each side thus has a holding band of its own, and the two bands cannot overlap.
bool HistRelay3::CheckParams() {
  if (!Block::CheckParams()) return false;
  if (leftRelease <= leftSwitchOn)
    return RefuseParameters(&leftSwitchOn, u"Левый порог срабатывания должен быть меньше левого порога отпускания!");
  if (leftRelease >= rightRelease)
    return RefuseParameters(&leftRelease, u"Левый порог отпускания должен быть меньше правого порога отпускания!");
  if (rightRelease >= rightSwitchOn)
    return RefuseParameters(&rightSwitchOn,
                            u"Правый порог срабатывания должен быть больше правого порога отпускания!");
  return true;
}

bool HistRelay3::Reset(double) {
  // Starts as if the input were 0 with no history: an input inside a holding band counts as the
  // middle position.
  position = leftSwitchOn >= 0 ? -1 : rightSwitchOn <= 0 ? 1 : 0;
  OutputValue(0) = position < 0 ? left : position > 0 ? right : 0.0;
  return true;
}

// The switch-on tests come first, so a large jump goes straight from one side to the other. A
// release depends on the side currently held: with the default thresholds, −0.8, −0.6, −0.4 gives
// left, left, 0. From the left position an input of 0.6 gives 0, not right, because it is past the
// left release but short of the right switch-on.
void HistRelay3::Tick(double) {
  const double x = InputValue(0);
  if (x <= leftSwitchOn)
    position = -1;
  else if (x >= rightSwitchOn)
    position = 1;
  else if ((x > leftRelease && position == -1) || (x < rightRelease && position == 1))
    position = 0;
  OutputValue(0) = position < 0 ? left : position > 0 ? right : 0.0;
}

Nonlinearity* HistRelay3::GetNonlinearity(int, int) {
  return NewCharacteristic(Nonlinearity::kHysteresisRelay3,
                           {left, right, leftSwitchOn, leftRelease, rightRelease, rightSwitchOn});
}

// ---- Backlash ----------------------------------------------------------------------------------

Block* Luft::Create(Scheme* scheme) { return new (std::nothrow) Luft(scheme); }

Luft::Luft(Scheme* scheme) : Block(scheme) {
  new Input(this, nullptr, kInput);
  new Output(this, nullptr, kOutput);
  // Output 1 is only a flag; output 0 carries the signal and also serves as the block's memory.
  new Output(this, u"c", u"Признак подключения нагрузки: 0 - без нагрузки, 1 - с нагрузкой");
  width = kWidth;
  height = kHeight;
  Parameter::InitDouble(this, u"Величина люфта (от края до края)", &play, 0, kLargestSetting, kSpinStep);
  LayoutPorts();
}

// Zeroing output 0 also clears the remembered position, since Tick measures the gap from it.
bool Luft::Reset(double) {
  OutputValue(0) = 0.0;
  OutputValue(1) = 0.0;
  return true;
}

void Luft::Tick(double) {
  const double x = InputValue(0);
  // A reference, so that the assignments below write the output directly; before them it still
  // holds the last tick's value. With play 0.2 and the output at 0, an input of 1 moves it to 0.8
  // with the flag set. Going back to 0.9 leaves a gap of 0.1, so 0.8 is held and the flag clears;
  // 0.5 then pulls the output to 0.7.
  double& y = OutputValue(0);
  const double e = x - y;
  if (e >= play) {
    y = x - play;
    OutputValue(1) = 1.0;
  } else if (e <= -play) {
    y = x + play;
    OutputValue(1) = 1.0;
  } else {
    OutputValue(1) = 0.0;
  }
}

Nonlinearity* Luft::GetNonlinearity(int input, int output) {
  // Only the path from the input to output 0 has a backlash characteristic; the flag output gets
  // null.
  if (input != 0 || output != 0) return nullptr;
  return NewCharacteristic(Nonlinearity::kBacklash, {play, 1.0});
}

// ---- Quantizer ---------------------------------------------------------------------------------

Block* Quant::Create(Scheme* scheme) { return new (std::nothrow) Quant(scheme); }

Quant::Quant(Scheme* scheme) : Block(scheme) {
  InitOneToOne(this);
  Parameter::InitDouble(this, u"Шаг квантования", &step, 0, kLargestSetting, kSpinStep);
  Parameter::InitChoice(this, u"Способ округления", &rounding,
                        u"К ближайшему целому\nВ меньшую сторону\nВ большую сторону\nВ меньшую по модулю сторону");
  LayoutPorts();
}

bool Quant::Reset(double) {
  OutputValue(0) = 0.0;
  return true;
}

void Quant::Tick(double) {
  const double x = InputValue(0);
  // Handled first because the quotient below would divide by zero.
  if (step == 0) {
    OutputValue(0) = x;
    return;
  }
  // Rounded as doubles: no conversion to an integer type, whatever the quotient.
  const double q = x / step;
  // With step 0.5 and input 1.3 the quotient is 2.6: nearest and up give 3 levels, or 1.5, while
  // down and toward zero give 2 levels, or 1.0.
  double levels;
  switch (rounding) {
    case kDown: levels = std::floor(q); break;
    case kUp: levels = std::ceil(q); break;
    case kTowardZero: levels = std::trunc(q); break;
    // Halves go upwards, for negative values too: a quotient of −2.5 becomes −2. Any unlisted
    // rounding value also ends up here.
    default: levels = std::floor(q + 0.5); break;
  }
  // A level past the largest double by less than a step is that double, as the input was.
  OutputValue(0) = std::isfinite(x) ? spans::WithinDoubles(step * levels) : step * levels;
}

Nonlinearity* Quant::GetNonlinearity(int, int) {
  // A zero step passes the input through; the quantizer kind would divide by it.
  if (step == 0) return NewCharacteristic(Nonlinearity::kGain, {1.0});
  if (rounding == kTowardZero) {
    // Truncation has no closed kind: the analyses drive this block.
    Nonlinearity* self = new (std::nothrow) Nonlinearity();
    if (!self) return nullptr;
    self->kind = Nonlinearity::kBlock;
    // The table refers back to this block instead of copying its law, so it can be used only while
    // the block exists.
    self->value[0].block = this;
    return self;
  }
  // The offset turns the other modes into one rounding-down law: a shift of half a step before
  // rounding down is rounding to the nearest level.
  const double offset = rounding == kDown ? 0.0 : rounding == kUp ? step : step / 2;
  return NewCharacteristic(Nonlinearity::kQuantizer, {step, offset, step});
}

// ---- Friction ----------------------------------------------------------------------------------

Block* Friction::Create(Scheme* scheme) { return new (std::nothrow) Friction(scheme); }

Friction::Friction(Scheme* scheme) : Block(scheme) {
  new Input(this, u"F", u"Действующая сила или момент");
  new Input(this, u"v", u"Скорость исполнительного механизма");
  new Output(this, nullptr, u"Сила или момент, ограниченные трением");
  width = kFrictionWidth;
  height = kHeight;
  Parameter::InitDouble(this, u"Сила трения покоя", &staticForce, 0, kLargestSetting, kSpinStep);
  Parameter::InitDouble(this, u"Сила трения скольжения (в движении)", &slidingForce, 0, kLargestSetting, kSpinStep);
  Parameter::InitDouble(this, u"Минимальная значимая скорость движения", &minimumSpeed, kSmallestMinimumSpeed,
                        kLargestSetting, kSpinStep);
  Parameter::InitDouble(this, u"Амплитуда шума силы трения скольжения (в движении)", &noise, 0, kLargestSetting,
                        kSpinStep);
  LayoutPorts();
}

bool Friction::Reset(double) {
  // A provisional value, kept until Tick can estimate a real one. The zeroed output makes the
  // first tick skip the estimate, as no force has been passed on yet.
  mobility = 1.0;
  previousSpeed = 0.0;
  OutputValue(0) = 0.0;
  return true;
}

// Blends linearly from the static force at c = 0 to the sliding force at c = 1. With 2 static and
// 1 sliding, c = 0.75 gives 1.25. The noise is scaled by c as well, so it fades out towards rest,
// and no random number is drawn when its setting is zero.
double Friction::FrictionForce(double c) {
  double f = staticForce + (slidingForce - staticForce) * c;
  if (noise > 0) f = f + c * noise * (static_cast<double>(Rand()) / kRandMax - 0.5);
  return f;
}

void Friction::Tick(double dt) {
  const double force = InputValue(0);
  const double v = InputValue(1);
  // The force passed on by the previous tick, read before this tick overwrites the output: it is
  // what the change of speed is attributed to. Mobility is then speed gained per unit of time and
  // force, and a tiny force is left out because dividing by it would blow the estimate up.
  const double passed = OutputValue(0);
  // The speed threshold also serves as the threshold of the force.
  if (std::fabs(v) > minimumSpeed && std::fabs(passed) > minimumSpeed)
    mobility = std::fabs((v - previousSpeed) / dt / passed);
  // Updated on every tick, even when the estimate was skipped, so that the next difference spans
  // exactly one step.
  previousSpeed = v;
  const double vmin2 = minimumSpeed * minimumSpeed;
  if (v > kStandingSpeed) {
    // Rises along a parabola from nearly 0 at rest to 1 at the minimum speed, where its slope is
    // zero, so it joins the constant part smoothly. With a minimum speed of 0.01, v = 0.005 gives
    // 1 − 0.25 = 0.75.
    const double c = v < minimumSpeed ? 1 - (v - minimumSpeed) * (v - minimumSpeed) / vmin2 : 1;
    // The first argument is the force that would bring v to zero within one step; capping friction
    // at it keeps friction from reversing the motion. If the speed did not change, mobility is 0,
    // the quotient is infinite and the plain friction force applies.
    OutputValue(0) = force - std::min(v / (dt * mobility), FrictionForce(c));
  } else if (v < -kStandingSpeed) {
    const double c = v > -minimumSpeed ? 1 - (-v - minimumSpeed) * (-v - minimumSpeed) / vmin2 : 1;
    // The mirror image for negative speed: friction opposes the motion and is therefore added to
    // the force.
    OutputValue(0) = force + std::min(-v / (dt * mobility), FrictionForce(c));
  } else {
    // At rest friction cancels the force up to the static limit and only the excess passes: with a
    // limit of 1, a force of 1.5 gives 0.5 and −0.8 gives 0.
    OutputValue(0) = force > staticForce ? force - staticForce : force < -staticForce ? force + staticForce : 0.0;
  }
}

}  // namespace blk

// ---- Registration ------------------------------------------------------------------------------

void RegisterNonlinearBlocks() {
  using namespace blk;
  // Each name equals the string the class returns from GetClassName; keep the two the same when
  // renaming.
  RegisterBlockCreator("LimitBlock", LimitBlock::Create);
  RegisterBlockCreator("DeadZoneBlock", DeadZoneBlock::Create);
  RegisterBlockCreator("Relay2", Relay2::Create);
  RegisterBlockCreator("Relay3", Relay3::Create);
  RegisterBlockCreator("HistRelay2", HistRelay2::Create);
  RegisterBlockCreator("HistRelay3", HistRelay3::Create);
  RegisterBlockCreator("Luft", Luft::Create);
  RegisterBlockCreator("Quant", Quant::Create);
  RegisterBlockCreator("Friction", Friction::Create);
}
