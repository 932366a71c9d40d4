// The purge of unused scheme variables over a scheme tree, the search of the blocks that use a
// name and of a block by id, and the contract every registered block class keeps with the purge.
#include "model/variable_usage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blocks/script.h"
#include "blocks/tables.h"
#include "comm/dll_block.h"
#include "model/block.h"
#include "model/macro.h"
#include "model/parameter.h"
#include "model/scheme.h"
#include "model/text.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/variable_names.h"

namespace {

// Joins the names with commas in list order, so two lists compare as one readable string: {a, m,
// t} gives "a,m,t". An empty list gives "", the same as a list holding one empty name.
std::string Show(const std::vector<std::u16string>& names) {
  std::string out;
  for (const std::u16string& n : names) out += (out.empty() ? "" : ",") + Utf8(n);
  return out;
}

// Makes the one-parameter block the tests use as a reader of a variable. A failed creation comes
// back as null; the fixtures that keep the result do not check it.
blk::Block* Gain(Scheme* scheme, const char16_t* text) {
  blk::Block* b = CreateBlock(scheme, "Proportional");
  if (b) BlockHarness::SetTexts(b, {text});
  return b;
}

// root: gain "a*2"; macro M { gain "m" }; table block with a cell "t"; variable "gone" unused.
struct PurgeTree {
  PurgeTree() {
    // The purge tests compare the names left in list order, so this order is part of their
    // expectations: with "gone" removed the rest must read a, m, t.
    for (const char16_t* name : {u"a", u"m", u"gone", u"t"}) h.scheme.variables->Append(name, 1.5);
    rootGain = Gain(&h.scheme, u"a*2");
    macro = new blk::Macro(&h.scheme);
    innerGain = Gain(macro->inner, u"m");
    table = static_cast<blk::TabletNonlinear*>(CreateBlock(&h.scheme, "TabletNonlinear"));
    // The count is set before the texts, so that the point with index 1 is there to take its
    // cells.
    table->SetPointCount(2);
    table->table.SetTexts(1, u"1", u"t/2");
  }
  // Declared first, so the scheme exists before the constructor body adds blocks to it. The
  // pointers below lead into that scheme and delete nothing; once a step calls Delete on a block,
  // its pointer must not be used again.
  BlockHarness h;
  blk::Block* rootGain;
  blk::Macro* macro;
  blk::Block* innerGain;
  blk::TabletNonlinear* table;
};

// The four variables shrink step by step: 4 to 3 when "gone" goes, still 3, then 2 without "m", 1
// without "t" and 0 without "a".
TEST(VariableUsage, PurgeOverASchemeTree) {
  PurgeTree tree;
  struct Step {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; they reach the tree
    // through the argument.
    void (*change)(PurgeTree&);
    int removed;
    std::vector<std::u16string> left;
  };
  const Step steps[] = {
      {"a variable no block uses goes; one used only in a macro or a table cell stays",
       [](PurgeTree&) {}, 1, {u"a", u"m", u"t"}},
      {"a second purge finds nothing", [](PurgeTree&) {}, 0, {u"a", u"m", u"t"}},
      {"the only user inside the macro deleted", [](PurgeTree& t) { t.innerGain->Delete(); }, 1, {u"a", u"t"}},
      {"the table cell no longer names it", [](PurgeTree& t) { t.table->table.SetTexts(1, u"1", u"2"); }, 1, {u"a"}},
      {"the last user deleted", [](PurgeTree& t) { t.rootGain->Delete(); }, 1, {}},
  };
  // Each step works on the tree the steps before it left, so neither their order nor their counts
  // can be changed one at a time.
  for (const Step& s : steps) {
    s.change(tree);
    EXPECT_EQ(PurgeUnusedVariables(&tree.h.scheme), s.removed) << s.what;
    EXPECT_EQ(Show(VariableNames(*tree.h.scheme.variables)), Show(s.left)) << s.what;
  }
}

TEST(VariableUsage, PurgeFromAnInnerSchemeWalksTheWholeTree) {
  PurgeTree tree;
  // Asked from the inner scheme, the purge still sees the root's users.
  EXPECT_EQ(PurgeUnusedVariables(tree.macro->inner), 1);
  // A walk limited to the inner scheme would find only "m" in use and remove three variables, "a",
  // "gone" and "t", instead of one.
  EXPECT_EQ(Show(VariableNames(*tree.h.scheme.variables)), "a,m,t");
  EXPECT_EQ(PurgeUnusedVariables(nullptr), 0);
}

// The name "k" is placed at three depths: twice in the root, once in the outer macro and once in a
// macro inside that. The block reading "other" sits beside a real user and must not be reported.
TEST(VariableUsage, ReferencesInTreeOrderAndBlocksById) {
  BlockHarness h;
  blk::Block* first = Gain(&h.scheme, u"k");
  auto* outer = new blk::Macro(&h.scheme);
  blk::Block* innerUser = Gain(outer->inner, u"k+1");
  Gain(outer->inner, u"other");
  auto* nested = new blk::Macro(outer->inner);
  blk::Block* deepest = Gain(nested->inner, u"sin(k)");
  // Created after both macros yet expected second in the result, which tells the promised order
  // from a walk that enters a macro as soon as it meets it.
  blk::Block* last = Gain(&h.scheme, u"2*k");

  std::vector<VariableReference> found = FindBlocksUsingName(&h.scheme, u"k");
  // Stops the test on a wrong count, because the loop below indexes the four expected entries by
  // the position in the result.
  ASSERT_EQ(found.size(), 4u);
  // Each scheme's own users first, then its inner schemes in block order.
  const VariableReference want[] = {
      {first, &h.scheme}, {last, &h.scheme}, {innerUser, outer->inner}, {deepest, nested->inner}};
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].block, want[i].block) << "reference " << i;
    EXPECT_EQ(found[i].scheme, want[i].scheme) << "reference " << i;
  }
  EXPECT_TRUE(FindBlocksUsingName(&h.scheme, u"sin").empty()) << "a function name is no variable";
  // The two are the user in the outer macro and the one in the macro nested in it; the two root
  // users are left out.
  EXPECT_EQ(FindBlocksUsingName(outer->inner, u"k").size(), 2u) << "a search from an inner scheme stays below it";
  EXPECT_TRUE(FindBlocksUsingName(nullptr, u"k").empty());

  EXPECT_EQ(FindBlockById(&h.scheme, deepest->id), deepest);
  EXPECT_EQ(FindBlockById(&h.scheme, nested->id), nested);
  EXPECT_EQ(FindBlockById(&h.scheme, 0), nullptr);
  // The id is copied out first, since the block must not be read after Delete.
  const int32_t goneId = deepest->id;
  deepest->Delete();
  EXPECT_EQ(FindBlockById(&h.scheme, goneId), nullptr) << "a block deleted after the list was filled";
}

