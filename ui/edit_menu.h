// The menu a user opens on a text field with the right button or the menu key, for a field that
// pastes more than plain text: the system's own offers its paste for plain text alone.
#pragma once
#include <windows.h>

// Shows the field's menu at screen (x, y) (-1, -1: under its caret, as the menu key asks) and acts
// on the choice: undo, cut, copy, paste, delete and select all, each offered where it would act on
// the field; paste where `pasteOffered` (where Ctrl+V in the field would paste). A chosen command
// reaches the field as its own message (WM_PASTE for paste), so the field's paste is the one it
// runs.
void ShowEditMenu(HWND edit, int x, int y, bool pasteOffered);
