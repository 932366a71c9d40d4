// The fuzzy block's dialog: its layout, the tree, the editors, the panels shown for the selection,
// the commands' enabling and the messages. Its edits are in fuzzy_dialog_edits_ui.cpp.
#include "fuzzy/fuzzy_dialog_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/commands.h"
#include "app/editor_form.h"  // kCmdBlockHelp
#include "fuzzy/mf_editor_ui.h"
#include "fuzzy/system_editing.h"
#include "model/scheme.h"
#include "model/text.h"
#include "platform/layout_math.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/control.h"
#include "ui/edits.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/group_boxes.h"
#include "ui/image.h"
#include "ui/image_list.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/menu_bar.h"
#include "ui/menu_item.h"
#include "ui/paint_box.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"
#include "ui/scroll_box.h"
#include "ui/speed_button.h"
#include "ui/spin_edit.h"
#include "ui/splitter.h"
#include "ui/tab_control.h"
#include "ui/user_dialogs.h"

using fuzzy::FuzzyVariable;
using fuzzy::MembershipFunction;

namespace {

constexpr int kWidth = 1000, kHeight = 800;
constexpr int kTreeSideWidth = 250, kTreeSideHeight = 600;
constexpr int kToolPanelHeight = 32;
constexpr int kToolSide = 28;
constexpr int kEditorBoxWidth = 500, kEditorBoxHeight = 400;
constexpr int kEditorGap = 4;
// Distance from the top of one editor to the top of the next. RebuildEditors puts editor k at
// kEditorGap + kEditorStride * k, so editor 0 starts at 4 and editor 2 at 4 + 2 * (kHeight + 4),
// which leaves 4 pixels between neighbours.
constexpr int kEditorStride = FuzzyMFEditor::kHeight + kEditorGap;
constexpr int kEditorWidthReserve = 32;  // the scroll bar and the margins
constexpr int kTitleWidth = 480, kTitleHeight = 18;
constexpr COLORREF kTitleBack = RGB(204, 204, 255);
constexpr COLORREF kInfoBack = RGB(255, 255, 204);
constexpr int kButtonWidth = 90, kButtonHeight = 28;
constexpr int kFieldWidth = 200, kFieldHeight = 21;
constexpr int kLabelWidth = 100;
constexpr int kLabelToFieldGap = 6;
constexpr int kPictureWidth = 160, kPictureHeight = 100;
constexpr int kParameterLabelWidth = 300, kParameterEditWidth = 180;
constexpr int kTimerId = 1000;
// Milliseconds between ticks, about twenty a second. One tick both refreshes the text commands and
// makes one step of the editors' scrolling, so a longer period would slow the two together.
constexpr int kTimerPeriod = 50;
// These two steps are factors, not amounts, because MakeActingNumberField makes the arrows
// multiply: one step up from 10 gives 20 in a range field and 15 in a parameter field.
constexpr double kRangeStep = 2.0;
constexpr double kParameterStep = 1.5;
// Scrolling starts gently and speeds up. OnTimer multiplies the speed by kScrollAcceleration
// before using it, so the first tick works with 0.12 and covers 0.12 * 0.25 = 3% of the remaining
// way; once the speed has settled at 1, a tick covers a quarter of what remains.
constexpr double kScrollStartSpeed = 0.1;
constexpr double kScrollAcceleration = 1.2;
constexpr double kScrollShare = 0.25;
constexpr int kImageAdd = 158, kImageDelete = 105, kImageUp = 195, kImageDown = 194;
constexpr int kTreeImageSize = 16;
// Resource numbers of the pictures, not positions in the tree's image list. The tree's items use
// the kTree... values instead, and the order in which BuildTreeSide adds the pictures ties the two
// together.
constexpr int kImageInput = 242, kImageOutput = 243, kImageFunction = 291, kImageRules = 245;

// A range or parameter field: its value acts as soon as it is taken, so a number it cannot hold (beyond
// a double, one a double holds only as 0, beyond its limits) is refused rather than made another; its
// arrows multiply, and leave 0 by the least span a range keeps.
void MakeActingNumberField(CQelSpinEdit* edit) {
  edit->multiplicative = true;
  edit->actsAtOnce = true;
  edit->smallestStep = fuzzy::kMinRangeSpan;
}

// Makes the coloured heading docked at a panel's top. The label is returned because the variable
// and function panels start with an empty heading and change its text with the selection; the
// rules panel's heading is fixed and its label is not kept.
CQelLabel* PanelTitle(CQelContainer* panel, const char16_t* text) {
  auto* title = new CQelLabel(panel, text, QEL_POS_TOP, false, kTitleWidth, kTitleHeight, -1);
  title->SetFont(new CQelFont(u"Verdana", -12, FW_BOLD));
  title->SetBackColor(kTitleBack);
  title->SetTextColor(0x000000);
  return title;
}

// Controls placed with QEL_POS_AUTO follow one another along the panel's flow cursor, so a row of
// a form ends where this is called, not where the controls run out of width.
void NewRow(CQelContainer* panel) { panel->GetFlowCursor()->NewLine(); }

// The command number stays readable in the button's commandId: EnableCommand and
// UpdateTextCommands find their buttons by it. A button made with command 0 has to be recognised
// by its pointer or window instead.
CQelSpdBtn* ToolButton(CQelContainer* bar, int command, int image, const char16_t* hint) {
  return new CQelSpdBtn(bar, command, image, hint, false, kToolSide, kToolSide, nullptr, QEL_POS_AUTO, false);
}

CQelSpdBtn* CaptionButton(CQelContainer* bar, int command, int image, const char16_t* hint, const char16_t* text, int width) {
  return new CQelSpdBtn(bar, command, image, hint, false, width, kToolSide, text, QEL_POS_AUTO, true);
}

// A picture that cannot be loaded keeps its place as an empty slot, so the items' image indexes
// still name their kinds.
void AddTreeImage(CQelImageList* list, int id) {
  // Without the blank that follows, one failed picture would shift the later ones: if the output's
  // were missing, the function's would move from index 1 + 1 to 1 and outputs would be drawn as
  // functions.
  if (list->AddResourceImage(id) >= 0) return;
  CImage blank;
  if (!blank.Create(kTreeImageSize, kTreeImageSize, 24)) return;
  // The blank is painted wholly in the colour that is then passed as the mask, so the slot draws
  // as transparent.
  const COLORREF key = RGB(255, 0, 255);
  HDC dc = blank.GetDC();
  RECT all = {0, 0, kTreeImageSize, kTreeImageSize};
  HBRUSH brush = CreateSolidBrush(key);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  // The bitmap has to leave its device context before ImageList_AddMasked gets it, since a bitmap
  // still selected there cannot be used by the image list. The list keeps its own copy, so the
  // local image may go at the end of the function.
  blank.ReleaseDC();
  ImageList_AddMasked(list->handle, blank, key);
}

// The "Закрыть", "Удалить" and "Помощь" buttons of a panel.
void PanelButtons(CQelContainer* panel, const char16_t* closeHint, const char16_t* deleteHint, CQelButton*& close,
                  CQelButton*& remove) {
  // The first two buttons carry command 0 and are handed back to the caller, because OnCommand
  // tells the panels' buttons apart by their windows. The help button has a real command that goes
  // to the base dialog, so nobody needs its pointer.
  close = new CQelButton(panel, u"Закрыть", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, closeHint, 0);
  remove = new CQelButton(panel, u"Удалить", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, deleteHint, 0);
  new CQelButton(panel, u"Помощь", 0, kCmdBlockHelp, QEL_POS_AUTO, kButtonWidth, kButtonHeight, u"Помощь по блоку", 0);
}


}  // namespace

