// Macro blocks: ports and their port blocks, data flow, the own tick's schedule and its guards,
// the largest step, check and reset, the record with nested inner schemes, hostile records.
#include "model/macro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/limits.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/stream_builder.h"
#include "support/fixtures.h"
#include "support/test_blocks.h"
#include "model/text.h"

namespace {

// Tests a macro block as a box whose ports mirror port blocks living in its inner scheme: a value
// entering a macro input comes out of the matching input port block, runs through the inner blocks
// and leaves by an output port block. Helpers build such macros by claiming ports, and a shared
// pass-through fixture then drives scheduling, step limits, checks and resets. The record tests
// save schemes to bytes and load them back, then load hand-built records with bad counts, indices
// or depth. Throughout, a port block's index and its place in the macro's port list have to agree.
blk::MacroInput* AddInputPort(blk::Macro* m, const char16_t* name) {
  auto* port = new blk::MacroInput(m->inner);
  EXPECT_TRUE(m->ClaimInputPort(port, m->InputCount()));
  m->inputs[port->portIndex]->SetName(name);
  m->UpdateHeight();
  return port;
}

// Passing the current count as the index appends: with one output present, the new block claims
// index 1. The claim has to come first, because it sets the portIndex that the naming line uses to
// find the port.
blk::MacroOutput* AddOutputPort(blk::Macro* m, const char16_t* name) {
  auto* port = new blk::MacroOutput(m->inner);
  EXPECT_TRUE(m->ClaimOutputPort(port, m->OutputCount()));
  m->outputs[port->portIndex]->SetName(name);
  m->UpdateHeight();
  return port;
}

// A macro whose inner scheme passes its input through a PlainBlock to its output.
struct PassThrough {
  // Builds the macro in the given scheme and everything else in its inner scheme. On the outside,
  // callers feed input 0 and read output 0 of the macro.
  explicit PassThrough(Scheme* outer) {
    macro = new blk::Macro(outer);
    in = AddInputPort(macro, u"Вх1");
    body = new ProbeBlock(macro->inner);
    out = AddOutputPort(macro, u"Вых1");
    BlockHarness::Connect(in, 0, body, 0);
    BlockHarness::Connect(body, 0, out, 0);
  }
  // Borrowed pointers: the struct has no destructor, so the blocks live on in their schemes after
  // it goes out of scope, as BuildSampleScheme relies on.
  blk::Macro* macro;
  blk::MacroInput* in;
  ProbeBlock* body;
  blk::MacroOutput* out;
};

TEST(Macro, NewMacroAndItsInnerScheme) {
  Scheme root;
  auto* m = new blk::Macro(&root);
  EXPECT_EQ(m->width, 220);
  EXPECT_EQ(m->height, 80);
  EXPECT_EQ(std::u16string(m->caption), u"Макроблок");
  // A negative own tick means none: the inner scheme then runs once for each outer tick.
  EXPECT_EQ(m->ownTick, -1.0);
  EXPECT_EQ(m->GetInnerScheme(), m->inner);
  EXPECT_EQ(m->inner->parent, &root);
  EXPECT_EQ(m->inner->ownerBlock, m);
  EXPECT_EQ(m->inner->variables, root.variables);
  // Both schemes point at one variable table, so the inner one must not count as its owner, or the
  // table would have two.
  EXPECT_FALSE(m->inner->ownsTable);
}

TEST(Macro, PortsNamesAndHeight) {
  Scheme root;
  auto* m = new blk::Macro(&root);
  AddInputPort(m, u"Вх1");
  AddInputPort(m, u"Вх2");
  AddOutputPort(m, u"Вых1");
  EXPECT_EQ(m->height, 80);
  AddInputPort(m, u"Вх3");
  EXPECT_EQ(m->height, 80);
  AddInputPort(m, u"Вх4");
  // Three inputs still fit the starting height of 80; the fourth is the first to make the macro
  // taller.
  EXPECT_EQ(m->height, 100);
  EXPECT_EQ(m->inputs[3]->connectorY, 87);
}

TEST(Macro, DeletingAPortBlockShiftsTheLaterPorts) {
  Scheme root;
  auto* m = new blk::Macro(&root);
  auto* first = AddInputPort(m, u"Вх1");
  auto* second = AddInputPort(m, u"Вх2");
  // The link goes to the macro's second input, so deleting the first port has to carry it from
  // index 1 to index 0.
  auto* source = new PlainBlock(&root, 0, 2);
  BlockHarness::Connect(source, 1, m, 1);
  first->Delete();
  ASSERT_EQ(m->InputCount(), 1);
  EXPECT_EQ(std::u16string(m->inputs[0]->name), u"Вх2");
  EXPECT_EQ(m->inputs[0]->connected, source->outputs[1]);  // the outer link moved with its port
  EXPECT_EQ(m->inputs[0]->index, 0);
  // Three things shift together: the port's own index, the portIndex of its block, and the list of
  // port blocks. If one lagged behind, the second block would serve the wrong port.
  EXPECT_EQ(second->portIndex, 0);
  EXPECT_EQ(m->inputPorts.size(), 1u);
  auto* out = AddOutputPort(m, u"Вых1");
  auto* reader = new PlainBlock(&root, 1, 0);
  BlockHarness::Connect(m, 0, reader, 0);
  out->Delete();
  EXPECT_EQ(m->OutputCount(), 0);
  // Removing an output must also clear the inputs that read it, or the reader would keep a pointer
  // to a port that is gone.
  EXPECT_EQ(reader->inputs[0]->connected, nullptr);
}

TEST(Macro, SignalsFlowThroughThePorts) {
  BlockHarness h;
  PassThrough p(&h.scheme);
  h.Feed(p.macro, 0, 3.0);
  ASSERT_TRUE(h.Prepare(0.01));
  // One outer tick has to carry the value through both port blocks and the body, with no step of
  // delay at the macro's border.
  h.Tick(0.01);
  EXPECT_EQ(h.Out(p.macro), 3.0);
  EXPECT_EQ(p.body->ticks, 1);
}

// A root scheme belongs to no macro, so the port block has nothing to copy from. Its tick leaves
// the output as it was, here the 7 set by hand.
TEST(Macro, PortBlockInARootSchemeStaysUnattached) {
  Scheme root;
  auto* port = new blk::MacroInput(&root);
  EXPECT_EQ(port->GetAttachedMacro(), nullptr);
  port->outputs[0]->value = 7;
  port->Tick(0.01);
  EXPECT_EQ(port->outputs[0]->value, 7.0);
}

// Each outer tick adds its step to the accumulated time, and the inner scheme runs, taking off one
// own tick each time, while that time is above zero. The remainder may go negative and carries
// over to the next outer tick.
TEST(Macro, OwnTickSchedule) {
  Scheme root;
  PassThrough p(&root);
  p.macro->ownTick = 0.003;
  ASSERT_TRUE(p.macro->Reset(0.01));
  // The inner blocks are reset with the step they will really run at, 0.003, and not with the
  // outer 0.01.
  EXPECT_EQ(p.body->lastResetStep, 0.003);
  p.macro->Tick(0.01);
  EXPECT_EQ(p.body->ticks, 4);  // 0.01, 0.007, 0.004, 0.001
  EXPECT_NEAR(p.macro->accumulated, -0.002, 1e-15);
  p.macro->Tick(0.01);
  // The second tick starts from -0.002, so it has 0.008, 0.005 and 0.002 to use: three steps,
  // seven in total.
  EXPECT_EQ(p.body->ticks, 7);
  p.macro->ownTick = 1.0;  // larger than the outer step: one inner step now and then
  ASSERT_TRUE(p.macro->Reset(0.25));
  p.body->ticks = 0;
  // 0.25 and 1.0 are exact in binary. The first tick runs at 0.25 and leaves -0.75; the next three
  // bring the time to exactly 0, which runs nothing; the fifth reaches 0.25 and runs again.
  for (int i = 0; i < 8; ++i) p.macro->Tick(0.25);
  EXPECT_EQ(p.body->ticks, 2);  // on the first and the fifth outer step
}

// Own ticks of zero, NaN or infinity act like none. With 1e-20, 1.0 minus the tick is still 1.0,
// so the time left would never fall and the loop would not end; one step is expected instead. With
// 1e-9 an outer step of 1.0 would need a billion inner steps, so the count stops at the limit.
TEST(Macro, OwnTicksThatCountAsNoneAndTheInnerLoopGuard) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double ownTick;
    double dt;
    int ticks;
  } cases[] = {
      {"none", -1, 0.01, 1},
      {"zero", 0, 0.01, 1},
      {"NaN", std::nan(""), 0.01, 1},
      {"infinite", inf, 0.01, 1},
      {"too small to change the time left", 1e-20, 1.0, 1},
      {"very many inner steps", 1e-9, 1.0, static_cast<int>(limits::kMaxMacroInnerTicks)},
  };
  for (const Case& c : cases) {
    Scheme root;
    PassThrough p(&root);
    p.macro->ownTick = c.ownTick;
    ASSERT_TRUE(p.macro->Reset(c.dt)) << c.name;
    p.macro->Tick(c.dt);
    EXPECT_EQ(p.body->ticks, c.ticks) << c.name;
    // The accumulated time outlives the tick, so a NaN or infinity left in it would spoil the
    // schedule of later ticks.
    EXPECT_TRUE(std::isfinite(p.macro->accumulated)) << c.name;
  }
}

