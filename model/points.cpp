// View points and junctions (see points.h).
#include "model/points.h"

#include <cstdlib>
#include <new>
#include <unordered_map>

#include "model/format.h"
#include "model/limits.h"
#include "model/notifier.h"
#include "model/random.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/typed_characters.h"

namespace blk {

namespace {
constexpr int32_t kPointWidth = 22;
constexpr int32_t kPointHeight = 20;
constexpr int32_t kPortLevel = 10;
// A named point is as wide as its name in this font plus the room of the dot.
constexpr char16_t kNameFont[] = u"Arial";
constexpr int32_t kNameFontHeight = -12;
constexpr int32_t kLinkPointWidth = 24;
constexpr int32_t kLinkPointHeight = 8;
// A random colour is drawn again while its channels add up to this or more (too light to see).
constexpr int kColourBrightnessLimit = 460;
// A pasted point whose name is taken and finds no letter free takes its name and the first free
// number from this one on: the copy of "keep" is "keep_2".
constexpr int kFirstCopyNumber = 2;

constexpr char16_t kNoName[] = u"Введите название точки!";
constexpr char16_t kNameTaken[] = u"Точка с таким названием уже существует!";
constexpr char16_t kNameLooksAlike[] = u"Название %s похоже на название точки %s!";
constexpr char16_t kUnseenCharacter[] = u"Название точки не может содержать невидимый символ %s!";
}  // namespace

// ---- Point -------------------------------------------------------------------------------------

Block* Point::Create(Scheme* scheme) { return new (std::nothrow) Point(scheme); }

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

Point::~Point() {
  if (scheme) {
    (previousPoint ? previousPoint->nextPoint : scheme->firstPoint) = nextPoint;
    (nextPoint ? nextPoint->previousPoint : scheme->lastPoint) = previousPoint;
  }
  std::free(name);
}

void Point::SetName(const char16_t* text) {
  char16_t* copy = text && *text ? CopyString(text) : nullptr;
  std::free(name);
  name = copy;
}

PointNames::PointNames(Scheme* root) {
  if (!root) return;
  ArrayOf<Point*> points;
  root->CollectPoints(points);
  for (int32_t i = 0; i < points.count; ++i) index_.Add(points.items[i]->name, points.items[i]);
}

const Point* PointNames::Holding(const char16_t* name, const Point* except) const {
  const std::u16string wanted = name ? name : u"";
  const auto* found = index_.Find(ComparedName(wanted.c_str()),
                                  [&](const auto& e) { return e.owner != except && e.name == wanted; });
  return found ? found->owner : nullptr;
}

const Point* PointNames::LookingAlike(const char16_t* name, const Point* except) const {
  if (!name || !*name) return nullptr;
  const auto* found = index_.Find(ComparedName(name), [&](const auto& e) {
    return e.owner != except && !e.name.empty() && e.name != name;
  });
  return found ? found->owner : nullptr;
}

void PointNames::Rename(Point* point, const char16_t* name) {
  index_.Remove(point->name, point);
  point->SetName(name);
  index_.Add(point->name, point);
}

bool Point::TakeFreeName() {
  PointNames names(scheme ? scheme->GetRoot() : nullptr);
  return TakeFreeName(names);
}

bool Point::TakeFreeName(PointNames& names) {
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    const char16_t candidate[2] = {letter, 0};
    if (names.IsFree(candidate, this)) {
      names.Rename(this, candidate);
      return true;
    }
  }
  return false;
}

namespace {

// `text` as a point's name is kept: the blanks at either end dropped, every other visible blank a
// plain space, and the characters nobody sees (invisible ones, the zero-width space) left out;
// the first of those in `unseen` (0 for none).
std::u16string PlainPointName(const char16_t* text, char32_t& unseen) {
  unseen = 0;
  // Blanks are single UTF-16 units: those at either end go unit by unit.
  const auto isBlank = [](char16_t c) { return ClassOfCharacter(c) == TypedCharacterClass::kBlank; };
  const char16_t* begin = text ? text : u"";
  const char16_t* end = begin + StringLength(begin);
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(end[-1])) --end;
  std::u16string name;
  size_t units = 0;
  for (const char16_t* p = begin; p < end; p += units) {
    const char32_t c = CharacterAt(p, &units);
    if (IsVisibleBlank(c)) {
      name += u' ';
    } else if (IsInvisibleCharacter(c)) {
      if (!unseen) unseen = c;
    } else {
      name.append(p, units);
    }
  }
  return name;
}