// ---- Construction --------------------------------------------------------------------------------

FuzzyDialog::FuzzyDialog(blk::Fuzzy* block, blk::ChangeCallback onChange, void* userValue)
    : BlockDialog(block, onChange, userValue), fuzzyBlock(block) {
  // While this flag is false, WndProc hands every message straight to BlockDialog. Creating the
  // window already sends messages, and the handlers here use the tree, the tabs and the edits,
  // which do not exist yet. It is cleared again after Create, so that it is false during the
  // building whatever Create left in it.
  created = false;
  Create(g_mainForm, block->displayName ? block->displayName : u"", QEL_POS_CENTERSCREEN, kWidth, kHeight, 0, true,
         true, true, true);
  created = false;
  // PropertyDialog looks at hwnd too and reports a cancelled dialog when it is null, so nothing
  // more is built here and the block's callback is not set.
  if (!hwnd) return;
  // Goes before FillTree and FormatRuleList, so that the tree and the rule text are both made from
  // the names as this call leaves them.
  RenameUnnamableNames();
  tabs = new CQelTabControl(this, kWidth, kHeight, QEL_POS_FILL);
  tabs->AddTab(u"База знаний");
  tabs->AddTab(u"Параметры");
  CQelContainer* knowledge = tabs->pages[0];
  BuildTreeSide(knowledge);
  treeSplitter = new CQelVSplitter(knowledge, QEL_POS_LEFT);
  editorBox = new CQelScrollBox(knowledge, QEL_POS_TOP, kEditorBoxWidth, kEditorBoxHeight);
  editorSplitter = new CQelHSplitter(knowledge, QEL_POS_TOP);
  // The three panels are all placed to fill the same area under the editors. The last two hide
  // themselves at the end of their building, and from then on ShowPanel keeps one visible and
  // hides the other two.
  BuildRulesPanel(knowledge);
  BuildVariablePanel(knowledge);
  BuildFunctionPanel(knowledge);
  BuildParametersPage(tabs->pages[1]);
  tabs->SetActiveTab(0);
  FillTree();
  SetRuleText(fuzzy::FormatRuleList(fuzzyBlock->system));
  // The layout has to be settled before the measuring, because MeasureLeastSizes reads the real
  // rectangles of the controls.
  Realign();
  MeasureLeastSizes();
  // From here on the dialog answers messages itself. Notices sent while the controls were filled
  // above have gone to the base class alone; one that was posted can still arrive later, which is
  // what startupGuard deals with until the first tick.
  created = true;
  RebuildEditors();
  UpdateTreeCommands(false);
  // The data goes in before the function, and the destructor clears them in the opposite order, so
  // the block never holds a callback without the dialog it belongs to.
  block->ruleCallbackData = this;
  block->ruleCallback = &FuzzyDialog::RuleCallback;
  SetTimer(hwnd, kTimerId, kTimerPeriod, nullptr);
}

FuzzyDialog::~FuzzyDialog() {
  CloseMenusOwnedBy(this);  // the add popup's items go here, not with a control
  delete addMenu;
  addMenu = nullptr;
  // The block outlives its dialog: PropertyDialog is a method of the block and deletes the dialog
  // when it closes. A callback left in place would lead a later run into a deleted object.
  if (fuzzyBlock) {
    fuzzyBlock->ruleCallback = nullptr;
    fuzzyBlock->ruleCallbackData = nullptr;
  }
}

void FuzzyDialog::BuildTreeSide(CQelContainer* page) {
  auto* side = treeSide = new CQelPanel(page, 0, QEL_POS_LEFT, kTreeSideWidth, kTreeSideHeight, false);
  auto* bar = new CQelPanel(side, 1, QEL_POS_TOP, kTreeSideWidth, kToolPanelHeight, true);
  // Has command 0, as it does not act by itself: OnCommand recognises its window and opens addMenu
  // below it, and the item chosen there brings the real command.
  addButton = new CQelSpdBtn(bar, 0, kImageAdd, u"Добавить...", false, 98, kToolSide, u"Добавить", QEL_POS_AUTO, true);
  new CQelSeparator(bar);
  deleteButton = ToolButton(bar, CMD_DELETE, kImageDelete, u"Удалить");
  new CQelSeparator(bar);
  upButton = ToolButton(bar, CMD_FUZZY_MOVE_UP, kImageUp, u"Перенести вверх по списку");
  downButton = ToolButton(bar, CMD_FUZZY_MOVE_DOWN, kImageDown, u"Перенести вниз по списку");
  tree = new CQelTreeView(side);
  auto* images = new CQelImageList(kTreeImageSize, kTreeImageSize);
  // The order fixes the image indexes: input, output, function, rules. It must agree with
  // kTreeInput, kTreeOutput, kTreeFunction and kTreeRules, which are more than pictures here:
  // CanMoveSelected and UpdateTreeCommands read an item's image to learn what kind of item it is.
  for (int id : {kImageInput, kImageOutput, kImageFunction, kImageRules}) AddTreeImage(images, id);
  tree->SetImageList(images);

  addMenu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  auto* add = new CQelMenuItem2(menu, u"Добавить...", kImageAdd, 0, 0, 0);
  // The same three commands go into two menus, the submenu of the tree's context menu and the
  // popup of the add button. EnableCommand therefore addresses both, or one of them would keep
  // offering a command that the other shows as disabled.
  for (CQelMenuItem2* parent : {add, addMenu}) {
    new CQelMenuItem2(parent, u"Добавить вход", kImageInput, CMD_FUZZY_ADD_INPUT, 0, 0);
    new CQelMenuItem2(parent, u"Добавить выход", kImageOutput, CMD_FUZZY_ADD_OUTPUT, 0, 0);
    new CQelMenuItem2(parent, u"Добавить функцию принадлежности", kImageFunction, CMD_NEW_MF, 0, 0);
  }
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Удалить\tDel", kImageDelete, CMD_DELETE, VK_DELETE, 0);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Поднять вверх\tCtrl+Up", kImageUp, CMD_FUZZY_MOVE_UP, VK_UP, kShortcutCtrl);
  new CQelMenuItem2(menu, u"Опустить вниз\tCtrl+Down", kImageDown, CMD_FUZZY_MOVE_DOWN, VK_DOWN, kShortcutCtrl);
  tree->contextMenu = menu;
}

