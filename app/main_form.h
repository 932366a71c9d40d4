// MainForm: the program's frame: the ribbon with the program's commands and the block palette,
// the application menu with the recent files, and the MDI client of the document windows. It
// dispatches every command and lets the rest of the program find document windows.
#pragma once
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "ui/foreground.h"
#include "ui/ribbon.h"

class CQelListView;
class CQelVSplitter;
class CustomMDIChild;
class EditorForm;
class Scheme;
class SchemeVariableTable;
class VarRefForm;
namespace blk {
class Block;
}

constexpr char16_t kSettingsKey[] = u"Software\\QelSoft\\Dalv2023";
constexpr int kPaletteFirstCategoryIndex = 2;  // the palette's second tab is current at start
constexpr int kQuickAccessExtraWidth = 40;

class MainForm : public CQelRibbonForm {
 public:
  MainForm();
  ~MainForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void UpdateCommands(bool useActiveChild);
  void DisableUnhandledCommands();
  // The editor of exactly this scheme, searched from the last document window.
  EditorForm* FindEditorForm(const Scheme* scheme);
  // The document window of exactly this type showing exactly this scheme.
  CustomMDIChild* FindChildForm(const std::type_info& type, const Scheme* scheme);
  // Selects the block in its scheme's editor, or the enclosing macro block in the nearest open one.
  void ShowBlock(blk::Block* block);
  // Enables or disables every document window of the root's tree but `running`, the window whose
  // run ticks the scheme: it stays usable and keeps the keyboard focus it has (a disabled window
  // drops the focus, and nothing would give it back after the run).
  void EnableSchemeForms(const Scheme* root, bool enable, const CustomMDIChild* running = nullptr);
  // Prepares and runs a transient process of the active document window's root scheme; the
  // callback (may be null) is called once, right before the first period runs.
  void ShowTransientProcess(void (*callback)(void*), void* userData);
  // Asks for a phase portrait of the active document window's root scheme and computes it in the
  // root's phase-portrait window.
  void ShowPhasePortrait();
  // The code generator's language dialog for the scheme of `child` (nothing without one, or while
  // a run owns it).
  void GenerateCode(CustomMDIChild* child);
  // Blocks of the tree under `root` were replaced or deleted outside its editors.
  void NotifySchemeTreeChanged(Scheme* root);
  // A document changed: a close agreed while tables were copied asks its questions again.
  void ForgetCloseAgreement() { closeAgreed = false; }
  // A run of the root is on the stack, or one of its windows runs a loop (a copy or export of its
  // table among them): the analyses of the root wait, shown disabled.
  bool IsRootBusy(Scheme* root);

  // Document windows in the MDI client's order (windows without an object skipped).
  std::vector<CustomMDIChild*> Children();
  CustomMDIChild* ActiveChild();
  // Loads the file into the active pristine editor (when reusePristine is set and there is one),
  // else into a new editor, which goes again when the file is refused; false after its message.
  // A file already open in a window brings that window to the front instead, here or in another
  // running program that shows it.
  bool OpenInEditor(const char16_t* path, bool reusePristine);
  // The editor of a root scheme read from or saved to this file, however the path is spelled.
  EditorForm* FindFileEditor(const char16_t* path);
  // When the file is open in a window: that window comes to the front (restored when minimised),
  // with the program's window, and the file goes first among the recent ones; false otherwise.
  bool ShowOpenFile(const char16_t* path, FrontCause cause = FrontCause::kOwn);
  // True when this form built the button (a WM_COMMAND lParam may be anything).
  bool IsOwnRibbonButton(LPARAM lParam) const;

  // The variables panel (variables_panel_ui.cpp): shown while the active root scheme has variables.
  void UpdateVariablesPanel();
  // Drops the active root scheme's variables that no block uses, then refills the panel.
  void UpdateVariables();
  // The variables of the scheme's root change by `change`: one change the root's editor records,
  // its undo step and its mark, only where the scheme then differs (EditorForm::RecordChange);
  // then every open editor of the tree re-evaluates its blocks' parameters and repaints.
  void SetSchemeModified(Scheme* scheme, const std::function<void()>& change);
  // The value box for the selected variable.
  void EditVariableValue();

