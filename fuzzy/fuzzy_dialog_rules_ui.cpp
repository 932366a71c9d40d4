// FuzzyDialog's rules panel and parameters page: compiling the rule text, the rule style, the
// text commands, the type and method groups, ".fis" files, and the close that compiles first.
#include <windows.h>
#include <commdlg.h>

#include <cstdlib>
#include <string>

#include "app/commands.h"
#include "app/shown_file_refusal.h"
#include "fuzzy/fis_file.h"
#include "fuzzy/fuzzy_dialog_ui.h"
#include "fuzzy/mf_editor_ui.h"
#include "fuzzy/rule_compile.h"
#include "fuzzy/system_editing.h"
#include "platform/wide.h"
#include "ui/edits.h"
#include "ui/group_boxes.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/speed_button.h"
#include "ui/tab_control.h"
#include "ui/user_dialogs.h"

namespace {

constexpr int kCompileNoticeMilliseconds = 2000;
constexpr int kFisPathLength = 260;
constexpr char16_t kFisFilter[] = u"fis-файлы\0*.fis\0";
constexpr char16_t kErrorCaption[] = u"Ошибка";

std::u16string EditText(CQelCustomEdit* edit) {
  char16_t* text = edit->GetText();
  std::u16string result = text ? text : u"";
  std::free(text);
  return result;
}

// The standard file dialog of the ".fis" commands; false when cancelled.
bool AskFisPath(HWND owner, bool save, char16_t (&path)[kFisPathLength]) {
  OPENFILENAMEW request = {};
  request.lStructSize = sizeof(request);
  request.hwndOwner = owner;
  request.lpstrFilter = AsWide(kFisFilter);
  request.lpstrFile = AsWide(path);
  request.nMaxFile = kFisPathLength;
  request.lpstrDefExt = L"fis";
  if (save) {
    request.lpstrTitle = AsWide(u"Сохранить настройки нечетной логики");
    request.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  } else {
    request.lpstrTitle = AsWide(u"Загрузить настройки нечетной логики");
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  }
  const bool chosen = save ? GetUserDialogs().GetSaveFile(&request) : GetUserDialogs().GetOpenFile(&request);
  path[kFisPathLength - 1] = 0;
  return chosen && path[0];
}

void NotifyDialogChange(void* dialog) { static_cast<FuzzyDialog*>(dialog)->NotifyChange(); }

}  // namespace

bool FuzzyDialog::EditsLocked() const { return running || paused; }

void FuzzyDialog::SetRuleText(const std::u16string& text) {
  SetTextQuietly(ruleText, text.c_str());
  ruleTextUndone = false;  // a new text has nothing to undo
}

void FuzzyDialog::SetTextQuietly(CQelControl* field, const char16_t* text) {
  const bool handling = created;
  created = false;
  SetWindowTextW(field->hwnd, AsWide(text));
  created = handling;
}

bool FuzzyDialog::CompileRules() {
  if (running) return false;
  fuzzy::RuleCompileResult result = fuzzy::CompileRuleText(fuzzyBlock->system, EditText(ruleText));
  if (result.ok) return true;
  // The caret goes to the failing line where the user sees it, from the parameters page too.
  if (tabs->activeTab != 0) tabs->SetActiveTab(0);
  ShowRulesPanel();
  SetFocus(ruleText->hwnd);
  const int start = static_cast<int>(result.failingStart);
  ruleText->Send(EM_SETSEL, static_cast<WPARAM>(start), start);
  ruleText->Send(EM_SCROLLCARET);
  return false;
}

void FuzzyDialog::OnCompileCommand() {
  // "No errors" holds for the whole system: a method its type cannot use is said here as a run,
  // or the editor once the dialog closes, would say it.
  if (paused || !CompileRules() || !fuzzyBlock->CheckParams()) return;
  GetUserDialogs().ShowTimedNotice(hwnd, u"Ошибок нет", u"Компиляция", MB_ICONINFORMATION,
                                   kCompileNoticeMilliseconds);
}

void FuzzyDialog::OnRuleStyle() {
  const int chosen = static_cast<int>(ruleStyleBox->Send(CB_GETCURSEL));
  if (chosen < 0 || EditsLocked() || !CompileRules()) {
    ruleStyleBox->Send(CB_SETCURSEL, static_cast<WPARAM>(fuzzy::g_ruleTextStyle));
    return;
  }
  fuzzy::g_ruleTextStyle = chosen;
  SetRuleText(fuzzy::FormatRuleList(fuzzyBlock->system));
  UpdateTextCommands();
}