TEST(Macro, LargestStep) {
  Scheme root;
  PassThrough p(&root);
  EXPECT_EQ(p.macro->GetMaxDT(), 0.1);
  p.body->maxStep = 0.02;
  EXPECT_EQ(p.macro->GetMaxDT(), 0.02);
  p.macro->ownTick = 0.001;
  EXPECT_EQ(p.macro->GetMaxDT(), 1e10);
}

TEST(Macro, CheckAndResetShowTheFailingInnerBlock) {
  RecordingNotifier notifier;
  Scheme root;
  PassThrough p(&root);
  p.body->failCheck = true;
  // The outer scheme can only name a block of its own, so it returns the macro, while the
  // notification points at the body that really failed.
  EXPECT_EQ(root.Check(), p.macro);
  ASSERT_EQ(notifier.calls.size(), 1u);
  EXPECT_EQ(notifier.calls[0].kind, "block");
  EXPECT_EQ(notifier.calls[0].block, p.body);
  p.body->failReset = true;
  EXPECT_EQ(root.Reset(0.01), p.macro);
  // The failed reset adds its own notification after the one from the check, hence the last call
  // is read.
  EXPECT_EQ(notifier.calls.back().block, p.body);
}

// A macro that checked its inner scheme twice would double the visits at each level: the probe
// inside 19 macros would be checked 2^19 = 524288 times.
TEST(Macro, CheckVisitsEachNestedBlockOnce) {
  Scheme root;
  Scheme* level = &root;
  std::vector<ProbeBlock*> probes;
  for (int depth = 0; depth < 20; ++depth) {
    probes.push_back(new ProbeBlock(level));
    // The new macro's inner scheme becomes the next level, so each probe sits beside the macro
    // that holds all the deeper ones.
    level = (new blk::Macro(level))->inner;
  }
  EXPECT_EQ(root.Check(), nullptr);
  for (ProbeBlock* probe : probes) EXPECT_EQ(probe->checks, 1);
}

