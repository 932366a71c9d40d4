// The part-description pull reader and the walk that fills an AVR from it.
#include "avr/part_description.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "avr/adc.h"
#include "avr/avr.h"
#include "avr/external_interrupt.h"
#include "avr/file_text.h"
#include "avr/io_module.h"
#include "avr/port.h"
#include "avr/timers.h"
#include "avr/usart.h"

namespace avr {
namespace {

// The element a part description consists of; the walk descends into it without naming it.
constexpr char kPartElement[] = "PART";

bool IsXmlSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The next `wanted` (or `stop`) character from p outside quoted strings, or the terminating zero.
const char* FindOutsideQuotes(const char* p, char wanted, char stop = 0) {
  while (*p && *p != wanted && *p != stop) {
    if (*p == '"') {
      ++p;
      while (*p && *p != '"') ++p;
      if (!*p) break;
    }
    ++p;
  }
  return p;
}

// Past a "<!...>" or "<?...>" tag whose "<" is at p; a comment ends at "-->".
const char* PassOverSpecialTag(const char* p) {
  if (std::strncmp(p, "<!--", 4) == 0) {
    const char* end = std::strstr(p + 4, "-->");
    return end ? end + 3 : p + std::strlen(p);
  }
  const char* end = FindOutsideQuotes(p + 1, '>');
  return *end ? end + 1 : end;
}

// Moves to the next tag that is not passed over; `name` points at its name (a closing tag's begins
// with "/"), which ends where the cursor stops. False at the end of the text.
bool NextTagName(const char*& cursor, const char*& name) {
  for (;;) {
    const char* p = FindOutsideQuotes(cursor, '<');
    if (!*p) {
      cursor = p;
      return false;
    }
    if (p[1] == '?' || p[1] == '!') {
      cursor = PassOverSpecialTag(p);
      continue;
    }
    name = ++p;
    while (*p && !IsXmlSpace(*p) && *p != '>' && !(*p == '/' && p > name)) ++p;
    cursor = p;
    return true;
  }
}

// Text of a leaf element into the buffer ("" when empty) and past its closing tag.
void ReadLeafText(const char*& cursor, char* buffer, int length) {
  buffer[0] = 0;
  if (XmlIsEmptyElement(cursor)) return;
  XmlReadText(cursor, buffer, length);
  const char* peek = cursor;
  char tag[limits::kTagBuffer];
  if (XmlNextTag(peek, tag, sizeof tag) && tag[0] == '/') cursor = peek;
}

// The number rule over a text: "0x" or "$" hexadecimal, else decimal leading digits (an optional
// sign), none gives 0; `fallback` when the value does not fit in int32.
int32_t ParseNumber(const char* text, int32_t fallback) {
  int64_t value = 0;
  if ((text[0] == '0' && text[1] == 'x') || text[0] == '$') {
    for (const char* p = text + (text[0] == '$' ? 1 : 2);; ++p) {
      int digit = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10 : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : -1;
      if (digit < 0) break;
      value = value * 16 + digit;
      if (value > INT32_MAX) return fallback;
    }
    return static_cast<int32_t>(value);
  }
  const char* p = text;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<int64_t>(INT32_MAX) + 1) return fallback;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return fallback;
  return static_cast<int32_t>(value);
}

// An empty element gives the fallback.
int32_t ReadLeafInt(const char*& cursor, int32_t fallback) {
  if (XmlIsEmptyElement(cursor)) return fallback;
  char text[limits::kNumberText];
  ReadLeafText(cursor, text, sizeof text);
  return ParseNumber(text, fallback);
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

char* CopyText(const char* text) {
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

// Decimal number n >= 1 after `prefix` (the whole rest of the tag), or 0.
int32_t NumberAfter(const char* tag, const char* prefix, int32_t maximum) {
  if (!StartsWith(tag, prefix)) return 0;
  const char* p = tag + std::strlen(prefix);
  if (!*p) return 0;
  int32_t n = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    n = n * 10 + (*p - '0');
    if (n > maximum) return 0;
  }
  return n;
}

// "[PDIP:TQFP]": the previous names are dropped; ":" separates, "]" ends the list.
void ReadPackageNames(AVR& avr, const char*& cursor) {
  char text[limits::kPackagesText];
  ReadLeafText(cursor, text, sizeof text);
  for (int64_t i = 0; i < avr.packageNames.count; ++i) std::free(avr.packageNames.items[i]);
  avr.packageNames.count = 0;
  const char* p = text[0] == '[' ? text + 1 : text;
  for (;;) {
    size_t length = std::strcspn(p, ":]");
    char name[limits::kPackageName];
    size_t kept = length < sizeof name - 1 ? length : sizeof name - 1;
    std::memcpy(name, p, kept);
    name[kept] = 0;
    char* copy = CopyText(name);
    if (copy && avr.packageNames.Add(copy) < 0) std::free(copy);
    if (p[length] != ':') break;
    p += length + 1;
  }
  // A package chosen from another description is kept only when this one lists it.
  if (avr.packageName) {
    bool listed = false;
    for (int64_t i = 0; i < avr.packageNames.count; ++i) listed |= std::strcmp(avr.packageNames.items[i], avr.packageName) == 0;
    if (!listed) {
      std::free(avr.packageName);
      avr.packageName = nullptr;
    }
  }
}

const char* const kSystemPinNames[] = {"[GND]", "[VCC]", "[AVCC]", "[AREF]", "[XTAL2]", "[XTAL1]", "[NC]", "['WR]", "['RD]", "[ALE]", "[LCDCAP]", "[DNC]"};

void ReadPinName(AVR& avr, int32_t pin, const char*& cursor) {
  char text[limits::kPinNameText];
  ReadLeafText(cursor, text, sizeof text);
  bool system = std::strstr(text, "RESET") != nullptr;
  for (const char* name : kSystemPinNames) system |= std::strcmp(text, name) == 0;
  avr.SetPinKind(pin, system ? kPinSystem : kPinPort);
  char* name = text[0] == '[' ? text + 1 : text;
  name[std::strcspn(name, "]")] = 0;
  for (char* p = name; *p; ++p)
    if (*p == ':') *p = ',';
  avr.SetPinName(pin, name);
}

void ReadAltName(AVR& avr, int32_t pin, const char*& cursor) {
  char alt[limits::kAltNameText];
  ReadLeafText(cursor, alt, sizeof alt);
  const char* old = avr.PinName(pin);
  if (!old) return avr.SetPinName(pin, alt);
  std::string joined = std::string(alt) + "," + old;
  avr.SetPinName(pin, joined.c_str());
}

void ReadPin(AVR& avr, int32_t pin, const char*& cursor) {
  char tag[limits::kTagBuffer];
  while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
    bool empty = XmlIsEmptyElement(cursor);
    if (!empty && (std::strcmp(tag, "NAME") == 0 || std::strcmp(tag, "PIN_NAME") == 0))
      ReadPinName(avr, pin, cursor);
    else if (!empty && std::strcmp(tag, "ALT_NAME") == 0)
      ReadAltName(avr, pin, cursor);
    else
      XmlSkipElement(cursor);
  }
}

void ReadPackageBody(AVR& avr, const char*& cursor) {
  char tag[limits::kTagBuffer];
  while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
    int32_t pin = NumberAfter(tag, "PIN", limits::kMaxPins);
    if (std::strcmp(tag, "NMB_PIN") == 0)
      avr.pinCount = Clamp(ReadLeafInt(cursor, 0), 0, limits::kMaxPins);
    else if (pin > 0 && !XmlIsEmptyElement(cursor))
      ReadPin(avr, pin, cursor);
    else
      XmlSkipElement(cursor);
  }
}

