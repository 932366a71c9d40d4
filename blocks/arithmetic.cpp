// The multi-input arithmetic blocks (see arithmetic.h).
#include "blocks/arithmetic.h"

#include <cmath>
#include <new>

#include "blocks/block_helpers.h"
#include "codegen/language.h"
#include "model/registry.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/transfer_function.h"

namespace blk {

namespace {

// Blocks that compute one output from their current inputs, with the growing and shrinking of a
// block's input list. Their ticks read inputs by index, store through OutputValue(0) and carry
// nothing over to the next tick, so the order in which inputs are constructed fixes what each one
// means. The adder and the subtractor send both Tick and TickPassing through one Step, and the two
// paths differ only in how an input is read. RegisterArithmeticBlocks hands the creators to the
// palette under the same names that GetClassName returns.
constexpr double kSmallestDivisor = 1e-12;

void AddOutput(Block* block) { new Output(block, nullptr, u"Выход"); }

}  // namespace

// ---- MultiInputBlock ---------------------------------------------------------------------------

MultiInputBlock::MultiInputBlock(Scheme* scheme) : Block(scheme) {
  width = 60;
  AddOutput(this);
  MultiInputBlock::SetInputCount(2);
}

// Shrinking drops inputs from the end and growing appends, so the inputs that remain keep their
// index. An unchanged count returns at once, with height and port layout untouched.
bool MultiInputBlock::SetInputCount(int n) {
  if (n == InputCount()) return true;
  // Without this a count such as -3 would keep the removal loop running forever, since
  // InputCount() cannot fall below 0.
  if (n < 0) n = 0;
  while (InputCount() > n) RemoveLastInput();
  while (InputCount() < n) {
    char16_t description[32];
    FormatText32(description, u"Вход %d", InputCount() + 1);
    // Constructing the Input attaches it to this block; that is what moves InputCount() towards n
    // and ends the loop.
    auto* input = new (std::nothrow) Input(this, nullptr, description);
    if (!input) return false;
  }
  height = 15 * n + 10;
  LayoutPorts();
  return true;
}

bool MultiInputBlock::Save(CStream* stream) {
  uint8_t count = static_cast<uint8_t>(InputCount() & 0xFF);
  // The count goes ahead of the common part because Load must create that many inputs before it
  // calls LoadCommon.
  return stream->WriteByte(count) && SaveCommon(stream);
}

bool MultiInputBlock::Load(CStream* stream) {
  uint8_t count = 0;
  if (!stream->ReadByte(count)) return false;
  SetInputCount(count);  // a shortage of memory here does not stop the load
  return LoadCommon(stream);
}

// ---- Summator ----------------------------------------------------------------------------------

Block* Summator::Create(Scheme* scheme) { return new (std::nothrow) Summator(scheme); }

Summator::Summator(Scheme* scheme) : MultiInputBlock(scheme) {
  // The base constructor makes the first two inputs with its own SetInputCount, so the override
  // below has not named them yet.
  for (Input* input : inputs) input->SetName(u"+");
}

bool Summator::SetInputCount(int n) {
  bool ok = MultiInputBlock::SetInputCount(n);
  // Runs after a failed growth too, so the inputs that were added before the failure still get
  // their name.
  for (Input* input : inputs) input->SetName(u"+");
  return ok;
}

template <typename Read>
inline double Summator::Step(Read read) {
  // Inputs 2, 3 and -1 store and return 4; a block without inputs gives 0.
  double sum = 0.0;
  for (size_t i = 0; i < inputs.size(); ++i) sum += read(i);
  OutputValue(0) = sum;
  return sum;
}

void Summator::Tick(double) {
  Step([this](size_t i) { return InputValue(i); });
}

double Summator::TickPassing(double, double previous) {
  return Step([this, previous](size_t i) { return PassedInputValue(i, previous); });
}

void Summator::GetTransferFunction(TransferFunction& result, int, int) { result = TransferFunction(1.0); }

bool Summator::GenerateCode(codegen::Language* language) {
  if (!EmitComment(language, u"Сумматор")) return false;
  // Each AddPop joins two operands into one, so n inputs take n - 1 of them: three inputs emit
  // two, a single input none.
  for (int32_t i = 1; i < InputCount(); ++i)
    if (!language->AddPop()) return false;
  return true;
}

// ---- Multiplier --------------------------------------------------------------------------------

Block* Multiplier::Create(Scheme* scheme) { return new (std::nothrow) Multiplier(scheme); }

Multiplier::Multiplier(Scheme* scheme) : MultiInputBlock(scheme) {}

bool Multiplier::CheckParams() {
  rememberedInput = -1;
  return Block::CheckParams();
}

void Multiplier::Tick(double) {
  // Starting from 1 leaves the first factor unchanged and makes a block without inputs output 1.
  double product = 1.0;
  for (size_t i = 0; i < inputs.size(); ++i) product *= InputValue(i);
  OutputValue(0) = product;
}

void Multiplier::GetTransferFunction(TransferFunction& result, int input, int) {
  if (rememberedInput != -1 && rememberedInput != input)
    throw TransferFunctionError{u"Блок \"умножитель\" не может содержать несколько контуров при частном анализе"};
  result = TransferFunction(1.0);
}

// ---- Substractor -------------------------------------------------------------------------------

Block* Substractor::Create(Scheme* scheme) { return new (std::nothrow) Substractor(scheme); }

Substractor::Substractor(Scheme* scheme) : Block(scheme) {
  width = 60;
  height = 40;
  flags |= BLOCK_NO_DIALOG | BLOCK_REVERSE_INPUTS;
  // "+" must be created first: Step's callers and GetTransferFunction take index 0 as the positive
  // input and index 1 as the negative one.
  new Input(this, u"+", u"Положительный вход");
  new Input(this, u"-", u"Отрицательный вход");
  AddOutput(this);
  LayoutPorts();
}

inline double Substractor::Step(double plus, double minus) {
  const double y = plus - minus;
  OutputValue(0) = y;
  return y;
}

void Substractor::Tick(double) { Step(InputValue(0), InputValue(1)); }
double Substractor::TickPassing(double, double previous) {
  return Step(PassedInputValue(0, previous), PassedInputValue(1, previous));
}

void Substractor::GetTransferFunction(TransferFunction& result, int input, int) {
  result = TransferFunction(input == 0 ? 1.0 : -1.0);
}

bool Substractor::GenerateCode(codegen::Language* language) {
  // The pop leaves below − top; with the operands swapped that is x1 − x0, negated back.
  return EmitComment(language, u"Разностный сумматор") && language->SubPop() &&
         (!language->operandsSwapped || language->Negate());
}

// ---- Divider -----------------------------------------------------------------------------------

Block* Divider::Create(Scheme* scheme) { return new (std::nothrow) Divider(scheme); }

Divider::Divider(Scheme* scheme) : Block(scheme) {
  width = 60;
  height = 40;
  new Input(this, u"x", u"Делимое");
  new Input(this, u"y", u"Делитель");
  AddOutput(this);
  LayoutPorts();
}

void Divider::Tick(double) {
  double divisor = InputValue(1);
  // A divisor too close to zero keeps its sign but gets the smallest allowed magnitude: -1e-15
  // becomes -1e-12, and 0 counts as positive, so 2 / 0 gives 2e12. A NaN divisor fails the
  // comparison and passes through to the output.
  if (std::fabs(divisor) < kSmallestDivisor) divisor = divisor < 0.0 ? -kSmallestDivisor : kSmallestDivisor;
  OutputValue(0) = InputValue(0) / divisor;
}

void Divider::GetTransferFunction(TransferFunction& result, int input, int) {
  if (input != 0)
    throw TransferFunctionError{u"Блок делителя может учавствовать в частном анализе только своим входов x."};
  result = TransferFunction(1.0);
}

}  // namespace blk

void RegisterArithmeticBlocks() {
  RegisterBlockCreator("Substractor", &blk::Substractor::Create);
  RegisterBlockCreator("Summator", &blk::Summator::Create);
  RegisterBlockCreator("Multiplier", &blk::Multiplier::Create);
  RegisterBlockCreator("Divider", &blk::Divider::Create);
}