void FuzzyDialog::UpdateTextCommands() {
  DWORD start = 0, end = 0;
  ruleText->Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const bool readOnly = (GetWindowLongW(ruleText->hwnd, GWL_STYLE) & ES_READONLY) != 0;
  const bool selected = !running && start != end;
  const bool canPaste = !running && !readOnly && IsClipboardFormatAvailable(CF_TEXT);
  const bool editUndoes = !running && ruleText->Send(EM_CANUNDO) != 0;
  const bool canUndo = editUndoes && !ruleTextUndone, canRedo = editUndoes && ruleTextUndone;
  // Run by the dialog's timer too: a button is touched only when its state changes, as every
  // enabling repaints it and the bar under it.
  const auto follow = [](CQelSpdBtn* b, bool enabled) {
    if ((IsWindowEnabled(b->hwnd) != FALSE) != enabled) b->Enable(enabled);
  };
  for (CQelSpdBtn* b : ruleButtons) {
    switch (b->commandId) {
      case CMD_COPY: follow(b, selected); break;
      case CMD_CUT: follow(b, selected && !readOnly); break;
      case CMD_PASTE: follow(b, canPaste); break;
      case CMD_UNDO: follow(b, canUndo); break;
      default: break;
    }
  }
  CQelMenuItem2* menu = ruleText->contextMenu;
  menu->EnableCommand(CMD_COPY, selected);
  menu->EnableCommand(CMD_CUT, selected && !readOnly);
  menu->EnableCommand(kCmdClearRuleText, selected && !readOnly);
  menu->EnableCommand(CMD_PASTE, canPaste);
  menu->EnableCommand(CMD_UNDO, canUndo);
  menu->EnableCommand(CMD_REDO, canRedo);
}

void FuzzyDialog::OnTextCommand(int command) {
  if (running) return;
  switch (command) {
    case CMD_COPY: ruleText->Send(WM_COPY); break;
    case CMD_CUT: ruleText->Send(WM_CUT); break;
    case CMD_PASTE: ruleText->Send(WM_PASTE); break;
    case CMD_UNDO: UndoRuleText(false); break;
    case CMD_REDO: UndoRuleText(true); break;
    default: return;
  }
  UpdateTextCommands();
}

// The edit keeps one change to undo, and undoing it again brings it back: undo acts only on a
// change not undone yet, redo only on one that was.
void FuzzyDialog::UndoRuleText(bool redo) {
  if (redo != ruleTextUndone || !ruleText->Send(EM_CANUNDO)) return;
  undoingRuleText = true;
  ruleText->Send(EM_UNDO);
  undoingRuleText = false;
  ruleTextUndone = !redo;
}

void FuzzyDialog::OnRuleTextChange() {
  if (!undoingRuleText) ruleTextUndone = false;
  NotifyChange();
  // Line i would no longer be rule i: typing ends the debugged run.
  if (paused) StopRun();
}

void FuzzyDialog::RewriteRuleText() {
  SetRuleText(fuzzy::FormatRuleList(fuzzyBlock->system));
  UpdateTextCommands();
}

// Only the stretch from the first to the last changed character is replaced, in one replacement
// with undo: the edit keeps one change to undo, and this is it (whatever was typed before is
// already in the text). The edit's change notice marks it as a change not undone yet.
void FuzzyDialog::ReplaceRuleText(const std::u16string& text) {
  const std::u16string old = EditText(ruleText);
  if (text == old) return;
  size_t same = 0;
  while (same < old.size() && same < text.size() && old[same] == text[same]) ++same;
  size_t sameEnd = 0;
  while (sameEnd < old.size() - same && sameEnd < text.size() - same &&
         old[old.size() - 1 - sameEnd] == text[text.size() - 1 - sameEnd])
    ++sameEnd;
  DWORD start = 0, end = 0;
  ruleText->Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const size_t oldChangeEnd = old.size() - sameEnd, newChangeEnd = text.size() - sameEnd;
  const auto moved = [&](size_t at) -> WPARAM {
    if (at <= same) return at;
    return at >= oldChangeEnd ? at - oldChangeEnd + newChangeEnd : newChangeEnd;
  };
  const std::u16string changed = text.substr(same, newChangeEnd - same);
  ruleText->Send(EM_EMPTYUNDOBUFFER);
  ruleText->Send(EM_SETSEL, same, static_cast<LPARAM>(oldChangeEnd));
  ruleText->Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(AsWide(changed.c_str())));
  ruleText->Send(EM_SETSEL, moved(start), static_cast<LPARAM>(moved(end)));
  UpdateTextCommands();
}

