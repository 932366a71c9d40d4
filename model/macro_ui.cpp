// Macro blocks and their port blocks in the program: placing a port block, the drawing of all
// three, and their dialogs (the macro's own, and the input box that names a port).
#include <windows.h>

#include "model/macro_ui.h"

#include <cstdlib>
#include <string>
#include <type_traits>

#include "app/block_help.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "model/macro.h"
#include "model/scheme.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/edits.h"
#include "ui/input_box.h"
#include "ui/labels.h"
#include "ui/painter.h"
#include "ui/qel_messages.h"
#include "ui/spin_edit.h"
#include "ui/user_dialogs.h"

namespace blk {

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kMacroFill = 0xCCCCFF;
constexpr COLORREF kCaptionColour = 0xFF0000;
constexpr COLORREF kPortNameColour = 0xFF0000;
constexpr int kArrowPenWidth = 2;
// Both port blocks draw at the level of their connector and write their name this far down.
constexpr int32_t kPortLevel = 10;
constexpr int32_t kPortNameTop = 3;
// Macro input: an arrowhead 7 pixels long and 10 high, its tip 8 pixels before the right edge,
// the name right-aligned 20 pixels before it.
constexpr int32_t kInputTipFromRight = 8;
constexpr int32_t kInputHeadLength = 7;
constexpr int32_t kInputHeadHalf = 5;
constexpr int32_t kInputNameFromRight = 20;
// Macro output: an arrowhead from the left edge, 14 high, its tip at 12; the name at 16.
constexpr int32_t kOutputTipX = 12;
constexpr int32_t kOutputHeadHalf = 7;
constexpr int32_t kOutputNameX = 16;

constexpr char16_t kDefaultCaption[] = u"Макроблок";
constexpr int kDialogWidth = 350;
constexpr int kDialogHeight = 230;
constexpr int kRowWidth = 320;
constexpr int kCaptionEditHeight = 21;
constexpr int kCheckBoxHeight = 18;
constexpr int kTickEditWidth = 120;
constexpr double kLeastTick = 1e-12;
constexpr double kLargestTick = 1000.0;
constexpr double kTickArrowFactor = 2.0;
constexpr double kProposedTick = 0.001;
// A tick of 0 or below would leave the inner scheme stepping for ever: refused as typed, not limited.
constexpr const char16_t* kTickNotPositive = u"Такт расчета должен больше нуля!";
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kOpenButtonWidth = 290;
constexpr int kOpenButtonHeight = 32;

// Repaints the editor of `scheme` when one is open.
void RepaintEditorOf(Scheme* scheme) {
  MainForm* main = GetMainForm();
  EditorForm* editor = main && scheme ? main->FindEditorForm(scheme) : nullptr;
  if (editor) InvalidateRect(editor->hwnd, nullptr, FALSE);
}

// Brings the inner scheme's editor to the front, or opens one titled with the macro's caption.
void ShowInnerEditor(Macro* macro) {
  MainForm* main = GetMainForm();
  if (!main || !macro->inner) return;
  if (EditorForm* editor = main->FindEditorForm(macro->inner)) {
    editor->BringToFront();
    return;
  }
  auto* editor = new EditorForm(macro->inner);  // the window owns it
  const char16_t* title = macro->caption && *macro->caption ? macro->caption : kDefaultCaption;
  SetWindowTextW(editor->hwnd, AsWide(title));
}

Input* PortRecord(Macro* macro, MacroInput* block) { return macro->inputs[block->portIndex]; }
Output* PortRecord(Macro* macro, MacroOutput* block) { return macro->outputs[block->portIndex]; }

// The port blocks' dialog: the input box proposes the port's name; a cancelled or empty answer
// keeps it, a name another port of the kind has or looks like is refused and the box asks again
// with the typed text. After any answer the block fits its name and the macro's editor shows the
// change.
template <typename PortBlock>
int RenamePort(PortBlock* block, const char16_t* prompt, ChangeCallback onChange, void* userValue) {
  constexpr bool isInput = std::is_same_v<PortBlock, MacroInput>;
  std::u16string shown = block->GetPortName() ? block->GetPortName() : u"";
  TypedPortName read;
  while (char16_t* text = InputBox(GetMainForm(), block->displayName, prompt, shown.c_str())) {
    shown = text;
    std::free(text);
    Macro* macro = block->GetAttachedMacro();
    read = macro ? ReadTypedPortName(*macro, isInput, block->portIndex, shown.c_str()) : TypedPortName{shown, u""};
    if (read.refusal.empty()) break;
    GetUserDialogs().ShowMessage(GetMainForm() ? GetMainForm()->hwnd : nullptr, read.refusal.c_str(), u"Ошибка",
                                 MB_ICONERROR);
    read = {};
  }
  const bool named = !read.name.empty();
  if (named) {
    if (onChange) onChange(userValue);
    if (Macro* macro = block->GetAttachedMacro()) PortRecord(macro, block)->SetName(read.name.c_str());
  }
  block->FitWidthToName();
  if (Macro* macro = block->GetAttachedMacro()) RepaintEditorOf(macro->scheme);
  return named ? kModalOk : kModalCancel;
}

// A port block just placed in an inner scheme becomes the macro's next port and may be renamed
// at once; elsewhere it stays unattached.
template <typename PortBlock>
void AttachPlacedPort(PortBlock* block) {
  if (!block->AttachAsNewPort()) return;
  RepaintEditorOf(block->GetAttachedMacro()->scheme);
  block->PropertyDialog(nullptr, nullptr);
}

void DrawArrowhead(CQelPainter* painter, POINT end1, POINT tip, POINT end2) {
  painter->SetPen(PS_SOLID, kArrowPenWidth, kBlack);
  MoveToEx(painter->dc, end1.x, end1.y, nullptr);
  LineTo(painter->dc, tip.x, tip.y);
  LineTo(painter->dc, end2.x, end2.y);
}

void DrawPortName(CQelPainter* painter, const char16_t* name, int32_t px, int32_t py, UINT align) {
  if (!name || !*name) return;
  HDC dc = painter->dc;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kPortNameColour);
  SetTextAlign(dc, align | TA_TOP);
  TextOutW(dc, px, py, AsWide(name), static_cast<int>(StringLength(name)));
}

}  // namespace

