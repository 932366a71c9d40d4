// IScriptDialog: the script block's window. Port lists with their toolbars on the left; the script
// in a code editor with the editor toolbar above it; the console button; the debugger's buttons,
// whose runs, pauses and value popups are the ScriptDebugger's (script/script_debugger.h).
#pragma once
#include <string>
#include <vector>

#include "app/block_dialog.h"
#include "blocks/script.h"
#include "script/engine.h"
#include "script/port_names.h"
#include "script/script_debugger.h"

class CodeEditor;
class CQelImageList;
class CQelListView;
class CQelHSplitter;
class CQelMenuItem2;
class CQelPanel;
class CQelSpdBtn;
class CQelVSplitter;
class HtForm;

// The dialog's commands (per form: some reuse numbers of the main window's commands).
enum ScriptDialogCommand : int {
  CMD_INSERT_INPUT_NAME = 17425,
  CMD_ADD_INPUT = 44497,
  CMD_EDIT_INPUT = 60689,
  CMD_DELETE_INPUT = 56945,
  CMD_INPUT_UP = 37290,
  CMD_INPUT_DOWN = 37291,
  CMD_INSERT_OUTPUT_NAME = 21792,
  CMD_ADD_OUTPUT = 44496,
  CMD_EDIT_OUTPUT = 60688,
  CMD_DELETE_OUTPUT = 56944,
  CMD_OUTPUT_UP = 37217,
  CMD_OUTPUT_DOWN = 37218,
  CMD_INDENT = 39338,
  CMD_UNINDENT = 17503,
  CMD_FIND = 17186,
  CMD_REPLACE = 22929,
  CMD_SCRIPT_RUN = 62965,
  CMD_SCRIPT_STEP_OVER = 61708,
  CMD_SCRIPT_STEP_INTO = 61724,
  CMD_SCRIPT_BREAKPOINT = 48832,
};

class IScriptDialog : public BlockDialog, public CScriptEngine::DebugCallback, public ScriptDebuggerHost {
 public:

  // Builds the dialog (not yet shown); the block must outlive it.
  IScriptDialog(blk::IScript* block, blk::ChangeCallback onChange, void* userValue);
  ~IScriptDialog() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The debugger's statement hook.
  void OnStatement(const char* position) override;
  // ---- What the debugger asks of the dialog (ScriptDebuggerHost).
  int32_t CommitText() override;
  void ShowRunning() override;
  void ShowIdle() override;
  void ShowStoppedRun() override;
  HWND DialogWindow() override { return hwnd; }

  // ---- Ports. Every change is refused (silently) while a run window exists.
  void AddInput() { AddPort(true); }
  void AddOutput() { AddPort(false); }
  void EditInputName() { EditPortName(true); }
  void EditOutputName() { EditPortName(false); }
  void DeleteInput() { DeletePort(true); }
  void DeleteOutput() { DeletePort(false); }
  void MoveInput(int direction) { MovePort(true, direction); }
  void MoveOutput(int direction) { MovePort(false, direction); }
  void InsertInputName() { InsertPortName(true); }
  void InsertOutputName() { InsertPortName(false); }
  // The rules of a port name; a refusal is shown (when showMessage) in a message box and false returned.
  bool ValidatePortName(const char16_t* name, bool isInput, int32_t index, bool showMessage);
  // A finished label edit of a port list: the new name is taken (true) or refused, and then the
  // item shows the port's name again (false).
  bool RenamePort(bool isInput, const char16_t* text);
  // The editor's completion entries of the ports, renewed from the block's ports.
  void RefreshPortIdentifiers();

  // ---- Enabling.
  void UpdateInputButtons() { UpdatePortButtons(true); }
  void UpdateOutputButtons() { UpdatePortButtons(false); }
  void UpdateEditButtons();
  void DisablePortEditing();
  // The transient-process window of the block's root scheme, looked up again (stored in runWindow).
  HtForm* FindRunWindow();
  // Looks the run window up; when it has gone, the port commands come back and stop is disabled.
  void RefreshRunState();

  // The block's script text into the editor, and the editor's text into the block.
  void LoadScriptText();
  void StoreScriptText();
  // False, with the first character the script text cannot hold selected and named, when there is one.
  bool ScriptTextKeepable();

  // The smallest client area at which the layout holds with the panes as wide and high as they
  // are now: the editor keeps its whole toolbar and some lines, the outputs some rows.
  SIZE LayoutMinimum();

  blk::IScript* script;
  HtForm* runWindow = nullptr;
  ScriptDebugger* debugger = nullptr;  // owned
  CQelPanel* portSide = nullptr;
  CQelHSplitter* portSplitter = nullptr;  // between the inputs and the outputs
  CQelVSplitter* sideSplitter = nullptr;  // between the ports and the editor
  CQelPanel* editorBar = nullptr;
  CQelListView* inputList = nullptr;
  CQelListView* outputList = nullptr;
  // add, edit, delete, move up, move down
  CQelSpdBtn* inputButtons[5] = {};
  CQelSpdBtn* outputButtons[5] = {};
  CQelSpdBtn* runButton = nullptr;
  CQelSpdBtn* stopButton = nullptr;
  CQelSpdBtn* stepOverButton = nullptr;
  CQelSpdBtn* stepIntoButton = nullptr;
  CQelSpdBtn* copyButton = nullptr;
  CQelSpdBtn* cutButton = nullptr;
  CQelSpdBtn* pasteButton = nullptr;
  CQelSpdBtn* undoButton = nullptr;
  CQelSpdBtn* redoButton = nullptr;
  CQelSpdBtn* unindentButton = nullptr;
  CQelSpdBtn* indentButton = nullptr;
  CQelSpdBtn* breakpointButton = nullptr;
  CQelSpdBtn* consoleButton = nullptr;
  CodeEditor* editor = nullptr;
  CQelSpdBtn* helpButton = nullptr;
  CQelMenuItem2* editorMenu = nullptr;
  CQelImageList* imageList = nullptr;

  // The names no port may take: the language's, the reference's and the scheme's variables.
  ReservedNames reservedNames;

 private:
  void BuildPortSide();
  void BuildToolbar();
  void BuildEditor();
  void AddPort(bool isInput);
  void EditPortName(bool isInput);
  void DeletePort(bool isInput);
  void MovePort(bool isInput, int direction);
  void InsertPortName(bool isInput);
  void UpdatePortButtons(bool isInput);
  // The port commands back (the add commands on, the others by the selection), stop off.
  void UnlockPorts();
  // The look of the debugger's buttons, lists and editor while a run goes or not.
  void ShowRunLook(bool running);
  void RepaintSchemeEditor();
  void ToggleConsole();
  void ToggleCaretBreakpoint();
  bool HandleCommand(WPARAM wParam, LPARAM lParam);
  CQelListView* PortList(bool isInput) const { return isInput ? inputList : outputList; }
  int SelectedPort(bool isInput) const;
  int PortCount(bool isInput) const;
  const char16_t* PortName(bool isInput, int index) const;
};
