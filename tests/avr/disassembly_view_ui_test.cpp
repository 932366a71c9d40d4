// The AVR code view over the ATmega328P with the "hello" firmware and its map, driven by mouse
// messages: margin clicks, the program counter drag, the wheel and the scroll bar, hints, pixels;
// and a screenshot of the three debugger views together.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "avr/avr.h"
#include "avr/disassembly_view_ui.h"
#include "avr/memory_viewer_ui.h"
#include "avr/register_viewer_ui.h"
#include "avr/symbols.h"
#include "model/format.h"
#include "support/avr_machine.h"
#include "support/fixtures.h"
#include "tests/ui/ui_test_support.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"

namespace {

// hello: a CALL of main at 0x45, main at 0x4B starting with STS (two words), LDI at 0x4D.
constexpr uint32_t kCallMain = 0x45;
constexpr uint32_t kMain = 0x4B;
constexpr uint32_t kStsSecondWord = 0x4C;
constexpr uint32_t kLdi = 0x4D;
constexpr int kLine = avr::listing::kLineHeight;

// The result is null when no core could be made, so callers test it first; the map's symbols are
// loaded only into a core that exists.
std::unique_ptr<avr::AVR> HelloCore() {
  auto core = avr_test::MakeDevice("ATmega328P", "hello");
  if (core) avr::LoadMapFile(core->symbols, FixturePath("avr/hello.map").c_str());
  return core;
}

// An owner form that counts the code view's program-counter reports.
class DebuggerStandIn : public RecordingForm {
 public:
  // Counts the report and still hands it on, so the recording form sees this message like the
  // others.
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == QM_AVR_PC_MOVED) ++pcMoved;
    return RecordingForm::WndProc(message, wParam, lParam);
  }
  int pcMoved = 0;
};

// An owner window with the code view inside it. The view stays null when the core could not be
// made, which is why the tests assert on it before anything else. The view works on a bare pointer
// to the core; the destructor body deletes the owner before the members go, so the core outlives
// the window.
struct CodeViewFixture {
  CodeViewFixture() : core(HelloCore()) {
    owner = new DebuggerStandIn;
    owner->Create(nullptr, u"Отладчик", MakePosition(100, 100), 640, 420, 0, true, true, true, true);
    ShowWindow(owner->hwnd, SW_SHOW);
    if (core) view = new AVRDisassembler(owner, core.get());
    // The view was added after the form got its size, so the layout runs again before tests use
    // client coordinates; the pump then handles the messages this left in the queue.
    owner->Realign();
    PumpPending();
  }
  ~CodeViewFixture() { delete owner; }
  // Client y in the middle of a word's line.
  int YOf(uint32_t word) const { return static_cast<int>(word - view->topLine) * kLine + kLine / 2; }
  // Sent rather than posted, so both handlers have finished when this returns and the result can
  // be checked at once. The release also ends a drag that the press may have started.
  void Click(int x, int y) {
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(view->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }

  std::unique_ptr<avr::AVR> core;
  DebuggerStandIn* owner = nullptr;
  AVRDisassembler* view = nullptr;
};

TEST(AvrCodeView, MarginClicksToggleBreakpointsOnInstructionLines) {
  CodeViewFixture f;
  ASSERT_NE(f.view, nullptr);
  f.core->pc = kMain;
  f.view->topLine = 0x40;
  f.view->UpdateScrollRange();
  struct Case {
    const char* name;
    uint32_t word;
    int x;
    // What the first click is expected to leave; after the second click no breakpoint is expected
    // in either case.
    bool toggles;
  } const cases[] = {
      {"instruction line", kCallMain, 3, true},
      {"the second word of a call", kCallMain + 1, 3, false},
      {"the second word of an sts", kStsSecondWord, 3, false},
      {"pc line, left 8 pixels", kMain, 7, true},
      {"pc line, right half", kMain, 8, false},
      {"right of the margin", kLdi, 16, false},
  };
  // The pc line splits its margin: x = 7 still toggles a breakpoint, while x = 8 belongs to the pc
  // marker, where a press starts a drag as in the next test. Second words refuse a breakpoint
  // because no instruction starts there.
  for (const Case& c : cases) {
    f.Click(c.x, f.YOf(c.word));
    EXPECT_EQ(f.view->HasBreakpoint(c.word), c.toggles) << c.name;
    f.Click(c.x, f.YOf(c.word));
    EXPECT_FALSE(f.view->HasBreakpoint(c.word)) << c.name << ": a second click takes it away";
  }
  // New firmware rebuilds the flags: every breakpoint goes.
  f.Click(3, f.YOf(kLdi));
  ASSERT_TRUE(f.view->HasBreakpoint(kLdi));
  // Rebuilding also scrolls back to the start, hence the check that 0x40 is no longer on top.
  f.view->MarkInstructions();
  EXPECT_FALSE(f.view->HasBreakpoint(kLdi));
  EXPECT_EQ(f.view->topLine, 0u);
}

// The program counter follows the mouse line by line, but settles only on words that start an
// instruction, and the owner hears of a real change only.
TEST(AvrCodeView, DraggingThePcReportsOnceAndSkipsSecondWords) {
  CodeViewFixture f;
  ASSERT_NE(f.view, nullptr);
  f.core->pc = kMain;
  f.view->topLine = 0x40;
  f.view->UpdateScrollRange();
  // x = 12 is in the right half of the margin, and the line is the pc's own; the press takes hold
  // of the marker instead of toggling a breakpoint.
  SendMessageW(f.view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, f.YOf(kMain)));
  ASSERT_TRUE(f.view->draggingPc);
  SendMessageW(f.view->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(12, f.YOf(kStsSecondWord)));
  EXPECT_EQ(f.core->pc, kMain) << "refused on the second word of a two-word instruction";
  EXPECT_EQ(f.owner->pcMoved, 0);
  SendMessageW(f.view->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(12, f.YOf(kLdi)));
  // Still the line of 0x4D, though outside the margin: the drag goes on, but the pc does not
  // change, so the count below stays at 1.
  SendMessageW(f.view->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, f.YOf(kLdi) + 3));
  EXPECT_EQ(f.core->pc, kLdi);
  EXPECT_EQ(f.owner->pcMoved, 1);
  EXPECT_EQ(f.view->cursor, avr::listing::kMoveCursor);
  SendMessageW(f.view->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(40, f.YOf(kLdi)));
  EXPECT_FALSE(f.view->draggingPc);
  SendMessageW(f.view->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(12, f.YOf(0x50)));
  EXPECT_EQ(f.core->pc, kLdi) << "no drag after the button is up";
  EXPECT_EQ(f.owner->pcMoved, 1);
}

