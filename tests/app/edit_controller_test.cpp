// The scheme editor's state machine without a window: thresholds, selection rules, the rubber
// band, links and routes, cut mode, arrow moves, placing, scrolling arithmetic, and every edit
// undone and redone to the exact bytes.
#include "app/edit_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/undo_history.h"
#include "model/block.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/variables.h"
#include "support/recording_notifier.h"
#include "support/stream_builder.h"
#include "support/test_blocks.h"

namespace {

// Records what the controller asks; changes go into a real undo history, which keeps a step only
// where the scheme then differs, and the mark is taken back as the editor takes it back.
class RecordingView : public EditView {
 public:
  explicit RecordingView(Scheme* scheme) : scheme_(scheme) {}
  void Repaint() override { ++repaints; }
  void SetCursor(int index, bool now) override {
    cursor = index;
    cursorNow = now;
  }
  void SetHint(const char16_t* text) override { hint = text ? text : u""; }
  bool BeginChange() override {
    EndChange();
    if (failSnapshots || !history.BeginChange(scheme_)) return false;
    modifiedAtBegin = modified;
    return true;
  }
  void MarkChange() override { modified = true; }
  void EndChange() override {
    if (!history.ChangeBegun()) return;
    if (controller) controller->keyMoveSnapshotPending = true;
    if (history.EndChange(scheme_)) {
      ++snapshots;
      modified = true;
    } else {
      modified = modifiedAtBegin;
    }
  }
  void CommandsChanged() override { ++commandUpdates; }
  void ContentsMoved() override { ++contentMoves; }
  void PlacingEnded() override { ++placingEnded; }
  void CutModeEnded() override { ++cutModeEnded; }
  void BlockPlaced(blk::Block* block) override {
    placed = block;
    if (destroyPlaced) delete block;  // as a view point whose naming is cancelled
  }

  UndoHistory history;
  EditController* controller = nullptr;  // told that the next arrow move begins a change
  int repaints = 0, cursor = -1, snapshots = 0, commandUpdates = 0, contentMoves = 0;
  int placingEnded = 0, cutModeEnded = 0;
  bool cursorNow = false, modified = false, failSnapshots = false, destroyPlaced = false;
  bool modifiedAtBegin = false;
  std::u16string hint;
  blk::Block* placed = nullptr;

 private:
  Scheme* scheme_;
};

// A at (100, 100) with one input and one output (connectors at y 125); B at (300, 100) with three
// inputs (connectors at y 108, 124, 141) and one output.
class EditControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestBlocks();
    view.controller = &edit;
    a = new PlainBlock(&scheme, 1, 1);
    a->x = a->y = 100;
    b = new PlainBlock(&scheme, 3, 1);
    b->x = 300;
    b->y = 100;
  }
  void Click(SchemePoint p, bool ctrl = false, bool shift = false) {
    edit.OnMouseDown(p, ctrl, shift);
    edit.OnMouseUp(p);
  }
  void Drag(SchemePoint from, SchemePoint to) {
    edit.OnMouseDown(from, false, false);
    edit.OnMouseMove(to);
    edit.OnMouseUp(to);
  }
  static bool Selected(const blk::Block* block) { return (block->flags & blk::BLOCK_SELECTED) != 0; }

  RecordingNotifier notifier;
  Scheme scheme;
  RecordingView view{&scheme};
  EditController edit{&scheme, &view};
  PlainBlock* a = nullptr;
  PlainBlock* b = nullptr;
};

