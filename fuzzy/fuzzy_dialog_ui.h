// FuzzyDialog: the fuzzy block's dialog. A knowledge-base page (the tree of inputs, outputs and
// their functions, one membership-function editor per variable, a panel for the selected variable
// or function, the rule text) and a parameters page. It edits the block's system in place; every
// structural change reaches the block's ports at once.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/block_dialog.h"
#include "fuzzy/fuzzy_block.h"
#include "fuzzy/rule_compile.h"
#include "fuzzy/rule_text_memo_ui.h"

class CQelButton;
class CQelComboBox;
class CQelEdit;
class CQelHSplitter;
class CQelImageBox;
class CQelInfoBox;
class CQelLabel;
class CQelMenuItem2;
class CQelPanel;
class CQelRadioGroupBox;
class CQelScrollBox;
class CQelSpdBtn;
class CQelSpinEdit;
class CQelStatusBar;
class CQelTabControl;
class CQelTreeView;
class CQelVSplitter;
class FuzzyMFEditor;
class HtForm;

constexpr int CMD_FUZZY_ADD_INPUT = 44497;
constexpr int CMD_FUZZY_ADD_OUTPUT = 44496;
constexpr int CMD_FUZZY_MOVE_UP = 25439;
constexpr int CMD_FUZZY_MOVE_DOWN = 5137;
constexpr int kCmdCompileRules = 49255;
constexpr int kCmdFuzzyRun = 4671;
constexpr int kCmdFuzzyStep = 4394;
constexpr int kCmdFuzzyCycle = 21073;
constexpr int kCmdClearRuleText = 49716;
constexpr int kCmdSelectAllRuleText = 42871;

// The pictures of the tree's items (image index = item kind) and of the commands.
enum FuzzyTreeImage { kTreeInput = 0, kTreeOutput = 1, kTreeFunction = 2, kTreeRules = 3 };

class FuzzyDialog : public BlockDialog {
 public:
  FuzzyDialog(blk::Fuzzy* block, blk::ChangeCallback onChange, void* userValue);
  ~FuzzyDialog() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void RebuildEditors();
  void UpdateTreeCommands(bool keepPanels);
  void OnEditorSelection(WPARAM variableCode, int32_t functionIndex);
  void ShowVariablePanel(bool isOutput, fuzzy::FuzzyVariable* variable);
  void ShowMFPanel(fuzzy::MembershipFunction* function, bool keepKind);
  void ShowRulesPanel();
  void ScrollEditorIntoView(FuzzyMFEditor* editor);
  void AddVariable(bool isOutput);
  void AddMembershipFunction();
  void DeleteSelected();
  bool CanMoveSelected(int direction);
  void MoveSelected(int direction);
  // Forgets a function that is going: the current function, every editor's selection and drag,
  // and its tree item. Every path that removes functions calls it first.
  void ForgetFunction(const fuzzy::MembershipFunction* function);
  // The editor of a variable, or null (a Sugeno system has no output editors).
  FuzzyMFEditor* EditorOf(bool isOutput, int32_t index);
  // The tree item of a variable (the index-th child of its root), or null.
  HTREEITEM VariableItem(bool isOutput, int32_t index);

  // The rules panel and the parameters page.
  // Replaces the system's rules by those of the text; on a failure the caret stands at the start
  // of the failing line. False at once while running.
  bool CompileRules();
  void UpdateTextCommands();
  // Rebuilds the method groups, the tree, the editors and the rule text from the system.
  void ReloadFromSystem();
  // Compiles before a close; after a failure asks whether to close with the rules compiled so far.
  bool MayClose();
  // While a run goes on or pauses in a rule, nothing may change the system.
  bool EditsLocked() const;

  // The rule debugger.
  // The block's rule callback and the start callback of a run; the user data is the dialog.
  static void RuleCallback(void* dialog, int rule, double degree);
  static void RunStartCallback(void* dialog);
  // Pauses in a nested message loop where the run mode says so; always true.
  bool OnRule(int rule, double degree);
  void SetRunning(bool value);
  // Resumes a pause, runs the next period, or compiles and starts a new transient process.
  void StartRun();
  // Refused while running: ends the run (and a pause) and closes the transient window.
  void StopRun();
  // The transient-process window of the block's root scheme, or null.
  HtForm* RunWindow() const;

  // The least client size: the tree and the editors as large as they are now, the fullest of the
  // panels under the editors, and the parameters page.
  SIZE LeastClientSize();

