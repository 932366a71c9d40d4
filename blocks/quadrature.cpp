// The quadrature encoder and decoder (see quadrature.h).
#include "blocks/quadrature.h"

#include <cmath>
#include <new>

#include "model/parameter.h"
#include "model/registry.h"

namespace blk {

namespace {

constexpr double kSpinStep = 2.0;
// Keeps the period's lower limit above zero, since the encoder's Tick divides by it.
constexpr double kMinPeriod = 1e-16;
constexpr double kMaxPeriod = 1e16;

// The Gray sequence 0 → 1 → 3 → 2 → 0: the code that follows each code counting up.
constexpr uint8_t kNextUp[4] = {1, 3, 0, 2};

}  // namespace

// ---- Encoder -----------------------------------------------------------------------------------

Block* QuadroEncoder::Create(Scheme* scheme) { return new (std::nothrow) QuadroEncoder(scheme); }

QuadroEncoder::QuadroEncoder(Scheme* scheme) : Block(scheme) {
  width = 80;
  height = 60;
  new Input(this, nullptr, u"Вход: угол поворота вала");
  // Tick writes the channels by index, A as 0 and B as 1, so the order of creation matters.
  new Output(this, u"A", u"Канал A");
  new Output(this, u"B", u"Канал B");
  Parameter::InitDouble(this, u"Шаг (полный период)", &period, kMinPeriod, kMaxPeriod, kSpinStep);
  Parameter::InitDouble(this, u"Уровень сигнала логического \"0\"", &level0, 0, 0, kSpinStep);
  Parameter::InitDouble(this, u"Уровень сигнала логической \"1\"", &level1, 0, 0, kSpinStep);
  Parameter::InitBool(this, u"Инверсия направления", &invert);
  LayoutPorts();
}

// The fraction of the period picks the levels: A is high in the first half, B in the middle half,
// so a rising angle gives the codes 1, 3, 2, 0. Rounding down keeps the fraction in range for
// negative angles: -0.01 with period 0.1 gives 0.9, both low.
void QuadroEncoder::Tick(double) {
  double p = InputValue(0) / period;
  double f = p - std::floor(p);
  double a = f < 0.5 ? level1 : level0;
  double b = f >= 0.25 && f < 0.75 ? level1 : level0;
  OutputValue(invert ? 1 : 0) = a;
  OutputValue(invert ? 0 : 1) = b;
}

// ---- Decoder -----------------------------------------------------------------------------------

Block* QuadroDecoder::Create(Scheme* scheme) { return new (std::nothrow) QuadroDecoder(scheme); }

QuadroDecoder::QuadroDecoder(Scheme* scheme) : Block(scheme) {
  width = 80;
  height = 60;
  new Output(this, nullptr, u"Выход: подсчитанное количество меток");
  new Input(this, u"A", u"Канал A");
  new Input(this, u"B", u"Канал B");
  Parameter::InitDouble(this, u"Уровень входного сигнала перехода из \"0\" в \"1\"", &threshold, 0, 0, kSpinStep);
  Parameter::InitBool(this, u"Инверсия направления счета", &invert);
  Parameter* count = Parameter::InitInt(this, u"Начальное количество подсчитанных меток", &initialCount, 0, 0);
  if (count) count->step = 1.0;
  LayoutPorts();
}

bool QuadroDecoder::Reset(double) {
  state = 0;
  // The output itself holds the running count, which Tick changes in place.
  OutputValue(0) = initialCount;
  return true;
}

void QuadroDecoder::Tick(double) {
  // The comparison is strict: an input equal to the threshold reads as 0.
  int a = InputValue(0) > threshold ? 1 : 0;
  int b = InputValue(1) > threshold ? 1 : 0;
  // Inversion swaps the two bits: from state 0, A alone high gives code 1 and counts up, or
  // inverted gives 2 and counts down.
  uint8_t code = static_cast<uint8_t>(invert ? (b | a << 1) : (a | b << 1));
  // Only a change of one channel counts; a jump of both (0 ↔ 3, 1 ↔ 2) tells no direction.
  if (code == kNextUp[state]) {
    // One full period passes four codes, so it adds 4.
    OutputValue(0) += 1.0;
    state = code;
  } else if (kNextUp[code] == state) {
    // State 3 with code 1 lands here, as 3 follows 1. An unchanged code matches neither branch.
    OutputValue(0) -= 1.0;
    state = code;
  }
}

}  // namespace blk

void RegisterQuadratureBlocks() {
  RegisterBlockCreator("QuadroEncoder", &blk::QuadroEncoder::Create);
  RegisterBlockCreator("QuadroDecoder", &blk::QuadroDecoder::Create);
}