TEST_F(EditControllerTest, DragStartsPastEightPixels) {
  struct Case {
    int32_t dx, dy;
    int mode, snapshots;
  };
  const Case cases[] = {{8, 0, EDIT_PRESS_SELECTED, 0}, {0, -8, EDIT_PRESS_SELECTED, 0},
                        {9, 0, EDIT_DRAG, 1},           {0, 9, EDIT_DRAG, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    view.snapshots = 0;
    a->x = a->y = 100;
    a->flags |= blk::BLOCK_SELECTED;
    edit.OnMouseDown({140, 120}, false, false);
    EXPECT_EQ(edit.mode, EDIT_PRESS_SELECTED);
    edit.OnMouseMove({140 + c.dx, 120 + c.dy});
    EXPECT_EQ(edit.mode, c.mode);
    EXPECT_EQ(view.modified, c.mode == EDIT_DRAG) << "marked as the drag starts";
    EXPECT_EQ(a->x, 100);  // the move that starts a drag moves nothing yet
    if (c.mode == EDIT_DRAG) {
      edit.OnMouseMove({160 + c.dx, 130 + c.dy});  // moves by the distance from the press
      EXPECT_EQ(a->x, 120 + c.dx);
      EXPECT_EQ(a->y, 110 + c.dy);
    }
    edit.OnMouseUp({160 + c.dx, 130 + c.dy});
    EXPECT_EQ(edit.mode, EDIT_IDLE);
    EXPECT_EQ(view.snapshots, c.snapshots);
    EXPECT_EQ(view.modified, c.mode == EDIT_DRAG);
    view.modified = false;
  }
}

TEST_F(EditControllerTest, SelectionRulesOfClicks) {
  struct Case {
    const char* name;
    bool aBefore, bBefore;
    bool onA, ctrl, shift;
    bool aAfter, bAfter;
  };
  const Case cases[] = {
      {"ctrl-click deselects only that block", true, true, true, true, false, false, true},
      {"shift-click deselects only that block", true, true, true, false, true, false, true},
      {"ctrl-click adds an unselected block", false, true, true, true, false, true, true},
      {"plain click makes the only selection", true, false, false, false, false, false, true},
      {"plain click on nothing deselects", true, true, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    a->flags = c.aBefore ? uint32_t{blk::BLOCK_SELECTED} : 0u;
    b->flags = c.bBefore ? uint32_t{blk::BLOCK_SELECTED} : 0u;
    SchemePoint p = c.onA ? SchemePoint{140, 120} : (c.bBefore && c.aBefore ? SchemePoint{700, 700} : SchemePoint{340, 120});
    Click(p, c.ctrl, c.shift);
    EXPECT_EQ(Selected(a), c.aAfter) << c.name;
    EXPECT_EQ(Selected(b), c.bAfter) << c.name;
    EXPECT_EQ(view.snapshots, 0) << c.name;
    EXPECT_EQ(edit.mode, EDIT_IDLE) << c.name;
  }
}

TEST_F(EditControllerTest, RubberBandIsStrictOnTheFarSide) {
  Scheme band;
  EditController bandEdit(&band, &view);
  auto* small = new PlainBlock(&band, 0, 0);
  small->SetRect(60, 60, 30, 30);
  auto* large = new PlainBlock(&band, 0, 0);
  large->SetRect(60, 60, 40, 40);
  bandEdit.OnMouseDown({100, 100}, false, false);
  ASSERT_EQ(bandEdit.mode, EDIT_BAND);
  bandEdit.OnMouseMove({50, 50});
  bandEdit.OnMouseUp({50, 50});
  EXPECT_TRUE(Selected(small));   // 60 + 30 < 100
  EXPECT_FALSE(Selected(large));  // 60 + 40 is not below 100
  EXPECT_EQ(bandEdit.mode, EDIT_IDLE);
}

TEST_F(EditControllerTest, LinkFromOutputGetsTheRouteOfItsInput) {
  auto* c = new PlainBlock(&scheme, 0, 1);
  c->x = 100;
  c->y = 300;
  b->inputs[2]->connected = c->outputs[0];
  edit.OnMouseDown({180, 125}, false, false);  // A's output
  ASSERT_EQ(edit.mode, EDIT_LINK_FROM_OUTPUT);
  EXPECT_EQ(edit.linkRoute[0], 40);
  edit.OnMouseMove({300, 141});
  EXPECT_EQ(edit.linkRoute[0], 60);  // halfway between the two x
  EXPECT_EQ(view.cursor, CURSOR_CROSS);
  edit.OnMouseUp({300, 141});
  // Output index 0 to input index 2: (41, −56, 100); the earlier link of that input is replaced.
  blk::Input* in = b->inputs[2];
  EXPECT_EQ(in->connected.get(), a->outputs[0]);
  EXPECT_EQ(in->routeX1, 41);
  EXPECT_EQ(in->routeX2, -56);
  EXPECT_EQ(in->routeY, 100);
  EXPECT_EQ(view.snapshots, 1);
  EXPECT_TRUE(view.modified);

  // Dropped on nothing: the scheme is unchanged (pressed beside the connector, which the new
  // link's first run now covers).
  edit.OnMouseDown({177, 125}, false, false);
  EXPECT_EQ(edit.mode, EDIT_LINK_FROM_OUTPUT);
  edit.OnMouseUp({600, 600});
  EXPECT_EQ(view.snapshots, 1);
  EXPECT_EQ(edit.mode, EDIT_IDLE);
}

TEST_F(EditControllerTest, LinkFromInputAndDetachingALink) {
  edit.OnMouseDown({300, 108}, false, false);  // B's free input 0
  ASSERT_EQ(edit.mode, EDIT_LINK_FROM_INPUT);
  edit.OnMouseMove({185, 125});
  edit.OnMouseUp({180, 125});
  EXPECT_EQ(b->inputs[0]->connected.get(), a->outputs[0]);
  EXPECT_EQ(b->inputs[0]->routeX1, 25);

  // Pressing a connected input and leaving the threshold removes the link, even dropped on nothing.
  edit.OnMouseDown({300, 108}, false, false);
  EXPECT_EQ(edit.mode, EDIT_PRESS_INPUT);
  edit.OnMouseMove({295, 108});
  EXPECT_TRUE(b->inputs[0]->connected);
  edit.OnMouseMove({290, 108});
  EXPECT_EQ(edit.mode, EDIT_LINK_FROM_INPUT);
  EXPECT_FALSE(b->inputs[0]->connected);
  edit.OnMouseUp({600, 600});
  EXPECT_FALSE(b->inputs[0]->connected);
  EXPECT_EQ(view.snapshots, 2);
}

// A click on a link's segment, the cursor resting or moving within eight pixels, changes nothing and
// marks nothing (it marked the scheme changed at the press); dragged further, the segment moves by
// the cursor's way with one snapshot.
TEST_F(EditControllerTest, ARouteSegmentMovesOnlyOnceDraggedPastEightPixels) {
  b->inputs[0]->connected = a->outputs[0];  // forward link: vertical run at x 180 + routeX1
  const int32_t route = b->inputs[0]->routeX1, runX = 180 + route;
  for (int32_t moved : {0, 3, 8}) {
    SCOPED_TRACE(moved);
    edit.OnMouseDown({runX + 2, 116}, false, false);
    ASSERT_EQ(edit.mode, EDIT_ROUTE_X1);
    edit.OnMouseMove({runX + 2 + moved, 116});
    edit.OnMouseUp({runX + 2 + moved, 116});
    EXPECT_EQ(edit.mode, EDIT_IDLE);
    EXPECT_EQ(b->inputs[0]->routeX1, route);
    EXPECT_EQ(view.snapshots, 0);
    EXPECT_FALSE(view.modified);
  }
  edit.OnMouseDown({runX + 2, 116}, false, false);
  edit.OnMouseMove({runX + 12, 116});
  EXPECT_EQ(b->inputs[0]->routeX1, route + 10);
  edit.OnMouseMove({runX + 32, 116});
  EXPECT_EQ(b->inputs[0]->routeX1, route + 30);
  edit.OnMouseUp({runX + 32, 116});
  EXPECT_EQ(edit.mode, EDIT_IDLE);
  EXPECT_EQ(view.snapshots, 1);
  EXPECT_TRUE(view.modified);
}

TEST_F(EditControllerTest, CutModeRemovesLinksAndLasts) {
  b->inputs[1]->connected = a->outputs[0];
  edit.SetCutMode(true);
  const int32_t runX = 180 + b->inputs[1]->routeX1;
  edit.OnMouseMove({runX, 124});
  EXPECT_EQ(edit.highlightedLink, b->inputs[1]);
  EXPECT_TRUE(b->inputs[1]->highlighted);
  edit.OnMouseDown({runX, 124}, false, false);
  EXPECT_FALSE(b->inputs[1]->connected);
  EXPECT_EQ(edit.highlightedLink, nullptr);
  EXPECT_EQ(view.cursor, CURSOR_CUT_NOW);
  edit.OnMouseUp({runX, 124});
  EXPECT_EQ(edit.mode, EDIT_CUT);
  EXPECT_EQ(view.cursor, CURSOR_CUT);
  EXPECT_TRUE(view.cursorNow);
  EXPECT_EQ(view.snapshots, 1);
  EXPECT_TRUE(view.modified);
  EXPECT_TRUE(edit.OnKeyDown(kKeyEscape, false));
  EXPECT_EQ(edit.mode, EDIT_IDLE);
  EXPECT_EQ(view.cutModeEnded, 1);
}

TEST_F(EditControllerTest, ArrowRunsRecordOneSnapshot) {
  EXPECT_FALSE(edit.OnKeyDown(kKeyLeft, false));  // nothing selected: nothing moves
  EXPECT_EQ(view.snapshots, 0);
  a->flags |= blk::BLOCK_SELECTED;
  EXPECT_TRUE(edit.OnKeyDown(kKeyRight, false));
  EXPECT_TRUE(edit.OnKeyDown(kKeyRight, false));
  EXPECT_TRUE(edit.OnKeyDown(kKeyLeft, true));
  EXPECT_TRUE(edit.OnKeyDown(kKeyDown, false));
  EXPECT_EQ(a->x, 92);
  EXPECT_EQ(a->y, 101);
  EXPECT_EQ(b->x, 300);
  EXPECT_EQ(view.snapshots, 0) << "the run goes on";
  EXPECT_TRUE(view.modified);
  edit.BeginChange();  // any other edit ends the run, one step, and starts a new one
  EXPECT_EQ(view.snapshots, 1);
  EXPECT_TRUE(edit.OnKeyDown(kKeyUp, true));
  EXPECT_EQ(a->y, 91);
  view.EndChange();
  EXPECT_EQ(view.snapshots, 2) << "the other edit changed nothing: no step of its own";
}

TEST_F(EditControllerTest, PlacingANewBlock) {
  a->flags |= blk::BLOCK_SELECTED;
  edit.SetPlacing("PlainBlock");
  edit.OnMouseMove({500, 500});
  EXPECT_EQ(view.cursor, CURSOR_PLACE);
  edit.OnMouseDown({500, 500}, false, false);
  edit.OnMouseUp({500, 500});
  ASSERT_EQ(scheme.CountBlocks(), 3);
  blk::Block* placed = scheme.lastBlock;
  EXPECT_EQ(view.placed, placed);
  EXPECT_EQ(placed->x, 500 - placed->width / 2);
  EXPECT_EQ(placed->y, 500 - placed->height / 2);
  EXPECT_FALSE(Selected(placed));  // a new block is not selected
  EXPECT_FALSE(Selected(a));
  EXPECT_EQ(view.placingEnded, 1);
  EXPECT_EQ(view.snapshots, 1);
  EXPECT_TRUE(view.modified);
  EXPECT_EQ(edit.mode, EDIT_IDLE);

  // An unknown class is reported by the registry; the button is released all the same, and
  // nothing is recorded or marked.
  view.modified = false;
  edit.SetPlacing("NoSuchBlock");
  edit.OnMouseDown({500, 500}, false, false);
  EXPECT_EQ(scheme.CountBlocks(), 3);
  EXPECT_EQ(view.placingEnded, 2);
  EXPECT_EQ(notifier.Messages().size(), 1u);
  EXPECT_EQ(view.snapshots, 1);
  EXPECT_FALSE(view.modified);

  // Escape ends placing.
  edit.SetPlacing("PlainBlock");
  EXPECT_TRUE(edit.OnKeyDown(kKeyEscape, false));
  EXPECT_EQ(edit.mode, EDIT_IDLE);
  EXPECT_EQ(view.placingEnded, 3);
}

TEST_F(EditControllerTest, APlacedBlockMayDestroyItself) {
  struct Case {
    bool destroyed;
    int blocks;
    int contentMoves;  // a kept block may have grown while it was placed: the range follows it
  } cases[] = {{false, 3, 2}, {true, 2, 1}};
  for (const Case& c : cases) {
    while (scheme.CountBlocks() > 2) scheme.lastBlock->Delete();
    a->flags &= ~blk::BLOCK_SELECTED;
    view.destroyPlaced = c.destroyed;
    view.contentMoves = view.repaints = 0;
    edit.SetPlacing("PlainBlock");
    edit.OnMouseDown({500, 500}, false, false);
    EXPECT_EQ(scheme.CountBlocks(), c.blocks) << c.destroyed;
    EXPECT_EQ(view.contentMoves, c.contentMoves) << c.destroyed;
    EXPECT_EQ(view.repaints, 2) << c.destroyed << ": again after the block had its say";
    EXPECT_FALSE(edit.mouseDown) << c.destroyed;
    // The editor goes on: a click selects a block.
    Click({a->x + 5, a->y + 5});
    EXPECT_TRUE(Selected(a)) << c.destroyed;
  }
}

TEST_F(EditControllerTest, AFailedSnapshotMakesNoChange) {
  view.failSnapshots = true;
  edit.SetPlacing("PlainBlock");
  edit.OnMouseDown({500, 500}, false, false);
  EXPECT_EQ(scheme.CountBlocks(), 2);
  EXPECT_EQ(view.placingEnded, 1);
  Drag({180, 125}, {300, 141});
  EXPECT_FALSE(b->inputs[2]->connected);
  a->flags |= blk::BLOCK_SELECTED;
  Drag({140, 120}, {200, 200});
  EXPECT_EQ(a->x, 100);
  edit.OnKeyDown(kKeyRight, false);
  EXPECT_EQ(a->x, 100);
  EXPECT_FALSE(view.modified);
}

// Gestures that end with the scheme as it was record nothing: no undo step (the redo states stay),
// and the mark they showed meanwhile is taken back.
TEST_F(EditControllerTest, GesturesThatLeaveTheSchemeAsItWasRecordNothing) {
  // B's input 0 reads A with the route a link dropped on it gets.
  b->inputs[0]->connected = a->outputs[0];
  b->inputs[0]->routeX1 = 25;
  b->inputs[0]->routeX2 = -40;
  b->inputs[0]->routeY = 100;
  const int32_t runX = 180 + 25;
  struct Case {
    const char* name;
    std::function<void()> gesture;
  };
  const Case cases[] = {
      {"blocks dragged back where they were", [&] {
         Click({140, 120});
         edit.OnMouseDown({140, 120}, false, false);
         edit.OnMouseMove({170, 150});
         edit.OnMouseMove({140, 120});
         edit.OnMouseUp({140, 120});
       }},
      {"a link's run dragged back", [&] {
         edit.OnMouseDown({runX, 175}, false, false);
         edit.OnMouseMove({runX + 30, 175});
         edit.OnMouseMove({runX, 175});
         edit.OnMouseUp({runX, 175});
       }},
      {"a link detached and dropped on the output it read", [&] {
         edit.OnMouseDown(b->inputs[0]->GetConnector(), false, false);
         edit.OnMouseMove({250, 108});
         edit.OnMouseUp({180, 125});
       }},
      {"a link drawn again from the output the input reads", [&] {
         Drag({177, 125}, b->inputs[0]->GetConnector());
       }},
      {"arrow moves that come back", [&] {
         Click({140, 120});
         edit.OnKeyDown(kKeyRight, true);
         edit.OnKeyDown(kKeyDown, false);
         edit.OnKeyDown(kKeyLeft, true);
         edit.OnKeyDown(kKeyUp, false);
         view.EndChange();  // the run ends at the next edit, undo or save
       }},
      {"a placed block that goes again", [&] {
         view.destroyPlaced = true;
         edit.SetPlacing("PlainBlock");
         Click({500, 500});
         view.destroyPlaced = false;
       }},
  };
  view.history.Push(TakeSchemeSnapshot(&scheme));
  view.history.Push(TakeSchemeSnapshot(&scheme));
  ASSERT_NE(view.history.StepBack(), nullptr);  // a state to redo
  const std::string before = SaveSchemeBytes(scheme);
  for (const Case& c : cases) {
    view.modified = false;
    c.gesture();
    EXPECT_EQ(SaveSchemeBytes(scheme), before) << c.name;
    EXPECT_EQ(view.snapshots, 0) << c.name;
    EXPECT_FALSE(view.modified) << c.name;
    EXPECT_EQ(view.history.count, 2) << c.name;
    EXPECT_TRUE(view.history.CanRedo()) << c.name;
    EXPECT_FALSE(view.history.ChangeBegun()) << c.name;
  }
  // Moved for real, the blocks make one step and the mark.
  Click({140, 120});
  edit.OnMouseDown({140, 120}, false, false);
  edit.OnMouseMove({170, 150});
  edit.OnMouseMove({180, 150});
  edit.OnMouseUp({180, 150});
  EXPECT_EQ(view.snapshots, 1);
  EXPECT_TRUE(view.modified);
  EXPECT_FALSE(view.history.CanRedo());
}

TEST_F(EditControllerTest, HoverFeedbackAndForgettingTheScheme) {
  b->inputs[1]->connected = a->outputs[0];
  a->displayName = u"Простой блок";
  edit.OnMouseMove({140, 120});
  EXPECT_EQ(view.cursor, CURSOR_BLOCK);
  EXPECT_EQ(view.hint, u"Простой блок");
  b->inputs[0]->SetDescription(u"вход 1");
  edit.OnMouseMove({300, 108});
  EXPECT_EQ(view.cursor, CURSOR_CROSS);
  EXPECT_EQ(view.hint, u"вход 1");
  edit.OnMouseMove({180 + b->inputs[1]->routeX1, 124});
  EXPECT_EQ(view.cursor, CURSOR_LINK_X);
  EXPECT_EQ(edit.highlightedLink, b->inputs[1]);
  edit.OnMouseMove({700, 700});
  EXPECT_EQ(view.cursor, CURSOR_ARROW);
  EXPECT_EQ(edit.highlightedLink, nullptr);
  EXPECT_FALSE(b->inputs[1]->highlighted);

  // The highlighted input is deleted elsewhere: the controller drops it unread and goes idle.
  edit.OnMouseMove({180 + b->inputs[1]->routeX1, 124});
  edit.OnMouseDown({177, 125}, false, false);
  ASSERT_EQ(edit.mode, EDIT_LINK_FROM_OUTPUT);
  b->Delete();
  edit.ForgetSchemeObjects();
  EXPECT_EQ(edit.highlightedLink, nullptr);
  EXPECT_EQ(edit.modeOutput, nullptr);
  EXPECT_EQ(edit.mode, EDIT_IDLE);
  edit.OnMouseUp({300, 141});
  edit.SetCutMode(true);
  edit.ForgetSchemeObjects();
  EXPECT_EQ(edit.mode, EDIT_CUT);
}

TEST(EditScrolling, AutoScrollSteps) {
  const SchemeRect client = {0, 0, 400, 300};
  struct Case {
    SchemePoint c;
    SchemePoint step;
  };
  const Case cases[] = {
      {{-150, 100}, {-100, 0}}, {{-50, 100}, {-40, 0}}, {{-100, 100}, {-40, 0}}, {{200, 150}, {0, 0}},
      {{450, 350}, {40, 40}},   {{550, -101}, {100, -100}}, {{0, 300}, {0, 0}},
  };
  for (const Case& c : cases) {
    SchemePoint step = AutoScrollStep(c.c, client);
    EXPECT_EQ(step.x, c.step.x) << c.c.x << "," << c.c.y;
    EXPECT_EQ(step.y, c.step.y) << c.c.x << "," << c.c.y;
  }
}

TEST(EditScrolling, EnsureVisibleKeepsAMargin) {
  Scheme scheme;
  PlainBlock block(&scheme, 0, 0);
  const SchemeRect client = {0, 0, 400, 300};
  struct Case {
    int32_t x, y;
    SchemePoint before, after;
  };
  const Case cases[] = {
      {0, 0, {200, 200}, {-10, -10}},        // top-left: 10 pixels on both axes
      {1000, 1000, {0, 0}, {690, 760}},      // bottom-right: 1080 − 400 + 10, 1050 − 300 + 10
      {100, 100, {0, 0}, {0, 0}},            // already in view
  };
  for (const Case& c : cases) {
    block.x = c.x;
    block.y = c.y;
    SchemePoint offset = OffsetShowingBlock(block, client, c.before);
    EXPECT_EQ(offset.x, c.after.x) << c.x;
    EXPECT_EQ(offset.y, c.after.y) << c.y;
  }
}

// ---- Undo and redo of every edit, to the exact bytes ------------------------------------------

std::string Save(Scheme& scheme) { return SaveSchemeBytes(scheme); }

// The bytes a state saves to once loaded (a load numbers the blocks from 1).
std::string Canonical(const std::string& bytes) {
  Scheme copy;
  EXPECT_TRUE(LoadSchemeBytes(copy, bytes));
  return Save(copy);
}

TEST_F(EditControllerTest, EveryEditUndoesAndRedoesExactly) {
  // C reads A: its link's first vertical run is at x 205 from y 125 down to 325.
  scheme.variables->Append(u"k", 1.5);
  auto* c = new PlainBlock(&scheme);
  c->x = 300;
  c->y = 300;
  c->inputs[0]->connected = a->outputs[0];
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"drag", [&] {
         Click({140, 120});
         edit.OnMouseDown({140, 120}, false, false);
         edit.OnMouseMove({170, 150});
         edit.OnMouseMove({190, 160});
         edit.OnMouseUp({190, 160});
       }},
      // Beside the connector: exactly on a connected output the link's first run is hit.
      {"link", [&] { Drag({177, 125}, b->inputs[1]->GetConnector()); }},
      {"re-route", [&] { Drag({205, 200}, {240, 200}); }},
      {"cut link", [&] {
         edit.SetCutMode(true);
         Click({205, 200});
         edit.SetCutMode(false);
       }},
      {"arrows", [&] {
         Click({340, 120});
         edit.OnKeyDown(kKeyLeft, true);
         edit.OnKeyDown(kKeyUp, false);
       }},
      {"place", [&] {
         edit.SetPlacing("ParamBlock");
         Click({600, 400});
       }},
      {"delete", [&] {
         Click({140, 120});
         edit.BeginChange();
         scheme.DeleteSelected();
       }},
      {"paste", [&] {
         Click({140, 120});
         std::string copied = SaveSchemeBytes(scheme, true);
         edit.BeginChange();
         ASSERT_TRUE(LoadSchemeBytes(scheme, copied, true));
       }},
      {"variable", [&] {
         edit.BeginChange();
         scheme.variables->Find(u"k")->value = 4;
         scheme.variables->Append(u"m", 2);
       }},
  };
  for (const Case& c : cases) {
    // Each edit starts from a loaded state with an empty history.
    const std::string start = Canonical(Save(scheme));
    scheme.Clear();
    scheme.variables->Clear();
    ASSERT_TRUE(LoadSchemeBytes(scheme, start));
    a = static_cast<PlainBlock*>(scheme.firstBlock);
    b = static_cast<PlainBlock*>(a->next);
    view.history.Clear();
    edit.ForgetSchemeObjects();
    for (blk::Block* x = scheme.firstBlock; x; x = x->next) x->flags = 0;
    const std::string before = Save(scheme);

    c.edit();
    view.EndChange();  // as the editor's Undo ends a run of arrow moves first
    const std::string after = Canonical(Save(scheme));
    ASSERT_NE(after, Canonical(before)) << c.name;
    CMemoryStream* undo = view.history.BeginUndo(&scheme);
    ASSERT_NE(undo, nullptr) << c.name;
    ASSERT_TRUE(RestoreSchemeSnapshot(&scheme, undo)) << c.name;
    EXPECT_EQ(Save(scheme), before) << c.name;
    CMemoryStream* redo = view.history.StepForward();
    ASSERT_NE(redo, nullptr) << c.name;
    ASSERT_TRUE(RestoreSchemeSnapshot(&scheme, redo)) << c.name;
    EXPECT_EQ(Save(scheme), after) << c.name;
    // Back to the start for the next edit.
    ASSERT_TRUE(RestoreSchemeSnapshot(&scheme, view.history.StepBack())) << c.name;
  }
}

}  // namespace
