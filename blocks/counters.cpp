// The counter, the priority encoder and the decoder (see counters.h).
#include "blocks/counters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "blocks/limits.h"
#include "model/notifier.h"
#include "model/parameter.h"
#include "model/registry.h"
#include "model/stream.h"
#include "model/text.h"

namespace blk {

namespace {

// Simulates a wrapping pulse counter, a priority encoder and a decoder on logic levels, where an
// input above 0.5 reads as one and bits are written as 5.0 or 0.0. In binary mode the number of
// bit ports follows through BitLength from the counter's maximum or from the port count on the
// other side, so that value has to be in place before ConfigureOutputs or ConfigureInputs runs.
// The counter carries its count and the previous clock levels from tick to tick, while the coder
// and decoder work from the present inputs alone.
constexpr double kHigh = 5.0;
constexpr double kLow = 0.0;
constexpr int32_t kBlockWidth = 90;
constexpr int32_t kCounterHeight = 60;
constexpr int32_t kCounterPitch = 20;
// The reset input sits this far above the counter's bottom edge.
constexpr int32_t kResetInputFromBottom = 9;
constexpr int32_t kCoderMinHeight = 40;
constexpr int32_t kCoderPitch = 15;
constexpr int32_t kCoderMargin = 10;
constexpr int32_t kInitialPorts = 3;
constexpr size_t kLabelSize = 32;

constexpr char16_t kBitName[] = u"Q%d";
constexpr char16_t kBitDescription[] = u"Выход бита %d";

// The comparison is strict, so exactly 0.5 reads as zero, and so does NaN.
bool IsOne(const Input* input) { return input->GetValue() > 0.5; }

// Three ports give 15 · 3 + 10 = 55; two give 40, which is also the minimum.
int32_t CoderHeight(int32_t ports) {
  return std::max<int32_t>(kCoderMinHeight, kCoderPitch * ports + kCoderMargin);
}

// Outputs beyond n deleted (readers disconnected), missing ones appended without texts.
bool ResizeOutputs(Block* block, int32_t n) {
  // At least one output stays, which the callers' use of outputs[0] relies on.
  if (n <= 0) n = 1;
  while (block->OutputCount() > n) block->RemoveLastOutput();
  // The new output is not stored here: the loop counts on its constructor attaching it to the
  // block.
  while (block->OutputCount() < n)
    if (!new (std::nothrow) Output(block, nullptr, nullptr)) return false;
  return true;
}

// Names "Q%d" and descriptions "Выход бита %d" for the bit ports.
template <typename Port>
void LabelBit(Port* port, int32_t bit) {
  char16_t text[kLabelSize];
  FormatText(text, kLabelSize, kBitName, static_cast<int>(bit));
  port->SetName(text);
  FormatText(text, kLabelSize, kBitDescription, static_cast<int>(bit));
  port->SetDescription(text);
}

// The bits of v onto the outputs as logic levels.
void WriteBits(Block* block, int64_t v) {
  // Output j takes bit j, lowest first: v = 5 on three outputs gives 5.0, 0.0, 5.0. Bits above the
  // last output are dropped.
  for (int32_t j = 0; j < block->OutputCount(); ++j) block->outputs[j]->value = (v >> j) & 1 ? kHigh : kLow;
}

}  // namespace

// Counts up from one bit: 255 gives 8, 256 gives 9, and 0 still gives 1, so a port remains.
// Stopping at 63 keeps the shift off the sign bit.
int32_t BitLength(int64_t v) {
  int32_t k = 1;
  while (k < 63 && v >= (int64_t{1} << k)) ++k;
  return k;
}

// ---- Counter -----------------------------------------------------------------------------------

Block* Counter::Create(Scheme* scheme) { return new (std::nothrow) Counter(scheme); }

Counter::Counter(Scheme* scheme) : Block(scheme) {
  width = kBlockWidth;
  height = kCounterHeight;
  Parameter* mode = Parameter::InitBool(this, u"Выход в двоичном коде", &binary);
  // A maximum from 1 up and a minimum of at most 0 keep 0 inside the range, the value to which
  // Reset and the R input return the count.
  Parameter* high = Parameter::InitInt(this, u"Максимальное значение счетчика", &maximum, 1, INT_MAX);
  Parameter* low = Parameter::InitInt(this, u"Минимальное значение счетчика", &minimum, INT_MIN, 0);
  if (high) high->step = 1.0;
  if (low) {
    low->step = 1.0;
    // The minimum is tied to the binary flag being off, because EffectiveMinimum ignores it in
    // binary mode.
    low->enabling = mode;
    low->enablingValue = 0;
  }
  // The order of the inputs matters: Tick reads them by index as 0, 1 and 2, and LabelPorts places
  // R as inputs[2].
  new Input(this, u"C+", u"Синхроимпульс увеличения счетчика (по переднему фронту)");
  new Input(this, u"C-", u"Синхроимпульс уменьшения счетчика (по переднему фронту)");
  new Input(this, u"R", u"Сигнал сброса в значение 0");
  new Output(this, nullptr, nullptr);
  ConfigureOutputs();
}

bool Counter::SetOutputCount(int32_t n) { return ResizeOutputs(this, n); }

void Counter::LabelPorts() {
  if (binary) {
    for (int32_t j = 0; j < OutputCount(); ++j) LabelBit(outputs[j], j);
  } else {
    outputs[0]->SetName(u"Q");
    outputs[0]->SetDescription(u"Значение счетчика");
  }
  LayoutPorts();
  // Follows LayoutPorts so that R keeps its own place; at height 60 it sits at 51.
  inputs[2]->connectorY = height - kResetInputFromBottom;
}

void Counter::ConfigureOutputs() {
  if (binary) {
    int32_t k = BitLength(maximum);
    if (!SetOutputCount(k)) {
      ShowError(u"Ошибка размещения выходов!", u"Ошибка");
      return;
    }
    // A maximum of 255 needs 8 outputs and so a height of 160; up to three bits fit into 60. The
    // height is set before LabelPorts, which measures R from the bottom edge.
    height = std::max(kCounterHeight, kCounterPitch * k);
  } else {
    height = kCounterHeight;
    SetOutputCount(1);
  }
  LabelPorts();
}

void Counter::UpdateOutputs() {
  if (binary)
    WriteBits(this, count);
  else
    OutputValue(0) = count;
}

bool Counter::CheckParams() {
  if (binary) minimum = 0;
  return Block::CheckParams();
}

// With the previous levels cleared, a clock input already high on the first tick counts as a
// rising edge.
bool Counter::Reset(double) {
  count = 0;
  previousUp = false;
  previousDown = false;
  for (Output* output : outputs) output->value = 0.0;
  return true;
}

// Counts rising edges by comparing each clock with its level at the previous tick. With limits 0
// and 255, C+ takes 255 to 0 and C- takes 0 to 255. Edges on both inputs in one tick are applied
// in turn, up first. Without an edge or a reset the outputs keep their values.
void Counter::Tick(double) {
  bool up = IsOne(inputs[0]);
  bool down = IsOne(inputs[1]);
  // In 64 bits, so that the wrap at the int32 ends is seen.
  int64_t low = EffectiveMinimum();
  if (up && !previousUp) {
    int64_t next = int64_t{count} + 1;
    count = static_cast<int32_t>(next > maximum ? low : next);
    UpdateOutputs();
  }
  previousUp = up;
  if (down && !previousDown) {
    int64_t next = int64_t{count} - 1;
    count = static_cast<int32_t>(next < low ? maximum : next);
    UpdateOutputs();
  }
  previousDown = down;
  // Reset acts on the level, not the edge, and comes last, so it overrides a count made in the
  // same tick. The clock levels are already stored, so a clock held high throughout is not counted
  // when R is released.
  if ((inputs[2]->IsConnected() || inputs[2]->directValue) && IsOne(inputs[2])) {
    count = 0;
    UpdateOutputs();
  }
}

bool Counter::Save(CStream* stream) { return stream->WriteInt32(OutputCount()) && SaveCommon(stream); }

bool Counter::Load(CStream* stream) {
  int32_t n = 0;
  // The range is checked before the outputs are resized; a stored 0 still gives one output.
  if (!stream->ReadInt32(n) || n < 0 || n > limits::kMaxCounterOutputs || !SetOutputCount(n)) return false;
  if (!LoadCommon(stream)) return false;
  // The mode is a plain value once the record is read; the loaded height stays.
  LabelPorts();
  return true;
}

// ---- Coder -------------------------------------------------------------------------------------

Block* Coder::Create(Scheme* scheme) { return new (std::nothrow) Coder(scheme); }

Coder::Coder(Scheme* scheme) : Block(scheme) {
  width = kBlockWidth;
  height = kCoderMinHeight;
  SetInputCount(kInitialPorts);
  ConfigureOutputs();
}

bool Coder::SetInputCount(int32_t n) {
  // An unchanged count also leaves the height and the connectors as they are.
  if (n == InputCount()) return true;
  while (InputCount() > std::max(n, 0)) RemoveLastInput();
  while (InputCount() < n) {
    char16_t number[kLabelSize];
    FormatText(number, kLabelSize, u"%d", static_cast<int>(InputCount() + 1));
    if (!new (std::nothrow) Input(this, number, number)) return false;
  }
  height = CoderHeight(InputCount());
  LayoutPorts();
  return true;
}

void Coder::ConfigureOutputs() {
  if (binary) {
    // The result runs from 0, for no active input, up to the input count, so 3 inputs need 2 bits
    // and 4 need 3.
    if (!ResizeOutputs(this, BitLength(InputCount()))) return;
    for (int32_t j = 0; j < OutputCount(); ++j) LabelBit(outputs[j], j);
  } else {
    ResizeOutputs(this, 1);
    outputs[0]->SetName(u"Q");
    outputs[0]->SetDescription(u"Выход. Номер входа на котором установлена лог.\"1\".");
  }
  LayoutPorts();
}

// The lowest-numbered active input wins: with inputs 2 and 3 high the result is 2, in binary mode
// Q0 low and Q1 high. Zero means that none is active.
void Coder::Tick(double) {
  int32_t first = 0;
  for (int32_t i = 0; i < InputCount(); ++i)
    if (IsOne(inputs[i])) {
      first = i + 1;
      break;
    }
  if (binary)
    WriteBits(this, first);
  else
    OutputValue(0) = first;
}

bool Coder::Save(CStream* stream) {
  return stream->WriteInt32(InputCount()) && stream->WriteByte(binary ? 1 : 0) && SaveCommon(stream);
}

bool Coder::Load(CStream* stream) {
  int32_t n = 0;
  if (!stream->ReadInt32(n) || n < 0 || n > limits::kMaxCoderPorts || !SetInputCount(n)) return false;
  binary = false;
  uint8_t flag = 0;
  if (!stream->ReadByte(flag)) return false;
  binary = flag != 0;
  // Needs both the input count and the flag, and runs before LoadCommon so that the ports exist by
  // then.
  ConfigureOutputs();
  return LoadCommon(stream);
}

// ---- Decoder -----------------------------------------------------------------------------------

Block* Decoder::Create(Scheme* scheme) { return new (std::nothrow) Decoder(scheme); }

Decoder::Decoder(Scheme* scheme) : Block(scheme) {
  width = kBlockWidth;
  height = kCoderMinHeight;
  SetOutputCount(kInitialPorts);
  ConfigureInputs();
}

bool Decoder::SetOutputCount(int32_t m) {
  if (m < 1) m = 1;
  while (OutputCount() > m) RemoveLastOutput();
  while (OutputCount() < m) {
    char16_t number[kLabelSize];
    FormatText(number, kLabelSize, u"%d", static_cast<int>(OutputCount() + 1));
    if (!new (std::nothrow) Output(this, number, nullptr)) return false;
  }
  height = CoderHeight(OutputCount());
  LayoutPorts();
  return true;
}

bool Decoder::SetInputCount(int32_t k) {
  while (InputCount() > std::max(k, 0)) RemoveLastInput();
  while (InputCount() < k)
    if (!new (std::nothrow) Input(this, nullptr, nullptr)) return false;
  LayoutPorts();
  return true;
}

void Decoder::ConfigureInputs() {
  if (binary) {
    // Code 0 is kept for "no output", so 4 outputs need 3 bits, not 2.
    if (!SetInputCount(BitLength(OutputCount()))) return;
    for (int32_t j = 0; j < InputCount(); ++j) LabelBit(inputs[j], j);
  } else {
    if (!SetInputCount(1)) return;
    inputs[0]->SetName(u"Q");
    inputs[0]->SetDescription(u"Вход. Номер выхода на котором установить лог.\"1\".");
  }
  LayoutPorts();
}

// Turns the inputs into an output number from 1 and raises that output alone. A number input is
// rounded first: 1.4 selects output 1 and 1.5 output 2. Zero, a negative number or one above the
// output count leaves every output low.
void Decoder::Tick(double) {
  double v = 0.0;
  if (binary) {
    for (int32_t j = 0; j < InputCount(); ++j)
      if (IsOne(inputs[j])) v += std::ldexp(1.0, j);
  } else if (InputCount() > 0) {
    v = std::trunc(InputValue(0) + 0.5);  // compared as a double: NaN or huge selects none
  }
  for (int32_t i = 0; i < OutputCount(); ++i) OutputValue(i) = v - 1.0 == i ? kHigh : kLow;
}

bool Decoder::Save(CStream* stream) {
  return stream->WriteInt32(OutputCount()) && stream->WriteByte(binary ? 1 : 0) && SaveCommon(stream);
}

bool Decoder::Load(CStream* stream) {
  int32_t m = 0;
  if (!stream->ReadInt32(m) || m < 0 || m > limits::kMaxCoderPorts || !SetOutputCount(m)) return false;
  binary = false;
  uint8_t flag = 0;
  if (!stream->ReadByte(flag)) return false;
  binary = flag != 0;
  // Sizes the binary inputs from the output count restored above, again ahead of the common
  // record.
  ConfigureInputs();
  return LoadCommon(stream);
}

}  // namespace blk

// Each name equals what the class's GetClassName returns, so the two have to change together.
void RegisterCounterBlocks() {
  RegisterBlockCreator("Counter", &blk::Counter::Create);
  RegisterBlockCreator("Coder", &blk::Coder::Create);
  RegisterBlockCreator("Decoder", &blk::Decoder::Create);
}
