// The view point (a named probe with one input, listed in its scheme's point list) and the
// junction (copies one signal to any number of readers).
#pragma once
#include <cstdint>

#include "model/block.h"

namespace blk {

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