std::vector<fuzzy::RuleTextClause> FuzzyDialog::RuleTextClauses(const fuzzy::NameStandIn& standIn) {
  return fuzzy::ReadRuleTextClauses(fuzzyBlock->system, EditText(ruleText), standIn);
}

void FuzzyDialog::FollowNamesInRuleText(const std::vector<fuzzy::RuleTextClause>& before,
                                        const fuzzy::FuzzyVariable* renamedVariable,
                                        const fuzzy::MembershipFunction* renamedFunction) {
  ReplaceRuleText(fuzzy::RuleTextAfterNameChange(fuzzyBlock->system, EditText(ruleText), before, renamedVariable,
                                                 renamedFunction));
}

void FuzzyDialog::FollowAddedFunction(const fuzzy::MembershipFunction* added) {
  FollowNamesInRuleText(RuleTextClauses({added, u""}));
}

fuzzy::RuleTextLoss FuzzyDialog::TypedRulesLoss(const std::function<bool(const fuzzy::RuleTextClause&)>& goes) {
  return fuzzy::RuleTextLossOnDeleting(RuleTextClauses(), goes);
}

bool FuzzyDialog::CompileTypedRulesFirst() {
  NotifyChange();
  ShowRulesPanel();
  return CompileRules();
}

void FuzzyDialog::OnMethodGroup(int group) {
  if (EditsLocked()) return;
  // Before the dialog's first tick a notification may be one its own construction posted: the
  // tick takes what the buttons then show (TakeEarlyClicks), so a user's early click is not lost.
  if (startupGuard) return;
  fuzzy::FuzzySystem& s = fuzzyBlock->system;
  const int32_t index = methodGroups[group]->GetItemIndex();
  if (group == 0) {
    if (index == s.type) return;
    NotifyChange();
    fuzzy::SetSystemType(s, index);
    SelectMethodButtonsQuietly();  // the defuzzification method the type comes with
    RebuildEditors();
    return;
  }
  NotifyChange();
  int32_t* methods[] = {&s.andMethod, &s.orMethod, &s.implicationMethod, &s.aggregationMethod, &s.defuzzMethod};
  *methods[group - 1] = index;
}

void FuzzyDialog::SelectMethodButtons() {
  const fuzzy::FuzzySystem& s = fuzzyBlock->system;
  const int32_t values[6] = {s.type, s.andMethod, s.orMethod, s.implicationMethod, s.aggregationMethod, s.defuzzMethod};
  for (int g = 0; g < 6; ++g) {
    CQelRadioGroupBox* box = methodGroups[g];
    if (values[g] < 0 || static_cast<size_t>(values[g]) >= box->items.size()) continue;  // the old choice stays
    for (size_t i = 0; i < box->items.size(); ++i)
      box->items[i]->Send(BM_SETCHECK, i == static_cast<size_t>(values[g]) ? BST_CHECKED : BST_UNCHECKED);
  }
}

void FuzzyDialog::TakeEarlyClicks() {
  const fuzzy::FuzzySystem& s = fuzzyBlock->system;
  const int32_t values[6] = {s.type, s.andMethod, s.orMethod, s.implicationMethod, s.aggregationMethod, s.defuzzMethod};
  // The construction checked the buttons of the choices in force; one checked otherwise was clicked.
  for (int g = 0; g < 6; ++g)
    if (methodGroups[g]->GetItemIndex() >= 0 && methodGroups[g]->GetItemIndex() != values[g]) OnMethodGroup(g);
}

void FuzzyDialog::SelectMethodButtonsQuietly() {
  const bool handling = created;
  created = false;
  SelectMethodButtons();
  created = handling;
}

