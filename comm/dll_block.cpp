// The plug-in block (see dll_block.h).
#include "comm/dll_block.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "comm/limits.h"
#include "model/notifier.h"
#include "model/parameter.h"
#include "model/ports.h"
#include "model/registry.h"
#include "model/stream.h"

namespace blk {

namespace {

// Hosts a block whose ports, parameters and behaviour come from a plug-in library. SetLibrary
// picks the library and CreatePluginBlock runs a kind's create function, during which the Declare
// and Add methods fill in ports and parameters; FitToPortNames then sizes the block. Reset, Tick
// and GetMaxDT forward to the library with pluginBlock as the handle. Load goes through the same
// order before it reads links, values and the plug-in's own bytes, because those need existing
// ports and parameters to land in. Parameters point into plug-in memory, so they are deleted
// whenever the plug-in block goes.
constexpr int32_t kPortPitch = 20;
constexpr int32_t kNameMargin = 10;
constexpr int32_t kBodyWidth = 150;
constexpr int32_t kFontHeight = -12;
constexpr char16_t kFontFace[] = u"MS Shell Dlg";
// The spin step of a plug-in's double parameter.
constexpr double kDoubleParameterStep = 2.0;
// A stored link record: the source id alone when unconnected, else id, output index and route.
constexpr int64_t kConnectedLinkBytes = 16;

// These values are written into the record as type bytes, so renumbering them would make saved
// schemes unreadable. STORED_TEXT must stay the highest, since LoadParameters refuses any larger
// byte.
enum StoredParameterType : uint8_t { STORED_BOOL = 0, STORED_CHOICE = 1, STORED_TEXT = 2 };

// Whatever is neither a bool nor a choice is stored as text, so such a parameter still matches its
// record if the plug-in changes its numeric type.
uint8_t StoredTypeOf(const Parameter* p) {
  if (p->kind == PARAM_BOOL) return STORED_BOOL;
  return p->IsChoice() ? STORED_CHOICE : STORED_TEXT;
}

// Skips one stored parameter value of the type; false on a short record.
bool SkipParameterValue(CStream* stream, uint8_t type) {
  if (type == STORED_BOOL) {
    uint8_t b;
    return stream->ReadByte(b);
  }
  if (type == STORED_CHOICE) {
    int32_t v;
    return stream->ReadInt32(v);
  }
  // Starts as null so that the free below is harmless when the read fails before setting it.
  char16_t* text = nullptr;
  bool ok = stream->ReadWString(text);
  std::free(text);
  return ok;
}

// The margin is a lower bound, not an addition: names measuring 4 and 37 give 37, and no names at
// all give 10.
int32_t WidestName(const std::vector<const char16_t*>& names) {
  int32_t widest = kNameMargin;
  for (const char16_t* name : names)
    if (name && *name) widest = std::max(widest, GetNotifier().MeasureText(name, kFontFace, kFontHeight, 0).width);
  return widest;
}

// Turns an empty text into null, the same form in which the Declare methods pass texts to a new
// port.
template <typename Port>
void Relabel(Port* port, const char16_t* name, const char16_t* description) {
  port->SetName(name && *name ? name : nullptr);
  port->SetDescription(description && *description ? description : nullptr);
}

}  // namespace

Block* DLLBlock::Create(Scheme* scheme) { return new (std::nothrow) DLLBlock(scheme); }

DLLBlock::DLLBlock(Scheme* scheme) : Block(scheme) {
  width = kInitialWidth;
  height = kInitialHeight;
}

DLLBlock::~DLLBlock() {
  // Needed on its own, because SetLibrary returns at once when the library is already null.
  DestroyPluginBlock();
  SetLibrary(nullptr);
}

// ---- Library and kind --------------------------------------------------------------------------

void DLLBlock::SetLibrary(PluginLibrary* newLibrary) {
  // Choosing the same library again keeps the plug-in block and its settings.
  if (newLibrary == library) return;
  DestroyPluginBlock();
  if (newLibrary) newLibrary->AddReference();
  PluginLibrary* old = library;
  library = newLibrary;
  // Released last: the plug-in block was destroyed through this library's own code, and the member
  // no longer points to it.
  if (old) old->Release();
}

void DLLBlock::DestroyPluginBlock() {
  // Must run while library is still set, since the destroy function belongs to the plug-in.
  if (pluginBlock && library) library->blockDestroy(pluginBlock);
  pluginBlock = nullptr;
  kindId = nullptr;
  // The parameters point into the plug-in block's memory: they go with it.
  DeleteParameters();
}

void DLLBlock::DeleteParameters() {
  while (firstParameter) {
    Parameter* p = firstParameter;
    // The next pointer has to be read before the parameter holding it is deleted.
    firstParameter = p->next;
    delete p;
  }
  // Cleared after the parameters, which keep pointers to these strings.
  texts_.clear();
}

// Existing ports are not removed first. The counters go back to 0, the declare calls relabel ports
// in place, and only the surplus is cut afterwards: with 3 inputs and a kind that declares 2,
// inputs 0 and 1 are reused and input 2 is removed.
bool DLLBlock::CreatePluginBlock(const PluginBlockKind& kind) {
  DestroyPluginBlock();
  caption = u"DLL";
  nextInput = 0;
  nextOutput = 0;
  creating = true;
  try {
    pluginBlock = kind.create(this);
  } catch (...) {
    // The flag has to drop on this path too, or the block would go on accepting declarations after
    // the create function has ended.
    creating = false;
    DeleteParameters();
    throw;
  }
  creating = false;
  if (!pluginBlock) {
    // What a failed create declared may point into memory it has freed.
    DeleteParameters();
    return false;
  }
  // Set only after success, so a failed create leaves both pluginBlock and kindId null.
  kindId = kind.kindId;
  while (InputCount() > std::max(nextInput, 0)) RemoveLastInput();
  while (OutputCount() > std::max(nextOutput, 0)) RemoveLastOutput();
  return true;
}

void DLLBlock::FitToPortNames() {
  // With 3 inputs and 1 output the height is 20 * (3 + 1) = 80, one pitch more than the longer
  // side needs.
  height = kPortPitch * (std::max(InputCount(), OutputCount()) + 1);
  if (GetNotifier().CanMeasureText()) {
    std::vector<const char16_t*> in, out;
    for (Input* i : inputs) in.push_back(i->name);
    for (Output* o : outputs) out.push_back(o->name);
    // With a widest input name of 42 and no output names this is 42 + 10 + 150 = 202. Where text
    // cannot be measured the width stays as it was.
    width = WidestName(in) + WidestName(out) + kBodyWidth;
  }
  LayoutPorts();
}

// ---- Host table services -----------------------------------------------------------------------

int32_t DLLBlock::DeclareInput(const char16_t* name, const char16_t* description) {
  // The upper bound keeps the increment at the end from overflowing.
  if (nextInput < 0 || nextInput == INT32_MAX) return -1;
  // A port left from the previous kind is reused; only past the last one is a new port made. The
  // index returned is the one before the increment, so the first declared input is 0.
  if (nextInput < InputCount()) {
    Relabel(inputs[nextInput], name, description);
  } else if (!new (std::nothrow) Input(this, name && *name ? name : nullptr,
                                       description && *description ? description : nullptr)) {
    return -1;
  }
  return nextInput++;
}

int32_t DLLBlock::DeclareOutput(const char16_t* name, const char16_t* description) {
  if (nextOutput < 0 || nextOutput == INT32_MAX) return -1;
  if (nextOutput < OutputCount()) {
    Relabel(outputs[nextOutput], name, description);
  } else if (!new (std::nothrow) Output(this, name && *name ? name : nullptr,
                                        description && *description ? description : nullptr)) {
    return -1;
  }
  return nextOutput++;
}

double DLLBlock::InputValue(int32_t index) const {
  // The index comes from the plug-in, so one out of range reads as 0 instead of reaching the port
  // list; SetOutputValue ignores such an index.
  return index >= 0 && index < InputCount() ? Block::InputValue(index) : 0.0;
}

void DLLBlock::SetOutputValue(int32_t index, double value) {
  if (index >= 0 && index < OutputCount()) Block::OutputValue(index) = value;
}

const char16_t* DLLBlock::KeepText(const char16_t* text) {
  if (!text) return nullptr;
  // A deque does not move its elements when it grows at the end. In a vector, growth would move
  // short strings, whose characters lie inside the string object, and the pointers already handed
  // out would dangle.
  texts_.emplace_back(text);
  return texts_.back().c_str();
}

Parameter* DLLBlock::AddDoubleParameter(const char16_t* text, double* value, double minimum, double maximum) {
  return Parameter::InitDouble(this, KeepText(text), value, minimum, maximum, kDoubleParameterStep);
}

Parameter* DLLBlock::AddIntParameter(const char16_t* text, int32_t* value, int32_t minimum, int32_t maximum) {
  static_assert(sizeof(int) == sizeof(int32_t), "parameters hold int32 values as int");
  return Parameter::InitInt(this, KeepText(text), reinterpret_cast<int*>(value), minimum, maximum);
}

Parameter* DLLBlock::AddChoiceParameter(const char16_t* text, int32_t* value, const char16_t* choices) {
  // A null choice list becomes an empty text, so the parameter gets a real pointer; a null caption
  // stays null.
  return Parameter::InitChoice(this, KeepText(text), reinterpret_cast<int*>(value), KeepText(choices ? choices : u""));
}

Parameter* DLLBlock::AddBoolParameter(const char16_t* text, dalv_bool* value) {
  // The plug-in's byte is used in place through a bool pointer, which works only while both have
  // the same size.
  static_assert(sizeof(bool) == sizeof(dalv_bool), "a plug-in's bool is one byte");
  return Parameter::InitBool(this, KeepText(text), reinterpret_cast<bool*>(value));
}

// ---- Run ---------------------------------------------------------------------------------------

bool DLLBlock::Reset(double dt) {
  if (!pluginBlock || !library) {
    ShowError(u"Блок \"DLL-плагина\" не загружен!", u"Ошибка");
    return false;
  }
  return library->blockReset(pluginBlock, dt) != 0;
}

void DLLBlock::Tick(double dt) {
  if (pluginBlock && library) library->blockTick(pluginBlock, dt);
}

double DLLBlock::GetMaxDT() {
  return pluginBlock && library ? library->blockGetMaxDT(pluginBlock) : kNoStepLimit;
}

// ---- Record ------------------------------------------------------------------------------------

bool DLLBlock::SaveParameters(CStream* stream) {
  // The count precedes the values in the record, so the list is walked once to count and once to
  // write.
  int32_t count = 0;
  for (Parameter* p = firstParameter; p; p = p->next) ++count;
  if (!stream->WriteInt32(count)) return false;
  for (Parameter* p = firstParameter; p; p = p->next) {
    uint8_t type = StoredTypeOf(p);
    if (!stream->WriteByte(type)) return false;
    // A plug-in's bool is read as its byte: any value other than 0 is true.
    bool saved = type == STORED_BOOL ? stream->WriteByte(*static_cast<const uint8_t*>(p->value) != 0 ? 1 : 0)
                                     : p->Save(stream);
    if (!saved) return false;
  }
  return true;
}

// Asks the plug-in twice: a null buffer gets the size, then a buffer of that size gets the bytes.
// An answer of 12 writes the int32 12 and 12 bytes; an answer of -1 writes just the int32 0. Needs
// both library and pluginBlock, which Save checks.
bool DLLBlock::SavePluginData(CStream* stream) {
  int32_t size = 0;
  try {
    size = library->blockSave(pluginBlock, nullptr);
  } catch (...) {
    size = 0;  // a failed size query stores no data
  }
  if (size < 0) size = 0;
  if (!stream->WriteInt32(size)) return false;
  if (size == 0) return true;
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(static_cast<size_t>(size));
    library->blockSave(pluginBlock, buffer.data());
  } catch (...) {
    // Unlike a failed size query this fails the save, because the size is already in the stream.
    return false;
  }
  return stream->WriteAll(buffer.data(), size);
}

