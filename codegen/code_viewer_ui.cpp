// The code window: the generated program in an editable text, its edit commands and its save.
#include "codegen/code_viewer.h"

#include <string>

#include "app/main_form.h"
#include "app/shown_file_refusal.h"
#include "codegen/code_file.h"
#include "model/format.h"
#include "platform/wide.h"
#include "ui/edits.h"
#include "ui/font.h"
#include "ui/qel_messages.h"
#include "ui/user_dialogs.h"

namespace {

constexpr char16_t kTitle[] = u"Код программы";
constexpr int kFontHeight = -14;
constexpr int kFileNameLength = 260;
// The toolkit's placeholder size: the text fills the window whatever it is.
constexpr int kInitialTextSize = 100;

void RefreshMainCommands() {
  if (MainForm* main = GetMainForm()) main->UpdateCommands(true);
}

}  // namespace

CodeViewerForm::CodeViewerForm(const char* program, const char16_t* fileExtension)
    : extension(fileExtension ? fileExtension : u"") {
  created = false;
  Create(kTitle, CW_USEDEFAULT, CW_USEDEFAULT);
  created = false;
  text = new CQelMemo(this, 0, QEL_POS_FILL, kInitialTextSize, kInitialTextSize, 0, true, false, true, 0, false);
  // Without a horizontal scroll bar long lines wrap at the window's edge.
  text->SetFont(new CQelFont(u"Courier New", kFontHeight, FW_NORMAL));
  Realign();
  SetWindowTextW(text->hwnd, AsWide(codegen::CodeViewerText(program).c_str()));
  text->Send(EM_EMPTYUNDOBUFFER);
  text->Send(EM_SETMODIFY, FALSE);  // the generated text is what the generator made, not a change
  SetFocus(text->hwnd);
  created = true;
  RefreshMainCommands();
}

// The main window asks these while the window is being made, before the text exists.
bool CodeViewerForm::HasSelection() {
  if (!text) return false;
  DWORD start = 0, end = 0;
  text->Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return start != end;
}

bool CodeViewerForm::IsReadOnly() { return !text || (GetWindowLongW(text->hwnd, GWL_STYLE) & ES_READONLY) != 0; }

bool CodeViewerForm::CanUndo() { return text && text->Send(EM_CANUNDO) != 0; }
bool CodeViewerForm::CanCopy() { return HasSelection(); }
bool CodeViewerForm::CanDelete() { return !IsReadOnly() && HasSelection(); }
bool CodeViewerForm::CanPaste() { return !IsReadOnly() && IsClipboardFormatAvailable(CF_UNICODETEXT); }

bool CodeViewerForm::IsChanged() { return text && text->Send(EM_GETMODIFY) != 0; }

void CodeViewerForm::UpdateTitle() {
  const std::u16string title = IsChanged() ? std::u16string(kTitle) + u" *" : std::u16string(kTitle);
  wchar_t shown[sizeof(kTitle) / sizeof(kTitle[0]) + 2] = {};
  GetWindowTextW(hwnd, shown, static_cast<int>(sizeof(shown) / sizeof(shown[0])));
  if (title != AsU16(shown)) SetWindowTextW(hwnd, AsWide(title.c_str()));  // no repaint per typed key
}

bool CodeViewerForm::QueryClose() {
  return AskToSaveChanges(kTitle, [this] { return IsChanged(); });
}

void CodeViewerForm::EditCommand(UINT message) {
  text->Send(message);
  RefreshMainCommands();
}

void CodeViewerForm::Undo() { EditCommand(EM_UNDO); }
void CodeViewerForm::Copy() { EditCommand(WM_COPY); }
void CodeViewerForm::Cut() { EditCommand(WM_CUT); }
void CodeViewerForm::Paste() { EditCommand(WM_PASTE); }
void CodeViewerForm::Delete() { EditCommand(WM_CLEAR); }

void CodeViewerForm::Save(bool) {
  char16_t fileName[kFileNameLength] = {};
  const std::u16string filter = codegen::CodeFileFilter(extension);
  // No OFN_FILEMUSTEXIST: a save must be able to name a new file.
  OPENFILENAMEW request = FileDialogRequest(hwnd, filter.c_str(), fileName, kFileNameLength, AsWide(extension),
                                            OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                                                OFN_EXTENSIONDIFFERENT | OFN_NOREADONLYRETURN | OFN_LONGNAMES |
                                                OFN_ENABLESIZING | OFN_EXPLORER);
  request.lpstrTitle = L"Сохранить код программы";
  const int length = GetWindowTextLengthW(text->hwnd);
  std::u16string content(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
  GetWindowTextW(text->hwnd, AsWide(&content[0]), length + 1);
  content.resize(static_cast<size_t>(length > 0 ? length : 0));
  // A character typed into the code that Windows-1251 lacks is named, not saved as '?'.
  const std::u16string refusal = codegen::CodeFileRefusal(content.c_str(), content.size());
  if (!refusal.empty()) {
    GetUserDialogs().ShowMessage(hwnd, refusal.c_str(), u"Ошибка", MB_ICONERROR);
    return;
  }
  if (!GetUserDialogs().GetSaveFile(&request)) return;
  if (RefuseShownFile(hwnd, fileName)) return;
  std::u16string keptAt;
  if (!codegen::SaveCodeFile(fileName, content.c_str(), content.size(), &keptAt)) {
    std::u16string message = u"Не удалось сохранить файл!";
    if (!keptAt.empty()) message += u" Код сохранен в файле \"" + keptAt + u"\".";
    GetUserDialogs().ShowMessage(hwnd, message.c_str(), u"Ошибка", MB_ICONERROR);
    return;
  }
  text->Send(EM_SETMODIFY, FALSE);
  UpdateTitle();
}

LRESULT CodeViewerForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CustomMDIChild::WndProc(message, wParam, lParam);
  const bool fromText = text && reinterpret_cast<HWND>(lParam) == text->hwnd;
  switch (message) {
    case WM_COMMAND:
      // The edit reports changes only as EN_CHANGE, so typing refreshes the states there as well.
      if (fromText && (HIWORD(wParam) < 2 || HIWORD(wParam) == EN_CHANGE)) RefreshMainCommands();
      if (fromText && HIWORD(wParam) == EN_CHANGE) {
        UpdateTitle();
        if (MainForm* main = GetMainForm()) main->ForgetCloseAgreement();
      }
      break;
    case WM_CLOSE:
      // The caption's close button and Ctrl+F4; the program's close asks before it closes.
      if (!QueryClose()) return 1;
      break;
    case WM_SETFOCUS:
      // The window gets the keyboard back when it comes to the front and after a question or a
      // file dialog over it: the typing goes on in the text. An icon keeps it itself, so that
      // its keys (Ctrl+F4, Ctrl+F6) act and nothing is typed into a text no one sees.
      if (!IsIconic(hwnd)) {
        SetFocus(text->hwnd);
        return 0;
      }
      break;
    case QM_KEYUP:
    case QM_LBUTTONUP:
      // A selection made with the keys or the mouse changes what Copy and Cut may do (the text
      // is the window's only control).
      RefreshMainCommands();
      break;
    default:
      break;
  }
  return CustomMDIChild::WndProc(message, wParam, lParam);
}

std::u16string CodeWindowDumpLine(CustomMDIChild* child) {
  auto* window = dynamic_cast<CodeViewerForm*>(child);
  if (!window || !window->text) return u"";
  return FormatString(u"%s\t%d\t%lld", window->extension, GetWindowTextLengthW(window->text->hwnd),
                      static_cast<long long>(reinterpret_cast<intptr_t>(window->text->hwnd)));
}