// ---- Macro -------------------------------------------------------------------------------------

void Macro::Draw(CQelPainter* painter) {
  DrawBox(painter, kMacroFill);
  DrawCaption(painter, caption, kCaptionColour);
}

MacroPropertyDialog::MacroPropertyDialog(Macro* macro) {
  Create(nullptr, macro->displayName ? macro->displayName : kDefaultCaption, QEL_POS_CENTERSCREEN, kDialogWidth,
         kDialogHeight, 0, false, false, true, true);
  created = false;  // no message is handled while the controls are built
  CQelFlowCursor* flow = GetFlowCursor();
  flow->BeginCenteredRows();
  new CQelLabel(this, u"Название:", QEL_POS_AUTO, false, kMeasureFromText, kMeasureFromText, -1);
  flow->NewLine();
  captionEdit = new CQelEdit(this, 0, QEL_POS_AUTO, kRowWidth, kCaptionEditHeight, false, 0);
  flow->NewLine();
  const bool hasOwnTick = macro->HasOwnTick();
  ownTickBox = new CQelCheckBox(this, u"Особый такт расчета для внутренней схемы", hasOwnTick, kMacroOwnTickBox,
                                QEL_POS_AUTO, kRowWidth, kCheckBoxHeight);
  flow->NewLine();
  tickLabel = new CQelLabel(this, u"Такт расчета (сек):", QEL_POS_AUTO, false, kMeasureFromText, kMeasureFromText, -1);
  tickEdit = new CQelSpinEdit(this, 0, false, kLeastTick, kLargestTick, kTickArrowFactor, 0, kTickEditWidth);
  tickEdit->multiplicative = true;
  tickEdit->notPositiveMessage = kTickNotPositive;
  tickEdit->SetValue(hasOwnTick ? macro->ownTick : kProposedTick);
  flow->NewLine();
  new CQelButton(this, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalOk);
  new CQelButton(this, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  new CQelButton(this, u"Помощь", 0, kCmdBlockHelp, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, 0);
  flow->NewLine();
  new CQelButton(this, u"Открыть внутреннюю схему", 0, 0, QEL_POS_AUTO, kOpenButtonWidth, kOpenButtonHeight, nullptr,
                 kMacroOpenInnerScheme);
  flow->CenterRows();
  // Set after the edit exists and before the user types: only the user's edits mark it modified.
  SetWindowTextW(captionEdit->hwnd, AsWide(macro->caption ? macro->caption : u""));
  captionEdit->Send(EM_SETMODIFY, FALSE);
  ShowTickRow(hasOwnTick);
  created = true;
}

void MacroPropertyDialog::ShowTickRow(bool visible) {
  tickLabel->SetVisible(visible);
  tickEdit->SetVisible(visible);
}

LRESULT MacroPropertyDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (created && message == WM_COMMAND) {
    if (LOWORD(wParam) == kMacroOwnTickBox) {
      ShowTickRow(ownTickBox->IsChecked());
      return 0;
    }
    if (LOWORD(wParam) == kCmdBlockHelp) {
      OpenHelpPage(hwnd, u"Macro");
      return 0;
    }
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

int Macro::PropertyDialog(ChangeCallback onChange, void* userValue) {
  auto* dialog = new MacroPropertyDialog(this);  // the window owns it
  HWND window = dialog->hwnd;
  const int result = dialog->ShowModal();
  // The dialog's window lives on until the caller's loop destroys it: its controls can be read.
  if (result == kModalCancel || !IsWindow(window)) return result;
  // Any other ending applies the edits, the caption's close button included.
  const bool boxChecked = dialog->ownTickBox->IsChecked();
  const double tick = dialog->tickEdit->GetValue();
  const bool captionEdited = dialog->captionEdit->Send(EM_GETMODIFY) != 0;
  if (captionEdited || boxChecked != HasOwnTick() || (boxChecked && tick != ownTick)) {
    if (onChange) onChange(userValue);
    std::free(caption);
    caption = dialog->captionEdit->GetText();  // null when empty
    ownTick = boxChecked ? tick : -1.0;
  }
  if (result == kMacroOpenInnerScheme) ShowInnerEditor(this);
  return result;
}

// ---- Port blocks -------------------------------------------------------------------------------

void MacroInput::OnInsert() { AttachPlacedPort(this); }

void MacroInput::Draw(CQelPainter* painter) {
  const int32_t right = x + width;
  const int32_t level = y + kPortLevel;
  const POINT tip = {right - kInputTipFromRight, level};
  const int32_t tail = tip.x - kInputHeadLength;
  DrawArrowhead(painter, {tail, level - kInputHeadHalf}, tip, {tail, level + kInputHeadHalf});
  painter->SetPen(PS_SOLID, 0, kBlack);
  MoveToEx(painter->dc, tip.x, tip.y, nullptr);
  LineTo(painter->dc, right, level);
  DrawPortName(painter, GetPortName(), right - kInputNameFromRight, y + kPortNameTop, TA_RIGHT);
}

int MacroInput::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return RenamePort(this, u"Введите название входа:", onChange, userValue);
}

void MacroOutput::OnInsert() { AttachPlacedPort(this); }

void MacroOutput::Draw(CQelPainter* painter) {
  const int32_t level = y + kPortLevel;
  DrawArrowhead(painter, {x, level - kOutputHeadHalf}, {x + kOutputTipX, level}, {x, level + kOutputHeadHalf});
  DrawPortName(painter, GetPortName(), x + kOutputNameX, y + kPortNameTop, TA_LEFT);
}

int MacroOutput::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return RenamePort(this, u"Введите название выхода:", onChange, userValue);
}

}  // namespace blk
