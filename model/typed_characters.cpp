// Typed characters by their Unicode class, from the generated table (tools/gen_typed_characters.py).
#include "model/typed_characters.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "model/expression_tokens.h"
#include "model/format.h"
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

// `c` as names are compared, onto `out`: decomposed (a Hangul syllable by the rule of its jamo), a
// character with a form written in it (each of the form's characters decomposed in turn: the
// angstrom sign is "Å", which is "A" and its ring), an invisible one dropped, a blank a plain space.
void AppendCompared(std::u32string& out, char32_t c, bool inForm = false) {
  // Printable ASCII is itself: no decomposition, form, blank or invisible among it (the common case
  // of a paste of thousands of names).
  if (c > u' ' && c < kFirstNonAscii) {
    out += c;
    return;
  }
  constexpr char32_t kFirstSyllable = 0xAC00, kSyllables = 11172, kLeadJamo = 0x1100, kVowelJamo = 0x1161,
                     kTrailJamo = 0x11A7, kTrailCount = 28, kVowelTrailCount = 21 * 28;
  if (c >= kFirstSyllable && c < kFirstSyllable + kSyllables) {
    const char32_t index = c - kFirstSyllable;
    out += kLeadJamo + index / kVowelTrailCount;
    out += kVowelJamo + (index % kVowelTrailCount) / kTrailCount;
    if (index % kTrailCount) out += kTrailJamo + index % kTrailCount;
    return;
  }
  const TypedCharacterClass kind = ClassOfCharacter(c);
  size_t units = 0;
  if (const auto* decomposition = EntryOf(kDecompositions, c)) {
    for (const char16_t* q = decomposition->parts; *q; q += units) out += CharacterAt(q, &units);
  } else if (kind == TypedCharacterClass::kOther && !inForm && TypedFormOf(c).text) {
    for (const char16_t* q = TypedFormOf(c).text; *q; q += units) AppendCompared(out, CharacterAt(q, &units), true);
  } else if (kind == TypedCharacterClass::kBlank) {
    if (IsVisibleBlank(c)) out += u' ';
  } else if (kind != TypedCharacterClass::kInvisible) {
    out += c;
  }
}

// `name` as names are compared: each character by AppendCompared, the blanks at either end dropped.
std::u32string ComparedForm(const char16_t* name) {
  std::u32string out;
  size_t units = 0;
  for (const char16_t* p = name; p && *p; p += units) AppendCompared(out, CharacterAt(p, &units));
  while (!out.empty() && out.back() == U' ') out.pop_back();
  out.erase(0, out.find_first_not_of(U' ') == std::u32string::npos ? out.size() : out.find_first_not_of(U' '));
  // The accents of one letter, typed in another order, stack to the same look where they sit on
  // different sides of it: each run of marks is compared as a set. Two accents on one side in
  // another order then compare alike too, which refuses, never lets through, a look-alike name.
  for (size_t i = 0; i < out.size();) {
    size_t end = i;
    while (end < out.size() && out[end] >= kFirstMark && ClassOfCharacter(out[end]) == TypedCharacterClass::kMark) ++end;
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(end));
    i = end > i ? end : i + 1;
  }
  return out;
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

ComparedName::ComparedName(const char16_t* name) : form_(ComparedForm(name)), key_(form_) {
  for (char32_t& c : key_)
    if (const uint16_t group = LookAlikeGroup(c)) c = kFirstGroupKey + group;
}

bool ComparedName::LooksLike(const ComparedName& other) const {
  if (key_ != other.key_) return false;
  for (size_t i = 0; i < form_.size(); ++i)
    if (!CharactersLookAlike(form_[i], other.form_[i])) return false;
  return true;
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