bool DLLBlock::Save(CStream* stream) {
  if (!stream->WriteInt32(id) || !stream->WriteInt32(x) || !stream->WriteInt32(y)) return false;
  if (!stream->WriteWString(library && !library->path.empty() ? library->path.c_str() : nullptr)) return false;
  if (!stream->WriteString(kindId)) return false;
  if (!stream->WriteInt32(InputCount())) return false;
  for (Input* input : inputs)
    if (!input->Save(stream)) return false;
  if (!SaveParameters(stream)) return false;
  if (!pluginBlock || !library) return true;
  return SavePluginData(stream);
}

bool DLLBlock::LoadInputs(CStream* stream) {
  int32_t count = 0;
  if (!stream->ReadInt32(count)) return false;
  // Each link record takes at least 4 bytes, so 40 bytes left allow at most 10 inputs. Dividing
  // the remainder avoids the overflow that multiplying the count could cause.
  if (count < 0 || count > stream->GetRemaining() / static_cast<int64_t>(sizeof(int32_t))) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (i < InputCount()) {
      if (!inputs[i]->Load(stream)) return false;
      continue;
    }
    // A link of an input the kind no longer declares is skipped over.
    int32_t source = 0;
    if (!stream->ReadInt32(source)) return false;
    if (source != 0 && stream->GetRemaining() < kConnectedLinkBytes) return false;
    if (source != 0) stream->Seek(kConnectedLinkBytes, 1);
  }
  return true;
}

