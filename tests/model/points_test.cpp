// View points and junctions: construction, the point list, free names over the tree, names typed
// and pasted, colours, the point record, the junction's copy.
#include "model/points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/macro.h"
#include "model/point_names.h"
#include "model/random.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/recording_notifier.h"
#include "support/stream_builder.h"

namespace {

TEST(Point, NewPointAndTheSchemeList) {
  Scheme scheme;
  auto* a = new blk::Point(&scheme);
  auto* b = new blk::Point(&scheme);
  auto* c = new blk::Point(&scheme);
  EXPECT_EQ(a->width, 22);
  EXPECT_EQ(a->height, 20);
  EXPECT_EQ(a->InputCount(), 1);
  EXPECT_EQ(a->OutputCount(), 0);
  EXPECT_EQ(std::u16string(a->inputs[0]->description), u"Точка");
  EXPECT_EQ(a->inputs[0]->connectorY, 10);
  EXPECT_TRUE(a->shown);
  EXPECT_FALSE(a->scale);
  EXPECT_EQ(scheme.firstPoint, a);
  delete b;
  EXPECT_EQ(a->nextPoint, c);
  EXPECT_EQ(c->previousPoint, a);
  delete a;
  EXPECT_EQ(scheme.firstPoint, c);
  c->Delete();
  EXPECT_EQ(scheme.firstPoint, nullptr);
  EXPECT_EQ(scheme.lastPoint, nullptr);
}

TEST(Point, FreeNamesOverTheWholeTree) {
  Scheme root;
  auto* macro = new blk::Macro(&root);
  std::u16string names;
  blk::Point* first = nullptr;
  for (int i = 0; i < 3; ++i) {
    auto* p = new blk::Point(i == 1 ? macro->inner : &root);  // the second lives inside the macro
    ASSERT_TRUE(p->TakeFreeName());
    names += p->name;
    if (!first) first = p;
  }
  EXPECT_EQ(names, u"ABC");
  delete first;
  auto* again = new blk::Point(macro->inner);
  ASSERT_TRUE(again->TakeFreeName());
  EXPECT_EQ(std::u16string(again->name), u"A");
  EXPECT_EQ(root.FindPoint(u"B", nullptr)->scheme, macro->inner);
  EXPECT_EQ(root.FindPoint(u"A", again), nullptr);

  for (int i = 0; i < 23; ++i) ASSERT_TRUE((new blk::Point(&root))->TakeFreeName());
  auto* last = new blk::Point(&root);
  EXPECT_FALSE(last->TakeFreeName());  // A..Z all taken
  EXPECT_EQ(last->name, nullptr);
  ArrayOf<blk::Point*> all;
  root.CollectPoints(all);
  EXPECT_EQ(all.count, 27);
  EXPECT_EQ(all.items[all.count - 1]->scheme, macro->inner);  // own points first, then inner ones
}

// Pasted points whose names the tree already holds take free ones; a unique name stays.
TEST(Point, PastedPointsWithTakenNamesAreRenamed) {
  Scheme root;
  auto* a = new blk::Point(&root);
  a->SetName(u"A");
  auto* oldMacro = new blk::Macro(&root);
  (new blk::Point(oldMacro->inner))->SetName(u"B");
  // The pasted blocks: a copy of A, and a macro holding a copy of B and a point C of its own.
  auto* copyOfA = new blk::Point(&root);
  copyOfA->SetName(u"A");
  auto* pastedMacro = new blk::Macro(&root);
  auto* copyOfB = new blk::Point(pastedMacro->inner);
  copyOfB->SetName(u"B");
  auto* c = new blk::Point(pastedMacro->inner);
  c->SetName(u"C");
  blk::RenameTakenPoints({copyOfA, pastedMacro});
  EXPECT_EQ(std::u16string(a->name), u"A");
  EXPECT_EQ(std::u16string(copyOfA->name), u"D");
  EXPECT_EQ(std::u16string(copyOfB->name), u"E");
  EXPECT_EQ(std::u16string(c->name), u"C");
}

// A pasted point whose name looks like one the tree holds (Cyrillic "А" beside Latin "A", "A" and
// the Braille blank) is renamed too, and a free name is never a letter that looks like a point's (Latin "B" beside a
// Cyrillic "В" is passed over).
TEST(Point, PastedPointsWithLookAlikeNamesAreRenamed) {
  Scheme root;
  (new blk::Point(&root))->SetName(u"A");
  (new blk::Point(&root))->SetName(u"\u0412");  // Cyrillic В
  auto* pasted = new blk::Point(&root);
  pasted->SetName(u"\u0410");  // Cyrillic А
  blk::RenameTakenPoints({pasted});
  EXPECT_EQ(std::u16string(pasted->name), u"C");
  auto* blank = new blk::Point(&root);
  blank->SetName(u"A\u2800");  // the Braille blank after it
  blk::RenameTakenPoints({blank});
  EXPECT_EQ(std::u16string(blank->name), u"D");
  auto* unique = new blk::Point(&root);
  unique->SetName(u"\u0416");  // Ж looks like no Latin letter
  blk::RenameTakenPoints({unique});
  EXPECT_EQ(std::u16string(unique->name), u"\u0416");
}

// With every letter taken, a pasted point whose name is taken, or looks like one (a zero-width or
// a no-break space after it), takes its own name numbered; an unnamed one stays unnamed.
TEST(Point, PastedCopiesTakeNumberedNamesWhenNoLetterIsFree) {
  Scheme root;
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    const char16_t name[2] = {letter, 0};
    (new blk::Point(&root))->SetName(name);
  }
  (new blk::Point(&root))->SetName(u"keep");
  (new blk::Point(&root))->SetName(u"keep_3");
  std::vector<blk::Block*> pasted;
  for (const char16_t* name : {u"keep", u"keep\u200B", u"\u00A0keep", u"", u"", u"keep_3", u"fresh"}) {
    pasted.push_back(new blk::Point(&root));
    static_cast<blk::Point*>(pasted.back())->SetName(name);
  }
  blk::RenameTakenPoints(pasted);
  std::vector<std::u16string> names;
  for (blk::Block* b : pasted) {
    const char16_t* name = static_cast<blk::Point*>(b)->name;
    names.push_back(name ? name : u"(none)");
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"keep_2", u"keep_4", u"keep_5", u"(none)", u"(none)", u"keep_3_2", u"fresh"}));
}

