// The fuzzy dialog's edits: adding, deleting and moving variables and functions with the block's
// ports (a deletion the rule text names asked first), renames carried into the rule text (only
// where its words name what was renamed), and the variable and function panels' fields (the
// variable's name taken when its field is left, the range and the parameters applied as typed
// within their limits, the function's name, the kind).
#include "fuzzy/fuzzy_dialog_ui.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/editor_form.h"
#include "app/main_form.h"
#include "fuzzy/mf_editor_ui.h"
#include "fuzzy/system_editing.h"
#include "model/format.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/edits.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/spin_edit.h"
#include "ui/user_dialogs.h"

using fuzzy::FuzzyVariable;
using fuzzy::MembershipFunction;

namespace {

constexpr char16_t kErrorCaption[] = u"Ошибка";
constexpr char16_t kDeletionCaption[] = u"Удаление";
// The questions before deleting what the rule text names, followed by what becomes of its rules.
constexpr char16_t kUsedFunctionQuestion[] = u"Функция принадлежности \"%s\" используется в правилах. Удалить ее?";
constexpr char16_t kUsedInputQuestion[] = u"Вход \"%s\" используется в правилах. Удалить его?";
constexpr char16_t kUsedOutputQuestion[] = u"Выход \"%s\" используется в правилах. Удалить его?";

// What a deletion does to the rules the text names, said after its question: `used` is what goes
// with its verb ("она используется"), `about` what the rules' conclusions are about ("ней").
std::u16string RulesAfterDeleting(const fuzzy::RuleTextLoss& loss, const char16_t* used, const char16_t* about) {
  if (loss.changedRules == 0) return FormatString(u" Правила, в которых %s, будут удалены.", used);
  if (loss.deletedRules == 0)
    return FormatString(u" Из правил, в которых %s, будут удалены заключения о %s.", used, about);
  return FormatString(
      u" Правила, в которых %s, будут удалены; из правил с другими заключениями будут удалены только заключения о %s.",
      used, about);
}

// The question about deleting function `name` that the rule text names.
std::u16string UsedFunctionQuestion(const char16_t* name, const fuzzy::RuleTextLoss& loss) {
  return FormatString(kUsedFunctionQuestion, name ? name : u"Без имени") +
         RulesAfterDeleting(loss, u"она используется", u"ней");
}

std::u16string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  GetWindowTextW(window, text.data(), length + 1);
  return AsU16(text.c_str());
}

}  // namespace

// ---- Structural edits ----------------------------------------------------------------------------

void FuzzyDialog::RepaintScheme() {
  if (MainForm* main = GetMainForm())
    if (EditorForm* form = main->FindEditorForm(fuzzyBlock->scheme)) InvalidateRect(form->hwnd, nullptr, FALSE);
}

void FuzzyDialog::AfterStructuralChange() {
  RepaintScheme();
  RebuildEditors();
}

void FuzzyDialog::AddVariable(bool isOutput) {
  if (EditsLocked() || !fuzzy::CanAddVariable(fuzzyBlock->system, isOutput)) return;
  LeaveTypedField();
  const std::vector<fuzzy::RuleTextClause> before = RuleTextClauses();
  NotifyChange();
  const int32_t index = fuzzy::AddVariable(*fuzzyBlock, isOutput);
  if (index < 0) return;
  FollowNamesInRuleText(before);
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
  LeaveTypedField();
  NotifyChange();
  MembershipFunction* f = fuzzy::MakeMiddleTrapezoid(*v);
  const std::u16string name = fuzzy::FreeFunctionName(*v, u"mf", fuzzy::kFirstAddedFunctionNumber);
  if (fuzzy::AppendFunction(fuzzyBlock->system, *v, f, name.c_str()) < 0) return;
  FollowAddedFunction(f);
  HTREEITEM added = AddFunctionItem(item, f);
  TreeView_EnsureVisible(tree->hwnd, added);
  TreeView_SelectItem(tree->hwnd, added);
  RefreshEditorOf(f);
}

