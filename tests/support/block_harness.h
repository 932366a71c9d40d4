// Runs blocks outside the editor: a root scheme with its own variables and a recording notifier,
// inputs fed through direct values, prepare (evaluate, check, reset), tick, read the outputs, and
// the block record as bytes.
//
//   BlockHarness h;
//   auto* gain = h.Add<Gain>();
//   h.Feed(gain, 0, 2.0);
//   ASSERT_TRUE(h.Prepare(0.01));
//   h.Tick(0.01);
//   EXPECT_EQ(h.Out(gain), 2.0);
#pragma once
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/block.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "support/recording_notifier.h"

class BlockHarness {
 public:
  BlockHarness() = default;
  BlockHarness(const BlockHarness&) = delete;
  BlockHarness& operator=(const BlockHarness&) = delete;

  // Constructs a block of class T inside the harness scheme (appended to its list).
  template <typename T, typename... Args>
  T* Add(Args&&... args) {
    return new T(&scheme, static_cast<Args&&>(args)...);
  }

  // A block of a registered class, by name (null when the registry has no creator for it).
  blk::Block* Create(const char* className) { return CreateBlock(&scheme, className); }
  // A block made by a class's own creator.
  blk::Block* Create(BlockCreator creator) { return creator(&scheme); }

  // Sets the expression texts of the block's text parameters in list order (switches and choices
  // are skipped); texts beyond the parameters are ignored.
  static void SetTexts(blk::Block* block, std::initializer_list<const char16_t*> texts);

  // Input `input` of `block` reads `value` until fed again (a direct value, as external feeds do).
  void Feed(blk::Block* block, int input, double value);
  // Output `output` of `from` feeds input `input` of `to`.
  static void Connect(blk::Block* from, int output, blk::Block* to, int input);
  // For every block in list order: EvaluateParams, CheckParams, Reset(dt); false at the first
  // refusal (its messages are in notifier).
  bool Prepare(double dt);
  // Every block's Tick(dt) in list order, `steps` times.
  void Tick(double dt, int steps = 1);
  double Out(const blk::Block* block, int output = 0) const;
  // Feeds input 0 with each value in turn, ticks once per value and collects output `output`.
  std::vector<double> Run(blk::Block* block, double dt, const std::vector<double>& input0, int output = 0);

  // The block's Save as bytes, and Load from bytes (false when Load fails).
  static std::string SaveRecord(blk::Block* block);
  static bool LoadRecord(blk::Block* block, const std::string& bytes);

  RecordingNotifier notifier;  // installed before the scheme exists, removed after it is gone
  Scheme scheme;

 private:
  std::deque<double> fed_;  // stable addresses behind the direct values
};

// Links output 0 of `from` to input `input` of `to`.
inline void Link(blk::Block* from, blk::Block* to, int input = 0) {
  BlockHarness::Connect(from, 0, to, input);
}

// Every class with a creator in the palette, in palette order, each once.
std::vector<const char*> RegisteredBlockClasses();
// Gives every parameter of `block` a value other than its default: number texts "2.5" (or "3"
// for an int), switches flipped, choices on their last entry; then evaluates them.
void ChangeEveryParameter(blk::Block* block);
// Creates the class twice in a fresh harness, changes every parameter of the first, saves it,
// loads the record into the second and saves that; then loads every strict prefix of the record
// into a new block (except one that ends where a class's optional tail begins). Returns "" when the
// two records are equal and every prefix fails, else what went wrong.
std::string CheckRecordRoundTrip(const char* className);

// Bytes as lowercase hex pairs separated by blanks ("01 00 00 00"), for golden comparisons.
std::string HexBytes(const std::string& bytes);
// Hex pairs (blanks ignored) back to bytes.
std::string FromHex(const std::string& hex);