void FuzzyDialog::BuildRulesPanel(CQelContainer* page) {
  rulesPanel = new CQelPanel(page, 0, QEL_POS_FILL, kEditorBoxWidth, kEditorBoxHeight, false);
  PanelTitle(rulesPanel, u"Правила");
  // As wide as the dialog, so its one row of tools never wraps below the bar.
  auto* bar = new CQelPanel(rulesPanel, 1, QEL_POS_TOP, kWidth, kToolPanelHeight, true);
  ruleStyleLabel = new CQelLabel(bar, u"Форма вывода:", QEL_POS_AUTO, false, kMeasureFromText, kToolSide, -1);
  bar->GetFlowCursor()->x += kLabelToFieldGap;  // the bar's flow puts its tools edge to edge
  ruleStyleBox = new CQelComboBox(bar, 0, false, QEL_POS_AUTO, 150, kFieldHeight);
  // The position in the list is the style's code: it is selected from g_ruleTextStyle, and
  // OnRuleStyle writes the chosen position back there. Reordering the captions would change what
  // each of them does.
  for (const char16_t* style : {u"Краткий", u"Полный (английский)", u"Полный (русский)"}) ruleStyleBox->AddItem(style, 0);
  ruleStyleBox->Send(CB_SETCURSEL, static_cast<WPARAM>(fuzzy::g_ruleTextStyle));
  new CQelSeparator(bar);
  ruleButtons.push_back(CaptionButton(bar, kCmdCompileRules, 293, u"Компиляция правил", u"Компиляция", 110));
  new CQelSeparator(bar);
  ruleButtons.push_back(ToolButton(bar, kCmdFuzzyRun, 251, u"Запуск процесса моделирования"));
  ruleButtons.push_back(ToolButton(bar, kCmdFuzzyStep, 249, u"Запуск по шагам (F11)"));
  ruleButtons.push_back(ToolButton(bar, kCmdFuzzyCycle, 248, u"Запуск по циклам (F10)"));
  // With command 0 the stop button cannot be recognised by number, so OnRulesCommand compares its
  // pointer before it looks at the commands of the other buttons.
  stopButton = ToolButton(bar, 0, 260, u"Остановить отладку");
  ruleButtons.push_back(stopButton);
  new CQelSeparator(bar);
  ruleButtons.push_back(ToolButton(bar, CMD_COPY, 103, u"Копировать текст"));
  ruleButtons.push_back(ToolButton(bar, CMD_CUT, 104, u"Вырезать текст"));
  ruleButtons.push_back(ToolButton(bar, CMD_PASTE, 117, u"Вставить текст"));
  new CQelSeparator(bar);
  ruleButtons.push_back(ToolButton(bar, CMD_UNDO, 108, u"Отменить"));
  new CQelSeparator(bar);
  // Left out of ruleButtons: its state does not depend on the text or on a run, and WndProc passes
  // its command to the base dialog before OnRulesCommand could see it.
  CaptionButton(bar, kCmdBlockHelp, 174, u"Помощь по блоку", u"Помощь", kButtonWidth);
  new CQelSeparator(bar);
  // Nothing to stop yet; the text commands follow the text.
  for (CQelSpdBtn* b : ruleButtons) b->Enable(b != stopButton && b->commandId != CMD_COPY && b->commandId != CMD_CUT &&
                                              b->commandId != CMD_PASTE && b->commandId != CMD_UNDO);
  statusBar = new CQelStatusBar(rulesPanel);
  statusBar->AddPart(50, 1, u"Режим:");
  statusBar->AddPart(120, -1, u"Не запущего");
  statusBar->AddPart(200, 1, u"Достоверность последнего правила:");
  statusBar->AddPart(70, -1, u"");
  statusBar->AddPart(10, -1, u"");
  ruleText = new RuleTextMemo(rulesPanel, 0, QEL_POS_FILL, kEditorBoxWidth, kEditorBoxHeight, 0, false, false, true, 0,
                              true);
  ruleText->SetFont(new CQelFont(u"Courier New", -14, FW_NORMAL));
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  // Undo and redo need real shortcuts, because they must pass through UndoRuleText. An edit
  // control's own Ctrl+Z switches between undoing and bringing back without telling
  // ruleTextUndone, and the two commands would then be enabled the wrong way round.
  new CQelMenuItem2(menu, u"Отмена\tCtrl+Z", 108, CMD_UNDO, 'Z', kShortcutCtrl);
  new CQelMenuItem2(menu, u"Повторить\tCtrl+Y", 107, CMD_REDO, 'Y', kShortcutCtrl);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  // The captions of these four items name keys, but the items register none: a Windows edit
  // control carries out Ctrl+C, Ctrl+X, Ctrl+V and Del on its own.
  new CQelMenuItem2(menu, u"Копировать\tCtrl+C", 103, CMD_COPY, 0, 0);
  new CQelMenuItem2(menu, u"Вырезать\tCtrl+X", 104, CMD_CUT, 0, 0);
  new CQelMenuItem2(menu, u"Вставить\tCtrl+V", 117, CMD_PASTE, 0, 0);
  // Has a command of its own, since CMD_DELETE in this dialog means deleting the variable or
  // function selected in the tree.
  new CQelMenuItem2(menu, u"Удалить\tDel", kImageDelete, kCmdClearRuleText, 0, 0);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Выделить все\tCtrl+A", 0, kCmdSelectAllRuleText, 'A', kShortcutCtrl);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Запуск\tF5", 251, kCmdFuzzyRun, VK_F5, 0);
  new CQelMenuItem2(menu, u"Шаг отладки\tF11", 249, kCmdFuzzyStep, VK_F11, 0);
  new CQelMenuItem2(menu, u"Выполнить цикл\tF10", 248, kCmdFuzzyCycle, VK_F10, 0);
  ruleText->contextMenu = menu;
}

// Builds the form for an input or an output; one form serves both sides, and
// currentVariableIsOutput records which side it shows. The name is taken when its field loses the
// focus or on Enter, while the two limits are acted on at each change notice.
void FuzzyDialog::BuildVariablePanel(CQelContainer* page) {
  variablePanel = new CQelPanel(page, 0, QEL_POS_FILL, kEditorBoxWidth, kEditorBoxHeight, false);
  variableTitle = PanelTitle(variablePanel, u"");
  new CQelLabel(variablePanel, u"Название:", QEL_POS_AUTO, false, kLabelWidth, kFieldHeight, -1);
  variableNameEdit = new CQelEdit(variablePanel, 0, QEL_POS_AUTO, kFieldWidth, kFieldHeight, false, fuzzy::kNameEditLength);
  NewRow(variablePanel);
  new CQelLabel(variablePanel, u"Диапазон от:", QEL_POS_AUTO, false, kLabelWidth, kFieldHeight, -1);
  fromEdit = new CQelSpinEdit(variablePanel, 0, false, -fuzzy::kRangeLimit, fuzzy::kRangeLimit, kRangeStep, 0, kFieldWidth);
  MakeActingNumberField(fromEdit);
  NewRow(variablePanel);
  new CQelLabel(variablePanel, u"Диапазон до:", QEL_POS_AUTO, false, kLabelWidth, kFieldHeight, -1);
  toEdit = new CQelSpinEdit(variablePanel, 0, false, -fuzzy::kRangeLimit, fuzzy::kRangeLimit, kRangeStep, 0, kFieldWidth);
  MakeActingNumberField(toEdit);
  NewRow(variablePanel);
  PanelButtons(variablePanel, u"Закрыть панель настроек входа/выхода", u"Удалить данный вход или выход",
               variableCloseButton, variableDeleteButton);
  // The rules panel is the one seen first, so this one waits hidden until ShowVariablePanel brings
  // it up.
  variablePanel->SetVisible(false);
}