// A tree read whole with points alike: each later one of them (the scheme's own points first, then
// those inside its macro blocks) takes a name as a pasted one does, and the word names it as
// stored beside the earlier one; the first of each stays, as do unnamed points and unique names.
TEST(Point, StoredPointsAlikeAreRenamedTheLaterOnes) {
  Scheme root;
  auto* macro = new blk::Macro(&root);
  std::vector<blk::Point*> points;
  for (const char16_t* name : {u"keep", u"B", u"keep\u2800", u"B", u"", u"", u"solo"}) {
    points.push_back(new blk::Point(&root));
    points.back()->SetName(name);
  }
  auto* inner = new blk::Point(macro->inner);
  inner->SetName(u"keep\uFFFC");
  // The editor's undo snapshot is taken at the call, once, while every name is as stored.
  std::vector<std::u16string> namesAtCall;
  const std::vector<blk::AlikePointRename> renamed =
      blk::RenameAlikePoints(&root, [&] { namesAtCall.push_back(points[2]->name); });
  EXPECT_EQ(namesAtCall, std::vector<std::u16string>{u"keep\u2800"});
  std::vector<std::u16string> names;
  for (const blk::Point* p : points) names.push_back(p->name ? p->name : u"(none)");
  names.push_back(inner->name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"keep", u"B", u"A", u"C", u"(none)", u"(none)", u"solo", u"D"}));
  ASSERT_EQ(renamed.size(), 3u);
  EXPECT_EQ(renamed[2].point, inner);
  EXPECT_EQ(Utf8(blk::AlikePointRenamesMessage(renamed)),
            Utf8(u"Названия точек схемы, которые не отличить от других, заменены: \"keep\u2800\" (латиница; U+2800) "
                 u"рядом с \"keep\" (латиница) на \"A\", \"B\" (латиница) рядом с \"B\" (латиница) на \"C\", "
                 u"\"keep\uFFFC\" (латиница; U+FFFC) рядом с \"keep\" (латиница) на \"D\"!"));
  EXPECT_TRUE(blk::RenameAlikePoints(&root, [&] { namesAtCall.clear(); }).empty()) << "no two alike are left";
  EXPECT_EQ(namesAtCall.size(), 1u) << "nothing changed, no call";

  // Beyond the ten it lists, the word counts the rest.
  Scheme many;
  for (int i = 0; i < 13; ++i) (new blk::Point(&many))->SetName(u"x");
  const std::u16string word = blk::AlikePointRenamesMessage(blk::RenameAlikePoints(&many));
  EXPECT_NE(word.find(u"\"x\" (латиница) рядом с \"x\" (латиница) на \"J\" и еще 2!"), std::u16string::npos) << Utf8(word);
}

