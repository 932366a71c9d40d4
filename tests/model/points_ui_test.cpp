// View points and junctions in the program: their drawing and placing a view point.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/macro.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "support/recording_notifier.h"
#include "tests/model/canvas_ui.h"
#include "ui/font.h"

namespace {

constexpr COLORREF kBlack = 0x000000;

TEST(PointDrawing, BlueDotWithTheNameBesideIt) {
  Scheme scheme;
  blk::Point point(&scheme);
  point.SetRect(10, 10, 40, 20);  // cy = 20
  point.SetName(u"AB");
  Canvas canvas(100, 50);
  canvas.painter->SetFont(new CQelFont(u"Arial", -12, FW_NORMAL));
  point.Draw(canvas.painter);
  EXPECT_EQ(canvas.At(22, 20), 0xCC0000u);  // the dot's middle
  EXPECT_EQ(canvas.At(17, 20), 0xCC0000u);  // its left edge
  EXPECT_EQ(canvas.At(15, 20), kCanvasWhite);
  EXPECT_EQ(canvas.At(22, 14), kCanvasWhite);
  RECT name = canvas.InkBox(28, 0, 100, 50);
  ASSERT_LT(name.left, name.right);
  EXPECT_GE(name.left, 31);
  EXPECT_LE(name.left, 33);
  EXPECT_GE(name.top, 12);
  EXPECT_TRUE(canvas.HasColour(name, kBlack));

  Canvas unnamed(100, 50);
  point.SetName(nullptr);
  point.Draw(unnamed.painter);
  EXPECT_EQ(unnamed.CountInk(28, 0, 100, 50), 0);
}

TEST(PointDrawing, JunctionIsALineWithADot) {
  Scheme scheme;
  blk::LinkPoint junction(&scheme);
  junction.SetRect(10, 10, 24, 8);  // cx = 22, cy = 14
  Canvas canvas(50, 30);
  junction.Draw(canvas.painter);
  struct Case {
    const char* what;
    int x, y;
    bool ink;
  } cases[] = {
      {"line at the left edge", 10, 14, true}, {"line near the right edge", 33, 14, true},
      {"beyond the right edge", 34, 14, false}, {"dot above the line", 22, 12, true},
      {"dot below the line", 22, 16, true},    {"line only, away from the dot", 13, 12, false},
      {"dot's top", 22, 11, true},             {"above the dot", 22, 10, false},
  };
  for (const Case& c : cases) EXPECT_EQ(canvas.At(c.x, c.y) != kCanvasWhite, c.ink) << c.what;
  EXPECT_EQ(canvas.At(22, 12), kBlack);
}

TEST(PointInsert, TakesTheFirstFreeNameOfTheTreeAndAColour) {
  RecordingNotifier notifier;  // 7 pixels a character
  BuildBlockPalette();
  Scheme root;
  auto* macro = static_cast<blk::Macro*>(CreateBlock(&root, "Macro"));
  auto* inside = static_cast<blk::Point*>(CreateBlock(macro->inner, "Point"));
  inside->SetName(u"B");
  std::vector<std::u16string> names;
  for (int i = 0; i < 3; ++i) {
    auto* point = static_cast<blk::Point*>(CreateBlock(&root, "Point"));
    point->OnInsert();
    names.push_back(point->name ? point->name : u"");
    const uint32_t c = point->colour;
    EXPECT_LT((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF), 460u);
    EXPECT_EQ(point->width, 7 + 22);
    EXPECT_EQ(point->PropertyDialog(nullptr, nullptr), 0);  // the stand-in: nothing changes
    EXPECT_EQ(names.back(), point->name ? point->name : u"");
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"C", u"D"}));
}

TEST(PointInsert, WithEveryLetterTakenThePointStaysUnnamed) {
  RecordingNotifier notifier;
  Scheme root;
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    auto* taken = new blk::Point(&root);
    const char16_t name[2] = {letter, 0};
    taken->SetName(name);
  }
  auto* point = new blk::Point(&root);
  point->OnInsert();
  EXPECT_EQ(point->name, nullptr);
  EXPECT_EQ(point->width, 22);
  EXPECT_EQ(root.lastPoint, point);  // kept: without the dialog nothing cancels the placing
}

}  // namespace
