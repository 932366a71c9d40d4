// Script text between the block (8-bit Windows-1251) and the editor (UTF-16): a conversion that
// keeps every byte. The system's own table (model/text.h) holds 'Ї' at 0xA7 where the code page has
// '§': script text reads and writes the code page itself, so it comes back from the editor unchanged.
#pragma once
#include <cstddef>
#include <string>

// The full code page: every byte but 0 gives one character; 0x98, which the code page leaves
// undefined, gives U+0098 so that it too comes back. A null text gives an empty string.
std::u16string ScriptTextToWide(const char* text);
std::u16string ScriptTextToWide(const char* text, size_t length);
// The inverse: characters the code page cannot hold are dropped (a text the user typed is checked
// with FindUnwritableScriptChar first); the text ends at a zero unit.
std::string WideToScriptText(const char16_t* text);
std::string WideToScriptText(const char16_t* text, size_t length);
// One character's byte, or -1 when the code page has none (zero has none either).
int ScriptCharToByte(char16_t c);
char16_t ScriptByteToChar(unsigned char byte);
// The index of the first character the code page has no byte for; kCp1251AllWritable (model/text.h)
// when there is none, also for null.
size_t FindUnwritableScriptChar(const char16_t* text);