// ---- The record --------------------------------------------------------------------------------

// Ids 1..n in every scheme of the tree, as a load leaves them.
void Renumber(Scheme* scheme) {
  // The counter is local to the call, so numbering starts again at 1 in each inner scheme.
  int32_t id = 0;
  for (blk::Block* b = scheme->firstBlock; b; b = b->next) {
    b->id = ++id;
    if (Scheme* inner = b->GetInnerScheme()) Renumber(inner);
  }
}

// A root with variables, a link, view points and a junction, and two levels of macros.
void BuildSampleScheme(Scheme& root) {
  RegisterTestBlocks();
  root.variables->Append(u"k", 2.5);
  root.variables->Append(u"T", 0.1);
  auto* source = new ParamBlock(&root);
  source->SetRect(10, 20, 80, 50);
  // With k = 2.5 this text evaluates to 5.0, the gain expected after loading.
  source->firstParameter->next->next->SetText(u"k*2");
  PassThrough outer(&root);
  outer.macro->SetRect(150, 20, 220, 80);
  outer.macro->ownTick = 0.002;
  // The macro holds its caption as a raw pointer, so the old string is released before the pointer
  // is replaced; otherwise it would leak.
  std::free(outer.macro->caption);
  outer.macro->caption = CopyString(u"Регулятор");
  // The second macro sits inside the first and branches off the outer body. Its own body ends in
  // the point "Внутри", while the outer macro's output goes on through the junction to "A".
  PassThrough inner(outer.macro->inner);
  inner.macro->SetRect(40, 40, 220, 80);
  BlockHarness::Connect(outer.body, 0, inner.macro, 0);
  auto* innerPoint = new blk::Point(inner.macro->inner);
  innerPoint->SetName(u"Внутри");
  BlockHarness::Connect(inner.body, 0, innerPoint, 0);
  auto* junction = new blk::LinkPoint(&root);
  junction->SetRect(400, 40, 24, 8);
  BlockHarness::Connect(source, 0, outer.macro, 0);
  BlockHarness::Connect(outer.macro, 0, junction, 0);
  auto* point = new blk::Point(&root);
  point->SetName(u"A");
  point->SetRect(500, 30, 22, 20);
  BlockHarness::Connect(junction, 0, point, 0);
  source->inputs[0]->routeX1 = 60;
  // Comes last, once all the blocks exist: ids differing from those a load gives would make the
  // second save differ from the first.
  Renumber(&root);
}

