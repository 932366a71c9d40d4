// Rules as text: the tokenizer, the parser of the long (English, Russian) and short forms with its
// messages, and the formatter of the three styles.
#include <algorithm>
#include <cstring>
#include <string>

#include "fuzzy/system.h"
#include "model/notifier.h"
#include "model/text.h"
#include "model/typed_number.h"

namespace fuzzy {

// Turns one line of rule text into a rule's signed function numbers, connective and weight, and
// writes such a rule back as text. Parsing pulls tokens one at a time through a moving cursor,
// tests them against the keyword lists and looks the remaining words up among the system's
// variables and their functions; a failure returns false and leaves the rule partly filled.
// Writing takes its words from a table of three styles, chosen by the number held here. The parser
// never looks at that number: it takes the keywords of all three styles, even mixed in one line.
int32_t g_ruleTextStyle = 1;

// Upper-cases Latin and Russian letters by their fixed distance in the code table, with no locale
// involved. The letters from ѐ to џ lie 80 above their capitals, not 32, so ё (0x451) needs its
// own range to become Ё (0x401).
char16_t Fold(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c >= u'а' && c <= u'я') return static_cast<char16_t>(c - 32);
  if (c >= u'ѐ' && c <= u'џ') return static_cast<char16_t>(c - 80);
  return c;
}

// Case-blind equality of whole words, with null taken as the empty word. The loop stops at the
// shorter word's end, so the last comparison holds only when both end together: "mid" does not
// match "middle".
bool SameWord(const char16_t* a, const char16_t* b) {
  if (!a) a = u"";
  if (!b) b = u"";
  for (; *a && *b; ++a, ++b)
    if (Fold(*a) != Fold(*b)) return false;
  return *a == *b;
}

namespace {

constexpr const char16_t* kErrorCaption = u"Ошибка";
// Where a message has two places, the variable's name comes first and the word found second.
constexpr const char16_t* E1 = u"Ожидается конец строки!";
constexpr const char16_t* E2 = u"Ключевое слово \"%s\" может быть только в начале строки!";
constexpr const char16_t* E3 = u"Найден оператор \"%s\", но ни одного условия перед ним не найдено!";
constexpr const char16_t* E4 = u"Не допускается в одном правиле одновременное использование операций \"И\" и \"ИЛИ\"!";
constexpr const char16_t* E5 = u"Ожидалось \"IS\", \"ЕСТЬ\", \"=\" или \"==\", а найдено \"%s\"!";
constexpr const char16_t* E6 = u"Ожидалось название функции принадлежности по входу \"%s\", а найдено \"%s\"!";
constexpr const char16_t* E7 =
    u"Ожидалось название входа или название функции принадлежности, а найдено \"%s\"!";
constexpr const char16_t* E8 = u"Вход \"%s\" более одного раза упоминается в данном правиле!";
constexpr const char16_t* E9 = u"Ожидалось \"IS\", \"ЕСТЬ\" или \"=\", а найдено \"%s\"!";
constexpr const char16_t* E10 = u"Ожидалось название функции принадлежности по выходу \"%s\", а найдено \"%s\"!";
constexpr const char16_t* E11 = u"Ожидалось название выхода или выходной функции принадлежности, а найдено \"%s\"!";
constexpr const char16_t* E12 = u"Выход \"%s\" упоминается более одного раза в данном правиле!";
constexpr const char16_t* E13 = u"Ожидася вес правила, а найдено \"%s\"!";

bool IsOneOf(const char16_t* token, std::initializer_list<const char16_t*> words) {
  for (const char16_t* w : words)
    if (SameWord(token, w)) return true;
  return false;
}

}  // namespace

