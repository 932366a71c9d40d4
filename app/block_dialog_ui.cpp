// The block dialogs' windows: BlockDialog's callback and help command, and the standard parameter
// dialog built from the block's parameter list.
#include "app/block_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/block_help.h"
#include "app/editor_form.h"
#include "model/format.h"
#include "platform/menu_math.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/qel_messages.h"
#include "ui/screen_size.h"
#include "ui/spin_edit.h"

namespace {

constexpr int kWideControl = 362;     // drop-down lists, check boxes, double fields and the hint
constexpr int kIntegerFieldWidth = 100;
constexpr int kChoiceHeight = 21;
constexpr int kCheckBoxHeight = 18;
constexpr int kHintHeight = 50;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;

// The choice list's lines ("a\nb\n" has two) into the drop-down list.
void AddChoices(CQelComboBox* combo, const char16_t* choices) {
  // `start` is the beginning of the current line and `c` looks for its end. With "a\nb\n", the
  // first newline adds "a" and the second adds "b", after which `start` rests on the terminator
  // and the loop ends. An empty line in the middle still adds an entry, so later entries keep
  // their index. A null list adds nothing.
  const char16_t* start = choices;
  for (const char16_t* c = choices; c && *start; ++c) {
    if (*c != u'\n' && *c) continue;
    combo->AddItem(std::u16string(start, c).c_str(), 0);
    // A last line without a newline ends at the terminator; stopping here keeps `c` from stepping
    // past the end of the string.
    if (!*c) break;
    start = c + 1;
  }
}

// Starts a new row unless the current one is still empty.
void StartRow(CQelContainer* form) {
  CQelFlowCursor* flow = form->GetFlowCursor();
  if (flow->x > flow->lineStart) flow->NewLine();
}

}  // namespace

const char16_t kExpressionHint[] =
    u"В поля можно писать математические выражения с использованием общих переменных. Например:\n"
    u"      2*myVar - myK";

// ---- BlockDialog -------------------------------------------------------------------------------

BlockDialog::BlockDialog(blk::Block* block, blk::ChangeCallback onChange, void* userValue)
    : block(block), onChange(onChange), userValue(userValue) {}

// The callback is optional; without one a change goes unreported.
void BlockDialog::NotifyChange() {
  if (onChange) onChange(userValue);
}

