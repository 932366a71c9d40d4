// The P-loop example scheme.
#include "support/ploop_example.h"

#include "blocks/arithmetic.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "model/points.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/fixtures.h"

namespace {

// Blocks stand on a grid: column 3 gives x = 20 + 3 * 110 = 350. The loop's blocks share one row
// and the named points sit 100 lower.
constexpr int32_t kLeft = 20;
constexpr int32_t kRowY = 60;
constexpr int32_t kPointY = 160;
constexpr int32_t kColumn = 110;

template <typename T>
T* At(BlockHarness& h, int32_t column, int32_t y) {
  T* block = h.Add<T>();
  block->x = kLeft + column * kColumn;
  block->y = y;
  return block;
}

}  // namespace

// The forward path runs source, diff, gain, integral, lag; the lag's output goes back to diff's
// second input, closing the loop, and also to the point "out". The gain's text names the variable
// K, set to 0.1.
void BuildPLoopExample(BlockHarness& h) {
  h.scheme.variables->Append(u"K", 0.1);
  auto* source = At<blk::IdentityGenerator>(h, 0, kRowY);
  auto* in = At<blk::Point>(h, 1, kPointY);
  in->SetName(u"in");
  auto* diff = At<blk::Substractor>(h, 1, kRowY);
  auto* gain = At<blk::Proportional>(h, 2, kRowY);
  BlockHarness::SetTexts(gain, {u"K"});
  auto* integral = At<blk::Integral>(h, 3, kRowY);
  auto* lag = At<blk::Aperiodic>(h, 4, kRowY);
  BlockHarness::SetTexts(lag, {u"1", u"1"});
  auto* out = At<blk::Point>(h, 5, kPointY);
  out->SetName(u"out");
  BlockHarness::Connect(source, 0, in, 0);
  BlockHarness::Connect(source, 0, diff, 0);
  BlockHarness::Connect(lag, 0, diff, 1);
  BlockHarness::Connect(diff, 0, gain, 0);
  BlockHarness::Connect(gain, 0, integral, 0);
  BlockHarness::Connect(integral, 0, lag, 0);
  BlockHarness::Connect(lag, 0, out, 0);
  int32_t id = 0;
  // Replaces the ids with 1, 2, 3 and so on in the scheme's list order.
  for (blk::Block* b = h.scheme.firstBlock; b; b = b->next) b->id = ++id;
}

// Climbs two directories out of the fixtures to reach examples.
std::u16string PLoopExamplePath() { return FixturePath("../../examples/ploop.dalv"); }