void FuzzyDialog::DeleteSelected() {
  HTREEITEM item = SelectedItem();
  if (EditsLocked() || !item || !TreeView_GetParent(tree->hwnd, item) || !tree->GetItemData(item)) return;
  LeaveTypedField();
  const int image = tree->GetItemImage(item);
  if (image == kTreeFunction) {
    auto* f = reinterpret_cast<MembershipFunction*>(tree->GetItemData(item));
    const fuzzy::RuleTextLoss loss = TypedRulesLoss([f](const fuzzy::RuleTextClause& c) { return c.function == f; });
    const bool textNamesIt = loss.Any();
    const std::u16string question =
        textNamesIt ? UsedFunctionQuestion(f->name, loss)
                    : FormatString(u"Удалить функцию принадлежности \"%s\"?", f->name ? f->name : u"Без имени");
    if (GetUserDialogs().ShowMessage(hwnd, question.c_str(), kDeletionCaption, MB_ICONQUESTION | MB_YESNO) != IDYES)
      return;
    bool isOutput;
    int32_t variable, index;
    if (!fuzzy::FindFunctionVariable(fuzzyBlock->system, f, isOutput, variable, index)) return;
    if (textNamesIt && !CompileTypedRulesFirst()) return;
    NotifyChange();
    ForgetFunction(f);
    fuzzy::RemoveFunction(fuzzyBlock->system, *fuzzy::VariableAt(fuzzyBlock->system, isOutput, variable), index);
    RefreshVariableEditor(isOutput, variable);
    if (textNamesIt) ReplaceRuleText(fuzzy::FormatRuleList(fuzzyBlock->system));
    ShowRulesPanel();
    return;
  }
  auto* v = reinterpret_cast<FuzzyVariable*>(tree->GetItemData(item));
  const bool isOutput = image == kTreeOutput;
  // A rule may name the variable, or only one of its functions.
  const fuzzy::RuleTextLoss loss = TypedRulesLoss([v](const fuzzy::RuleTextClause& c) { return c.variable == v; });
  const bool textNamesIt = loss.Any();
  const char16_t* format = isOutput ? (textNamesIt ? kUsedOutputQuestion : u"Удалить выход \"%s\"?")
                                    : (textNamesIt ? kUsedInputQuestion : u"Удалить вход \"%s\"?");
  std::u16string question = FormatString(format, v->name ? v->name : u"Без имени");
  if (textNamesIt) question += RulesAfterDeleting(loss, u"он используется", u"нем");
  if (GetUserDialogs().ShowMessage(hwnd, question.c_str(), kDeletionCaption, MB_ICONQUESTION | MB_YESNO) != IDYES)
    return;
  const int32_t index = isOutput ? fuzzyBlock->system.IndexOfOutput(v) : fuzzyBlock->system.IndexOfInput(v);
  if (index < 0) return;
  if (textNamesIt && !CompileTypedRulesFirst()) return;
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
  if (textNamesIt) ReplaceRuleText(fuzzy::FormatRuleList(fuzzyBlock->system));
  UpdateTreeCommands(true);
}