// How a class's block is made to use the variable "uv" (or why it reads none).
enum class Use {
  Parameter,  // its first parameter text
  TableCell,  // a cell of its point table
  Inner,      // a block of its inner scheme
  Script,     // its script text
  Plugin,     // a parameter its plug-in declares
  None,       // it reads no scheme variable
};

// Ties a class name, spelled exactly as in the registry, to the way the test makes a block of that
// class read a variable.
struct ContractRow {
  const char* className;
  Use use;
};

// One row per registered class. A new block family adds its rows here; a class that reads scheme
// variables in any other way must report them through UsesName first.
const ContractRow kContract[] = {
    {"Point", Use::None}, {"LinkPoint", Use::None}, {"Comment", Use::None}, {"Substractor", Use::None},
    {"Summator", Use::None}, {"Multiplier", Use::None}, {"Divider", Use::None}, {"Macro", Use::Inner},
    {"MacroInput", Use::None}, {"MacroOutput", Use::None}, {"Proportional", Use::Parameter},
    {"Integral", Use::Parameter}, {"Differential", Use::Parameter}, {"Aperiodic", Use::Parameter},
    {"Forcing", Use::Parameter}, {"Oscillatory", Use::Parameter}, {"Delay", Use::Parameter},
    {"LimitBlock", Use::Parameter}, {"DeadZoneBlock", Use::Parameter}, {"Relay2", Use::Parameter},
    {"Relay3", Use::Parameter}, {"HistRelay2", Use::Parameter}, {"HistRelay3", Use::Parameter},
    {"Luft", Use::Parameter}, {"Quant", Use::Parameter}, {"Inrange", Use::Parameter},
    {"TabletNonlinear", Use::TableCell}, {"Friction", Use::Parameter}, {"Demultiplexer", Use::Parameter},
    {"Multiplexer", Use::Parameter}, {"IdentityGenerator", Use::Parameter}, {"SinGenerator", Use::Parameter},
    {"MeanderGenerator", Use::Parameter}, {"TriangleGenerator", Use::Parameter}, {"NoiseGenerator", Use::Parameter},
    {"TabletGenerator", Use::TableCell}, {"PAM", Use::Parameter}, {"PWM", Use::Parameter}, {"PFM", Use::Parameter},
    {"Math_fabs", Use::None}, {"Math_sqr", Use::None}, {"Math_sqrt", Use::None}, {"Math_pow", Use::None},
    {"Math_sign", Use::None}, {"Math_SafeLn", Use::None}, {"Math_exp", Use::None}, {"Math_sin", Use::None},
    {"Math_cos", Use::None}, {"Math_SafeTg", Use::None}, {"Math_Safectan", Use::None},
    {"Math_SafeArcsin", Use::None}, {"Math_atan", Use::None}, {"Math_SafeArccos", Use::None},
    {"Math_atan2", Use::None}, {"Math_lead", Use::None}, {"Math_len", Use::None}, {"Math_rot", Use::None},
    {"DigitalProportional", Use::Parameter}, {"DigitalIntegral", Use::Parameter},
    {"DigitalDifferential", Use::Parameter}, {"DigitalAperiodic", Use::Parameter}, {"MA", Use::Parameter},
    {"AndBlock", Use::None}, {"AndNotBlock", Use::None}, {"OrBlock", Use::None}, {"OrNotBlock", Use::None},
    {"XorBlock", Use::None}, {"NotBlock", Use::None}, {"RSTrigger", Use::None}, {"DTrigger", Use::None},
    {"JKTrigger", Use::None}, {"Counter", Use::Parameter}, {"Coder", Use::None}, {"Decoder", Use::None},
    {"StandbyMultivibrator", Use::Parameter}, {"IScript", Use::Script}, {"Fuzzy", Use::None},
    {"DLLBlock", Use::Plugin}, {"QuadroEncoder", Use::Parameter}, {"QuadroDecoder", Use::Parameter},
    {"UARTTransmitter", Use::None}, {"UARTReceiver", Use::None}, {"AVR", Use::None},
};

