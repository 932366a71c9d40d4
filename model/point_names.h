// The names of a tree's view points: gathered once and looked up exactly and by their look, a name
// typed for a point as it is kept or refused, and the renaming of pasted points whose names are
// taken.
#pragma once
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
  explicit PointNames(Scheme* root);  // every point of the tree; none for a null root
  // A point other than `except` named `name` (an unnamed one for a null or empty name), as
  // Scheme::FindPoint finds it; null for none.
  const Point* Holding(const char16_t* name, const Point* except) const;
  // A point other than `except` whose name `name` looks like without being it (Cyrillic "А" beside
  // Latin "A", "keep" beside "keep" and a no-break space); null for none.
  const Point* LookingAlike(const char16_t* name, const Point* except) const;
  bool IsFree(const char16_t* name, const Point* except) const {
    return !Holding(name, except) && !LookingAlike(name, except);
  }
  // Gives `point` the name `name` (null or empty: none), here too.
  void Rename(Point* point, const char16_t* name);

 private:
  LookAlikeIndex<const Point*> index_;
};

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

}  // namespace blk
