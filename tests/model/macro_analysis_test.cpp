// The macro block's transfer function and characteristic through its inner scheme: nested macros
// against Octave, the temporary start point gone on every path, ports that allow no path.
#include <gtest/gtest.h>

#include <complex>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/macro.h"
#include "model/nonlinearity.h"
#include "model/path_solver.h"
#include "model/points.h"
#include "model/scheme.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/path_blocks.h"
#include "support/recording_notifier.h"

namespace {

// A macro with one input and one output port block in its inner scheme.
struct MacroWithPorts {
  // The macro is created in the outer scheme and its port blocks in the macro's own inner scheme.
  // The struct deletes nothing, and a copy would share the same blocks.
  explicit MacroWithPorts(Scheme* outer) : macro(new blk::Macro(outer)) {
    in = new blk::MacroInput(macro->inner);
    out = new blk::MacroOutput(macro->inner);
    // Both blocks claim index 0, the index the tests later pass as port number. EXPECT is used
    // because an ASSERT returns from the function, which does not compile in a constructor.
    EXPECT_TRUE(macro->ClaimInputPort(in, 0));
    EXPECT_TRUE(macro->ClaimOutputPort(out, 0));
  }
  Scheme& Inner() { return *macro->inner; }
  blk::Macro* macro;
  blk::MacroInput* in;
  blk::MacroOutput* out;
};

// Walks the scheme's linked list of points. The tests expect 0 in inner schemes after an analysis,
// which shows that the temporary start point was taken out again.
int64_t PointCount(const Scheme& s) {
  int64_t count = 0;
  for (blk::Point* p = s.firstPoint; p; p = p->nextPoint) ++count;
  return count;
}

// Inner: in → subtractor (in with +1, H with −1) → G2 → out, H reading G2.
void BuildFeedbackThroughH(MacroWithPorts& m) {
  // Two inputs and one output; Set takes input, output and the gain between them, so the signs of
  // the feedback sum live here.
  auto* sub = new TfBlock(&m.Inner(), 2, 1);
  sub->Set(0, 0, TransferFunction(1.0));
  sub->Set(1, 0, TransferFunction(-1.0));
  // Coefficients start at the constant term: this is (s + 3)/(s² + 2s + 5), and H below is 1/(0.5s
  // + 1). The macro as a whole is therefore G2/(1 + G2·H).
  auto* g2 = new TfBlock(&m.Inner(), TransferFunction({3, 1}, {5, 2, 1}));
  auto* h = new TfBlock(&m.Inner(), TransferFunction({1}, {1, 0.5}));
  Link(m.in, sub, 0);
  Link(h, sub, 1);
  Link(sub, g2);
  Link(g2, h);
  Link(g2, m.out);
}

TEST(MacroTransferFunction, NestedMacrosMatchOctave) {
  RecordingNotifier notifier;
  Scheme root;
  auto* u = new TfBlock(&root, 0, 1);
  // Point a reads the same source output as g1, so the path from a to b is g1 · macro · k, that is
  // 2/(s + 1) · G2/(1 + G2·H) · 0.5.
  auto* a = new blk::Point(&root);
  auto* g1 = new TfBlock(&root, TransferFunction({2}, {1, 1}));
  MacroWithPorts outer(&root);
  MacroWithPorts inner(&outer.Inner());  // a macro in the macro, holding the loop
  BuildFeedbackThroughH(inner);
  Link(outer.in, inner.macro);
  Link(inner.macro, outer.out);
  auto* k = new TfBlock(&root, TransferFunction(0.5));
  auto* b = new blk::Point(&root);
  Link(u, a);
  Link(u, g1);
  Link(g1, outer.macro);
  Link(outer.macro, k);
  Link(k, b);

  // Taken once the scheme is wired but before the analysis, so that any block left behind changes
  // the count.
  const int64_t innerBlocks = outer.Inner().CountBlocks();
  TransferFunction w;
  GetPathTransferFunction(w, a, b);
  EXPECT_TRUE(notifier.Messages().empty());
  EXPECT_EQ(outer.Inner().CountBlocks(), innerBlocks);
  // Both levels are checked, because solving the outer macro in turn solves the one inside it.
  EXPECT_EQ(PointCount(outer.Inner()), 0);
  EXPECT_EQ(PointCount(inner.Inner()), 0);

  std::ifstream file(Utf8(FixturePath("path/nested_macros.txt")));
  int rows = 0;
  // Each row holds a frequency and the real and imaginary parts. The loop ends at the first failed
  // read, so a missing file would compare nothing; the row count after the loop catches that.
  for (double omega, re, im; file >> omega >> re >> im; ++rows) {
    const std::complex<double> expected(re, im);
    EXPECT_LE(std::abs(EvaluateAt(w, omega) - expected), 1e-9 * std::abs(expected)) << "w = " << omega;
  }
  EXPECT_EQ(rows, 20);
}

TEST(MacroTransferFunction, TemporaryPointLeavesOnEveryPath) {
  struct Case {
    const char* label;
    // A plain function pointer suffices because the lambdas capture nothing; they reach the scheme
    // through their argument.
    void (*build)(MacroWithPorts&);
    std::vector<std::u16string> messages;
    double value;  // W(0)
  };
  // In the first case the gain 3 block hangs on the input but leads nowhere, so it must not affect
  // the direct path of gain 1.
  const Case cases[] = {
      {"through", [](MacroWithPorts& m) { Link(m.in, new TfBlock(&m.Inner(), TransferFunction(3.0))); Link(m.in, m.out); },
       {}, 1.0},
      {"no inner path (thrown, answered with 0)", [](MacroWithPorts& m) { Link(new TfBlock(&m.Inner(), 0, 1), m.out); },
       {}, 0.0},
      {"output port unconnected", [](MacroWithPorts&) {}, {}, 0.0},
      {"inner block fed by itself (shown, answered with 0)",
       [](MacroWithPorts& m) {
         auto* sum = new TfBlock(&m.Inner(), 2, 1);
         sum->Set(0, 0, TransferFunction(1.0));
         sum->Set(1, 0, TransferFunction(1.0));
         Link(m.in, sum, 0);
         // The sum feeds its own second input with gain 1 and no block in between; this is the
         // loop the message reports.
         Link(sum, sum, 1);
         Link(sum, m.out);
       },
       {u"Обнаружен блок, замкнутый сам на себя!"}, 0.0},
  };
  for (const Case& test : cases) {
    RecordingNotifier notifier;
    Scheme root;
    MacroWithPorts m(&root);
    test.build(m);
    const int64_t blocks = m.Inner().CountBlocks();
    // Starting from 7 tells a written 0 apart from a result that was never touched.
    TransferFunction w(7.0);
    m.macro->GetTransferFunction(w, 0, 0);
    EXPECT_EQ(notifier.Messages(), test.messages) << test.label;
    EXPECT_EQ(w.GetConstantValue(), test.value) << test.label;
    // Run for every case, since the point has to leave also when the solver throws or shows a
    // message.
    EXPECT_EQ(m.Inner().CountBlocks(), blocks) << test.label;
    EXPECT_EQ(PointCount(m.Inner()), 0) << test.label;
  }
}

TEST(MacroTransferFunction, PortsThatAllowNoPathGiveZeroOrNull) {
  Scheme root;
  MacroWithPorts m(&root);
  Link(m.in, m.out);
  TransferFunction w(7.0);
  // The macro has one port on each side, so only index 0 is valid; the pairs step above and below
  // it, one side at a time.
  for (auto [in, out] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
    m.macro->GetTransferFunction(w, in, out);
    EXPECT_TRUE(w.numerator.IsZero()) << in << " " << out;
    EXPECT_EQ(m.macro->GetNonlinearity(in, out), nullptr) << in << " " << out;
  }
  m.macro->inputPorts[0] = nullptr;  // a port whose block is gone
  m.macro->GetTransferFunction(w, 0, 0);
  EXPECT_TRUE(w.numerator.IsZero());
  EXPECT_EQ(m.macro->GetNonlinearity(0, 0), nullptr);
  // With the port restored the same call gives 1, which ties the zero above to the empty port and
  // not to lasting damage in the macro.
  m.macro->inputPorts[0] = m.in;
  m.macro->GetTransferFunction(w, 0, 0);
  EXPECT_EQ(w.GetConstantValue(), 1.0);
}

TEST(MacroNonlinearity, InnerCharacteristicAndFailureAfterCleanup) {
  Nonlinearity saturation;
  // Slope 2 with limits −1 and 1: 0.25 maps to 0.5, while 3.0 would reach 6 and is held at 1.
  const double values[] = {2, -1, 1};
  saturation.Set(Nonlinearity::kSaturation, values, 3);
  {
    Scheme root;
    MacroWithPorts m(&root);
    auto* n = new NonlinearBlock(&m.Inner(), saturation);
    Link(m.in, n);
    Link(n, m.out);
    // The returned object belongs to the caller, hence the unique_ptr.
    std::unique_ptr<Nonlinearity> f(m.macro->GetNonlinearity(0, 0));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Evaluate(0.25), 0.5);
    EXPECT_EQ(f->Evaluate(3.0), 1.0);
    EXPECT_EQ(PointCount(m.Inner()), 0);
  }
  {
    Scheme root;
    MacroWithPorts m(&root);
    Link(m.in, m.out);
    // A purely linear path has no characteristic, so the answer is null and not an identity
    // function.
    EXPECT_EQ(m.macro->GetNonlinearity(0, 0), nullptr);
    EXPECT_EQ(PointCount(m.Inner()), 0);
  }
  {
    // saturation → linear block → saturation: the solver's text reaches the caller.
    Scheme root;
    MacroWithPorts m(&root);
    auto* first = new NonlinearBlock(&m.Inner(), saturation);
    auto* linear = new TfBlock(&m.Inner(), TransferFunction({1}, {1, 1}));
    auto* second = new NonlinearBlock(&m.Inner(), saturation);
    Link(m.in, first);
    Link(first, linear);
    Link(linear, second);
    Link(second, m.out);
    const int64_t blocks = m.Inner().CountBlocks();
    try {
      // The call is expected to throw before Delete runs; Delete only frees the result should one
      // come back, and the next line then reports the failure.
      Nonlinearity::Delete(m.macro->GetNonlinearity(0, 0));
      ADD_FAILURE() << "no throw";
    } catch (const TransferFunctionError& e) {
      EXPECT_EQ(std::u16string(e.message),
                u"Не удалось отделить линейную часть от нелинейной, т.к. между нелинейными блоками находится "
                u"линейный блок!");
    }
    // Checked after the catch: the inner scheme must already be restored when the exception leaves
    // the macro.
    EXPECT_EQ(m.Inner().CountBlocks(), blocks);
    EXPECT_EQ(PointCount(m.Inner()), 0);
  }
}

}  // namespace
