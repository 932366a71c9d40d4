// blk::Fuzzy, the scheme block that runs a fuzzy inference system: one block input per system
// input, one output per system output, one inference step per tick, the system kept as ".fis"
// text inside its record.
#pragma once
#include <cstdint>

#include "fuzzy/system.h"
#include "model/block.h"

// Called before each rule with the previous rule's strength (-1 before the first), and once after
// the outputs are computed with rule index -1. It may pause in a message loop and may clear itself.
using FuzzyRuleCallback = void (*)(void* data, int rule, double strength);

namespace blk {

class Fuzzy : public Block {
 public:
  static constexpr int32_t kWidth = 120;
  static constexpr int32_t kHeight = 40;

  static Block* Create(Scheme* scheme);
  explicit Fuzzy(Scheme* scheme);
  ~Fuzzy() override;
  const char* GetClassName() const override { return "Fuzzy"; }

  // Refuses a system whose defuzzification method its type cannot use (its outputs would keep
  // the values of an earlier run), saying which method and what to choose instead.
  bool CheckParams() override;
  void Tick(double dt) override;
  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
#ifdef DALV_UI
  void OnInsert() override;
  void Draw(CQelPainter* painter) override;
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif

  // Makes the block's inputs and outputs match the system's variables (names included); outputs
  // that go are unlinked from their readers first. Then fits the block to the port names.
  void UpdatePorts();
  // The content of a new block: input "in" (zmf "minus", smf "plus" over -10..10), output "out"
  // (trimf "back", "forward" over -11..11) and the two rules joining them. Each step goes on when
  // memory runs out, leaving a smaller but consistent block.
  void SetDefaultContent();

  fuzzy::FuzzySystem system;
  void* ruleCallbackData = nullptr;
  FuzzyRuleCallback ruleCallback = nullptr;
};

}  // namespace blk

// Registers the fuzzy block's creator with the block palette.
void RegisterFuzzyBlocks();