bool IsRuleIf(const char16_t* t) { return IsOneOf(t, {u"ЕСЛИ", u"IF"}); }
// ":" is also a weight word. The parser's position decides: while conditions are read it means
// "then", and among the conclusions it opens the weight.
bool IsRuleThen(const char16_t* t) { return IsOneOf(t, {u"ТО", u"THEN", u"=>", u":"}); }
bool IsRuleAnd(const char16_t* t) { return IsOneOf(t, {u"AND", u"&", u"&&", u"И"}); }
bool IsRuleOr(const char16_t* t) { return IsOneOf(t, {u"OR", u"|", u"||", u"ИЛИ"}); }
bool IsRuleNot(const char16_t* t) { return IsOneOf(t, {u"NOT", u"НЕ", u"!", u"~"}); }
bool IsRuleConditionIs(const char16_t* t) { return IsOneOf(t, {u"IS", u"ЕСТЬ", u"==", u"="}); }
// Narrower than the list for conditions: "==" is refused in a conclusion, which is why the short
// style writes "=" there.
bool IsRuleConclusionIs(const char16_t* t) { return IsOneOf(t, {u"IS", u"ЕСТЬ", u"="}); }
bool IsRuleSeparator(const char16_t* t) { return IsOneOf(t, {u",", u"И", u"AND", u"&"}); }
bool IsRuleWeight(const char16_t* t) { return IsOneOf(t, {u"WEIGHT", u"ВЕС", u":", u"("}); }

