// Plain text on the clipboard: the one reader of CF_UNICODETEXT and its writer. The reader never
// reads past the clipboard's block: at most GlobalSize / 2 units, cut at the first zero unit.
#pragma once
#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

#include "model/table_text.h"

enum class ClipboardRead { kNotOpened, kNoText, kText };

// The text of a CF_UNICODETEXT block of `size` bytes: its whole units up to the first zero unit,
// or all of them when it holds none.
std::u16string ClipboardBlockText(const unsigned char* bytes, size_t size);
// The text without one line break (LF, CR LF or CR) at its very end: a cell or a line copied from
// a spreadsheet or an editor carries one.
std::u16string WithoutFinalLineBreak(const std::u16string& text);
// Whether the text is one line: no line break but one at its very end.
bool IsOneLine(const std::u16string& text);
// Opens the clipboard for `owner` (a paste: ClipboardScope waits for another program to let go of
// it and says when it does not), copies its Unicode text into `text` and closes it again.
ClipboardRead ReadClipboardText(HWND owner, std::u16string& text);
// Whether the clipboard holds a table a paste of numbers reads: Unicode text, or a web page's
// table ("HTML Format") alone.
bool ClipboardHoldsTable();
// The clipboard's table, for a paste of numbers: its Unicode text, or where it holds none, the page
// of its "HTML Format" (its table read as an HTML table). kNoText: neither.
ClipboardRead ReadClipboardTable(HWND owner, std::optional<TextTableReader>& table);
// Reads the decimal mark of the user's own settings ('.' or ',') and holds it for every door that
// reads a table's text (UserDecimalMark, model/table_numbers.h): the program does so as it starts.
// Under Wine those settings are rewritten by every program that starts in the prefix in another
// locale, so a later reading could be another program's.
void HoldSettingsDecimalMark();
// Empties the clipboard and places the text (length units, a terminator added) as
// CF_UNICODETEXT; an empty text only empties it. False when any step fails (a copy: the clipboard
// is opened as ClipboardScope does).
bool WriteClipboardText(HWND owner, const char16_t* text, size_t length);
