// Scheme container and scheme stream: golden layouts, variables, unknown classes, record windows,
// links, renumbering, paste, failed loads, and the run operations (check, reset, tick, step).
#include "model/scheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/block.h"
#include "model/points.h"
#include "model/scheme_load_report.h"
#include "model/stream.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/stream_builder.h"
#include "support/test_blocks.h"

namespace {

// The common record of a block without parameters: id, x, y, 80 × 50, the given input links
// (0 = unconnected, else source id and output index with the default route).
std::string Common(int32_t id, int32_t x, int32_t y, std::initializer_list<std::pair<int32_t, int32_t>> links) {
  StreamBuilder b;
  // Without links this is six 32-bit numbers, 24 bytes; an unconnected input adds 4 bytes and a
  // connected one 20. The tests that cut records lean on these sizes: the first 10 bytes hold the
  // id, x and half of y, the first 8 end right after x.
  b.I32(id).I32(x).I32(y).I32(80).I32(50).I32(static_cast<int32_t>(links.size()));
  for (auto link : links) {
    b.I32(link.first);
    // An unconnected input is stored as its zero id alone, so a real block id here must not be 0.
    // The numbers after the output index are the three route offsets.
    if (link.first) b.I32(link.second).I32(25).I32(-40).I32(100);
  }
  return b.Bytes();
}

// Tests that read blocks from a stream need their classes registered by name first, which SetUp
// does. The notifier is built anew with each test, so messages of one test don't reach the next;
// schemes are never handed it, yet their messages arrive there.
class SchemeStream : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestBlocks(); }
  RecordingNotifier notifier;
};

TEST_F(SchemeStream, EmptySchemeIsEightZeroBytes) {
  Scheme scheme;
  // The first four bytes end the variable list and the last four end the block list; each list is
  // closed by a zero where the length of the next name would stand.
  EXPECT_EQ(HexBytes(SaveSchemeBytes(scheme)), "00 00 00 00 00 00 00 00");
  Scheme loaded;
  EXPECT_TRUE(LoadSchemeBytes(loaded, std::string(8, '\0')));
  EXPECT_EQ(loaded.firstBlock, nullptr);
}

TEST_F(SchemeStream, JunctionOnlyGolden) {
  Scheme scheme;
  blk::Block* junction = CreateBlock(&scheme, "LinkPoint");
  // The id is part of the stored bytes and new ids come from a counter that outlives a single
  // scheme, so it is fixed here to keep the golden bytes independent of the tests run before.
  junction->id = 1;
  // Read in order: an empty variable list, the name length 9 and "LinkPoint", the record length
  // 0x1c = 28, then seven numbers (id 1, x 0, y 0, width 24, height 8, one input, source id 0),
  // and the zero that ends the block list.
  const std::string golden =
      "00 00 00 00 09 00 00 00 4c 69 6e 6b 50 6f 69 6e 74 1c 00 00 00 "
      "01 00 00 00 00 00 00 00 00 00 00 00 18 00 00 00 08 00 00 00 01 00 00 00 00 00 00 00 "
      "00 00 00 00";
  EXPECT_EQ(HexBytes(SaveSchemeBytes(scheme)), golden);
  Scheme loaded;
  ASSERT_TRUE(LoadSchemeBytes(loaded, FromHex(golden)));
  ASSERT_NE(loaded.firstBlock, nullptr);
  EXPECT_STREQ(blk::GetBlockClassName(loaded.firstBlock), "LinkPoint");
  EXPECT_EQ(HexBytes(SaveSchemeBytes(loaded)), golden);
}

TEST_F(SchemeStream, VariablesMergeKeepingExistingValues) {
  Scheme scheme;
  scheme.variables->Append(u"k", 5.0);
  // The stream holds k = 2 while the scheme already has k = 5. The existing value must win, and
  // only the second name, a Cyrillic letter, is new, which gives two variables in all.
  std::string bytes = StreamBuilder().WStr(u"k").F64(2.0).WStr(u"Т").F64(3.0).I32(0).I32(0).Bytes();
  ASSERT_TRUE(LoadSchemeBytes(scheme, bytes));
  EXPECT_EQ(scheme.variables->Find(u"k")->value, 5.0);
  ASSERT_NE(scheme.variables->Find(u"Т"), nullptr);
  EXPECT_EQ(scheme.variables->Find(u"Т")->value, 3.0);
  EXPECT_EQ(scheme.variables->Count(), 2);
  // A root writes its variables; an inner scheme (shared table) does not.
  EXPECT_EQ(SaveSchemeBytes(scheme).size(), bytes.size());
  Scheme inner(scheme.variables);
  // Eight bytes are the two list ends alone, although the shared table holds two variables at this
  // point.
  EXPECT_EQ(SaveSchemeBytes(inner).size(), 8u);
}