void FuzzyDialog::BuildFunctionPanel(CQelContainer* page) {
  functionPanel = new CQelPanel(page, 0, QEL_POS_FILL, kEditorBoxWidth, kEditorBoxHeight, false);
  functionTitle = PanelTitle(functionPanel, u"");
  // Placed by coordinates, so it takes no room in the flow of the rows. The left position given
  // here is only provisional: ShowMFPanel moves the picture to the panel's right edge whenever
  // there is one to show.
  pictureBox = new CQelImageBox(functionPanel, MakePosition(0, kTitleHeight + 4), kPictureWidth, kPictureHeight, false, true);
  pictureBox->anchors = layout::kAnchorRight | layout::kAnchorTop;  // at the right edge, as the panel is sized
  new CQelLabel(functionPanel, u"Форма:", QEL_POS_AUTO, false, kMeasureFromText, kFieldHeight, -1);
  kindBox = new CQelComboBox(functionPanel, 0, false, QEL_POS_AUTO, kFieldWidth, kFieldHeight);
  for (const fuzzy::MembershipFunctionKind& kind : fuzzy::g_membershipFunctionKinds) kindBox->AddItem(kind.caption, 0);
  new CQelLabel(functionPanel, u"Название:", QEL_POS_AUTO, false, kMeasureFromText, kFieldHeight, -1);
  functionNameEdit = new CQelEdit(functionPanel, 0, QEL_POS_AUTO, 160, kFieldHeight, false, fuzzy::kNameEditLength);
  NewRow(functionPanel);
  kindInfo = new CQelInfoBox(functionPanel, u"", QEL_POS_AUTO, 300, 40, 0);
  kindInfo->SetBackColor(kInfoBack);
  kindInfo->anchors = layout::kAnchorLeft | layout::kAnchorRight | layout::kAnchorTop;  // up to the picture
  NewRow(functionPanel);
  new CQelLabel(functionPanel, u"Параметры:", QEL_POS_AUTO, false, kMeasureFromText, kFieldHeight, -1);
  NewRow(functionPanel);
  // Stays empty here. Each function has its own number of parameters, so ShowMFPanel fills the box
  // anew for the function it shows.
  parameterBox = new CQelScrollBox(functionPanel, QEL_POS_AUTO, 300, 100);
  parameterBox->anchors = kindInfo->anchors;
  NewRow(functionPanel);
  PanelButtons(functionPanel, u"Закрыть панель настроек функции принадлежности",
               u"Удалить данную функцию принадлежности", functionCloseButton, functionDeleteButton);
  functionPanel->SetVisible(false);
}

// Builds the six radio groups from a table. A button's position in its group is the code stored in
// the system: OnMethodGroup writes that position back as it is, so items may not be reordered or
// inserted in the middle. The order of the groups matters as well, because SelectMethodButtons,
// TakeEarlyClicks and OnMethodGroup list the system's fields in this same order.
void FuzzyDialog::BuildParametersPage(CQelContainer* page) {
  struct Group {
    const char16_t* caption;
    int height, columns;
    std::initializer_list<const char16_t*> items;
    int32_t value;
  };
  const fuzzy::FuzzySystem& s = fuzzyBlock->system;
  const Group groups[6] = {
      {u"Тип системы нечеткой логики", 60, 2, {u"Мамдани", u"Сугено"}, s.type},
      {u"Метод реализации \"И\"", 60, 2, {u"min", u"Произведение"}, s.andMethod},
      {u"Метод реализации \"ИЛИ\"", 60, 2, {u"max", u"Probor"}, s.orMethod},
      {u"Метод имплементации", 60, 2, {u"min", u"Произведение"}, s.implicationMethod},
      // In code order (0 max, 1 sum, 2 probor), so each button selects what its caption says.
      {u"Метод агрегации", 60, 3, {u"max", u"Сумма", u"Probor"}, s.aggregationMethod},
      {u"Метод дефаззификации", 180, 1, {}, s.defuzzMethod},
  };
  for (int g = 0; g < 6; ++g) {
    // Gives four rows: the type alone, then "И" beside "ИЛИ", implication beside aggregation, and
    // defuzzification alone.
    if (g == 1 || g == 3 || g == 5) NewRow(page);
    auto* box = new CQelRadioGroupBox(page, 0, groups[g].caption, QEL_POS_AUTO, 300, groups[g].height);
    box->columnCount = groups[g].columns;
    for (const char16_t* item : groups[g].items) box->AddItem(item);
    // The last group has an empty item list in the table and takes its captions from the shared
    // array instead.
    if (g == 5)
      for (const char16_t* item : fuzzy::kDefuzzMethodCaptions) box->AddItem(item);
    // A stored code outside the group's items leaves the group with no button checked, rather than
    // showing a choice that is not in force.
    const int32_t value = groups[g].value;
    if (value >= 0 && static_cast<size_t>(value) < box->items.size())
      box->items[static_cast<size_t>(value)]->Send(BM_SETCHECK, BST_CHECKED);
    methodGroups[g] = box;
  }
  NewRow(page);
  // Index 0 loads and index 1 saves; OnRulesCommand tells the two by their windows, as both have
  // command 0.
  fisButtons[0] = new CQelButton(page, u"Загрузить из FIS-файла", 0, 0, QEL_POS_AUTO, 140, kButtonHeight, nullptr, 0);
  fisButtons[1] = new CQelButton(page, u"Сохранить в FIS-файл", 0, 0, QEL_POS_AUTO, 140, kButtonHeight, nullptr, 0);
  new CQelButton(page, u"Помощь", 0, kCmdBlockHelp, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, 0);
}

// ---- The tree ------------------------------------------------------------------------------------

HTREEITEM FuzzyDialog::AddFunctionItem(HTREEITEM variableItem, MembershipFunction* function) {
  // The item carries the function's address, which the tree neither owns nor checks. A function
  // that is to be freed must lose its item first, which is part of what ForgetFunction does.
  return tree->InsertItem(variableItem, 0, function->name ? function->name : u"", kTreeFunction, -1,
                          reinterpret_cast<LPARAM>(function));
}

// Makes an existing item stand for the given variable: the item keeps its place and handle, while
// its text, data and children are replaced. Deleting a selected child makes the tree select
// something else, and with created set that notice would switch panels, so a caller who does not
// want this has to clear the flag first.
void FuzzyDialog::RefillVariableItem(HTREEITEM item, FuzzyVariable* variable) {
  while (HTREEITEM child = TreeView_GetChild(tree->hwnd, item)) TreeView_DeleteItem(tree->hwnd, child);
  TVITEMW data = {};
  data.mask = TVIF_PARAM | TVIF_TEXT;
  data.hItem = item;
  data.lParam = reinterpret_cast<LPARAM>(variable);
  data.pszText = const_cast<wchar_t*>(AsWide(variable->name ? variable->name : u""));
  TreeView_SetItem(tree->hwnd, &data);
  for (MembershipFunction* f : variable->functions) AddFunctionItem(item, f);
  TreeView_Expand(tree->hwnd, item, TVE_EXPAND);
}

// Builds the tree on three levels: roots, variables, functions. The roots carry data 0, which
// tells "Входы" and "Выходы" from real variables with the same images. Variables and functions are
// added in the system's order, and VariableItem and OnEditorSelection count on that order to find
// an item by its index. Item handles obtained before this call are no longer valid after it.
void FuzzyDialog::FillTree() {
  TreeView_DeleteAllItems(tree->hwnd);
  inputsRoot = tree->InsertItem(TVI_ROOT, 0, u"Входы", kTreeInput, -1, 0);
  outputsRoot = tree->InsertItem(TVI_ROOT, 0, u"Выходы", kTreeOutput, -1, 0);
  rulesRoot = tree->InsertItem(TVI_ROOT, 0, u"Правила", kTreeRules, -1, 0);
  for (bool isOutput : {false, true}) {
    HTREEITEM root = isOutput ? outputsRoot : inputsRoot;
    for (FuzzyVariable* v : fuzzy::Side(fuzzyBlock->system, isOutput)) {
      HTREEITEM item = tree->InsertItem(root, 0, v->name ? v->name : u"", isOutput ? kTreeOutput : kTreeInput, -1,
                                        reinterpret_cast<LPARAM>(v));
      for (MembershipFunction* f : v->functions) AddFunctionItem(item, f);
      TreeView_Expand(tree->hwnd, item, TVE_EXPAND);
    }
    TreeView_Expand(tree->hwnd, root, TVE_EXPAND);
  }
}

