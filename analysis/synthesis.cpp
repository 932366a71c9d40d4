// Structure synthesis (chains, PID, PI and zero sections) and controller synthesis (cascades).
#include "analysis/synthesis.h"

#include <cmath>

#include "analysis/circuit.h"
#include "analysis/limits.h"
#include "blocks/arithmetic.h"
#include "blocks/comment.h"
#include "blocks/linear_picture.h"
#include "model/block.h"
#include "model/limits.h"
#include "model/parameter.h"
#include "model/ports.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/text.h"

namespace L = analysis_limits;

namespace {

// Turns a factored transfer function into connected blocks laid out from left to right. A builder
// first tries a complete cascade, then pairs numerator factors with poles at the origin into PID
// and PI sections, and finally gives the remaining factors, the delay and any leftover gain blocks
// of their own. The sections share a cursor, the previous block that feeds the next one, and a
// failure flag that is set but not cleared here. The gain travels along as k: the first block or
// section that takes it leaves 1 for the rest. Controller synthesis inverts the object first and
// then takes the same path.
constexpr const char16_t* kGain = u"Коэффициент усиления";
constexpr const char16_t* kTimeConstant = u"Постоянная времени [сек]";
constexpr const char16_t* kDamping = u"Коэффициент демпфирования (0-1)";
constexpr const char16_t* kDelayTime = u"Время задержки [сек]";
// A gain this close to 1 needs no block of its own.
constexpr double kUnitGain = 1e-6;
// A delay at or below this is none.
constexpr double kNoDelay = 1e-10;
// The route of a summator's lower inputs runs out this far from the feeding output.
constexpr int32_t kShortRoute = 25;
constexpr int32_t kPidRow = 60;
constexpr int32_t kPiRow = 30;
constexpr int32_t kCascadeFeedbackRow = 100;
constexpr int32_t kCommentGap = 8;

// The search starts at index from, so a second factor of the same kind is found by passing the
// first index plus one; -1 means none.
int FindFactor(const FactorForm& f, int kind, int from = 0) {
  for (int i = from; i < f.count; ++i)
    if (f.factors[i].kind == kind) return i;
  return -1;
}

bool HasPowerOfS(const FactorForm& f) { return FindFactor(f, FACTOR_POWER_OF_S) >= 0; }

void FreeFactors(FactoredTransferFunction& f) {
  while (f.numerator.count > 0) f.numerator.RemoveFactor(f.numerator.count - 1);
  while (f.denominator.count > 0) f.denominator.RemoveFactor(f.denominator.count - 1);
}

// Zero counts as positive, so the result can be used as a factor without wiping out a gain.
double Sign(double k) { return k < 0 ? -1.0 : 1.0; }

}  // namespace

StructureBuilder::StructureBuilder(Scheme* target, double time, ControllerQuestion* question)
    : controllerTime(time), cursorX(L::kSynthesisStartX), cursorY(L::kSynthesisStartY), scheme(target),
      question_(question) {}

// A failed creation is remembered in failed_, and the placing and connecting helpers accept null.
// A section can therefore make several blocks and test the flag once, but it must do so before it
// dereferences one of them.
blk::Block* StructureBuilder::Make(const char* className) {
  blk::Block* block = CreateBlock(scheme, className);
  if (!block) failed_ = true;
  return block;
}

// The parameter is found by its caption and double kind, so the captions passed in must match
// those of the blocks exactly; a missing one fails the build. A null block only returns false
// here, without touching failed_.
bool StructureBuilder::SetValue(blk::Block* block, const char16_t* caption, double value) {
  if (!block) return false;
  // A value that is not finite (a zero divisor in the factors) would make a block nobody can run.
  if (!std::isfinite(value)) {
    failed_ = true;
    return false;
  }
  for (blk::Parameter* p = block->firstParameter; p; p = p->next) {
    if (p->kind == blk::PARAM_DOUBLE && StringsEqual(p->caption, caption)) {
      *p->DoubleValue() = value;
      // The box holds the numbers it shows; a block already placed pushes the next place along.
      const int32_t before = block->width;
      blk::FitLinearLinkToPicture(block);
      if (block == previous) cursorX += block->width - before;
      return true;
    }
  }
  failed_ = true;
  return false;
}

blk::Block* StructureBuilder::MakeGain(const char* className, double k) {
  blk::Block* block = Make(className);
  return SetValue(block, kGain, k) ? block : nullptr;
}

