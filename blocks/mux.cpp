// The multiplexer and the demultiplexer (see mux.h).
#include "blocks/mux.h"

#include <new>

#include "model/parameter.h"
#include "model/registry.h"

namespace blk {

namespace {

constexpr int32_t kSwitchWidth = 70;
constexpr int32_t kSwitchHeight = 50;

void InitLevel(Block* block, double* level) {
  Parameter::InitDouble(block, u"Уровень управляющего сигнала перехода в состояние \"1\"", level, 0, 0, 2.0);
}

}  // namespace

Block* Multiplexer::Create(Scheme* scheme) { return new (std::nothrow) Multiplexer(scheme); }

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
  outputs[0]->value = inputs[2]->GetValue() >= level ? inputs[1]->GetValue() : inputs[0]->GetValue();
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
  double c = inputs[1]->GetValue();
  double x = inputs[0]->GetValue();
  bool one = c >= level;
  outputs[1]->value = one ? x : 0.0;
  outputs[0]->value = one ? 0.0 : x;
}

}  // namespace blk

void RegisterSwitchBlocks() {
  RegisterBlockCreator("Demultiplexer", &blk::Demultiplexer::Create);
  RegisterBlockCreator("Multiplexer", &blk::Multiplexer::Create);
}
