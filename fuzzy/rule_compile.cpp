// Compiling the rules panel's text into a fuzzy system, and reading what its words name.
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

bool IsLineBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// One token of a line with its place in the whole text.
struct PlacedToken {
  char16_t text[kRuleTokenLength + 1] = {};
  size_t start = 0, length = 0;
};

// Reads the clauses of one line the way FuzzyRule::ParseText reads a rule, without its messages:
// where the parser would stop at an error, the reader passes over the word and reads on.
class ClauseReader {
 public:
  ClauseReader(const FuzzySystem& system, const NameStandIn& standIn, std::vector<RuleTextClause>& clauses)
      : system_(system), standIn_(standIn), clauses_(clauses) {}

  // `line` is the compiler's trimmed line, found at `offset` in the text.
  void ReadLine(int32_t number, const std::u16string& line, size_t offset) {
    number_ = number;
    offset_ = offset;
    cursor_ = line.c_str();
    lineStart_ = cursor_;
    PlacedToken t;
    bool have = Next(t);
    while (have) {  // conditions
      if (IsRuleIf(t.text) && !(have = Next(t))) return;
      if (IsRuleThen(t.text)) break;
      if ((IsRuleAnd(t.text) || IsRuleOr(t.text)) && !(have = Next(t))) return;
      if (!ReadClause(false, t, have)) return;  // the weight, with no conclusion before it
    }
    if (!have) return;
    bool firstItem = true;
    have = Next(t);
    while (have) {  // conclusions
      if (!firstItem && IsRuleSeparator(t.text) && !(have = Next(t))) return;
      if (IsRuleWeight(t.text)) return;  // the rest of the line is the weight
      ReadClause(true, t, have);
      firstItem = false;
    }
  }

 private:
  const char16_t* NameOf(const MembershipFunction* f) const {
    return f == standIn_.function ? standIn_.name : f->name;
  }
  const std::vector<FuzzyVariable*>& Side(bool isOutput) const { return isOutput ? system_.outputs : system_.inputs; }
  const FuzzyVariable* FindVariable(bool isOutput, const char16_t* word) const {
    for (const FuzzyVariable* v : Side(isOutput))
      if (v && SameWord(v->name, word)) return v;
    return nullptr;
  }
  const MembershipFunction* FindFunction(const FuzzyVariable& v, const char16_t* word) const {
    for (const MembershipFunction* f : v.functions)
      if (f && SameWord(NameOf(f), word)) return f;
    return nullptr;
  }
  // The first function of that name over the side's variables in order, as the parser looks up a
  // function named alone.
  bool FindAnyFunction(bool isOutput, const char16_t* word, RuleTextClause& clause) const {
    for (const FuzzyVariable* v : Side(isOutput)) {
      const MembershipFunction* f = v ? FindFunction(*v, word) : nullptr;
      if (!f) continue;
      clause.variable = v;
      clause.function = f;
      return true;
    }
    return false;
  }

  bool Next(PlacedToken& t) {
    while (*cursor_ == u' ' || *cursor_ == u'\t') ++cursor_;
    const char16_t* first = cursor_;
    if (!NextRuleToken(cursor_, t.text)) return false;
    t.start = offset_ + static_cast<size_t>(first - lineStart_);
    t.length = static_cast<size_t>(cursor_ - first);
    return true;
  }

  void SetFunction(RuleTextClause& clause, const PlacedToken& t) {
    clause.functionStart = t.start;
    clause.functionLength = t.length;
    clause.end = t.start + t.length;
  }

  // Reads the clause that starts with `t` and leaves in `t` the token after it (`have`: there is
  // one). False when `t` starts a weight among the conditions: the line has nothing more to read.
  bool ReadClause(bool isOutput, PlacedToken& t, bool& have) {
    RuleTextClause clause;
    clause.line = number_;
    clause.isOutput = isOutput;
    clause.start = t.start;
    if (IsRuleNot(t.text)) {
      clause.negated = true;
      if (!(have = Next(t))) return true;
      if (FindAnyFunction(isOutput, t.text, clause)) {
        SetFunction(clause, t);
        clauses_.push_back(clause);
      }
      have = Next(t);
      return true;
    }
    if (const FuzzyVariable* v = FindVariable(isOutput, t.text)) {
      clause.fullForm = true;
      clause.variable = v;
      clause.variableStart = t.start;
      clause.variableLength = t.length;
      clause.end = t.start + t.length;
      if (!(have = Next(t))) {
        clauses_.push_back(clause);
        return true;
      }
      const bool is = isOutput ? IsRuleConclusionIs(t.text) : IsRuleConditionIs(t.text);
      if (!isOutput && SameWord(t.text, u"~=")) {
        clause.negated = true;
      } else if (!is) {
        clauses_.push_back(clause);  // no "is": the word is read anew
        return true;
      }
      if (!(have = Next(t))) {
        clauses_.push_back(clause);
        return true;
      }
      if (is && IsRuleNot(t.text)) {
        clause.negated = true;
        if (!(have = Next(t))) {
          clauses_.push_back(clause);
          return true;
        }
      }
      clause.function = FindFunction(*v, t.text);
      // A word that names no function of the variable is taken for its misspelt name; an operator
      // or a keyword is read anew.
      if (clause.function || (IsRuleWordToken(t.text) && !IsRuleKeyword(t.text))) {
        SetFunction(clause, t);
        have = Next(t);
      }
      clauses_.push_back(clause);
      return true;
    }
    if (FindAnyFunction(isOutput, t.text, clause)) {
      SetFunction(clause, t);
      clauses_.push_back(clause);
    } else if (!isOutput && IsRuleWeight(t.text)) {
      return false;
    }
    have = Next(t);
    return true;
  }

