// The rules panel's text without its window: splitting it into rule lines, compiling it into a
// system, writing the rule list back as text, what its words name (for renames and deletions of
// what the typed rules name), and when the rule debugger pauses a run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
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

// ---- What the words of the text name --------------------------------------------------------------

// A condition on an input, or a conclusion on an output, of one line of the text as the compiler
// reads it: written in full ("rate is not mid", "rate~=mid", "u=high") or by its function's name
// alone ("not mid", "high"). Positions are offsets into the whole text.
struct RuleTextClause {
  int32_t line = 0;       // counted from 0 as the compiler counts
  bool isOutput = false;  // a conclusion
  bool negated = false;
  bool fullForm = false;  // the variable's name is written
  size_t start = 0, end = 0;                     // from its first word to the end of its last
  size_t variableStart = 0, variableLength = 0;  // the variable's name, in the full form
  size_t functionStart = 0, functionLength = 0;  // the function's name; length 0 when the line ends first
  const FuzzyVariable* variable = nullptr;       // the variable it is about
  const MembershipFunction* function = nullptr;  // null when the variable has no function of that name
};

// While the text is read, this function of the system stands under this name ("" for one that no
// word could name yet: a function just added).
struct NameStandIn {
  const MembershipFunction* function = nullptr;
  const char16_t* name = u"";
};

// The clauses of every line, in text order. A line the compiler would refuse is read on the
// compiler's way as far as it can be (a word that names nothing is passed over), so that a name in
// a rule still being typed follows a rename too. Weights and keywords are never names, and a full
// form clause names its variable's function only, whatever other variables' functions are called.
std::vector<RuleTextClause> ReadRuleTextClauses(const FuzzySystem& system, const std::u16string& text,
                                                const NameStandIn& standIn = {});

// The text after a change of the system's names or of its variables' order (a rename, a variable
// or function added, a variable moved); `before` are its clauses as they read before the change.
// The words that named the renamed variable or function (null: none) take the name it has now, and
// nothing else does. A clause written by its function's name alone that would now read another
// function, or a variable, is written in full in the current style ("rate is mid"): every rule of
// the text names what it named before.
std::u16string RuleTextAfterNameChange(const FuzzySystem& system, const std::u16string& text,
                                       const std::vector<RuleTextClause>& before,
                                       const FuzzyVariable* renamedVariable,
                                       const MembershipFunction* renamedFunction);

// What a deletion does to the rules of the text: `goes` tells the clauses that name what goes.
// Deleted: a rule with a condition that goes, or whose conclusions all go; changed: one that only
// loses some of its conclusions (as RemoveFunction and DeleteVariable treat the compiled rules).
struct RuleTextLoss {
  int32_t deletedRules = 0;
  int32_t changedRules = 0;
  bool Any() const { return deletedRules > 0 || changedRules > 0; }
};
RuleTextLoss RuleTextLossOnDeleting(const std::vector<RuleTextClause>& clauses,
                                    const std::function<bool(const RuleTextClause&)>& goes);

// Whether the debugger pauses at the block's callback for rule `ruleIndex` (-1: after the last
// rule): never when running, always when stepping, only at -1 when cycling.
inline bool PausesAtRule(int32_t runMode, int32_t ruleIndex) {
  return runMode == kFuzzyStep || (runMode == kFuzzyCycle && ruleIndex == -1);
}

}  // namespace fuzzy