// Values are matched by position and type, not by caption. If the record holds bool, text and the
// kind now declares choice, text, the first value is skipped and the second is loaded. Parameters
// without a matching value keep what the create function gave them.
bool DLLBlock::LoadParameters(CStream* stream) {
  int32_t count = 0;
  if (!stream->ReadInt32(count)) return false;
  if (count < 0 || count > stream->GetRemaining() / limits::kPluginParameterRecordMinBytes) return false;
  Parameter* p = firstParameter;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t type = 0;
    // The length of a value of unknown type cannot be told, so it cannot be skipped over and the
    // load fails.
    if (!stream->ReadByte(type) || type > STORED_TEXT) return false;
    if (p && StoredTypeOf(p) == type) {
      if (type == STORED_BOOL) {
        uint8_t b = 0;
        if (!stream->ReadByte(b)) return false;
        *static_cast<uint8_t*>(p->value) = b != 0;
      } else if (!p->Load(stream)) {
        return false;
      }
    } else if (!SkipParameterValue(stream, type)) {
      return false;
    }
    if (p) p = p->next;
  }
  return true;
}

bool DLLBlock::LoadPluginData(CStream* stream) {
  int32_t size = 0;
  if (!stream->ReadInt32(size)) return false;
  // Checked before the buffer is allocated, so a damaged size cannot ask for more memory than the
  // record has bytes.
  if (size < 0 || size > stream->GetRemaining()) return false;
  // With no stored bytes the plug-in is not called and keeps the state its create function left.
  if (size == 0) return true;
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (!stream->ReadAll(data.data(), size)) return false;
  try {
    return library->blockLoad(pluginBlock, data.data(), size) != 0;
  } catch (...) {
    return false;
  }
}

