// Typed characters by their Unicode class, from the generated table (tools/gen_typed_characters.py).
#include "model/typed_characters.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "model/expression_tokens.h"
#include "model/format.h"
#include "model/text.h"
#include "model/typed_character_table.h"

namespace {

using typed_character_table::kClassRanges;
using typed_character_table::kDecompositions;
using typed_character_table::kForms;
using typed_character_table::kLookAlikes;
using typed_character_table::kScriptRanges;

constexpr char16_t kFirstHighSurrogate = 0xD800, kFirstLowSurrogate = 0xDC00, kAfterLowSurrogates = 0xE000;
constexpr char32_t kFirstNonAscii = 0x80;
constexpr char32_t kFirstMark = 0x300;  // no combining mark comes before U+0300
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr int kSurrogateBits = 10;

const typed_character_table::ClassRange* RangeOf(char32_t c) {
  const auto* end = std::end(kClassRanges);
  const auto* range = std::upper_bound(std::begin(kClassRanges), end, c,
                                       [](char32_t code, const auto& r) { return code < r.first; });
  if (range == std::begin(kClassRanges)) return nullptr;
  --range;
  return c <= range->last ? range : nullptr;
}

bool IsAsciiDigit(char32_t c) { return c >= u'0' && c <= u'9'; }

// The entry of `c` in a table in code point order, or null.
template <typename Entry, size_t N>
const Entry* EntryOf(const Entry (&table)[N], char32_t c) {
  const Entry* entry = std::lower_bound(std::begin(table), std::end(table), c,
                                        [](const Entry& e, char32_t code) { return e.character < code; });
  return entry != std::end(table) && entry->character == c ? entry : nullptr;
}

void AppendCharacter(std::u16string& text, char32_t c) {
  if (c < kFirstSupplementary) {
    text += static_cast<char16_t>(c);
    return;
  }
  const char32_t v = c - kFirstSupplementary;
  text += static_cast<char16_t>(kFirstHighSurrogate + (v >> kSurrogateBits));
  text += static_cast<char16_t>(kFirstLowSurrogate + (v & ((1u << kSurrogateBits) - 1)));
}

// A fraction's form goes on `written`: after a whole number (digits that follow no point, letter or
// exponent) as its part, "1" + "0.5" as 1.5 and "2" + "1/3" as (2+1/3); else alone, a quotient in
// brackets. False where the number before it is no whole number ("1.5½", "1e2½").
bool AppendFraction(std::u16string& written, const std::u16string& fraction) {
  size_t digits = written.size();
  while (digits > 0 && IsAsciiDigit(written[digits - 1])) --digits;
  const bool quotient = fraction.find(u'/') != std::u16string::npos;
  if (digits == written.size()) {
    written += quotient ? u"(" + fraction + u")" : fraction;
    return true;
  }
  if (digits > 0) {
    const char16_t before = written[digits - 1];
    // A sign after an "e" may be an exponent's ("2e-1"): nothing tells, so no form is offered.
    const bool sign = before == u'+' || before == u'-';
    const bool afterE = digits > 1 && (written[digits - 2] == u'e' || written[digits - 2] == u'E');
    if (!(sign && !afterE) && std::u16string(u"(*/^, ").find(before) == std::u16string::npos) return false;
  }
  if (fraction.size() > 2 && fraction[0] == u'0' && fraction[1] == u'.') {
    written += fraction.substr(1);
  } else {
    written.insert(digits, u"(");
    written += u"+" + fraction + u")";
  }
  return true;
}

// A name's compared form as it is made: the characters in UTF-16, and the accents of one letter,
// typed in another order, stacked to the same look where they sit on different sides of it: each
// run of marks goes in as a set. Two accents on one side in another order then compare alike too,
// which refuses, never lets through, a look-alike name.
class ComparedFormBuilder {
 public:
  explicit ComparedFormBuilder(size_t units) { form_.reserve(units); }

  void Put(char32_t c) {
    if (c >= kFirstMark && ClassOfCharacter(c) == TypedCharacterClass::kMark) {
      marks_ += c;
      return;
    }
    EndMarks();
    AppendCharacter(form_, c);
  }