HTREEITEM FuzzyDialog::SelectedItem() { return TreeView_GetSelection(tree->hwnd); }

// Steps along the siblings, so index 2 is reached after two steps, and an index past the last
// variable ends with null. A negative index would take no step and yield the first variable, so it
// is turned into null at the end.
HTREEITEM FuzzyDialog::VariableItem(bool isOutput, int32_t index) {
  HTREEITEM item = TreeView_GetChild(tree->hwnd, isOutput ? outputsRoot : inputsRoot);
  for (int32_t i = 0; item && i < index; ++i) item = TreeView_GetNextSibling(tree->hwnd, item);
  return index >= 0 ? item : nullptr;
}

// Searches depth first through the given item, its later siblings and everything below them.
// Started at the tree's root it covers the whole tree; started at a variable's first child it
// covers that variable's functions alone. Data 0 would match a root item, so callers look for real
// addresses.
HTREEITEM FuzzyDialog::FindItemByData(HTREEITEM from, LPARAM data) {
  for (HTREEITEM item = from; item; item = TreeView_GetNextSibling(tree->hwnd, item)) {
    if (tree->GetItemData(item) == data) return item;
    if (HTREEITEM inner = FindItemByData(TreeView_GetChild(tree->hwnd, item), data)) return inner;
  }
  return nullptr;
}

// Selects without the panels following. The tree sends its selection notice during the call, and
// with created false WndProc does not act on it. The former value is put back, not simply true, so
// this can be used inside another quiet stretch.
void FuzzyDialog::SelectItemQuietly(HTREEITEM item) {
  const bool handling = created;
  created = false;
  TreeView_EnsureVisible(tree->hwnd, item);
  TreeView_SelectItem(tree->hwnd, item);
  created = handling;
}

// ---- Editors -------------------------------------------------------------------------------------

void FuzzyDialog::RebuildEditors() {
  // Drops a scroll still in progress, as its target was an editor that is about to be deleted.
  scrollTarget = -1;
  // Child windows are placed relative to the visible part of the box, so it is brought back to the
  // top before the new editors get their positions.
  editorBox->ScrollTo(0, 0);
  // Editor pointers obtained earlier, from EditorOf for example, end here; callers have to ask
  // again after a rebuild.
  for (FuzzyMFEditor* editor : editors) delete editor;
  editors.clear();
  const fuzzy::FuzzySystem& s = fuzzyBlock->system;
  RECT box;
  GetWindowRect(editorBox->hwnd, &box);
  // Uses the box's outer width less the room for the scroll bar and margins: 500 gives 468. At
  // least 1 is kept for a box dragged very narrow.
  const int width = std::max<int>(box.right - box.left - kEditorWidthReserve, 1);
  int k = 0;
  for (bool isOutput : {false, true}) {
    // A Sugeno system gets no editors for its outputs. EditorOf then answers null for an output,
    // and code that uses its answer has to allow for that.
    if (isOutput && s.type == fuzzy::TYPE_SUGENO) break;
    const int32_t count = isOutput ? s.OutputCount() : s.InputCount();
    for (int32_t i = 0; i < count; ++i, ++k) {
      auto* editor = new FuzzyMFEditor(editorBox, MakePosition(kEditorGap, kEditorGap + kEditorStride * k), width,
                                       nullptr, fuzzyBlock, isOutput, i);
      editor->anchors = layout::kAnchorLeft | layout::kAnchorRight | layout::kAnchorTop;
      editors.push_back(editor);
    }
  }
  editorBox->UpdateScrollRange();
}

// The editors lie in one list, inputs first. With 3 inputs, output 1 is editors[4]. In a Sugeno
// system the list ends after the inputs, so output 0 asks for editors[3] of three and gets null.
FuzzyMFEditor* FuzzyDialog::EditorOf(bool isOutput, int32_t index) {
  const size_t k = static_cast<size_t>(index) + (isOutput ? static_cast<size_t>(fuzzyBlock->system.InputCount()) : 0);
  return index >= 0 && k < editors.size() ? editors[k] : nullptr;
}

// Takes a function's address out of every place the dialog keeps it: the current function, the
// editors and the tree. Null is turned away at the start, since the search would match it with a
// root item's data 0 and delete that root. The tree's deletion is quiet, as the selection may move
// to a neighbour and would otherwise change the panel.
void FuzzyDialog::ForgetFunction(const MembershipFunction* function) {
  if (!function) return;
  if (currentFunction == function) currentFunction = nullptr;
  for (FuzzyMFEditor* editor : editors) editor->Forget(function);
  if (HTREEITEM item = FindItemByData(TreeView_GetRoot(tree->hwnd), reinterpret_cast<LPARAM>(function))) {
    const bool handling = created;
    created = false;
    TreeView_DeleteItem(tree->hwnd, item);
    created = handling;
  }
}

void FuzzyDialog::RefreshVariableEditor(bool isOutput, int32_t index) {
  if (FuzzyMFEditor* editor = EditorOf(isOutput, index)) InvalidateRect(editor->hwnd, nullptr, FALSE);
}

void FuzzyDialog::RefreshEditorOf(const MembershipFunction* function) {
  bool isOutput;
  int32_t variable, index;
  if (fuzzy::FindFunctionVariable(fuzzyBlock->system, function, isOutput, variable, index))
    RefreshVariableEditor(isOutput, variable);
}

// Starts a smooth scroll that OnTimer carries on, and does nothing if the editor is wholly in
// view. An editor above the view is brought to the top, one below it to the bottom. With scrollY
// 100, 396 visible pixels and an editor 150 high at 300, the target is 100 + 300 + 150 - 396 =
// 154; at -40 it would be 60. Targets are never negative, which leaves -1 free to mean that
// nothing is scrolling.
void FuzzyDialog::ScrollEditorIntoView(FuzzyMFEditor* editor) {
  if (!editor) return;
  RECT r;
  GetWindowRect(editor->hwnd, &r);
  POINT topLeft = {r.left, r.top};
  ScreenToClient(editorBox->hwnd, &topLeft);
  RECT box;
  GetWindowRect(editorBox->hwnd, &box);
  const int top = topLeft.y, h = r.bottom - r.top, visible = box.bottom - box.top - 4;
  if (top >= 0 && top + h <= visible) return;
  scrollSpeed = kScrollStartSpeed;
  scrollTarget = editorBox->scrollY + (top < 0 ? top : top + h - visible);
  // Kept as a fraction apart from the box's whole-pixel position: steps smaller than a pixel would
  // otherwise be lost and the scroll could stall.
  scrollPosition = editorBox->scrollY;
}

void FuzzyDialog::OnTimer() {
  if (startupGuard) {
    // Cleared before the early clicks are taken, because OnMethodGroup ignores everything while
    // the guard is set.
    startupGuard = 0;
    TakeEarlyClicks();
  }
  // A plain edit tells nobody when its selection moves: the text commands follow it here.
  if (IsWindowVisible(rulesPanel->hwnd)) UpdateTextCommands();
  if (scrollTarget == -1) return;
  // The speed grows from tick to tick up to about 1 and then stays there. On a way of 400 pixels
  // the first tick moves 400 * 0.12 * 0.25 = 12 pixels and the second about 14.
  scrollSpeed = scrollSpeed < 1 ? scrollSpeed * kScrollAcceleration : 1.0;
  scrollPosition += (scrollTarget - scrollPosition) * scrollSpeed * kScrollShare;
  // The steps shrink with the distance and would never quite arrive, so less than a pixel counts
  // as there. The box is still moved once more after the target is cleared.
  if (std::fabs(scrollPosition - scrollTarget) < 1) scrollTarget = -1;
  editorBox->ScrollTo(editorBox->scrollX, static_cast<int>(scrollPosition));
}

