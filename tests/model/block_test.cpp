// Block base: ids, the scheme list, the common block record (golden bytes, hostile records),
// port layout and fitting, bounds, hit testing, base operations and FormatBlockNumber.
#include "model/block.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "model/limits.h"
#include "model/nonlinearity.h"
#include "model/stream.h"
#include "model/transfer_function.h"
#include "support/block_harness.h"
#include "support/recording_language.h"
#include "support/test_blocks.h"

namespace {

// A new block takes the counter plus one, and zero is stepped over: -1 gives 1, not 0, while -2
// gives -1. INT32_MAX wraps to INT32_MIN, so negative ids are legal and the counter goes on
// through them. Zero has to stay free because a block record uses source id 0 for an input without
// a link.
TEST(BlockIds, CounterNeverGivesZeroAndNeverGoesBack) {
  // The counter is shared by the whole program, so its value is put back at the end; otherwise
  // blocks made by later tests would be numbered from 13.
  int32_t saved = blk::GetBlockIdCounter();
  struct Case {
    int32_t counter;
    int32_t expected;
  } cases[] = {{0, 1}, {-1, 1}, {41, 42}, {INT32_MAX, INT32_MIN}, {-2, -1}};
  for (const Case& c : cases) {
    blk::SetBlockIdCounter(c.counter);
    PlainBlock b(nullptr);
    EXPECT_EQ(b.id, c.expected) << "counter " << c.counter;
    EXPECT_EQ(blk::GetBlockIdCounter(), c.expected);
  }
  blk::SetBlockIdCounter(10);
  blk::KeepBlockIdCounterAtLeast(5);  // a smaller scheme loaded later does not lower it
  EXPECT_EQ(blk::GetBlockIdCounter(), 10);
  blk::KeepBlockIdCounterAtLeast(12);
  EXPECT_EQ(blk::GetBlockIdCounter(), 12);
  PlainBlock after(nullptr);
  EXPECT_EQ(after.id, 13);
  blk::SetBlockIdCounter(saved);
}

// A block made with a scheme joins the end of that scheme's list, and its destructor takes it out
// again, so both ends and the neighbours' pointers must stay right after a delete.
TEST(Block, NewBlockDefaultsAndSchemeList) {
  Scheme scheme;
  auto* a = new PlainBlock(&scheme);
  auto* b = new PlainBlock(&scheme, 2, 3);
  auto* c = new PlainBlock(&scheme);
  EXPECT_EQ(b->flags, 0u);
  EXPECT_EQ(b->x, 0);
  EXPECT_EQ(b->y, 0);
  EXPECT_EQ(b->width, 80);
  EXPECT_EQ(b->height, 50);
  EXPECT_EQ(b->displayName, nullptr);
  EXPECT_EQ(b->InputCount(), 2);
  EXPECT_EQ(b->OutputCount(), 3);
  EXPECT_EQ(b->scheme, &scheme);
  EXPECT_EQ(b->id, a->id + 1);
  EXPECT_EQ(scheme.firstBlock, a);
  EXPECT_EQ(scheme.lastBlock, c);

  // The three deletes cover the unlinking cases: both neighbours present, no previous block, and a
  // sole block, which must clear both ends of the list.
  delete b;  // middle
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->previous, a);
  delete a;  // first
  EXPECT_EQ(scheme.firstBlock, c);
  EXPECT_EQ(c->previous, nullptr);
  delete c;  // last
  EXPECT_EQ(scheme.firstBlock, nullptr);
  EXPECT_EQ(scheme.lastBlock, nullptr);
}

TEST(Block, BaseOperations) {
  BlockHarness h;
  auto* b = h.Add<PlainBlock>(1, 2);
  // The outputs start non-zero so that the zeros after Reset show that it cleared them.
  b->outputs[0]->value = 3;
  b->outputs[1]->value = -1;
  EXPECT_TRUE(b->Reset(0.01));
  EXPECT_EQ(b->outputs[0]->value, 0.0);
  EXPECT_EQ(b->outputs[1]->value, 0.0);
  EXPECT_EQ(b->GetMaxDT(), 1e10);
  EXPECT_EQ(b->GetNonlinearity(0, 0), nullptr);
  EXPECT_EQ(b->GetInnerScheme(), nullptr);
  EXPECT_FALSE(b->UsesName(u"k"));
  EXPECT_TRUE(b->CheckParams());
  EXPECT_EQ(blk::GetBlockClassName(b), std::string("PlainBlock"));
}

