// What the engine needs of the operating system besides files: folders, the registry and the
// ANSI code page. Windows and Linux implementations live in system.cpp.
#pragma once
#include <cstddef>
#include <string>

// The folder of the running program (or of the library holding this code on Windows), without
// a trailing separator; empty when unknown.
std::u16string GetProgramFolder();
// The folder of the process's executable (for a host of DalvLib: the host's), as above.
std::u16string GetExecutableFolder();
// The folder of the module holding this code: the program, or the engine library a host loaded.
std::u16string GetModuleFolder();
std::u16string GetCurrentFolder();
bool SetCurrentFolder(const char16_t* path);

// A new heap copy of a string value of the registry under `key` (an HKEY on Windows), or null
// for a failure, a value longer than 8,192 bytes or an empty value. Always null on Linux.
char16_t* ReadRegistryString(void* key, const char16_t* valueName);

// Converts `count` UTF-16 units to `count` bytes of the system's ANSI code page (unmapped
// characters become the code page's default character). Windows-1251 on Linux.
void PlatformWideToAnsi(const char16_t* text, size_t count, char* out);
// UTF-16 bytes (a leading byte-order mark skipped) to the system's ANSI code page: a new heap
// string (malloc) and its length, or null for a null text, no characters or exhausted memory.
char* UnicodeBytesToAnsi(const char16_t* text, size_t byteCount, size_t* outLength);
