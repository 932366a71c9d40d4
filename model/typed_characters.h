// The characters of typed texts by their Unicode class: what begins or continues a name, what is a
// blank, which character a typed expression cannot hold, the text a user meant by one, and which
// names look alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

enum class TypedCharacterClass : uint8_t {
  kOther,      // punctuation, symbols, other numbers, unassigned: refused, the ASCII operators and point aside
  kLetter,     // L*: begins and continues a name, in any alphabet
  kMark,       // Mn, Mc: continues a name (an accent typed apart from its letter)
  kDigit,      // Nd: continues a name; only 0-9 make a number
  kBlank,      // Zs, Zl, Zp, tab, line feed, vertical tab, form feed, carriage return, next line, U+200B
  kInvisible,  // Cf (U+200B aside), the other controls, a lone surrogate, every other default-ignorable
               // code point (a variation selector, a Hangul filler) and the characters drawn as nothing
               // (the Braille blank U+2800; the object replacement character U+FFFC, which the font
               // names are drawn with leaves blank): refused, named by its code
};

// How the form of a character is written in place of it.
enum class TypedFormKind : uint8_t {
  kText,      // as it is: "-" for a dash, "5" for a full-width five, "K" for the Kelvin sign
  kPower,     // a superscript: a run of them is one power, "10⁻³" is 10^(-3)
  kIndex,     // a subscript: it goes on a name ("x₁" is x1), and means nothing elsewhere
  kFraction,  // a fraction: "0.5" for "½", "1/3" for "⅓"; after a whole number, its part ("1½" is 1.5)
};

// The alphabets whose letters look alike across them.
enum class LetterScript : uint8_t { kOther, kLatin, kCyrillic, kGreek };

TypedCharacterClass ClassOfCharacter(char32_t c);

// The character that starts at `at` (a surrogate pair as one; a lone surrogate as itself) and, in
// `units`, how many UTF-16 units it takes (0 at the terminator).
char32_t CharacterAt(const char16_t* at, size_t* units);

// The text a user meant by `c` where a typed expression cannot hold it: "-" for a dash or the minus
// sign, "5" for a full-width digit or one of another script, "K" for a full-width "Ｋ" or the Kelvin
// sign, "Ω" for the ohm sign, "0.5" for "½", "*" for "×", "2" for "²"; a null text when there is
// none (an invisible character has the empty text: it goes).
struct TypedForm {
  const char16_t* text = nullptr;
  TypedFormKind kind = TypedFormKind::kText;
};
TypedForm TypedFormOf(char32_t c);

// "∞", which a user types for a value that is not finite.
constexpr char32_t kInfinitySign = 0x221E;

// The first character of a typed expression text that it cannot hold: in a name, anything but
// letters, then letters, marks, digits, "_" and "."; elsewhere, anything but the evaluator's numbers,
// operators and blanks. `writeAs` is the text with each such character in the form the user meant
// (a run of superscripts one power: "10⁻³" is 10^(-3); a fraction after a whole number its part:
// "1½" is 1.5, "2⅓" is (2+1/3)); empty when one of them has none, or where its form would join
// what stands beside it into another number or name ("K½", "½3", "2³4", "5₁").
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
// A blank that takes room where it stands: every blank but the zero-width space, which the number
// reader passes over as a blank but nobody sees in a name.
bool IsVisibleBlank(char32_t c);

// `text` as a name is shown: the blanks at either end dropped, every other visible blank a plain
// space, and the characters nobody sees (invisible ones, the zero-width space) left out; the first
// of those in `unseen` (0 for none).
std::u16string PlainName(const char16_t* text, char32_t& unseen);

// Whether two names look alike: the same once each letter and mark is decomposed canonically ("é"
// typed as one character or as "e" and its accent; a letter that stands for another, "ϔ" for "Ϋ",
// as that one), each character with a form is written in it, invisible characters and the blanks
// at either end are dropped and every other blank is a plain space, and a letter of the Latin,
// Cyrillic or Greek alphabet is taken for one of another of them that looks the same (Cyrillic "К",
// Greek "Κ", Latin "K"). Letters of one alphabet stay themselves ("I" and "l" are two names). Equal
// names look alike.
bool NamesLookAlike(const char16_t* a, const char16_t* b);

// A reader of names that takes a letter in either case: `fold` gives the one letter it reads a
// letter as ("m" and "M" as "M"). To it two names look alike where some spelling of each, every
// letter in either of its cases, looks like some spelling of the other: Latin "mr" and Cyrillic
// "мг" are "Mr" and "Мг"; Latin "lo" and Cyrillic "іо" are "lo" and "Іо". Made once: it reads the
// fold's whole range.
class LetterCases {
 public:
  explicit LetterCases(char16_t (*fold)(char16_t));
  // Whether `a` and `b`, each in either case, can look alike.
  bool LookAlike(char32_t a, char32_t b) const;
  // The same for characters that LookAlike takes (and for a few that it does not).
  char32_t Key(char32_t c) const;

 private:
  char16_t (*fold_)(char16_t);
  std::unordered_map<char32_t, std::u32string> spellings_;  // by a folded letter, every letter read as it
  std::unordered_map<char32_t, char32_t> keys_;              // a key joined with another case's
};

// A name in the form NamesLookAlike compares, made once where one name meets many; with `cases`, as
// that reader compares it. Two names are compared with the same cases. A name of printable ASCII
// characters is its own form and, up to a few characters, takes no memory of its own.
class ComparedName {
 public:
  explicit ComparedName(const char16_t* name, const LetterCases* cases = nullptr);
  bool LooksLike(const ComparedName& other) const;
  // Equal for names that look alike (and for a few that do not: "I" and "l" share it), so that a
  // name's look-alikes are found among those of its hash.
  size_t Hash() const { return hash_; }

 private:
  std::u16string form_;  // UTF-16
  size_t hash_ = 0;
  const LetterCases* cases_ = nullptr;
};
// The alphabet of a letter or mark among the three whose letters look alike.
LetterScript ScriptOfLetter(char32_t c);
// The alphabets of a name's letters as a refusal names them, in the order they first come:
// "кириллица", "кириллица и латиница"; empty when none is Latin, Cyrillic or Greek.
std::u16string AlphabetsOfName(const char16_t* name);
// Why a text cannot be kept as Windows-1251 (model/text.h): the character at `at` named,
// «символа "中" (U+4E2D) нет в кодировке Windows-1251»; a surrogate pair is named as one character.
std::u16string UnwritableCharacterRefusal(const char16_t* text, size_t at);
// A name as a refusal shows it, quoted, with its alphabets and the codes of the blanks other than a
// plain space and of the invisible characters it holds: "\"К\" (кириллица)"; "keep" with a no-break
// space after it is "\"keep \" (латиница; U+00A0)".
std::u16string NameWithAlphabets(const char16_t* name);
// The refusal of `name` beside `other`, which it looks like: `form` with the two names as
// NameWithAlphabets shows them ("Название %s похоже на название точки %s!").
std::u16string LookAlikeRefusal(const char16_t* form, const char16_t* name, const char16_t* other);
