// View points and junctions (see points.h).
#include "model/points.h"

#include <cstdlib>
#include <new>

#include "model/limits.h"
#include "model/notifier.h"
#include "model/point_names.h"
#include "model/random.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"

namespace blk {

namespace {
constexpr int32_t kPointWidth = 22;
constexpr int32_t kPointHeight = 20;
// Half of kPointHeight, so the connector sits midway down the point's side.
constexpr int32_t kPortLevel = 10;
// A named point is as wide as its name in this font plus the room of the dot.
constexpr char16_t kNameFont[] = u"Arial";
constexpr int32_t kNameFontHeight = -12;
constexpr int32_t kLinkPointWidth = 24;
constexpr int32_t kLinkPointHeight = 8;
// A random colour is drawn again while its channels add up to this or more (too light to see).
constexpr int kColourBrightnessLimit = 460;
}  // namespace

// ---- Point -------------------------------------------------------------------------------------

Block* Point::Create(Scheme* scheme) { return new (std::nothrow) Point(scheme); }

// The Input is not kept here because it enters itself into `inputs`, which the next line already
// reads. The point then joins the tail of its scheme's list of points, so the list runs in order
// of creation; without a scheme it is in no list.
Point::Point(Scheme* scheme) : Block(scheme) {
  width = kPointWidth;
  height = kPointHeight;
  new Input(this, nullptr, u"Точка");
  inputs[0]->connectorY = kPortLevel;
  if (scheme) {
    previousPoint = scheme->lastPoint;
    (scheme->lastPoint ? scheme->lastPoint->nextPoint : scheme->firstPoint) = this;
    scheme->lastPoint = this;
  }
}

// Unlinks the point through its neighbours, or through the scheme's first and last pointers at the
// ends of the list, so the scheme must still exist here.
Point::~Point() {
  if (scheme) {
    (previousPoint ? previousPoint->nextPoint : scheme->firstPoint) = nextPoint;
    (nextPoint ? nextPoint->previousPoint : scheme->lastPoint) = previousPoint;
  }
  std::free(name);
}

void Point::SetName(const char16_t* text) {
  // Copied before the old name is freed, so `text` may be the point's own name. An empty text is
  // stored as null.
  char16_t* copy = text && *text ? CopyString(text) : nullptr;
  std::free(name);
  name = copy;
}

bool Point::TakeFreeName() {
  // The point itself is left out of the comparison, so a letter it already holds counts as free.
  // Without a scheme the index is empty and the letter is A.
  const char16_t letter = FirstFreeLetter(PointNames(scheme ? scheme->GetRoot() : nullptr), this);
  if (!letter) return false;
  const char16_t name[2] = {letter, 0};
  SetName(name);
  return true;
}

void Point::ChooseRandomColour() {
  int r1, r2, r3;
  do {
    r1 = static_cast<uint8_t>(Rand() * 255 / kRandMax);
    r2 = static_cast<uint8_t>(Rand() * 255 / kRandMax);
    r3 = static_cast<uint8_t>(Rand() * 255 / kRandMax);
  } while (r1 + r2 + r3 >= kColourBrightnessLimit);
  // r3 fills the low byte, r1 the second and r2 the third: r1 = 0x10, r2 = 0x20, r3 = 0x30 give
  // 0x201030.
  colour = static_cast<uint32_t>(r3) | static_cast<uint32_t>(r1) << 8 | static_cast<uint32_t>(r2) << 16;
}

void Point::FitWidthToName() {
  Notifier& notifier = GetNotifier();
  if (!notifier.CanMeasureText()) return;
  const int32_t nameWidth = name ? notifier.MeasureText(name, kNameFont, kNameFontHeight, 0).width : 0;
  // A name measured at 30 gives 52 before clamping, an unnamed point 22.
  width = ClampSize(nameWidth + kPointWidth);
}

bool Point::Save(CStream* stream) {
  // Load reads these fields in the same order, so a change here needs the same one there.
  return SaveCommon(stream) && stream->WriteWString(name) && stream->WriteByte(shown ? 1 : 0) &&
         stream->WriteByte(scale ? 1 : 0) && stream->WriteInt32(static_cast<int32_t>(colour)) &&
         stream->WriteInt32(width);
}

bool Point::Load(CStream* stream) {
  char16_t* loaded = nullptr;
  uint8_t shownByte = 0, scaleByte = 0;
  int32_t storedColour = 0, storedWidth = 0;
  if (!LoadCommon(stream) || !stream->ReadWString(loaded)) return false;
  std::free(name);
  name = loaded;
  if (!stream->ReadByte(shownByte) || !stream->ReadByte(scaleByte) || !stream->ReadInt32(storedColour) ||
      !stream->ReadInt32(storedWidth))
    return false;
  // Set only once every field has been read; the name has been replaced by then, even if a later
  // read fails.
  shown = shownByte != 0;
  scale = scaleByte != 0;
  colour = static_cast<uint32_t>(storedColour);
  width = ClampSize(storedWidth);
  return true;
}

// ---- LinkPoint ---------------------------------------------------------------------------------

Block* LinkPoint::Create(Scheme* scheme) { return new (std::nothrow) LinkPoint(scheme); }

LinkPoint::LinkPoint(Scheme* scheme) : Block(scheme) {
  width = kLinkPointWidth;
  height = kLinkPointHeight;
  flags = BLOCK_NO_DIALOG;
  new Input(this, nullptr, u"Вход");
  new Output(this, nullptr, u"Выход");
  // Both connectors lie at 4, level with each other.
  inputs[0]->connectorY = outputs[0]->connectorY = kLinkPointHeight / 2;
}

}  // namespace blk

// The creators allocate with std::nothrow, so they return null when there is no memory for the
// block.
void RegisterPointBlocks() {
  RegisterBlockCreator("Point", &blk::Point::Create);
  RegisterBlockCreator("LinkPoint", &blk::LinkPoint::Create);
}
