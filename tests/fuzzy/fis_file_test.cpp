// ".fis" files of a fuzzy block: a save and load round trip, every failure leaving the block, its
// ports and its links as they were, a missing method line keeping the block's method, and a save
// that never harms the file it replaces.
#include "fuzzy/fis_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/allocation_watch.h"
#include "fuzzy/fuzzy_block.h"
#include "fuzzy/rule_compile.h"
#include "platform/file.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/fuzzy_systems.h"
#include "support/recording_notifier.h"

using namespace fuzzy;

namespace {

void WriteBytes(const std::u16string& path, const std::string& bytes) {
  FILE* file = OpenFile(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

void CountCall(void* count) { ++*static_cast<int*>(count); }

const char kSmall[] =
    "[System]\nType='mamdani'\nNumInputs=2\nNumOutputs=1\nNumRules=1\nAndMethod='prod'\n"
    "[Input1]\nName='a'\nRange=[0 1]\nNumMFs=1\nMF1='lo':'trimf',[0 0 1]\n"
    "[Input2]\nName='b'\nRange=[0 1]\nNumMFs=1\nMF1='hi':'trimf',[0 1 1]\n"
    "[Output1]\nName='y'\nRange=[0 1]\nNumMFs=1\nMF1='m':'trimf',[0 0.5 1]\n"
    "[Rules]\n1 1, 1 (1) : 1\n";

// kSmall cut short after the piece: no section, or no rule line, for what its header counts.
std::string CutSmallAfter(const std::string& piece) {
  const std::string text = kSmall;
  return text.substr(0, text.find(piece) + piece.size());
}

// A whole file whose reading takes far more of the heap than the file's own bytes: one input of
// `functions` triangles.
std::string ManyFunctions(int functions) {
  std::string text = "[System]\nNumInputs=1\nNumOutputs=0\nNumRules=0\n[Input1]\nName='x'\nRange=[0 1]\nNumMFs=" +
                     std::to_string(functions) + "\n";
  for (int k = 1; k <= functions; ++k) text += "MF" + std::to_string(k) + "='t':'trimf',[0 0.5 1]\n";
  return text;
}

// A default block whose input and output are linked to a second block.
struct LinkedBlock {
  LinkedBlock() {
    BuildBlockPalette();
    block = h.Add<blk::Fuzzy>();
    block->SetDefaultContent();
    peer = h.Add<blk::Fuzzy>();
    peer->SetDefaultContent();
    BlockHarness::Connect(block, 0, peer, 0);
    BlockHarness::Connect(peer, 0, block, 0);
    fis = FisText(block->system);
  }
  void ExpectUnchanged(const char* what) {
    EXPECT_EQ(FisText(block->system), fis) << what;
    ASSERT_EQ(block->InputCount(), 1) << what;
    ASSERT_EQ(block->OutputCount(), 1) << what;
    EXPECT_EQ(block->inputs[0]->connected, peer->outputs[0]) << what;
    EXPECT_EQ(peer->inputs[0]->connected, block->outputs[0]) << what;
    for (const FuzzyRule* rule : block->system.rules) EXPECT_EQ(rule->system, &block->system) << what;
  }
  BlockHarness h;
  blk::Fuzzy* block;
  blk::Fuzzy* peer;
  std::string fis;
};

TEST(FisFile, SaveThenLoadGivesTheSameSystemAndPorts) {
  BlockHarness h;
  auto* source = h.Add<blk::Fuzzy>();
  ASSERT_TRUE(LoadFis(source->system, kSmall));
  std::u16string path = ScratchPath(u"fis_round.fis");
  ASSERT_EQ(SaveFisFile(path.c_str(), source->system), FisFileResult::Ok);
  EXPECT_EQ(ReadFileBytes(path), FisText(source->system));
  EXPECT_FALSE(FileExists((path + u".tmp").c_str()));

  LinkedBlock target;
  int changes = 0;
  ASSERT_EQ(LoadFisFileIntoBlock(*target.block, path.c_str(), CountCall, &changes), FisFileResult::Ok);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(FisText(target.block->system), FisText(source->system));
  ASSERT_EQ(target.block->InputCount(), 2);
  EXPECT_EQ(std::u16string(target.block->inputs[1]->name), u"b");
  EXPECT_EQ(std::u16string(target.block->outputs[0]->name), u"y");
  for (const FuzzyRule* rule : target.block->system.rules) EXPECT_EQ(rule->system, &target.block->system);
  DeleteFileAt(path.c_str());
}

TEST(FisFile, EveryFailureLeavesTheBlockAsItWas) {
  struct Case {
    const char* what;
    std::string bytes;
    FisFileResult result;
    size_t heap = 0;  // the heap the load may take beyond the file's bytes (0: all it asks)
  };
  const std::string many = ManyFunctions(400);
  const Case cases[] = {
      {"empty", "", FisFileResult::ParseFailed},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0[System]\xff\xfe", 19), FisFileResult::ParseFailed},
      {"no [System]", "[Input1]\nName='a'\nRange=[0 1]\n", FisFileResult::ParseFailed},
      {"inputs past the limit", "[System]\nNumInputs=1025\nNumOutputs=1\n", FisFileResult::ParseFailed},
      {"rules past the limit", "[System]\nNumInputs=1\nNumOutputs=1\nNumRules=65537\n", FisFileResult::ParseFailed},
      {"a wrong function", std::string(kSmall).replace(std::string(kSmall).find("trimf"), 5, "nosuchmf"),
       FisFileResult::ParseFailed},
      {"cut in the second input's range", CutSmallAfter("[Input2]\nName='b'\nRange=[0"), FisFileResult::ParseFailed},
      {"cut before its rule line", CutSmallAfter("[Rules]\n"), FisFileResult::ParseFailed},
      // A file that stops before its count lines (or lacks one) would empty the block.
      {"the header's first lines alone",
       "% $Revision: 1.1 $\r\n[System]\r\nName='Dalv2023Fuzzy'\r\nType='mamdani'\r\n", FisFileResult::ParseFailed},
      {"[System] alone", CutSmallAfter("[System]\n"), FisFileResult::ParseFailed},
      {"cut after NumInputs", CutSmallAfter("NumInputs=2\n"), FisFileResult::ParseFailed},
      {"cut after NumOutputs", CutSmallAfter("NumOutputs=1\n"), FisFileResult::ParseFailed},
      {"no NumRules line", "[System]\nNumInputs=1\nNumOutputs=1\n[Input1]\n[Output1]\n", FisFileResult::ParseFailed},
      // A number no double holds: every output would be NaN, and no field could show it.
      {"a range end beyond a double", std::string(kSmall).replace(std::string(kSmall).find("[0 1]"), 5, "[0 1e400]"),
       FisFileResult::ParseFailed},
      {"a parameter \"-inf\"", std::string(kSmall).replace(std::string(kSmall).find("[0 0 1]"), 7, "[0 0 -inf]"),
       FisFileResult::ParseFailed},
      {"a rule weight \"nan\"", std::string(kSmall).replace(std::string(kSmall).find("(1)"), 3, "(nan)"),
       FisFileResult::ParseFailed},
      // The file is read whole, then the memory runs out while its 400 functions are made.
      {"no memory while it is read", many, FisFileResult::ParseFailed, 8192},
  };
  std::u16string path = ScratchPath(u"fis_bad.fis");
  for (const Case& c : cases) {
    LinkedBlock target;
    WriteBytes(path, c.bytes);
    int changes = 0;
    FisFileResult result = FisFileResult::Ok;
    bool ranOut = false;
    {
      std::optional<AllocationWatch> watch;
      if (c.heap) watch.emplace(c.bytes.size() + c.heap);
      result = LoadFisFileIntoBlock(*target.block, path.c_str(), CountCall, &changes);
      ranOut = watch && watch->Exceeded();
    }
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(ranOut, c.heap != 0) << c.what;
    EXPECT_EQ(changes, 0) << c.what;
    target.ExpectUnchanged(c.what);
    EXPECT_EQ(Utf8(FisFileMessage(c.result)), "Ошибка разбора FIS-файла!") << c.what;
  }
  DeleteFileAt(path.c_str());

  LinkedBlock target;
  std::u16string missing = ScratchPath(u"fis_missing.fis");
  EXPECT_EQ(LoadFisFileIntoBlock(*target.block, missing.c_str(), nullptr, nullptr), FisFileResult::OpenFailed);
  target.ExpectUnchanged("missing");
  EXPECT_EQ(Utf8(FisFileMessage(FisFileResult::OpenFailed)), "Не удалось открыть файл!");
  // A folder cannot be read as a file, whatever the C library makes of it.
  std::u16string folder = FixturePath("fuzzy");
  EXPECT_NE(LoadFisFileIntoBlock(*target.block, folder.c_str(), nullptr, nullptr), FisFileResult::Ok);
  target.ExpectUnchanged("folder");
}

// No memory for the file's text: "Ошибка размещения файла в памяти!", and the block, its ports and
// its links as they were.
TEST(FisFile, NoMemoryForTheFilesTextLeavesTheBlockAsItWas) {
  const std::string text = ManyFunctions(400);
  std::u16string path = ScratchPath(u"fis_no_memory.fis");
  WriteBytes(path, text);
  LinkedBlock target;
  int changes = 0;
  FisFileResult result = FisFileResult::Ok;
  bool ranOut = false;
  {
    AllocationWatch watch(text.size() / 4);
    result = LoadFisFileIntoBlock(*target.block, path.c_str(), CountCall, &changes);
    ranOut = watch.Exceeded();
  }
  EXPECT_TRUE(ranOut);
  EXPECT_EQ(result, FisFileResult::NoMemory);
  EXPECT_EQ(Utf8(FisFileMessage(result)), "Ошибка размещения файла в памяти!");
  EXPECT_EQ(changes, 0);
  target.ExpectUnchanged("no memory");
  DeleteFileAt(path.c_str());
}

// The texts a scheme's fuzzy record is refused for are refused by this door too, by the one rule,
// and the same text with finite numbers loads.
TEST(FisFile, NumbersNoDoubleHoldsAreRefusedAsInASchemeRecord) {
  std::u16string path = ScratchPath(u"fis_numbers.fis");
  for (const FisTextCase& c : FisTextsWithNumbersNoDoubleHolds()) {
    LinkedBlock target;
    WriteBytes(path, c.text);
    EXPECT_EQ(LoadFisFileIntoBlock(*target.block, path.c_str(), nullptr, nullptr), FisFileResult::ParseFailed)
        << c.name;
    target.ExpectUnchanged(c.name.c_str());
  }
  LinkedBlock target;
  WriteBytes(path, FisSugenoText());
  EXPECT_EQ(LoadFisFileIntoBlock(*target.block, path.c_str(), nullptr, nullptr), FisFileResult::Ok);
  DeleteFileAt(path.c_str());
}

// Whole files load beside the damaged ones above: those the dialog writes, and a system with no
// variables or rules whose counts say so.
TEST(FisFile, WholeFilesLoad) {
  std::vector<std::pair<std::string, std::string>> files = {
      {"nothing counted", "[System]\nNumInputs=0\nNumOutputs=0\nNumRules=0\n"},
      // Numbers beyond the dialog's fields' limits, within a double: the system computes with them.
      {"beyond the fields' limits",
       "[System]\nType='sugeno'\nNumInputs=1\nNumOutputs=1\nNumRules=1\n"
       "[Input1]\nName='x'\nRange=[-1e12 1e12]\nNumMFs=1\nMF1='a':'trimf',[-1e25 0 1e25]\n"
       "[Output1]\nName='y'\nRange=[0 1]\nNumMFs=2\nMF1='k':'constant',[1e+70]\nMF2='l':'linear',[1e25 -1e300]\n"
       "[Rules]\n1, 1 (1e25) : 1\n"}};
  for (const char* fixture : {"default", "dialog_made", "kinds", "mirrored", "plateau", "sugeno"})
    files.push_back({fixture, ReadFileBytes(FixturePath((std::string("fuzzy/") + fixture + ".fis").c_str()))});
  std::u16string path = ScratchPath(u"fis_whole.fis");
  for (const auto& [what, bytes] : files) {
    LinkedBlock target;
    WriteBytes(path, bytes);
    ASSERT_EQ(LoadFisFileIntoBlock(*target.block, path.c_str(), nullptr, nullptr), FisFileResult::Ok) << what;
    FuzzySystem expected;
    ASSERT_TRUE(LoadFis(expected, bytes)) << what;
    EXPECT_EQ(FisText(target.block->system), FisText(expected)) << what;
    EXPECT_EQ(target.block->InputCount(), expected.InputCount()) << what;
    EXPECT_EQ(target.block->OutputCount(), expected.OutputCount()) << what;
  }
  DeleteFileAt(path.c_str());
}

// Names the rule text cannot name (it splits words at "," and "|"; a number, a keyword, no name
// and a second equal name name nothing) are renamed as the file loads, and said; the rules then
// read back from their own text as they were.
TEST(FisFile, NamesTheRulesCannotNameAreRenamedAndSaid) {
  const std::string text =
      "[System]\nType='mamdani'\nNumInputs=2\nNumOutputs=1\nNumRules=2\n"
      "[Input1]\nName='x,y'\nRange=[0 1]\nNumMFs=4\nMF1='lo,w':'trimf',[0 0 1]\nMF2='hi|gh':'trimf',[0 1 1]\n"
      "MF3='1e2':'trimf',[0 1 1]\nMF4='ok':'trimf',[0 1 1]\n"
      "[Input2]\nName='X,Y'\nRange=[0 1]\nNumMFs=3\nMF1='':'trimf',[0 0 1]\nMF2='and':'trimf',[0 1 1]\n"
      "MF3='AND':'trimf',[0 1 1]\n"
      "[Output1]\nName='in1'\nRange=[0 1]\nNumMFs=2\nMF1='m':'trimf',[0 0.5 1]\nMF2='M':'trimf',[0 1 1]\n"
      "[Rules]\n1 -2, 1 (1) : 1\n3 1, 2 (0.5) : 2\n";
  std::u16string path = ScratchPath(u"fis_names.fis");
  WriteBytes(path, text);
  LinkedBlock target;
  RecordingNotifier notifier;
  ASSERT_EQ(LoadFisFileIntoBlock(*target.block, path.c_str(), nullptr, nullptr), FisFileResult::Ok);
  DeleteFileAt(path.c_str());
  FuzzySystem& s = target.block->system;
  auto names = [](const FuzzyVariable* v) {
    std::vector<std::u16string> all{v->name ? v->name : u""};
    for (const MembershipFunction* f : v->functions) all.push_back(f->name ? f->name : u"");
    return all;
  };
  // "in1" is the output's own good name: the renamed inputs take the numbers after it.
  EXPECT_EQ(names(s.inputs[0]), (std::vector<std::u16string>{u"in2", u"mf1", u"mf2", u"mf3", u"ok"}));
  EXPECT_EQ(names(s.inputs[1]), (std::vector<std::u16string>{u"in3", u"mf1", u"mf2", u"mf3"}));
  EXPECT_EQ(names(s.outputs[0]), (std::vector<std::u16string>{u"in1", u"m", u"mf1"}));
  EXPECT_EQ(std::u16string(target.block->inputs[0]->name), u"in2");
  std::vector<RecordingNotifier::Call> messages;
  for (const RecordingNotifier::Call& call : notifier.calls)
    if (call.kind == "message") messages.push_back(call);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, u"Предупреждение");
  EXPECT_EQ(messages[0].icon, NoticeIcon::Warning);
  EXPECT_EQ(messages[0].text,
            u"Названия из FIS-файла, которые нельзя записать в правилах, заменены: \"x,y\" (вход) на \"in2\", "
            u"\"lo,w\" (функция входа \"in2\") на \"mf1\", \"hi|gh\" (функция входа \"in2\") на \"mf2\", "
            u"\"1e2\" (функция входа \"in2\") на \"mf3\", \"X,Y\" (вход) на \"in3\", "
            u"\"\" (функция входа \"in3\") на \"mf1\", \"and\" (функция входа \"in3\") на \"mf2\", "
            u"\"AND\" (функция входа \"in3\") на \"mf3\", \"M\" (функция выхода \"in1\") на \"mf1\"!");

  // The rules' own text compiles into the same rules.
  const std::string before = FisText(s);
  const std::u16string rules = FormatRuleList(s);
  ASSERT_TRUE(CompileRuleText(s, rules).ok) << Utf8(rules.c_str());
  EXPECT_EQ(FisText(s), before);
  EXPECT_EQ(notifier.Messages().size(), 1u) << "the compiler refused nothing";

  // A file whose names the rules can name loads silently, every name kept.
  notifier.Clear();
  WriteBytes(path, kSmall);
  LinkedBlock plain;
  ASSERT_EQ(LoadFisFileIntoBlock(*plain.block, path.c_str(), nullptr, nullptr), FisFileResult::Ok);
  DeleteFileAt(path.c_str());
  EXPECT_TRUE(notifier.Messages().empty());
  FuzzySystem expected;
  ASSERT_TRUE(LoadFis(expected, kSmall));
  EXPECT_EQ(FisText(plain.block->system), FisText(expected));
}

TEST(FisFile, TextWithoutMethodLinesKeepsTheBlocksMethods) {
  LinkedBlock target;
  target.block->system.andMethod = AND_PROD;
  target.block->system.defuzzMethod = DEFUZZ_LOM;
  std::u16string path = ScratchPath(u"fis_methods.fis");
  WriteBytes(path, "[System]\nNumInputs=1\nNumOutputs=1\nNumRules=0\nOrMethod='probor'\n[Input1]\nName='x'\n"
                   "[Output1]\nName='z'\n");
  ASSERT_EQ(LoadFisFileIntoBlock(*target.block, path.c_str(), nullptr, nullptr), FisFileResult::Ok);
  EXPECT_EQ(target.block->system.andMethod, AND_PROD);
  EXPECT_EQ(target.block->system.defuzzMethod, DEFUZZ_LOM);
  EXPECT_EQ(target.block->system.orMethod, OR_PROBOR);
  EXPECT_EQ(target.block->system.RuleCount(), 0);
  DeleteFileAt(path.c_str());
}

TEST(FisFile, SaveReplacesOnlyAfterAWholeWrite) {
  FuzzySystem system;
  ASSERT_TRUE(LoadFis(system, kSmall));
  std::u16string path = ScratchPath(u"fis_save.fis");
  WriteBytes(path, "old file");
  // Someone else owns "<path>.tmp": the save takes the next name and leaves it alone.
  WriteBytes(path + u".tmp", "not ours");
  ASSERT_EQ(SaveFisFile(path.c_str(), system), FisFileResult::Ok);
  EXPECT_EQ(ReadFileBytes(path), FisText(system));
  EXPECT_EQ(ReadFileBytes(path + u".tmp"), "not ours");
  EXPECT_FALSE(FileExists((path + u".tmp1").c_str()));
  DeleteFileAt((path + u".tmp").c_str());

  // A target whose folder is missing, or no name at all: the failure's message.
  EXPECT_EQ(SaveFisFile((ScratchPath(u"fis_no_folder") + u"/x.fis").c_str(), system), FisFileResult::CreateFailed);
  EXPECT_EQ(SaveFisFile(u"", system), FisFileResult::CreateFailed);
  EXPECT_EQ(Utf8(FisFileMessage(FisFileResult::CreateFailed)), "Ошибка создания файла!");
  EXPECT_EQ(ReadFileBytes(path), FisText(system));
  DeleteFileAt(path.c_str());
}

}  // namespace

// Names a rule could not tell apart: a Cyrillic "К" (0xCA) after a Latin "K", and a function "pоs"
// with a Cyrillic "о" (0xEE) beside "pos". The later of each pair is renamed and said.
TEST(FisFile, LookAlikeNamesAreRenamedAtTheLoad) {
  const std::string text =
      "[System]\nType='mamdani'\nNumInputs=2\nNumOutputs=1\nNumRules=0\n"
      "[Input1]\nName='K'\nRange=[0 1]\nNumMFs=2\nMF1='pos':'trimf',[0 0 1]\nMF2='p\xEEs':'trimf',[0 1 1]\n"
      "[Input2]\nName='\xCA'\nRange=[0 1]\nNumMFs=1\nMF1='lo':'trimf',[0 0 1]\n"
      "[Output1]\nName='y'\nRange=[0 1]\nNumMFs=1\nMF1='m':'trimf',[0 0.5 1]\n"
      "[Rules]\n";
  std::u16string path = ScratchPath(u"fis_look_alike.fis");
  WriteBytes(path, text);
  LinkedBlock target;
  RecordingNotifier notifier;
  ASSERT_EQ(LoadFisFileIntoBlock(*target.block, path.c_str(), nullptr, nullptr), FisFileResult::Ok);
  DeleteFileAt(path.c_str());
  const FuzzySystem& s = target.block->system;
  EXPECT_EQ(std::u16string(s.inputs[0]->name), u"K");
  EXPECT_EQ(std::u16string(s.inputs[0]->functions[1]->name), u"mf1");
  EXPECT_EQ(std::u16string(s.inputs[1]->name), u"in1");
  ASSERT_EQ(notifier.Messages().size(), 1u);
  EXPECT_EQ(notifier.Messages()[0],
            u"Названия из FIS-файла, которые нельзя записать в правилах, заменены: \"p\u043Es\" (функция входа "
            u"\"K\") на \"mf1\", \"\u041A\" (вход) на \"in1\"!");
}
