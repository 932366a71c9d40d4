// The UART dialog's port and packet panels (see comm_editors_ui.h).
#include "comm/comm_editors_ui.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/main_form.h"
#include "comm/packet_dialog_ui.h"
#include "model/format.h"
#include "model/named_ports.h"
#include "model/ports.h"
#include "model/scheme.h"
#include "platform/wide.h"
#include "ui/image_list.h"
#include "ui/labels.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"
#include "ui/user_dialogs.h"

namespace {

// Builds and runs two list panels that edit a communication block: one for its data ports, one for
// its packets. Toolbar buttons and context menu items carry the same command numbers, so one
// WM_COMMAND handler in each panel serves both. A handler changes the block first, then brings the
// list row in line with it. Rows hold pointers to the block's own ports or packets as item data; a
// port row also maps to a port index by a fixed offset, so list and block must keep the same
// order. Row state notices lead to UpdateButtons, which enables what the selection allows.
constexpr int kMargin = 4;
constexpr int kToolbarHeight = 32;
constexpr int kToolButtonSide = 28;
constexpr int kInfoHeight = 80;
constexpr int kListImageSide = 16;
constexpr int kPortEditorSide = 500;
constexpr int kPortColumnWidth = 300;
constexpr int kPacketEditorSide = 400;
constexpr int kPacketNameWidth = 200;
constexpr int kPacketSecondWidth = 150;

// Pictures of the buttons, the menus and the lists.
constexpr int kAddImage = 158, kEditImage = 154, kDeleteImage = 105, kUpImage = 195, kDownImage = 194;
constexpr int kInputImage = 242, kOutputImage = 243, kPacketImage = 245;

constexpr char16_t kInputsInfo[] =
    u"Данный список соответствует входам данных данного блока. На эти входы необходимо подать сигналы, которые будут "
    u"передаваться устройством. Протокол передачи этих сигналов определяется на следующей вкладке";
constexpr char16_t kOutputsInfo[] =
    u"Данный список соответствует выходам данных данног блока. На этих выходах формируются сигналы, принимаемые "
    u"данным устройством. Протокол передачи данных для этих сигналов определяется на следующей вкладке";
constexpr char16_t kSendInfo[] =
    u"Данный список содержит перечень пакетов отправляемых сообщений. Каждый такой пакет определяет структуру данных "
    u"передаваемого сообщения, а также условия и частоту отправки этого сообщения";
constexpr char16_t kReceiveInfo[] =
    u"Данный список содержит перечень пакетов принимаемых сообщений Каждый такой пакет определяет структуру данных "
    u"принимаемого сообщения. Если входные данные соответствуют формату пакета, то прозводится разбор сообщения и "
    u"извлечение из него значений выходных сигналов блока";
// The order follows the packet modes, because SecondColumn indexes this array with the mode
// itself.
constexpr const char16_t* kSendConditions[] = {u"По таймеру", u"При изменении", u"По синхроимпульсу"};

}  // namespace

// ---- Shared pieces -----------------------------------------------------------------------------

LRESULT CommListView::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The bit is added to the base answer, so the flags the base class reports stay. IsDialogMessage
  // then leaves Tab and Esc to the list too, not just Enter.
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS | CQelListView::WndProc(message, wParam, lParam);
  return CQelListView::WndProc(message, wParam, lParam);
}

CQelPanel* AddCommToolbar(CQelContainer* parent, int width) {
  return new CQelPanel(parent, 1, QEL_POS_TOP, width, kToolbarHeight, true);
}

CQelSpdBtn* AddCommButton(CQelPanel* toolbar, int command, int image, const char16_t* hint) {
  return new CQelSpdBtn(toolbar, command, image, hint, false, kToolButtonSide, kToolButtonSide, nullptr, QEL_POS_AUTO,
                        false);
}

