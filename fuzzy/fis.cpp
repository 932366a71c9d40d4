// The ".fis" text of a fuzzy system: the writer's fixed layout and the line reader.
#include <charconv>
#include <cmath>
#include <new>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzzy/system.h"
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

bool WriteVariable(CStream* stream, const char* section, int index, const FuzzyVariable& v) {
  if (!stream->Printf("\r\n[%s%d]\r\nName='%s'\r\nRange=[%f %f]\r\nNumMFs=%d\r\n", section, index,
                      Cp1251Name(v.name).c_str(), v.min, v.max, static_cast<int>(v.MFCount())))
    return false;
  for (int32_t k = 0; k < v.MFCount(); ++k) {
    const MembershipFunction* f = v.functions[k];
    if (!f) return false;
    if (!stream->Printf("MF%d='%s':'%s',[", static_cast<int>(k + 1), Cp1251Name(f->name).c_str(), f->GetTypeName()))
      return false;
    for (int32_t i = 0; i < f->parameterCount; ++i)
      if (!stream->Printf(i ? " %f" : "%f", *f->parameters[i].value)) return false;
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
    if (!stream->WriteAll(line.data(), static_cast<int64_t>(line.size())) ||
        !stream->Printf(" (%f): %d\r\n", rule->weight, rule->connection == CONNECT_OR ? 2 : 1))
      return false;
  }
  return true;
}

// ---- Reading -----------------------------------------------------------------------------------

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One line of the text: [begin, end) without its line break.
struct Line {
  const char* begin;
  const char* end;
  size_t Length() const { return static_cast<size_t>(end - begin); }
  bool StartsWith(const char* prefix) const {
    size_t n = std::strlen(prefix);
    return Length() >= n && std::memcmp(begin, prefix, n) == 0;
  }
};

class LineReader {
 public:
  LineReader(const char* text, size_t length) : p_(text), end_(text + length) {
    const void* zero = std::memchr(text, 0, length);
    if (zero) end_ = static_cast<const char*>(zero);
  }
  // The next line that is neither empty nor a comment; false at the end of the text.
  bool Next(Line& line) {
    for (;;) {
      while (p_ < end_ && (*p_ == '\r' || *p_ == '\n')) ++p_;
      if (p_ >= end_) return false;
      line.begin = p_;
      while (p_ < end_ && *p_ != '\r' && *p_ != '\n' && static_cast<size_t>(p_ - line.begin) < kFisLineLength) ++p_;
      line.end = p_;
      if (*line.begin != '%') return true;
    }
  }

 private:
  const char* p_;
  const char* end_;
};

// Key and value of a "key=value" line, stripped of blanks, tabs, CR and LF; false without "=".
bool SplitKeyValue(const Line& line, std::string& key, std::string& value) {
  const char* eq = static_cast<const char*>(std::memchr(line.begin, '=', line.Length()));
  if (!eq) return false;
  auto strip = [](const char* b, const char* e) {
    while (b < e && IsSpace(*b) && *b != '\v' && *b != '\f') ++b;
    while (e > b && IsSpace(e[-1]) && e[-1] != '\v' && e[-1] != '\f') --e;
    return std::string(b, e);
  };
  key = strip(line.begin, eq);
  value = strip(eq + 1, line.end);
  return true;
}