// An editor's Delete asks nothing itself: the question comes here when the rule text names the
// function, unless the user has confirmed already (the editor's "delete all"). Once the typed
// rules are compiled for one deletion, the rest of the same command need not compile again.
LRESULT FuzzyDialog::OnEditorDeleting(WPARAM variableCode, LPARAM index) {
  FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, (variableCode & kFuzzyOutputCode) != 0,
                                       static_cast<int32_t>(variableCode & kFuzzyVariableIndexMask));
  if (!v || index < 0 || index >= v->MFCount()) return 0;
  MembershipFunction* f = v->functions[static_cast<size_t>(index)];
  const fuzzy::RuleTextLoss loss = ruleTextRewritePending || !f ? fuzzy::RuleTextLoss{}
                                   : TypedRulesLoss([f](const fuzzy::RuleTextClause& c) { return c.function == f; });
  if (loss.Any()) {
    if (!(variableCode & kFuzzyDeletionConfirmed)) {
      const std::u16string question = UsedFunctionQuestion(f->name, loss);
      if (GetUserDialogs().ShowMessage(hwnd, question.c_str(), kDeletionCaption, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return 1;
    }
    if (!CompileTypedRulesFirst()) return 1;
    // The editor removes the function once this returns: the text is written anew after it.
    ruleTextRewritePending = true;
    PostMessageW(hwnd, kRuleTextFromRulesMessage, 0, 0);
  }
  ForgetFunction(f);
  ShowRulesPanel();
  return 0;
}

// The editor's own question names the functions only; when the rule text names them, the
// question here says what becomes of its rules, and Yes compiles the typed rules first, as the
// single delete does.
LRESULT FuzzyDialog::OnEditorDeletingAll(WPARAM variableCode) {
  const bool isOutput = (variableCode & kFuzzyOutputCode) != 0;
  FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, isOutput,
                                       static_cast<int32_t>(variableCode & kFuzzyVariableIndexMask));
  if (!v || ruleTextRewritePending || EditsLocked()) return 0;
  const fuzzy::RuleTextLoss loss =
      TypedRulesLoss([v](const fuzzy::RuleTextClause& c) { return c.variable == v && c.function; });
  if (!loss.Any()) return 0;
  const std::u16string question =
      FormatString(kDeleteAllFunctionsQuestion, isOutput ? u"выходу" : u"входу", v->name ? v->name : u"") +
      RulesAfterDeleting(loss, u"они используются", u"них");
  if (GetUserDialogs().ShowMessage(hwnd, question.c_str(), kDeleteAllFunctionsCaption, MB_ICONQUESTION | MB_YESNO) !=
          IDYES ||
      !CompileTypedRulesFirst())
    return IDNO;
  // The editor removes the functions once this returns: the text is written anew after it.
  ruleTextRewritePending = true;
  PostMessageW(hwnd, kRuleTextFromRulesMessage, 0, 0);
  return IDYES;
}

void FuzzyDialog::MoveSelected(int direction) {
  if (!CanMoveSelected(direction)) return;
  LeaveTypedField();
  HTREEITEM item = SelectedItem();
  const bool isOutput = tree->GetItemImage(item) == kTreeOutput;
  auto* v = reinterpret_cast<FuzzyVariable*>(tree->GetItemData(item));
  const int32_t index = isOutput ? fuzzyBlock->system.IndexOfOutput(v) : fuzzyBlock->system.IndexOfInput(v);
  // A function named alone in the text is the first of that name in the variables' order.
  const std::vector<fuzzy::RuleTextClause> before = RuleTextClauses();
  NotifyChange();
  for (FuzzyMFEditor* editor : editors) editor->Select(nullptr);
  currentFunction = nullptr;
  fuzzy::MoveVariable(*fuzzyBlock, isOutput, index, direction);
  FollowNamesInRuleText(before);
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

// ---- Names the rules cannot name ------------------------------------------------------------------

void FuzzyDialog::RenameUnnamableNames() {
  if (fuzzy::UnnamableNames(fuzzyBlock->system).empty()) return;
  NotifyChange();
  const std::vector<fuzzy::NameChange> changes = fuzzy::RenameUnnamable(fuzzyBlock->system);
  fuzzyBlock->UpdatePorts();
  RepaintScheme();
  namesRenamed = fuzzy::NameChangesMessage(fuzzyBlock->system, changes, fuzzy::NamesFrom::kScheme);
  if (!namesRenamed.empty()) PostMessageW(hwnd, kNamesRenamedMessage, 0, 0);
}

// ---- The variable's name -------------------------------------------------------------------------

// Taken only when the field is left or Enter is pressed in it: a name typed over another never
// passes through the names between ("r", "ra", "rat"), and the field, the tree, the editor and
// the panel's title always show the one name in force. A refused name is said once the focus has
// settled, and the field shows the name in force again.
void FuzzyDialog::CommitVariableName() {
  const bool isOutput = currentVariableIsOutput != 0;
  FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, isOutput, currentVariable);
  if (!v || EditsLocked()) return;
  const std::u16string name = fuzzy::TrimName(WindowText(variableNameEdit->hwnd).c_str());
  const fuzzy::NameCheck check = fuzzy::CheckVariableName(fuzzyBlock->system, v, name);
  const std::u16string alike =
      check == fuzzy::NameCheck::kAccepted ? fuzzy::VariableLookAlikeRefusal(fuzzyBlock->system, v, name) : u"";
  if (!alike.empty()) {
    RefuseNameLater(alike, variableNameEdit);
  } else if (check == fuzzy::NameCheck::kAccepted && !StringsEqual(name.c_str(), v->name ? v->name : u"")) {
    const std::vector<fuzzy::RuleTextClause> before = RuleTextClauses();
    NotifyChange();
    if (fuzzy::RenameVariable(*fuzzyBlock, isOutput, currentVariable, name)) {
      RefreshVariableEditor(isOutput, currentVariable);
      if (HTREEITEM item = VariableItem(isOutput, currentVariable)) tree->SetItemText(item, v->name);
      // The rules hold the variable by its place, their text by its name: the text, as the user
      // left it, follows.
      FollowNamesInRuleText(before, v, nullptr);
    }
  } else if (check != fuzzy::NameCheck::kAccepted && check != fuzzy::NameCheck::kEmpty) {
    RefuseNameLater(fuzzy::NameCheckMessage(check, false), variableNameEdit);
  }
  ShowVariableName();
}

