// The AVR block: creation, ports and their pins, the record, the check, reset and tick, firmware
// reloads and the part-description folder.
#include "avr/avr_block.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "avr/file_text.h"
#include "avr/hex.h"
#include "avr/limits.h"
#include "avr/symbols.h"
#include "blocks/sampling.h"
#include "model/notifier.h"
#include "model/registry.h"
#include "model/stream.h"
#include "model/text.h"
#include "platform/file.h"
#include "platform/system.h"

namespace {

#ifdef _WIN32
// Wraps the simulated microcontroller as a block of a scheme, tying block inputs and outputs to
// package pins and simulated time to CPU clocks. A port's description names its pin; MapPorts
// turns the descriptions into pin numbers at Reset, and Tick uses those numbers to pass voltages
// in, run the clocks that fit into the step and pass voltages out. Firmware comes from a hex file
// whose path and write time are kept, so that Reset can notice a newer file and load it again.
// Save and Load share one field order, in which the part description has to be read before the
// memory images, because it sets their sizes.
constexpr char16_t kSeparator = u'\\';
#else
constexpr char16_t kSeparator = u'/';
#endif

constexpr char16_t kCaption[] = u"Микропроцессор AVR";
constexpr char16_t kPartExtension[] = u".xml";
constexpr char16_t kErrorCaption[] = u"Ошибка";
constexpr char16_t kWarningCaption[] = u"Предупреждение";
// Sizes of the names "MS Shell Dlg" measures the port names in.
constexpr char16_t kPortFont[] = u"MS Shell Dlg";
constexpr int32_t kPortFontHeight = -12;
constexpr int32_t kMinNameWidth = 10, kBodyWidth = 90, kMinHeight = 40, kPortPitch = 24, kPortMargin = 20;
// The large-step question and the step-lowering rule, in clock periods.
constexpr double kLargeStepPeriods = 1000.0, kCheckStepPeriods = 10.0;
// Timed map-file notices.
constexpr int32_t kMapLoadedMilliseconds = 2000, kNoMapMilliseconds = 4500;
// The smallest record of a port (two empty wide strings) and of a symbol (kind, empty name, value).
constexpr int64_t kSmallestPortBytes = 8, kSmallestSymbolBytes = 9;

// While this is not empty it replaces the folder search. File names are appended to it directly,
// so it has to end in a separator.
std::u16string g_testFolder;

bool WriteInt64(CStream* stream, int64_t value) {
  uint8_t bytes[8];
  // The lowest byte goes first whatever the byte order of the host: 258 is written as 2, 1 and six
  // zeros.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  return stream->WriteAll(bytes, 8);
}

bool ReadInt64(CStream* stream, int64_t& value) {
  uint8_t bytes[8];
  if (!stream->ReadAll(bytes, 8)) return false;
  uint64_t v = 0;
  // Starts from the last byte, the highest, and shifts the earlier ones in below it. A short read
  // has already returned with value untouched.
  for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[i];
  value = static_cast<int64_t>(v);
  return true;
}

// A model name that could reach a file outside the folder.
bool LeavesFolder(const char16_t* name) {
  std::u16string text(name);
  // A colon is refused as well because it can name a drive. Two dots are refused anywhere, so even
  // "a..b" does not pass.
  return text.find_first_of(u"\\/:") != std::u16string::npos || text.find(u"..") != std::u16string::npos;
}

bool SymbolValueInRange(int32_t kind, int32_t value) {
  switch (kind) {
    case avr::kSymbolRegister: return value >= 0 && value <= avr::limits::kMaxRegisterSymbol;
    case avr::kSymbolData:
    case avr::kSymbolRegisterName: return value >= 0 && value <= avr::limits::kMaxDataSymbol;
    case avr::kSymbolCode: return value >= 0 && value <= avr::limits::kMaxCodeSymbol;
    // An unknown kind has no valid range, so a symbol table holding one is refused by LoadSymbols.
    default: return false;
  }
}

// Guards the divisions by the frequency in this block: NaN, infinity, zero and negative values all
// fail here.
bool FrequencyValid(double f) { return std::isfinite(f) && f > 0.0 && f <= avr::limits::kMaxFrequency; }

// The map file beside the firmware: its name with the extension replaced by ".map" (a dot in a
// folder name is no extension).
std::u16string MapPathOf(const std::u16string& hex) {
  size_t dot = hex.find_last_of(u'.');
  size_t slash = hex.find_last_of(u"\\/");
  // Examples: "main.hex" gives "main.map", "fw.v2/main" gives "fw.v2/main.map" because its dot
  // lies before the slash, and ".hex" gives ".hex.map" because a leading dot is taken as part of
  // the name.
  if (dot == std::u16string::npos || dot == 0 || (slash != std::u16string::npos && dot < slash)) return hex + u".map";
  return hex.substr(0, dot) + u".map";
}

// Each port's name and description, in order.
template <typename Port>
bool ReadPortTexts(CStream* stream, const blk::PortList<Port>& ports) {
  for (Port* port : ports) {
    char16_t *name = nullptr, *description = nullptr;
    bool ok = stream->ReadWString(name) && stream->ReadWString(description);
    // A port changes only when both of its texts were read; the buffers are freed either way, also
    // after the second read failed.
    if (ok) {
      port->SetName(name);
      port->SetDescription(description);
    }
    std::free(name);
    std::free(description);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

void SetAvrFolderForTests(const std::u16string& folder) { g_testFolder = folder; }

std::u16string GetAvrFolder() {
  if (!g_testFolder.empty()) return g_testFolder;
  const std::u16string beside = GetExecutableFolder() + kSeparator + u"AVR";
  if (FileExists(beside.c_str())) return beside + kSeparator;
  const std::u16string besideLibrary = GetModuleFolder() + kSeparator + u"AVR";
  // When neither folder exists the path beside the executable is returned, so callers get a path
  // that may not exist.
  return (FileExists(besideLibrary.c_str()) ? besideLibrary : beside) + kSeparator;
}

std::vector<std::u16string> ListAvrModels() {
  const size_t extension = std::char_traits<char16_t>::length(kPartExtension);
  auto upper = [](char16_t c) { return ToUpperCyrillicChar(c); };
  std::vector<std::u16string> models;
  for (std::u16string& name : ListFolderFiles(GetAvrFolder().c_str())) {
    // As "*.xml" finds them: the extension in any case.
    if (name.size() <= extension ||
        !std::equal(name.end() - static_cast<std::ptrdiff_t>(extension), name.end(), kPartExtension,
                    [&](char16_t a, char16_t b) { return upper(a) == upper(b); }))
      continue;
    // The size test above skips a file called just ".xml", so a model name has at least one
    // character.
    models.push_back(name.substr(0, name.size() - extension));
  }
  // Both sides are compared in upper case, the same folding as for the extension, so case does not
  // affect the order.
  std::sort(models.begin(), models.end(), [&](const std::u16string& a, const std::u16string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char16_t x, char16_t y) { return upper(x) < upper(y); });
  });
  return models;
}

namespace blk {

Block* AVR::Create(Scheme* scheme) {
  AVR* block = new (std::nothrow) AVR(scheme);
  // Neither allocation throws, so a missing simulator shows as a null avr. Such a block is deleted
  // here, which is why the other methods use avr without a test.
  if (block && !block->avr) {
    delete block;
    return nullptr;
  }
  return block;
}

AVR::AVR(Scheme* scheme) : Block(scheme), avr(new (std::nothrow) avr::AVR()) {
  width = kInitialWidth;
  height = kInitialHeight;
  FitToPorts();
}

AVR::~AVR() {
  std::free(modelName);
  std::free(hexPath);
}

void AVR::SetInputCount(int32_t n) {
  if (n < 0) n = 0;
  while (InputCount() > n) RemoveLastInput();
  // The pointer is not kept: the loop relies on the constructor adding the port to this block.
  // When memory runs out the count stays below n, and LoadPorts compares the counts afterwards to
  // notice it.
  while (InputCount() < n)
    if (!new (std::nothrow) Input(this, nullptr, nullptr)) break;
  FitToPorts();
}

void AVR::SetOutputCount(int32_t n) {
  if (n < 0) n = 0;
  while (OutputCount() > n) RemoveLastOutput();
  while (OutputCount() < n)
    if (!new (std::nothrow) Output(this, nullptr, nullptr)) break;
  FitToPorts();
}

void AVR::FitToPorts() {
  Notifier& notifier = GetNotifier();
  // Without text measurement the present width stays; the height depends on the port counts alone
  // and is set in both cases.
  if (notifier.CanMeasureText()) {
    int32_t widestIn = kMinNameWidth, widestOut = kMinNameWidth;
    for (Input* in : inputs)
      if (in->name) widestIn = std::max(widestIn, notifier.MeasureText(in->name, kPortFont, kPortFontHeight, 0).width);
    for (Output* out : outputs)
      if (out->name) widestOut = std::max(widestOut, notifier.MeasureText(out->name, kPortFont, kPortFontHeight, 0).width);
    width = widestIn + widestOut + kBodyWidth;
  }
  // The longer side decides: three inputs and one output give 24 * 3 + 20 = 92, while a block
  // without ports would get 20 and is raised to 40.
  height = std::max(kMinHeight, kPortPitch * std::max(InputCount(), OutputCount()) + kPortMargin);
  LayoutPorts();
}

// Compares the description with the pin's whole name list, not with single items as
// FindPinByFunction does: for a pin named "PB1,OC1A" the description has to be exactly that. A
// null description counts as empty text and matches the first pin that has no name. The result is
// 0 when nothing matches or the conversion fails.
int32_t AVR::FindPin(const char16_t* description) const {
  char* wanted = WideToUtf8(description ? description : u"");
  if (!wanted) return 0;
  int32_t found = 0;
  for (int32_t pin = 1; pin <= avr->pinCount && pin <= avr::limits::kMaxPins && !found; ++pin) {
    const char* name = avr->PinName(pin);
    if (std::strcmp(name ? name : "", wanted) == 0) found = pin;
  }
  std::free(wanted);
  return found;
}

std::u16string AVR::GetPartDescriptionPath() const {
  // An empty path stands for no model or a refused name; LoadPartDescription then fails without
  // touching the disk.
  if (!modelName || LeavesFolder(modelName)) return std::u16string();
  return GetAvrFolder() + modelName + kPartExtension;
}

bool AVR::LoadPartDescription() {
  std::u16string path = GetPartDescriptionPath();
  return !path.empty() && avr->LoadPartDescriptionFile(path.c_str());
}

// ---- Record

bool AVR::Save(CStream* stream) {
  // The port counts come before the common record because Load has to create the ports and fit the
  // block to them first; the size in the common record then replaces the fitted one.
  if (!stream->WriteInt32(InputCount()) || !stream->WriteInt32(OutputCount()) || !SaveCommon(stream)) return false;
  for (Input* in : inputs)
    if (!stream->WriteWString(in->name) || !stream->WriteWString(in->description)) return false;
  for (Output* out : outputs)
    if (!stream->WriteWString(out->name) || !stream->WriteWString(out->description)) return false;
  if (!stream->WriteWString(modelName) || !stream->WriteString(avr->packageName) ||
      !stream->WriteDouble(avr->frequency) || !stream->WriteDouble(avr->vcc) || !stream->WriteWString(hexPath) ||
      !WriteInt64(stream, hexFileTime) || !SaveSymbols(stream))
    return false;
  // Both sizes go ahead of the images so that LoadMemories can compare them with the part before
  // it takes a single word.
  if (!stream->WriteInt32(static_cast<int32_t>(avr->flashWords)) || !stream->WriteInt32(static_cast<int32_t>(avr->eepromSize)))
    return false;
  for (uint32_t i = 0; i < avr->flashWords; ++i)
    if (!stream->WriteUInt16(avr->flash[i])) return false;
  return stream->WriteAll(avr->eeprom, avr->eepromSize);
}

bool AVR::SaveSymbols(CStream* stream) {
  const avr::MapSymbolTable& table = avr->symbols;
  if (!stream->WriteInt32(table.count)) return false;
  for (int32_t i = 0; i < table.count; ++i) {
    const avr::MapSymbol& s = table.entries[i];
    if (!stream->WriteByte(static_cast<uint8_t>(s.kind)) || !stream->WriteString(s.name) || !stream->WriteInt32(s.value))
      return false;
    // The size follows for data symbols alone, and LoadSymbols has to test the same kind, or the
    // fields after it would be read out of place.
    if (s.kind == avr::kSymbolData && !WriteInt64(stream, s.size)) return false;
  }
  return true;
}

bool AVR::Load(CStream* stream) {
  if (!LoadPorts(stream)) return false;
  std::free(modelName);
  modelName = nullptr;
  std::free(avr->packageName);
  avr->packageName = nullptr;
  // The package name has to be in place before the part description is read, which keeps the
  // chosen name while it clears the rest.
  if (!stream->ReadWString(modelName) || !stream->ReadString(avr->packageName)) return false;
  // A model name that could leave the folder is refused like a missing file.
  if (modelName && (LeavesFolder(modelName) || !LoadPartDescription())) {
    ShowError(u"Ошибка загрузки XML-файла с описанием AVR!", kErrorCaption);
    return false;
  }
  double vcc = 0.0;
  std::free(hexPath);
  hexPath = nullptr;
  if (!stream->ReadDouble(avr->frequency) || !stream->ReadDouble(vcc) || !stream->ReadWString(hexPath) ||
      !ReadInt64(stream, hexFileTime))
    return false;
  // A voltage that is not finite and positive becomes the default. The frequency is taken as
  // stored, and CheckParams refuses a bad one before the run.
  avr->vcc = std::isfinite(vcc) && vcc > 0.0 ? vcc : avr::limits::kDefaultVcc;
  return LoadSymbols(stream) && LoadMemories(stream);
}

bool AVR::LoadPorts(CStream* stream) {
  int32_t inputCount = 0, outputCount = 0;
  // The counts are held against the bytes left before any port is created: with 80 bytes left at
  // most 10 ports are accepted. The sum is formed in 64 bits because two large counts could
  // overflow 32.
  if (!stream->ReadInt32(inputCount) || !stream->ReadInt32(outputCount) || inputCount < 0 || outputCount < 0 ||
      static_cast<int64_t>(inputCount) + outputCount > stream->GetRemaining() / kSmallestPortBytes)
    return false;
  SetInputCount(inputCount);
  SetOutputCount(outputCount);
  // The stored size stays: the ports were fitted before the common record.
  if (InputCount() != inputCount || OutputCount() != outputCount || !LoadCommon(stream)) return false;
  return ReadPortTexts(stream, inputs) && ReadPortTexts(stream, outputs);
}


bool AVR::LoadSymbols(CStream* stream) {
  avr::MapSymbolTable& table = avr->symbols;
  table.Clear();
  int32_t count = 0;
  // The same bound keeps a damaged count from asking for a huge table: 90 bytes left allow at most
  // 10 symbols.
  if (!stream->ReadInt32(count) || count < 0 || count > stream->GetRemaining() / kSmallestSymbolBytes ||
      !table.Resize(count))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    avr::MapSymbol& s = table.entries[i];
    uint8_t kind = 0;
    if (!stream->ReadByte(kind) || !stream->ReadString(s.name) || !stream->ReadInt32(s.value)) return false;
    s.kind = kind;
    // Kinds without a stored size get 1; for a data symbol the value read below replaces it and is
    // clamped into the allowed range instead of being refused.
    s.size = 1;
    if (!SymbolValueInRange(s.kind, s.value)) return false;
    if (s.kind == avr::kSymbolData) {
      if (!ReadInt64(stream, s.size)) return false;
      s.size = std::clamp<int64_t>(s.size, 0, avr::limits::kMaxSymbolSize);
    }
  }
  return true;
}

// The images are taken only when both sizes are those of the part description read; otherwise
// the rest of the record stays unread and the load still succeeds.
bool AVR::LoadMemories(CStream* stream) {
  int32_t flashWords = 0, eepromSize = 0;
  if (!stream->ReadInt32(flashWords) || !stream->ReadInt32(eepromSize)) return false;
  // The signs are tested before the casts, since a negative size would otherwise turn into a large
  // unsigned one.
  if (flashWords < 0 || eepromSize < 0 || static_cast<uint32_t>(flashWords) != avr->flashWords ||
      static_cast<uint32_t>(eepromSize) != avr->eepromSize)
    return true;
  for (uint32_t i = 0; i < avr->flashWords; ++i)
    if (!stream->ReadUInt16(avr->flash[i])) return false;
  return stream->ReadAll(avr->eeprom, avr->eepromSize);
}

// ---- Run

bool AVR::CheckParams() {
  if (!Block::CheckParams()) return false;
  if (!FrequencyValid(avr->frequency)) {
    ShowError(u"Задайте частоту AVR!", kErrorCaption);
    return false;
  }
  // A coarse step is lowered to one clock period for the whole scheme. At 16 MHz the limit of 10
  // periods is 0.625 microseconds, and a step above it becomes 62.5 nanoseconds. Without a user to
  // ask the step is left alone.
  if (GetNotifier().AsksUser() && g_calcStep > kCheckStepPeriods / avr->frequency) g_calcStep = 1.0 / avr->frequency;
  return true;
}

double AVR::GetMaxDT() {
  // At 16 MHz this is 1000 periods, or 62.5 microseconds, the same limit above which Reset asks
  // whether to go on.
  return FrequencyValid(avr->frequency) ? kLargeStepPeriods / avr->frequency : Block::GetMaxDT();
}

// Returns 1 to reload and 0 to keep the program; Reset takes a negative answer, possible only
// where cancelling is allowed, as a refusal to start the run.
int AVR::CheckHexReload(bool allowCancel) {
  // Only an ordinary file: a device or pipe named in a scheme could block the run.
  if (!hexPath || !IsRegularFile(hexPath)) return 0;
  const int64_t onDisk = GetFileWriteTime(hexPath);
  // Any difference in time counts, an older file included. A version that already failed to load
  // is not offered again until its write time changes.
  if (onDisk == hexFileTime || (failedHexTime != 0 && onDisk == failedHexTime)) return 0;
  Notifier& notifier = GetNotifier();
  // With nobody to ask, a changed file is reloaded without a question.
  if (!notifier.AsksUser()) return 1;
  static constexpr char16_t kQuestion[] = u"Перезагрузить обновленный hex-файл?";
  if (allowCancel) return notifier.AskQuestionWithCancel(kQuestion, kCaption);
  return notifier.AskQuestion(kQuestion, kCaption) ? 1 : 0;
}

bool AVR::LoadHexFrom(const char16_t* path, bool showNotices, const std::function<void()>& beforeChange) {
  // Counts attempts, so it also rises when the load fails.
  ++firmwareLoads;
  std::string text;
  std::vector<uint16_t> image;
  const uint32_t words = std::min(avr->flashWords, avr::limits::kFlashWords);
  // The time is taken before the text is read. If the file is rewritten in between, the stored
  // time differs from the one on disk and CheckHexReload notices the newer version.
  const int64_t fileTime = path ? GetFileWriteTime(path) : 0;
  bool read = path && IsRegularFile(path) && avr::ReadFileText(path, avr::limits::kMaxHexFileSize, text);
  try {
    if (read) image.assign(avr->flash, avr->flash + words);
  } catch (const std::bad_alloc&) {
    read = false;
  }
  // The records go into a copy of the program: a damaged file leaves the block as it was.
  if (!read || text.empty() || !avr::LoadHexImage(image.data(), words, text.data(), text.size())) {
    // The failure is remembered only for the block's own file, so that trying some other file does
    // not silence the reload question.
    if (path && hexPath && (path == hexPath || IsSameFile(path, hexPath))) failedHexTime = fileTime;
    ShowError(u"Не удалось загрузить hex-файл!", kErrorCaption);
    return false;
  }
  // Reset passes hexPath itself. The pointer is then kept as it is, because freeing it for a copy
  // would leave path dangling. This is the last step that can fail.
  char16_t* newPath = path == hexPath ? hexPath : CopyString(path);
  if (!newPath) {
    ShowError(u"Не удалось загрузить hex-файл!", kErrorCaption);
    return false;
  }
  // The caller sees the block still unchanged here, which an undo record needs, and is not called
  // at all for a load that failed above.
  if (beforeChange) beforeChange();
  if (newPath != hexPath) {
    std::free(hexPath);
    hexPath = newPath;
  }
  std::copy(image.begin(), image.end(), avr->flash);
  // The old symbols describe the replaced program, so they go even when no map file follows.
  avr->symbols.Clear();
  hexFileTime = fileTime;
  failedHexTime = 0;
  std::u16string map = MapPathOf(hexPath);
  Notifier& notifier = GetNotifier();
  if (IsRegularFile(map.c_str())) {
    // The map file is optional: a failure here brings a warning, even with showNotices off, but
    // the firmware stays loaded and the result is still true.
    if (!avr::LoadMapFile(avr->symbols, map.c_str()))
      notifier.ShowMessage(u"Обнаружен map-файл, но загрузить его не удалось! Для удобства отдалки важно наличие map-файла",
                           kWarningCaption, NoticeIcon::Warning);
    else if (showNotices)
      notifier.ShowTimedNotice(u"Обнаружен и загружен map-файл.", u"map-файл", NoticeIcon::None, kMapLoadedMilliseconds);
  } else if (showNotices) {
    notifier.ShowTimedNotice(u"hex-файл загружен. Но map-файл не обнаружен. Для удобства отдалки важно наличие map-файла",
                             kWarningCaption, NoticeIcon::Warning, kNoMapMilliseconds);
  }
  return true;
}

// Fills inputPins and outputPins, where 0 marks a port without a usable pin that Tick passes over.
// Without memory both lists are left empty, so a Tick would move no voltages.
bool AVR::MapPorts() {
  try {
    inputPins.assign(inputs.size(), 0);
    outputPins.assign(outputs.size(), 0);
  } catch (const std::bad_alloc&) {
    inputPins.clear();
    outputPins.clear();
    return false;
  }
  // Supply, crystal and other system pins are treated like a missing pin, so a port cannot drive
  // or read them.
  auto usable = [&](int32_t pin) { return pin > 0 && avr->PinKind(pin) != avr::kPinSystem ? pin : 0; };
  // Every run starts from the same pins: no voltage left from the last run, nothing driven.
  for (int32_t pin = 1; pin <= avr::limits::kMaxPins; ++pin) {
    avr->SetPinDrivenFromOutside(pin, false);
    avr->SetPinVoltage(pin, 0.0);
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    inputPins[i] = usable(FindPin(inputs[i]->description));
    // Only a connected (or forced) input drives its pin; the pull-up rule leaves such pins alone.
    if (inputPins[i] && (inputs[i]->IsConnected() || inputs[i]->directValue)) avr->SetPinDrivenFromOutside(inputPins[i], true);
  }
  for (size_t i = 0; i < outputs.size(); ++i) outputPins[i] = usable(FindPin(outputs[i]->description));
  return true;
}

bool AVR::Reset(double dt) {
  Block::Reset(dt);  // outputs start at 0, so a second run repeats the first
  clockAccumulator = 0.0;
  int reload = CheckHexReload(true);
  // A cancelled question stops the start before pins or the simulator are touched.
  if (reload < 0) return false;
  // The reload is an edit of the scheme: undo and save see it. A file that fails to load edits
  // nothing.
  if (reload == 1) LoadHexFrom(hexPath, false, [this] { GetNotifier().BlockChanging(this); });
  if (GetNotifier().AsksUser() && FrequencyValid(avr->frequency) && dt > kLargeStepPeriods / avr->frequency &&
      !GetNotifier().AskQuestion(u"Шаг расчета схемы очень большой для AVR. Расчет одного такта может оказаться очень "
                                 u"долгим, а точность - низкой. Желаете продолжить?",
                                 u"Внимание"))
    return false;
  if (!MapPorts()) {
    ShowError(u"Ошибка размещения памяти в блоке AVR!", kErrorCaption);
    return false;
  }
  // Comes after MapPorts because the reset keeps pin voltages and driven flags, so the modules'
  // own Reset already finds the connected inputs marked. Program memory is kept too, including an
  // image loaded just above.
  avr->Reset();
  return true;
}

void AVR::Tick(double dt) {
  avr::AVR& a = *avr;
  if (!FrequencyValid(a.frequency)) return;  // a run that skipped the check
  // Both sizes are tested because the pin list dates from Reset and the port list may have changed
  // length since.
  for (size_t i = 0; i < inputPins.size() && i < inputs.size(); ++i)
    if (inputPins[i] > 0) a.SetPinVoltage(inputPins[i], InputValue(i));
  // The pins start the step from the values their outputs hold; after a Reset these are 0, like
  // the voltages MapPorts sets.
  for (size_t i = 0; i < outputPins.size() && i < outputs.size(); ++i)
    if (outputPins[i] > 0) a.SetPinVoltage(outputPins[i], OutputValue(i));
  double period = 1.0 / a.frequency;
  // Time that does not fill a period is carried over to the next step. At 16 MHz a period is 62.5
  // ns, so steps of 100 ns run one clock and leave 37.5 ns, then two clocks and leave 12.5 ns.
  clockAccumulator += dt;
  while (clockAccumulator >= period) {
    // A step so large against the clock period that subtracting one period changes nothing (an
    // infinite step, or a tiny frequency) would never end: such a step runs no clock.
    const double left = clockAccumulator - period;
    if (left == clockAccumulator) {
      clockAccumulator = 0.0;
      break;
    }
    clockAccumulator = left;
    // The hook is asked only between instructions, when no clocks are owed, and receives the time
    // still left in the step. If it answers false the loop ends early, the remaining time stays in
    // the accumulator and the outputs are still updated below.
    if (a.clocksLeft == 0 && debugHook && !debugHook(debugHookData, clockAccumulator)) break;
    a.RunClock();
  }
  // Outputs get the voltages after the last clock of the step, so a pulse that begins and ends
  // within one step is not seen outside.
  for (size_t i = 0; i < outputPins.size() && i < outputs.size(); ++i)
    if (outputPins[i] > 0) OutputValue(i) = a.PinVoltage(outputPins[i]);
}

}  // namespace blk

// The name given here is the key for the creator, which may return null when memory runs out.
void RegisterAvrBlocks() { RegisterBlockCreator("AVR", &blk::AVR::Create); }
