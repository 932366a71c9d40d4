// Numbers typed where no spin edit holds them (grid cells, list cells, popups): read by the one
// strict rule of typed numbers (model/typed_number.h), the refusal said in an error box.
#pragma once
#include <windows.h>

// True with the number in `value` (a number too large for a double as the largest of its sign).
// False with `value` untouched for any text that is not one number (or not a whole one where
// `wholeNumber`), whose refusal is shown, owned by `owner`; and for an empty text, which is refused
// with its message where `emptyRefused`, else passed over without a word (the caller gives it a
// meaning of its own).
bool TakeTypedNumber(HWND owner, const char16_t* text, bool wholeNumber, double* value, bool emptyRefused = false);
