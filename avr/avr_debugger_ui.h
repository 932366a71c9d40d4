// AVRDebugger: the debugger page of the AVR block's dialog. It shows one block's microcontroller
// (register and I/O trees, data-segment variables, memory views, the code listing) and runs its
// firmware inside the scheme's transient-process run, which the block's instruction hook ends at
// a breakpoint or after a step.
#pragma once
#include <windows.h>

#include <cstdint>

#include "avr/debug_stop.h"
#include "ui/container.h"

namespace blk {
class AVR;
}
class AVRDisassembler;
class CQelListView;
class CQelPanel;
class CQelSplitterBase;
class CQelSpdBtn;
class CQelTabControl;
class HtForm;
class MemoryViewer;
class RegViewer;

// The page's own commands; Run, Step, Step into and Breakpoint are the code view's (kAvrCmd*).
enum AvrDebuggerCommand : int {
  kAvrCmdReset = 0x7A55,
  kAvrCmdAddWatch = 0x7A56,
  kAvrCmdRemoveWatch = 0x7A57,
  kAvrCmdEditDreg = 0x7A58,
  kAvrCmdEditWatch = 0x7A59,
};

// What the page needs from the dialog around it.
class AvrDebuggerHost {
 public:
  virtual ~AvrDebuggerHost() = default;
  // True from the start of a debugger run until it has returned: the run owns the scheme, so the
  // settings (model, package, clock, supply, firmware, ports) stay disabled meanwhile.
  virtual void SettingsLocked(bool locked) = 0;
  // The I/O register names derived again: a run's reset reloaded the firmware (and its map),
  // whose map replaced them. The page refreshes its code view right after.
  virtual void RebuildIoSymbols() = 0;
};

class AVRDebugger : public CQelContainer {
 public:
  // Fill-docked in `parent` (the dialog's page), showing `block` (not owned); installs the
  // block's instruction hook. `host` may be null (nothing is locked or rebuilt then).
  AVRDebugger(CQelContainer* parent, blk::AVR* block, AvrDebuggerHost* host);
  // Removes the hook.
  ~AVRDebugger() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Keeps the splitters from pushing a column over the listing, then docks the views.
  void Realign() override;
  // The least client size at which the columns, as wide as they are now, stand beside a listing
  // of its least width, and the trees, the tabs below them and the listing keep some rows.
  SIZE LayoutMinimum();

  // The block's hook: true lets the instruction at the program counter run, false ends the
  // block's tick before it (and the run after the current scheme step).
  static bool OnInstruction(void* debugger, double remainingTime);
  // The callback of a new transient-process run: finds the window that runs it.
  static void OnRunStart(void* debugger);

  // The commands (also from the code view's menu and keys F5, F10, F11, F9 and the "Сброс"
  // button). Run during a run stops it; the others are refused then.
  void Run();
  void Step();
  void StepInto();
  void ToggleBreakpoint();
  void ResetProcess();

  // Disables the views, starts a run (setup dialog first) or continues the root's one, and
  // refreshes when it has returned.
  void StartRun();
  // Enables the views and shows the state reached: registers, program-counter line, variables.
  void RefreshViews();
  // Rebuilds the code view's line flags (breakpoints go) and the DREG list from the symbols.
  void RefreshCode();
  // Reads the I/O tree from the block's part description and points the memory views at the core
  // (a new model changes their sizes).
  void LoadIoModules();

  // True from StartRun until its run has returned.
  bool IsRunning() const { return running; }
  // For the dialog's WM_CLOSE: while a run the page started is on the stack, stops it, remembers
  // the close (posted again once the run has returned) and answers true; false when idle.
  bool DeferClose(WPARAM wParam);

  blk::AVR* block;
  AvrDebuggerHost* host;
  HtForm* htForm = nullptr;  // the root's transient-process window, looked up before each use
  AvrDebugStop stop;         // run mode, step-over target, justResumed

  RegViewer* registerTree = nullptr;
  RegViewer* ioTree = nullptr;
  CQelTabControl* variableTabs = nullptr;  // "DREG", "Watch"
  CQelTabControl* memoryTabs = nullptr;    // "RAM", "ROM", "EEPROM"
  CQelListView* dregList = nullptr;
  CQelListView* watchList = nullptr;
  MemoryViewer* ramView = nullptr;
  MemoryViewer* romView = nullptr;
  MemoryViewer* eepromView = nullptr;
  AVRDisassembler* codeView = nullptr;  // the dialog gives it the focus when the page shows
  CQelSpdBtn* runButton = nullptr;
  CQelSpdBtn* stepButton = nullptr;
  CQelSpdBtn* stepIntoButton = nullptr;
  CQelSpdBtn* resetButton = nullptr;
  CQelPanel* toolPanel = nullptr;
  CQelContainer* leftColumn = nullptr;   // registers over the variable tabs
  CQelContainer* rightColumn = nullptr;  // I/O modules over the memory tabs
  CQelSplitterBase* leftSplitter = nullptr;
  CQelSplitterBase* rightSplitter = nullptr;

 private:
  HtForm* FindRunWindow();
  // Views, Step, Step into and the code view's commands disabled while running; Run's image.
  void SetRunning(bool isRunning);
  // Sets the stop flag of the root's transient-process window: its run ends after this scheme step.
  void StopRun();
  void PointMemoryViews();
  // Each list's "Правка" and second item enabled exactly while it has a selected row.
  void UpdateListCommands();
  void AddToWatch();
  void RemoveFromWatch();

  bool running = false;
  bool created = false;
  bool closePending = false;  // a close of the dialog waits for the run's return
  WPARAM closeCode = 0;
};

// The dialog's name for its debugger page.
using AvrDebuggerPage = AVRDebugger;
