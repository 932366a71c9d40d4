// The UART blocks' picture and their dialog: the line settings, which wait for "OK", and the data
// port and packet panels, which change the block at once.
#include <windows.h>

#include "app/block_dialog.h"
#include "app/editor_form.h"
#include "blocks/block_pictures_ui.h"
#include "comm/comm_editors_ui.h"
#include "comm/uart.h"
#include "model/format.h"
#include "model/text.h"
#include "model/typed_number.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/framework.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"
#include "ui/user_dialogs.h"

namespace blk {

namespace {

constexpr COLORREF kUartFill = 0xFFFFFF;
constexpr int kDialogSide = 600;
constexpr int kBottomHeight = 45;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kMargin = 8;
constexpr int kLabelWidth = 200;
constexpr int kFieldWidth = 150;
constexpr int kRowHeight = 22;
// The longest refusal of a typed rate: the message with the text of the baud field.
constexpr size_t kRefusalLength = 160;
// The level fields have no limits and step by this factor.
constexpr double kLevelStep = 1.5151515151515151;

constexpr const char16_t* kBaudChoices[] = {u"300",    u"600",    u"1200",   u"2400",   u"4800",
                                            u"9600",   u"19200",  u"38400",  u"57600",  u"115200",
                                            u"230400", u"460800", u"921600", u"1000000"};
constexpr const char16_t* kDataBitsChoices[] = {u"5", u"6", u"7", u"8"};
constexpr const char16_t* kParityChoices[] = {u"Нет", u"Четность", u"Нечетность"};
constexpr const char16_t* kStopBitsChoices[] = {u"1", u"2"};

// The line settings page's controls.
struct LinePage {
  CQelComboBox* baud;
  CQelComboBox* dataBits;
  CQelComboBox* parity;
  CQelComboBox* stopBits;
  CQelSpinEdit* level0;
  CQelSpinEdit* level1;
};

template <size_t N>
CQelComboBox* AddChoiceRow(CQelContainer* page, const char16_t* label, const char16_t* const (&choices)[N],
                           int32_t selected, bool editable) {
  new CQelLabel(page, label, QEL_POS_AUTO, false, kLabelWidth, kRowHeight, -1);
  auto* list = new CQelComboBox(page, 0, editable, QEL_POS_AUTO, kFieldWidth, kRowHeight);
  for (const char16_t* choice : choices) list->AddItem(choice, 0);
  if (selected >= 0 && selected < static_cast<int32_t>(N)) list->Send(CB_SETCURSEL, static_cast<WPARAM>(selected));
  page->GetFlowCursor()->NewLine();
  return list;
}

CQelSpinEdit* AddLevelRow(CQelContainer* page, const char16_t* label, double level) {
  new CQelLabel(page, label, QEL_POS_AUTO, false, kLabelWidth, kRowHeight, -1);
  auto* edit = new CQelSpinEdit(page, 0, false, 0, 0, kLevelStep, 0, kFieldWidth);
  edit->multiplicative = true;
  edit->SetValue(level);
  page->GetFlowCursor()->NewLine();
  return edit;
}

LinePage BuildLinePage(CQelContainer* page, const UartLine& line) {
  page->padding = {kMargin, kMargin, kMargin, kMargin};
  const UartLineIndexes indexes = line.ToIndexes();
  LinePage controls;
  controls.baud = AddChoiceRow(page, u"Частота передачи данных:", kBaudChoices, -1, true);
  SetWindowTextW(controls.baud->hwnd, AsWide(FormatString(u"%d", line.baud).c_str()));
  controls.dataBits = AddChoiceRow(page, u"Кол-во бит данных:", kDataBitsChoices, indexes.dataBits, false);
  controls.parity = AddChoiceRow(page, u"Контроль четности:", kParityChoices, indexes.parity, false);
  controls.stopBits = AddChoiceRow(page, u"Кол-во стоповых бит:", kStopBitsChoices, indexes.stopBits, false);
  controls.level0 = AddLevelRow(page, u"Уровень логического \"0\":", line.level0);
  controls.level1 = AddLevelRow(page, u"Уровень логической \"1\":", line.level1);
  return controls;
}

void ShowBaud(CQelComboBox* list, int32_t baud) {
  SetWindowTextW(list->hwnd, AsWide(FormatString(u"%d", baud).c_str()));
}

// OK's check of the typed rate: a text that is no whole number, a negative one or one beyond a
// double, is refused with its reason and the rate in force shown again; one beyond the rates a line
// can run shows the limit it takes. Either way the dialog stays open, so the user sees what the
// field holds.
bool AcceptTypedBaud(BlockDialog* dialog, CQelComboBox* list, int32_t baudInForce) {
  const std::u16string typed = TakeHeapText(list->GetText());
  const UartLine::TypedBaud read = UartLine::ReadTypedBaud(typed.c_str());
  switch (read.kind) {
    case UartLine::TypedBaudKind::kTaken:
      return true;
    case UartLine::TypedBaudKind::kLimited:
      ShowBaud(list, read.baud);
      break;
    case UartLine::TypedBaudKind::kNotANumber:
    case UartLine::TypedBaudKind::kNotWhole:
    case UartLine::TypedBaudKind::kNotPositive:
    case UartLine::TypedBaudKind::kTooSmall:
    case UartLine::TypedBaudKind::kNotFinite: {
      char16_t message[kRefusalLength];
      FormatTypedNumberRefusal(message, kRefusalLength, typed.c_str(),
                               read.kind == UartLine::TypedBaudKind::kNotWhole,
                               NumberFieldTakes(UartLine::kBaudField));
      ShowBaud(list, baudInForce);
      const std::u16string unheld = UnheldNumberRefusal(ReadTypedNumber(typed.c_str()), typed.c_str());
      const std::u16string said = read.kind == UartLine::TypedBaudKind::kNotPositive ? UartLine::kBaudNotPositive
                                  : unheld.empty()                                  ? std::u16string(message)
                                                                                    : unheld;
      GetUserDialogs().ShowMessage(dialog->hwnd, said.c_str(), u"Ошибка", MB_ICONERROR);
      break;
    }
  }
  SetFocus(list->hwnd);
  return false;
}

// Writes the first page into the line ("OK" only, once the rate was accepted).
void ApplyLinePage(const LinePage& controls, UartLine& line) {
  const std::u16string baud = TakeHeapText(controls.baud->GetText());
  line.baud = UartLine::ReadTypedBaud(baud.c_str()).baud;
  auto index = [](CQelComboBox* list) { return static_cast<int32_t>(list->Send(CB_GETCURSEL)); };
  line.SetFromIndexes({index(controls.dataBits), index(controls.parity), index(controls.stopBits)});
  line.level0 = controls.level0->GetValue();
  line.level1 = controls.level1->GetValue();
}

}  // namespace

void UartBlock::Draw(CQelPainter* painter) {
  DrawBox(painter, kUartFill);
  DrawCaption(painter, u"UART", kInkBlack);
}

int UartBlock::PropertyDialog(ChangeCallback onChange, void* userValue) {
  auto* dialog = new BlockDialog(this, onChange, userValue);
  dialog->Create(g_mainForm, displayName ? displayName : u"", QEL_POS_CENTERSCREEN, kDialogSide, kDialogSide, 0, false,
                 false, true, true);
  dialog->created = false;
  // Docked in creation order: the button row first, the pages take the rest.
  auto* bottom = new CQelPanel(dialog, 0, QEL_POS_BOTTOM, kDialogSide, kBottomHeight, false);
  bottom->padding = {kMargin, kMargin, kMargin, kMargin};
  bottom->GetFlowCursor()->BeginCenteredRows();
  new CQelButton(bottom, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalOk);
  new CQelButton(bottom, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  new CQelButton(bottom, u"Помощь", 0, kCmdBlockHelp, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, 0);
  bottom->GetFlowCursor()->CenterRows();

  auto* tabs = new CQelTabControl(dialog, kDialogSide, kDialogSide - kBottomHeight, QEL_POS_FILL);
  dialog->Realign();
  const int linePage = tabs->AddTab(u"Параметры UART");
  const int portPage = tabs->AddTab(sends ? u"Передаваемые данные" : u"Принимаемые данные");
  const int packetPage = tabs->AddTab(u"Протокол");
  const LinePage lineControls = BuildLinePage(tabs->pages[static_cast<size_t>(linePage)], line);
  new CommBlockIOEditor(tabs->pages[static_cast<size_t>(portPage)], dialog, sends);
  new CommDataPacketListEditor(tabs->pages[static_cast<size_t>(packetPage)], dialog, sends);
  for (CQelContainer* page : tabs->pages) page->Realign();

  dialog->acceptOk = [this, dialog, lineControls] { return AcceptTypedBaud(dialog, lineControls.baud, line.baud); };
  SetFocus(lineControls.baud->hwnd);
  dialog->created = true;
  const int result = dialog->ShowModal();
  if (result == kModalOk) {
    dialog->NotifyChange();
    ApplyLinePage(lineControls, line);
  }
  return result;
}

}  // namespace blk
