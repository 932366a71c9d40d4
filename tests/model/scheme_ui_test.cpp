// Drawing of a whole scheme into a bitmap: blocks made through the registry, their ports, links
// along their routes, the selection frame, the painted-area rule, and a screenshot to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/macro.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "platform/wide.h"
#include "support/recording_notifier.h"
#include "support/test_blocks.h"
#include "tests/model/canvas_ui.h"
#include "ui/painter.h"

namespace {

constexpr COLORREF kHighlighted = 0x33FF33;
constexpr COLORREF kCaptionFill = 0xE8F4FF;

// A box with a caption; ports are added by the test.
class CaptionBlock : public blk::Block {
 public:
  explicit CaptionBlock(Scheme* scheme) : Block(scheme) {}
  static blk::Block* Create(Scheme* scheme) { return new CaptionBlock(scheme); }
  const char* GetClassName() const override { return "CaptionBlock"; }
  void Draw(CQelPainter* painter) override {
    DrawBox(painter, kCaptionFill);
    DrawCaption(painter, caption.c_str(), 0x800000);
  }
  std::u16string caption;
};

class AxesBlock : public PlainBlock {
 public:
  explicit AxesBlock(Scheme* scheme) : PlainBlock(scheme, 1, 1) {}
  static blk::Block* Create(Scheme* scheme) { return new AxesBlock(scheme); }
  const char* GetClassName() const override { return "AxesBlock"; }
  void Draw(CQelPainter* painter) override {
    DrawBox(painter, 0xFFFFFF);
    DrawAxes(painter);
  }
};

class EllipseBlock : public PlainBlock {
 public:
  explicit EllipseBlock(Scheme* scheme) : PlainBlock(scheme, 1, 0) {}
  static blk::Block* Create(Scheme* scheme) { return new EllipseBlock(scheme); }
  const char* GetClassName() const override { return "EllipseBlock"; }
  void Draw(CQelPainter* painter) override { DrawEllipse(painter); }
};

// Counts its drawings and notes the font it was given.
class CountingBlock : public PlainBlock {
 public:
  explicit CountingBlock(Scheme* scheme) : PlainBlock(scheme, 1, 1) {}
  static blk::Block* Create(Scheme* scheme) { return new CountingBlock(scheme); }
  const char* GetClassName() const override { return "CountingBlock"; }
  void Draw(CQelPainter* painter) override {
    ++draws;
    LOGFONTW font = {};
    GetObjectW(GetCurrentObject(painter->dc, OBJ_FONT), sizeof(font), &font);
    fontFace = AsU16(font.lfFaceName);
    fontHeight = font.lfHeight;
    PlainBlock::Draw(painter);
  }
  int draws = 0;
  std::u16string fontFace;
  LONG fontHeight = 0;
};

void RegisterDrawingTestBlocks() {
  BuildBlockPalette();
  RegisterBlockCreator("CaptionBlock", &CaptionBlock::Create, u"Блок с надписью");
  RegisterBlockCreator("AxesBlock", &AxesBlock::Create, u"Блок с осями");
  RegisterBlockCreator("EllipseBlock", &EllipseBlock::Create, u"Круглый блок");
  RegisterBlockCreator("CountingBlock", &CountingBlock::Create, u"Считающий блок");
}

template <typename T>
T* Make(Scheme* scheme, const char* className, int x, int y, int w = -1, int h = -1) {
  blk::Block* made = CreateBlock(scheme, className);
  EXPECT_NE(made, nullptr) << className;
  made->SetRect(x, y, w < 0 ? made->width : w, h < 0 ? made->height : h);
  made->LayoutPorts();
  return static_cast<T*>(made);
}

CaptionBlock* MakeCaptioned(Scheme* scheme, const char16_t* caption, int x, int y, int w, int h,
                            std::vector<const char16_t*> inputNames, std::vector<const char16_t*> outputNames) {
  auto* block = Make<CaptionBlock>(scheme, "CaptionBlock", x, y, w, h);
  block->caption = caption;
  for (const char16_t* name : inputNames) new blk::Input(block, name, nullptr);
  for (const char16_t* name : outputNames) new blk::Output(block, name, nullptr);
  block->LayoutPorts();
  return block;
}

blk::Input* Connect(blk::Block* from, int output, blk::Block* to, int input) {
  to->inputs[input]->connected = from->outputs[output];
  return to->inputs[input];
}

// The demonstration scheme: a source, a selected gain, a junction feeding a view point and a
// macro block with two inputs and one output, a highlighted backward link from the macro to a
// summing block, a block with axes and a round block; the macro's inner scheme holds its port
// blocks and a block between them.
struct DemoScheme {
  DemoScheme() {
    RegisterDrawingTestBlocks();
    source = MakeCaptioned(&scheme, u"Источник", 30, 40, 100, 50, {}, {u"y"});
    gain = MakeCaptioned(&scheme, u"Усилитель", 190, 70, 150, 50, {u"u"}, {u"y"});
    gain->flags |= blk::BLOCK_SELECTED;
    junction = Make<blk::LinkPoint>(&scheme, "LinkPoint", 390, 91);
    point = Make<blk::Point>(&scheme, "Point", 480, 85);
    // Named and fitted as a placed point confirmed in its dialog (which would wait for a user).
    point->TakeFreeName();
    point->ChooseRandomColour();
    point->FitWidthToName();
    macro = Make<blk::Macro>(&scheme, "Macro", 460, 180);
    auto* in1 = Make<blk::MacroInput>(macro->inner, "MacroInput", 10, 20);
    in1->AttachAsNewPort();
    auto* in2 = Make<blk::MacroInput>(macro->inner, "MacroInput", 10, 90);
    in2->AttachAsNewPort();
    auto* out1 = Make<blk::MacroOutput>(macro->inner, "MacroOutput", 350, 55);
    out1->AttachAsNewPort();
    inner = MakeCaptioned(macro->inner, u"Внутри", 150, 35, 140, 60, {u"a", u"b"}, {u"c"});
    Connect(in1, 0, inner, 0);
    Connect(in2, 0, inner, 1);
    Connect(inner, 0, out1, 0);
    sum = MakeCaptioned(&scheme, u"Сумматор", 80, 220, 150, 60, {u"+", u"−"}, {u"s"});
    axes = Make<AxesBlock>(&scheme, "AxesBlock", 280, 200, 80, 60);
    round = Make<EllipseBlock>(&scheme, "EllipseBlock", 380, 290, 70, 50);

    Connect(source, 0, gain, 0);
    Connect(gain, 0, junction, 0);
    Connect(junction, 0, point, 0);
    blk::Input* toMacro = Connect(junction, 0, macro, 0);
    toMacro->routeX1 = 40;
    backward = Connect(macro, 0, sum, 1);
    backward->routeX1 = 20;
    backward->routeY = 160;
    backward->routeX2 = -30;
    backward->highlighted = true;
    Connect(sum, 0, axes, 0);
  }

