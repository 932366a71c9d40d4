// The fuzzy dialog's edits: adding, deleting and moving variables and functions with the block's
// ports, and the variable and function panels' fields (names checked as typed, range, kind,
// parameters).
#include "fuzzy/fuzzy_dialog_ui.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/editor_form.h"
#include "app/main_form.h"
#include "fuzzy/mf_editor_ui.h"
#include "fuzzy/system_editing.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/edits.h"
#include "ui/list_controls.h"
#include "ui/spin_edit.h"
#include "ui/user_dialogs.h"

using fuzzy::FuzzyVariable;
using fuzzy::MembershipFunction;

namespace {

constexpr char16_t kErrorCaption[] = u"Ошибка";

std::u16string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  GetWindowTextW(window, text.data(), length + 1);
  return AsU16(text.c_str());
}

}  // namespace

// ---- Structural edits ----------------------------------------------------------------------------

void FuzzyDialog::AfterStructuralChange() {
  if (MainForm* main = GetMainForm())
    if (EditorForm* form = main->FindEditorForm(fuzzyBlock->scheme)) InvalidateRect(form->hwnd, nullptr, FALSE);
  RebuildEditors();
}

void FuzzyDialog::AddVariable(bool isOutput) {
  if (EditsLocked() || !fuzzy::CanAddVariable(fuzzyBlock->system, isOutput)) return;
  NotifyChange();
  const int32_t index = fuzzy::AddVariable(*fuzzyBlock, isOutput);
  if (index < 0) return;
  AfterStructuralChange();
  FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, isOutput, index);
  HTREEITEM item = tree->InsertItem(isOutput ? outputsRoot : inputsRoot, 0, v->name, isOutput ? kTreeOutput : kTreeInput,
                                    -1, reinterpret_cast<LPARAM>(v));
  TreeView_EnsureVisible(tree->hwnd, item);
  TreeView_SelectItem(tree->hwnd, item);
}

void FuzzyDialog::AddMembershipFunction() {
  HTREEITEM item = SelectedItem();
  if (EditsLocked() || !item) return;
  int image = tree->GetItemImage(item);
  if (image == kTreeFunction) {
    item = TreeView_GetParent(tree->hwnd, item);
    image = item ? tree->GetItemImage(item) : kTreeRules;
  }
  if (!item || (image != kTreeInput && image != kTreeOutput)) return;
  auto* v = reinterpret_cast<FuzzyVariable*>(tree->GetItemData(item));
  if (!v || !fuzzy::CanAddFunction(*v)) return;
  NotifyChange();
  MembershipFunction* f = fuzzy::MakeMiddleTrapezoid(*v);
  const std::u16string name = fuzzy::FreeFunctionName(*v, u"mf", fuzzy::kFirstAddedFunctionNumber);
  if (fuzzy::AppendFunction(fuzzyBlock->system, *v, f, name.c_str()) < 0) return;
  HTREEITEM added = AddFunctionItem(item, f);
  TreeView_EnsureVisible(tree->hwnd, added);
  TreeView_SelectItem(tree->hwnd, added);
  RefreshEditorOf(f);
}

