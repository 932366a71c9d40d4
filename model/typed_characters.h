// The characters of typed texts by their Unicode class: what begins or continues a name, what is a
// blank, which character a typed expression cannot hold, and the ASCII a user meant by one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum class TypedCharacterClass : uint8_t {
  kOther,      // punctuation, symbols, other numbers, unassigned: refused, the ASCII operators and point aside
  kLetter,     // L*: begins and continues a name, in any alphabet
  kMark,       // Mn, Mc: continues a name (an accent typed apart from its letter)
  kDigit,      // Nd: continues a name; only 0-9 make a number
  kBlank,      // Zs, Zl, Zp, tab, line feed, vertical tab, form feed, carriage return, next line, U+200B
  kInvisible,  // Cf (U+200B aside), the other controls, a lone surrogate: refused, named by its code
};

TypedCharacterClass ClassOfCharacter(char32_t c);

// The character that starts at `at` (a surrogate pair as one; a lone surrogate as itself) and, in
// `units`, how many UTF-16 units it takes (0 at the terminator).
char32_t CharacterAt(const char16_t* at, size_t* units);

// The ASCII a user meant by `c` where a typed expression cannot hold it: "-" for a dash or the
// minus sign, "5" for a full-width digit or one of another script, "K" for a full-width "Ｋ",
// "0.5" for "½", "*" for "×",
// "^2" for "²"; null when there is none (a format character has the empty form: it goes).
const char* TypedFormOf(char32_t c);

// "∞", which a user types for a value that is not finite.
constexpr char32_t kInfinitySign = 0x221E;

// The first character of a typed expression text that it cannot hold: in a name, anything but
// letters, then letters, marks, digits, "_" and "."; elsewhere, anything but the evaluator's numbers,
// operators and blanks. `writeAs` is the text with each such character in the form the user meant
// (a run of superscripts one power: "10⁻³" is 10^(-3)); empty when one of them has none.
struct ForeignCharacter {
  const char16_t* at = nullptr;  // null: none
  char32_t character = 0;
  std::u16string writeAs;
};
ForeignCharacter FindForeignCharacter(const char16_t* text);

// How a refusal shows the character: "\"−\" (U+2212)", or its code alone where it is invisible or
// combines with what stands before it ("U+00AD").
std::u16string ShownCharacter(char32_t c);
// A blank or an invisible character: a refusal names it "невидимый".
bool IsInvisibleCharacter(char32_t c);

// Why a text cannot be kept as Windows-1251 (model/text.h): the character at `at` named,
// «символа "中" (U+4E2D) нет в кодировке Windows-1251»; a surrogate pair is named as one character.
std::u16string UnwritableCharacterRefusal(const char16_t* text, size_t at);