// The panel's title and name field show the current variable's name.
void FuzzyDialog::ShowVariableName() {
  const bool isOutput = currentVariableIsOutput != 0;
  FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, isOutput, currentVariable);
  const char16_t* name = v && v->name ? v->name : u"";
  char16_t title[fuzzy::kRuleTextLength];
  FormatText(title, fuzzy::kRuleTextLength, u"%s \"%s\"", isOutput ? u"Выход" : u"Вход", name);
  SetWindowTextW(variableTitle->hwnd, AsWide(title));
  InvalidateRect(variableTitle->hwnd, nullptr, TRUE);
  if (v && WindowText(variableNameEdit->hwnd) != name) SetTextQuietly(variableNameEdit, name);
}

void FuzzyDialog::RefuseNameLater(const std::u16string& message, CQelEdit* field) {
  nameRefusal = message;
  refusedNameField = field;
  PostMessageW(hwnd, kNameRefusedMessage, 0, 0);
}

void FuzzyDialog::OnNameRefused() {
  const std::u16string message = std::move(nameRefusal);
  nameRefusal.clear();
  if (message.empty()) return;
  CQelEdit* field = refusedNameField;
  refusedNameField = nullptr;
  const bool backToField = field && IsWindowVisible(field->hwnd) != 0;
  ShowError(message.c_str(), backToField ? field : nullptr);
}

void FuzzyDialog::LeaveTypedField() {
  const HWND focus = GetFocus();
  if (!focus) return;
  bool typed = focus == variableNameEdit->hwnd || focus == functionNameEdit->hwnd || focus == fromEdit->hwnd ||
               focus == toEdit->hwnd;
  for (CQelSpinEdit* edit : parameterEdits) typed = typed || focus == edit->hwnd;
  if (typed) SetFocus(tree->hwnd);
}

// ---- The number fields ---------------------------------------------------------------------------

