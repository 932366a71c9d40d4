// The generation driver over small schemes in flow order, with a recording generator: which
// operations it asks for, in which order, the names it gives and the messages of its failures.
#include "codegen/driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "blocks/arithmetic.h"
#include "codegen/language.h"
#include "model/points.h"
#include "model/stream.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/recording_language.h"

namespace {

// A scheme with a source block feeding the start point; the test wires the contour.
struct Contour {
  // The contour begins with the source already feeding the start point. A test then adds its
  // blocks from `c.source` onwards and closes the contour with End. The source therefore stays
  // outside the generated part, and no case expects an operation for it.
  Contour() {
    source = h.Create("Proportional");
    start = static_cast<blk::Point*>(h.Create("Point"));
    BlockHarness::Connect(source, 0, start, 0);
  }
  blk::Block* Add(const char* className, std::initializer_list<const char16_t*> texts = {}) {
    blk::Block* block = h.Create(className);
    BlockHarness::SetTexts(block, texts);
    return block;
  }
  // Must come after the last block is made, because it creates the end point and wires output 0 of
  // `last` into it. Until then `end` is null, and Generate passes it to the driver as it stands.
  void End(blk::Block* last) {
    end = static_cast<blk::Point*>(h.Create("Point"));
    BlockHarness::Connect(last, 0, end, 0);
  }
  // The recorded calls, one string per call; "null" when the driver returned null.
  std::u16string Generate(RecordingLanguage& language) {
    // The driver hands over ownership of the stream, so the unique_ptr frees it. The contents are
    // not read here, only whether there is a stream. The calls are logged even after a failure, so
    // a failed run shows the operations up to the break followed by "null".
    std::unique_ptr<CMemoryStream> program(codegen::GenerateContourCode(start, end, &language));
    std::u16string log;
    for (const std::u16string& call : language.calls) log += call + u"\n";
    return program ? log : log + u"null\n";
  }

