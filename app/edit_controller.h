// EditController: the scheme editor's mouse and keyboard state machine (placing, selecting,
// dragging, the rubber band, drawing and re-routing links, cutting links, arrow moves) over a
// scheme, its hit test and a small view interface; and the editor's scrolling arithmetic. It knows
// no window: the editor window translates its messages into these calls.
#pragma once
#include <cstdint>

#include "model/geometry.h"

class Scheme;
namespace blk {
class Block;
class Input;
class Output;
}

// What the controller asks of the window that shows the scheme.
class EditView {
 public:
  virtual ~EditView() = default;
  virtual void Repaint() = 0;
  // The cursor shown over the window from now on; `now` also shows it at once.
  virtual void SetCursor(int index, bool now) = 0;
  // The hover hint (null: none).
  virtual void SetHint(const char16_t* text) = 0;
  // A change of the scheme starts (a change begun before ends first): it is recorded, its undo
  // step and the modified mark, only where it leaves the scheme's record differing from the record
  // now. False: the change must not be made.
  virtual bool BeginChange() = 0;
  // The change begun has moved or linked something: the mark shows now, and is taken back where
  // the scheme turns out the same as before.
  virtual void MarkChange() = 0;
  // The change begun ends: an undo step and the mark where the scheme differs, else nothing.
  virtual void EndChange() = 0;
  // The selection changed: the edit commands follow it.
  virtual void CommandsChanged() = 0;
  // Blocks or links moved: the scroll range follows them.
  virtual void ContentsMoved() = 0;
  // Placing ended: the pressed palette button is released.
  virtual void PlacingEnded() = 0;
  // Cut mode ended from the keyboard: the "Срезать" toggle is released.
  virtual void CutModeEnded() = 0;
  // A block was placed by the user (its first chance to ask for something).
  virtual void BlockPlaced(blk::Block* block) = 0;
};

enum EditMode : int32_t {
  EDIT_IDLE = 0,
  EDIT_PLACE = 1,             // waiting to place a block of placeClass
  EDIT_PRESS_SELECTED = 2,    // pressed on a selected block, not yet past the threshold
  EDIT_DRAG = 3,              // dragging the selected blocks
  EDIT_BAND = 4,              // rubber-band selection
  EDIT_LINK_FROM_OUTPUT = 5,  // drawing a link from modeOutput
  EDIT_PRESS_INPUT = 6,       // pressed on the connector of a connected modeInput
  EDIT_LINK_FROM_INPUT = 7,   // drawing a link from modeInput towards an output
  EDIT_ROUTE_X1 = 8,          // dragging modeInput's link's first vertical run
  EDIT_ROUTE_X2 = 9,          // dragging its last vertical run
  EDIT_ROUTE_Y = 10,          // dragging its middle horizontal run
  EDIT_CUT = 11,              // a click removes a link
};

// Indexes into the toolkit's cursor table.
enum EditCursor : int32_t {
  CURSOR_ARROW = 0,
  CURSOR_CROSS = 1,
  CURSOR_SELECTED_BLOCK = 2,
  CURSOR_LINK_Y = 9,
  CURSOR_LINK_X = 10,
  CURSOR_BLOCK = 13,
  CURSOR_CUT = 14,
  CURSOR_CUT_NOW = 15,
  CURSOR_PLACE = 16,
};

// The keys the controller handles: the Windows virtual-key codes.
constexpr int kKeyEscape = 0x1B;
constexpr int kKeyLeft = 0x25;
constexpr int kKeyUp = 0x26;
constexpr int kKeyRight = 0x27;
constexpr int kKeyDown = 0x28;

constexpr int32_t kHitDistance = 10;       // how near the cursor must be to a block, port or link
constexpr int32_t kDragThreshold = 8;      // a press moves nothing until the cursor leaves this
constexpr int32_t kArrowStep = 1;
constexpr int32_t kArrowStepControl = 10;
constexpr int32_t kViewMargin = 10;        // room kept around the scheme and a block shown
constexpr int32_t kAutoScrollNear = 40;    // per tick while the cursor is just outside the window
constexpr int32_t kAutoScrollFar = 100;    // per tick beyond kAutoScrollFar outside
constexpr int32_t kNewLinkRouteX1 = 40;    // first run of a link being drawn from output 0

class EditController {
 public:
  EditController(Scheme* scheme, EditView* view) : scheme(scheme), view(view) {}

  // Scheme coordinates; the right button acts as the left.
  void OnMouseDown(SchemePoint p, bool ctrl, bool shift);
  void OnMouseMove(SchemePoint p);
  void OnMouseUp(SchemePoint p);
  // Escape and the arrows; false for a key the controller leaves to others.
  bool OnKeyDown(int key, bool ctrl);

  // Placing mode with the class (null: back to idle).
  void SetPlacing(const char* className);
  void SetCutMode(bool on);
  // Blocks were replaced or deleted behind the controller's back: it forgets every pointer into
  // the scheme (without touching them) and goes idle; cut and placing modes stay.
  void ForgetSchemeObjects();
  // Clears the hovered link's highlight (before the editor's own structural changes).
  void DropHighlight();
  // Begins a change of the view (and a new run of arrow moves).
  bool BeginChange();
  // The change of one press to release: begun once, ended at the release.
  bool BeginGestureChange();
  void EndGestureChange();

  bool AnySelected() const;
  void SelectAll();

  Scheme* scheme;
  EditView* view;
  int32_t mode = EDIT_IDLE;
  const char* placeClass = nullptr;
  blk::Input* modeInput = nullptr;
  blk::Output* modeOutput = nullptr;
  SchemePoint linkFrom = {0, 0};
  SchemePoint linkTo = {0, 0};
  int32_t linkRoute[3] = {0, 0, 0};  // x1, x2, y of the link being drawn
  int32_t routeAtPress[3] = {0, 0, 0};  // x1, x2, y of the link whose segment is pressed
  bool routeMoved = false;              // that segment was dragged past the threshold
  SchemePoint currentPoint = {0, 0};
  SchemePoint pressPoint = {0, 0};
  blk::Input* highlightedLink = nullptr;
  bool mouseDown = false;
  // The next arrow move begins a change of its own; the moves until then are one change.
  bool keyMoveSnapshotPending = true;
  bool gestureChanging = false;  // the mouse's press to release has begun a change

 private:
  HitInfo Hit(SchemePoint p, int32_t filter);
  // Clears every selection; true when one was selected.
  bool DeselectAll();
  void PressIdle(SchemePoint p, bool ctrl, bool shift);
  void PlaceBlock(SchemePoint p);
  void CutLinkAt(SchemePoint p);
  void HoverIdle(SchemePoint p);
  // The highlight follows the link at p (repainting when it changes).
  void FollowLink(const HitInfo& hit);
  void Connect(blk::Input* input, blk::Output* output);
  bool PastThreshold(SchemePoint p) const;
};

// Amount one auto-scroll tick scrolls for client point c against the client rectangle.
SchemePoint AutoScrollStep(SchemePoint c, const SchemeRect& client);
// The scroll offset after bringing `block` into view with a margin on both axes.
SchemePoint OffsetShowingBlock(const blk::Block& block, const SchemeRect& client, SchemePoint offset);
// The rectangle of every block and link of the scheme: (10, 10, 10, 10) grown by each block.
SchemeRect SchemeExtent(const Scheme* scheme);
// The selected blocks with their input links: from the first selected block's corner, grown by
// each; (10, 10, 10, 10) when nothing is selected.
SchemeRect SelectionRect(const Scheme* scheme);
