// The data packet dialog (see packet_dialog_ui.h).
#include "comm/packet_dialog_ui.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/block_help.h"
#include "app/editor_form.h"
#include "comm/communication_block.h"
#include "comm/comm_editors_ui.h"
#include "model/format.h"
#include "model/ports.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/caption_fit.h"
#include "ui/edits.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"
#include "ui/spin_edit.h"

namespace {

// Edits one data packet in a modal form. Changes to the items go into the packet at once, each
// announced through the host's NotifyChange, while name, mode, interval and sync port stay in
// their controls until Apply stores them on OK. List rows mirror the item chain: row n shows item
// n and keeps its pointer as item data, so each structural change must update both and then
// recompute the offsets. WndProc sends toolbar, menu and shortcut commands to the same methods.
constexpr int kWidth = 550;
constexpr int kHeight = 600;
constexpr int kSettingsWidth = 500;
constexpr int kSendSettingsHeight = 130;
constexpr int kReceiveSettingsHeight = 100;
constexpr int kLabelWidth = 200;
constexpr int kFieldWidth = 270;
constexpr int kRowHeight = 21;
constexpr int kMargin = 4;
constexpr int kBottomHeight = 45;
constexpr int kInfoHeight = 32;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kNameChars = 255;
// The interval: from 1e-16 to 1e16 s, the arrows double and halve it.
constexpr double kMinInterval = 1e-16;
constexpr double kMaxInterval = 1e16;
constexpr double kIntervalStep = 2;
// An interval not above zero is refused as typed, not raised to the least one.
constexpr const char16_t* kIntervalNotPositive = u"Интервал отправки должен быть строго больше нуля!";

constexpr int kOffsetWidth = 80, kTypeWidth = 100, kValueWidth = 150, kCommentWidth = 200;
constexpr int kAddImage = 158, kInsertImage = 244, kEditImage = 154, kDeleteImage = 105, kUpImage = 195,
              kDownImage = 194, kItemImage = 246;

// The order must follow the packet modes: BuildSettings selects a row by packet->mode, and Apply
// stores the row number back as the mode.
constexpr const char16_t* kConditions[] = {u"По таймеру", u"При изменении параметров", u"По синхроимпульсу"};

// Four digits are a minimum, not a limit: 26 gives 001A and 70000 gives 11170.
std::u16string OffsetText(int64_t offset) { return FormatString(u"%04X", static_cast<unsigned>(offset)); }

}  // namespace

DataPacketDialog::DataPacketDialog(BlockDialog* host, DataPacket* packet) : host(host), packet(packet) {
  Create(host, u"Редактор пакета данных", QEL_POS_CENTERSCREEN, kWidth, kHeight, 0, true, false, true, true);
  created = false;
  BuildSettings();
  BuildToolbar();
  BuildBottom();
  // Built last because the list fills whatever space the panels above and below leave.
  BuildList();
  Realign();
  // This and UpdateButtons read the controls and the list, so they have to wait until those exist.
  UpdateSyncControls();
  UpdateButtons();
  created = true;
  // From here on WndProc handles messages itself; before this it would use controls not yet
  // created.
  ready = true;
}