TEST(AvrCodeView, WheelScrollBarAndTheLastWordsOfTheLargestCore) {
  CodeViewFixture f;
  ASSERT_NE(f.view, nullptr);
  // The wheel distance is the signed high word of wParam; the cast to WORD keeps -120 as 0xFF88
  // without spilling into other bits. One notch moves two lines.
  SendMessageW(f.view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(f.view->topLine, 2u);
  SendMessageW(f.view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  // The first notch up goes from 2 to 0, and this one has to stop at 0; topLine is unsigned, so
  // going below would wrap to a huge line.
  SendMessageW(f.view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(f.view->topLine, 0u);
  // A core of 0x20000 words: the bar reaches the end, far beyond 16 bits.
  f.core->flashWords = avr::limits::kFlashWords;
  // The flash size was changed behind the view's back, so the instruction flags and the scroll
  // range must be rebuilt before the bar is used.
  f.view->MarkInstructions();
  // Whole lines only. The last valid top line is the word count less this number, so that the
  // final word sits on the last full line.
  const uint32_t visible = static_cast<uint32_t>(f.view->GetClientHeight() / kLine);
  SendMessageW(f.view->hwnd, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(f.view->topLine, avr::limits::kFlashWords - visible);
  // A notch down at the end must leave the top line where it is.
  SendMessageW(f.view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(f.view->topLine, avr::limits::kFlashWords - visible);
  // The position is read through SCROLLINFO because it carries 32 bits, while the position inside
  // a scroll message has only 16 and could not hold a line near 0x20000.
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  GetScrollInfo(f.view->hwnd, SB_VERT, &info);
  EXPECT_EQ(static_cast<uint32_t>(info.nPos), f.view->topLine);

  // A right click names the context line for the debugger's commands; the wheel forgets it.
  SendMessageW(f.view->hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 3 * kLine + 2));
  EXPECT_EQ(f.view->contextLine, static_cast<int32_t>(f.view->topLine + 3));
  SendMessageW(f.view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  // -1 means that no line is chosen; after scrolling, the old line would no longer be under the
  // place that was clicked.
  EXPECT_EQ(f.view->contextLine, -1);
  // The context menu's keys reach the debugger as commands.
  f.owner->log.clear();
  SendMessageW(f.view->hwnd, WM_KEYDOWN, VK_F9, 0);
  const RecordedMessage* command = f.owner->Last(WM_COMMAND);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(LOWORD(command->wParam), kAvrCmdBreakpoint);
}

TEST(AvrCodeView, HintsAndPixels) {
  CodeViewFixture f;
  ASSERT_NE(f.view, nullptr);
  f.core->pc = kMain;
  // The byte the STS operand names. The hint shows it in hexadecimal and as a signed number: 0xFE
  // is 254, and 254 - 256 = -2.
  f.core->data[0xC5] = 0xFE;
  f.view->topLine = 0x40;
  f.view->UpdateScrollRange();
  // "sts 0x00C5,r1" on the pc line: the address operand, then r1.
  SendMessageW(f.view->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(avr::listing::kOperandsX + 3, f.YOf(kMain)));
  ASSERT_NE(f.view->hint, nullptr);
  EXPECT_EQ(std::u16string(f.view->hint), u"RAM[0x00C5]=0xFE (-2)");
  // The width of the first operand with its comma, measured as the view's code text, gives the
  // start of r1; two pixels more land inside it.
  const int r1X = avr::listing::kOperandsX + MeasureCodeText("0x00C5,") + 2;
  SendMessageW(f.view->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(r1X, f.YOf(kMain)));
  ASSERT_NE(f.view->hint, nullptr);
  EXPECT_EQ(std::u16string(f.view->hint), u"r1=0x00 (0)");
  // Off the operands the old hint has to go, and the cursor returns to the arrow.
  SendMessageW(f.view->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(100, f.YOf(kMain)));
  EXPECT_EQ(f.view->hint, nullptr);
  EXPECT_EQ(f.view->cursor, avr::listing::kArrowCursor);

  f.view->ToggleBreakpoint(kLdi);
  // Painting into a canvas of the client's size makes the pixels independent of what covers the
  // window on the screen.
  Canvas canvas(f.view->GetClientWidth(), f.view->GetClientHeight());
  f.view->Paint(canvas.dc);
  // Line tops relative to the top word 0x40: the pc line is number 11 and the LDI line number 13.
  const int pcTop = static_cast<int>(kMain - 0x40) * kLine;
  const int ldiTop = static_cast<int>(kLdi - 0x40) * kLine;
  EXPECT_EQ(canvas.At(62, pcTop + 1), RGB(208, 208, 119)) << "the pc line's address column";
  EXPECT_EQ(canvas.At(f.view->GetClientWidth() - 3, pcTop + 1), RGB(224, 224, 224)) << "the pc line's code area";
  EXPECT_EQ(canvas.At(9, pcTop + 8), RGB(0, 0, 0)) << "the pc triangle";
  EXPECT_EQ(canvas.At(8, ldiTop + 8), RGB(102, 0, 0)) << "the breakpoint disc";
  // The same two columns are sampled on a line without the pc, so the test tells the highlight
  // from the ordinary background.
  EXPECT_EQ(canvas.At(62, ldiTop + 1), RGB(224, 224, 153)) << "another line's address column";
  EXPECT_EQ(canvas.At(f.view->GetClientWidth() - 3, ldiTop + 1), RGB(255, 255, 255));
}

// The three views as the debugger page puts them side by side, with a breakpoint and the PC line.
TEST(AvrCodeView, ScreenshotOfTheThreeViews) {
  auto core = HelloCore();
  ASSERT_NE(core, nullptr);
  core->pc = kMain;
  core->r[16] = 0xFF;
  core->r[24] = 'H';
  RecordingForm* form = MakeOwnerForm(1100, 520);
  auto* left = new CQelPanel(form, 0, QEL_POS_LEFT, 300, 100, false);
  auto* right = new CQelPanel(form, 0, QEL_POS_RIGHT, 380, 100, false);
  auto* registers = new RegViewer(left);
  const std::u16string folder = avr_test::PartDescriptionPath("ATmega328P");
  // Keeps the path up to and including its last separator of either kind, so a picture name can be
  // appended directly.
  const std::u16string avrFolder = folder.substr(0, folder.find_last_of(u"\\/") + 1);
  // The order matters: the nodes below choose their picture by its index in this list, for example
  // 2 for r14 and 3 for r16.
  for (const char16_t* name : {u"register.bmp", u"processor.bmp", u"io_cpu.bmp", u"io_cpu16.bmp", u"Proc_gren.bmp"})
    registers->AddImage((avrFolder + name).c_str());
  auto* group = new RegViewer::Node(registers, nullptr, u"Регистры", 0, nullptr, -1);
  group->expanded = true;
  // Covers r14 to r25, which takes in the two registers given values above. The nodes point at the
  // core's own bytes instead of holding copies.
  for (int i = 14; i < 26; ++i)
    new RegViewer::Node(registers, group, FormatString(u"r%d", i).c_str(), i < 16 ? 2 : 3, &core->r[i], -1);
  auto* processor = new RegViewer::Node(registers, nullptr, u"Процессор", 1, nullptr, -1);
  processor->expanded = true;
  auto* portb = new RegViewer::Node(registers, processor, u"PORTB", 4, &core->data[0x25], -1);
  // Bits 0 to 5 count as named. The value 0x22 set next has bits 1 and 5 on, so the picture shows
  // both states.
  portb->namedBits = 0x3F;
  core->data[0x25] = 0x22;
  portb->expanded = true;
  // The last argument is the bit number: this row shows bit 1 of the same byte as its parent.
  new RegViewer::Node(registers, portb, u"PB1", -1, &core->data[0x25], 1);
  // Nodes were added and expanded directly, so the range is recomputed once the tree is complete.
  registers->UpdateScrollRange();
  new MemoryViewer(right, core->data, core->sramSize);
  auto* code = new AVRDisassembler(form, core.get());
  form->Realign();
  code->topLine = 0x40;
  code->UpdateScrollRange();
  code->ToggleBreakpoint(kLdi + 3);
  CImage shot;
  EXPECT_TRUE(CaptureWindowPng(form->hwnd, u"avr_views.png", &shot));
  // The form goes while the core still exists, since the views inside it point into the core's
  // memory.
  delete form;
}

}  // namespace