TEST(MacroRecord, SaveLoadSaveIsByteIdentical) {
  RecordingNotifier notifier;
  Scheme root;
  BuildSampleScheme(root);
  std::string saved = SaveSchemeBytes(root);
  ASSERT_FALSE(saved.empty());
  Scheme loaded;
  ASSERT_TRUE(LoadSchemeBytes(loaded, saved));
  EXPECT_EQ(SaveSchemeBytes(loaded), saved);
  // Neither saving nor loading may report anything to the user.
  EXPECT_TRUE(notifier.calls.empty());

  // Blocks load in the order they were created, so the macro follows the source. The class name is
  // checked before any field is read through the cast pointer.
  auto* macro = static_cast<blk::Macro*>(loaded.firstBlock->next);
  ASSERT_STREQ(blk::GetBlockClassName(macro), "Macro");
  EXPECT_EQ(std::u16string(macro->caption), u"Регулятор");
  EXPECT_EQ(macro->ownTick, 0.002);
  EXPECT_EQ(std::u16string(macro->inputs[0]->name), u"Вх1");
  EXPECT_EQ(std::u16string(macro->outputs[0]->name), u"Вых1");
  EXPECT_EQ(macro->inputs[0]->connected, loaded.firstBlock->outputs[0]);
  // The inner scheme must share the table of the scheme it was loaded into, as a newly made macro
  // does.
  EXPECT_EQ(macro->inner->variables, loaded.variables);
  // The point lies two macros deep, so the search from the root has to go down into inner schemes.
  EXPECT_NE(loaded.FindPoint(u"Внутри", nullptr), nullptr);
  EXPECT_EQ(static_cast<ParamBlock*>(loaded.firstBlock)->gain, 5.0);

  // Running the loaded scheme: the source's output goes through both macros to the point.
  loaded.firstBlock->inputs[0]->directValue = nullptr;
  ASSERT_EQ(loaded.Check(), nullptr);
  ASSERT_EQ(loaded.Reset(0.01), nullptr);
  double in = 4;
  loaded.firstBlock->inputs[0]->directValue = &in;
  for (int i = 0; i < 3; ++i) loaded.Tick(0.01);
  // The input's 4 is expected as it is, not multiplied by the source's gain of 5.
  EXPECT_EQ(loaded.FindPoint(u"A", nullptr)->GetValue(), 4.0);
}