  // The form, without the blanks at either end.
  std::u16string Finish() {
    EndMarks();
    const size_t first = form_.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    form_.erase(form_.find_last_not_of(u' ') + 1);
    form_.erase(0, first);
    return std::move(form_);
  }

 private:
  void EndMarks() {
    if (marks_.empty()) return;
    std::sort(marks_.begin(), marks_.end());
    for (const char32_t mark : marks_) AppendCharacter(form_, mark);
    marks_.clear();
  }

  std::u16string form_;
  std::u32string marks_;
};

// `c` as names are compared, onto `out`: decomposed (a Hangul syllable by the rule of its jamo), a
// character with a form written in it (each of the form's characters decomposed in turn: the
// angstrom sign is "Å", which is "A" and its ring), an invisible one dropped, a blank a plain space.
void AppendCompared(ComparedFormBuilder& out, char32_t c, bool inForm = false) {
  // Printable ASCII is itself: no decomposition, form, blank or invisible among it (the common case
  // of a paste of thousands of names).
  if (c > u' ' && c < kFirstNonAscii) {
    out.Put(c);
    return;
  }
  constexpr char32_t kFirstSyllable = 0xAC00, kSyllables = 11172, kLeadJamo = 0x1100, kVowelJamo = 0x1161,
                     kTrailJamo = 0x11A7, kTrailCount = 28, kVowelTrailCount = 21 * 28;
  if (c >= kFirstSyllable && c < kFirstSyllable + kSyllables) {
    const char32_t index = c - kFirstSyllable;
    out.Put(kLeadJamo + index / kVowelTrailCount);
    out.Put(kVowelJamo + (index % kVowelTrailCount) / kTrailCount);
    if (index % kTrailCount) out.Put(kTrailJamo + index % kTrailCount);
    return;
  }
  const TypedCharacterClass kind = ClassOfCharacter(c);
  size_t units = 0;
  if (const auto* decomposition = EntryOf(kDecompositions, c)) {
    for (const char16_t* q = decomposition->parts; *q; q += units) out.Put(CharacterAt(q, &units));
  } else if (kind == TypedCharacterClass::kOther && !inForm && TypedFormOf(c).text) {
    for (const char16_t* q = TypedFormOf(c).text; *q; q += units) AppendCompared(out, CharacterAt(q, &units), true);
  } else if (kind == TypedCharacterClass::kBlank) {
    if (IsVisibleBlank(c)) out.Put(u' ');
  } else if (kind != TypedCharacterClass::kInvisible) {
    out.Put(c);
  }
}

// `name` as names are compared: each character by AppendCompared, the blanks at either end dropped.
std::u16string ComparedForm(const char16_t* name) {
  const char16_t* end = name;
  while (end && *end) ++end;
  ComparedFormBuilder out(static_cast<size_t>(end - name));
  size_t units = 0;
  for (const char16_t* p = name; p && *p; p += units) AppendCompared(out, CharacterAt(p, &units));
  return out.Finish();
}

uint16_t LookAlikeGroup(char32_t c) {
  // The ASCII letters are looked up once: most names are made of them.
  static const std::array<uint16_t, kFirstNonAscii> kAsciiGroups = [] {
    std::array<uint16_t, kFirstNonAscii> groups{};
    for (char32_t a = 0; a < kFirstNonAscii; ++a)
      if (const auto* entry = EntryOf(kLookAlikes, a)) groups[a] = entry->group;
    return groups;
  }();
  if (c < kFirstNonAscii) return kAsciiGroups[c];
  const auto* entry = EntryOf(kLookAlikes, c);
  return entry ? entry->group : 0;
}

bool CharactersLookAlike(char32_t a, char32_t b) {
  if (a == b) return true;
  const uint16_t group = LookAlikeGroup(a);
  return group != 0 && group == LookAlikeGroup(b) && ScriptOfLetter(a) != ScriptOfLetter(b);
}

// A look-alike group stands in a key above every code point, so that it meets no character.
constexpr char32_t kFirstGroupKey = 0x110000;

// The key of a character in a name compared letter for letter: its look-alike group, or itself.
char32_t LookKey(char32_t c) {
  const uint16_t group = LookAlikeGroup(c);
  return group ? kFirstGroupKey + group : c;
}

// Folds a character's key into a name's hash (FNV-1a over the keys).
constexpr uint64_t kHashStart = 14695981039346656037ull, kHashFactor = 1099511628211ull;
uint64_t HashKey(uint64_t hash, char32_t key) { return (hash ^ key) * kHashFactor; }

}  // namespace