bool IsPackageName(const AVR& avr, const char* name) {
  for (int64_t i = 0; i < avr.packageNames.count; ++i)
    if (std::strcmp(avr.packageNames.items[i], name) == 0) return true;
  return false;
}

void ReadPackage(AVR& avr, const char*& cursor) {
  char tag[limits::kTagBuffer];
  while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
    if (std::strcmp(tag, "PACKAGES") == 0) {
      ReadPackageNames(avr, cursor);
      continue;
    }
    if (XmlIsEmptyElement(cursor)) continue;
    bool chosen = IsPackageName(avr, tag) && (!avr.packageName || std::strcmp(avr.packageName, tag) == 0);
    if (chosen && !avr.packageName) avr.packageName = CopyText(tag);
    if (chosen)
      ReadPackageBody(avr, cursor);
    else
      XmlSkipElement(cursor);
  }
}

void ReadMemory(AVR& avr, const char*& cursor) {
  char tag[limits::kTagBuffer];
  while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
    if (std::strcmp(tag, "PROG_FLASH") == 0) {
      int32_t bytes = ReadLeafInt(cursor, static_cast<int32_t>(avr.flashWords * 2));
      avr.flashWords = static_cast<uint32_t>(Clamp(bytes / 2, 0, limits::kFlashWords));
    } else if (std::strcmp(tag, "EEPROM") == 0) {
      avr.eepromSize = static_cast<uint32_t>(Clamp(ReadLeafInt(cursor, static_cast<int32_t>(avr.eepromSize)), 0, limits::kEepromSize));
    } else if (std::strcmp(tag, "INT_SRAM") == 0 && !XmlIsEmptyElement(cursor)) {
      char child[limits::kTagBuffer];
      while (XmlNextTag(cursor, child, sizeof child) && child[0] != '/') {
        if (std::strcmp(child, "SIZE") == 0)
          avr.sramSize = static_cast<uint32_t>(Clamp(ReadLeafInt(cursor, static_cast<int32_t>(avr.sramSize)), 0, limits::kDataSize));
        else
          XmlSkipElement(cursor);
      }
    } else {
      XmlSkipElement(cursor);
    }
  }
}

