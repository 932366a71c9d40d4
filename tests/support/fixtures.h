// Test helpers: fixture and scratch paths, and UTF-8 <-> UTF-16 for readable test tables.
#pragma once
#include <string>

std::u16string U16(const char* utf8);
std::string Utf8(const std::u16string& text);
// The UTF-16 (little-endian) text a memory stream holds.
class CMemoryStream;
std::u16string StreamText(CMemoryStream& stream);
// A file of tests/fixtures, by its relative path with '/' separators.
std::u16string FixturePath(const char* relative);
// A fresh path in the system's temporary folder (the file does not exist yet).
std::u16string ScratchPath(const char16_t* name);
// Whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::u16string& path);
// An example or fixture the project's own code makes: with DALV_WRITE_FIXTURES set, `bytes` are
// written to `path` first. False when that write fails.
bool RewriteFixtureIfAsked(const std::u16string& path, const std::string& bytes);
