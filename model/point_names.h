// The names of a tree's view points: gathered once and looked up exactly and by their look, a name
// typed for a point as it is kept or refused, and the renaming of pasted points whose names are
// taken and of the later of two points alike in a tree read whole.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "model/look_alike_index.h"

class Scheme;

namespace blk {

class Block;
class Point;

// The names of a tree's view points, each compared form made once: a paste of thousands of points,
// or the 26 letters a new point may take, meet each point's name once. The lists that choose points
// by name would show two names that look alike as one.
class PointNames {
 public:
  // Every point of the tree but those `leftOut` holds (in the order of their addresses); none for a
  // null root.
  explicit PointNames(Scheme* root, const std::vector<const Point*>& leftOut = {});
  // A point other than `except` named `name` (an unnamed one for a null or empty name), as
  // Scheme::FindPoint finds it; null for none.
  const Point* Holding(const char16_t* name, const Point* except) const;
  // A point other than `except` whose name `name` looks like without being it (Cyrillic "А" beside
  // Latin "A", "keep" beside "keep" and a no-break space); null for none.
  const Point* LookingAlike(const char16_t* name, const Point* except) const;
  // Neither held nor looked like by a point other than `except`: a name it may take. `compared` is
  // the name's compared form.
  bool IsFree(const ComparedName& compared, const char16_t* name, const Point* except) const;
  // The first point added, other than `except`, that holds `name` or a name it looks like, as
  // IsFree tells them; null for none.
  const Point* FirstTaking(const ComparedName& compared, const char16_t* name, const Point* except) const;
  // Adds a point left out, under its name as it stands (`compared` its compared form).
  void Add(const Point* point, ComparedName compared);
  // Gives `point`, added under the name compared as `was`, the name `name` compared as `now`.
  void Rename(Point* point, const ComparedName& was, const char16_t* name, ComparedName now);

 private:
  LookAlikeIndex<const Point*> index_;
};

// The first letter A..Z that no point other than `point` holds or looks like, or 0 when all are
// taken.
char16_t FirstFreeLetter(const PointNames& names, const Point* point);

// A name typed for `point` in its dialog: the text kept (the blanks at either end dropped, a blank
// typed by accident after the name among them; every other blank a plain space) and, where it
// cannot be the point's name, why: empty, holding an invisible character, held by another point of
// the tree or looking like another's name (naming both). Empty `refusal`: taken.
struct TypedPointName {
  std::u16string name;
  std::u16string refusal;
};
TypedPointName ReadTypedPointName(const Point* point, const char16_t* typed);

// The pasted blocks' view points (the blocks themselves, or the points inside pasted macro blocks)
// whose names another point of the tree holds, or looks like, take the first free letter, as a
// placed point does, or else their own name numbered ("keep_2"), so that every curve of a run
// reads its own point. An unnamed point that finds no letter free stays unnamed.
void RenameTakenPoints(const std::vector<Block*>& pasted);

// A view point of a tree read whole renamed: its stored name, the name given, and the name of the
// earlier point that held its stored name or one it looks like.
struct AlikePointRename {
  const Point* point;
  std::u16string stored;
  std::u16string given;
  std::u16string alike;
};
// The named view points of the tree whose names an earlier point holds or looks like ("keep" and
// then "keep" with the Braille blank: two points nobody tells apart in the lists) take a name as
// pasted points do; the tree's order is a scheme's own points, then those inside its macro blocks.
// Unnamed points stay unnamed. `beforeChange`, when given, is called once before the first name
// changes. The renames in order.
std::vector<AlikePointRename> RenameAlikePoints(Scheme* root, const std::function<void()>& beforeChange = {});
// The user's word of those renames, each point's name as stored beside the other's, and the name
// given; empty for none.
std::u16string AlikePointRenamesMessage(const std::vector<AlikePointRename>& renamed);

}  // namespace blk
