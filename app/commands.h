// The main window's command ids and the rule that enables each one from what the active document
// window can do. A command without a handler yet stays disabled, whatever its rule.
#pragma once
#include <cstdint>

enum MainCommand : int32_t {
  CMD_NEW = 17425,
  CMD_OPEN = 21546,
  CMD_RECENT_FILE_FIRST = 16344,
  CMD_SAVE = 16666,
  CMD_SAVE_AS = 16667,
  CMD_UNDO = 20764,
  CMD_REDO = 20765,
  CMD_COPY = 16810,
  CMD_CUT = 16811,
  CMD_PASTE = 16812,
  CMD_DELETE = 16813,
  CMD_PROPERTIES = 16129,
  CMD_CUT_LINK = 12563,
  CMD_PLACE_BLOCK = 13074,
  CMD_FIND_POINT = 12799,
  CMD_DELETE_ALL_POINTS = 22225,
  CMD_DELETE_NESTED_POINTS = 17874,
  CMD_TRANSIENT = 16288,
  CMD_PHASE_PORTRAIT = 64206,
  CMD_FREQUENCY_RESPONSE = 27420,
  CMD_POPOV = 37370,
  CMD_HODOGRAPH = 38058,
  CMD_TRANSFER_FUNCTION = 52396,
  CMD_SIMPLIFY = 19354,
  CMD_SYNTHESIZE_CONTROLLER = 49607,
  CMD_SYNTHESIZE_STRUCTURE = 49497,
  CMD_GENERATE_CODE = 29669,
  CMD_OPTIMIZATION = 2170,
  CMD_EDIT_VARIABLE = 60695,
  CMD_VARIABLE_REFERENCES = 13562,
  CMD_HELP = 9014,
  CMD_ABOUT = 43783,
  CMD_WINDOW_LIST = 65289,
  CMD_CLOSE_PROGRAM = 0xF060,  // SC_CLOSE: the application menu's "Выход"
};

// Entries of the application menu's recent-file list, and registry values "lastFile%d".
constexpr int kRecentFileLimit = 8;

// What the active document window answers; all false when there is none.
struct ChildCapabilities {
  bool canSave = false, canUndo = false, canRedo = false, canCopy = false, canCut = false;
  bool canPaste = false, canDelete = false, canEditProperties = false;
  bool isSchemeEditor = false, hasScheme = false;
};

enum class EnableRule : int32_t {
  CanSave, CanUndo, CanRedo, CanCopy, CanCut, CanPaste, CanDelete, CanEditProperties,
  SchemeEditor, HasScheme,
  Always,  // needs no document window
};

// One row of the command table: a command the main window carries out and when it is enabled.
struct CommandRule {
  int32_t id;
  EnableRule rule;
};

// Every command whose enabled state follows the active document window.
const CommandRule* GetCommandRules(int* count);
// True when the main window carries the command out.
bool IsCommandHandled(int32_t id);
// The rule's answer for the capabilities; an unhandled command is never enabled.
bool IsCommandEnabled(const CommandRule& rule, const ChildCapabilities& child);