// Only output 0 of the source is used. A null block, an input beyond the count or a source without
// outputs leaves the scheme as it is, without reporting a failure.
void StructureBuilder::Connect(blk::Block* to, int input, blk::Block* from, bool shortRoute) {
  if (!to || !from || input >= to->InputCount() || from->OutputCount() == 0) return;
  to->inputs[input]->connected = from->outputs[0];
  if (shortRoute) to->inputs[input]->routeX1 = kShortRoute;
}

// Centres the block on the cursor's row, advances the cursor past it and feeds its input 0 from
// previous. Since previous stays as it was, a parallel block placed next gets the same source.
blk::Block* StructureBuilder::PlaceUnchained(blk::Block* block) {
  if (!block) return nullptr;
  block->x = cursorX;
  block->y = cursorY - block->height / 2;
  cursorX += block->width + L::kSynthesisGap;
  Connect(block, 0, previous, false);
  return block;
}

blk::Block* StructureBuilder::Place(blk::Block* block) {
  if (!PlaceUnchained(block)) return nullptr;
  previous = block;
  return block;
}

// Place has already wired input 0 to previous, so callers set previous to the block of the upper
// branch beforehand and connect only the inputs from 1 on.
blk::Block* StructureBuilder::PlaceSummator(int inputs) {
  blk::Block* sum = Place(Make("Summator"));
  auto* multi = dynamic_cast<blk::MultiInputBlock*>(sum);
  if (!multi || !multi->SetInputCount(inputs)) {
    failed_ = true;
    return nullptr;
  }
  // Place centred the block by its height before the input count was set; centring again takes in
  // any change of height.
  sum->y = cursorY - sum->height / 2;
  return sum;
}

// Remembers the feeding block and the cursor, then moves up, as y grows downwards. There is one
// saved state only, so branches cannot nest: a second start overwrites the first.
void StructureBuilder::BranchStart(int32_t up) {
  savedPrevious_ = previous;
  savedX_ = cursorX;
  savedY_ = cursorY;
  cursorY -= up;
}

// The offset counts from the saved row, not from the current one, and the saved state survives, so
// several branches can return to the same start one after another.
void StructureBuilder::BranchReturn(int32_t offset) {
  previous = savedPrevious_;
  cursorX = savedX_;
  cursorY = savedY_ + offset;
}

// The branches of a section need a common source. At the head of the chain there is none yet, so a
// subtractor is placed for a controller, or a plain link point for a structure.
void StructureBuilder::SectionStart() {
  if (!previous) Place(Make(controllerTime > 0 ? "Substractor" : "LinkPoint"));
}

// The comment is centred above the previous block and leaves the cursor and previous alone, so it
// does not disturb the chain.
blk::Block* StructureBuilder::AddComment(const char16_t* text) {
  auto* comment = dynamic_cast<blk::Comment*>(Make("Comment"));
  if (!comment) {
    failed_ = true;
    return nullptr;
  }
  comment->SetText(text && *text ? text : nullptr);
  comment->FitHeightToText();
  if (previous) {
    comment->x = previous->x + previous->width / 2 - comment->width / 2;
    comment->y = previous->y - kCommentGap - comment->height;
  }
  return comment;
}

// Takes away one pole at the origin, the one that the integral of a PI or PID section realises: a
// power of 2 becomes 1, and a power of 1 removes the factor.
void StructureBuilder::LowerPowerOfS(FactoredTransferFunction& f) {
  const int j = FindFactor(f.denominator, FACTOR_POWER_OF_S);
  if (j < 0) return;
  f.denominator.factors[j].a -= 1;
  if (f.denominator.factors[j].a <= 0) f.denominator.RemoveFactor(j);
}

// The first block takes the whole gain: k = 5 with power 3 gives blocks of 5, 1 and 1. Power 0
// places nothing and leaves k for a later block. The negated test also rejects NaN.
void StructureBuilder::PlaceRow(const char* className, double power, double& k) {
  // No polynomial of the algebra has more roots at the origin; anything else is a damaged factor.
  if (!(power >= 0 && power <= limits::kMaxTransferFunctionDegree)) {
    failed_ = true;
    return;
  }
  for (int c = 0; c < static_cast<int>(power); ++c) {
    Place(MakeGain(className, k));
    k = 1;
  }
}

blk::Block* StructureBuilder::PlaceWithTimeConstant(const char* className, double& k, double t) {
  blk::Block* block = Place(MakeGain(className, k));
  k = 1;
  return SetValue(block, kTimeConstant, t) ? block : nullptr;
}