  RecordingNotifier notifier;  // measures the port names of the macro's port blocks
  Scheme scheme;
  CaptionBlock* source;
  CaptionBlock* gain;
  blk::LinkPoint* junction;
  blk::Point* point;
  blk::Macro* macro;
  CaptionBlock* inner;
  CaptionBlock* sum;
  AxesBlock* axes;
  EllipseBlock* round;
  blk::Input* backward;
};

bool InsideAnyBlock(Scheme& scheme, int px, int py) {
  for (blk::Block* b = scheme.firstBlock; b; b = b->next)
    if (px >= b->x - 5 && px <= b->x + b->width + 5 && py >= b->y - 4 && py <= b->y + b->height + 4) return true;
  return false;
}

// The middle of every segment of every drawn link that no block covers carries the link's colour.
void ExpectLinksAlongRoutes(Scheme& scheme, const PainterCanvas& canvas, int originY, int leastChecked) {
  int checked = 0;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next)
    for (blk::Input* input : b->inputs) {
      SchemePoint corners[6];
      const int count = input->GetRoute(corners);
      for (int i = 1; i < count; ++i) {
        const int mx = (corners[i - 1].x + corners[i].x) / 2, my = (corners[i - 1].y + corners[i].y) / 2;
        if (corners[i - 1].x == corners[i].x && corners[i - 1].y == corners[i].y) continue;
        if (InsideAnyBlock(scheme, mx, my)) continue;
        EXPECT_EQ(canvas.At(mx, my + originY), input->highlighted ? kHighlighted : kBlack)
            << "link into input " << input->index << " of block " << b->id << ", segment " << i;
        ++checked;
      }
    }
  EXPECT_GE(checked, leastChecked);
}

