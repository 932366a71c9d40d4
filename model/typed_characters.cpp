// Typed characters by their Unicode class, from the generated table (tools/gen_typed_characters.py).
#include "model/typed_characters.h"

#include <algorithm>
#include <iterator>

#include "model/expression_tokens.h"
#include "model/format.h"
#include "model/typed_character_table.h"

namespace {

using typed_character_table::kClassRanges;
using typed_character_table::kForms;

constexpr char16_t kFirstHighSurrogate = 0xD800, kFirstLowSurrogate = 0xDC00, kAfterLowSurrogates = 0xE000;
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
bool IsAsciiLetter(char32_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

std::u16string Widened(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }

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

const char* TypedFormOf(char32_t c) {
  static constexpr const char* kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  const typed_character_table::ClassRange* range = RangeOf(c);
  switch (range ? range->kind : TypedCharacterClass::kOther) {
    case TypedCharacterClass::kDigit:
      return kDigits[(c - range->first) % 10];  // the table's digit runs begin with 0
    case TypedCharacterClass::kInvisible:
      return "";
    case TypedCharacterClass::kBlank:
      return " ";
    case TypedCharacterClass::kOther: {
      const auto* form = std::lower_bound(std::begin(kForms), std::end(kForms), c,
                                          [](const auto& f, char32_t code) { return f.character < code; });
      return form != std::end(kForms) && form->character == c ? form->ascii : nullptr;
    }
    default:
      return nullptr;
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
    std::u16string power;  // a run of superscripts, written as one power
    auto endPower = [&] {
      if (power.empty()) return;
      const bool digits = std::all_of(power.begin(), power.end(), [](char16_t c) { return IsAsciiDigit(c); });
      written += u'^';
      written += digits ? power : u"(" + power + u")";
      power.clear();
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
        written.append(p, units);
        inName = partOfName;
        continue;
      }
      if (!found.at) {
        found.at = p;
        found.character = c;
      }
      const char* form = TypedFormOf(c);
      if (!form) {
        formless = true;
        continue;
      }
      if (form[0] == '^') {
        power += Widened(form + 1);
        continue;
      }
      endPower();
      written += Widened(form);
      // An invisible character leaves the name it stood in whole ("K" + soft hyphen + "1" is K1); a
      // letter meant by a full-width or mathematical one goes on a name as that letter does.
      if (form[0]) inName = (form[0] == '_' && !form[1]) || IsAsciiLetter(form[0]) || (inName && IsAsciiDigit(form[0]));
    }
    endPower();
  }
  if (!found.at) return found;
  written.append(copied);
  if (!formless) found.writeAs = written;
  return found;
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
  if (c >= kFirstSupplementary) {
    const char32_t v = c - kFirstSupplementary;
    shown += static_cast<char16_t>(kFirstHighSurrogate + (v >> kSurrogateBits));
    shown += static_cast<char16_t>(kFirstLowSurrogate + (v & ((1u << kSurrogateBits) - 1)));
  } else {
    shown += static_cast<char16_t>(c);
  }
  return shown + u"\" (" + code + u")";
}

std::u16string UnwritableCharacterRefusal(const char16_t* text, size_t at) {
  size_t units = 0;
  return FormatString(u"символа %s нет в кодировке Windows-1251", ShownCharacter(CharacterAt(text + at, &units)).c_str());
}