// A controllerTime of 0 means undecided, above 0 a controller and below 0 a plain structure.
// Storing -1 for a No keeps the question from being asked again; without a question object the
// answer is No. Cancel returns false, which ends the build, and leaves the remembered time
// unchanged.
bool StructureBuilder::AskController() {
  if (controllerTime != 0) return true;
  double time = g_controllerTime;
  const ControllerAnswer answer = question_ ? question_->Ask(time) : ControllerAnswer::kNo;
  if (answer == ControllerAnswer::kCancel) return false;
  if (answer == ControllerAnswer::kNo) {
    controllerTime = -1;
    return true;
  }
  g_controllerTime = time;
  controllerTime = time;
  return true;
}

// P + I/s + D s fed by the previous block: P (or, with P = 1 and no proportional branch, the
// integral) on the upper row, the integral on the main row and the derivative below. The summator
// follows the upper row's block, after the derivative's right edge in a cascade.
bool StructureBuilder::ParallelPid(double p, double i, double d, bool withProportional, bool afterLowerRow) {
  BranchStart(kPidRow);
  blk::Block* input = savedPrevious_;
  blk::Block* proportional = nullptr;
  if (withProportional) {
    proportional = Place(MakeGain("Proportional", p));
    BranchReturn(0);
  }
  // Without a proportional branch there was no return to the main row, so the integral takes the
  // upper row that BranchStart chose.
  blk::Block* integral = Place(MakeGain("Integral", i));
  BranchReturn(kPidRow);
  blk::Block* derivative = Place(MakeGain("Differential", d));
  if (failed_) return false;
  blk::Block* upper = proportional ? proportional : integral;
  const blk::Block* edge = afterLowerRow ? derivative : upper;
  cursorX = savedX_;
  cursorY = savedY_;
  // The summator gets its input 0 from previous, so the upper branch has to be put back here after
  // the derivative was chained.
  previous = upper;
  cursorX = edge->x + edge->width + L::kSynthesisGap;
  blk::Block* sum = PlaceSummator(3);
  // With P equal to 1 the section's input goes straight to the summator, and this wire is the
  // proportional branch.
  Connect(sum, 1, proportional ? integral : input, false);
  Connect(sum, 2, derivative, true);
  return !failed_;
}

// P + I/s: P on the upper row, the integral on the lower one; the summator after P's right edge,
// after the integral's in a cascade.
bool StructureBuilder::ParallelPi(double p, double i, bool afterLowerRow) {
  BranchStart(kPiRow);
  blk::Block* proportional = Place(MakeGain("Proportional", p));
  BranchReturn(kPiRow);
  blk::Block* integral = Place(MakeGain("Integral", i));
  if (failed_) return false;
  // In a cascade the integral was placed last and bounds the summator on the left; otherwise the
  // proportional block does.
  const blk::Block* edge = afterLowerRow ? integral : proportional;
  cursorX = savedX_;
  cursorY = savedY_;
  previous = proportional;
  cursorX = edge->x + edge->width + L::kSynthesisGap;
  blk::Block* sum = PlaceSummator(2);
  Connect(sum, 1, integral, true);
  return !failed_;
}

bool StructureBuilder::AddPid(double p, double i, double d) {
  SectionStart();
  if (failed_) return false;
  return ParallelPid(p, i, d, std::fabs(p - 1) >= kUnitGain, false);
}

bool StructureBuilder::AddPi(double p, double i) {
  SectionStart();
  if (failed_) return false;
  if (std::fabs(p - 1) >= kUnitGain) return ParallelPi(p, i, false);
  // Kept before the integral becomes previous: the unit proportional branch is a direct wire from
  // here to the second input of the summator.
  blk::Block* input = previous;
  cursorY -= kPidRow;
  Place(MakeGain("Integral", i));
  cursorY += kPidRow;
  blk::Block* sum = PlaceSummator(2);
  Connect(sum, 1, input, true);
  return !failed_;
}