void FuzzyDialog::ReloadFromSystem() {
  const bool handling = created;
  created = false;
  SelectMethodButtons();
  currentFunction = nullptr;
  currentVariable = -1;
  SendMessageW(tree->hwnd, WM_SETREDRAW, FALSE, 0);
  FillTree();
  SendMessageW(tree->hwnd, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree->hwnd, nullptr, TRUE);
  UpdateTreeCommands(false);
  RebuildEditors();
  SetRuleText(fuzzy::FormatRuleList(fuzzyBlock->system));
  created = handling;
  UpdateTextCommands();
}

void FuzzyDialog::LoadFisFile() {
  if (EditsLocked()) return;
  char16_t path[kFisPathLength] = {};
  if (!AskFisPath(hwnd, false, path)) return;
  fuzzy::FisFileResult result = fuzzy::LoadFisFileIntoBlock(*fuzzyBlock, path, NotifyDialogChange, this);
  if (result != fuzzy::FisFileResult::Ok) {
    GetUserDialogs().ShowMessage(hwnd, fuzzy::FisFileMessage(result), kErrorCaption, MB_ICONERROR);
    return;
  }
  ReloadFromSystem();
}

void FuzzyDialog::SaveFisFile() {
  // The file holds the rules the text shows: a rule typed since the last compile is compiled
  // first, and a text that does not compile is refused by the compiler's message, nothing written.
  // While a run goes on, the text is the rules it runs.
  if (!EditsLocked() && !CompileRules()) return;
  char16_t path[kFisPathLength] = {};
  if (!AskFisPath(hwnd, true, path) || RefuseShownFile(hwnd, path)) return;
  std::u16string keptAt;
  fuzzy::FisFileResult result = fuzzy::SaveFisFile(path, fuzzyBlock->system, &keptAt);
  if (result == fuzzy::FisFileResult::Ok) return;
  std::u16string text = fuzzy::FisFileMessage(result);
  if (!keptAt.empty()) text += u" Настройки сохранены в файле \"" + keptAt + u"\".";
  GetUserDialogs().ShowMessage(hwnd, text.c_str(), kErrorCaption, MB_ICONERROR);
}

bool FuzzyDialog::MayClose() {
  ShowRulesPanel();
  if (CompileRules()) return true;
  const int answer = GetUserDialogs().ShowMessage(hwnd, u"Вы желаете закрыть окно, не сохранив правила?", u"Закрытие",
                                                  MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  if (answer == IDYES) return true;
  SetFocus(ruleText->hwnd);
  return false;
}

bool FuzzyDialog::OnRulesCommand(int command, int code, HWND from) {
  if (from && from == ruleText->hwnd) {
    if (code == EN_CHANGE) OnRuleTextChange();
    return true;
  }
  if (from && from == ruleStyleBox->hwnd) {
    if (code == CBN_SELENDOK) OnRuleStyle();
    return true;
  }
  if (from && code == BN_CLICKED) {
    for (int g = 0; g < 6; ++g)
      if (GetParent(from) == methodGroups[g]->hwnd) {
        OnMethodGroup(g);
        return true;
      }
    if (from == fisButtons[0]->hwnd) {
      LoadFisFile();
      return true;
    }
    if (from == fisButtons[1]->hwnd) {
      SaveFisFile();
      return true;
    }
  }
  for (CQelSpdBtn* b : ruleButtons) {
    if (!from || from != b->hwnd) continue;
    if (b == stopButton) StopRun();
    else if (command == kCmdCompileRules) OnCompileCommand();
    else if (command == kCmdFuzzyRun) OnRunCommand(kFuzzyRun);
    else if (command == kCmdFuzzyStep) OnRunCommand(kFuzzyStep);
    else if (command == kCmdFuzzyCycle) OnRunCommand(kFuzzyCycle);
    else OnTextCommand(command);
    return true;
  }
  // The rule text's menu and keys.
  switch (command) {
    case kCmdFuzzyRun: OnRunCommand(kFuzzyRun); return true;
    case kCmdFuzzyStep: OnRunCommand(kFuzzyStep); return true;
    case kCmdFuzzyCycle: OnRunCommand(kFuzzyCycle); return true;
    case CMD_UNDO:
    case CMD_REDO:
    case CMD_COPY:
    case CMD_CUT:
    case CMD_PASTE: OnTextCommand(command); return true;
    case kCmdClearRuleText:
      if (!running) ruleText->Send(WM_CLEAR);
      return true;
    case kCmdSelectAllRuleText: ruleText->Send(EM_SETSEL, 0, -1); return true;
    default: return false;
  }
}
