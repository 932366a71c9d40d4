// The plug-in block over the test plug-in: a run, the record round trip with the plug-in's data,
// stored inputs and parameters that no longer match the kind, data of size 0, the guards around
// BlockSave, a create that fails, and a block without a plug-in block.
#include "comm/dll_block.h"

#include <gtest/gtest.h>

#include "allocation_watch.h"
#include "model/parameter.h"
#include "plugin_support.h"
#include "support/block_harness.h"
#include "support/stream_builder.h"

namespace {

// Gives a block with a live plug-in block of the named kind. The library is set before the create,
// and the fit comes last because the port names come with the kind. The kind must exist in the
// library, since FindKind's result is dereferenced unchecked. A failed create is only recorded:
// gtest's ASSERT macros need a void function, so the block is returned either way.
blk::DLLBlock* AddKind(PluginFixture& f, const char* kind) {
  auto* block = f.h.Add<blk::DLLBlock>();
  block->SetLibrary(f.library);
  EXPECT_TRUE(block->CreatePluginBlock(*f.library->FindKind(kind))) << kind;
  block->FitToPortNames();
  return block;
}

// A "sum" record by hand: the stored path, three stored inputs (the third connected), the
// parameters given as raw bytes, and 8 bytes of plug-in data.
std::string SumRecord(const std::u16string& path, const std::string& parameters, int32_t dataSize) {
  StreamBuilder b;
  b.I32(4).I32(10).I32(20).WStr(path.c_str()).Str("sum");
  // After the count of 3, the first input is a lone 0, the second is 5 0 1 2 3 and the third is 6
  // 0 4 5 6. The 5 and the 3 of the second come back as its sourceId and routeY.
  b.I32(3).I32(0).I32(5).I32(0).I32(1).I32(2).I32(3).I32(6).I32(0).I32(4).I32(5).I32(6);
  b.Raw(parameters).I32(dataSize);
  // Any positive size is followed by the same 8 bytes, so a caller can claim more data than the
  // record holds.
  if (dataSize > 0) b.F64(7.0);
  return b.Bytes();
}

}  // namespace

TEST(DLLBlock, RunsTheKindAndRoundTripsItsRecord) {
  PluginFixture f("test_plugin");
  ASSERT_NE(f.library, nullptr);
  blk::DLLBlock* sum = AddKind(f, "sum");
  EXPECT_EQ(sum->InputCount(), 2);
  EXPECT_EQ(sum->OutputCount(), 1);
  EXPECT_EQ(sum->height, 60);
  // The first text is the factor of input 0, so the output is 3.5 * 2.0 + 0.25 = 7.25.
  BlockHarness::SetTexts(sum, {u"3.5", u"7"});
  f.h.Feed(sum, 0, 2.0);
  f.h.Feed(sum, 1, 0.25);
  ASSERT_TRUE(f.h.Prepare(0.01));
  EXPECT_EQ(sum->GetMaxDT(), 0.5);
  // Three ticks give the plug-in a state other than its initial one; without them the round trip
  // below could pass with the data lost.
  f.h.Tick(0.01, 3);
  EXPECT_EQ(f.h.Out(sum), 3.5 * 2.0 + 0.25);

  std::string record = BlockHarness::SaveRecord(sum);
  // The log keeps running counts, so the test compares against a count taken just before the load.
  int loadsBefore = PluginCallLog(f.path)[LOG_LOADS];
  auto* copy = f.h.Add<blk::DLLBlock>();
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, record));
  EXPECT_EQ(PluginCallLog(f.path)[LOG_LOADS], loadsBefore + 1);
  EXPECT_EQ(BlockHarness::SaveRecord(copy), record) << "the plug-in's counter of 3 ticks came back";
  EXPECT_EQ(f.library->references, 3) << "the fixture, the block and its copy";

  blk::DLLBlock* ramp = AddKind(f, "ramp");
  EXPECT_EQ(ramp->caption, u"Рампа");
  std::string rampRecord = BlockHarness::SaveRecord(ramp);
  // The data size is the last number before the data, so with no data it forms the record's final
  // four bytes.
  EXPECT_EQ(rampRecord.substr(rampRecord.size() - 4), std::string(4, '\0')) << "data size 0";
  loadsBefore = PluginCallLog(f.path)[LOG_LOADS];
  auto* rampCopy = f.h.Add<blk::DLLBlock>();
  ASSERT_TRUE(BlockHarness::LoadRecord(rampCopy, rampRecord));
  EXPECT_EQ(PluginCallLog(f.path)[LOG_LOADS], loadsBefore) << "no data: BlockLoad is not called";
}

