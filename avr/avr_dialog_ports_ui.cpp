// The AVR dialog's port lists: the inputs' and outputs' panels, their commands, and the box that
// names a port and picks its pin. The changes themselves are avr_ports' (port_mapping.h).
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "avr/avr_dialog_ui.h"
#include "avr/port_mapping.h"
#include "comm/comm_editors_ui.h"
#include "model/format.h"
#include "model/named_ports.h"
#include "model/ports.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/font.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/paint_box.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"
#include "ui/user_dialogs.h"

namespace {

// Builds the input and output port panels and carries out adding, editing, deleting and moving on
// them. One set of functions serves both kinds: the `input` flag picks the list, the buttons, the
// texts and the command numbers. Row i of a list stands for port i of the block, so a change goes
// to the block through avr_ports and then to the same rows of the list. NotifyChange comes before
// the block is altered, and the user's changes are refused while SettingsEditable is false.
// Editing runs through AvrPortBox, whose accepted name and pin RunAvrPortBox applies after OK.
constexpr int kPanelWidth = 280, kPanelHeight = 500;
constexpr int kHeaderHeight = 20;
constexpr COLORREF kHeaderTop = RGB(51, 102, 153), kHeaderBottom = RGB(102, 153, 204), kHeaderText = 0xFFFFFF;
constexpr int kNameColumn = 90, kPinColumn = 150;
constexpr int kAddImage = 158, kEditImage = 154, kDeleteImage = 105, kUpImage = 195, kDownImage = 194;
constexpr int kInputImage = 242, kOutputImage = 243;
// The buttons kept per list, in this order.
enum PortButton { kEditButton = 0, kDeleteButton, kUpButton, kDownButton };

// The box: 520 x 160, a label column of 150 and fields of 320.
constexpr int kBoxWidth = 520, kBoxHeight = 160, kBoxLabelWidth = 150, kBoxFieldWidth = 320, kBoxRowHeight = 22;
constexpr int kBoxButtonWidth = 90, kBoxButtonHeight = 28, kNameChars = 255;
constexpr int kCmdAvrPortBoxOk = 0x5A40;

// The texts of the two lists that differ.
struct PortTexts {
  const char16_t* header;
  const char16_t* add;
  const char16_t* edit;
  const char16_t* remove;
  const char16_t* column;
  const char16_t* editItem;
  const char16_t* deleteItem;
  const char16_t* deleteAllItem;
  const char16_t* addItem;
};
// Both tables are filled by position, so their entries must follow the order of the fields in
// PortTexts.
constexpr PortTexts kInputTexts = {u"Входы",         u"Добавить вход",      u"Правка входа",
                                   u"Удалить вход",  u"Вход блока",         u"Правка входа\tEnter",
                                   u"Удалить вход\tDel", u"Удалить все входы", u"Добавить вход\tCtrl+Ins"};
constexpr PortTexts kOutputTexts = {u"Входы и pullup-входы", u"Добавить выход",      u"Правка выхода",
                                    u"Удалить выход",        u"Выход блока",         u"Правка выхода\tEnter",
                                    u"Удалить выход\tDel",   u"Удалить все выходы", u"Добавить выход\tCtrl+Ins"};

const PortTexts& TextsOf(bool input) { return input ? kInputTexts : kOutputTexts; }
// An output's command is the input's number plus a fixed offset; HandleCommand subtracts the same
// offset to serve both lists with one switch.
int CommandOf(bool input, int inputCommand) { return inputCommand + (input ? 0 : kAvrOutputCommandOffset); }

// The index is not checked here and must be below PortCount. The name may be null, so callers that
// need text put a substitute in its place.
const char16_t* PortName(const blk::AVR& block, bool input, int32_t index) {
  return input ? block.inputs[index]->name : block.outputs[index]->name;
}
// A port's `description` holds the text of its pin, which the port box compares with PinText to
// find the current entry.
const char16_t* PortPin(const blk::AVR& block, bool input, int32_t index) {
  return input ? block.inputs[index]->description : block.outputs[index]->description;
}
int32_t PortCount(const blk::AVR& block, bool input) { return input ? block.InputCount() : block.OutputCount(); }

// Only an explicit Yes counts as consent; every other result means no.
bool Ask(HWND owner, const std::u16string& text, const char16_t* caption, UINT icon) {
  return GetUserDialogs().ShowMessage(owner, text.c_str(), caption, icon | MB_YESNO) == IDYES;
}

}  // namespace

