// The refusal of a write over a file a document window shows (see shown_file_refusal.h).
#include "app/shown_file_refusal.h"

#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/running_program.h"
#include "ui/user_dialogs.h"

// Builds the refusal from two lookups, this program's editors first and then the other running
// programs; the second function shows that text in an error box and turns it into a yes or no.
std::u16string ShownFileRefusal(const char16_t* path, const CustomMDIChild* writer) {
  if (!path || !*path) return {};
  MainForm* main = GetMainForm();
  const EditorForm* shownHere = main ? main->FindFileEditor(path) : nullptr;
  // Another window here settles it without asking other programs; the writer's own window does
  // not, so they are still asked.
  if ((!shownHere || shownHere == writer) && !IsFileOpenInRunningProgram(path)) return {};
  return u"Файл \"" + std::u16string(path) + u"\" открыт в другом окне! Закройте его или выберите другое имя.";
}

bool RefuseShownFile(HWND owner, const char16_t* path, const CustomMDIChild* writer) {
  const std::u16string refusal = ShownFileRefusal(path, writer);
  if (refusal.empty()) return false;
  GetUserDialogs().ShowMessage(owner, refusal.c_str(), u"Ошибка", MB_ICONERROR);
  return true;
}