// The first row with the name wins, and null means the class has no row. The pointer leads into
// the constant table, so it stays valid for the whole run.
const ContractRow* FindRow(const char* className) {
  for (const ContractRow& row : kContract)
    if (std::strcmp(row.className, className) == 0) return &row;
  return nullptr;
}

// Guards the rows marked None: a class with a text parameter could name a variable there, so such
// a row would be wrong. It looks at the parameter list only, not at table cells, scripts or inner
// schemes.
bool HasTextParameter(blk::Block* b) {
  for (blk::Parameter* p = b->firstParameter; p; p = p->next)
    if (p->HasText()) return true;
  return false;
}

// Makes `b` use "uv" as the row says; the block that actually holds the use (the macro's inner
// block for Use::Inner), or null when the row reads none.
blk::Block* UseVariable(blk::Block* b, Use use) {
  // Static because its address goes to the declared parameter, which stays in the block after this
  // function returns.
  static double pluginValue = 0;
  switch (use) {
    case Use::Parameter:
      BlockHarness::SetTexts(b, {u"uv*2"});
      return b;
    case Use::TableCell: {
      // The two table classes are tried in turn. For a block of any other class the pointer stays
      // null, and the null result makes the caller report that the row's setting cannot be made.
      blk::PointTable* table = nullptr;
      if (auto* n = dynamic_cast<blk::TabletNonlinear*>(b)) table = &n->table;
      if (auto* g = dynamic_cast<blk::TabletGenerator*>(b)) table = &g->table;
      if (!table || !table->SetCount(2) || !table->SetTexts(1, u"1", u"uv")) return nullptr;
      return b;
    }
    case Use::Inner:
      return b->GetInnerScheme() ? Gain(b->GetInnerScheme(), u"uv") : nullptr;
    case Use::Script: {
      auto* script = dynamic_cast<blk::IScript*>(b);
      if (!script || !script->SetText("while (1) { y = uv*x; sync(); }")) return nullptr;
      return b;
    }
    case Use::Plugin: {
      auto* plugin = dynamic_cast<blk::DLLBlock*>(b);
      // Null both when the block is no plug-in block and when the parameter could not be declared.
      blk::Parameter* p = plugin ? plugin->AddDoubleParameter(u"K", &pluginValue, 0, 0) : nullptr;
      if (!p) return nullptr;
      p->SetText(u"uv");
      return b;
    }
    case Use::None:
      return nullptr;
  }
  // Every enumerator returns inside the switch; this return covers a value outside them.
  return nullptr;
}

