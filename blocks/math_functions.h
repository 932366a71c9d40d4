// The mathematical-function blocks: fourteen one-input functions on a shared base (each supplies
// its function and caption), the vector length, the plane rotation, atan2 and the power.
#pragma once
#include "model/block.h"

namespace blk {

// One input, one output, y = Compute(x); the analyses see it as a characteristic that drives the
// block itself.
class MathBlock : public Block {
 public:
  explicit MathBlock(Scheme* scheme);
  void Tick(double dt) override;
  Nonlinearity* GetNonlinearity(int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  virtual double Compute(double x) = 0;
  // The text drawn in the block, or null.
  virtual const char16_t* GetCaption() = 0;
};

class Math_sin : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_sin"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return u"sin"; }
};

class Math_cos : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_cos"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return u"cos"; }
};

class Math_SafeTg : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_SafeTg"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return u"tg"; }
};

class Math_Safectan : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_Safectan"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return u"ctg"; }
};

class Math_fabs : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_fabs"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return u"|x|"; }
};

class Math_sign : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_sign"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return u"sign"; }
};

class Math_sqr : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_sqr"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return u"x²"; }
};

class Math_SafeArcsin : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_SafeArcsin"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return u"arcsin"; }
};

class Math_SafeArccos : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_SafeArccos"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return u"arccos"; }
};

class Math_atan : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_atan"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return u"arctg"; }
};

class Math_exp : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_exp"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return u"exp"; }
};

class Math_SafeLn : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_SafeLn"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return u"ln"; }
};

class Math_lead : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_lead"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return u"-π..+π"; }
};

class Math_sqrt : public MathBlock {
 public:
  static Block* Create(Scheme* scheme);
  using MathBlock::MathBlock;
  const char* GetClassName() const override { return "Math_sqrt"; }
  double Compute(double x) override;
  const char16_t* GetCaption() override { return nullptr; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
};

// sqrt(x_0² + … + x_(n−1)²); n inputs named x, y, z, w, u, v, then "Вх6", … The record starts
// with the int32 count.
class Math_len : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Math_len(Scheme* scheme);
  const char* GetClassName() const override { return "Math_len"; }
  bool Save(CStream* stream) override;
  // A stored count beyond the dialog's maximum (or negative) fails the load.
  bool Load(CStream* stream) override;
  // 0 without inputs.
  void Tick(double dt) override;
#ifdef DALV_UI
  void OnInsert() override;
  void Draw(CQelPainter* painter) override;
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif
  // n ≤ 0 or the current count: no change. Height 15·n + 10. False when an input record cannot
  // be had.
  bool SetInputCount(int n);
};

// Rotates (x, y) counter-clockwise by the angle a (radians).
class Math_rot : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Math_rot(Scheme* scheme);
  const char* GetClassName() const override { return "Math_rot"; }
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
};

// The angle of the point (x = input 1, y = input 0).
class Math_atan2 : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Math_atan2(Scheme* scheme);
  const char* GetClassName() const override { return "Math_atan2"; }
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
};

// x to the power y, by the C library's rules.
class Math_pow : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Math_pow(Scheme* scheme);
  const char* GetClassName() const override { return "Math_pow"; }
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
};

}  // namespace blk

// Registers the creators of the mathematical-function blocks with the block palette.
void RegisterMathFunctionBlocks();
