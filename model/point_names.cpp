// The names of a tree's view points (see point_names.h).
#include "model/point_names.h"

#include <unordered_map>

#include "model/format.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/text.h"
#include "model/typed_characters.h"

namespace blk {

namespace {

// A pasted point whose name is taken and finds no letter free takes its name and the first free
// number from this one on: the copy of "keep" is "keep_2".
constexpr int kFirstCopyNumber = 2;

constexpr char16_t kNoName[] = u"Введите название точки!";
constexpr char16_t kNameTaken[] = u"Точка с таким названием уже существует!";
constexpr char16_t kNameLooksAlike[] = u"Название %s похоже на название точки %s!";
constexpr char16_t kUnseenCharacter[] = u"Название точки не может содержать невидимый символ %s!";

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

}  // namespace blk
