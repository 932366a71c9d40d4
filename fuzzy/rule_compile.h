// The rules panel's text without its window: splitting it into rule lines, compiling it into a
// system, writing the rule list back as text, and when the rule debugger pauses a run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzy/system.h"

// The rule debugger's run mode: 0 never pauses, 1 pauses before every rule and after the last,
// 2 pauses only after the last rule of a tick.
enum FuzzyRunMode : uint8_t { kFuzzyRun = 0, kFuzzyStep = 1, kFuzzyCycle = 2 };

namespace fuzzy {

// One line of the rule text: where it starts in the text (for the caret) and its trimmed content.
struct RuleLine {
  size_t start = 0;
  std::u16string text;
};

// Splits at LF (a CR just before the LF belongs to the break) and trims every line; lines are
// numbered from 0 by their index, empty ones included. An empty text has one empty line.
std::vector<RuleLine> SplitRuleLines(const std::u16string& text);

struct RuleCompileResult {
  bool ok = true;
  int32_t failingLine = -1;  // 0-based line of the first failure, -1 on success
  size_t failingStart = 0;   // its first character in the text
};

// Removes every rule of the system, then parses each non-empty line into a rule and appends it.
// The parser shows its own message; a rule past kMaxRules or one that cannot be made or appended
// shows "Ошибка памяти при компиляции правил!". Rules before a failing line stay in the system.
RuleCompileResult CompileRuleText(FuzzySystem& system, const std::u16string& text);

// Every rule formatted in the current style, each followed by CR LF.
std::u16string FormatRuleList(const FuzzySystem& system);

// Whether a word of the text is `word` (case folded): words as the rule tokenizer reads them, line
// by line, so "in" is a word of "in==minus" but not of "input" or "in2".
bool RuleTextUsesWord(const std::u16string& text, const char16_t* word);
// The text with every such word `from` replaced by `to`, and nothing else changed: a rename
// reaches the rules as the user left them, typed and not yet compiled.
std::u16string RenameRuleTextWord(const std::u16string& text, const char16_t* from, const char16_t* to);

// Whether the debugger pauses at the block's callback for rule `ruleIndex` (-1: after the last
// rule): never when running, always when stepping, only at -1 when cycling.
inline bool PausesAtRule(int32_t runMode, int32_t ruleIndex) {
  return runMode == kFuzzyStep || (runMode == kFuzzyCycle && ruleIndex == -1);
}

}  // namespace fuzzy