TEST(DLLBlock, StoredPortsAndParametersBeyondTheKindAreSkipped) {
  PluginFixture f("test_plugin");
  ASSERT_NE(f.library, nullptr);
  // k as text "7", n stored as a choice (does not match: skipped), mode 2, on false, then an extra.
  std::string parameters = StreamBuilder()
                               .I32(5)
                               .U8(2).WStr(u"7")
                               .U8(1).I32(9)
                               .U8(1).I32(2)
                               .U8(0).U8(0)
                               .U8(2).WStr(u"extra")
                               .Bytes();
  auto* block = f.h.Add<blk::DLLBlock>();
  ASSERT_TRUE(BlockHarness::LoadRecord(block, SumRecord(f.path, parameters, 8)));
  ASSERT_EQ(block->InputCount(), 2);
  EXPECT_EQ(block->inputs[1]->sourceId, 5);
  EXPECT_EQ(block->inputs[1]->routeY, 3);
  blk::Parameter* k = block->firstParameter;
  EXPECT_EQ(std::u16string(k->text), u"7");
  // Parameters are matched by position: the choice 9 stored for n is read past and dropped, and
  // the next two still land on their own parameters.
  EXPECT_EQ(std::u16string(k->next->text), u"3") << "n kept its own value";
  EXPECT_EQ(*k->next->next->IntValue(), 2);
  EXPECT_EQ(*static_cast<uint8_t*>(k->next->next->next->value), 0);

  auto* bad = f.h.Add<blk::DLLBlock>();
  // A tag that merely differs from the parameter's kind is skipped, but tag 3, which none of the
  // parameters above uses, fails the whole load.
  std::string wrongType = StreamBuilder().I32(1).U8(3).U8(0).Bytes();
  EXPECT_FALSE(BlockHarness::LoadRecord(bad, SumRecord(f.path, wrongType, 8)));
  auto* shortData = f.h.Add<blk::DLLBlock>();
  std::string record = SumRecord(f.path, StreamBuilder().I32(0).Bytes(), 8);
  // One byte less leaves 7 of the 8 bytes the size promises.
  EXPECT_FALSE(BlockHarness::LoadRecord(shortData, record.substr(0, record.size() - 1)));
  auto* hugeData = f.h.Add<blk::DLLBlock>();
  // The data size is checked against the bytes left before the data is allocated.
  const std::string huge = SumRecord(f.path, StreamBuilder().I32(0).Bytes(), INT32_MAX);
  EXPECT_TRUE(FailsWithinHeap(kHostileRecordHeapBudget, [&] { return BlockHarness::LoadRecord(hugeData, huge); }));
  auto* wrongSize = f.h.Add<blk::DLLBlock>();
  std::string four = SumRecord(f.path, StreamBuilder().I32(0).Bytes(), 0) ;
  // The size 0 at the end is replaced by a size of 4 and four bytes to match. The record itself is
  // consistent, so the refusal has to come from the plug-in.
  four = four.substr(0, four.size() - 4) + StreamBuilder().I32(4).I32(0).Bytes();
  EXPECT_FALSE(BlockHarness::LoadRecord(wrongSize, four)) << "BlockLoad refuses the data";
}