  BlockHarness h;
  blk::Block* source;
  blk::Point* start;
  blk::Point* end = nullptr;
};

// Each case compares the whole log, so an extra, missing or reordered call fails it. The logs also
// fix the stack convention: SubPop leaves the lower value minus the top one, which explains where
// Negate appears.
TEST(GenerationDriver, ContoursGiveTheirOperationsInFlowOrder) {
  struct Case {
    const char* name;
    void (*build)(Contour& c);
    const char16_t* expected;
  } cases[] = {
      {"start used once works on the input itself",
       [](Contour& c) {
         blk::Block* p = c.Add("Proportional", {u"2"});
         BlockHarness::Connect(c.source, 0, p, 0);
         c.End(p);
       },
       u"Begin\nComment Пропрорциональное звено\nMulConstant 2\n"},
      {"start used twice is stored once in point1",
       [](Contour& c) {
         // Both inputs of the sum come from the start, so its value is needed after the first use.
         // It is stored once under a name and pushed twice before AddPop. With a single use, as in
         // the case above, there is no StorePoint at all.
         blk::Block* sum = c.Add("Summator");
         BlockHarness::Connect(c.source, 0, sum, 0);
         BlockHarness::Connect(c.source, 0, sum, 1);
         c.End(sum);
       },
       u"Begin\nStorePoint point1\nPushVariable point1\nPushVariable point1\nComment Сумматор\nAddPop\n"},
      {"a loop back into the subtractor reads a global and writes it after its block",
       [](Contour& c) {
         // The gain feeds the subtractor that feeds it, so its output is needed before it is
         // computed. The global starts at 0, gives the value of the previous step to SubPop, and
         // is rewritten by StoreTop once the gain is done. The start is used once and is already
         // on the stack, so input minus feedback comes out with the right sign.
         blk::Block* difference = c.Add("Substractor");
         blk::Block* gain = c.Add("Proportional", {u"0.5"});
         BlockHarness::Connect(c.source, 0, difference, 0);
         BlockHarness::Connect(gain, 0, difference, 1);
         BlockHarness::Connect(difference, 0, gain, 0);
         c.End(gain);
       },
       u"Begin\nDeclareGlobal point1 0 1 -\nPushVariable point1\nComment Разностный сумматор\nSubPop\n"
       u"Comment Пропрорциональное звено\nMulConstant 0.5\nStoreTop point1\n"},
      {"a subtractor of two computed inputs negates the reversed difference",
       [](Contour& c) {
         // The log shows the minus branch worked out first and the plus branch on top of it. For
         // an input of 1 the stack holds 3 and then 2, SubPop gives 3 - 2 = 1, and Negate turns it
         // into the wanted 2 - 3 = -1.
         blk::Block* difference = c.Add("Substractor");
         blk::Block* twice = c.Add("Proportional", {u"2"});
         blk::Block* thrice = c.Add("Proportional", {u"3"});
         BlockHarness::Connect(c.source, 0, twice, 0);
         BlockHarness::Connect(c.source, 0, thrice, 0);
         BlockHarness::Connect(twice, 0, difference, 0);
         BlockHarness::Connect(thrice, 0, difference, 1);
         c.End(difference);
       },
       u"Begin\nStorePoint point1\nPushVariable point1\nComment Пропрорциональное звено\nMulConstant 3\n"
       u"PushVariable point1\nComment Пропрорциональное звено\nMulConstant 2\nComment Разностный сумматор\nSubPop\n"
       u"Negate\n"},
      {"a subtractor with the start on minus inside a loop negates",
       [](Contour& c) {
         // The inputs are swapped against the earlier loop: the start is on minus and the fed-back
         // gain on plus. The start is still the lower value and the global the top one, so SubPop
         // gives start minus gain and Negate restores gain minus start.
         blk::Block* difference = c.Add("Substractor");
         blk::Block* gain = c.Add("Proportional", {u"0.5"});
         BlockHarness::Connect(gain, 0, difference, 0);
         BlockHarness::Connect(c.source, 0, difference, 1);
         BlockHarness::Connect(difference, 0, gain, 0);
         c.End(gain);
       },
       u"Begin\nDeclareGlobal point1 0 1 -\nPushVariable point1\nComment Разностный сумматор\nSubPop\nNegate\n"
       u"Comment Пропрорциональное звено\nMulConstant 0.5\nStoreTop point1\n"},
      {"a subtractor of the start used twice negates",
       [](Contour& c) {
         // Here the computed branch is on minus and the stored start on plus. For an input of 1
         // the stack holds 4 and then 1, SubPop gives 3, and Negate gives -3, which is 1 - 4.
         blk::Block* difference = c.Add("Substractor");
         blk::Block* gain = c.Add("Proportional", {u"4"});
         BlockHarness::Connect(c.source, 0, gain, 0);
         BlockHarness::Connect(c.source, 0, difference, 0);
         BlockHarness::Connect(gain, 0, difference, 1);
         c.End(difference);
       },
       u"Begin\nStorePoint point1\nPushVariable point1\nComment Пропрорциональное звено\nMulConstant 4\n"
       u"PushVariable point1\nComment Разностный сумматор\nSubPop\nNegate\n"},
      {"two stateful blocks take distinct numbers",
       [](Contour& c) {
         // One counter serves both names, so the second becomes z2 although no z1 exists. The
         // lag's factor 2 is 1 / 0.5. It is used twice, once to let the stored sum decay and once
         // to scale the output.
         blk::Block* integral = c.Add("Integral", {u"1", u"0"});
         blk::Block* lag = c.Add("Aperiodic", {u"1", u"0.5", u"0"});
         BlockHarness::Connect(c.source, 0, integral, 0);
         BlockHarness::Connect(integral, 0, lag, 0);
         c.End(lag);
       },
       u"Begin\nComment Интегрирующее звено\nDeclareGlobal sum1 0 2 Интегральная сумма\nAddVariable sum1\n"
       u"StoreTop sum1\nMulConstantDT 1\nComment Апериодическое звено\n"
       u"DeclareGlobal z2 0 2 Интегральная сумма апериод.звена\nAddVariable z2\nPushVariable z2\n"
       u"MulConstantDT 2\nSubPop\nStoreTop z2\nMulConstantDT 2\n"},
      {"an inner output used twice is named after its block",
       [](Contour& c) {
         // The start has one use and needs no name, while the gain's output has two. StorePoint
         // therefore comes after MulConstant 3, when the value to be shared exists, and the sum
         // reads it back twice.
         blk::Block* gain = c.Add("Proportional", {u"3"});
         blk::Block* sum = c.Add("Summator");
         BlockHarness::Connect(c.source, 0, gain, 0);
         BlockHarness::Connect(gain, 0, sum, 0);
         BlockHarness::Connect(gain, 0, sum, 1);
         c.End(sum);
       },
       u"Begin\nComment Пропрорциональное звено\nMulConstant 3\nStorePoint point1\nPushVariable point1\n"
       u"PushVariable point1\nComment Сумматор\nAddPop\n"},
      {"a junction passes its input on",
       [](Contour& c) {
         // The junction leaves no trace in the log, not even a Comment, so the gain works directly
         // on the input.
         blk::Block* junction = c.Add("LinkPoint");
         blk::Block* gain = c.Add("Proportional", {u"-1"});
         BlockHarness::Connect(c.source, 0, junction, 0);
         BlockHarness::Connect(junction, 0, gain, 0);
         c.End(gain);
       },
       u"Begin\nComment Пропрорциональное звено\nMulConstant -1\n"},
  };
  for (const Case& c : cases) {
    Contour contour;
    c.build(contour);
    // The blocks get their parameters as texts, so these are evaluated before the driver asks for
    // constants. Walking the scheme's own list reaches every block of the case without the case
    // naming them.
    for (blk::Block* b = contour.h.scheme.firstBlock; b; b = b->next) b->EvaluateParams();
    // A new recorder for each case restarts the name counter, which is why each expected log can
    // begin with number 1.
    RecordingLanguage language;
    EXPECT_EQ(Utf8(contour.Generate(language)), Utf8(c.expected)) << c.name;
    EXPECT_TRUE(contour.h.notifier.calls.empty()) << c.name;
  }
}

// The source is used twice on purpose: its output is the one that gets a name, so a mark left
// behind by the driver would show there. The sum's output carries a preset 7 to tell "restored"
// from "reset to -1".
TEST(GenerationDriver, LeavesTheSchemeValuesAlone) {
  Contour c;
  blk::Block* sum = c.Add("Summator");
  BlockHarness::Connect(c.source, 0, sum, 0);
  BlockHarness::Connect(c.source, 0, sum, 1);
  c.End(sum);
  c.source->outputs[0]->value = 1.5;
  sum->outputs[0]->pathNumber = 7;
  RecordingLanguage language;
  c.Generate(language);
  EXPECT_EQ(c.source->outputs[0]->value, 1.5);
  EXPECT_EQ(c.source->outputs[0]->pathNumber, -1);
  EXPECT_EQ(sum->outputs[0]->pathNumber, 7);
  // One name, point1, was handed out, so the counter now stands at the next free number.
  EXPECT_EQ(language.nameCounter, 2);
}

TEST(GenerationDriver, FailuresShowTheirMessages) {
  struct Case {
    const char* name;
    void (*build)(Contour& c);
    // Index of the recorded call that is to fail, counted from 0 with Begin as call 0. With -1 no
    // call fails, and the failure has to come from the scheme itself.
    int failAtCall;
    std::vector<std::u16string> messages;
    bool showsBlock;
  } cases[] = {
      {"unconnected end point",
       [](Contour& c) {
         // The contour is closed first and then cut, since End is what creates the end point and
         // its connection.
         c.End(c.source);
         c.end->inputs[0]->connected = nullptr;
       },
       -1, {u"Точка конца контура не подключена!"}, false},
      {"unconnected start point",
       [](Contour& c) {
         c.End(c.source);
         c.start->inputs[0]->connected = nullptr;
       },
       -1, {u"Точка начала контура не подключена!"}, false},
      {"a block without code generation",
       [](Contour& c) {
         blk::Block* product = c.Add("Multiplier");
         BlockHarness::Connect(c.source, 0, product, 0);
         c.End(product);
       },
       -1, {u"Данный блок не имеет возможности генерации кода программы!", u"Не удалось создать код программы!"}, true},
      {"a failing check shows the block alone",
       [](Contour& c) {
         blk::Block* relay = c.Add("Relay3", {u"1", u"-1", u"0", u"0"});
         BlockHarness::Connect(c.source, 0, relay, 0);
         c.End(relay);
       },
       -1, {u"Левый порог срабатывания должен быть меньше правого!"}, true},
      {"a contour deeper than the walks go",
       [](Contour& c) {
         // Junctions ask for no operations, so a line of 5000 of them can fail on depth alone. The
         // failure gives the general message without pointing at a block.
         blk::Block* last = c.source;
         for (int i = 0; i < 5000; ++i) {
           blk::Block* junction = c.Add("LinkPoint");
           BlockHarness::Connect(last, 0, junction, 0);
           last = junction;
         }
         c.End(last);
       },
       -1, {u"Не удалось создать код программы!"}, false},
      {"Begin failing", [](Contour& c) { c.End(c.source); }, 0, {u"Не удалось начать генерацию кода!"}, false},
      {"an operation failing",
       [](Contour& c) {
         // The calls are Begin (0), Comment (1) and MulConstant (2), so index 2 breaks inside the
         // gain's own code. That is why this case expects the block to be shown, unlike the
         // failing Begin.
         blk::Block* gain = c.Add("Proportional", {u"2"});
         BlockHarness::Connect(c.source, 0, gain, 0);
         c.End(gain);
       },
       2, {u"Не удалось создать код программы!"}, true},
  };
  for (const Case& c : cases) {
    Contour contour;
    c.build(contour);
    RecordingLanguage language;
    language.failAtCall = c.failAtCall;
    EXPECT_NE(contour.Generate(language).find(u"null\n"), std::u16string::npos) << c.name;
    EXPECT_EQ(contour.h.notifier.Messages(), c.messages) << c.name;
    bool shown = false;
    for (const auto& call : contour.h.notifier.calls) shown |= call.kind == "block";
    EXPECT_EQ(shown, c.showsBlock) << c.name;
    for (const auto& call : contour.h.notifier.calls) {
      // A match at position 0 means "starts with". The four letters cover both messages about
      // unconnected points, and the caption is checked for these alone.
      if (call.kind == "message" && call.text.rfind(u"Точк", 0) == 0) {
        EXPECT_EQ(call.caption, u"Ошибка") << c.name;
      }
    }
  }
}

}  // namespace