bool DLLBlock::Load(CStream* stream) {
  int32_t storedId = 0, left = 0, top = 0;
  if (!stream->ReadInt32(storedId) || !stream->ReadInt32(left) || !stream->ReadInt32(top)) return false;
  id = storedId;
  SetRect(left, top, width, height);
  char16_t* path = nullptr;
  if (!stream->ReadWString(path)) return false;
  if (path) {
    PluginLibrary* found = LoadPlugin(path);
    std::free(path);
    if (!found) return false;
    // Takes the block's own reference and destroys an earlier plug-in block, so it must come
    // before the kind is created.
    SetLibrary(found);
  }
  char* storedKind = nullptr;
  if (!stream->ReadString(storedKind)) return false;
  const PluginBlockKind* kind = storedKind && library ? library->FindKind(storedKind) : nullptr;
  std::free(storedKind);
  // A kind id the library does not know is not an error: the block loads without a plug-in block.
  // A known kind whose create function gives null fails the load.
  if (kind && !CreatePluginBlock(*kind)) return false;
  FitToPortNames();
  if (!LoadInputs(stream) || !LoadParameters(stream)) return false;
  // Without a plug-in block the rest of the record is left unread.
  if (!pluginBlock || !library) return true;
  return LoadPluginData(stream);
}

}  // namespace blk

void RegisterPluginBlock() { RegisterBlockCreator("DLLBlock", &blk::DLLBlock::Create); }
