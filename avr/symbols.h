// The symbol table of an AVR firmware: register aliases, data and program addresses read from
// the assembler's map file ("DEF temp r16", "DSEG counter 00000100", "CSEG main 0000002a").
#pragma once
#include <cstddef>
#include <cstdint>

namespace avr {

enum MapSymbolKind : int32_t {
  kSymbolRegister = 0,      // DEF line: value is a register number
  kSymbolData = 1,          // DSEG line: value is a data address
  kSymbolCode = 2,          // CSEG line: value is a program word address
  kSymbolRegisterName = 3,  // an I/O register name from the part description, at its data address
};

struct MapSymbol {
  int32_t kind;
  char* name;  // owned
  int32_t value;
  int64_t size;  // bytes the debugger shows for a data symbol; 1 for every entry made here
};

// Owns its entries and their names; capacity grows in blocks of limits::kSymbolBlock entries.
class MapSymbolTable {
 public:
  MapSymbolTable() = default;
  ~MapSymbolTable() { Clear(); }
  MapSymbolTable(const MapSymbolTable&) = delete;
  MapSymbolTable& operator=(const MapSymbolTable&) = delete;

  void Clear();
  // Sets count to n (below 0 counts as 0); new entries are zeroed, dropped entries lose their
  // names. False, with nothing changed, when a growth cannot be allocated.
  bool Resize(int32_t n);
  // Appends {kind, copy of name, value, size 1}; false (table unchanged) when memory runs out.
  bool Add(int32_t kind, const char* name, int32_t value);

  // The name of the first entry of the kind with the value, or null. Kind 1 also matches kind 3.
  const char* FindSymbol(int32_t kind, int32_t value) const;
  const char* FindRegisterName(int32_t reg) const { return FindSymbol(kSymbolRegister, reg); }
  const char* FindCodeLabel(int32_t address) const { return FindSymbol(kSymbolCode, address); }

  int32_t count = 0;
  MapSymbol* entries = nullptr;
};

// Empties the table and reads map lines from the text (not necessarily zero-terminated).
// Malformed lines are ignored; always succeeds.
void LoadMapText(MapSymbolTable& table, const char* text, size_t length);
// The same over a whole file; false only when the file cannot be read.
bool LoadMapFile(MapSymbolTable& table, const char16_t* path);

}  // namespace avr
