// The moving average and the window comparator (see moving_average.h).
#include "blocks/moving_average.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "blocks/block_helpers.h"
#include "blocks/sampling.h"
#include "codegen/language.h"
#include "model/nonlinearity.h"
#include "model/notifier.h"
#include "model/parameter.h"
#include "model/registry.h"
#include "model/span.h"
#include "model/transfer_function.h"

namespace blk {

namespace {

constexpr double kSpinStep = 2.0;
constexpr int kMaxLength = 100000000;
constexpr double kMinStep = 1e-16;
constexpr double kMaxStep = 10000.0;
constexpr double kMaxTransition = 1e20;
constexpr char16_t kErrorCaption[] = u"Ошибка";

}  // namespace

// ---- Moving average ----------------------------------------------------------------------------

Block* MA::Create(Scheme* scheme) { return new (std::nothrow) MA(scheme); }

MA::MA(Scheme* scheme) : Block(scheme) {
  width = 60;
  height = 40;
  new Input(this, nullptr, u"Вход");
  new Output(this, nullptr, u"Выход");
  Parameter* n = Parameter::InitInt(this, u"Длина ряда для усреднения", &length, 1, kMaxLength);
  if (n) n->step = 1.0;
  Parameter::InitBool(this, u"Целочисленный", &integerMode);
  Parameter::InitDouble(this, u"Шаг расчета (сек)", &step, kMinStep, kMaxStep, kSpinStep);
  LayoutPorts();
}

MA::~MA() { delete[] samples; }

bool MA::Reset(double) {
  accumulator = 0.0;
  delete[] samples;
  samples = nullptr;
  // A failed reset leaves no ring to tick over.
  activeLength = 0;
  writeIndex = 0;
  if (length > 0) samples = new (std::nothrow) double[static_cast<size_t>(length)];
  if (!samples) {
    ShowError(u"Не удалось разместить память под хранение значений скользящего среднего", kErrorCaption);
    return false;
  }
  activeLength = length;
  std::fill(samples, samples + activeLength, 0.0);
  OutputValue(0) = 0.0;
  return true;
}

void MA::Store(double u) {
  samples[writeIndex] = u;
  if (++writeIndex >= activeLength) writeIndex = 0;
}

void MA::Tick(double dt) {
  if (activeLength <= 0) return;
  double count = TakeSamples(accumulator, dt, step);
  if (count <= 0.0) return;
  double u = InputValue(0);
  if (integerMode) u = std::trunc(u);
  // The samples of one tick all store the same input; beyond a whole ring the older ones are gone.
  double stores = std::min(count, static_cast<double>(activeLength));
  for (double i = 0; i < stores; ++i) Store(u);
  double sum = 0.0;
  for (int32_t i = 0; i < activeLength; ++i) sum += samples[i];
  double mean = sum / activeLength;
  OutputValue(0) = integerMode ? std::trunc(mean) : mean;
}

// The window of length tau = N·step, (1 − e^(−tau·s))/(tau·s), as the second-order lag with its mean
// delay tau/2 and its next moment: the denominator of the window's (2,2) Padé form,
// 1/(1 + tau·s/2 + tau²·s²/12). Its magnitude stays within a few per cent of the window's up to
// half the first notch.
void MA::GetTransferFunction(TransferFunction& result, int, int) {
  const double tau = length * step;
  result = TransferFunction(Polynomial{1.0}, Polynomial{1.0, tau / 2.0, tau * tau / 12.0});
}

// ---- Window comparator -------------------------------------------------------------------------

Block* Inrange::Create(Scheme* scheme) { return new (std::nothrow) Inrange(scheme); }

Inrange::Inrange(Scheme* scheme) : Block(scheme) {
  width = 80;
  height = 60;
  new Input(this, nullptr, u"Вход");
  new Output(this, nullptr, u"Выход");
  Parameter::InitDouble(this, u"Нижняя граница диапазона срабатывания", &lower, 0, 0, kSpinStep);
  Parameter::InitDouble(this, u"Верхняя граница диапазона срабатывания", &upper, 0, 0, kSpinStep);
  Parameter::InitDouble(this, u"Ширина зоны плавного перехода", &transition, 0, kMaxTransition, kSpinStep);
  Parameter::InitDouble(this, u"Выходное значение в неактивном состоянии", &inactive, 0, 0, kSpinStep);
  Parameter::InitDouble(this, u"Выходное значение в состоянии срабатывания", &active, 0, 0, kSpinStep);
  LayoutPorts();
}

double Inrange::Evaluate(double x) const {
  double a = lower, b = upper, c = transition;
  if (x < a - c) return inactive;
  // The two levels may lie further apart than a double holds: Along keeps the ramps finite.
  if (x < a) return spans::Along(inactive, active, x - (a - c), c);
  if (x <= b) return active;
  if (x < b + c) return spans::Along(active, inactive, x - b, c);
  return inactive;
}

void Inrange::Tick(double) { OutputValue(0) = Evaluate(InputValue(0)); }

bool Inrange::CheckParams() {
  if (!Block::CheckParams()) return false;
  if (lower >= upper)
    return RefuseParameters(&lower, u"Нижняя граница диапазона срабатывания должна быть меньше верхней!");
  return true;
}

Nonlinearity* Inrange::GetNonlinearity(int, int) {
  Nonlinearity* table = new (std::nothrow) Nonlinearity();
  if (!table) return nullptr;
  double a = lower, b = upper, c = transition;
  bool ramps = c > 0;
  const POINT2D withRamps[] = {{a - c - 1, inactive}, {a - c, inactive}, {a, active},
                               {b, active},           {b + c, inactive}, {b + c + 1, inactive}};
  // The block holds the active value at x = b itself: the step back comes just above b.
  const double aboveB = std::nextafter(b, std::numeric_limits<double>::infinity());
  const POINT2D steps[] = {{a - 1, inactive}, {a, active}, {aboveB, inactive}, {std::max(b + 1, aboveB), inactive}};
  const POINT2D* points = ramps ? withRamps : steps;
  int count = ramps ? 6 : 4;
  if (!table->SetTableSize(count)) {
    delete table;
    return nullptr;
  }
  std::copy(points, points + count, table->value[1].points);
  table->value[2].step = !ramps;
  return table;
}

bool Inrange::GenerateCode(codegen::Language* language) {
  if (!EmitComment(language, u"Нелинейность типа \"в диапазоне\"")) return false;
  if (transition != 0) {
    ShowError(u"Нелинейность типа \"В диапазоне\" не может генерировать код только без зоны плавного перехода!",
              kErrorCaption);
    return false;
  }
  // As the block: the active value from a up to b inclusive, so the step back comes just above b.
  const POINT2D points[] = {
      {lower, inactive}, {lower, active}, {std::nextafter(upper, std::numeric_limits<double>::infinity()), inactive}};
  return language->StepCharacteristic(3, points);
}

}  // namespace blk

void RegisterMovingAverageBlocks() {
  RegisterBlockCreator("MA", &blk::MA::Create);
  RegisterBlockCreator("Inrange", &blk::Inrange::Create);
}