AvrPortBox::AvrPortBox(AVRForm* form, bool input, int32_t index)
    : block(*form->avrBlock), input(input), index(index) {
  Create(form, input ? u"Правка входа" : u"Правка выхода", QEL_POS_CENTERSCREEN, kBoxWidth, kBoxHeight, 0, false,
         false, true, true);
  // Without a window no controls are made; RunAvrPortBox tests `hwnd` as well and gives up.
  if (!hwnd) return;
  padding = {4, 4, 4, 4};
  CQelFlowCursor* rows = GetFlowCursor();
  new CQelLabel(this, input ? u"Название входа:" : u"Название выхода:", QEL_POS_AUTO, false, kBoxLabelWidth,
                kBoxRowHeight, -1);
  nameEdit = new CQelEdit(this, 0, QEL_POS_AUTO, kBoxFieldWidth, kBoxRowHeight, false, kNameChars);
  const char16_t* name = PortName(block, input, index);
  SetWindowTextW(nameEdit->hwnd, AsWide(name ? name : u""));
  rows->NewLine();
  new CQelLabel(this, u"Ножка микропроцессора:", QEL_POS_AUTO, false, kBoxLabelWidth, kBoxRowHeight, -1);
  pinList = new CQelComboBox(this, 0, false, QEL_POS_AUTO, kBoxFieldWidth, kBoxRowHeight);
  const char16_t* current = PortPin(block, input, index);
  // Pins count from 1, and both the part's pin count and the fixed limit bound the loop.
  for (int32_t pin = 1; pin <= block.avr->pinCount && pin <= avr::limits::kMaxPins; ++pin) {
    // Skipped pins make list positions differ from pin numbers, so the number is stored as item
    // data: with 8 pins of which pin 4 is a system pin, 7 entries remain.
    if (avr_ports::IsSystemPin(block, pin)) continue;
    const std::u16string text = avr_ports::PinText(block, pin);
    const int entry = pinList->AddItem(FormatString(u"(%d) %s", pin, text.c_str()).c_str(), pin);
    // If no entry matches the port's pin text, nothing is selected and Pin() answers 0 until the
    // user picks one.
    if (current && text == current) pinList->Send(CB_SETCURSEL, static_cast<WPARAM>(entry));
  }
  rows->NewLine();
  rows->BeginCenteredRows();
  // OK sends a command and carries no modal result, unlike the cancel button, so that WndProc can
  // check the name before the box closes.
  okButton = new CQelButton(this, u"OK", BS_DEFPUSHBUTTON, kCmdAvrPortBoxOk, QEL_POS_AUTO, kBoxButtonWidth,
                            kBoxButtonHeight, nullptr, 0);
  new CQelButton(this, u"Отмена", 0, 0, QEL_POS_AUTO, kBoxButtonWidth, kBoxButtonHeight, nullptr, kModalCancel);
  rows->CenterRows();
  SetFocus(nameEdit->hwnd);
}

