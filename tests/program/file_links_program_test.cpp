// Saving a scheme opened under another name of its file, driven by a user's keys: through a
// symbolic link the save writes the file the link leads to, and a file of several names (hard
// links) is written in place, so every name holds the saved scheme.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "program_runner.h"
#include "support/file_links.h"

namespace {

std::u16string LinkTestPath(const std::wstring& path) { return std::u16string(path.begin(), path.end()); }

// One case: the second name made by `makeLink` for the file.
struct SecondName {
  const char* what;
  bool (*makeLink)(const std::u16string& link, const std::u16string& target);
  bool symbolic;
};
const SecondName kSecondNames[] = {{"a symbolic link", &MakeSymbolicLink, true}, {"a hard link", &MakeHardLink, false}};

// Deletes the second name alone (Wine's DeleteFileW of a symbolic link deletes its file).
void DeleteSecondName(const SecondName& name, const std::wstring& link) {
  if (name.symbolic) EXPECT_TRUE(DeleteSymbolicLink(LinkTestPath(link)));
  else DeleteFileW(link.c_str());
}

// Ctrl+O of the second name, every block moved, Ctrl+S: both names hold the saved scheme and are
// one file still. Then another program writes the file under its first name: the next Ctrl+S asks
// «… изменен другой программой. Перезаписать?», and a save that follows its own asks nothing.
TEST_F(ProgramTest, ASaveUnderAnotherNameOfTheFileWritesTheFileItself) {
  for (const SecondName& name : kSecondNames) {
    SCOPED_TRACE(name.what);
    const std::wstring file = TempFolder() + L"dalv linked scheme.dalv";
    const std::wstring link = TempFolder() + L"dalv second name.dalv";
    const std::string original = ReadBytes(DALV_PLOOP_PATH);
    WriteBytes(file, original);
    ASSERT_TRUE(name.makeLink(LinkTestPath(link), LinkTestPath(file)));
    ASSERT_EQ(ReadBytes(link), original);

    Program program(L"", {link});
    ASSERT_TRUE(program.Started());
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    HWND untitled = DocumentTitled(main, L"<Без имени>");
    ASSERT_NE(untitled, nullptr);
    ASSERT_TRUE(ClickCaption(untitled));
    program.TakeInput();
    UserChord(VK_CONTROL, 'O');
    program.TakeInput();
    HWND document = DocumentTitled(main, L"dalv second name.dalv");
    ASSERT_NE(document, nullptr) << "opened under the second name";
    const auto moveEveryBlock = [&] {
      ASSERT_TRUE(ClickCaption(document));
      program.TakeInput();
      UserChord(VK_CONTROL, 'A');
      UserKey(VK_RIGHT);
      program.TakeInput();
    };
    moveEveryBlock();
    UserChord(VK_CONTROL, 'S');
    program.TakeInput();
    EXPECT_FALSE(program.HasMessageBox());
    const std::string saved = ReadBytes(file);
    EXPECT_EQ(saved.compare(0, 8, "dalv2023"), 0);
    EXPECT_NE(saved, original) << "the file itself holds the moved blocks";
    EXPECT_EQ(ReadBytes(link), saved);
    EXPECT_TRUE(IsSameFile(LinkTestPath(link).c_str(), LinkTestPath(file).c_str())) << "one file under both names";
    EXPECT_EQ(Lines(program.Dump(main), "child"),
              std::vector<std::string>{u8"0\tEditorForm\tdalv second name.dalv\t0\t0\t7"});

    // Another program writes the file under its first name, in place.
    const std::string other = ReadBytes(DALV_EXAMPLE_PATH);
    WriteBytes(file, other);
    moveEveryBlock();
    UserChord(VK_CONTROL, 'S');
    EXPECT_EQ(program.AnswerMessageBox(IDYES), L"Файл \"" + link + L"\" изменен другой программой. Перезаписать?");
    program.TakeInput();
    const std::string resaved = ReadBytes(file);
    EXPECT_NE(resaved, other);
    EXPECT_EQ(ReadBytes(link), resaved);
    moveEveryBlock();
    UserChord(VK_CONTROL, 'S');
    program.TakeInput();
    EXPECT_FALSE(program.HasMessageBox()) << "its own save asks nothing";
    EXPECT_NE(ReadBytes(file), resaved);
    EXPECT_TRUE(IsSameFile(LinkTestPath(link).c_str(), LinkTestPath(file).c_str()));
    EXPECT_EQ(program.CloseAndWait(main), 0u);
    DeleteSecondName(name, link);
    DeleteFileW(file.c_str());
  }
}

// "Сохранить как…" onto a second name of another file (chosen in the application menu by the
// keyboard): that file holds the saved scheme under both its names, which stay one file. A symbolic
// link whose file does not exist yet gets that file, and stays a link leading to it.
TEST_F(ProgramTest, SaveAsOntoAnotherNameOfAFileWritesTheFileItself) {
  struct Case {
    SecondName name;
    bool fileThere;
  };
  const Case cases[] = {{kSecondNames[0], true},
                        {kSecondNames[1], true},
                        {{"a symbolic link whose file does not exist yet", &MakeSymbolicLink, true}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.what);
    const std::wstring shown = TempFolder() + L"dalv shown scheme.dalv";
    const std::wstring file = TempFolder() + L"dalv written over.dalv";
    const std::wstring link = TempFolder() + L"dalv written over link.dalv";
    const std::string ploop = ReadBytes(DALV_PLOOP_PATH), stepLag = ReadBytes(DALV_EXAMPLE_PATH);
    WriteBytes(shown, ploop);
    WriteBytes(file, stepLag);
    ASSERT_TRUE(c.name.makeLink(LinkTestPath(link), LinkTestPath(file)));
    // Linked while the file was there: Wine tells a link is made by its file.
    if (!c.fileThere) {
      ASSERT_TRUE(DeleteFileW(file.c_str()));
    }

    Program program(L"\"" + shown + L"\"", {link});
    ASSERT_TRUE(program.Started());
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    HWND document = DocumentTitled(main, L"dalv shown scheme.dalv");
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(ClickCaption(document));
    program.TakeInput();
    ChooseSaveAsByKeys();
    program.TakeInput();
    EXPECT_FALSE(program.HasMessageBox());
    EXPECT_EQ(Lines(program.Dump(main), "child"),
              std::vector<std::string>{u8"0\tEditorForm\tdalv written over link.dalv\t0\t0\t7"});
    EXPECT_EQ(ReadBytes(file), ploop) << "the file itself holds the saved scheme";
    EXPECT_EQ(ReadBytes(link), ploop);
    EXPECT_TRUE(IsSameFile(LinkTestPath(link).c_str(), LinkTestPath(file).c_str())) << "one file under both names";
    EXPECT_EQ(ReadBytes(shown), ploop);
    EXPECT_EQ(program.CloseAndWait(main), 0u);
    DeleteSecondName(c.name, link);
    DeleteFileW(file.c_str());
    DeleteFileW(shown.c_str());
  }
}

}  // namespace