// An unknown kind and an absent library differ: the first still loads and keeps its library, and
// only the run is refused; the second fails the load itself.
TEST(DLLBlock, WithoutAPluginBlockTheRunIsRefused) {
  PluginFixture f("test_plugin");
  ASSERT_NE(f.library, nullptr);
  auto* unknown = f.h.Add<blk::DLLBlock>();
  std::string record = StreamBuilder().I32(4).I32(0).I32(0).WStr(f.path.c_str()).Str("gone").I32(0).I32(0).Bytes();
  ASSERT_TRUE(BlockHarness::LoadRecord(unknown, record));
  EXPECT_EQ(unknown->pluginBlock, nullptr);
  EXPECT_EQ(unknown->library, f.library);
  EXPECT_EQ(unknown->GetMaxDT(), 1e10);
  EXPECT_FALSE(f.h.Prepare(0.01));
  EXPECT_EQ(f.h.notifier.Messages().back(), u"Блок \"DLL-плагина\" не загружен!");
  auto* missing = f.h.Add<blk::DLLBlock>();
  // The record can stop after the kind's name because the load already fails on the library.
  std::string absent = StreamBuilder().I32(4).I32(0).I32(0).WStr(u"absent_plugin.dll").Str("sum").Bytes();
  EXPECT_FALSE(BlockHarness::LoadRecord(missing, absent));
  EXPECT_EQ(f.h.notifier.Messages().back(), u"Файл плагина \"absent_plugin.dll\" нигде не найден!");
}

// Each plug-in variant misbehaves at one point. The first two fixtures have scopes of their own,
// so each is gone before the next plug-in is loaded.
TEST(DLLBlock, GuardsAroundThePlugin) {
  {
    PluginFixture f("test_plugin_throwing");
    ASSERT_NE(f.library, nullptr);
    blk::DLLBlock* sum = AddKind(f, "sum");
    std::string record = BlockHarness::SaveRecord(sum);
    ASSERT_FALSE(record.empty()) << "a throwing size query saves no data";
    EXPECT_EQ(record.substr(record.size() - 4), std::string(4, '\0'));
  }
  {
    PluginFixture f("test_plugin_negsave");
    ASSERT_NE(f.library, nullptr);
    std::string record = BlockHarness::SaveRecord(AddKind(f, "sum"));
    ASSERT_GE(record.size(), 4u);
    EXPECT_EQ(record.substr(record.size() - 4), std::string(4, '\0')) << "a negative size counts as 0";
    EXPECT_EQ(PluginCallLog(f.path)[LOG_SAVES], 0) << "no data is asked for";
  }
  PluginFixture f("test_plugin_nullcreate");
  ASSERT_NE(f.library, nullptr);
  auto* block = f.h.Add<blk::DLLBlock>();
  block->SetLibrary(f.library);
  EXPECT_FALSE(block->CreatePluginBlock(*f.library->FindKind("sum")));
  EXPECT_EQ(block->pluginBlock, nullptr);
  auto* loaded = f.h.Add<blk::DLLBlock>();
  // Unlike a kind the library lacks, a known kind whose create gives null fails the load.
  EXPECT_FALSE(BlockHarness::LoadRecord(loaded, SumRecord(f.path, StreamBuilder().I32(0).Bytes(), 0)));
}

// The parameters point into the plug-in block's memory: choosing another library, or a create
// that declares one and then gives null, must leave none behind for a save to read.
TEST(DLLBlock, ParametersGoWithThePluginBlock) {
  PluginFixture f("test_plugin");
  ASSERT_NE(f.library, nullptr);
  blk::DLLBlock* sum = AddKind(f, "sum");
  ASSERT_NE(sum->firstParameter, nullptr);
  PluginLibrary* other = LoadPlugin(TestPluginPath("test_plugin_negsave").c_str());
  ASSERT_NE(other, nullptr);
  // Changing the library drops the plug-in block and its parameters together; the save that
  // follows must work with an empty parameter list.
  sum->SetLibrary(other);
  EXPECT_EQ(sum->pluginBlock, nullptr);
  EXPECT_EQ(sum->firstParameter, nullptr);
  EXPECT_FALSE(BlockHarness::SaveRecord(sum).empty());
  sum->SetLibrary(nullptr);

  PluginFixture failing("test_plugin_nullcreate");
  ASSERT_NE(failing.library, nullptr);
  auto* block = failing.h.Add<blk::DLLBlock>();
  block->SetLibrary(failing.library);
  EXPECT_FALSE(block->CreatePluginBlock(*failing.library->FindKind("sum")));
  EXPECT_EQ(block->firstParameter, nullptr);
  EXPECT_FALSE(BlockHarness::SaveRecord(block).empty());
}