void RenameTakenPointsOf(Block* pasted, PointNames& names, std::unordered_map<std::u16string, int>& nextNumber) {
  if (auto* point = dynamic_cast<Point*>(pasted)) {
    if (names.IsFree(point->name, point)) return;
    char32_t unseen = 0;
    const std::u16string own = PlainPointName(point->name, unseen);
    if (!point->TakeFreeName(names) && !own.empty()) {
      int& number = nextNumber.emplace(own, kFirstCopyNumber).first->second;
      std::u16string numbered;
      do {
        numbered = FormatString(u"%s_%d", own.c_str(), number++);
      } while (!names.IsFree(numbered.c_str(), point));
      names.Rename(point, numbered.c_str());
    }
    point->FitWidthToName();
    return;
  }
  if (Scheme* inner = pasted->GetInnerScheme())
    for (Block* b = inner->firstBlock; b; b = b->next) RenameTakenPointsOf(b, names, nextNumber);
}

}  // namespace

TypedPointName ReadTypedPointName(const Point* point, const char16_t* typed) {
  TypedPointName read;
  char32_t unseen = 0;
  read.name = PlainPointName(typed, unseen);
  if (unseen) {
    read.refusal = FormatString(kUnseenCharacter, ShownCharacter(unseen).c_str());
  } else if (read.name.empty()) {
    read.refusal = kNoName;
  } else {
    const PointNames names(point->scheme ? point->scheme->GetRoot() : nullptr);
    if (names.Holding(read.name.c_str(), point)) {
      read.refusal = kNameTaken;
    } else if (const Point* alike = names.LookingAlike(read.name.c_str(), point)) {
      read.refusal = FormatString(kNameLooksAlike, NameWithAlphabets(read.name.c_str()).c_str(),
                                  NameWithAlphabets(alike->name).c_str());
    }
  }
  return read;
}

void RenameTakenPoints(const std::vector<Block*>& pasted) {
  if (pasted.empty() || !pasted.front()->scheme) return;
  PointNames names(pasted.front()->scheme->GetRoot());
  std::unordered_map<std::u16string, int> nextNumber;  // by a name numbered, the next number to try
  for (Block* b : pasted) RenameTakenPointsOf(b, names, nextNumber);
}

void Point::ChooseRandomColour() {
  int r1, r2, r3;
  do {
    r1 = static_cast<uint8_t>(Rand() * 255 / kRandMax);
    r2 = static_cast<uint8_t>(Rand() * 255 / kRandMax);
    r3 = static_cast<uint8_t>(Rand() * 255 / kRandMax);
  } while (r1 + r2 + r3 >= kColourBrightnessLimit);
  colour = static_cast<uint32_t>(r3) | static_cast<uint32_t>(r1) << 8 | static_cast<uint32_t>(r2) << 16;
}

void Point::FitWidthToName() {
  Notifier& notifier = GetNotifier();
  if (!notifier.CanMeasureText()) return;
  const int32_t nameWidth = name ? notifier.MeasureText(name, kNameFont, kNameFontHeight, 0).width : 0;
  width = ClampSize(nameWidth + kPointWidth);
}

bool Point::Save(CStream* stream) {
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
  inputs[0]->connectorY = outputs[0]->connectorY = kLinkPointHeight / 2;
}

}  // namespace blk

void RegisterPointBlocks() {
  RegisterBlockCreator("Point", &blk::Point::Create);
  RegisterBlockCreator("LinkPoint", &blk::LinkPoint::Create);
}
