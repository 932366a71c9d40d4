// Block base class (see block.h): construction, ids, the common block record, geometry.
#include "model/block.h"

#include <algorithm>
#include <cmath>

#include "model/block_memory.h"
#include "model/limits.h"
#include "model/nonlinearity.h"
#include "model/notifier.h"
#include "model/parameter.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/transfer_function.h"

namespace blk {

namespace {

// Process-wide, single-threaded by contract.
int32_t g_blockIdCounter = 0;

// The smallest input link record (an unconnected input): bounds a stored input count.
constexpr int64_t kSmallestLinkRecordBytes = 4;
// FitToPortNames: the font of port names, the room a missing name still takes and the middle.
constexpr char16_t kPortNameFont[] = u"MS Shell Dlg";
constexpr int32_t kPortNameFontHeight = -12;
constexpr int32_t kMinPortNameWidth = 10;
constexpr int32_t kPortNamesMiddle = 90;
constexpr int32_t kFittedMinHeight = 40;
constexpr int32_t kPortPitch = 20;
// HitTest: a body is taken only while nothing closer than this was found, and then claims
// kBodyDistance, so connectors and links within 4 pixels win over a body.
constexpr int32_t kBodyTakenBelow = 5;
constexpr int32_t kBodyDistance = 4;

// Divides the height into `count` equal bands and puts each connector in the middle of its band,
// writing through the pointers. With height 50 and 2 connectors they land at 0 + 12 = 12 and 25 +
// 12 = 37. The early return keeps a port list without entries from dividing by zero, and the
// product is taken in 64 bits so that it cannot overflow.
void SpreadConnectors(int32_t count, int32_t height, int32_t* const* connectorYs) {
  if (count <= 0) return;
  for (int32_t i = 0; i < count; ++i)
    *connectorYs[i] = static_cast<int32_t>((static_cast<int64_t>(i) * height) / count + (height / count) / 2);
}

// Null and empty names are skipped without being measured, so a list holding nothing else gives 0;
// FitToPortNames then puts its minimum width in place of that.
int32_t WidestName(const std::vector<char16_t*>& names) {
  int32_t widest = 0;
  for (const char16_t* name : names) {
    if (!name || !*name) continue;
    TextExtent e = GetNotifier().MeasureText(name, kPortNameFont, kPortNameFontHeight, 0);
    widest = std::max(widest, e.width);
  }
  return widest;
}

// A characteristic that refers to a block steps the live block with this small step.
constexpr double kCharacteristicStep = 1e-5;

// Drives input 0 with x for one step and reads output 0.
double EvaluateBlockCharacteristic(Block* block, double x) {
  // `held` lives in this call's frame, so the input must let go of its address before the return.
  // The step runs on the live block: whatever state its Tick advances stays advanced for the next
  // call.
  double held = x;
  if (!block->inputs.empty()) block->inputs[0]->directValue = &held;
  block->Tick(kCharacteristicStep);
  if (!block->inputs.empty()) block->inputs[0]->directValue = nullptr;
  return block->outputs.empty() ? 0.0 : block->outputs[0]->value;
}

void ResetBlockCharacteristic(Block* block) { block->Reset(kCharacteristicStep); }

// Only ever grows the rectangle, so `r` has to hold meaningful bounds before the first call.
void WidenTo(SchemeRect& r, int32_t px, int32_t py) {
  r.left = std::min(r.left, px);
  r.right = std::max(r.right, px);
  r.top = std::min(r.top, py);
  r.bottom = std::max(r.bottom, py);
}

}  // namespace

void InstallCharacteristicStepper() {
  Nonlinearity::SetBlockStepper(&EvaluateBlockCharacteristic, &ResetBlockCharacteristic);
}

// ---- Ids ---------------------------------------------------------------------------------------

int32_t NextBlockId() {
  // Unsigned arithmetic: wraps instead of overflowing, and 0 is skipped.
  uint32_t next = static_cast<uint32_t>(g_blockIdCounter) + 1u;
  if (next == 0) next = 1;
  // Ids can become negative: after 2147483647 comes -2147483648, and after -1 comes 1.
  g_blockIdCounter = static_cast<int32_t>(next);
  return g_blockIdCounter;
}

int32_t GetBlockIdCounter() { return g_blockIdCounter; }
void SetBlockIdCounter(int32_t value) { g_blockIdCounter = value; }

// The comparison is signed, so a negative id leaves a positive counter alone. LoadCommon takes
// over a stored id without calling this; raising the counter is left to its callers.
void KeepBlockIdCounterAtLeast(int32_t id) {
  if (g_blockIdCounter < id) g_blockIdCounter = id;
}

int32_t ClampCoordinate(int32_t v) {
  return std::clamp(v, -limits::kMaxSchemeCoordinate, limits::kMaxSchemeCoordinate);
}

int32_t ClampSize(int32_t v) { return std::clamp(v, 0, limits::kMaxBlockSize); }

// ---- Construction ------------------------------------------------------------------------------

Block::Block(Scheme* owner) : scheme(owner), id(NextBlockId()) {
  // Characteristics that refer to a block can only exist once a block does.
  static const bool stepperInstalled = (InstallCharacteristicStepper(), true);
  (void)stepperInstalled;
  // Only the base part of the block exists here, so a virtual call made from AppendBlock would not
  // reach the derived class.
  if (owner) owner->AppendBlock(this);
}

Block::~Block() {
  // Before any port goes: a scheme returning its gathered values visits every output it has.
  if (scheme) scheme->ReturnOutputValues();
  // The lists keep the pointers to ports already deleted until the members themselves go, so
  // nothing may walk them from here on.
  for (Output* output : outputs) delete output;
  for (Input* input : inputs) delete input;
  while (firstParameter) {
    Parameter* p = firstParameter;
    // The head moves past `p` before `p` is freed, so the list never starts at a deleted
    // parameter.
    firstParameter = p->next;
    delete p;
  }
  // Comes last: until this call the block is still in the scheme's list, with its ports already
  // gone.
  if (scheme) scheme->UnlinkBlock(this);
}

// The plain destructor leaves other blocks' inputs pointing at the outputs, so readers must be
// disconnected first. `delete this` requires a block made with `new`.
void Block::Delete() {
  for (Output* output : outputs) output->DisconnectReaders();
  delete this;
}

// An index out of range does nothing, which also covers RemoveLastInput on a block without inputs
// (index -1). Removing input 1 of 4 turns inputs 2 and 3 into 1 and 2. The direct pointers go by
// position, so they are rebuilt after the renumbering. Connector heights stay as they were until
// LayoutPorts runs.
void Block::RemoveInputAt(int32_t index) {
  if (index < 0 || index >= InputCount()) return;
  delete inputs[index];
  inputs.erase(inputs.begin() + index);
  for (int32_t i = index; i < InputCount(); ++i) inputs[i]->index = i;
  RefreshDirectPorts();
}

void Block::RemoveOutputAt(int32_t index) {
  if (index < 0 || index >= OutputCount()) return;
  outputs[index]->DisconnectReaders();
  delete outputs[index];
  outputs.erase(outputs.begin() + index);
  for (int32_t i = index; i < OutputCount(); ++i) outputs[i]->index = i;
  RefreshDirectPorts();
}

namespace {

// Each port's index must equal its place in the list, since the Publish methods look the port up
// by it. Both indices are checked before anything changes; equal ones are accepted and change
// nothing.
template <typename Port>
bool SwapPorts(PortList<Port>& ports, int32_t a, int32_t b) {
  const int32_t count = static_cast<int32_t>(ports.size());
  if (a < 0 || b < 0 || a >= count || b >= count) return false;
  ports.swap(static_cast<size_t>(a), static_cast<size_t>(b));
  ports[static_cast<size_t>(a)]->index = a;
  ports[static_cast<size_t>(b)]->index = b;
  return true;
}

}  // namespace

void Block::SwapInputs(int32_t a, int32_t b) {
  if (SwapPorts(inputs, a, b)) RefreshDirectPorts();
}

void Block::SwapOutputs(int32_t a, int32_t b) {
  if (SwapPorts(outputs, a, b)) RefreshDirectPorts();
}

// The identity test ignores a port that does not stand at the place its index names. A negative
// index turns into a huge size_t and fails the first test. Ports past the direct ones need no
// pointer here, because InputValue reaches them through the list.
void Block::PublishInputSource(const Input* input) {
  const size_t i = static_cast<size_t>(input->index);
  if (i < kDirectPorts && i < inputs.size() && inputs[i] == input) inputSources_[i] = input->source;
  NotePassedInputs();
}

void Block::PublishOutputSlot(const Output* output) {
  const size_t i = static_cast<size_t>(output->index);
  if (i < kDirectPorts && i < outputs.size() && outputs[i] == output) outputSlots_[i] = output->value.Slot();
  // Every bit is relative to output 0's slot, so moving that slot can change the answer for all
  // direct inputs.
  NotePassedInputs();
}

void Block::RefreshDirectPorts() {
  for (size_t i = 0; i < kDirectPorts; ++i) {
    inputSources_[i] = i < inputs.size() ? inputs[i]->source : nullptr;
    outputSlots_[i] = i < outputs.size() ? outputs[i]->value.Slot() : nullptr;
  }
  NotePassedInputs();
}

// Compared as addresses: the slot before the first one of an array is no pointer to form.
void Block::NotePassedInputs() {
  // Cleared first, so a block without outputs has no passed inputs and PassedInputValue always
  // reads the source itself.
  passedInputs_ = 0;
  if (!outputSlots_[0]) return;
  // With output 0's slot at address 0x1010, an input reading 0x1008 gets its bit. Several inputs
  // may read that same slot, and each then gets its own bit.
  const uintptr_t before = reinterpret_cast<uintptr_t>(outputSlots_[0]) - sizeof(double);
  for (size_t i = 0; i < kDirectPorts; ++i)
    if (inputSources_[i] && reinterpret_cast<uintptr_t>(inputSources_[i]) == before) passedInputs_ |= 1u << i;
}

// AllocateBlockMemory reports failure with null, which this form has to turn into an exception;
// the nothrow form below passes the null on, and the `new` expression then skips the constructor.
void* Block::operator new(size_t size) {
  void* memory = AllocateBlockMemory(size);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void* Block::operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateBlockMemory(size); }
void Block::operator delete(void* memory) noexcept { FreeBlockMemory(memory); }
// Called by the language when a constructor throws inside `new (std::nothrow)`.
void Block::operator delete(void* memory, const std::nothrow_t&) noexcept { FreeBlockMemory(memory); }

// ---- Base operations ---------------------------------------------------------------------------

bool Block::GenerateCode(codegen::Language*) {
  ShowError(u"Данный блок не имеет возможности генерации кода программы!", displayName);
  return false;
}

bool Block::Reset(double) {
  // Clears nothing but the outputs: a class with state of its own has to reset that in its
  // override.
  for (Output* output : outputs) output->value = 0.0;
  return true;
}

void Block::Tick(double) {}

double Block::TickPassing(double dt, double previous) {
  Tick(dt);
  // The last output, not the first: its slot is the one just before the next block's first slot.
  return outputs.empty() ? previous : *outputs.back()->value.Slot();
}

double Block::GetMaxDT() { return kNoStepLimit; }

void Block::GetTransferFunction(TransferFunction& result, int input, int output) {
  result = TransferFunction(input == 0 && output == 0 ? 1.0 : 0.0);
}

Nonlinearity* Block::GetNonlinearity(int, int) { return nullptr; }

Scheme* Block::GetInnerScheme() { return nullptr; }

void Block::HitTest(HitInfo& hit) {
  if (hit.distance >= kBodyTakenBelow && Contains(hit.x, hit.y)) {
    hit.kind = HIT_BLOCK;
    // A claimed distance of 4 is below the threshold of 5, so where bodies overlap the first block
    // tested keeps the hit.
    hit.distance = kBodyDistance;
    hit.object = this;
  }
}

// ---- Parameters --------------------------------------------------------------------------------

void Block::ParamsToText() {
  for (Parameter* p = firstParameter; p; p = p->next) p->ToText();
}

void Block::EvaluateParams() {
  for (Parameter* p = firstParameter; p; p = p->next) p->Evaluate(this);
}

bool Block::CheckParams() {
  // Clears the result of an earlier check. The loop stops at the first failure, so the parameters
  // after it stay unchecked.
  failedParameter = nullptr;
  for (Parameter* p = firstParameter; p; p = p->next) {
    if (!p->Check(this)) {
      failedParameter = p;
      return false;
    }
  }
  return true;
}

// `value` is matched by address, not by content: pass the address of the field the parameter was
// set up with. Without a match failedParameter stays null.
bool Block::RefuseParameters(const void* value, const char16_t* message) {
  ShowError(message, u"Ошибка");
  failedParameter = nullptr;
  for (Parameter* p = firstParameter; p && !failedParameter; p = p->next)
    if (p->value == value) failedParameter = p;
  return false;
}

bool Block::UsesName(const char16_t* name) {
  for (Parameter* p = firstParameter; p; p = p->next)
    if (p->UsesName(name)) return true;
  return false;
}

// ---- The common block record -------------------------------------------------------------------

bool Block::Save(CStream* stream) { return SaveCommon(stream); }
bool Block::Load(CStream* stream) { return LoadCommon(stream); }

// The order is the file format, and LoadCommon reads it back field by field. Only the inputs are
// counted; the number of parameters is not stored, so the loading block must already have the same
// parameters in the same order.
bool Block::SaveCommon(CStream* stream) {
  if (!stream->WriteInt32(id) || !stream->WriteInt32(x) || !stream->WriteInt32(y) ||
      !stream->WriteInt32(width) || !stream->WriteInt32(height) || !stream->WriteInt32(InputCount()))
    return false;
  for (Input* input : inputs)
    if (!input->Save(stream)) return false;
  for (Parameter* p = firstParameter; p; p = p->next)
    if (!p->Save(stream)) return false;
  return true;
}

bool Block::LoadCommon(CStream* stream) {
  int32_t storedId = 0, left = 0, top = 0, w = 0, h = 0, count = 0;
  if (!stream->ReadInt32(storedId) || !stream->ReadInt32(left) || !stream->ReadInt32(top) ||
      !stream->ReadInt32(w) || !stream->ReadInt32(h))
    return false;
  // From here on a failed load leaves the block partly changed, with the id and rectangle already
  // replaced.
  id = storedId;
  SetRect(left, top, w, h);
  if (!stream->ReadInt32(count)) return false;
  // Every input takes at least 4 bytes: a count the rest of the record cannot hold is damage.
  if (count < 0 || count > stream->GetRemaining() / kSmallestLinkRecordBytes) return false;
  while (InputCount() < count) new Input(this, nullptr, nullptr);
  // Inputs are only ever added to reach the stored count; a block that was built with more keeps
  // the extra ones unloaded.
  for (int32_t i = 0; i < count; ++i)
    if (!inputs[i]->Load(stream)) return false;
  for (Parameter* p = firstParameter; p; p = p->next)
    if (!p->Load(stream)) return false;
  return true;
}

// ---- Geometry ----------------------------------------------------------------------------------

void Block::SetRect(int32_t left, int32_t top, int32_t w, int32_t h) {
  x = ClampCoordinate(left);
  y = ClampCoordinate(top);
  width = ClampSize(w);
  height = ClampSize(h);
}

// The right and bottom edges are outside: x = 10 and width 80 cover 10 to 89, and a size of 0
// contains no point. The 64-bit differences cannot overflow for distant points.
bool Block::Contains(int32_t px, int32_t py) const {
  int64_t dx = static_cast<int64_t>(px) - x, dy = static_cast<int64_t>(py) - y;
  return dx >= 0 && dx < width && dy >= 0 && dy < height;
}

void Block::LayoutPorts() {
  std::vector<int32_t*> ys;
  ys.reserve(std::max(inputs.size(), outputs.size()));
  for (Input* input : inputs) ys.push_back(&input->connectorY);
  SpreadConnectors(InputCount(), height, ys.data());
  ys.clear();
  for (Output* output : outputs) ys.push_back(&output->connectorY);
  SpreadConnectors(OutputCount(), height, ys.data());
}

void Block::FitToPortNames() {
  int64_t ports = std::max(InputCount(), OutputCount());
  // One port gives max(40, 20 * 2) = 40, three give 80.
  int64_t h = std::max<int64_t>(kFittedMinHeight, kPortPitch * (ports + 1));
  height = static_cast<int32_t>(std::min<int64_t>(h, limits::kMaxBlockSize));
  if (!GetNotifier().CanMeasureText()) {  // the engine library: the height rule alone
    LayoutPorts();
    return;
  }
  std::vector<char16_t*> names;
  for (Input* input : inputs) names.push_back(input->name);
  int32_t widestInput = WidestName(names);
  names.clear();
  for (Output* output : outputs) names.push_back(output->name);
  int32_t widestOutput = WidestName(names);
  // Unnamed ports on both sides give 10 + 10 + 90 = 110; widest names of 30 and 50 give 170.
  int64_t w = static_cast<int64_t>(std::max(kMinPortNameWidth, widestInput)) +
              std::max(kMinPortNameWidth, widestOutput) + kPortNamesMiddle;
  width = static_cast<int32_t>(std::min<int64_t>(w, limits::kMaxBlockSize));
  LayoutPorts();
}

void Block::GetBounds(SchemeRect& r) const {
  WidenTo(r, x, y);
  WidenTo(r, x + width, y + height);
  for (Input* input : inputs) {
    Output* source = input->connected;
    if (!source) continue;
    const Block* s = source->block;
    int32_t level = s->y + source->connectorY + input->routeY;
    int32_t sourceRight = s->x + s->width;
    WidenTo(r, sourceRight + input->routeX1, level);
    // The second bend counts only when this block begins left of the source's right edge. With
    // that edge at 180, x = 50 and routeX2 = -10, the bounds reach left to 40.
    if (x < sourceRight) WidenTo(r, x + input->routeX2, level);
  }
}

// ---- Numbers on blocks -------------------------------------------------------------------------

char16_t* FormatBlockNumber(char16_t* buffer, size_t size, double value) {
  if (!buffer || size == 0) return buffer;
  double a = std::fabs(value);
  bool cutZeros = false;
  // NaN has to be tested first: it fails every comparison below and would fall through to the last
  // branch.
  if (std::isnan(value)) {
    FormatText(buffer, size, u"K");
  } else if (a < 1e-15) {
    FormatText(buffer, size, u"0");
  } else if (a < 0.01 || a > 10000) {  // infinities too
    FormatText(buffer, size, u"%e", value);
  } else if (a >= 100) {
    FormatText(buffer, size, u"%0.0f", value);
  } else {
    FormatText(buffer, size, a < 1 ? u"%0.3f" : a < 10 ? u"%0.2f" : u"%0.1f", value);
    // Only texts with decimals may lose zeros: "2.50" becomes "2.5" and "3.00" becomes "3", while
    // the same cut would turn "100" into "1".
    cutZeros = true;
  }
  if (cutZeros) {
    size_t n = StringLength(buffer);
    while (n > 0 && buffer[n - 1] == u'0') buffer[--n] = 0;
    // The separator may be a comma as well as a point, and it goes only when no decimals are left
    // after it.
    if (n > 0 && (buffer[n - 1] == u'.' || buffer[n - 1] == u',')) buffer[--n] = 0;
  }
  return buffer;
}

}  // namespace blk
