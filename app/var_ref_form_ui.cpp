// The reference window: the blocks that use one variable, each shown in its editor on demand.
#include "app/var_ref_form.h"

#include <commctrl.h>

#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/report_list.h"
#include "model/block.h"
#include "model/format.h"
#include "model/macro.h"
#include "model/scheme.h"
#include "model/variable_usage.h"
#include "platform/wide.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/user_dialogs.h"

namespace {

constexpr int kListImage = 126;
constexpr int kShowImage = 156;
constexpr int kRefreshImage = 155;
constexpr int kBlockColumnWidth = 200;
constexpr int kWindowColumnWidth = 150;
constexpr int kListWidth = 300;
constexpr int kListHeight = 400;
constexpr DWORD kListStyle = 0x10010105;  // WS_VISIBLE, WS_TABSTOP, LVS_AUTOARRANGE, LVS_SINGLESEL, LVS_REPORT
constexpr int kMargin = 4;
constexpr int kTitleLength = 512;

// The zeroed buffer yields an empty string when the window has no title, and a title past 511
// characters is cut to leave room for the terminator. The cast holds because wchar_t is 16 bits
// wide on Windows.
std::u16string WindowTitle(HWND window) {
  wchar_t title[kTitleLength] = {};
  GetWindowTextW(window, title, kTitleLength);
  return reinterpret_cast<const char16_t*>(title);
}

}  // namespace

