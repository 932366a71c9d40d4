// A scheme of standard blocks (groups of sine source, linear links, adder, difference and delay;
// 1 000 and 100 000 blocks) ticked for 10 million block-steps, against two hand-written loops of
// the same recurrences in the same run: one with the parameters as constants, one that reads them
// from memory as a block must (what depends only on parameters computed once, as a reset does);
// the loops take the C library's sine, the scheme the engine's own (goal: ratio at most 1.7 at
// 1 000 blocks, and 100 000 blocks at most 1.35 times the cost per block-step of 1 000).
// Nanoseconds per block-step of each and the scheme's ratios to both; and the floor any tick
// through one indirect call per block has, as its ratio to the parameter-reading loop.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/thread_clock.h"
#include "blocks/arithmetic.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "model/block.h"
#include "model/parameter.h"
#include "model/scheme.h"

namespace {

constexpr int kBlocksPerGroup = 10;
constexpr double kBlockSteps = 1e7;
constexpr double kStep = 0.001;
constexpr double kPi = 3.141592653589793;

void SetTexts(blk::Block* block, std::initializer_list<const char16_t*> texts) {
  const char16_t* const* next = texts.begin();
  for (blk::Parameter* p = block->firstParameter; p && next != texts.end(); p = p->next)
    if (p->HasText()) p->SetText(*next++);
}

void Connect(blk::Block* from, blk::Block* to, int input) { to->inputs[input]->connected = from->outputs[0]; }

// Sine → gain → lag → integral → differential; lag → forcing → oscillatory; adder(integral,
// oscillatory) → difference(−differential) → delay.
void BuildGroup(Scheme* scheme) {
  auto* sine = new blk::SinGenerator(scheme);
  auto* gain = new blk::Proportional(scheme);
  SetTexts(gain, {u"2"});
  auto* lag = new blk::Aperiodic(scheme);
  auto* integral = new blk::Integral(scheme);
  SetTexts(integral, {u"0.5"});
  auto* differential = new blk::Differential(scheme);
  SetTexts(differential, {u"0.01"});
  auto* forcing = new blk::Forcing(scheme);
  SetTexts(forcing, {u"1", u"0.05"});
  auto* oscillatory = new blk::Oscillatory(scheme);
  SetTexts(oscillatory, {u"1", u"0.2", u"0.3"});
  auto* sum = new blk::Summator(scheme);
  auto* difference = new blk::Substractor(scheme);
  auto* delay = new blk::Delay(scheme);
  SetTexts(delay, {u"1", u"0.01"});
  Connect(sine, gain, 0);
  Connect(gain, lag, 0);
  Connect(lag, integral, 0);
  Connect(integral, differential, 0);
  Connect(lag, forcing, 0);
  Connect(forcing, oscillatory, 0);
  Connect(integral, sum, 0);
  Connect(oscillatory, sum, 1);
  Connect(sum, difference, 0);
  Connect(differential, difference, 1);
  Connect(difference, delay, 0);
}

// The same group as plain state and formulas.
struct Group {
  double t = 0, sine = 0, gain = 0, lag = 0, integral = 0, differential = 0, xDiff = 0, forcing = 0, xForcing = 0;
  double oscillatory = 0, v = 0, sum = 0, difference = 0, delay = 0;
  int position = 0;
  double buffer[10] = {};
};

double RunHandLoop(std::vector<Group>& groups, int steps) {
  const double lagK = 1, lagT = 0.1, intK = 0.5, diffK = 0.01, forK = 1, forT = 0.05, oscK = 1, oscT = 0.2,
               oscZ = 0.3;
  const double a = 1.0 / ((oscT * 2.0) * oscZ), b = (a * oscT) * oscT;
  const double period = 1.0;
  for (int step = 0; step < steps; ++step) {
    for (Group& g : groups) {
      g.sine = std::sin((0.0 * kPi) / 180.0 + (1.0 * (2.0 * kPi)) * g.t) * 1.0 + 0.0;
      g.t += kStep;
      if (g.t > period) g.t -= period;
      g.gain = g.sine * 2.0;
      g.lag = kStep >= lagT ? g.gain * lagK : ((g.gain * lagK - g.lag) * kStep) / lagT + g.lag;
      g.integral = (g.lag * intK) * kStep + g.integral;
      g.differential = (g.integral - g.xDiff) * diffK / kStep;
      g.xDiff = g.integral;
      g.forcing = ((g.lag - g.xForcing) / kStep * forT + g.lag) * forK;
      g.xForcing = g.lag;
      g.v = (((g.forcing * oscK - g.oscillatory) * a - g.v) * kStep) / b + g.v;
      g.oscillatory = g.v * kStep + g.oscillatory;
      g.sum = 0.0 + g.integral + g.oscillatory;
      g.difference = g.sum - g.differential;
      g.delay = g.buffer[g.position];
      g.buffer[g.position] = g.difference * 1.0;
      if (++g.position >= 10) g.position = 0;
    }
  }
  double total = 0;
  for (const Group& g : groups) total += g.delay;
  return total;
}

// The parameters of one group as a block keeps them, and what a reset derives from them.
struct GroupParameters {
  double phase = 0, frequency = 1, amplitude = 1, offset = 0, gain = 2, lagK = 1, lagT = 0.1, intK = 0.5,
         diffK = 0.01, forK = 1, forT = 0.05, oscK = 1, oscT = 0.2, oscZ = 0.3, delayK = 1;
  double phaseRadians = 0, omega = 0, period = 0, a = 0, b = 0;
  void Derive() {
    phaseRadians = (phase * kPi) / 180.0;
    omega = frequency * (2.0 * kPi);
    period = 1.0 / frequency;
    a = 1.0 / ((oscT * 2.0) * oscZ);
    b = (a * oscT) * oscT;
  }
};

double RunParameterHandLoop(std::vector<Group>& groups, std::vector<GroupParameters>& parameters, int steps) {
  for (GroupParameters& p : parameters) p.Derive();
  for (int step = 0; step < steps; ++step) {
    for (size_t i = 0; i < groups.size(); ++i) {
      Group& g = groups[i];
      const GroupParameters& p = parameters[i];
      g.sine = std::sin(p.phaseRadians + p.omega * g.t) * p.amplitude + p.offset;
      g.t += kStep;
      if (g.t > p.period) g.t -= p.period;
      g.gain = g.sine * p.gain;
      g.lag = kStep >= p.lagT ? g.gain * p.lagK : ((g.gain * p.lagK - g.lag) * kStep) / p.lagT + g.lag;
      g.integral = (g.lag * p.intK) * kStep + g.integral;
      g.differential = (g.integral - g.xDiff) * p.diffK / kStep;
      g.xDiff = g.integral;
      g.forcing = ((g.lag - g.xForcing) / kStep * p.forT + g.lag) * p.forK;
      g.xForcing = g.lag;
      g.v = (((g.forcing * p.oscK - g.oscillatory) * p.a - g.v) * kStep) / p.b + g.v;
      g.oscillatory = g.v * kStep + g.oscillatory;
      g.sum = 0.0 + g.integral + g.oscillatory;
      g.difference = g.sum - g.differential;
      g.delay = g.buffer[g.position];
      g.buffer[g.position] = g.difference * p.delayK;
      if (++g.position >= 10) g.position = 0;
    }
  }
  double total = 0;
  for (const Group& g : groups) total += g.delay;
  return total;
}

// The floor of any scheme that ticks each block through one indirect call: the same group as nodes
// of one array (a function pointer, pointers to the values read and written, the parameters and
// state), every value in one array in tick order, and nothing a scheme's editing needs. Its ratio
// to the parameter-reading loop bounds what a block interface can reach.
struct Node {
  void (*tick)(Node*, double);
  const double* in0;
  const double* in1;
  double* out;
  double p[5];
  double state;
  double* buffer;
  int position, length;
};

void NodeSine(Node* n, double dt) {
  *n->out = std::sin(n->p[0] + n->p[1] * n->state) * n->p[2] + n->p[3];
  n->state += dt;
  if (n->state > n->p[4]) n->state -= n->p[4];
}
void NodeGain(Node* n, double) { *n->out = *n->in0 * n->p[0]; }
void NodeLag(Node* n, double dt) {
  const double x = *n->in0, y = *n->out;
  *n->out = dt >= n->p[1] ? x * n->p[0] : ((x * n->p[0] - y) * dt) / n->p[1] + y;
}
void NodeIntegral(Node* n, double dt) { *n->out = (*n->in0 * n->p[0]) * dt + *n->out; }
void NodeDifferential(Node* n, double dt) {
  const double x = *n->in0;
  *n->out = (x - n->state) * n->p[0] / dt;
  n->state = x;
}
void NodeForcing(Node* n, double dt) {
  const double x = *n->in0;
  *n->out = ((x - n->state) / dt * n->p[1] + x) * n->p[0];
  n->state = x;
}
void NodeOscillatory(Node* n, double dt) {
  const double x = *n->in0, y = *n->out;
  n->state = (((x * n->p[0] - y) * n->p[1] - n->state) * dt) / n->p[2] + n->state;
  *n->out = n->state * dt + y;
}
void NodeSum(Node* n, double) { *n->out = 0.0 + *n->in0 + *n->in1; }
void NodeDifference(Node* n, double) { *n->out = *n->in0 - *n->in1; }
void NodeDelay(Node* n, double) {
  const double x = *n->in0;
  *n->out = n->buffer[n->position];
  n->buffer[n->position] = x * n->p[0];
  if (++n->position >= n->length) n->position = 0;
}

// The seconds of the steps alone (the nodes' memory is new, and its first touch is not a tick's).
double RunDispatchFloor(int groupCount, int steps, double& seconds) {
  const size_t count = static_cast<size_t>(groupCount) * kBlocksPerGroup;
  std::vector<Node> nodes(count);
  std::vector<double> values(count), buffers(count);
  GroupParameters p;
  p.Derive();
  for (size_t g = 0; g < count; g += kBlocksPerGroup) {
    Node* n = &nodes[g];
    double* v = &values[g];
    void (*const ticks[kBlocksPerGroup])(Node*, double) = {
        NodeSine, NodeGain, NodeLag, NodeIntegral, NodeDifferential,
        NodeForcing, NodeOscillatory, NodeSum, NodeDifference, NodeDelay};
    // The group's links as BuildGroup makes them: the nodes each one reads (−1: none).
    const int reads[kBlocksPerGroup][2] = {{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {3, -1},
                                           {2, -1}, {5, -1}, {3, 6}, {7, 4}, {8, -1}};
    for (int i = 0; i < kBlocksPerGroup; ++i) {
      n[i].tick = ticks[i];
      n[i].in0 = reads[i][0] >= 0 ? &v[reads[i][0]] : nullptr;
      n[i].in1 = reads[i][1] >= 0 ? &v[reads[i][1]] : nullptr;
      n[i].out = &v[i];
    }
    const double sine[5] = {p.phaseRadians, p.omega, p.amplitude, p.offset, p.period};
    std::copy(sine, sine + 5, n[0].p);
    n[1].p[0] = p.gain;
    n[2].p[0] = p.lagK;
    n[2].p[1] = p.lagT;
    n[3].p[0] = p.intK;
    n[4].p[0] = p.diffK;
    n[5].p[0] = p.forK;
    n[5].p[1] = p.forT;
    n[6].p[0] = p.oscK;
    n[6].p[1] = p.a;
    n[6].p[2] = p.b;
    n[9].p[0] = p.delayK;
    n[9].buffer = &buffers[g];
    n[9].length = kBlocksPerGroup;  // 0.01 s at 0.001 s
  }
  const double start = ThreadSeconds();
  for (int step = 0; step < steps; ++step)
    for (Node& n : nodes) n.tick(&n, kStep);
  seconds = ThreadSeconds() - start;
  double total = 0;
  for (size_t g = 0; g < count; g += kBlocksPerGroup) total += values[g + 9];
  return total;
}

void BM_StandardBlocksScheme(benchmark::State& state) {
  const int groupCount = static_cast<int>(state.range(0));
  const int steps = static_cast<int>(kBlockSteps / (groupCount * kBlocksPerGroup));
  Scheme scheme;
  // Small allocations and the large ones mapped apart (as the pieces blocks are cut from).
  auto heapBytes = [] {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
  };
  const size_t heapBefore = heapBytes();
  for (int i = 0; i < groupCount; ++i) BuildGroup(&scheme);
  // What one block holds on the heap (ports, parameters, texts): a tick walks all of it once
  // the scheme outgrows the caches.
  state.counters["heap_bytes_per_block"] =
      static_cast<double>(heapBytes() - heapBefore) / (static_cast<double>(groupCount) * kBlocksPerGroup);
  for (blk::Block* b = scheme.firstBlock; b; b = b->next) b->EvaluateParams();
  double schemeSeconds = 0, handSeconds = 0, parameterSeconds = 0, floorSeconds = 0;
  double blockSteps = 0;
  for (auto _ : state) {
    if (scheme.Reset(kStep)) state.SkipWithError("a block refused the step");
    auto start = ThreadSeconds();
    for (int step = 0; step < steps; ++step) scheme.Tick(kStep);
    auto middle = ThreadSeconds();
    std::vector<Group> groups(static_cast<size_t>(groupCount));
    double handTotal = RunHandLoop(groups, steps);
    auto end = ThreadSeconds();
    std::vector<Group> parameterGroups(static_cast<size_t>(groupCount));
    std::vector<GroupParameters> parameters(static_cast<size_t>(groupCount));
    auto parameterStart = ThreadSeconds();
    double parameterTotal = RunParameterHandLoop(parameterGroups, parameters, steps);
    auto parameterEnd = ThreadSeconds();
    double stepSeconds = 0;
    double floorTotal = RunDispatchFloor(groupCount, steps, stepSeconds);
    // Every side must have computed the same thing.
    double schemeTotal = 0;
    for (blk::Block* b = scheme.firstBlock; b; b = b->next)
      if (dynamic_cast<blk::Delay*>(b)) schemeTotal += b->outputs[0]->value;
    if (!(std::fabs(schemeTotal - handTotal) <= 1e-9 * (1 + std::fabs(handTotal))) ||
        !(std::fabs(parameterTotal - handTotal) <= 1e-9 * (1 + std::fabs(handTotal))) ||
        !(std::fabs(floorTotal - handTotal) <= 1e-9 * (1 + std::fabs(handTotal))))
      state.SkipWithError("the scheme and the hand-written loops disagree");
    schemeSeconds += middle - start;
    handSeconds += end - middle;
    parameterSeconds += parameterEnd - parameterStart;
    floorSeconds += stepSeconds;
    blockSteps += static_cast<double>(groupCount) * kBlocksPerGroup * steps;
  }
  state.counters["scheme_ns_per_block_step"] = schemeSeconds * 1e9 / blockSteps;
  state.counters["hand_ns_per_block_step"] = handSeconds * 1e9 / blockSteps;
  state.counters["parameter_hand_ns_per_block_step"] = parameterSeconds * 1e9 / blockSteps;
  state.counters["ratio"] = schemeSeconds / handSeconds;
  state.counters["ratio_to_parameter_hand"] = schemeSeconds / parameterSeconds;
  state.counters["dispatch_floor_ratio_to_parameter_hand"] = floorSeconds / parameterSeconds;
}
BENCHMARK(BM_StandardBlocksScheme)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
