// The AVR block: clocks per step, the step rules, the check, the debugger hook, pin mapping, size,
// the record (round trip, another model, hostile records), firmware reloads and a scheme run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "avr/avr_block.h"
#include "avr/part_description.h"
#include "blocks/sampling.h"
#include "comm/allocation_watch.h"
#include "model/text.h"
#include "platform/file.h"
#include "support/avr_machine.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/stream_builder.h"

namespace {

// A run where a user asks lowers the process-wide step: every test leaves it as it found it.
class AvrBlock : public ::testing::Test {
 protected:
  ~AvrBlock() override { g_calcStep = savedStep_; }

 private:
  double savedStep_ = g_calcStep;
};

blk::AVR* AddAvr(BlockHarness& h, const char16_t* model = u"ATmega328P", double frequency = 1e6) {
  auto* block = static_cast<blk::AVR*>(h.Create(&blk::AVR::Create));
  if (model) {
    block->modelName = CopyString(model);
    EXPECT_TRUE(block->LoadPartDescription());
  }
  block->avr->frequency = frequency;
  return block;
}

void SetFirmware(blk::AVR* block, const char* fixture) {
  std::free(block->hexPath);
  block->hexPath = CopyString(FixturePath((std::string("avr/") + fixture + ".hex").c_str()).c_str());
  ASSERT_TRUE(block->LoadHex(false)) << fixture;
}

// The hook counts the instruction boundaries; with firmware of one-clock instructions, the clocks.
bool CountClock(void* data, double) {
  ++*static_cast<int*>(data);
  return true;
}

int ClocksOfStep(blk::AVR* block, double dt) {
  int clocks = 0;
  block->debugHookData = &clocks;
  block->debugHook = &CountClock;
  block->Tick(dt);
  block->debugHook = nullptr;
  return clocks;
}

TEST_F(AvrBlock, ClocksPerStep) {
  struct Case {
    const char* name;
    double frequency, dt;
    std::vector<int> clocks;  // of the first steps
  } cases[] = {
      {"1 MHz, 0.1 ms", 1e6, 1e-4, {100, 100, 100}},
      {"1 MHz, a quarter period", 1e6, 0.00000025, {0, 0, 0, 1, 0, 0, 0, 1}},
      {"8 MHz, 0.1 ms: the carried remainder", 8e6, 1e-4, {799, 800, 800}},
      // A step whose clocks a double cannot count down ends at once instead of never.
      {"a tiny frequency whose largest step is infinite", 1e-306, 1000 / 1e-306, {0, 0}},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    blk::AVR* block = AddAvr(h, u"ATmega328P", c.frequency);
    for (uint32_t i = 0; i < block->avr->flashWords; ++i) block->avr->flash[i] = 0;  // NOP
    ASSERT_TRUE(h.Prepare(c.dt)) << c.name;
    for (size_t i = 0; i < c.clocks.size(); ++i) EXPECT_EQ(ClocksOfStep(block, c.dt), c.clocks[i]) << c.name << " step " << i;
  }
}

TEST_F(AvrBlock, StepRules) {
  BlockHarness h;
  blk::AVR* block = AddAvr(h, u"ATmega328P", 8e6);
  EXPECT_DOUBLE_EQ(block->GetMaxDT(), 0.000125);
  block->avr->frequency = 1e6;
  h.notifier.answer = false;
  EXPECT_TRUE(block->Reset(0.001)) << "a thousand periods asks nothing";
  EXPECT_TRUE(h.notifier.calls.empty());
  EXPECT_FALSE(block->Reset(0.0011)) << "more: refused by the answer no";
  ASSERT_EQ(h.notifier.calls.size(), 1u);
  EXPECT_EQ(h.notifier.calls[0].kind, "question");
  h.notifier.answer = true;
  EXPECT_TRUE(block->Reset(0.0011));
  h.notifier.asksUser = false;
  h.notifier.answer = false;
  EXPECT_TRUE(block->Reset(0.5)) << "the engine library runs any step";

  struct StepCase {
    bool asksUser;
    double before, after;
  } steps[] = {{true, 0.01, 0.000001}, {true, 0.000005, 0.000005}, {false, 0.01, 0.01}};
  for (const StepCase& s : steps) {
    h.notifier.asksUser = s.asksUser;
    g_calcStep = s.before;
    EXPECT_TRUE(block->CheckParams());
    EXPECT_EQ(g_calcStep, s.after) << s.before << " asks user " << s.asksUser;
  }
}

TEST_F(AvrBlock, FrequencyMustBeFiniteAndAtMost100MHz) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double frequency;
    bool ok;
  } cases[] = {{1e6, true}, {100e6, true}, {0.0, false}, {-1.0, false}, {100.000001e6, false},
               {1e300, false}, {inf, false}, {std::nan(""), false}};
  for (const Case& c : cases) {
    BlockHarness h;
    blk::AVR* block = AddAvr(h, nullptr, c.frequency);
    EXPECT_EQ(block->CheckParams(), c.ok) << c.frequency;
    if (!c.ok) {
      ASSERT_EQ(h.notifier.Messages().size(), 1u) << c.frequency;
      EXPECT_EQ(h.notifier.Messages()[0], u"Задайте частоту AVR!");
      block->Tick(1.0);  // a run that skipped the check still ends
    }
  }
}