// The failure has to come before anything reaches the language object, so its call list stays
// empty, and the user gets one error message captioned with the block's display name.
TEST(Block, BaseGenerateCodeReportsAndFails) {
  BlockHarness h;
  auto* b = h.Add<PlainBlock>();
  b->displayName = u"Простой блок";
  RecordingLanguage language;
  EXPECT_FALSE(b->GenerateCode(&language));
  EXPECT_TRUE(language.calls.empty());
  ASSERT_EQ(h.notifier.calls.size(), 1u);
  EXPECT_EQ(h.notifier.calls[0].kind, "message");
  EXPECT_EQ(h.notifier.calls[0].text, u"Данный блок не имеет возможности генерации кода программы!");
  EXPECT_EQ(h.notifier.calls[0].caption, u"Простой блок");
  EXPECT_EQ(h.notifier.calls[0].icon, NoticeIcon::Error);
}

TEST(Block, BaseGenerateCodeIsSilentWithoutNotifier) {
  PlainBlock b(nullptr);
  RecordingLanguage language;
  EXPECT_FALSE(b.GenerateCode(&language));  // the engine library's null notifier shows nothing
}

// ---- The common block record -------------------------------------------------------------------

// id 7 at (10, 20), 80 × 50, one input linked to output 0 of block 3 with the default route, then
// the parameters: bool true, choice 2, double text "0.5", int text "7".
const char kGoldenRecord[] =
    "07 00 00 00 0a 00 00 00 14 00 00 00 50 00 00 00 32 00 00 00 01 00 00 00 "
    "03 00 00 00 00 00 00 00 19 00 00 00 d8 ff ff ff 64 00 00 00 "
    "01 "
    "02 00 00 00 "
    "03 00 00 00 30 00 2e 00 35 00 "
    "01 00 00 00 37 00";

TEST(BlockRecord, GoldenBytesWrittenAndReadBack) {
  Scheme scheme;
  auto* source = new PlainBlock(&scheme, 0, 1);
  auto* b = new ParamBlock(&scheme);
  // The record names the source by its block id and output index, not by a pointer, so the source
  // needs the id 3 that the golden bytes hold.
  source->id = 3;
  b->id = 7;
  b->x = 10;
  b->y = 20;
  b->flag = true;
  b->mode = 2;
  b->inputs[0]->connected = source->outputs[0];
  EXPECT_EQ(HexBytes(BlockHarness::SaveRecord(b)), kGoldenRecord);

  // The copy takes id 7 from the record although b in the same scheme already has it: Load neither
  // renumbers a block nor refuses a duplicate id.
  auto* copy = new ParamBlock(&scheme);
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, FromHex(kGoldenRecord)));
  EXPECT_EQ(copy->id, 7);
  EXPECT_EQ(copy->x, 10);
  EXPECT_EQ(copy->y, 20);
  EXPECT_EQ(copy->width, 80);
  EXPECT_EQ(copy->height, 50);
  EXPECT_EQ(copy->inputs[0]->sourceId, 3);
  EXPECT_EQ(copy->inputs[0]->sourceOutputIndex, 0);
  EXPECT_EQ(copy->inputs[0]->connected, nullptr);  // the scheme loader connects
  EXPECT_TRUE(copy->flag);
  EXPECT_EQ(copy->mode, 2);
  // Texts are read, not evaluated: the values change only with EvaluateParams.
  EXPECT_EQ(std::u16string(copy->firstParameter->next->next->text), u"0.5");
  EXPECT_EQ(std::u16string(copy->firstParameter->next->next->next->text), u"7");
  // Saving takes the link from the connected output, as it did for b above, and Load leaves that
  // pointer null, so the link is restored by hand before the copy is saved. The comparison starts
  // at character 6, after the text of the first two bytes of the id, which was checked on its own.
  copy->inputs[0]->connected = source->outputs[0];
  EXPECT_EQ(HexBytes(BlockHarness::SaveRecord(copy)).substr(6), std::string(kGoldenRecord).substr(6));
}

