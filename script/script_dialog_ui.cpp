// The script block's dialog: its layout, the port commands with their rules, the editor's
// commands, the enabling of both, the console button and the debugger's commands.
#include "script/script_dialog_ui.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "analysis/ht_form.h"
#include "app/commands.h"
#include "app/editor_form.h"  // kCmdBlockHelp
#include "app/main_form.h"
#include "model/format.h"
#include "model/scheme.h"
#include "model/text.h"
#include "model/typed_characters.h"
#include "platform/wide.h"
#include "script/code_editor.h"
#include "script/completion_ui.h"
#include "script/console_ui.h"
#include "script/port_names.h"
#include "script/script_text.h"
#include "ui/clipboard.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/image_list.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"
#include "ui/speed_button.h"
#include "ui/splitter.h"
#include "ui/user_dialogs.h"

namespace {

// The first placeholder takes the refusal text for the character, the second its line counted from
// 1; ScriptTextKeepable fills both.
constexpr const char16_t* kUnkeptScriptTextMessage = u"Текст скрипта не сохранён: %s (строка %d)";
constexpr int kWidth = 1000, kHeight = 600;
constexpr int kSideWidth = 250;
constexpr int kHeaderHeight = 18;
// A COLORREF holds its bytes as 0x00BBGGRR, so 0xCC3300 is blue 0xCC, green 0x33 and red 0: a blue
// band, not the orange an RGB reading would give.
constexpr COLORREF kHeaderBack = 0xCC3300;
constexpr COLORREF kHeaderText = 0xFFFFFF;
constexpr int kToolbarHeight = 32;
constexpr int kToolSide = 28;
constexpr int kInputListHeight = 200;
constexpr int kColumnWidth = 220;
constexpr int kEditorSide = 500;
// What the layout keeps on the smallest dialog: rows of the output list, lines of the editor, and
// the editor's width when its toolbar is narrower.
constexpr int kLeastOutputListHeight = 60;
constexpr int kLeastEditorHeight = 120;
constexpr int kLeastEditorWidth = 300;
constexpr int kImageSide = 16;
constexpr int kQuestionLength = 256;

// Pictures of the buttons and menus.
constexpr int kAddImage = 158, kEditImage = 154, kDeleteImage = 105, kUpImage = 195, kDownImage = 194;
constexpr int kInsertNameImage = 198;
constexpr int kRunImage = 251, kPauseImage = 252, kStopImage = 260, kStepOverImage = 248, kStepIntoImage = 249;
constexpr int kCopyImage = 103, kCutImage = 104, kPasteImage = 117, kUndoImage = 108, kRedoImage = 107;
constexpr int kUnindentImage = 258, kIndentImage = 257, kBreakpointImage = 250, kConsoleImage = 259;
constexpr int kHelpImage = 174, kFindImage = 130;
// The image list: the index is the kind of completion entry (kCodeKeyword .. kCodeOutput); the
// port lists use the last two.
constexpr int kIdentifierImages[] = {255, 254, 256, 126, 242, 243};

// These values index inputButtons and outputButtons. DisablePortEditing loops from kAddButton to
// kDownButton, so those two must stay the first and the last.
enum PortButton { kAddButton, kEditButton, kDeleteButton, kUpButton, kDownButton };

// The keywords the editor colours.
const char16_t* const kKeywords[] = {u"if",     u"else",   u"for",      u"while", u"do",   u"break", u"continue",
                                     u"return", u"function", u"var",    u"this",  u"true", u"false"};

// A port's commands: add, edit, delete, up, down, insert its name.
struct PortCommands {
  int add, edit, remove, up, down, insert;
};
constexpr PortCommands kInputCommands = {CMD_ADD_INPUT,  CMD_EDIT_INPUT, CMD_DELETE_INPUT,
                                         CMD_INPUT_UP,   CMD_INPUT_DOWN, CMD_INSERT_INPUT_NAME};
constexpr PortCommands kOutputCommands = {CMD_ADD_OUTPUT, CMD_EDIT_OUTPUT,  CMD_DELETE_OUTPUT,
                                          CMD_OUTPUT_UP,  CMD_OUTPUT_DOWN, CMD_INSERT_OUTPUT_NAME};
// Both tables list their commands in the same field order, so the port methods are written once
// and take isInput instead of existing twice.
const PortCommands& CommandsOf(bool isInput) { return isInput ? kInputCommands : kOutputCommands; }

// A command of 0 leaves the button without an id of its own: HandleCommand then has to know it by
// its window handle, as it does for the stop and console buttons.
CQelSpdBtn* ToolButton(CQelContainer* bar, int command, int image, const char16_t* hint, bool toggle = false) {
  return new CQelSpdBtn(bar, command, image, hint, toggle, kToolSide, kToolSide, nullptr, QEL_POS_AUTO, false);
}

// In the editor's menu just the run and step items pass a key; the others leave it 0 although
// their text names a shortcut. An item with the text "-" and command 0 is a separator.
CQelMenuItem2* MenuItem(CQelMenuItem2* menu, const char16_t* text, int image, int command, int key = 0,
                        int modifiers = 0) {
  return new CQelMenuItem2(menu, text, image, command, key, modifiers);
}

// LVM_SETITEMTEXTW takes the row from wParam and only the column and the text from the structure,
// so no mask is set. The message reads the text without writing to it, which is why the const may
// be cast away. A null name shows as an empty row.
void SetItemText(CQelListView* list, int item, const char16_t* text) {
  LVITEMW change = {};
  change.iSubItem = 0;
  change.pszText = const_cast<wchar_t*>(AsWide(text ? text : u""));
  list->Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&change));
}

