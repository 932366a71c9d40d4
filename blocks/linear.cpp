// The linear dynamic links (see linear.h).
#include "blocks/linear.h"

#include <cmath>
#include <new>

#include "blocks/block_helpers.h"
#include "blocks/limits.h"
#include "codegen/language.h"
#include "model/nonlinearity.h"
#include "model/notifier.h"
#include "model/parameter.h"
#include "model/registry.h"
#include "model/text.h"
#include "model/transfer_function.h"

namespace blk {

namespace {

// Simulates the classic linear links and describes each one for analysis and, for all but the
// delay, for code generation. A link's arithmetic sits in Step, which Tick feeds from the input
// and TickPassing from a value handed over by the caller. Integral, Aperiodic and Oscillatory read
// their own output back as state, so Reset must set it before the first step. GetTransferFunction
// lists polynomial coefficients from the lowest power of s upwards. GenerateCode emits stack
// operations that start with the input on top and leave the output there, and each emitter stops
// at the first failure.
constexpr double kSpinStep = 2.0;
// Above zero because the aperiodic and oscillatory links divide by the time constant.
constexpr double kTimeConstantMin = 1e-12;
constexpr double kTimeConstantMax = 1e12;
constexpr double kLimitMax = 1e12;
constexpr double kDelayMax = 10000.0;
constexpr char16_t kGainCaption[] = u"Коэффициент усиления";
constexpr char16_t kTimeConstantCaption[] = u"Постоянная времени [сек]";
constexpr char16_t kInitialOutputCaption[] = u"Начальное выходное значение";

// One input "Вход", one output "Выход", the given size.
void BuildLink(Block* block, int32_t w, int32_t h) {
  new Input(block, nullptr, u"Вход");
  new Output(block, nullptr, u"Выход");
  block->width = w;
  block->height = h;
  block->LayoutPorts();
}

void InitGain(Block* block, double* k) { Parameter::InitDouble(block, kGainCaption, k, 0, 0, kSpinStep); }

// A state variable's name: the pattern with the language's running number, which advances.
void TakeName(codegen::Language* language, char (&name)[32], const char* pattern) {
  // The counter is shared by all patterns, so names differ between blocks and within one: a
  // differential link starting at 4 takes oldDiff4 and x5.
  FormatTextA32(name, pattern, language->nameCounter++);
}

}  // namespace

// ---- Proportional ------------------------------------------------------------------------------

Block* Proportional::Create(Scheme* scheme) { return new (std::nothrow) Proportional(scheme); }

Proportional::Proportional(Scheme* scheme) : Block(scheme) {
  BuildLink(this, 100, 25);
  flags |= BLOCK_MAY_BE_NONLINEAR;
  InitGain(this, &k);
}

bool Proportional::CheckParams() {
  // Each check returns the block to its linear description, so whoever wants the gain treated as
  // nonlinear must set the flag after this call.
  flags &= ~BLOCK_AS_NONLINEAR;
  return Block::CheckParams();
}

inline double Proportional::Step(double x, double) {
  const double y = x * k;
  OutputValue(0) = y;
  return y;
}

void Proportional::Tick(double dt) { Step(InputValue(0), dt); }
// Returns the output as well as storing it, so the caller can pass it on without reading the port.
double Proportional::TickPassing(double dt, double previous) { return Step(PassedInputValue(0, previous), dt); }

void Proportional::GetTransferFunction(TransferFunction& result, int, int) {
  // While the gain is presented as a nonlinearity the linear part is 1; using k here too would
  // count it twice.
  result = TransferFunction(Polynomial{(flags & BLOCK_AS_NONLINEAR) ? 1.0 : k}, Polynomial{1.0});
}

Nonlinearity* Proportional::GetNonlinearity(int, int) {
  if (!(flags & BLOCK_AS_NONLINEAR)) return nullptr;
  // Null means either that the link is in its linear role or that memory ran out. The object is
  // allocated here and handed to the caller.
  auto* gain = new (std::nothrow) Nonlinearity;
  if (gain) gain->Set(Nonlinearity::kGain, &k, 1);
  return gain;
}

bool Proportional::GenerateCode(codegen::Language* language) {
  return EmitComment(language, u"Пропрорциональное звено") && language->MulConstant(k);
}

// ---- Integral ----------------------------------------------------------------------------------

Block* Integral::Create(Scheme* scheme) { return new (std::nothrow) Integral(scheme); }

Integral::Integral(Scheme* scheme) : Block(scheme) {
  BuildLink(this, 100, 40);
  InitGain(this, &k);
  Parameter::InitDouble(this, u"Начальное значение выхода", &y0, 0, 0, kSpinStep);
  Parameter* use = Parameter::InitBool(this, u"Использовать органичение роста", &useLimit);
  Parameter* bound = Parameter::InitDouble(this, u"Ограничение роста интегральное суммы", &limit, 0, kLimitMax, kSpinStep);
  // Ties the limit to the flag that switches it on; the test covers a parameter that could not be
  // created.
  if (bound) bound->enabling = use;
}

bool Integral::Reset(double) {
  OutputValue(0) = y0;
  return true;
}

inline double Integral::Step(double x, double dt) {
  // Adds one rectangle to the previous output: k = 2, x = 5 and dt = 0.1 add 1.
  double y = (x * k) * dt + OutputValue(0);
  if (useLimit) {
    if (y > limit)
      y = limit;
    else if (y < -limit)
      y = -limit;
  }
  // The clamped value is also the state, so nothing piles up beyond the limit. With a limit of 10,
  // 9.5 + 1 becomes 10, and an input of -5 brings it to 9 on the very next step.
  OutputValue(0) = y;
  return y;
}

void Integral::Tick(double dt) { Step(InputValue(0), dt); }
double Integral::TickPassing(double dt, double previous) { return Step(PassedInputValue(0, previous), dt); }

void Integral::GetTransferFunction(TransferFunction& result, int, int) {
  // The denominator 0 + 1·s makes this k/s.
  result = TransferFunction(Polynomial{k}, Polynomial{0.0, 1.0});
}

bool Integral::GenerateCode(codegen::Language* language) {
  if (!EmitComment(language, u"Интегрирующее звено")) return false;
  // With no gain the output holds its initial value (within the limit) whatever comes in.
  if (k == 0.0) {
    // This case has to leave before the division by k below. The constant is pushed above the
    // unused input, which is then dropped to keep the stack balanced.
    const double held = !useLimit ? y0 : y0 > limit ? limit : y0 < -limit ? -limit : y0;
    return language->PushConstant(held) && language->DropSecond();
  }
  // The generated sum collects bare inputs, and k·dT is multiplied in once at the end. The start
  // value is therefore divided by the same factor: y0 = 2, k = 4 and dT = 0.01 start the sum at
  // 50.
  char sum[32];
  TakeName(language, sum, "sum%d");
  // A negative gain keeps the initial output as well as a positive one does.
  double initial = y0 / (k * language->dT);
  if (!EmitDeclareGlobal(language, sum, initial, 2, u"Интегральная сумма")) return false;
  if (!language->AddVariable(sum)) return false;
  // As the tick clamps y = sum·k·dT to ±limit, the sum is clamped to ±|limit / (k·dT)|.
  if (useLimit) {
    // The absolute value keeps the upper bound above the lower one for a negative gain: limit 10,
    // k = -4 and dT = 0.01 give ±250. Saturating before the store bounds the stored sum too, as
    // the simulation does.
    const double bound = std::fabs(limit / (k * language->dT));
    if (!language->Saturate(bound, -bound)) return false;
  }
  return language->StoreTop(sum) && language->MulConstantDT(k);
}

// ---- Differential and forcing ------------------------------------------------------------------

bool DifferencingLink::Reset(double) {
  // The first step sees a jump from 0 to the input, so a differential link with k = 1, dt = 0.01
  // and a first input of 3 starts at 300.
  previousInput = 0.0;
  OutputValue(0) = 0.0;
  return true;
}

Block* Differential::Create(Scheme* scheme) { return new (std::nothrow) Differential(scheme); }

Differential::Differential(Scheme* scheme) : DifferencingLink(scheme) {
  BuildLink(this, 100, 25);
  InitGain(this, &k);
}

inline double Differential::Step(double x, double dt) {
  // Needs a nonzero dt, and the old input must be used before it is replaced below.
  const double y = (x - previousInput) * k / dt;
  OutputValue(0) = y;
  previousInput = x;
  return y;
}

void Differential::Tick(double dt) { Step(InputValue(0), dt); }
double Differential::TickPassing(double dt, double previous) { return Step(PassedInputValue(0, previous), dt); }

void Differential::GetTransferFunction(TransferFunction& result, int, int) {
  result = TransferFunction(Polynomial{0.0, k}, Polynomial{1.0});
}

bool Differential::GenerateCode(codegen::Language* language) {
  if (!EmitComment(language, u"Дифференцирующее звено")) return false;
  char old[32], point[32];
  TakeName(language, old, "oldDiff%d");
  TakeName(language, point, "x%d");
  // The old value is pushed before the variable is overwritten, so the subtraction still sees the
  // previous input. Swapping those two operations would make the difference 0.
  return EmitDeclareGlobal(language, old, 0, 1, u"Предыдущее значение диф.звена") && language->StorePoint(point) &&
         language->PushVariable(old) && language->AssignVariable(old, point) && language->SubPop() &&
         language->MulConstantPerDT(k);
}

Block* Forcing::Create(Scheme* scheme) { return new (std::nothrow) Forcing(scheme); }

Forcing::Forcing(Scheme* scheme) : DifferencingLink(scheme) {
  BuildLink(this, 160, 40);
  InitGain(this, &k);
  Parameter::InitDouble(this, kTimeConstantCaption, &T, 0, 0, kSpinStep);
}

inline double Forcing::Step(double x, double dt) {
  // The scaled slope plus the input itself, times the gain. From 1 to 2 in dt = 0.1 with T = 0.5
  // and k = 2 the output is (5 + 2)·2 = 14. T is no divisor here, so T = 0 leaves a plain gain.
  const double y = ((x - previousInput) / dt * T + x) * k;
  OutputValue(0) = y;
  previousInput = x;
  return y;
}

void Forcing::Tick(double dt) { Step(InputValue(0), dt); }
double Forcing::TickPassing(double dt, double previous) { return Step(PassedInputValue(0, previous), dt); }

void Forcing::GetTransferFunction(TransferFunction& result, int, int) {
  // k·(1 + T·s) multiplied out.
  result = TransferFunction(Polynomial{k, T * k}, Polynomial{1.0});
}

bool Forcing::GenerateCode(codegen::Language* language) {
  if (!EmitComment(language, u"Форсирующее звено")) return false;
  char old[32], point[32];
  TakeName(language, old, "oldForcing%d");
  TakeName(language, point, "x%d");
  // The stack keeps x below while x - old is formed above it and scaled by T/dT; AddPop joins the
  // two and the gain comes last. The old input is refreshed after it has been subtracted.
  return EmitDeclareGlobal(language, old, 0, 1, u"Предыдущее значение входа форс.звена") &&
         language->StorePoint(point) && language->PushVariable(point) && language->SubVariable(old) &&
         language->AssignVariable(old, point) && language->MulConstantPerDT(T) && language->AddPop() &&
         language->MulConstant(k);
}

// ---- Aperiodic ---------------------------------------------------------------------------------

Block* Aperiodic::Create(Scheme* scheme) { return new (std::nothrow) Aperiodic(scheme); }

Aperiodic::Aperiodic(Scheme* scheme) : Block(scheme) {
  BuildLink(this, 120, 40);
  InitGain(this, &k);
  Parameter::InitDouble(this, kTimeConstantCaption, &T, kTimeConstantMin, kTimeConstantMax, kSpinStep);
  Parameter::InitDouble(this, kInitialOutputCaption, &y0, 0, 0, kSpinStep);
}

bool Aperiodic::Reset(double) {
  OutputValue(0) = y0;
  return true;
}

inline double Aperiodic::Step(double x, double dt) {
  const double y = OutputValue(0);
  // Moves the output by the fraction dt/T of its distance to x·k: T = 1, dt = 0.25 and a target of
  // 8 give 2, then 3.5. From dt = T on it lands on the target, because a fraction above 1 would
  // overshoot and one above 2 would diverge.
  const double next = dt >= T ? x * k : ((x * k - y) * dt) / T + y;
  OutputValue(0) = next;
  return next;
}

void Aperiodic::Tick(double dt) { Step(InputValue(0), dt); }
double Aperiodic::TickPassing(double dt, double previous) { return Step(PassedInputValue(0, previous), dt); }

// At this bound a step closes a quarter of the remaining distance.
double Aperiodic::GetMaxDT() { return T * 0.25; }

void Aperiodic::GetTransferFunction(TransferFunction& result, int, int) {
  result = TransferFunction(Polynomial{k}, Polynomial{1.0, T});
}

bool Aperiodic::GenerateCode(codegen::Language* language) {
  if (!EmitComment(language, u"Апериодическое звено")) return false;
  char sum[32];
  TakeName(language, sum, "z%d");
  // The output is sum·k·dT/T, so the start value inverts that: y0 = 2, T = 1, k = 4 and dT = 0.01
  // give 50. A zero gain would divide by 0 and starts the sum at 0 instead.
  double initial = k != 0.0 ? (y0 * T) / (k * language->dT) : 0.0;
  // Each pass forms sum + x - sum·dT/T, which is the simulation's step with the factor k·dT/T
  // taken out. The subtraction comes before the store, so the sum leaks by its old value.
  return EmitDeclareGlobal(language, sum, initial, 2, u"Интегральная сумма апериод.звена") &&
         language->AddVariable(sum) && language->PushVariable(sum) && language->MulConstantDT(1.0 / T) &&
         language->SubPop() && language->StoreTop(sum) && language->MulConstantDT(k / T);
}

// ---- Oscillatory -------------------------------------------------------------------------------

Block* Oscillatory::Create(Scheme* scheme) { return new (std::nothrow) Oscillatory(scheme); }

Oscillatory::Oscillatory(Scheme* scheme) : Block(scheme) {
  BuildLink(this, 200, 60);
  InitGain(this, &k);
  Parameter::InitDouble(this, kTimeConstantCaption, &T, kTimeConstantMin, kTimeConstantMax, kSpinStep);
  Parameter::InitDouble(this, u"Коэффициент демпфирования (0-1)", &z, 0, 1, kSpinStep);
  Parameter::InitDouble(this, kInitialOutputCaption, &y0, 0, 0, kSpinStep);
}

void Oscillatory::ComputeCoefficients() {
  // Splits T²·y'' + 2·T·z·y' + y = k·x into two first-order steps: a is 1/(2·T·z) and b is a·T². T
  // = 2 and z = 0.25 give a = 1 and b = 4. Both T and z must be nonzero.
  a = 1.0 / ((T * 2.0) * z);
  b = (a * T) * T;
}

bool Oscillatory::Reset(double) {
  if (!(T > 0.0)) {
    ShowError(u"Постоянная времени колебательного звена не может быть меньше или равняться нулю!", u"Ошибка");
    return false;
  }
  // The damping parameter's range includes 0, which would divide by zero in ComputeCoefficients,
  // so the run is refused here. Written as a negated comparison, the test also catches NaN.
  if (!(z > 0.0)) {
    ShowError(u"Коэф.демпфирования колебательного звена не может быть меньше или равняться нулю!", u"Ошибка");
    return false;
  }
  OutputValue(0) = y0;
  v = 0.0;
  ComputeCoefficients();
  return true;
}

inline double Oscillatory::Step(double x, double dt) {
  const double y = OutputValue(0);
  // The velocity is updated first and the output then moves with the new velocity; using the old
  // one would change the stability that GetMaxDT counts on. With T = 1, z = 0.5, x·k = 1 and dt =
  // 0.1, starting from rest, v becomes 0.1 and the output 0.01.
  v = (((x * k - y) * a - v) * dt) / b + v;
  const double next = v * dt + y;
  OutputValue(0) = next;
  return next;
}

void Oscillatory::Tick(double dt) { Step(InputValue(0), dt); }
double Oscillatory::TickPassing(double dt, double previous) { return Step(PassedInputValue(0, previous), dt); }

// b/5 = T/(10·z) alone lets a lightly damped link grow (its step's spectral radius passes 1
// below z ≈ 0.07); at a step of T the radius is sqrt(1 − 2·z), so the smaller of the two keeps
// every damping stable and leaves z ≥ 0.1 as it was.
double Oscillatory::GetMaxDT() {
  // Computed afresh, so the bound does not depend on an earlier Reset or on parameters edited
  // since. For T = 1, z = 0.5 gives 0.2, while z = 0.05 gives 2 and is cut to 1.
  ComputeCoefficients();
  double bound = b / 5.0;
  return bound < T ? bound : T;
}

void Oscillatory::GetTransferFunction(TransferFunction& result, int, int) {
  result = TransferFunction(Polynomial{k}, Polynomial{1.0, (T * 2.0) * z, T * T});
}

bool Oscillatory::GenerateCode(codegen::Language* language) {
  if (!EmitComment(language, u"Колебательное звено")) return false;
  // The coefficients as Reset computes them, kept local: generating code changes no block state.
  const double coefficientA = 1.0 / ((T * 2.0) * z);
  const double coefficientB = (coefficientA * T) * T;
  // One number serves all three names, so a block's variables can be recognised together, as in
  // apr7, sum7 and osc7.
  int32_t n = language->nameCounter++;
  char velocity[32], sum[32], output[32];
  FormatTextA32(velocity, "apr%d", n);
  FormatTextA32(sum, "sum%d", n);
  FormatTextA32(output, "osc%d", n);
  // The generated output variable excludes the gain, which is multiplied in last, so the initial
  // output is divided by k.
  double initialOutput = k != 0.0 ? y0 / k : 0.0;
  // The output variable is the sum times dT: the sum starts where the output does.
  double initialSum = initialOutput / language->dT;
  if (!EmitDeclareGlobal(language, velocity, 0, 1, u"Внутренняя переменная 1 колебательного звена") ||
      !EmitDeclareGlobal(language, sum, initialSum, 2, u"Внутренняя переменная 2 колебательного звена") ||
      !EmitDeclareGlobal(language, output, initialOutput, 1, u"Выход колебательного звена") ||
      !language->SubVariable(output))
    return false;
  if (coefficientA != 1.0 && !language->MulConstant(coefficientA)) return false;
  // Follows Step with k left out: the velocity is updated and stored, then added to the sum, and
  // sum·dT becomes the new output variable. That variable must be written last, since the next
  // pass subtracts it from the input.
  return language->SubVariable(velocity) && language->MulConstantDT(1.0 / coefficientB) &&
         language->AddVariable(velocity) && language->StoreTop(velocity) && language->AddVariable(sum) && language->StoreTop(sum) &&
         language->MulConstantDT(1.0) && language->StoreTop(output) && language->MulConstant(k);
}

// ---- Delay -------------------------------------------------------------------------------------

Block* Delay::Create(Scheme* scheme) { return new (std::nothrow) Delay(scheme); }

Delay::Delay(Scheme* scheme) : Block(scheme) {
  BuildLink(this, 100, 60);
  InitGain(this, &k);
  Parameter::InitDouble(this, u"Время задержки [сек]", &tau, 0, kDelayMax, kSpinStep);
  Parameter::InitDouble(this, kInitialOutputCaption, &y0, 0, 0, kSpinStep);
}

bool Delay::Reset(double dt) {
  // Adding a half makes the later truncation round to the nearest step: tau = 0.1 and dt = 0.03
  // give 3.83, hence 3 slots.
  double steps = tau / dt + 0.5;
  // Compared as a double first: a huge, infinite or NaN ratio never reaches the int conversion.
  if (!(steps < static_cast<double>(limits::kMaxDelayBufferLength) + 1.0)) {
    ShowError(u"Звено задержки содержит слишком большой (>160 МБ) буфер хранения. Уменьшите задержку или шаг "
              u"расчета!",
              u"Ошибка");
    return false;
  }
  int32_t wanted = steps > 0.0 ? static_cast<int32_t>(steps) : 0;
  if (wanted != length) {
    // The old buffer goes before the new one is requested, so the two never occupy memory
    // together. Zeroing the length first keeps it matched to the empty buffer if the allocation
    // fails. An unchanged length reuses the memory.
    buffer.reset();
    length = 0;
    if (wanted > 0) {
      buffer.reset(new (std::nothrow) double[static_cast<size_t>(wanted)]);
      if (!buffer) {
        ShowError(u"Не удалось разместить в памяти буфер для хранения данных в звене задержки! Уменьшите "
                  u"задержку или шаг расчета, чтобы уменьшить объем данных!",
                  u"Ошибка");
        return false;
      }
      length = wanted;
    }
  }
  OutputValue(0) = y0;
  // Slots hold values with the gain already applied, so y0 comes out unscaled for the first
  // `length` steps.
  for (int32_t i = 0; i < length; ++i) buffer[i] = y0;
  position = 0;
  return true;
}

inline double Delay::Step(double x, double) {
  // A delay under half a step has no slots and acts as a plain gain.
  if (length <= 0) {
    const double y = x * k;
    OutputValue(0) = y;
    return y;
  }
  // The slot is read before it is overwritten, so it yields what was stored exactly `length` steps
  // ago: with 3 slots the first input appears on the fourth step. Writing first would remove the
  // delay.
  const double y = buffer[position];
  OutputValue(0) = y;
  buffer[position] = x * k;
  if (++position >= length) position = 0;
  return y;
}

void Delay::Tick(double dt) { Step(InputValue(0), dt); }
double Delay::TickPassing(double dt, double previous) { return Step(PassedInputValue(0, previous), dt); }

void Delay::GetTransferFunction(TransferFunction& result, int, int) {
  // The third argument is the dead time: the analysis uses the exact tau, the simulation a whole
  // number of steps.
  result = TransferFunction(Polynomial{k}, Polynomial{1.0}, tau);
}

}  // namespace blk

void RegisterLinearBlocks() {
  // These strings are the keys under which the creators are registered, so renaming one changes
  // how its link is looked up.
  RegisterBlockCreator("Proportional", &blk::Proportional::Create);
  RegisterBlockCreator("Integral", &blk::Integral::Create);
  RegisterBlockCreator("Differential", &blk::Differential::Create);
  RegisterBlockCreator("Aperiodic", &blk::Aperiodic::Create);
  RegisterBlockCreator("Forcing", &blk::Forcing::Create);
  RegisterBlockCreator("Oscillatory", &blk::Oscillatory::Create);
  RegisterBlockCreator("Delay", &blk::Delay::Create);
}
