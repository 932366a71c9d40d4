// Small block classes for tests of the model: a block with a chosen number of ports and,
// optionally, one parameter of each kind.
#pragma once
#include "model/block.h"
#include "model/parameter.h"
#include "model/registry.h"

// n inputs and m outputs without names; Tick copies the sum of the inputs to every output.
class PlainBlock : public blk::Block {
 public:
  PlainBlock(Scheme* scheme, int inputCount = 1, int outputCount = 1) : Block(scheme) {
    for (int i = 0; i < inputCount; ++i) new blk::Input(this, nullptr, nullptr);
    for (int i = 0; i < outputCount; ++i) new blk::Output(this, nullptr, nullptr);
    LayoutPorts();
  }
  static blk::Block* Create(Scheme* scheme) { return new PlainBlock(scheme); }
  const char* GetClassName() const override { return "PlainBlock"; }
  void Tick(double) override {
    double sum = 0;
    for (blk::Input* in : inputs) sum += in->GetValue();
    for (blk::Output* out : outputs) out->value = sum;
  }
};

// One parameter of each form, in record order: bool, choice (3 entries), double 0..10, int 1..100.
class ParamBlock : public PlainBlock {
 public:
  explicit ParamBlock(Scheme* scheme) : PlainBlock(scheme, 1, 1) {
    blk::Parameter::InitBool(this, u"Флаг", &flag);
    blk::Parameter::InitChoice(this, u"Режим", &mode, u"первый\nвторой\nтретий");
    blk::Parameter::InitDouble(this, u"Коэффициент", &gain, 0.0, 10.0, 0.1);
    blk::Parameter::InitInt(this, u"Число", &count, 1, 100);
  }
  static blk::Block* Create(Scheme* scheme) { return new ParamBlock(scheme); }
  const char* GetClassName() const override { return "ParamBlock"; }

  bool flag = false;
  int mode = 0;
  double gain = 0.5;
  int count = 7;
};

// Counts its checks and resets; refuses either when told to; reports a chosen largest step.
class ProbeBlock : public PlainBlock {
 public:
  explicit ProbeBlock(Scheme* scheme) : PlainBlock(scheme, 1, 1) {}
  static blk::Block* Create(Scheme* scheme) { return new ProbeBlock(scheme); }
  const char* GetClassName() const override { return "ProbeBlock"; }
  bool CheckParams() override {
    ++checks;
    return !failCheck;
  }
  bool Reset(double dt) override {
    lastResetStep = dt;
    return !failReset && PlainBlock::Reset(dt);
  }
  void Tick(double dt) override {
    ++ticks;
    PlainBlock::Tick(dt);
  }
  double GetMaxDT() override { return maxStep; }

  int checks = 0;
  int ticks = 0;
  bool failCheck = false;
  bool failReset = false;
  double lastResetStep = 0;
  double maxStep = 1e10;
};

// Makes the test classes creatable by name (as "PlainBlock", "ParamBlock", "ProbeBlock").
inline void RegisterTestBlocks() {
  RegisterBlockCreator("PlainBlock", &PlainBlock::Create, u"Простой блок");
  RegisterBlockCreator("ParamBlock", &ParamBlock::Create, u"Блок с параметрами");
  RegisterBlockCreator("ProbeBlock", &ProbeBlock::Create, u"Пробный блок");
}