// A button and the menu item of the same command must change together, or one would still offer
// what the other refuses. Either may be null.
void EnableCommand(CQelSpdBtn* button, CQelMenuItem2* menu, int command, bool enabled) {
  if (button) button->Enable(enabled);
  if (menu) menu->EnableCommand(command, enabled);
}

RECT RectInParent(CQelControl* control) { return RectInParent(control->hwnd); }

// The width a toolbar needs to show every button: its last child's right edge and its padding.
int ToolbarWidthNeeded(CQelPanel* bar) {
  // Child rectangles are relative to the bar, so a right edge is also a width: a button ending at
  // 480 with a right padding of 4 needs 484. The maximum is taken over the children because window
  // order need not be the order from left to right. A bar with no children needs its padding
  // alone.
  int right = 0;
  for (HWND child = GetWindow(bar->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    right = std::max(right, static_cast<int>(RectInParent(child).right));
  return right + bar->padding.right;
}

}  // namespace

// ---- Construction --------------------------------------------------------------------------------

IScriptDialog::IScriptDialog(blk::IScript* block, blk::ChangeCallback onChange, void* userValue)
    : BlockDialog(block, onChange, userValue), script(block) {
  // While this is false WndProc hands messages straight to BlockDialog. Creating a window sends
  // messages before Create returns, and the handlers here read the lists, the editor and the
  // debugger, which do not exist yet.
  created = false;
  Create(g_mainForm, block->displayName ? block->displayName : u"", QEL_POS_CENTERSCREEN, kWidth, kHeight, 0, true,
         true, true, true);
  created = false;
  // Without a window nothing below is built and created stays false, so WndProc never touches the
  // missing controls.
  if (!hwnd) return;
  imageList = new CQelImageList(kImageSide, kImageSide);
  // The dialog's own reference, given back by Release in the destructor; both port lists and the
  // completion use the same list.
  imageList->AddRef();
  // The order of adding fixes the indices: a port's row is added with kCodeInput or kCodeOutput as
  // its image, so this array must follow the order of the kinds.
  for (int id : kIdentifierImages) imageList->AddResourceImage(id);
  // The panes docked to an edge are made before the editor, which fills what they leave: the port
  // side, its splitter, the toolbar, then the editor.
  BuildPortSide();
  sideSplitter = new CQelVSplitter(this, QEL_POS_LEFT);
  BuildToolbar();
  BuildEditor();
  AttachCompletion(*editor, imageList, block->scheme ? block->scheme->variables : nullptr);
  // The names no port may take: every name the editor offers that is no port (keywords, built-ins,
  // constants, scheme variables), and every name the engine registers (the reference omits some).
  reservedNames = ReservedNames(block->scheme);
  // The two port kinds come after kCodeSchemeVariable and are left out: a port's name held as
  // reserved would make the port's own name fail when it is typed again. The flag is false for
  // scheme variables alone and picks the wording of the refusal.
  for (const CodeIdentifiers::Identifier& entry : editor->identifiers)
    if (entry.kind <= kCodeSchemeVariable) reservedNames.Add(entry.name.c_str(), entry.kind != kCodeSchemeVariable);
  RefreshPortIdentifiers();
  // Loaded while created is still false, so a change notice from the editor is not taken for an
  // edit by the user, which would report a change and stop a run.
  LoadScriptText();
  // The panes must be in their final places here, because the two reserves below are measured from
  // their rectangles.
  Realign();
  // No splitter drag squeezes the editor or the outputs below what the smallest dialog keeps.
  sideSplitter->endReserve = RectInParent(editorBar).left - RectInParent(sideSplitter).left +
                             std::max(ToolbarWidthNeeded(editorBar), kLeastEditorWidth);
  // The reserve runs from the splitter's top to the lower edge of the side. With the splitter at
  // 250, the output list at 304 and a bottom padding of 2 it is 54 + 60 + 2 = 116, so the headers
  // and buttons between them are counted too.
  portSplitter->endReserve = RectInParent(outputList).top - RectInParent(portSplitter).top + kLeastOutputListHeight +
                             portSide->padding.bottom;
  debugger = new ScriptDebugger(script, editor, this);
  // The engine reports statements to the dialog, whose OnStatement passes them on to the debugger.
  // The debugger must therefore exist before the callback is set.
  script->engine.debugCallback = this;
  // From here on WndProc handles the dialog's messages itself; the controls, the reserved names
  // and the debugger are all in place.
  created = true;
  UpdateInputButtons();
  UpdateOutputButtons();
  // The scheme may already be running when the dialog opens. Then the ports are locked from the
  // start and the stop button is on.
  if (FindRunWindow()) DisablePortEditing();
  UpdateEditButtons();
  consoleButton->SetDown(g_consoleWindow != nullptr);
  // Brings WM_CLIPBOARDUPDATE to this window until WM_DESTROY ends the watch.
  WatchClipboard(hwnd);
}

IScriptDialog::~IScriptDialog() {
  // The callback is cleared before the debugger is deleted, since OnStatement goes through it. It
  // is cleared only while it is still this dialog, so one set by another owner stays.
  if (script && script->engine.debugCallback == this) script->engine.debugCallback = nullptr;
  delete debugger;
  debugger = nullptr;
  CQelImageList::Release(imageList);
  imageList = nullptr;
}

void IScriptDialog::BuildPortSide() {
  // Both halves of the side are built by one loop, inputs first. Children dock in the order they
  // are made, so that order is also the layout from top to bottom.
  auto* side = portSide = new CQelPanel(this, 0, QEL_POS_LEFT, kSideWidth, kHeight, false);
  auto* headerFont = new CQelFont(u"MS Shell Dlg", -12, FW_BOLD);
  for (bool isInput : {true, false}) {
    auto* header = new CQelLabel(side, isInput ? u"Входы" : u"Выходы", QEL_POS_TOP, false, kSideWidth, kHeaderHeight, 0);
    header->SetFont(headerFont);
    header->SetBackColor(kHeaderBack);
    header->SetTextColor(kHeaderText);

    const PortCommands& c = CommandsOf(isInput);
    CQelSpdBtn** buttons = isInput ? inputButtons : outputButtons;
    auto* bar = new CQelPanel(side, 1, QEL_POS_TOP, kWidth, kToolbarHeight, true);
    buttons[kAddButton] = ToolButton(bar, c.add, kAddImage, isInput ? u"Добавить вход" : u"Добавить выход");
    buttons[kEditButton] = ToolButton(bar, c.edit, kEditImage, isInput ? u"Правка входа" : u"Правка выхода");
    buttons[kDeleteButton] = ToolButton(bar, c.remove, kDeleteImage, isInput ? u"Удалить вход" : u"Удалить выход");
    new CQelSeparator(bar);
    buttons[kUpButton] = ToolButton(bar, c.up, kUpImage, u"Переместить вверх по списку");
    buttons[kDownButton] = ToolButton(bar, c.down, kDownImage, u"Переместить вниз по списку");

    // The input list keeps a height the splitter can change and the output list fills the rest.
    // LVS_SINGLESEL lets SelectedPort stop at the first selected row, LVS_SHOWSELALWAYS keeps the
    // selection visible when the focus goes to the editor, and LVS_EDITLABELS allows renaming in
    // place.
    auto* list = new CQelListView(side, isInput ? QEL_POS_TOP : QEL_POS_FILL, kSideWidth, kInputListHeight,
                                  WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                                      LVS_SHOWSELALWAYS | LVS_EDITLABELS);
    // A list view in report style shows no rows without a column, so one is needed although its
    // header is hidden.
    list->InsertColumn(0, nullptr, kColumnWidth);
    list->SetImageList(imageList);
    auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
    // The input list's item keeps its typo.
    CQelMenuItem2* insert = MenuItem(menu, isInput ? u"Вставить к код скрипта\tEnter" : u"Вставить в код скрипта\tEnter",
                                     kInsertNameImage, c.insert, VK_RETURN);
    insert->bold = true;
    MenuItem(menu, u"-", 0, 0);
    MenuItem(menu, u"Добавить\tCtrl+Ins", kAddImage, c.add, VK_INSERT, kShortcutCtrl);
    MenuItem(menu, u"Правка\tF2", kEditImage, c.edit, VK_F2);
    MenuItem(menu, u"Удалить\tDel", kDeleteImage, c.remove, VK_DELETE);
    MenuItem(menu, u"-", 0, 0);
    MenuItem(menu, u"Поднять вверх\tCtrl+Up", kUpImage, c.up, VK_UP, kShortcutCtrl);
    MenuItem(menu, u"Опустить вниз\tCtrl+Down", kDownImage, c.down, VK_DOWN, kShortcutCtrl);
    // UpdatePortButtons and DisablePortEditing reach this menu through the list, so it needs no
    // member of its own.
    list->contextMenu = menu;
    const int image = isInput ? kCodeInput : kCodeOutput;
    // Row i of a list stands for port i of its kind. Selection, renaming, deleting and moving pass
    // the row number on as the port index, so a change to the ports must be repeated in the list.
    for (int i = 0; i < PortCount(isInput); ++i) list->AddItem(PortName(isInput, i), image, 0);
    (isInput ? inputList : outputList) = list;
    // Made after the input list and before the output header, so it docks between the two halves.
    if (isInput) portSplitter = new CQelHSplitter(side, QEL_POS_TOP);
  }
}

void IScriptDialog::BuildToolbar() {
  auto* bar = editorBar = new CQelPanel(this, 1, QEL_POS_TOP, kWidth, kToolbarHeight, true);
  runButton = ToolButton(bar, CMD_SCRIPT_RUN, kRunImage, u"Запуск/пауза (F5)");
  // Made with command 0, as is the console button: HandleCommand compares the sender's handle with
  // these two.
  stopButton = ToolButton(bar, 0, kStopImage, u"Стоп");
  stepOverButton = ToolButton(bar, CMD_SCRIPT_STEP_OVER, kStepOverImage, u"Шаг (F10)");
  stepIntoButton = ToolButton(bar, CMD_SCRIPT_STEP_INTO, kStepIntoImage, u"Шаг с заходом (F11)");
  new CQelSeparator(bar);
  copyButton = ToolButton(bar, CMD_COPY, kCopyImage, u"Копировать (Ctrl+C)");
  cutButton = ToolButton(bar, CMD_CUT, kCutImage, u"Вырезать (Ctrl+X)");
  pasteButton = ToolButton(bar, CMD_PASTE, kPasteImage, u"Вставить (Ctrl+V)");
  new CQelSeparator(bar);
  unindentButton = ToolButton(bar, CMD_UNINDENT, kUnindentImage, u"Уменьшить отступ (Shift+Tab)");
  indentButton = ToolButton(bar, CMD_INDENT, kIndentImage, u"Увеличить отступ (Tab)");
  new CQelSeparator(bar);
  undoButton = ToolButton(bar, CMD_UNDO, kUndoImage, u"Отмена (Ctrl+Z)");
  redoButton = ToolButton(bar, CMD_REDO, kRedoImage, u"Повторить (Ctrl+Y)");
  new CQelSeparator(bar);
  breakpointButton = ToolButton(bar, CMD_SCRIPT_BREAKPOINT, kBreakpointImage, u"Установить/снять точку останова");
  consoleButton = ToolButton(bar, 0, kConsoleImage, u"Консоль", true);
  new CQelSeparator(bar);
  helpButton = ToolButton(bar, kCmdBlockHelp, kHelpImage, u"Помощь");
  // Nothing can be stopped until a run window exists; DisablePortEditing turns the button on
  // together with the lock on the ports.
  stopButton->Enable(false);
}

void IScriptDialog::BuildEditor() {
  editor = new CodeEditor(this, QEL_POS_FILL, kEditorSide, kEditorSide);
  // The editor is given a pointer and a count with no end mark. The array is static, so it
  // outlives the editor.
  editor->keywords = kKeywords;
  editor->keywordCount = static_cast<int32_t>(std::size(kKeywords));
  editorMenu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  MenuItem(editorMenu, u"Увеличить отступ\tTab", kIndentImage, CMD_INDENT);
  MenuItem(editorMenu, u"Уменьшить отступ\tShift+Tab", kUnindentImage, CMD_UNINDENT);
  MenuItem(editorMenu, u"-", 0, 0);
  MenuItem(editorMenu, u"Копировать\tCtrl+C", kCopyImage, CMD_COPY);
  MenuItem(editorMenu, u"Вырезать\tCtrl+X", kCutImage, CMD_CUT);
  MenuItem(editorMenu, u"Вставить\tCtrl+V", kPasteImage, CMD_PASTE);
  MenuItem(editorMenu, u"Удалить\tDel", kDeleteImage, CMD_DELETE);
  MenuItem(editorMenu, u"-", 0, 0);
  MenuItem(editorMenu, u"Поиск...\tCtrl+F", kFindImage, CMD_FIND);
  MenuItem(editorMenu, u"Замена...\tCtrl+H", 0, CMD_REPLACE);
  MenuItem(editorMenu, u"-", 0, 0);
  // The editor toggles the caret line's breakpoint with F9 itself; the item does the same by command.
  MenuItem(editorMenu, u"Установить/снять точку останова\tF9", kBreakpointImage, CMD_SCRIPT_BREAKPOINT);
  MenuItem(editorMenu, u"-", 0, 0);
  MenuItem(editorMenu, u"Запустить\tF5", kRunImage, CMD_SCRIPT_RUN, VK_F5);
  MenuItem(editorMenu, u"Шаг\tF10", kStepOverImage, CMD_SCRIPT_STEP_OVER, VK_F10);
  MenuItem(editorMenu, u"Шаг с заходом\tF11", kStepIntoImage, CMD_SCRIPT_STEP_INTO, VK_F11);
  editor->contextMenu = editorMenu;
}

// ---- Text ------------------------------------------------------------------------------------------

void IScriptDialog::LoadScriptText() { editor->SetText(ScriptTextToWide(script->scriptText).c_str()); }

bool IScriptDialog::ScriptTextKeepable() {
  // Looks for the first character the script's one-byte text cannot hold. If there is one, it is
  // selected, named in a message, and the caller must neither run nor store the text;
  // StoreScriptText makes no such check itself.
  const std::u16string text = editor->GetText();
  const size_t at = FindUnwritableScriptChar(text.c_str());
  if (at == kCp1251AllWritable) return true;
  // A character beyond U+FFFF takes two units and must be selected whole. With 0xD83D at offset 10
  // and a unit after it the end is 12; for a plain character at 10 it is 11.
  const bool pair = at + 1 < text.size() && text[at] >= 0xD800 && text[at] < 0xDC00;
  const int64_t end = static_cast<int64_t>(at + (pair ? 2 : 1));
  int32_t column = 0, line = 0;
  // The line found here counts from 0 and the message adds 1. The caret goes behind the character,
  // where the selection ends.
  editor->OffsetToPosition(end, column, line);
  editor->SetCaret(column, line);
  editor->SelectRange(static_cast<int64_t>(at), end);
  if (editor->hwnd) InvalidateRect(editor->hwnd, nullptr, FALSE);
  const std::u16string message =
      FormatString(kUnkeptScriptTextMessage, UnwritableCharacterRefusal(text.c_str(), at).c_str(), static_cast<int>(line + 1));
  GetUserDialogs().ShowMessage(hwnd, message.c_str(), u"Ошибка", MB_ICONERROR);
  return false;
}

void IScriptDialog::StoreScriptText() {
  const std::string text = WideToScriptText(editor->GetText().c_str());
  // An empty text is stored as null, not as an empty string; CommitText then reports a length of
  // 0.
  script->SetText(text.empty() ? nullptr : text.c_str());
}

// ---- Size ----------------------------------------------------------------------------------------

SIZE IScriptDialog::LayoutMinimum() {
  // The docked panes keep their sizes on any size of the dialog; the editor and the output list
  // fill what is left, so each gets its least room beyond the panes before it.
  const RECT bar = RectInParent(editorBar);
  // The bar's left edge already contains the port side and the splitter. With the bar at 254,
  // buttons needing 540 and no padding the width is 794; were the buttons to need only 200,
  // kLeastEditorWidth would make it 554.
  const int width = bar.left + std::max(ToolbarWidthNeeded(editorBar), kLeastEditorWidth) + padding.right;
  // The output list's position is relative to portSide, so the two tops are added to get one in
  // the dialog. The taller of the two columns decides the least height.
  const int sideHeight = RectInParent(portSide).top + RectInParent(outputList).top + kLeastOutputListHeight +
                         portSide->padding.bottom + padding.bottom;
  const int editorHeight = bar.bottom + kLeastEditorHeight + padding.bottom;
  return {width, std::max(sideHeight, editorHeight)};
}

// ---- Ports ---------------------------------------------------------------------------------------

int IScriptDialog::PortCount(bool isInput) const { return isInput ? script->InputCount() : script->OutputCount(); }

const char16_t* IScriptDialog::PortName(bool isInput, int index) const {
  // The index is not checked here, so callers pass one below PortCount. The name may be null, and
  // callers that build text from it put an empty string in its place.
  return isInput ? script->inputs[static_cast<size_t>(index)]->name : script->outputs[static_cast<size_t>(index)]->name;
}

int IScriptDialog::SelectedPort(bool isInput) const {
  // A start of -1 searches from the first row, and the answer is -1 when nothing is selected.
  const int item = static_cast<int>(PortList(isInput)->Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  // A row without a port counts as no selection. This happens in DeletePort, where the port goes
  // before its row: with 2 ports left and row 2 still selected the result is -1.
  return item < PortCount(isInput) ? item : -1;
}

HtForm* IScriptDialog::FindRunWindow() {
  MainForm* main = GetMainForm();
  Scheme* root = script->scheme ? script->scheme->GetRoot() : nullptr;
  // Looked up anew on every call, because the window can come or go with any message; runWindow
  // just holds the last answer. The key is the root scheme, so a run of the whole tree locks the
  // ports of a block nested in it.
  runWindow = main && root ? static_cast<HtForm*>(main->FindChildForm(typeid(HtForm), root)) : nullptr;
  return runWindow;
}

void IScriptDialog::RepaintSchemeEditor() {
  MainForm* main = GetMainForm();
  if (!main || !script->scheme) return;
  if (EditorForm* editorForm = main->FindEditorForm(script->scheme)) InvalidateRect(editorForm->hwnd, nullptr, TRUE);
}

bool IScriptDialog::ValidatePortName(const char16_t* name, bool isInput, int32_t index, bool showMessage) {
  // The leading :: reaches the free function of the same name, not this method. The index of the
  // port being renamed keeps it from colliding with itself.
  const std::u16string refusal = ::ValidatePortName(name, isInput, index, *script, reservedNames);
  if (refusal.empty()) return true;
  if (showMessage) GetUserDialogs().ShowMessage(hwnd, refusal.c_str(), u"Ошибка", MB_OK | MB_ICONERROR);
  return false;
}

void IScriptDialog::RefreshPortIdentifiers() {
  std::vector<std::u16string> names[2];
  for (bool isInput : {true, false}) {
    for (int i = 0; i < PortCount(isInput); ++i) {
      const char16_t* name = PortName(isInput, i);
      // A port without a name adds an empty entry, so the position in the vector remains the
      // port's index.
      names[isInput ? 0 : 1].push_back(name ? name : u"");
    }
  }
  editor->SetPortIdentifiers(names[0], names[1]);
}

void IScriptDialog::AddPort(bool isInput) {
  if (FindRunWindow()) return;
  NotifyChange();
  const std::u16string name = ProposePortName(isInput, *script, reservedNames);
  // The pointer is only compared with null: the port is handed its block in the constructor, and
  // nothing here stores or deletes it. When the allocation fails no row is added, so the list
  // still matches the block.
  const bool made = isInput ? new (std::nothrow) blk::Input(script, name.c_str(), nullptr) != nullptr
                            : new (std::nothrow) blk::Output(script, name.c_str(), nullptr) != nullptr;
  if (!made) return;
  CQelListView* list = PortList(isInput);
  const int item = list->AddItem(name.c_str(), isInput ? kCodeInput : kCodeOutput, 0);
  // EditPortName reads the selected row, so the new one must be selected before the call at the
  // end.
  list->SelectItem(item);
  SetFocus(list->hwnd);
  script->FitToPortNames();
  RepaintSchemeEditor();
  RefreshPortIdentifiers();
  EditPortName(isInput);
}

void IScriptDialog::EditPortName(bool isInput) {
  const int selected = SelectedPort(isInput);
  if (FindRunWindow() || selected < 0) return;
  CQelListView* list = PortList(isInput);
  // LVM_EDITLABELW needs the list to have the focus. The message just opens the edit box; the
  // typed name comes later with QM_LISTLABELEDITED and goes to RenamePort.
  SetFocus(list->hwnd);
  list->Send(LVM_EDITLABELW, static_cast<WPARAM>(selected));
}

bool IScriptDialog::RenamePort(bool isInput, const char16_t* text) {
  const int selected = SelectedPort(isInput);
  // Returning false makes WndProc answer 0, which refuses the new label.
  if (selected < 0) return false;
  // A run window may have come while the edit was open: the ports stay as they are.
  if (FindRunWindow() || !ValidatePortName(text, isInput, selected, true)) {
    // The list has shown the typed text already: the port keeps its name, so the item shows it again.
    SetItemText(PortList(isInput), selected, PortName(isInput, selected));
    return false;
  }
  NotifyChange();
  const char16_t* name = text && *text ? text : nullptr;
  if (isInput) {
    script->inputs[static_cast<size_t>(selected)]->SetName(name);
  } else {
    script->outputs[static_cast<size_t>(selected)]->SetName(name);
  }
  RepaintSchemeEditor();
  RefreshPortIdentifiers();
  return true;
}

void IScriptDialog::DeletePort(bool isInput) {
  const int selected = SelectedPort(isInput);
  if (FindRunWindow() || selected < 0) return;
  const char16_t* name = PortName(isInput, selected);
  std::u16string question = FormatString(isInput ? u"Удалить вход \"%s\"?" : u"Удалить выход \"%s\"?", name ? name : u"");
  // Long names are cut so that the question keeps to 255 units, one less than kQuestionLength: a
  // question of 300 units loses its last 45.
  if (question.size() >= kQuestionLength) question.resize(kQuestionLength - 1);
  const int answer = GetUserDialogs().ShowMessage(hwnd, question.c_str(), isInput ? u"Удаление входа" : u"Удаление выхода",
                                                  MB_ICONQUESTION | MB_YESNO);
  if (answer != IDYES) return;
  NotifyChange();
  if (isInput) {
    script->RemoveInputAt(selected);
  } else {
    script->RemoveOutputAt(selected);  // the inputs that read it are unlinked first
  }
  script->FitToPortNames();
  // The links that went with the port: the editors of the tree drop what they knew of them.
  MainForm* main = GetMainForm();
  if (main && script->scheme) main->NotifySchemeTreeChanged(script->scheme->GetRoot());
  RepaintSchemeEditor();
  // The row goes after the port, which brings rows and indices together again. The selection went
  // with the row, so the buttons are worked out last.
  PortList(isInput)->Send(LVM_DELETEITEM, static_cast<WPARAM>(selected));
  RefreshPortIdentifiers();
  UpdatePortButtons(isInput);
}

void IScriptDialog::MovePort(bool isInput, int direction) {
  if (FindRunWindow()) return;
  NotifyChange();
  const int selected = SelectedPort(isInput);
  const int target = selected + direction;
  // Moving the first port up gives a target of -1, and moving the last of 3 down gives 3; both are
  // turned away, as is a missing selection.
  if (selected < 0 || target < 0 || target >= PortCount(isInput)) return;
  if (isInput) {
    script->SwapInputs(selected, target);
  } else {
    script->SwapOutputs(selected, target);
  }
  CQelListView* list = PortList(isInput);
  // The rows stay where they are and just their texts are exchanged. Selecting the target then
  // makes the selection follow the moved port, so repeated clicks carry the same port further.
  SetItemText(list, selected, PortName(isInput, selected));
  SetItemText(list, target, PortName(isInput, target));
  list->SelectItem(target);
  SetFocus(list->hwnd);
  script->LayoutPorts();
  RepaintSchemeEditor();
}

void IScriptDialog::InsertPortName(bool isInput) {
  const int selected = SelectedPort(isInput);
  if (FindRunWindow() || selected < 0) return;
  const char16_t* name = PortName(isInput, selected);
  // The snapshot is taken before the text changes, so undo brings back the script without the
  // inserted name.
  editor->SaveUndoSnapshot();
  editor->InsertText(name ? name : u"");
  SetFocus(editor->hwnd);
}

// ---- Enabling ------------------------------------------------------------------------------------

void IScriptDialog::UpdatePortButtons(bool isInput) {
  const int selected = SelectedPort(isInput);
  // A run window keeps these commands off whatever is selected. The add command is not touched
  // here; UnlockPorts and DisablePortEditing switch it.
  const bool e = selected >= 0 && !FindRunWindow();
  const PortCommands& c = CommandsOf(isInput);
  CQelSpdBtn** buttons = isInput ? inputButtons : outputButtons;
  CQelMenuItem2* menu = PortList(isInput)->contextMenu;
  for (int b : {kEditButton, kDeleteButton, kUpButton, kDownButton}) buttons[b]->Enable(e);
  for (int command : {c.insert, c.edit, c.remove}) menu->EnableCommand(command, e);
  // The menu items also heed the ends of the list, while the two buttons follow the selection
  // alone and leave the ends to MovePort. With 3 ports and row 0 selected, up is off and down is
  // on, since 0 < 2.
  menu->EnableCommand(c.up, e && selected > 0);
  menu->EnableCommand(c.down, e && selected < PortCount(isInput) - 1);
}

void IScriptDialog::DisablePortEditing() {
  for (bool isInput : {true, false}) {
    const PortCommands& c = CommandsOf(isInput);
    CQelSpdBtn** buttons = isInput ? inputButtons : outputButtons;
    for (int b = kAddButton; b <= kDownButton; ++b) buttons[b]->Enable(false);
    for (int command : {c.insert, c.add, c.edit, c.remove, c.up, c.down})
      PortList(isInput)->contextMenu->EnableCommand(command, false);
  }
  // The ports are locked just when there may be a run to stop, so the stop button changes the
  // opposite way; UnlockPorts turns it off.
  stopButton->Enable(true);
}

void IScriptDialog::RefreshRunState() {
  if (FindRunWindow()) {
    DisablePortEditing();
    return;
  }
  // The run window has gone (also when the user closed it himself): the ports can change again.
  UnlockPorts();
}

void IScriptDialog::UnlockPorts() {
  for (bool isInput : {true, false}) {
    const PortCommands& c = CommandsOf(isInput);
    // Adding needs no selection, so it comes on unconditionally; the other commands are left to
    // UpdatePortButtons.
    EnableCommand((isInput ? inputButtons : outputButtons)[kAddButton], PortList(isInput)->contextMenu, c.add, true);
    UpdatePortButtons(isInput);
  }
  stopButton->Enable(false);
}

void IScriptDialog::UpdateEditButtons() {
  const bool writable = !editor->readOnly;
  const bool selection = editor->HasSelection();
  // undoPosition is 0 at the newest snapshot and grows with each step back. With 3 snapshots and
  // undoTopIsNew false, positions 0 and 1 can go back, but 2 gives 3 < 3 and cannot. A lone
  // snapshot at position 0 can be undone only when undoTopIsNew is set: 0 < 1 instead of 1 < 1.
  const bool canUndo = writable && editor->undoPosition + 1 - (editor->undoTopIsNew ? 1 : 0) < editor->undoCount;
  const bool canRedo = writable && editor->undoPosition > 0;
  // Windows offers CF_TEXT also when a program has put only Unicode text on the clipboard, so one
  // test covers both.
  const bool canPaste = writable && IsClipboardFormatAvailable(CF_TEXT);
  undoButton->Enable(canUndo);
  redoButton->Enable(canRedo);
  EnableCommand(copyButton, editorMenu, CMD_COPY, selection);
  EnableCommand(cutButton, editorMenu, CMD_CUT, writable && selection);
  editorMenu->EnableCommand(CMD_DELETE, writable && selection);
  EnableCommand(pasteButton, editorMenu, CMD_PASTE, canPaste);
}

void IScriptDialog::ToggleConsole() {
  if (g_consoleWindow) {
    // Posted, so the console closes after this click has been handled. The button's state is set
    // by QM_CONSOLE_CLOSED and QM_CONSOLE_OPENED.
    PostMessageW(g_consoleWindow->hwnd, WM_CLOSE, 2, 0);
  } else {
    ConsoleWindow::Ensure();
  }
}

void IScriptDialog::ToggleCaretBreakpoint() { editor->ToggleBreakpoint(editor->caretLine); }

// ---- Debugger -----------------------------------------------------------------------------------

void IScriptDialog::OnStatement(const char* position) { debugger->OnStatement(position); }

int32_t IScriptDialog::CommitText() {
  StoreScriptText();
  // The block now holds what the editor shows, so a later run command or a close neither checks
  // nor stores the text again until it is edited.
  editor->modified = false;
  // The length is in bytes of the stored one-byte text, not in the editor's units; a block with no
  // text gives 0.
  return script->scriptText ? static_cast<int32_t>(std::strlen(script->scriptText)) : 0;
}

void IScriptDialog::ShowRunLook(bool running) {
  runButton->SetImage(CreateImageFromResource(running ? kPauseImage : kRunImage));
  runButton->Repaint(false);
  // Set before UpdateEditButtons below, which reads it to decide on cut, paste, undo and redo.
  editor->readOnly = running;
  // The run button is not in this list: during a run it shows the pause image and asks for a
  // pause, so it must stay enabled.
  for (CQelControl* control : {static_cast<CQelControl*>(inputList), static_cast<CQelControl*>(outputList),
                               static_cast<CQelControl*>(stepOverButton), static_cast<CQelControl*>(stepIntoButton)})
    control->Enable(!running);
  for (int command : {CMD_SCRIPT_STEP_OVER, CMD_SCRIPT_STEP_INTO}) editorMenu->EnableCommand(command, !running);
  UpdateEditButtons();
}

void IScriptDialog::ShowRunning() {
  DisablePortEditing();
  ShowRunLook(true);
}

void IScriptDialog::ShowIdle() {
  // This is also the look of a pause. The lists can be used again then, but the port commands stay
  // off because the run window is still there.
  ShowRunLook(false);
  // Ports stay as they are while the run window exists; a road that stopped before any run left
  // none, and then nothing locks them.
  if (!FindRunWindow()) UnlockPorts();
}

// The add commands come back at once; the others follow the selection, which looks the closing
// window up again and keeps them off until it has gone.
void IScriptDialog::ShowStoppedRun() { UnlockPorts(); }

// ---- Messages ------------------------------------------------------------------------------------

bool IScriptDialog::HandleCommand(WPARAM wParam, LPARAM lParam) {
  // Null for a command from a menu or an accelerator; otherwise the window of the control that
  // sent it.
  const HWND from = reinterpret_cast<HWND>(lParam);
  switch (LOWORD(wParam)) {
    case CMD_INSERT_INPUT_NAME: InsertInputName(); return true;
    case CMD_ADD_INPUT: AddInput(); return true;
    case CMD_EDIT_INPUT: EditInputName(); return true;
    case CMD_DELETE_INPUT: DeleteInput(); return true;
    case CMD_INPUT_UP: MoveInput(-1); return true;
    case CMD_INPUT_DOWN: MoveInput(+1); return true;
    case CMD_INSERT_OUTPUT_NAME: InsertOutputName(); return true;
    case CMD_ADD_OUTPUT: AddOutput(); return true;
    case CMD_EDIT_OUTPUT: EditOutputName(); return true;
    case CMD_DELETE_OUTPUT: DeleteOutput(); return true;
    case CMD_OUTPUT_UP: MoveOutput(-1); return true;
    case CMD_OUTPUT_DOWN: MoveOutput(+1); return true;
    default: break;
  }
  // The editor's notifications are taken before the second switch, which looks at the low word
  // alone and would not tell a notification from a command.
  if (from && from == editor->hwnd) {
    if (HIWORD(wParam) == kCodeChangeNotification) {
      // Stop returns at once when there is no run window, so ordinary typing costs just the
      // lookup.
      NotifyChange();
      debugger->Stop();  // a changed script ends and closes the run window
      UpdateEditButtons();
      return true;
    }
    if (HIWORD(wParam) == CEN_HOVER) {
      debugger->OnHover();
      return true;
    }
    if (HIWORD(wParam) == kCodeSelectionNotification) {
      UpdateEditButtons();
      return true;
    }
  }
  switch (LOWORD(wParam)) {
    case CMD_COPY: editor->Copy(); UpdateEditButtons(); return true;
    case CMD_CUT: editor->Cut(); return true;
    case CMD_PASTE: editor->Paste(); return true;
    case CMD_DELETE: editor->Delete(); return true;
    case CMD_UNDO: editor->Undo(); return true;
    case CMD_REDO: editor->Redo(); return true;
    // Indenting is checked here because UpdateEditButtons leaves its buttons and items enabled
    // while the editor is read-only.
    case CMD_INDENT: if (!editor->readOnly) editor->Indent(); return true;
    case CMD_UNINDENT: if (!editor->readOnly) editor->Unindent(); return true;
    case CMD_FIND: editor->ShowFindDialog(); return true;
    case CMD_REPLACE: editor->ShowReplaceDialog(); return true;
    case CMD_SCRIPT_BREAKPOINT: ToggleCaretBreakpoint(); return true;
    // A run takes the edited text: one the script cannot hold is refused before it starts.
    case CMD_SCRIPT_RUN: if (!editor->modified || ScriptTextKeepable()) debugger->RunOrPause(); return true;
    // An unmodified text came from the block or was stored by CommitText, so going on from a pause
    // does not check it again.
    case CMD_SCRIPT_STEP_OVER: if (!editor->modified || ScriptTextKeepable()) debugger->Run(SCRIPT_STEP_OVER); return true;
    case CMD_SCRIPT_STEP_INTO: if (!editor->modified || ScriptTextKeepable()) debugger->Run(SCRIPT_STEP_INTO); return true;
    default: break;
  }
  if (from && from == stopButton->hwnd && HIWORD(wParam) <= 1) {
    debugger->Stop();
    return true;
  }
  if (from && from == consoleButton->hwnd && HIWORD(wParam) <= 1) {
    ToggleConsole();
    return true;
  }
  // What has no case here goes on to BlockDialog, such as kCmdBlockHelp of the help button.
  return false;
}

LRESULT IScriptDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return BlockDialog::WndProc(message, wParam, lParam);
  // For other messages lParam is no NMHDR at all; the pointer is followed only under QM_NOTIFY and
  // WM_NOTIFY.
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  switch (message) {
    case WM_GETMINMAXINFO:
      minimumSize = LayoutMinimum();  // the panes may have moved since: the form answers with it
      break;
    case QM_NOTIFY:
      if (header && (header->hwndFrom == inputList->hwnd || header->hwndFrom == outputList->hwnd)) {
        const bool isInput = header->hwndFrom == inputList->hwnd;
        // Moving the selection reports both the row that loses it and the row that gains it. The
        // buttons are worked out from the list's present state each time, so the last report
        // leaves them right.
        if (header->code == static_cast<UINT>(LVN_ITEMCHANGED)) {
          UpdatePortButtons(isInput);
          return 0;
        }
        // A nonzero answer keeps the edit box from opening. RenamePort looks for the run window
        // again, as one can appear while the box is open.
        if (header->code == static_cast<UINT>(LVN_BEGINLABELEDITW)) return FindRunWindow() ? 1 : 0;
      }
      break;
    case WM_NOTIFY:
      if (header && header->code == static_cast<UINT>(NM_DBLCLK)) {
        if (header->hwndFrom == inputList->hwnd) {
          InsertInputName();
          return 0;
        }
        if (header->hwndFrom == outputList->hwnd) {
          InsertOutputName();
          return 0;
        }
      }
      break;
    case QM_LISTLABELEDITED: {
      const HWND list = reinterpret_cast<HWND>(wParam);
      // A label edited in some other list is left to the base class.
      if (list != inputList->hwnd && list != outputList->hwnd) break;
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      return RenamePort(list == inputList->hwnd, item ? AsU16(item->pszText) : nullptr) ? 1 : 0;
    }
    case WM_COMMAND:
      if (HandleCommand(wParam, lParam)) return 0;
      break;
    case WM_CLIPBOARDUPDATE:
      UpdateEditButtons();  // "Вставить" follows what this or another program copies
      break;
    case WM_DESTROY:
      StopWatchingClipboard(hwnd);
      break;
    case QM_ENDLAYOUT:
      // The form was activated: the run window may have come or gone meanwhile.
      RefreshRunState();
      UpdateEditButtons();
      break;
    case QM_CONSOLE_CLOSED:
      if (consoleButton->down) consoleButton->SetDown(false);
      return 0;
    case QM_CONSOLE_OPENED:
      // Also when a script's output opened it: the button shows that a click closes it.
      if (!consoleButton->down) consoleButton->SetDown(true);
      return 0;
    case WM_CLOSE:
      // Detached first, so that no statement reaches the debugger while the close is being
      // decided. The two ways out that keep the dialog open must set it again, or breakpoints and
      // steps would no longer work.
      script->engine.debugCallback = nullptr;
      // Never destroyed under a run or a pause of its own: the run is stopped, the close comes again.
      if (debugger->DeferClose(wParam)) {
        script->engine.debugCallback = this;
        return 1;
      }
      // Reached only when no run or pause is on the stack, so the block's text is not replaced
      // under a running script. An unmodified text is already in the block.
      if (editor->modified) {
        // The dialog stays open on a text the block cannot keep, the character shown.
        if (!ScriptTextKeepable()) {
          script->engine.debugCallback = this;
          return 1;
        }
        StoreScriptText();
      }
      break;
    default:
      break;
  }
  return BlockDialog::WndProc(message, wParam, lParam);
}