bool StopAtOnce(void*, double) { return false; }

TEST_F(AvrBlock, HookStoppingAtTheFirstInstructionLeavesTheCore) {
  BlockHarness h;
  blk::AVR* block = AddAvr(h);
  ASSERT_TRUE(h.Prepare(1e-4));
  block->debugHook = &StopAtOnce;
  block->Tick(1e-4);
  EXPECT_EQ(block->avr->pc, 0u);
  EXPECT_NEAR(block->clockAccumulator, 1e-4 - 1e-6, 1e-18);
}

TEST_F(AvrBlock, PortsMapOntoWholePinNames) {
  BlockHarness h;
  blk::AVR* block = AddAvr(h, nullptr);
  const char text[] =
      "<PACKAGE><PACKAGES>[P]</PACKAGES><P><NMB_PIN>3</NMB_PIN><PIN1><NAME>[PB1]</NAME></PIN1>"
      "<PIN2><NAME>[PB1:OC1A]</NAME></PIN2><PIN3><NAME>[GND]</NAME></PIN3></P></PACKAGE>";
  avr::LoadPartDescriptionText(*block->avr, text, sizeof text - 1);
  EXPECT_EQ(block->FindPin(u"PB1"), 1);
  EXPECT_EQ(block->FindPin(u"PB1,OC1A"), 2);
  EXPECT_EQ(block->FindPin(u"OC1A"), 0);
  block->SetInputCount(2);
  block->SetOutputCount(1);
  block->inputs[0]->SetName(u"Вход");
  block->inputs[0]->SetDescription(u"PB1");
  block->inputs[1]->SetDescription(u"GND");
  block->outputs[0]->SetDescription(u"PB1,OC1A");
  ASSERT_TRUE(h.Prepare(1e-4));
  EXPECT_EQ(block->inputPins, (std::vector<int32_t>{1, 0})) << "a system pin connects nothing";
  EXPECT_EQ(block->outputPins, (std::vector<int32_t>{2}));
  EXPECT_FALSE(block->avr->PinDrivenFromOutside(1)) << "an unconnected input drives nothing";
  h.Feed(block, 0, 0.0);
  ASSERT_TRUE(h.Prepare(1e-4));
  EXPECT_TRUE(block->avr->PinDrivenFromOutside(1)) << "the pull-up leaves a driven pin alone";
}

TEST_F(AvrBlock, SizeFollowsThePortNames) {
  BlockHarness h;
  h.notifier.characterWidth = 10;
  blk::AVR* block = AddAvr(h, nullptr);
  EXPECT_EQ(block->width, 110);
  EXPECT_EQ(block->height, 40);
  block->SetInputCount(3);
  for (blk::Input* in : block->inputs) in->SetName(u"abcd");
  block->FitToPorts();
  EXPECT_EQ(block->width, 140);
  EXPECT_EQ(block->height, 92);
  h.notifier.canMeasureText = false;
  BlockHarness library;
  library.notifier.canMeasureText = false;
  EXPECT_EQ(library.Create(&blk::AVR::Create)->width, 300) << "no text measured: the width stays";
}