// ---- Panels --------------------------------------------------------------------------------------

void FuzzyDialog::ShowPanel(CQelPanel* panel) {
  // Must come before the panels change. ShowVariablePanel and ShowMFPanel set currentVariable and
  // currentFunction after calling this, so a field left here still belongs to the variable or
  // function it was typed for.
  LeaveTypedField();
  for (CQelPanel* p : {rulesPanel, variablePanel, functionPanel})
    if (p != panel) ShowWindow(p->hwnd, SW_HIDE);
  ShowWindow(panel->hwnd, SW_SHOW);
  if (CQelContainer* page = tabs->pages[0]) page->Realign();
}

void FuzzyDialog::ShowRulesPanel() {
  ShowPanel(rulesPanel);
  // A variable or function left selected would not answer a click on it: the tree and the editors
  // show the rules with their panel, and the tree's commands follow.
  for (FuzzyMFEditor* editor : editors)
    if (editor->selected) editor->Select(nullptr);
  HTREEITEM item = SelectedItem();
  // A root has no parent and may stay selected; a variable or a function gives way to the rules'
  // root.
  if (!item || !TreeView_GetParent(tree->hwnd, item) || !rulesRoot) return;
  SelectItemQuietly(rulesRoot);
  // The quiet selection raised no update, so it is made here. Passing true is essential: with
  // false, UpdateTreeCommands would see the rules' root and call ShowRulesPanel again.
  UpdateTreeCommands(true);
}

void FuzzyDialog::ShowVariablePanel(bool isOutput, FuzzyVariable* variable) {
  // During a run the panel stays as it is; while the run is paused, a variable may be looked at.
  if (running) return;
  ShowPanel(variablePanel);
  currentVariable = isOutput ? fuzzyBlock->system.IndexOfOutput(variable) : fuzzyBlock->system.IndexOfInput(variable);
  currentVariableIsOutput = isOutput ? 1 : 0;
  ShowVariableName();
  if (!variable) return;
  // Setting the two limits makes the fields send change notices. Handled as typing, the first
  // would reach OnRange with the new lower limit beside the previous variable's upper one.
  const bool handling = created;
  created = false;
  ShowRangeLimits(*variable);
  fromEdit->SetValue(variable->min);
  toEdit->SetValue(variable->max);
  created = handling;
}