// The search root is taken once, from the editor active at this moment, and stays the same when
// another document is activated later. Without an active scheme editor it stays null and the list
// stays empty. The name is copied, so the window does not depend on the variable's lifetime.
VarRefForm::VarRefForm(const char16_t* variableName) : name(variableName ? variableName : u"") {
  MainForm* main = GetMainForm();
  CustomMDIChild* active = main ? main->ActiveChild() : nullptr;
  if (active && active->IsSchemeEditor() && active->scheme) searchRoot = active->scheme->GetRoot();
  exStyle = WS_EX_TOOLWINDOW;
  std::u16string title = FormatString(u"Ссылки на \"%s\"", name.c_str());
  Create(main, title.c_str(), QEL_POS_AUTO, kWidth, kHeight, 0, true, false, true, true);
  // While this is false WndProc passes every message to the base class. Messages that arrive
  // during building therefore never reach the code that uses list and its menu, which do not exist
  // yet.
  created = false;
  if (main) {
    RECT r;
    GetWindowRect(main->hwnd, &r);
    // With the main window's right edge at 1920 and its top at 0, the window lands at x = 1420, y
    // = 200; being 400 wide it ends 100 pixels short of that edge.
    SetWindowPos(hwnd, nullptr, r.right - kLeftFromMainRight, r.top + kBelowMainTop, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  padding = {kMargin, kMargin, kMargin, kMargin};
  list = CreateReportList(this, QEL_POS_FILL, kListWidth, kListHeight, kListStyle, kListImage);
  list->InsertColumn(0, u"Блок", kBlockColumnWidth);
  list->InsertColumn(1, u"Окно", kWindowColumnWidth);
  CQelMenuItem2* menu = AddListMenu(list, u"Показать\tEnter", kShowImage, CMD_SHOW_REFERENCED_BLOCK);
  new CQelMenuItem2(menu, u"Обновить\tF5", kRefreshImage, CMD_REFRESH_REFERENCES, VK_F5, 0);
  Realign();
  Refresh();
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  created = true;
}

VarRefForm::~VarRefForm() {
  created = false;
  MainForm* main = GetMainForm();
  // A newer reference window may already be stored here, because RunVariablesCommand only posts
  // the close of the old one. The pointer is cleared only while it still names this window.
  if (main && main->varRefForm == this) main->varRefForm = nullptr;
}

// Refresh and the show command call this before each use of the tree, since searchRoot alone does
// not tell whether the scheme still exists.
Scheme* VarRefForm::LiveSearchRoot() {
  MainForm* main = GetMainForm();
  if (!searchRoot || !main) return nullptr;
  // Only pointers are compared: the root may be gone, and then no window shows its tree.
  for (CustomMDIChild* child : main->Children())
    if (child->scheme && child->scheme->GetRoot() == searchRoot) return searchRoot;
  return nullptr;
}

void VarRefForm::Refresh() {
  // Redrawing stays off from the emptying to the last row, so the list does not flicker. Turning
  // it on again paints nothing by itself, hence the invalidation at the end.
  list->Send(WM_SETREDRAW, FALSE);
  list->Send(LVM_DELETEALLITEMS);
  if (Scheme* root = LiveSearchRoot()) Fill(root);
  list->Send(WM_SETREDRAW, TRUE);
  InvalidateRect(list->hwnd, nullptr, TRUE);
}

void VarRefForm::Fill(Scheme* scheme) {
  MainForm* main = GetMainForm();
  Scheme* titled = nullptr;
  std::u16string title;
  for (const VariableReference& ref : FindBlocksUsingName(scheme, name.c_str())) {
    // The title is looked up again only when the scheme changes from one reference to the next:
    // references in schemes A, A, B cost two lookups. A scheme without an open editor gets an
    // empty title.
    if (ref.scheme != titled) {
      titled = ref.scheme;
      EditorForm* editor = main ? main->FindEditorForm(ref.scheme) : nullptr;
      title = editor ? WindowTitle(editor->hwnd) : u"";
    }
    // The row keeps the block's id and not its address, so a block deleted since the last refresh
    // is simply not found by ShowBlockById.
    const int index = list->AddItem(ref.block->displayName, 0, static_cast<LPARAM>(ref.block->id));
    SetItemSubText(list, index, 1, title.c_str());
  }
}

bool VarRefForm::ShowBlockById(Scheme* scheme, int id) {
  MainForm* main = GetMainForm();
  blk::Block* block = main ? FindBlockById(scheme, id) : nullptr;
  if (!block) return false;
  // The block's own editor, else the nearest open editor above it (which shows the enclosing macro).
  for (Scheme* s = block->scheme; s; s = s->ownerBlock ? s->ownerBlock->scheme : nullptr) {
    if (main->FindEditorForm(s)) {
      // The block itself is passed on even when the open editor found belongs to a scheme further
      // out.
      main->ShowBlock(block);
      return true;
    }
  }
  return false;
}

LRESULT VarRefForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CQelForm::WndProc(message, wParam, lParam);
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  switch (message) {
    case QM_NOTIFY:
      if (header && header->hwndFrom == list->hwnd && header->code == static_cast<UINT>(LVN_ITEMCHANGED)) {
        list->contextMenu->EnableCommand(CMD_SHOW_REFERENCED_BLOCK, GetSelectedItem(list) >= 0);
        return 0;
      }
      break;
    case WM_NOTIFY:
      if (header && header->hwndFrom == list->hwnd && header->code == static_cast<UINT>(NM_DBLCLK)) {
        // A double click takes the same path as the menu command, so the checks are in one place.
        SendMessageW(hwnd, WM_COMMAND, CMD_SHOW_REFERENCED_BLOCK, 0);
        return 0;
      }
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == CMD_SHOW_REFERENCED_BLOCK) {
        Scheme* root = LiveSearchRoot();
        const int index = GetSelectedItem(list);
        const int id = index >= 0 ? static_cast<int>(list->GetItemData(index)) : 0;
        // An id of 0 stands for no selection and ends quietly. The message appears when the tree's
        // last window has closed, the block is gone or no editor of the tree is open; testing root
        // first keeps a null one out of ShowBlockById.
        if (searchRoot && id != 0 && (!root || !ShowBlockById(root, id)))
          GetUserDialogs().ShowMessage(hwnd, u"Блок не найден!", u"Показать блок", MB_ICONERROR);
        return 0;
      }
      if (LOWORD(wParam) == CMD_REFRESH_REFERENCES) {
        Refresh();
        return 0;
      }
      break;
    default:
      break;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}
