/*
 * Walks the XML text once, front to back, with a single cursor that the nested readers share: the
 * module list hands over to modules, modules to registers, registers to bits. A reader returns
 * once it has consumed its own closing tag or the text has ended, so its caller goes on right
 * behind the element. The current tag name lives in one shared buffer that the next tag
 * overwrites. The finished tree can then be turned into register-name entries of the symbol table,
 * which replace the ones already there.
 */
#include "avr/io_tree.h"

#include <cstdlib>
#include <cstring>

#include "avr/part_description.h"
#include "model/text.h"

namespace {

constexpr int kTagLength = 128;
constexpr int kTextLength = 256;

// "0x" and hexadecimal digits, else decimal digits; what does not read is 0 ("$25" among it).
int64_t ReadAddress(const char* text) {
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  int64_t value = 0;
  for (const char* p = hex ? text + 2 : text; *p; ++p) {
    int digit = *p >= '0' && *p <= '9' ? *p - '0' : -1;
    if (hex && digit < 0) digit = *p >= 'a' && *p <= 'f' ? *p - 'a' + 10 : *p >= 'A' && *p <= 'F' ? *p - 'A' + 10 : -1;
    if (digit < 0) break;
    // The limit is 2^59 - 1, and that times 16 plus 15 is exactly INT64_MAX, so the next line
    // cannot overflow. The caller's range test drops the -1.
    if (value > (INT64_MAX >> 4)) return -1;  // far beyond any data space
    value = value * (hex ? 16 : 10) + digit;
  }
  return value;
}

class Walk {
 public:
  Walk(const char* text, int64_t sramSize, const std::u16string& imageFolder)
      : cursor_(text), sramSize_(sramSize), imageFolder_(imageFolder) {}

  IoTree Read() {
    while (Next() && std::strcmp(tag_, "IO_MODULE") != 0) {
    }
    // The loop above also ends when the text runs out, so the tag is tested again. An empty
    // IO_MODULE has no closing tag to look for. The move is spelled out because returning a member
    // would otherwise copy the tree.
    if (!*tag_ || std::strcmp(tag_, "IO_MODULE") != 0 || avr::XmlIsEmptyElement(cursor_)) return std::move(tree_);
    while (Next() && std::strcmp(tag_, "/IO_MODULE") != 0) {
      if (tag_[0] == '/') continue;
      if (std::strcmp(tag_, "MODULE_LIST") == 0) {
        avr::XmlSkipElement(cursor_);
      } else if (!avr::XmlIsEmptyElement(cursor_)) {
        tree_.modules.push_back(ReadModule());
      }
    }
    return std::move(tree_);
  }

 private:
  bool Next() {
    // Cleared first, so that a tag from an earlier call cannot be taken for a new one when the
    // text has ended.
    tag_[0] = 0;
    return avr::XmlNextTag(cursor_, tag_, kTagLength);
  }
  bool Is(const char* name) const { return std::strcmp(tag_, name) == 0; }
  // Must be called before the next Next(), which overwrites tag_; the readers therefore keep the
  // result in a local string.
  std::string EndOf() const { return std::string("/") + tag_; }
  const char* Text() { return avr::XmlReadText(cursor_, text_, kTextLength); }

  int32_t Image() {
    const std::u16string path = imageFolder_ + TakeHeapText(Cp1251ToWide(Text()));
    // Rows with the same picture share one index, since a path is added only when the search finds
    // no equal one.
    for (size_t i = 0; i < tree_.images.size(); ++i)
      if (tree_.images[i] == path) return static_cast<int32_t>(i);
    tree_.images.push_back(path);
    return static_cast<int32_t>(tree_.images.size() - 1);
  }

  IoTreeRow ReadModule() {
    IoTreeRow module;
    module.text = TakeHeapText(Utf8ToWide(tag_));
    const std::string end = EndOf();
    while (Next() && end != tag_) {
      if (tag_[0] == '/') continue;
      if (Is("LIST") || Is("LINK") || Is("ID") || Is("TEXT")) {
        avr::XmlSkipElement(cursor_);
      } else if (avr::XmlIsEmptyElement(cursor_)) {
        // An empty element has no closing tag: ReadRegister would search for it and swallow the
        // siblings that follow.
        continue;
      } else if (Is("ICON")) {
        module.image = Image();
      } else {
        module.children.push_back(ReadRegister());
      }
    }
    return module;
  }