// Fills the function's panel and rebuilds its parameter rows. With keepKind true the shape list
// keeps its present choice; otherwise it is set to the function's kind. The filling runs with
// created false, so that the texts and numbers put in are not taken for the user's changes.
void FuzzyDialog::ShowMFPanel(MembershipFunction* function, bool keepKind) {
  if (!function) return;
  ShowPanel(functionPanel);
  const fuzzy::MembershipFunctionKind* kind = function->kind;
  SetWindowTextW(functionTitle->hwnd, AsWide(function->name ? function->name : u""));
  InvalidateRect(functionTitle->hwnd, nullptr, TRUE);
  SetWindowTextW(kindInfo->hwnd, AsWide(kind ? kind->description : u""));
  InvalidateRect(kindInfo->hwnd, nullptr, TRUE);
  const bool handling = created;
  created = false;
  SetWindowTextW(functionNameEdit->hwnd, AsWide(function->name ? function->name : u""));
  // CB_FINDSTRING takes the first item that begins with the caption. If one kind's caption begins
  // another's, the shorter has to stand earlier in g_membershipFunctionKinds, or the longer one is
  // selected for it.
  if (!keepKind && kind)
    kindBox->Send(CB_SETCURSEL, kindBox->Send(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(AsWide(kind->caption))));
  currentFunction = function;
  const int panelWidth = functionPanel->GetClientWidth();
  CImage* picture = kind && kind->pictureId ? CreateImageFromResource(kind->pictureId) : nullptr;
  int pictureWidth = 0;
  if (picture) {
    pictureWidth = kPictureWidth;
    pictureBox->SetImage(picture);
    // Placed from the panel's present width: in a panel 600 wide the picture starts at 600 - 160 -
    // 4 = 436. The anchor keeps it at the right edge when the panel is sized later.
    SetWindowPos(pictureBox->hwnd, nullptr, panelWidth - kPictureWidth - 4, kTitleHeight + 4, kPictureWidth,
                 kPictureHeight, SWP_NOZORDER);
    ShowWindow(pictureBox->hwnd, SW_SHOW);
    InvalidateRect(pictureBox->hwnd, nullptr, TRUE);
  } else {
    pictureBox->SetImage(nullptr);
    ShowWindow(pictureBox->hwnd, SW_HIDE);
  }
  // The description and the parameters reach up to the picture, a field's gap before it.
  const int right = pictureWidth ? panelWidth - pictureWidth - 4 - kLabelToFieldGap : panelWidth - 4;
  for (CQelControl* box : {static_cast<CQelControl*>(kindInfo), static_cast<CQelControl*>(parameterBox)}) {
    const RECT r = RectInParent(box->hwnd);
    // Changes the width alone. In a panel 600 wide the right end is 430 beside a picture and 596
    // without one, so a box starting at 10 becomes 420 or 586 wide. The minimum of 1 covers a
    // panel narrower than the picture.
    SetWindowPos(box->hwnd, nullptr, 0, 0, std::max<int>(right - r.left, 1), r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  }
  // Back to the top before the rows are made, for the reason RebuildEditors does so: their
  // positions count from the visible corner.
  parameterBox->ScrollTo(0, 0);
  for (HWND child = GetWindow(parameterBox->hwnd, GW_CHILD); child;) {
    // The next window is looked up first, because deleting the object takes its window out of the
    // chain.
    HWND next = GetWindow(child, GW_HWNDNEXT);
    delete GetQelObject(child);
    child = next;
  }
  // The edits it pointed to were deleted just above, and OnCommand goes through this list
  // comparing their windows.
  parameterEdits.clear();
  char16_t label[fuzzy::kLabelLength];
  HDC dc = GetDC(parameterBox->hwnd);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  ReleaseDC(parameterBox->hwnd, dc);
  // A row is as high as the taller of its label and its field, with 2 pixels between rows: at a
  // row height of 22, row 3 starts at 3 * 24 = 72.
  const int rowHeight = std::max<int>(metrics.tmHeight + 2, CQelSpinEdit::kHeight);
  for (int32_t j = 0; j < function->parameterCount; ++j) {
    const fuzzy::MFParameter& row = function->parameters[j];
    const int y = j * (rowHeight + 2);
    new CQelLabel(parameterBox, function->FormatLabel(j, fuzzyBlock->system, label), MakePosition(0, y), false,
                  kParameterLabelWidth, metrics.tmHeight + 2, -1);
    const fuzzy::ParameterLimits limits = fuzzy::ParameterRowLimits(*function, j);
    auto* edit = new CQelSpinEdit(parameterBox, 0, false, limits.minimum, limits.maximum, kParameterStep, 0,
                                  kParameterEditWidth);
    edit->SetLimits(limits.minimum, limits.maximum);  // neighbours at 0 on both sides pin the row to 0
    SetWindowPos(edit->hwnd, nullptr, kParameterLabelWidth, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    MakeActingNumberField(edit);
    // The parameter is reached through a pointer, so the field starts from the function's value as
    // it stands now.
    edit->SetValue(*row.value);
    edit->Enable(!EditsLocked());
    // Position j in the list is parameter j of the function; OnCommand passes that position to
    // OnParameter.
    parameterEdits.push_back(edit);
  }
  parameterBox->UpdateScrollRange();
  created = handling;
}

// ---- Commands and their enabling -----------------------------------------------------------------

void FuzzyDialog::EnableCommand(int command, bool enabled) {
  // A command can be offered by a tool button, the tree's menu and the add popup. Setting its
  // state in one place keeps them in agreement.
  for (CQelSpdBtn* b : {deleteButton, upButton, downButton})
    if (b->commandId == command) b->Enable(enabled);
  tree->contextMenu->EnableCommand(command, enabled);
  addMenu->EnableCommand(command, enabled);
}

bool FuzzyDialog::CanMoveSelected(int direction) {
  HTREEITEM item = SelectedItem();
  if (EditsLocked() || !item || !TreeView_GetParent(tree->hwnd, item)) return false;
  const int image = tree->GetItemImage(item);
  // The cast is made before the kind is known, and for a function's item it has the wrong type.
  // The pointer may be used only after the image below has shown the item to be a variable.
  auto* v = reinterpret_cast<FuzzyVariable*>(tree->GetItemData(item));
  if ((image != kTreeInput && image != kTreeOutput) || !v) return false;
  const bool isOutput = image == kTreeOutput;
  const int32_t index = isOutput ? fuzzyBlock->system.IndexOfOutput(v) : fuzzyBlock->system.IndexOfInput(v);
  return fuzzy::CanMoveVariable(*fuzzyBlock, isOutput, index, direction);
}

// Brings the tree's commands, and unless keepPanels is true the panel and the editors too, in line
// with the selected item. ShowRulesPanel passes true, having already chosen the panel itself.
void FuzzyDialog::UpdateTreeCommands(bool keepPanels) {
  HTREEITEM item = SelectedItem();
  HTREEITEM parent = item ? TreeView_GetParent(tree->hwnd, item) : nullptr;
  EnableCommand(CMD_FUZZY_MOVE_UP, CanMoveSelected(-1));
  EnableCommand(CMD_FUZZY_MOVE_DOWN, CanMoveSelected(+1));
  // Needs both a parent and data, which leaves out the three roots: only variables and functions
  // can be deleted.
  EnableCommand(CMD_DELETE, !EditsLocked() && parent && tree->GetItemData(item));
  const fuzzy::FuzzySystem& s = fuzzyBlock->system;
  EnableCommand(CMD_FUZZY_ADD_INPUT, !EditsLocked() && fuzzy::CanAddVariable(s, false));
  EnableCommand(CMD_FUZZY_ADD_OUTPUT, !EditsLocked() && fuzzy::CanAddVariable(s, true));
  if (running) return;
  // No selection is treated like the rules' root, so an empty tree selection shows the rules.
  const int image = item ? tree->GetItemImage(item) : kTreeRules;
  if (!item || image == kTreeRules) {
    EnableCommand(CMD_NEW_MF, false);
    if (!keepPanels) ShowRulesPanel();
    return;
  }
  if (image == kTreeFunction) {
    auto* f = reinterpret_cast<MembershipFunction*>(tree->GetItemData(item));
    auto* v = parent ? reinterpret_cast<FuzzyVariable*>(tree->GetItemData(parent)) : nullptr;
    EnableCommand(CMD_NEW_MF, !paused && v && fuzzy::CanAddFunction(*v));
    // The function must still be in its parent's list before its address is used to fill a panel.
    if (keepPanels || !v || v->IndexOfMF(f) < 0) return;
    // The selection is cleared in every editor first, so that at most one of them shows a selected
    // function.
    for (FuzzyMFEditor* editor : editors) editor->Select(nullptr);
    const bool isOutput = tree->GetItemImage(parent) == kTreeOutput;
    const int32_t index = isOutput ? s.IndexOfOutput(v) : s.IndexOfInput(v);
    if (FuzzyMFEditor* editor = EditorOf(isOutput, index)) {
      editor->Select(f);
      ScrollEditorIntoView(editor);
    }
    ShowMFPanel(f, false);
    return;
  }
  auto* v = reinterpret_cast<FuzzyVariable*>(tree->GetItemData(item));
  EnableCommand(CMD_NEW_MF, !paused && v && fuzzy::CanAddFunction(*v));
  if (keepPanels) return;
  // "Входы" and "Выходы" carry no variable. They show the rules panel, and as they are roots,
  // ShowRulesPanel leaves them selected.
  if (!v) {
    ShowRulesPanel();
    return;
  }
  for (FuzzyMFEditor* editor : editors) editor->Select(nullptr);
  const bool isOutput = image == kTreeOutput;
  ScrollEditorIntoView(EditorOf(isOutput, isOutput ? s.IndexOfOutput(v) : s.IndexOfInput(v)));
  ShowVariablePanel(isOutput, v);
}

// Follows a selection made in an editor, the reverse of UpdateTreeCommands. The code holds the
// variable's index in its low 16 bits and the side in kFuzzyOutputCode; a negative function index
// means that nothing is selected. The tree is moved quietly, because its notice would select in
// the editor again and could scroll it away under the mouse.
void FuzzyDialog::OnEditorSelection(WPARAM variableCode, int32_t functionIndex) {
  if (functionIndex < 0) {
    ShowRulesPanel();
    return;
  }
  const bool isOutput = (variableCode & kFuzzyOutputCode) != 0;
  const int32_t index = static_cast<int32_t>(variableCode & 0xFFFF);
  FuzzyMFEditor* sender = EditorOf(isOutput, index);
  for (FuzzyMFEditor* editor : editors)
    if (editor != sender && editor->selected) editor->Select(nullptr);
  FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, isOutput, index);
  // The indexes come with a message, so they are checked against the system as it is now.
  if (!v || functionIndex >= v->MFCount()) return;
  // A paste reports no addition: its function is new here, to the tree and to the rule text.
  MembershipFunction* f = v->functions[static_cast<size_t>(functionIndex)];
  const HTREEITEM variableItem = VariableItem(isOutput, index);
  if (f && variableItem && !FindItemByData(TreeView_GetChild(tree->hwnd, variableItem), reinterpret_cast<LPARAM>(f))) {
    AddFunctionItem(variableItem, f);
    FollowAddedFunction(f);
  }
  // The function's item is found by counting, as the items stand in the order of the variable's
  // functions.
  HTREEITEM item = TreeView_GetChild(tree->hwnd, variableItem);
  for (int32_t i = 0; item && i < functionIndex; ++i) item = TreeView_GetNextSibling(tree->hwnd, item);
  if (item) SelectItemQuietly(item);
  ShowMFPanel(v->functions[functionIndex], false);
}

// ---- Messages ------------------------------------------------------------------------------------

bool FuzzyDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int command = LOWORD(wParam), code = HIWORD(wParam);
  const HWND from = reinterpret_cast<HWND>(lParam);
  // The rules panel and the parameters page are asked first. False means the notice or command is
  // not theirs and belongs to the tree or to one of the two editing panels.
  if (OnRulesCommand(command, code, from)) return true;
  if (from && from == variableNameEdit->hwnd) {
    // A name is taken when the field is left, not at each letter, so half-typed names never reach
    // the system. Other notices of the field end here with nothing done.
    if (code == EN_KILLFOCUS) CommitVariableName();
    return true;
  }
  if (from && from == functionNameEdit->hwnd) {
    if (code == EN_KILLFOCUS) CommitFunctionName();
    return true;
  }
  if (from && code == EN_CHANGE) {
    if (from == fromEdit->hwnd) OnRange(false);
    else if (from == toEdit->hwnd) OnRange(true);
    else {
      for (size_t j = 0; j < parameterEdits.size(); ++j)
        if (parameterEdits[j]->hwnd == from) OnParameter(j);
    }
    return true;
  }
  if (from && from == kindBox->hwnd) {
    if (code == CBN_SELENDOK) OnKind();
    return true;
  }
  // These buttons have command 0 and are told apart by their windows. The command numbers in the
  // switch below serve the menus, the shortcuts and the tree's tool buttons.
  if (from && (code == BN_CLICKED || command == 0)) {
    if (from == addButton->hwnd) {
      addButton->SetDown(true);
      RECT r;
      GetWindowRect(addButton->hwnd, &r);
      addMenu->Popup(this, r.left, r.bottom);
      addButton->SetDown(false);
      return true;
    }
    if (from == variableCloseButton->hwnd) {
      ShowRulesPanel();
      SetFocus(ruleText->hwnd);
      return true;
    }
    if (from == functionCloseButton->hwnd) {
      ShowRulesPanel();
      return true;
    }
    if (from == variableDeleteButton->hwnd || from == functionDeleteButton->hwnd) {
      // Both panels' delete buttons act on the tree's selection, which the dialog keeps on the
      // variable or function whose panel is shown.
      DeleteSelected();
      return true;
    }
  }
  switch (command) {
    case CMD_FUZZY_ADD_INPUT: AddVariable(false); return true;
    case CMD_FUZZY_ADD_OUTPUT: AddVariable(true); return true;
    case CMD_NEW_MF: AddMembershipFunction(); return true;
    case CMD_DELETE: DeleteSelected(); return true;
    case CMD_FUZZY_MOVE_UP: MoveSelected(-1); return true;
    case CMD_FUZZY_MOVE_DOWN: MoveSelected(+1); return true;
    default: return false;
  }
}