// k (b s² + a s + 1): k a s, then (b/a) s after it, and k alone, summed.
bool StructureBuilder::AddSecondOrderZero(double k, double a, double b) {
  // The two differentiators in series give k a s · (b/a) s = k b s². With k = 2, a = 3, b = 6 they
  // are 6 s and 2 s, and the sum 12 s² + 6 s + 2 equals 2 (6 s² + 3 s + 1).
  if (a == 0) return false;  // purely imaginary zeros: the second differentiator would need b/0
  SectionStart();
  if (failed_) return false;
  BranchStart(kPiRow);
  blk::Block* first = Place(MakeGain("Differential", k * a));
  // One row further up than the first differentiator, whose output feeds this one through
  // previous.
  cursorY -= kPiRow;
  blk::Block* second = Place(MakeGain("Differential", b / a));
  BranchReturn(kPiRow);
  blk::Block* proportional = std::fabs(k - 1) > kUnitGain ? Place(MakeGain("Proportional", k)) : nullptr;
  if (failed_) return false;
  blk::Block* input = savedPrevious_;
  cursorX = savedX_;
  cursorY = savedY_;
  previous = second;
  cursorX = second->x + second->width + L::kSynthesisGap;
  blk::Block* sum = PlaceSummator(3);
  Connect(sum, 1, first, true);
  Connect(sum, 2, proportional ? proportional : input, true);
  return !failed_;
}

// A polar numerator root, realised as k r + k e^(-φ s).
bool StructureBuilder::AddPolarZero(double k, double r, double phi) {
  SectionStart();
  if (failed_) return false;
  BranchStart(kPiRow);
  // Neither branch is chained, so previous remains the common input until the summator is placed.
  blk::Block* proportional = PlaceUnchained(MakeGain("Proportional", k * r));
  BranchReturn(kPiRow);
  blk::Block* delay = PlaceUnchained(MakeGain("Delay", k));
  if (failed_ || !SetValue(delay, kDelayTime, phi)) return false;
  previous = proportional;
  blk::Block* sum = PlaceSummator(2);
  Connect(sum, 1, delay, true);
  return !failed_;
}

// Builds an outer position loop around a speed loop. The position block feeds both the error
// subtractor and a differentiator that yields the speed; the error passes a proportional and a
// derivative branch and a limiter to become the speed set point, and the inner PID or PI acts on
// the speed error.
bool StructureBuilder::BuildCascade(double positionGain, double derivativeGain, double feedbackGain, double p,
                                    double i, double d, bool pid) {
  const int32_t mainRow = cursorY;
  cursorY = mainRow + kPidRow;
  blk::Block* position = Place(Make("LinkPoint"));
  cursorY = mainRow;
  BranchStart(0);
  blk::Block* error = Place(Make("Substractor"));
  if (failed_) return false;
  // Place has wired the position to input 0 as the previous block. That input must stay open for
  // the set point, while the position belongs on input 1.
  error->inputs[0]->connected = nullptr;
  Connect(error, 1, position, false);
  BranchReturn(kCascadeFeedbackRow);
  blk::Block* speed = Place(MakeGain("Differential", feedbackGain));
  AddComment(u"Положение в скорость");
  if (failed_) return false;

  // The speed differentiator was placed last, so the chain is led back to the error before the two
  // branches start from it.
  previous = error;
  cursorY = mainRow;
  BranchStart(kPiRow);
  blk::Block* proportional = PlaceUnchained(MakeGain("Proportional", positionGain));
  BranchReturn(kPiRow);
  blk::Block* derivative = Place(MakeGain("Differential", derivativeGain));
  if (failed_) return false;
  cursorX = savedX_;
  cursorY = mainRow;
  previous = proportional;
  cursorX = derivative->x + derivative->width + L::kSynthesisGap;
  blk::Block* setPoint = PlaceSummator(2);
  Connect(setPoint, 1, derivative, true);

  blk::Block* limit = Place(Make("LimitBlock"));
  if (!SetValue(limit, u"Ограничение сверху", L::kCascadeSpeedLimit) ||
      !SetValue(limit, u"Ограничение снизу", -L::kCascadeSpeedLimit))
    return false;
  AddComment(u"Установите ограничения по скорости");
  blk::Block* speedError = Place(Make("Substractor"));
  if (failed_) return false;
  Connect(speedError, 1, speed, false);
  // Makes the long feedback wire turn shortly before the subtractor: with its left edge at 600 and
  // the speed block ending at 200, the route runs 600 - 200 - 25 = 375 to the right first.
  speedError->inputs[1]->routeX1 = speedError->x - (speed->x + speed->width) - kShortRoute;

  return pid ? ParallelPid(p, i, d, true, true) : ParallelPi(p, i, true);
}