// OK takes a name no other port of the kind has nor looks like; the box waits for another.
LRESULT AvrPortBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kCmdAvrPortBoxOk) {
    const blk::TypedPortName read = blk::ReadTypedPortName(block, input, index, Name().c_str());
    if (read.refusal.empty()) {
      // The accepted name is kept in the box because RunAvrPortBox reads it after the modal loop
      // has ended.
      taken = read.name;
      PostMessageW(hwnd, WM_CLOSE, kModalOk, 0);
    } else {
      // A refused name is explained and the focus returns to the field; the box stays open with
      // the text as typed.
      GetUserDialogs().ShowMessage(hwnd, read.refusal.c_str(), u"Ошибка", MB_ICONERROR);
      SetFocus(nameEdit->hwnd);
    }
    return 0;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

std::u16string AvrPortBox::Name() {
  // The extra element is for the terminating zero; the edit field is created with the same limit
  // of kNameChars.
  wchar_t text[kNameChars + 1] = {};
  GetWindowTextW(nameEdit->hwnd, text, kNameChars + 1);
  return AsU16(text);
}

int32_t AvrPortBox::Pin() {
  const LRESULT entry = pinList->Send(CB_GETCURSEL);
  // With no selection the combo box answers a negative index, which becomes pin 0.
  return entry >= 0 ? static_cast<int32_t>(pinList->Send(CB_GETITEMDATA, static_cast<WPARAM>(entry))) : 0;
}

bool RunAvrPortBox(AVRForm* form, bool input, int32_t index) {
  auto* box = new AvrPortBox(form, input, index);
  if (!box->hwnd) {
    // No window was created that could own the box, so it is deleted here.
    delete box;
    return false;
  }
  // The window owns the box; it is still there, with its controls, when ShowModal returns.
  if (box->ShowModal() != kModalOk) return false;
  // The change is announced only after OK, so a cancelled box leaves the block untouched.
  form->NotifyChange();
  avr_ports::EditPort(*form->avrBlock, input, index, box->taken, box->Pin());
  return true;
}

// Docks the header and toolbar above a list that fills the rest. The buttons, the list and its
// menu are stored where UpdatePortCommands looks for them, so this has to run before FillPortList.
void AVRForm::BuildPortPanel(CQelContainer* page, bool input) {
  const PortTexts& texts = TextsOf(input);
  auto* panel = new CQelPanel(page, 0, input ? QEL_POS_LEFT : QEL_POS_RIGHT, kPanelWidth, kPanelHeight, false);
  panel->padding = {0, 0, 0, 0};
  auto* header = new CQelLabel(panel, texts.header, QEL_POS_TOP, false, kPanelWidth, kHeaderHeight, -1);
  header->SetFont(new CQelFont(u"MS Shell Dlg", -12, FW_BOLD));
  header->gradient = true;
  header->backColor = kHeaderTop;
  header->gradientColor = kHeaderBottom;
  header->SetTextColor(kHeaderText);
  CQelPanel* bar = AddCommToolbar(panel, kPanelWidth);
  CQelSpdBtn** buttons = input ? inputButtons : outputButtons;
  // The add button is kept apart from the others: it depends only on whether the settings are
  // editable, not on a selected row.
  addButtons[input ? 0 : 1] = AddCommButton(bar, CommandOf(input, kCmdAvrInputAdd), kAddImage, texts.add);
  buttons[kEditButton] = AddCommButton(bar, CommandOf(input, kCmdAvrInputEdit), kEditImage, texts.edit);
  buttons[kDeleteButton] = AddCommButton(bar, CommandOf(input, kCmdAvrInputDelete), kDeleteImage, texts.remove);
  new CQelSeparator(bar);
  buttons[kUpButton] = AddCommButton(bar, CommandOf(input, kCmdAvrInputUp), kUpImage, u"Поднять вверх");
  buttons[kDownButton] = AddCommButton(bar, CommandOf(input, kCmdAvrInputDown), kDownImage, u"Опустить вниз");
  // Single selection matters, since the commands act on one row. The selection stays visible when
  // the focus moves elsewhere.
  CQelListView* list = new CommListView(panel, QEL_POS_FILL, kPanelWidth, kPanelHeight,
                                        WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  list->InsertColumn(0, texts.column, kNameColumn);
  list->InsertColumn(1, u"Ножка AVR", kPinColumn);
  SetListImage(list, input ? kInputImage : kOutputImage);
  // The menu entries carry the same command numbers as the toolbar buttons, so both routes end in
  // the same handler and can be enabled together.
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  new CQelMenuItem2(menu, texts.editItem, kEditImage, CommandOf(input, kCmdAvrInputEdit), VK_RETURN, 0);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Поднять вверх\tCtrl+Up", kUpImage, CommandOf(input, kCmdAvrInputUp), VK_UP, kShortcutCtrl);
  new CQelMenuItem2(menu, u"Опустить вниз\tCtrl+Down", kDownImage, CommandOf(input, kCmdAvrInputDown), VK_DOWN,
                    kShortcutCtrl);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, texts.deleteItem, kDeleteImage, CommandOf(input, kCmdAvrInputDelete), VK_DELETE, 0);
  new CQelMenuItem2(menu, texts.deleteAllItem, 0, CommandOf(input, kCmdAvrInputDeleteAll), 0, 0);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, texts.addItem, kAddImage, CommandOf(input, kCmdAvrInputAdd), VK_INSERT, kShortcutCtrl);
  list->contextMenu = menu;
  (input ? inputList : outputList) = list;
}

