// Numbers a user types into a field, read strictly: the whole text is one number or it is refused.
// Stored texts keep the lenient ParseDouble (model/text.h), which skips what it cannot read.
#pragma once
#include <cstddef>
#include <functional>
#include <limits>
#include <string>

enum class TypedNumberKind {
  kNumber,      // value holds the number (one too small for a double reads as 0 of its sign: tooSmall)
  kEmpty,       // nothing but blanks
  kNotANumber,  // anything else: letters, two numbers, a sign alone, an exponent without digits
  kOverflow,    // a number too large for a double: value is infinity of its sign
};

struct TypedNumber {
  TypedNumberKind kind;
  double value;
  bool tooSmall = false;  // a number other than 0 that a double holds only as 0 of its sign
};

// Blanks around the text aside, the text must be: an optional sign, digits with at most one decimal
// point ('.' or ','), at least one digit, and an optional exponent (e or E, an optional sign,
// digits). Nothing else is taken: "2 3", "5abc", "0x10", "inf" are no numbers.
TypedNumber ReadTypedNumber(const char16_t* text);

// The characters a text pasted from a document holds for a blank, beyond the space, tab, carriage
// return and line feed that the evaluator reads as blanks: every space separator (the no-break
// spaces U+00A0 and U+202F, the typographic spaces U+2000 to U+200A, the ideographic space U+3000
// …), the line and paragraph separators, the vertical tab, the form feed, the next line and the
// zero-width space U+200B.
bool IsBlankLike(char16_t c);
// `text` with each blank-like character made a plain space (null reads as ""): a typed expression
// is read, and kept, in this form, so that a pasted "K" + no-break space + "+1" is K + 1.
std::u16string WithPlainBlanks(const char16_t* text);

// The typed text without the blanks around it (spaces, tabs, blank-like characters), as [begin, end);
// begin == end for a text of blanks alone. Every strict reader of typed texts trims by it.
void TrimTypedBlanks(const char16_t* text, const char16_t*& begin, const char16_t*& end);

// True when a number read from a typed text is a whole number (a whole-number field refuses others).
bool IsWholeNumber(double value);

// The text a number field shows for `value`: the number rule's own (FormatDouble, automatic) when
// ReadTypedNumber takes it back to the value, else the shortest text it does take back, so that a
// field never shows "0" for 1e-300 nor a rounded text of a value typed in full. With
// `singlePrecision` the text needs to read back to the value's float only (a FLOAT32 constant shows
// 0.1, not the 0.10000000149011612 of its double). Not finite: the number rule's text. `buffer`
// holds kNumberBufferSize characters; returns it.
char16_t* FormatFieldNumber(double value, char16_t* buffer, bool singlePrecision = false);

// What a number field takes as typed, in its own words: whole numbers only or any; values within its
// limits (infinite where it has none); above 0 only where a value must be (a step, a period); where
// it keeps a single, a value the single holds as more than 0. A value beyond a limit is taken as the
// limit or refused, which field does which aside: either way the field holds another value than
// the one typed.
struct NumberFieldRule {
  bool wholeNumber = false;
  double minimum = -std::numeric_limits<double>::infinity();
  double maximum = std::numeric_limits<double>::infinity();
  bool positive = false;
  bool holdsSingle = false;
};
// Whether a field of `rule` holds `value` as it is.
bool FieldHoldsValue(const NumberFieldRule& rule, double value);
// Whether a field of `rule` would hold the number `read` names only as 0: one other than 0 that is
// nearer 0 than a double holds (or, where the field keeps a single, than a single holds).
bool HeldOnlyAsZero(const NumberFieldRule& rule, const TypedNumber& read);
// Whether a field of `rule` holds the number `read` names as it is: a number (not one beyond a
// double, nor one held only as 0) that FieldHoldsValue holds.
bool FieldHoldsAsNamed(const NumberFieldRule& rule, const TypedNumber& read);

// Whether a field takes a text a refusal would offer to type, by its own rule, as the value the text
// names.
using HintCheck = std::function<bool(const std::u16string& hint)>;
// The one rule of the texts a refusal offers to type (a number meant, an expression written out):
// a text with more than blanks in it that the field itself takes (`fieldTakes`; null takes none).
bool OffersHint(const std::u16string& hint, const HintCheck& fieldTakes);
// A number field's check of a text to type: read by the number rule, held as named by `rule`.
HintCheck NumberFieldTakes(const NumberFieldRule& rule);

// The message that refuses a typed text: what was typed and what the field wanted.
constexpr const char16_t* kNotANumberMessage = u"Введено не число: \"%s\"";
constexpr const char16_t* kNotAWholeNumberMessage = u"Введено не целое число: \"%s\"";
// The refusal of an emptied field that needs a number.
constexpr const char16_t* kEmptyNumberMessage = u"Поле пусто: введите число";
constexpr const char16_t* kEmptyWholeNumberMessage = u"Поле пусто: введите целое число";
// What follows a refusal where the text holds a character the user meant for another: the text
// written with the one meant ("−5" is written -5).
constexpr const char16_t* kTypeInsteadMessage = u"; введите: %s";
// Writes the refusal of `typed` (cut to fit) into `buffer` of `size` characters: for a fraction
// where `notWhole`, else for no number, with the number the user meant where a character of the
// text stands for an ASCII one (a dash, a full-width digit) and the field takes that number as it
// is (`fieldTakes`, by OffersHint).
void FormatTypedNumberRefusal(char16_t* buffer, size_t size, const char16_t* typed, bool notWhole,
                              const HintCheck& fieldTakes);

// A number a field cannot hold as typed. A field that shows its value before anything acts on it
// (a dialog's field before OK) may show the limit instead; a field whose value acts at once refuses
// the number with these. A number the field would hold only as 0 is refused by every field.
constexpr const char16_t* kNotFiniteNumberMessage = u"Введено не конечное число: \"%s\"";
constexpr const char16_t* kTooSmallNumberMessage = u"Введено число, слишком малое для поля (оно стало бы 0): \"%s\"";
constexpr const char16_t* kWholeNumberRangeMessage = u"Введено число вне пределов поля (от %lld до %lld): \"%s\"";
constexpr const char16_t* kNumberRangeMessage = u"Введено число вне пределов поля (от %s до %s): \"%s\"";
// The refusal of a number read from `typed` that no double holds: one beyond the largest double,
// or one other than 0 that a double holds only as 0. Empty for any other reading.
std::u16string UnheldNumberRefusal(const TypedNumber& read, const char16_t* typed);
// The refusal of `typed`, a whole number outside [lowest, highest].
std::u16string WholeNumberRangeRefusal(const char16_t* typed, long long lowest, long long highest);
// The refusal of `typed`, a number outside [minimum, maximum], the limits as a field shows them.
std::u16string NumberRangeRefusal(const char16_t* typed, double minimum, double maximum);
