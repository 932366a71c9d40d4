// The program's notifier.
#include "app/program_notifier.h"

#include <windows.h>

#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/shown_file_refusal.h"
#include "model/block.h"
#include "platform/wide.h"
#include "ui/framework.h"
#include "ui/user_dialogs.h"

namespace {

// Answers the model's requests for messages, questions, editor updates and text sizes by passing
// them to the dialog layer, the main window or GDI. Message icons are translated here into MB_ICON
// flags, with None giving 0. Box results are reduced to plain values, and requests that need a
// main window or an editor do nothing when there is none.
UINT IconStyle(NoticeIcon icon) {
  switch (icon) {
    case NoticeIcon::Error: return MB_ICONERROR;
    case NoticeIcon::Warning: return MB_ICONWARNING;
    case NoticeIcon::Information: return MB_ICONINFORMATION;
    case NoticeIcon::Question: return MB_ICONQUESTION;
    case NoticeIcon::None: break;
  }
  return 0;
}

// Null while there is no main window; the dialog layer then gets a null owner.
HWND MainWindow() { return g_mainForm ? g_mainForm->hwnd : nullptr; }

}  // namespace

void ProgramNotifier::ShowMessage(const char16_t* text, const char16_t* caption, NoticeIcon icon) {
  GetUserDialogs().ShowMessage(MainWindow(), text, caption, IconStyle(icon));
}

bool ProgramNotifier::AskQuestion(const char16_t* text, const char16_t* caption) {
  return GetUserDialogs().ShowMessage(MainWindow(), text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int ProgramNotifier::AskQuestionWithCancel(const char16_t* text, const char16_t* caption) {
  switch (GetUserDialogs().ShowMessage(MainWindow(), text, caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return 1;
    case IDNO: return 0;
    // Cancel and any unexpected result give -1, so neither can pass for the 0 of a No.
    default: return -1;
  }
}

void ProgramNotifier::BlockChanging(blk::Block* block) {
  MainForm* main = GetMainForm();
  EditorForm* editor = main && block ? main->FindEditorForm(block->scheme) : nullptr;
  // A block whose scheme has no editor open gets neither an undo step nor a modified mark.
  if (!editor) return;
  EditorForm::PushUndo(editor, true);
  EditorForm::MarkModified(editor, true);
}

void ProgramNotifier::ShowTimedNotice(const char16_t* text, const char16_t* caption, NoticeIcon icon,
                                      int32_t milliseconds) {
  // Negative times become 0: cast directly, -1 would turn into 4294967295 ms, some 49 days.
  GetUserDialogs().ShowTimedNotice(MainWindow(), text, caption, IconStyle(icon),
                                   static_cast<DWORD>(milliseconds > 0 ? milliseconds : 0));
}

void ProgramNotifier::ShowBlock(blk::Block* block) {
  if (MainForm* main = GetMainForm()) main->ShowBlock(block);
}

TextExtent ProgramNotifier::MeasureText(const char16_t* text, const char16_t* face, int32_t height,
                                        int32_t wrapWidth) {
  HDC dc = GetDC(nullptr);
  LOGFONTW font = {};
  font.lfHeight = height;
  font.lfCharSet = DEFAULT_CHARSET;
  // Copies at most 31 characters and a terminator; a null face leaves the name empty and the
  // choice of font to GDI.
  if (face) lstrcpynW(font.lfFaceName, AsWide(face), LF_FACESIZE);
  HFONT handle = CreateFontIndirectW(&font);
  HGDIOBJ old = SelectObject(dc, handle);
  RECT r = {0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
  // DT_CALCRECT draws nothing and resizes r. With wrapWidth 200 the text wraps at 200 and the
  // bottom edge moves down; with 0 or less it stays on one line and the right edge moves out.
  // DT_NOPREFIX makes an ampersand count as a character.
  UINT format = DT_CALCRECT | DT_NOPREFIX | (wrapWidth > 0 ? DT_WORDBREAK | DT_CENTER : DT_SINGLELINE);
  DrawTextW(dc, text ? AsWide(text) : L"", -1, &r, format);
  // The font must leave the DC before it is deleted, as GDI objects must not be deleted while
  // selected.
  SelectObject(dc, old);
  DeleteObject(handle);
  ReleaseDC(nullptr, dc);
  return {static_cast<int32_t>(r.right - r.left), static_cast<int32_t>(r.bottom - r.top)};
}

std::u16string ProgramNotifier::FileWriteRefusal(const char16_t* path) { return ShownFileRefusal(path); }