// The C run time's string-to-double over [p, end): leading white space, a sign, the longest number;
// no number gives 0 and leaves p. An out-of-range number gives ±inf or 0 and sets outOfRange.
double ReadDouble(const char*& p, const char* end, bool* outOfRange = nullptr) {
  const char* q = p;
  while (q < end && IsSpace(*q)) ++q;
  bool negative = false;
  if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  if (q < end && (*q == '+' || *q == '-')) return 0.0;
  double v = 0.0;
  auto result = std::from_chars(q, end, v, std::chars_format::general);
  if (result.ec == std::errc::invalid_argument) return 0.0;
  if (result.ec == std::errc::result_out_of_range) {
    if (outOfRange) *outOfRange = true;
    // Overflow or underflow: the exponent's sign tells which.
    const char* e = q;
    while (e < result.ptr && *e != 'e' && *e != 'E') ++e;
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

// A count value: an integer within 0..limit; a value with no number counts as 0.
bool ReadCount(const std::string& value, int64_t limit, int64_t& count) {
  const char* p = value.c_str();
  return ReadInteger(p, p + value.size(), count) && count >= 0 && count <= limit;
}

char16_t* NameFromCp1251(const char* begin, const char* end) {
  std::string bytes(begin, end);
  return Cp1251ToWide(bytes.c_str());
}

// The name of a "Name=" value: the text inside the quotes, or the whole value.
std::string QuotedOrWhole(const std::string& value) {
  if (value.empty() || value[0] != '\'') return value;
  size_t close = value.find('\'', 1);
  return value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
}

bool SetVariableName(FuzzyVariable& v, const std::string& text) {
  char16_t* name = NameFromCp1251(text.data(), text.data() + text.size());
  if (!name) return false;
  bool ok = v.SetName(name);
  std::free(name);
  return ok;
}

class FisReader {
 public:
  FisReader(FuzzySystem& system, const char* text, size_t length) : s_(system), lines_(text, length) {
    textEnd_ = text + length;
  }
  bool Read(bool* sawSystem);

 private:
  enum Section { NONE, SYSTEM, INPUT, OUTPUT, RULES };
  Section SectionOf(const Line& line) const;
  bool SystemLine(const Line& line);
  bool VariableLine(const Line& line);
  bool MFLine(const std::string& value);
  bool RuleLine(const Line& line);
  bool MakeVariables(std::vector<FuzzyVariable*>& list, bool inputs, const std::string& value, int64_t limit);
  bool RuleEntriesAffordable(int64_t inputs, int64_t outputs, int64_t rules) const;

  FuzzySystem& s_;
  LineReader lines_;
  const char* textEnd_;
  const char* lineEnd_ = nullptr;  // end of the line being read, for the rule-count bound
  Section section_ = NONE;
  FuzzyVariable* variable_ = nullptr;  // of the current [Input] or [Output] section
  int32_t inputSections_ = 0;
  int32_t outputSections_ = 0;
  int32_t functionSlot_ = 0;
  int32_t ruleLines_ = 0;
};

FisReader::Section FisReader::SectionOf(const Line& line) const {
  if (line.Length() == 8 && line.StartsWith("[System]")) return SYSTEM;
  if (line.StartsWith("[Input")) return INPUT;
  if (line.StartsWith("[Output")) return OUTPUT;
  if (line.StartsWith("[Rules")) return RULES;
  return NONE;
}

bool FisReader::Read(bool* sawSystem) {
  if (sawSystem) *sawSystem = false;
  Line line;
  bool atSectionStart = true;
  while (lines_.Next(line)) {
    lineEnd_ = line.end;
    if (atSectionStart || *line.begin == '[') {
      section_ = SectionOf(line);
      atSectionStart = false;
      if (section_ == NONE) break;
      if (section_ == SYSTEM && sawSystem) *sawSystem = true;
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
  // Every declared function slot must have been filled.
  for (const auto* list : {&s_.inputs, &s_.outputs})
    for (const FuzzyVariable* v : *list)
      for (const MembershipFunction* f : v->functions)
        if (!f) return false;
  return true;
}

bool FisReader::MakeVariables(std::vector<FuzzyVariable*>& list, bool inputs, const std::string& value,
                              int64_t limit) {
  int64_t n = 0;
  if (!ReadCount(value, limit, n)) return false;
  int64_t others = static_cast<int64_t>(inputs ? s_.outputs.size() : s_.inputs.size());
  if (!RuleEntriesAffordable(n, others, s_.RuleCount())) return false;
  // A repeated count replaces the variables made before: free them first.
  if (!(inputs ? s_.SetInputCount(0) : s_.SetOutputCount(0))) return false;
  if (!(inputs ? s_.SetInputCount(n) : s_.SetOutputCount(n))) return false;
  for (auto& slot : list) {
    slot = new (std::nothrow) FuzzyVariable();
    if (!slot) return false;
  }
  return true;
}

// Every rule holds an entry per input and per output besides itself; all of them together must be
// paid by the bytes of the text still to come (a rule line takes at least two per entry and more
// for its weight), give or take a slack for rules declared without lines.
bool FisReader::RuleEntriesAffordable(int64_t inputs, int64_t outputs, int64_t rules) const {
  return rules * (inputs + outputs + 1) <= (textEnd_ - lineEnd_) + kRuleEntrySlack;
}

bool FisReader::SystemLine(const Line& line) {
  std::string key, value;
  if (!SplitKeyValue(line, key, value) || key.empty()) return true;
  struct Choice {
    const char* key;
    int32_t* field;
    std::initializer_list<const char*> words;
  };
  if (key == "Type") {
    if (value == "'mamdani'") s_.type = TYPE_MAMDANI, s_.defuzzMethod = DEFUZZ_CENTROID;
    if (value == "'sugeno'") s_.type = TYPE_SUGENO, s_.defuzzMethod = DEFUZZ_WTAVER;
    return true;
  }
  if (key == "NumInputs") return MakeVariables(s_.inputs, true, value, kMaxInputs);
  if (key == "NumOutputs") return MakeVariables(s_.outputs, false, value, kMaxOutputs);
  if (key == "NumRules") {
    int64_t n = 0;
    if (!ReadCount(value, kMaxRules, n)) return false;
    if (!RuleEntriesAffordable(s_.InputCount(), s_.OutputCount(), n)) return false;
    if (!s_.SetRuleCount(0) || !s_.SetRuleCount(n)) return false;
    for (auto& slot : s_.rules) {
      slot = new (std::nothrow) FuzzyRule(&s_);
      if (!slot || slot->antecedent.size() != s_.inputs.size() || slot->consequent.size() != s_.outputs.size())
        return false;
    }
    ruleLines_ = 0;
    return true;
  }
  const Choice choices[] = {
      {"AndMethod", &s_.andMethod, {"'min'", "'prod'"}},
      {"OrMethod", &s_.orMethod, {"'max'", "'probor'"}},
      {"ImpMethod", &s_.implicationMethod, {"'min'", "'prod'"}},
      {"AggMethod", &s_.aggregationMethod, {"'max'", "'sum'", "'probor'"}},
      {"DefuzzMethod", &s_.defuzzMethod, {"'centroid'", "'bisector'", "'mom'", "'som'", "'lom'", "'wtaver'", "'wtsum'"}},
  };
  for (const Choice& choice : choices) {
    if (key != choice.key) continue;
    int32_t i = 0;
    for (const char* word : choice.words) {
      if (value == word) *choice.field = i;
      ++i;
    }
  }
  return true;
}

bool FisReader::VariableLine(const Line& line) {
  std::string key, value;
  if (!SplitKeyValue(line, key, value) || key.empty()) return true;
  if (key == "Name") return SetVariableName(*variable_, QuotedOrWhole(value));
  if (key == "Range") {
    if (value.empty() || value[0] != '[') return false;
    const char* p = value.c_str() + 1;
    const char* end = value.c_str() + value.size();
    while (p < end && IsBlank(*p)) ++p;
    variable_->min = ReadDouble(p, end);
    while (p < end && IsBlank(*p)) ++p;
    variable_->max = ReadDouble(p, end);
    return true;
  }
  if (key == "NumMFs") {
    int64_t n = 0;
    return ReadCount(value, kMaxFunctionsPerVariable, n) && variable_->SetMFCount(n);
  }
  if (key.compare(0, 2, "MF") == 0) return MFLine(value);
  return true;
}

bool FisReader::MFLine(const std::string& value) {
  if (functionSlot_ >= variable_->MFCount()) return false;
  const char* p = value.c_str();
  const char* end = p + value.size();
  if (p >= end || *p != '\'') return false;
  const char* nameBegin = ++p;
  while (p < end && *p != '\'') ++p;
  if (p - nameBegin > kFisNameLength || p >= end) return false;
  const char* nameEnd = p++;
  while (p < end && (IsBlank(*p) || *p == ':')) ++p;
  if (p >= end || *p != '\'') return false;
  const char* typeBegin = ++p;
  while (p < end && *p != '\'') ++p;
  if (p - typeBegin > kFisTypeNameLength) return false;
  std::string typeName(typeBegin, p);
  if (p < end) ++p;
  MembershipFunction* f = CreateMembershipFunction(typeName.c_str());
  if (!f) return false;
  char16_t* name = NameFromCp1251(nameBegin, nameEnd);
  bool named = name && f->SetName(name);
  std::free(name);
  if (!named) {
    delete f;
    return false;
  }
  MembershipFunction*& slot = variable_->functions[functionSlot_++];
  delete slot;
  slot = f;
  if (!f->AdaptToInputs(s_)) return false;
  while (p < end && (IsBlank(*p) || *p == ',')) ++p;
  if (p >= end || *p != '[') return false;
  ++p;
  for (int32_t i = 0; i < f->parameterCount; ++i) {
    while (p < end && (IsBlank(*p) || *p == ',')) ++p;
    if (p >= end || *p == ']') break;
    const char* before = p;
    *f->parameters[i].value = ReadDouble(p, end);
    if (p == before)  // not a number: it reads as 0; go on after it
      while (p < end && !IsBlank(*p) && *p != ',' && *p != ']') ++p;
  }
  return true;
}

bool FisReader::RuleLine(const Line& line) {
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

}  // namespace

bool FuzzySystem::ReadFis(const char* text, size_t length, bool* sawSystem) {
  if (sawSystem) *sawSystem = false;
  if (!text) return false;
  try {
    return FisReader(*this, text, length).Read(sawSystem);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool FuzzySystem::ReadFis(const char* text, bool* sawSystem) {
  if (sawSystem) *sawSystem = false;
  return text && ReadFis(text, std::strlen(text), sawSystem);
}

}  // namespace fuzzy