// Only the controls of the packet's direction are made: condition and interval for sending, the
// check box for receiving. Other methods must look at packet->send or test the pointer before
// using them.
void DataPacketDialog::BuildSettings() {
  const bool send = packet->send;
  settings = new CQelPanel(this, 0, QEL_POS_TOP, kSettingsWidth, send ? kSendSettingsHeight : kReceiveSettingsHeight,
                           false);
  settings->padding = {kMargin, kMargin, kMargin, kMargin};
  CQelFlowCursor* rows = settings->GetFlowCursor();
  auto label = [this](const char16_t* text) {
    return new CQelLabel(settings, text, QEL_POS_AUTO, false, kLabelWidth, kRowHeight, -1);
  };
  label(u"Название пакета:");
  nameEdit = new CQelEdit(settings, 0, QEL_POS_AUTO, kFieldWidth, kRowHeight, false, kNameChars);
  SetWindowTextW(nameEdit->hwnd, AsWide(packet->name.c_str()));
  rows->NewLine();
  if (send) {
    label(u"Когда отправлять:");
    conditionList = new CQelComboBox(settings, 0, false, QEL_POS_AUTO, kFieldWidth, kRowHeight);
    for (const char16_t* condition : kConditions) conditionList->AddItem(condition, 0);
    // The row number equals the mode, so the stored value can be selected directly.
    conditionList->Send(CB_SETCURSEL, static_cast<WPARAM>(packet->mode));
    rows->NewLine();
    intervalLabel = label(u"Интервал отправки (сек):");
    intervalEdit = new CQelSpinEdit(settings, 0, false, kMinInterval, kMaxInterval, kIntervalStep, 0, kFieldWidth);
    intervalEdit->multiplicative = true;
    intervalEdit->notPositiveMessage = kIntervalNotPositive;
    intervalEdit->SetValue(packet->interval);
    rows->NewLine();
    syncLabel = label(u"Синхровход:");
  } else {
    label(u"");  // the check box stands under the fields
    syncCheck = new CQelCheckBox(settings, u"Синхроимпульс приема", packet->mode == PACKET_ON_SYNC, 0, QEL_POS_AUTO,
                                 kFieldWidth, kRowHeight);
    rows->NewLine();
    syncLabel = label(u"Синхровыход:");
  }
  syncList = new CQelComboBox(settings, 0, false, QEL_POS_AUTO, kFieldWidth, kRowHeight);
  blk::CommunicationBlock* block = packet->owner;
  // A packet without an owner gets an empty sync list, and Apply then finds no selection in it.
  if (block) {
    const int32_t first = send ? block->fixedInputs : block->fixedOutputs;
    const int32_t count = send ? block->InputCount() : block->OutputCount();
    // The block's fixed ports are not offered, so rows and port indices differ and each row
    // carries its port index as item data. With 2 fixed inputs out of 5, rows 0, 1 and 2 carry 2,
    // 3 and 4.
    for (int32_t index = first; index < count; ++index) {
      const char16_t* name = send ? block->inputs[index]->name : block->outputs[index]->name;
      const int entry = syncList->AddItem(name ? name : u"", index);
      // If no offered port has the stored index, nothing is selected.
      if (index == packet->syncIndex) syncList->Send(CB_SETCURSEL, static_cast<WPARAM>(entry));
    }
  }
}

void DataPacketDialog::BuildToolbar() {
  CQelPanel* bar = AddCommToolbar(this, kSettingsWidth);
  AddCommButton(bar, kCmdItemAdd, kAddImage, u"Добавить элемент пакета данных");
  insertButton = AddCommButton(bar, kCmdItemInsert, kInsertImage,
                               u"Вставить новый элемент пакета данные перед текущим элементом");
  editButton = AddCommButton(bar, kCmdItemEdit, kEditImage, u"Редактировать элемент пакета данных");
  deleteButton = AddCommButton(bar, kCmdItemDelete, kDeleteImage, u"Удалить элемент пакета данных");
  new CQelSeparator(bar);
  upButton = AddCommButton(bar, kCmdItemUp, kUpImage, u"Переместить вверх");
  downButton = AddCommButton(bar, kCmdItemDown, kDownImage, u"Переместить вниз");
  new CQelSeparator(bar);
  // Created with command 0, so WndProc recognises this button by its window handle.
  testButton = new CQelSpdBtn(bar, 0, 0, u"Собрать тестовую посылку", false, kButtonWidth, kButtonHeight, u"Тест",
                              QEL_POS_AUTO, false);
  new CQelSeparator(bar);
}