TEST_F(SchemeStream, TruncatedAndDamagedStreamsFail) {
  // Where a case starts with I32(0), the variable list is already closed and the failure lies in
  // the block list. The variable without a value has four bytes left where a double needs eight.
  // In the last case the stated record length of 10 is true and the list is closed properly, so
  // the failure has to come from the block's own reading.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no block terminator", StreamBuilder().I32(0).Bytes()},
      {"empty", ""},
      {"variable without value", StreamBuilder().WStr(u"k").I32(0).Bytes()},
      {"negative class name length", StreamBuilder().I32(0).I32(-4).Bytes()},
      {"class name beyond the data", StreamBuilder().I32(0).I32(1000).Raw("Plain").Bytes()},
      {"negative record length", StreamBuilder().I32(0).Str("PlainBlock").I32(-1).Bytes()},
      {"record beyond the data", StreamBuilder().I32(0).Str("PlainBlock").I32(400).Raw(Common(1, 0, 0, {{0, 0}})).Bytes()},
      {"block that fails its load", StreamBuilder().I32(0).Record("PlainBlock", Common(1, 0, 0, {}).substr(0, 10)).I32(0).Bytes()},
  };
  for (const Case& c : cases) {
    Scheme scheme;
    EXPECT_FALSE(LoadSchemeBytes(scheme, c.bytes)) << c.name;
  }
}

// A macro block's record: no ports, its caption, no own tick and its inner scheme's stream.
std::string MacroRecord(const char16_t* caption, const std::string& inner) {
  // The two port counts and the common part take 32 bytes, and the caption follows. A record cut
  // at 40 bytes therefore ends before the eight-byte tick value is complete, and the inner scheme
  // is never reached.
  return StreamBuilder().I32(0).I32(0).Raw(Common(9, 0, 0, {})).WStr(caption).F64(-1).Raw(inner).Bytes();
}

