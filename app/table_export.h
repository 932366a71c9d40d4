// Table export: the file a window's or dialog's table goes to (UTF-16 with a byte-order mark,
// TAB between cells, CR LF after each row), then opened in Excel or shown in Explorer.
#pragma once
#include <functional>
#include <string>

class CFileStream;
class CStream;

// The path of the last export, offered as the initial name of the next one.
extern std::u16string g_exportFileName;

// Asks for the file ("Экспорт в Excel"), creates it and writes the byte-order mark: the open stream,
// or null after a cancel or a reported failure.
CFileStream* ExportTableBegin();
// Closes the file and opens it in Excel; when Excel cannot start, shows it selected in Explorer
// and tells the user. Takes the stream (null: nothing).
void ExportTableEnd(CFileStream* stream);
// Closes (null allowed) and deletes the half-written file and reports the failed write.
void ExportTableWriteError(CFileStream* stream);

// The whole export for a caller that writes its rows as UTF-16 into the stream (false: a write
// fell short): begin, rows, then end or the write error. True when the file was written.
bool ExportTable(const std::function<bool(CStream&)>& writeRows);
