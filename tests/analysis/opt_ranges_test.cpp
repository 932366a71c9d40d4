// Remembered ranges, the entries a dialog starts with, and finding them again after the table
// dropped variables.
#include "analysis/opt_ranges.h"

#include <gtest/gtest.h>

#include "model/scheme.h"
#include "model/text.h"
#include "model/variables.h"

namespace {

TEST(RememberedRanges, ResizeFreesNamesAndAddsDefaultEntries) {
  RememberedRangeList list;
  ASSERT_TRUE(list.Resize(2));
  EXPECT_EQ(list.entries[1].name, nullptr);
  EXPECT_EQ(list.entries[1].minimum, 0.0);
  EXPECT_EQ(list.entries[1].maximum, 20.0);
  list.entries[0] = {CopyString(u"K"), 1.0, 2.0};
  list.entries[1] = {CopyString(u"T"), 3.0, 4.0};
  ASSERT_TRUE(list.Resize(1));  // T's name freed (the sanitiser sees a leak otherwise)
  ASSERT_TRUE(list.Resize(3));
  EXPECT_TRUE(StringsEqual(list.entries[0].name, u"K"));
  EXPECT_EQ(list.entries[1].name, nullptr);
  EXPECT_EQ(list.entries[2].maximum, 20.0);
  ASSERT_NE(list.Find(u"K"), nullptr);
  EXPECT_EQ(list.Find(u"K")->maximum, 2.0);
  EXPECT_EQ(list.Find(u"T"), nullptr);
  // A nameless entry is found by the empty name, and by none.
  EXPECT_EQ(list.Find(u""), &list.entries[1]);
  EXPECT_EQ(list.Find(nullptr), &list.entries[1]);
  list.Resize(0);
  EXPECT_EQ(list.entries, nullptr);
  EXPECT_EQ(list.Find(u""), nullptr);
}

// The last search's names tick the entries of another scheme; the rest start unticked at 0..20.
TEST(RememberedRanges, ReopeningOnAnotherSchemeTicksTheLastSearchsNames) {
  Scheme first, second;
  SchemeVariable* k = first.variables->Append(u"K", 1.0);
  SchemeVariable* t = first.variables->Append(u"T", 1.0);
  std::vector<OptEntry> entries = BuildOptEntries(first.variables, RememberedRangeList());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(entries[0].range.ticked);
  EXPECT_EQ(entries[0].range.maximum, 20.0);
  EXPECT_EQ(entries[1].range.variable, t);

  OptVarRange kRange{true, k, 0.5, 8.0};
  ArrayOf<OptVarRange*> parameters;
  parameters.Add(&kRange);
  RememberedRangeList remembered;
  ASSERT_TRUE(RememberSearchRanges(parameters, remembered));

  second.variables->Append(u"T", 5.0);
  second.variables->Append(u"K", 5.0);
  entries = BuildOptEntries(second.variables, remembered);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, u"T");
  EXPECT_FALSE(entries[0].range.ticked);
  EXPECT_EQ(entries[0].range.minimum, 0.0);
  EXPECT_TRUE(entries[1].range.ticked);
  EXPECT_EQ(entries[1].range.minimum, 0.5);
  EXPECT_EQ(entries[1].range.maximum, 8.0);
}

TEST(OptEntries, FoundAgainByNameAfterVariablesWentAway) {
  Scheme scheme;
  SchemeVariableTable* table = scheme.variables;
  table->Append(u"A", 1.0);
  table->Append(u"B", 2.0);
  table->Append(u"C", 3.0);
  std::vector<OptEntry> entries = BuildOptEntries(table, RememberedRangeList());
  ArrayOf<OptVarRange*> parameters;
  parameters.Add(&entries[2].range);
  parameters.Add(&entries[0].range);
  table->Remove(table->Find(u"A"));
  table->Remove(table->Find(u"B"));
  SchemeVariable* again = table->Append(u"A", 4.0);  // a new variable of an old name
  FindEntriesAgain(table, entries, parameters);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, u"A");
  EXPECT_EQ(entries[0].range.variable, again);
  EXPECT_EQ(entries[1].name, u"C");
  ASSERT_EQ(parameters.count, 2);
  EXPECT_EQ(parameters.items[0], &entries[1].range);  // C first, as before
  EXPECT_EQ(parameters.items[1], &entries[0].range);
}

}  // namespace