// A failed load tells which block record it could not read and where it stands: its number in its
// scheme (records left out counted) and the macro blocks around it, innermost first; a failure
// outside any block record, or a load that succeeds, names none.
TEST_F(SchemeStream, AFailedLoadNamesTheBlockItCouldNotReadAndWhereItStands) {
  const std::string plain = Common(1, 0, 0, {});
  const std::string cut = plain.substr(0, 10);
  // Wraps records as a complete scheme stream: an empty variable list before them and the end of
  // the block list after them.
  const auto inner = [](const std::string& records) { return StreamBuilder().I32(0).Raw(records).I32(0).Bytes(); };
  // Two good records come first so that the failing one is number 3, which can't be mistaken for a
  // default or for the macro's own position.
  const std::string twoThenCut =
      StreamBuilder().Record("PlainBlock", plain).Record("PlainBlock", plain).Record("PlainBlock", cut).Bytes();
  // B is the second block of A, and A is the first block of the root. With the cut record third in
  // B, the expected place reads 3, 2, 1 from the inside out.
  const std::string macroInMacro =
      StreamBuilder()
          .Record("Macro", MacroRecord(u"A", inner(StreamBuilder()
                                                      .Record("PlainBlock", plain)
                                                      .Record("Macro", MacroRecord(u"B", inner(twoThenCut)))
                                                      .Bytes())))
          .Bytes();
  struct Case {
    const char* name;
    std::string records;  // the root's block records, without the terminator
    const char16_t* block;  // null: no block named
    const char16_t* place;
  };
  // A known class is named by its display name and an unknown one by its class name from the
  // stream. When a macro's inner list lacks its end, no inner record is at fault, so the macro
  // itself is named. In the last case the zero appended in the loop serves as the record length
  // after "Plain", and the stream then runs out where the next class name or the list's end should
  // stand, outside any record.
  const Case cases[] = {
      {"the second record cut short", StreamBuilder().Record("PlainBlock", plain).Record("PlainBlock", cut).Bytes(),
       u"Простой блок", u"2-й блок схемы"},
      {"a record longer than the data", StreamBuilder().Str("PlainBlock").I32(400).Raw(plain).Bytes(), u"Простой блок",
       u"1-й блок схемы"},
      {"after a record of a class unknown here",
       StreamBuilder().Record("Mystery", "").Record("ParamBlock", cut).Bytes(), u"Блок с параметрами",
       u"2-й блок схемы"},
      {"an unknown class's record longer than the data", StreamBuilder().Str("Mystery").I32(400).Bytes(), u"Mystery",
       u"1-й блок схемы"},
      {"in a macro block",
       StreamBuilder()
           .Record("PlainBlock", plain)
           .Record("Macro", MacroRecord(u"Регулятор", inner(twoThenCut)))
           .Bytes(),
       u"Простой блок", u"3-й блок макроблока \"Регулятор\", 2-й блок схемы"},
      {"in a macro block in a macro block", macroInMacro, u"Простой блок",
       u"3-й блок макроблока \"B\", 2-й блок макроблока \"A\", 1-й блок схемы"},
      {"a macro block's own record cut short",
       StreamBuilder().Record("Macro", MacroRecord(u"A", "").substr(0, 40)).Bytes(), u"Макроблок", u"1-й блок схемы"},
      {"a macro block whose inner list is cut",
       StreamBuilder()
           .Record("Macro", MacroRecord(u"", StreamBuilder().I32(0).Record("PlainBlock", plain).Bytes()))
           .Bytes(),
       u"Макроблок", u"1-й блок схемы"},
      {"the list cut after its records", StreamBuilder().Record("PlainBlock", plain).Str("Plain").Bytes(), nullptr,
       nullptr},
  };
  for (const Case& c : cases) {
    Scheme scheme;
    SchemeLoadReport report;
    const std::string bytes = StreamBuilder().I32(0).Raw(c.records).I32(0).Bytes();
    CMemoryStream stream;
    stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_FALSE(scheme.Load(&stream, false, &report)) << c.name;
    // The expected sentence is put together from the case's two parts. Without a named block the
    // words must be empty, even though the load failed.
    const std::u16string words =
        c.block ? u"Не удалось прочитать запись блока \"" + std::u16string(c.block) + u"\" (" + c.place + u")." : u"";
    EXPECT_EQ(FailedBlockWords(report, u"схемы"), words) << c.name;
  }
  notifier.Clear();
  Scheme scheme;
  SchemeLoadReport report;
  const std::string loads = StreamBuilder().I32(0).Record("PlainBlock", plain).I32(0).Bytes();
  CMemoryStream stream;
  stream.AttachReadOnly(loads.data(), static_cast<int64_t>(loads.size()));
  // This load runs as a paste, unlike those in the loop, and must leave the report without a
  // failed block just the same.
  ASSERT_TRUE(scheme.Load(&stream, true, &report));
  EXPECT_TRUE(report.failedBlock.empty());
  EXPECT_EQ(FailedBlockWords(report, u"схемы"), u"");
}

TEST_F(SchemeStream, UnknownClassSkippedAndReportedOncePerClass) {
  std::string bytes = StreamBuilder()
                          .I32(0)
                          .Record("PlainBlock", Common(10, 0, 0, {{20, 0}}))
                          .Record("Mystery", "garbage bytes")
                          .Record("Mystery", Common(20, 100, 0, {}))
                          .Record("Other", "")
                          .Record("PlainBlock", Common(30, 200, 0, {{10, 0}}))
                          .I32(0)
                          .Bytes();
  Scheme scheme;
  CMemoryStream stream;
  stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
  SchemeLoadReport report;
  // Load has to set the count itself. If it only added to what it found, the three skipped records
  // would give 2 here instead of 3.
  report.skippedRecords = -1;
  ASSERT_TRUE(scheme.Load(&stream, false, &report));
  EXPECT_EQ(report.skippedRecords, 3) << "every record left out is counted, once per record";
  EXPECT_EQ(scheme.CountBlocks(), 2);
  // Mystery occurs in two records but is announced once, in the order in which the classes are
  // first met.
  EXPECT_EQ(notifier.Messages(), (std::vector<std::u16string>{u"Класс блоков \"Mystery\" не найден!",
                                                              u"Класс блоков \"Other\" не найден!"}));
  EXPECT_EQ(scheme.firstBlock->inputs[0]->connected, nullptr);  // its source was never made
  // Block 30 names block 10 as its source, and the three skipped records between them don't
  // disturb the link.
  EXPECT_EQ(scheme.lastBlock->inputs[0]->connected, scheme.firstBlock->outputs[0]);
  // The second load must announce both classes again, so the memory of what was already announced
  // may not outlast a load.
  notifier.Clear();
  Scheme again;
  ASSERT_TRUE(LoadSchemeBytes(again, bytes));
  EXPECT_EQ(notifier.Messages().size(), 2u);  // once per class per load
}

