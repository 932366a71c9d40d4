// The AVR debugger page: layout, the commands, the instruction hook, the runs through the root
// scheme's transient-process window, and the refresh of every view after a stop.
#include "avr/avr_debugger_ui.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <typeinfo>

#include "analysis/ht_form.h"
#include "app/main_form.h"
#include "avr/avr.h"
#include "avr/avr_block.h"
#include "avr/code_listing.h"
#include "avr/disassembler.h"
#include "avr/disassembly_view_ui.h"
#include "avr/file_text.h"
#include "avr/io_tree.h"
#include "avr/limits.h"
#include "avr/memory_viewer_ui.h"
#include "avr/register_viewer_ui.h"
#include "avr/variable_text.h"
#include "model/format.h"
#include "model/scheme.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/font.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/loop_guard.h"
#include "ui/menu_item.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"
#include "ui/speed_button.h"
#include "ui/splitter.h"
#include "ui/tab_control.h"

namespace {

constexpr COLORREF kPageBack = RGB(229, 234, 240);
constexpr COLORREF kHeaderBack = RGB(0, 51, 208);
constexpr COLORREF kHeaderText = RGB(255, 255, 255);
constexpr int kInitialSize = 600;
constexpr int kToolPanelHeight = 32;
constexpr int kToolSide = 28;
constexpr int kResetWidth = 60;
constexpr int kLeftColumnWidth = 300;
constexpr int kRightColumnWidth = 350;
constexpr int kHeaderHeight = 18;
constexpr int kTreeHeight = 280;  // the trees above their splitters
// What the layout keeps on the smallest dialog: some rows of each tree and of the tabs below it,
// and a listing that shows the mnemonics and nine characters of operands (two registers, or a
// register and a byte) beside the columns, all within a screen 1024 pixels wide.
constexpr int kLeastTreeHeight = 4 * 18 + 8;
constexpr int kLeastTabsHeight = 100;
constexpr int kLeastOperandsWidth = 64;
constexpr int kLeastCodeViewHeight = 5 * avr::listing::kLineHeight;
constexpr int kListColumnWidth = 120;
constexpr int kRunImage = 251, kPauseImage = 250, kStepImage = 249, kStepIntoImage = 252;
constexpr int kInstructionText = 128;
constexpr uint32_t kLinesAbovePc = 2;  // shown above the program counter when the view scrolls to it
constexpr uint16_t kAddressSpl = 0x5D, kAddressSph = 0x5E;

// The register tree's pictures, in the order of their indexes.
const char16_t* const kRegisterImageFiles[] = {u"register.bmp", u"processor.bmp", u"io_cpu.bmp", u"io_cpu16.bmp",
                                              u"Proc_gren.bmp"};
enum RegisterImage : int { kImageGroup = 0, kImageLowRegister = 2, kImageHighRegister = 3, kImageProcessorRegister = 4 };

// The debugger's pictures lie beside the part descriptions.
std::u16string ImageFolder() { return GetAvrFolder(); }

CQelLabel* ColumnHeader(CQelContainer* column, const char16_t* text, int width) {
  auto* header = new CQelLabel(column, text, QEL_POS_TOP, false, width, kHeaderHeight, -1);
  header->SetFont(new CQelFont(u"MS Shell Dlg", -12, FW_BOLD));
  header->SetBackColor(kHeaderBack);
  header->SetTextColor(kHeaderText);
  return header;
}

// The listing's least width: its columns up to the operands, some operands and the scroll bar.
int LeastCodeViewWidth() { return avr::listing::kOperandsX + kLeastOperandsWidth + GetSystemMetrics(SM_CXVSCROLL); }

int WidthOf(CQelControl* control) {
  const RECT r = RectInParent(control->hwnd);
  return r.right - r.left;
}

// A column of the page: a header over a tree (in a panel the splitter below it resizes), and tabs
// filling the rest. The tree's panel never reaches below the column and leaves the tabs their
// least height while it keeps its own, so that every row of its tree can be scrolled into view on
// any size of the dialog; it grows back to the height last chosen (the initial one, or the
// splitter's) when the column has room again.
class TreeColumn : public CQelPanel {
 public:
  TreeColumn(CQelContainer* page, uint32_t side, int width, const char16_t* title)
      : CQelPanel(page, 0, side, width, kInitialSize, false) {
    padding = {0, 0, 0, 0};
    header = ColumnHeader(this, title, width);
    treePanel = new CQelPanel(this, 0, QEL_POS_TOP, width, kTreeHeight, false);
    treePanel->padding = {0, 0, 0, 0};
    splitter = new CQelHSplitter(this, QEL_POS_TOP);
    tabs = new CQelTabControl(this, width, kInitialSize - kTreeHeight, QEL_POS_FILL);
    CQelPanel::Realign();
  }
  void Realign() override {
    if (hwnd && tabs) FitTree();
    CQelPanel::Realign();
  }

