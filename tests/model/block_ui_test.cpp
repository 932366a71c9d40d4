// The block base's drawing helpers, drawn into a bitmap, and the parameter dialog it opens.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "model/scheme.h"
#include "ui/font.h"
#include "support/test_blocks.h"
#include "tests/model/canvas_ui.h"

namespace {

// Draws blocks through the base class's helpers onto a white in-memory bitmap and checks chosen
// pixels for colour or ink. A drawing test places the block with SetRect, takes the painter from a
// PainterCanvas, calls a drawing method and reads pixels back, so the expected coordinates follow
// from the rectangle. The dialog test instead runs a real modal loop: a timer callback closes the
// dialog from inside it and hands the title back through a global string. The block type declared
// here brings its own ports, one input without a name, for the tests on port names and caption
// margins.
struct NamedPortsBlock : PlainBlock {
  explicit NamedPortsBlock(Scheme* scheme) : PlainBlock(scheme, 0, 0) {
    new blk::Input(this, u"вх", nullptr);
    new blk::Input(this, nullptr, nullptr);
    new blk::Output(this, u"вых", nullptr);
    LayoutPorts();
  }
};

TEST(BlockDrawing, BoxAndEllipseFillTheBlockRectangle) {
  Scheme scheme;
  PlainBlock block(&scheme);
  // The arguments are left, top, width and height: the last column covered is 20 + 80 - 1 = 99 and
  // the last row 20 + 50 - 1 = 69, so column 100 and row 70 must stay white.
  block.SetRect(20, 20, 80, 50);
  struct Case {
    const char* what;
    bool ellipse;
    int x, y;
    // A COLORREF keeps red in its low byte, so 0xCCFFFF is full red and green with blue at CC.
    // 0x123456 equals no other colour in the table, so finding it shows that DrawBox used its
    // argument.
    COLORREF expected;
  } cases[] = {
      {"box left edge", false, 20, 45, kBlack},     {"box right edge (last column)", false, 99, 45, kBlack},
      {"box top edge", false, 60, 20, kBlack},      {"box bottom edge (last row)", false, 60, 69, kBlack},
      {"box inside", false, 60, 45, 0x123456},      {"box corner inside", false, 21, 21, 0x123456},
      {"right of box", false, 100, 45, kCanvasWhite}, {"below box", false, 60, 70, kCanvasWhite},
      {"ellipse middle", true, 60, 45, 0xCCFFFF},   {"ellipse leftmost point", true, 20, 45, kBlack},
      {"outside ellipse corner", true, 21, 21, kCanvasWhite},
  };
  for (const Case& c : cases) {
    PainterCanvas canvas(140, 100);
    if (c.ellipse)
      block.DrawEllipse(canvas.painter);
    else
      block.DrawBox(canvas.painter, 0x123456);
    EXPECT_EQ(canvas.At(c.x, c.y), c.expected) << c.what;
  }
}

TEST(BlockDrawing, BaseDrawIsThePaleYellowBox) {
  Scheme scheme;
  PlainBlock block(&scheme);
  block.SetRect(10, 10, 80, 50);
  PainterCanvas canvas(120, 80);
  block.Draw(canvas.painter);
  EXPECT_EQ(canvas.At(50, 35), 0xCCFFFFu);
  EXPECT_EQ(canvas.At(10, 35), kBlack);
}

TEST(BlockDrawing, AxesFormASquareCrossWithArrowheads) {
  Scheme scheme;
  PlainBlock block(&scheme);
  block.SetRect(10, 10, 100, 60);  // cx = 60, h2 = 30: arms from 16 to 64 and from 36 to 84
  PainterCanvas canvas(140, 90);
  block.DrawAxes(canvas.painter);
  struct Case {
    const char* what;
    int x, y;
    bool ink;
  } cases[] = {
      {"vertical arm", 60, 30, true},        {"vertical arm, low end", 60, 63, true},
      {"below the vertical arm", 60, 66, false}, {"above the vertical arrow's tip", 60, 14, false},
      {"up arrow, right stroke", 62, 18, true}, {"up arrow, left stroke", 58, 18, true},
      {"horizontal arm", 40, 40, true},      {"horizontal arm, left end", 36, 40, true},
      {"left of the horizontal arm", 34, 40, false}, {"right of the horizontal tip", 86, 40, false},
      {"right arrow, upper stroke", 82, 38, true}, {"right arrow, lower stroke", 82, 42, true},
  };
  for (const Case& c : cases) EXPECT_EQ(canvas.At(c.x, c.y) != kCanvasWhite, c.ink) << c.what;
  // The cross is square: both arms span 48 pixels.
  RECT box = canvas.InkBox(0, 0, 140, 90);
  // InkBox's right and bottom are exclusive: ink from column 36 to column 84 gives left 36 and
  // right 85, a width of 49 for a span of 48.
  EXPECT_EQ(box.right - box.left, 49);
  EXPECT_EQ(box.bottom - box.top, 49);
}

TEST(BlockDrawing, PortsAreTrianglesAndNamesStandBesideThem) {
  Scheme scheme;
  NamedPortsBlock block(&scheme);
  block.SetRect(40, 20, 120, 60);
  block.LayoutPorts();  // inputs at 15 and 45, output at 30
  PainterCanvas canvas(220, 100);
  // Only the ports are drawn. With the block's box on the canvas too, its border and fill would
  // count as ink in the regions searched below.
  block.DrawPorts(canvas.painter);
  const int in0 = 20 + 15, in1 = 20 + 45, out = 20 + 30;
  struct Case {
    const char* what;
    int x, y;
    bool ink;
  } cases[] = {
      {"input 0 triangle, base side", 37, in0, true}, {"input 0 triangle, near tip", 43, in0, true},
      {"input 0 triangle's top corner", 36, in0 - 4, true}, {"above input 0's tip", 43, in0 - 3, false},
      {"input 1 triangle", 40, in1, true},            {"output triangle", 160, out, true},
      {"output triangle near tip", 163, out, true},   {"beyond output tip", 166, out, false},
  };
  for (const Case& c : cases) EXPECT_EQ(canvas.At(c.x, c.y) != kCanvasWhite, c.ink) << c.what;

  // The input name starts 6 pixels right of the connector; the output name ends 6 before its one.
  RECT inputName = canvas.InkBox(45, in0 - 7, 100, in0 + 8);
  // Without ink InkBox returns its start values, here left 100 and right 45, so this stops the
  // test before the margin checks compare meaningless numbers.
  ASSERT_LT(inputName.left, inputName.right);
  EXPECT_GE(inputName.left, 46);
  // The block's left edge is at 40, so the text starts at 46; the few extra columns leave room for
  // the blank strip at a glyph's left.
  EXPECT_LE(inputName.left, 49);
  RECT outputName = canvas.InkBox(100, out - 7, 155, out + 8);
  ASSERT_LT(outputName.left, outputName.right);
  EXPECT_LE(outputName.right, 154);
  EXPECT_GE(outputName.right, 150);
  // The unnamed input has no text.
  EXPECT_EQ(canvas.CountInk(46, in1 - 7, 100, in1 + 8), 0);
}

TEST(BlockDrawing, CaptionIsCentredBetweenThePortNames) {
  Scheme scheme;
  struct Case {
    const char* what;
    bool namedPorts;
    int width;
    const char16_t* text;
    // Counted on the canvas, with the block's left edge at 20: 20 + 5 = 25 and 220 - 5 = 215
    // without port names, 20 + 35 = 55 and 220 - 35 = 185 with them.
    int left, right;  // the text area
  } cases[] = {
      {"no port names: 5-pixel margins", false, 200, u"Передаточная функция звена", 25, 215},
      {"named ports: 35 pixels kept on both sides", true, 200, u"Передаточная функция звена", 55, 185},
      {"narrow block: the text wraps", false, 60, u"Звено на два ряда", 25, 75},
  };
  for (const Case& c : cases) {
    blk::Block* block = c.namedPorts ? static_cast<blk::Block*>(new NamedPortsBlock(&scheme))
                                     : static_cast<blk::Block*>(new PlainBlock(&scheme, 0, 0));
    block->SetRect(20, 20, c.width, 80);
    PainterCanvas canvas(260, 140);
    auto* font = new CQelFont(u"Arial", -12, FW_NORMAL);
    canvas.painter->SetFont(font);
    block->DrawCaption(canvas.painter, c.text, 0x0000FF);
    RECT ink = canvas.InkBox(0, 0, 260, 140);
    ASSERT_LT(ink.left, ink.right) << c.what;
    EXPECT_GE(ink.left, c.left) << c.what;
    EXPECT_LE(ink.right, c.right) << c.what;
    EXPECT_NEAR((ink.left + ink.right) / 2.0, (c.left + c.right) / 2.0, 3.0) << c.what;
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 20 + 40, 4.0) << c.what;
    if (c.width < 100) {
      EXPECT_GT(ink.bottom - ink.top, 20) << c.what << ": more than one line";
    }
    EXPECT_TRUE(canvas.HasColour(ink, 0x0000FF)) << c.what;
    block->DrawCaption(canvas.painter, nullptr, 0);  // nothing for no text
    EXPECT_EQ(canvas.InkBox(0, 0, 260, 140).left, ink.left) << c.what;
    delete block;
  }
}