TEST(BlockRecord, MoreInputsInTheRecordAreAppendedWithoutNames) {
  PlainBlock b(nullptr, 2, 1);
  b.inputs[0]->SetName(u"x");
  CMemoryStream s;
  // In order: id, x, y, width, height, input count, then the inputs. An unlinked input is a single
  // zero; a linked one takes five integers, its source id, output index and three route values.
  for (int32_t v : {1, 0, 0, 80, 50, 4, 0, 0, 0, 0}) s.WriteInt32(v);
  s.Seek(0, 0);
  ASSERT_TRUE(b.Load(&s));
  ASSERT_EQ(b.InputCount(), 4);
  EXPECT_EQ(std::u16string(b.inputs[0]->name), u"x");
  // An added input gets the default route of its index, 8 pixels further right for each place:
  // input 2 has 41 and input 3 has 49. Names are not in the record, so the added inputs have none
  // and input 0 keeps its "x".
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(b.inputs[i]->name, nullptr);
    EXPECT_EQ(b.inputs[i]->index, i);
    EXPECT_EQ(b.inputs[i]->routeX1, 25 + 8 * i);
  }
}

TEST(BlockRecord, FewerInputsInTheRecordLeaveTheRestAlone) {
  PlainBlock b(nullptr, 3, 1);
  // A value no default route gives, so that it shows whether Load touched an input the record does
  // not mention.
  b.inputs[2]->routeY = 77;
  CMemoryStream s;
  for (int32_t v : {1, 0, 0, 80, 50, 1, 0}) s.WriteInt32(v);
  s.Seek(0, 0);
  ASSERT_TRUE(b.Load(&s));
  EXPECT_EQ(b.InputCount(), 3);
  EXPECT_EQ(b.inputs[2]->routeY, 77);
}

TEST(BlockRecord, HostileRecordsFailOrLoadSane) {
  struct Case {
    const char* name;
    // The integers follow the record's order, with the input count sixth. A count of 3 with two
    // entries behind it must fail, and so must a linked input that stops after its first route
    // value.
    std::vector<int32_t> ints;
    bool loads;
  } cases[] = {
      {"negative input count", {1, 0, 0, 80, 50, -1}, false},
      {"input count beyond the bytes", {1, 0, 0, 80, 50, 3, 0, 0}, false},
      {"huge input count", {1, 0, 0, 80, 50, INT32_MAX, 0}, false},
      {"short common record", {1, 0, 0, 80}, false},
      {"missing input count", {1, 0, 0, 80, 50}, false},
      {"linked input cut short", {1, 0, 0, 80, 50, 1, 5, 0, 25}, false},
      {"exactly enough inputs", {1, 0, 0, 80, 50, 2, 0, 0}, true},
  };
  for (const Case& c : cases) {
    PlainBlock b(nullptr, 1, 1);
    CMemoryStream s;
    for (int32_t v : c.ints) s.WriteInt32(v);
    s.Seek(0, 0);
    EXPECT_EQ(b.Load(&s), c.loads) << c.name;
    // The block begins with one input, and the sole record that loads asks for two. A refused
    // count of 3 or INT32_MAX must therefore not leave its inputs behind.
    EXPECT_LE(b.InputCount(), 2) << c.name;
  }
}

// Coordinates are held within the limit on both sides of zero and sizes between zero and their
// limit, so a negative width becomes 0 and is not an error. Values exactly on the limits pass
// unchanged.
TEST(BlockRecord, CoordinatesAndSizesAreClamped) {
  const int32_t m = limits::kMaxSchemeCoordinate, size = limits::kMaxBlockSize;
  struct Case {
    int32_t x, y, w, h;
    int32_t ex, ey, ew, eh;
  } cases[] = {
      {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, m, -m, size, 0},
      {-5, 7, -1, 60, -5, 7, 0, 60},
      {m, -m, size, size, m, -m, size, size},
  };
  for (const Case& c : cases) {
    PlainBlock b(nullptr, 0, 0);
    CMemoryStream s;
    for (int32_t v : {1, c.x, c.y, c.w, c.h, 0}) s.WriteInt32(v);
    s.Seek(0, 0);
    ASSERT_TRUE(b.Load(&s));
    EXPECT_EQ(b.x, c.ex);
    EXPECT_EQ(b.y, c.ey);
    EXPECT_EQ(b.width, c.ew);
    EXPECT_EQ(b.height, c.eh);
    HitInfo hit;
    hit.x = INT32_MAX;
    hit.y = INT32_MAX;
    hit.distance = 10;
    b.HitTest(hit);  // no overflow under UBSan
  }
}

