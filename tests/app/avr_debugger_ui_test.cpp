// The AVR debugger page in a plain window over a scheme in the real main window: breakpoints,
// steps over and into calls, runs through the root's transient-process window (a block inside a
// macro included), Run during a run, Reset, the variable lists, a close during a run and the
// firmware reloaded by a run's reset.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>

#include "analysis/ht_form.h"
#include "analysis/ht_setup_dialog.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "avr/avr.h"
#include "avr/avr_block.h"
#include "avr/avr_debugger_ui.h"
#include "avr/code_listing.h"
#include "avr/disassembler.h"
#include "avr/disassembly_view_ui.h"
#include "avr/limits.h"
#include "avr/memory_viewer_ui.h"
#include "avr/register_viewer_ui.h"
#include "blocks/sampling.h"
#include "model/macro.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/text.h"
#include "platform/wide.h"
#include "support/avr_machine.h"
#include "support/fixtures.h"
#include "support/transient_setup_ui.h"
#include "support/user_mouse_ui.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/hint_window.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"

namespace {

constexpr double kRunStep = 1e-5;   // ten clocks at 1 MHz
constexpr double kRunPeriod = 0.01;  // a thousand scheme steps

int g_setupDialogs = 0;
int g_setupAnswer = kModalOk;
UINT_PTR g_setupTimer = 0;

// Answers the transient-process setup dialog with a short run.
void CALLBACK AnswerSetupDialog(HWND, UINT, UINT_PTR, DWORD) {
  g_setupDialogs += AnswerTransientSetups(kRunStep, kRunPeriod, g_setupAnswer);
}

// The dialog's part as the page sees it: a window holding the page, recording the host calls and
// leaving its close to the page while a run is on.
class HostWindow : public CQelForm, public AvrDebuggerHost {
 public:
  explicit HostWindow(blk::AVR* block) {
    Create(nullptr, u"Отладчик", MakePosition(20, 20), 1180, 640, 0, true, true, true, true);
    page = new AVRDebugger(this, block, this);
    page->LoadIoModules();
    Realign();
    ShowWindow(hwnd, SW_SHOW);
    PumpPending();
  }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      ++closes;
      if (page && page->DeferClose(wParam)) return 0;
    }
    return CQelForm::WndProc(message, wParam, lParam);
  }
  void SettingsLocked(bool locked) override { locks += locked ? u"L" : u"U"; }
  void RebuildIoSymbols() override { ++rebuilds; }

  AVRDebugger* page = nullptr;
  std::u16string locks;
  int rebuilds = 0;
  int closes = 0;
};

class AvrDebuggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildBlockPalette();
    main = TheMainForm();
    g_appDialogs.messages.clear();
    g_appDialogs.messageAnswer = IDOK;
    g_setupDialogs = 0;
    g_setupAnswer = kModalOk;
    g_setupTimer = SetTimer(nullptr, 0, 10, AnswerSetupDialog);
    savedStep = g_calcStep;
    savedPeriod = g_calcPeriod;
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->LoadFromFile(FixturePath("transient/step_lag.dalv").c_str()));
  }
  void TearDown() override {
    if (host && IsWindow(host->hwnd)) DestroyWindow(host->hwnd);
    PumpPending();
    KillTimer(nullptr, g_setupTimer);
    g_appDialogs.messageAnswer = IDOK;
    CloseAllChildren();
    // The runs' setup changed the process-wide step and period.
    g_calcStep = savedStep;
    g_calcPeriod = savedPeriod;
  }

  // An ATmega328P at 1 MHz running a fixture (recursion: calls, recursion, ICALL and variables), in
  // `scheme`, with its page open.
  void OpenPage(Scheme* scheme, const char* firmware = "recursion") {
    block = static_cast<blk::AVR*>(CreateBlock(scheme, "AVR"));
    ASSERT_NE(block, nullptr);
    block->modelName = CopyString(u"ATmega328P");
    ASSERT_TRUE(block->LoadPartDescription());
    block->avr->frequency = 1e6;
    block->hexPath = CopyString(FixturePath((std::string("avr/") + firmware + ".hex").c_str()).c_str());
    ASSERT_TRUE(block->LoadHex(false));
    host = new HostWindow(block);
    page = host->page;
  }
  uint32_t Label(const char* name) {
    const int32_t word = avr_test::CodeLabel(*block->avr, name);
    if (word < 0) ADD_FAILURE() << "no label " << name;
    return word < 0 ? 0 : static_cast<uint32_t>(word);
  }
  void Command(int id) { SendMessageW(page->hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0); }
  HtForm* Window() { return static_cast<HtForm*>(main->FindChildForm(typeid(HtForm), editor->scheme)); }
  uint32_t Pc() { return block->avr->pc; }
  uint16_t Sp() { return static_cast<uint16_t>(block->avr->data[0x5D] | (block->avr->data[0x5E] << 8)); }
  std::string Instruction(uint32_t at, uint32_t* next = nullptr) {
    char text[128] = {};
    uint32_t address = at;
    avr::Disassemble(*block->avr, address, text, sizeof(text));
    if (next) *next = address;
    return text;
  }
  void Breakpoint(uint32_t word) { page->codeView->ToggleBreakpoint(word); }
  static bool ItemEnabled(CQelMenuItem2* menu, int command) {
    for (CQelMenuItem2* item = menu->firstChild; item; item = item->next)
      if (item->commandId == command) return item->enabled;
    ADD_FAILURE() << "no item " << command;
    return false;
  }
  std::u16string Cell(CQelListView* list, int row, int column) {
    wchar_t text[600] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 600;
    list->Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return AsU16(text);
  }
  int Row(CQelListView* list, const char16_t* name) {
    const int rows = static_cast<int>(list->Send(LVM_GETITEMCOUNT));
    for (int row = 0; row < rows; ++row)
      if (Cell(list, row, 0) == name) return row;
    return -1;
  }

  MainForm* main = nullptr;
  EditorForm* editor = nullptr;
  blk::AVR* block = nullptr;
  HostWindow* host = nullptr;
  AVRDebugger* page = nullptr;
  double savedStep = 0, savedPeriod = 0;
};

TEST_F(AvrDebuggerTest, RunStopsAtABreakpointAndRunAgainLeavesIt) {
  ASSERT_NO_FATAL_FAILURE(OpenPage(editor->scheme));
  const uint32_t fib = Label("fib");
  Breakpoint(fib);
  Command(kAvrCmdRun);
  EXPECT_EQ(g_setupDialogs, 1) << "the first run opens the setup";
  ASSERT_EQ(Pc(), fib);
  HtForm* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsIdle()) << "the stop ended the run";
  EXPECT_LT(window->run.time, kRunPeriod);
  EXPECT_EQ(host->locks, u"LU") << "the settings are locked for the run only";
  EXPECT_TRUE(IsWindowEnabled(page->resetButton->hwnd));
  EXPECT_TRUE(IsWindowEnabled(page->stepButton->hwnd));
  EXPECT_TRUE(IsWindowEnabled(page->registerTree->hwnd));
  EXPECT_EQ(GetFocus(), page->codeView->hwnd);
  EXPECT_TRUE(SaveScreenshot(host->hwnd, u"avr_debugger_breakpoint.png"));

  // fib calls itself: the next stop is its recursive call, deeper on the stack, in the same window.
  const uint16_t sp = Sp();
  Command(kAvrCmdRun);
  EXPECT_EQ(g_setupDialogs, 1) << "a stopped run continues";
  EXPECT_EQ(Window(), window);
  EXPECT_EQ(Pc(), fib);
  EXPECT_LT(Sp(), sp);
}