int SelectedListRow(CQelListView* list) {
  // Starting from -1 makes the search include row 0, and -1 comes back when nothing is selected.
  return static_cast<int>(list->Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int ListRowCount(CQelListView* list) { return static_cast<int>(list->Send(LVM_GETITEMCOUNT)); }

ListRowMoves RowMovesOf(CQelListView* list) {
  const int row = SelectedListRow(list);
  // With three rows, row 0 gives {0, false, true} and row 2 gives {2, true, false}. The test row
  // >= 0 is needed for `down`: without it, -1 would pass as lying above the last row.
  return {row, row > 0, row >= 0 && row < ListRowCount(list) - 1};
}

void EnableListCommand(CQelListView* list, CQelSpdBtn* button, int command, bool enabled) {
  button->Enable(enabled);
  // The list's menu must be set before this runs, so the constructors assign contextMenu ahead of
  // Fill.
  list->contextMenu->EnableCommand(command, enabled);
}

bool IsListDoubleClick(CQelListView* list, LPARAM notice) {
  const auto* header = reinterpret_cast<const NMHDR*>(notice);
  return header && list && header->hwndFrom == list->hwnd && header->code == static_cast<UINT>(NM_DBLCLK);
}

bool IsListItemChange(LPARAM notice) {
  const auto* header = reinterpret_cast<const NMHDR*>(notice);
  return header && header->code == static_cast<UINT>(LVN_ITEMCHANGED);
}

void SetListCellText(CQelListView* list, int row, int column, const char16_t* text) {
  LVITEMW item = {};
  item.iSubItem = column;
  // A null text blanks the cell. The const is cast away just because the LVITEMW field lacks it;
  // the list view copies the text and does not write to it.
  item.pszText = const_cast<wchar_t*>(AsWide(text ? text : u""));
  list->Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void SetListImage(CQelListView* list, int imageId) {
  auto* images = new CQelImageList(kListImageSide, kListImageSide);
  images->AddResourceImage(imageId);
  list->SetImageList(images);
}

bool AskYesNo(HWND owner, const char16_t* text, const char16_t* caption) {
  return GetUserDialogs().ShowMessage(owner, text, caption, MB_ICONQUESTION | MB_YESNO) == IDYES;
}

// ---- Data ports --------------------------------------------------------------------------------

CommBlockIOEditor::CommBlockIOEditor(CQelContainer* parent, BlockDialog* host, bool inputs)
    : CQelPanel(parent, 0, QEL_POS_FILL, kPortEditorSide, kPortEditorSide, false),
      host(host),
      block(static_cast<blk::CommunicationBlock*>(host->block)),
      inputs(inputs) {
  padding = {kMargin, kMargin, kMargin, kMargin};
  CQelPanel* bar = AddCommToolbar(this, kPortEditorSide);
  AddCommButton(bar, kCmdCommAdd, kAddImage, inputs ? u"Добавить вход данных" : u"Добавить выход данных");
  renameButton = AddCommButton(bar, kCmdCommEdit, kEditImage,
                               inputs ? u"Изменить название входа" : u"Изменить название выхода");
  deleteButton = AddCommButton(bar, kCmdCommDelete, kDeleteImage, inputs ? u"Удалить вход" : u"Удалить выход");
  new CQelSeparator(bar);
  upButton = AddCommButton(bar, kCmdCommUp, kUpImage, u"Поднять вверх по списку");
  downButton = AddCommButton(bar, kCmdCommDown, kDownImage, u"Опустить вниз по списку");
  new CQelSeparator(bar);
  new CQelInfoBox(this, inputs ? kInputsInfo : kOutputsInfo, QEL_POS_BOTTOM, kPortEditorSide, kInfoHeight, 2);
  // LVS_EDITLABELS is needed for LVM_EDITLABELW to open an edit, and LVS_SINGLESEL makes the first
  // selected row that SelectedListRow finds the only one. LVS_SHOWSELALWAYS keeps the selection
  // visible while the focus is elsewhere.
  list = new CommListView(this, QEL_POS_FILL, kPortEditorSide, kPortEditorSide,
                          WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS |
                              LVS_NOCOLUMNHEADER);
  list->InsertColumn(0, nullptr, kPortColumnWidth);
  SetListImage(list, inputs ? kInputImage : kOutputImage);
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  // The text after the tab just shows the shortcut; the key and modifier passed at the end define
  // it.
  new CQelMenuItem2(menu, inputs ? u"Добавить вход данных\tCtrl+Ins" : u"Добавить выход данных\tCtrl+Ins", kAddImage,
                    kCmdCommAdd, VK_INSERT, kShortcutCtrl);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Изменить название\tF2", kEditImage, kCmdCommEdit, VK_F2, 0);
  new CQelMenuItem2(menu, u"Удалить\tCtrl+Del", kDeleteImage, kCmdCommDelete, VK_DELETE, kShortcutCtrl);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Поднять вверх\tCtrl+Up", kUpImage, kCmdCommUp, VK_UP, kShortcutCtrl);
  new CQelMenuItem2(menu, u"Опустить вниз\tCtrl+Down", kDownImage, kCmdCommDown, VK_DOWN, kShortcutCtrl);
  list->contextMenu = menu;
  // Fill ends in UpdateButtons, which uses the list, the four stored buttons and the menu, so it
  // has to come after they are made.
  Fill();
  // The panel is the owner form of its children: their commands and notices arrive here.
  isOwner = true;
}

int32_t CommBlockIOEditor::DataPortCount() const {
  // The fixed ports come first in the block's arrays and get no row: with 2 fixed inputs out of 5
  // there are 3 rows, and PortIndex maps rows 0 to 2 to inputs 2 to 4.
  return inputs ? block->InputCount() - block->fixedInputs : block->OutputCount() - block->fixedOutputs;
}

int CommBlockIOEditor::SelectedRow() { return SelectedListRow(list); }
int CommBlockIOEditor::RowCount() { return ListRowCount(list); }

void CommBlockIOEditor::Fill() {
  // Rows are appended to what the list holds, so Fill expects an empty list; a second call would
  // show each port twice.
  for (int32_t row = 0; row < DataPortCount(); ++row) {
    const int32_t index = PortIndex(row);
    if (inputs) {
      list->AddItem(block->inputs[index]->name, 0, reinterpret_cast<LPARAM>(block->inputs[index]));
    } else {
      list->AddItem(block->outputs[index]->name, 0, reinterpret_cast<LPARAM>(block->outputs[index]));
    }
  }
  UpdateButtons();
}

void CommBlockIOEditor::UpdateButtons() {
  const ListRowMoves moves = RowMovesOf(list);
  EnableListCommand(list, renameButton, kCmdCommEdit, moves.row >= 0);
  EnableListCommand(list, deleteButton, kCmdCommDelete, moves.row >= 0);
  EnableListCommand(list, upButton, kCmdCommUp, moves.up);
  EnableListCommand(list, downButton, kCmdCommDown, moves.down);
}

// The port takes the offered name at once: the name the user keeps when he leaves the edit as it
// is (Wine's list view reports no end of an edit that changed nothing). The row count names it,
// or the next number no other port's name has.
void CommBlockIOEditor::AddPort() {
  // With three input rows the search starts at number 4, so the offer is "Вход4" unless another
  // port has that name.
  const std::u16string offered =
      blk::FirstFreeNumberedPortName(*block, inputs, -1, inputs ? u"Вход%d" : u"Выход%d", RowCount() + 1);
  host->NotifyChange();
  void* port = inputs ? static_cast<void*>(block->AddDataInput(offered.c_str(), u"Вход данных"))
                      : static_cast<void*>(block->AddDataOutput(offered.c_str(), u"Выход данных"));
  if (!port) return;
  const int row = list->AddItem(offered.c_str(), 0, reinterpret_cast<LPARAM>(port));
  // The list view must have the focus before it gets LVM_EDITLABELW, or no edit opens.
  SetFocus(list->hwnd);
  list->SelectItem(row);
  list->Send(LVM_EDITLABELW, static_cast<WPARAM>(row));
}

void CommBlockIOEditor::RenamePort(int row, const char16_t* text) {
  if (row < 0 || row >= DataPortCount()) return;
  const blk::TypedPortName read = blk::ReadTypedPortName(*block, inputs, PortIndex(row), text ? text : u"");
  if (!read.refusal.empty()) {
    // The list shows the typed text already: the port keeps its name, and the row shows it again.
    const char16_t* kept = inputs ? block->inputs[PortIndex(row)]->name : block->outputs[PortIndex(row)]->name;
    SetListCellText(list, row, 0, kept);
    // The cell is already restored by now, so the refused text does not stand behind the open
    // message.
    GetUserDialogs().ShowMessage(host->hwnd, read.refusal.c_str(), u"Ошибка", MB_ICONERROR);
    return;
  }
  host->NotifyChange();
  // An empty name is passed as null, and SetListCellText shows null as a blank cell. The pointer
  // leads into `read`, so it holds until the method returns.
  const char16_t* name = read.name.empty() ? nullptr : read.name.c_str();
  if (inputs) {
    block->inputs[PortIndex(row)]->SetName(name);
  } else {
    block->outputs[PortIndex(row)]->SetName(name);
  }
  SetListCellText(list, row, 0, name);  // the blanks typed at either end are gone
}

void CommBlockIOEditor::DeletePort(int row) {
  // With nothing selected the delete command passes -1, which ends here before the question is
  // asked.
  if (row < 0 || row >= DataPortCount()) return;
  const bool asked = inputs ? AskYesNo(host->hwnd, u"Удалить вход данных?", u"Удаление входа")
                            : AskYesNo(host->hwnd, u"Удалить выход данных?", u"Удаление выхода");
  if (!asked) return;
  host->NotifyChange();
  const bool deleted = inputs ? block->DeleteDataInput(PortIndex(row)) : block->DeleteDataOutput(PortIndex(row));
  if (!deleted) return;
  // The row goes only after the block has deleted the port. Later rows then move up by one, which
  // PortIndex needs to stay true: with 1 fixed input and row 1 deleted, the old row 2 for input 3
  // becomes row 1 for input 2.
  list->Send(LVM_DELETEITEM, static_cast<WPARAM>(row));
  // The port's links went with it: the editors of the tree drop what they knew of them.
  MainForm* mainForm = GetMainForm();
  if (mainForm && block->scheme) mainForm->NotifySchemeTreeChanged(block->scheme->GetRoot());
  UpdateButtons();
}

void CommBlockIOEditor::SwapPorts(int row, int target) {
  if (row < 0 || target < 0 || row >= DataPortCount() || target >= DataPortCount() || row == target) return;
  host->NotifyChange();
  const bool swapped = inputs ? block->SwapDataInputs(PortIndex(row), PortIndex(target))
                              : block->SwapDataOutputs(PortIndex(row), PortIndex(target));
  if (!swapped) return;
  // The two slots of the block now hold each other's ports, so both rows read name and pointer
  // afresh; updating just the text would leave the item data on the wrong port.
  for (int r : {row, target}) {
    const int32_t index = PortIndex(r);
    void* port = inputs ? static_cast<void*>(block->inputs[index]) : static_cast<void*>(block->outputs[index]);
    const char16_t* name = inputs ? block->inputs[index]->name : block->outputs[index]->name;
    SetListCellText(list, r, 0, name);
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = r;
    item.lParam = reinterpret_cast<LPARAM>(port);
    list->Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SetFocus(list->hwnd);
  // The selection follows the moved port, so pressing Ctrl+Up again moves the same port further.
  list->SelectItem(target);
  UpdateButtons();
}

LRESULT CommBlockIOEditor::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      // The selection is read at the moment of the command, so Up and Down check their limits here
      // whatever the buttons show. Up on row 2 calls SwapPorts(2, 1).
      const ListRowMoves moves = RowMovesOf(list);
      switch (LOWORD(wParam)) {
        case kCmdCommAdd:
          AddPort();
          return 0;
        case kCmdCommEdit:
          if (moves.row >= 0) {
            SetFocus(list->hwnd);
            list->Send(LVM_EDITLABELW, static_cast<WPARAM>(moves.row));
          }
          return 0;
        case kCmdCommDelete:
          DeletePort(moves.row);
          return 0;
        case kCmdCommUp:
          if (moves.up) SwapPorts(moves.row, moves.row - 1);
          return 0;
        case kCmdCommDown:
          if (moves.down) SwapPorts(moves.row, moves.row + 1);
          return 0;
        default:
          break;
      }
      break;
    }
    case QM_LABELEDITED: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      // The sending window is compared so that only this list's edits rename a port; other label
      // edits are consumed without effect.
      if (reinterpret_cast<HWND>(wParam) == list->hwnd && item) RenamePort(item->iItem, AsU16(item->pszText));
      return 0;
    }
    case QM_NOTIFY:
      if (IsListItemChange(lParam)) UpdateButtons();
      break;
    default:
      break;
  }
  return CQelPanel::WndProc(message, wParam, lParam);
}