// True means that Build may go on, either because the cascade does not apply or because it was
// built; false ends the build. It applies to a numerator of one second-order or two first-order
// factors over an empty denominator.
bool StructureBuilder::TryCascadePid(FactoredTransferFunction& f) {
  const FactorForm& n = f.numerator;
  const bool secondOrder = n.count == 1 && n.factors[0].kind == FACTOR_SECOND_ORDER;
  const bool twoFirstOrder =
      n.count == 2 && n.factors[0].kind == FACTOR_FIRST_ORDER && n.factors[1].kind == FACTOR_FIRST_ORDER;
  if (controllerTime < 0 || f.denominator.count != 0 || !(secondOrder || twoFirstOrder)) return true;
  if (!AskController()) return false;
  if (controllerTime < 0) return true;
  const double k = std::fabs(n.gain), sigma = Sign(n.gain);
  double p, i = k, d;
  if (secondOrder) {
    p = k * n.factors[0].a;
    d = k * n.factors[0].b;
  } else {
    // From (b1 s + 1)(b2 s + 1): a gain of 2 with 3 and 4 gives p = 2 · 7 = 14, i = 2 and d = 2 ·
    // 12 = 24. The sign of the gain goes to the outer loop instead.
    p = k * (n.factors[0].b + n.factors[1].b);
    d = k * n.factors[0].b * n.factors[1].b;
  }
  // Emptying the numerator keeps the rest of Build from realising the same factors again. The
  // coefficients must be computed before, since n refers to this same form.
  f.numerator.gain = 1;
  while (f.numerator.count > 0) f.numerator.RemoveFactor(0);
  return BuildCascade(sigma / controllerTime, sigma, sigma, p, i, d, true);
}

// The same contract as TryCascadePid, for a single first-order factor: k (b s + 1) gives p = k b
// and i = k.
bool StructureBuilder::TryCascadePi(FactoredTransferFunction& f) {
  const FactorForm& n = f.numerator;
  if (controllerTime < 0 || f.denominator.count != 0 || n.count != 1 || n.factors[0].kind != FACTOR_FIRST_ORDER)
    return true;
  if (!AskController()) return false;
  if (controllerTime < 0) return true;
  const double k = std::fabs(n.gain), sigma = Sign(n.gain);
  const double p = k * n.factors[0].b;
  f.numerator.gain = 1;
  f.numerator.RemoveFactor(0);
  return BuildCascade(sigma / controllerTime, sigma, sigma, p, k, 0, false);
}

// Each section uses up one pole at the origin: k (b s² + a s + 1) / s = k a + k / s + k b s.
// Second-order factors go first, then pairs of first-order ones. The first section takes the whole
// gain, the later ones start from 1.
bool StructureBuilder::ExtractPid(FactoredTransferFunction& f, double& k) {
  FactorForm& n = f.numerator;
  for (int j = -1; HasPowerOfS(f.denominator) && (j = FindFactor(n, FACTOR_SECOND_ORDER)) >= 0;) {
    const double a = n.factors[j].a, b = n.factors[j].b;
    const double p = k * a, i = k, d = k * b;
    k = 1;
    n.RemoveFactor(j);
    LowerPowerOfS(f);
    if (!AddPid(p, i, d)) return false;
  }
  for (int l = -1; HasPowerOfS(f.denominator) && (l = FindFactor(n, FACTOR_FIRST_ORDER)) >= 0;) {
    const int m = FindFactor(n, FACTOR_FIRST_ORDER, l + 1);
    // A single first-order factor is left for the PI loop in Build.
    if (m < 0) break;
    const double t1 = n.factors[l].b, t2 = n.factors[m].b;
    const double p = k * (t1 + t2), i = k, d = k * t1 * t2;
    k = 1;
    // The higher index goes first, so that removing it does not shift the factor at l.
    n.RemoveFactor(m);
    n.RemoveFactor(l);
    LowerPowerOfS(f);
    if (!AddPid(p, i, d)) return false;
  }
  return true;
}