  blk::Fuzzy* fuzzyBlock;
  uint8_t runMode = kFuzzyRun;
  uint8_t stopped = 0;
  CQelStatusBar* statusBar = nullptr;
  uint8_t paused = 0;
  uint8_t running = 0;
  uint8_t startupGuard = 1;
  int32_t runsOnStack = 0;    // runs started from the dialog that have not returned yet
  bool closePending = false;  // a close that waits for such a run to unwind
  CQelTabControl* tabs = nullptr;
  CQelPanel* treeSide = nullptr;
  CQelVSplitter* treeSplitter = nullptr;
  CQelHSplitter* editorSplitter = nullptr;
  SIZE leastPanels = {0, 0};          // the panels under the editors, as built
  SIZE leastParametersPage = {0, 0};
  bool leastSizesFitted = false;      // measured again once the captions were fitted
  CQelTreeView* tree = nullptr;
  CQelScrollBox* editorBox = nullptr;
  std::vector<FuzzyMFEditor*> editors;
  CQelPanel* rulesPanel = nullptr;
  RuleTextMemo* ruleText = nullptr;
  bool ruleTextUndone = false;     // the text's last change was an undo: the edit's next undo redoes
  bool undoingRuleText = false;    // the change being notified is an undo or a redo
  bool ruleTextRewritePending = false;  // the typed rules are compiled; the text is written anew soon
  bool ruleTextHadFocus = false;   // the text had the keyboard when a run disabled it
  fuzzy::MembershipFunction* currentFunction = nullptr;
  CQelPanel* functionPanel = nullptr;
  CQelLabel* functionTitle = nullptr;
  CQelInfoBox* kindInfo = nullptr;
  CQelScrollBox* parameterBox = nullptr;
  CQelComboBox* kindBox = nullptr;
  CQelEdit* functionNameEdit = nullptr;
  std::vector<CQelSpinEdit*> parameterEdits;
  CQelImageBox* pictureBox = nullptr;
  CQelButton* functionCloseButton = nullptr;
  CQelButton* functionDeleteButton = nullptr;
  CQelSpdBtn* addButton = nullptr;
  CQelSpdBtn* deleteButton = nullptr;
  CQelSpdBtn* upButton = nullptr;
  CQelSpdBtn* downButton = nullptr;
  std::vector<CQelSpdBtn*> ruleButtons;  // compile, run, step, cycle, stop, copy, cut, paste, undo
  CQelSpdBtn* stopButton = nullptr;
  CQelLabel* ruleStyleLabel = nullptr;
  CQelComboBox* ruleStyleBox = nullptr;
  int32_t currentVariable = -1;
  int32_t currentVariableIsOutput = 0;
  CQelPanel* variablePanel = nullptr;
  CQelLabel* variableTitle = nullptr;
  CQelEdit* variableNameEdit = nullptr;
  CQelSpinEdit* fromEdit = nullptr;
  CQelSpinEdit* toEdit = nullptr;
  CQelButton* variableCloseButton = nullptr;
  CQelButton* variableDeleteButton = nullptr;
  CQelRadioGroupBox* methodGroups[6] = {};
  CQelButton* fisButtons[2] = {};
  int32_t scrollTarget = -1;
  double scrollPosition = 0.0;
  double scrollSpeed = 1.0;
  HTREEITEM inputsRoot = nullptr;
  HTREEITEM outputsRoot = nullptr;
  HTREEITEM rulesRoot = nullptr;
  CQelMenuItem2* addMenu = nullptr;  // the three add commands, for the tool button's popup
  std::u16string nameRefusal;  // a refused name's message, said once the focus settles
  CQelEdit* refusedNameField = nullptr;   // the field that refused it
  std::u16string namesRenamed;  // what the opening renamed, said once the dialog shows

  // Posted to itself: say why a name was refused; write the rule text anew from the rules; say what
  // the opening renamed.
  static constexpr UINT kNameRefusedMessage = WM_APP + 0x71;
  static constexpr UINT kRuleTextFromRulesMessage = WM_APP + 0x72;
  static constexpr UINT kNamesRenamedMessage = WM_APP + 0x73;

