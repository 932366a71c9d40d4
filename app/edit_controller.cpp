// The scheme editor's state machine and scrolling arithmetic.
#include "app/edit_controller.h"

#include <cstdlib>

#include "model/block.h"
#include "model/ports.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/variable_usage.h"

namespace {

// Route of a link dropped on input `index`: it leaves its output further out and comes back
// lower the higher the input's index, so the links of one block do not lie on each other.
constexpr int32_t kDroppedRouteX1 = 25;
constexpr int32_t kDroppedRouteX2 = -40;
constexpr int32_t kDroppedRouteY = 100;
constexpr int32_t kRouteSpacing = 8;
// Shape of a link while it is pulled out of an output; Connect replaces it with the dropped route
// once the link lands on an input.
constexpr int32_t kNewLinkRouteX2 = -40;
constexpr int32_t kNewLinkRouteY = 100;

SchemePoint Minus(SchemePoint a, SchemePoint b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

// The search radius and filter go in, and the kind and object come back. Callers cast `object` by
// kind: a block for HIT_BLOCK, an output for HIT_OUTPUT, and an input for HIT_INPUT and for the
// link kinds, since a link is stored in its input.
HitInfo EditController::Hit(SchemePoint p, int32_t filter) {
  HitInfo hit;
  hit.x = p.x;
  hit.y = p.y;
  hit.distance = kHitDistance;
  hit.filter = filter;
  scheme->HitTest(hit);
  return hit;
}

// Opens a change in the view; on false the callers leave the scheme as it is. Each change started
// here also ends a run of arrow moves, so the next arrow key opens a change of its own.
bool EditController::BeginChange() {
  keyMoveSnapshotPending = true;
  return view->BeginChange();
}

// Opens at most one change between press and release. If the view refuses, the flag stays false
// and EndGestureChange will not close a change that was never opened.
bool EditController::BeginGestureChange() {
  if (gestureChanging) return true;  // a link detached and dropped again is one change
  gestureChanging = BeginChange();
  return gestureChanging;
}

void EditController::EndGestureChange() {
  if (!gestureChanging) return;
  gestureChanging = false;
  view->EndChange();
}

bool EditController::AnySelected() const {
  for (blk::Block* b = scheme->firstBlock; b; b = b->next)
    if (b->flags & blk::BLOCK_SELECTED) return true;
  return false;
}

void EditController::SelectAll() {
  for (blk::Block* b = scheme->firstBlock; b; b = b->next) b->flags |= blk::BLOCK_SELECTED;
  view->CommandsChanged();
  view->Repaint();
}

// Returns whether a block had been selected; the view is told only in that case.
bool EditController::DeselectAll() {
  bool any = false;
  for (blk::Block* b = scheme->firstBlock; b; b = b->next) {
    if (b->flags & blk::BLOCK_SELECTED) any = true;
    b->flags &= ~blk::BLOCK_SELECTED;
  }
  if (any) {
    view->Repaint();
    view->CommandsChanged();
  }
  return any;
}

// Either axis is enough, but the distance must be exceeded: a move of exactly kDragThreshold still
// counts as a click.
bool EditController::PastThreshold(SchemePoint p) const {
  return std::abs(p.x - pressPoint.x) > kDragThreshold || std::abs(p.y - pressPoint.y) > kDragThreshold;
}

// Only the pointer is kept, so the class name must stay valid until the block is placed or placing
// ends. Null leaves the mode.
void EditController::SetPlacing(const char* className) {
  placeClass = className;
  mode = className ? EDIT_PLACE : EDIT_IDLE;
}

// Cutting and placing exclude each other, so a class waiting to be placed is dropped.
void EditController::SetCutMode(bool on) {
  placeClass = nullptr;
  mode = on ? EDIT_CUT : EDIT_IDLE;
}

// Clears the pointers without following them, unlike DropHighlight, so it can be called when the
// objects are already gone. Cutting and placing hold no scheme object and go on; a drag or a
// half-drawn link is abandoned.
void EditController::ForgetSchemeObjects() {
  highlightedLink = nullptr;
  modeInput = nullptr;
  modeOutput = nullptr;
  if (mode != EDIT_CUT && mode != EDIT_PLACE) mode = EDIT_IDLE;
}

// Writes to the highlighted input, which must therefore still exist.
void EditController::DropHighlight() {
  if (highlightedLink) highlightedLink->highlighted = false;
  highlightedLink = nullptr;
}

// ---- Mouse down --------------------------------------------------------------------------------

void EditController::OnMouseDown(SchemePoint p, bool ctrl, bool shift) {
  mouseDown = true;
  // pressPoint is the origin for the drag threshold, the selection band and the route dragging.
  pressPoint = currentPoint = p;
  if (mode == EDIT_PLACE) {
    PlaceBlock(p);
  } else if (mode == EDIT_CUT) {
    CutLinkAt(p);
  } else {
    PressIdle(p, ctrl, shift);
  }
}

void EditController::PlaceBlock(SchemePoint p) {
  // The class is taken and the mode reset before anything can fail, so each way out of this method
  // leaves placing mode.
  const char* className = placeClass;
  placeClass = nullptr;
  mode = EDIT_IDLE;
  if (!BeginChange()) {
    view->PlacingEnded();
    return;
  }
  view->MarkChange();
  DeselectAll();
  blk::Block* block = CreateBlock(scheme, className);  // an unknown class is reported there
  view->PlacingEnded();
  if (!block) {
    // The change is already open and must be closed even though it holds no new block.
    view->EndChange();  // nothing was placed
    return;
  }
  // The block is centred on the click: a width of 40 clicked at x = 100 gives x = 80.
  block->x = p.x - block->width / 2;
  block->y = p.y - block->height / 2;
  view->Repaint();
  view->ContentsMoved();
  const int32_t id = block->id;
  // The block may destroy itself there (a view point whose naming is cancelled): it is looked
  // for again by its id, never through the pointer.
  view->BlockPlaced(block);
  mouseDown = false;  // a dialog shown there took the button's release
  if (FindBlockById(scheme, id)) view->ContentsMoved();  // it may have grown to fit a name
  view->Repaint();
  // Closed after BlockPlaced, so that what the view does to the new block there falls inside the
  // same change.
  view->EndChange();
}

void EditController::CutLinkAt(SchemePoint p) {
  HitInfo hit = Hit(p, HIT_ONLY_LINKS);
  // Kinds from this level up are links, whose object is the input that holds them; anything lower
  // means no link was hit.
  if (hit.kind < HIT_LINK_PORT_LEVEL) return;
  view->SetCursor(CURSOR_CUT_NOW, true);
  if (!BeginChange()) return;
  view->MarkChange();
  auto* input = static_cast<blk::Input*>(hit.object);
  input->highlighted = false;
  highlightedLink = nullptr;
  // This pointer is the whole link, so clearing it removes the link and the output needs no
  // update.
  input->connected = nullptr;
  view->Repaint();
  view->EndChange();
}

// Runs for a press outside placing and cutting, and picks the mode that OnMouseMove and OnMouseUp
// then follow. Nothing here changes the scheme beyond the selection flags, so no change is opened
// yet.
void EditController::PressIdle(SchemePoint p, bool ctrl, bool shift) {
  HitInfo hit = Hit(p, HIT_ANYTHING);
  const bool adding = ctrl || shift;
  switch (hit.kind) {
    case HIT_BLOCK: {
      auto* block = static_cast<blk::Block*>(hit.object);
      if (block->flags & blk::BLOCK_SELECTED) {
        // A plain press on a selected block keeps the selection, since it may start a drag of all
        // selected blocks. With Ctrl or Shift the block is taken out instead.
        if (!adding) {
          mode = EDIT_PRESS_SELECTED;
          return;
        }
        block->flags &= ~blk::BLOCK_SELECTED;
      } else {
        if (!adding) DeselectAll();
        // The mode stays idle, so this press only selects; dragging takes another press on the
        // block.
        block->flags |= blk::BLOCK_SELECTED;
      }
      view->Repaint();
      view->CommandsChanged();
      return;
    }
    case HIT_INPUT: {
      auto* input = static_cast<blk::Input*>(hit.object);
      modeInput = input;
      // A connected input waits for the threshold, so a mere click does not detach its link. A
      // free input starts a new link at once, with its own connector as the fixed end and the
      // cursor as the other.
      if (input->connected) {
        mode = EDIT_PRESS_INPUT;
      } else {
        mode = EDIT_LINK_FROM_INPUT;
        linkTo = input->GetConnector();
        linkFrom = p;
        linkRoute[0] = input->routeX1;
        linkRoute[1] = input->routeX2;
        linkRoute[2] = input->routeY;
      }
      return;
    }
    case HIT_OUTPUT: {
      auto* output = static_cast<blk::Output*>(hit.object);
      mode = EDIT_LINK_FROM_OUTPUT;
      modeOutput = output;
      linkFrom = output->GetConnector();
      linkTo = p;
      // Links from neighbouring outputs start 8 units apart: output 2 turns 16 units further out
      // than output 0.
      linkRoute[0] = kNewLinkRouteX1 + kRouteSpacing * output->index;
      linkRoute[1] = kNewLinkRouteX2;
      linkRoute[2] = kNewLinkRouteY;
      return;
    }
    case HIT_LINK_X1:
    case HIT_LINK_X2:
    case HIT_LINK_Y: {
      // A click on a link only shows it: the snapshot and the changed mark come once the segment
      // is dragged past the threshold, as for blocks.
      modeInput = static_cast<blk::Input*>(hit.object);
      routeMoved = false;
      routeAtPress[0] = modeInput->routeX1;
      routeAtPress[1] = modeInput->routeX2;
      routeAtPress[2] = modeInput->routeY;
      mode = hit.kind == HIT_LINK_X1 ? EDIT_ROUTE_X1 : hit.kind == HIT_LINK_X2 ? EDIT_ROUTE_X2 : EDIT_ROUTE_Y;
      return;
    }
    default:
      // With Ctrl or Shift the old selection stays, and the band adds to it on release.
      if (!adding) DeselectAll();
      mode = EDIT_BAND;
      return;
  }
}

// ---- Mouse move --------------------------------------------------------------------------------

void EditController::FollowLink(const HitInfo& hit) {
  blk::Input* hovered = hit.kind >= HIT_LINK_PORT_LEVEL ? static_cast<blk::Input*>(hit.object) : nullptr;
  // Most moves stay on the same link or on none; returning here avoids a repaint for each of them.
  if (hovered == highlightedLink) return;
  DropHighlight();
  if (hovered) {
    hovered->highlighted = true;
    highlightedLink = hovered;
  }
  view->Repaint();
}

void EditController::HoverIdle(SchemePoint p) {
  HitInfo hit = Hit(p, HIT_ANYTHING);
  FollowLink(hit);
  switch (hit.kind) {
    case HIT_BLOCK: {
      auto* block = static_cast<blk::Block*>(hit.object);
      view->SetCursor(block->flags & blk::BLOCK_SELECTED ? CURSOR_SELECTED_BLOCK : CURSOR_BLOCK, false);
      view->SetHint(block->displayName);
      break;
    }
    case HIT_INPUT:
      view->SetCursor(CURSOR_CROSS, false);
      view->SetHint(static_cast<blk::Input*>(hit.object)->description);
      break;
    case HIT_OUTPUT:
      view->SetCursor(CURSOR_CROSS, false);
      view->SetHint(static_cast<blk::Output*>(hit.object)->description);
      break;
    case HIT_LINK_X1:
    case HIT_LINK_X2:
      view->SetCursor(CURSOR_LINK_X, false);
      view->SetHint(nullptr);
      break;
    case HIT_LINK_Y:
      view->SetCursor(CURSOR_LINK_Y, false);
      view->SetHint(nullptr);
      break;
    default:
      view->SetCursor(CURSOR_ARROW, false);
      view->SetHint(nullptr);
      break;
  }
}

// Advances the gesture begun by the press. Changes to blocks and links wait until the threshold is
// passed and BeginGestureChange has succeeded; when it is refused the mode falls back to idle, and
// the rest of the movement only hovers.
void EditController::OnMouseMove(SchemePoint p) {
  switch (mode) {
    case EDIT_IDLE:
      HoverIdle(p);
      break;
    case EDIT_PLACE:
      view->SetCursor(CURSOR_PLACE, false);
      view->SetHint(nullptr);
      break;
    case EDIT_PRESS_SELECTED:
      view->SetCursor(CURSOR_SELECTED_BLOCK, false);
      if (PastThreshold(p)) {
        if (!BeginGestureChange()) {
          mode = EDIT_IDLE;
          break;
        }
        // No block moves yet. pressPoint still holds the press, so the next move carries the
        // blocks the whole way from there and the threshold distance is not lost.
        mode = EDIT_DRAG;
        view->MarkChange();
      }
      break;
    case EDIT_DRAG: {
      view->SetCursor(CURSOR_SELECTED_BLOCK, false);
      // The step since the last move, because pressPoint is advanced below: a press at 10 followed
      // by moves to 15 and 18 shifts the blocks by 5 and then 3.
      SchemePoint d = Minus(p, pressPoint);
      for (blk::Block* b = scheme->firstBlock; b; b = b->next)
        if (b->flags & blk::BLOCK_SELECTED) {
          b->x += d.x;
          b->y += d.y;
        }
      pressPoint = p;
      view->Repaint();
      break;
    }
    case EDIT_BAND:
      view->SetCursor(CURSOR_ARROW, false);
      // Set before the repaint, so that a view painting at once already has the new corner of the
      // band.
      currentPoint = p;
      view->Repaint();
      break;
    case EDIT_LINK_FROM_OUTPUT: {
      linkTo = p;
      // The vertical segment sits halfway to the cursor: from x = 100 to x = 300 the offset is 200
      // - 100 = 100. With the cursor level with the output or left of it there is no room between
      // them, and the fixed offset is used.
      linkRoute[0] = linkFrom.x < p.x ? (p.x + linkFrom.x) / 2 - linkFrom.x : kNewLinkRouteX1;
      view->Repaint();
      HitInfo hit = Hit(p, HIT_ONLY_INPUTS);
      view->SetCursor(hit.kind == HIT_INPUT ? CURSOR_CROSS : CURSOR_ARROW, false);
      view->SetHint(hit.kind == HIT_INPUT ? static_cast<blk::Input*>(hit.object)->description : nullptr);
      break;
    }
    case EDIT_PRESS_INPUT:
      view->SetCursor(CURSOR_CROSS, false);
      if (PastThreshold(p)) {
        if (!BeginGestureChange()) {
          mode = EDIT_IDLE;
          break;
        }
        view->MarkChange();
        mode = EDIT_LINK_FROM_INPUT;
        // The link is detached here and goes on as one being drawn towards an output. Its old
        // route is copied so that its shape carries over. Dropped anywhere but on an output, it
        // stays removed.
        modeInput->connected = nullptr;
        linkTo = modeInput->GetConnector();
        linkRoute[0] = modeInput->routeX1;
        linkRoute[1] = modeInput->routeX2;
        linkRoute[2] = modeInput->routeY;
        linkFrom = p;
        view->Repaint();
      }
      break;
    case EDIT_LINK_FROM_INPUT: {
      linkFrom = p;
      // Mirror of the case above: the cursor is now the link's start, so the offset is counted
      // from it. A cursor at 100 and an input at 300 again give 100.
      linkRoute[0] = p.x < linkTo.x ? (p.x + linkTo.x) / 2 - p.x : kNewLinkRouteX1;
      view->Repaint();
      HitInfo hit = Hit(p, HIT_ONLY_OUTPUTS);
      view->SetCursor(hit.kind == HIT_OUTPUT ? CURSOR_CROSS : CURSOR_ARROW, false);
      view->SetHint(hit.kind == HIT_OUTPUT ? static_cast<blk::Output*>(hit.object)->description : nullptr);
      break;
    }
    case EDIT_ROUTE_X1:
    case EDIT_ROUTE_X2:
    case EDIT_ROUTE_Y: {
      view->SetCursor(CURSOR_LINK_X, false);
      if (!modeInput || !modeInput->connected) break;
      if (!routeMoved) {
        if (!PastThreshold(p)) break;
        if (!BeginGestureChange()) {
          mode = EDIT_IDLE;
          break;
        }
        view->MarkChange();
        routeMoved = true;
      }
      // The segment keeps its distance from the cursor: it moves by the cursor's way from the press.
      if (mode == EDIT_ROUTE_X1) modeInput->routeX1 = routeAtPress[0] + (p.x - pressPoint.x);
      if (mode == EDIT_ROUTE_X2) modeInput->routeX2 = routeAtPress[1] + (p.x - pressPoint.x);
      // The way is counted from the press, as pressPoint does not move in this mode: a saved
      // routeY of 100, pressed at y = 50 and dragged to y = 65, becomes 115.
      if (mode == EDIT_ROUTE_Y) modeInput->routeY = routeAtPress[2] + (p.y - pressPoint.y);
      view->Repaint();
      break;
    }
    case EDIT_CUT:
      view->SetCursor(CURSOR_CUT, false);
      // Highlights the link under the cursor, the one a click would cut.
      FollowLink(Hit(p, HIT_ONLY_LINKS));
      break;
    default:
      break;
  }
  currentPoint = p;
}

// ---- Mouse up ----------------------------------------------------------------------------------

void EditController::Connect(blk::Input* input, blk::Output* output) {
  // When the link was detached in this same gesture, the change is already open and this goes
  // straight on.
  if (!BeginGestureChange()) return;
  view->MarkChange();
  // An input holds a single link, so one it already had is replaced.
  input->connected = output;
  // Input 2 gets routeX1 = 16 + 25 = 41 and routeX2 = -16 - 40 = -56, input 0 gets 25 and -40.
  input->routeX1 = kRouteSpacing * input->index + kDroppedRouteX1;
  input->routeX2 = -kRouteSpacing * input->index + kDroppedRouteX2;
  input->routeY = kDroppedRouteY;
  view->ContentsMoved();
}

void EditController::OnMouseUp(SchemePoint p) {
  mouseDown = false;
  switch (mode) {
    case EDIT_DRAG:
    case EDIT_ROUTE_X1:
    case EDIT_ROUTE_X2:
    case EDIT_ROUTE_Y:
      mode = EDIT_IDLE;
      view->ContentsMoved();
      break;
    case EDIT_BAND: {
      // Puts the corners in order so the band may be drawn in any direction: pressed at (200, 150)
      // and released at (100, 50), it spans 100 to 200 across and 50 to 150 down.
      const int32_t left = p.x < pressPoint.x ? p.x : pressPoint.x, right = p.x < pressPoint.x ? pressPoint.x : p.x;
      const int32_t top = p.y < pressPoint.y ? p.y : pressPoint.y, bottom = p.y < pressPoint.y ? pressPoint.y : p.y;
      // Blocks must lie wholly inside. The left and top edges may touch the band, the right and
      // bottom may not: in a band from 100 to 200, a block at 100 fits with a width of 99 but not
      // of 100.
      for (blk::Block* b = scheme->firstBlock; b; b = b->next)
        if (left <= b->x && b->x + b->width < right && top <= b->y && b->y + b->height < bottom)
          b->flags |= blk::BLOCK_SELECTED;
      mode = EDIT_IDLE;
      view->Repaint();
      view->CommandsChanged();
      break;
    }
    case EDIT_LINK_FROM_OUTPUT: {
      HitInfo hit = Hit(p, HIT_ONLY_INPUTS);
      // Released anywhere else, the drawn link simply vanishes, as it was never part of the
      // scheme.
      if (hit.kind == HIT_INPUT && modeOutput) Connect(static_cast<blk::Input*>(hit.object), modeOutput);
      mode = EDIT_IDLE;
      view->Repaint();
      break;
    }
    case EDIT_LINK_FROM_INPUT: {
      HitInfo hit = Hit(p, HIT_ONLY_OUTPUTS);
      if (hit.kind == HIT_OUTPUT && modeInput) Connect(modeInput, static_cast<blk::Output*>(hit.object));
      mode = EDIT_IDLE;
      view->Repaint();
      break;
    }
    case EDIT_CUT:
      // The mode is kept, so several links can be cut one after another until cutting is switched
      // off.
      view->SetCursor(CURSOR_CUT, true);
      break;
    default:
      mode = EDIT_IDLE;
      break;
  }
  // These point into the scheme and are valid for one gesture only.
  modeInput = nullptr;
  modeOutput = nullptr;
  // Blocks dragged back where they were, a link dropped again where it was: no change is left.
  EndGestureChange();
}

// ---- Keys --------------------------------------------------------------------------------------

bool EditController::OnKeyDown(int key, bool ctrl) {
  // Escape is taken only in these two modes; otherwise false leaves the key to the caller.
  if (key == kKeyEscape && (mode == EDIT_PLACE || mode == EDIT_CUT)) {
    if (mode == EDIT_PLACE) view->PlacingEnded();
    else view->CutModeEnded();
    mode = EDIT_IDLE;
    placeClass = nullptr;
    return true;
  }
  // The range test relies on the arrow codes being consecutive, with left the lowest and down the
  // highest.
  if (key < kKeyLeft || key > kKeyDown) return false;
  if (!AnySelected()) return false;
  if (keyMoveSnapshotPending) {
    // A refused change still consumes the key, but nothing moves.
    if (!BeginChange()) return true;
    // Must follow BeginChange, which sets the flag again.
    keyMoveSnapshotPending = false;  // a run of arrow moves is one change
  }
  const int32_t step = ctrl ? kArrowStepControl : kArrowStep;
  const int32_t dx = key == kKeyLeft ? -step : key == kKeyRight ? step : 0;
  const int32_t dy = key == kKeyUp ? -step : key == kKeyDown ? step : 0;
  for (blk::Block* b = scheme->firstBlock; b; b = b->next)
    if (b->flags & blk::BLOCK_SELECTED) {
      b->x += dx;
      b->y += dy;
    }
  view->MarkChange();  // taken back where the run brings the blocks back where they were
  view->ContentsMoved();
  view->Repaint();
  return true;
}

// ---- Scrolling ---------------------------------------------------------------------------------

SchemePoint AutoScrollStep(SchemePoint c, const SchemeRect& client) {
  // The axes are independent, and a point inside the client area or on its edge gives 0. Up to
  // kAutoScrollFar outside the step is the near one, beyond that the far one, signed towards the
  // cursor.
  SchemePoint step = {0, 0};
  if (c.x < client.left) step.x = c.x < client.left - kAutoScrollFar ? -kAutoScrollFar : -kAutoScrollNear;
  else if (c.x > client.right) step.x = c.x > client.right + kAutoScrollFar ? kAutoScrollFar : kAutoScrollNear;
  if (c.y < client.top) step.y = c.y < client.top - kAutoScrollFar ? -kAutoScrollFar : -kAutoScrollNear;
  else if (c.y > client.bottom) step.y = c.y > client.bottom + kAutoScrollFar ? kAutoScrollFar : kAutoScrollNear;
  return step;
}

SchemePoint OffsetShowingBlock(const blk::Block& b, const SchemeRect& client, SchemePoint offset) {
  // With a right edge of 300 and a margin of 10, a block at 400 of width 50 moves offset.x from 0
  // to 160 and appears at 240 to 290. The left test comes second, so a block wider than the view
  // shows its left edge; top and bottom work alike.
  if (b.x + b.width - offset.x + kViewMargin > client.right) offset.x = b.x + b.width - client.right + kViewMargin;
  if (b.x - offset.x < kViewMargin) offset.x = b.x - kViewMargin;
  if (b.y + b.height - offset.y + kViewMargin > client.bottom) offset.y = b.y + b.height - client.bottom + kViewMargin;
  if (b.y - offset.y < kViewMargin) offset.y = b.y - kViewMargin;
  return offset;
}

SchemeRect SchemeExtent(const Scheme* scheme) {
  // The rectangle starts as the margin point, which is also the answer for an empty scheme, and
  // the blocks' bounds are then added to it.
  SchemeRect r = {kViewMargin, kViewMargin, kViewMargin, kViewMargin};
  for (const blk::Block* b = scheme->firstBlock; b; b = b->next) b->GetBounds(r);
  return r;
}

SchemeRect SelectionRect(const Scheme* scheme) {
  SchemeRect r = {kViewMargin, kViewMargin, kViewMargin, kViewMargin};
  bool first = true;
  for (const blk::Block* b = scheme->firstBlock; b; b = b->next) {
    if (!(b->flags & blk::BLOCK_SELECTED)) continue;
    // Restarts the rectangle at the first selected block, so that the margin point does not
    // stretch the result. With nothing selected the margin point is what is returned.
    if (first) r = {b->x, b->y, b->x, b->y};
    first = false;
    b->GetBounds(r);
  }
  return r;
}