TypedCharacterClass ClassOfCharacter(char32_t c) {
  const typed_character_table::ClassRange* range = RangeOf(c);
  return range ? range->kind : TypedCharacterClass::kOther;
}

char32_t CharacterAt(const char16_t* at, size_t* units) {
  *units = *at ? 1 : 0;
  const char16_t first = at[0];
  if (first < kFirstHighSurrogate || first >= kFirstLowSurrogate) return first;
  const char16_t second = at[1];
  if (second < kFirstLowSurrogate || second >= kAfterLowSurrogates) return first;  // a lone high surrogate
  *units = 2;
  return kFirstSupplementary + ((static_cast<char32_t>(first - kFirstHighSurrogate) << kSurrogateBits) |
                                static_cast<char32_t>(second - kFirstLowSurrogate));
}

TypedForm TypedFormOf(char32_t c) {
  static constexpr const char16_t* kDigits[] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
  const typed_character_table::ClassRange* range = RangeOf(c);
  switch (range ? range->kind : TypedCharacterClass::kOther) {
    case TypedCharacterClass::kDigit:
      return {kDigits[(c - range->first) % 10]};  // the table's digit runs begin with 0
    case TypedCharacterClass::kInvisible:
      return {u""};
    case TypedCharacterClass::kBlank:
      return {u" "};
    case TypedCharacterClass::kOther: {
      const auto* form = EntryOf(kForms, c);
      return form ? TypedForm{form->text, form->kind} : TypedForm{};
    }
    default:
      return {};
  }
}

ForeignCharacter FindForeignCharacter(const char16_t* text) {
  ForeignCharacter found;
  if (!text) return found;
  std::u16string written;
  bool formless = false;
  const char16_t* cursor = text;
  const char16_t* copied = text;
  expr::Token token;
  while (expr::ReadToken(cursor, token)) {
    // Numbers and operators are ASCII by the evaluator's own tokens; names begin at anything else.
    // One that begins with a point is the point's own refusal.
    if (token.kind != EXPRESSION_TOKEN_IDENTIFIER || *token.start == u'.') continue;
    written.append(copied, token.start);
    copied = cursor;
    bool inName = false;
    // After a power or a fraction, a digit, a point or a letter would join what they end: "2³4" is
    // no 2^34, "½3" no 0.53.
    bool closed = false;
    std::u16string power;  // a run of superscripts, written as one power
    auto endPower = [&] {
      if (power.empty()) return;
      const bool digits = std::all_of(power.begin(), power.end(), [](char16_t c) { return IsAsciiDigit(c); });
      written += u'^';
      written += digits ? power : u"(" + power + u")";
      power.clear();
      closed = true;
    };
    size_t units = 0;
    for (const char16_t* p = token.start; p < cursor; p += units) {
      const char32_t c = CharacterAt(p, &units);
      const TypedCharacterClass kind = ClassOfCharacter(c);
      const bool partOfName = kind == TypedCharacterClass::kLetter || c == u'_' ||
                              (inName && (kind == TypedCharacterClass::kMark || kind == TypedCharacterClass::kDigit ||
                                          c == u'.'));
      // After a character written as an operator or a digit, ASCII digits and points go on a number.
      const bool partOfNumber = !inName && (IsAsciiDigit(c) || c == u'.');
      if (partOfName || partOfNumber) {
        endPower();
        if (closed) formless = true;
        written.append(p, units);
        inName = partOfName;
        continue;
      }
      if (!found.at) {
        found.at = p;
        found.character = c;
      }
      const TypedForm form = TypedFormOf(c);
      if (!form.text) {
        formless = true;
        continue;
      }
      const std::u16string text = form.text;
      if (form.kind == TypedFormKind::kPower) {
        power += text;
        continue;
      }
      endPower();
      if (form.kind == TypedFormKind::kFraction) {
        if (inName || closed || !AppendFraction(written, text)) formless = true;
        closed = true;
        continue;
      }
      if (form.kind == TypedFormKind::kIndex && !inName) formless = true;
      size_t firstUnits = 0;
      const char32_t first = text.empty() ? 0 : CharacterAt(text.c_str(), &firstUnits);
      const TypedCharacterClass firstKind = ClassOfCharacter(first);
      const bool joins = first == u'.' || first == u'_' || firstKind == TypedCharacterClass::kLetter ||
                         firstKind == TypedCharacterClass::kDigit;
      if (closed && joins) formless = true;
      written += text;
      // An invisible character leaves the name it stood in whole ("K" + soft hyphen + "1" is K1); a
      // letter meant by a full-width or mathematical one goes on a name as that letter does.
      if (!text.empty()) {
        inName = first == u'_' || firstKind == TypedCharacterClass::kLetter ||
                 (inName && (firstKind == TypedCharacterClass::kDigit || firstKind == TypedCharacterClass::kMark));
        closed = false;  // an operator's form ends it: "½×2" is 0.5*2
      }
    }
    endPower();
  }
  if (!found.at) return found;
  written.append(copied);
  if (!formless) found.writeAs = written;
  return found;
}

