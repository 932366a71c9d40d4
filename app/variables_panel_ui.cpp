// The main window's scheme-variables panel: the list of names and values of the active root
// scheme, the purge of unused variables, the value box, and the commands that open the reference
// window, the point list and the about box.
#include <windows.h>
#include <commctrl.h>

#include "app/about_box.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/point_list_dialog.h"
#include "app/report_list.h"
#include "app/var_ref_form.h"
#include "model/block.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/text.h"
#include "model/variable_usage.h"
#include "model/variables.h"
#include "ui/buttons.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/spin_edit.h"
#include "ui/splitter.h"

namespace {

constexpr int kVariableImage = 126;
constexpr int kEditImage = 154;
constexpr int kReferencesImage = 156;
constexpr int kPanelWidth = 250;
constexpr int kPanelHeight = 800;
constexpr int kColumnWidth = 120;
constexpr DWORD kPanelListStyle = 0x10010105;  // WS_VISIBLE, WS_TABSTOP, LVS_AUTOARRANGE, LVS_SINGLESEL, LVS_REPORT
constexpr int kValueBoxWidth = 300;
constexpr int kValueBoxHeight = 140;
constexpr int kValueEditWidth = 150;
constexpr double kValueStepFactor = 2.0;  // the arrows double and halve
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;

void SetValueColumn(CQelListView* list, int index, double value) {
  char16_t text[kNumberBufferSize];
  SetItemSubText(list, index, 1, FormatDouble(value, text, 0));
}

// Compares addresses only and never reads through the variable, so it can be asked about a pointer
// whose variable may have been deleted. A null table holds nothing.
bool TableHolds(const SchemeVariableTable* table, const SchemeVariable* variable) {
  for (SchemeVariable* v = table ? table->first : nullptr; v; v = v->next)
    if (v == variable) return true;
  return false;
}

// The box of step 2: v's name as title, the value in a spin edit whose arrows double and halve.
// True with the new value on OK.
bool AskVariableValue(CQelContainer* owner, const SchemeVariable* variable, double* value) {
  auto* form = new CQelForm;
  form->Create(owner, variable->name, QEL_POS_CENTERSCREEN, kValueBoxWidth, kValueBoxHeight, 0, true, true, true,
               true);
  form->created = false;
  form->GetFlowCursor()->BeginCenteredRows();
  new CQelLabel(form, u"Введите значение переменной:", QEL_POS_AUTO, false, kMeasureFromText, kMeasureFromText, -1);
  form->GetFlowCursor()->NewLine();
  auto* edit = new CQelSpinEdit(form, 0, false, 0, 0, kValueStepFactor, 0, kValueEditWidth);
  // The arrows multiply or divide by the step factor instead of adding it: from 3 they lead to 6
  // or 1.5.
  edit->multiplicative = true;
  edit->SetValue(variable->value);
  form->GetFlowCursor()->NewLine();
  new CQelButton(form, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalOk);
  new CQelButton(form, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  form->GetFlowCursor()->CenterRows();
  SetFocus(edit->hwnd);
  form->created = true;
  // The handle is copied before the modal loop, because afterwards the edit object may already be
  // gone. IsWindow can then be asked without touching the object.
  HWND editWindow = edit->hwnd;
  const int result = form->ShowModal();
  // The edit lives until this thread's loop dispatches the form's QM_DESTROY.
  if (result != kModalOk || !IsWindow(editWindow)) return false;
  *value = edit->GetValue();
  return true;
}

}  // namespace

void MainForm::BuildVariablesPanel() {
  variablesList = CreateReportList(this, QEL_POS_RIGHT, kPanelWidth, kPanelHeight, kPanelListStyle, kVariableImage);
  variablesList->InsertColumn(0, u"Переменная", kColumnWidth);
  variablesList->InsertColumn(1, u"Значение", kColumnWidth);
  CQelMenuItem2* menu = AddListMenu(variablesList, u"Правка\tEnter", kEditImage, CMD_EDIT_VARIABLE);
  new CQelMenuItem2(menu, u"Показать ссылки", kReferencesImage, CMD_VARIABLE_REFERENCES, 0, 0);
  // Nothing is selected yet; HandleVariablesPanelMessage enables the command once a row is.
  menu->EnableCommand(CMD_VARIABLE_REFERENCES, false);
  variablesSplitter = new CQelVSplitter(this, QEL_POS_RIGHT);
}

void MainForm::SetVariablesPanelVisible(bool visible) {
  if (!variablesList || !variablesSplitter) return;
  // Returns early when the panel is already in the wanted state, which spares the two layout
  // passes below on repeated calls.
  if ((IsWindowVisible(variablesList->hwnd) != FALSE) == visible) return;
  if (visible) {
    // The list is laid out before the splitter appears, and hiding runs in the reverse order, so
    // the splitter is never shown without its list.
    ShowWindow(variablesList->hwnd, SW_SHOW);
    Realign();
    ShowWindow(variablesSplitter->hwnd, SW_SHOW);
    Realign();
  } else {
    ShowWindow(variablesSplitter->hwnd, SW_HIDE);
    Realign();
    ShowWindow(variablesList->hwnd, SW_HIDE);
    Realign();
  }
}

void MainForm::UpdateVariablesPanel() {
  CustomMDIChild* child = ActiveChild();
  if (!child || !child->scheme) {
    SetVariablesPanelVisible(false);
    return;
  }
  // Only a different table causes a purge and a refill. For the same table just the visibility is
  // brought up to date, so a caller that adds, removes or changes variables in it has to call
  // UpdateVariables itself.
  if (child->scheme->variables != shownVariableTable) {
    UpdateVariables();
    return;
  }
  SetVariablesPanelVisible(shownVariableTable && shownVariableTable->first);
}

void MainForm::UpdateVariables() {
  CustomMDIChild* child = ActiveChild();
  if (!child || !child->scheme || !variablesList) {
    SetVariablesPanelVisible(false);
    return;
  }
  shownVariableTable = child->scheme->variables;
  // The purge comes before the emptiness test and the filling: it can remove the last variable,
  // and the rows below store addresses that must not be of purged ones.
  PurgeUnusedVariables(child->scheme);
  if (!shownVariableTable || !shownVariableTable->first) {
    variablesList->Send(LVM_DELETEALLITEMS);  // no item may keep a purged variable
    SetVariablesPanelVisible(false);
    return;
  }
  variablesList->Send(WM_SETREDRAW, FALSE);
  variablesList->Send(LVM_DELETEALLITEMS);
  for (SchemeVariable* v = shownVariableTable->first; v; v = v->next) {
    // The row carries the variable's address, which can outlive the variable. EditVariableValue
    // and RunVariablesCommand therefore pass it through TableHolds before reading from it.
    int index = variablesList->AddItem(v->name, 0, reinterpret_cast<LPARAM>(v));
    SetValueColumn(variablesList, index, v->value);
  }
  variablesList->Send(WM_SETREDRAW, TRUE);
  ::InvalidateRect(variablesList->hwnd, nullptr, TRUE);
  SetVariablesPanelVisible(true);
}

// Hands the change to RecordChange for the whole tree, then re-evaluates the blocks in each open
// editor of that tree and repaints it, since a variable may be used in any of its schemes. The
// evaluation must come after the change, or the blocks would keep values computed from the old
// one.
void MainForm::SetSchemeModified(Scheme* scheme, const std::function<void()>& change) {
  if (!scheme) return;
  Scheme* root = scheme->GetRoot();
  EditorForm::RecordChange(root, change);
  std::vector<CustomMDIChild*> children = Children();
  // Counting from size down to 1 and indexing with i - 1 keeps the unsigned counter from wrapping:
  // three children are visited as 2, 1, 0, and an empty list skips the loop.
  for (size_t i = children.size(); i > 0; --i) {
    auto* editor = dynamic_cast<EditorForm*>(children[i - 1]);
    // Skips windows that are not scheme editors and editors of other trees, whose variables are
    // not affected.
    if (!editor || !editor->IsSchemeEditor() || !editor->scheme || editor->scheme->GetRoot() != root) continue;
    // Inner schemes without an open editor keep their values until the next check.
    for (blk::Block* b = editor->scheme->firstBlock; b; b = b->next) b->EvaluateParams();
    ::InvalidateRect(editor->hwnd, nullptr, TRUE);
  }
}

// Checks the selected row's variable against the root's table twice, before the value box opens
// and after it closes, and only then changes the value. The second check also makes sure that the
// row still stands for the same variable, because the list may have been refilled meanwhile.
void MainForm::EditVariableValue() {
  if (!variablesList || !IsWindowVisible(variablesList->hwnd)) return;
  CustomMDIChild* child = ActiveChild();
  const int index = (variablesList ? GetSelectedItem(variablesList) : -1);
  if (index < 0 || !child || !child->scheme) return;
  Scheme* root = child->scheme->GetRoot();
  auto* variable = reinterpret_cast<SchemeVariable*>(variablesList->GetItemData(index));
  if (!variable || !TableHolds(root->variables, variable)) return;
  double value = 0;
  if (!AskVariableValue(this, variable, &value)) return;
  // The box's loop may have let the table change: the variable must still be there.
  if (!TableHolds(root->variables, variable) || variablesList->GetItemData(index) != reinterpret_cast<LPARAM>(variable))
    return;
  // The lambda takes the pointer and the new value by copy. The assignment goes through
  // SetSchemeModified so that it is recorded as a change and the open editors follow it.
  SetSchemeModified(root, [variable, value] { variable->value = value; });
  // Only this cell is rewritten; the row was confirmed above, so no refill is needed and the
  // selection stays.
  SetValueColumn(variablesList, index, value);
}

// True tells the caller that the message was dealt with here. Notifications from other controls,
// and other codes from this list, give false.
bool MainForm::HandleVariablesPanelMessage(UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_NOTIFY && message != QM_NOTIFY) return false;
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header || !variablesList || header->hwndFrom != variablesList->hwnd) return false;
  if (message == WM_NOTIFY && header->code == static_cast<UINT>(NM_DBLCLK)) {
    SendMessageW(hwnd, WM_COMMAND, CMD_EDIT_VARIABLE, 0);
    return true;
  }
  if (message == QM_NOTIFY && header->code == static_cast<UINT>(LVN_ITEMCHANGED)) {
    // Losing the selection also arrives as an item change, so both commands are switched off again
    // when no row is left selected.
    const bool selected = (variablesList ? GetSelectedItem(variablesList) : -1) >= 0;
    variablesList->contextMenu->EnableCommand(CMD_EDIT_VARIABLE, selected);
    variablesList->contextMenu->EnableCommand(CMD_VARIABLE_REFERENCES, selected);
    return true;
  }
  return false;
}

