// Block ports and links (see ports.h).
#include "model/ports.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "model/block.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"

namespace blk {

namespace {

// What an input reads with nothing to read.
const double kNothingRead = 0.0;

// Default link route of input `index`: out 25 px, then back 40 px left of the input, 100 px down,
// each next input 8 px further so that parallel links do not overlap.
constexpr int32_t kRouteX1 = 25;
constexpr int32_t kRouteX2 = -40;
constexpr int32_t kRouteY = 100;
constexpr int32_t kRouteStep = 8;
// A link segment counts as visible when it meets the painted area widened by this much.
constexpr int32_t kLinkVisibilityMargin = 2;

// Copies before it frees, so `text` may point into the string being replaced.
void ReplaceText(char16_t*& owned, const char16_t* text) {
  char16_t* copy = CopyString(text);
  std::free(owned);
  owned = copy;
}

// min(a, b) <= v < max(a, b)
bool Between(int32_t v, int32_t a, int32_t b) { return std::min(a, b) <= v && v < std::max(a, b); }

// |a − b| without overflow for any pair of int32 values (saturated).
int32_t Distance(int32_t a, int32_t b) {
  // Widened to 64 bits first: INT32_MIN against INT32_MAX differs by 4294967295, which comes back
  // as INT32_MAX.
  int64_t d = static_cast<int64_t>(a) - b;
  if (d < 0) d = -d;
  return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

}  // namespace

// ---- Input -------------------------------------------------------------------------------------

Input::Input(Block* owner, const char16_t* nameText, const char16_t* descriptionText)
    : block(owner), index(owner->InputCount()), source(&kNothingRead) {
  // The index was taken before this input joins the list, so it equals the input's own position.
  // Input 2 starts with runs of 25 + 16 = 41 and -40 - 16 = -56.
  routeX1 = kRouteX1 + kRouteStep * index;
  routeX2 = kRouteX2 - kRouteStep * index;
  routeY = kRouteY;
  name = CopyString(nameText);
  description = CopyString(descriptionText);
  owner->inputs.push_back(this);
  owner->PublishInputSource(this);
}

Input::~Input() {
  // On a connected input this runs PointerChanged, which also publishes the source to the block
  // once more, so the block must still be alive here.
  connected = nullptr;  // leaves the output's readers
  std::free(name);
  std::free(description);
}

// Keeps the output's doubly linked list of readers in step with `connected`. PortPointer calls it
// only on a real change and after storing the new pointer, so Resolve below already sees the new
// output.
void Input::PointerChanged(Output* from, Output* to) {
  if (from) {
    (previousReader ? previousReader->nextReader : from->firstReader) = nextReader;
    if (nextReader) nextReader->previousReader = previousReader;
    previousReader = nextReader = nullptr;
  }
  if (to) {
    nextReader = to->firstReader;
    if (nextReader) nextReader->previousReader = this;
    to->firstReader = this;
  }
  Resolve();
}

// Caches an address, not a value, so a tick needs no call here. It must run whenever a pointer
// tested below or the output's slot changes, or GetValue would follow an old address.
void Input::Resolve() {
  if (directValue)
    source = directValue.get();
  else if (connected)
    source = connected->valuePointer ? connected->valuePointer.get() : connected->value.Slot();
  else
    source = &kNothingRead;
  block->PublishInputSource(this);
}

void Input::SetName(const char16_t* text) { ReplaceText(name, text); }
void Input::SetDescription(const char16_t* text) { ReplaceText(description, text); }

// An unconnected input writes 4 bytes, a connected one 20. The source block's id must not be 0,
// which Load takes as unconnected.
bool Input::Save(CStream* stream) const {
  if (!connected) return stream->WriteInt32(0);
  return stream->WriteInt32(connected->block->id) && stream->WriteInt32(connected->index) &&
         stream->WriteInt32(routeX1) && stream->WriteInt32(routeX2) && stream->WriteInt32(routeY);
}

bool Input::Load(CStream* stream) {
  sourceId = 0;
  if (!stream->ReadInt32(sourceId)) return false;
  if (sourceId == 0) return true;  // an unconnected input keeps its route
  // The route goes through locals, so a record cut short leaves the input's current route as it
  // was.
  int32_t x1 = 0, x2 = 0, yRun = 0;
  if (!stream->ReadInt32(sourceOutputIndex) || !stream->ReadInt32(x1) || !stream->ReadInt32(x2) ||
      !stream->ReadInt32(yRun))
    return false;
  routeX1 = ClampCoordinate(x1);
  routeX2 = ClampCoordinate(x2);
  routeY = ClampCoordinate(yRun);
  return true;
}

SchemePoint Input::GetConnector() const { return {block->x, block->y + connectorY}; }

int Input::GetRoute(SchemePoint corners[6]) const {
  if (!connected) return 0;
  return LinkRouteCorners(connected->GetConnector(), GetConnector(), routeX1, routeX2, routeY, corners);
}

// Tests each run as a thin rectangle: a horizontal run at y = 50 spans 48 to 52 and so still meets
// an area whose top is 51. An unconnected input has no corners, skips the loop and gives false.
bool Input::IsLinkVisible(const SchemeRect& area) const {
  SchemePoint corners[6];
  int count = GetRoute(corners);
  for (int i = 1; i < count; ++i) {
    const SchemePoint& a = corners[i - 1];
    const SchemePoint& b = corners[i];
    int32_t left = std::min(a.x, b.x) - kLinkVisibilityMargin;
    int32_t right = std::max(a.x, b.x) + kLinkVisibilityMargin;
    int32_t top = std::min(a.y, b.y) - kLinkVisibilityMargin;
    int32_t bottom = std::max(a.y, b.y) + kLinkVisibilityMargin;
    if (left < area.right && area.left < right && top < area.bottom && area.top < bottom) return true;
  }
  return false;
}

// Narrows `hit` in place: a candidate has to beat or match the hit.distance already there, so the
// caller sets the reach of the search in it beforehand.
void Input::HitTest(HitInfo& hit) {
  SchemePoint to = GetConnector();
  if (hit.filter == HIT_ANYTHING || hit.filter == HIT_ONLY_INPUTS) {
    int32_t dx = Distance(to.x, hit.x), dy = Distance(to.y, hit.y);
    if (dx < hit.distance && dy < hit.distance) {
      hit.kind = HIT_INPUT;
      hit.object = this;
      hit.distance = std::min(dx, dy);
    }
  }
  if (!connected || (hit.filter != HIT_ANYTHING && hit.filter != HIT_ONLY_LINKS)) return;

  // Runs in route order; each test compares with the distance the ones before it left.
  auto take = [&](int32_t distance, int32_t kind, bool strict) {
    // At equal distance the vertical runs and the return run take the hit from an earlier
    // candidate, while the runs at port level do not.
    if (strict ? distance < hit.distance : distance <= hit.distance) {
      hit.kind = kind;
      hit.object = this;
      hit.distance = distance;
    }
  };
  SchemePoint from = connected->GetConnector();
  int32_t runX = from.x + routeX1;
  // The same split as in LinkRouteCorners; the two must agree, or the runs tested would not be the
  // runs drawn.
  bool backward = to.x < from.x;
  int32_t nextLevel = backward ? from.y + routeY : to.y;
  if (Between(hit.x, from.x, runX)) take(Distance(from.y, hit.y), HIT_LINK_PORT_LEVEL, true);
  if (Between(hit.y, from.y, nextLevel)) take(Distance(runX, hit.x), HIT_LINK_X1, false);
  int32_t lastX = runX;
  if (backward) {
    int32_t backX = to.x + routeX2;
    if (Between(hit.x, runX, backX)) take(Distance(nextLevel, hit.y), HIT_LINK_Y, false);
    if (Between(hit.y, nextLevel, to.y)) take(Distance(backX, hit.x), HIT_LINK_X2, false);
    lastX = backX;
  }
  if (Between(hit.x, lastX, to.x)) take(Distance(to.y, hit.y), HIT_LINK_PORT_LEVEL, true);
}

int LinkRouteCorners(SchemePoint from, SchemePoint to, int32_t x1, int32_t x2, int32_t y, SchemePoint corners[6]) {
  int32_t runX = from.x + x1;
  corners[0] = from;
  corners[1] = {runX, from.y};
  if (to.x >= from.x) {
    corners[2] = {runX, to.y};
    corners[3] = to;
    return 4;
  }
  // From (200, 50) to (100, 80) with 25, -40 and 100 the corners are (200, 50), (225, 50), (225,
  // 150), (60, 150), (60, 80), (100, 80).
  int32_t returnY = from.y + y;
  int32_t backX = to.x + x2;
  corners[2] = {runX, returnY};
  corners[3] = {backX, returnY};
  corners[4] = {backX, to.y};
  corners[5] = to;
  return 6;
}

// ---- Output ------------------------------------------------------------------------------------

Output::Output(Block* owner, const char16_t* nameText, const char16_t* descriptionText)
    : block(owner), index(owner->OutputCount()) {
  name = CopyString(nameText);
  description = CopyString(descriptionText);
  owner->outputs.push_back(this);
  PublishSlot();
}

Output::~Output() {
  // Readers left behind read nothing instead of a destroyed output.
  while (Input* reader = firstReader) reader->connected = nullptr;
  std::free(name);
  std::free(description);
}

// Both arguments are ignored: each reader's Resolve looks at valuePointer afresh.
void Output::PointerChanged(double*, double*) { ResolveReaders(); }

void Output::ResolveReaders() {
  for (Input* reader = firstReader; reader; reader = reader->nextReader) reader->Resolve();
}

void Output::PublishSlot() { block->PublishOutputSlot(this); }

// The old slot is read here, so it must still be valid, and the new one must last until the next
// move. Readers may hold the raw address of the value, so they are resolved again after the
// switch.
void Output::MoveValueTo(double* slot) {
  if (slot == value.slot_) return;
  *slot = *value.slot_;
  value.slot_ = slot;
  PublishSlot();
  ResolveReaders();
}

void Output::MoveValueHome() { MoveValueTo(&value.home_); }

void Output::SetName(const char16_t* text) { ReplaceText(name, text); }
void Output::SetDescription(const char16_t* text) { ReplaceText(description, text); }

// Searches the blocks of the scheme instead of the reader list; each `connected` cleared here
// unlinks its input through PointerChanged.
void Output::DisconnectReaders() {
  if (!block->scheme) {
    for (Input* input : block->inputs)  // a block outside a scheme can only feed itself
      if (input->connected == this) input->connected = nullptr;
    return;
  }
  for (Block* b = block->scheme->firstBlock; b; b = b->next)
    for (Input* input : b->inputs)
      if (input->connected == this) input->connected = nullptr;
}

SchemePoint Output::GetConnector() const { return {block->x + block->width, block->y + connectorY}; }

}  // namespace blk
