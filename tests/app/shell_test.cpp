// The shell's portable helpers: the command-line file name, the help path, the command table's
// enable rule and the scheme-tree walk.
#include "app/shell.h"

#include <gtest/gtest.h>

#include "app/commands.h"
#include "model/macro.h"
#include "model/points.h"
#include "model/scheme.h"

// Checks the shell's portable helpers by calling them directly with literal inputs, without
// creating a window. The string helpers run mostly through tables of input and expected result,
// where a failing row reports its index. The command tests look rules up in the real command table
// and judge them against hand-filled capability sets. The scheme tests build small trees on the
// stack, so each test starts from its own state and the order of the tests does not matter.
TEST(ShellTest, CommandLineFile) {
  struct Case {
    const char16_t* line;
    const char16_t* file;
  };
  // A quoted name ends at its closing quote or, lacking one, at the end of the line; an unquoted
  // name ends at the first space or tab. Empty quotes count as an empty name, so in the last row
  // b.dalv is not picked up in their place.
  const Case cases[] = {
      {u"\"C:\\My schemes\\Схема 1.dalv\"", u"C:\\My schemes\\Схема 1.dalv"},
      {u"  \t\"a b.dalv\" extra", u"a b.dalv"},
      {u"plain.dalv other.dalv", u"plain.dalv"},
      {u"\tplain.dalv\tother", u"plain.dalv"},
      {u"\"unterminated name.dalv", u"unterminated name.dalv"},
      {u"", u""},
      {u"   \t ", u""},
      {u"\"\"", u""},
      {u"  \"\" b.dalv", u""},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ParseCommandLineFile(cases[i].line), std::u16string(cases[i].file)) << "case " << i;
  EXPECT_EQ(ParseCommandLineFile(nullptr), u"");
  // A name longer than a path buffer is kept whole: the load reports it, nothing is cut.
  std::u16string longName(400, u'x');
  EXPECT_EQ(ParseCommandLineFile((u"\"" + longName + u"\"").c_str()), longName);
}