void FuzzyDialog::DeleteSelected() {
  HTREEITEM item = SelectedItem();
  if (EditsLocked() || !item || !TreeView_GetParent(tree->hwnd, item) || !tree->GetItemData(item)) return;
  const int image = tree->GetItemImage(item);
  char16_t question[fuzzy::kRuleTextLength];
  if (image == kTreeFunction) {
    auto* f = reinterpret_cast<MembershipFunction*>(tree->GetItemData(item));
    FormatText(question, fuzzy::kRuleTextLength, u"Удалить функцию принадлежности \"%s\"?", f->name ? f->name : u"Без имени");
    if (GetUserDialogs().ShowMessage(hwnd, question, u"Удаление", MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    bool isOutput;
    int32_t variable, index;
    if (!fuzzy::FindFunctionVariable(fuzzyBlock->system, f, isOutput, variable, index)) return;
    NotifyChange();
    ForgetFunction(f);
    fuzzy::RemoveFunction(fuzzyBlock->system, *fuzzy::VariableAt(fuzzyBlock->system, isOutput, variable), index);
    RefreshVariableEditor(isOutput, variable);
    ShowRulesPanel();
    return;
  }
  auto* v = reinterpret_cast<FuzzyVariable*>(tree->GetItemData(item));
  const bool isOutput = image == kTreeOutput;
  FormatText(question, fuzzy::kRuleTextLength, isOutput ? u"Удалить выход \"%s\"?" : u"Удалить вход \"%s\"?",
             v->name ? v->name : u"Без имени");
  if (GetUserDialogs().ShowMessage(hwnd, question, u"Удаление", MB_ICONQUESTION | MB_YESNO) != IDYES) return;
  const int32_t index = isOutput ? fuzzyBlock->system.IndexOfOutput(v) : fuzzyBlock->system.IndexOfInput(v);
  if (index < 0) return;
  NotifyChange();
  for (MembershipFunction* f : v->functions) ForgetFunction(f);
  const bool handling = created;
  created = false;
  TreeView_DeleteItem(tree->hwnd, item);
  created = handling;
  currentVariable = -1;
  currentFunction = nullptr;
  ShowRulesPanel();
  fuzzy::DeleteVariable(*fuzzyBlock, isOutput, index);
  AfterStructuralChange();
  UpdateTreeCommands(true);
}

void FuzzyDialog::MoveSelected(int direction) {
  if (!CanMoveSelected(direction)) return;
  HTREEITEM item = SelectedItem();
  const bool isOutput = tree->GetItemImage(item) == kTreeOutput;
  auto* v = reinterpret_cast<FuzzyVariable*>(tree->GetItemData(item));
  const int32_t index = isOutput ? fuzzyBlock->system.IndexOfOutput(v) : fuzzyBlock->system.IndexOfInput(v);
  NotifyChange();
  for (FuzzyMFEditor* editor : editors) editor->Select(nullptr);
  currentFunction = nullptr;
  fuzzy::MoveVariable(*fuzzyBlock, isOutput, index, direction);
  const bool handling = created;
  created = false;
  RefillVariableItem(VariableItem(isOutput, index), fuzzy::VariableAt(fuzzyBlock->system, isOutput, index));
  HTREEITEM moved = VariableItem(isOutput, index + direction);
  RefillVariableItem(moved, v);
  created = handling;
  AfterStructuralChange();
  TreeView_SelectItem(tree->hwnd, moved);
  UpdateTreeCommands(false);
}

// ---- Panel edits ---------------------------------------------------------------------------------

void FuzzyDialog::ShowError(const char16_t* text, CQelControl* focus) {
  GetUserDialogs().ShowMessage(hwnd, text, kErrorCaption, MB_ICONERROR);
  if (focus && focus->hwnd) SetFocus(focus->hwnd);
}

void FuzzyDialog::OnVariableName() {
  const bool isOutput = currentVariableIsOutput != 0;
  FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, isOutput, currentVariable);
  if (!v || EditsLocked()) return;
  const std::u16string name = fuzzy::TrimName(WindowText(variableNameEdit->hwnd).c_str());
  const fuzzy::NameCheck check = fuzzy::CheckVariableName(fuzzyBlock->system, v, name);
  if (check == fuzzy::NameCheck::kEmpty) return;
  if (check != fuzzy::NameCheck::kAccepted) {
    ShowError(fuzzy::NameCheckMessage(check, false), variableNameEdit);
    return;
  }
  NotifyChange();
  if (!fuzzy::RenameVariable(*fuzzyBlock, isOutput, currentVariable, name)) return;
  RefreshVariableEditor(isOutput, currentVariable);
  if (HTREEITEM item = VariableItem(isOutput, currentVariable)) tree->SetItemText(item, v->name);
}

// The number typed so far; false while the text holds none yet ("", "-", an overflow): nothing
// is applied then, and the field settles its text when it loses the focus.
bool FuzzyDialog::ReadTypedNumber(CQelSpinEdit* edit, double& typed) {
  char16_t text[CQelSpinEdit::kReadLimit] = {};
  GetWindowTextW(edit->hwnd, AsWide(text), CQelSpinEdit::kReadLimit);
  if (!TryParseDouble(text, &typed) || !std::isfinite(typed)) return false;
  edit->GetValue();  // takes the text over
  return true;
}

// A field whose value the dialog had to correct shows the value applied at once, so that the
// field and the block never disagree; the caret stays at the end for further typing.
void FuzzyDialog::ShowApplied(CQelSpinEdit* edit, double typed, double applied) {
  if (applied == typed) return;
  const bool handling = created;
  created = false;
  edit->SetValue(applied);
  created = handling;
  const int length = GetWindowTextLengthW(edit->hwnd);
  edit->Send(EM_SETSEL, static_cast<WPARAM>(length), length);
}

void FuzzyDialog::OnRange(bool isTo) {
  FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, currentVariableIsOutput != 0, currentVariable);
  CQelSpinEdit* edit = isTo ? toEdit : fromEdit;
  double typed;
  if (!v || EditsLocked() || !ReadTypedNumber(edit, typed)) return;
  NotifyChange();
  if (isTo) {
    fuzzy::SetRangeMaximum(*v, typed);
    ShowApplied(toEdit, typed, v->max);
    fromEdit->maximum = v->max - fuzzy::kMinRangeSpan;
  } else {
    fuzzy::SetRangeMinimum(*v, typed);
    ShowApplied(fromEdit, typed, v->min);
    toEdit->minimum = v->min + fuzzy::kMinRangeSpan;
  }
  RefreshVariableEditor(currentVariableIsOutput != 0, currentVariable);
}

