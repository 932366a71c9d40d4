// The path solver (see path_solver.h): numbering of the signals between two points, the linear
// system over transfer functions, and the walk that splits off the nonlinear part of a path.
#include "model/path_solver.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "model/block.h"
#include "model/limits.h"
#include "model/nonlinearity.h"
#include "model/notifier.h"
#include "model/ports.h"
#include "model/scheme.h"

using blk::Block;
using blk::Output;

namespace {

const char16_t kErrorCaption[] = u"Ошибка";
const char16_t kNoMemory[] = u"Недостаточно памяти для расчета передаточной функции!";
const char16_t kInternalFeedback[] =
    u"Не удалось отделить нелинейную часть от линейной. Имеются внутренние обратные связи";
const char16_t kCannotCombine[] = u"Не удалось объединить нелинейности!";

[[noreturn]] void Fail(const char16_t* message) { throw TransferFunctionError{message}; }

// The four point checks of both operations; gives the two sources.
void CheckPoints(Block* a, Block* b, Output*& aSource, Output*& bSource) {
  if (!a) Fail(u"Не указана точка \"a\"!");
  if (!b) Fail(u"Не указана точка \"b\"!");
  aSource = a->InputCount() > 0 ? a->inputs[0]->connected.get() : nullptr;
  if (!aSource) Fail(u"Точка \"a\" никуда не подключена!");
  bSource = b->InputCount() > 0 ? b->inputs[0]->connected.get() : nullptr;
  if (!bSource) Fail(u"Точка \"b\" никуда не подключена!");
}

// The output an input reads when it lies in `scheme` (links never leave a scheme, but a point
// placed elsewhere must not reach into another scheme's marks).
Output* SourceIn(const blk::Input* input, const Scheme* scheme) {
  Output* source = input->connected;
  return source && source->block->scheme == scheme ? source : nullptr;
}

// ---- Sums --------------------------------------------------------------------------------------

// Remainders below this part of the dividend's largest coefficient count as an exact division.
constexpr double kCommonDenominatorTolerance = 1e-12;

// quotient := dividend / divisor when the division leaves no remainder.
bool DividesExactly(const Polynomial& dividend, const Polynomial& divisor, Polynomial& quotient) {
  const int dd = dividend.degree, dv = divisor.degree;
  if (dv < 0 || dd < dv || divisor.coefficients[dv] == 0.0) return false;
  double scale = 0.0;
  for (int i = 0; i <= dd; ++i) scale = std::max(scale, std::fabs(dividend.coefficients[i]));
  Polynomial work(dividend);
  if (!quotient.SetDegree(dd - dv) || work.degree != dd) return false;
  for (int k = dd - dv; k >= 0; --k) {
    const double q = work.coefficients[k + dv] / divisor.coefficients[dv];
    quotient.coefficients[k] = q;
    for (int j = 0; j <= dv; ++j) work.coefficients[k + j] -= q * divisor.coefficients[j];
  }
  for (int i = 0; i < dv; ++i)
    if (!(std::fabs(work.coefficients[i]) <= kCommonDenominatorTolerance * scale)) return false;
  return true;
}

// a ± b over the larger denominator when one denominator divides the other: the solver adds terms
// that share their history (branches of one signal joining again), and multiplying the two
// denominators would double the degree at every join. Otherwise, and for every failure, the
// algebra's own sum.
TransferFunction SumOverCommonDenominator(const TransferFunction& a, const TransferFunction& b, bool subtract) {
  auto plain = [&] { return subtract ? SubtractTransferFunctions(a, b) : AddTransferFunctions(a, b); };
  if (a.numerator.IsZero() || b.numerator.IsZero() || a.delay != b.delay) return plain();
  Polynomial factor;
  const bool bIntoA = DividesExactly(a.denominator, b.denominator, factor);
  if (!bIntoA && !DividesExactly(b.denominator, a.denominator, factor)) return plain();
  const Polynomial& wide = bIntoA ? a.numerator : b.numerator;  // already over the common one
  Polynomial narrow = MultiplyPolynomials(bIntoA ? b.numerator : a.numerator, factor);
  Polynomial num = !subtract ? AddPolynomials(wide, narrow)
                   : bIntoA  ? SubtractPolynomials(wide, narrow)
                             : SubtractPolynomials(narrow, wide);
  if (num.IsZero()) return TransferFunction(0.0);
  TransferFunction r(num, bIntoA ? a.denominator : b.denominator, a.delay);
  r.Normalize();
  return r;
}

// ---- Numbering -----------------------------------------------------------------------------------

// The signals of `scheme` that lie on a path from aSource to bSource, numbered 0 (aSource) … n − 1
// into `byNumber`; their path numbers are set, every other output's is −1. Empty when bSource
// cannot be reached from aSource.
//
// Only signals both forward-reachable from aSource and backward-reachable from bSource (without
// passing aSource, where the loop is broken) take part, so each walk is linear in the scheme. They
// are numbered depth first from bSource in input order, a signal as soon as one of its inputs
// leads to a numbered one; a signal whose every way back runs through signals still being explored
// (a loop entered by its first input) is numbered by the closing passes, in list order.
void NumberPathSignals(Scheme* scheme, Output* aSource, Output* bSource, std::vector<Output*>& byNumber) {
  byNumber.clear();
  std::vector<Output*> all;
  for (Block* block = scheme->firstBlock; block; block = block->next)
    for (Output* output : block->outputs) {
      output->pathNumber = static_cast<int32_t>(all.size());
      all.push_back(output);
    }
  const size_t count = all.size();
  auto indexOf = [&](const blk::Input* input) -> int32_t {
    Output* source = SourceIn(input, scheme);
    return source ? source->pathNumber : -1;
  };

  // Readers of each signal: the outputs of the blocks that read it.
  std::vector<std::vector<int32_t>> readers(count);
  for (size_t i = 0; i < count; ++i) {
    Block* block = all[i]->block;
    if (all[i]->index != 0) continue;  // once per block
    for (blk::Input* input : block->inputs) {
      int32_t source = indexOf(input);
      if (source < 0) continue;
      for (Output* output : block->outputs) readers[source].push_back(output->pathNumber);
    }
  }

  const int32_t start = aSource->pathNumber;
  const int32_t end = bSource->pathNumber;
  std::vector<char> forward(count, 0), backward(count, 0);
  std::vector<int32_t> work{start};
  forward[start] = 1;
  while (!work.empty()) {
    int32_t s = work.back();
    work.pop_back();
    for (int32_t r : readers[s])
      if (!forward[r]) forward[r] = 1, work.push_back(r);
  }
  if (!forward[end]) {
    for (Output* output : all) output->pathNumber = -1;
    return;
  }
  work.push_back(end);
  backward[end] = 1;
  while (!work.empty()) {
    int32_t s = work.back();
    work.pop_back();
    if (s == start) continue;  // the loop is broken at a: nothing behind it counts
    for (blk::Input* input : all[s]->block->inputs) {
      int32_t source = indexOf(input);
      if (source >= 0 && !backward[source]) backward[source] = 1, work.push_back(source);
    }
  }
  auto onPath = [&](int32_t s) { return s >= 0 && forward[s] && backward[s]; };

  enum : char { kUnseen, kExploring, kExplored };
  std::vector<char> state(count, kUnseen);
  std::vector<int32_t> number(count, -1);
  int32_t next = 0;
  number[start] = next++;
  struct Frame {
    int32_t signal;
    size_t input;
  };
  std::vector<Frame> stack;
  if (end != start) {
    stack.push_back({end, 0});
    state[end] = kExploring;
  }
  while (!stack.empty()) {
    Frame& top = stack.back();
    const blk::PortList<blk::Input>& inputs = all[top.signal]->block->inputs;
    if (top.input < inputs.size()) {
      int32_t source = indexOf(inputs[top.input++]);
      if (!onPath(source)) continue;
      if (number[source] >= 0) {
        if (number[top.signal] < 0) number[top.signal] = next++;
      } else if (state[source] == kUnseen) {
        state[source] = kExploring;
        stack.push_back({source, 0});
      }
      continue;
    }
    int32_t done = top.signal;
    state[done] = kExplored;
    stack.pop_back();
    if (!stack.empty() && number[done] >= 0 && number[stack.back().signal] < 0)
      number[stack.back().signal] = next++;
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t s = 0; s < count; ++s) {
      if (!onPath(static_cast<int32_t>(s)) || number[s] >= 0) continue;
      for (blk::Input* input : all[s]->block->inputs) {
        int32_t source = indexOf(input);
        if (onPath(source) && number[source] >= 0) {
          number[s] = next++;
          changed = true;
          break;
        }
      }
    }
  }

