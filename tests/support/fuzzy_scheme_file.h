// A ".dalv" file around a fuzzy block whose record carries a given ".fis" text: for the tests that
// load a damaged or odd fuzzy record through the scheme stream. Apart from fuzzy_systems.h, which
// the benchmarks link without the block harness this needs.
#pragma once
#include <cstdint>
#include <string>

// The bytes of a ".dalv" file: a generator linked to a fuzzy block of the default content, linked
// to the view point "u"; the fuzzy block's record carries `fis` as its ".fis" text. The fuzzy block
// stands at kFuzzySchemeBlockX, kFuzzySchemeBlockY.
std::string FuzzySchemeFileWithText(const std::string& fis);
constexpr int32_t kFuzzySchemeBlockX = 200;
constexpr int32_t kFuzzySchemeBlockY = 100;
// The bytes of a ".dalv" file: a generator, then a macro block captioned `caption` whose inner
// scheme is the scheme of FuzzySchemeFileWithText.
std::string FuzzyMacroSchemeFileWithText(const std::string& fis, const char16_t* caption);
