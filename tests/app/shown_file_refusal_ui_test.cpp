// Every writer of a user's file refuses a scheme a document window shows, under its own name or
// another name of the file (a symbolic or a hard link, the other mount point of its file system),
// with the words "Сохранить как…" says, and writes nothing.
#include "app/shown_file_refusal.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/table_export.h"
#include "app_test_env.h"
#include "codegen/code_viewer.h"
#include "frequency_test_env.h"
#include "fuzzy/fuzzy_block.h"
#include "fuzzy/fuzzy_dialog_ui.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "platform/file.h"
#include "platform/safe_write.h"
#include "script/builtins.h"
#include "script/script_text.h"
#include "support/file_links.h"
#include "support/fixtures.h"
#include "support/scratch_file_system.h"
#include "support/script_builtins.h"
#include "ui/edits.h"

namespace {

void PressFisSave(FuzzyDialog* dialog) {
  HWND button = dialog->fisButtons[1]->hwnd;
  SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

// The script's own spelling of a path: forward slashes, which a script string keeps as they are.
std::u16string ForwardSlashed(std::u16string path) {
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  return path;
}

void FuzzyChangeIgnored(void*) {}

// The editor shows a copy of the example scheme; every writer is pointed at that file, under its
// own name, through a symbolic link to it, by a hard link of it, and (where the test may mount a
// file system: as root) by the other folder its file system is mounted at.
TEST(ShownFileRefusal, EveryWriterRefusesASchemeAWindowShows) {
  MainForm* main = TheMainForm();
  ScopedProgramNotifier notifier;
  g_appDialogs.messages.clear();
  g_appDialogs.messageAnswer = IDOK;
  ScratchFileSystem system(ScratchPath(u"shown scheme file system"));
  const std::u16string folder = system.Mounted() ? system.Folder() : ScratchPath(u"");
  std::optional<ScratchFileSystem> again;
  if (system.Mounted()) again.emplace(ScratchPath(u"shown scheme file system again"), folder);
  const std::u16string shown = folder + u"shown scheme.dalv";
  const std::string scheme = ReadFileBytes(std::u16string(DALV_EXAMPLE_PATH_U));
  ASSERT_GT(scheme.size(), 8u);
  ASSERT_EQ(WriteFileSafely(shown.c_str(), scheme.data(), static_cast<int64_t>(scheme.size())), SafeWriteResult::Ok);
  SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
  PumpPending();
  auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->LoadFromFile(shown.c_str()));
  const std::u16string link = folder + u"shown scheme link.dalv";
  ASSERT_TRUE(MakeSymbolicLink(link, shown));
  const std::u16string secondName = folder + u"shown scheme second name.dalv";
  ASSERT_TRUE(MakeHardLink(secondName, shown));
  std::vector<std::u16string> names = {shown, link, secondName};
  if (again && again->Mounted()) names.push_back(again->Folder() + u"shown scheme.dalv");

  // The writers, each given the path the user chose; the refusal's path as the writer names it.
  auto* code = new CodeViewerForm("int x;\r\n", u"c");
  Scheme fuzzyScheme;
  BuildBlockPalette();
  auto* fuzzyBlock = static_cast<blk::Fuzzy*>(CreateBlock(&fuzzyScheme, "Fuzzy"));
  fuzzyBlock->OnInsert();
  auto* fuzzyDialog = new FuzzyDialog(fuzzyBlock, &FuzzyChangeIgnored, nullptr);
  ShowWindow(fuzzyDialog->hwnd, SW_SHOW);
  PumpPending();
  // The radio notifications of its construction arrive before its first timer tick.
  for (int i = 0; i < 100 && fuzzyDialog->startupGuard; ++i) {
    Sleep(10);
    PumpPending();
  }
  SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
  PumpPending();
  auto* untitled = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_TRUE(untitled && untitled != editor);
  const std::u16string lastExport = g_exportFileName;
  script_test::CapturingConsole console;

  struct Writer {
    const char* what;
    std::function<void(const std::u16string&)> write;
    bool asksForTheFile;  // the script names its file itself
  };
  const Writer writers[] = {
      {"\"Сохранить как…\" of another window", [&](const std::u16string&) { untitled->Save(true); }, true},
      {"\"Экспорт в Excel\"",
       [](const std::u16string&) { EXPECT_FALSE(ExportTable([](CStream& s) { return s.WriteUInt16(u'x'); })); },
       true},
      {"the code window's save", [&](const std::u16string&) { code->Save(false); }, true},
      {"the \".fis\" save", [&](const std::u16string&) { PressFisSave(fuzzyDialog); }, true},
      {"the script's show",
       [](const std::u16string& path) {
         CScriptEngine engine;
         engine.RegisterBuiltins();
         const std::string script = "show(5, '" + WideToScriptText(path.c_str()) + "');";
         engine.ExecuteList(engine.AddText("main", script.c_str())->text);
         EXPECT_FALSE(engine.errorFlag) << "a warning: the script goes on";
       },
       false},
  };
  for (const std::u16string& name : names) {
    for (const Writer& w : writers) {
      SCOPED_TRACE(std::string(w.what) + " onto " + Utf8(name));
      g_appDialogs.messages.clear();
      console.output.clear();
      const std::u16string chosen = w.asksForTheFile ? name : ForwardSlashed(name);
      g_appDialogs.saveAnswers = {chosen};
      const int dialogs = g_appDialogs.saveDialogs;
      w.write(chosen);
      const std::u16string words =
          u"Файл \"" + chosen + u"\" открыт в другом окне! Закройте его или выберите другое имя.";
      if (w.asksForTheFile) {
        EXPECT_EQ(g_appDialogs.saveDialogs, dialogs + 1);
        EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{words});
      } else {
        EXPECT_TRUE(g_appDialogs.messages.empty());
        EXPECT_EQ(console.output, WideToScriptText(words.substr(0, words.size() - 1).c_str()) +
                                      "! File main, line 1\r\n5");
      }
      EXPECT_EQ(ReadFileBytes(shown), scheme) << "nothing written";
      EXPECT_FALSE(FileExists((shown + u".tmp").c_str()));
    }
  }
  EXPECT_EQ(g_exportFileName, lastExport) << "a refused name is not offered again";
  EXPECT_FALSE(editor->modified);
  EXPECT_TRUE(untitled->fileName.empty()) << "the refused window keeps its own name";

  DestroyWindow(fuzzyDialog->hwnd);
  EXPECT_TRUE(DeleteSymbolicLink(link));
  DeleteFileAt(secondName.c_str());
  CloseAllChildren();
  DeleteFileAt(shown.c_str());
}

}  // namespace
