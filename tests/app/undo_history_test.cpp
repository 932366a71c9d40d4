// The undo history: sixteen snapshots with the newest state among them, redo states dropped by a
// new change, and the answers that enable Undo and Redo; a scheme compared with a snapshot.
#include "app/undo_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/scheme.h"
#include "model/stream.h"
#include "support/test_blocks.h"

namespace {

// The state of the scheme is the x of its one block.
class UndoHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestBlocks();
    new PlainBlock(&scheme);
  }
  int State() { return scheme.firstBlock ? scheme.firstBlock->x : -1; }
  // A change as the editor makes one: the snapshot first, then the change.
  void Change(int to) {
    history.Push(TakeSchemeSnapshot(&scheme));
    scheme.firstBlock->x = to;
  }
  bool Undo() {
    CMemoryStream* s = history.BeginUndo(&scheme);
    return s && RestoreSchemeSnapshot(&scheme, s);
  }
  bool Redo() {
    CMemoryStream* s = history.StepForward();
    return s && RestoreSchemeSnapshot(&scheme, s);
  }

  Scheme scheme;
  UndoHistory history;
};

TEST_F(UndoHistoryTest, SeventeenChangesGiveFifteenUndos) {
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(Undo());
  for (int i = 1; i <= 17; ++i) Change(i);
  EXPECT_EQ(history.count, UndoHistory::kSlots);
  EXPECT_TRUE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  int undos = 0;
  while (history.CanUndo()) {
    ASSERT_TRUE(Undo());
    ++undos;
    EXPECT_EQ(State(), 17 - undos) << undos;
    EXPECT_TRUE(history.CanRedo()) << undos;
  }
  EXPECT_EQ(undos, 15);
  EXPECT_FALSE(Undo());
  EXPECT_EQ(State(), 2);
  int redos = 0;
  while (history.CanRedo()) {
    ASSERT_TRUE(Redo());
    ++redos;
    EXPECT_EQ(State(), 2 + redos) << redos;
  }
  EXPECT_EQ(redos, 15);
  EXPECT_EQ(State(), 17);
  EXPECT_TRUE(history.CanUndo());
}

TEST_F(UndoHistoryTest, ANewChangeDropsTheRedoStates) {
  for (int i = 1; i <= 3; ++i) Change(i);
  ASSERT_TRUE(Undo());
  ASSERT_TRUE(Undo());
  EXPECT_EQ(State(), 1);
  EXPECT_TRUE(history.CanRedo());
  Change(10);
  EXPECT_FALSE(history.CanRedo());
  EXPECT_FALSE(Redo());
  // Left: the states 0 and 1 before the change, and 10 shown.
  EXPECT_EQ(history.count, 2);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(State(), 1);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(State(), 0);
  EXPECT_FALSE(history.CanUndo());
  ASSERT_TRUE(Redo());
  ASSERT_TRUE(Redo());
  EXPECT_EQ(State(), 10);
  EXPECT_FALSE(history.CanRedo());
}

TEST_F(UndoHistoryTest, AnswersAndInvariants) {
  struct Step {
    const char* action;
    bool canUndo, canRedo;
  };
  const Step steps[] = {{"change", true, false}, {"undo", false, true}, {"redo", true, false},
                        {"undo", false, true},   {"change", true, false}, {"change", true, false},
                        {"undo", true, true}};
  int next = 1;
  for (const Step& s : steps) {
    std::string action = s.action;
    bool done = true;
    if (action == "change") Change(next++);
    if (action == "undo") done = Undo();
    if (action == "redo") done = Redo();
    EXPECT_TRUE(done) << action;
    EXPECT_EQ(history.CanUndo(), s.canUndo) << action << " " << next;
    EXPECT_EQ(history.CanRedo(), s.canRedo) << action << " " << next;
    for (int i = history.count; i < UndoHistory::kSlots; ++i) EXPECT_EQ(history.slots[i], nullptr);
    EXPECT_TRUE(history.atTop || history.position < history.count);
  }
}

// A scheme compared with its snapshot, after changes of every shape a record can take: a record
// the same length, longer or shorter (its length written over the 0 a save puts first), a block
// more or fewer, a change in the last byte. Three blocks, so that records follow records.
// A change begun is a step only where it leaves the scheme differing: one that comes back leaves
// the history as it was, its state to redo too; one that differs drops the redo states as any.
TEST_F(UndoHistoryTest, AChangeIsAStepOnlyWhereTheSchemeDiffers) {
  for (int i = 1; i <= 3; ++i) Change(i);
  ASSERT_TRUE(Undo());
  const int count = history.count, position = history.position;
  ASSERT_TRUE(history.BeginChange(&scheme));
  scheme.firstBlock->x = 40;
  EXPECT_TRUE(history.ChangeDiffers(&scheme));
  ASSERT_TRUE(history.BeginChange(&scheme)) << "a change begun goes on";
  scheme.firstBlock->x = 2;
  EXPECT_FALSE(history.ChangeDiffers(&scheme));
  EXPECT_FALSE(history.EndChange(&scheme));
  EXPECT_FALSE(history.ChangeBegun());
  EXPECT_EQ(history.count, count);
  EXPECT_EQ(history.position, position);
  EXPECT_TRUE(history.CanRedo());

  ASSERT_TRUE(history.BeginChange(&scheme));
  scheme.firstBlock->x = 50;
  EXPECT_TRUE(history.EndChange(&scheme));
  EXPECT_FALSE(history.CanRedo());
  ASSERT_TRUE(Undo());
  EXPECT_EQ(State(), 2);
  EXPECT_FALSE(history.EndChange(&scheme)) << "none begun";
}

TEST(SchemeMatchesSnapshot, OnlyTheSnapshotsOwnBytesMatch) {
  RegisterTestBlocks();
  struct Case {
    const char* name;
    std::function<void(Scheme&)> change;
    bool matches;
  };
  const auto parameter = [](Scheme& s) { return s.firstBlock->next->firstParameter->next->next; };
  const Case cases[] = {
      {"nothing", [](Scheme&) {}, true},
      {"a field written again as it was", [&](Scheme& s) { parameter(s)->SetText(u"2.5"); }, true},
      {"a place, the record as long", [](Scheme& s) { s.firstBlock->x += 1; }, false},
      {"a text one longer", [&](Scheme& s) { parameter(s)->SetText(u"2.55"); }, false},
      {"a text one shorter", [&](Scheme& s) { parameter(s)->SetText(u"2."); }, false},
      {"the last block's place", [](Scheme& s) { s.lastBlock->y -= 1; }, false},
      {"a block more", [](Scheme& s) { new PlainBlock(&s); }, false},
      {"a block fewer", [](Scheme& s) { delete s.lastBlock; }, false},
  };
  for (const Case& c : cases) {
    Scheme scheme;
    new PlainBlock(&scheme);
    new ParamBlock(&scheme);
    new PlainBlock(&scheme);
    parameter(scheme)->SetText(u"2.5");
    std::unique_ptr<CMemoryStream> snapshot(TakeSchemeSnapshot(&scheme));
    ASSERT_NE(snapshot, nullptr) << c.name;
    c.change(scheme);
    EXPECT_EQ(SchemeMatchesSnapshot(&scheme, snapshot.get()), c.matches) << c.name;
  }
}

}  // namespace
