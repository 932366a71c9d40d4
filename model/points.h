// The view point (a named probe with one input, listed in its scheme's point list) and the
// junction (copies one signal to any number of readers).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/block.h"
#include "model/look_alike_index.h"

namespace blk {

class PointNames;

class Point : public Block {
 public:
  static Block* Create(Scheme* scheme);
  // 22 × 20, one input described "Точка" (connector at 10); appended to the scheme's point list.
  explicit Point(Scheme* scheme);
  ~Point() override;
  const char* GetClassName() const override { return "Point"; }

  // Common record, name, shown (byte), scale flag (byte), colour (int32), width (int32).
  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  void Tick(double) override {}
#ifdef DALV_UI
  void OnInsert() override;
  void Draw(CQelPainter* painter) override;
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif

  // The value the point's input sees.
  double GetValue() const { return InputValue(0); }
  void SetName(const char16_t* text);
  // The first free one-letter name A..Z over the whole tree (held by no point, nor looking like a
  // point's name), or false when all are taken.
  bool TakeFreeName();
  bool TakeFreeName(PointNames& names);
  // A random curve colour whose channels add up to less than 460 (the project's rand).
  void ChooseRandomColour();
  // Width: the name in "Arial" of height -12 plus 22 (22 without a name); kept where text cannot
  // be measured.
  void FitWidthToName();

  Point* nextPoint = nullptr;
  Point* previousPoint = nullptr;
  char16_t* name = nullptr;  // owned
  bool shown = true;
  bool scale = false;
  uint32_t colour = 0;
};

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

class LinkPoint : public Block {
 public:
  static Block* Create(Scheme* scheme);
  // 24 × 8, input "Вход" and output "Выход" at 4, no dialog.
  explicit LinkPoint(Scheme* scheme);
  const char* GetClassName() const override { return "LinkPoint"; }
  void Tick(double) override { OutputValue(0) = InputValue(0); }
  bool GenerateCode(codegen::Language*) override { return true; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
};

}  // namespace blk

void RegisterPointBlocks();