TEST(ShellTest, HelpFilePath) {
  struct Case {
    const char16_t* module;
    const char16_t* help;
  };
  // The file name after the last separator of either kind is replaced, as the mixed path in the
  // third row shows. A pipe is an ordinary character, and a bare or empty module path yields just
  // the help file's name.
  const Case cases[] = {
      {u"C:\\Program Files\\Dalv\\Dalv2023.exe", u"C:\\Program Files\\Dalv\\dalv2023.chm"},
      {u"/opt/dalv/Dalv2023.exe", u"/opt/dalv/dalv2023.chm"},
      {u"a|b\\c/Dalv2023.exe", u"a|b\\c/dalv2023.chm"},
      {u"pipe|Dalv2023.exe", u"pipe|dalv2023.chm"},
      {u"Dalv2023.exe", u"dalv2023.chm"},
      {u"", u"dalv2023.chm"},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(MakeHelpFilePath(cases[i].module, 260), std::u16string(cases[i].help)) << "case " << i;
  // The folder with its backslash takes 256 characters and dalv2023.chm another 12, which makes
  // 268. A buffer of 260 leaves 259 after the terminator.
  std::u16string deep = std::u16string(255, u'd') + u"\\x.exe";
  EXPECT_EQ(MakeHelpFilePath(deep.c_str(), 260).size(), 259u) << "cut to the buffer";
}

TEST(ShellTest, FileNamePart) {
  EXPECT_EQ(FileNamePart(u"C:\\a\\b c.dalv"), u"b c.dalv");
  EXPECT_EQ(FileNamePart(u"/x/y.dalv"), u"y.dalv");
  EXPECT_EQ(FileNamePart(u"y.dalv"), u"y.dalv");
  EXPECT_EQ(FileNamePart(u"dir\\"), u"");
}

TEST(ShellTest, EnableRuleFollowsTheActiveWindow) {
  int count = 0;
  const CommandRule* rules = GetCommandRules(&count);
  // With an empty table the loop over all rules below would pass without checking anything.
  ASSERT_GT(count, 0);
  ChildCapabilities none;
  ChildCapabilities editor;
  // canCopy stays unset here while analysis sets it, which is why CMD_COPY is expected to differ
  // between the two.
  editor.canSave = editor.isSchemeEditor = editor.hasScheme = true;
  ChildCapabilities analysis;
  analysis.hasScheme = analysis.canCopy = true;
  auto enabled = [&](int id, const ChildCapabilities& c) {
    for (int i = 0; i < count; ++i)
      if (rules[i].id == id) return IsCommandEnabled(rules[i], c);
    // Returning false alone would let an EXPECT_FALSE pass for an id that has no rule, so the
    // missing rule is recorded as a failure of its own.
    ADD_FAILURE() << "no rule for " << id;
    return false;
  };
  // Without a document window only the synthesis from a typed W(s) is enabled.
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(IsCommandEnabled(rules[i], none), rules[i].id == CMD_SYNTHESIZE_STRUCTURE) << "command " << rules[i].id;
  EXPECT_TRUE(enabled(CMD_SAVE, editor));
  EXPECT_TRUE(enabled(CMD_SAVE_AS, editor));
  EXPECT_FALSE(enabled(CMD_SAVE, analysis));
  EXPECT_TRUE(enabled(CMD_PLACE_BLOCK, editor));
  EXPECT_TRUE(enabled(CMD_CUT_LINK, editor));
  EXPECT_FALSE(enabled(CMD_PLACE_BLOCK, analysis));
  EXPECT_TRUE(enabled(CMD_COPY, analysis));
  EXPECT_FALSE(enabled(CMD_COPY, editor));
  // Commands of the scheme follow the window's capabilities.
  EXPECT_TRUE(enabled(CMD_TRANSIENT, editor));
  EXPECT_TRUE(enabled(CMD_DELETE_ALL_POINTS, editor));
  EXPECT_TRUE(enabled(CMD_DELETE_NESTED_POINTS, editor));
  EXPECT_FALSE(enabled(CMD_DELETE_ALL_POINTS, analysis));
  EXPECT_TRUE(enabled(CMD_FIND_POINT, editor));
  EXPECT_FALSE(enabled(CMD_FIND_POINT, analysis));
  // A command without a handler stays disabled whatever the window can do (every command of the
  // table has its handler now: an id of none stands for one).
  const CommandRule unhandled{1, EnableRule::HasScheme};
  EXPECT_FALSE(IsCommandHandled(unhandled.id));
  // The editor satisfies HasScheme, so only the missing handler can make this false.
  EXPECT_FALSE(IsCommandEnabled(unhandled, editor));
  EXPECT_TRUE(enabled(CMD_GENERATE_CODE, editor));
  // The frequency analyses follow the scheme; the synthesis from text needs no window.
  for (int id : {CMD_FREQUENCY_RESPONSE, CMD_POPOV, CMD_HODOGRAPH, CMD_SIMPLIFY, CMD_SYNTHESIZE_CONTROLLER,
                 CMD_TRANSFER_FUNCTION}) {
    EXPECT_TRUE(enabled(id, editor)) << id;
    EXPECT_TRUE(enabled(id, analysis)) << id;
    EXPECT_FALSE(enabled(id, none)) << id;
  }
  EXPECT_TRUE(enabled(CMD_SYNTHESIZE_STRUCTURE, none));
  EXPECT_TRUE(IsCommandHandled(CMD_CLOSE_PROGRAM));
  // The recent-file ids form a half-open range: the last handled one is first + limit - 1, and
  // first + limit is already outside.
  EXPECT_TRUE(IsCommandHandled(CMD_RECENT_FILE_FIRST + kRecentFileLimit - 1));
  EXPECT_FALSE(IsCommandHandled(CMD_RECENT_FILE_FIRST + kRecentFileLimit));
}

// Membership follows the parent links upwards, so setting parent is enough to build the tree. A
// scheme belongs to its own subtree, an ancestor does not belong to its descendant's, and null
// belongs to none.
TEST(ShellTest, SubtreeWalkReachesEveryDepth) {
  Scheme root, inner, deeper, other;
  inner.parent = &root;
  deeper.parent = &inner;
  EXPECT_TRUE(IsSchemeInSubtree(&root, &root));
  EXPECT_TRUE(IsSchemeInSubtree(&inner, &root));
  EXPECT_TRUE(IsSchemeInSubtree(&deeper, &root)) << "two levels down";
  EXPECT_TRUE(IsSchemeInSubtree(&deeper, &inner));
  EXPECT_FALSE(IsSchemeInSubtree(&inner, &deeper));
  EXPECT_FALSE(IsSchemeInSubtree(&other, &root));
  EXPECT_FALSE(IsSchemeInSubtree(nullptr, &root));
}

TEST(ShellTest, SchemeExtension) {
  struct Case {
    const char16_t* path;
    bool scheme;
  };
  // Case is ignored, and only a complete .dalv at the very end counts: a bare dalv without the dot
  // fails, as does a longer or shorter ending.
  const Case cases[] = {{u"a.dalv", true},        {u"C:\\x\\A.DALV", true}, {u"a.Dalv", true},
                        {u"a.txt", false},        {u"a.dalv.txt", false},   {u"dalv", false},
                        {u"a.dalvx", false},      {u"a.dal", false},        {u"", false}};
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(HasSchemeExtension(cases[i].path), cases[i].scheme) << "case " << i;
}

TEST(ShellTest, DeleteViewPointsOfTheTreeOrOnlyNested) {
  for (bool nestedOnly : {false, true}) {
    Scheme root;
    auto* top = new blk::Point(&root);
    auto* feed = new blk::LinkPoint(&root);
    // Wiring the input makes the full deletion remove a point that is still connected.
    top->inputs[0]->connected = feed->outputs[0];
    auto* macro = new blk::Macro(&root);
    new blk::Point(macro->GetInnerScheme());
    new blk::Point(macro->GetInnerScheme());
    // The full run deletes top and the macro's two points, 3 in all; the nested run deletes just
    // those two. The link point is never counted.
    EXPECT_EQ(DeleteViewPoints(&root, nestedOnly), nestedOnly ? 2 : 3) << nestedOnly;
    EXPECT_EQ(root.firstPoint != nullptr, nestedOnly) << nestedOnly;
    EXPECT_EQ(macro->GetInnerScheme()->firstPoint, nullptr) << nestedOnly;
    // CountBlocks covers the root's own level: top, feed and macro make 3, and losing top leaves
    // 2.
    EXPECT_EQ(root.CountBlocks(), nestedOnly ? 3 : 2) << nestedOnly;
  }
}
