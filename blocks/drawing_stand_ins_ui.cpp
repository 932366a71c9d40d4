// Stand-ins for the standard blocks' drawing and dialogs until each family's own _ui file holds
// them: the base block's box, no dialog (closed as cancelled, nothing changed) and nothing to do
// on placing. Delete a line here when its family defines the operation.

#include "blocks/arithmetic.h"
#include "blocks/comment.h"
#include "blocks/counters.h"
#include "blocks/discrete.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "blocks/logic.h"
#include "blocks/math_functions.h"
#include "blocks/modulators.h"
#include "blocks/moving_average.h"
#include "blocks/mux.h"
#include "blocks/quadrature.h"
#include "blocks/triggers.h"

namespace blk {

// arithmetic
void Divider::Draw(CQelPainter* painter) { Block::Draw(painter); }
int MultiInputBlock::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return Block::PropertyDialog(onChange, userValue);
}
void Multiplier::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Substractor::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Summator::Draw(CQelPainter* painter) { Block::Draw(painter); }

// comment
void Comment::Draw(CQelPainter* painter) { Block::Draw(painter); }
int Comment::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return Block::PropertyDialog(onChange, userValue);
}

// counters
void Coder::Draw(CQelPainter* painter) { Block::Draw(painter); }
int Coder::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return Block::PropertyDialog(onChange, userValue);
}
void Counter::Draw(CQelPainter* painter) { Block::Draw(painter); }
int Counter::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return Block::PropertyDialog(onChange, userValue);
}
void Decoder::Draw(CQelPainter* painter) { Block::Draw(painter); }
int Decoder::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return Block::PropertyDialog(onChange, userValue);
}

// discrete
void DigitalBlock::Draw(CQelPainter* painter) { Block::Draw(painter); }

// generators
void IdentityGenerator::Draw(CQelPainter* painter) { Block::Draw(painter); }
void MeanderGenerator::Draw(CQelPainter* painter) { Block::Draw(painter); }
void NoiseGenerator::Draw(CQelPainter* painter) { Block::Draw(painter); }
void SinGenerator::Draw(CQelPainter* painter) { Block::Draw(painter); }
void TriangleGenerator::Draw(CQelPainter* painter) { Block::Draw(painter); }

// linear
void Aperiodic::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Delay::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Differential::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Forcing::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Integral::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Oscillatory::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Proportional::Draw(CQelPainter* painter) { Block::Draw(painter); }

// logic
void MultiInputGate::Draw(CQelPainter* painter) { Block::Draw(painter); }
void NotBlock::Draw(CQelPainter* painter) { Block::Draw(painter); }
void XorBlock::Draw(CQelPainter* painter) { Block::Draw(painter); }

// math_functions
void MathBlock::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Math_atan2::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Math_len::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Math_len::OnInsert() {}
int Math_len::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return Block::PropertyDialog(onChange, userValue);
}
void Math_pow::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Math_rot::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Math_sqrt::Draw(CQelPainter* painter) { Block::Draw(painter); }

// modulators
void PAM::Draw(CQelPainter* painter) { Block::Draw(painter); }
void PFM::Draw(CQelPainter* painter) { Block::Draw(painter); }
void PWM::Draw(CQelPainter* painter) { Block::Draw(painter); }

// moving_average
void Inrange::Draw(CQelPainter* painter) { Block::Draw(painter); }
void MA::Draw(CQelPainter* painter) { Block::Draw(painter); }

// mux
void Demultiplexer::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Multiplexer::Draw(CQelPainter* painter) { Block::Draw(painter); }

// quadrature
void QuadroDecoder::Draw(CQelPainter* painter) { Block::Draw(painter); }
void QuadroEncoder::Draw(CQelPainter* painter) { Block::Draw(painter); }

// triggers
void StandbyMultivibrator::Draw(CQelPainter* painter) { Block::Draw(painter); }
void Trigger::Draw(CQelPainter* painter) { Block::Draw(painter); }

}  // namespace blk
