// The script block: ports as script globals, the script on its own fiber, the block record.
#include "blocks/script.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "model/notifier.h"
#include "model/ports.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/variables.h"
#include "platform/system.h"
#include "script/port_names.h"
#include "script/script_text.h"
#include "script/text_names.h"

namespace blk {

namespace {

// Switches a Stop makes into a script that does not unwind, before its fiber is simply dropped.
constexpr int kMaxStopSwitches = 10000;
// Longest include folder kept.
constexpr size_t kMaxIncludeFolder = 259;

char* CopyText(const char* text) {
  if (!text) return nullptr;
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

// Whether a port or variable named `name` makes a global of the script: not without a name, nor
// with a character the code page has no byte for ("Kα"), since cut short the name would stand for
// another ("K") and no script text can spell it.
bool MakesGlobal(const char16_t* name) {
  return name && name[0] && FindUnwritableCp1251(name) == kCp1251AllWritable;
}

// A global of the engine named by a port or variable name; null without one.
ScriptValue* DefineNamed(CScriptEngine& engine, const char16_t* name) {
  if (!MakesGlobal(name)) return nullptr;
  char* narrow = WideToCp1251(name);
  if (!narrow) return nullptr;
  ScriptValue* value = engine.DefineGlobal(narrow);
  std::free(narrow);
  return value;
}

// The name of the global a port or variable named `name` makes, in the code page's bytes; empty
// without one. Throws std::bad_alloc without memory.
std::string GlobalName(const char16_t* name) {
  if (!MakesGlobal(name)) return {};
  char* narrow = WideToCp1251(name);
  if (!narrow) throw std::bad_alloc();
  std::string global = narrow;
  std::free(narrow);
  return global;
}

}  // namespace

Block* IScript::Create(Scheme* scheme) { return new (std::nothrow) IScript(scheme); }

IScript::IScript(Scheme* scheme) : Block(scheme) {
  // The include folder is script text, in the code page's own bytes. A program folder the code page
  // cannot spell gets none: cut short, its path would lead into another folder.
  const std::u16string programFolder = GetProgramFolder();
  if (FindUnwritableScriptChar(programFolder.c_str()) == kCp1251AllWritable) {
    const std::string folder = WideToScriptText(programFolder.c_str());
    std::string include = folder + (folder.empty() ? "" : "\\") + "iscripts\\";
    if (include.size() > kMaxIncludeFolder) include.resize(kMaxIncludeFolder);
    engine.SetIncludeFolder(include.c_str());
  }
  engine.syncCallback = this;
  engine.portHost = this;
  width = 150;
  height = 40;
}

IScript::~IScript() {
  Stop();
  std::free(scriptText);
}

bool IScript::SetText(const char* text) {
  char* copy = CopyText(text);
  if (text && !copy) return false;
  std::free(scriptText);
  scriptText = copy;
  return true;
}

bool IScript::UsesName(const char16_t* name) {
  if (!scriptText || !MakesGlobal(name)) return false;
  char* narrow = WideToCp1251(name);
  if (!narrow) return true;  // cannot tell without memory: keep the variable
  const bool found = ScriptTextHoldsWord(scriptText, narrow);
  std::free(narrow);
  return found;
}

NamedPorts::NamesRead IScript::ReadByName() const {
  auto words = std::make_shared<const std::unordered_set<std::string>>(ScriptTextWords(scriptText));
  NamesRead read;
  read.name = [words](const char16_t* name) { return words->count(GlobalName(name)) != 0; };
  // From the last port on: a port whose name a later one has is shadowed by it.
  read.ports.resize(size_t(InputCount() + OutputCount()));
  std::unordered_set<std::u16string_view> later;
  for (size_t place = read.ports.size(); place-- > 0;) {
    const char16_t* name = place < size_t(InputCount()) ? inputs[place]->name : outputs[place - InputCount()]->name;
    if (!name || !later.insert(name).second) continue;
    const std::string global = GlobalName(name);
    read.ports[place] = !global.empty() && IsScriptNameToken(global.c_str()) && words->count(global) != 0;
  }
  return read;
}

bool IScript::FollowPortRenames(const PortRenames& renames) {
  if (!scriptText) return true;
  std::unordered_map<std::string, std::string> narrow;
  for (const auto& r : renames) {
    const std::string from = GlobalName(r.first.c_str()), to = GlobalName(r.second.c_str());
    if (from.empty() || to.empty()) return false;
    narrow.emplace(from, to);
  }
  return SetText(RenameInScriptText(scriptText, narrow).c_str());
}

bool IScript::SetInputCount(int n) {
  if (n < 0) n = 0;
  bool complete = true;
  while (InputCount() > n) RemoveLastInput();
  while (InputCount() < n) {
    if (!new (std::nothrow) Input(this, nullptr, nullptr)) {
      complete = false;
      break;
    }
  }
  FitToPortNames();
  return complete;
}

bool IScript::SetOutputCount(int n) {
  if (n < 0) n = 0;
  bool complete = true;
  while (OutputCount() > n) RemoveLastOutput();
  while (OutputCount() < n) {
    if (!new (std::nothrow) Output(this, nullptr, nullptr)) {
      complete = false;
      break;
    }
  }
  FitToPortNames();
  return complete;
}

bool IScript::OnOwnThreadFiber() const {
  return fiber::OnRecordedThread() && fiber::Current() == fiber::ThisThreadAsFiber();
}

void IScript::FreeCells() {
  delete[] inputCells;
  delete[] outputCells;
  inputCells = outputCells = nullptr;
}

bool IScript::Stop() {
  if (!scriptFiber) {
    FreeCells();
    return true;
  }
  if (!OnOwnThreadFiber()) return false;
  engine.errorFlag = true;
  for (int i = 0; i < kMaxStopSwitches && !finished; ++i) {
    resumer_ = fiber::Current();
    fiber::SwitchTo(scriptFiber);
  }
  fiber::Delete(scriptFiber);
  scriptFiber = nullptr;
  if (!finished) {  // a script that would not unwind: its run is dropped with its stack
    engine.Reset();
    finished = true;
  }
  FreeCells();
  return true;
}

bool IScript::Reset(double dt) {
  if (!fiber::ThisThreadAsFiber() || !OnOwnThreadFiber()) return false;
  if (!Stop()) return false;
  finished = true;
  // Outputs start at 0 as in every block: the script reads them back each step, so a value left
  // from the previous run would make a second run differ from the first.
  Block::Reset(dt);
  engine.dT = dt;
  engine.Reset();
  // The place of the last run's error goes with it: a clean rerun shows none.
  std::free(engine.errorFileName);
  engine.errorFileName = nullptr;
  engine.RegisterBuiltins();
  if (scheme && scheme->variables) {
    for (SchemeVariable* variable = scheme->variables->first; variable; variable = variable->next)
      if (ScriptValue* value = DefineNamed(engine, variable->name)) value->SetDouble(variable->value);
  }
  if (InputCount() > 0) inputCells = new (std::nothrow) ScriptValue*[size_t(InputCount())]();
  if (OutputCount() > 0) outputCells = new (std::nothrow) ScriptValue*[size_t(OutputCount())]();
  if ((InputCount() > 0 && !inputCells) || (OutputCount() > 0 && !outputCells)) {
    FreeCells();
    GetNotifier().ShowMessage(u"Ошибка памяти!", u"Ошибка", NoticeIcon::Error);
    return false;
  }
  for (int32_t i = 0; i < InputCount(); ++i) {
    inputCells[i] = DefineNamed(engine, inputs[size_t(i)]->name);
    if (inputCells[i]) inputCells[i]->SetDouble(Block::InputValue(size_t(i)));
  }
  for (int32_t i = 0; i < OutputCount(); ++i) {
    outputCells[i] = DefineNamed(engine, outputs[size_t(i)]->name);
    if (outputCells[i]) outputCells[i]->SetDouble(0.0);
  }
  scriptFiber = fiber::Create(fiber::kScriptStackReserve, FiberProc, this);
  if (!scriptFiber) {
    FreeCells();
    GetNotifier().ShowMessage(u"Не удалось создать Fiber!", u"Ошибка", NoticeIcon::Error);
    return false;
  }
  finished = false;
  return true;
}

void IScript::FiberProc(void* block) {
  IScript* self = static_cast<IScript*>(block);
  try {
    char* name = WideToCp1251(u"Основной");
    // The engine runs its own copy of the text: the block's text may change under a paused run.
    CScriptFile* file = self->engine.AddText(name ? name : "", self->scriptText ? self->scriptText : "");
    std::free(name);
    if (!file) self->engine.Error("Can't create file object!\n");
    else self->engine.ExecuteList(file->text);
  } catch (...) {
    self->engine.errorFlag = true;
  }
  self->engine.Reset();
  self->finished = true;
  for (;;) fiber::SwitchTo(self->resumer_);  // never resumed again
}

void IScript::OnSync() { fiber::SwitchTo(resumer_); }

namespace {

template <typename Port>
int32_t FindPortNamed(const PortList<Port>& ports, const char16_t* name) {
  for (size_t i = 0; i < ports.size(); ++i)
    if (ports[i]->name && std::u16string_view(ports[i]->name) == name) return int32_t(i);
  return -1;
}

}  // namespace

int32_t IScript::FindInput(const char16_t* name) const { return FindPortNamed(inputs, name); }

int32_t IScript::FindOutput(const char16_t* name) const { return FindPortNamed(outputs, name); }

double IScript::InputValue(int32_t index) const {
  return index >= 0 && index < InputCount() ? Block::InputValue(size_t(index)) : 0.0;
}

ScriptValue* IScript::OutputCell(int32_t index) const {
  return outputCells && index >= 0 && index < OutputCount() ? outputCells[index] : nullptr;
}

void IScript::Tick(double) {
  if (!scriptFiber || finished || !OnOwnThreadFiber()) return;
  for (int32_t i = 0; i < InputCount(); ++i)
    if (inputCells[i]) inputCells[i]->SetDouble(Block::InputValue(size_t(i)));
  for (int32_t i = 0; i < OutputCount(); ++i)
    if (outputCells[i]) outputCells[i]->SetDouble(Block::OutputValue(size_t(i)));
  resumer_ = fiber::Current();
  fiber::SwitchTo(scriptFiber);
  if (finished) return;
  for (int32_t i = 0; i < OutputCount(); ++i)
    if (outputCells[i]) Block::OutputValue(size_t(i)) = outputCells[i]->ToDouble();
}

NamedPorts::OwnNameRule IScript::OwnNameRefusals() const {
  return [reserved = ReservedNames(scheme)](const char16_t* name, bool) { return ScriptNameRefusal(name, reserved); };
}

bool IScript::Save(CStream* stream) {
  if (!stream->WriteInt32(InputCount()) || !stream->WriteInt32(OutputCount()) || !Block::Save(stream)) return false;
  for (Input* input : inputs)
    if (!stream->WriteWString(input->name)) return false;
  for (Output* output : outputs)
    if (!stream->WriteWString(output->name)) return false;
  return stream->WriteString(scriptText);
}

bool IScript::Load(CStream* stream) {
  int32_t inputCount = 0, outputCount = 0;
  if (!stream->ReadInt32(inputCount) || !stream->ReadInt32(outputCount)) return false;
  // Every port name takes at least its 4-byte length: counts the record cannot hold are refused.
  if (inputCount < 0 || outputCount < 0 || (int64_t(inputCount) + outputCount) * 4 > stream->GetRemaining())
    return false;
  if (!SetInputCount(inputCount) || !SetOutputCount(outputCount) || !Block::Load(stream)) return false;
  for (Input* input : inputs) {
    char16_t* name = nullptr;
    if (!stream->ReadWString(name)) return false;
    input->SetName(name);
    std::free(name);
  }
  for (Output* output : outputs) {
    char16_t* name = nullptr;
    if (!stream->ReadWString(name)) return false;
    output->SetName(name);
    std::free(name);
  }
  char* text = nullptr;
  if (!stream->ReadString(text)) return false;
  std::free(scriptText);
  scriptText = text;
  return true;
}

}  // namespace blk

void RegisterScriptBlocks() { RegisterBlockCreator("IScript", &blk::IScript::Create); }