TEST_F(AvrBlock, RecordRoundTrip) {
  BlockHarness h;
  blk::AVR* block = AddAvr(h);
  SetFirmware(block, "toggle");
  block->avr->vcc = 3.3;
  block->avr->eeprom[5] = 0x42;
  block->SetOutputCount(1);
  block->outputs[0]->SetName(u"Выход");
  block->outputs[0]->SetDescription(u"PB1");
  ASSERT_GT(block->avr->symbols.count, 1);
  std::string bytes = BlockHarness::SaveRecord(block);

  blk::AVR* copy = AddAvr(h, nullptr);
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, bytes));
  EXPECT_EQ(std::u16string(copy->modelName), u"ATmega328P");
  EXPECT_STREQ(copy->avr->packageName, "PDIP");
  EXPECT_EQ(copy->avr->vcc, 3.3);
  EXPECT_EQ(copy->avr->frequency, 1e6);
  EXPECT_EQ(copy->hexFileTime, block->hexFileTime);
  EXPECT_EQ(copy->avr->eeprom[5], 0x42);
  EXPECT_EQ(std::memcmp(copy->avr->flash, block->avr->flash, 2 * block->avr->flashWords), 0);
  ASSERT_EQ(copy->avr->symbols.count, block->avr->symbols.count);
  EXPECT_STREQ(copy->avr->symbols.entries[1].name, block->avr->symbols.entries[1].name);
  EXPECT_EQ(std::u16string(copy->outputs[0]->description), u"PB1");
  std::string again = BlockHarness::SaveRecord(copy);
  size_t differs = std::mismatch(again.begin(), again.end(), bytes.begin(), bytes.end()).first - again.begin();
  EXPECT_EQ(differs, bytes.size()) << "saved again, the record differs from byte " << differs << " of " << bytes.size();
  // The fuzz target's seed: DALV_SAVE_AVR_RECORD names the file to keep the record in.
  if (const char* keep = std::getenv("DALV_SAVE_AVR_RECORD")) {
    FILE* f = std::fopen(keep, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // The same record read into the ATmega8's description keeps that model's empty program memory.
  std::string m8 = bytes;
  const std::u16string model = u"ATmega328P";
  size_t at = m8.find(std::string(reinterpret_cast<const char*>(model.data()), model.size() * 2));
  ASSERT_NE(at, std::string::npos);
  const char16_t* other = u"ATmega8\0\0\0";
  std::memcpy(&m8[at], other, model.size() * 2);
  m8[at - 4] = 7;  // the name's length
  m8.erase(at + 14, 6);
  blk::AVR* eight = AddAvr(h, nullptr);
  ASSERT_TRUE(BlockHarness::LoadRecord(eight, m8));
  EXPECT_EQ(eight->avr->flashWords, 4096u);
  EXPECT_EQ(eight->avr->flash[0], 0xFFFF);
}

TEST_F(AvrBlock, HostileRecordsFailCleanly) {
  BlockHarness h;
  blk::AVR* good = AddAvr(h, nullptr);
  std::string base = BlockHarness::SaveRecord(good);
  // Layout of that record: inputs, outputs, the common record, model (empty), package (empty),
  // frequency, vcc, hex path (empty), file time, symbol count, flash words, EEPROM size, images.
  const size_t tail = 4 + 4 + 8 + 8 + 4 + 8 + 4 + 4 + 4;  // from the model on, without the images
  ASSERT_GT(base.size(), tail);
  size_t imagesAt = base.size() - 2 * good->avr->flashWords - good->avr->eepromSize;
  std::string head = base.substr(8, imagesAt - tail - 8);  // the common record
  auto build = [&](int32_t inputs, const char16_t* model, double frequency, double vcc, const std::string& symbols) {
    StreamBuilder b;
    b.I32(inputs).I32(0).Raw(head);
    if (model)
      b.WStr(model);
    else
      b.I32(0);
    b.I32(0).F64(frequency).F64(vcc).I32(0).Raw(std::string(8, '\0')).Raw(symbols).I32(0).I32(0);
    return b.Bytes();
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"plain", build(0, nullptr, 1e6, 5.0, StreamBuilder().I32(0).Bytes()), true},
      {"negative input count", build(-1, nullptr, 1e6, 5.0, StreamBuilder().I32(0).Bytes()), false},
      {"huge symbol count", build(0, nullptr, 1e6, 5.0, StreamBuilder().I32(50000000).Bytes()), false},
      {"register symbol 32", build(0, nullptr, 1e6, 5.0, StreamBuilder().I32(1).U8(0).Str("r").I32(32).Bytes()), false},
      {"negative code symbol", build(0, nullptr, 1e6, 5.0, StreamBuilder().I32(1).U8(2).Str("f").I32(-1).Bytes()), false},
      {"code symbol 0x1FFFF", build(0, nullptr, 1e6, 5.0, StreamBuilder().I32(1).U8(2).Str("f").I32(0x1FFFF).Bytes()), true},
      {"unknown symbol kind", build(0, nullptr, 1e6, 5.0, StreamBuilder().I32(1).U8(9).Str("x").I32(0).Bytes()), false},
      {"data symbol size clamped",
       build(0, nullptr, 1e6, 5.0, StreamBuilder().I32(1).U8(1).Str("d").I32(0x100).Raw(std::string(7, '\0') + "\x7F").Bytes()), true},
      {"model name with a backslash", build(0, u"..\\ATmega328P", 1e6, 5.0, StreamBuilder().I32(0).Bytes()), false},
      {"model name with a slash", build(0, u"x/ATmega328P", 1e6, 5.0, StreamBuilder().I32(0).Bytes()), false},
      {"model name with a colon", build(0, u"C:ATmega328P", 1e6, 5.0, StreamBuilder().I32(0).Bytes()), false},
      {"model name with dots", build(0, u"..ATmega328P", 1e6, 5.0, StreamBuilder().I32(0).Bytes()), false},
      {"missing model", build(0, u"NoSuchPart", 1e6, 5.0, StreamBuilder().I32(0).Bytes()), false},
      {"frequency 1e300 loads, the check refuses it", build(0, nullptr, 1e300, 5.0, StreamBuilder().I32(0).Bytes()), true},
      {"cut short", build(0, nullptr, 1e6, 5.0, StreamBuilder().I32(0).Bytes()).substr(0, 30), false},
  };
  for (const Case& c : cases) {
    blk::AVR* block = AddAvr(h, nullptr);
    EXPECT_EQ(BlockHarness::LoadRecord(block, c.bytes), c.loads) << c.name;
  }
  // A count the bytes left cannot hold is refused before the table grows (a million entries
  // would take 24 MB).
  for (int32_t count : {1000000}) {
    blk::AVR* block = AddAvr(h, nullptr);
    EXPECT_FALSE(BlockHarness::LoadRecord(block, build(0, nullptr, 1e6, 5.0, StreamBuilder().I32(count).Bytes()))) << count;
    EXPECT_EQ(block->avr->symbols.count, 0) << count;
    EXPECT_EQ(block->avr->symbols.entries, nullptr) << count;
  }
  // A stored port count of 2^31-1 is refused before any port is made for it (the budget turns
  // a missing check into a quick failure, not gigabytes of ports).
  std::string outputs = build(0, nullptr, 1e6, 5.0, StreamBuilder().I32(0).Bytes());
  outputs.replace(4, 4, StreamBuilder().I32(0x7FFFFFFF).Bytes());
  for (const std::string& bytes : {build(0x7FFFFFFF, nullptr, 1e6, 5.0, StreamBuilder().I32(0).Bytes()), outputs}) {
    blk::AVR* block = AddAvr(h, nullptr);
    EXPECT_TRUE(FailsWithinHeap(kHostileRecordHeapBudget, [&] { return BlockHarness::LoadRecord(block, bytes); }));
  }
  blk::AVR* big = AddAvr(h, nullptr);
  ASSERT_TRUE(BlockHarness::LoadRecord(
      big, build(0, nullptr, 1e6, 5.0, StreamBuilder().I32(1).U8(1).Str("d").I32(0x100).Raw(std::string(7, '\0') + "\x7F").Bytes())));
  EXPECT_EQ(big->avr->symbols.entries[0].size, 65536);
  blk::AVR* fast = AddAvr(h, nullptr);
  ASSERT_TRUE(BlockHarness::LoadRecord(fast, build(0, nullptr, std::nan(""), std::nan(""), StreamBuilder().I32(0).Bytes())));
  EXPECT_EQ(fast->avr->vcc, 5.0) << "a supply that is not a number reads as 5 V";
  EXPECT_FALSE(fast->CheckParams());
}