bool IsVisibleBlank(char32_t c) {
  constexpr char32_t kZeroWidthSpace = 0x200B;
  return c != kZeroWidthSpace && ClassOfCharacter(c) == TypedCharacterClass::kBlank;
}

bool IsInvisibleCharacter(char32_t c) {
  const TypedCharacterClass kind = ClassOfCharacter(c);
  return kind == TypedCharacterClass::kInvisible || kind == TypedCharacterClass::kBlank;
}

std::u16string PlainName(const char16_t* text, char32_t& unseen) {
  unseen = 0;
  // Blanks are single UTF-16 units: those at either end go unit by unit.
  const auto isBlank = [](char16_t c) { return ClassOfCharacter(c) == TypedCharacterClass::kBlank; };
  const char16_t* begin = text ? text : u"";
  const char16_t* end = begin + StringLength(begin);
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(end[-1])) --end;
  std::u16string name;
  size_t units = 0;
  for (const char16_t* p = begin; p < end; p += units) {
    const char32_t c = CharacterAt(p, &units);
    if (IsVisibleBlank(c)) {
      name += u' ';
    } else if (IsInvisibleCharacter(c)) {
      if (!unseen) unseen = c;
    } else {
      name.append(p, units);
    }
  }
  return name;
}

std::u16string ShownCharacter(char32_t c) {
  const std::u16string code = FormatString(u"U+%04X", static_cast<unsigned>(c));
  const TypedCharacterClass kind = ClassOfCharacter(c);
  if (IsInvisibleCharacter(c) || kind == TypedCharacterClass::kMark) return code;
  std::u16string shown = u"\"";
  AppendCharacter(shown, c);
  return shown + u"\" (" + code + u")";
}

LetterScript ScriptOfLetter(char32_t c) {
  const auto* end = std::end(kScriptRanges);
  const auto* range = std::upper_bound(std::begin(kScriptRanges), end, c,
                                       [](char32_t code, const auto& r) { return code < r.first; });
  if (range == std::begin(kScriptRanges)) return LetterScript::kOther;
  --range;
  return c <= range->last ? range->script : LetterScript::kOther;
}

bool NamesLookAlike(const char16_t* a, const char16_t* b) { return ComparedName(a).LooksLike(ComparedName(b)); }

LetterCases::LetterCases(char16_t (*fold)(char16_t)) : fold_(fold) {
  constexpr char32_t kUnits = 0x10000;
  for (char32_t c = 0; c < kUnits; ++c) {
    const char16_t folded = fold(static_cast<char16_t>(c));
    if (folded == c) continue;
    std::u32string& spellings = spellings_[folded];
    if (spellings.empty()) spellings += folded;
    spellings += c;
  }
  // The keys of a letter's spellings are one: a union of their look keys, each pointing at its
  // root, so that every letter that looks like one of them shares the key too.
  const auto root = [&](char32_t key) {
    for (auto up = keys_.find(key); up != keys_.end() && up->second != key; up = keys_.find(key)) key = up->second;
    return key;
  };
  for (const auto& spelled : spellings_) {
    const char32_t first = root(LookKey(spelled.second[0]));
    keys_.emplace(first, first);
    for (const char32_t c : spelled.second) {
      const char32_t other = root(LookKey(c));
      keys_[other] = first;
    }
  }
  for (auto& key : keys_) key.second = root(key.first);
}

