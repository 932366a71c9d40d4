// The names of a tree's view points (see point_names.h).
#include "model/point_names.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "model/format.h"
#include "model/points.h"
#include "model/scheme.h"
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
constexpr char16_t kAlikeNamesRenamed[] = u"Названия точек схемы, которые не отличить от других, заменены: %s!";
// Renames that the message lists one by one; it counts the rest.
constexpr size_t kRenamesListed = 10;

// The view points of the pasted blocks: the blocks themselves, and the points inside pasted macro
// blocks, in list order.
void CollectPastedPoints(Block* pasted, std::vector<Point*>& points) {
  if (auto* point = dynamic_cast<Point*>(pasted)) {
    points.push_back(point);
    return;
  }
  if (Scheme* inner = pasted->GetInnerScheme())
    for (Block* b = inner->firstBlock; b; b = b->next) CollectPastedPoints(b, points);
}

// The letters A..Z as names are compared, made once.
const ComparedName& ComparedLetter(char16_t letter) {
  static const std::vector<ComparedName> kLetters = [] {
    std::vector<ComparedName> letters;
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
      const char16_t name[2] = {c, 0};
      letters.emplace_back(name);
    }
    return letters;
  }();
  return kLetters[static_cast<size_t>(letter - u'A')];
}

}  // namespace

PointNames::PointNames(Scheme* root, const std::vector<const Point*>& leftOut) {
  if (!root) return;
  ArrayOf<Point*> points;
  root->CollectPoints(points);
  for (int32_t i = 0; i < points.count; ++i)
    if (!std::binary_search(leftOut.begin(), leftOut.end(), points.items[i]))
      index_.Add(points.items[i]->name, points.items[i]);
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

const Point* PointNames::FirstTaking(const ComparedName& compared, const char16_t* name, const Point* except) const {
  const std::u16string wanted = name ? name : u"";
  // Held (the same text, an empty one too), or looked like by another name.
  const auto* found = index_.Find(compared, [&](const auto& e) {
    return e.owner != except && (e.name == wanted || (!wanted.empty() && !e.name.empty()));
  });
  return found ? found->owner : nullptr;
}

bool PointNames::IsFree(const ComparedName& compared, const char16_t* name, const Point* except) const {
  return !FirstTaking(compared, name, except);
}

void PointNames::Add(const Point* point, ComparedName compared) {
  index_.Add(point->name, point, std::move(compared));
}

void PointNames::Rename(Point* point, const ComparedName& was, const char16_t* name, ComparedName now) {
  index_.Remove(was, point);
  point->SetName(name);
  index_.Add(point->name, point, std::move(now));
}

char16_t FirstFreeLetter(const PointNames& names, const Point* point) {
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    const char16_t name[2] = {letter, 0};
    if (names.IsFree(ComparedLetter(letter), name, point)) return letter;
  }
  return 0;
}

TypedPointName ReadTypedPointName(const Point* point, const char16_t* typed) {
  TypedPointName read;
  char32_t unseen = 0;
  read.name = PlainName(typed, unseen);
  if (unseen) {
    read.refusal = FormatString(kUnseenCharacter, ShownCharacter(unseen).c_str());
  } else if (read.name.empty()) {
    read.refusal = kNoName;
  } else {
    const PointNames names(point->scheme ? point->scheme->GetRoot() : nullptr);
    if (names.Holding(read.name.c_str(), point)) {
      read.refusal = kNameTaken;
    } else if (const Point* alike = names.LookingAlike(read.name.c_str(), point)) {
      read.refusal = LookAlikeRefusal(kNameLooksAlike, read.name.c_str(), alike->name);
    }
  }
  return read;
}