TEST(MacroRecord, GoldenFixture) {
  RecordingNotifier notifier;
  Scheme root;
  BuildSampleScheme(root);
  std::string saved = SaveSchemeBytes(root);
  const std::u16string path = FixturePath("scheme/nested_macros.bin");
  // With the variable set, the fixture is overwritten first and then read back, so the comparison
  // below is against bytes just written. Only a run without it tests the format against the stored
  // file.
  if (std::getenv("DALV_WRITE_FIXTURES")) {
    FILE* f = std::fopen(Utf8(path).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(saved.data(), 1, saved.size(), f);
    std::fclose(f);
  }
  std::string golden = ReadFileBytes(path);
  ASSERT_FALSE(golden.empty()) << "run once with DALV_WRITE_FIXTURES=1 to write the fixture";
  // Compared as hex so that a mismatch prints readably.
  EXPECT_EQ(HexBytes(saved), HexBytes(golden));
  Scheme loaded;
  ASSERT_TRUE(LoadSchemeBytes(loaded, golden));
  EXPECT_EQ(SaveSchemeBytes(loaded), golden);
}

// Writes a macro's record by hand: the two port counts, the common block part with its own input
// count and a zero for each input, the caption, the own tick and the inner scheme's bytes. The
// input count thus stands twice; commonInputs, when not negative, makes the two disagree.
std::string MacroRecord(int32_t nIn, int32_t nOut, const std::string& inner, int32_t commonInputs = -1) {
  StreamBuilder b;
  b.I32(nIn).I32(nOut).I32(1).I32(0).I32(0).I32(220).I32(80).I32(commonInputs < 0 ? nIn : commonInputs);
  for (int i = 0; i < (commonInputs < 0 ? nIn : commonInputs); ++i) b.I32(0);
  b.WStr(u"М").F64(-1).Raw(inner);
  return b.Bytes();
}

// The common part ends with an input count of 0, since this block has only an output; the port
// index it claims comes next.
std::string InputPortRecord(int32_t index, const char16_t* name) {
  return StreamBuilder().I32(1).I32(0).I32(0).I32(20).I32(20).I32(0).I32(index).I32(20).WStr(name).Bytes();
}

// Unlike an input port block, this one has an input of its own: the common part ends with a count
// of 1 and a zero for that input, and then the index follows.
std::string OutputPortRecord(int32_t index, const char16_t* name) {
  return StreamBuilder().I32(1).I32(0).I32(0).I32(20).I32(20).I32(1).I32(0).I32(index).WStr(name).Bytes();
}

// Port blocks claim macro ports by index, and ports nobody claimed are dropped after loading.
// Outputs claiming 2 and 0 with none declared grow the list to three, then the free index 1 goes,
// leaving two. A negative, repeated or huge index leaves its block unattached but still loads; bad
// counts or a truncated inner scheme fail the load.
TEST(MacroRecord, HostilePortRecords) {
  struct Case {
    const char* name;
    std::string macro;
    bool loads;
    // Port counts after trimming, not those written in the record.
    int32_t inputs, outputs;
  } cases[] = {
      {"ports claimed", MacroRecord(2, 1, StreamBuilder().I32(0)
                                              .Record("MacroInput", InputPortRecord(1, u"b"))
                                              .Record("MacroInput", InputPortRecord(0, u"a"))
                                              .Record("MacroOutput", OutputPortRecord(0, u"y"))
                                              .I32(0).Bytes()),
       true, 2, 1},
      {"unclaimed ports are trimmed", MacroRecord(3, 2, StreamBuilder().I32(0)
                                                        .Record("MacroInput", InputPortRecord(1, u"b"))
                                                        .I32(0).Bytes()),
       true, 1, 0},
      {"negative index stays unattached", MacroRecord(1, 0, StreamBuilder().I32(0)
                                                            .Record("MacroInput", InputPortRecord(-5, u"x"))
                                                            .I32(0).Bytes()),
       true, 0, 0},
      {"duplicate index stays unattached", MacroRecord(1, 0, StreamBuilder().I32(0)
                                                             .Record("MacroInput", InputPortRecord(0, u"a"))
                                                             .Record("MacroInput", InputPortRecord(0, u"b"))
                                                             .I32(0).Bytes()),
       true, 1, 0},
      {"index grows the ports", MacroRecord(0, 0, StreamBuilder().I32(0)
                                                  .Record("MacroOutput", OutputPortRecord(2, u"z"))
                                                  .Record("MacroOutput", OutputPortRecord(0, u"x"))
                                                  .I32(0).Bytes()),
       true, 0, 2},
      {"index beyond the limit", MacroRecord(0, 0, StreamBuilder().I32(0)
                                                   .Record("MacroInput", InputPortRecord(INT32_MAX, u"x"))
                                                   .I32(0).Bytes()),
       true, 0, 0},
      {"more inputs in the common record", MacroRecord(1, 0, StreamBuilder().I32(0)
                                                             .Record("MacroInput", InputPortRecord(2, u"c"))
                                                             .I32(0).Bytes(), 3),
       true, 1, 0},
      {"negative input count", MacroRecord(-1, 0, StreamBuilder().I32(0).I32(0).Bytes()), false, 0, 0},
      {"output count beyond the record", StreamBuilder().I32(0).I32(INT32_MAX).Bytes(), false, 0, 0},
      {"inner scheme cut short", MacroRecord(0, 0, StreamBuilder().I32(0).Bytes()), false, 0, 0},
  };
  for (const Case& c : cases) {
    Scheme root;
    bool loaded = LoadSchemeBytes(root, StreamBuilder().I32(0).Record("Macro", c.macro).I32(0).Bytes());
    EXPECT_EQ(loaded, c.loads) << c.name;
    if (!loaded) {
      // A failed load must leave no half-read block behind.
      EXPECT_EQ(root.firstBlock, nullptr) << c.name;
      continue;
    }
    auto* m = static_cast<blk::Macro*>(root.firstBlock);
    EXPECT_EQ(m->InputCount(), c.inputs) << c.name;
    EXPECT_EQ(m->OutputCount(), c.outputs) << c.name;
    // After trimming, each port has exactly one block, and the blocks are numbered without gaps. A
    // block that claimed index 1 of three has to end up with index 0.
    EXPECT_EQ(m->inputPorts.size(), static_cast<size_t>(m->InputCount())) << c.name;
    EXPECT_EQ(m->outputPorts.size(), static_cast<size_t>(m->OutputCount())) << c.name;
    for (int32_t i = 0; i < m->InputCount(); ++i) EXPECT_EQ(m->inputPorts[i]->portIndex, i) << c.name;
    for (int32_t i = 0; i < m->OutputCount(); ++i) EXPECT_EQ(m->outputPorts[i]->portIndex, i) << c.name;
    // The results are ignored on purpose: an unattached port block only has to get through a
    // check, a reset and a tick without a crash.
    root.Check();
    root.Reset(0.01);
    root.Tick(0.01);
    root.Clear();  // port blocks detach from arrays that still exist
  }
}

TEST(MacroRecord, NestingIsCapped) {
  // Each level: a macro whose inner scheme holds the next level. Built from the levels' heads and
  // tails at once: wrapping the whole scheme level by level copies it quadratically often.
  auto nested = [](int levels) {
    const std::string empty = StreamBuilder().I32(0).I32(0).Bytes();
    // The macro's record without its inner scheme; the next level's bytes follow it directly.
    const std::string macroHead = MacroRecord(0, 0, std::string());
    const std::string tail = StreamBuilder().I32(0).Bytes();
    std::vector<std::string> heads;  // innermost first
    size_t innerSize = empty.size();
    for (int i = 0; i < levels; ++i) {
      // The size written before a record covers all that lies inside it, so the sizes have to be
      // worked out from the innermost level outwards.
      int32_t recordSize = static_cast<int32_t>(macroHead.size() + innerSize);
      heads.push_back(StreamBuilder().I32(0).Str("Macro").I32(recordSize).Raw(macroHead).Bytes());
      // One level adds its head before the inner scheme and its closing zero after it; the sum is
      // what the next level out has to enclose.
      innerSize += heads.back().size() + tail.size();
    }
    std::string scheme;
    // The heads were collected innermost first but the file opens with the outermost, so they are
    // joined in reverse. The tails are all alike and need no order.
    for (auto head = heads.rbegin(); head != heads.rend(); ++head) scheme += *head;
    scheme += empty;
    for (int i = 0; i < levels; ++i) scheme += tail;
    return scheme;
  };
  auto wrapped = [](int levels) {  // the plain construction, for a small depth
    std::string scheme = StreamBuilder().I32(0).I32(0).Bytes();
    for (int i = 0; i < levels; ++i)
      scheme = StreamBuilder().I32(0).Record("Macro", MacroRecord(0, 0, scheme)).I32(0).Bytes();
    return scheme;
  };
  // Proves the fast construction against the plain one before the deep cases rely on it.
  ASSERT_EQ(nested(3), wrapped(3));
  Scheme ok;
  EXPECT_TRUE(LoadSchemeBytes(ok, nested(limits::kMaxMacroNesting)));
  Scheme deep;
  // Two levels over the limit must fail; the exact edge, one level over, is not pinned down here.
  EXPECT_FALSE(LoadSchemeBytes(deep, nested(limits::kMaxMacroNesting + 2)));
  EXPECT_EQ(deep.firstBlock, nullptr);
  Scheme hostile;
  EXPECT_FALSE(LoadSchemeBytes(hostile, nested(3000)));  // fails cleanly, no stack overflow
}

}  // namespace