  byNumber.assign(static_cast<size_t>(next), nullptr);
  for (size_t s = 0; s < count; ++s) {
    all[s]->pathNumber = number[s];
    if (number[s] >= 0) byNumber[number[s]] = all[s];
  }
}

// ---- Walks of the nonlinear part ------------------------------------------------------------------

constexpr int32_t kMarked = 1;

// A path from aSource to `from` through the blocks' inputs in index order (the first one found),
// entries from a's side to from's side into `path`; marks what it visits. Iterative: a path may
// be as long as the scheme.
bool FindPath(const Scheme* scheme, Output* aSource, Output* from, std::vector<blk::BLOCK_IO>& path) {
  path.clear();
  if (!from || from->pathNumber == kMarked) return false;
  if (from == aSource) return true;
  struct Frame {
    Output* signal;
    size_t nextInput;
  };
  std::vector<Frame> stack{{from, 0}};
  from->pathNumber = kMarked;
  while (!stack.empty()) {
    Frame& top = stack.back();
    const blk::PortList<blk::Input>& inputs = top.signal->block->inputs;
    if (top.nextInput >= inputs.size()) {
      stack.pop_back();
      continue;
    }
    Output* source = SourceIn(inputs[top.nextInput++], scheme);
    if (source == aSource) {
      for (size_t i = stack.size(); i-- > 0;)
        path.push_back({stack[i].signal->block, static_cast<int32_t>(stack[i].nextInput - 1),
                        stack[i].signal->index});
      return true;
    }
    if (!source || source->pathNumber == kMarked) continue;
    source->pathNumber = kMarked;
    stack.push_back({source, 0});
  }
  return false;
}