TEST_F(AvrDebuggerTest, StepsRunOneInstructionAndStepOverACallRunsItWhole) {
  // blink: main sets SP and DDRB; loop: sbi PINB, rcall delay, rjmp loop; delay: ldi count, 200;
  // wait: dec count, brne wait; ret.
  ASSERT_NO_FATAL_FAILURE(OpenPage(editor->scheme, "blink"));
  const uint8_t& count = block->avr->r[17];
  Breakpoint(Label("main"));
  Command(kAvrCmdRun);
  ASSERT_EQ(Pc(), Label("main"));
  // Step into (F11) and Step (F10) on instructions that are not calls, pressed in the code view:
  // one instruction each.
  for (WPARAM key : {VK_F11, VK_F10, VK_F11, VK_F10, VK_F10, VK_F10}) {
    uint32_t next = 0;
    const std::string text = Instruction(Pc(), &next);
    SendMessageW(page->codeView->hwnd, WM_KEYDOWN, key, 0);
    EXPECT_EQ(Pc(), next) << "key " << key << " on " << text;
  }
  const uint32_t call = Pc();
  ASSERT_EQ(Instruction(call).rfind("rcall", 0), 0u) << Instruction(call);
  const uint16_t sp = Sp();

  // Step on rcall: the subroutine runs whole and the stop is at the instruction after the call.
  Command(kAvrCmdStep);
  EXPECT_EQ(Pc(), call + 1);
  EXPECT_EQ(Sp(), sp) << "back from the call";
  EXPECT_EQ(count, 0) << "the delay loop ran to its end";

  // Around the loop to the call again; Step into enters the subroutine.
  Command(kAvrCmdStep);
  Command(kAvrCmdStep);
  ASSERT_EQ(Pc(), call);
  Command(kAvrCmdStepInto);
  EXPECT_EQ(Pc(), Label("delay"));
  EXPECT_EQ(Sp(), sp - 2) << "the return address is pushed";

  // Run to the call once more; a breakpoint inside the subroutine stops the step over there.
  Breakpoint(call);
  Command(kAvrCmdRun);
  ASSERT_EQ(Pc(), call);
  Breakpoint(Label("wait"));
  Command(kAvrCmdStep);
  EXPECT_EQ(Pc(), Label("wait"));
  EXPECT_EQ(count, 200) << "stopped at the first arrival";
}

TEST_F(AvrDebuggerTest, ResetClosesTheWindowAndStepIntoStartsANewRunOntoABreakpoint) {
  ASSERT_NO_FATAL_FAILURE(OpenPage(editor->scheme));
  Breakpoint(Label("fib"));
  Command(kAvrCmdRun);
  ASSERT_NE(Window(), nullptr);
  Command(kAvrCmdReset);
  EXPECT_FALSE(IsWindowEnabled(page->resetButton->hwnd));
  EXPECT_EQ(page->htForm, nullptr);
  PumpPending();
  EXPECT_EQ(Window(), nullptr) << "Reset closes the transient-process window";

  // The first instruction carries a breakpoint: Step into runs it and stops before the second.
  Breakpoint(0);
  uint32_t next = 0;
  const std::string first = Instruction(0, &next);
  Command(kAvrCmdStepInto);
  EXPECT_EQ(g_setupDialogs, 2) << "the new run opens the setup again";
  ASSERT_NE(Window(), nullptr);
  const uint32_t expected = first.rfind("jmp", 0) == 0 ? Label("__ctors_end") : next;
  EXPECT_EQ(Pc(), expected) << first;

  // Reset, then Run: the setup again, a run from time 0 with a freshly reset microcontroller.
  Command(kAvrCmdReset);
  PumpPending();
  Command(kAvrCmdRun);
  EXPECT_EQ(g_setupDialogs, 3);
  EXPECT_EQ(Pc(), Label("fib"));
}

TEST_F(AvrDebuggerTest, CancelledSetupRunsNothingAndLeavesThePageUsable) {
  ASSERT_NO_FATAL_FAILURE(OpenPage(editor->scheme));
  g_setupAnswer = kModalCancel;
  Command(kAvrCmdStepInto);
  EXPECT_EQ(g_setupDialogs, 1);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(Pc(), 0u);
  EXPECT_FALSE(page->IsRunning());
  EXPECT_TRUE(IsWindowEnabled(page->stepButton->hwnd));
  EXPECT_FALSE(IsWindowEnabled(page->resetButton->hwnd));
}

TEST_F(AvrDebuggerTest, BlockInsideAMacroIsDebuggedWithTheRootsWindow) {
  auto* macro = static_cast<blk::Macro*>(CreateBlock(editor->scheme, "Macro"));
  ASSERT_NE(macro, nullptr);
  ASSERT_NE(macro->inner, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenPage(macro->inner));
  const uint32_t fib = Label("fib");
  Breakpoint(fib);
  Command(kAvrCmdRun);
  EXPECT_EQ(Pc(), fib);
  HtForm* window = Window();
  ASSERT_NE(window, nullptr) << "the root scheme's window runs";
  EXPECT_EQ(page->htForm, window);
  EXPECT_TRUE(window->IsIdle());
  EXPECT_LT(window->run.time, kRunPeriod) << "the breakpoint ended the root's run";
}