  IoTreeRow ReadRegister() {
    IoTreeRow reg;
    reg.kind = IoTreeRow::Kind::Register;
    reg.text = TakeHeapText(Utf8ToWide(tag_));
    bool displayBits = true;
    const std::string end = EndOf();
    while (Next() && end != tag_) {
      if (tag_[0] == '/') continue;
      const bool empty = avr::XmlIsEmptyElement(cursor_);
      if (Is("ICON") && !empty) {
        reg.image = Image();
      } else if (Is("MEM_ADDR") && !empty) {
        const int64_t address = ReadAddress(Text());
        // An address out of range leaves the earlier one in place, -1 at first. With sramSize 256,
        // "0xFF" is kept and "0x100" is not.
        if (address >= 0 && address < sramSize_) reg.address = address;
      } else if (Is("DISPLAY_BITS") && !empty) {
        const char* value = Text();
        if (std::strcmp(value, "Y") == 0) displayBits = true;
        if (std::strcmp(value, "N") == 0) displayBits = false;
      } else if (std::strncmp(tag_, "BIT", 3) == 0 && tag_[3] >= '0' && tag_[3] <= '7') {
        const int bit = tag_[3] - '0';
        // Set before the tests below, so an empty or hidden bit counts as named too: BIT0 and BIT3
        // give 0x09.
        reg.namedBits = static_cast<uint8_t>(reg.namedBits | (1u << bit));
        if (empty) continue;
        // Read even when bits are hidden, because reading is what moves the cursor past the
        // element.
        IoTreeRow row = ReadBit(bit);
        row.address = reg.address;  // as it is at this moment
        // DISPLAY_BITS acts only on the bits that come after it in the register's element.
        if (displayBits) reg.children.push_back(std::move(row));
      } else {
        avr::XmlSkipElement(cursor_);
      }
    }
    return reg;
  }

  IoTreeRow ReadBit(int bit) {
    IoTreeRow row;
    row.kind = IoTreeRow::Kind::Bit;
    row.bit = bit;
    const std::string end = EndOf();
    while (Next() && end != tag_) {
      if (tag_[0] == '/') continue;
      if (Is("NAME") && !avr::XmlIsEmptyElement(cursor_)) {
        // Room for the bit digit and two spaces in front of a full text buffer.
        char line[kTextLength + 16];
        FormatTextA(line, sizeof line, "%d  %s", bit, Text());
        row.text = TakeHeapText(Utf8ToWide(line));
      } else {
        avr::XmlSkipElement(cursor_);
      }
    }
    return row;
  }

  const char* cursor_;
  int64_t sramSize_;
  std::u16string imageFolder_;
  char tag_[kTagLength] = {};
  char text_[kTextLength] = {};
  IoTree tree_;
};

}  // namespace

IoTree ReadIoTree(const char* text, int64_t sramSize, const std::u16string& imageFolder) {
  if (!text) return {};
  return Walk(text, sramSize, imageFolder).Read();
}

void ReplaceIoSymbols(avr::MapSymbolTable& symbols, const IoTree& tree) {
  // Compacts in place: kept never passes i, so no entry is overwritten before it was read. Of five
  // entries with register names at 1 and 3, entries 0, 2 and 4 end up at 0, 1 and 2, and slots 3
  // and 4 are the tail.
  int32_t kept = 0;
  for (int32_t i = 0; i < symbols.count; ++i) {
    avr::MapSymbol& entry = symbols.entries[i];
    if (entry.kind == avr::kSymbolRegisterName) {
      std::free(entry.name);
    } else {
      symbols.entries[kept++] = entry;
    }
  }
  // The moved-from tail no longer owns names: Resize must not free them.
  for (int32_t i = kept; i < symbols.count; ++i) symbols.entries[i].name = nullptr;
  symbols.Resize(kept);
  for (const IoTreeRow& module : tree.modules)
    for (const IoTreeRow& reg : module.children) {
      if (reg.kind != IoTreeRow::Kind::Register || reg.address < 0) continue;
      const std::string name = TakeHeapBytes(WideToUtf8(reg.text.c_str()));
      symbols.Add(avr::kSymbolRegisterName, name.c_str(), static_cast<int32_t>(reg.address));
    }
}
