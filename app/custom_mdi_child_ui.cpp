// The document-window base: its shortcuts and its close question; the state reports are the
// toolkit's.
#include "app/custom_mdi_child.h"

#include "app/commands.h"
#include "app/table_transfer.h"
#include "ui/framework.h"
#include "ui/form.h"
#include "ui/loop_guard.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/user_dialogs.h"

namespace {
constexpr size_t kCloseQuestionNameLimit = 259;
}  // namespace

bool CustomMDIChild::AskToSaveChanges(const std::u16string& name, const std::function<bool()>& unsaved) {
  // The save that "Да" starts may ask questions of its own (over a file another program changed
  // meanwhile): the whole exchange is the asking, after which the file may be gone from here.
  askingToSave = true;
  bool kept = false;
  while (unsaved()) {
    BringToFront();
    const std::u16string shown = name.substr(0, kCloseQuestionNameLimit);
    const std::u16string text = u"Файл \"" + shown + u"\" не сохранен! Сохранить?";
    const int answer =
        GetUserDialogs().ShowMessage(hwnd, text.c_str(), u"Закрытие", MB_ICONQUESTION | MB_YESNOCANCEL);
    if (answer == IDCANCEL) {
      kept = true;
      break;
    }
    if (answer != IDYES) break;
    Save(false);
  }
  askingToSave = false;
  return !kept;
}

bool CustomMDIChild::CloseMustWait(WPARAM wParam) {
  // A copy or export of the window's table reads the window's own data, its scheme cut or not;
  // otherwise a window already cut from its scheme frees nothing anyone uses.
  return TableTransferHoldsClose(hwnd, wParam) || (scheme && LoopGuard::DeferClose(hwnd, wParam));
}

bool CustomMDIChild::HandleDocumentShortcut(WPARAM key) {
  if (!(GetKeyState(VK_CONTROL) & 0x8000)) return false;
  HWND main = g_mainForm ? g_mainForm->hwnd : nullptr;
  switch (key) {
    case 'S':
      Save(false);
      return true;
    case 'O':
      SendMessageW(main, WM_COMMAND, CMD_OPEN, 0);
      return true;
    case 'N':
      SendMessageW(main, WM_COMMAND, CMD_NEW, 0);
      return true;
    default:
      return false;
  }
}

bool CustomMDIChild::HandleMenuShortcut(WPARAM key, HWND addressed) {
  if (!shortcutMenu || !shortcutMenu->FindShortcut(static_cast<int>(key))) return false;
  if (addressed && addressed != hwnd) {
    CQelControl* control = GetQelObject(addressed);
    if (control && control->contextMenu && control->contextMenu->FindShortcut(static_cast<int>(key))) return false;
    if (SendMessageW(addressed, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) return false;
  }
  return shortcutMenu->HandleShortcut(hwnd, static_cast<int>(key));
}

LRESULT CustomMDIChild::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE && CloseMustWait(wParam)) return 1;
  // Typed in the window itself or in one of its controls (the text of the code window, the
  // hodograph's text pane): the shortcuts are the document's wherever its focus is.
  if (message == WM_KEYDOWN || message == QM_KEYDOWN) {
    const HWND addressed = message == QM_KEYDOWN ? reinterpret_cast<HWND>(lParam) : hwnd;
    if (HandleDocumentShortcut(wParam) || HandleMenuShortcut(wParam, addressed))
      return message == QM_KEYDOWN ? kKeyTaken : 0;
  }
  return CQelMDIChildForm::WndProc(message, wParam, lParam);
}
