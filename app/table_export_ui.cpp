// Table export through the save dialog, the shell and the message boxes of the user-dialog layer.
#include "app/table_export.h"

#include <windows.h>

#include "app/shown_file_refusal.h"
#include "model/stream.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/user_dialogs.h"

std::u16string g_exportFileName;

namespace {

constexpr int kExportPathLength = 260;
constexpr int kExportMessageLength = 512;
constexpr uint16_t kByteOrderMark = 0xFEFF;
// The open-dialog flags without "file must exist", which a save dialog must not carry.
constexpr DWORD kExportDialogFlags = OFN_ENABLESIZING | OFN_LONGNAMES | OFN_EXPLORER | OFN_PATHMUSTEXIST |
                                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXTENSIONDIFFERENT;

HWND MainWindow() { return g_mainForm ? g_mainForm->hwnd : nullptr; }

void ShowExportError(const char16_t* format) {
  char16_t text[kExportMessageLength];
  FormatText(text, kExportMessageLength, format, g_exportFileName.c_str());
  GetUserDialogs().ShowMessage(MainWindow(), text, u"Ошибка", MB_ICONERROR);
}

// The failed write; `keptAt`: where the whole table stays when the chosen file was damaged.
void ShowWriteError(const std::u16string& keptAt) {
  if (keptAt.empty()) {
    ShowExportError(u"Ошибка записи в файл \"%s\"!");
    return;
  }
  const std::u16string text =
      u"Ошибка записи в файл \"" + g_exportFileName + u"\"! Таблица сохранена в файле \"" + keptAt + u"\".";
  GetUserDialogs().ShowMessage(MainWindow(), text.c_str(), u"Ошибка", MB_ICONERROR);
}

}  // namespace

TableExport* ExportTableBegin() {
  char16_t buffer[kExportPathLength] = {};
  g_exportFileName.copy(buffer, kExportPathLength - 1);
  static const char16_t kFilter[] = u"xls-файлы\0*.xls\0txt-файлы\0*.txt\0";
  OPENFILENAMEW request = {};
  request.lStructSize = sizeof(request);
  request.hwndOwner = MainWindow();
  request.hInstance = g_instance;
  request.lpstrFilter = AsWide(kFilter);
  request.lpstrFile = AsWide(buffer);
  request.nMaxFile = kExportPathLength;
  request.lpstrTitle = AsWide(u"Экспорт в Excel");
  request.lpstrDefExt = L"xls";
  request.Flags = kExportDialogFlags;
  if (!GetUserDialogs().GetSaveFile(&request)) return nullptr;
  buffer[kExportPathLength - 1] = 0;
  // A scheme that a window shows stays that window's; its name is not offered again either.
  if (RefuseShownFile(MainWindow(), buffer)) return nullptr;
  g_exportFileName = buffer;
  auto* table = new TableExport();
  if (g_exportFileName.empty() || !table->writer.Begin(g_exportFileName.c_str())) {
    delete table;
    ShowExportError(u"Невозможно создать файл \"%s\"! Возможно он уже открыт в Excel.");
    return nullptr;
  }
  table->stream.reset(new CFileStream(table->writer.File()));
  if (!table->stream->WriteUInt16(kByteOrderMark)) {
    ExportTableWriteError(table);
    return nullptr;
  }
  return table;
}

bool ExportTableEnd(TableExport* table) {
  if (!table) return false;
  table->stream->Detach();
  const SafeWriteResult result = table->writer.Commit();
  const std::u16string keptAt = table->writer.KeptPath();
  delete table;
  if (result != SafeWriteResult::Ok) {
    ShowWriteError(keptAt);
    return false;
  }
  std::u16string quoted = u"\"" + g_exportFileName + u"\"";
  if (GetUserDialogs().ShellOpen(nullptr, u"excel", quoted.c_str(), SW_SHOW) > 32) return true;
  // The word first, in front with the keyboard where the user just chose the file; then the file
  // shown in Explorer. Started first, Explorer's window would take the front from the word, which
  // would then wait under it for a click before any key answered it.
  ShowExportError(u"Не удалось запустить Excel. Откройте файл \"%s\" самостоятельно!");
  std::u16string select = u"/select," + quoted;
  GetUserDialogs().ShellOpen(nullptr, u"explorer", select.c_str(), SW_SHOW);
  return true;
}

void ExportTableWriteError(TableExport* table) {
  delete table;  // the new file goes with it
  ShowWriteError(std::u16string());
}

bool ExportTable(const std::function<bool(CStream&)>& writeRows) {
  TableExport* table = ExportTableBegin();
  if (!table) return false;
  if (!writeRows(*table->stream)) {
    ExportTableWriteError(table);
    return false;
  }
  return ExportTableEnd(table);
}
