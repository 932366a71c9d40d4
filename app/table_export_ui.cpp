// Table export through the save dialog, the shell and the message boxes of the user-dialog layer.
#include "app/table_export.h"

#include <windows.h>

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

}  // namespace

CFileStream* ExportTableBegin() {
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
  g_exportFileName = buffer;
  auto* stream = new CFileStream();
  if (g_exportFileName.empty() || !stream->Open(g_exportFileName.c_str(), "wb")) {
    delete stream;
    ShowExportError(u"Невозможно создать файл \"%s\"! Возможно он уже открыт в Excel.");
    return nullptr;
  }
  if (!stream->WriteUInt16(kByteOrderMark)) {
    ExportTableWriteError(stream);
    return nullptr;
  }
  return stream;
}

void ExportTableEnd(CFileStream* stream) {
  if (!stream) return;
  delete stream;
  std::u16string quoted = u"\"" + g_exportFileName + u"\"";
  if (GetUserDialogs().ShellOpen(nullptr, u"excel", quoted.c_str(), SW_SHOW) > 32) return;
  std::u16string select = u"/select," + quoted;
  GetUserDialogs().ShellOpen(nullptr, u"explorer", select.c_str(), SW_SHOW);
  ShowExportError(u"Не удалось запустить Excel. Откройте файл \"%s\" самостоятельно!");
}

void ExportTableWriteError(CFileStream* stream) {
  delete stream;
  DeleteFileW(AsWide(g_exportFileName.c_str()));
  ShowExportError(u"Ошибка записи в файл \"%s\"!");
}

bool ExportTable(const std::function<bool(CStream&)>& writeRows) {
  CFileStream* stream = ExportTableBegin();
  if (!stream) return false;
  if (!writeRows(*stream)) {
    ExportTableWriteError(stream);
    return false;
  }
  ExportTableEnd(stream);
  return true;
}