  const FuzzySystem& system_;
  const NameStandIn& standIn_;
  std::vector<RuleTextClause>& clauses_;
  int32_t number_ = 0;
  size_t offset_ = 0;
  const char16_t* cursor_ = nullptr;
  const char16_t* lineStart_ = nullptr;
};

}  // namespace

std::vector<RuleTextClause> ReadRuleTextClauses(const FuzzySystem& system, const std::u16string& text,
                                                const NameStandIn& standIn) {
  std::vector<RuleTextClause> clauses;
  ClauseReader reader(system, standIn, clauses);
  const std::vector<RuleLine> lines = SplitRuleLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text.empty()) continue;
    size_t offset = lines[i].start;
    while (IsLineBlank(text[offset])) ++offset;  // where the trimmed line starts
    reader.ReadLine(static_cast<int32_t>(i), lines[i].text, offset);
  }
  return clauses;
}

namespace {

// Whether a clause written by its function's name alone, that word now being `word`, reads the
// same function as before in the system as it is now.
bool ReadsTheSameFunction(const FuzzySystem& system, const RuleTextClause& clause, const std::u16string& word) {
  const std::vector<FuzzyVariable*>& side = clause.isOutput ? system.outputs : system.inputs;
  // Without a "not" before it, a word that names a variable starts a clause in full.
  if (!clause.negated)
    for (const FuzzyVariable* v : side)
      if (v && SameWord(v->name, word.c_str())) return false;
  for (const FuzzyVariable* v : side) {
    if (!v) continue;
    for (const MembershipFunction* f : v->functions)
      if (f && SameWord(f->name, word.c_str())) return f == clause.function;
  }
  return false;
}

}  // namespace

std::u16string RuleTextAfterNameChange(const FuzzySystem& system, const std::u16string& text,
                                       const std::vector<RuleTextClause>& before,
                                       const FuzzyVariable* renamedVariable,
                                       const MembershipFunction* renamedFunction) {
  std::u16string result;
  size_t copied = 0;
  const auto replace = [&](size_t start, size_t length, const std::u16string& with) {
    result.append(text, copied, start - copied);
    result += with;
    copied = start + length;
  };
  for (const RuleTextClause& c : before) {
    const bool variableRenamed = renamedVariable && c.fullForm && c.variable == renamedVariable;
    const bool functionRenamed = renamedFunction && c.functionLength > 0 && c.function == renamedFunction;
    std::u16string word = text.substr(c.functionStart, c.functionLength);
    if (functionRenamed) word = renamedFunction->name ? renamedFunction->name : u"";
    if (!c.fullForm && c.function && c.variable->name && *c.variable->name &&
        !ReadsTheSameFunction(system, c, word)) {
      replace(c.start, c.end - c.start, FormatRuleClause(c.variable->name, c.isOutput, c.negated, word.c_str()));
      continue;
    }
    if (variableRenamed)
      replace(c.variableStart, c.variableLength, renamedVariable->name ? renamedVariable->name : u"");
    if (functionRenamed) replace(c.functionStart, c.functionLength, word);
  }
  result.append(text, copied, std::u16string::npos);
  return result;
}

RuleTextLoss RuleTextLossOnDeleting(const std::vector<RuleTextClause>& clauses,
                                    const std::function<bool(const RuleTextClause&)>& goes) {
  RuleTextLoss loss;
  for (size_t first = 0; first < clauses.size();) {
    size_t next = first;
    bool conditionGoes = false;
    int32_t conclusions = 0, conclusionsGoing = 0;
    for (; next < clauses.size() && clauses[next].line == clauses[first].line; ++next) {
      const RuleTextClause& c = clauses[next];
      const bool going = goes(c);
      if (!c.isOutput) conditionGoes = conditionGoes || going;
      conclusions += c.isOutput ? 1 : 0;
      conclusionsGoing += c.isOutput && going ? 1 : 0;
    }
    if (conditionGoes || (conclusionsGoing > 0 && conclusionsGoing == conclusions))
      ++loss.deletedRules;
    else if (conclusionsGoing > 0)
      ++loss.changedRules;
    first = next;
  }
  return loss;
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
