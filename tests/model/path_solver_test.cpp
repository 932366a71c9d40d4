// The path solver: W(jw) of chains, parallel branches, loops entered by either input and a delay
// against Octave's series/parallel/feedback (tests/fixtures/path, tools/gen_path_reference.m); the
// numbering on large contours; the failures and their messages; the nonlinear part of a path.
#include "model/path_solver.h"

#include <gtest/gtest.h>

#include <complex>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/limits.h"
#include "model/nonlinearity.h"
#include "model/points.h"
#include "model/scheme.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/path_blocks.h"
#include "support/recording_notifier.h"

namespace {

// The blocks of the reference script.
TransferFunction G1() { return TransferFunction({2}, {1, 1}); }
// Coefficients run from the constant term upwards, so this is (s + 3)/(s² + 2s + 5).
TransferFunction G2() { return TransferFunction({3, 1}, {5, 2, 1}); }
// The middle 0 keeps the place of the absent s term: (s² + 0.5)/(s³ + 3s² + 4s + 2).
TransferFunction G3() { return TransferFunction({0.5, 0, 1}, {2, 4, 3, 1}); }
// 1/(0.5s + 1), used in the feedback branches; its gain at ω = 0 is 1.
TransferFunction H() { return TransferFunction({1}, {1, 0.5}); }

// A two-input summing block with weights w0 and w1, reading x0 and x1.
TfBlock* Sum(Scheme& s, blk::Block* x0, double w0, blk::Block* x1, double w1) {
  auto* sum = new TfBlock(&s, 2, 1);
  sum->Set(0, 0, TransferFunction(w0));
  sum->Set(1, 0, TransferFunction(w1));
  // A null source leaves the input open, so a loop can be closed later, once the block that feeds
  // it exists.
  if (x0) Link(x0, sum, 0);
  if (x1) Link(x1, sum, 1);
  return sum;
}

// Appends a block with transfer function w and returns it, so calls nest into a chain with the
// innermost first. A null source leaves its input open for a later Link.
TfBlock* Through(Scheme& s, blk::Block* from, const TransferFunction& w) {
  auto* block = new TfBlock(&s, w);
  if (from) Link(from, block);
  return block;
}

// A contour: the signal source u (read by a), the blocks, and b on the last signal.
struct Contour {
  Scheme elsewhere;  // for points that wander off
  Scheme scheme;
  // Members are initialised in declaration order, so both schemes must stand above the blocks that
  // take their addresses.
  TfBlock* u = new TfBlock(&scheme, 0, 1);
  blk::Point* a = new blk::Point(&scheme);
  blk::Point* b = new blk::Point(&scheme);
  Contour() { Link(u, a); }
  // Until this is called b is unconnected, and some failure cases rely on that.
  void End(blk::Block* last) { Link(last, b); }
};

// Each row holds ω, the real part and the imaginary part. A file that cannot be opened gives no
// rows, which the caller's row count catches.
std::vector<std::array<double, 3>> ReadReference(const std::string& name) {
  std::ifstream file(Utf8(FixturePath(("path/" + name + ".txt").c_str())));
  std::vector<std::array<double, 3>> rows;
  std::array<double, 3> row;
  while (file >> row[0] >> row[1] >> row[2]) rows.push_back(row);
  return rows;
}

void ExpectMatchesReference(const TransferFunction& w, const std::string& name, const std::string& label) {
  auto rows = ReadReference(name);
  // Without the fixed count a missing or cut file would leave the loop empty and the test would
  // pass. The assertion leaves only this helper, so the remaining cases still run.
  ASSERT_EQ(rows.size(), 20u) << name;
  for (const auto& row : rows) {
    std::complex<double> expected(row[1], row[2]);
    std::complex<double> got = EvaluateAt(w, row[0]);
    // The error is relative to the reference, so small values at high frequencies are held as
    // tightly as large ones.
    EXPECT_LE(std::abs(got - expected), 1e-9 * std::abs(expected)) << label << " at w = " << row[0] << ": " << got
                                                                    << " vs " << expected;
  }
}

// The label names the layout and reference names the data file. Two layouts may share one file
// when they must give the same W, as with a loop entered by input 0 or by input 1.
struct ReferenceCase {
  const char* label;
  const char* reference;
  std::function<void(Contour&)> build;
};

const ReferenceCase kReferenceCases[] = {
    {"chain", "chain",
     [](Contour& c) { c.End(Through(c.scheme, Through(c.scheme, Through(c.scheme, c.u, G1()), G2()), G3())); }},
    {"parallel", "parallel",
     [](Contour& c) {
       c.End(Sum(c.scheme, Through(c.scheme, c.u, G1()), 1, Through(c.scheme, c.u, G2()), 1));
     }},
    {"parallel difference", "parallel_difference",
     [](Contour& c) {
       c.End(Sum(c.scheme, Through(c.scheme, c.u, G1()), 1, Through(c.scheme, c.u, G2()), -1));
     }},
    {"both inputs on one signal add", "same_signal_twice",
     [](Contour& c) {
       // One block feeds both inputs, so the two weights fall on the same signal and give 2·G1.
       auto* g1 = Through(c.scheme, c.u, G1());
       c.End(Sum(c.scheme, g1, 1, g1, 1));
     }},
    {"unity feedback, loop on input 1", "unity_feedback",
     [](Contour& c) {
       // The second input starts open because g2 does not exist yet; the Link below closes the
       // loop.
       auto* sub = Sum(c.scheme, c.u, 1, nullptr, -1);
       auto* g2 = Through(c.scheme, Through(c.scheme, sub, G1()), G2());
       Link(g2, sub, 1);
       c.End(g2);
     }},
    {"unity feedback, loop on input 0", "unity_feedback",
     [](Contour& c) {
       // The forward blocks come first in the list, the loop is met through the first input.
       auto* g1 = Through(c.scheme, nullptr, G1());
       auto* g2 = Through(c.scheme, g1, G2());
       // The weights are swapped along with the inputs: the loop enters with −1 on input 0 and u
       // with 1 on input 1, so W equals that of the case before.
       auto* sub = Sum(c.scheme, g2, -1, c.u, 1);
       Link(sub, g1);
       c.End(g2);
     }},
    {"feedback through H, loop on input 1", "feedback_through_h",
     [](Contour& c) {
       // H stands only in the return branch, and b reads before it: G2/(1 + G2·H).
       auto* sub = Sum(c.scheme, c.u, 1, nullptr, -1);
       auto* g2 = Through(c.scheme, sub, G2());
       Link(Through(c.scheme, g2, H()), sub, 1);
       c.End(g2);
     }},
    {"feedback through H, loop on input 0", "feedback_through_h",
     [](Contour& c) {
       // The same loop with its inputs exchanged, so it is compared with the same reference.
       auto* sub = Sum(c.scheme, nullptr, -1, c.u, 1);
       auto* g2 = Through(c.scheme, sub, G2());
       Link(Through(c.scheme, g2, H()), sub, 0);
       c.End(g2);
     }},
    {"positive feedback", "positive_feedback",
     [](Contour& c) {
       // With both weights at 1 the result is G1/(1 − G1·H); at ω = 0 that is 2/(1 − 2) = −2.
       auto* sum = Sum(c.scheme, c.u, 1, nullptr, 1);
       auto* g1 = Through(c.scheme, sum, G1());
       Link(Through(c.scheme, g1, H()), sum, 1);
       c.End(g1);
     }},
    {"nested loops", "nested_loops",
     [](Contour& c) {
       // The inner loop closes H around G1, the outer one closes unity feedback around that and
       // G2, and G3 follows outside both. At ω = 0 the inner loop gives 2/3, the outer 0.4/1.4 =
       // 2/7, and the whole 1/14.
       auto* outer = Sum(c.scheme, c.u, 1, nullptr, -1);
       auto* inner = Sum(c.scheme, nullptr, -1, outer, 1);
       auto* g1 = Through(c.scheme, inner, G1());
       Link(Through(c.scheme, g1, H()), inner, 0);
       auto* g2 = Through(c.scheme, g1, G2());
       Link(g2, outer, 1);
       c.End(Through(c.scheme, g2, G3()));
     }},
    {"delay", "delay",
     [](Contour& c) {
       // G2 returns a new value at each call, so setting a delay here does not touch other cases.
       TransferFunction delayed = G2();
       delayed.delay = 0.3;
       c.End(Through(c.scheme, Through(c.scheme, c.u, G1()), delayed));
     }},
};

TEST(PathTransferFunction, MatchesOctaveReference) {
  for (const ReferenceCase& test : kReferenceCases) {
    // The recorder and contour are new for each case, so blocks or messages of one layout cannot
    // reach the next.
    RecordingNotifier notifier;
    Contour c;
    test.build(c);
    TransferFunction w;
    ASSERT_NO_THROW(GetPathTransferFunction(w, c.a, c.b)) << test.label;
    // Not throwing is not enough, since a failed calculation is shown as a message and returns
    // normally.
    EXPECT_TRUE(notifier.Messages().empty()) << test.label;
    ExpectMatchesReference(w, test.reference, test.label);
  }
}

// The value of W at a few points against an expected transfer function.
void ExpectSameValues(const TransferFunction& got, const TransferFunction& expected, const char* label) {
  for (double omega : {0.0, 0.3, 1.0, 7.0}) {
    std::complex<double> e = EvaluateAt(expected, omega), g = EvaluateAt(got, omega);
    // The tolerance is relative for values above 1 and absolute below, so an expected value near
    // zero does not demand an exact match.
    EXPECT_LE(std::abs(g - e), 1e-12 * std::max(1.0, std::abs(e))) << label << " at w = " << omega;
  }
}

TEST(PathTransferFunction, EdgeCases) {
  // Results are compared by value at several frequencies, so a different but equal form of the
  // fraction passes.
  struct Case {
    const char* label;
    std::function<void(Contour&)> build;
    TransferFunction expected;
  };
  const Case cases[] = {
      {"a and b on one signal", [](Contour& c) { c.End(c.u); }, TransferFunction(1.0)},
      {"k/(Ts+1)", [](Contour& c) { c.End(Through(c.scheme, c.u, TransferFunction({3}, {1, 0.2}))); },
       TransferFunction({3}, {1, 0.2})},
      {"summing block with both inputs on a gives 2",
       [](Contour& c) { c.End(Sum(c.scheme, c.u, 1, c.u, 1)); }, TransferFunction(2.0)},
      {"a inside a loop breaks it there",
       [](Contour& c) {
         auto* sub = Sum(c.scheme, nullptr, 1, nullptr, -1);
         auto* g1 = Through(c.scheme, sub, G1());
         auto* g2 = Through(c.scheme, g1, G2());
         Link(g2, sub, 1);
         // Moves a from u to the output of g1, inside the loop. The signal at a is then taken as
         // given, so the return through g2 no longer affects it and only G2 is left between a and
         // b.
         c.a->inputs[0]->connected = g1->outputs[0];
         c.End(g2);
       },
       G2()},
      {"a branch that does not reach b is left out",
       [](Contour& c) {
         Through(c.scheme, c.u, G3());  // read from u but never by b
         // A source with no inputs cannot depend on a, so its share in W is zero even though it
         // feeds the sum.
         auto* other = new TfBlock(&c.scheme, 0, 1);
         c.End(Sum(c.scheme, Through(c.scheme, c.u, G1()), 1, other, 1));  // other is not influenced by a
       },
       G1()},
  };
  for (const Case& test : cases) {
    RecordingNotifier notifier;
    Contour c;
    test.build(c);
    TransferFunction w;
    ASSERT_NO_THROW(GetPathTransferFunction(w, c.a, c.b)) << test.label;
    EXPECT_TRUE(notifier.Messages().empty()) << test.label;
    ExpectSameValues(w, test.expected, test.label);
  }
}

// These errors arise while the equations are built or solved: they are shown through the notifier
// and the caller gets zero. Errors in the choice of points or in the path are thrown instead, as
// FailuresThrown checks.
TEST(PathTransferFunction, FailuresShownAndAnsweredWithZero) {
  struct Case {
    const char* label;
    std::function<void(Contour&)> build;
    const char16_t* message;
  };
  const Case cases[] = {
      {"block fed by itself",
       [](Contour& c) {
         auto* sum = Sum(c.scheme, c.u, 1, nullptr, 1);
         // The sum's own output returns to its second input with no block between them.
         Link(sum, sum, 1);
         c.End(sum);
       },
       u"Обнаружен блок, замкнутый сам на себя!"},
      {"unity positive feedback is singular",
       [](Contour& c) {
         // The equation becomes x = u + x, so x cancels out and 1/(1 − 1) has no value.
         auto* sum = Sum(c.scheme, c.u, 1, nullptr, 1);
         auto* g = Through(c.scheme, sum, TransferFunction(1.0));
         Link(g, sum, 1);
         c.End(g);
       },
       u"Невозможно решить систему уравнений!"},
      {"block transfer function fails with a text",
       [](Contour& c) {
         auto* g = Through(c.scheme, c.u, G1());
         // An error that carries a text is shown with that text unchanged.
         g->throwText = u"Текст блока";
         c.End(g);
       },
       u"Текст блока"},
      {"block transfer function fails otherwise",
       [](Contour& c) {
         auto* g = Through(c.scheme, c.u, G1());
         // An error without a text of its own gets the general calculation message.
         g->throwOther = true;
         c.End(g);
       },
       u"Ошибка в расчетах!"},
      {"two inputs on one signal with unequal delays",
       [](Contour& c) {
         // Both weights belong to one signal, so they meet in an addition while the equations are
         // built. Delays 0 and 0.1 cannot be joined there, and the message speaks of adding, not
         // of subtracting as in the elimination.
         auto* sum = Sum(c.scheme, c.u, 1, c.u, 1);
         TransferFunction delayed(1.0);
         delayed.numerator = Polynomial({1, 0.5});
         delayed.delay = 0.1;
         sum->Set(1, 0, delayed);
         c.End(sum);
       },
       u"Нельзя складывать символические выражения с разными задержками!"},
  };
  for (const Case& test : cases) {
    RecordingNotifier notifier;
    Contour c;
    test.build(c);
    // Starts at 5 so that the zero found afterwards must have been written by the failed call.
    TransferFunction w(5.0);
    ASSERT_NO_THROW(GetPathTransferFunction(w, c.a, c.b)) << test.label;
    // The whole list is compared, so a second message would fail the case as well.
    EXPECT_EQ(notifier.Messages(), std::vector<std::u16string>{test.message}) << test.label;
    ASSERT_EQ(notifier.calls.size(), 1u) << test.label;
    EXPECT_EQ(notifier.calls[0].caption, u"Ошибка") << test.label;
    EXPECT_EQ(notifier.calls[0].icon, NoticeIcon::Error) << test.label;
    EXPECT_TRUE(w.numerator.IsZero()) << test.label;
    // A zero answer still needs a usable denominator, otherwise its value at ω = 0 would be 0/0.
    EXPECT_NE(w.denominator.Coefficient(0), 0.0) << test.label;
  }
}

TEST(PathTransferFunction, FailuresThrown) {
  struct Case {
    const char* label;
    // The points are passed by reference so a case can replace what the solver is given, even with
    // null, while the contour keeps its own.
    std::function<void(Contour&, blk::Block*&, blk::Block*&)> build;
    const char16_t* message;
  };
  const Case cases[] = {
      {"no a", [](Contour&, blk::Block*& a, blk::Block*&) { a = nullptr; }, u"Не указана точка \"a\"!"},
      {"no b", [](Contour&, blk::Block*&, blk::Block*& b) { b = nullptr; }, u"Не указана точка \"b\"!"},
      {"a unconnected", [](Contour& c, blk::Block*&, blk::Block*&) { c.a->inputs[0]->connected = nullptr; },
       u"Точка \"a\" никуда не подключена!"},
      {"b unconnected", [](Contour&, blk::Block*&, blk::Block*&) {}, u"Точка \"b\" никуда не подключена!"},
      {"b not reachable from a",
       [](Contour& c, blk::Block*&, blk::Block*&) { c.End(new TfBlock(&c.scheme, 0, 1)); },
       u"Не найден путь от точки \"a\" к точке \"b\"!"},
      {"b before a",
       [](Contour& c, blk::Block*&, blk::Block*&) {
         // Now a reads the output of g and b reads u, so the signal runs from b to a and no
         // forward path exists.
         auto* g = Through(c.scheme, c.u, G1());
         c.a->inputs[0]->connected = g->outputs[0];
         c.End(c.u);
       },
       u"Не найден путь от точки \"a\" к точке \"b\"!"},
      {"b in another scheme",
       [](Contour& c, blk::Block*&, blk::Block*& b) {
         // The foreign b is connected to a source of its own, so the failure is the absent path
         // and not an open input.
         auto* source = new TfBlock(&c.elsewhere, 0, 1);
         b = new blk::Point(&c.elsewhere);
         Link(source, b);
       },
       u"Не найден путь от точки \"a\" к точке \"b\"!"},
      {"more signals than the solver takes",
       [](Contour& c, blk::Block*&, blk::Block*&) {
         blk::Block* signal = c.u;
         // Together with the signal of u this makes kMaxPathSignals + 1, one above the limit.
         for (int i = 0; i < limits::kMaxPathSignals; ++i) signal = Through(c.scheme, signal, TransferFunction(1.0));
         c.End(signal);
       },
       u"Недостаточно памяти для расчета передаточной функции!"},
      {"unequal delays on parallel branches",
       [](Contour& c, blk::Block*&, blk::Block*&) {
         // The branches carry delays 0 and 0.5 on different signals, so they meet only when one
         // equation is subtracted from another.
         TransferFunction delayed = G2();
         delayed.delay = 0.5;
         c.End(Sum(c.scheme, Through(c.scheme, c.u, G1()), 1, Through(c.scheme, c.u, delayed), 1));
       },
       u"Нельзя вычитать символические выражения с разными задержками!"},  // met in the elimination
  };
  for (const Case& test : cases) {
    RecordingNotifier notifier;
    Contour c;
    // Copies of the points let build change the arguments without changing the contour.
    blk::Block* a = c.a;
    blk::Block* b = c.b;
    test.build(c, a, b);
    TransferFunction w;
    try {
      GetPathTransferFunction(w, a, b);
      // Reached only when the call returned. An exception of another type is not caught here and
      // fails the test too.
      ADD_FAILURE() << test.label << ": no throw";
    } catch (const TransferFunctionError& e) {
      EXPECT_EQ(std::u16string(e.message), test.message) << test.label;
    }
    // A thrown error must not be shown as well, or the user would be told twice.
    EXPECT_TRUE(notifier.Messages().empty()) << test.label;
  }
}

// A ladder of diamonds: a signal split into two branches that join again, `stages` times.
blk::Block* DiamondLadder(Contour& c, int stages, const TransferFunction& branch) {
  // Each stage multiplies the gain by twice the branch, so a branch of 0.5 at ω = 0 keeps the
  // total at 1 however many stages there are.
  blk::Block* signal = c.u;
  for (int stage = 0; stage < stages; ++stage)
    signal = Sum(c.scheme, Through(c.scheme, signal, branch), 1, Through(c.scheme, signal, branch), 1);
  return signal;
}

// 40 diamonds: a walk that explores every way back would take 2^40 steps.
TEST(PathTransferFunction, ManyParallelStagesAreLinearWork) {
  Contour c;
  c.End(DiamondLadder(c, 40, TransferFunction(0.5)));
  TransferFunction w;
  GetPathTransferFunction(w, c.a, c.b);
  EXPECT_NEAR(EvaluateAt(w, 0.0).real(), 1.0, 1e-12);
}

// Branches 0.5/(1 + 0.5s): a sum over the product of the two denominators would double the degree
// at every join (2^12 here); over the common one the result is 1/(1 + 0.5s)^12.
TEST(PathTransferFunction, JoiningBranchesKeepTheDegreeDown) {
  Contour c;
  c.End(DiamondLadder(c, 12, TransferFunction({0.5}, {1, 0.5})));
  TransferFunction w;
  GetPathTransferFunction(w, c.a, c.b);
  // The values alone would not reveal common factors left in the fraction, so the degree is
  // checked too.
  EXPECT_EQ(w.denominator.degree, 12);
  for (double omega : {0.0, 0.5, 1.0, 4.0}) {
    const std::complex<double> expected = std::pow(1.0 / std::complex<double>(1.0, 0.5 * omega), 12);
    EXPECT_LE(std::abs(EvaluateAt(w, omega) - expected), 1e-9 * std::abs(expected)) << "w = " << omega;
  }
}

// 30 loops in a row, each met through the subtractor's first input (the loop) before a; each gives
// −0.5/(1 − 0.5) = −1.
TEST(PathTransferFunction, CascadedLoopsEnteredByFirstInputEnd) {
  RecordingNotifier notifier;
  Contour c;
  blk::Block* signal = c.u;
  for (int stage = 0; stage < 30; ++stage) {
    // The forward block is created before its source, which puts it earlier in the scheme than the
    // subtractor that feeds it.
    auto* forward = Through(c.scheme, nullptr, TransferFunction(-0.5));
    auto* sub = Sum(c.scheme, forward, -1, signal, 1);
    Link(sub, forward);
    // The next stage reads the forward block, not the subtractor, so the stages multiply.
    signal = forward;
  }
  c.End(signal);
  TransferFunction w;
  GetPathTransferFunction(w, c.a, c.b);
  EXPECT_TRUE(notifier.Messages().empty());
  // Thirty factors of −1 give +1.
  EXPECT_NEAR(EvaluateAt(w, 0.0).real(), 1.0, 1e-12);
}

TEST(SymbolicLinearSystem, ZeroPivotTakesALaterRow) {
  // 0·x0 + 1·x1 = 1, 1·x0 + 0·x1 = 2
  SymbolicLinearSystem system;
  ASSERT_TRUE(system.Resize(2));
  // Column 2 is the right side of the two equations. Resize leaves the entries zero, so only the
  // nonzero ones are set below.
  EXPECT_TRUE(system.At(1, 2).numerator.IsZero());
  system.At(0, 1).SetConstant(1);
  system.At(0, 2).SetConstant(1);
  system.At(1, 0).SetConstant(1);
  system.At(1, 2).SetConstant(2);
  ASSERT_TRUE(system.Solve());
  // The solution replaces the right side in the order of the unknowns, whatever rows were
  // exchanged: x0 = 2 in row 0 and x1 = 1 in row 1.
  EXPECT_EQ(system.At(0, 2).GetConstantValue(), 2.0);
  EXPECT_EQ(system.At(1, 2).GetConstantValue(), 1.0);
}

TEST(SymbolicLinearSystem, SingularLastPivotFails) {
  // x0 + x1 = 1, 2·x0 + 2·x1 = 2: the last pivot becomes 0.
  SymbolicLinearSystem system;
  ASSERT_TRUE(system.Resize(2));
  system.At(0, 0).SetConstant(1);
  system.At(0, 1).SetConstant(1);
  system.At(0, 2).SetConstant(1);
  system.At(1, 0).SetConstant(2);
  system.At(1, 1).SetConstant(2);
  system.At(1, 2).SetConstant(2);
  // Subtracting twice the first row clears the second one completely, right side included. The
  // system then has endless solutions, and Solve reports that as failure too.
  EXPECT_FALSE(system.Solve());
}

// ---- The nonlinear part ---------------------------------------------------------------------------

std::unique_ptr<Nonlinearity> Characteristic(int kind, std::initializer_list<double> values) {
  auto f = std::make_unique<Nonlinearity>();
  // Set takes a pointer and a count; the list's storage lasts until the call to this helper ends.
  f->Set(kind, values.begin(), static_cast<int>(values.size()));
  return f;
}

// Two nonlinear blocks with a free place between them. The cases differ mainly in the block put
// there, or skip Build and leave the pair outside the path.
struct NonlinearContour : Contour {
  NonlinearBlock* saturation;
  NonlinearBlock* relay;
  NonlinearContour() {
    // The temporary characteristic lives until the end of this statement, so it is valid for the
    // whole constructor call.
    saturation = new NonlinearBlock(&scheme, *Characteristic(Nonlinearity::kSaturation, {1, -1, 1.5}));
    relay = new NonlinearBlock(&scheme, *Characteristic(Nonlinearity::kRelay, {-2, 3, 1}));
  }
  // u → lead (linear) → saturation → middle → relay → tail (linear) → b
  void Build(blk::Block* middle) {
    auto* lead = Through(scheme, u, G1());
    Link(lead, saturation);
    // The middle block is joined by its first input, which leaves a second one free for a
    // feedback.
    Link(saturation, middle);
    Link(middle, relay);
    End(Through(scheme, relay, G2()));
  }
};

TEST(PathNonlinearity, SaturationGainRelayCombine) {
  NonlinearContour c;
  auto* gain = new MayBeNonlinearGain(&c.scheme, 2.0);
  c.Build(gain);
  blk::Block* first = nullptr;
  std::unique_ptr<Nonlinearity> f(GetPathNonlinearity(c.a, c.b, &first));
  ASSERT_TRUE(f);
  // The linear lead is passed over, and the block reported is the nonlinear one nearest to a.
  EXPECT_EQ(first, c.saturation);
  // The gain between the two was folded into the characteristic and is marked for it.
  EXPECT_TRUE(gain->flags & blk::BLOCK_AS_NONLINEAR);
  auto saturation = Characteristic(Nonlinearity::kSaturation, {1, -1, 1.5});
  auto relay = Characteristic(Nonlinearity::kRelay, {-2, 3, 1});
  // The combined function must equal applying the blocks in signal order: saturation, then the
  // gain of 2, then the relay.
  for (double x = -4; x <= 4; x += 0.05)
    EXPECT_EQ(f->Evaluate(x), relay->Evaluate(2.0 * saturation->Evaluate(x))) << "x = " << x;
}

TEST(PathNonlinearity, OneOrNoNonlinearBlock) {
  {
    Contour c;
    c.End(Through(c.scheme, Through(c.scheme, c.u, G1()), G2()));
    // Starts non-null so that the null found below shows that the call wrote it. A path without
    // nonlinear blocks is not an error and returns null.
    blk::Block* first = c.u;
    EXPECT_EQ(GetPathNonlinearity(c.a, c.b, &first), nullptr);
    EXPECT_EQ(first, nullptr);
  }
  {
    Contour c;
    auto* n = new NonlinearBlock(&c.scheme, *Characteristic(Nonlinearity::kDeadZone, {-1, 1, 2}));
    Link(Through(c.scheme, c.u, G1()), n);
    c.End(Through(c.scheme, n, G2()));
    blk::Block* first = nullptr;
    std::unique_ptr<Nonlinearity> f(GetPathNonlinearity(c.a, c.b, &first));
    ASSERT_TRUE(f);
    EXPECT_EQ(first, n);
    EXPECT_EQ(f->kind, Nonlinearity::kDeadZone);
    // A single block keeps its own kind and values: past the edge at 1 the slope is 2, so (3 −
    // 1)·2 = 4.
    EXPECT_EQ(f->Evaluate(3.0), 4.0);
  }
  {
    Contour c;
    c.End(c.u);
    // With a and b on one signal there is nothing between them, and the third argument may be
    // null.
    EXPECT_EQ(GetPathNonlinearity(c.a, c.b, nullptr), nullptr);
  }
}

TEST(PathNonlinearity, Failures) {
  struct Case {
    const char* label;
    // As with the transfer function failures, a and b come by reference so a case can hand the
    // solver a null point.
    std::function<void(NonlinearContour&, blk::Block*&, blk::Block*&)> build;
    const char16_t* message;
  };
  const Case cases[] = {
      {"no a", [](NonlinearContour&, blk::Block*& a, blk::Block*&) { a = nullptr; }, u"Не указана точка \"a\"!"},
      {"no b", [](NonlinearContour&, blk::Block*&, blk::Block*& b) { b = nullptr; }, u"Не указана точка \"b\"!"},
      {"a unconnected",
       [](NonlinearContour& c, blk::Block*&, blk::Block*&) { c.a->inputs[0]->connected = nullptr; },
       u"Точка \"a\" никуда не подключена!"},
      {"b unconnected", [](NonlinearContour&, blk::Block*&, blk::Block*&) {}, u"Точка \"b\" никуда не подключена!"},
      {"no path", [](NonlinearContour& c, blk::Block*&, blk::Block*&) { c.End(new TfBlock(&c.scheme, 0, 1)); },
       u"Не найден путь до начальной точки!"},
      {"linear block between",
       [](NonlinearContour& c, blk::Block*&, blk::Block*&) { c.Build(new TfBlock(&c.scheme, H())); },
       u"Не удалось отделить линейную часть от нелинейной, т.к. между нелинейными блоками находится линейный "
       u"блок!"},
      {"failing block between",
       [](NonlinearContour& c, blk::Block*&, blk::Block*&) {
         auto* failing = new TfBlock(&c.scheme, H());
         // The block's own text does not reach the caller; the conversion failure has a fixed
         // message instead.
         failing->throwText = u"Текст блока";
         c.Build(failing);
       },
       u"Не удалось преобразовать блок в нелинейный!"},
      {"gain that gives no characteristic",
       [](NonlinearContour& c, blk::Block*&, blk::Block*&) {
         auto* gain = new MayBeNonlinearGain(&c.scheme, 2.0);
         // The gain is of a kind that may be converted but yields no characteristic, which has its
         // own message, separate from that of a block that throws.
         gain->refuse = true;
         c.Build(gain);
       },
       u"Не удалось преобразовать линейный блок в нелинейный!"},
      {"internal feedback",
       [](NonlinearContour& c, blk::Block*&, blk::Block*&) {
         // the relay's signal returns into the sum before it
         auto* sum = Sum(c.scheme, nullptr, 1, nullptr, -1);
         // Build feeds the sum's first input from the saturation; the second stays open until the
         // relay is linked back to it.
         c.Build(sum);
         Link(c.relay, sum, 1);
       },
       u"Не удалось отделить нелинейную часть от линейной. Имеются внутренние обратные связи"},
      {"quantizer followed by saturation",
       [](NonlinearContour& c, blk::Block*&, blk::Block*&) {
         // Both characteristics are replaced before Build, so the path holds a quantizer followed
         // by a saturation. Each temporary vector lasts until its Set call ends.
         c.saturation->characteristic.Set(Nonlinearity::kQuantizer, std::vector<double>{0.5, 0, 0.5}.data(), 3);
         c.relay->characteristic.Set(Nonlinearity::kSaturation, std::vector<double>{1, -1, 1}.data(), 3);
         // A gain of 1 changes no values, so the failure comes from the pair itself.
         c.Build(new MayBeNonlinearGain(&c.scheme, 1.0));
       },
       u"Не удалось объединить нелинейности!"},
  };
  for (const Case& test : cases) {
    NonlinearContour c;
    blk::Block* a = c.a;
    blk::Block* b = c.b;
    test.build(c, a, b);
    // Unlike the case without nonlinear blocks, these calls must throw and not return null.
    blk::Block* first = nullptr;
    try {
      Nonlinearity* f = GetPathNonlinearity(a, b, &first);
      // Frees the result when the expected error did not come.
      Nonlinearity::Delete(f);
      ADD_FAILURE() << test.label << ": no throw";
    } catch (const TransferFunctionError& e) {
      EXPECT_EQ(std::u16string(e.message), test.message) << test.label;
    }
  }
}

}  // namespace