// Cancels the dialog the base opens, from inside its modal loop, noting its title.
std::u16string g_seenTitle;
void CALLBACK CancelActiveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  // A timer made without a window is known only by the id passed in here. Killing it first makes
  // the callback run once.
  KillTimer(nullptr, timer);
  HWND dialog = GetActiveWindow();
  wchar_t title[64] = {};
  GetWindowTextW(dialog, title, 64);
  g_seenTitle = reinterpret_cast<const char16_t*>(title);
  // Posted rather than sent, so this callback returns before the dialog handles the message and
  // its loop ends.
  PostMessageW(dialog, WM_CLOSE, 2, 0);
}

TEST(BlockDialog, BaseShowsTheParameterDialogOnlyForABlockWithParameters) {
  Scheme scheme;
  ParamBlock withParameters(&scheme);
  withParameters.displayName = u"Блок с параметрами";
  PlainBlock without(&scheme);
  int calls = 0;
  auto onChange = [](void* count) { ++*static_cast<int*>(count); };
  g_seenTitle.clear();
  // Must be set before PropertyDialog, which does not return until the dialog is closed; the
  // dialog's own message loop then dispatches the timer.
  SetTimer(nullptr, 0, 10, CancelActiveDialog);
  EXPECT_EQ(withParameters.PropertyDialog(onChange, &calls), 2) << "Отмена";
  EXPECT_EQ(g_seenTitle, u"Блок с параметрами");
  g_seenTitle.clear();
  EXPECT_EQ(without.PropertyDialog(onChange, &calls), 0);
  // Messages still queued for the thread are dispatched before the title is checked, so a timer
  // callback left waiting would run now and not in a later test.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(g_seenTitle, u"") << "no dialog without parameters";
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(withParameters.gain, 0.5);
  EXPECT_EQ(withParameters.count, 7);
  EXPECT_EQ(withParameters.firstParameter->control, nullptr) << "the dialog's controls are forgotten";
}

}  // namespace
