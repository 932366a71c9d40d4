// Helpers of the generator tests: generated Windows-1251 text as UTF-8 for readable comparisons.
#pragma once
#include <string>

#include "model/stream.h"
#include "support/fixtures.h"  // Utf8: expected texts are written as UTF-16 literals

// The bytes of a stream (from its start) converted from Windows-1251 to UTF-8.
std::string Cp1251StreamAsUtf8(const CMemoryStream* stream);
// Windows-1251 text of a UTF-16 literal, for the generators' 8-bit arguments.
std::string Cp(const char16_t* text);
// Expected generated text: a narrow literal when it is ASCII, a UTF-16 one when it is not.
struct ExpectedText {
  ExpectedText(const char* text) : utf8(text) {}
  ExpectedText(const char16_t* text) : utf8(Utf8(text)) {}
  std::string utf8;
};
// Takes ownership of the finished program: its text as UTF-8, or "null".
std::string FinishedText(CMemoryStream* program);