void ReadVector(AVR& avr, int32_t index, const char*& cursor) {
  char tag[limits::kTagBuffer];
  while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
    if (std::strcmp(tag, "PROGRAM_ADDRESS") == 0) {
      avr.vectorAddresses[index] = static_cast<uint16_t>(ReadLeafInt(cursor, 0));
    } else if (std::strcmp(tag, "SOURCE") == 0) {
      char name[limits::kVectorName];
      ReadLeafText(cursor, name, sizeof name);
      char* copy = CopyText(name);
      if (copy) {
        std::free(avr.vectorNames[index]);
        avr.vectorNames[index] = copy;
      }
    } else {
      XmlSkipElement(cursor);
    }
  }
}

void ReadVectors(AVR& avr, const char*& cursor) {
  char tag[limits::kTagBuffer];
  while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
    int32_t n = NumberAfter(tag, "VECTOR", limits::kMaxVectors);
    if (std::strcmp(tag, "NMB_VECTORS") == 0)
      avr.vectorCount = Clamp(ReadLeafInt(cursor, 0), 0, limits::kMaxVectors);
    else if (n >= 1 && n <= avr.vectorCount && !XmlIsEmptyElement(cursor))
      ReadVector(avr, n - 1, cursor);
    else
      XmlSkipElement(cursor);
  }
}

// "SINGLE_BIT" or "READ_MODIFY_WRITE" (any other text): how SBI and CBI treat interrupt flags.
void ReadFlagBitAccess(AVR& avr, const char*& cursor) {
  char text[limits::kNumberText];
  ReadLeafText(cursor, text, sizeof text);
  avr.flagBitAccess = std::strcmp(text, "SINGLE_BIT") == 0 ? FlagBitAccess::kSingleBit : FlagBitAccess::kReadModifyWrite;
}

// TIMER_COUNTER_n: the module ID is the text of its ID child, looked up ahead of Configure.
void ReadTimerModule(AVR& avr, const char*& cursor, const char* elementName) {
  const char* start = cursor;
  char id[limits::kModuleId] = "";
  if (!XmlIsEmptyElement(cursor)) {
    char tag[limits::kSkipTagBuffer];
    while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
      if (std::strcmp(tag, "ID") == 0) {
        ReadLeafText(cursor, id, sizeof id);
        break;
      }
      XmlSkipElement(cursor);
    }
  }
  cursor = start;
  IO_Module* module = id[0] ? CreateIoModule(avr, id) : nullptr;
  if (module)
    module->Configure(cursor, elementName);
  else
    XmlSkipElement(cursor);
}

void ReadModules(AVR& avr, const char*& cursor) {
  char tag[limits::kTagBuffer];
  int elements = 0;
  while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
    if (++elements > limits::kMaxModules) {
      XmlSkipElement(cursor);
      continue;
    }
    if (StartsWith(tag, "TIMER_COUNTER_")) {
      ReadTimerModule(avr, cursor, tag);
      continue;
    }
    IO_Module* module = CreateIoModule(avr, tag);
    if (module)
      module->Configure(cursor, tag);
    else
      XmlSkipElement(cursor);
  }
}

}  // namespace

