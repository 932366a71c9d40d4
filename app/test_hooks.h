// Hooks for tests that drive the real program from outside. Inert unless DALV_TEST_DIR names a
// folder when the program starts: then the registered message "DalvTestDump" (wParam n) writes
// the program's state to "dump-n.txt" there (after painting what is owed), file dialogs answer
// from "answers.txt" (one path a line; a line "*" shows the system's own dialog to the user; none
// left: cancel), help requests are logged to "help.txt" and shell requests (the export opening
// Excel) to "shell.txt" without starting anything, the registered message "DalvTestDrop" (wParam n)
// drops the files listed in "drop-n.txt" on the main window as the system does (a WM_DROPFILES
// posted with their names), and the tests' input mark (F24 with a number) is answered as a global
// atom. Message boxes stay real.
#pragma once
#include <windows.h>

class MainForm;

// Reads DALV_TEST_DIR and installs the hooks when it is set.
void InstallTestHooks();
// The registered dump message, or 0 when the hooks are inert.
UINT GetTestDumpMessage();
// The registered drop message, or 0 when the hooks are inert.
UINT GetTestDropMessage();
// Posts the main window the drop of the files listed in "drop-n.txt".
void DropTestFiles(MainForm* form, int n);
// UTF-8 "key\tvalue" lines: children (with each editor's scroll and undo history), active child,
// enabled and checked commands, recent files,
// current category, pressed palette button, ribbon rectangles, the entries of the popups shown, busy roots, the variables panel
// (shown, items), the rows of the reference window, the transient windows and the code windows
// (extension, text length), the current folder
// and the settings read at start-up.
void WriteTestDump(MainForm* form, int n);
