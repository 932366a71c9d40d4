// The plug-in block in the program: its picture (the caption in green), the dialog that opens when
// it is placed, and its dialog: the plug-in library, the kind to apply and the plug-in's own
// settings.
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "app/block_dialog.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/report_list.h"
#include "comm/dll_block.h"
#include "comm/dll_block_ui.h"
#include "comm/plugin.h"
#include "model/scheme.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/framework.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/painter.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"
#include "ui/user_dialogs.h"

namespace blk {

namespace {

// Draws the plug-in block and runs the dialog that configures it. The dialog works on the block
// directly: a chosen library goes through ChooseLibrary to SetLibrary, a chosen kind through
// ApplyKind to CreatePluginBlock, and the variables panel is refreshed after each. The listed
// vector links the drop-down to the libraries by index and holds them loaded while the dialog
// exists. WndProc leaves messages to the base class until Run sets created, since the controls are
// still being built before that.
constexpr COLORREF kBoxWhite = RGB(255, 255, 255);
constexpr COLORREF kCaptionGreen = RGB(0, 204, 0);
constexpr int kDialogWidth = 420;
constexpr int kDialogHeight = 340;
constexpr int kMargin = 8;
constexpr int kRowHeight = 22;
constexpr int kComboWidth = 340;
constexpr int kBrowseWidth = 28;
constexpr int kBrowseHeight = 25;
constexpr int kListHeight = 160;
constexpr int kListWidth = 396;
constexpr int kColumnWidth = 370;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kKindImage = 194;
constexpr int kApplyImage = 156;
constexpr int kBrowseImage = 116;
constexpr int kPathChars = 1024;
// WS_VISIBLE, WS_BORDER, WS_TABSTOP, LVS_NOCOLUMNHEADER, LVS_SHOWSELALWAYS, LVS_SINGLESEL, LVS_REPORT
constexpr DWORD kListStyle = 0x1081400D;

// The file name of a library path: after the last backslash, "/" or "|".
std::u16string FileNameOf(const std::u16string& path) {
  // The path "C:\plug\a.dll" gives "a.dll", and so does "pack|a.dll"; a path without a separator
  // is returned whole.
  size_t cut = path.find_last_of(u"\\/|");
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

}  // namespace


DLLBlockDialog::DLLBlockDialog(DLLBlock* block, ChangeCallback onChange, void* userValue)
    : BlockDialog(block, onChange, userValue), dll(block) {
  Create(g_mainForm, block->displayName, QEL_POS_CENTERSCREEN, kDialogWidth, kDialogHeight, 0, false, false, true,
         true);
  // Keeps WndProc away from control pointers that are still null while the constructor fills the
  // window; Run sets it again.
  created = false;
  padding = {kMargin, kMargin, kMargin, kMargin};
  new CQelLabel(this, u"Имя DLL-файла:", QEL_POS_AUTO, false, kComboWidth, kRowHeight, -1);
  GetFlowCursor()->NewLine();
  libraryBox = new CQelComboBox(this, 0, false, QEL_POS_AUTO, kComboWidth, kRowHeight);
  new CQelSpdBtn(this, kCmdBrowsePlugin, kBrowseImage, u"Обзор", false, kBrowseWidth, kBrowseHeight, nullptr, QEL_POS_AUTO,
                 false);
  GetFlowCursor()->NewLine();
  new CQelLabel(this, u"Блоки выбранного плагина:", QEL_POS_AUTO, false, kComboWidth, kRowHeight, -1);
  GetFlowCursor()->NewLine();
  kindList = CreateReportList(this, QEL_POS_AUTO, kListWidth, kListHeight, kListStyle, kKindImage);
  kindList->InsertColumn(0, nullptr, kColumnWidth);
  // The menu item carries the same command as the button below, so both arrive at ApplyKind and
  // UpdateApply switches them together.
  kindMenu = AddListMenu(kindList, u"Применить\tEnter", kApplyImage, kCmdApplyKind);
  GetFlowCursor()->NewLine();
  // The buttons have to be created between this call and CenterRows to be centred as a row.
  GetFlowCursor()->BeginCenteredRows();
  applyButton = new CQelButton(this, u"Применить", BS_DEFPUSHBUTTON, kCmdApplyKind, QEL_POS_AUTO, kButtonWidth,
                               kButtonHeight, nullptr, 0);
  settingsButton = new CQelButton(this, u"Свойства", 0, kCmdPluginSettings, QEL_POS_AUTO, kButtonWidth,
                                  kButtonHeight, nullptr, 0);
  new CQelButton(this, u"Закрыть", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  new CQelButton(this, u"Помощь", 0, kCmdBlockHelp, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, 0);
  GetFlowCursor()->CenterRows();
  FillLibraries();
  FillKinds();
  EnableWindow(settingsButton->hwnd, dll->pluginBlock != nullptr);
}

DLLBlockDialog::~DLLBlockDialog() {
  // Libraries that nobody else holds unload here.
  for (PluginLibrary* library : listed) library->Release();
}

int DLLBlockDialog::Run() {
  // A block that already has a plug-in block starts on its settings button, a new one on the
  // library choice.
  SetFocus(dll->pluginBlock ? settingsButton->hwnd : libraryBox->hwnd);
  created = true;
  return ShowModal();
}

// Runs at build time and again after Browse. Known entries keep their place and new ones are
// appended: with A and B listed and A, B and C loaded, only C gains a reference and takes index 2.
void DLLBlockDialog::FillLibraries() {
  for (PluginLibrary* library = GetFirstPluginLibrary(); library; library = library->next) {
    bool known = false;
    for (PluginLibrary* held : listed) known = known || held == library;
    if (known) continue;
    // Holds the library loaded while it can still be picked: when the block moves from A to B it
    // drops its own reference on A, but the dialog's one remains.
    library->AddReference();
    listed.push_back(library);
  }
  libraryBox->Send(CB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < listed.size(); ++i) {
    // A row number in the box doubles as an index into listed, both here and in WndProc, so the
    // box must keep insertion order.
    libraryBox->AddItem(FileNameOf(listed[i]->path).c_str(), static_cast<LPARAM>(i));
    if (listed[i] == dll->library) libraryBox->Send(CB_SETCURSEL, i, 0);
  }
}

void DLLBlockDialog::FillKinds() {
  kindList->Send(LVM_DELETEALLITEMS, 0, 0);
  // Covers the return below: with no library the list stays empty and applying is switched off.
  UpdateApply();
  if (!dll->library) return;
  const std::vector<PluginBlockKind>& kinds = dll->library->kinds;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const char16_t* name = reinterpret_cast<const char16_t*>(kinds[i].displayName);
    // The item data is the index into the library's kinds, which ApplyKind reads back.
    int item = kindList->AddItem(name ? name : u"", 0, static_cast<LPARAM>(i));
    const char* id = kinds[i].kindId ? kinds[i].kindId : "";
    if (dll->kindId && std::strcmp(id, dll->kindId) == 0) {
      kindList->SelectItem(item);
      kindList->Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
    }
  }
  // The selection's own notification is not heard while the dialog is being built.
  UpdateApply();
}

void DLLBlockDialog::UpdateApply() {
  const bool any = GetSelectedItem(kindList) >= 0;
  EnableWindow(applyButton->hwnd, any);
  kindMenu->EnableCommand(kCmdApplyKind, any);
}

void DLLBlockDialog::SchemeChanged() {
  Scheme* root = dll->scheme ? dll->scheme->GetRoot() : nullptr;
  MainForm* main = GetMainForm();
  if (!main || !root) return;
  main->NotifySchemeTreeChanged(root);
  // Only the editor showing the block's own scheme is repainted, while the tree is notified for
  // the root.
  if (EditorForm* editor = main->FindEditorForm(dll->scheme)) InvalidateRect(editor->hwnd, nullptr, TRUE);
}

void DLLBlockDialog::RefreshVariables() {
  if (MainForm* main = GetMainForm()) main->UpdateVariables();
}

void DLLBlockDialog::ShowError(const char16_t* text) {
  GetUserDialogs().ShowMessage(hwnd, text, u"Ошибка", MB_OK | MB_ICONERROR);
}

void DLLBlockDialog::ChooseLibrary(PluginLibrary* library) {
  // Confirming the current library again must not destroy the plug-in block and its settings.
  if (library == dll->library) return;
  NotifyChange();
  dll->SetLibrary(library);  // the old kind's parameters go with its plug-in block
  RefreshVariables();
  // SetLibrary has destroyed the plug-in block, so there is nothing to configure until a kind is
  // applied.
  EnableWindow(settingsButton->hwnd, FALSE);
  FillKinds();
}

void DLLBlockDialog::Browse() {
  char16_t path[kPathChars] = {};
  // The copy adds no terminator; the zeroed buffer and the limit of one character less supply it.
  if (dll->library) dll->library->path.copy(path, kPathChars - 1);
  OPENFILENAMEW request = {};
  request.lStructSize = sizeof request;
  request.hwndOwner = hwnd;
  request.lpstrTitle = L"Открыть DLL-файл плагина";
  // The filter list must end in two zeros: one is written out, the literal's own terminator is the
  // other.
  request.lpstrFilter = L"dll-файлы\0*.dll\0";
  request.lpstrFile = AsWide(path);
  request.nMaxFile = kPathChars;
  request.lpstrDefExt = L"dll";
  request.Flags = OFN_EXPLORER | OFN_LONGNAMES | OFN_ENABLESIZING | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                  OFN_HIDEREADONLY;
  if (!GetUserDialogs().GetOpenFile(&request)) return;
  path[kPathChars - 1] = 0;
  PluginLibrary* library = LoadPlugin(path);
  if (!library) return;  // the loader has said why
  FillLibraries();
  // FillLibraries has selected the library the block still uses, so the new one is selected here.
  // CB_SETCURSEL sends no notification, which is why ChooseLibrary is called directly afterwards.
  for (size_t i = 0; i < listed.size(); ++i)
    if (listed[i] == library) libraryBox->Send(CB_SETCURSEL, i, 0);
  ChooseLibrary(library);
}

void DLLBlockDialog::ApplyKind() {
  const int selected = GetSelectedItem(kindList);
  // A double click on the list gets here without passing through the button's enabled state, so
  // the selection is checked again.
  if (selected < 0 || !dll->library) {
    ShowError(u"Необходимо выбрать блок из списка!");
    return;
  }
  const size_t index = static_cast<size_t>(kindList->GetItemData(selected));
  if (index >= dll->library->kinds.size()) return;
  const PluginBlockKind& kind = dll->library->kinds[index];
  // Applying the current kind again would discard its settings. Comparing pointers is enough,
  // because kindId was copied from an entry of this same list.
  if (dll->pluginBlock && dll->kindId == kind.kindId) return;
  NotifyChange();
  // The old plug-in block goes whether or not the new one can be created, so the button is enabled
  // again only on success.
  EnableWindow(settingsButton->hwnd, FALSE);
  // This local hides the dialog's own created flag, which WndProc reads.
  const bool created = dll->CreatePluginBlock(kind);
  if (created) {
    dll->FitToPortNames();
    EnableWindow(settingsButton->hwnd, TRUE);
  } else {
    ShowError(u"Не удалось создать блок из плагина! Метод Create блока вернул NULL.");
  }
  RefreshVariables();  // the old kind's parameters went
  SchemeChanged();
}

void DLLBlockDialog::OpenPluginSettings() {
  // A library may come without a settings function, and then the button does nothing.
  if (!dll->pluginBlock || !dll->library || !dll->library->blockPropertyDialog) return;
  // The plug-in gets the change callback itself and reports its own edits, so NotifyChange is not
  // called here.
  dll->library->blockPropertyDialog(dll->pluginBlock, reinterpret_cast<DalvChangeCallback>(onChange), userValue);
  RefreshVariables();  // the texts may name new variables, or no longer name old ones
  InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT DLLBlockDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return BlockDialog::WndProc(message, wParam, lParam);
  // Just a cast for most messages; it is read only in the two notification cases, where lParam
  // really is a header.
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  switch (message) {
    case QM_NOTIFY:
      if (header && header->hwndFrom == kindList->hwnd && header->code == static_cast<UINT>(LVN_ITEMCHANGED)) {
        UpdateApply();
        return 0;
      }
      break;
    case WM_NOTIFY:
      if (header && header->hwndFrom == kindList->hwnd && header->code == static_cast<UINT>(NM_DBLCLK)) {
        ApplyKind();
        return 0;
      }
      break;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == libraryBox->hwnd) {
        // A confirmed choice only: a library highlighted on the way through the open list would
        // take the block's plug-in block, and its settings, with it.
        if (HIWORD(wParam) == CBN_SELENDOK) {
          const LRESULT chosen = libraryBox->Send(CB_GETCURSEL, 0, 0);
          // CB_GETCURSEL gives -1 without a selection, which must be ruled out before the cast to
          // an unsigned size.
          if (chosen >= 0 && static_cast<size_t>(chosen) < listed.size()) ChooseLibrary(listed[chosen]);
        }
        break;
      }
      switch (LOWORD(wParam)) {
        case kCmdApplyKind: ApplyKind(); return 0;
        case kCmdBrowsePlugin: Browse(); return 0;
        case kCmdPluginSettings: OpenPluginSettings(); return 0;
        default: break;
      }
      break;
    default:
      break;
  }
  return BlockDialog::WndProc(message, wParam, lParam);
}

// ---- The block ---------------------------------------------------------------------------------

void DLLBlock::Draw(CQelPainter* painter) {
  // The box is painted first so that the caption lies on top of it.
  DrawBox(painter, kBoxWhite);
  DrawCaption(painter, caption.c_str(), kCaptionGreen);
}

void DLLBlock::OnInsert() { PropertyDialog(nullptr, nullptr); }

// If the window could not be created, the dialog object is deleted here. Otherwise Run's answer is
// returned and the object is not touched again.
int DLLBlock::PropertyDialog(ChangeCallback onChange, void* userValue) {
  auto* dialog = new DLLBlockDialog(this, onChange, userValue);
  if (!dialog->hwnd) {
    delete dialog;
    return kModalCancel;
  }
  return dialog->Run();
}

}  // namespace blk