void FuzzyDialog::OnFunctionName() {
  if (!currentFunction || EditsLocked()) return;
  const std::u16string name = fuzzy::TrimName(WindowText(functionNameEdit->hwnd).c_str());
  if (name.empty()) return;
  if (fuzzy::HasForbiddenNameCharacter(name)) {
    ShowError(fuzzy::NameCheckMessage(fuzzy::NameCheck::kForbidden, true), functionNameEdit);
    return;
  }
  bool isOutput;
  int32_t variable, index;
  if (!fuzzy::FindFunctionVariable(fuzzyBlock->system, currentFunction, isOutput, variable, index)) return;
  FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, isOutput, variable);
  const fuzzy::NameCheck check = fuzzy::CheckFunctionName(*v, currentFunction, name);
  if (check != fuzzy::NameCheck::kAccepted) {
    ShowError(fuzzy::NameCheckMessage(check, true), functionNameEdit);
    return;
  }
  NotifyChange();
  if (!currentFunction->SetName(name.c_str())) return;
  RefreshVariableEditor(isOutput, variable);
  if (HTREEITEM item = FindItemByData(TreeView_GetRoot(tree->hwnd), reinterpret_cast<LPARAM>(currentFunction)))
    tree->SetItemText(item, currentFunction->name);
}

void FuzzyDialog::OnKind() {
  MembershipFunction* old = currentFunction;
  const int k = static_cast<int>(kindBox->Send(CB_GETCURSEL));
  if (!old || EditsLocked() || k < 0 || k >= fuzzy::kMembershipFunctionKindCount) return;
  NotifyChange();
  bool isOutput;
  int32_t variable, index;
  if (!fuzzy::FindFunctionVariable(fuzzyBlock->system, old, isOutput, variable, index)) return;
  FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, isOutput, variable);
  const std::u16string name = fuzzy::TrimName(WindowText(functionNameEdit->hwnd).c_str());
  ForgetFunction(old);
  RefreshVariableEditor(isOutput, variable);
  MembershipFunction* f = fuzzy::ReplaceFunctionKind(fuzzyBlock->system, *v, index, k, name.c_str());
  if (!f) {
    ShowRulesPanel();
    return;
  }
  const bool handling = created;
  created = false;
  HTREEITEM item = AddFunctionItem(VariableItem(isOutput, variable), f);
  TreeView_SelectItem(tree->hwnd, item);
  created = handling;
  UpdateTreeCommands(true);
  if (FuzzyMFEditor* editor = EditorOf(isOutput, variable)) editor->Select(f);
  ShowMFPanel(f, true);
}

void FuzzyDialog::OnParameter(size_t row) {
  MembershipFunction* f = currentFunction;
  if (!f || EditsLocked() || row >= parameterEdits.size() || static_cast<int32_t>(row) >= f->parameterCount) return;
  CQelSpinEdit* edit = parameterEdits[row];
  double typed;
  if (!ReadTypedNumber(edit, typed)) return;
  NotifyChange();
  const double value = std::max(edit->minimum, std::min(typed, edit->maximum));
  ShowApplied(edit, typed, value);
  *f->parameters[row].value = value;
  const int32_t j = static_cast<int32_t>(row);
  for (size_t k = 0; k < parameterEdits.size() && static_cast<int32_t>(k) < f->parameterCount; ++k) {
    if (k == row) continue;
    const fuzzy::MFParameter& other = f->parameters[k];
    if (other.above == j) parameterEdits[k]->minimum = std::max(value, other.min);
    if (other.below == j) parameterEdits[k]->maximum = std::min(value, other.max);
  }
  RefreshEditorOf(f);
}
