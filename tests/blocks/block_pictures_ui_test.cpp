// The standard blocks' pictures: the example scheme with every block compared with golden images,
// the relations that text decides, GDI objects kept, and the noise sketch leaving rand() alone.
//
// Goldens: tests/fixtures/drawing/<index>_<class>.png, one per block of examples/all_blocks.dalv
// (index in the scheme's list, macro port blocks after it). After looking at the new pictures,
//   DALV_WRITE_DRAWING_GOLDENS=1 gui_tests.exe --gtest_filter='BlockPictures.*'
// writes them anew.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/program_notifier.h"
#include "blocks/block_pictures_ui.h"
#include "blocks/comment.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "comm/dll_block.h"
#include "model/dalv_file.h"
#include "model/macro.h"
#include "model/points.h"
#include "model/random.h"
#include "model/stream.h"
#include "model/transfer_function_text.h"
#include "platform/wide.h"
#include "support/all_blocks_example.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "tests/model/canvas_ui.h"
#include "ui/font.h"

namespace {

// A pixel differs when a channel differs by more than this (font smoothing and small shifts of
// anti-aliased edges stay below it); a block fails when more than 1 % of its pixels differ.
constexpr int kChannelTolerance = 48;
constexpr double kDifferingShare = 0.01;
// The connector triangles stand 4 pixels outside the block.
constexpr int kConnectorReach = 4;
constexpr int kCanvasWidth = 1100;
constexpr int kCanvasHeight = 2400;

// The program's own notifier for the test's life: texts measured on the screen.
struct ProgramMeasuring {
  ProgramMeasuring() { previous = SetNotifier(&notifier); }
  ~ProgramMeasuring() { SetNotifier(previous); }
  ProgramNotifier notifier;
  Notifier* previous;
};

bool LoadExample(Scheme& scheme) {
  BuildBlockPalette();
  CFileStream file;
  if (!file.Open(AllBlocksExamplePath().c_str(), "rb")) return false;
  if (ReadDalvSignature(&file) != DalvFileResult::Ok) return false;
  return ReadDalvScheme(&file, &scheme) == DalvFileResult::Ok;
}

// Sizes that follow measured text, as the program sets them when a block is placed or renamed.
void FitMeasuredWidths(Scheme& scheme) {
  for (blk::Block* b = scheme.firstBlock; b; b = b->next) {
    if (auto* point = dynamic_cast<blk::Point*>(b)) point->FitWidthToName();
    if (auto* port = dynamic_cast<blk::MacroInput*>(b)) port->FitWidthToName();
    if (auto* port = dynamic_cast<blk::MacroOutput*>(b)) port->FitWidthToName();
  }
}

struct Shot {
  std::string name;  // "<index>_<class>"
  RECT rect;         // on the canvas
};

std::vector<Shot> ShotsOf(Scheme& scheme, int first) {
  std::vector<Shot> shots;
  int index = first;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next, ++index) {
    char name[96];
    std::snprintf(name, sizeof name, "%02d_%s", index, b->GetClassName());
    shots.push_back({name, {b->x - kConnectorReach, b->y, b->x + b->width + kConnectorReach + 1, b->y + b->height}});
  }
  return shots;
}

std::unique_ptr<CImage> Crop(const PainterCanvas& canvas, const RECT& r) {
  auto image = std::make_unique<CImage>();
  image->Create(r.right - r.left, r.bottom - r.top, 32);
  HDC dc = image->GetDC();
  BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, canvas.dc, r.left, r.top, SRCCOPY);
  image->ReleaseDC();
  return image;
}

int ChannelDistance(COLORREF a, COLORREF b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    if (d > worst) worst = d;
  }
  return worst;
}

std::u16string GoldenPath(const std::string& name) { return FixturePath(("drawing/" + name + ".png").c_str()); }

std::u16string OutputPath(const std::string& name) {
  CreateDirectoryW(AsWide(u"" DALV_SCREENSHOT_DIR), nullptr);
  return U16((DALV_SCREENSHOT_DIR "/" + name + ".png").c_str());
}

// Compares one block's picture with its golden; on failure writes the actual and the difference
// images beside the screenshots and says which class failed.
void CompareWithGolden(const PainterCanvas& canvas, const Shot& shot) {
  std::unique_ptr<CImage> actual = Crop(canvas, shot.rect);
  if (std::getenv("DALV_WRITE_DRAWING_GOLDENS")) {
    ASSERT_TRUE(actual->SavePng(GoldenPath(shot.name).c_str())) << shot.name;
    return;
  }
  CImage golden;
  ASSERT_TRUE(golden.Load(GoldenPath(shot.name).c_str())) << shot.name << ": no golden (see the file's head)";
  const int w = actual->GetWidth(), h = actual->GetHeight();
  bool sameSize = golden.GetWidth() == w && golden.GetHeight() == h;
  CImage difference;
  difference.Create(w, h, 32);
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF a = actual->GetPixel(x, y);
      const bool differs = !sameSize || ChannelDistance(a, golden.GetPixel(x, y)) > kChannelTolerance;
      differing += differs;
      difference.SetPixel(x, y, differs ? 0x0000FF : 0xFFFFFF);
    }
  const bool ok = sameSize && differing <= kDifferingShare * w * h;
  if (!ok) {
    actual->SavePng(OutputPath(shot.name + "_actual").c_str());
    difference.SavePng(OutputPath(shot.name + "_difference").c_str());
  }
  EXPECT_TRUE(ok) << shot.name << ": " << differing << " of " << w * h << " pixels differ"
                  << (sameSize ? "" : " (the size differs from the golden's)");
}