// ---- Packets -----------------------------------------------------------------------------------

CommDataPacketListEditor::CommDataPacketListEditor(CQelContainer* parent, BlockDialog* host, bool send)
    : CQelPanel(parent, 0, QEL_POS_FILL, kPacketEditorSide, kPacketEditorSide, false),
      host(host),
      block(static_cast<blk::CommunicationBlock*>(host->block)),
      send(send) {
  padding = {kMargin, kMargin, kMargin, kMargin};
  CQelPanel* bar = AddCommToolbar(this, kPacketEditorSide);
  AddCommButton(bar, kCmdCommAdd, kAddImage, u"Добавить пакет");
  editButton = AddCommButton(bar, kCmdCommEdit, kEditImage, u"Изменить пакет");
  deleteButton = AddCommButton(bar, kCmdCommDelete, kDeleteImage, u"Удалить пакет");
  new CQelInfoBox(this, send ? kSendInfo : kReceiveInfo, QEL_POS_BOTTOM, kPacketEditorSide, kInfoHeight, 2);
  // There is no LVS_EDITLABELS here, as a packet is edited in its dialog and not in the row. Only
  // the send list shows column headings.
  list = new CommListView(this, QEL_POS_FILL, kPacketEditorSide, kPacketEditorSide,
                          WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                              (send ? 0 : LVS_NOCOLUMNHEADER));
  list->InsertColumn(0, u"Название пакета", kPacketNameWidth);
  list->InsertColumn(1, send ? u"Условия отправки" : u"Вых.синх.импульс", kPacketSecondWidth);
  SetListImage(list, kPacketImage);
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Добавить пакет\tCtrl+Ins", kAddImage, kCmdCommAdd, VK_INSERT, kShortcutCtrl);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  // Enter can serve as a plain shortcut because CommListView claims the keys while it has the
  // focus.
  new CQelMenuItem2(menu, u"Правка пакета\tEnter", kEditImage, kCmdCommEdit, VK_RETURN, 0);
  new CQelMenuItem2(menu, u"Удалить\tCtrl+Del", kDeleteImage, kCmdCommDelete, VK_DELETE, kShortcutCtrl);
  list->contextMenu = menu;
  Fill();
  isOwner = true;
}

