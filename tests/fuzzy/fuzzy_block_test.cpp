// The fuzzy block: the default content's outputs, ports that follow the variables, the rule
// callback's sequence and a callback that changes the rules, and the record.
#include "fuzzy/fuzzy_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzzy/system_editing.h"
#include "model/dalv_file.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/scheme_load_report.h"
#include "model/stream.h"
#include "support/block_harness.h"
#include "support/fuzzy_scheme_file.h"
#include "support/fuzzy_systems.h"
#include "support/large_numbers.h"
#include "support/stream_builder.h"

using namespace fuzzy;

namespace {

blk::Fuzzy* AddDefault(BlockHarness& h) {
  auto* block = h.Add<blk::Fuzzy>();
  block->SetDefaultContent();
  return block;
}

TEST(FuzzyBlock, NewBlockIsEmptyAndRegistered) {
  BlockHarness h;
  BuildBlockPalette();
  blk::Block* b = h.Create("Fuzzy");
  ASSERT_NE(b, nullptr);
  auto* fuzzy = dynamic_cast<blk::Fuzzy*>(b);
  ASSERT_NE(fuzzy, nullptr);
  EXPECT_EQ(std::u16string(b->displayName), u"Блок на основе нечеткой логики (Fuzzy)");
  EXPECT_EQ(b->width, 120);
  EXPECT_EQ(b->height, 40);
  EXPECT_EQ(b->InputCount() + b->OutputCount(), 0);
  EXPECT_EQ(fuzzy->system.InputCount() + fuzzy->system.OutputCount() + fuzzy->system.RuleCount(), 0);
  EXPECT_EQ(fuzzy->ruleCallback, nullptr);
}

TEST(FuzzyBlock, DefaultContentOutputs) {
  BlockHarness h;
  blk::Fuzzy* block = AddDefault(h);
  ASSERT_EQ(block->InputCount(), 1);
  ASSERT_EQ(block->OutputCount(), 1);
  EXPECT_EQ(std::u16string(block->inputs[0]->name), u"in");
  EXPECT_EQ(std::u16string(block->outputs[0]->name), u"out");
  // The aid's values: the reference's shifted centroid plus the half-sample shift.
  struct Case {
    double input, output;
  };
  const Case cases[] = {{0, 0.04296875}, {10, 10.0422127016}, {-10, -9.9562752016}, {0.3, 3.7682020303}};
  ASSERT_TRUE(h.Prepare(0.01));
  for (const Case& c : cases) {
    h.Feed(block, 0, c.input);
    h.Tick(0.01);
    EXPECT_NEAR(h.Out(block), c.output, 1e-9) << c.input;
  }
  h.Feed(block, 0, 0);
  h.Tick(0.01);
  EXPECT_EQ(h.Out(block), 0.04296875);
  EXPECT_EQ(block->GetMaxDT(), 1e10);
}

// A defuzzification method its type cannot use leaves every output at an earlier run's value: the
// check before a run refuses it and says which method and what to choose instead.
TEST(FuzzyBlock, CheckRefusesAMethodItsTypeCannotUse) {
  struct Case {
    int32_t type, method;
    const char16_t* message;  // null: the check passes
  };
  const Case cases[] = {
      {TYPE_SUGENO, DEFUZZ_CENTROID, u"Система типа Сугено не вычисляет выход методом дефаззификации \"Центр масс\": "
                                     u"выберите \"twaver (усреднение)\" или \"twsum (сумма)\"!"},
      {TYPE_SUGENO, DEFUZZ_LOM, u"Система типа Сугено не вычисляет выход методом дефаззификации \"LOM\": "
                                u"выберите \"twaver (усреднение)\" или \"twsum (сумма)\"!"},
      {TYPE_SUGENO, DEFUZZ_WTAVER, nullptr},
      {TYPE_SUGENO, DEFUZZ_WTSUM, nullptr},
      {TYPE_MAMDANI, DEFUZZ_WTSUM, u"Система типа Мамдани не вычисляет выход методом дефаззификации "
                                   u"\"twsum (сумма)\": выберите другой метод!"},
      {TYPE_MAMDANI, 9, u"Система типа Мамдани не вычисляет выход методом дефаззификации \"?\": выберите другой метод!"},
      {TYPE_MAMDANI, DEFUZZ_BISECTOR, nullptr},
      {TYPE_MAMDANI, DEFUZZ_LOM, nullptr},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    blk::Fuzzy* block = AddDefault(h);
    block->system.type = c.type;
    block->system.defuzzMethod = c.method;
    EXPECT_EQ(h.Prepare(0.01), c.message == nullptr) << c.type << " " << c.method;
    EXPECT_EQ(h.notifier.Messages(), c.message ? std::vector<std::u16string>{c.message} : std::vector<std::u16string>{})
        << c.type << " " << c.method;
  }
  // Choosing a type gives it the method a ".fis" Type line gives it, and that method fits it.
  for (const char* type : {"mamdani", "sugeno"}) {
    FuzzySystem read, chosen;
    ASSERT_TRUE(LoadFis(read, std::string("[System]\nDefuzzMethod='lom'\nType='") + type + "'\n")) << type;
    chosen.defuzzMethod = DEFUZZ_LOM;
    SetSystemType(chosen, read.type);
    EXPECT_EQ(chosen.defuzzMethod, read.defuzzMethod) << type;
    EXPECT_TRUE(DefuzzMethodFitsType(chosen.type, chosen.defuzzMethod)) << type;
  }
}

TEST(FuzzyBlock, UnconnectedInputReadsZero) {
  BlockHarness h;
  auto* block = h.Add<blk::Fuzzy>();
  ASSERT_TRUE(LoadFis(block->system, "[System]\nNumInputs=3\nNumOutputs=1\nNumRules=1\n"
                                     "[Input1]\nNumMFs=0\n[Input2]\nNumMFs=0\n[Input3]\nNumMFs=0\n"
                                     "[Output1]\nRange=[-10 10]\nNumMFs=1\nMF1='o':'linear',[1 10 100 0]\n"
                                     "[Rules]\n0 0 0, 1 (1) : 1\n"));
  block->system.type = TYPE_SUGENO;
  block->system.defuzzMethod = DEFUZZ_WTAVER;
  block->UpdatePorts();
  ASSERT_EQ(block->InputCount(), 3);
  h.Feed(block, 0, 1);
  h.Feed(block, 1, 2);
  block->system.inputs[2]->value = 7;  // overwritten by what the unconnected input reads
  ASSERT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  EXPECT_EQ(h.Out(block), 21);
  EXPECT_EQ(block->system.inputs[2]->value, 0);
}

struct Call {
  void* data;
  int rule;
  double strength;
};

struct Recorder {
  std::vector<Call> calls;
  blk::Fuzzy* block = nullptr;
  int clearRulesAt = -2;
  bool detachAt = false;
};

void Record(void* data, int rule, double strength) {
  auto* r = static_cast<Recorder*>(data);
  r->calls.push_back({data, rule, strength});
  if (rule == r->clearRulesAt) r->block->system.SetRuleCount(0);
  if (r->detachAt && rule == 1) r->block->ruleCallback = nullptr;
}

TEST(FuzzyBlock, CallbackSequence) {
  BlockHarness h;
  blk::Fuzzy* block = AddDefault(h);
  auto* third = new FuzzyRule(&block->system);
  ASSERT_TRUE(third->ParseText(u"in==plus => out=back (0.5)"));
  block->system.AddRule(third);
  Recorder r;
  r.block = block;
  block->ruleCallback = &Record;
  block->ruleCallbackData = &r;
  h.Feed(block, 0, 0.5);
  ASSERT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  double plus = block->system.inputs[0]->functions[1]->GetValue(0.5);
  double minus = block->system.inputs[0]->functions[0]->GetValue(0.5);
  ASSERT_EQ(r.calls.size(), 4u);
  const Call expected[] = {{&r, 0, -1}, {&r, 1, minus}, {&r, 2, plus}, {&r, -1, plus * 0.5}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.calls[i].data, expected[i].data) << i;
    EXPECT_EQ(r.calls[i].rule, expected[i].rule) << i;
    EXPECT_EQ(r.calls[i].strength, expected[i].strength) << i;
  }
  block->system.SetRuleCount(0);
  r.calls.clear();
  h.Tick(0.01);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].rule, -1);
  EXPECT_EQ(r.calls[0].strength, -1);
}

