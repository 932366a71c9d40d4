// Parameter texts a user types into a block's field, read by the rule of typed texts: the whole
// text is one expression that reduces to a real number, or it is refused with the parser's message
// naming the field. Texts stored in schemes keep the parser's own reading (EvaluateRealExpression),
// which passes over what follows a complete operand ("2 3" is 2 there).
#pragma once
#include <string>

#include "model/variables.h"

struct TypedExpression {
  bool taken;
  double value;            // when taken
  std::u16string refusal;  // when not: what is wrong, naming the field
};

// Reads `text` typed into the field captioned `caption`, against `variables` (a refused text
// brings in no variable). An empty text is refused: a parameter needs a value; so is a value that
// is not finite, and a fraction where `wholeNumber`. A comma where the parser finds it out of place
// is taken for a decimal comma and refused with the rule of the point.
TypedExpression ReadTypedExpression(const char16_t* text, SchemeVariableTable* variables, const char16_t* caption,
                                    bool wholeNumber = false);
// After a refused reading: whether the parser stopped at a comma out of place, which a user typed
// for a decimal comma.
bool RefusedAtDecimalComma();
