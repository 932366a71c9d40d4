// Expression texts a user types into a field (a block's parameter, a table cell, the W(s) box),
// read by the rule of typed texts: blank-like characters are plain blanks; every other character
// is one of a name (letters of any alphabet, then also digits, marks, "_" and "."), of a number
// or an operator; the whole text is one expression that ordinary arithmetic reads as the evaluator
// does and that reduces to a finite real number, or it is refused with a message that names the
// field and, where it can, shows how to write it ("−5" as -5, "５" as 5, "½" as 0.5). Texts stored in schemes keep the evaluator's own reading (EvaluateRealExpression),
// which passes over what follows a complete operand ("2 3" is 2 there) and groups its chains to
// the right ("8-2-1" is 7 there).
#pragma once
#include <functional>
#include <string>

#include "model/transfer_function.h"
#include "model/typed_number.h"
#include "model/variables.h"

struct TypedExpression {
  bool taken;
  double value;            // when taken
  std::u16string refusal;  // when not: what is wrong, naming the field
  std::u16string text;     // the text as read, blank-like characters made plain: what the field keeps
};

// Reads `text` typed into the field captioned `caption`, against `variables` (a refused text
// brings in no variable). A text that would bring in a name that misleads is refused: one that looks
// like a variable the table holds, or like the constants e, pi and s (Cyrillic "К+1" beside "K"),
// and "π", which the language writes pi. An empty text is refused: a parameter needs a value; so is a value that
// is not finite, and where `rule` takes whole numbers (an int field, 32 signed bits) a fraction or a
// number beyond those bits. A comma where the evaluator finds it out of place is taken for a decimal
// comma and refused with the rule of the point. A text to type is offered only where its value is
// one `rule` holds (the parameter's limits, which the block's own check applies).
TypedExpression ReadTypedExpression(const char16_t* text, SchemeVariableTable* variables, const char16_t* caption,
                                    const NumberFieldRule& rule = {});
// The same rule for a field the caller names: every refusal opens with `field` and ": " (a table
// cell's "Строка 2, столбец \"Выход\""). An empty text reads as 0, as the evaluator reads it.
TypedExpression ReadTypedText(const char16_t* text, SchemeVariableTable* variables, const std::u16string& field,
                              const NumberFieldRule& rule = {});
// The W(s) box's rule: the text read whole as for a parameter (s allowed), and every name in it a
// variable `variables` holds, so that nothing reads as 1 unseen. Empty with `w` on success, else the
// refusal ("W(s): …", or the name the scheme does not hold) and `w` is 0; the table never grows.
std::u16string ReadTypedTransferFunction(const char16_t* text, SchemeVariableTable* variables, TransferFunction& w);

// After a refused complete reading of `typed` (EvaluateCompleteExpression): why, in the user's
// words and without the field: the evaluator's message with the typed text, the rule of the
// decimal point, how the text reads and how to write it. A text to type is offered only where
// OffersHint allows it with `hintHolds` (the field's own rule, bringing in no variable; a null
// check takes none), else the refusal names the character alone.
// The check reads other texts: the refused reading's error is kept, its hint is not.
std::u16string TypedRefusal(const char16_t* typed, const HintCheck& hintHolds);
// After a refused complete reading: whether the evaluator stopped at a comma out of place, which a
// user typed for a decimal comma.
bool RefusedAtDecimalComma();