  CQelListView* variablesList = nullptr;
  CQelVSplitter* variablesSplitter = nullptr;
  std::u16string lastTransferFunctionText;
  SchemeVariableTable* shownVariableTable = nullptr;
  CQelRibbonButton* pressedPaletteButton = nullptr;
  VarRefForm* varRefForm = nullptr;
  std::u16string lastFromPoint;
  std::u16string lastToPoint;
  std::vector<CQelRibbonButton*> ribbonButtons;  // every button this form built

 private:
  void BuildApplicationMenu();
  void BuildHomeCategory();
  void BuildPaletteCategories();
  CQelRibbonButton* AddButton(CQelRibbonPanel* panel, const char16_t* text, bool large, int id, const char16_t* hint,
                              int imageId);
  void LoadRecentFiles();
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  void ReleasePaletteButton();
  void PlaceBlock(CQelRibbonButton* button);
  void OpenFile();
  void OpenRecentFile(int index);
  // WM_CLOSE: stops running loops first (the close then waits for them), else asks every window.
  bool MayCloseNow(WPARAM wParam);
  bool AnyLoopRunning();
  // Every document window's close question, each asked once, before anything closes; false at the
  // first "Отмена". With `skipBusy`, while tables alone are being copied or exported: a window busy
  // with its transfer is not asked (the transfer is stopped once every other agreed).
  bool AskEveryDocument(bool skipBusy);
  // True while the loops on the stack are copies and exports of tables alone (no run, no modal
  // window): they only read their windows' data, so a question may come while they wait.
  bool OnlyTablesTransfer();
  // After every question agreed: the documents go without asking again.
  void CloseDocumentsAsked();
  // WM_QUERYENDSESSION: the close's questions; a loop on the stack refuses the session's end, and
  // the program closes once it has ended.
  bool MayEndSession();
  // CMD_DELETE_ALL_POINTS and CMD_DELETE_NESTED_POINTS on the active root scheme, after a question.
  void DeletePoints(bool nestedOnly);
  // WM_DROPFILES: every ".dalv" file opens in a new editor.
  void OpenDroppedFiles(WPARAM drop);
  // A file from outside the program (dropped, or handed over by another start) waits while the
  // user must answer a modal window, which comes forward instead, and comes again once it has
  // closed; an open popup menu closes first. True when the message was put off so.
  bool WaitForUser(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_COPYDATA from another running program: whether this one shows the file, or show it.
  LRESULT AnswerFileRequest(LPARAM lParam);
  // The files handed over while the user had a modal window to answer.
  void OpenWaitingFiles();
  // The variables panel, the reference window, the point list and the about box
  // (variables_panel_ui.cpp).
  void BuildVariablesPanel();
  void SetVariablesPanelVisible(bool visible);
  // The panel's notifications and the commands of this group; false for any other message.
  bool HandleVariablesPanelMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool RunVariablesCommand(int id);

  static constexpr UINT kOpenWaitingFilesMessage = WM_APP + 0x31;
  std::vector<std::u16string> waitingFiles;
  // The close of the program is asking its questions.
  bool askingCloseQuestions = false;
  // Every question agreed to the end of the session: it ends without asking again.
  bool sessionAgreed = false;
  // Every question of a close asked while tables were copied or exported agreed: the transfers were
  // stopped, and the close that comes once they have ended asks nothing again (unless a document
  // changed meanwhile).
  bool closeAgreed = false;
  // A close stopped runs (not only transfers of tables) before its questions could come: if the
  // user then cancels it, the program says the runs were stopped.
  bool closeStoppedRuns = false;
};

MainForm* GetMainForm();
// The request of an open or save dialog owned by `owner` over the caller's zeroed buffer; the
// filter lists its entries with terminators ("name\0pattern\0...\0").
OPENFILENAMEW FileDialogRequest(HWND owner, const char16_t* filter, char16_t* buffer, int length,
                                const wchar_t* defaultExtension, DWORD flags);
// Writes the recent-file list to the registry ("lastFile0".."lastFile7"); the registry's error.
long SaveRecentFiles();