void DataPacketDialog::BuildBottom() {
  auto* panel = new CQelPanel(this, 0, QEL_POS_BOTTOM, kWidth, kBottomHeight, false);
  panel->padding = {kMargin, kMargin, kMargin, kMargin};
  panel->GetFlowCursor()->BeginCenteredRows();
  // Carries a command instead of a modal result, because Apply must store the fields before the
  // form closes. Cancel has its result attached and needs no handler.
  new CQelButton(panel, u"OK", BS_DEFPUSHBUTTON, kCmdPacketOk, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, 0);
  new CQelButton(panel, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  new CQelButton(panel, u"Помощь", 0, kCmdBlockHelp, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, 0);
  panel->GetFlowCursor()->CenterRows();
  new CQelInfoBox(this, u"Данный список содержит описание формата сообщения", QEL_POS_BOTTOM, kWidth, kInfoHeight, 2);
}

void DataPacketDialog::BuildList() {
  // Single selection matters: the item commands all work on one row.
  list = new CommListView(this, QEL_POS_FILL, kWidth, kHeight,
                          WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  list->InsertColumn(0, u"Смещение", kOffsetWidth);
  list->InsertColumn(1, u"Тип данных", kTypeWidth);
  list->InsertColumn(2, u"Значение", kValueWidth);
  list->InsertColumn(3, u"Комментарий", kCommentWidth);
  SetListImage(list, kItemImage);
  // The menu items use the toolbar's command ids, so one branch in WndProc serves both and
  // EnableListCommand can switch them as a pair.
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Правка\tEnter", kEditImage, kCmdItemEdit, VK_RETURN, 0);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Добавить\tCtrl+Ins", kAddImage, kCmdItemAdd, VK_INSERT, kShortcutCtrl);
  new CQelMenuItem2(menu, u"Вставить\tShift+Ins", kInsertImage, kCmdItemInsert, VK_INSERT, kShortcutShift);
  new CQelMenuItem2(menu, u"Удалить\tDel", kDeleteImage, kCmdItemDelete, VK_DELETE, 0);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Переместить вверх\tCtrl+Up", kUpImage, kCmdItemUp, VK_UP, kShortcutCtrl);
  new CQelMenuItem2(menu, u"Переместить вниз\tCtrl+Down", kDownImage, kCmdItemDown, VK_DOWN, kShortcutCtrl);
  list->contextMenu = menu;
  int row = 0;
  for (DataPacket::Item* item = packet->firstItem; item; item = item->next, ++row) {
    // Only makes an empty row; WriteRow then sets the item pointer and the texts.
    list->AddItem(nullptr, 0, 0);
    WriteRow(row, item);
  }
  UpdateOffsets();
}

// Rewrites the item pointer along with the texts, because insertions and swaps change which item a
// row stands for. The offset column is left to UpdateOffsets, as it depends on the items before
// this one.
void DataPacketDialog::WriteRow(int row, DataPacket::Item* item) {
  LVITEMW data = {};
  data.mask = LVIF_PARAM;
  data.iItem = row;
  data.lParam = reinterpret_cast<LPARAM>(item);
  list->Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&data));
  SetListCellText(list, row, 1, item->GetTypeName().c_str());
  SetListCellText(list, row, 2, item->GetValueText().c_str());
  SetListCellText(list, row, 3, item->comment.c_str());
  // A number's text is shown whole, its exponent included: cut, 2^60 would read like 1.15. Texts
  // and names may stay cut.
  if (item->kind == PACKET_ARG_CONSTANT && !item->OwnsText()) WidenColumnToCell(list->hwnd, row, 2);
}

// An item's offset is the sum of the encoded sizes before it: sizes 4, 2 and 8 give 0000, 0004 and
// 0006. One changed size shifts each later row, so the whole column is recomputed.
void DataPacketDialog::UpdateOffsets() {
  list->Send(WM_SETREDRAW, FALSE);
  int64_t offset = 0;
  const int rows = ListRowCount(list);
  DataPacket::Item* item = packet->firstItem;
  for (int row = 0; row < rows && item; ++row, item = item->next) {
    SetListCellText(list, row, 0, OffsetText(offset).c_str());
    offset += item->GetEncodedSize();
  }
  list->Send(WM_SETREDRAW, TRUE);
  // Turning redraw back on does not repaint what changed in the meantime, so the list is
  // invalidated explicitly.
  InvalidateRect(list->hwnd, nullptr, TRUE);
}

int DataPacketDialog::SelectedRow() { return SelectedListRow(list); }

void DataPacketDialog::UpdateButtons() {
  const ListRowMoves moves = RowMovesOf(list);
  EnableListCommand(list, insertButton, kCmdItemInsert, moves.row >= 0);
  EnableListCommand(list, editButton, kCmdItemEdit, moves.row >= 0);
  EnableListCommand(list, deleteButton, kCmdItemDelete, moves.row >= 0);
  EnableListCommand(list, upButton, kCmdItemUp, moves.up);
  EnableListCommand(list, downButton, kCmdItemDown, moves.down);
}

