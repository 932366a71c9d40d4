// The ".fis" text of a fuzzy system: the writer's fixed layout and the line reader.
#include <charconv>
#include <cmath>
#include <new>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzy/system.h"
#include "model/format.h"
#include "model/stream.h"
#include "model/text.h"

namespace fuzzy {

// ---- Writing -----------------------------------------------------------------------------------

namespace {

const char* const kTypeWords[] = {"mamdani", "sugeno"};
const char* const kAndWords[] = {"min", "prod"};
const char* const kOrWords[] = {"max", "probor"};
const char* const kImpWords[] = {"min", "prod"};
const char* const kAggWords[] = {"max", "sum", "probor"};
const char* const kDefuzzWords[] = {"centroid", "bisector", "mom", "som", "lom", "wtaver", "wtsum"};

template <size_t N>
const char* Word(const char* const (&words)[N], int32_t value) {
  return value >= 0 && static_cast<size_t>(value) < N ? words[value] : words[0];
}

// A name in Windows-1251 (characters outside it dropped); "" for null.
std::string Cp1251Name(const char16_t* name) {
  char* bytes = WideToCp1251(name);
  std::string text = bytes ? bytes : "";
  std::free(bytes);
  return text;
}

// The text as it stands, whatever its length (the formatted writes are cut at their limit).
bool WriteText(CStream* stream, const std::string& text) {
  return stream->WriteAll(text.data(), static_cast<int64_t>(text.size()));
}

// Decimals of the fixed form the text has always written its numbers in ("%f").
constexpr int kFisDecimals = 6;

// A number as it is stored: six decimals where they hold it, else the shortest text that reads back
// to it (2.5e-07 is no 0.000000), so the values the dialog showed are the values that reopen.
std::string Number(double value) { return FormatStoredNumber(value, kFisDecimals); }

bool WriteVariable(CStream* stream, const char* section, int index, const FuzzyVariable& v) {
  if (!stream->Printf("\r\n[%s%d]\r\nName='", section, index) || !WriteText(stream, Cp1251Name(v.name)) ||
      !stream->Printf("'\r\nRange=[%s %s]\r\nNumMFs=%d\r\n", Number(v.min).c_str(), Number(v.max).c_str(),
                      static_cast<int>(v.MFCount())))
    return false;
  for (int32_t k = 0; k < v.MFCount(); ++k) {
    const MembershipFunction* f = v.functions[k];
    if (!f) return false;
    if (!stream->Printf("MF%d='", static_cast<int>(k + 1)) || !WriteText(stream, Cp1251Name(f->name)) ||
        !stream->Printf("':'%s',[", f->GetTypeName()))
      return false;
    for (int32_t i = 0; i < f->parameterCount; ++i)
      if (!stream->Printf(i ? " %s" : "%s", Number(*f->parameters[i].value).c_str())) return false;
    if (!stream->Printf("]\r\n")) return false;
  }
  return true;
}

}  // namespace

bool FuzzySystem::WriteFis(CStream* stream) const {
  if (!stream->Printf("%% $Revision: 1.1 $\r\n[System]\r\nName='Dalv2023Fuzzy'\r\nType='%s'\r\n",
                      type == TYPE_SUGENO ? kTypeWords[1] : kTypeWords[0]) ||
      !stream->Printf("NumInputs=%d\r\nNumOutputs=%d\r\nNumRules=%d\r\n", static_cast<int>(InputCount()),
                      static_cast<int>(OutputCount()), static_cast<int>(RuleCount())) ||
      !stream->Printf("AndMethod='%s'\r\nOrMethod='%s'\r\nImpMethod='%s'\r\nAggMethod='%s'\r\nDefuzzMethod='%s'\r\n",
                      Word(kAndWords, andMethod), Word(kOrWords, orMethod), Word(kImpWords, implicationMethod),
                      Word(kAggWords, aggregationMethod), Word(kDefuzzWords, defuzzMethod)))
    return false;
  for (int32_t i = 0; i < InputCount(); ++i)
    if (!WriteVariable(stream, "Input", i + 1, *inputs[i])) return false;
  for (int32_t j = 0; j < OutputCount(); ++j)
    if (!WriteVariable(stream, "Output", j + 1, *outputs[j])) return false;
  if (!stream->Printf("\r\n[Rules]\r\n")) return false;
  std::string line;
  for (const FuzzyRule* rule : rules) {
    line.clear();
    for (size_t i = 0; i < rule->antecedent.size(); ++i) {
      if (i) line += ' ';
      line += std::to_string(rule->antecedent[i]);
    }
    line += ',';
    for (int32_t e : rule->consequent) {
      line += ' ';
      line += std::to_string(e);
    }
    if (!WriteText(stream, line) ||
        !stream->Printf(" (%s): %d\r\n", Number(rule->weight).c_str(), rule->connection == CONNECT_OR ? 2 : 1))
      return false;
  }
  return true;
}

// ---- Reading -----------------------------------------------------------------------------------

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A piece of the text, [begin, end): a line without its break, a key or a value. Read in place:
// a line costs no copy however long it is.
struct Span {
  const char* begin;
  const char* end;
  size_t Length() const { return static_cast<size_t>(end - begin); }
  bool Empty() const { return begin == end; }
  bool StartsWith(const char* prefix) const {
    size_t n = std::strlen(prefix);
    return Length() >= n && std::memcmp(begin, prefix, n) == 0;
  }
  bool Is(const char* word) const { return Length() == std::strlen(word) && StartsWith(word); }
};

class LineReader {
 public:
  LineReader(const char* text, size_t length) : p_(text), end_(text + length) {}
  // The next line that is neither empty nor a comment, whole up to its break; false at the end.
  bool Next(Span& line) {
    for (;;) {
      while (p_ < end_ && (*p_ == '\r' || *p_ == '\n')) ++p_;
      if (p_ >= end_) return false;
      line.begin = p_;
      while (p_ < end_ && *p_ != '\r' && *p_ != '\n') ++p_;
      line.end = p_;
      if (*line.begin != '%') return true;
    }
  }