bool LetterCases::LookAlike(char32_t a, char32_t b) const {
  if (a == b) return true;
  const auto spellings = [&](char32_t c) {
    const auto found = c < kFirstSupplementary ? spellings_.find(fold_(static_cast<char16_t>(c))) : spellings_.end();
    return found != spellings_.end() ? found->second : std::u32string(1, c);
  };
  const std::u32string as = spellings(a), bs = spellings(b);
  for (const char32_t x : as)
    for (const char32_t y : bs)
      if (CharactersLookAlike(x, y)) return true;
  return false;
}

char32_t LetterCases::Key(char32_t c) const {
  const char32_t key = LookKey(c);
  const auto joined = keys_.find(key);
  return joined != keys_.end() ? joined->second : key;
}

ComparedName::ComparedName(const char16_t* name, const LetterCases* cases)
    : form_(ComparedForm(name)), cases_(cases) {
  uint64_t hash = kHashStart;
  size_t units = 0;
  for (const char16_t* p = form_.c_str(); *p; p += units) {
    const char32_t c = CharacterAt(p, &units);
    hash = HashKey(hash, cases ? cases->Key(c) : LookKey(c));
  }
  hash_ = static_cast<size_t>(hash);
}

bool ComparedName::LooksLike(const ComparedName& other) const {
  if (hash_ != other.hash_ || cases_ != other.cases_) return false;
  if (form_ == other.form_) return true;
  size_t units = 0, otherUnits = 0;
  for (const char16_t *p = form_.c_str(), *q = other.form_.c_str();; p += units, q += otherUnits) {
    const char32_t a = CharacterAt(p, &units), b = CharacterAt(q, &otherUnits);
    if (!units || !otherUnits) return units == otherUnits;
    if (!(cases_ ? cases_->LookAlike(a, b) : CharactersLookAlike(a, b))) return false;
  }
}

std::u16string AlphabetsOfName(const char16_t* name) {
  static constexpr const char16_t* kNames[] = {u"", u"латиница", u"кириллица", u"греческий алфавит"};
  std::u16string alphabets;
  bool seen[std::size(kNames)] = {};
  size_t units = 0;
  for (const char16_t* p = name; p && *p; p += units) {
    const auto script = static_cast<size_t>(ScriptOfLetter(CharacterAt(p, &units)));
    if (script == 0 || seen[script]) continue;
    seen[script] = true;
    if (!alphabets.empty()) alphabets += u" и ";
    alphabets += kNames[script];
  }
  return alphabets;
}

std::u16string UnwritableCharacterRefusal(const char16_t* text, size_t at) {
  size_t units = 0;
  return FormatString(u"символа %s нет в кодировке Windows-1251", ShownCharacter(CharacterAt(text + at, &units)).c_str());
}

std::u16string NameWithAlphabets(const char16_t* name) {
  std::u16string unseen;  // what the quoted name does not show
  size_t units = 0;
  for (const char16_t* p = name; p && *p; p += units) {
    const char32_t c = CharacterAt(p, &units);
    if (c == u' ' || !IsInvisibleCharacter(c)) continue;
    const std::u16string code = FormatString(u"U+%04X", static_cast<unsigned>(c));
    if (unseen.find(code) == std::u16string::npos) unseen += (unseen.empty() ? u"" : u", ") + code;
  }
  std::u16string description = AlphabetsOfName(name);
  if (!unseen.empty()) description += (description.empty() ? u"" : u"; ") + unseen;
  return u"\"" + std::u16string(name ? name : u"") + u"\"" + (description.empty() ? u"" : u" (" + description + u")");
}

std::u16string LookAlikeRefusal(const char16_t* form, const char16_t* name, const char16_t* other) {
  return FormatString(form, NameWithAlphabets(name).c_str(), NameWithAlphabets(other).c_str());
}
