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

namespace {

// Calls visit(start, length) for every word of the text that equals `word`, in text order.
template <typename Visit>
void ForEachUseOfWord(const std::u16string& text, const char16_t* word, Visit visit) {
  if (!word || !*word) return;
  char16_t token[kRuleTokenLength + 1];
  std::u16string line;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    // The line without its break, as the compiler reads it; the tokenizer stops at its zero.
    const size_t stop = end > start && text[end - 1] == u'\r' ? end - 1 : end;
    line.assign(text, start, stop - start);
    const char16_t* cursor = line.c_str();
    for (;;) {
      while (*cursor == u' ' || *cursor == u'\t') ++cursor;
      const char16_t* first = cursor;
      if (!NextRuleToken(cursor, token)) break;
      if (IsRuleWordToken(token) && SameWord(token, word))
        visit(start + static_cast<size_t>(first - line.c_str()), static_cast<size_t>(cursor - first));
    }
    start = end + 1;
  }
}

}  // namespace

bool RuleTextUsesWord(const std::u16string& text, const char16_t* word) {
  bool used = false;
  ForEachUseOfWord(text, word, [&](size_t, size_t) { used = true; });
  return used;
}

std::u16string RenameRuleTextWord(const std::u16string& text, const char16_t* from, const char16_t* to) {
  std::u16string renamed;
  size_t copied = 0;
  ForEachUseOfWord(text, from, [&](size_t start, size_t length) {
    renamed.append(text, copied, start - copied);
    renamed += to ? to : u"";
    copied = start + length;
  });
  renamed.append(text, copied, std::u16string::npos);
  return renamed;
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