TEST_F(AvrDebuggerTest, RunDuringARunStopsItAndCloseWaitsForItsEnd) {
  ASSERT_NO_FATAL_FAILURE(OpenPage(editor->scheme));
  Breakpoint(0);
  Command(kAvrCmdStepInto);  // makes the window
  ASSERT_NE(Window(), nullptr);
  page->codeView->ToggleBreakpoint(0);
  HtForm* window = Window();
  constexpr double kLongPeriod = 0.5;  // pumped every thousand steps: a stop shows well before the end
  window->run.period = kLongPeriod;
  // The run's pump dispatches what was posted before it: Run again stops it after that step.
  PostMessageW(page->hwnd, WM_COMMAND, kAvrCmdRun, 0);
  Command(kAvrCmdRun);
  EXPECT_TRUE(window->IsIdle());
  EXPECT_LT(window->run.time, kLongPeriod / 2) << "stopped before the period's end";
  EXPECT_FALSE(page->IsRunning());
  EXPECT_TRUE(IsWindowEnabled(page->stepButton->hwnd)) << "idle again";

  // A close during the next run stops it; the window goes once the run has returned.
  const double before = window->run.time;
  PostMessageW(host->hwnd, WM_CLOSE, 0, 0);
  Command(kAvrCmdRun);
  EXPECT_TRUE(IsWindow(host->hwnd)) << "not closed under the run";
  EXPECT_EQ(host->closes, 1);
  EXPECT_LT(window->run.time, before + kLongPeriod / 2) << "the close stopped the run";
  EXPECT_EQ(block->debugHookData, page);
  // The window's object goes with it: its handle is kept here, not read from the object.
  const HWND hostWindow = host->hwnd;
  PumpPending();
  EXPECT_FALSE(IsWindow(hostWindow)) << "the close was posted again";
  EXPECT_EQ(block->debugHook, nullptr) << "the page removed its hook";
  host = nullptr;
}

TEST_F(AvrDebuggerTest, VariableListsShowTheBytesOfEachVariable) {
  ASSERT_NO_FATAL_FAILURE(OpenPage(editor->scheme));
  avr::AVR& core = *block->avr;
  const int results = Row(page->dregList, u"results");
  const int operations = Row(page->dregList, u"operations");
  ASSERT_GE(results, 0);
  ASSERT_GE(operations, 0);
  avr::MapSymbol& second = core.symbols.entries[page->dregList->GetItemData(operations)];
  second.size = 2;
  const int32_t firstAddress = core.symbols.entries[page->dregList->GetItemData(results)].value;
  core.data[firstAddress] = 0x1F;
  core.data[second.value] = 0x12;
  core.data[second.value + 1] = 0x34;
  page->RefreshViews();
  EXPECT_EQ(Cell(page->dregList, results, 1), u"0x1F");
  EXPECT_EQ(Cell(page->dregList, operations, 1), u"0x12, 0x34");

  // The menu items follow the selection; "Добавить в Watch" copies the row and shows the Watch page.
  CQelMenuItem2* dregMenu = page->dregList->contextMenu;
  EXPECT_FALSE(ItemEnabled(dregMenu, kAvrCmdAddWatch));
  page->dregList->SelectItem(operations);
  PumpPending();
  EXPECT_TRUE(ItemEnabled(dregMenu, kAvrCmdAddWatch));
  Command(kAvrCmdAddWatch);
  ASSERT_EQ(page->watchList->Send(LVM_GETITEMCOUNT), 1);
  EXPECT_EQ(Cell(page->watchList, 0, 0), u"operations");
  EXPECT_EQ(Cell(page->watchList, 0, 1), u"0x12, 0x34");
  EXPECT_EQ(page->variableTabs->activeTab, 1);
  // A huge variable stops at the text limit.
  second.size = avr::limits::kMaxSymbolSize;
  page->RefreshViews();
  EXPECT_LE(Cell(page->watchList, 0, 1).size(), 512u);
  EXPECT_GT(Cell(page->watchList, 0, 1).size(), 500u);
  page->watchList->SelectItem(0);
  Command(kAvrCmdRemoveWatch);
  EXPECT_EQ(page->watchList->Send(LVM_GETITEMCOUNT), 0);
}