LRESULT FuzzyDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The gate that the quiet methods close: with created false, a notice caused by the dialog's own
  // filling goes to the base class and none of the handlers below run.
  if (!created) return BlockDialog::WndProc(message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) != kCmdBlockHelp && OnCommand(wParam, lParam)) return 0;
      break;
    case QM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header && tree && header->hwndFrom == tree->hwnd && header->code == TVN_SELCHANGEDW) {
        UpdateTreeCommands(false);
        return 0;
      }
      break;
    }
    case WM_SHOWWINDOW:
      // Shown after the captions were fitted to the system's font, and before any function's
      // panel was sized to the window: the rows are measured as they will stay.
      if (wParam && !leastSizesFitted) {
        leastSizesFitted = true;
        MeasureLeastSizes();
      }
      break;
    case WM_GETMINMAXINFO:
      // Computed anew each time Windows asks and put where the base class finds it, since the
      // message goes on to BlockDialog.
      minimumSize = LeastClientSize();  // the splitters may have moved since
      break;
    case WM_TIMER:
      if (wParam == kTimerId) {
        OnTimer();
        return 0;
      }
      break;
    case QM_FUZZY_CHANGING:
      NotifyChange();
      return 0;
    case QM_SPINCHANGE:
      OnSpinCommitted(reinterpret_cast<HWND>(lParam));
      return 0;
    case QM_KEYDOWN:
      // Enter takes the name without leaving the field. Returning kKeyTaken reports the key as
      // used, so it does not act on the dialog as well.
      if (wParam == VK_RETURN && reinterpret_cast<HWND>(lParam) == variableNameEdit->hwnd) {
        CommitVariableName();
        return kKeyTaken;
      }
      if (wParam == VK_RETURN && reinterpret_cast<HWND>(lParam) == functionNameEdit->hwnd) {
        CommitFunctionName();
        return kKeyTaken;
      }
      break;
    case kNameRefusedMessage:
      OnNameRefused();
      return 0;
    case kNamesRenamedMessage:
      GetUserDialogs().ShowMessage(hwnd, namesRenamed.c_str(), u"Предупреждение", MB_ICONWARNING);
      namesRenamed.clear();
      return 0;
    case kRuleTextFromRulesMessage:
      // Cleared first, so that a change made from now on can ask for another rewriting. The text
      // is left alone during a run or a pause, when line i has to remain rule i, and it is
      // replaced in a way that can be undone.
      ruleTextRewritePending = false;
      if (!EditsLocked()) ReplaceRuleText(fuzzy::FormatRuleList(fuzzyBlock->system));
      return 0;
    case QM_FUZZY_MF_SELECTED:
      OnEditorSelection(wParam, static_cast<int32_t>(lParam));
      return 0;
    case QM_FUZZY_MF_DELETING:
      return OnEditorDeleting(wParam, lParam);
    case QM_FUZZY_MF_DELETING_ALL:
      return OnEditorDeletingAll(wParam);
    case QM_FUZZY_MF_ADDED: {
      const bool isOutput = (wParam & kFuzzyOutputCode) != 0;
      const int32_t index = static_cast<int32_t>(wParam & 0xFFFF);
      FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, isOutput, index);
      HTREEITEM item = VariableItem(isOutput, index);
      // The item is added at the end of the variable's children, so the message is expected once
      // the function is in the variable's list; an index outside that list is ignored.
      if (v && item && lParam >= 0 && lParam < v->MFCount()) {
        AddFunctionItem(item, v->functions[static_cast<size_t>(lParam)]);
        FollowAddedFunction(v->functions[static_cast<size_t>(lParam)]);
      }
      return 0;
    }
    case QM_FUZZY_RENAME_VARIABLE: {
      if (running) return 0;
      const bool isOutput = (wParam & kFuzzyOutputCode) != 0;
      const int32_t index = static_cast<int32_t>(wParam & 0xFFFF);
      FuzzyVariable* v = fuzzy::VariableAt(fuzzyBlock->system, isOutput, index);
      HTREEITEM item = VariableItem(isOutput, index);
      if (!v || !item) return 0;
      // Selected quietly and then shown by an explicit call: an item that was already selected
      // would send no notice, and the panel would not open.
      SelectItemQuietly(item);
      ShowVariablePanel(isOutput, v);
      SetFocus(variableNameEdit->hwnd);
      return 0;
    }
    case WM_CLOSE:
      // The run is asked about first, because MayClose compiles the rules and CompileRules refuses
      // while a run is going on. Returning 0 without the base class keeps the window open.
      if (CloseWaitsForRun() || !MayClose()) return 0;
      break;
    default:
      break;
  }
  return BlockDialog::WndProc(message, wParam, lParam);
}

// ---- The block's dialog --------------------------------------------------------------------------

namespace blk {

int Fuzzy::PropertyDialog(ChangeCallback onChange, void* userValue) {
  // If the window could not be created, the dialog is not shown and the answer is a cancel. The
  // object is deleted either way, and its destructor detaches the callback from this block.
  auto* dialog = new FuzzyDialog(this, onChange, userValue);
  const int result = dialog->hwnd ? dialog->ShowModal() : kModalCancel;
  delete dialog;
  return result;
}

}  // namespace blk