TEST_F(SchemeStream, EachBlockReadsThroughItsOwnRecordWindow) {
  // A record longer than what the class reads is skipped whole.
  std::string longer = Common(1, 0, 0, {{0, 0}}) + std::string(10, '\x7f');
  // A record cut short in its length: the block meets the window's end, not the next record.
  std::string shortened = Common(2, 0, 0, {{0, 0}});
  // The second record is 28 bytes long but claims 24, which leaves out the source id of its one
  // input. The missing four bytes do follow in the stream, so a block that read past its window
  // would find them, and the load would then meet the list's end and wrongly succeed.
  std::string bytes = StreamBuilder()
                          .I32(0)
                          .Record("PlainBlock", longer)
                          .Str("PlainBlock")
                          .I32(static_cast<int32_t>(shortened.size() - 4))
                          .Raw(shortened)
                          .I32(0)
                          .Bytes();
  Scheme good;
  ASSERT_TRUE(LoadSchemeBytes(good, StreamBuilder().I32(0).Record("PlainBlock", longer).I32(0).Bytes()));
  EXPECT_EQ(good.CountBlocks(), 1);
  Scheme bad;
  EXPECT_FALSE(LoadSchemeBytes(bad, bytes));
  // The first record was read without trouble, yet its block must be gone as well: a failed load
  // leaves no part of its blocks behind.
  EXPECT_EQ(bad.firstBlock, nullptr);
}

TEST_F(SchemeStream, LinksResolveAmongLoadedBlocksWithValidIndexes) {
  // Links are stored by id, so they have to be resolved against the stored ids before renumbering
  // replaces them. A link that can't be resolved leaves its input unconnected and doesn't fail the
  // load.
  std::string bytes = StreamBuilder()
                          .I32(0)
                          .Record("PlainBlock", Common(7, 0, 0, {{0, 0}}))
                          .Record("PlainBlock", Common(7, 100, 0, {{0, 0}}))  // a second id 7
                          .Record("PlainBlock", Common(3, 200, 0, {{7, 0}}))
                          .Record("PlainBlock", Common(4, 300, 0, {{7, 1}}))   // index beyond
                          .Record("PlainBlock", Common(5, 400, 0, {{7, -1}}))  // negative index
                          .Record("PlainBlock", Common(6, 500, 0, {{99, 0}}))  // no such block
                          .I32(0)
                          .Bytes();
  Scheme scheme;
  ASSERT_TRUE(LoadSchemeBytes(scheme, bytes));
  blk::Block* b = scheme.firstBlock;
  blk::Block* first7 = b;
  // Steps over the second block with id 7 to the one stored with id 3.
  b = b->next->next;
  EXPECT_EQ(b->inputs[0]->connected, first7->outputs[0]);  // the first block with the id
  for (b = b->next; b; b = b->next) EXPECT_EQ(b->inputs[0]->connected, nullptr) << b->x;
  int32_t expected = 0;
  for (b = scheme.firstBlock; b; b = b->next) EXPECT_EQ(b->id, ++expected);  // renumbered 1..n
  // The counter is shared by all schemes and may already stand higher from earlier tests, so only
  // a lower bound holds.
  EXPECT_GE(blk::GetBlockIdCounter(), 6);
}

