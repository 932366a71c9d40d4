/*
 * Edits one item of a data packet in a modal window: its type, width, source of value, value and
 * comment. The item is opened into a working copy, `edit`; ShowEdit carries that copy into the
 * controls, ReadFields carries typed text back, and the item itself changes only when OK has
 * passed its checks. A choice in the type, width or kind list goes into the copy first, and the
 * fields and the panel in view are then derived from it. While one of the lists is open,
 * `beforeList` holds the copy as it was, so that closing without a choice brings everything back.
 * WndProc leaves messages to the base form until the constructor has set `ready`.
 */
#include "comm/packet_item_dialog_ui.h"

#include <string>

#include "app/block_dialog.h"
#include "app/block_help.h"
#include "app/editor_form.h"
#include "comm/checksum.h"
#include "comm/packet_dialog_ui.h"
#include "model/format.h"
#include "model/typed_hex.h"
#include "platform/wide.h"
#include "ui/button_click.h"
#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/framework.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/spin_edit.h"
#include "ui/user_dialogs.h"

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 400;
constexpr int kMargin = 8;
constexpr int kRowHeight = 22;
constexpr int kRowGap = 6;
constexpr int kLabelWidth = 100;
constexpr int kTypeListWidth = 120;
constexpr int kKindListWidth = 200;
constexpr int kPanelTop = 2 * (kRowHeight + kRowGap) + kMargin;
constexpr int kPanelWidth = 450;
constexpr int kChecksumPanelHeight = 200;
// The comment row stands below the tallest panel, so it keeps its place whichever panel is shown:
// 64 + 200 + 6 = 270.
constexpr int kCommentTop = kPanelTop + kChecksumPanelHeight + kRowGap;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;
constexpr int kTextLength = 64;

// The order is part of the data: the row number in the type list is used as the item's type and
// the other way round, so a name must stand at the index of its type.
const char16_t* const kTypeNames[] = {u"CHAR",     u"BOOL_CHAR", u"BOOL",        u"INTx",        u"UINTx",
                                      u"INTx_BE",  u"UINTx_BE",  u"FLOATx",      u"FLOATx_BE",   u"HEXx",
                                      u"DEC",      u"ANSI_STRING", u"UTF8_STRING", u"WIDE_STRING"};

int Index(PacketValuePanel panel) { return static_cast<int>(panel); }

std::u16string TextOf(CQelControl* control) {
  wchar_t text[1024] = {};
  GetWindowTextW(control->hwnd, text, 1024);
  return AsU16(text);
}

void SetTextOf(CQelControl* control, const std::u16string& text) { SetWindowTextW(control->hwnd, AsWide(text.c_str())); }

// Gives -1 (CB_ERR) when no row is selected; Select with -1 clears the selection in the same way.
int Selection(CQelComboBox* box) { return static_cast<int>(box->Send(CB_GETCURSEL)); }
void Select(CQelComboBox* box, int index) { box->Send(CB_SETCURSEL, static_cast<WPARAM>(index)); }
void Show(CQelControl* control, bool shown) { ShowWindow(control->hwnd, shown ? SW_SHOW : SW_HIDE); }
void Check(CQelCheckBox* box, bool checked) { box->Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED); }

// One choice from an open list can raise more than one of these codes, so the handlers behind this
// test must give the same result when they run twice.
bool IsSelectionNotice(WPARAM wParam) {
  const WORD code = HIWORD(wParam);
  return code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == CBN_SELENDOK;
}

}  // namespace