void DataPacketDialog::UpdateSyncControls() {
  bool showSync;
  if (packet->send) {
    // Read from the control and not from the packet, whose mode does not change before Apply.
    const LRESULT condition = conditionList->Send(CB_GETCURSEL);
    // Only in timer mode is the interval the sending period; in the other modes the label presents
    // it as the shortest time between sends.
    SetWindowTextW(intervalLabel->hwnd, AsWide(condition == PACKET_BY_TIMER ? u"Интервал отправки (сек):" : u"Но не чаще чем (сек):"));
    intervalLabel->Repaint(true);
    showSync = condition == PACKET_ON_SYNC;
  } else {
    showSync = syncCheck->IsChecked();
  }
  syncLabel->SetVisible(showSync);
  syncList->SetVisible(showSync);
  // Hiding or showing the sync row changes what the panel has to lay out.
  settings->Realign();
}

void DataPacketDialog::AddItem() {
  host->NotifyChange();
  DataPacket::Item* item = packet->AddItem();
  if (!item) return;
  // The count before the row is added is the new row's index: with 3 rows the new one is row 3.
  const int row = ListRowCount(list);
  list->AddItem(nullptr, 0, 0);
  WriteRow(row, item);
  UpdateOffsets();
  SetFocus(list->hwnd);
  list->SelectItem(row);
  EditItem(row);
}

// The list gets a blank row at its end and the rows from the insertion point on are rewritten from
// the chain. Inserting at row 1 of A, B, C first gives A, B, C and a blank, then rows 1 to 3
// become the new item, B and C.
void DataPacketDialog::InsertItem() {
  const int row = SelectedRow();
  if (row < 0 || !list->GetItemData(row)) return;
  host->NotifyChange();
  if (!packet->InsertItem(row)) return;
  list->Send(WM_SETREDRAW, FALSE);
  list->AddItem(nullptr, 0, 0);
  const int rows = ListRowCount(list);
  DataPacket::Item* item = packet->ItemAt(row);
  for (int r = row; r < rows && item; ++r, item = item->next) WriteRow(r, item);
  list->Send(WM_SETREDRAW, TRUE);
  // Must follow the rewriting, and its closing invalidate also repaints the rows changed above.
  UpdateOffsets();
  SetFocus(list->hwnd);
  list->SelectItem(row);
  EditItem(row);
}

void DataPacketDialog::EditItem(int row) {
  // A row of -1, meaning no selection, becomes a null item and ends the call, so WndProc may pass
  // its row unchecked.
  auto* item = reinterpret_cast<DataPacket::Item*>(row >= 0 ? list->GetItemData(row) : 0);
  if (!item) return;
  RunPacketItemDialog(this, host, item);
  SetFocus(list->hwnd);
  // The item dialog's answer is not used: the row is rewritten from the item either way, and the
  // offsets follow in case its size changed.
  WriteRow(row, item);
  UpdateOffsets();
}

void DataPacketDialog::DeleteItem(int row) {
  if (row < 0 || !list->GetItemData(row)) return;
  host->NotifyChange();
  // The packet goes first; if it refuses, the list is left alone and the two still match.
  if (!packet->DeleteItem(row)) return;
  list->Send(LVM_DELETEITEM, static_cast<WPARAM>(row));
  UpdateOffsets();
  const int rows = ListRowCount(list);
  // The selection stays at the same position or falls back to the new last row: of 3 rows,
  // deleting row 0 selects row 0 and deleting row 2 selects row 1.
  if (rows > 0) list->SelectItem(row < rows ? row : rows - 1);
  // Called directly because an emptied list gets no new selection that would update the buttons.
  UpdateButtons();
}

void DataPacketDialog::SwapItems(int row, int target) {
  if (!list->GetItemData(row) || !list->GetItemData(target)) return;
  host->NotifyChange();
  if (!packet->SwapItems(row, target)) return;
  WriteRow(row, packet->ItemAt(row));
  WriteRow(target, packet->ItemAt(target));
  UpdateOffsets();
  SetFocus(list->hwnd);
  // The selection follows the moved item, so repeated commands carry the same item further.
  list->SelectItem(target);
}