TEST_F(SchemeStream, NewBlockAfterLoadingASmallerSchemeKeepsIdsDistinct) {
  Scheme big;
  for (int i = 0; i < 5; ++i) new PlainBlock(&big);
  // The first four bytes of the saved scheme are its empty variable list; with a zero after them
  // they form a stream without blocks.
  ASSERT_TRUE(LoadSchemeBytes(big, SaveSchemeBytes(big).substr(0, 4) + StreamBuilder().I32(0).Bytes()));
  Scheme small;
  ASSERT_TRUE(LoadSchemeBytes(small, StreamBuilder().I32(0).Record("PlainBlock", Common(1, 0, 0, {})).I32(0).Bytes()));
  auto* added = new PlainBlock(&big);  // the smaller load must not bring the counter back to 1
  for (blk::Block* b = big.firstBlock; b != added; b = b->next) EXPECT_NE(b->id, added->id);
}

TEST_F(SchemeStream, PasteSelectsMovesAndNeverLinksToUnrelatedBlocks) {
  Scheme scheme;
  auto* existing = new PlainBlock(&scheme);
  existing->SetRect(100, 100, 80, 50);
  // The first block is stored 2 pixels right of and 3 above the existing one, which counts as
  // lying on it, so it is shifted by 8 both ways, from (102, 97) to (110, 105).
  std::string fragment = StreamBuilder()
                             .WStr(u"a")
                             .F64(1)
                             .I32(0)
                             .Record("PlainBlock", Common(1, 102, 97, {{0, 0}}))          // near: moved
                             .Record("PlainBlock", Common(2, 300, 300, {{1, 0}}))         // links to the pasted 1
                             .Record("PlainBlock", Common(3, 500, 500, {{existing->id, 0}}))  // unrelated id
                             .I32(0)
                             .Bytes();
  existing->id = 3;  // the fragment's third block names id 3 too
  ASSERT_TRUE(LoadSchemeBytes(scheme, fragment, true));
  EXPECT_EQ(existing->flags & blk::BLOCK_SELECTED, 0u);
  // Loaded blocks are appended to the list, so the first pasted one follows the block that was
  // there before.
  blk::Block* pasted = existing->next;
  EXPECT_EQ(pasted->x, 110);
  EXPECT_EQ(pasted->y, 105);
  for (blk::Block* b = pasted; b; b = b->next) EXPECT_NE(b->flags & blk::BLOCK_SELECTED, 0u);
  EXPECT_EQ(pasted->next->inputs[0]->connected, pasted->outputs[0]);
  EXPECT_EQ(scheme.lastBlock->inputs[0]->connected, nullptr);
  EXPECT_NE(scheme.variables->Find(u"a"), nullptr);
}

// Pasting the same fragment again and again at one place: each copy lands one shift further than
// the last (8, 16, 24 pixels), never on an earlier copy; a file load moves a block once.
TEST_F(SchemeStream, RepeatedPastesStepFurtherEachTime) {
  Scheme scheme;
  auto* original = new PlainBlock(&scheme);
  original->SetRect(100, 100, 80, 50);
  const std::string fragment =
      StreamBuilder().I32(0).Record("PlainBlock", Common(1, 100, 100, {})).I32(0).Bytes();
  for (int paste = 1; paste <= 3; ++paste) {
    // The first copy finds 100 taken and goes to 108; the second finds 100 and 108 taken and goes
    // to 116; the third goes to 124. Blocks exactly 8 pixels apart thus count as clear of each
    // other.
    ASSERT_TRUE(LoadSchemeBytes(scheme, fragment, true)) << paste;
    EXPECT_EQ(scheme.lastBlock->x, 100 + 8 * paste) << "paste " << paste;
    EXPECT_EQ(scheme.lastBlock->y, 100 + 8 * paste) << "paste " << paste;
  }
  notifier.movesOverlappingBlocks = true;
  Scheme file;
  const std::string three = StreamBuilder()
                                .I32(0)
                                .Record("PlainBlock", Common(1, 0, 0, {}))
                                .Record("PlainBlock", Common(2, 0, 0, {}))
                                .Record("PlainBlock", Common(3, 0, 0, {}))
                                .I32(0)
                                .Bytes();
  ASSERT_TRUE(LoadSchemeBytes(file, three));
  // The second and third block both start at 0 and each moves one step, so the third ends at 8, on
  // top of the second, and not at 16.
  EXPECT_EQ(file.lastBlock->x, 8) << "a load moves once";
}

