// Named limits of the fuzzy engine: how much a ".fis" text or a fuzzy block record may ask for.
#pragma once
#include <cstdint>

namespace fuzzy {

// Variables of one system; a ".fis" count beyond them fails.
constexpr int64_t kMaxInputs = 1024;
constexpr int64_t kMaxOutputs = 1024;
// Functions of one variable: the most the editor can label. Also bounds the magnitude of a rule
// entry (a 1-based function index, negative for "not").
constexpr int64_t kMaxFunctionsPerVariable = 400;
constexpr int64_t kMaxRules = 65536;
// A ".fis" text may declare more rules than it has lines (the rest stay empty), but every rule
// entry it makes room for must be paid by a byte of the text after the count, give or take this
// many: a short text cannot make the reader allocate gigabytes.
constexpr int64_t kRuleEntrySlack = 4096;

// Output sampling of the Mamdani defuzzification.
constexpr int kOutputSamples = 256;
// An output function keeps its values at the samples between steps (they change only with the
// range or the parameters) when it has at most this many parameters and lies within its output's
// share of a system's sampled functions: each output keeps its first
// kMaxSampledFunctions / output count functions, at most 8 MB a system whatever a text asks for.
constexpr int kMaxSampledParameters = 4;
constexpr int kMaxSampledFunctions = 4096;

// ".fis" reading: characters of one line (the rest is read as the next line), of a function
// name and of a type name.
constexpr int kFisLineLength = 511;
constexpr int kFisNameLength = 127;
constexpr int kFisTypeNameLength = 63;

// Rule text: characters of one token, of a formatted rule and of a formatted message.
constexpr int kRuleTokenLength = 255;
constexpr int kRuleTextLength = 4096;
constexpr int kRuleMessageLength = 256;

}  // namespace fuzzy