TEST(BlockRecord, ShortWriteFails) {
  // A stream that takes only `room` bytes.
  class TightStream : public CMemoryStream {
   public:
    explicit TightStream(int64_t room) : room_(room) {}
    int64_t Write(const void* buffer, int64_t count) override {
      // A write that does not fit is refused whole and returns 0, so no partial count is reported.
      if (GetSize() + count > room_) return 0;
      return CMemoryStream::Write(buffer, count);
    }

   private:
    int64_t room_;
  };
  ParamBlock b(nullptr);
  int64_t full = static_cast<int64_t>(BlockHarness::SaveRecord(&b).size());
  // Trying each size below the full record makes the writes of Save fail in turn, from the id to
  // the last parameter text, and none of these failures may be lost.
  for (int64_t room = 0; room < full; ++room) {
    TightStream s(room);
    EXPECT_FALSE(b.Save(&s)) << room;
  }
  TightStream enough(full);
  EXPECT_TRUE(b.Save(&enough));
}

// ---- Geometry ----------------------------------------------------------------------------------

TEST(Block, LayoutPortsUsesIntegerArithmetic) {
  // Port i of n lies at height * i / n + height / n / 2, with each division cut to an integer.
  // Three ports on 50 give 0 + 8, 16 + 8 and 33 + 8. The order of operations shows: 50 * 3 / 6
  // would put the middle port at 25, and 2 * (50 / 3) + 8 the last at 40.
  struct Case {
    int inputs;
    int height;
    std::vector<int32_t> ys;
  } cases[] = {
      {3, 50, {8, 24, 41}}, {1, 50, {25}}, {2, 25, {6, 18}}, {4, 60, {7, 22, 37, 52}}, {0, 50, {}},
  };
  for (const Case& c : cases) {
    PlainBlock b(nullptr, c.inputs, 0);
    b.height = c.height;
    b.LayoutPorts();
    for (size_t i = 0; i < c.ys.size(); ++i) EXPECT_EQ(b.inputs[i]->connectorY, c.ys[i]) << c.inputs << " " << i;
  }
  PlainBlock out(nullptr, 0, 3);
  out.LayoutPorts();
  EXPECT_EQ(out.outputs[2]->connectorY, 41);
}

// The height is 20 for each port on the fuller side plus 20, so five outputs give 120. The width
// is 90 plus the widest name on each side, where a side counts at least 10: a missing or empty
// name on both sides gives 110.
TEST(Block, FitToPortNamesWithStubbedMeasure) {
  RecordingNotifier notifier;  // 7 pixels a character
  struct Case {
    int inputs, outputs;
    const char16_t* inputName;
    const char16_t* outputName;
    int32_t width, height;
  } cases[] = {
      {1, 1, nullptr, nullptr, 110, 40},
      {3, 1, nullptr, nullptr, 110, 80},
      {1, 5, nullptr, u"", 110, 120},
      {2, 1, u"abc", nullptr, 121, 60},      // 21 + 10 + 90
      {1, 2, u"x", u"output", 142, 60},      // max(10, 7) + 42 + 90
  };
  for (const Case& c : cases) {
    PlainBlock b(nullptr, c.inputs, c.outputs);
    b.inputs[0]->SetName(c.inputName);
    b.outputs[0]->SetName(c.outputName);
    b.FitToPortNames();
    EXPECT_EQ(b.width, c.width) << c.inputs << "/" << c.outputs;
    EXPECT_EQ(b.height, c.height) << c.inputs << "/" << c.outputs;
    // The ports are laid out again for the new height, so the first connector is not left where
    // the old height had put it.
    EXPECT_EQ(b.inputs[0]->connectorY, b.height / c.inputs / 2);
  }
  // A text measurement is recorded as a notifier call too, with the font name as its caption.
  EXPECT_EQ(notifier.calls.back().caption, u"MS Shell Dlg");
}

TEST(Block, FitToPortNamesWithoutMeasuringIsTheHeightRule) {
  PlainBlock b(nullptr, 1, 1);
  b.inputs[0]->SetName(u"long input name");
  // 95 is neither the default width of 80 nor the 110 that measured short names would give, so
  // either replacement would show.
  b.width = 95;
  b.FitToPortNames();  // the silent notifier cannot measure: the width stays
  EXPECT_EQ(b.width, 95);
  EXPECT_EQ(b.height, 40);
  PlainBlock tall(nullptr, 2, 4);
  // Four outputs give 4 * 20 + 20 = 100, and the last connector lies at 75 + 12 = 87.
  tall.FitToPortNames();
  EXPECT_EQ(tall.height, 100);
  EXPECT_EQ(tall.outputs[3]->connectorY, 87);
}