// Blocks half a shift apart each lie near two of a paste's steps: a block pasted onto their row
// moves past its end, not onto its last block.
TEST_F(SchemeStream, APasteOntoARowOfBlocksHalfAShiftApartLandsClearOfIt) {
  Scheme scheme;
  constexpr int kRow = 5;
  // The blocks stand at 4, 12, 20, 28 and 36. Pasted at 0, a block tries 0, 8, 16, 24, 32 and 40,
  // each only 4 pixels from a block of the row. The first free step is 48, which is 8 * (5 + 1)
  // and 12 pixels past the last block.
  for (int i = 0; i < kRow; ++i) (new PlainBlock(&scheme))->SetRect(8 * i + 4, 8 * i + 4, 80, 50);
  const std::string fragment = StreamBuilder().I32(0).Record("PlainBlock", Common(1, 0, 0, {})).I32(0).Bytes();
  ASSERT_TRUE(LoadSchemeBytes(scheme, fragment, true));
  EXPECT_EQ(scheme.lastBlock->x, 8 * (kRow + 1));
  EXPECT_EQ(scheme.lastBlock->y, 8 * (kRow + 1));
}

// A file load moves blocks stored on top of others aside only where a user sees the scheme (the
// program's notifier); the engine library keeps the stored positions.
// Ticks run in list order through the array Reset lays out; a block that joins or leaves the list
// after the reset is ticked (or not) just as the list says.
TEST_F(SchemeStream, TicksFollowTheListAfterStructuralChanges) {
  Scheme scheme;
  auto* first = new ProbeBlock(&scheme);
  auto* second = new ProbeBlock(&scheme);
  ASSERT_EQ(scheme.Reset(0.1), nullptr);
  scheme.Tick(0.1);
  EXPECT_EQ(first->ticks, 1);
  EXPECT_EQ(second->ticks, 1);
  auto* third = new ProbeBlock(&scheme);  // joins after the reset
  scheme.Tick(0.1);
  // The new block is ticked although no Reset has run since it joined, so the array from the last
  // Reset can't be used as it stands once the list has changed.
  EXPECT_EQ(third->ticks, 1);
  delete second;  // leaves after the reset: never ticked again, never touched
  scheme.Tick(0.1);
  EXPECT_EQ(first->ticks, 3);
  EXPECT_EQ(third->ticks, 2);
  ASSERT_EQ(scheme.Reset(0.1), nullptr);
  scheme.Tick(0.1);
  // Reset lays the array out again from the two remaining blocks. The probes' tick counts run on
  // across it, so each grows by one.
  EXPECT_EQ(first->ticks, 4);
  EXPECT_EQ(third->ticks, 3);
}

TEST_F(SchemeStream, FileLoadMovesOverlappingBlocksOnlyForTheProgram) {
  const std::string bytes = StreamBuilder()
                                .I32(0)
                                .Record("PlainBlock", Common(1, 0, 0, {}))
                                .Record("PlainBlock", Common(2, 0, 0, {}))
                                .I32(0)
                                .Bytes();
  for (bool program : {false, true}) {
    notifier.movesOverlappingBlocks = program;
    Scheme file;
    ASSERT_TRUE(LoadSchemeBytes(file, bytes)) << program;
    EXPECT_EQ(file.firstBlock->x, 0) << program;
    // A move along either axis counts, and it must happen exactly when the notifier asks for it.
    // The first block stays in place in both cases.
    EXPECT_EQ(file.lastBlock->x != 0 || file.lastBlock->y != 0, program) << program;
  }
  NullNotifier library;
  EXPECT_FALSE(library.MovesOverlappingBlocksOnLoad());
  EXPECT_FALSE(library.CanMeasureText());
}

TEST_F(SchemeStream, FailedPasteLeavesTheSchemeAsItWas) {
  Scheme scheme;
  scheme.variables->Append(u"k", 5);
  new PlainBlock(&scheme);
  // The variable and the first block are complete, and the second record ends after x. By the time
  // the load fails it has good data in hand, and none of it may remain in the scheme.
  std::string fragment = StreamBuilder()
                             .WStr(u"new")
                             .F64(1)
                             .I32(0)
                             .Record("PlainBlock", Common(1, 0, 0, {}))
                             .Record("PlainBlock", Common(2, 0, 0, {}).substr(0, 8))
                             .I32(0)
                             .Bytes();
  EXPECT_FALSE(LoadSchemeBytes(scheme, fragment, true));
  EXPECT_EQ(scheme.CountBlocks(), 1);
  EXPECT_EQ(scheme.variables->Count(), 1);
  EXPECT_EQ(scheme.variables->Find(u"new"), nullptr);
}

