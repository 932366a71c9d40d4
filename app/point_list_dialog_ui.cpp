// The point list dialog: the view points of a scheme tree, each shown in its editor on demand.
#include "app/point_list_dialog.h"

#include <commctrl.h>

#include "app/main_form.h"
#include "app/report_list.h"
#include "model/points.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"

namespace {

// Lists the given points and shows the chosen one in the main window. Each item carries its
// point's address, so the points must outlive the dialog. A double click, like the list's menu
// command, arrives as CMD_SHOW_POINT, and that one handler reads the selection and the address
// back. The handler leaves the dialog open.
constexpr int kPointImage = 157;
constexpr int kShowImage = 156;
constexpr int kSize = 300;
constexpr int kMargin = 4;
constexpr int kColumnWidth = 250;
// WS_VISIBLE, WS_BORDER, WS_TABSTOP, LVS_NOCOLUMNHEADER, LVS_AUTOARRANGE, LVS_SINGLESEL, LVS_REPORT
constexpr DWORD kListStyle = 0x10814105;

}  // namespace

PointListDialog::PointListDialog(ArrayOf<blk::Point*>& points) {
  Create(GetMainForm(), u"Выберите точку", QEL_POS_CENTERSCREEN, kSize, kSize, 0, true, false, true, true);
  // While this is false, WndProc hands every message to the base class; its own code would read
  // the selection through a list that is still null.
  created = false;
  padding = {kMargin, kMargin, kMargin, kMargin};
  closesOnEscape = true;
  list = CreateReportList(this, QEL_POS_FILL, kSize, kSize, kListStyle, kPointImage);
  list->InsertColumn(0, nullptr, kColumnWidth);
  AddListMenu(list, u"Показать\tEnter", kShowImage, CMD_SHOW_POINT);
  Realign();
  for (int64_t i = 0; i < points.count; ++i)
    list->AddItem(points.items[i]->name, 0, reinterpret_cast<LPARAM>(points.items[i]));
  SetFocus(list->hwnd);
  created = true;
}

LRESULT PointListDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CQelForm::WndProc(message, wParam, lParam);
  // Meaningful for the two notification messages alone; with others lParam holds something else,
  // so it must not be read outside those cases.
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  const int selected = GetSelectedItem(list);
  switch (message) {
    case QM_NOTIFY:
      if (header && header->hwndFrom == list->hwnd && header->code == static_cast<UINT>(LVN_ITEMCHANGED)) {
        // The command starts disabled; a selection of -1 disables it again.
        list->contextMenu->EnableCommand(CMD_SHOW_POINT, selected >= 0);
        return 0;
      }
      break;
    case WM_NOTIFY:
      if (header && header->hwndFrom == list->hwnd && header->code == static_cast<UINT>(NM_DBLCLK))
        SendMessageW(hwnd, WM_COMMAND, CMD_SHOW_POINT, 0);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) != CMD_SHOW_POINT) break;
      // A double click on empty space sends the command too, with selected at -1.
      if (selected >= 0) {
        MainForm* main = GetMainForm();
        auto* point = reinterpret_cast<blk::Point*>(list->GetItemData(selected));
        if (main && point) main->ShowBlock(point);
      }
      return 0;
    default:
      break;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}