 private:
  void BuildTreeSide(CQelContainer* page);
  void BuildRulesPanel(CQelContainer* page);
  void BuildVariablePanel(CQelContainer* page);
  void BuildFunctionPanel(CQelContainer* page);
  void BuildParametersPage(CQelContainer* page);
  // Once built: what the panels and the parameters page need, and the splitters' limits.
  void MeasureLeastSizes();
  void FillTree();
  HTREEITEM AddFunctionItem(HTREEITEM variableItem, fuzzy::MembershipFunction* function);
  void RefillVariableItem(HTREEITEM item, fuzzy::FuzzyVariable* variable);
  HTREEITEM SelectedItem();
  HTREEITEM FindItemByData(HTREEITEM from, LPARAM data);
  void SelectItemQuietly(HTREEITEM item);
  void EnableCommand(int command, bool enabled);
  void ShowPanel(CQelPanel* panel);
  // The variable's name, taken when its field is left or Enter is pressed in it.
  void CommitVariableName();
  void ShowVariableName();
  // A refused name is said once the focus has settled, and the focus goes back to its field.
  void RefuseNameLater(const std::u16string& message, CQelEdit* field);
  void OnNameRefused();
  // Moves the focus out of a field that may hold typed text (the name, the range, a parameter), so
  // the text is taken for the variable or function it was typed for before that changes.
  void LeaveTypedField();
  // The number fields: a typed text within the field's limits is applied as it is typed; the
  // field's own commit (QM_SPINCHANGE) applies what it took when left, corrected where needed.
  bool TypedWithinLimits(CQelSpinEdit* edit, double& typed);
  void ShowApplied(CQelSpinEdit* edit, double applied);
  // The range fields' limits made anew from the variable's ends as they are now.
  void ShowRangeLimits(const fuzzy::FuzzyVariable& variable);
  double ApplyRange(bool isTo, double value);
  double ApplyParameter(size_t row, double value);
  void OnRange(bool isTo);
  bool ParameterRowEditable(size_t row);
  void OnParameter(size_t row);
  void OnSpinCommitted(HWND field);
  void CommitFunctionName();
  void ShowFunctionName();
  void OnKind();
  // The rule text written anew from the rules, after an edit that changed them.
  void RewriteRuleText();
  // The rule text replaced by `text` as one change of the edit, which its undo takes back; the
  // caret and selection stay where they were in the text around the change.
  void ReplaceRuleText(const std::u16string& text);
  // The rule text's clauses as they read now (fuzzy::ReadRuleTextClauses).
  std::vector<fuzzy::RuleTextClause> RuleTextClauses(const fuzzy::NameStandIn& standIn = {});
  // After a change of names or of the variables' order, `before` being the text's clauses as they
  // read before it: the text as the user left it follows (fuzzy::RuleTextAfterNameChange).
  void FollowNamesInRuleText(const std::vector<fuzzy::RuleTextClause>& before,
                             const fuzzy::FuzzyVariable* renamedVariable = nullptr,
                             const fuzzy::MembershipFunction* renamedFunction = nullptr);
  // After an editor added a function: the text goes on reading what it read without it.
  void FollowAddedFunction(const fuzzy::MembershipFunction* added);
  // What deleting loses of the rules the text names: `goes` tells the clauses that name what goes.
  fuzzy::RuleTextLoss TypedRulesLoss(const std::function<bool(const fuzzy::RuleTextClause&)>& goes);
  // Before a deletion the rule text names: the text as typed is compiled into the rules, which the
  // deletion then changes and the text is written anew from, so nothing typed goes but the
  // deleted names' uses. False when a rule does not compile (the parser has said why, the caret
  // is at its line): the deletion waits.
  bool CompileTypedRulesFirst();
  // The function's deletion asked of the owner by an editor: 1 keeps it.
  LRESULT OnEditorDeleting(WPARAM variableCode, LPARAM index);
  // An editor's "delete all" about to ask: when the rule text names the functions, the question
  // is asked here and says what becomes of the rules (IDYES or IDNO); 0 leaves it to the editor.
  LRESULT OnEditorDeletingAll(WPARAM variableCode);
  void OnTimer();
  void RefreshEditorOf(const fuzzy::MembershipFunction* function);
  void RefreshVariableEditor(bool isOutput, int32_t index);
  void ShowError(const char16_t* text, CQelControl* focus);
  bool OnCommand(WPARAM wParam, LPARAM lParam);
  void AfterStructuralChange();
  void SetRuleText(const std::u16string& text);
  // Sets a field's text without the dialog taking it as the user's change.
  void SetTextQuietly(CQelControl* field, const char16_t* text);
  // A block a scheme brought may hold names the rule text cannot name (an older program took a
  // comma or a bar in a name): they are renamed as a ".fis" load renames them, with the block's
  // ports, before anything shows them, and the dialog says so once it shows.
  void RenameUnnamableNames();
  // The block's scheme is drawn anew: its picture follows the ports.
  void RepaintScheme();
  void OnCompileCommand();
  void OnRuleStyle();
  void OnTextCommand(int command);
  // Undoes the rule text's last change, or (redo) brings back the change last undone.
  void UndoRuleText(bool redo);
  void OnRuleTextChange();
  void OnMethodGroup(int group);
  // At the first tick: a type or method button the user checked before it acts now.
  void TakeEarlyClicks();
  void SelectMethodButtons();
  void SelectMethodButtonsQuietly();
  void LoadFisFile();
  void SaveFisFile();
  bool OnRulesCommand(int command, int code, HWND from);
  CQelSpdBtn* RuleButton(int command) const;
  // Enables or disables every control that changes the system (editing refused in a pause).
  void EnableSystemEdits(bool enabled);
  // A run or a period of it is on the stack without a pause: the root is busy.
  bool PeriodRunning() const;
  void OnRunCommand(uint8_t mode);
  void ShowPauseValues(double degree);
  // The text's caret at the start of the rule's line (at the text's start after the last rule),
  // the line marked.
  void MarkRuleLine(int rule);
  void RunPauseLoop();
  void StopFromPause();
  void ClearDebugMarks();
  void AfterRun();
  void CloseStoppedWindow();
  // WM_CLOSE while a run started here is on the stack: stops it and closes once it has unwound.
  bool CloseWaitsForRun();
};