TEST_F(SchemeStream, SelectionOnlyWritesVariablesAndSelectedBlocks) {
  Scheme scheme;
  auto* a = new PlainBlock(&scheme);
  new PlainBlock(&scheme);
  a->flags |= blk::BLOCK_SELECTED;
  Scheme inner(scheme.variables);
  scheme.variables->Append(u"k", 2);
  Scheme copy;
  // The copy starts with an empty variable table, so k can only come from the stream: variables
  // are written in full, while only the selected one of the two blocks is.
  ASSERT_TRUE(LoadSchemeBytes(copy, SaveSchemeBytes(scheme, true)));
  EXPECT_EQ(copy.CountBlocks(), 1);
  EXPECT_NE(copy.variables->Find(u"k"), nullptr);
}

TEST_F(SchemeStream, ParametersAreEvaluatedAfterLoad) {
  Scheme scheme;
  auto* b = new ParamBlock(&scheme);
  // The third parameter holds a formula, and k is added only after it is set. The copy has a table
  // of its own, so its gain of 6 = 2 * 3 shows that the formula was worked out with the k that
  // came along in the stream.
  b->firstParameter->next->next->SetText(u"k*3");
  scheme.variables->Append(u"k", 2);
  Scheme copy;
  ASSERT_TRUE(LoadSchemeBytes(copy, SaveSchemeBytes(scheme)));
  EXPECT_EQ(static_cast<ParamBlock*>(copy.firstBlock)->gain, 6.0);
  EXPECT_EQ(std::u16string(copy.firstBlock->displayName), u"Блок с параметрами");
}

// ---- Running -----------------------------------------------------------------------------------

TEST(SchemeRun, TickOrderIsListOrder) {
  for (bool sourceFirst : {true, false}) {
    Scheme scheme;
    PlainBlock* source;
    PlainBlock* reader;
    if (sourceFirst) {
      source = new PlainBlock(&scheme);
      reader = new PlainBlock(&scheme);
    } else {
      reader = new PlainBlock(&scheme);
      source = new PlainBlock(&scheme);
    }
    BlockHarness::Connect(source, 0, reader, 0);
    double in = 1;
    ASSERT_EQ(scheme.Reset(0.01), nullptr);
    // Reset clears direct values, so the input has to be attached after it; set earlier, it would
    // be lost before the first tick.
    source->inputs[0]->directValue = &in;
    scheme.Tick(0.01);
    // With the source first, the reader sees 1 in the same step. With the reader first, it still
    // reads the source's starting output of 0 and falls one step behind, so after the second step
    // it shows 1 while the source is already at 2.
    EXPECT_EQ(reader->outputs[0]->value, sourceFirst ? 1.0 : 0.0);
    in = 2;
    scheme.Tick(0.01);
    EXPECT_EQ(reader->outputs[0]->value, sourceFirst ? 2.0 : 1.0);
  }
}

// A scheme too large for the caches is walked with its memory fetched ahead; every block still ticks
// once per step, in list order: a chain laid out source first carries a value through all of its
// blocks in one step, one laid out the other way one block per step.
TEST(SchemeRun, LargeSchemesTickEveryBlockInListOrder) {
  constexpr int kBlocks = 10000;
  for (bool sourceFirst : {true, false}) {
    Scheme scheme;
    std::vector<PlainBlock*> chain(kBlocks);
    // The chain index gives the direction of the links, not the place in the list. In the second
    // pass chain[9999] is made first, so each block ticks before its source.
    for (int i = 0; i < kBlocks; ++i) chain[sourceFirst ? i : kBlocks - 1 - i] = new PlainBlock(&scheme);
    for (int i = 1; i < kBlocks; ++i) BlockHarness::Connect(chain[i - 1], 0, chain[i], 0);
    double in = 5;
    ASSERT_EQ(scheme.Reset(0.01), nullptr);
    chain[0]->inputs[0]->directValue = &in;
    scheme.Tick(0.01);
    scheme.Tick(0.01);
    // After two steps in the reversed layout the value has passed chain[0] and chain[1] only:
    // chain[1] gives 5, while chain[2] and the far end still give 0.
    EXPECT_EQ(chain[kBlocks - 1]->outputs[0]->value, sourceFirst ? 5.0 : 0.0) << sourceFirst;
    EXPECT_EQ(chain[1]->outputs[0]->value, 5.0) << sourceFirst;
    EXPECT_EQ(chain[2]->outputs[0]->value, sourceFirst ? 5.0 : 0.0) << sourceFirst;
  }
}