TEST(FuzzyBlock, CallbackThatChangesTheRulesEndsTheTickSafely) {
  for (int at : {0, 1}) {
    BlockHarness h;
    blk::Fuzzy* block = AddDefault(h);
    Recorder r;
    r.block = block;
    r.clearRulesAt = at;
    block->ruleCallback = &Record;
    block->ruleCallbackData = &r;
    ASSERT_TRUE(h.Prepare(0.01));
    h.Tick(0.01);
    EXPECT_EQ(r.calls.back().rule, -1) << at;
    EXPECT_EQ(r.calls.size(), static_cast<size_t>(at + 2)) << at;
  }
  BlockHarness h;
  blk::Fuzzy* block = AddDefault(h);
  Recorder r;
  r.block = block;
  r.detachAt = true;
  block->ruleCallback = &Record;
  block->ruleCallbackData = &r;
  h.Tick(0.01);
  EXPECT_EQ(r.calls.size(), 2u);  // the cleared callback is not called again
}

TEST(FuzzyBlock, RecordRoundTripAndPrefixes) {
  BlockHarness h;
  blk::Fuzzy* block = AddDefault(h);
  std::string record = BlockHarness::SaveRecord(block);
  ASSERT_FALSE(record.empty());
  auto* copy = h.Add<blk::Fuzzy>();
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, record));
  EXPECT_EQ(BlockHarness::SaveRecord(copy), record);
  EXPECT_EQ(FisText(copy->system), FisText(block->system));
  ASSERT_EQ(copy->InputCount(), 1);
  EXPECT_EQ(std::u16string(copy->inputs[0]->name), u"in");
  for (size_t n = 0; n < record.size(); n += 7) {
    auto* partial = h.Add<blk::Fuzzy>();
    EXPECT_FALSE(BlockHarness::LoadRecord(partial, record.substr(0, n))) << n;
  }
}

