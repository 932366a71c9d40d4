// Numbers typed where no spin edit holds them (grid cells, list cells, popups): read by the one
// strict rule of typed numbers (model/typed_number.h), the refusal said in an error box.
#pragma once
#include <windows.h>

// True with the number in `value` (a number too large for a double as the largest of its sign).
// False with `value` untouched for an empty text (nothing to say) and for any text that is not one
// number (or not a whole one where `wholeNumber`), whose refusal is shown, owned by `owner`.
bool TakeTypedNumber(HWND owner, const char16_t* text, bool wholeNumber, double* value);
