// A table's copy to the clipboard and its export to a file, written a row at a time: a long one
// shows its progress in its window with "Отмена" and lets the program live between slices of
// rows; a copy too large for the clipboard is refused with a word before any row is written.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

class CQelCustomForm;
class TableRows;

enum class TableTransferResult {
  kDone,
  kStopped,  // "Отмена", or the window's or the program's close meanwhile
  kRefused,  // not made, its reason said or chosen by the user: a table too large for the clipboard,
             // the clipboard held by another program, the export's file not chosen or not made
  kFailed,   // a copy without memory for its text (not said: the caller says it or not), an
             // export whose write failed (said)
};

// Test dump lines of the transfers under way, innermost last: "transfer\twindow handle\trows
// written\trows\tprogress shown\tstop asked".
void DumpTableTransfers(const std::function<void(const char* key, const std::u16string& value)>& line);

// True while a copy or export of the window's table is under way: the window keeps its table as
// it is meanwhile.
bool TableTransferRunning(HWND window);
// The copies and exports on the stack.
int TableTransferCount();
// For the window's WM_CLOSE: while its table is being copied or exported, the transfer is asked to
// stop and the close is remembered until the transfer has ended (true).
bool TableTransferHoldsClose(HWND window, WPARAM wParam);

// The table on the clipboard as Unicode text and, with `alsoCp1251`, as Windows-1251 text beside
// it (a character that code page lacks is '?'). Its bound (TableRows::MostChars) in those forms
// must stay within kClipboardTextMostBytes, else it is refused before any row is written, as is
// one whose text passes the limit all the same; a stopped copy leaves the clipboard as it was.
TableTransferResult CopyTableRows(CQelCustomForm* window, const TableRows& rows, bool alsoCp1251);

// The table exported (table_export.h): the file asked for, the rows written into it, then the file
// opened; a stopped export leaves the chosen file as it was.
TableTransferResult ExportTableRows(CQelCustomForm* window, const TableRows& rows);