TEST(SchemeDrawing, LinksFollowTheirRoutesInTheirColour) {
  DemoScheme demo;
  PainterCanvas canvas(720, 420);
  demo.scheme.Draw(canvas.painter, false);
  ExpectLinksAlongRoutes(demo.scheme, canvas, 0, 12);
  // The highlighted link goes backwards: out 20, down to 160 below the output, back to 30 left of
  // the input, up to its level.
  SchemePoint corners[6];
  ASSERT_EQ(demo.backward->GetRoute(corners), 6);
  EXPECT_EQ(corners[2].x, 700);
  EXPECT_EQ(corners[2].y, 380);
  EXPECT_EQ(corners[3].x, 50);
  EXPECT_EQ(canvas.At(300, 380), kHighlighted);
  EXPECT_EQ(canvas.At(50, 300), kHighlighted);
  EXPECT_EQ(canvas.At(300, 381), kCanvasWhite);  // one pixel wide
}

TEST(SchemeDrawing, BlocksPortsAndTheSelectionFrame) {
  DemoScheme demo;
  PainterCanvas canvas(720, 420);
  demo.scheme.Draw(canvas.painter, false);
  struct Case {
    const char* what;
    int x, y;
    COLORREF expected;
  } cases[] = {
      {"source fill", 33, 43, kCaptionFill},
      {"source border", 30, 60, kBlack},
      {"gain's input triangle outside the box", 188, 95, kBlack},
      {"source output triangle outside the box", 132, 64, kBlack},
      {"macro fill", 463, 183, 0xCCCCFF},
      {"macro input 0 triangle", 458, 198, kBlack},
      {"macro input 1 triangle", 458, 240, kBlack},
      {"macro output triangle", 682, 219, kBlack},
      {"view point dot", 492, 95, 0xCC0000},
      {"view point between connector and dot", 485, 95, kCanvasWhite},
      {"junction dot above the line", 402, 93, kBlack},
      {"junction line", 392, 95, kBlack},
      {"round block middle", 415, 315, 0xCCFFFF},
      {"round block's corner is not filled", 382, 292, kCanvasWhite},
      {"axes: vertical arm", 320, 220, kBlack},
  };
  for (const Case& c : cases) EXPECT_EQ(canvas.At(c.x, c.y), c.expected) << c.what;

  // The selected gain has a dotted frame 3 pixels outside; the source, not selected, has none.
  const int frameTop = demo.gain->y - 3, frameLength = demo.gain->width + 6;
  const int dots = canvas.CountInk(demo.gain->x - 3, frameTop, demo.gain->x - 3 + frameLength, frameTop + 1);
  EXPECT_GT(dots, frameLength / 4);
  EXPECT_LT(dots, frameLength * 3 / 4);
  EXPECT_EQ(canvas.CountInk(demo.source->x - 3, demo.source->y - 3, demo.source->x + 103, demo.source->y - 2), 0);
}