TEST(BlockPictures, EveryBlockMatchesItsGolden) {
  ProgramMeasuring measuring;
  Scheme scheme;
  ASSERT_TRUE(LoadExample(scheme));
  FitMeasuredWidths(scheme);
  PainterCanvas canvas(kCanvasWidth, kCanvasHeight);
  scheme.Draw(canvas.painter, false);
  std::vector<Shot> shots = ShotsOf(scheme, 1);
  ASSERT_GT(shots.size(), 72u);
  for (const Shot& shot : shots) CompareWithGolden(canvas, shot);

  // The macro's port blocks, drawn in its inner scheme.
  blk::Macro* macro = nullptr;
  for (blk::Block* b = scheme.firstBlock; b && !macro; b = b->next) macro = dynamic_cast<blk::Macro*>(b);
  ASSERT_NE(macro, nullptr);
  FitMeasuredWidths(*macro->inner);
  PainterCanvas inner(400, 100);
  macro->inner->Draw(inner.painter, false);
  for (const Shot& shot : ShotsOf(*macro->inner, static_cast<int>(shots.size()) + 1)) CompareWithGolden(inner, shot);

  canvas.image.SavePng(OutputPath("all_blocks").c_str());
}

// The plug-in block stays out of the example, whose every scheme must run: without a plug-in it
// refuses the run. Placed without a library it draws its caption "DLL" in green.
TEST(BlockPictures, PluginBlockMatchesItsGolden) {
  ProgramMeasuring measuring;
  Scheme scheme;
  auto* block = new blk::DLLBlock(&scheme);
  block->x = 40;
  block->y = 40;
  block->LayoutPorts();
  PainterCanvas canvas(400, 120);
  scheme.Draw(canvas.painter, false);
  CompareWithGolden(canvas, ShotsOf(scheme, 1).front());
}

TEST(BlockPictures, DrawingTheExampleKeepsTheGdiObjectCount) {
  ProgramMeasuring measuring;
  Scheme scheme;
  ASSERT_TRUE(LoadExample(scheme));
  PainterCanvas canvas(kCanvasWidth, kCanvasHeight);
  TransferFunction w(Polynomial{1, 2}, Polynomial{1, 3, 2}, 0.5);
  scheme.Draw(canvas.painter, false);  // loads the kept pictures
  DrawTransferFunction(canvas.dc, w, 10, 10, 0);
  const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  for (int i = 0; i < 1000; ++i) {
    scheme.Draw(canvas.painter, false);
    DrawTransferFunction(canvas.dc, w, 10, 10, 0);
  }
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
}

TEST(BlockPictures, RepaintingANoiseBlockLeavesTheRunsSamplesAlone) {
  auto run = [](bool repaint) {
    BlockHarness h;
    auto* noise = h.Add<blk::NoiseGenerator>();  // uniform, a new value every step
    EXPECT_TRUE(h.Prepare(0.01));
    SeedRand(12345);
    PainterCanvas canvas(100, 100);
    std::vector<double> samples;
    for (int i = 0; i < 50; ++i) {
      if (repaint) noise->Draw(canvas.painter);
      h.Tick(0.01);
      samples.push_back(h.Out(noise));
    }
    return samples;
  };
  EXPECT_EQ(run(true), run(false));
}

// ---- Relations that text decides -----------------------------------------------------------------