bool XmlNextTag(const char*& cursor, char* buffer, int length) {
  const char* name = nullptr;
  if (!NextTagName(cursor, name)) return false;
  const size_t n = static_cast<size_t>(cursor - name);
  const size_t kept = n < static_cast<size_t>(length - 1) ? n : static_cast<size_t>(length - 1);
  std::memcpy(buffer, name, kept);
  buffer[kept] = 0;
  return true;
}

bool XmlIsEmptyElement(const char* position) {
  // A tag that a "<" interrupts never closes: the look ends there, so a text of such tags costs
  // one pass instead of a scan to its end from every tag.
  const char* end = FindOutsideQuotes(position, '>', '<');
  return *end == '>' && end > position && end[-1] == '/';
}

void XmlDecodeEntities(char* text, int length) {
  static const struct {
    const char* entity;
    char character;
  } kEntities[] = {{"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
  for (const auto& e : kEntities) {
    size_t entityLength = std::strlen(e.entity);
    char* out = text;
    for (const char* in = text; *in && in < text + length;) {
      if (std::strncmp(in, e.entity, entityLength) == 0) {
        *out++ = e.character;
        in += entityLength;
      } else {
        *out++ = *in++;
      }
    }
    *out = 0;
  }
}

char* XmlReadText(const char*& cursor, char* buffer, int length) {
  const char* p = FindOutsideQuotes(cursor, '>');
  if (*p) ++p;
  const char* end = p;
  while (*end && *end != '<') ++end;
  cursor = end;
  while (p < end && IsXmlSpace(*p)) ++p;
  while (end > p && IsXmlSpace(end[-1])) --end;
  size_t n = static_cast<size_t>(end - p);
  if (n > static_cast<size_t>(length - 1)) n = static_cast<size_t>(length - 1);
  std::memcpy(buffer, p, n);
  buffer[n] = 0;
  XmlDecodeEntities(buffer, length);
  return buffer;
}

int32_t XmlReadInt(const char*& cursor, int32_t fallback) {
  char text[limits::kNumberText];
  XmlReadText(cursor, text, sizeof text);
  return ParseNumber(text, fallback);
}

bool XmlSkipElement(const char*& cursor) {
  if (XmlIsEmptyElement(cursor)) return true;
  // A counter in place of recursion: any nesting depth costs no stack.
  char tag[limits::kSkipTagBuffer];
  int64_t depth = 1;
  while (XmlNextTag(cursor, tag, sizeof tag)) {
    if (tag[0] == '/') {
      if (--depth == 0) return true;
    } else if (!XmlIsEmptyElement(cursor)) {
      ++depth;
    }
  }
  return false;
}

namespace {

// Whether every element from the cursor (right after the name of an opening tag that is not empty)
// through the closing tag of that element is closed by a tag of its own name.
bool ClosesAsOpened(const char*& cursor, const char* name) {
  // The names of the open elements; one part file nests a few levels, so a deeper text is none.
  std::vector<std::pair<const char*, size_t>> open = {{name, static_cast<size_t>(cursor - name)}};
  while (NextTagName(cursor, name)) {
    const size_t length = static_cast<size_t>(cursor - name);
    if (name[0] != '/') {
      if (XmlIsEmptyElement(cursor)) continue;
      if (open.size() >= limits::kMaxPartDepth) return false;
      open.emplace_back(name, length);
      continue;
    }
    const auto& [openName, openLength] = open.back();
    if (length - 1 != openLength || std::memcmp(name + 1, openName, openLength) != 0) return false;
    open.pop_back();
    if (open.empty()) return true;
  }
  return false;
}

}  // namespace

bool HoldsCompletePart(const char* text) {
  const char* cursor = text;
  const char* name = nullptr;
  while (NextTagName(cursor, name)) {
    if (name[0] == '/') continue;
    const size_t length = static_cast<size_t>(cursor - name);
    if (length != std::strlen(kPartElement) || std::memcmp(name, kPartElement, length) != 0) return false;
    return XmlIsEmptyElement(cursor) || ClosesAsOpened(cursor, name);
  }
  return false;
}

void LoadPartDescription(AVR& avr, const char*& cursor) {
  char tag[limits::kTagBuffer];
  while (XmlNextTag(cursor, tag, sizeof tag)) {
    if (XmlIsEmptyElement(cursor)) continue;
    if (std::strcmp(tag, "PACKAGE") == 0) {
      ReadPackage(avr, cursor);
    } else if (std::strcmp(tag, "MEMORY") == 0) {
      ReadMemory(avr, cursor);
    } else if (std::strcmp(tag, "FLAG_BIT_ACCESS") == 0) {
      ReadFlagBitAccess(avr, cursor);
    } else if (std::strcmp(tag, "INTERRUPT_VECTOR") == 0) {
      ReadVectors(avr, cursor);
    } else if (std::strcmp(tag, "IO_MODULE") == 0) {
      ReadModules(avr, cursor);
      return;
    }
  }
}

void LoadPartDescriptionText(AVR& avr, const char* text, size_t length) {
  avr.ClearPartDescription();
  std::string copy(text ? text : "", text ? length : 0);
  const char* cursor = copy.c_str();
  LoadPartDescription(avr, cursor);
}

namespace {

// Whether the walk over the text gives a chip a package with pins, for the package `chosen` (null:
// the first the text lists). Walked on a scratch chip, so a refused text leaves the real one as it
// was.
bool GivesPackagePins(const char* text, const char* chosen) {
  std::unique_ptr<AVR> scratch(new (std::nothrow) AVR());
  if (!scratch) return false;
  if (chosen && !(scratch->packageName = CopyText(chosen))) return false;
  const char* cursor = text;
  LoadPartDescription(*scratch, cursor);
  return scratch->packageName && scratch->pinCount > 0;
}

}  // namespace

bool AVR::LoadPartDescriptionFile(const char16_t* path) {
  std::string text;
  // A text cut short, one that is not a part, or one whose package has no pins would load as a
  // chip without ports, pins or vectors.
  if (!ReadFileText(path, limits::kMaxPartFileSize, text) || !HoldsCompletePart(text.c_str()) ||
      !GivesPackagePins(text.c_str(), packageName))
    return false;
  ClearPartDescription();
  const char* cursor = text.c_str();
  LoadPartDescription(*this, cursor);
  return true;
}

IO_Module* CreateIoModule(AVR& avr, const char* id) {
  if (!id) return nullptr;
  IO_Module* module = nullptr;
  if (StartsWith(id, "PORT"))
    module = new Port(&avr);
  else if (std::strcmp(id, "AD_CONVERTER") == 0)
    module = new AD_Convertor(&avr);
  else if (StartsWith(id, "USART") || StartsWith(id, "UART"))
    module = new USART(&avr);
  else if (std::strcmp(id, "EXTERNAL_INTERRUPT") == 0)
    module = new External_Interrupt(&avr);
  else
    module = CreateTimerModule(avr, id);  // the timer classes: the IDs of TIMER_COUNTER_n elements
  if (!module) return nullptr;
  module->next = avr.modules;
  avr.modules = module;
  return module;
}

namespace {

// The register element's data address, or -1.
int32_t ResolveRegisterAddress(const char*& cursor) {
  if (XmlIsEmptyElement(cursor)) return -1;
  int32_t memAddress = -1, ioAddress = -1;
  char tag[limits::kTagBuffer];
  while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
    bool isMem = std::strcmp(tag, "MEM_ADDR") == 0, isIo = std::strcmp(tag, "IO_ADDR") == 0;
    if ((isMem || isIo) && !XmlIsEmptyElement(cursor)) {
      char text[limits::kNumberText];
      ReadLeafText(cursor, text, sizeof text);
      if (std::strcmp(text, "NA") == 0) continue;
      int32_t value = ParseNumber(text, 0);
      if (isMem)
        memAddress = static_cast<uint16_t>(value);
      else
        ioAddress = static_cast<uint8_t>(value);
    } else {
      XmlSkipElement(cursor);
    }
  }
  if (ioAddress >= 0 && ioAddress != 255) return kIoBase + ioAddress;
  return memAddress;
}

}  // namespace

uint8_t* ResolveRegister(IO_Module* module, const char*& cursor) {
  int32_t address = ResolveRegisterAddress(cursor);
  if (address < 0) return nullptr;
  module->avr->NoteRegister(static_cast<uint32_t>(address), 1);
  return module->avr->data + address;
}

uint8_t* ResolveRegister16(IO_Module* module, const char*& cursor) {
  int32_t address = ResolveRegisterAddress(cursor);
  if (address < 0 || address >= static_cast<int32_t>(limits::kDataSize) - 1) return nullptr;
  module->avr->NoteRegister(static_cast<uint32_t>(address), 2);
  return module->avr->data + address;
}

uint16_t RegisterAddress(const AVR& avr, const uint8_t* reg) { return static_cast<uint16_t>(reg - avr.data); }

}  // namespace avr