// Whether the signals behind `from` (up to aSource) meet one of them twice: a loop, or two branches
// that join again before a. Clears the marks first.
bool ReachesVisited(Scheme* scheme, Output* aSource, Output* from) {
  scheme->ClearPathNumbers();
  std::vector<Output*> work{from};
  while (!work.empty()) {
    Output* signal = work.back();
    work.pop_back();
    if (!signal) continue;
    if (signal->pathNumber == kMarked) return true;
    if (signal == aSource) continue;
    signal->pathNumber = kMarked;
    for (blk::Input* input : signal->block->inputs) work.push_back(SourceIn(input, scheme));
  }
  return false;
}

struct NonlinearityDeleter {
  void operator()(Nonlinearity* p) const { Nonlinearity::Delete(p); }
};
using OwnedNonlinearity = std::unique_ptr<Nonlinearity, NonlinearityDeleter>;

// A block between two nonlinear blocks: a gain where the block may stand as one, else a failure.
void CombineLinearBetween(Nonlinearity& result, const blk::BLOCK_IO& step) {
  Block* block = step.block;
  if (block->flags & blk::BLOCK_MAY_BE_NONLINEAR) {
    block->flags |= blk::BLOCK_AS_NONLINEAR;
    OwnedNonlinearity gain(block->GetNonlinearity(step.input, step.output));
    if (!gain) Fail(u"Не удалось преобразовать линейный блок в нелинейный!");
    if (!result.Combine(*gain)) Fail(kCannotCombine);
    return;
  }
  TransferFunction ignored;
  try {
    block->GetTransferFunction(ignored, step.input, step.output);
  } catch (...) {
    Fail(u"Не удалось преобразовать блок в нелинейный!");
  }
  Fail(u"Не удалось отделить линейную часть от нелинейной, т.к. между нелинейными блоками находится "
       u"линейный блок!");
}