// Names typed for a view point: the blanks at either end go (a blank typed by accident after the
// name), a blank within is a plain space, and a character nobody sees is refused; a name held, or
// looking like one of the tree (a point inside a macro block, one stored with a no-break space, a
// letter that stands for another), is refused naming both. The point's own name stays its own.
TEST(PointNames, TypedNamesAreKeptPlainOrRefusedNamingBoth) {
  Scheme root;
  auto* macro = new blk::Macro(&root);
  (new blk::Point(macro->inner))->SetName(u"K2");
  for (const char16_t* stored : {u"keep", u"A\u00A0", u"\u03AB", u"\u038E", u"\u1E61", u"\u00C5", u"B\u2800"})
    (new blk::Point(&root))->SetName(stored);
  auto* point = new blk::Point(&root);
  point->SetName(u"mine");
  const std::u16string taken = u"Точка с таким названием уже существует!";
  const struct {
    const char16_t* typed;
    const char16_t* kept;  // when taken
    std::u16string refusal;
  } cases[] = {
      {u"mine", u"mine", u""},
      {u"my\u00A0point", u"my point", u""},
      {u"\t new \u3000", u"new", u""},
      {u"keep ", nullptr, taken},
      {u"keep\u00A0", nullptr, taken},
      {u"\u200Bkeep\u200B", nullptr, taken},
      {u"ke\u200Bep", nullptr, u"Название точки не может содержать невидимый символ U+200B!"},
      {u"ke\u00ADep", nullptr, u"Название точки не может содержать невидимый символ U+00AD!"},
      {u"keep\u2800", nullptr, u"Название точки не может содержать невидимый символ U+2800!"},
      {u"keep\uFFFC", nullptr, u"Название точки не может содержать невидимый символ U+FFFC!"},
      {u"B", nullptr, u"Название \"B\" (латиница) похоже на название точки \"B\u2800\" (латиница; U+2800)!"},
      {u" \u00A0", nullptr, u"Введите название точки!"},
      {nullptr, nullptr, u"Введите название точки!"},
      {u"\u041A2", nullptr, u"Название \"\u041A2\" (кириллица) похоже на название точки \"K2\" (латиница)!"},
      {u"A", nullptr, u"Название \"A\" (латиница) похоже на название точки \"A\u00A0\" (латиница; U+00A0)!"},
      {u"\u03D4", nullptr,
       u"Название \"\u03D4\" (греческий алфавит) похоже на название точки \"\u03AB\" (греческий алфавит)!"},
      {u"\u03D3", nullptr,
       u"Название \"\u03D3\" (греческий алфавит) похоже на название точки \"\u038E\" (греческий алфавит)!"},
      {u"\u1E9B", nullptr, u"Название \"\u1E9B\" (латиница) похоже на название точки \"\u1E61\" (латиница)!"},
      {u"\u212B", nullptr, u"Название \"\u212B\" похоже на название точки \"\u00C5\" (латиница)!"},
  };
  for (const auto& c : cases) {
    const blk::TypedPointName read = blk::ReadTypedPointName(point, c.typed);
    const std::string shown = c.typed ? Utf8(c.typed) : "(null)";
    EXPECT_EQ(Utf8(read.refusal), Utf8(c.refusal)) << shown;
    if (c.kept) {
      EXPECT_EQ(Utf8(read.name), Utf8(c.kept)) << shown;
    }
  }
  EXPECT_EQ(std::u16string(point->name), u"mine") << "reading a name changes none";
}

