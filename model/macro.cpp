// Macro blocks and their port blocks (see macro.h).
#include "model/macro.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "model/format.h"
#include "model/limits.h"
#include "model/notifier.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/transfer_function.h"

namespace blk {

namespace {
constexpr int32_t kMacroWidth = 220;
constexpr int32_t kMacroMinHeight = 80;
constexpr int32_t kMacroPortPitch = 20;
constexpr int32_t kPortBlockSize = 20;
// Half of kPortBlockSize, so the single connector of a 20-pixel port block sits at its middle.
constexpr int32_t kPortBlockLevel = 10;
// Every port costs at least an unconnected link record (inputs) or a port block (outputs) of
// this many bytes: bounds the stored counts against the record.
constexpr int64_t kSmallestPortBytes = 4;
// A port block's width: its name in this font plus a margin for the arrow.
constexpr char16_t kPortNameFont[] = u"Arial";
constexpr int32_t kPortNameFontHeight = -12;
constexpr int32_t kInputPortMargin = 22;
constexpr int32_t kOutputPortMargin = 14;

int32_t PortWidth(const char16_t* name, int32_t margin) {
  return ClampSize(GetNotifier().MeasureText(name, kPortNameFont, kPortNameFontHeight, 0).width + margin);
}

// The returned string belongs to the caller, who releases it with std::free or, as Macro::Load
// does, hands it over to a member that is freed later. It means something only when `ok` is true.
char16_t* ReadName(CStream* stream, bool& ok) {
  char16_t* name = nullptr;
  ok = stream->ReadWString(name);
  return name;
}

}  // namespace

// ---- Macro -------------------------------------------------------------------------------------

Block* Macro::Create(Scheme* scheme) { return new (std::nothrow) Macro(scheme); }

Macro::Macro(Scheme* scheme) : Block(scheme) {
  width = kMacroWidth;
  height = kMacroMinHeight;
  caption = CopyString(u"Макроблок");
  inner = new Scheme(scheme ? scheme->variables : nullptr);
  inner->parent = scheme;
  inner->ownerBlock = this;
}

Macro::~Macro() {
  // The port blocks' destructors write into the port arrays: the inner scheme goes first.
  delete inner;
  inner = nullptr;
  std::free(caption);
}

// A NaN, an infinity, zero and the default -1.0 all mean no own tick. Tick relies on this: its
// catch-up loop ends only because each pass subtracts a positive step.
bool Macro::HasOwnTick() const { return std::isfinite(ownTick) && ownTick > 0; }

// Entries are added and dropped at the end, so the remaining ones keep their index. A null entry
// marks a port that no block has claimed.
void Macro::SyncPortArrays() {
  inputPorts.resize(inputs.size(), nullptr);
  outputPorts.resize(outputs.size(), nullptr);
}

// Ports come and go at the end: going from 3 inputs to 1 removes inputs 2 and 1 and leaves input 0
// with its links. The new ports enter the block's lists by themselves, which is what ends the
// growing loops.
bool Macro::SetPortCounts(int32_t inputCount, int32_t outputCount) {
  if (inputCount < 0 || outputCount < 0) return false;
  while (InputCount() > inputCount) RemoveLastInput();
  while (OutputCount() > outputCount) RemoveLastOutput();
  while (InputCount() < inputCount) new Input(this, nullptr, nullptr);
  while (OutputCount() < outputCount) new Output(this, nullptr, nullptr);
  SyncPortArrays();
  return true;
}

void Macro::UpdateHeight() {
  // Counted in 64 bits so that a huge port count cannot overflow before the cap applies. The
  // longer side decides: 2 inputs and 5 outputs give 20 × 6 = 120, while up to 3 ports stay at 80.
  int64_t ports = std::max(InputCount(), OutputCount());
  height = static_cast<int32_t>(
      std::min<int64_t>(std::max<int64_t>(kMacroMinHeight, kMacroPortPitch * (ports + 1)), limits::kMaxBlockSize));
  LayoutPorts();
}

void Macro::FitToPortNamesGiven() {
  for (MacroInput* port : inputPorts)
    if (port) port->FitWidthToName();
  for (MacroOutput* port : outputPorts)
    if (port) port->FitWidthToName();
}

// The port and its entry go together, then the later blocks are renumbered: removing port 1 of 4
// turns indexes 2 and 3 into 1 and 2. The removed port's own block is not touched, so Delete
// clears its index itself.
void Macro::RemoveInputPort(int32_t index) {
  if (index < 0 || index >= InputCount()) return;
  RemoveInputAt(index);
  inputPorts.erase(inputPorts.begin() + index);
  for (int32_t i = index; i < static_cast<int32_t>(inputPorts.size()); ++i)
    if (inputPorts[i]) inputPorts[i]->portIndex = i;
}

void Macro::RemoveOutputPort(int32_t index) {
  if (index < 0 || index >= OutputCount()) return;
  RemoveOutputAt(index);
  outputPorts.erase(outputPorts.begin() + index);
  for (int32_t i = index; i < static_cast<int32_t>(outputPorts.size()); ++i)
    if (outputPorts[i]) outputPorts[i]->portIndex = i;
}

void Macro::TrimPorts() {
  bool removed = false;
  // Runs from the last port down, so a removal shifts only ports already examined. With blocks at
  // 0 and 2 of 4 inputs, input 3 goes, then input 1, and the block at 2 ends up at 1.
  for (int32_t i = InputCount() - 1; i >= 0; --i)
    if (!inputPorts[i]) {
      RemoveInputPort(i);
      removed = true;
    }
  for (int32_t i = OutputCount() - 1; i >= 0; --i)
    if (!outputPorts[i]) {
      RemoveOutputPort(i);
      removed = true;
    }
  if (removed) UpdateHeight();
}

// An index past the end also creates the ports before it: with 2 inputs, claiming 4 adds inputs 2,
// 3 and 4, and 2 and 3 stay unclaimed until a block takes them or TrimPorts removes them.
bool Macro::ClaimInputPort(MacroInput* port, int32_t index) {
  if (index < 0 || index > limits::kMaxMacroPortIndex) return false;
  // Applies only during Macro::Load, as the field is -1 otherwise. With 400 bytes left in the
  // stream the room is 100, so index 99 passes and 100 is refused.
  if (loadingPortRoom_ >= 0 && index >= loadingPortRoom_) return false;
  if (index >= InputCount()) {
    while (InputCount() <= index) new Input(this, nullptr, nullptr);
    SyncPortArrays();
    LayoutPorts();
  }
  if (inputPorts[index]) return false;  // a duplicate stays unattached
  // Both sides are set together: GetAttachedMacro accepts a block only if the entry at its index
  // points back to it.
  inputPorts[index] = port;
  port->portIndex = index;
  return true;
}

bool Macro::ClaimOutputPort(MacroOutput* port, int32_t index) {
  if (index < 0 || index > limits::kMaxMacroPortIndex) return false;
  if (loadingPortRoom_ >= 0 && index >= loadingPortRoom_) return false;
  if (index >= OutputCount()) {
    while (OutputCount() <= index) new Output(this, nullptr, nullptr);
    SyncPortArrays();
    LayoutPorts();
  }
  if (outputPorts[index]) return false;
  outputPorts[index] = port;
  port->portIndex = index;
  return true;
}

// The counts come first because Load must create the ports before it reads the common record. The
// chain stops at the first failed write.
bool Macro::Save(CStream* stream) {
  return stream->WriteInt32(InputCount()) && stream->WriteInt32(OutputCount()) && SaveCommon(stream) &&
         stream->WriteWString(caption) && stream->WriteDouble(ownTick) && inner->Save(stream, false);
}

bool Macro::Load(CStream* stream) {
  int32_t inputCount = 0, outputCount = 0;
  if (!stream->ReadInt32(inputCount) || !stream->ReadInt32(outputCount)) return false;
  int64_t room = stream->GetRemaining() / kSmallestPortBytes;
  // Checked before any port is created: 40 bytes left allow at most 10 inputs and 10 outputs, each
  // count compared on its own.
  if (inputCount < 0 || outputCount < 0 || inputCount > room || outputCount > room) return false;
  SetPortCounts(inputCount, outputCount);
  UpdateHeight();
  if (!LoadCommon(stream)) return false;
  SyncPortArrays();  // the common record may have appended inputs
  bool ok = false;
  char16_t* loaded = ReadName(stream, ok);
  if (!ok) return false;
  // The old caption is released only once the new one has been read, so a failed read leaves the
  // block with a valid string.
  std::free(caption);
  caption = loaded;
  double tick = 0;
  if (!stream->ReadDouble(tick)) return false;
  ownTick = std::isfinite(tick) && tick > 0 ? tick : -1.0;  // anything else counts as none
  loadingPortRoom_ = stream->GetRemaining() / kSmallestPortBytes;
  // Port blocks claim their ports during this call, reaching this macro through the inner scheme's
  // ownerBlock, so the port lists and arrays must already agree.
  bool innerLoaded = inner->Load(stream, false);
  // Lifted after a failed load too, or later claims would still be held to this stream's size.
  loadingPortRoom_ = -1;
  return innerLoaded;
}

bool Macro::CheckParams() {
  if (!inner) {
    ShowError(u"У блока нет внутренней схемы!", u"Ошибка");
    return false;
  }
  if (Block* failing = inner->Check()) {
    GetNotifier().ShowBlock(failing);
    return false;
  }
  return true;
}

bool Macro::Reset(double dt) {
  // Time owed or run ahead in an earlier run must not shift the first inner steps of the next one.
  accumulated = 0.0;
  if (!inner) {
    ShowError(u"У блока нет внутренней схемы!", u"Ошибка");
    return false;
  }
  // The inner scheme is reset with the step that Tick will later pass it. Macros inside it do the
  // same in turn.
  if (Block* failing = inner->Reset(HasOwnTick() ? ownTick : dt)) {
    GetNotifier().ShowBlock(failing);
    return false;
  }
  return true;
}

void Macro::Tick(double dt) {
  if (!inner) return;
  if (!HasOwnTick()) {
    inner->Tick(dt);
    return;
  }
  // The inner scheme may run ahead, leaving a negative balance that later steps use up. With an
  // own tick of 0.5 and dt 0.75, the first call takes two steps (0.75, 0.25, -0.25) and the second
  // one (0.5, 0).
  accumulated += dt;
  for (int64_t steps = 0; accumulated > 0; ++steps) {
    inner->Tick(ownTick);
    double left = accumulated - ownTick;
    // A tick too small to change the time left, or an outer step of very many inner ones, ends
    // the catch-up instead of spinning.
    if (left == accumulated || steps + 1 >= limits::kMaxMacroInnerTicks) {
      // The time still owed is dropped, not carried over, so the next outer step does not start
      // with the same backlog.
      accumulated = 0.0;
      break;
    }
    accumulated = left;
  }
}

double Macro::GetMaxDT() {
  // With its own tick the inner scheme never sees the outer step, so its limit must not restrict
  // the outer scheme.
  if (!inner || HasOwnTick()) return kNoStepLimit;
  return inner->GetMaxDT();
}

// ---- Port blocks -------------------------------------------------------------------------------

namespace {

Macro* OwnerMacro(const Block* block) { return block->scheme ? block->scheme->ownerBlock : nullptr; }

}  // namespace

Block* MacroInput::Create(Scheme* scheme) { return new (std::nothrow) MacroInput(scheme); }

MacroInput::MacroInput(Scheme* scheme) : Block(scheme) {
  width = height = kPortBlockSize;
  new Output(this, nullptr, u"Вход с основной схемы");
  outputs[0]->connectorY = kPortBlockLevel;
}

// Only the entry is emptied; the macro keeps the port and its links. Delete is the way that
// removes the port as well.
MacroInput::~MacroInput() {
  if (Macro* macro = GetAttachedMacro()) macro->inputPorts[portIndex] = nullptr;
}

// The index alone proves nothing: a block loaded into a root scheme keeps its stored index, and a
// shortened array may no longer reach it. Hence the range check and the comparison with the entry.
Macro* MacroInput::GetAttachedMacro() const {
  Macro* macro = OwnerMacro(this);
  if (!macro || portIndex < 0 || portIndex >= static_cast<int32_t>(macro->inputPorts.size())) return nullptr;
  return macro->inputPorts[portIndex] == this ? macro : nullptr;
}

bool MacroInput::AttachAsNewPort() {
  Macro* macro = OwnerMacro(this);
  // Claiming the index equal to the current count appends a port. portIndex is valid only after
  // this succeeds, and the third input, at index 2, is offered the number 3.
  if (!macro || !macro->ClaimInputPort(this, macro->InputCount())) return false;
  // The count names a new port, unless a port left after a deletion has that name already.
  const std::u16string name = FirstFreeNumberedPortName(*macro, true, portIndex, u"Вх%d", portIndex + 1);
  macro->inputs[portIndex]->SetName(name.c_str());
  FitWidthToName();
  macro->UpdateHeight();
  return true;
}

void MacroInput::FitWidthToName() { width = PortWidth(GetPortName(), kInputPortMargin); }

const char16_t* MacroInput::GetPortName() const {
  Macro* macro = GetAttachedMacro();
  return macro ? macro->inputs[portIndex]->name : nullptr;
}

// The port is removed while portIndex still leads to it. The index is then cleared, so the
// destructor finds no macro and leaves the renumbered entries alone.
void MacroInput::Delete() {
  if (Macro* macro = GetAttachedMacro()) {
    macro->RemoveInputPort(portIndex);
    portIndex = -1;
    macro->UpdateHeight();
  }
  Block::Delete();
}

// Carries the outer signal in: the macro's input value becomes this block's output, which inner
// blocks read. An unattached block leaves its output as it was.
void MacroInput::Tick(double) {
  if (Macro* macro = GetAttachedMacro()) OutputValue(0) = macro->inputs[portIndex]->GetValue();
}

bool MacroInput::Save(CStream* stream) {
  return SaveCommon(stream) && stream->WriteInt32(portIndex) && stream->WriteInt32(width) &&
         stream->WriteWString(GetPortName());
}

bool MacroInput::Load(CStream* stream) {
  int32_t index = 0, storedWidth = 0;
  if (!LoadCommon(stream) || !stream->ReadInt32(index) || !stream->ReadInt32(storedWidth)) return false;
  width = ClampSize(storedWidth);
  bool ok = false;
  char16_t* name = ReadName(stream, ok);
  if (!ok) return false;
  portIndex = index;  // kept as stored in a root scheme, where it stays unattached
  if (Macro* macro = OwnerMacro(this)) {
    // Cleared first, so a refused claim, such as a duplicate index, leaves the block unattached; a
    // successful one sets the index again. The port is named only in that case.
    portIndex = -1;
    if (macro->ClaimInputPort(this, index)) macro->inputs[index]->SetName(name);
  }
  std::free(name);
  return true;
}

Block* MacroOutput::Create(Scheme* scheme) { return new (std::nothrow) MacroOutput(scheme); }

MacroOutput::MacroOutput(Scheme* scheme) : Block(scheme) {
  width = height = kPortBlockSize;
  new Input(this, nullptr, u"Выход в основную схему");
  inputs[0]->connectorY = kPortBlockLevel;
}

MacroOutput::~MacroOutput() {
  if (Macro* macro = GetAttachedMacro()) macro->outputPorts[portIndex] = nullptr;
}

Macro* MacroOutput::GetAttachedMacro() const {
  Macro* macro = OwnerMacro(this);
  if (!macro || portIndex < 0 || portIndex >= static_cast<int32_t>(macro->outputPorts.size())) return nullptr;
  return macro->outputPorts[portIndex] == this ? macro : nullptr;
}

bool MacroOutput::AttachAsNewPort() {
  Macro* macro = OwnerMacro(this);
  if (!macro || !macro->ClaimOutputPort(this, macro->OutputCount())) return false;
  const std::u16string name = FirstFreeNumberedPortName(*macro, false, portIndex, u"Вых%d", portIndex + 1);
  macro->outputs[portIndex]->SetName(name.c_str());
  FitWidthToName();
  macro->UpdateHeight();
  return true;
}

void MacroOutput::FitWidthToName() { width = PortWidth(GetPortName(), kOutputPortMargin); }

const char16_t* MacroOutput::GetPortName() const {
  Macro* macro = GetAttachedMacro();
  return macro ? macro->outputs[portIndex]->name : nullptr;
}

void MacroOutput::Delete() {
  if (Macro* macro = GetAttachedMacro()) {
    macro->RemoveOutputPort(portIndex);
    portIndex = -1;
    macro->UpdateHeight();
  }
  Block::Delete();
}

void MacroOutput::Tick(double) {
  // Carries the inner signal out: the value goes straight into the macro's output, where blocks of
  // the outer scheme read it.
  if (Macro* macro = GetAttachedMacro()) macro->outputs[portIndex]->value = InputValue(0);
}

// Unlike the macro input's record, no width stands between the index and the name, so the two
// formats are not interchangeable.
bool MacroOutput::Save(CStream* stream) {
  return SaveCommon(stream) && stream->WriteInt32(portIndex) && stream->WriteWString(GetPortName());
}

bool MacroOutput::Load(CStream* stream) {
  int32_t index = 0;
  if (!LoadCommon(stream) || !stream->ReadInt32(index)) return false;
  bool ok = false;
  char16_t* name = ReadName(stream, ok);
  if (!ok) return false;
  portIndex = index;  // kept as stored in a root scheme, where it stays unattached
  if (Macro* macro = OwnerMacro(this)) {
    portIndex = -1;
    if (macro->ClaimOutputPort(this, index)) macro->outputs[index]->SetName(name);
  }
  std::free(name);
  return true;
}

}  // namespace blk

// Each name equals the string its class returns from GetClassName; change them together.
void RegisterMacroBlocks() {
  RegisterBlockCreator("Macro", &blk::Macro::Create);
  RegisterBlockCreator("MacroInput", &blk::MacroInput::Create);
  RegisterBlockCreator("MacroOutput", &blk::MacroOutput::Create);
}