// True means that the id belongs to this panel, even when the command found nothing to act on;
// false is returned only for ids not listed here.
bool MainForm::RunVariablesCommand(int id) {
  switch (id) {
    case CMD_EDIT_VARIABLE:
      EditVariableValue();
      return true;
    case CMD_VARIABLE_REFERENCES: {
      const int index = (variablesList ? GetSelectedItem(variablesList) : -1);
      auto* variable = index >= 0 ? reinterpret_cast<SchemeVariable*>(variablesList->GetItemData(index)) : nullptr;
      // The address is looked up in the table before the name is read from it.
      if (!variable || !TableHolds(shownVariableTable, variable)) return true;
      // The close is posted, so the old window is still alive when the new one is stored in the
      // next line. Its destructor then finds another window in varRefForm and leaves it alone.
      if (varRefForm) PostMessageW(varRefForm->hwnd, WM_CLOSE, 2, 0);
      varRefForm = new VarRefForm(variable->name);
      return true;
    }
    case CMD_FIND_POINT: {
      CustomMDIChild* child = ActiveChild();
      if (!child || !child->IsSchemeEditor() || !child->scheme) return true;
      ArrayOf<blk::Point*> points;
      // Collecting starts at the root, so the command offers the same points from an inner
      // scheme's editor as from the outermost one.
      child->scheme->GetRoot()->CollectPoints(points);
      (new PointListDialog(points))->ShowModal();
      return true;
    }
    case CMD_ABOUT:
      (new AboutBox())->ShowModal();
      return true;
    default:
      return false;
  }
}