int CommDataPacketListEditor::SelectedRow() { return SelectedListRow(list); }

std::u16string CommDataPacketListEditor::SecondColumn(const DataPacket* packet) const {
  if (send) {
    // The range test guards the array index; a mode outside it gives a blank cell.
    const bool known = packet->mode >= PACKET_BY_TIMER && packet->mode <= PACKET_ON_SYNC;
    return known ? kSendConditions[packet->mode] : u"";
  }
  // A receive packet shows a sync output only in mode PACKET_ON_SYNC. The index counts the block's
  // outputs from the first one, fixed ones included, so it is not a row of the port list.
  if (packet->mode != PACKET_ON_SYNC || packet->syncIndex < 0 || packet->syncIndex >= block->OutputCount()) return u"";
  const char16_t* name = block->outputs[packet->syncIndex]->name;
  return name ? name : u"";
}

void CommDataPacketListEditor::WriteRow(int row) {
  const auto* packet = reinterpret_cast<const DataPacket*>(list->GetItemData(row));
  if (!packet) return;
  // An unnamed packet shows a generic word in the list; its own name stays empty.
  SetListCellText(list, row, 0, packet->name.empty() ? u"Пакет" : packet->name.c_str());
  SetListCellText(list, row, 1, SecondColumn(packet).c_str());
}

