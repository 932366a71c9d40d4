// The scheme editor's document side: life, title, marks, loading from a ".dalv" file, painting.
#include "app/editor_form.h"

#include <cstring>

#include "app/main_form.h"
#include "app/shell.h"
#include "model/dalv_file.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/stream.h"
#include "platform/file.h"
#include "platform/wide.h"
#include "ui/framework.h"
#include "ui/painter.h"
#include "ui/ribbon_menu.h"
#include "ui/user_dialogs.h"

constexpr int kEditorWidthReserve = 300;
constexpr int kEditorHeightReserve = 230;
constexpr char16_t kUntitled[] = u"<Без имени>";

EditorForm::EditorForm(Scheme* given) {
  created = false;
  scheme = given ? given : new Scheme();
  doubleBuffered = false;  // the editor buffers its own painting
  RECT main = {0, 0, 0, 0};
  if (g_mainForm && g_mainForm->hwnd) GetWindowRect(g_mainForm->hwnd, &main);
  Create(nullptr, main.right - main.left - kEditorWidthReserve, main.bottom - main.top - kEditorHeightReserve);
  created = false;
  if (g_mainForm && g_mainForm->helpTopic) SetHelpTopic(g_mainForm->helpTopic);
  if (!given) UpdateTitle();
  UpdateCommandState();
  created = true;
}

EditorForm::~EditorForm() {
  created = false;
  MainForm* main = GetMainForm();
  if (scheme && !scheme->parent) {
    if (main && scheme->variables == main->shownVariableTable) main->shownVariableTable = nullptr;
    delete scheme;
  }
  scheme = nullptr;
}

void EditorForm::ShowFileError(const char16_t* format, const char16_t* path) {
  // The format holds one "%s": the path, kept whole.
  std::u16string text = format;
  size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, path ? path : u"");
  GetUserDialogs().ShowMessage(hwnd, text.c_str(), u"Ошибка", MB_ICONERROR);
}

bool EditorForm::LoadFromFile(const char16_t* path) {
  FILE* file = (path && *path) ? OpenFile(path, "rb") : nullptr;
  if (!file) {
    ShowFileError(u"Невозможно открыть файл \"%s\"!", path);
    return false;
  }
  CFileStream stream(file);
  DalvFileResult result = ReadDalvSignature(&stream);
  if (result != DalvFileResult::Ok) {
    stream.Close();
    ShowFileError(result == DalvFileResult::ShortSignature ? u"Не удалось прочитать сигнатуру файла \"%s\"!"
                                                           : u"Неверная сигнатура файла \"%s\"!",
                  path);
    return false;
  }
  highlightedLink = nullptr;
  pristine = false;
  CloseSubschemeEditors();
  scheme->Clear();
  result = ReadDalvScheme(&stream, scheme);
  stream.Close();
  if (result != DalvFileResult::Ok) {
    InvalidateRect(hwnd, nullptr, FALSE);
    ShowFileError(u"Ошибка чтения файла \"%s\"!", path);
    return false;
  }
  fileName = path;
  modified = false;
  UpdateTitle();
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateCommandState();
  if (MainForm* main = GetMainForm()) {
    main->applicationMenu->AddRecentFile(path);
    SaveRecentFiles();
    if (main->firstCategory) main->firstCategory->Select(true);
    main->UpdateVariables();
  }
  return true;
}

void EditorForm::UpdateTitle() {
  if (!scheme || scheme->parent) return;  // an inner scheme keeps the title its macro block gave it
  std::u16string title = fileName.empty() ? std::u16string(kUntitled) : FileNamePart(fileName);
  if (modified) title += u" *";
  SetWindowTextW(hwnd, AsWide(title.c_str()));
}

void EditorForm::UpdateCommandState() {
  if (MainForm* main = GetMainForm()) main->UpdateCommands(true);
}

void EditorForm::MarkModified(EditorForm* editor, bool isModified) {
  if (!editor) return;
  editor->pristine = false;
  while (editor->scheme && editor->scheme->parent) {
    MainForm* main = GetMainForm();
    editor = main ? main->FindEditorForm(editor->scheme->GetRoot()) : nullptr;
    if (!editor) return;
    editor->pristine = false;
  }
  if (editor->modified != isModified) {
    editor->modified = isModified;
    editor->UpdateTitle();
  }
}

void EditorForm::CloseSubschemeEditors() {
  MainForm* main = GetMainForm();
  if (!main || !scheme) return;
  std::vector<CustomMDIChild*> children = main->Children();
  for (size_t i = children.size(); i > 0; --i) {
    CustomMDIChild* child = children[i - 1];
    if (child == this || !IsSchemeInSubtree(child->scheme, scheme)) continue;
    child->created = false;
    child->scheme = nullptr;
    PostMessageW(child->hwnd, WM_CLOSE, 2, 0);
  }
}

bool EditorForm::QueryClose() {
  if (!scheme) return true;
  return !IsSchemeBusy(scheme);  // a run of this tree is on the stack: its close waits
}

void EditorForm::SetPlacing(const char* className) {
  placeClass = className;
  mode = className ? kEditorModePlace : kEditorModeIdle;
}

void EditorForm::SetCutMode(bool on) {
  placeClass = nullptr;
  mode = on ? kEditorModeCutLinks : kEditorModeIdle;
}

void EditorForm::ForgetSchemeObjects() {
  highlightedLink = nullptr;
  if (mode != kEditorModeCutLinks) mode = kEditorModeIdle;
  InvalidateRect(hwnd, nullptr, FALSE);
}

void EditorForm::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  ::GetClientRect(hwnd, &client);
  int width = client.right > 0 ? client.right : 1, height = client.bottom > 0 ? client.bottom : 1;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  HBRUSH background = CreateSolidBrush(kEditorBackground);
  FillRect(memory, &client, background);
  DeleteObject(background);
  if (scheme) {
    POINT oldOrigin;
    SetViewportOrgEx(memory, -scrollOffset.x, -scrollOffset.y, &oldOrigin);
    {
      CQelPainter painter(memory);
      scheme->Draw(&painter, false);
    }
    SetViewportOrgEx(memory, oldOrigin.x, oldOrigin.y, nullptr);
  }
  BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(hwnd, &ps);
}

LRESULT EditorForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CustomMDIChild::WndProc(message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND:
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_CLOSE:
      if (!QueryClose()) return 1;
      CloseSubschemeEditors();
      break;
    default:
      break;
  }
  return CustomMDIChild::WndProc(message, wParam, lParam);
}
