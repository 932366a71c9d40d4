// InputBox: asks for one line of text in a small modal form.
#pragma once

class CQelContainer;

// The typed text (a heap copy the caller frees) after OK; null after a cancel or for empty text.
char16_t* InputBox(CQelContainer* parent, const char16_t* caption, const char16_t* prompt, const char16_t* initialText);