// The text typed so far, when it reads as a number (model/typed_number.h) that the field holds
// within its limits: applied at once so the curve follows, and the field's text is left as typed.
// Any other text (one too small for a double, which would act as 0, included) waits until the field
// is left, where the field refuses it and says why. The
// field keeps the value it had before the typing as its value in force: a refused text brings
// that value back, into the field and (through this change of its text) into the system.
bool FuzzyDialog::TypedWithinLimits(CQelSpinEdit* edit, double& typed) {
  // A text the field set itself (a step of its arrows, the value in force shown again) stands
  // for its value exactly.
  if (!edit->Send(EM_GETMODIFY)) {
    typed = edit->value;
    return true;
  }
  char16_t text[CQelSpinEdit::kReadLimit] = {};
  GetWindowTextW(edit->hwnd, AsWide(text), CQelSpinEdit::kReadLimit);
  return edit->HoldsAsTyped(text, typed);
}

// A field whose value the dialog had to correct when it was left shows the value applied.
void FuzzyDialog::ShowApplied(CQelSpinEdit* edit, double applied) {
  if (edit->value == applied) return;
  const bool handling = created;
  created = false;
  edit->SetValue(applied);
  created = handling;
}

void FuzzyDialog::ShowRangeLimits(const FuzzyVariable& variable) {
  const fuzzy::ParameterLimits from = fuzzy::RangeMinimumLimits(variable), to = fuzzy::RangeMaximumLimits(variable);
  fromEdit->SetLimits(from.minimum, from.maximum);
  toEdit->SetLimits(to.minimum, to.maximum);
}

// The range end the field edits, kept within the system's limits; both fields' limits follow.
// A value beyond the field's limits can only be the one it holds from the system (a file's range
// end beyond them), put back after a refused typing: it goes back as it was, not limited.
// The value applied.
double FuzzyDialog::ApplyRange(bool isTo, double value) {
  FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, currentVariableIsOutput != 0, currentVariable);
  if (value == (isTo ? v->max : v->min)) return value;
  NotifyChange();
  const bool heldBeyondLimits = !FieldHoldsValue((isTo ? toEdit : fromEdit)->Rule(), value);
  double applied;
  if (isTo) {
    if (heldBeyondLimits) v->max = value;
    else fuzzy::SetRangeMaximum(*v, value);
    applied = v->max;
  } else {
    if (heldBeyondLimits) v->min = value;
    else fuzzy::SetRangeMinimum(*v, value);
    applied = v->min;
  }
  ShowRangeLimits(*v);
  RefreshVariableEditor(currentVariableIsOutput != 0, currentVariable);
  return applied;
}

// Row `row` of the current function; its neighbours' fields' limits follow. The value comes typed
// or stepped within the field's limits (its neighbours' values among them), or as the value the
// field holds from the system (a file's value beyond them), put back after a refused typing: it is
// applied as it is. The value applied.
double FuzzyDialog::ApplyParameter(size_t row, double value) {
  MembershipFunction* f = currentFunction;
  if (value == *f->parameters[row].value) return value;
  NotifyChange();
  *f->parameters[row].value = value;
  // Every other field's limits are made anew from the values as they now are, by the rule the
  // panel was built with: a neighbour that pinned a field (a file's value beyond its limits) lets
  // it go once it moves back within them.
  for (size_t k = 0; k < parameterEdits.size() && static_cast<int32_t>(k) < f->parameterCount; ++k) {
    if (k == row) continue;
    const fuzzy::ParameterLimits limits = fuzzy::ParameterRowLimits(*f, static_cast<int32_t>(k));
    parameterEdits[k]->SetLimits(limits.minimum, limits.maximum);
  }
  RefreshEditorOf(f);
  return value;
}

void FuzzyDialog::OnRange(bool isTo) {
  FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, currentVariableIsOutput != 0, currentVariable);
  double typed;
  if (v && !EditsLocked() && TypedWithinLimits(isTo ? toEdit : fromEdit, typed)) ApplyRange(isTo, typed);
}

bool FuzzyDialog::ParameterRowEditable(size_t row) {
  MembershipFunction* f = currentFunction;
  return f && !EditsLocked() && row < parameterEdits.size() && static_cast<int32_t>(row) < f->parameterCount;
}

