// Arithmetic blocks: input counts and names, the count byte of the record, the steps, the divider's
// guard, transfer functions with their refusals and the generated code.
#include "blocks/arithmetic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/transfer_function.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/recording_language.h"

namespace {

// Builds the arithmetic blocks in a harness and checks their ports, saved records, step results,
// transfer functions and generated code. Blocks with a variable number of inputs are resized
// through SetInputCount, and their ports, height, record and step result follow that count. The
// numeric tests feed the inputs, call Prepare once and then Tick before they read an output.
// InputNames turns a missing name into an empty string, so that the names of a block can be
// compared as one list.
std::vector<std::u16string> InputNames(const blk::Block* block) {
  std::vector<std::u16string> names;
  for (const blk::Input* input : block->inputs) names.push_back(input->name ? input->name : u"");
  return names;
}

TEST(Arithmetic, SummatorInputCountAndNames) {
  BlockHarness h;
  auto* sum = static_cast<blk::Summator*>(h.Create("Summator"));
  EXPECT_EQ(InputNames(sum), (std::vector<std::u16string>(2, u"+")));
  // The height is 15 * inputs + 10: 40 for two inputs, 55 for three, 85 for five.
  EXPECT_EQ(sum->height, 40);
  EXPECT_EQ(sum->width, 60);
  EXPECT_EQ(std::u16string(sum->inputs[1]->description), u"Вход 2");
  ASSERT_TRUE(sum->SetInputCount(5));
  EXPECT_EQ(InputNames(sum), (std::vector<std::u16string>(5, u"+")));
  EXPECT_EQ(std::u16string(sum->inputs[4]->description), u"Вход 5");
  EXPECT_EQ(sum->height, 85);

  // Shrinking drops the last input and its link, the others keep theirs.
  blk::Block* a = h.Create("IdentityGenerator");
  BlockHarness::Connect(a, 0, sum, 0);
  BlockHarness::Connect(a, 0, sum, 1);
  // This link sits on the last of five inputs, with 2 and 3 left open. Going down to two inputs
  // must remove it without touching the links on 0 and 1.
  BlockHarness::Connect(a, 0, sum, 4);
  ASSERT_TRUE(sum->SetInputCount(2));
  EXPECT_EQ(sum->InputCount(), 2);
  EXPECT_TRUE(sum->inputs[0]->IsConnected() && sum->inputs[1]->IsConnected());
  EXPECT_EQ(sum->height, 40);

  blk::Block* product = h.Create("Multiplier");
  EXPECT_EQ(InputNames(product), (std::vector<std::u16string>(2, u"")));
  EXPECT_EQ(std::u16string(product->inputs[0]->description), u"Вход 1");
}

TEST(Arithmetic, CountByteStartsTheRecord) {
  BlockHarness h;
  auto* sum = static_cast<blk::Summator*>(h.Create("Summator"));
  ASSERT_TRUE(sum->SetInputCount(3));
  std::string record = BlockHarness::SaveRecord(sum);
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(record[0], 3);
  auto* copy = static_cast<blk::Summator*>(h.Create("Summator"));
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, record));
  EXPECT_EQ(InputNames(copy), (std::vector<std::u16string>(3, u"+")));
  EXPECT_EQ(copy->height, 55);
  // An empty record lacks even the count byte, so loading must fail rather than fall back on a
  // default count.
  EXPECT_FALSE(BlockHarness::LoadRecord(h.Create("Summator"), std::string()));

  // 256 inputs store the byte 0 (count modulo 256); the common record still lists all of them.
  auto* wide = static_cast<blk::Multiplier*>(h.Create("Multiplier"));
  ASSERT_TRUE(wide->SetInputCount(256));
  record = BlockHarness::SaveRecord(wide);
  EXPECT_EQ(record[0], 0);
  auto* reread = h.Create("Multiplier");
  ASSERT_TRUE(BlockHarness::LoadRecord(reread, record));
  EXPECT_EQ(reread->InputCount(), 256);
}

TEST(Arithmetic, Steps) {
  BlockHarness h;
  auto* sum = static_cast<blk::Summator*>(h.Create("Summator"));
  auto* product = static_cast<blk::Multiplier*>(h.Create("Multiplier"));
  blk::Block* difference = h.Create("Substractor");
  blk::Block* quotient = h.Create("Divider");
  sum->SetInputCount(3);
  product->SetInputCount(3);
  // These values and their results are exact in binary floating point, so plain equality is
  // enough: 1.5 - 2 + 4 = 3.5 and 1.5 * -2 * 4 = -12.
  double in[3] = {1.5, -2.0, 4.0};
  for (int i = 0; i < 3; ++i) {
    h.Feed(sum, i, in[i]);
    h.Feed(product, i, in[i]);
  }
  h.Feed(difference, 0, 5.0);
  h.Feed(difference, 1, 7.5);
  h.Feed(quotient, 0, 3.0);
  h.Feed(quotient, 1, -4.0);
  ASSERT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  EXPECT_EQ(h.Out(sum), 3.5);
  EXPECT_EQ(h.Out(product), -12.0);
  EXPECT_EQ(h.Out(difference), -2.5);
  EXPECT_EQ(h.Out(quotient), -0.75);

  // Without inputs each block gives the neutral element of its operation, 0 for the sum and 1 for
  // the product. The count changes here without a new Prepare.
  sum->SetInputCount(0);
  product->SetInputCount(0);
  h.Tick(0.01);
  EXPECT_EQ(h.Out(sum), 0.0);
  EXPECT_EQ(h.Out(product), 1.0);
}