// A large number is kept in the block's record in a short text that reads back (1e70 took 78
// characters, the largest double 316): the output's range, a function's point and a rule's weight.
TEST(FuzzyBlock, LargeNumbersInTheRecordAreShortAndExact) {
  for (const double v : kLargeNumbers) {
    BlockHarness h;
    blk::Fuzzy* block = AddDefault(h);
    FuzzyVariable& out = *block->system.outputs[0];
    out.min = -v;
    out.max = v;
    *out.functions[0]->parameters[0].value = v;
    block->system.rules[0]->weight = v;
    const std::string record = BlockHarness::SaveRecord(block);
    const size_t output = record.find("[Output1]");
    ASSERT_NE(output, std::string::npos);
    const size_t range = record.find("Range=[", output) + 7;
    const size_t blank = record.find(' ', range);
    EXPECT_TRUE(IsShortTextOf(record.substr(range, blank - range), -v));
    EXPECT_TRUE(IsShortTextOf(record.substr(blank + 1, record.find(']', blank) - blank - 1), v));
    auto* copy = h.Add<blk::Fuzzy>();
    ASSERT_TRUE(BlockHarness::LoadRecord(copy, record)) << v;
    EXPECT_EQ(copy->system.outputs[0]->min, -v);
    EXPECT_EQ(*copy->system.outputs[0]->functions[0]->parameters[0].value, v);
    EXPECT_EQ(copy->system.rules[0]->weight, v);
  }
}

// The record with its FIS length field replaced.
std::string WithLength(std::string record, int32_t length) {
  size_t at = record.find("% $Revision") - 4;
  uint32_t u = static_cast<uint32_t>(length);
  for (int i = 0; i < 4; ++i) record[at + i] = static_cast<char>(u >> (8 * i));
  return record;
}

TEST(FuzzyBlock, DamagedRecordsFailCleanly) {
  BlockHarness h;
  blk::Fuzzy* block = AddDefault(h);
  std::string record = BlockHarness::SaveRecord(block);
  std::string fis = FisText(block->system);
  // The record with another FIS text.
  auto withFis = [&](const std::string& text) {
    std::string bytes = record.substr(0, record.size() - fis.size() - 4);
    uint32_t n = static_cast<uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(n >> (8 * i));
    return bytes + text;
  };
  std::string hugeInputs = record;
  hugeInputs[0] = hugeInputs[1] = hugeInputs[2] = '\xff';
  hugeInputs[3] = '\x7f';
  // A count within the limit that the bytes left cannot hold: refused before any port is made.
  std::string inputsPastTheBytes = record.substr(0, 8);
  inputsPastTheBytes[0] = '\x00';
  inputsPastTheBytes[1] = '\x04';
  inputsPastTheBytes[2] = inputsPastTheBytes[3] = '\x00';
  std::string negativeOutputs = record;
  negativeOutputs[7] = '\x80';
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"negative FIS length", WithLength(record, -1)},
      {"FIS length past the record", WithLength(record, static_cast<int32_t>(fis.size() + 1))},
      {"FIS that does not parse", withFis("[System]\nNumInputs=1\n[Input1]\nNumMFs=1\n")},
      // What a damaged record held: it read as an empty system and the block lost its ports.
      {"FIS of header lines only", withFis(kFisHeaderLinesOnly)},
      {"FIS without NumRules", withFis("[System]\nNumInputs=0\nNumOutputs=0\n")},
      {"FIS with a rule beyond the functions", withFis(std::string(fis).replace(fis.rfind("1, 1"), 4, "3, 1"))},
      {"input count the record cannot hold", hugeInputs},
      {"input count beyond the bytes left", inputsPastTheBytes},
      {"negative output count", negativeOutputs},
  };
  for (const Case& c : cases) {
    auto* target = h.Add<blk::Fuzzy>();
    EXPECT_FALSE(BlockHarness::LoadRecord(target, c.bytes)) << c.name;
    EXPECT_EQ(target->system.InputCount() + target->system.RuleCount(), 0) << c.name;
    EXPECT_LE(target->InputCount(), 1) << c.name;
  }
  // A shorter length reads a prefix of the text: an empty one gives no counts and fails too.
  auto* target = h.Add<blk::Fuzzy>();
  EXPECT_FALSE(BlockHarness::LoadRecord(target, WithLength(record, 0)));
}

