// The block class registry and palette: tabs (ribbon categories) of groups (panels) of class
// entries, one per button, each able to create its block by name. The palette's data is complete
// from the start; each family of block classes registers its creators when it is built.
#pragma once
#include <cstdint>

class Scheme;
namespace blk {
class Block;
}

using BlockCreator = blk::Block* (*)(Scheme* scheme);

struct BlockPaletteGroup;
struct BlockPaletteTab;

struct BlockClassEntry {
  BlockPaletteGroup* group = nullptr;  // null for a class registered outside the palette
  BlockClassEntry* next = nullptr;
  int32_t iconId = 0;
  const char* className = nullptr;            // 8-bit, the scheme stream's key
  bool large = false;                         // a large ribbon button
  const char16_t* shortCaption = nullptr;     // "\n" breaks the button text
  const char16_t* fullName = nullptr;         // hint, and display name of its blocks
  BlockCreator creator = nullptr;             // null until the class's family registers it
};

struct BlockPaletteGroup {
  BlockPaletteTab* tab = nullptr;
  BlockPaletteGroup* next = nullptr;
  int32_t width = 0;  // pixels of the ribbon panel
  const char16_t* caption = nullptr;
  BlockClassEntry* firstEntry = nullptr;
  BlockClassEntry* lastEntry = nullptr;
};

struct BlockPaletteTab {
  BlockPaletteTab* next = nullptr;
  const char16_t* caption = nullptr;
  BlockPaletteGroup* firstGroup = nullptr;
  BlockPaletteGroup* lastGroup = nullptr;
};

// Builds the palette once (later calls do nothing) and lets every built family register its
// creators. The program calls it before its main window; the engine library at its first load.
void BuildBlockPalette();
// Frees the palette (registered to run at exit by the first build).
void ReleaseBlockPalette();
BlockPaletteTab* GetFirstPaletteTab();

// Sets the creator of every palette entry of the class; a class the palette does not list gets an
// entry of its own outside the palette (found after the palette's). The palette is built first.
void RegisterBlockCreator(const char* className, BlockCreator creator, const char16_t* fullName = nullptr);
// The first entry, in palette order, whose class name equals `className` byte for byte (null as
// ""), or null. Builds the palette when needed.
BlockClassEntry* FindBlockClass(const char* className);
// Creates a block of the class at the end of the scheme's list and gives it the entry's full name
// as display name. An unknown class (or one whose family is not built) is reported by its message
// and gives null; a creator out of memory gives null silently.
blk::Block* CreateBlock(Scheme* scheme, const char* className);
// The unknown-class message, naming the class (8-bit name shown as text).
void ShowUnknownBlockClass(const char* className);

// Every family's creators; each family adds its own registration call here.
void RegisterBlockFamilies();