void CommDataPacketListEditor::Fill() {
  ArrayOf<DataPacket*>& packets = block->Packets(send);
  for (int64_t i = 0; i < packets.count; ++i) {
    const int row = list->AddItem(nullptr, 0, reinterpret_cast<LPARAM>(packets.items[i]));
    WriteRow(row);
  }
  UpdateButtons();
}

void CommDataPacketListEditor::UpdateButtons() {
  const bool selected = SelectedRow() >= 0;
  EnableListCommand(list, editButton, kCmdCommEdit, selected);
  EnableListCommand(list, deleteButton, kCmdCommDelete, selected);
}

void CommDataPacketListEditor::AddPacket() {
  host->NotifyChange();
  DataPacket* packet = block->AddPacket(send, u"Новый пакет");
  if (!packet) return;
  const int row = list->AddItem(nullptr, 0, reinterpret_cast<LPARAM>(packet));
  WriteRow(row);
  SetFocus(list->hwnd);
  list->SelectItem(row);
  // The packet is already in the block and in the list when the dialog opens, and nothing here
  // removes it afterwards, however the dialog ends.
  EditPacket(row);
}

void CommDataPacketListEditor::EditPacket(int row) {
  // A row of -1 becomes a null packet and ends the method, so callers may pass SelectedRow()
  // unchecked.
  auto* packet = reinterpret_cast<DataPacket*>(row >= 0 ? list->GetItemData(row) : 0);
  if (!packet) return;
  RunDataPacketDialog(host, packet);
  // The dialog may have changed the name, the mode or the sync output, so both cells are written
  // again once it returns.
  WriteRow(row);
}

