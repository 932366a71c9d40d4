// Compiling the rules panel's text into a fuzzy system.
#include "fuzzy/rule_compile.h"

#include <memory>
#include <new>

#include "fuzzy/limits.h"
#include "model/notifier.h"
#include "model/text.h"

namespace fuzzy {

namespace {

constexpr char16_t kErrorCaption[] = u"Ошибка";
constexpr char16_t kNoMemoryMessage[] = u"Ошибка памяти при компиляции правил!";

std::u16string Trimmed(std::u16string line) {
  line.push_back(u'\0');
  TrimSpaces(&line[0]);
  line.resize(std::char_traits<char16_t>::length(line.c_str()));
  return line;
}

RuleCompileResult Failure(int32_t number, const RuleLine& line) { return {false, number, line.start}; }

}  // namespace

std::vector<RuleLine> SplitRuleLines(const std::u16string& text) {
  std::vector<RuleLine> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(u'\n', start);
    size_t stop = end == std::u16string::npos ? text.size() : end;
    size_t contentEnd = stop;
    if (end != std::u16string::npos && contentEnd > start && text[contentEnd - 1] == u'\r') --contentEnd;
    lines.push_back({start, Trimmed(text.substr(start, contentEnd - start))});
    if (end == std::u16string::npos) return lines;
    start = end + 1;
  }
}

namespace {

// Appends a rule for every non-empty line; stops at the first that fails.
RuleCompileResult CompileLines(FuzzySystem& system, const std::u16string& text) {
  std::vector<RuleLine> lines = SplitRuleLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const RuleLine& line = lines[i];
    if (line.text.empty()) continue;
    int32_t number = static_cast<int32_t>(i);
    if (system.RuleCount() >= kMaxRules) {
      ShowError(kNoMemoryMessage, kErrorCaption);
      return Failure(number, line);
    }
    std::unique_ptr<FuzzyRule> rule(new (std::nothrow) FuzzyRule(&system));
    if (!rule) {
      ShowError(kNoMemoryMessage, kErrorCaption);
      return Failure(number, line);
    }
    if (!rule->ParseText(line.text.c_str())) return Failure(number, line);
    if (system.AddRule(rule.get()) < 0) {
      ShowError(kNoMemoryMessage, kErrorCaption);
      return Failure(number, line);
    }
    rule.release();
  }
  return {};
}

}  // namespace

RuleCompileResult CompileRuleText(FuzzySystem& system, const std::u16string& text) {
  // The rules are parsed into the system's own list (the parser and the limit see them there);
  // the old list waits aside and comes back when a line fails, so the user's rules survive a typo.
  std::vector<FuzzyRule*> kept;
  kept.swap(system.rules);
  RuleCompileResult result = CompileLines(system, text);
  if (result.ok) {
    for (FuzzyRule* rule : kept) delete rule;
  } else {
    system.SetRuleCount(0);
    system.rules.swap(kept);
  }
  return result;
}

std::u16string FormatRuleList(const FuzzySystem& system) {
  std::u16string text;
  char16_t buffer[kRuleTextLength];
  for (const FuzzyRule* rule : system.rules) {
    if (!rule) continue;  // a slot being filled
    rule->FormatText(buffer);
    text += buffer;
    text += u"\r\n";
  }
  return text;
}

}  // namespace fuzzy