// Checks the table against the registry both ways: each registered class needs a row and must
// behave as it says, and each row needs a registered class. The ASSERT checks end the whole test,
// so after one of them fails the remaining classes are not tried.
TEST(VariableUsage, EveryRegisteredClassReportsTheVariablesItReads) {
  std::vector<const char*> classes = RegisteredBlockClasses();
  ASSERT_FALSE(classes.empty());
  for (const char* className : classes) {
    SCOPED_TRACE(className);
    const ContractRow* row = FindRow(className);
    ASSERT_NE(row, nullptr) << "registered class without a row in the contract table";
    BlockHarness h;
    h.scheme.variables->Append(u"uv", 3.0);
    h.scheme.variables->Append(u"uv2", 4.0);  // a longer name sharing the prefix, used by none
    blk::Block* b = h.Create(className);
    ASSERT_NE(b, nullptr);
    blk::Block* user = UseVariable(b, row->use);
    if (row->use == Use::None) {
      EXPECT_FALSE(HasTextParameter(b)) << "the row says the class reads no variable, yet it has a text parameter";
      // Nothing reads either variable, so both "uv" and "uv2" go.
      EXPECT_EQ(PurgeUnusedVariables(&h.scheme), 2);
      continue;
    }
    ASSERT_NE(user, nullptr) << "the row's setting cannot be made";
    EXPECT_TRUE(user->UsesName(u"uv"));
    // Only "uv2" goes. A count of 0 would mean that the use of "uv" was also taken for a use of
    // the longer name; 2 would mean that the use was missed.
    EXPECT_EQ(PurgeUnusedVariables(&h.scheme), 1);
    EXPECT_EQ(Show(VariableNames(*h.scheme.variables)), "uv") << "the used variable stays with its value";
    ASSERT_NE(h.scheme.variables->first, nullptr);
    EXPECT_EQ(h.scheme.variables->first->value, 3.0);
    std::vector<VariableReference> refs = FindBlocksUsingName(&h.scheme, u"uv");
    ASSERT_EQ(refs.size(), 1u);
    // For a macro the user is the gain inside it, not the macro itself, so the search must name
    // the inner block.
    EXPECT_EQ(refs[0].block, user);
    // Deletes the created block rather than the user: for a macro this must take the inner gain,
    // and with it the last use of "uv", along.
    b->Delete();
    EXPECT_EQ(PurgeUnusedVariables(&h.scheme), 1) << "with the block deleted the variable goes";
  }
  for (const ContractRow& row : kContract) {
    bool registered = false;
    for (const char* className : classes) registered = registered || std::strcmp(className, row.className) == 0;
    EXPECT_TRUE(registered) << row.className << ": a row for a class that is not registered";
  }
}

TEST(VariableUsage, ScriptTextNamesWholeWordsOnly) {
  BlockHarness h;
  auto* script = static_cast<blk::IScript*>(h.Create("IScript"));
  ASSERT_NE(script, nullptr);
  // The script holds Windows-1251 bytes while the names asked for are UTF-16, so a match needs a
  // conversion. The Cyrillic word stands only in a script comment and is still expected to count
  // as used. The space after \xF4 also ends that escape.
  ASSERT_TRUE(script->SetText("x = gain2 + _k; // \xEA\xEE\xFD\xF4 k1\ny = k1;"));  // "коэф" in Windows-1251
  struct Case {
    const char16_t* name;
    bool used;
  } cases[] = {{u"gain2", true}, {u"gain", false}, {u"ain2", false}, {u"k", false}, {u"_k", true},
               {u"k1", true},    {u"коэф", true},  {u"коэ", false},  {u"", false},  {u"y", true}};
  // Letters, digits, underscores and Cyrillic letters all belong to a word: "k" is not found in
  // "_k" or "k1", nor "gain" or "ain2" in "gain2". The empty name is used by no script.
  for (const Case& c : cases) EXPECT_EQ(script->UsesName(c.name), c.used) << Utf8(c.name);
  // A null text is accepted and clears the script, so "y", found a moment ago, is no longer used.
  ASSERT_TRUE(script->SetText(nullptr));
  EXPECT_FALSE(script->UsesName(u"y"));
}

}  // namespace