void CommDataPacketListEditor::DeletePacket(int row) {
  auto* packet = reinterpret_cast<DataPacket*>(row >= 0 ? list->GetItemData(row) : 0);
  if (!packet || !AskYesNo(host->hwnd, u"Удалить пакет данных?", u"Удаление пакета")) return;
  ArrayOf<DataPacket*>& packets = block->Packets(send);
  // The block deletes a packet by index, so the packet is looked up by its pointer; the row number
  // is not assumed to equal that index.
  for (int64_t i = 0; i < packets.count; ++i) {
    if (packets.items[i] != packet) continue;
    host->NotifyChange();
    block->DeletePacket(send, i);
    list->Send(LVM_DELETEITEM, static_cast<WPARAM>(row));
    // The loop has to stop here, as the array it walks has just changed.
    break;
  }
  UpdateButtons();
}

LRESULT CommDataPacketListEditor::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kCmdCommAdd:
          AddPacket();
          return 0;
        case kCmdCommEdit:
          EditPacket(SelectedRow());
          return 0;
        case kCmdCommDelete:
          DeletePacket(SelectedRow());
          return 0;
        default:
          break;
      }
      break;
    case WM_NOTIFY:
      // A double click that leaves no row selected gives EditPacket -1, and no dialog opens.
      if (IsListDoubleClick(list, lParam)) {
        EditPacket(SelectedRow());
        return 0;
      }
      break;
    case QM_NOTIFY:
      if (IsListItemChange(lParam)) UpdateButtons();
      break;
    default:
      break;
  }
  return CQelPanel::WndProc(message, wParam, lParam);
}