void DataPacketDialog::Apply() {
  host->NotifyChange();
  wchar_t name[kNameChars + 1] = {};
  // The size passed counts the terminator, which is why the buffer has one more character than the
  // longest name.
  GetWindowTextW(nameEdit->hwnd, name, kNameChars + 1);
  packet->name = AsU16(name);
  bool sync;
  if (packet->send) {
    const LRESULT condition = conditionList->Send(CB_GETCURSEL);
    // With nothing selected the answer is -1, the range check fails and the old mode stays. For
    // that reason sync is taken from the stored mode below and not from the selection.
    if (condition >= PACKET_BY_TIMER && condition <= PACKET_ON_SYNC) packet->mode = static_cast<int32_t>(condition);
    packet->interval = intervalEdit->GetValue();
    sync = packet->mode == PACKET_ON_SYNC;
  } else {
    sync = syncCheck->IsChecked();
    // A receiving packet knows just two modes, so an unchecked box is stored as the timer mode.
    packet->mode = sync ? PACKET_ON_SYNC : PACKET_BY_TIMER;
  }
  // Outside the sync mode the sync port stays as it was, for a later return to that mode.
  if (sync) {
    const LRESULT entry = syncList->Send(CB_GETCURSEL);
    // The port index comes from the item data, not from the row number, since the fixed ports were
    // left out. Without a selection -1 is stored.
    packet->syncIndex = entry >= 0 ? static_cast<int32_t>(syncList->Send(CB_GETITEMDATA, static_cast<WPARAM>(entry)))
                                   : -1;
  }
  // Posted and not sent, so the form closes only after this command has been handled; the modal
  // answer travels in wParam.
  PostMessageW(hwnd, WM_CLOSE, kModalOk, 0);
}

LRESULT DataPacketDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!ready) return CQelForm::WndProc(message, wParam, lParam);
  switch (message) {
    case WM_COMMAND: {
      const HWND from = reinterpret_cast<HWND>(lParam);
      const ListRowMoves moves = RowMovesOf(list);
      const int row = moves.row;
      const WORD notification = HIWORD(wParam);
      // Codes 0 and 1 are a button click and a changed combo selection. The handle is tested as
      // well because menu and accelerator commands come without a control.
      if (from && (notification == 0 || notification == 1)) {
        // One of the two pointers is null, depending on the packet's direction, so each is tested
        // before its handle is compared.
        if ((conditionList && from == conditionList->hwnd) || (syncCheck && from == syncCheck->hwnd)) {
          UpdateSyncControls();
          return 0;
        }
        if (from == testButton->hwnd) {
          // The test works on the packet itself, so a name, mode or interval changed in the
          // controls but not yet applied does not take part.
          RunPacketTestDialog(this, packet);
          return 0;
        }
      }
      switch (LOWORD(wParam)) {
        case kCmdItemAdd:
          AddItem();
          return 0;
        case kCmdItemInsert:
          InsertItem();
          return 0;
        case kCmdItemEdit:
          EditItem(row);
          return 0;
        case kCmdItemDelete:
          DeleteItem(row);
          return 0;
        case kCmdItemUp:
          // The check keeps row - 1 inside the list if the command arrives while the first row, or
          // no row, is selected.
          if (moves.up) SwapItems(row, row - 1);
          return 0;
        case kCmdItemDown:
          if (moves.down) SwapItems(row, row + 1);
          return 0;
        case kCmdPacketOk:
          Apply();
          return 0;
        case kCmdBlockHelp:
          OpenHelpPage(hwnd, u"DataPacketDialog");
          return 0;
        default:
          break;
      }
      break;
    }
    case WM_NOTIFY:
      if (IsListDoubleClick(list, lParam)) {
        EditItem(SelectedRow());
        return 0;
      }
      break;
    case QM_NOTIFY:
      // Falls through to the base class after updating, unlike the double click, which is fully
      // handled here.
      if (IsListItemChange(lParam)) UpdateButtons();
      break;
    default:
      break;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

// A window that could not be created answers like a cancelled dialog, so the caller needs no
// separate case.
int RunDataPacketDialog(BlockDialog* host, DataPacket* packet) {
  auto* dialog = new DataPacketDialog(host, packet);
  return dialog->hwnd ? dialog->ShowModal() : kModalCancel;
}
