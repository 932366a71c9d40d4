// The flip-flops and the standby multivibrator (see triggers.h).
#include "blocks/triggers.h"

#include <new>

#include "model/parameter.h"
#include "model/registry.h"

namespace blk {

namespace {

constexpr double kHigh = 5.0;
constexpr double kLow = 0.0;
constexpr double kSpinStep = 2.0;
constexpr double kMinDuration = 1e-12;
constexpr double kMaxDuration = 1e10;
constexpr int32_t kTriggerWidth = 70;

// The comparison is strict, so an input of exactly 0.5 still counts as logic zero.
bool IsOne(const Input* input) { return input->GetValue() > 0.5; }

}  // namespace

// ---- Flip-flops --------------------------------------------------------------------------------

Trigger::Trigger(Scheme* scheme) : Block(scheme) { flags |= BLOCK_NO_DIALOG; }

// Called last in the constructors: Tick and Draw find ports by their index, so creation order
// fixes it, with output 0 direct and output 1 inverse. LayoutPorts comes after the ports and the
// size are set, because it places the connectors by them.
void Trigger::FinishPorts(int32_t blockHeight) {
  new Output(this, u"Q", u"Прямой выход");
  new Output(this, u"Q", u"Инверсный выход");
  width = kTriggerWidth;
  height = blockHeight;
  LayoutPorts();
}

Block* RSTrigger::Create(Scheme* scheme) { return new (std::nothrow) RSTrigger(scheme); }

RSTrigger::RSTrigger(Scheme* scheme) : Trigger(scheme) {
  new Input(this, u"R", u"Импульс сброса");
  new Input(this, u"S", u"Импульс установки");
  FinishPorts(60);
}

void RSTrigger::Tick(double) {
  // The reference is the output itself, so the stored state is the output's value. With R and S
  // both low neither line writes, and the previous state holds.
  double& q = OutputValue(0);
  if (IsOne(inputs[0])) q = kLow;
  // Tested after R, so S wins when both are high: q ends at 5 and the inverse output at 0.
  if (IsOne(inputs[1])) q = kHigh;
  OutputValue(1) = kHigh - q;
}

Block* DTrigger::Create(Scheme* scheme) { return new (std::nothrow) DTrigger(scheme); }

DTrigger::DTrigger(Scheme* scheme) : ClockedTrigger(scheme) {
  new Input(this, u"R", u"Импульс сброса");
  new Input(this, u"D", u"Вход данных");
  new Input(this, u"C", u"Синхроимпульс (защелкивание по переднему фронту)");
  new Input(this, u"S", u"Импульс установки");
  FinishPorts(90);
}

// With the clock memory cleared, a clock that is already high at the first tick counts as a rising
// edge.
bool ClockedTrigger::Reset(double dt) {
  previousClock = false;
  return Block::Reset(dt);
}

void DTrigger::Tick(double) {
  double& q = OutputValue(0);
  // The writes below run from the weakest to the strongest: R, then the clocked data, then S. A
  // clock edge in the same tick therefore replaces the reset with D.
  if (IsOne(inputs[0])) q = kLow;
  bool clock = IsOne(inputs[2]);
  if (clock && !previousClock) q = InputValue(1);  // the raw value, not a logic level
  // Saved on each tick, edge or not, so a clock held high latches only once.
  previousClock = clock;
  if (IsOne(inputs[3])) q = kHigh;
  // q may be any latched number, so the inverse is chosen by threshold instead of kHigh - q: a
  // latched 3.2 gives 0, a latched 0.3 gives 5.
  OutputValue(1) = q > 0.5 ? kLow : kHigh;
}

Block* JKTrigger::Create(Scheme* scheme) { return new (std::nothrow) JKTrigger(scheme); }

JKTrigger::JKTrigger(Scheme* scheme) : ClockedTrigger(scheme) {
  new Input(this, u"R", u"Импульс сброса");
  new Input(this, u"J", u"Вход J. Разрешение переключения в режим 1 по синхроимпульсу");
  new Input(this, u"C", u"Синхроимпульс. Переключение по переднему фронту");
  new Input(this, u"K", u"Вход K. Разрешение переключения в режим 0 по синхроимпульсу");
  new Input(this, u"S", u"Импульс установки");
  FinishPorts(110);
}

void JKTrigger::Tick(double) {
  double& q = OutputValue(0);
  if (IsOne(inputs[0])) q = kLow;
  bool clock = IsOne(inputs[2]);
  // On an edge J alone sets, K alone clears, and both toggle: q of 5 becomes 0 and q of 0 becomes
  // 5. With neither, q keeps its value.
  if (clock && !previousClock) {
    if (IsOne(inputs[1]))
      q = IsOne(inputs[3]) && q > 0.5 ? kLow : kHigh;
    else if (IsOne(inputs[3]))
      q = kLow;
  }
  previousClock = clock;
  if (IsOne(inputs[4])) q = kHigh;
  OutputValue(1) = kHigh - q;
}

// ---- Standby multivibrator ---------------------------------------------------------------------

Block* StandbyMultivibrator::Create(Scheme* scheme) { return new (std::nothrow) StandbyMultivibrator(scheme); }

StandbyMultivibrator::StandbyMultivibrator(Scheme* scheme) : Block(scheme) {
  width = 60;
  height = 32;
  new Input(this, nullptr, u"Запускающий импульс");
  new Output(this, nullptr, u"Выходной импульс");
  // The parameters get the addresses of the block's own fields. The positive minimum duration
  // makes a started pulse have time left to run.
  Parameter::InitDouble(this, u"Длительность выходного импульса (сек)", &duration, kMinDuration, kMaxDuration,
                        kSpinStep);
  Parameter::InitDouble(this, u"Уровень лог.единицы", &level1, 0, 0, kSpinStep);
  Parameter::InitDouble(this, u"Уроень лог.нуля", &level0, 0, 0, kSpinStep);
  // The choice is stored as an index, so these lines must stay in the order of LaunchCondition,
  // from kRisingEdge = 0 to kWhileZero = 5.
  Parameter::InitChoice(this, u"Условия запуска", &condition,
                        u"Переднему фронту\nЗаднему фронту\nПо переднему фронту, отсчет от заднего\n"
                        u"По заднему фронту, отсчет от переднего\nПока единица\nПока ноль\n");
  Parameter::InitBool(this, u"Перезапуск, не дожидаясь конца", &restart);
  LayoutPorts();
}

bool StandbyMultivibrator::Reset(double) {
  previousInput = false;
  OutputValue(0) = level0;
  remaining = 0.0;
  return true;
}

// The time is set, not added, so a restart during a pulse gives one full duration counted from
// now.
void StandbyMultivibrator::Start() {
  remaining = duration;
  OutputValue(0) = level1;
}

void StandbyMultivibrator::Tick(double dt) {
  bool in = IsOne(inputs[0]);
  bool prev = previousInput;
  // The countdown runs before the launch test, so a new pulse loses no time in its first tick.
  // With duration 1 and dt 0.25 the output is high for four ticks: the launch and those with 0.75,
  // 0.5 and 0.25 left.
  if (remaining > 0) remaining -= dt;
  OutputValue(0) = remaining > 0 ? level1 : level0;
  // Without restart, an edge during a pulse is lost, since previousInput moves on regardless. A
  // pulse that ends in this tick can be followed by a new one at once, with no low tick between
  // them.
  if (restart || remaining <= 0) {
    switch (condition) {
      case kRisingEdge:
        if (in && !prev) Start();
        break;
      case kFallingEdge:
        if (!in && prev) Start();
        break;
      case kRisingEdgeTimedFromFalling:
        // The output is raised without starting the countdown; the full duration begins only when
        // the input falls. The next case mirrors this for a low input.
        if (in) OutputValue(0) = level1;
        if (!in && prev) Start();
        break;
      case kFallingEdgeTimedFromRising:
        if (!in) OutputValue(0) = level1;
        if (in && !prev) Start();
        break;
      case kWhileOne:
        // The output stays high while the input does. With restart the time is renewed each tick,
        // so a full duration follows the input's fall; without it only the rest of the current
        // period does.
        if (in) Start();
        break;
      case kWhileZero:
        if (!in) Start();
        break;
      default:
        break;
    }
  }
  previousInput = in;
}

}  // namespace blk

// The names must equal what each class's GetClassName returns.
void RegisterTriggerBlocks() {
  RegisterBlockCreator("RSTrigger", &blk::RSTrigger::Create);
  RegisterBlockCreator("DTrigger", &blk::DTrigger::Create);
  RegisterBlockCreator("JKTrigger", &blk::JKTrigger::Create);
  RegisterBlockCreator("StandbyMultivibrator", &blk::StandbyMultivibrator::Create);
}