// The scheme's text font on a canvas, as Scheme::Draw selects it.
struct TextCanvas : PainterCanvas {
  TextCanvas(int w, int h) : PainterCanvas(w, h), font(new CQelFont(u"Arial", -12, FW_NORMAL)) { painter->SetFont(font); }
  int Width(const std::u16string& text) {
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, AsWide(text.c_str()), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  // The longest run of black pixels on row y between x1 and x2.
  int LongestBlackRun(int y, int x1, int x2) const {
    int best = 0, run = 0;
    for (int x = x1; x < x2; ++x) {
      run = At(x, y) == 0x000000 ? run + 1 : 0;
      if (run > best) best = run;
    }
    return best;
  }
  CQelFont* font;
};

TEST(BlockPictureRelations, FractionLinesSpanTheWiderOfNumeratorAndDenominator) {
  struct Case {
    const char* what;
    bool oscillatory;
    const char16_t* k;
    const char16_t* t;
  } cases[] = {
      {"lag, wide numerator", false, u"1234.5", u"2"}, {"lag, wide denominator", false, u"2", u"0.125"},
      {"oscillatory, wide numerator", true, u"0.0001234", u"1"},
      {"oscillatory, wide denominator", true, u"2", u"0.125"},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    blk::Block* block = c.oscillatory ? static_cast<blk::Block*>(h.Add<blk::Oscillatory>())
                                      : static_cast<blk::Block*>(h.Add<blk::Aperiodic>());
    BlockHarness::SetTexts(block, {c.k, c.t});
    block->EvaluateParams();
    block->SetRect(20, 20, 200, 60);
    TextCanvas canvas(260, 110);
    block->Draw(canvas.painter);
    const double k = c.oscillatory ? static_cast<blk::Oscillatory*>(block)->k : static_cast<blk::Aperiodic*>(block)->k;
    const double t = c.oscillatory ? static_cast<blk::Oscillatory*>(block)->T : static_cast<blk::Aperiodic*>(block)->T;
    const int numerator = canvas.Width(blk::BlockNumberText(k, 40));
    const std::u16string tText = blk::BlockNumberText(t, 40);
    const int denominator = c.oscillatory ? canvas.Width(tText + u"²s² + 2·" + tText + u"·s·0.3 + 1") + 4
                                          : canvas.Width(tText + u" s + 1");
    const int level = block->y + block->height / 2;
    EXPECT_EQ(canvas.LongestBlackRun(level, block->x + 1, block->x + block->width - 1),
              std::max(numerator, denominator) + 1)
        << c.what;
  }
}

TEST(BlockPictureRelations, CentredTextsStandWithinOnePixelOfTheMiddle) {
  struct Case {
    const char* what;
    blk::Block* (*make)(BlockHarness&);
  } cases[] = {
      {"proportional", [](BlockHarness& h) -> blk::Block* { return h.Add<blk::Proportional>(); }},
      {"pulse-amplitude modulator", [](BlockHarness& h) -> blk::Block* { return h.Create("PAM"); }},
      {"moving average", [](BlockHarness& h) -> blk::Block* { return h.Create("MA"); }},
      {"NOT gate", [](BlockHarness& h) -> blk::Block* { return h.Create("NotBlock"); }},
  };
  BuildBlockPalette();
  for (const Case& c : cases) {
    BlockHarness h;
    blk::Block* block = c.make(h);
    block->SetRect(20, 20, 100, 50);
    TextCanvas canvas(160, 100);
    block->Draw(canvas.painter);
    // The ink of the text: pixels of neither the fill nor the frame.
    const COLORREF fill = canvas.At(22, 22);
    RECT ink = {1000, 1000, -1, -1};
    for (int y = 21; y < 69; ++y)
      for (int x = 21; x < 119; ++x)
        if (canvas.At(x, y) != fill) {
          ink.left = std::min<LONG>(ink.left, x);
          ink.right = std::max<LONG>(ink.right, x + 1);
        }
    ASSERT_LT(ink.left, ink.right) << c.what;
    EXPECT_LE(std::abs((ink.left - 20) - (120 - ink.right)), 2) << c.what << " (1 pixel each side)";
  }
}

TEST(BlockPictureRelations, ACommentGrowsOneLineHeightPerLine) {
  ProgramMeasuring measuring;
  TextCanvas canvas(10, 10);
  TEXTMETRICW metrics;
  GetTextMetricsW(canvas.dc, &metrics);
  Scheme scheme;  // measured by the program's notifier, not a harness's
  auto* comment = new blk::Comment(&scheme);
  std::vector<int32_t> heights;
  for (const char16_t* text : {u"a", u"a\nb", u"a\nb\nc", u"a\nb\nc\nd"}) {
    comment->SetText(text);
    comment->FitHeightToText();
    heights.push_back(comment->height);
  }
  EXPECT_EQ(heights[0], 20);  // one line keeps the least height
  EXPECT_EQ(heights[2] - heights[1], metrics.tmHeight);
  EXPECT_EQ(heights[3] - heights[2], metrics.tmHeight);
}

TEST(BlockPictureRelations, PointAndMacroPortWidthsFollowTheirMeasuredNames) {
  ProgramMeasuring measuring;
  TextCanvas canvas(10, 10);
  BuildBlockPalette();
  Scheme root;
  auto* point = static_cast<blk::Point*>(CreateBlock(&root, "Point"));
  point->SetName(u"Скорость");
  point->FitWidthToName();
  EXPECT_EQ(point->width, canvas.Width(u"Скорость") + 22);
  auto* macro = static_cast<blk::Macro*>(CreateBlock(&root, "Macro"));
  auto* in = static_cast<blk::MacroInput*>(CreateBlock(macro->inner, "MacroInput"));
  ASSERT_TRUE(in->AttachAsNewPort());
  EXPECT_EQ(in->width, canvas.Width(u"Вх1") + 22);
  auto* out = static_cast<blk::MacroOutput*>(CreateBlock(macro->inner, "MacroOutput"));
  ASSERT_TRUE(out->AttachAsNewPort());
  EXPECT_EQ(out->width, canvas.Width(u"Вых1") + 14);
}

}  // namespace