TEST_F(AvrDebuggerTest, RunWhoseResetReloadsTheFirmwareRefreshesTheCode) {
  ASSERT_NO_FATAL_FAILURE(OpenPage(editor->scheme));
  g_appDialogs.messageAnswer = IDYES;
  const uint32_t fib = Label("fib");
  Breakpoint(fib);
  Breakpoint(Label("main"));
  block->hexFileTime = 0;  // the file on disk is newer than the loaded one
  const int32_t loads = block->firmwareLoads;
  Command(kAvrCmdRun);
  EXPECT_GT(block->firmwareLoads, loads) << "the run's reset read the firmware again";
  EXPECT_EQ(host->rebuilds, 1);
  EXPECT_FALSE(page->codeView->HasBreakpoint(fib)) << "breakpoints go with a load";
  EXPECT_FALSE(page->codeView->HasBreakpoint(Label("main")));
  EXPECT_GE(Row(page->dregList, u"results"), 0) << "the variables are listed again";
  // A run without a reload leaves the code alone.
  Breakpoint(fib);
  Command(kAvrCmdRun);
  EXPECT_EQ(host->rebuilds, 1);
  EXPECT_EQ(Pc(), fib);
}

TEST_F(AvrDebuggerTest, IoTreeRowsShowTheirRegistersAndNoModelLeavesItEmpty) {
  ASSERT_NO_FATAL_FAILURE(OpenPage(editor->scheme));
  RegViewer::Node* portb = nullptr;
  for (RegViewer::Node* row = page->ioTree->roots; row; row = row->next)
    for (RegViewer::Node* reg = row->firstChild; reg; reg = reg->next)
      if (reg->text && std::u16string(reg->text) == u"PORTB") portb = reg;
  ASSERT_NE(portb, nullptr);
  EXPECT_EQ(portb->value, &block->avr->data[0x25]);
  // The register tree shows the program counter's bytes; a drag of it repaints the tree.
  RegViewer::Node* processor = page->registerTree->roots->next;
  ASSERT_NE(processor, nullptr);
  EXPECT_EQ(std::u16string(processor->text), u"Процессор");
  EXPECT_EQ(processor->firstChild->value, reinterpret_cast<uint8_t*>(&block->avr->pc));

  // Without a model the I/O tree is empty and the memory views still show the core.
  std::free(block->modelName);
  block->modelName = nullptr;
  page->LoadIoModules();
  EXPECT_EQ(page->ioTree->roots, nullptr);
  EXPECT_EQ(page->ramView->data, block->avr->data);
  EXPECT_EQ(page->ramView->size, block->avr->sramSize);
  EXPECT_EQ(page->romView->size, 2ull * block->avr->flashWords);
}