LRESULT BlockDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The notification code is not looked at, so the help id works the same from a button, a menu or
  // a key.
  if (message == WM_COMMAND && LOWORD(wParam) == kCmdBlockHelp) {
    OpenBlockHelp(hwnd, *block);
    return 0;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

// ---- StdPropertyDialog -------------------------------------------------------------------------

StdPropertyDialog::StdPropertyDialog(blk::Block* block, blk::ChangeCallback onChange, void* userValue)
    : onChange(onChange), userValue(userValue), block(block) {
  created = false;
  Create(g_mainForm, block->displayName ? block->displayName : u"", QEL_POS_CENTERSCREEN, kWidth,
         StdPropertyDialogHeight(block), 0, false, false, true, true);
  // While this is false, WndProc passes every message to the base form. Controls send commands
  // while they are being built and filled, and those must not run the enabling rule over a
  // half-built field list.
  created = false;
  if (!hwnd) return;
  GetFlowCursor()->BeginCenteredRows();
  for (blk::Parameter* p = block->firstParameter; p; p = p->next) AddField(p);
  if (StdPropertyDialogHasHint(block)) {
    StartRow(this);
    // A font wider than the layout assumes must not cut the note: it grows to its text.
    const int height = std::max<int>(kHintHeight, MeasureText(font, kExpressionHint, kWideControl).cy);
    auto* hint = new CQelLabel(this, kExpressionHint, QEL_POS_AUTO, false, kWideControl, height, -1);
    hint->SetBackColor(kExpressionHintColour);
  }
  StartRow(this);
  // WndProc knows OK by its window handle and closes the dialog only after Apply has accepted the
  // fields, so no modal result is given here as it is for the cancel button.
  okButton = new CQelButton(this, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, 0);
  new CQelButton(this, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  new CQelButton(this, u"Помощь", 0, kCmdBlockHelp, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, 0);
  GetFlowCursor()->CenterRows();
  // Reads the flow cursor's bottom, so every row must have been placed by now.
  GrowToFitContents();
  // Must come before the search for the first field to focus, which skips disabled controls.
  UpdateEnabledFields();
  for (const Field& f : fields) {
    auto* control = static_cast<CQelControl*>(f.parameter->control);
    if (control && IsWindowEnabled(control->hwnd)) {
      SetFocus(control->hwnd);
      break;
    }
  }
  created = true;
}

// One parameter becomes one row. A Boolean without choices gets a check box, a Boolean with
// choices or a choice parameter gets a label and a drop-down list, and the rest get a label and a
// spin edit. Exactly one of the three control pointers in the field is set, and ControlState and
// Apply tell the kinds apart by it.
void StdPropertyDialog::AddField(blk::Parameter* p) {
  StartRow(this);
  Field field = {p, nullptr, nullptr, nullptr};
  CQelControl* control = nullptr;
  if (p->kind == blk::PARAM_BOOL && !p->choices) {
    // A plug-in's caption is shown as written, as the labels of the other fields show theirs.
    field.check = new CQelCheckBox(this, menu::ShownAsWritten(p->caption ? p->caption : u"").c_str(),
                                   *p->BoolValue(), kControlId, QEL_POS_AUTO, kWideControl, kCheckBoxHeight);
    control = field.check;
  } else {
    new CQelLabel(this, FormatString(u"%s:", p->caption ? p->caption : u"").c_str(), QEL_POS_AUTO, false,
                  kMeasureFromText, kMeasureFromText, -1);
    if (p->kind == blk::PARAM_BOOL || p->IsChoice()) {
      field.choice = new CQelComboBox(this, kControlId, false, QEL_POS_AUTO, kWideControl, kChoiceHeight);
      AddChoices(field.choice, p->choices);
      // The list index is the value itself: with the choices "a\nb\n", a Boolean true selects "b",
      // and an integer 0 selects "a".
      field.choice->Send(CB_SETCURSEL, p->kind == blk::PARAM_BOOL ? (*p->BoolValue() ? 1 : 0) : *p->IntValue());
      control = field.choice;
    } else {
      const bool integer = p->kind == blk::PARAM_INT;
      field.number = new CQelSpinEdit(this, kControlId, integer, p->minimum, p->maximum, p->step, 0,
                                      integer ? kIntegerFieldWidth : kWideControl);
      field.number->keepOnFocusLoss = true;
      field.number->multiplicative = !integer;
      field.number->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(AsWide(p->text ? p->text : u"")));
      // Marked modified, so that the arrows and the enabling rule read the text, not a stale value.
      field.number->Send(EM_SETMODIFY, TRUE);
      control = field.number;
    }
  }
  // The parameter belongs to the block, not to the dialog, so this pointer stays in the model
  // until ReleaseParameters clears it.
  p->control = control;
  fields.push_back(field);
}

// The window grows when its contents need more room than the rows' shares (a wider font).
void StdPropertyDialog::GrowToFitContents() {
  // One spacing is kept free below the last row. With the bottom at 310, a spacing of 10 and a
  // client height of 300, 20 pixels are missing.
  const int needed = GetFlowCursor()->bottom + GetFlowCursor()->spacing;
  const int missing = needed - GetClientHeight();
  if (missing <= 0) return;
  RECT r;
  GetWindowRect(hwnd, &r);
  // The shortfall is measured in the client area but added to the whole window's height, which
  // works because the frame and caption keep their size.
  const int height = r.bottom - r.top + missing;
  const int screenHeight = ScreenMetrics(SM_CXSCREEN, SM_CYSCREEN).cy;
  // Left edge and width stay; only the vertical centring is redone. A height of 500 on a screen of
  // 1080 puts the top at 290.
  SetWindowPos(hwnd, nullptr, r.left, (screenHeight - height) / 2, r.right - r.left, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

const StdPropertyDialog::Field* StdPropertyDialog::FieldOf(const blk::Parameter* parameter) const {
  for (const Field& f : fields)
    if (f.parameter == parameter) return &f;
  return nullptr;
}

// Reads the state from the control, not from the parameter, so the enabling rule follows edits
// that have not been applied yet. A drop-down list with nothing selected gives -1 (CB_ERR).
int32_t StdPropertyDialog::ControlState(const Field& field) {
  if (field.choice) return static_cast<int32_t>(field.choice->Send(CB_GETCURSEL));
  if (field.check) return field.check->IsChecked() ? 1 : 0;
  return field.number ? field.number->GetInt() : 0;
}

void StdPropertyDialog::UpdateEnabledFields() {
  ApplyEnablingRule(
      block,
      [this](const blk::Parameter& enabling) {
        const Field* f = FieldOf(&enabling);
        // -1 stands for a parameter that has no field in this dialog.
        return f ? ControlState(*f) : static_cast<int32_t>(-1);
      },
      [](blk::Parameter& p, bool enabled) {
        if (p.control) static_cast<CQelControl*>(p.control)->Enable(enabled);
      });
}

bool StdPropertyDialog::Apply() {
  // edits[i] and texts[i] belong to fields[i]. Number fields hand over their text and the others
  // their state, so the parsing and refusing of numbers is left to ApplyParameterEdits.
  std::vector<ParameterEdit> edits(fields.size());
  std::vector<char16_t*> texts(fields.size(), nullptr);
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    if (f.number) {
      texts[i] = f.number->GetText();
      edits[i].text = texts[i];
    } else {
      edits[i].state = ControlState(f);
    }
  }
  blk::Parameter* refused = nullptr;
  const bool ok = ApplyParameterEdits(block, edits, onChange, userValue, &refused);
  // The edits point into these buffers, so they are freed only after the call. Entries of fields
  // without text are null, which free accepts.
  for (char16_t* text : texts) std::free(text);
  // The user goes back to the field to blame, its text selected to be typed over.
  auto* control = refused ? static_cast<CQelControl*>(refused->control) : nullptr;
  // SetFocus has no use on a disabled control, so the focus then stays where it is.
  if (!ok && control && IsWindowEnabled(control->hwnd)) {
    SetFocus(control->hwnd);
    control->Send(EM_SETSEL, 0, -1);
  }
  return ok;
}

void StdPropertyDialog::ReleaseParameters() {
  for (const Field& f : fields) f.parameter->control = nullptr;
}

LRESULT StdPropertyDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created || message != WM_COMMAND) return CQelForm::WndProc(message, wParam, lParam);
  const HWND from = reinterpret_cast<HWND>(lParam);
  // Code 0 is BN_CLICKED; higher codes such as BN_SETFOCUS also come from the button but are not
  // presses.
  if (okButton && from == okButton->hwnd && HIWORD(wParam) <= 1) {
    // One accepted OK closes the dialog; a second press before the close changes nothing more.
    if (!accepted && Apply()) {
      accepted = true;
      // Posted rather than sent, so this handler returns before the dialog starts to close.
      PostMessageW(hwnd, WM_CLOSE, kModalOk, 0);
    }
    return 0;
  }
  switch (LOWORD(wParam)) {
    // All fields share one id, so a command from whichever field re-evaluates the enabling of the
    // whole dialog; the base form still gets the message afterwards.
    case kControlId:
      UpdateEnabledFields();
      return CQelForm::WndProc(message, wParam, lParam);
    case kCmdBlockHelp:
      OpenBlockHelp(hwnd, *block);
      return 0;
    default:
      return CQelForm::WndProc(message, wParam, lParam);
  }
}