TEST(SchemeDrawing, SelectionAloneForTheClipboardPicture) {
  DemoScheme demo;
  PainterCanvas canvas(720, 420);
  demo.scheme.Draw(canvas.painter, true);
  // Only the gain, its ports and its input's link; no frame.
  EXPECT_EQ(canvas.At(195, 75), kCaptionFill);
  EXPECT_EQ(canvas.At(155, 80), kBlack);  // the link into the gain
  EXPECT_EQ(canvas.CountInk(0, 0, 720, 420), canvas.CountInk(125, 60, 350, 125));
  EXPECT_EQ(canvas.CountInk(187, 67, 343, 68), 0);  // no frame
  EXPECT_EQ(canvas.At(33, 43), kCanvasWhite);       // the source is not drawn
}

TEST(SchemeDrawing, OnlyBlocksMeetingThePaintedAreaAreDrawn) {
  RegisterDrawingTestBlocks();
  Scheme scheme;
  struct Case {
    const char* what;
    int x, y;
    bool drawn;
  } cases[] = {
      {"inside", 20, 20, true},
      {"right of the area, its input triangle reaches in", 102, 20, true},
      {"right of the area by the triangle's reach", 104, 20, false},
      {"left of the area, its output triangle reaches in", -82, 20, true},
      {"left of the area by the triangle's reach", -84, 20, false},
      {"below the area (no vertical reach)", 20, 100, false},
      {"partly inside at the bottom", 20, 51, true},
  };
  std::vector<CountingBlock*> blocks;
  for (const Case& c : cases) blocks.push_back(Make<CountingBlock>(&scheme, "CountingBlock", c.x, c.y, 80, 50));
  {
    PainterCanvas canvas(100, 100);
    scheme.Draw(canvas.painter, false);
  }
  for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i]->draws, cases[i].drawn ? 1 : 0) << cases[i].what;
  EXPECT_EQ(blocks[0]->fontFace, u"Arial");
  EXPECT_EQ(blocks[0]->fontHeight, -12);

  // A scrolled view: the painted area is in scheme pixels, so a block 200 pixels right is drawn
  // and the one at 20 is not; a link between two blocks outside the area that crosses it is drawn.
  Scheme scrolled;
  auto* left = Make<CountingBlock>(&scrolled, "CountingBlock", 20, 20, 80, 50);
  auto* right = Make<CountingBlock>(&scrolled, "CountingBlock", 220, 20, 60, 50);
  auto* distant = Make<CountingBlock>(&scrolled, "CountingBlock", 420, 20, 80, 50);
  Connect(left, 0, distant, 0);
  PainterCanvas canvas(100, 100);
  SetViewportOrgEx(canvas.dc, -200, 0, nullptr);
  scrolled.Draw(canvas.painter, false);
  EXPECT_EQ(left->draws, 0);
  EXPECT_EQ(right->draws, 1);
  EXPECT_EQ(distant->draws, 0);
  EXPECT_EQ(canvas.At(290 - 200, 45), kBlack);  // the link's run at the ports' level
}

TEST(SchemeDrawing, PictureOfASelectionFarOutHoldsEveryBlock) {
  RegisterDrawingTestBlocks();
  Scheme scheme;
  auto* home = Make<CountingBlock>(&scheme, "CountingBlock", 10, 10, 80, 50);
  auto* distant = Make<CountingBlock>(&scheme, "CountingBlock", 6000, 9000, 80, 50);
  home->flags |= blk::BLOCK_SELECTED;
  distant->flags |= blk::BLOCK_SELECTED;
  HDC picture = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(picture, nullptr);
  {
    CQelPainter painter(picture);
    scheme.Draw(&painter, true);
  }
  DeleteEnhMetaFile(CloseEnhMetaFile(picture));
  EXPECT_EQ(home->draws, 1);
  EXPECT_EQ(distant->draws, 1);
}