// A scheme whose fuzzy record holds a number no double holds is refused as a damaged record by the
// rule the ".fis" file door uses (its file, a paste of its blocks and an undo snapshot alike), the
// load naming the fuzzy block, and nothing of it stays; the same record with finite numbers loads
// and holds them.
TEST(FuzzyBlock, RecordWithANumberNoDoubleHoldsFailsTheSchemeLoad) {
  BuildBlockPalette();
  SchemeLoadReport report;
  const auto readFile = [&](Scheme& scheme, const std::string& bytes) {
    CMemoryStream stream;
    stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
    return ReadDalvSignature(&stream) == DalvFileResult::Ok ? ReadDalvScheme(&stream, &scheme, &report)
                                                             : DalvFileResult::WrongSignature;
  };
  const auto restore = [](Scheme& scheme, const std::string& bytes) {
    CMemoryStream stream;
    stream.AttachReadOnly(bytes.data() + kDalvFileSignatureSize,
                          static_cast<int64_t>(bytes.size()) - kDalvFileSignatureSize);
    return scheme.Restore(&stream);
  };
  for (const FisTextCase& c : FisTextsWithNumbersNoDoubleHolds()) {
    const std::string bytes = FuzzySchemeFileWithText(c.text);
    Scheme opened, pasted, restored;
    EXPECT_EQ(readFile(opened, bytes), DalvFileResult::ReadFailed) << c.name;
    EXPECT_EQ(FailedBlockWords(report, u"схемы"),
              u"Не удалось прочитать запись блока \"Блок на основе нечеткой логики (Fuzzy)\" "
              u"(2-й блок схемы).")
        << c.name;
    EXPECT_EQ(opened.CountBlocks(), 0) << c.name;
    EXPECT_FALSE(LoadSchemeBytes(pasted, bytes.substr(kDalvFileSignatureSize), true)) << c.name;
    EXPECT_EQ(pasted.CountBlocks(), 0) << c.name;
    EXPECT_FALSE(restore(restored, bytes)) << c.name;
  }
  Scheme finite;
  ASSERT_EQ(readFile(finite, FuzzySchemeFileWithText(FisSugenoText())), DalvFileResult::Ok);
  ASSERT_EQ(finite.CountBlocks(), 3);
  auto* block = dynamic_cast<blk::Fuzzy*>(finite.firstBlock->next);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->system.type, TYPE_SUGENO);
  EXPECT_EQ(block->system.inputs[0]->max, 10);
  EXPECT_EQ(*block->system.outputs[0]->functions[0]->parameters[1].value, 0.5);
  EXPECT_EQ(block->system.rules[0]->weight, 1);
}

TEST(FuzzyBlock, RemovingAnOutputUnlinksOnlyItsReaders) {
  BlockHarness h;
  auto* block = h.Add<blk::Fuzzy>();
  ASSERT_TRUE(LoadFis(block->system, "[System]\nNumInputs=0\nNumOutputs=3\nNumRules=0\n"
                                     "[Output1]\nName='a'\nNumMFs=0\n[Output2]\nName='b'\nNumMFs=0\n"
                                     "[Output3]\nName='c'\nNumMFs=0\n"));
  block->UpdatePorts();
  ASSERT_EQ(block->OutputCount(), 3);
  auto* reader = h.Add<blk::Fuzzy>();
  ASSERT_TRUE(LoadFis(reader->system, "[System]\nNumInputs=3\n[Input1]\nNumMFs=0\n[Input2]\nNumMFs=0\n"
                                      "[Input3]\nNumMFs=0\n"));
  reader->UpdatePorts();
  for (int i = 0; i < 3; ++i) BlockHarness::Connect(block, i, reader, i);
  // The last output variable goes: only the readers of its port are unlinked.
  ASSERT_TRUE(block->system.SetOutputCount(2));
  block->UpdatePorts();
  ASSERT_EQ(block->OutputCount(), 2);
  EXPECT_EQ(std::u16string(block->outputs[1]->name), u"b");
  EXPECT_EQ(reader->inputs[0]->connected, block->outputs[0]);
  EXPECT_EQ(reader->inputs[1]->connected, block->outputs[1]);
  EXPECT_EQ(reader->inputs[2]->connected, nullptr);
  EXPECT_EQ(block->height, 60);
}

}  // namespace