 private:
  const char* p_;
  const char* end_;
};

// Key and value of a "key=value" line, stripped of blanks, tabs, CR and LF; false without "=".
bool SplitKeyValue(const Span& line, Span& key, Span& value) {
  const char* eq = static_cast<const char*>(std::memchr(line.begin, '=', line.Length()));
  if (!eq) return false;
  auto strip = [](const char* b, const char* e) {
    auto stripped = [](char c) { return IsBlank(c) || c == '\r' || c == '\n'; };
    while (b < e && stripped(*b)) ++b;
    while (e > b && stripped(e[-1])) --e;
    return Span{b, e};
  };
  key = strip(line.begin, eq);
  value = strip(eq + 1, line.end);
  return true;
}

// The C run time's string-to-double over [p, end): leading white space, a sign, the longest
// decimal or "0x" hexadecimal number, "inf" or "nan"; no number gives 0 and leaves p. An
// out-of-range number gives ±inf or 0 and sets outOfRange.
double ReadDouble(const char*& p, const char* end, bool* outOfRange = nullptr) {
  const char* q = p;
  while (q < end && IsSpace(*q)) ++q;
  bool negative = false;
  if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  if (q < end && (*q == '+' || *q == '-')) return 0.0;
  // "0x" counts only before a hexadecimal digit (or a point and one): "0x" alone is the number 0
  // followed by "x", as the run time reads it.
  const char* digits = q;
  std::chars_format format = std::chars_format::general;
  char exponentMark = 'e';
  if (end - q > 2 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X') &&
      (IsHexDigit(q[2]) || (q[2] == '.' && end - q > 3 && IsHexDigit(q[3])))) {
    digits = q + 2;
    format = std::chars_format::hex;
    exponentMark = 'p';
  }
  double v = 0.0;
  auto result = std::from_chars(digits, end, v, format);
  if (result.ec == std::errc::invalid_argument) return 0.0;
  if (result.ec == std::errc::result_out_of_range) {
    if (outOfRange) *outOfRange = true;
    // Overflow or underflow: the exponent's sign tells which.
    const char* e = digits;
    while (e < result.ptr && (*e | 0x20) != exponentMark) ++e;
    bool underflow = e + 1 < result.ptr && e[1] == '-';
    v = underflow ? 0.0 : HUGE_VAL;
  }
  p = result.ptr;
  return negative ? -v : v;
}

// The C run time's base-10 string-to-integer over [p, end), in 64 bits: leading white space, a sign,
// digits; no digits gives 0 and leaves p. False on overflow.
bool ReadInteger(const char*& p, const char* end, int64_t& value) {
  const char* q = p;
  while (q < end && IsSpace(*q)) ++q;
  bool negative = false;
  if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  if (q >= end || !IsDigit(*q)) {
    value = 0;
    return true;
  }
  uint64_t magnitude = 0;
  const uint64_t limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
  for (; q < end && IsDigit(*q); ++q) {
    uint64_t digit = static_cast<uint64_t>(*q - '0');
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  p = q;
  return true;
}

// A count value: a whole number within 0..limit and nothing else. "2.5" is no count of 2, nor is
// an empty value one of 0: a damaged count would otherwise build a different system silently.
bool ReadCount(const Span& value, int64_t limit, int64_t& count) {
  const char* p = value.begin;
  return ReadInteger(p, value.end, count) && p != value.begin && p == value.end && count >= 0 && count <= limit;
}

// Whether every entry names a function its variable has (or none): an entry beyond the count
// would leave the rule naming nothing, shown as "???".
bool EntriesWithinFunctions(const std::vector<int32_t>& entries, const std::vector<FuzzyVariable*>& variables) {
  for (size_t i = 0; i < entries.size() && i < variables.size(); ++i) {
    const int32_t e = entries[i];  // its magnitude is bounded by the reader
    if ((e < 0 ? -e : e) > variables[i]->MFCount()) return false;
  }
  return true;
}

// A Windows-1251 name as UTF-16; null when memory runs out.
char16_t* NameFromCp1251(const Span& bytes) {
  auto* name = static_cast<char16_t*>(std::malloc((bytes.Length() + 1) * sizeof(char16_t)));
  if (!name) return nullptr;
  size_t n = 0;
  for (const char* p = bytes.begin; p < bytes.end; ++p) name[n++] = Cp1251ByteToWide(static_cast<unsigned char>(*p));
  name[n] = 0;
  return name;
}

// The name of a "Name=" value: the text inside the quotes, or the whole value.
Span QuotedOrWhole(const Span& value) {
  if (value.Empty() || *value.begin != '\'') return value;
  const char* close = static_cast<const char*>(std::memchr(value.begin + 1, '\'', value.Length() - 1));
  return Span{value.begin + 1, close ? close : value.end};
}

// What the allocator adds to each block it hands out.
constexpr int64_t kHeapOverhead = 16;
// Bytes each thing a read makes takes, as the budget counts them.
constexpr int64_t kVariableCost = sizeof(FuzzyVariable) + sizeof(FuzzyVariable*) + kHeapOverhead;
constexpr int64_t kRuleCost = sizeof(FuzzyRule) + sizeof(FuzzyRule*) + 3 * kHeapOverhead;
constexpr int64_t kEntryCost = sizeof(int32_t);
constexpr int64_t kSlotCost = sizeof(MembershipFunction*);
constexpr int64_t kFunctionCost = sizeof(MembershipFunction) + 4 * sizeof(double) + 2 * kHeapOverhead;
constexpr int64_t kRowCost = sizeof(MFParameter) + sizeof(double);
// A function or rule that a count change walks over (the walk takes time even when it makes
// nothing).
constexpr int64_t kVisitCost = sizeof(void*);

// What one read may still make: kFisBudgetPerTextByte bytes of system for every byte of its text,
// plus kFisBudgetAllowance. Every variable, function slot, function, weight row, rule, rule entry
// and name made is taken from it, those that repeated counts make and free included, so neither
// the memory nor the time of a read can outgrow its text.
class FisBudget {
 public:
  explicit FisBudget(size_t textLength)
      : left_(static_cast<int64_t>(textLength) * kFisBudgetPerTextByte + kFisBudgetAllowance) {}
  // Takes `count` things of `size` bytes; false when they do not fit.
  bool Take(int64_t count, int64_t size) {
    if (count <= 0 || size <= 0) return true;
    if (count > left_ / size) return false;
    left_ -= count * size;
    return true;
  }

 private:
  int64_t left_;
};

bool SetVariableName(FuzzyVariable& v, const Span& text) {
  char16_t* name = NameFromCp1251(text);
  if (!name) return false;
  bool ok = v.SetName(name);
  std::free(name);
  return ok;
}

class FisReader {
 public:
  FisReader(FuzzySystem& system, const char* text, size_t length)
      : s_(system), lines_(text, length), budget_(length) {}
  bool Read(bool* sawCounts);

 private:
  enum Section { NONE, SYSTEM, INPUT, OUTPUT, RULES };
  Section SectionOf(const Span& line) const;
  bool SystemLine(const Span& line);
  bool VariableLine(const Span& line);
  bool MFLine(const Span& value);
  bool RuleLine(const Span& line);
  bool MakeVariables(bool inputs, const Span& value, int64_t limit);
  bool MakeRules(const Span& value);

  FuzzySystem& s_;
  LineReader lines_;
  FisBudget budget_;
  Section section_ = NONE;
  FuzzyVariable* variable_ = nullptr;  // of the current [Input] or [Output] section
  int32_t inputSections_ = 0;
  int32_t outputSections_ = 0;
  int32_t functionSlot_ = 0;
  int32_t ruleLines_ = 0;
  // Which of NumInputs, NumOutputs and NumRules a [System] section gave.
  bool inputCount_ = false, outputCount_ = false, ruleCount_ = false;
};

FisReader::Section FisReader::SectionOf(const Span& line) const {
  if (line.Is("[System]")) return SYSTEM;
  if (line.StartsWith("[Input")) return INPUT;
  if (line.StartsWith("[Output")) return OUTPUT;
  if (line.StartsWith("[Rules")) return RULES;
  return NONE;
}

bool FisReader::Read(bool* sawCounts) {
  if (sawCounts) *sawCounts = false;
  Span line;
  bool atSectionStart = true;
  while (lines_.Next(line)) {
    if (atSectionStart || *line.begin == '[') {
      section_ = SectionOf(line);
      atSectionStart = false;
      if (section_ == NONE) break;
      if (section_ == INPUT || section_ == OUTPUT) {
        std::vector<FuzzyVariable*>& list = section_ == INPUT ? s_.inputs : s_.outputs;
        int32_t& seen = section_ == INPUT ? inputSections_ : outputSections_;
        if (seen >= static_cast<int32_t>(list.size())) return false;
        variable_ = list[seen++];
        functionSlot_ = 0;
      }
      continue;
    }
    bool ok = true;
    switch (section_) {
      case SYSTEM: ok = SystemLine(line); break;
      case INPUT:
      case OUTPUT: ok = VariableLine(line); break;
      case RULES: ok = RuleLine(line); break;
      case NONE: break;
    }
    if (!ok) return false;
  }
  if (sawCounts) *sawCounts = inputCount_ && outputCount_ && ruleCount_;
  // A text cut short: a variable the header counts has no section, or a rule no line.
  if (inputSections_ != s_.InputCount() || outputSections_ != s_.OutputCount() || ruleLines_ != s_.RuleCount())
    return false;
  // Every declared function slot must have been filled.
  for (const auto* list : {&s_.inputs, &s_.outputs})
    for (const FuzzyVariable* v : *list)
      for (const MembershipFunction* f : v->functions)
        if (!f) return false;
  for (const FuzzyRule* rule : s_.rules)
    if (!EntriesWithinFunctions(rule->antecedent, s_.inputs) || !EntriesWithinFunctions(rule->consequent, s_.outputs))
      return false;
  return true;
}

// A repeated count replaces the variables made before. Every rule's entries follow the new count,
// and for inputs every output function adapts (a Sugeno linear function then has a weight row per
// input): all of it is paid before anything changes.
bool FisReader::MakeVariables(bool inputs, const Span& value, int64_t limit) {
  int64_t n = 0;
  if (!ReadCount(value, limit, n)) return false;
  int64_t outputFunctions = 0, weightedFunctions = 0;
  if (inputs)
    for (const FuzzyVariable* v : s_.outputs)
      for (const MembershipFunction* f : v->functions) {
        ++outputFunctions;
        if (dynamic_cast<const SugenoLinearMF*>(f)) ++weightedFunctions;
      }
  if (!budget_.Take(n, kVariableCost) || !budget_.Take(s_.RuleCount(), (n + 1) * kEntryCost) ||
      !budget_.Take(outputFunctions, 2 * kVisitCost) || !budget_.Take(weightedFunctions, (n + 1) * kRowCost))
    return false;
  std::vector<FuzzyVariable*>& list = inputs ? s_.inputs : s_.outputs;
  (inputs ? inputSections_ : outputSections_) = 0;  // the new variables have no section yet
  if (!(inputs ? s_.SetInputCount(0) : s_.SetOutputCount(0))) return false;
  if (!(inputs ? s_.SetInputCount(n) : s_.SetOutputCount(n))) return false;
  for (auto& slot : list) {
    slot = new (std::nothrow) FuzzyVariable();
    if (!slot) return false;
  }
  return true;
}

// Rules sized by the counts read so far ("NumRules" has to follow them); a repeated count replaces
// the rules made before.
bool FisReader::MakeRules(const Span& value) {
  int64_t n = 0;
  if (!ReadCount(value, kMaxRules, n)) return false;
  if (!budget_.Take(n, kRuleCost + (s_.InputCount() + s_.OutputCount()) * kEntryCost)) return false;
  if (!s_.SetRuleCount(0) || !s_.SetRuleCount(n)) return false;
  for (auto& slot : s_.rules) {
    slot = new (std::nothrow) FuzzyRule(&s_);
    if (!slot || slot->antecedent.size() != s_.inputs.size() || slot->consequent.size() != s_.outputs.size())
      return false;
  }
  ruleLines_ = 0;
  return true;
}

bool FisReader::SystemLine(const Span& line) {
  Span key, value;
  if (!SplitKeyValue(line, key, value) || key.Empty()) return true;
  struct Choice {
    const char* key;
    int32_t* field;
    std::initializer_list<const char*> words;
  };
  if (key.Is("Type")) {
    if (value.Is("'mamdani'")) s_.type = TYPE_MAMDANI;
    if (value.Is("'sugeno'")) s_.type = TYPE_SUGENO;
    if (value.Is("'mamdani'") || value.Is("'sugeno'")) s_.defuzzMethod = DefaultDefuzzMethod(s_.type);
    return true;
  }
  // Each count read is noted: a whole file gives all three.
  if (key.Is("NumInputs")) return inputCount_ = MakeVariables(true, value, kMaxInputs);
  if (key.Is("NumOutputs")) return outputCount_ = MakeVariables(false, value, kMaxOutputs);
  if (key.Is("NumRules")) return ruleCount_ = MakeRules(value);
  const Choice choices[] = {
      {"AndMethod", &s_.andMethod, {"'min'", "'prod'"}},
      {"OrMethod", &s_.orMethod, {"'max'", "'probor'"}},
      {"ImpMethod", &s_.implicationMethod, {"'min'", "'prod'"}},
      {"AggMethod", &s_.aggregationMethod, {"'max'", "'sum'", "'probor'"}},
      {"DefuzzMethod", &s_.defuzzMethod, {"'centroid'", "'bisector'", "'mom'", "'som'", "'lom'", "'wtaver'", "'wtsum'"}},
  };
  for (const Choice& choice : choices) {
    if (!key.Is(choice.key)) continue;
    int32_t i = 0;
    for (const char* word : choice.words) {
      if (value.Is(word)) *choice.field = i;
      ++i;
    }
  }
  return true;
}

bool FisReader::VariableLine(const Span& line) {
  Span key, value;
  if (!SplitKeyValue(line, key, value) || key.Empty()) return true;
  if (key.Is("Name")) {
    Span name = QuotedOrWhole(value);
    return budget_.Take(1, kHeapOverhead + static_cast<int64_t>(name.Length() + 1) * 2) &&
           SetVariableName(*variable_, name);
  }
  if (key.Is("Range")) {
    if (value.Empty() || *value.begin != '[') return false;
    const char* p = value.begin + 1;
    while (p < value.end && IsBlank(*p)) ++p;
    variable_->min = ReadDouble(p, value.end);
    while (p < value.end && IsBlank(*p)) ++p;
    variable_->max = ReadDouble(p, value.end);
    return true;
  }
  if (key.Is("NumMFs")) {
    int64_t n = 0;
    return ReadCount(value, kMaxFunctionsPerVariable, n) && budget_.Take(n, kSlotCost) && variable_->SetMFCount(n);
  }
  if (key.StartsWith("MF")) return MFLine(value);
  return true;
}

bool FisReader::MFLine(const Span& value) {
  if (functionSlot_ >= variable_->MFCount()) return false;
  const char* p = value.begin;
  const char* end = value.end;
  if (p >= end || *p != '\'') return false;
  const char* nameBegin = ++p;
  while (p < end && *p != '\'') ++p;
  if (p - nameBegin > kFisNameLength || p >= end) return false;
  const Span name{nameBegin, p++};
  while (p < end && (IsBlank(*p) || *p == ':')) ++p;
  if (p >= end || *p != '\'') return false;
  const char* typeBegin = ++p;
  while (p < end && *p != '\'') ++p;
  if (p - typeBegin > kFisTypeNameLength) return false;
  std::string typeName(typeBegin, p);
  if (p < end) ++p;
  MembershipFunction* f = CreateMembershipFunction(typeName.c_str());
  if (!f) return false;
  char16_t* wideName = NameFromCp1251(name);
  bool named = wideName && f->SetName(wideName);
  std::free(wideName);
  if (!named) {
    delete f;
    return false;
  }
  MembershipFunction*& slot = variable_->functions[functionSlot_++];
  delete slot;
  slot = f;
  // Adapted before it is paid for: one function's weight rows are few beside the budget.
  if (!f->AdaptToInputs(s_) ||
      !budget_.Take(1, kFunctionCost + f->parameterCount * kRowCost + static_cast<int64_t>(name.Length()) * 2))
    return false;
  while (p < end && (IsBlank(*p) || *p == ',')) ++p;
  if (p >= end || *p != '[') return false;
  ++p;
  // Each parameter is one item between blanks or commas: a number with anything glued to it
  // ("0x", "1.5q") fails the line rather than shift the parameters after it.
  auto separates = [](char c) { return IsBlank(c) || c == ',' || c == ']'; };
  for (int32_t i = 0; i < f->parameterCount; ++i) {
    while (p < end && (IsBlank(*p) || *p == ',')) ++p;
    if (p >= end || *p == ']') break;
    const char* before = p;
    *f->parameters[i].value = ReadDouble(p, end);
    if (p == before) {  // not a number: it reads as 0; go on after it
      while (p < end && !separates(*p)) ++p;
    } else if (p < end && !separates(*p)) {
      return false;
    }
  }
  return true;
}

bool FisReader::RuleLine(const Span& line) {
  if (ruleLines_ >= s_.RuleCount()) return false;
  FuzzyRule& rule = *s_.rules[ruleLines_++];
  const char* p = line.begin;
  const char* end = line.end;
  auto skipBlanks = [&] {
    while (p < end && IsBlank(*p)) ++p;
  };
  auto readEntries = [&](std::vector<int32_t>& entries) {
    for (int32_t& e : entries) {
      skipBlanks();
      if (p >= end || *p == '(' || *p == ',' || *p == ':') return false;
      int64_t v = 0;
      if (!ReadInteger(p, end, v) || v < -kMaxFunctionsPerVariable || v > kMaxFunctionsPerVariable) return false;
      e = static_cast<int32_t>(v);
    }
    return true;
  };
  if (!readEntries(rule.antecedent)) return false;
  skipBlanks();
  if (p >= end || *p++ != ',') return false;
  if (!readEntries(rule.consequent)) return false;
  skipBlanks();
  if (p >= end || *p++ != '(') return false;
  bool outOfRange = false;
  rule.weight = ReadDouble(p, end, &outOfRange);
  if (outOfRange) return false;
  skipBlanks();
  if (p >= end || *p++ != ')') return false;
  skipBlanks();
  if (p >= end || *p++ != ':') return false;
  skipBlanks();
  if (p >= end || (*p != '1' && *p != '2')) return false;
  rule.connection = *p == '2' ? CONNECT_OR : CONNECT_AND;
  return true;
}

// Whether every number of the system is a double's own: a range end, a parameter (a Sugeno
// function's weights and constant among them) or a rule weight beyond a double ("1e400"), "inf" or
// "nan" would make every output NaN, and no field shows or takes one.
bool AllNumbersFinite(const FuzzySystem& system) {
  for (const std::vector<FuzzyVariable*>* side : {&system.inputs, &system.outputs})
    for (const FuzzyVariable* v : *side) {
      if (!v) continue;
      if (!std::isfinite(v->min) || !std::isfinite(v->max)) return false;
      for (const MembershipFunction* f : v->functions)
        for (int32_t i = 0; f && i < f->parameterCount; ++i)
          if (!std::isfinite(*f->parameters[i].value)) return false;
    }
  for (const FuzzyRule* rule : system.rules)
    if (rule && !std::isfinite(rule->weight)) return false;
  return true;
}

}  // namespace

bool FuzzySystem::ReadFis(const char* text, size_t length, bool* sawCounts) {
  if (sawCounts) *sawCounts = false;
  if (!text) return false;
  // A zero byte ends the text: the budget is paid by what is read.
  if (const void* zero = std::memchr(text, 0, length)) length = static_cast<size_t>(static_cast<const char*>(zero) - text);
  try {
    return FisReader(*this, text, length).Read(sawCounts);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool FuzzySystem::ReadWholeFis(const char* text, size_t length) {
  bool sawCounts = false;
  return ReadFis(text, length, &sawCounts) && sawCounts && AllNumbersFinite(*this);
}

bool FuzzySystem::ReadFis(const char* text, bool* sawCounts) {
  if (sawCounts) *sawCounts = false;
  return text && ReadFis(text, std::strlen(text), sawCounts);
}

}  // namespace fuzzy