// Every class of the palette is made through the registry and drawn inside its rectangle.
TEST(SchemeDrawing, EveryPaletteClassDraws) {
  RecordingNotifier notifier;
  BuildBlockPalette();
  Scheme scheme;
  constexpr int kColumns = 8, kCellWidth = 120, kCellHeight = 110;
  int made = 0;
  for (BlockPaletteTab* tab = GetFirstPaletteTab(); tab; tab = tab->next)
    for (BlockPaletteGroup* group = tab->firstGroup; group; group = group->next)
      for (BlockClassEntry* entry = group->firstEntry; entry; entry = entry->next) {
        if (!entry->creator) continue;
        blk::Block* block = CreateBlock(&scheme, entry->className);
        ASSERT_NE(block, nullptr) << entry->className;
        block->x = 20 + made % kColumns * kCellWidth;
        block->y = 10 + made / kColumns * kCellHeight;
        ++made;
      }
  ASSERT_GT(made, 3);
  // Room for a wide block in the last column.
  PainterCanvas canvas(20 + kColumns * kCellWidth + 240, 20 + (made + kColumns - 1) / kColumns * kCellHeight);
  scheme.Draw(canvas.painter, false);
  for (blk::Block* b = scheme.firstBlock; b; b = b->next)
    EXPECT_GT(canvas.CountInk(b->x, b->y, b->x + b->width, b->y + b->height), 0) << b->GetClassName();
  GdiFlush();
  CreateDirectoryW(AsWide(u"" DALV_SCREENSHOT_DIR), nullptr);
  EXPECT_TRUE(canvas.image.SavePng(u"" DALV_SCREENSHOT_DIR "/palette_blocks.png"));
}

TEST(SchemeDrawing, Screenshot) {
  DemoScheme demo;
  constexpr int kInnerTop = 440;
  PainterCanvas canvas(720, 600);
  demo.scheme.Draw(canvas.painter, false);
  // The macro's inner scheme below a rule, as its own editor would show it.
  canvas.painter->SetPen(PS_SOLID, 1, 0x808080);
  MoveToEx(canvas.dc, 0, kInnerTop - 10, nullptr);
  LineTo(canvas.dc, 720, kInnerTop - 10);
  SetViewportOrgEx(canvas.dc, 0, kInnerTop, nullptr);
  demo.macro->inner->Draw(canvas.painter, false);
  SetViewportOrgEx(canvas.dc, 0, 0, nullptr);
  ExpectLinksAlongRoutes(*demo.macro->inner, canvas, kInnerTop, 6);
  // The port blocks: the input's arrowhead points at its right edge with the name before it; the
  // output's arrowhead has its tip 12 pixels in, the name after it.
  blk::MacroInput* in1 = demo.macro->inputPorts[0];
  blk::MacroOutput* out1 = demo.macro->outputPorts[0];
  const int inRight = in1->x + in1->width, inTop = kInnerTop + in1->y;
  EXPECT_GT(canvas.CountInk(inRight - 13, inTop + 6, inRight - 10, inTop + 9), 0);
  RECT inName = canvas.InkBox(0, inTop + 3, inRight - 16, inTop + 17);
  ASSERT_LT(inName.left, inName.right);
  EXPECT_LE(inName.right, inRight - 19);
  EXPECT_GE(inName.right, inRight - 23);
  const int outTop = kInnerTop + out1->y;
  EXPECT_GT(canvas.CountInk(out1->x + 9, outTop + 8, out1->x + 13, outTop + 12), 0);
  RECT outName = canvas.InkBox(out1->x + 14, outTop + 3, out1->x + 80, outTop + 17);
  ASSERT_LT(outName.left, outName.right);
  EXPECT_GE(outName.left, out1->x + 16);
  EXPECT_LE(outName.left, out1->x + 19);
  EXPECT_TRUE(canvas.HasColour(outName, 0xFF0000));
  EXPECT_TRUE(canvas.HasColour(inName, 0xFF0000));

  CreateDirectoryW(AsWide(u"" DALV_SCREENSHOT_DIR), nullptr);
  GdiFlush();
  EXPECT_TRUE(canvas.image.SavePng(u"" DALV_SCREENSHOT_DIR "/scheme_drawing.png"));
}

}  // namespace