// The row must already exist in the list and the port in the block; only the texts of the two
// cells are replaced.
void AVRForm::WritePortRow(bool input, int32_t index) {
  CQelListView* list = PortList(input);
  SetListCellText(list, index, 0, PortName(*avrBlock, input, index));
  SetListCellText(list, index, 1, PortPin(*avrBlock, input, index));
}

void AVRForm::FillPortList(bool input) {
  CQelListView* list = PortList(input);
  // Redrawing is off while the rows are replaced, so the list does not flicker; afterwards it is
  // invalidated to show the result.
  list->Send(WM_SETREDRAW, FALSE);
  list->Send(LVM_DELETEALLITEMS);
  for (int32_t i = 0; i < PortCount(*avrBlock, input); ++i) {
    list->AddItem(nullptr, 0, 0);
    WritePortRow(input, i);
  }
  list->Send(WM_SETREDRAW, TRUE);
  InvalidateRect(list->hwnd, nullptr, TRUE);
  // Emptying the list dropped the selection, so the commands that need a row are worked out again.
  UpdatePortCommands(input);
}

// The result is negative when no row is selected; the callers test for that.
int32_t AVRForm::SelectedPort(bool input) { return SelectedListRow(PortList(input)); }

// Every command needs editable settings. Beyond that, edit and delete need a selected row, the
// moves need room in their direction, and deleting all needs at least one row. With an empty list
// only adding remains.
void AVRForm::UpdatePortCommands(bool input) {
  CQelListView* list = PortList(input);
  CQelSpdBtn** buttons = input ? inputButtons : outputButtons;
  const ListRowMoves moves = RowMovesOf(list);
  const bool editable = SettingsEditable();
  EnableListCommand(list, buttons[kEditButton], CommandOf(input, kCmdAvrInputEdit), editable && moves.row >= 0);
  EnableListCommand(list, buttons[kDeleteButton], CommandOf(input, kCmdAvrInputDelete), editable && moves.row >= 0);
  EnableListCommand(list, buttons[kUpButton], CommandOf(input, kCmdAvrInputUp), editable && moves.up);
  EnableListCommand(list, buttons[kDownButton], CommandOf(input, kCmdAvrInputDown), editable && moves.down);
  list->contextMenu->EnableCommand(CommandOf(input, kCmdAvrInputDeleteAll), editable && ListRowCount(list) > 0);
  list->contextMenu->EnableCommand(CommandOf(input, kCmdAvrInputAdd), editable);
}

// The list's own command passes pin 0, while the package's pin menu passes the clicked pin. The
// new port is edited at once.
void AVRForm::AddPort(bool input, int32_t pin) {
  if (!SettingsEditable()) return;
  NotifyChange();
  const int32_t index = avr_ports::AddPort(*avrBlock, input, pin);
  // A negative index means that no port was made, so the list must not get a row.
  if (index < 0) return;
  CQelListView* list = PortList(input);
  list->AddItem(nullptr, 0, 0);
  WritePortRow(input, index);
  SetFocus(list->hwnd);
  // The new row is selected before EditPort runs, because that method takes its port from the
  // selection.
  list->SelectItem(index);
  UpdatePortCommands(input);
  EditPort(input);  // a cancel keeps the port as it was made
}

void AVRForm::EditPort(bool input) {
  const int32_t row = SelectedPort(input);
  // The row is checked against the block's count as well, since it is used directly as an index
  // into the block's ports.
  if (!SettingsEditable() || row < 0 || row >= PortCount(*avrBlock, input)) return;
  if (!RunAvrPortBox(this, input, row)) return;
  WritePortRow(input, row);
  SetFocus(PortList(input)->hwnd);
  InvalidateRect(packageView->hwnd, nullptr, FALSE);
}