// The body counts as a hit at distance 4 and wins when the distance found so far is larger, so 5
// gives way and 4 does not. Its rectangle includes the left and top edges but not the right and
// bottom: x 179 hits and 180 misses. A miss leaves the caller's distance as it was.
TEST(Block, HitTestTakesTheBodyOnlyWhenNothingCloser) {
  PlainBlock b(nullptr);
  b.x = 100;
  b.y = 200;
  struct Case {
    int32_t x, y, distance;
    int32_t kind, resultDistance;
  } cases[] = {
      {100, 200, 10, HIT_BLOCK, 4}, {179, 249, 5, HIT_BLOCK, 4}, {180, 220, 10, HIT_NONE, 10},
      {120, 250, 10, HIT_NONE, 10}, {99, 220, 10, HIT_NONE, 10},  {120, 220, 4, HIT_NONE, 4},
  };
  for (const Case& c : cases) {
    HitInfo hit;
    hit.x = c.x;
    hit.y = c.y;
    hit.distance = c.distance;
    b.HitTest(hit);
    EXPECT_EQ(hit.kind, c.kind) << c.x << "," << c.y;
    EXPECT_EQ(hit.distance, c.resultDistance) << c.x << "," << c.y;
    EXPECT_EQ(hit.object, c.kind == HIT_BLOCK ? &b : nullptr);
  }
}

TEST(Block, GetBoundsHoldsTheLinkRoutes) {
  Scheme scheme;
  auto* source = new PlainBlock(&scheme, 0, 1);
  auto* reader = new PlainBlock(&scheme, 1, 0);
  source->SetRect(200, 100, 80, 50);  // output connector at (280, 125)
  reader->SetRect(100, 300, 80, 50);  // left of the source's right edge: a backward link
  BlockHarness::Connect(source, 0, reader, 0);
  // The rectangle goes in holding the reader's own area, and the link's route widens it; the
  // bottom of 350 comes from the block itself.
  SchemeRect r = {reader->x, reader->y, reader->x + reader->width, reader->y + reader->height};
  reader->GetBounds(r);
  EXPECT_EQ(r.left, 60);     // 100 + x2 (-40)
  EXPECT_EQ(r.right, 305);   // 280 + x1 (25)
  EXPECT_EQ(r.top, 225);     // 125 + y (100)
  EXPECT_EQ(r.bottom, 350);

  reader->SetRect(400, 300, 80, 50);  // forward: x2 is not used, the level still is
  r = {reader->x, reader->y, reader->x + reader->width, reader->y + reader->height};
  reader->GetBounds(r);
  // The left edge is now the vertical part of the route at 280 + 25, since the reader itself
  // starts at 400; the right edge is the reader's own.
  EXPECT_EQ(r.left, 305);
  EXPECT_EQ(r.right, 480);
  EXPECT_EQ(r.top, 225);
}

// One output may feed several inputs of the same block, and both links must be cleared. A link
// left behind would point into a block that is gone; a cleared input reads as 0.
TEST(Block, DeleteDisconnectsReadersTheDestructorDoesNot) {
  Scheme scheme;
  auto* source = new PlainBlock(&scheme, 0, 1);
  auto* reader = new PlainBlock(&scheme, 2, 1);
  BlockHarness::Connect(source, 0, reader, 0);
  BlockHarness::Connect(source, 0, reader, 1);
  source->outputs[0]->value = 4;
  EXPECT_EQ(reader->inputs[1]->GetValue(), 4);
  source->Delete();
  EXPECT_EQ(scheme.firstBlock, reader);
  EXPECT_EQ(reader->inputs[0]->connected, nullptr);
  EXPECT_EQ(reader->inputs[1]->GetValue(), 0.0);
}