TEST(Point, RandomColoursAreDarkEnough) {
  SeedRand(1);
  blk::Point p(nullptr);
  for (int i = 0; i < 200; ++i) {
    p.ChooseRandomColour();
    int sum = (p.colour & 0xFF) + (p.colour >> 8 & 0xFF) + (p.colour >> 16 & 0xFF);
    EXPECT_LT(sum, 460) << i;
  }
}

TEST(Point, WidthFollowsTheName) {
  blk::Point p(nullptr);
  p.width = 50;
  p.FitWidthToName();  // the silent notifier cannot measure: the width stays
  EXPECT_EQ(p.width, 50);
  RecordingNotifier notifier;  // 7 pixels a character
  p.FitWidthToName();
  EXPECT_EQ(p.width, 22);
  p.SetName(u"Выход");
  p.FitWidthToName();
  EXPECT_EQ(p.width, 5 * 7 + 22);
  ASSERT_FALSE(notifier.calls.empty());
  EXPECT_EQ(notifier.calls.back().kind, "measure");
  EXPECT_EQ(notifier.calls.back().caption, u"Arial");  // the face measured in
}

TEST(Point, RecordRoundTripAndShortReads) {
  Scheme scheme;
  auto* p = new blk::Point(&scheme);
  p->SetName(u"Выход");
  p->shown = false;
  p->scale = true;
  p->colour = 0x123456;
  p->width = 62;
  std::string bytes = BlockHarness::SaveRecord(p);
  auto* copy = new blk::Point(&scheme);
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, bytes));
  EXPECT_EQ(std::u16string(copy->name), u"Выход");
  EXPECT_FALSE(copy->shown);
  EXPECT_TRUE(copy->scale);
  EXPECT_EQ(copy->colour, 0x123456u);
  EXPECT_EQ(copy->width, 62);
  EXPECT_EQ(BlockHarness::SaveRecord(copy).substr(4), bytes.substr(4));
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    blk::Point shorter(nullptr);
    EXPECT_FALSE(BlockHarness::LoadRecord(&shorter, bytes.substr(0, cut))) << cut;
  }
}

TEST(LinkPoint, CopiesItsInput) {
  BlockHarness h;
  auto* junction = h.Add<blk::LinkPoint>();
  EXPECT_EQ(junction->width, 24);
  EXPECT_EQ(junction->height, 8);
  EXPECT_EQ(junction->flags, blk::BLOCK_NO_DIALOG);
  EXPECT_EQ(junction->outputs[0]->connectorY, 4);
  ASSERT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  EXPECT_EQ(h.Out(junction), 0.0);  // unconnected
  EXPECT_EQ(h.Run(junction, 0.01, {1.5, -2}), (std::vector<double>{1.5, -2}));
  EXPECT_TRUE(junction->GenerateCode(nullptr));
  EXPECT_TRUE(h.notifier.calls.empty());
}

}  // namespace