void AVRForm::DeletePort(bool input) {
  const int32_t row = SelectedPort(input);
  if (!SettingsEditable() || row < 0 || row >= PortCount(*avrBlock, input)) return;
  const char16_t* name = PortName(*avrBlock, input, row);
  // The question is put together while the port still exists; a port without a name is shown with
  // a substitute text.
  const std::u16string question =
      FormatString(input ? u"Удалить вход \"%s\"?" : u"Удалить выход \"%s\"?", name ? name : u"Без названия");
  if (!Ask(hwnd, question, input ? u"Удаление входа" : u"Удаление выхода", MB_ICONQUESTION)) return;
  NotifyChange();
  // If the block did not delete the port, the row stays too, and the list still matches the block.
  if (!avr_ports::DeletePort(*avrBlock, input, row)) return;
  // The rows behind move up by one just as the ports do: after row 1 of three is deleted, the
  // former row 2 is row 1.
  PortList(input)->Send(LVM_DELETEITEM, static_cast<WPARAM>(row));
  UpdatePortCommands(input);
  InvalidateRect(packageView->hwnd, nullptr, FALSE);
}

void AVRForm::DeleteAllPorts(bool input) {
  // An empty list ends here, before the user is asked anything.
  if (!SettingsEditable() || PortCount(*avrBlock, input) == 0) return;
  if (!Ask(hwnd, input ? u"Вы действительно хотите удалить все входы?" : u"Вы действительно хотите удалить все выходы?",
           input ? u"Удаление всех входов" : u"Удаление всех выходов", MB_ICONWARNING))
    return;
  NotifyChange();
  avr_ports::DeleteAllPorts(*avrBlock, input);
  PortList(input)->Send(LVM_DELETEALLITEMS);
  UpdatePortCommands(input);
  InvalidateRect(packageView->hwnd, nullptr, FALSE);
}

void AVRForm::MovePort(bool input, int32_t from, int32_t to) {
  const int32_t count = PortCount(*avrBlock, input);
  // HandleCommand passes the selected row and its neighbour unchecked, so the limits are enforced
  // here: Up on row 0 gives `to` = -1, and no selection gives `from` = -1.
  if (!SettingsEditable() || from < 0 || to < 0 || from >= count || to >= count || from == to) return;
  NotifyChange();
  if (!avr_ports::MovePort(*avrBlock, input, from, to)) return;
  CQelListView* list = PortList(input);
  list->Send(WM_SETREDRAW, FALSE);
  // The commands move a port by one place, so only these two rows have new contents.
  WritePortRow(input, from);
  WritePortRow(input, to);
  list->Send(WM_SETREDRAW, TRUE);
  InvalidateRect(list->hwnd, nullptr, TRUE);
  // The selection follows the moved port, so repeating the command carries the same port further.
  list->SelectItem(to);
  SetFocus(list->hwnd);
}

void AVRForm::DropInvalidPins() {
  // The callback lets the change be announced from within the call. The lists are left alone if
  // nothing was dropped or they have not been built yet.
  if (avr_ports::DropInvalidPins(*avrBlock, [this] { NotifyChange(); }) == 0 || !inputList) return;
  // The rows are limited by the list's count as well as the block's: the constructor calls this
  // before the lists are filled, and then no row may be written.
  for (bool input : {true, false})
    for (int32_t i = 0; i < PortCount(*avrBlock, input) && i < ListRowCount(PortList(input)); ++i) WritePortRow(input, i);
}

// Gives the index of the first input on the pin, or a negative number if there is none, which is
// what BuildPinMenu and RunPinCommand test.
int32_t AVRForm::FindInputOnPin(int32_t pin) const { return avr_ports::FirstPortOnPin(*avrBlock, true, pin); }

int32_t AVRForm::FindOutputOnPin(int32_t pin) const { return avr_ports::FirstPortOnPin(*avrBlock, false, pin); }