// The modal debugger as a user meets it with the real mouse: resting over a tool button and over an
// operand of the code view shows their hints; over the main window, which the dialog disables,
// nothing shows.
TEST_F(AvrDebuggerTest, HintsShowInTheModalDebuggerAndNotOverTheWindowItDisables) {
  ASSERT_NO_FATAL_FAILURE(OpenPage(editor->scheme));
  AVRDisassembler* view = page->codeView;
  view->ShowLine(Label("fib"));  // past the vector table: code with register operands
  PumpPending();
  RECT client;
  GetClientRect(view->hwnd, &client);
  static POINT operand = {-1, -1};
  operand = {-1, -1};
  for (int y = avr::listing::kLineHeight / 2; y < client.bottom && operand.x < 0; y += avr::listing::kLineHeight) {
    for (int x = 0; x < client.right; x += 2) {
      const avr::HoverHint hint = avr::HintFor(view->HitTest(x, y), *view->core, view->lineFlags);
      if (hint.text.rfind(u"r", 0) == 0 && hint.text.find(u'=') != std::u16string::npos) {
        operand = {x, y};
        break;
      }
    }
  }
  ASSERT_GE(operand.x, 0) << "no register operand on view";

  static struct Seen {
    std::u16string button, code;
    bool overMain = true;
    bool shot = false;
  } seen;
  seen = Seen{};
  static decltype(this) test = nullptr;
  test = this;
  g_hintsEnabled = true;
  SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // Waits up to 2 s for the hint after the cursor came to rest; its text, or empty.
    auto restAt = [](HWND window, POINT point) {
      user_mouse::MoveTo(window, point);
      user_mouse::RunLoopFor(80);  // the hover sees the move: a hint shown before goes
      const DWORD start = GetTickCount();
      while (!g_hintWindow && GetTickCount() - start < 2000) user_mouse::RunLoopFor(20);
      return g_hintWindow && g_hintWindow->text ? std::u16string(g_hintWindow->text) : std::u16string();
    };
    RECT button;
    GetClientRect(test->page->runButton->hwnd, &button);
    seen.button = restAt(test->page->runButton->hwnd, {button.right / 2, button.bottom / 2});
    seen.code = restAt(test->page->codeView->hwnd, operand);
    if (g_hintWindow) seen.shot = SaveScreenshot(test->host->hwnd, u"avr_debugger_hint.png");
    // The main window's caption, right of the debugger.
    RECT host;
    GetWindowRect(test->host->hwnd, &host);
    user_mouse::MoveScreen({host.right + 20, 10});
    user_mouse::RunLoopFor(800);
    seen.overMain = g_hintWindow != nullptr;
    PostMessageW(test->host->hwnd, QM_MODALRESULT, kModalCancel, 0);
  });
  host->ShowModal();
  g_hintsEnabled = false;
  delete g_hintWindow;
  SetCursorPos(0, 0);
  EXPECT_EQ(seen.button, u"Запуск (F5)");
  EXPECT_EQ(seen.code.substr(0, 1), u"r") << "an operand's value";
  EXPECT_NE(seen.code.find(u'='), std::u16string::npos);
  EXPECT_TRUE(seen.shot);
  EXPECT_FALSE(seen.overMain) << "no hint over the disabled main window";
}

}  // namespace

// A code label longer than its column ends before the mnemonics, cut with "..."; the real mouse
// resting on it shows its whole name as the hint. A label that fits shows whole and has no hint.
TEST_F(AvrDebuggerTest, LongLabelsEndBeforeTheMnemonicsAndShowWholeInTheHint) {
  using namespace avr::listing;
  ASSERT_NO_FATAL_FAILURE(OpenPage(editor->scheme));
  const uint32_t longLabel = Label(".do_clear_bss_start"), shortLabel = Label("__do_clear_bss");
  AVRDisassembler* view = page->codeView;
  view->ShowLine(shortLabel);
  UpdateWindow(view->hwnd);
  ASSERT_LE(view->topLine, shortLabel);
  RECT client;
  GetClientRect(view->hwnd, &client);
  ASSERT_LT(static_cast<int>(longLabel - view->topLine) * kLineHeight, client.bottom) << "both labels show";

  // The listing painted as the window paints it: no label green at or right of the gap.
  HDC screen = GetDC(view->hwnd);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  ReleaseDC(view->hwnd, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  view->Paint(dc);
  const auto greenIn = [&](uint32_t word, int from, int to) {
    const int top = static_cast<int>(word - view->topLine) * kLineHeight;
    int n = 0;
    for (int y = top; y < top + kLineHeight; ++y)
      for (int x = from; x < to; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        n += GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40;
      }
    return n;
  };
  EXPECT_GT(greenIn(longLabel, kLabelX, kMnemonicX - kLabelGap), 20) << "the label shows";
  EXPECT_EQ(greenIn(longLabel, kMnemonicX - kLabelGap, client.right), 0) << "and ends before the mnemonic";
  EXPECT_EQ(greenIn(shortLabel, kMnemonicX - kLabelGap, client.right), 0);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);

  const auto hintOver = [&](uint32_t word) {
    user_mouse::MoveTo(view->hwnd, {kLabelX + 20, static_cast<int>(word - view->topLine) * kLineHeight + 8});
    user_mouse::RunLoopFor(50);
    return std::u16string(view->hint ? view->hint : u"");
  };
  EXPECT_EQ(hintOver(longLabel), u".do_clear_bss_start:");
  EXPECT_EQ(hintOver(shortLabel), u"") << "a whole label needs no hint";
  EXPECT_TRUE(SaveScreenshot(host->hwnd, u"avr_listing_long_labels.png"));
}
