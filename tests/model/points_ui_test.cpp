// View points and junctions in the program: their drawing, and placing and naming a view point
// through its dialog, driven from inside its modal loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/macro.h"
#include "model/points.h"
#include "model/points_ui.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "platform/wide.h"
#include "support/modal_steps_ui.h"
#include "support/recording_notifier.h"
#include "tests/model/canvas_ui.h"
#include "ui/edits.h"
#include "ui/font.h"
#include "ui/image.h"

// The GUI test program's support (its header's PainterCanvas would clash with this folder's): dispatches
// every waiting message; saves a window as the screen shows it in the screenshot folder.
void PumpPending();
bool CaptureWindowPng(HWND window, const char16_t* fileName, CImage* shot);

namespace {

// The rectangle starts at x 10 and the dot's middle is at x 22. Ink at 17 with none at 15 fixes
// the left edge, and white at (22, 14), six pixels above the middle, bounds the dot's height.
TEST(PointDrawing, BlueDotWithTheNameBesideIt) {
  Scheme scheme;
  blk::Point point(&scheme);
  point.SetRect(10, 10, 40, 20);  // cy = 20
  point.SetName(u"AB");
  PainterCanvas canvas(100, 50);
  canvas.painter->SetFont(new CQelFont(u"Arial", -12, FW_NORMAL));
  point.Draw(canvas.painter);
  EXPECT_EQ(canvas.At(22, 20), 0xCC0000u);  // the dot's middle
  EXPECT_EQ(canvas.At(17, 20), 0xCC0000u);  // its left edge
  EXPECT_EQ(canvas.At(15, 20), kCanvasWhite);
  EXPECT_EQ(canvas.At(22, 14), kCanvasWhite);
  // The search starts at x 28, to the right of the dot, so the box holds the ink of the name
  // alone. The left bound is a small range, 31 to 33, because the first inked column depends on
  // how the glyph is rendered.
  RECT name = canvas.InkBox(28, 0, 100, 50);
  ASSERT_LT(name.left, name.right);
  EXPECT_GE(name.left, 31);
  EXPECT_LE(name.left, 33);
  EXPECT_GE(name.top, 12);
  EXPECT_TRUE(canvas.HasColour(name, kBlack));

  // A fresh canvas is needed because the first one already carries the name's ink; the same point,
  // now with a null name, must leave the area right of the dot blank.
  PainterCanvas unnamed(100, 50);
  point.SetName(nullptr);
  point.Draw(unnamed.painter);
  EXPECT_EQ(unnamed.CountInk(28, 0, 100, 50), 0);
}

TEST(PointDrawing, JunctionIsALineWithADot) {
  Scheme scheme;
  blk::LinkPoint junction(&scheme);
  // The right edge is exclusive: 10 + 24 = 34, so the line's ink is expected at x 33 and not at
  // 34.
  junction.SetRect(10, 10, 24, 8);  // cx = 22, cy = 14
  PainterCanvas canvas(50, 30);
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
  // This compares ink against white whatever its colour; the check after the loop pins the colour
  // at one pixel of the dot.
  for (const Case& c : cases) EXPECT_EQ(canvas.At(c.x, c.y) != kCanvasWhite, c.ink) << c.what;
  EXPECT_EQ(canvas.At(22, 12), kBlack);
}

// What the point dialog showed when a step found it.
struct Seen {
  std::u16string title;
  std::u16string name;
  bool editFocused = false;
};

// A step: the open point dialog's name becomes `text` (null: as shown) and OK is clicked.
std::function<bool()> AnswerOk(const char16_t* text, Seen* seen = nullptr) {
  // The step runs later, inside the modal loop, and captures the pointers by value, so both the
  // text and the Seen it points to must outlive that loop.
  return [=] {
    blk::PointPropDialog* dialog = OpenForm<blk::PointPropDialog>();
    if (!dialog) return false;
    // Read before the text is replaced, so it records what the dialog itself proposed.
    if (seen) *seen = {WindowText(dialog->hwnd), WindowText(dialog->nameEdit->hwnd), GetFocus() == dialog->nameEdit->hwnd};
    if (text) SetWindowTextW(dialog->nameEdit->hwnd, AsWide(text));
    // SendMessageW returns after the click has been handled, and an accepted name may have closed
    // the dialog by then, so the step doesn't touch it again. After a refusal the next step finds
    // it still open.
    SendMessageW(GetDlgItem(dialog->hwnd, blk::kPointDialogOk), BM_CLICK, 0, 0);
    return true;
  };
}

// A step: the open point dialog is left by Escape ("Отмена") or by its caption's close button.
std::function<bool()> Leave(bool byCaption, Seen* seen = nullptr) {
  return [=] {
    blk::PointPropDialog* dialog = OpenForm<blk::PointPropDialog>();
    if (!dialog) return false;
    if (seen) seen->name = WindowText(dialog->nameEdit->hwnd);
    // Both ways out are posted, not sent: the message waits until the step has returned, and
    // Escape then passes through the message loop as a real key press would.
    if (byCaption) PostMessageW(dialog->hwnd, WM_CLOSE, 0, 0);
    else PostMessageW(dialog->nameEdit->hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    return true;
  };
}

// OnInsert opens the naming dialog and blocks until it is answered, so the steps must be queued
// with DriveModal first. If the dialog is cancelled the new point is destroyed and the returned
// pointer must not be used.
blk::Point* PlacePoint(Scheme* scheme) {
  auto* point = static_cast<blk::Point*>(CreateBlock(scheme, "Point"));
  point->OnInsert();
  return point;
}

int32_t PointCount(const Scheme& scheme) {
  int32_t n = 0;
  for (blk::Point* p = scheme.firstPoint; p; p = p->nextPoint) ++n;
  return n;
}

TEST(PointInsert, NamesThePointsAToCThenAAgainAfterADeletion) {
  RecordingNotifier notifier;  // 7 pixels a character
  BuildBlockPalette();
  Scheme root;
  std::vector<blk::Point*> points;
  // Sized up front because the steps hold pointers to the elements, which a growing vector would
  // move.
  std::vector<Seen> seen(4);
  bool captured = false;
  auto capture = [&captured] {
    auto* dialog = OpenForm<blk::PointPropDialog>();
    CImage shot;
    captured = dialog && CaptureWindowPng(dialog->hwnd, u"point_dialog.png", &shot);
    // Tells whether the dialog was found, not whether the picture was saved; a failed capture
    // shows in the check of `captured` near the end.
    return dialog != nullptr;
  };
  for (int i = 0; i < 3; ++i) {
    if (i == 0) DriveModal({capture, AnswerOk(nullptr, &seen[i])});
    else DriveModal({AnswerOk(nullptr, &seen[i])});
    points.push_back(PlacePoint(&root));
    PumpPending();
    // Stops the test here, since a step left unplayed would otherwise disturb the next round.
    ASSERT_TRUE(ModalStepsDone()) << i;
  }
  for (int i = 0; i < 3; ++i) {
    const char16_t expected[2] = {static_cast<char16_t>(u'A' + i), 0};
    EXPECT_EQ(seen[i].title, u"Точка") << i;
    EXPECT_EQ(seen[i].name, expected) << i << ": the dialog proposes the free letter";
    EXPECT_TRUE(seen[i].editFocused) << i;
    EXPECT_EQ(std::u16string(points[i]->name), expected) << i;
    EXPECT_EQ(points[i]->width, 7 + 22) << i;
    const uint32_t c = points[i]->colour;
    EXPECT_LT((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF), 460u) << i;
  }
  // Frees "A" while "B" and "C" stay held, so the next point must be offered "A" and not "D". The
  // count then returns to 3.
  points[0]->Delete();
  DriveModal({AnswerOk(nullptr, &seen[3])});
  blk::Point* again = PlacePoint(&root);
  PumpPending();
  EXPECT_TRUE(captured);
  EXPECT_EQ(seen[3].name, u"A");
  EXPECT_EQ(std::u16string(again->name), u"A");
  EXPECT_EQ(PointCount(root), 3);
}

TEST(PointInsert, AnyAnswerButOkDestroysTheNewPoint) {
  RecordingNotifier notifier;
  BuildBlockPalette();
  Scheme root;
  // Created without OnInsert, so no dialog opens and it holds no name: "A" is still free in both
  // rounds, the second showing that the destroyed point gave it back.
  blk::Block* other = CreateBlock(&root, "Point");
  for (bool byCaption : {false, true}) {
    Seen seen;
    DriveModal({Leave(byCaption, &seen)});
    PlacePoint(&root);
    PumpPending();
    ASSERT_TRUE(ModalStepsDone()) << byCaption;
    EXPECT_EQ(seen.name, u"A") << byCaption;
    EXPECT_EQ(root.CountBlocks(), 1) << byCaption;
    // With `other` at both ends of the list, the destroyed point is shown to be unlinked from it.
    EXPECT_EQ(root.firstPoint, other) << byCaption;
    EXPECT_EQ(root.lastPoint, other) << byCaption;
  }
}

TEST(PointInsert, WithEveryLetterTakenTheDialogOpensEmpty) {
  RecordingNotifier notifier;
  Scheme root;
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    auto* taken = new blk::Point(&root);
    const char16_t name[2] = {letter, 0};
    taken->SetName(name);
  }
  Seen seen;
  // A value the dialog wouldn't show, so the empty name checked below proves that the step ran and
  // read an empty edit.
  seen.name = u"?";
  DriveModal({Leave(false, &seen)});
  auto* point = new blk::Point(&root);
  point->OnInsert();
  PumpPending();
  EXPECT_EQ(seen.name, u"");
  EXPECT_EQ(PointCount(root), 26);
}

// The untyped argument must be the address of an int, as `&changes` is in the test below.
void CountPointChange(void* count) { ++*static_cast<int*>(count); }

TEST(PointDialog, RefusesEmptyAndTakenNamesThenAcceptsItsOwn) {
  RecordingNotifier notifier;
  notifier.characterWidth = 10;
  BuildBlockPalette();
  Scheme root;
  // The taken names sit inside the macro while the edited point is in the root, so the refusals
  // show that the whole tree is searched.
  auto* macro = static_cast<blk::Macro*>(CreateBlock(&root, "Macro"));
  static_cast<blk::Point*>(CreateBlock(macro->inner, "Point"))->SetName(u"Q");
  static_cast<blk::Point*>(CreateBlock(macro->inner, "Point"))->SetName(u"K2");
  auto* point = static_cast<blk::Point*>(CreateBlock(&root, "Point"));
  point->SetName(u"ABCD");
  ScopedDialogLog log;
  int changes = 0;
  // Each refusal leaves the dialog open with the name unchanged and nothing reported as changed: a
  // Cyrillic "К" beside the inner point's Latin "K" too.
  DriveModal({AnswerOk(u""), AnswerOk(u"Q"), AnswerOk(u"\u041A2"), AnswerOk(u"ABCD")});
  EXPECT_EQ(point->PropertyDialog(&CountPointChange, &changes), kModalOk);
  PumpPending();
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_EQ(log.messages,
            (std::vector<std::u16string>{u"Введите название точки!", u"Точка с таким названием уже существует!",
                                         u"Название \"\u041A2\" (кириллица) похоже на название точки \"K2\" (латиница)!"}));
  // Three refusals add nothing; accepting the point's own name "ABCD" still counts as one change
  // and refits the width: 4 * 10 + 22 = 62.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(std::u16string(point->name), u"ABCD");
  EXPECT_EQ(point->width, 62) << "a name 40 pixels wide";

  // A new name: the width follows it; a cancel changes nothing.
  DriveModal({AnswerOk(u"Выход")});
  EXPECT_EQ(point->PropertyDialog(&CountPointChange, &changes), kModalOk);
  DriveModal({Leave(false)});
  EXPECT_EQ(point->PropertyDialog(&CountPointChange, &changes), kModalCancel);
  PumpPending();
  EXPECT_EQ(std::u16string(point->name), u"Выход");
  EXPECT_EQ(point->width, 5 * 10 + 22);
  // One for "ABCD" and one for the new name; the cancelled call got the same counter and left it
  // alone.
  EXPECT_EQ(changes, 2);
}

}  // namespace
