// Table export: the file a window's or dialog's table goes to (UTF-16 with a byte-order mark,
// TAB between cells, CR LF after each row), then opened in Excel or shown in Explorer.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "model/stream.h"
#include "platform/safe_write.h"

// The path of the last export, offered as the initial name of the next one.
extern std::u16string g_exportFileName;

// An export under way: its rows go into a new file beside the chosen one (the file a link leads
// to), which takes the chosen file's place only once they are all written.
struct TableExport {
  SafeFileWriter writer;
  std::unique_ptr<CFileStream> stream;  // over the writer's file, which the writer closes
  ~TableExport() {
    if (stream) stream->Detach();
  }
};

// Asks for the file ("Экспорт в Excel"), creates the new file and writes the byte-order mark: the
// export, or null after a cancel or a reported failure.
TableExport* ExportTableBegin();
// Puts the written table in the chosen file and opens it in Excel; when Excel cannot start, tells
// the user, then shows the file selected in Explorer. Takes the export (null: nothing). False when
// the file could not take the table (reported; the chosen file keeps its bytes).
bool ExportTableEnd(TableExport* table);
// Drops the new file (the chosen file keeps its bytes) and reports the failed write. Takes the
// export (null allowed).
void ExportTableWriteError(TableExport* table);

// The whole export for a caller that writes its rows as UTF-16 into the stream (false: a write
// fell short): begin, rows, then end or the write error. True when the file was written.
bool ExportTable(const std::function<bool(CStream&)>& writeRows);
