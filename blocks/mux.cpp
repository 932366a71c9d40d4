// The multiplexer and the demultiplexer (see mux.h).
#include "blocks/mux.h"

#include <new>

#include "model/parameter.h"
#include "model/registry.h"

namespace blk {

namespace {

// Two mirror-image signal switches: one picks which of two inputs reaches its output, the other
// picks which of two outputs receives its input. Both constructors create the ports and a level
// setting through a shared helper, and each Tick compares the control input with that level.
// Nothing is remembered between ticks, so there is no hysteresis around the level.
constexpr int32_t kSwitchWidth = 70;
constexpr int32_t kSwitchHeight = 50;

void InitLevel(Block* block, double* level) {
  Parameter::InitDouble(block, u"Уровень управляющего сигнала перехода в состояние \"1\"", level, 0, 0, 2.0);
}

}  // namespace

Block* Multiplexer::Create(Scheme* scheme) { return new (std::nothrow) Multiplexer(scheme); }

// The order of creation gives the indexes Tick uses: signals 0 and 1, control 2.
Multiplexer::Multiplexer(Scheme* scheme) : Block(scheme) {
  width = kSwitchWidth;
  height = kSwitchHeight;
  new Input(this, u"0", u"Вход \"0\" (нормально-замкнутый)");
  new Input(this, u"1", u"Вход \"1\" (нормально-разомкнутый)");
  new Input(this, u"ctl", u"Вход управления");
  new Output(this, nullptr, u"Выход");
  LayoutPorts();
  InitLevel(this, &level);
}

void Multiplexer::Tick(double) {
  OutputValue(0) = InputValue(2) >= level ? InputValue(1) : InputValue(0);
}

Block* Demultiplexer::Create(Scheme* scheme) { return new (std::nothrow) Demultiplexer(scheme); }

Demultiplexer::Demultiplexer(Scheme* scheme) : Block(scheme) {
  width = kSwitchWidth;
  height = kSwitchHeight;
  new Input(this, nullptr, u"Вход сигнала");
  new Input(this, u"ctl", u"Вход управления");
  new Output(this, u"0", u"Выход \"0\" (нормально-замкнутый)");
  new Output(this, u"1", u"Выход \"1\" (нормально-разомкнутый)");
  LayoutPorts();
  InitLevel(this, &level);
}

void Demultiplexer::Tick(double) {
  double c = InputValue(1);
  double x = InputValue(0);
  // A NaN control fails this comparison and selects output "0". With level 0.5, a control of
  // exactly 0.5 selects output "1".
  bool one = c >= level;
  OutputValue(1) = one ? x : 0.0;
  OutputValue(0) = one ? 0.0 : x;
}

}  // namespace blk

void RegisterSwitchBlocks() {
  RegisterBlockCreator("Demultiplexer", &blk::Demultiplexer::Create);
  RegisterBlockCreator("Multiplexer", &blk::Multiplexer::Create);
}