bool StructureBuilder::Build(FactoredTransferFunction& f) {
  // After a built cascade the numerator is empty and its gain 1, so the steps below add at most a
  // delay.
  if (!TryCascadePid(f) || !TryCascadePi(f) || failed_) return false;
  double k = f.numerator.gain;
  if (!ExtractPid(f, k)) return false;

  FactorForm& n = f.numerator;
  for (int j = -1; HasPowerOfS(f.denominator) && (j = FindFactor(n, FACTOR_FIRST_ORDER)) >= 0;) {
    // k (b s + 1) / s = k b + k / s: k = 2 and b = 3 give P = 6 and I = 2.
    const double p = k * n.factors[j].b, i = k;
    k = 1;
    n.RemoveFactor(j);
    LowerPowerOfS(f);
    if (!AddPi(p, i)) return false;
  }

  for (int j = 0; j < n.count; ++j) {
    const TypicalFactor factor = n.factors[j];
    switch (factor.kind) {
      case FACTOR_POWER_OF_S:
        PlaceRow("Differential", factor.a, k);
        break;
      case FACTOR_FIRST_ORDER:
        PlaceWithTimeConstant("Forcing", k, factor.b);
        break;
      case FACTOR_SECOND_ORDER:
        if (!AddSecondOrderZero(k, factor.a, factor.b)) return false;
        k = 1;
        break;
      case FACTOR_POLAR:
        if (!AddPolarZero(k, factor.a, factor.b)) return false;
        k = 1;
        break;
      default:
        return false;
    }
    if (failed_) return false;
  }

  const FactorForm& den = f.denominator;
  for (int j = 0; j < den.count; ++j) {
    const TypicalFactor factor = den.factors[j];
    switch (factor.kind) {
      case FACTOR_POWER_OF_S:
        PlaceRow("Integral", factor.a, k);
        break;
      case FACTOR_FIRST_ORDER:
        PlaceWithTimeConstant("Aperiodic", k, factor.b);
        break;
      case FACTOR_SECOND_ORDER: {
        // Matches b s² + a s + 1 with T² s² + 2 ζ T s + 1: b = 4 and a = 2 give T = 2 and a
        // damping of 2 / (2 · 2) = 0.5. A negative b makes the root NaN, which SetValue refuses,
        // failing the build.
        const double t = std::sqrt(factor.b);
        SetValue(PlaceWithTimeConstant("Oscillatory", k, t), kDamping, factor.a / (2 * t));
        break;
      }
      default:
        return false;
    }
    if (failed_) return false;
  }

  // The delay block also carries a gain nobody has taken yet; only without a delay does that gain
  // need a proportional block. The exact comparison with 1 works because the code that uses up k
  // assigns exactly 1.
  if (std::fabs(f.delay) > kNoDelay) {
    blk::Block* delay = Place(MakeGain("Delay", k));
    SetValue(delay, kDelayTime, f.delay);
  } else if (k != 1) {
    Place(MakeGain("Proportional", k));
  }
  if (failed_) return false;
  for (blk::Block* b = scheme->firstBlock; b; b = b->next) b->ParamsToText();
  return true;
}

// Agrees with the end of Build: with no factors, no delay and a gain of exactly 1 it would place
// nothing.
bool NeedsNoBlock(const FactoredTransferFunction& f) {
  return f.numerator.count == 0 && f.denominator.count == 0 && std::fabs(f.delay) <= kNoDelay &&
         f.numerator.gain == 1;
}

// The factors are used up: they are removed on success, on failure and when an exception passes
// through, so the caller must not read them afterwards.
bool SynthesizeStructure(Scheme* target, FactoredTransferFunction& f, double controllerTime,
                         ControllerQuestion* question) {
  StructureBuilder builder(target, controllerTime, question);
  bool built = false;
  try {
    built = builder.Build(f);
  } catch (...) {
    FreeFactors(f);
    throw;
  }
  FreeFactors(f);
  return built;
}

// With the object W the controller is 1 / (t s W), so that the open loop becomes 1 / (t s). For W
// = 1 / (3 s + 1) and t = 1 this is (3 s + 1) / s, a PI section with P = 3 and I = 1.
bool SynthesizeController(Scheme* target, const TransferFunction& object) {
  const double t = g_controllerTime;
  TransferFunction a(Polynomial({0.0, t}), Polynomial({1.0}));
  a.Normalize();
  const TransferFunction b = MultiplyTransferFunctions(a, object);
  TransferFunction c(b.denominator, b.numerator, -b.delay);
  c.Normalize();
  // A zero numerator makes the denominator and the delay meaningless, so they are set to 1 and 0
  // before factoring.
  if (c.numerator.IsZero()) {
    c.denominator.SetConstant(1.0);
    c.delay = 0.0;
  }
  FactoredTransferFunction factored;
  factored.InitFromTransferFunction(c);
  return SynthesizeStructure(target, factored, t);
}