// `edit` is filled before any control exists, because BuildPanels asks it for the packet's
// direction and for the limits of the checksum's start offset.
DataPacketItemDialog::DataPacketItemDialog(CQelForm* parent, BlockDialog* host, DataPacket::Item* item)
    : host(host), item(item), edit(OpenPacketItem(*item)) {
  Create(parent, u"Правка элемента пакета данных", QEL_POS_CENTERSCREEN, kWidth, kHeight, 0, false, false, true,
         true);
  created = false;
  closesOnEscape = true;
  const int x0 = kMargin, x1 = kMargin + kLabelWidth;
  int y = kMargin;
  new CQelLabel(this, u"Тип данных:", MakePosition(x0, y), false, kLabelWidth, kRowHeight, -1);
  typeBox = new CQelComboBox(this, 0, false, MakePosition(x1, y), kTypeListWidth, kRowHeight);
  widthLabel = new CQelLabel(this, u"Размерность:", MakePosition(x1 + kTypeListWidth + kRowGap, y), false,
                             kLabelWidth, kRowHeight, -1);
  widthBox = new CQelComboBox(this, 0, false, MakePosition(x1 + kTypeListWidth + kLabelWidth + kRowGap, y),
                              kTypeListWidth, kRowHeight);
  y += kRowHeight + kRowGap;
  new CQelLabel(this, u"Тип аргумента:", MakePosition(x0, y), false, kLabelWidth, kRowHeight, -1);
  kindBox = new CQelComboBox(this, 0, false, MakePosition(x1, y), kKindListWidth, kRowHeight);
  BuildPanels(kPanelTop);
  auto* commentLabel = new CQelLabel(this, u"Комментарий:", MakePosition(x0, kCommentTop), false, kLabelWidth,
                                     kRowHeight, -1);
  RECT client;
  ::GetClientRect(hwnd, &client);
  // The field starts at x1 = 108 and is client.right - 116 wide, which leaves the same margin of 8
  // on the right as on the left.
  const int commentWidth = client.right - kLabelWidth - 16;
  (void)commentLabel;
  commentEdit = new CQelEdit(this, 0, MakePosition(x1, kCommentTop), commentWidth, kRowHeight, false, 0);
  const int buttonsTop = client.bottom - kButtonHeight - kMargin;
  // Centres the three buttons as one group of 3 * 90 + 2 * 10 = 290; a client width of 484 would
  // put the first at 97.
  int bx = (client.right - 3 * kButtonWidth - 2 * kButtonGap) / 2;
  // OK passes 0 where Cancel passes kModalCancel: the dialog ends with kModalOk through Apply,
  // after the fields are checked.
  okButton = new CQelButton(this, u"OK", BS_DEFPUSHBUTTON, 0, MakePosition(bx, buttonsTop), kButtonWidth,
                            kButtonHeight, nullptr, 0);
  bx += kButtonWidth + kButtonGap;
  new CQelButton(this, u"Отмена", 0, 0, MakePosition(bx, buttonsTop), kButtonWidth, kButtonHeight, nullptr,
                 kModalCancel);
  bx += kButtonWidth + kButtonGap;
  new CQelButton(this, u"Помощь", 0, kCmdBlockHelp, MakePosition(bx, buttonsTop), kButtonWidth, kButtonHeight,
                 nullptr, 0);
  Fill();
  created = true;
  // Set last: the controls send notifications while they are made and filled, and the handlers in
  // WndProc use pointers that are not all set until here.
  ready = true;
}

