// Numbers typed where no spin edit holds them (grid cells, list cells, popups): read by the one
// strict rule of typed numbers (model/typed_number.h), the refusal said in an error box.
#pragma once
#include <windows.h>

// True with the number in `value`. False with `value` untouched for any text that is not one
// number (or not a whole one where `wholeNumber`), or a number no double holds (beyond the largest,
// or one other than 0 that would be 0), whose refusal is shown, owned by `owner`; and for an empty
// text, which is refused with its message where `emptyRefused`, else passed over without a word
// (the caller gives it a meaning of its own).
bool TakeTypedNumber(HWND owner, const char16_t* text, bool wholeNumber, double* value, bool emptyRefused = false);
