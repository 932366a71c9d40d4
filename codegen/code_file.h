// The window-free half of the code window: the text it shows for a generated program, the save
// dialog's filter, and the file it saves.
#pragma once
#include <cstddef>
#include <string>

namespace codegen {

// Every lone LF or CR becomes CR LF: the system's edit control breaks lines only at CR LF, and two
// generated lines end otherwise (a comment would swallow the next instruction on screen).
std::u16string ToCrLfLineEnds(const std::u16string& text);

// The text the code window shows for the generator's Windows-1251 bytes (zero-terminated).
std::u16string CodeViewerText(const char* program);

// The save dialog's filter for an extension: "<ext>-файлы", "*.<ext>", then all files, each
// entry zero-terminated and the list ended by one more zero.
std::u16string CodeFileFilter(const char16_t* extension);

// Why the text cannot be saved: the first character that the code's encoding, the Windows-1251 code
// page, has no byte for (the save wrote '?' for it), named with its line; empty when there is none.
// Cyrillic under another ANSI code page is the locale's matter, not the text's.
std::u16string CodeFileRefusal(const char16_t* text, size_t length);

// Saves the text in the system's ANSI code page through the safe writer: false when the file
// could not be written (the old file then keeps its bytes, unless it has several names and its
// write in place failed halfway: then `keptAt` (may be null) receives the file beside it that
// holds the text).
bool SaveCodeFile(const char16_t* path, const char16_t* text, size_t length, std::u16string* keptAt = nullptr);

}  // namespace codegen