Nonlinearity* CombinePathNonlinearity(Scheme* scheme, Output* aSource, const std::vector<blk::BLOCK_IO>& path,
                                      Block** firstBlock) {
  OwnedNonlinearity result;
  size_t last = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const blk::BLOCK_IO& step = path[i];
    OwnedNonlinearity c(step.block->GetNonlinearity(step.input, step.output));
    if (!c) continue;
    if (!result) {
      result = std::move(c);
      if (firstBlock) *firstBlock = step.block;
      last = i;
      continue;
    }
    if (ReachesVisited(scheme, aSource, step.block->outputs[step.output])) Fail(kInternalFeedback);
    for (size_t between = last + 1; between < i; ++between) {
      const blk::BLOCK_IO& linear = path[between];
      if (ReachesVisited(scheme, aSource, linear.block->outputs[linear.output])) Fail(kInternalFeedback);
      CombineLinearBetween(*result, linear);
    }
    if (!result->Combine(*c)) Fail(kCannotCombine);
    last = i;
  }
  return result.release();
}

// Fills the system of the numbered signals. False after showing why the result is 0.
bool BuildEquations(SymbolicLinearSystem& system, const std::vector<Output*>& byNumber, const Scheme* scheme) {
  const int n = system.Size();
  for (int i = 0; i < n; ++i) system.At(i, i).SetConstant(-1.0);
  system.At(0, n).SetConstant(-1.0);  // x0 = 1: the loop is broken at a
  for (int i = 1; i < n; ++i) {
    Output* signal = byNumber[i];
    Block* block = signal->block;
    for (int j = 0; j < block->InputCount(); ++j) {
      Output* source = SourceIn(block->inputs[j], scheme);
      int k = source ? source->pathNumber : -1;
      if (k < 0 || k >= n) continue;
      if (k == i) {
        ShowError(u"Обнаружен блок, замкнутый сам на себя!", kErrorCaption);
        return false;
      }
      // Two inputs reading one signal both act on it: their contributions add.
      try {
        TransferFunction w;
        block->GetTransferFunction(w, j, signal->index);
        system.At(i, k) = SumOverCommonDenominator(system.At(i, k), w, false);
      } catch (const TransferFunctionError& e) {
        ShowError(e.message, kErrorCaption);
        return false;
      } catch (...) {
        ShowError(u"Ошибка в расчетах!", kErrorCaption);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void Scheme::ClearPathNumbers() {
  for (Block* block = firstBlock; block; block = block->next)
    for (Output* output : block->outputs) output->pathNumber = -1;
}

// ---- SymbolicLinearSystem -------------------------------------------------------------------------

bool SymbolicLinearSystem::Resize(int n) {
  if (n == n_) return true;
  elements_.clear();
  n_ = 0;
  if (n <= 0) return n == 0;
  try {
    elements_.resize(static_cast<size_t>(n) * (n + 1), TransferFunction(0.0));
  } catch (const std::bad_alloc&) {
    elements_.clear();
    return false;
  }
  n_ = n;
  return true;
}

void SymbolicLinearSystem::SwapRows(int a, int b) {
  for (int m = 0; m <= n_; ++m) std::swap(At(a, m), At(b, m));
}

bool SymbolicLinearSystem::Solve(int lastUnknown) {
  const int n = n_;
  const size_t width = static_cast<size_t>(n) + 1;
  // Which elements are nonzero, kept beside the elements so that choosing a pivot costs no
  // algebra.
  std::vector<char> nonzero(static_cast<size_t>(n) * width);
  auto nz = [&](int row, int column) -> char& { return nonzero[row * width + column]; };
  for (int row = 0; row < n; ++row)
    for (int column = 0; column <= n; ++column) nz(row, column) = !At(row, column).numerator.IsZero();
  std::vector<char> eliminated(n, 0);
  std::vector<int> order;
  order.reserve(n);

  for (int step = 0; step < n; ++step) {
    // The unknown whose elimination touches the fewest elements (rows reading it times the terms
    // of its own row): each touched element grows in degree, and with it the rounding.
    int pivot = -1;
    int64_t best = 0;
    for (int k = 0; k < n; ++k) {
      if (eliminated[k] || !nz(k, k) || (k == lastUnknown && step < n - 1)) continue;
      int64_t rows = 0, terms = 0;
      for (int l = 0; l < n; ++l)
        if (!eliminated[l] && l != k) rows += nz(l, k), terms += nz(k, l);
      const int64_t cost = rows * (terms + 1);
      if (pivot < 0 || cost < best) pivot = k, best = cost;
    }
    if (pivot < 0) {
      // No usable diagonal element: a row with a nonzero element in the column of a remaining
      // unknown takes that unknown's place.
      for (int k = 0; k < n && pivot < 0; ++k) {
        if (eliminated[k] || (k == lastUnknown && step < n - 1)) continue;
        for (int r = 0; r < n; ++r)
          if (!eliminated[r] && r != k && nz(r, k)) {
            SwapRows(r, k);
            for (int m = 0; m <= n; ++m) std::swap(nz(r, m), nz(k, m));
            pivot = k;
            break;
          }
      }
      if (pivot < 0) return false;
    }
    const TransferFunction& p = At(pivot, pivot);
    if (p.numerator.IsZero()) return false;
    for (int l = 0; l < n; ++l) {
      if (eliminated[l] || l == pivot || !nz(l, pivot)) continue;
      TransferFunction q = DivideTransferFunctions(At(l, pivot), p);
      At(l, pivot).SetConstant(0.0);
      nz(l, pivot) = 0;
      for (int m = 0; m <= n; ++m) {
        if (m == pivot || !nz(pivot, m) || (m < n && eliminated[m])) continue;
        At(l, m) = SumOverCommonDenominator(At(l, m), MultiplyTransferFunctions(At(pivot, m), q), true);
        nz(l, m) = !At(l, m).numerator.IsZero();
      }
    }
    eliminated[pivot] = 1;
    order.push_back(pivot);
  }

  // Back substitution, latest pivot first: row k holds only unknowns eliminated after k.
  for (int i = n - 1; i >= 0; --i) {
    const int k = order[i];
    TransferFunction sum(0.0);
    for (int j = i + 1; j < n; ++j) {
      const int l = order[j];
      if (nz(k, l)) sum = SumOverCommonDenominator(sum, MultiplyTransferFunctions(At(l, n), At(k, l)), false);
    }
    At(k, n) = DivideTransferFunctions(SumOverCommonDenominator(At(k, n), sum, true), At(k, k));
    nz(k, n) = 1;
  }
  return true;
}

// ---- The two operations ---------------------------------------------------------------------------

void GetPathTransferFunction(TransferFunction& result, Block* a, Block* b) {
  Output* aSource;
  Output* bSource;
  CheckPoints(a, b, aSource, bSource);
  Scheme* scheme = a->scheme;
  const char16_t* noPath = u"Не найден путь от точки \"a\" к точке \"b\"!";
  if (!scheme || aSource->block->scheme != scheme || bSource->block->scheme != scheme) Fail(noPath);

  std::vector<Output*> byNumber;
  SymbolicLinearSystem system;
  try {
    NumberPathSignals(scheme, aSource, bSource, byNumber);
    if (byNumber.empty()) Fail(noPath);
    if (byNumber.size() > static_cast<size_t>(limits::kMaxPathSignals)) Fail(kNoMemory);
    if (!system.Resize(static_cast<int>(byNumber.size()))) Fail(kNoMemory);
  } catch (const std::bad_alloc&) {
    Fail(kNoMemory);
  }

  result = TransferFunction(0.0);
  if (!BuildEquations(system, byNumber, scheme)) return;
  bool solved;
  try {
    solved = system.Solve(bSource->pathNumber);
  } catch (const std::bad_alloc&) {
    Fail(kNoMemory);
  }
  if (!solved) {
    ShowError(u"Невозможно решить систему уравнений!", kErrorCaption);
    return;
  }
  result = system.At(bSource->pathNumber, system.Size());
  result.Normalize();
}

Nonlinearity* GetPathNonlinearity(Block* a, Block* b, Block** firstBlock) {
  Output* aSource;
  Output* bSource;
  CheckPoints(a, b, aSource, bSource);
  if (firstBlock) *firstBlock = nullptr;
  Scheme* scheme = a->scheme;
  const char16_t* noPath = u"Не найден путь до начальной точки!";
  if (!scheme || aSource->block->scheme != scheme || bSource->block->scheme != scheme) Fail(noPath);
  try {
    std::vector<blk::BLOCK_IO> path;
    scheme->ClearPathNumbers();
    if (!FindPath(scheme, aSource, bSource, path)) Fail(noPath);
    return CombinePathNonlinearity(scheme, aSource, path, firstBlock);
  } catch (const std::bad_alloc&) {
    Fail(u"Ошибка памяти");
  }
}
