// The comment block: its text, blank texts, the fitted height and the record.
#include "blocks/comment.h"

#include <gtest/gtest.h>

#include "support/block_harness.h"
#include "support/fixtures.h"

TEST(Comment, NewBlock) {
  BlockHarness h;
  auto* c = h.Add<blk::Comment>();
  EXPECT_EQ(Utf8(c->text), "Комментарий");
  EXPECT_EQ(c->width, 150);
  EXPECT_EQ(c->height, 20);
  EXPECT_EQ(c->InputCount(), 0);
  EXPECT_EQ(c->OutputCount(), 0);
  EXPECT_EQ(c->firstParameter, nullptr);
}

TEST(Comment, BlankTextsShowTheDefault) {
  BlockHarness h;
  auto* c = h.Add<blk::Comment>();
  for (const char16_t* text : {static_cast<const char16_t*>(nullptr), u"", u"   \n", u"\t\r\n "}) {
    c->SetText(text);
    EXPECT_EQ(Utf8(c->ShownText()), "Комментарий");
  }
  c->SetText(u"");
  EXPECT_EQ(c->text, nullptr);
  c->SetText(u" x ");
  EXPECT_EQ(Utf8(c->ShownText()), " x ");
}

TEST(Comment, HeightFollowsTheMeasuredText) {
  BlockHarness h;
  auto* c = h.Add<blk::Comment>();
  h.notifier.lineHeight = 45;
  c->SetText(u"a longer text");
  c->FitHeightToText();
  EXPECT_EQ(c->height, 45);
  h.notifier.lineHeight = 12;
  c->FitHeightToText();
  EXPECT_EQ(c->height, 20);
  ASSERT_FALSE(h.notifier.calls.empty());
  EXPECT_EQ(Utf8(h.notifier.calls.back().text), "a longer text");
  // Nothing to measure with (the engine library's silent notifier): the height stays.
  h.notifier.lineHeight = 0;
  c->height = 33;
  c->FitHeightToText();
  EXPECT_EQ(c->height, 33);
}

// A loaded comment takes the height of its text where text can be measured (the program), and
// keeps its stored height in the engine library.
TEST(Comment, LoadFitsTheHeightOnlyWhereTextIsMeasured) {
  BlockHarness h;
  auto* c = h.Add<blk::Comment>();
  c->SetText(u"текст");
  c->height = 20;
  const std::string bytes = BlockHarness::SaveRecord(c);
  h.notifier.lineHeight = 45;
  for (bool measures : {false, true}) {
    h.notifier.canMeasureText = measures;
    auto* copy = h.Add<blk::Comment>();
    ASSERT_TRUE(BlockHarness::LoadRecord(copy, bytes)) << measures;
    EXPECT_EQ(copy->height, measures ? 45 : 20) << measures;
  }
}

TEST(Comment, RecordRoundTripAndGoldenBytes) {
  BlockHarness h;
  auto* c = h.Add<blk::Comment>();
  c->id = 8;
  c->SetText(u"Ок");
  c->width = 200;
  // id 8, (0, 0), 200 × 20, no inputs; width 200 again; text of 2 units.
  std::string bytes = BlockHarness::SaveRecord(c);
  EXPECT_EQ(HexBytes(bytes),
            "08 00 00 00 00 00 00 00 00 00 00 00 c8 00 00 00 14 00 00 00 00 00 00 00 c8 00 00 00 "
            "02 00 00 00 1e 04 3a 04");
  auto* copy = h.Add<blk::Comment>();
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, bytes));
  EXPECT_EQ(Utf8(copy->text), "Ок");
  EXPECT_EQ(copy->width, 200);
  EXPECT_FALSE(BlockHarness::LoadRecord(h.Add<blk::Comment>(), bytes.substr(0, bytes.size() - 1)));

  // No text: count 0, read back as no text.
  c->SetText(nullptr);
  std::string empty = BlockHarness::SaveRecord(c);
  EXPECT_EQ(HexBytes(empty.substr(empty.size() - 4)), "00 00 00 00");
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, empty));
  EXPECT_EQ(copy->text, nullptr);
  EXPECT_EQ(Utf8(copy->ShownText()), "Комментарий");
}

TEST(Comment, SecondWidthWins) {
  BlockHarness h;
  auto* c = h.Add<blk::Comment>();
  c->width = 120;
  std::string bytes = BlockHarness::SaveRecord(c);
  bytes[24] = 0x2c;  // the width after the common record: 300
  bytes[25] = 0x01;
  ASSERT_TRUE(BlockHarness::LoadRecord(c, bytes));
  EXPECT_EQ(c->width, 300);
}