bool WriteFile(const std::u16string& path, const std::string& bytes) {
  FILE* f = OpenFile(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Names that would reach a part description outside the folder, each naming a file that exists
// there: the path is refused and so is a record holding the name.
TEST_F(AvrBlock, ModelNamesLeavingTheFolderAreRefused) {
  BlockHarness h;
  const std::string part = ReadFileBytes(avr_test::PartDescriptionPath("ATmega328P"));
  ASSERT_FALSE(part.empty());
  // A scratch prefix as the folder: "<prefix><model>.xml".
  const std::u16string prefix = ScratchPath(u"models_");
  std::vector<std::u16string> made;
  auto place = [&](const char16_t* model) {
    made.push_back(prefix + model + u".xml");
    return WriteFile(made.back(), part);
  };
  struct Case {
    const char16_t* model;
    bool scratch;  // in the scratch prefix, else beside the test program
  } cases[] = {
      {u"../AVR/ATmega328P", false},
      {u"..\\AVR\\ATmega328P", false},
      {u"..ATmega328P", true},
#ifndef _WIN32
      {u"C:ATmega328P", true},  // a drive-relative name on Windows, a plain file here
#endif
  };
  blk::AVR* plain = AddAvr(h, nullptr);
  plain->modelName = CopyString(u"ATmega328P");
  EXPECT_TRUE(plain->LoadPartDescription()) << "the same file under its own name";
  ASSERT_TRUE(place(u"plain"));
  SetAvrFolderForTests(prefix);
  std::free(plain->modelName);
  plain->modelName = CopyString(u"plain");
  EXPECT_TRUE(plain->LoadPartDescription()) << "the scratch folder serves";
  for (const Case& c : cases) {
    if (c.scratch) {
      ASSERT_TRUE(place(c.model)) << Utf8(c.model);
    }
    SetAvrFolderForTests(c.scratch ? prefix : std::u16string());
    blk::AVR* block = AddAvr(h, nullptr);
    block->modelName = CopyString(c.model);
    EXPECT_TRUE(block->GetPartDescriptionPath().empty()) << Utf8(c.model);
    EXPECT_FALSE(block->LoadPartDescription()) << Utf8(c.model);
    blk::AVR* loaded = AddAvr(h, nullptr);
    std::string record = BlockHarness::SaveRecord(block);
    EXPECT_FALSE(BlockHarness::LoadRecord(loaded, record)) << Utf8(c.model);
  }
  SetAvrFolderForTests(std::u16string());
  for (const std::u16string& path : made) DeleteFileAt(path.c_str());
}

// A part file without a complete part first, or without a package with pins, fails the block's
// load with its message; the whole file in the same place loads.
TEST_F(AvrBlock, PartFileWithoutACompletePartIsALoadError) {
  BlockHarness h;
  const std::string part = ReadFileBytes(avr_test::PartDescriptionPath("ATmega328P"));
  ASSERT_FALSE(part.empty());
  const std::string record = BlockHarness::SaveRecord(AddAvr(h));
  const std::u16string prefix = ScratchPath(u"parts_");
  const std::u16string path = prefix + u"ATmega328P.xml";
  SetAvrFolderForTests(prefix);
  struct Case {
    const char* name;
    std::string text;
    bool loads;
  } cases[] = {
      {"whole", part, true},
      {"cut at one eighth", part.substr(0, part.size() / 8), false},
      {"4 MB of <", std::string(4 << 20, '<'), false},
      {"unclosed tags", "<PART><MEMORY><EEPROM>5</EEPROM>", false},
      {"another element", "<X></X>", false},
      {"declaration, another element, an unclosed part", "<?xml version=\"1.0\"?><A></A><PART>", false},
      {"another element before the whole part", "<A></A>" + part, false},
      {"an empty part", "<PART></PART>", false},
      {"closed by another name", part.substr(0, part.rfind("</PART>")) + "</PARX>", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFile(path, c.text)) << c.name;
    blk::AVR* block = AddAvr(h, nullptr);
    h.notifier.Clear();
    EXPECT_EQ(BlockHarness::LoadRecord(block, record), c.loads) << c.name;
    const std::vector<std::u16string> expected =
        c.loads ? std::vector<std::u16string>{} : std::vector<std::u16string>{u"Ошибка загрузки XML-файла с описанием AVR!"};
    EXPECT_EQ(h.notifier.Messages(), expected) << c.name;
    if (c.loads) {
      EXPECT_GE(block->avr->pinCount, 28) << c.name;
    }
  }
  SetAvrFolderForTests(std::u16string());
  DeleteFileAt(path.c_str());
}

// The model list: the ".xml" files of the folder, any case of the extension, sorted without case
// (a listing's own order differs between systems); other files and folders are not models.
TEST_F(AvrBlock, ModelsAreThePartFilesSortedWithoutCase) {
  const std::filesystem::path folder(ScratchPath(u"avr_models"));
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  for (const char16_t* name : {u"b.xml", u"A.XML", u"atmega8.xml", u"c.txt", u"d.xml.bak", u".xml"})
    ASSERT_TRUE(WriteFile((folder / name).u16string(), "<PART/>"));
  ASSERT_TRUE(std::filesystem::create_directory(folder / u"e.xml"));
  const std::u16string root = (folder / u"").u16string();
  SetAvrFolderForTests(root);
  EXPECT_EQ(GetAvrFolder(), root);
  EXPECT_EQ(ListAvrModels(), (std::vector<std::u16string>{u"A", u"atmega8", u"b"}));
  SetAvrFolderForTests(std::u16string());
  std::filesystem::remove_all(folder);
  const std::u16string beside = GetAvrFolder();
  ASSERT_GE(beside.size(), 4u);
  EXPECT_EQ(beside.substr(beside.size() - 4, 3), u"AVR") << "the folder beside the test program";
  const std::vector<std::u16string> shipped = ListAvrModels();
  EXPECT_EQ(shipped, (std::vector<std::u16string>{u"ATmega328P", u"ATmega8"}));
}

// A block whose firmware file `hex` starts as a copy of the fixture's, loaded.
blk::AVR* AddAvrWithFirmwareFile(BlockHarness& h, const std::u16string& hex, const char* fixture) {
  EXPECT_TRUE(WriteFile(hex, ReadFileBytes(FixturePath((std::string("avr/") + fixture + ".hex").c_str()))));
  blk::AVR* block = AddAvr(h);
  block->hexPath = CopyString(hex.c_str());
  EXPECT_TRUE(block->LoadHex(false)) << fixture;
  return block;
}

TEST_F(AvrBlock, ChangedFirmwareReloadsAtReset) {
  std::u16string hex = ScratchPath(u"avr_block_reload.hex");
  for (bool asksUser : {true, false}) {
    BlockHarness h;
    h.notifier.asksUser = asksUser;
    h.notifier.answer = true;
    blk::AVR* block = AddAvrWithFirmwareFile(h, hex, "toggle");
    EXPECT_EQ(block->CheckHexReload(true), 0) << "unchanged";
    auto echo = avr_test::MakeDevice("ATmega328P", "echo");
    ASSERT_TRUE(WriteFile(hex, ReadFileBytes(FixturePath("avr/echo.hex"))));
    block->hexFileTime -= 1;  // as if the file had been written since it was loaded
    ASSERT_TRUE(h.Prepare(1e-4));
    size_t questions = 0, changing = 0;
    for (const RecordingNotifier::Call& call : h.notifier.calls) {
      questions += call.kind == "question";
      changing += call.kind == "changing" && call.block == block;
    }
    EXPECT_EQ(questions, asksUser ? 1u : 0u) << "the program asks, the engine library reloads silently";
    EXPECT_EQ(changing, 1u) << "the reload is an edit: one undo step";
    EXPECT_EQ(block->firmwareLoads, 2);
    uint32_t words = echo->flashWords;
    while (words > 0 && echo->flash[words - 1] == 0xFFFF) --words;
    EXPECT_EQ(std::memcmp(block->avr->flash, echo->flash, 2 * words), 0) << "asks user " << asksUser;
    EXPECT_EQ(block->CheckHexReload(true), 0) << "the time stamp taken again";
  }
  BlockHarness h;  // Cancel at the question: no run, nothing reloaded
  h.notifier.cancelAnswer = true;
  blk::AVR* block = AddAvrWithFirmwareFile(h, hex, "toggle");
  block->hexFileTime -= 1;
  EXPECT_FALSE(h.Prepare(1e-4));
  EXPECT_EQ(block->firmwareLoads, 1);
  DeleteFileAt(hex.c_str());
}

// A damaged file found at reset leaves the program that ran, which runs on; the failure is
// reported as a failed load is (the engine library's silent notifier drops it).
TEST_F(AvrBlock, DamagedFirmwareAtResetKeepsTheOldProgram) {
  std::u16string hex = ScratchPath(u"avr_block_damaged.hex");
  for (bool asksUser : {true, false}) {
    BlockHarness h;
    h.notifier.asksUser = asksUser;
    h.notifier.answer = true;
    blk::AVR* block = AddAvrWithFirmwareFile(h, hex, "toggle");
    block->SetOutputCount(1);
    block->outputs[0]->SetDescription(u"PB1,OC1A,PCINT1");
    std::vector<uint16_t> toggle(block->avr->flash, block->avr->flash + block->avr->flashWords);
    int32_t symbols = block->avr->symbols.count;
    // Good records that would change the program (zeros over its vector table), then one cut
    // short in its data.
    ASSERT_NE(toggle[0], 0);
    ASSERT_TRUE(WriteFile(hex, ":1000000000000000000000000000000000000000F0\n"
                               ":1000100000000000000000000000000000000000E0\n:10010000"));
    block->hexFileTime -= 1;
    h.notifier.Clear();
    ASSERT_TRUE(h.Prepare(1e-5)) << "the run goes on with the program loaded before";
    std::vector<std::u16string> messages = h.notifier.Messages();
    ASSERT_EQ(messages.size(), 1u) << "asks user " << asksUser;
    EXPECT_EQ(messages[0], u"Не удалось загрузить hex-файл!");
    EXPECT_TRUE(std::equal(toggle.begin(), toggle.end(), block->avr->flash)) << "asks user " << asksUser;
    EXPECT_EQ(block->avr->symbols.count, symbols);
    int changes = 0;
    double last = 0.0;
    for (int i = 0; i < 2000; ++i) {
      h.Tick(1e-5);
      changes += h.Out(block) != last;
      last = h.Out(block);
    }
    EXPECT_GT(changes, 10) << "the old program runs";
    for (const RecordingNotifier::Call& call : h.notifier.calls)
      EXPECT_NE(call.kind, "changing") << "a reload that failed changes nothing";
    // The failed version is not offered again: the next runs ask nothing, say nothing.
    h.notifier.Clear();
    ASSERT_TRUE(h.Prepare(1e-5));
    EXPECT_TRUE(h.notifier.calls.empty()) << "asks user " << asksUser;
    EXPECT_EQ(block->CheckHexReload(true), 0);
    EXPECT_EQ(std::u16string(block->hexPath), hex);
    // Written again since, it is offered again (yes: reload).
    block->failedHexTime -= 1;
    EXPECT_EQ(block->CheckHexReload(true), 1);
  }
  DeleteFileAt(hex.c_str());
}

// A firmware file chosen that does not load leaves the block as it was: its path and time stamp,
// its program and symbols, and no change is announced; the block's own file is then not offered
// for a reload. A file that holds more than the flash loads, its bytes past the end dropped.
TEST_F(AvrBlock, RefusedFirmwareFileLeavesTheBlock) {
  const std::u16string own = ScratchPath(u"avr_block_own.hex");
  const std::u16string bad = ScratchPath(u"avr_block_bad.hex");
  const std::u16string badMap = ScratchPath(u"avr_block_bad.map");
  const std::u16string gone = ScratchPath(u"avr_block_gone.hex");
  const std::u16string large = ScratchPath(u"avr_block_large.hex");
  // 32 KB of ATmega328P flash: a data record at 0x8000 (extended linear address 0) lies past it.
  ASSERT_TRUE(WriteFile(large, ReadFileBytes(FixturePath("avr/toggle.hex")) +
                                   ":020000040000FA\n:108000000000000000000000000000000000000070\n"));
  struct Case {
    const char* name;
    std::u16string path;
    std::string bytes;  // written first unless empty
    bool loads;
  } cases[] = {
      {"not Intel HEX", bad, "this is not a firmware\n", false},
      {"a record cut short", bad, ":10000000", false},
      {"an empty file", bad, "", false},
      {"a file that vanished", gone, "", false},
      {"a folder", ScratchPath(u""), "", false},
      {"more than the flash holds", large, "", true},
  };
  ASSERT_TRUE(WriteFile(badMap, "CSEG main 0000002a\n"));  // a map beside a refused file is not read
  for (const Case& c : cases) {
    BlockHarness h;
    blk::AVR* block = AddAvrWithFirmwareFile(h, own, "toggle");
    if (c.path == bad) {
      ASSERT_TRUE(WriteFile(bad, c.bytes)) << c.name;
    }
    DeleteFileAt(gone.c_str());
    const std::vector<uint16_t> program(block->avr->flash, block->avr->flash + block->avr->flashWords);
    const int32_t symbols = block->avr->symbols.count;
    const int64_t time = block->hexFileTime;
    h.notifier.Clear();
    int changes = 0;
    EXPECT_EQ(block->LoadHexFrom(c.path.c_str(), false, [&] { ++changes; }), c.loads) << c.name;
    EXPECT_EQ(changes, c.loads ? 1 : 0) << c.name;
    if (!c.loads) {
      EXPECT_EQ(h.notifier.Messages(), std::vector<std::u16string>{u"Не удалось загрузить hex-файл!"}) << c.name;
      EXPECT_EQ(std::u16string(block->hexPath), own) << c.name;
      EXPECT_EQ(block->hexFileTime, time) << c.name;
      EXPECT_TRUE(std::equal(program.begin(), program.end(), block->avr->flash)) << c.name;
      EXPECT_EQ(block->avr->symbols.count, symbols) << c.name;
    } else {
      EXPECT_EQ(std::u16string(block->hexPath), c.path) << c.name;
      EXPECT_EQ(block->hexFileTime, GetFileWriteTime(c.path.c_str())) << c.name;
      EXPECT_TRUE(std::equal(program.begin(), program.end(), block->avr->flash)) << c.name << ": the same program";
    }
    EXPECT_EQ(block->CheckHexReload(true), 0) << c.name << ": nothing to reload";
  }
  for (const std::u16string& path : {own, bad, badMap, large}) DeleteFileAt(path.c_str());
}

// The receiver of firmware counting what arrives on RXD, whose pin an input names but no link
// drives: the line idles high and nothing arrives in 100 ms.
TEST_F(AvrBlock, UnconnectedRxdReceivesNothing) {
  BlockHarness h;
  blk::AVR* block = AddAvr(h);
  SetFirmware(block, "rx_count");
  block->SetInputCount(1);
  block->inputs[0]->SetDescription(u"PD0,RXD,PCINT16");
  ASSERT_TRUE(h.Prepare(1e-5));
  h.Tick(1e-5, 10000);
  int32_t received = avr_test::FixtureDataSymbol("rx_count", "received");
  ASSERT_GE(received, 0);
  EXPECT_EQ(block->avr->data[received], 0);
  EXPECT_TRUE(block->avr->data[0xC1] & 0x10) << "the receiver is on";
}

TEST_F(AvrBlock, ToggleFirmwareDrivesItsOutput) {
  BlockHarness h;
  blk::AVR* block = AddAvr(h);
  SetFirmware(block, "toggle");
  block->SetOutputCount(1);
  block->outputs[0]->SetDescription(u"PB1,OC1A,PCINT1");
  ASSERT_TRUE(h.Prepare(1e-5));
  int changes = 0;
  double last = 0.0;
  for (int i = 0; i < 2000; ++i) {
    h.Tick(1e-5);
    if (h.Out(block) != last) ++changes;
    last = h.Out(block);
    EXPECT_TRUE(last == 0.0 || last == 5.0);
  }
  EXPECT_GT(changes, 10);
}

// One block's TXD drives another's RXD through a link: the second firmware reports on PB1 that
// "Hello\n" arrived whole and on PB2 that no byte had a framing or overrun error.
TEST_F(AvrBlock, AvrToAvrUart) {
  BlockHarness h;
  blk::AVR* sender = AddAvr(h);
  SetFirmware(sender, "hello");
  sender->SetOutputCount(1);
  sender->outputs[0]->SetDescription(u"PD1,TXD,PCINT17");
  blk::AVR* receiver = AddAvr(h);
  SetFirmware(receiver, "uart_check");
  receiver->SetInputCount(1);
  receiver->inputs[0]->SetDescription(u"PD0,RXD,PCINT16");
  receiver->SetOutputCount(2);
  receiver->outputs[0]->SetDescription(u"PB1,OC1A,PCINT1");
  receiver->outputs[1]->SetDescription(u"PB2,SS,OC1B,PCINT2");
  BlockHarness::Connect(sender, 0, receiver, 0);
  ASSERT_TRUE(h.Prepare(1e-5));
  h.Tick(1e-5, 2000);
  EXPECT_EQ(h.Out(receiver, 0), 5.0) << "the whole text arrived";
  EXPECT_EQ(h.Out(receiver, 1), 0.0) << "no framing or overrun error, nothing out of order";
}

}  // namespace