TEST(SchemeRun, CheckAndResetReportTheFailingBlock) {
  RecordingNotifier notifier;
  Scheme scheme;
  auto* a = new ProbeBlock(&scheme);
  auto* b = new ProbeBlock(&scheme);
  auto* c = new ProbeBlock(&scheme);
  EXPECT_EQ(scheme.Check(), nullptr);
  b->failCheck = true;
  EXPECT_EQ(scheme.Check(), b);
  // The one check counted for c comes from the earlier walk, in which every block passed.
  EXPECT_EQ(c->checks, 1);  // the walk stopped at b
  double forced = 5;
  // Both pointers override a block's own values with a local variable. Reset must drop them, even
  // on a run that ends with an error.
  a->outputs[0]->valuePointer = &forced;
  c->inputs[0]->directValue = &forced;
  c->failReset = true;
  // b still fails its check at this point, yet c is returned, so Reset reports only failures of
  // the reset itself. c is last in the list, and a and b are reset before it.
  EXPECT_EQ(scheme.Reset(0.02), c);
  EXPECT_EQ(a->outputs[0]->valuePointer, nullptr);
  EXPECT_EQ(c->inputs[0]->directValue, nullptr);
  EXPECT_EQ(b->lastResetStep, 0.02);
}

TEST(SchemeRun, LargestStep) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> steps;
    double expected;
  } cases[] = {{{}, 0.1}, {{1e10, 1e10}, 0.1}, {{1e10, 0.02, 0.05}, 0.02}, {{nan, 0.05}, 0.05}, {{0.05, nan}, 0.05}};
  for (const Case& c : cases) {
    Scheme scheme;
    for (double s : c.steps) (new ProbeBlock(&scheme))->maxStep = s;
    EXPECT_EQ(scheme.GetMaxDT(), c.expected);
  }
}

TEST(SchemeRun, DeleteSelectedSparesProtectedBlocks) {
  Scheme scheme;
  auto* a = new PlainBlock(&scheme);
  auto* b = new PlainBlock(&scheme);
  auto* c = new PlainBlock(&scheme);
  BlockHarness::Connect(a, 0, c, 0);
  a->flags |= blk::BLOCK_SELECTED;
  b->flags |= blk::BLOCK_SELECTED | blk::BLOCK_PROTECTED;
  // a is selected and goes, which must also clear the input of c that pointed at its output. b is
  // selected too but protected, so it stays and becomes the head of the list.
  scheme.DeleteSelected();
  EXPECT_EQ(scheme.firstBlock, b);
  EXPECT_EQ(scheme.lastBlock, c);
  EXPECT_EQ(c->inputs[0]->connected, nullptr);
}

TEST(SchemeHitTest, TopMostFirstAndFilters) {
  Scheme scheme;
  auto* below = new PlainBlock(&scheme);
  auto* above = new PlainBlock(&scheme);
  below->SetRect(0, 0, 80, 50);
  above->SetRect(40, 0, 80, 50);
  struct Case {
    int32_t x, y, filter;
    int32_t kind;
    void* object;
  } cases[] = {
      {60, 10, HIT_ANYTHING, HIT_BLOCK, above},
      {10, 10, HIT_ANYTHING, HIT_BLOCK, below},
      {81, 24, HIT_ANYTHING, HIT_OUTPUT, below->outputs[0]},
      {81, 24, HIT_ONLY_BLOCKS, HIT_BLOCK, above},
      {41, 26, HIT_ONLY_INPUTS, HIT_INPUT, above->inputs[0]},
      {41, 26, HIT_ONLY_LINKS, HIT_NONE, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh HitInfo for each case keeps the result of one search from carrying over into the
    // next.
    HitInfo hit;
    hit.x = c.x;
    hit.y = c.y;
    hit.distance = 10;
    hit.filter = c.filter;
    scheme.HitTest(hit);
    EXPECT_EQ(hit.kind, c.kind) << c.x << "," << c.y << " filter " << c.filter;
    EXPECT_EQ(hit.object, c.object) << c.x << "," << c.y;
  }
}

}  // namespace