void FuzzyDialog::OnParameter(size_t row) {
  double typed;
  if (ParameterRowEditable(row) && TypedWithinLimits(parameterEdits[row], typed)) ApplyParameter(row, typed);
}

// A field left (or stepped by its arrows) with a value taken: applied, and a correction shown.
void FuzzyDialog::OnSpinCommitted(HWND field) {
  for (bool isTo : {false, true}) {
    CQelSpinEdit* edit = isTo ? toEdit : fromEdit;
    if (field != edit->hwnd) continue;
    if (fuzzy::VariableAt(fuzzyBlock->system, currentVariableIsOutput != 0, currentVariable) && !EditsLocked())
      ShowApplied(edit, ApplyRange(isTo, edit->GetValue()));
    return;
  }
  for (size_t row = 0; row < parameterEdits.size(); ++row)
    if (field == parameterEdits[row]->hwnd && ParameterRowEditable(row))
      ShowApplied(parameterEdits[row], ApplyParameter(row, parameterEdits[row]->GetValue()));
}

// The function's name is taken as the variable's is: when the field is left or Enter is pressed,
// never through the names typed on the way; a refused name is said once the focus has settled and
// an emptied one keeps the name in force.
void FuzzyDialog::CommitFunctionName() {
  MembershipFunction* f = currentFunction;
  bool isOutput;
  int32_t variable, index;
  if (!f || EditsLocked() || !fuzzy::FindFunctionVariable(fuzzyBlock->system, f, isOutput, variable, index)) return;
  const std::u16string name = fuzzy::TrimName(WindowText(functionNameEdit->hwnd).c_str());
  FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, isOutput, variable);
  const fuzzy::NameCheck check = name.empty()                              ? fuzzy::NameCheck::kEmpty
                                 : fuzzy::HasForbiddenNameCharacter(name) ? fuzzy::NameCheck::kForbidden
                                                                          : fuzzy::CheckFunctionName(*v, f, name);
  const std::u16string alike =
      check == fuzzy::NameCheck::kAccepted ? fuzzy::FunctionLookAlikeRefusal(*v, f, name) : u"";
  if (!alike.empty()) {
    RefuseNameLater(alike, functionNameEdit);
  } else if (check == fuzzy::NameCheck::kAccepted && !StringsEqual(name.c_str(), f->name ? f->name : u"")) {
    const std::vector<fuzzy::RuleTextClause> before = RuleTextClauses();
    NotifyChange();
    if (f->SetName(name.c_str())) {
      RefreshVariableEditor(isOutput, variable);
      if (HTREEITEM item = FindItemByData(TreeView_GetRoot(tree->hwnd), reinterpret_cast<LPARAM>(f)))
        tree->SetItemText(item, f->name);
      FollowNamesInRuleText(before, nullptr, f);
    }
  } else if (check != fuzzy::NameCheck::kAccepted && check != fuzzy::NameCheck::kEmpty) {
    RefuseNameLater(fuzzy::NameCheckMessage(check, true), functionNameEdit);
  }
  ShowFunctionName();
}

// The panel's title and name field show the current function's name.
void FuzzyDialog::ShowFunctionName() {
  if (!currentFunction) return;
  const char16_t* name = currentFunction->name ? currentFunction->name : u"";
  SetWindowTextW(functionTitle->hwnd, AsWide(name));
  InvalidateRect(functionTitle->hwnd, nullptr, TRUE);
  if (WindowText(functionNameEdit->hwnd) != name) SetTextQuietly(functionNameEdit, name);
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
  const bool rulesNameIt = fuzzy::RulesUse(fuzzyBlock->system, isOutput, variable, index);
  ForgetFunction(old);
  RefreshVariableEditor(isOutput, variable);
  MembershipFunction* f = fuzzy::ReplaceFunctionKind(fuzzyBlock->system, *v, index, k, name.c_str());
  if (!f) {
    if (rulesNameIt) RewriteRuleText();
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