// All the panels share one position and lie on top of each other; ShowPanel decides which is seen.
// The helper also files each panel under its kind, which is how ShowPanel finds it.
void DataPacketItemDialog::BuildPanels(int top) {
  const uint32_t at = MakePosition(kMargin, top);
  auto panel = [&](PacketValuePanel kind, int width, int height) {
    auto* p = new CQelPanel(this, 0, at, width, height, false);
    panels[Index(kind)] = p;
    return p;
  };
  CQelPanel* p = panel(PacketValuePanel::Character, kPanelWidth, 60);
  new CQelLabel(p, u"Символ:", QEL_POS_AUTO, false, kLabelWidth, kRowHeight, -1);
  characterEdit = new CQelEdit(p, 0, QEL_POS_AUTO, 30, 21, false, 1);

  p = panel(PacketValuePanel::Truth, kPanelWidth, 30);
  new CQelLabel(p, nullptr, QEL_POS_AUTO, false, kLabelWidth, 18, -1);
  truthBox = new CQelCheckBox(p, u"Истина", false, 0, QEL_POS_AUTO, 120, 18);

  p = panel(PacketValuePanel::Integer, kPanelWidth, 60);
  new CQelLabel(p, u"Значение:", MakePosition(0, 0), false, kLabelWidth, kRowHeight, -1);
  // Made without real limits; ShowIntegerFields sets those of the current type and width.
  decimalEdit = new CQelSpinEdit(p, 0, true, 0, 0, 1, 0, 150);
  // Moves the decimal field to the spot where the hex field stands, since one of the two is shown
  // at a time. SWP_NOSIZE makes the zero width and height count for nothing.
  SetWindowPos(decimalEdit->hwnd, nullptr, kLabelWidth, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  hexEdit = new CQelEdit(p, 0, MakePosition(kLabelWidth, 0), 150, 21, false, 16);
  hexBox = new CQelCheckBox(p, u"Редактировать как HEX", false, 0, MakePosition(kLabelWidth, 25 + 4), 200, 18);

  p = panel(PacketValuePanel::Real, kPanelWidth, 60);
  new CQelLabel(p, u"Значение:", QEL_POS_AUTO, false, kLabelWidth, kRowHeight, -1);
  realEdit = new CQelSpinEdit(p, 0, false, 0, 0, 1.5, 0, 150);
  realEdit->multiplicative = true;

  p = panel(PacketValuePanel::Text, kPanelWidth, 120);
  new CQelLabel(p, u"Значение:", QEL_POS_AUTO, false, kLabelWidth, kRowHeight, -1);
  p->GetFlowCursor()->NewLine();
  textEdit = new CQelMemo(p, 0, QEL_POS_AUTO, 420, 80, 0, false, false, true, 0, false);

  p = panel(PacketValuePanel::Port, kPanelWidth, 60);
  // In a send packet the value comes from an input of the block; in a receive packet it goes to an
  // output.
  portLabel = new CQelLabel(p, edit.send ? u"Вход:" : u"Выход", QEL_POS_AUTO, false, 88, kRowHeight, -1);
  portBox = new CQelComboBox(p, 0, false, QEL_POS_AUTO, 200, kRowHeight);

  p = panel(PacketValuePanel::Length, 500 - 2 * kMargin, 80);
  new CQelInfoBox(p, u"Данное поле заполняется числом, равному размеру сообщения в байтах, минус n", QEL_POS_TOP,
                  500, 50, 0);
  new CQelLabel(p, u"Значение n:", QEL_POS_AUTO, false, kLabelWidth, kRowHeight, -1);
  lengthEdit = new CQelSpinEdit(p, 0, true, 0, 0, 1, 0, 120);

  p = panel(PacketValuePanel::Checksum, kPanelWidth, kChecksumPanelHeight);
  new CQelLabel(p, u"Смещение (в байтах), с которого начинает расчитываться контрольная сумма:", QEL_POS_AUTO, false,
                300, 2 * kRowHeight, -1);
  // These limits are asked for once, while the panels are built; nothing later in the dialog
  // renews them.
  const PacketIntLimits offsets = edit.StartOffsetLimits();
  startOffsetEdit = new CQelSpinEdit(p, 0, true, static_cast<double>(offsets.minimum),
                                     static_cast<double>(offsets.maximum), 1, 0, 120);
  p->GetFlowCursor()->NewLine();
  new CQelLabel(p, u"Метод расчета CRC:", QEL_POS_AUTO, false, 150, kRowHeight, -1);
  methodBox = new CQelComboBox(p, 0, false, QEL_POS_AUTO, 270, kRowHeight);
  p->GetFlowCursor()->NewLine();
  initialLabel = new CQelLabel(p, u"Начальное значение (hex):", QEL_POS_AUTO, false, 150, kRowHeight, -1);
  initialEdit = new CQelEdit(p, 0, QEL_POS_AUTO, 120, 21, false, 8);
  p->GetFlowCursor()->NewLine();
  polynomialLabel = new CQelLabel(p, u"Полином (hex):", QEL_POS_AUTO, false, 150, kRowHeight, -1);
  polynomialEdit = new CQelEdit(p, 0, QEL_POS_AUTO, 120, 21, false, 8);
  p->GetFlowCursor()->NewLine();
  // An empty label as wide as those above fills the label column, so the check box lines up with
  // the fields.
  new CQelLabel(p, nullptr, QEL_POS_AUTO, false, 150, 18, -1);
  reflectedBox = new CQelCheckBox(p, u"Обратный порядок бит", false, 0, QEL_POS_AUTO, 250, 18);
  p->GetFlowCursor()->NewLine();
  new CQelLabel(p, nullptr, QEL_POS_AUTO, false, 150, 18, -1);
  invertedBox = new CQelCheckBox(p, u"Инверсия всех бит в конце", false, 0, QEL_POS_AUTO, 250, 18);
}

// Fills the lists, which stay the same as long as the dialog is open, then shows the copy. Kinds
// and checksum methods are added in the order of their numbers, because their row is used directly
// as edit.kind and edit.method.
void DataPacketItemDialog::Fill() {
  for (const char16_t* name : kTypeNames) typeBox->AddItem(name, 0);
  kindBox->AddItem(u"Любое значение", 0);
  kindBox->AddItem(u"Константа", 1);
  kindBox->AddItem(edit.send ? u"Вход блока" : u"Выход блока", 2);
  kindBox->AddItem(u"Длина сообщения-n", 3);
  kindBox->AddItem(u"Контрольная сумма", 4);
  for (int32_t kind = 0; kind < CHECKSUM_KIND_COUNT; ++kind) methodBox->AddItem(GetChecksumKindName(kind), kind);
  // A port's row need not equal its index, so the index is kept as the row's data and looked up
  // from there.
  for (const PacketPortChoice& choice : PacketPortChoices(*item->packet))
    portBox->AddItem(choice.name.c_str(), choice.index);
  SetTextOf(realEdit, edit.realText);
  // The real field shows the value its own way: the value stays exact while that text stays.
  edit.realShownText = edit.realText = TextOf(realEdit);
  ShowEdit();
}

// Writes the whole copy into the controls, both at the start and when a list closes without a
// choice. The order matters in one place: UpdateChecksumControls reads the method from its box, so
// the box must be set before it.
void DataPacketItemDialog::ShowEdit() {
  // Cleared first, so a port that has no row leaves the box empty instead of showing an earlier
  // choice.
  Select(portBox, -1);
  for (int entry = 0, count = static_cast<int>(portBox->Send(CB_GETCOUNT)); entry < count; ++entry)
    if (portBox->Send(CB_GETITEMDATA, static_cast<WPARAM>(entry)) == edit.port) Select(portBox, entry);
  Select(typeBox, edit.type);
  Select(kindBox, edit.kind);
  SetTextOf(characterEdit, edit.character);
  Check(truthBox, edit.truth);
  SetTextOf(decimalEdit, edit.decimalText);
  SetTextOf(hexEdit, edit.hexText);
  SetTextOf(textEdit, edit.text);
  SetTextOf(lengthEdit, edit.lengthText);
  SetTextOf(startOffsetEdit, edit.startOffsetText);
  Select(methodBox, edit.method);
  SetTextOf(initialEdit, edit.initialText);
  SetTextOf(polynomialEdit, edit.polynomialText);
  Check(reflectedBox, edit.reflected);
  Check(invertedBox, edit.inverted);
  SetTextOf(commentEdit, edit.comment);
  FillWidths();
  ShowIntegerFields();
  UpdateChecksumControls();
  EnableWindow(kindBox->hwnd, !PacketKindLocked(edit.type));
  ShowPanel(edit.Panel());
}

// The way back from the controls to the copy, except for type, width, kind and hex view: the
// handlers of those controls set them, because a change there also affects other fields.
void DataPacketItemDialog::ReadFields() {
  edit.character = TextOf(characterEdit);
  edit.truth = truthBox->IsChecked();
  edit.decimalText = TextOf(decimalEdit);
  edit.hexText = TextOf(hexEdit);
  edit.realText = TextOf(realEdit);
  edit.text = TextOf(textEdit);
  const int port = Selection(portBox);
  // Takes the port index from the row's data: row 0 with data 3 gives port 3. An empty box gives
  // -1.
  edit.port = port >= 0 ? static_cast<int32_t>(portBox->Send(CB_GETITEMDATA, static_cast<WPARAM>(port))) : -1;
  edit.lengthText = TextOf(lengthEdit);
  edit.startOffsetText = TextOf(startOffsetEdit);
  edit.method = Selection(methodBox);
  edit.initialText = TextOf(initialEdit);
  edit.polynomialText = TextOf(polynomialEdit);
  edit.reflected = reflectedBox->IsChecked();
  edit.inverted = invertedBox->IsChecked();
  edit.comment = TextOf(commentEdit);
}

// The widths on offer depend on the type alone, so this runs after a new type or a full redisplay
// and not after a new width.
void DataPacketItemDialog::FillWidths() {
  std::vector<PacketWidthEntry> entries = PacketWidthEntries(edit.type);
  Show(widthLabel, !entries.empty());
  Show(widthBox, !entries.empty());
  if (entries.empty()) return;  // the list keeps its last entries
  widthBox->Send(CB_RESETCONTENT);
  for (const PacketWidthEntry& entry : entries) widthBox->AddItem(entry.text.c_str(), entry.width);
  // widthIndex is a row in this list, not a width; the width itself is the row's data.
  Select(widthBox, edit.widthIndex);
}

// Brings the decimal, hex and real fields in line with the type and width. Limits are set before
// the texts, so each text arrives under the limits that now apply.
void DataPacketItemDialog::ShowIntegerFields() {
  const PacketIntLimits limits = edit.DecimalLimits();
  if (limits.minimum == 0 && limits.maximum == 0) {  // none
    decimalEdit->RemoveLimits();
  } else {
    decimalEdit->SetLimits(static_cast<double>(limits.minimum), static_cast<double>(limits.maximum));
  }
  // The real field's limits follow the width too: a FLOAT32 keeps no more than a single does, and
  // nothing nearer 0 than a single's least value but 0.
  const double realLimit = PacketRealLimit(edit.type, edit.Width());
  if (realLimit > 0) {
    realEdit->SetLimits(-realLimit, realLimit);
  } else {
    realEdit->RemoveLimits();
  }
  realEdit->holdsSingle = realLimit > 0;
  SetTextOf(decimalEdit, edit.decimalText);
  SetTextOf(hexEdit, edit.hexText);
  if (TextOf(realEdit) != edit.realText) SetTextOf(realEdit, edit.realText);
  Show(decimalEdit, !edit.asHex);
  Show(hexEdit, edit.asHex);
  Check(hexBox, edit.asHex);
  // Where the type and width fix the view, the box still shows which one is in force but cannot be
  // clicked.
  EnableWindow(hexBox->hwnd, !PacketHexViewLocked(edit.type, edit.Width()));
}

void DataPacketItemDialog::ShowPanel(PacketValuePanel shown) {
  // The null test passes over a slot for which BuildPanels made no panel; when such a kind is
  // asked for, every panel is hidden.
  for (int i = 0; i < 9; ++i)
    if (panels[i]) Show(panels[i], i == Index(shown));
}

// Picks the state a new choice starts from. With a list open it is the snapshot, so moving from
// CHAR over BOOL to INTx gives the same as choosing INTx at once, and conversions on the way do
// not add up. With the list closed it is what the fields hold now, typed text included.
void DataPacketItemDialog::TakeChoiceBase() {
  if (beforeList) {
    edit = *beforeList;
  } else {
    ReadFields();
  }
}

void DataPacketItemDialog::OnTypeChanged() {
  TakeChoiceBase();
  // The type in force chosen again changes nothing (its width stays the one chosen).
  if (Selection(typeBox) != edit.type) {
    edit.ChooseType(Selection(typeBox));
    edit.ShowKeptValues();
  }
  FillWidths();
  // The copy may just have been put back to the snapshot or given a new type, so the kind box is
  // set from it again, and locked where the type leaves no choice of kind.
  Select(kindBox, edit.kind);
  EnableWindow(kindBox->hwnd, !PacketKindLocked(edit.type));
  ShowIntegerFields();
  ShowPanel(edit.Panel());
}

// Like a change of type, but the width list is not refilled: its entries have not changed, and a
// reset would disturb the list in use.
void DataPacketItemDialog::OnWidthChanged() {
  TakeChoiceBase();
  if (Selection(widthBox) != edit.widthIndex) {
    edit.ChooseWidth(Selection(widthBox));
    edit.ShowKeptValues();
  }
  ShowIntegerFields();
  ShowPanel(edit.Panel());
}

void DataPacketItemDialog::OnKindChanged() {
  // Without a snapshot the fields need not be read: nothing here writes a text, so typed values
  // stay in their controls until the next ReadFields.
  if (beforeList) edit = *beforeList;
  edit.kind = Selection(kindBox);
  EnableWindow(kindBox->hwnd, !PacketKindLocked(edit.type));
  ShowPanel(edit.Panel());
}

// The typed texts are read first because SetHexView works on the copy. ShowIntegerFields then runs
// whatever the result, so after a refused switch the check box goes back to the view still in
// force.
void DataPacketItemDialog::OnHexToggled() {
  ReadFields();
  const PacketHexSwitch result = edit.SetHexView(!edit.asHex);
  ShowIntegerFields();
  // The view stays, with the text the user typed or the value the decimal field cannot show.
  if (result == PacketHexSwitch::kNotANumber) RefuseHexText(hexEdit);
  if (result == PacketHexSwitch::kBeyondDecimal) {
    const PacketIntLimits limits = edit.DecimalViewLimits();
    Refuse(hexEdit, FormatString(kBeyondDecimalViewMessage, TextOf(hexEdit).c_str(),
                                 static_cast<long long>(limits.minimum), static_cast<long long>(limits.maximum)));
  }
}

void DataPacketItemDialog::UpdateChecksumControls() {
  // The method is read from the box and not from the copy, so the fields follow the choice at
  // once; edit.method catches up at the next ReadFields.
  const PacketChecksumFields fields = PacketChecksumFieldsOf(Selection(methodBox));
  Show(initialLabel, fields.initial);
  Show(initialEdit, fields.initial);
  Show(polynomialLabel, fields.polynomial);
  Show(polynomialEdit, fields.polynomial);
  Show(reflectedBox, fields.flags);
  Show(invertedBox, fields.flags);
}

void DataPacketItemDialog::RefuseHexText(CQelEdit* field) {
  Refuse(field, FormatString(kNotAHexNumberMessage, TextOf(field).c_str()));
}

// The message comes first, since its window takes the focus. After it the field gets the focus
// with its whole text selected, so typing replaces the refused value.
void DataPacketItemDialog::Refuse(CQelCustomEdit* field, const std::u16string& message) {
  GetUserDialogs().ShowMessage(hwnd, message.c_str(), u"Ошибка", MB_ICONERROR);
  SetFocus(field->hwnd);
  field->Send(EM_SETSEL, 0, -1);
}

// OK's check of the hexadecimal fields in view: one that is not a hexadecimal number is refused
// with its reason; a value the item or its checksum method cannot keep shows the value kept, and
// OK waits for the user to see it. The focus goes to the field.
bool DataPacketItemDialog::HexFieldsRead() {
  // Two passes, so that no value is corrected while another field still holds unreadable text.
  // IsWindowVisible also looks at the parent, so a field on a hidden panel is skipped even if it
  // is not hidden itself.
  for (CQelEdit* field : {hexEdit, initialEdit, polynomialEdit}) {
    if (!IsWindowVisible(field->hwnd)) continue;
    if (ReadTypedHex(TextOf(field).c_str()).kind != TypedNumberKind::kNotANumber) continue;
    RefuseHexText(field);
    return false;
  }
  for (CQelEdit* field : {hexEdit, initialEdit, polynomialEdit}) {
    if (!IsWindowVisible(field->hwnd) || !ShowHexCorrection(field)) continue;
    SetFocus(field->hwnd);
    field->Send(EM_SETSEL, 0, -1);
    return false;
  }
  return true;
}

// True means that the text in the field has just been replaced by the value that can be kept. The
// integer's hex field is limited by type and width, the other two by the checksum method.
bool DataPacketItemDialog::ShowHexCorrection(CQelEdit* field) {
  if (field == hexEdit) return ShowHexCorrection(ReadPacketHexView(edit.type, edit.Width(), TextOf(hexEdit)));
  const PacketHexReading read = ReadPacketChecksumField(Selection(methodBox), TextOf(field));
  if (!read.number || !read.limited) return false;
  SetTextOf(field, PacketChecksumFieldText(read.value));
  return true;
}

// Text that is no number is left as typed and gives false; refusing it is the task of the callers
// that show a message.
bool DataPacketItemDialog::ShowHexCorrection(const PacketHexReading& read) {
  if (!read.number || !read.limited) return false;
  SetTextOf(hexEdit, PacketHexViewText(edit.type, edit.Width(), read.value));
  return true;
}

// Shows the corrected value as soon as the focus leaves the field. If the focus went to a button
// other than Cancel, the user is brought back to see the correction; Cancel is let through because
// it discards the value anyway. The return is posted, so that the focus does not move again in the
// middle of the present change.
void DataPacketItemDialog::OnHexFieldLeft(CQelEdit* field) {
  if (!IsWindowVisible(field->hwnd) || !ShowHexCorrection(field)) return;
  const CQelButton* clicked = PushButtonBeingClicked(GetFocus());
  if (clicked && clicked->modalResult != kModalCancel)
    PostMessageW(hwnd, kBackToHexFieldMessage, reinterpret_cast<WPARAM>(field->hwnd), 0);
}

// The spin edits in view take their typed text as leaving them does; one refused or limited keeps
// the dialog open on it (it says why, or shows the limit).
bool DataPacketItemDialog::SpinFieldsTaken() {
  // Fields on hidden panels are passed over, so a leftover value of another kind cannot hold up
  // OK. The first field that refuses ends the loop.
  for (CQelSpinEdit* field : {decimalEdit, realEdit, lengthEdit, startOffsetEdit})
    if (IsWindowVisible(field->hwnd) && !field->CommitTyped()) return false;
  return true;
}

// The steps before ReadFields may rewrite texts in the controls, so the copy is read after them.
// Each early return leaves the item as it was and the dialog open.
void DataPacketItemDialog::Apply() {
  if (!SpinFieldsTaken() || !HexFieldsRead()) return;
  ReadFields();
  const std::u16string unwritable = PacketTextRefusal(edit);
  if (!unwritable.empty()) {
    Refuse(edit.type == PACKET_CHAR ? static_cast<CQelCustomEdit*>(characterEdit) : textEdit, unwritable);
    return;
  }
  // The host is told while the item still has its old values; the next line overwrites them.
  if (host) host->NotifyChange();
  ApplyPacketItem(edit, *item);
  // Posted and not sent, so this handler finishes before the window closes; the modal result
  // travels in wParam.
  PostMessageW(hwnd, WM_CLOSE, kModalOk, 0);
}

LRESULT DataPacketItemDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!ready) return CQelForm::WndProc(message, wParam, lParam);
  // Posted by OnHexFieldLeft. By the time it arrives another panel may be in view, so the field is
  // checked for visibility once more.
  if (message == kBackToHexFieldMessage) {
    for (CQelEdit* field : {hexEdit, initialEdit, polynomialEdit})
      if (reinterpret_cast<HWND>(wParam) == field->hwnd && IsWindowVisible(field->hwnd)) {
        SetFocus(field->hwnd);
        field->Send(EM_SETSEL, 0, -1);
      }
    return 0;
  }
  if (message == QM_LISTCLOSED) {
    // The choice confirmed is shown already; none gives back all the dialog held before.
    if (beforeList && wParam == 0) {
      edit = *beforeList;
      beforeList.reset();
      ShowEdit();
    }
    // Ends the snapshot in every case; if it stayed, the next change on a closed list would start
    // from these old values and lose what was typed since.
    beforeList.reset();
    return 1;
  }
  // This does not end the handling: the notification goes on through the tests below and reaches
  // the base form.
  if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS)
    for (CQelEdit* field : {hexEdit, initialEdit, polynomialEdit})
      if (reinterpret_cast<HWND>(lParam) == field->hwnd) OnHexFieldLeft(field);
  if (message == WM_COMMAND) {
    const HWND from = reinterpret_cast<HWND>(lParam);
    const WORD code = HIWORD(wParam);
    if (from == typeBox->hwnd || from == widthBox->hwnd || from == kindBox->hwnd || from == methodBox->hwnd) {
      if (code == CBN_DROPDOWN) {
        // The fields are read before the copy is taken, so text typed just before the list opened
        // is part of what comes back.
        ReadFields();
        beforeList = edit;
      }
      if (IsSelectionNotice(wParam)) {
        if (from == typeBox->hwnd) OnTypeChanged();
        if (from == widthBox->hwnd) OnWidthChanged();
        if (from == kindBox->hwnd) OnKindChanged();
        if (from == methodBox->hwnd) UpdateChecksumControls();
      }
      // List notifications go to the base form as well, after the dialog has acted on them.
      return CQelForm::WndProc(message, wParam, lParam);
    }
    if (from == hexBox->hwnd && (code == BN_CLICKED || code == 1)) OnHexToggled();
    else if (from == okButton->hwnd && (code == BN_CLICKED || code == 1)) Apply();
    else if (LOWORD(wParam) == kCmdBlockHelp) OpenHelpPage(hwnd, u"DataPacketItemDialog");
    else return CQelForm::WndProc(message, wParam, lParam);
    return 0;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

// If no window could be made, the object is deleted here and the caller sees a cancel, with the
// item unchanged. Once ShowModal has run, the pointer is neither used nor deleted here.
int RunPacketItemDialog(DataPacketDialog* parent, BlockDialog* host, DataPacket::Item* item) {
  auto* dialog = new DataPacketItemDialog(parent, host, item);
  if (!dialog->hwnd) {
    delete dialog;
    return kModalCancel;
  }
  return dialog->ShowModal();
}
