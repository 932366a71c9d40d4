// The path solver on the standard blocks: a loop through the difference block, a summator with
// both inputs on one signal, a delay, and the nonlinear part of limit → proportional → relay.
#include <gtest/gtest.h>

#include <complex>
#include <memory>

#include "blocks/arithmetic.h"
#include "blocks/linear.h"
#include "blocks/nonlinear.h"
#include "model/nonlinearity.h"
#include "model/path_solver.h"
#include "model/points.h"
#include "model/scheme.h"
#include "support/block_harness.h"
#include "support/path_blocks.h"
#include "support/recording_notifier.h"

namespace {

// Builds a small scheme of standard blocks for the path solver: u supplies the signal, a reads it,
// and b stays unconnected until a test links it to the end of its path. The scheme is declared
// before the blocks because their initialisers take its address.
struct RealContour {
  RecordingNotifier notifier;
  Scheme scheme;
  blk::Block* u = new blk::LinkPoint(&scheme);
  blk::Point* a = new blk::Point(&scheme);
  blk::Point* b = new blk::Point(&scheme);
  RealContour() { Link(u, a); }
  // Adds k/(T·s + 1) fed by the given block and returns it, so calls can be nested into a chain.
  blk::Aperiodic* Lag(blk::Block* from, double k, double T) {
    auto* lag = new blk::Aperiodic(&scheme);
    lag->k = k;
    lag->T = T;
    Link(from, lag);
    return lag;
  }
  // Needs b linked beforehand. A failed calculation is shown as a message and answered with zero,
  // so the empty message list is part of the result.
  TransferFunction Solve() {
    TransferFunction w;
    GetPathTransferFunction(w, a, b);
    EXPECT_TRUE(notifier.Messages().empty());
    return w;
  }
};

void ExpectValues(const TransferFunction& w, std::complex<double> (*expected)(std::complex<double>), const char* label) {
  for (double omega : {0.0, 0.1, 1.0, 3.0, 30.0}) {
    // The point on the imaginary axis is s = jω, and the tolerance is relative to the expected
    // value.
    const std::complex<double> e = expected({0.0, omega});
    EXPECT_LE(std::abs(EvaluateAt(w, omega) - e), 1e-12 * std::abs(e)) << label << " at w = " << omega;
  }
}

TEST(PathSolverBlocks, FeedbackThroughTheDifferenceBlock) {
  RealContour c;
  auto* sub = new blk::Substractor(&c.scheme);
  Link(c.u, sub, 0);
  auto* lag = c.Lag(sub, 2.0, 0.5);
  // The loop is closed only once the forward lag exists. Input 1 of the difference block is
  // subtracted, which gives g/(1 + g·h); at ω = 0 that is 2/(1 + 2) = 2/3.
  Link(c.Lag(lag, 1.0, 0.1), sub, 1);
  Link(lag, c.b);
  ExpectValues(c.Solve(), [](std::complex<double> s) {
    const std::complex<double> g = 2.0 / (0.5 * s + 1.0), h = 1.0 / (0.1 * s + 1.0);
    return g / (1.0 + g * h);
  }, "feedback");
}

TEST(PathSolverBlocks, SummatorWithBothInputsOnOneSignalAdds) {
  RealContour c;
  auto* sum = new blk::Summator(&c.scheme);
  // Guards the link to input 1 below.
  ASSERT_GE(sum->InputCount(), 2);
  Link(c.u, sum, 0);
  Link(c.u, sum, 1);
  Link(sum, c.b);
  TransferFunction w = c.Solve();
  // The two unit weights add up before anything depends on s, so the result must be the plain
  // constant 2.
  EXPECT_TRUE(w.IsConstant());
  EXPECT_EQ(w.GetConstantValue(), 2.0);
}

TEST(PathSolverBlocks, LagThenDelay) {
  RealContour c;
  auto* delay = new blk::Delay(&c.scheme);
  delay->k = 3.0;
  delay->tau = 0.25;
  Link(c.Lag(c.u, 2.0, 1.0), delay);
  Link(delay, c.b);
  TransferFunction w = c.Solve();
  // The delay is kept apart from the polynomials, whose gains multiply to 2·3 = 6.
  EXPECT_EQ(w.delay, 0.25);
  ExpectValues(w, [](std::complex<double> s) { return 6.0 / (s + 1.0) * std::exp(-0.25 * s); }, "delay");
}

TEST(PathSolverBlocks, LimitProportionalRelay) {
  RealContour c;
  auto* limit = new blk::LimitBlock(&c.scheme);
  limit->lower = -1.0;
  limit->upper = 2.0;
  auto* gain = new blk::Proportional(&c.scheme);
  gain->k = -1.5;
  auto* relay = new blk::Relay2(&c.scheme);
  relay->left = -4.0;
  relay->right = 5.0;
  relay->threshold = 0.5;
  Link(c.Lag(c.u, 1.0, 1.0), limit);
  Link(limit, gain);
  Link(gain, relay);
  Link(relay, c.b);
  blk::Block* first = nullptr;
  std::unique_ptr<Nonlinearity> f(GetPathNonlinearity(c.a, c.b, &first));
  ASSERT_TRUE(f);
  // The lag before the limit belongs to the linear part, so the nonlinear part starts at the
  // limit.
  EXPECT_EQ(first, limit);
  // A linear gain between two nonlinear blocks is absorbed into the characteristic, and the solver
  // marks it with this flag.
  EXPECT_TRUE(gain->flags & blk::BLOCK_AS_NONLINEAR);
  // The step of 1/8 is exact in binary, so x lands precisely on the limits −1 and 2.
  for (double x = -3; x <= 3; x += 0.125) {
    const double limited = x < -1.0 ? -1.0 : x > 2.0 ? 2.0 : x;
    std::unique_ptr<Nonlinearity> r(relay->GetNonlinearity(0, 0));
    EXPECT_EQ(f->Evaluate(x), r->Evaluate(-1.5 * limited)) << "x = " << x;
  }
  // Checking the parameters clears the mark left by the solver.
  EXPECT_TRUE(gain->CheckParams());
  EXPECT_FALSE(gain->flags & blk::BLOCK_AS_NONLINEAR);
}

TEST(PathSolverBlocks, LagBetweenNonlinearBlocksIsRefused) {
  RealContour c;
  auto* limit = new blk::LimitBlock(&c.scheme);
  auto* relay = new blk::Relay2(&c.scheme);
  Link(c.u, limit);
  Link(c.Lag(limit, 1.0, 1.0), relay);
  Link(relay, c.b);
  try {
    // The result belongs to the caller, so it is released if the call returns instead of throwing.
    Nonlinearity::Delete(GetPathNonlinearity(c.a, c.b, nullptr));
    ADD_FAILURE() << "no throw";
  } catch (const TransferFunctionError& e) {
    EXPECT_EQ(std::u16string(e.message),
              u"Не удалось отделить линейную часть от нелинейной, т.к. между нелинейными блоками находится "
              u"линейный блок!");
  }
}

}  // namespace