namespace {

// Gives `point`, whose name (compared as `compared`) another point takes, the first free letter or
// else its own name numbered ("keep_2", the numbers of each name counted in `nextNumber`), and fits
// its width to it; false where it has no own name and no letter is free (it keeps its name).
bool GiveFreeName(PointNames& names, Point* point, const ComparedName& compared,
                  std::unordered_map<std::u16string, int>& nextNumber) {
  char32_t unseen = 0;
  const std::u16string own = PlainName(point->name, unseen);
  if (const char16_t letter = FirstFreeLetter(names, point)) {
    const char16_t name[2] = {letter, 0};
    names.Rename(point, compared, name, ComparedLetter(letter));
  } else if (!own.empty()) {
    int& number = nextNumber.emplace(own, kFirstCopyNumber).first->second;
    std::u16string given;
    ComparedName now(u"");
    do {
      given = FormatString(u"%s_%d", own.c_str(), number++);
      now = ComparedName(given.c_str());
    } while (!names.IsFree(now, given.c_str(), point));
    names.Rename(point, compared, given.c_str(), std::move(now));
  } else {
    return false;
  }
  point->FitWidthToName();
  return true;
}

}  // namespace

void RenameTakenPoints(const std::vector<Block*>& pasted) {
  if (pasted.empty() || !pasted.front()->scheme) return;
  std::vector<Point*> points;
  for (Block* b : pasted) CollectPastedPoints(b, points);
  // Each name is compared once: the pasted points' forms are made here and copied into the index
  // of the whole tree, where a pasted point meets every other point, a later pasted one too.
  std::vector<ComparedName> compared;
  compared.reserve(points.size());
  for (const Point* point : points) compared.emplace_back(point->name ? point->name : u"");
  std::vector<const Point*> pastedPoints(points.begin(), points.end());
  std::sort(pastedPoints.begin(), pastedPoints.end());
  PointNames names(pasted.front()->scheme->GetRoot(), pastedPoints);
  for (size_t i = 0; i < points.size(); ++i) names.Add(points[i], compared[i]);
  std::unordered_map<std::u16string, int> nextNumber;  // by a name numbered, the next number to try
  for (size_t i = 0; i < points.size(); ++i)
    if (!names.IsFree(compared[i], points[i]->name, points[i])) GiveFreeName(names, points[i], compared[i], nextNumber);
}

std::vector<AlikePointRename> RenameAlikePoints(Scheme* root, const std::function<void()>& beforeChange) {
  std::vector<AlikePointRename> renamed;
  if (!root) return renamed;
  ArrayOf<Point*> points;
  root->CollectPoints(points);
  // The index holds the points in the tree's order, so the first point that takes a name is the
  // earliest of those alike; a name given is free of every point, so no later one meets it.
  PointNames names(nullptr);
  std::vector<ComparedName> compared;
  compared.reserve(static_cast<size_t>(points.count));
  for (int32_t i = 0; i < points.count; ++i) {
    compared.emplace_back(points.items[i]->name ? points.items[i]->name : u"");
    names.Add(points.items[i], compared.back());
  }
  std::unordered_set<const Point*> met;  // the points before the one looked at
  std::unordered_map<std::u16string, int> nextNumber;
  for (int32_t i = 0; i < points.count; ++i) {
    Point* point = points.items[i];
    met.insert(point);
    if (!point->name) continue;  // an unnamed point names nothing a list could mix up
    const Point* first = names.FirstTaking(compared[static_cast<size_t>(i)], point->name, point);
    if (!first || !met.count(first)) continue;
    if (renamed.empty() && beforeChange) beforeChange();
    const std::u16string stored = point->name;
    const std::u16string alike = first->name ? first->name : u"";
    if (GiveFreeName(names, point, compared[static_cast<size_t>(i)], nextNumber))
      renamed.push_back({point, stored, point->name, alike});
  }
  return renamed;
}

std::u16string AlikePointRenamesMessage(const std::vector<AlikePointRename>& renamed) {
  if (renamed.empty()) return {};
  const std::u16string list = ListedItems(renamed.size(), kRenamesListed, [&](size_t i) {
    return FormatString(u"%s рядом с %s на \"%s\"", NameWithAlphabets(renamed[i].stored.c_str()).c_str(),
                        NameWithAlphabets(renamed[i].alike.c_str()).c_str(), renamed[i].given.c_str());
  });
  return FormatString(kAlikeNamesRenamed, list.c_str());
}

}  // namespace blk