namespace {

// The characters that stop a word in the tokenizer. A dot or a minus is not among them, so "-0.5"
// stays one token, while a decimal comma splits "0,5" into three.
bool EndsWord(char16_t c) {
  switch (c) {
    case u'\0': case u'\t': case u' ': case u'!': case u'&': case u'(': case u')': case u',':
    case u':': case u'<': case u'=': case u'>': case u'|': case u'~':
      return true;
    default:
      return false;
  }
}

// The variable of `list` named `token` (first match), or -1.
int FindVariable(const std::vector<FuzzyVariable*>& list, size_t count, const char16_t* token) {
  for (size_t i = 0; i < count; ++i)
    if (SameWord(list[i]->name, token)) return static_cast<int>(i);
  return -1;
}

// The 1-based index of the function of `variable` named `token` (first match), or 0.
int32_t FindFunction(const FuzzyVariable& variable, const char16_t* token) {
  for (int32_t k = 0; k < variable.MFCount(); ++k)
    if (variable.functions[k] && SameWord(variable.functions[k]->name, token)) return k + 1;
  return 0;
}

// Form B: the first function named `token` over the variables in order; false when none.
bool FindAnyFunction(const std::vector<FuzzyVariable*>& list, size_t count, const char16_t* token, int& variable,
                     int32_t& function) {
  // The variables' order decides between equal names: if the first and third inputs both have
  // "high", a bare "high" means the first one's. Reordering variables can therefore change what a
  // short rule means.
  for (size_t i = 0; i < count; ++i) {
    function = FindFunction(*list[i], token);
    if (function) {
      variable = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

// Returns false in every case, so the parser can show a message and give up in one statement.
bool Fail(const char16_t* format, const char16_t* a = nullptr, const char16_t* b = nullptr) {
  char16_t text[kRuleMessageLength];
  FormatText(text, kRuleMessageLength, format, a ? a : u"", b ? b : u"");
  ShowError(text, kErrorCaption);
  return false;
}

// The weight is the whole text from `start` up to the closing ")" (or the end), read as a typed
// number is: "(2 3)" is no weight of 2, a decimal comma reads, and "nan", "inf" or a number too
// large for a double (or too small for one: it would be 0) are no weight. `typed` gets that text,
// blanks around it aside, for the message.
bool ReadWeight(const char16_t* start, double& weight, std::u16string& typed) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (blank(*start)) ++start;
  // Works on the raw characters, not on tokens: from " 0,5 )" it keeps "0,5". A missing ")" is
  // accepted, as the end of the text stops the scan too.
  const char16_t* end = start;
  while (*end && *end != u')') ++end;
  while (end > start && blank(end[-1])) --end;
  typed.assign(start, end);
  const TypedNumber read = ReadTypedNumber(typed.c_str());
  if (read.kind != TypedNumberKind::kNumber || read.tooSmall) return false;
  weight = read.value == 0 ? 0.0 : read.value;  // "-0" is 0, never written out as "-0"
  return true;
}

}  // namespace

// Reads one token and moves the cursor past it. `token` needs room for kRuleTokenLength characters
// and the terminator. At the end of the text, or at "<" or ">", it returns false with an empty
// token and the cursor on that character. "rate~=mid" gives "rate", "~=" and "mid".
bool NextRuleToken(const char16_t*& cursor, char16_t* token) {
  const char16_t* p = cursor;
  while (*p == u' ' || *p == u'\t') ++p;
  int n = 0;
  char16_t c = *p;
  if (c == u'\0' || c == u'<' || c == u'>') {
    cursor = p;
    token[0] = u'\0';
    return false;
  }
  token[n++] = *p++;
  switch (c) {
    // Only "==" and "=>" are joined. "=~" comes out as "=" and then "~", which lets the conclusion
    // parser read it as "is" followed by "not".
    case u'=':
      if (*p == u'=' || *p == u'>') token[n++] = *p++;
      break;
    case u'&':
    case u'|':
      if (*p == c) token[n++] = *p++;
      break;
    case u'~':
    case u'!':
      if (*p == u'=') token[n++] = *p++;
      break;
    case u'(': case u')': case u',': case u':':
      break;
    // A word longer than kRuleTokenLength is cut there, and its remaining characters come back as
    // the next token.
    default:
      while (!EndsWord(*p) && n < kRuleTokenLength) token[n++] = *p++;
      break;
  }
  token[n] = u'\0';
  cursor = p;
  return true;
}

// The first character is enough to tell, since the tokenizer starts its punctuation tokens with
// one of these and never returns one starting with "<" or ">".
bool IsRuleWordToken(const char16_t* token) {
  switch (token[0]) {
    case u'\0': case u'=': case u'&': case u'|': case u'~': case u'!': case u'(': case u')': case u',': case u':':
      return false;
    default:
      return true;
  }
}

// The conclusion's "is" words are all among the condition's, so they need no test of their own. A
// lone comma separates conclusions but does not count as a keyword here.
bool IsRuleKeyword(const char16_t* word) {
  return IsRuleIf(word) || IsRuleThen(word) || IsRuleAnd(word) || IsRuleOr(word) || IsRuleNot(word) ||
         IsRuleConditionIs(word) || IsRuleWeight(word);
}

// Fills the rule from one line; `system` must be set and both entry lists already sized. With
// "mid" the second function of rate, "high" the third of temp and "low" the first of u, "if rate
// is not mid and temp is high then u is low (0.5)" gives antecedents -2 and 3, consequent 1 and
// weight 0.5. The old contents are cleared before parsing, so a failed call does not preserve
// them; only null or empty text leaves the rule untouched.
bool FuzzyRule::ParseText(const char16_t* text) {
  if (!text || !*text) return false;
  weight = 1.0;
  connection = CONNECT_AND;
  std::fill(antecedent.begin(), antecedent.end(), 0);
  std::fill(consequent.begin(), consequent.end(), 0);
  const FuzzySystem& s = *system;
  // Bounds the lookups by both lists, so an index found in the system is also valid in the rule's
  // own entries.
  const size_t inputCount = std::min(antecedent.size(), s.inputs.size());
  const size_t outputCount = std::min(consequent.size(), s.outputs.size());
  const char16_t* cursor = text;
  char16_t token[kRuleTokenLength + 1];
  bool noCondition = true;
  bool connectiveSeen = false;

  // Conditions.
  bool conclusions = false;
  while (*cursor && !conclusions) {
    if (!NextRuleToken(cursor, token)) return noCondition ? false : Fail(E1);
    // The opening word is optional. The token after it goes through the tests below, so "if then"
    // is reported as a "then" with no condition before it.
    if (IsRuleIf(token)) {
      if (!noCondition) return Fail(E2, token);
      if (!NextRuleToken(cursor, token)) return Fail(E1);
    }
    if (IsRuleThen(token)) {
      if (noCondition) return Fail(E3, token);
      conclusions = true;
      break;
    }
    // The connective is optional between conditions, and one holds for the whole rule: without
    // any, the default AND stays, and a single OR applies to all the conditions. Mixing the two is
    // refused because the rule has room for only one.
    if (IsRuleAnd(token) || IsRuleOr(token)) {
      if (noCondition) return Fail(E3, token);
      int32_t c = IsRuleAnd(token) ? CONNECT_AND : CONNECT_OR;
      if (connectiveSeen && connection != c) return Fail(E4);
      connection = c;
      connectiveSeen = true;
      if (!NextRuleToken(cursor, token)) return Fail(E1);
    }
    bool negated = false;
    int input = -1;
    int32_t k = 0;
    if (IsRuleNot(token)) {
      negated = true;
      if (!NextRuleToken(cursor, token)) return Fail(E1);
      // After a leading "not" only a function's name is looked up, never a variable's; negating
      // the full form takes "rate is not mid" or "rate~=mid".
      if (!FindAnyFunction(s.inputs, inputCount, token, input, k)) return Fail(E7, token);
    } else if ((input = FindVariable(s.inputs, inputCount, token)) >= 0) {
      if (!NextRuleToken(cursor, token)) return Fail(E1);
      if (SameWord(token, u"~=")) {
        negated = true;
        if (!NextRuleToken(cursor, token)) return Fail(E1);
      } else if (IsRuleConditionIs(token)) {
        if (!NextRuleToken(cursor, token)) return Fail(E1);
        if (IsRuleNot(token)) {
          negated = true;
          if (!NextRuleToken(cursor, token)) return Fail(E1);
        }
      } else {
        return Fail(E5, token);
      }
      // The full form searches this variable alone, so a function of the same name in an earlier
      // variable cannot be taken by mistake.
      k = FindFunction(*s.inputs[input], token);
      if (!k) return Fail(E6, s.inputs[input]->name, token);
    } else if (!FindAnyFunction(s.inputs, inputCount, token, input, k)) {
      return Fail(E7, token);
    }
    // There is one entry per input, so a second condition on it would overwrite the first. It is
    // refused even when it repeats the same function.
    if (antecedent[input] != 0) return Fail(E8, s.inputs[input]->name);
    antecedent[input] = negated ? -k : k;
    noCondition = false;
  }
  // A line that ends after its conditions is accepted, with no conclusions and the weight still 1.
  // So is one that ends right after "then".
  if (!conclusions) return true;

  // Conclusions; a token missing inside the first item is a silent failure, later it is E1.
  bool firstItem = true;
  if (!NextRuleToken(cursor, token)) return true;
  for (;;) {
    // Between conclusions the separator may be left out. It is skipped before the weight test, so
    // "u=low, (0.5)" reads the same as "u=low (0.5)".
    if (!firstItem && IsRuleSeparator(token) && !NextRuleToken(cursor, token)) return Fail(E1);
    if (IsRuleWeight(token)) {
      // Remembers where the number's raw text begins. The token read next only shows whether an
      // "=" or "is" comes first, as in "weight = 0.5"; the number itself is read again from this
      // position, because tokens would break up "0,5" and lose the blank in "2 3".
      const char16_t* weightStart = cursor;
      if (!NextRuleToken(cursor, token)) return firstItem ? false : Fail(E1);
      if (IsRuleConclusionIs(token)) {
        weightStart = cursor;
        if (!NextRuleToken(cursor, token)) return firstItem ? false : Fail(E1);
      }
      double w = 0;
      std::u16string typed;
      if (!ReadWeight(weightStart, w, typed)) return Fail(E13, typed.c_str());
      weight = w;
      return true;  // what follows the closing ")" is not read
    }
    bool negated = false;
    int output = -1;
    int32_t k = 0;
    if (IsRuleNot(token)) {
      negated = true;
      if (!NextRuleToken(cursor, token)) return firstItem ? false : Fail(E1);
      if (!FindAnyFunction(s.outputs, outputCount, token, output, k)) return Fail(E11, token);
    } else if ((output = FindVariable(s.outputs, outputCount, token)) >= 0) {
      if (!NextRuleToken(cursor, token)) return firstItem ? false : Fail(E1);
      // "~=" is no conclusion word and fails here; a negated conclusion is written "u=~low" or "u
      // is not low".
      if (!IsRuleConclusionIs(token)) return Fail(E9, token);
      if (!NextRuleToken(cursor, token)) return firstItem ? false : Fail(E1);
      if (IsRuleNot(token)) {
        negated = true;
        if (!NextRuleToken(cursor, token)) return firstItem ? false : Fail(E1);
      }
      k = FindFunction(*s.outputs[output], token);
      if (!k) return Fail(E10, s.outputs[output]->name, token);
    } else if (!FindAnyFunction(s.outputs, outputCount, token, output, k)) {
      return Fail(E11, token);
    }
    if (consequent[output] != 0) return Fail(E12, s.outputs[output]->name);
    consequent[output] = negated ? -k : k;
    firstItem = false;
    // The token read here is carried into the next pass, which decides whether it is a separator,
    // a weight or another conclusion.
    if (!NextRuleToken(cursor, token)) return true;
  }
}

// ---- Formatting --------------------------------------------------------------------------------

namespace {

// The pieces are joined with nothing between them, so each string carries the blanks it needs.
struct RuleWords {
  const char16_t* start;
  const char16_t* is;
  const char16_t* isNot;
  const char16_t* conclusionIs;
  const char16_t* conclusionIsNot;
  const char16_t* andWord;
  const char16_t* orWord;
  const char16_t* then;
};

// Indexed by the style number: 0 short, 1 English, 2 Russian. Each word must stay one that the
// parser accepts in that place, or written rules would no longer compile. The double blank before
// "not" does no harm, as the tokenizer skips runs of blanks.
const RuleWords kStyles[3] = {
    {u"", u"==", u"~=", u"=", u"=~", u" & ", u" | ", u" => "},
    {u"if ", u" is ", u" is not ", u" is ", u" is  not ", u" and ", u" or ", u" then "},
    {u"ЕСЛИ ", u" ЕСТЬ ", u" ЕСТЬ НЕ ", u" ЕСТЬ ", u" ЕСТЬ  НЕ ", u" И ", u" ИЛИ ", u" ТО "},
};

// Appends "name<is>function" for one entry: "???" for a function past the variable's list.
void AppendEntry(char16_t* buffer, const FuzzyVariable& variable, int32_t entry, const char16_t* is,
                 const char16_t* isNot) {
  WcsCatBounded(buffer, kRuleTextLength, variable.name);
  WcsCatBounded(buffer, kRuleTextLength, entry < 0 ? isNot : is);
  // Widened before the sign is dropped, since the lowest 32-bit value has no positive counterpart
  // in 32 bits.
  int64_t k = entry < 0 ? -static_cast<int64_t>(entry) : entry;
  if (k - 1 < variable.MFCount() && variable.functions[k - 1])
    WcsCatBounded(buffer, kRuleTextLength, variable.functions[k - 1]->name);
  else
    WcsCatBounded(buffer, kRuleTextLength, u"???");
}

}  // namespace

// Writes the rule into `buffer`, which must hold kRuleTextLength characters. Entries come out in
// the system's variable order and in the full form, whatever order and form were typed. An unknown
// style gives null and an empty buffer.
char16_t* FuzzyRule::FormatText(char16_t* buffer) const {
  buffer[0] = u'\0';
  if (g_ruleTextStyle < 0 || g_ruleTextStyle > 2) return nullptr;
  const RuleWords& w = kStyles[g_ruleTextStyle];
  const FuzzySystem& s = *system;
  WcsCatBounded(buffer, kRuleTextLength, w.start);
  size_t inputCount = std::min(antecedent.size(), s.inputs.size());
  bool first = true;
  for (size_t i = 0; i < inputCount; ++i) {
    if (antecedent[i] == 0) continue;
    if (!first) WcsCatBounded(buffer, kRuleTextLength, connection == CONNECT_OR ? w.orWord : w.andWord);
    AppendEntry(buffer, *s.inputs[i], antecedent[i], w.is, w.isNot);
    first = false;
  }
  WcsCatBounded(buffer, kRuleTextLength, w.then);
  size_t outputCount = std::min(consequent.size(), s.outputs.size());
  first = true;
  for (size_t j = 0; j < outputCount; ++j) {
    if (consequent[j] == 0) continue;
    if (!first) WcsCatBounded(buffer, kRuleTextLength, u", ");
    AppendEntry(buffer, *s.outputs[j], consequent[j], w.conclusionIs, w.conclusionIsNot);
    first = false;
  }
  char16_t number[kNumberBufferSize];
  WcsCatBounded(buffer, kRuleTextLength, u" (");
  // The text a number field shows: the rule text is compiled again from what it shows.
  WcsCatBounded(buffer, kRuleTextLength, FormatFieldNumber(weight, number));
  WcsCatBounded(buffer, kRuleTextLength, u")");
  return buffer;
}

// Builds one clause in the current style: u, negated, with "high" gives "u=~high" in style 0 as a
// conclusion and "u~=high" as a condition. An unknown style falls back to English here instead of
// failing, and null names count as empty.
std::u16string FormatRuleClause(const char16_t* variable, bool isOutput, bool negated, const char16_t* function) {
  const RuleWords& w = kStyles[g_ruleTextStyle >= 0 && g_ruleTextStyle <= 2 ? g_ruleTextStyle : 1];
  const char16_t* is = isOutput ? (negated ? w.conclusionIsNot : w.conclusionIs) : (negated ? w.isNot : w.is);
  return std::u16string(variable ? variable : u"") + is + (function ? function : u"");
}

}  // namespace fuzzy