  // The least height at which the header, the tree and the tabs each keep their least room.
  int LeastHeight() { return HeightOf(header->hwnd) + kLeastTreeHeight + HeightOf(splitter->hwnd) + kLeastTabsHeight; }

  CQelLabel* header = nullptr;
  CQelPanel* treePanel = nullptr;
  CQelControl* splitter = nullptr;
  CQelTabControl* tabs = nullptr;

 private:
  static int HeightOf(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return r.bottom - r.top;
  }
  void FitTree() {
    RECT client;
    GetClientRect(&client);
    const int room = (client.bottom - client.top) - HeightOf(header->hwnd) - HeightOf(splitter->hwnd);
    const int current = HeightOf(treePanel->hwnd);
    if (current != fittedHeight) wantedHeight = current;  // the splitter moved it
    const int kept = std::max(room - kLeastTabsHeight, std::min(room, kLeastTreeHeight));
    const int fitted = std::max(0, std::min(wantedHeight, kept));
    if (fitted != current) {
      RECT r;
      GetWindowRect(treePanel->hwnd, &r);
      SetWindowPos(treePanel->hwnd, nullptr, 0, 0, r.right - r.left, fitted,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    fittedHeight = fitted;
  }

  int wantedHeight = kTreeHeight;
  int fittedHeight = kTreeHeight;
};

CQelListView* VariableList(CQelContainer* page, CQelMenuItem2* menu) {
  auto* list = new CQelListView(page, QEL_POS_FILL, kLeftColumnWidth, kInitialSize / 2,
                                WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  list->InsertColumn(0, u"Переменная", kListColumnWidth);
  list->InsertColumn(1, u"Значение", kListColumnWidth);
  list->contextMenu = menu;
  return list;
}

int SelectedRow(CQelListView* list) {
  return static_cast<int>(list->Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::u16string RowText(CQelListView* list, int row, int column) {
  char16_t text[avr::limits::kMaxVariableText + 1] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = AsWide(text);
  item.cchTextMax = static_cast<int>(sizeof(text) / sizeof(text[0]));
  list->Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

void SetRowText(CQelListView* list, int row, int column, const std::u16string& text) {
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(AsWide(text.c_str()));
  list->Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int RowCount(CQelListView* list) { return static_cast<int>(list->Send(LVM_GETITEMCOUNT)); }

// The value column of every row from its variable's bytes now.
void RefreshValues(CQelListView* list, const avr::AVR& core) {
  list->Send(WM_SETREDRAW, FALSE);
  const int rows = RowCount(list);
  for (int row = 0; row < rows; ++row) {
    const LPARAM index = list->GetItemData(row);
    if (index < 0 || index >= core.symbols.count) continue;
    const avr::MapSymbol& symbol = core.symbols.entries[index];
    SetRowText(list, row, 1, FormatVariableValue(core.data, core.sramSize, symbol.value, symbol.size));
  }
  list->Send(WM_SETREDRAW, TRUE);
  list->Repaint(true);
}

// The viewer's slot of a picture file, added when it has none yet.
int ImageSlot(RegViewer* viewer, const std::u16string& path) {
  for (int64_t i = 0; i < viewer->imageFiles.count; ++i)
    if (viewer->imageFiles.items[i] && path == viewer->imageFiles.items[i]) return static_cast<int>(i);
  return viewer->AddImage(path.c_str());
}

void AddIoRows(RegViewer* viewer, RegViewer::Node* parent, const IoTreeRow& row, const std::vector<int>& slots,
               uint8_t* data) {
  const int image = row.image >= 0 && row.image < static_cast<int32_t>(slots.size()) ? slots[row.image] : -1;
  uint8_t* value = row.address >= 0 ? data + row.address : nullptr;
  auto* node = new RegViewer::Node(viewer, parent, row.text.c_str(), image, value, row.bit);
  node->namedBits = row.namedBits;
  for (const IoTreeRow& child : row.children) AddIoRows(viewer, node, child, slots, data);
}

}  // namespace

// ---- Construction.

AVRDebugger::AVRDebugger(CQelContainer* parent, blk::AVR* shown, AvrDebuggerHost* dialog) : block(shown), host(dialog) {
  Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, QEL_POS_FILL, kInitialSize, kInitialSize, parent);
  if (!hwnd) return;
  SetBackColor(kPageBack);
  avr::AVR& core = *block->avr;

  auto* bar = toolPanel = new CQelPanel(this, 1, QEL_POS_TOP, kInitialSize * 2, kToolPanelHeight, true);
  runButton = new CQelSpdBtn(bar, kAvrCmdRun, kRunImage, u"Запуск (F5)", false, kToolSide, kToolSide, nullptr,
                             QEL_POS_AUTO, false);
  stepButton = new CQelSpdBtn(bar, kAvrCmdStep, kStepImage, u"Шаг (F10)", false, kToolSide, kToolSide, nullptr,
                              QEL_POS_AUTO, false);
  stepIntoButton = new CQelSpdBtn(bar, kAvrCmdStepInto, kStepIntoImage, u"Шаг с заходом (F11)", false, kToolSide,
                                  kToolSide, nullptr, QEL_POS_AUTO, false);
  new CQelSeparator(bar);
  resetButton = new CQelSpdBtn(bar, kAvrCmdReset, 0, u"Перезапустить процесс расчета", false, kResetWidth, kToolSide,
                               u"Сброс", QEL_POS_AUTO, false);
  resetButton->Enable(false);
  new CQelSeparator(bar);

  auto* left = new TreeColumn(this, QEL_POS_LEFT, kLeftColumnWidth, u"Регистры");
  leftColumn = left;
  registerTree = new RegViewer(left->treePanel);
  left->treePanel->Realign();  // the tree fills its pane
  registerTree->SetCore(&core);
  for (const char16_t* file : kRegisterImageFiles) registerTree->AddImage((ImageFolder() + file).c_str());
  auto* registers = new RegViewer::Node(registerTree, nullptr, u"Регистры", kImageGroup, nullptr, -1);
  registers->expanded = true;
  for (int i = 0; i < 32; ++i)
    new RegViewer::Node(registerTree, registers, FormatString(u"r%d", i).c_str(),
                        i < 16 ? kImageLowRegister : kImageHighRegister, &core.r[i], -1);
  auto* processor = new RegViewer::Node(registerTree, nullptr, u"Процессор", kImageGroup, nullptr, -1);
  processor->expanded = true;
  // The program counter's low and high bytes as they lie in memory (little-endian).
  auto* pcBytes = reinterpret_cast<uint8_t*>(&core.pc);
  new RegViewer::Node(registerTree, processor, u"PC.L", kImageProcessorRegister, pcBytes, -1);
  new RegViewer::Node(registerTree, processor, u"PC.H", kImageProcessorRegister, pcBytes + 1, -1);
  new RegViewer::Node(registerTree, processor, u"SPL", kImageProcessorRegister, &core.data[kAddressSpl], -1);
  new RegViewer::Node(registerTree, processor, u"SPH", kImageProcessorRegister, &core.data[kAddressSph], -1);
  registerTree->UpdateScrollRange();

  variableTabs = left->tabs;
  variableTabs->AddTab(u"DREG");
  variableTabs->AddTab(u"Watch");
  variableTabs->Realign();
  auto* dregMenu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  new CQelMenuItem2(dregMenu, u"Правка\tEnter", 0, kAvrCmdEditDreg, VK_RETURN, 0);
  new CQelMenuItem2(dregMenu, u"Добавить в Watch", 0, kAvrCmdAddWatch, 0, 0);
  auto* watchMenu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  new CQelMenuItem2(watchMenu, u"Правка\tEnter", 0, kAvrCmdEditWatch, VK_RETURN, 0);
  new CQelMenuItem2(watchMenu, u"Удалить из Watch\tDel", 0, kAvrCmdRemoveWatch, VK_DELETE, 0);
  dregList = VariableList(variableTabs->pages[0], dregMenu);
  watchList = VariableList(variableTabs->pages[1], watchMenu);
  for (CQelContainer* tabPage : variableTabs->pages) tabPage->Realign();
  UpdateListCommands();
  variableTabs->SetActiveTab(0);
  leftSplitter = new CQelVSplitter(this, QEL_POS_LEFT);

  auto* right = new TreeColumn(this, QEL_POS_RIGHT, kRightColumnWidth, u"I/O модули");
  rightColumn = right;
  ioTree = new RegViewer(right->treePanel);
  right->treePanel->Realign();
  ioTree->SetCore(&core);
  memoryTabs = right->tabs;
  memoryTabs->AddTab(u"RAM");
  memoryTabs->AddTab(u"ROM");
  memoryTabs->AddTab(u"EEPROM");
  memoryTabs->Realign();
  ramView = new MemoryViewer(memoryTabs->pages[0], core.data, 0);
  romView = new MemoryViewer(memoryTabs->pages[1], nullptr, 0);
  eepromView = new MemoryViewer(memoryTabs->pages[2], core.eeprom, 0);
  for (MemoryViewer* view : {ramView, romView, eepromView}) view->SetCore(&core);
  for (CQelContainer* tabPage : memoryTabs->pages) tabPage->Realign();  // each view fills its page
  PointMemoryViews();
  memoryTabs->SetActiveTab(0);
  rightSplitter = new CQelVSplitter(this, QEL_POS_RIGHT);

  codeView = new AVRDisassembler(this, &core);
  Realign();

  block->debugHook = &AVRDebugger::OnInstruction;
  block->debugHookData = this;
  RefreshCode();
  isOwner = true;
  created = true;
}

SIZE AVRDebugger::LayoutMinimum() {
  if (!leftColumn || !rightColumn || !leftSplitter || !rightSplitter) return {0, 0};
  const int width = padding.left + WidthOf(leftColumn) + WidthOf(leftSplitter) + LeastCodeViewWidth() +
                    WidthOf(rightSplitter) + WidthOf(rightColumn) + padding.right;
  const int columns = std::max(static_cast<TreeColumn*>(leftColumn)->LeastHeight(),
                               static_cast<TreeColumn*>(rightColumn)->LeastHeight());
  const int height = RectInParent(toolPanel->hwnd).bottom + std::max(columns, kLeastCodeViewHeight) + padding.bottom;
  return {width, height};
}

void AVRDebugger::Realign() {
  // No splitter drag pushes a column over the listing's least width.
  if (leftColumn && rightColumn && leftSplitter && rightSplitter) {
    leftSplitter->endReserve = WidthOf(leftSplitter) + LeastCodeViewWidth() + WidthOf(rightSplitter) +
                               WidthOf(rightColumn) + padding.right;
    rightSplitter->minimumPosition = RectInParent(leftSplitter->hwnd).right + LeastCodeViewWidth();
  }
  CQelContainer::Realign();
}

// The child windows, and with them the lists' menus, are gone by now.
AVRDebugger::~AVRDebugger() {
  if (block && block->debugHookData == this) {
    block->debugHook = nullptr;
    block->debugHookData = nullptr;
  }
}

void AVRDebugger::PointMemoryViews() {
  avr::AVR& core = *block->avr;
  struct Target {
    MemoryViewer* view;
    uint8_t* bytes;
    uint64_t size;
  } targets[] = {
      {ramView, core.data, core.sramSize},
      {romView, reinterpret_cast<uint8_t*>(core.flash), 2ull * core.flashWords},
      {eepromView, core.eeprom, core.eepromSize},
  };
  for (const Target& t : targets) {
    t.view->data = t.bytes;
    t.view->size = t.size;
    t.view->top = 0;
    t.view->UpdateScrollRange();
    t.view->Repaint(false);
  }
}

// ---- The trees and lists.

void AVRDebugger::LoadIoModules() {
  ioTree->CloseEditor();
  while (ioTree->roots) ioTree->roots->Delete();
  ioTree->UpdateScrollRange();
  PointMemoryViews();
  const std::u16string path = block->GetPartDescriptionPath();
  std::string text;
  if (path.empty() || !avr::ReadFileText(path.c_str(), avr::limits::kMaxPartFileSize, text) || text.empty()) return;
  avr::AVR& core = *block->avr;
  const IoTree tree = ReadIoTree(text.c_str(), core.sramSize, ImageFolder());
  std::vector<int> slots;
  for (const std::u16string& image : tree.images) slots.push_back(ImageSlot(ioTree, image));
  for (const IoTreeRow& module : tree.modules) AddIoRows(ioTree, nullptr, module, slots, core.data);
  ioTree->UpdateScrollRange();
}

void AVRDebugger::RefreshCode() {
  codeView->MarkInstructions();
  const avr::AVR& core = *block->avr;
  dregList->Send(WM_SETREDRAW, FALSE);
  dregList->Send(LVM_DELETEALLITEMS);
  for (int32_t i = 0; i < core.symbols.count; ++i) {
    const avr::MapSymbol& symbol = core.symbols.entries[i];
    if (symbol.kind != avr::kSymbolData) continue;
    dregList->AddItem(TakeHeapText(Utf8ToWide(symbol.name)).c_str(), -1, i);
  }
  RefreshValues(dregList, core);
  UpdateListCommands();
}

void AVRDebugger::UpdateListCommands() {
  const bool dregRow = SelectedRow(dregList) >= 0;
  dregList->contextMenu->EnableCommand(kAvrCmdEditDreg, dregRow);
  dregList->contextMenu->EnableCommand(kAvrCmdAddWatch, dregRow);
  const bool watchRow = SelectedRow(watchList) >= 0;
  watchList->contextMenu->EnableCommand(kAvrCmdEditWatch, watchRow);
  watchList->contextMenu->EnableCommand(kAvrCmdRemoveWatch, watchRow);
}

void AVRDebugger::AddToWatch() {
  const int row = SelectedRow(dregList);
  if (row < 0) return;
  const int added = watchList->AddItem(RowText(dregList, row, 0).c_str(), -1, dregList->GetItemData(row));
  if (added >= 0) SetRowText(watchList, added, 1, RowText(dregList, row, 1));
  variableTabs->SetActiveTab(1);
  UpdateListCommands();
}

void AVRDebugger::RemoveFromWatch() {
  const int row = SelectedRow(watchList);
  if (row >= 0) watchList->Send(LVM_DELETEITEM, static_cast<WPARAM>(row));
  UpdateListCommands();
}

// ---- Runs.

HtForm* AVRDebugger::FindRunWindow() {
  MainForm* main = GetMainForm();
  if (!main || !block->scheme) return nullptr;
  return static_cast<HtForm*>(main->FindChildForm(typeid(HtForm), block->scheme->GetRoot()));
}

void AVRDebugger::SetRunning(bool isRunning) {
  running = isRunning;
  for (CQelControl* view : {static_cast<CQelControl*>(registerTree), static_cast<CQelControl*>(ioTree),
                            static_cast<CQelControl*>(ramView), static_cast<CQelControl*>(romView),
                            static_cast<CQelControl*>(eepromView)})
    view->Enable(!isRunning);
  stepButton->Enable(!isRunning);
  stepIntoButton->Enable(!isRunning);
  if (isRunning) resetButton->Enable(false);
  runButton->SetImage(CreateImageFromResource(isRunning ? kPauseImage : kRunImage));
  runButton->Repaint(false);
  for (int command : {kAvrCmdStep, kAvrCmdStepInto, kAvrCmdBreakpoint})
    codeView->contextMenu->EnableCommand(command, !isRunning);
}

void AVRDebugger::StopRun() {
  htForm = FindRunWindow();
  if (htForm) htForm->RequestStop();
}

void AVRDebugger::OnRunStart(void* debugger) {
  auto* self = static_cast<AVRDebugger*>(debugger);
  self->htForm = self->FindRunWindow();
}

void AVRDebugger::StartRun() {
  if (running) return;
  SetRunning(true);
  if (host) host->SettingsLocked(true);
  const int32_t loadsBefore = block->firmwareLoads;
  {
    // A close of the dialog meanwhile waits for the run's end (DeferClose).
    LoopGuard loop(GetAncestor(hwnd, GA_ROOT), [this] { StopRun(); }, false);
    htForm = FindRunWindow();
    if (htForm) {
      htForm->CalculatePeriod();
    } else if (MainForm* main = GetMainForm()) {
      main->ShowTransientProcess(&AVRDebugger::OnRunStart, this);
    }
  }
  SetRunning(false);
  // A close of the dialog that stopped this run is carried out now that the run has returned.
  if (closePending) {
    closePending = false;
    PostMessageW(GetAncestor(hwnd, GA_ROOT), WM_CLOSE, closeCode, 0);
  }
  // The run's reset may have read the firmware again (a failed read counts too): the listing,
  // the breakpoints and the register names follow it, as after any load.
  if (block->firmwareLoads != loadsBefore) {
    if (host) host->RebuildIoSymbols();
    RefreshCode();
  }
  RefreshViews();
  if (host) host->SettingsLocked(false);
}

void AVRDebugger::RefreshViews() {
  const avr::AVR& core = *block->avr;
  // Inside the hook the run is still on the stack: the views come back when it has returned.
  if (!running) SetRunning(false);
  htForm = FindRunWindow();
  resetButton->Enable(htForm != nullptr && !running);
  registerTree->Repaint(false);
  ioTree->Repaint(false);
  const uint32_t visible = static_cast<uint32_t>(codeView->GetClientHeight() / avr::listing::kLineHeight);
  if (core.pc < codeView->topLine || core.pc >= codeView->topLine + visible) {
    codeView->topLine = core.pc > kLinesAbovePc ? core.pc - kLinesAbovePc : 0;
    codeView->UpdateScrollRange();
  }
  codeView->Repaint(false);
  ramView->Repaint(false);
  RefreshValues(dregList, core);
  RefreshValues(watchList, core);
  if (IsWindowVisible(codeView->hwnd)) SetFocus(codeView->hwnd);
}

bool AVRDebugger::OnInstruction(void* debugger, double) {
  auto* self = static_cast<AVRDebugger*>(debugger);
  const uint32_t pc = self->block->avr->pc;
  if (self->stop.ShouldRun(pc, self->codeView->HasBreakpoint(pc))) return true;
  self->StopRun();
  self->RefreshViews();
  return false;
}

bool AVRDebugger::DeferClose(WPARAM wParam) {
  if (!running) return false;
  // Remembered here rather than with the loops: the dialog's own modal loop stays on the stack
  // after the run and would hold the close back until the dialog had gone.
  StopRun();
  closePending = true;
  closeCode = wParam;
  return true;
}

// ---- Commands.

void AVRDebugger::Run() {
  if (running) {
    StopRun();
    return;
  }
  stop.Run();
  StartRun();
}

void AVRDebugger::Step() {
  if (running) return;
  const avr::AVR& core = *block->avr;
  uint32_t next = core.pc;
  char text[kInstructionText] = {};
  avr::Disassemble(core, next, text, sizeof(text));
  stop.Step(text, static_cast<int32_t>(next));
  StartRun();
}

void AVRDebugger::StepInto() {
  if (running) return;
  stop.StepInto();
  StartRun();
}

void AVRDebugger::ToggleBreakpoint() {
  if (running || codeView->contextLine < 0) return;
  codeView->ToggleBreakpoint(static_cast<uint32_t>(codeView->contextLine));
}

void AVRDebugger::ResetProcess() {
  if (running) return;
  // A posted close would wait for the dialog's modal loop: the window goes now, so that the next
  // command starts a new run from time 0 on a reset microcontroller.
  if (HtForm* window = FindRunWindow())
    if (!window->CloseIfNoRun()) PostMessageW(window->hwnd, WM_CLOSE, 2, 0);
  htForm = nullptr;
  resetButton->Enable(false);
}

LRESULT AVRDebugger::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CQelContainer::WndProc(message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAvrCmdRun:
          Run();
          return 0;
        case kAvrCmdStep:
          Step();
          return 0;
        case kAvrCmdStepInto:
          StepInto();
          return 0;
        case kAvrCmdBreakpoint:
          ToggleBreakpoint();
          return 0;
        case kAvrCmdReset:
          ResetProcess();
          return 0;
        case kAvrCmdAddWatch:
          AddToWatch();
          return 0;
        case kAvrCmdRemoveWatch:
          RemoveFromWatch();
          return 0;
        case kAvrCmdEditDreg:
        case kAvrCmdEditWatch:
          return 0;  // the value is shown, not edited
        default:
          break;
      }
      break;
    case QM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && header->code == LVN_ITEMCHANGED &&
          (header->hwndFrom == dregList->hwnd || header->hwndFrom == watchList->hwnd)) {
        UpdateListCommands();
        return 0;
      }
      break;
    }
    case QM_AVR_PC_MOVED:
      registerTree->Repaint(false);
      return 0;
    default:
      break;
  }
  return CQelContainer::WndProc(message, wParam, lParam);
}
