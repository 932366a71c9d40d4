// The multi-input arithmetic blocks: the base of blocks with a user-set number of inputs, the
// adder, the multiplier, the difference block and the divider.
#pragma once
#include "model/block.h"

namespace blk {

// A block whose number of inputs the user sets (the adder, the multiplier, the logic gates). The
// record starts with the count's low byte.
class MultiInputBlock : public Block {
 public:
  explicit MultiInputBlock(Scheme* scheme);
  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
#ifdef DALV_UI
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif
  // n inputs ("Вход %d", 1-based, for new ones), height 15·n + 10. False when an input record
  // cannot be had (the inputs added so far stay, the height is not updated).
  virtual bool SetInputCount(int n);
};

// y = x_0 + x_1 + …; every input is named "+".
class Summator final : public MultiInputBlock {
 public:
  static Block* Create(Scheme* scheme);
  explicit Summator(Scheme* scheme);
  const char* GetClassName() const override { return "Summator"; }
  bool GenerateCode(codegen::Language* language) override;
  void Tick(double dt) override;
  double TickPassing(double dt, double previous) override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
  bool SetInputCount(int n) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

 private:
  // Tick with input i read by read(i): sets the output and returns it.
  template <typename Read>
  inline double Step(Read read);
};

// y = x_0·x_1·…
class Multiplier : public MultiInputBlock {
 public:
  static Block* Create(Scheme* scheme);
  explicit Multiplier(Scheme* scheme);
  const char* GetClassName() const override { return "Multiplier"; }
  bool CheckParams() override;
  void Tick(double dt) override;
  // 1 while no input is remembered or the asked one is; any other input is refused (thrown).
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  int32_t rememberedInput = -1;
};

// y = x_0 − x_1 ("+" minus "-").
class Substractor final : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Substractor(Scheme* scheme);
  const char* GetClassName() const override { return "Substractor"; }
  bool GenerateCode(codegen::Language* language) override;
  void Tick(double dt) override;
  double TickPassing(double dt, double previous) override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

 private:
  // Tick on the input values: sets the output and returns it.
  inline double Step(double plus, double minus);
};

// y = x / y, the divisor kept at least 1e-12 in magnitude.
class Divider : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Divider(Scheme* scheme);
  const char* GetClassName() const override { return "Divider"; }
  void Tick(double dt) override;
  // 1 from input x; the divisor input is refused (thrown).
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
};

#ifdef DALV_UI
// The "Число входов:" dialog: the chosen count (minimum … 255, or the block's own count where a
// stored scheme gave it beyond them and the user left it), or −1 when not confirmed.
int AskInputCount(Block* block, int minimum);
#endif

}  // namespace blk

// Registers the creators of the arithmetic blocks with the block palette.
void RegisterArithmeticBlocks();
