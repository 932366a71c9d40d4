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
// One ".fis" read may make this many bytes of system (variables, functions with their rows, rules
// with their entries, names) per byte of its text, plus the allowance, counting what repeated
// counts make and free again. A text may declare more rules or weights than it writes out, but a
// short text cannot make the reader allocate gigabytes or loop for minutes. Ten bytes a byte
// keep every written file readable: the dearest lines are the shortest functions, whose values
// six decimals cannot hold and are written shortest (an unnamed triangle of 1e-07s takes 37 bytes
// and its function about 330, a Sugeno constant 27 and about 230).
constexpr int64_t kFisBudgetPerTextByte = 10;
constexpr int64_t kFisBudgetAllowance = int64_t(1) << 20;

// The dialog's range edits: the bounds of a variable's range and the least span it keeps.
constexpr double kRangeLimit = 1e10;
constexpr double kMinRangeSpan = 0.001;
// Characters of a name typed in the dialog (the edit's limit) and of a function name that a
// mirror copy starts from.
constexpr int kNameEditLength = 255;
constexpr int kMirrorBaseLength = 127;

// Output sampling of the Mamdani defuzzification.
constexpr int kOutputSamples = 256;
// An output function keeps its values at the samples between steps (they change only with the
// range or the parameters) when it has at most this many parameters and lies within its output's
// share of a system's sampled functions: each output keeps its first
// kMaxSampledFunctions / output count functions, at most 8 MB a system whatever a text asks for.
constexpr int kMaxSampledParameters = 4;
constexpr int kMaxSampledFunctions = 4096;

// ".fis" reading: characters of a function name and of a type name (lines are read whole).
constexpr int kFisNameLength = 127;
constexpr int kFisTypeNameLength = 63;

// Rule text: characters of one token, of a formatted rule and of a formatted message.
constexpr int kRuleTokenLength = 255;
constexpr int kRuleTextLength = 4096;
constexpr int kRuleMessageLength = 256;

}  // namespace fuzzy
