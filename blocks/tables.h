// The table blocks: a static characteristic y = F(x) and a signal source over time, both given by
// points whose cells are expression texts over the scheme variables, interpolated stepwise or
// linearly; the characteristic may be odd-symmetric, the source may repeat its table.
#pragma once
#include <cstdint>

#include "blocks/generators.h"
#include "model/block.h"
#include "model/point2d.h"

class SchemeVariableTable;

namespace blk {

// The cells of a table block: n points, each with its two owned texts (null for an empty cell)
// and its evaluated value. The texts keep the order the user typed; the points are sorted by x
// whenever they are evaluated.
class PointTable {
 public:
  PointTable() = default;
  ~PointTable() { SetCount(0); }
  PointTable(const PointTable&) = delete;
  PointTable& operator=(const PointTable&) = delete;

  // A negative n counts as 0. Dropped points free their texts; new ones get none and (0, 0).
  // False when the table cannot grow (the count stays).
  bool SetCount(int32_t n);
  // Replaces both texts of point i (copies; null for none).
  bool SetTexts(int32_t i, const char16_t* xText, const char16_t* yText);

  // n, then per point the x text and the y text as wide strings.
  bool SaveCells(CStream* stream) const;
  // A count the rest of the record cannot hold, or a short read, fails.
  bool LoadCells(CStream* stream);

  // Every text to its value silently (NaN where a text fails), then sorted.
  void EvaluateQuietly(SchemeVariableTable* variables);
  // Every text in order, x then y; the first failing text shows the evaluator's message and
  // fails, as does (with `timeColumn`) a negative x. The points are sorted in any case.
  bool Evaluate(SchemeVariableTable* variables, bool timeColumn);
  // Each finite value back into its text (a value that is not finite keeps its text); nothing
  // while the points have not been evaluated from the present texts.
  void ValuesToText();
  bool UsesName(const char16_t* name) const;

  int32_t count = 0;
  char16_t** xTexts = nullptr;
  char16_t** yTexts = nullptr;
  POINT2D* points = nullptr;
  // The points hold the values of the present texts (a loaded generator's points are zeros until
  // its check; writing those back would wipe its table). Whoever edits the texts directly clears it.
  bool evaluated = false;
};

// y = F(x) from the points; odd-symmetric from the points at x ≥ 0 when `symmetric`.
class TabletNonlinear : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit TabletNonlinear(Scheme* scheme);
  const char* GetClassName() const override { return "TabletNonlinear"; }
  void ParamsToText() override;
  bool GenerateCode(codegen::Language* language) override;
  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  void EvaluateParams() override;
  bool CheckParams() override;
  bool Reset(double dt) override;
  void Tick(double dt) override;
  Nonlinearity* GetNonlinearity(int input, int output) override;
  bool UsesName(const char16_t* name) override;
#ifdef DALV_UI
  void OnInsert() override;
  void Draw(CQelPainter* painter) override;
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif

  bool SetPointCount(int32_t n) { return table.SetCount(n); }
  // The characteristic at x over the sorted points.
  double Lookup(double x) const;
  // The table a new block starts with: (0, 0), (0.1, 0.5), (0.5, 1).
  void InsertDefaultPoints();
  // The step thresholds of the symmetric step characteristic as (x, y) pairs in the code
  // generator's sense (y of point k from x of point k up; the first x unused): at most 2n + 1.
  int32_t SymmetricSteps(POINT2D* out) const;

  PointTable table;
  bool symmetric = true;
  bool linear = false;

 private:
  double LookupSymmetric(double x) const;
};

// A source whose value over its own clock t follows the (time, value) points.
class TabletGenerator : public Generator {
 public:
  static Block* Create(Scheme* scheme);
  explicit TabletGenerator(Scheme* scheme);
  const char* GetClassName() const override { return "TabletGenerator"; }
  void ParamsToText() override;
  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  bool CheckParams() override;
  bool Reset(double dt) override;
  void Tick(double dt) override;
  double GetMaxDT() override;
  bool UsesName(const char16_t* name) override;
#ifdef DALV_UI
  void OnInsert() override;
  void Draw(CQelPainter* painter) override;
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif

  bool SetPointCount(int32_t n) { return table.SetCount(n); }
  // The table a new block starts with: times 0, 1, 3, 4 with values 0, 3, 2, 2.
  void InsertDefaultPoints();

  double time = 0.0;
  bool running = true;
  PointTable table;
  bool linear = false;
  bool repeat = true;
};

}  // namespace blk

// Registers the creators of the two classes with the block palette.
void RegisterTableBlocks();