TEST(Block, RemoveLastOutputDisconnectsItsReaders) {
  Scheme scheme;
  auto* source = new PlainBlock(&scheme, 0, 2);
  auto* reader = new PlainBlock(&scheme, 2, 0);
  BlockHarness::Connect(source, 0, reader, 0);
  BlockHarness::Connect(source, 1, reader, 1);
  source->RemoveLastOutput();
  EXPECT_EQ(source->OutputCount(), 1);
  // Links to the outputs that stay must survive, so input 0 keeps its source while input 1 loses
  // the output that was removed.
  EXPECT_NE(reader->inputs[0]->connected, nullptr);
  EXPECT_EQ(reader->inputs[1]->connected, nullptr);
  reader->RemoveLastInput();
  EXPECT_EQ(reader->InputCount(), 1);
}

// ---- FormatBlockNumber -------------------------------------------------------------------------

TEST(FormatBlockNumber, PrecisionLadder) {
  // The format depends on the magnitude, and the cases sit on both sides of the steps: 0.01 is
  // still decimal but 0.005 has an exponent, 10000 is plain but 10000.5 has an exponent. Trailing
  // zeros are dropped, so 99.96, rounded to one decimal, reads "100". Values as small as 1e-16
  // read "0" without a sign, and NaN reads "K".
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    const char16_t* text;
  } cases[] = {
      {0.5, u"0.5"},          {2, u"2"},
      {150.4, u"150"},        {0.005, u"5.000000e-03"},
      {1e-16, u"0"},          {-1e-16, u"0"},
      {std::nan(""), u"K"},   {0.01, u"0.01"},
      {0.1234, u"0.123"},     {1.10, u"1.1"},
      {10, u"10"},            {12.34, u"12.3"},
      {99.96, u"100"},        {100, u"100"},
      {10000, u"10000"},      {10000.5, u"1.000050e+04"},
      {-0.25, u"-0.25"},      {-2500, u"-2500"},
      {inf, u"inf"},          {-inf, u"-inf"},
  };
  for (const Case& c : cases) {
    char16_t buffer[64];
    EXPECT_EQ(std::u16string(blk::FormatBlockNumber(buffer, 64, c.x)), c.text) << c.x;
  }
}

}  // namespace

namespace {

TEST(Block, BaseTransferFunctionIsOneFromInputZeroToOutputZero) {
  PlainBlock b(nullptr, 2, 2);
  struct Case {
    int input, output;
    double value;
  } cases[] = {{0, 0, 1.0}, {1, 0, 0.0}, {0, 1, 0.0}, {1, 1, 0.0}};
  for (const Case& c : cases) {
    // The result starts as 5 with a delay of 2, so a pair of ports for which the block wrote
    // nothing would show the old value instead of 0.
    TransferFunction w(5.0);
    w.delay = 2;
    b.GetTransferFunction(w, c.input, c.output);
    EXPECT_TRUE(w.IsConstant()) << c.input << "->" << c.output;
    EXPECT_EQ(w.GetConstantValue(), c.value) << c.input << "->" << c.output;
    EXPECT_EQ(w.numerator.degree, 0);
    EXPECT_EQ(w.denominator.Coefficient(0), 1.0);
  }
}

}  // namespace

namespace {

TEST(BlockHarness, FeedsTicksInListOrderAndReads) {
  BlockHarness h;
  auto* first = h.Add<PlainBlock>(1, 1);
  auto* second = h.Add<PlainBlock>(1, 1);
  BlockHarness::Connect(first, 0, second, 0);
  h.Feed(first, 0, 2.0);
  ASSERT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  EXPECT_EQ(h.Out(second), 2.0);  // later in the list: sees this step's value
  // Run replaces the value fed earlier and ticks the whole scheme once for each input value, so
  // the second block has followed to 3 as well.
  EXPECT_EQ(h.Run(first, 0.01, {1, 2, 3}), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(h.Out(second), 3.0);
}

}  // namespace

namespace {

// A characteristic of kind kBlock passes its argument to the block's input 0, steps the block and
// takes its output. The direct value must be null afterwards, or the input would go on reading the
// argument of a finished call instead of its link.
TEST(Block, CharacteristicReferringToTheBlockStepsIt) {
  PlainBlock b(nullptr, 1, 1);  // output = input
  blk::InstallCharacteristicStepper();  // another test may have replaced it
  Nonlinearity self;
  self.kind = Nonlinearity::kBlock;
  self.value[0].block = &b;
  EXPECT_EQ(self.Evaluate(2.5), 2.5);
  EXPECT_EQ(b.inputs[0]->directValue, nullptr);
}

}  // namespace