// A divisor nearer to 0 than 1e-12 is replaced by 1e-12 with the divisor's sign: 5e-13 gives 2 /
// 1e-12 = 2e12, and -1e-13 gives -2e12. Negative zero counts as positive, so the sign must come
// from a comparison with 0 and not from the sign bit.
TEST(Arithmetic, DividerNeverDividesByLessThanTheGuard) {
  struct Case {
    double y;
    double expected;  // for x = 2
  } cases[] = {{0.0, 2e12}, {-0.0, 2e12}, {-1e-13, -2e12}, {5e-13, 2e12}, {1e-12, 2e12}, {-1e-12, -2e12}, {0.5, 4.0}};
  BlockHarness h;
  blk::Block* quotient = h.Create("Divider");
  h.Feed(quotient, 0, 2.0);
  ASSERT_TRUE(h.Prepare(0.01));
  for (const Case& c : cases) {
    h.Feed(quotient, 1, c.y);
    h.Tick(0.01);
    EXPECT_EQ(h.Out(quotient), c.expected) << c.y;
  }
}

TEST(Arithmetic, TransferFunctionsAndRefusals) {
  BlockHarness h;
  blk::Block* sum = h.Create("Summator");
  auto* product = static_cast<blk::Multiplier*>(h.Create("Multiplier"));
  blk::Block* difference = h.Create("Substractor");
  blk::Block* quotient = h.Create("Divider");
  TransferFunction tf;
  sum->GetTransferFunction(tf, 1, 0);
  EXPECT_EQ(tf.GetConstantValue(), 1.0);
  // The first number after tf chooses the input: input 0 passes with gain 1, and input 1, which is
  // subtracted, with -1.
  difference->GetTransferFunction(tf, 0, 0);
  EXPECT_EQ(tf.GetConstantValue(), 1.0);
  difference->GetTransferFunction(tf, 1, 0);
  EXPECT_EQ(tf.GetConstantValue(), -1.0);
  quotient->GetTransferFunction(tf, 0, 0);
  EXPECT_EQ(tf.GetConstantValue(), 1.0);
  // The refusal comes as an exception, so ADD_FAILURE is reached only when the call returns
  // normally.
  try {
    quotient->GetTransferFunction(tf, 1, 0);
    ADD_FAILURE() << "the divisor input must be refused";
  } catch (const TransferFunctionError& e) {
    EXPECT_EQ(std::u16string(e.message), u"Блок делителя может учавствовать в частном анализе только своим входов x.");
  }
  EXPECT_TRUE(product->CheckParams());
  product->GetTransferFunction(tf, 1, 0);
  EXPECT_EQ(tf.GetConstantValue(), 1.0);
  // Setting the field by hand puts the block in the state of an analysis that has already come
  // through input 0. Asking for input 1 is then a second path and must throw.
  product->rememberedInput = 0;
  try {
    product->GetTransferFunction(tf, 1, 0);
    ADD_FAILURE() << "a second input must be refused";
  } catch (const TransferFunctionError& e) {
    EXPECT_EQ(std::u16string(e.message),
              u"Блок \"умножитель\" не может содержать несколько контуров при частном анализе");
  }
  EXPECT_TRUE(product->CheckParams());
  // -1 stands for no remembered input. CheckParams has to clear the field, or the input of one
  // analysis would make the next one refuse another input.
  EXPECT_EQ(product->rememberedInput, -1);
}

TEST(Arithmetic, GeneratedCode) {
  struct Case {
    const char* className;
    int inputs;
    // n inputs need n - 1 operations, each of which lowers the stack by one value: four inputs
    // give three AddPop calls, a single input none.
    std::vector<const char*> calls;
  } cases[] = {
      {"Summator", 1, {"Comment Сумматор"}},
      {"Summator", 4, {"Comment Сумматор", "AddPop", "AddPop", "AddPop"}},
      {"Substractor", 2, {"Comment Разностный сумматор", "SubPop"}},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    blk::Block* block = h.Create(c.className);
    // The cast gives null for a block that is not a MultiInputBlock. Such a block keeps its own
    // inputs, and the table's count must agree with them.
    if (auto* multi = dynamic_cast<blk::MultiInputBlock*>(block)) multi->SetInputCount(c.inputs);
    RecordingLanguage language;
    language.depth = c.inputs;  // the driver has pushed the inputs
    ASSERT_TRUE(block->GenerateCode(&language)) << c.className;
    std::vector<std::string> lines;
    for (const std::u16string& call : language.calls) lines.push_back(Utf8(call));
    EXPECT_EQ(lines, std::vector<std::string>(c.calls.begin(), c.calls.end())) << c.className;
    // Only the result may remain on the stack; values left over or missing would shift the
    // operands of the code that follows.
    EXPECT_EQ(language.depth, 1) << c.className;
  }
  BlockHarness h;
  blk::Block* difference = h.Create("Substractor");
  EXPECT_TRUE(difference->flags & blk::BLOCK_REVERSE_INPUTS);
  EXPECT_TRUE(difference->flags & blk::BLOCK_NO_DIALOG);
  // These two have no generated code and report it by returning false.
  for (const char* refusing : {"Multiplier", "Divider"}) {
    RecordingLanguage language;
    EXPECT_FALSE(h.Create(refusing)->GenerateCode(&language)) << refusing;
  }
}

}  // namespace
