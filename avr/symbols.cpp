// The map-file symbol table and its reader.
#include "avr/symbols.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "avr/file_text.h"
#include "avr/limits.h"

namespace avr {
namespace {

// Reads an assembler map text into a growing array of named values and looks names up by kind and
// value. LoadMapFile fetches the text, LoadMapText cuts it into lines, and ReadMapLine turns each
// well-formed line into one Add. Capacity is not stored: Resize derives it by rounding count up to
// whole blocks, so count must change through Resize or Clear. Each name is a heap copy owned by
// its entry.
int32_t RoundedCapacity(int32_t n) {
  return (n + limits::kSymbolBlock - 1) / limits::kSymbolBlock * limits::kSymbolBlock;
}

bool IsMapSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Up to three words of a line, each cut to limits::kMapWord characters.
int SplitWords(const char* line, size_t length, std::string words[3]) {
  int found = 0;
  size_t i = 0;
  while (found < 3) {
    while (i < length && IsMapSpace(line[i])) ++i;
    if (i >= length) break;
    size_t start = i;
    while (i < length && !IsMapSpace(line[i])) ++i;
    // i already stands past the whole word, so the cut-off tail is dropped and not read as the
    // next word.
    size_t wordLength = i - start;
    if (wordLength > static_cast<size_t>(limits::kMapWord)) wordLength = limits::kMapWord;
    words[found++].assign(line + start, wordLength);
  }
  return found;
}

// Hexadecimal value of a whole word within [0, maximum]; false otherwise.
bool ParseHexValue(const std::string& word, int32_t maximum, int32_t& value) {
  if (word.empty()) return false;
  int64_t v = 0;
  for (char c : word) {
    int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    v = v * 16 + digit;
    // Checking after each digit keeps v far from overflow however long the word is; leading zeros
    // do no harm, so "0000002a" gives 42.
    if (v > maximum) return false;
  }
  value = static_cast<int32_t>(v);
  return true;
}

// "r16" or "R16": a register number below 32.
bool ParseRegister(const std::string& word, int32_t& value) {
  // Allows one or two digits after the letter: "r7" and "r07" both give 7, while "r32" fails the
  // range check below.
  if (word.size() < 2 || word.size() > 3 || (word[0] != 'r' && word[0] != 'R')) return false;
  int32_t v = 0;
  for (size_t i = 1; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    v = v * 10 + (word[i] - '0');
  }
  if (v >= 32) return false;
  value = v;
  return true;
}

// Largest values a map line may give: data addresses and program word addresses.
constexpr int32_t kMaxDataAddress = 0xFFFF;
constexpr int32_t kMaxCodeAddress = 0x1FFFF;

void ReadMapLine(MapSymbolTable& table, const char* line, size_t length) {
  std::string words[3];
  // Words after the third are ignored, and the keywords must be in capitals.
  if (SplitWords(line, length, words) < 3) return;
  int32_t value = 0;
  if (words[0] == "DEF") {
    if (ParseRegister(words[2], value)) table.Add(kSymbolRegister, words[1].c_str(), value);
  } else if (words[0] == "CSEG") {
    if (ParseHexValue(words[2], kMaxCodeAddress, value)) table.Add(kSymbolCode, words[1].c_str(), value);
  } else if (words[0] == "DSEG") {
    if (ParseHexValue(words[2], kMaxDataAddress, value)) table.Add(kSymbolData, words[1].c_str(), value);
  }
}

}  // namespace

void MapSymbolTable::Clear() {
  for (int32_t i = 0; i < count; ++i) std::free(entries[i].name);
  std::free(entries);
  entries = nullptr;
  count = 0;
}

bool MapSymbolTable::Resize(int32_t n) {
  if (n < 0) n = 0;
  // Names past the new end are freed while their entries still exist, before the block may shrink.
  for (int32_t i = n; i < count; ++i) {
    std::free(entries[i].name);
    entries[i].name = nullptr;
  }
  int32_t oldCapacity = RoundedCapacity(count);
  int32_t newCapacity = RoundedCapacity(n);
  if (newCapacity == 0) {
    std::free(entries);
    entries = nullptr;
  } else if (newCapacity != oldCapacity) {
    auto* moved = static_cast<MapSymbol*>(std::realloc(entries, static_cast<size_t>(newCapacity) * sizeof(MapSymbol)));
    if (!moved) {
      // A failed shrink is harmless, since the old, larger block stays valid; a failed growth
      // leaves the table as it was.
      if (newCapacity > oldCapacity) return false;
    } else {
      entries = moved;
    }
  }
  for (int32_t i = count; i < n; ++i) entries[i] = MapSymbol{0, nullptr, 0, 0};
  count = n;
  return true;
}

bool MapSymbolTable::Add(int32_t kind, const char* name, int32_t value) {
  // Stops the table before the sum in RoundedCapacity could overflow.
  if (count == INT32_MAX - limits::kSymbolBlock) return false;
  size_t length = name ? std::strlen(name) : 0;
  // The copy is made before the table grows, so either allocation can fail without leaving a
  // half-filled entry. A null name is stored as an empty one.
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return false;
  if (length) std::memcpy(copy, name, length);
  copy[length] = 0;
  if (!Resize(count + 1)) {
    std::free(copy);
    return false;
  }
  entries[count - 1] = MapSymbol{kind, copy, value, 1};
  return true;
}

const char* MapSymbolTable::FindSymbol(int32_t kind, int32_t value) const {
  // With duplicates the entry added first wins.
  for (int32_t i = 0; i < count; ++i) {
    const MapSymbol& s = entries[i];
    if (s.value == value && (s.kind == kind || (kind == kSymbolData && s.kind == kSymbolRegisterName))) return s.name;
  }
  return nullptr;
}

void LoadMapText(MapSymbolTable& table, const char* text, size_t length) {
  table.Clear();
  if (!text) return;
  size_t i = 0;
  while (i < length) {
    // A line longer than limits::kMapLine is cut there, and its remainder is read as a line of its
    // own.
    size_t start = i;
    while (i < length && text[i] != '\n' && i - start < static_cast<size_t>(limits::kMapLine)) ++i;
    ReadMapLine(table, text + start, i - start);
    if (i < length && text[i] == '\n') ++i;
  }
}

bool LoadMapFile(MapSymbolTable& table, const char16_t* path) {
  std::string text;
  if (!ReadFileText(path, limits::kMaxMapFileSize, text)) {
    // A failed read also empties the table, so names from an earlier file do not linger.
    table.Clear();
    return false;
  }
  LoadMapText(table, text.data(), text.size());
  return true;
}

}  // namespace avr