namespace {

TEST(Macro, PlacedPortBlocksAttachInOrder) {
  RecordingNotifier notifier;  // 7 pixels a character
  Scheme root;
  auto* m = new blk::Macro(&root);
  auto* in1 = new blk::MacroInput(m->inner);
  auto* in2 = new blk::MacroInput(m->inner);
  auto* out1 = new blk::MacroOutput(m->inner);
  // Creating a port block in the inner scheme does not make a port; this call does, and the order
  // of the calls, not of the creation, sets the numbers.
  ASSERT_TRUE(in1->AttachAsNewPort());
  ASSERT_TRUE(in2->AttachAsNewPort());
  ASSERT_TRUE(out1->AttachAsNewPort());
  EXPECT_EQ(std::u16string(m->inputs[0]->name), u"Вх1");
  EXPECT_EQ(std::u16string(m->inputs[1]->name), u"Вх2");
  EXPECT_EQ(std::u16string(m->outputs[0]->name), u"Вых1");
  EXPECT_EQ(in2->portIndex, 1);
  // The width follows the name: three characters at 7 pixels plus 22 gives 43. An output port
  // block adds 14 instead, so four characters give 42.
  EXPECT_EQ(in1->width, 3 * 7 + 22);
  EXPECT_EQ(out1->width, 4 * 7 + 14);
  EXPECT_EQ(m->height, 80);
  EXPECT_EQ(notifier.calls.back().caption, u"Arial");
  auto* loose = new blk::MacroInput(&root);
  EXPECT_FALSE(loose->AttachAsNewPort());  // a root scheme has no macro to attach to
  // A refused attach leaves the index at -1, the mark of an unattached block.
  EXPECT_EQ(loose->portIndex, -1);
  // After the first input went, the count would name the next one as the one left: it takes the
  // next free number.
  in1->Delete();
  auto* in3 = new blk::MacroInput(m->inner);
  ASSERT_TRUE(in3->AttachAsNewPort());
  // The surviving port moved to index 0 but kept its name, so a port's number and its place need
  // not agree.
  EXPECT_EQ(std::u16string(m->inputs[0]->name), u"Вх2");
  EXPECT_EQ(std::u16string(m->inputs[1]->name), u"Вх3");
}

}  // namespace
