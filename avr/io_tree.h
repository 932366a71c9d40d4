// The AVR debugger's I/O tree without its window: the walk over a part description into module,
// register and bit rows, with the pictures the description names and the data address each
// register shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "avr/symbols.h"

struct IoTreeRow {
  enum class Kind { Module, Register, Bit };
  Kind kind = Kind::Module;
  std::u16string text;   // the element's tag, or a bit's "n  NAME"
  int32_t image = -1;    // index into IoTree::images
  int64_t address = -1;  // a register's (and its bits') byte in the data space, -1 none
  int bit = -1;
  uint8_t namedBits = 0;  // a register's bits that the description names
  std::vector<IoTreeRow> children;
};

struct IoTree {
  std::vector<IoTreeRow> modules;
  std::vector<std::u16string> images;  // picture paths, each once
};

// Walks the zero-terminated description from its first IO_MODULE element. MEM_ADDR is read as
// hexadecimal after "0x", else decimal, and kept only when 0 <= address < `sramSize`. Pictures
// are `imageFolder` followed by the ICON text read as Windows-1251.
IoTree ReadIoTree(const char* text, int64_t sramSize, const std::u16string& imageFolder);

// The I/O register names of the tree into the symbols, where the disassembly prints them: every
// register-name entry goes (the others keep their order), then each register row that shows a
// byte adds its tag at its address. An entry that finds no memory is left out. An empty tree
// takes the register names out.
void ReplaceIoSymbols(avr::MapSymbolTable& symbols, const IoTree& tree);
