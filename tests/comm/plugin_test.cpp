// The plug-in loader against the test plug-in (tests/comm/plugin, built beside this program): one
// library for two spellings of a path, the missing-export and not-found messages, the search that
// never looks into the current folder or at UNC paths, the port counters of create, the host
// table's range checks and its declarations refused outside create, unloading with a fresh
// initialisation on reload, an InitDalvPlugin that throws, and case-sensitive paths on Linux.
#include "comm/plugin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "comm/dll_block.h"
#include "model/parameter.h"
#include "platform/dynamic_library.h"
#include "platform/file.h"
#include "platform/system.h"
#include "plugin_support.h"
#include "support/block_harness.h"
#include "support/fixtures.h"

// Loads the built plug-ins through LoadPlugin and checks the result from three sides: the returned
// PluginLibrary, the host's list through GetFirstPluginLibrary, and the counters inside the module
// through PluginCallLog. LoadPlugin returns a library that holds no reference yet, so a test adds
// its own, directly or through PluginFixture, and the last Release takes the library off the list
// before the next test. A RecordingNotifier collects the messages of the loader. The tests that
// create blocks also call the host table directly, in the place of a plug-in.
TEST(PluginLoader, TwoSpellingsShareOneLibrary) {
  RecordingNotifier notifier;
  std::u16string path = TestPluginPath("test_plugin");
#ifdef _WIN32
  std::u16string other = path;
  // The last 15 characters are "test_plugin.dll"; only their letter case changes, which Windows
  // ignores in file names.
  other.replace(other.size() - 15, 15, u"TEST_PLUGIN.DLL");
#else
  std::u16string other = TestPluginFolder() + u"/./test_plugin.so";
#endif
  PluginLibrary* first = LoadPlugin(path.c_str());
  ASSERT_NE(first, nullptr) << Utf8(path);
  first->AddReference();
  // This second load adds no reference: the single Release below still empties the list.
  EXPECT_EQ(LoadPlugin(other.c_str()), first);
  // The counter lives in the module, so 1 shows that the second LoadPlugin did not run
  // InitDalvPlugin again.
  EXPECT_EQ(PluginCallLog(path)[LOG_INITS], 1);
  ASSERT_EQ(first->kinds.size(), 3u);
  // Kinds keep the order of registration: sum is 0, ramp 1, three 2.
  EXPECT_STREQ(first->kinds[1].kindId, "ramp");
  EXPECT_NE(first->FindKind("three"), nullptr);
  EXPECT_EQ(first->FindKind("none"), nullptr);
  EXPECT_TRUE(notifier.Messages().empty());
  first->Release();
  EXPECT_EQ(GetFirstPluginLibrary(), nullptr);
}

// The plug-in opens but has no BlockTick, so the load must give null, show exactly one message and
// leave nothing on the list.
TEST(PluginLoader, MissingExportIsNamedAndNothingStays) {
  RecordingNotifier notifier;
  std::u16string path = TestPluginPath("test_plugin_notick");
  EXPECT_EQ(LoadPlugin(path.c_str()), nullptr);
  ASSERT_EQ(notifier.Messages().size(), 1u);
  EXPECT_EQ(notifier.Messages()[0], u"Отсутствует функция \"BlockTick\" в DLL-библиотеке \"" +
                                        NormalisePath(path.c_str()) + u"\"!");
  EXPECT_EQ(GetFirstPluginLibrary(), nullptr);
  notifier.Clear();
  // The message names only the part after the last backslash, on Linux too, and keeps the stored
  // ".dll".
  EXPECT_EQ(LoadPlugin(u"C:\\nowhere\\absent_plugin.dll"), nullptr);
  ASSERT_EQ(notifier.Messages().size(), 1u);
  EXPECT_EQ(notifier.Messages()[0], u"Файл плагина \"absent_plugin.dll\" нигде не найден!");
}

TEST(PluginLoader, NeverSearchesTheCurrentFolderOrUncPaths) {
  RecordingNotifier notifier;
  // A copy of the plug-in under another name in a folder that is only the current one.
  std::u16string folder = ScratchPath(u"cwd_plugins");
  std::u16string copy = folder + kPathSeparator + u"cwd_plugin" + kTestPluginExtension;
  std::string bytes = ReadFileBytes(TestPluginPath("test_plugin"));
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(MakeFolder(folder));
  WriteFileBytes(copy, bytes);
  std::u16string before = GetCurrentFolder();
  ASSERT_TRUE(SetCurrentFolder(folder.c_str()));
  // The stored ".dll" is tried as ".so" on Linux, so this name would match the copy on both
  // systems if the current folder were searched.
  EXPECT_EQ(LoadPlugin(u"cwd_plugin.dll"), nullptr);
  EXPECT_EQ(LoadPlugin(u".\\cwd_plugin.dll"), nullptr);
  // Windows does not remove a folder that is the current one of a process, so the old folder comes
  // back first, and the copy goes before its folder because only an empty folder can be removed.
  SetCurrentFolder(before.c_str());
  DeleteFileAt(copy.c_str());
  RemoveFolder(folder);

  // A network share, two device prefixes and a bare name: whatever is stored, each candidate must
  // be a local absolute path.
  for (const char16_t* stored : {u"\\\\server\\share\\p.dll", u"\\\\?\\C:\\p.dll", u"\\\\.\\C:\\p.dll", u"p.dll"}) {
    for (const std::u16string& candidate : PluginCandidates(stored)) {
      EXPECT_FALSE(candidate.size() > 1 && candidate[0] == u'\\' && candidate[1] == u'\\') << Utf8(candidate);
      EXPECT_TRUE(IsLocalAbsolutePath(candidate.c_str())) << Utf8(candidate);
    }
  }
  // Beside the program: the name, "plugin" + the name, the subfolder "plugin".
  std::vector<std::u16string> candidates = PluginCandidates(u"D:\\elsewhere\\x.dll");
  ASSERT_GE(candidates.size(), 3u);
  std::u16string program = GetExecutableFolder() + kPathSeparator;
#ifdef _WIN32
  EXPECT_EQ(candidates[0], u"D:\\elsewhere\\x.dll");
  // On Windows the stored absolute path comes first; without it the indexes match those of the
  // Linux branch.
  candidates.erase(candidates.begin());
  EXPECT_EQ(candidates[0], program + u"x.dll");
  EXPECT_EQ(candidates[2], program + u"plugin\\x.dll");
#else
  // On Linux a drive path is no candidate itself, so the list starts beside the program, with
  // ".dll" replaced by ".so".
  EXPECT_EQ(candidates[0], program + u"x.so");
  EXPECT_EQ(candidates[1], program + u"pluginx.so");
  EXPECT_EQ(candidates[2], program + u"plugin/x.so");
#endif
  // The name alone is 304 characters with its extension, so no candidate holding it fits into 259;
  // an empty list passes too.
  std::u16string longName(300, u'a');
  for (const std::u16string& candidate : PluginCandidates((longName + u".dll").c_str()))
    EXPECT_LE(candidate.size(), 259u) << "over-long candidates are skipped";
}

// The block starts with two inputs, as if it had been loaded with ports. The create call of
// "three" adds three: the first two calls take over inputs 0 and 1, and the third appends input 2.
TEST(PluginLoader, CreateRenamesPortsThenAppends) {
  PluginFixture f("test_plugin");
  auto* block = f.h.Add<blk::DLLBlock>();
  new blk::Input(block, u"old", u"old");
  new blk::Input(block, u"old", nullptr);
  block->SetLibrary(f.library);
  ASSERT_TRUE(block->CreatePluginBlock(*f.library->FindKind("three")));
  std::vector<int32_t> log = PluginCallLog(f.path);
  // These slots hold what AddInput returned inside the plug-in, which is the index of the port
  // whether it was renamed or appended.
  EXPECT_EQ(log[LOG_ADD0], 0);
  EXPECT_EQ(log[LOG_ADD1], 1);
  EXPECT_EQ(log[LOG_ADD2], 2);
  ASSERT_EQ(block->InputCount(), 3);
  EXPECT_EQ(std::u16string(block->inputs[0]->name), u"a");
  // CreateThree passes NULL as the description, and that replaces the "old" text instead of
  // keeping it.
  EXPECT_EQ(block->inputs[0]->description, nullptr);
  EXPECT_EQ(std::u16string(block->inputs[2]->name), u"c");

  const PluginHostCallbacks* host = GetPluginHostCallbacks();
  f.h.Feed(block, 2, 4.5);
  EXPECT_EQ(host->GetInput(block, 2), 4.5);
  // Valid indexes are 0 to 2, so -1 and 3 test both edges: a plug-in gets 0.0 there.
  EXPECT_EQ(host->GetInput(block, -1), 0.0);
  EXPECT_EQ(host->GetInput(block, 3), 0.0);
  host->SetOutput(block, 3, 1.0);  // no such output: ignored
  EXPECT_EQ(host->GetMainWindow(), nullptr);
  EXPECT_EQ(host->ShowPropertyDialog(block, nullptr, nullptr), 0);
  EXPECT_EQ(host->RegisterBlockKind(nullptr, "late", nullptr), nullptr) << "only during InitDalvPlugin";
}

TEST(PluginLoader, LastReleaseUnloadsAndReloadInitialisesAgain) {
  std::u16string path = TestPluginPath("test_plugin");
  PluginLibrary* library = LoadPlugin(path.c_str());
  ASSERT_NE(library, nullptr);
  library->AddReference();
  library->AddReference();
  // The count goes from 2 to 1 here and to 0 at the next Release, which alone may unload.
  library->Release();
  EXPECT_EQ(GetFirstPluginLibrary(), library) << "one reference is left";
  library->Release();
  EXPECT_EQ(GetFirstPluginLibrary(), nullptr);
  PluginLibrary* again = LoadPlugin(path.c_str());
  ASSERT_NE(again, nullptr);
  again->AddReference();
  // The counters are static data of the module, so they restart at 0 only if it really left
  // memory; a module still loaded would show 2.
  EXPECT_EQ(PluginCallLog(path)[LOG_INITS], 1) << "a fresh load of the module";
  again->Release();
}

TEST(PluginLoader, InitThatThrowsIsUndoneAndTheNextLoadInitialises) {
  RecordingNotifier notifier;
  std::u16string path = TestPluginPath("test_plugin_throwing_init");
  // The test's own handle keeps the module, and so its call counters, across the two loads.
  void* held = OpenDynamicLibrary(NormalisePath(path.c_str()).c_str());
  ASSERT_NE(held, nullptr);
  PluginLibrary* failed = nullptr;
  // The exception has to stop inside LoadPlugin, which reports the failure as null.
  EXPECT_NO_THROW(failed = LoadPlugin(path.c_str()));
  EXPECT_EQ(failed, nullptr);
  EXPECT_EQ(GetFirstPluginLibrary(), nullptr) << "unlinked and unloaded";
  // The plug-in throws only while its counter is 1. The held handle kept that 1, so this call
  // counts to 2 and runs through; a freshly loaded module would count to 1 and throw again.
  PluginLibrary* library = LoadPlugin(path.c_str());
  ASSERT_NE(library, nullptr);
  library->AddReference();
  EXPECT_EQ(PluginCallLog(path)[LOG_INITS], 2) << "the second load initialises afresh";
  // "sum" was registered before the throw, so a leftover would make four kinds.
  EXPECT_EQ(library->kinds.size(), 3u) << "no kind left over from the failed call";
  library->Release();
  CloseDynamicLibrary(held);
  EXPECT_TRUE(notifier.Messages().empty());
}

#ifndef _WIN32
// Linux file names keep their letter case: two spellings are two files and two libraries.
TEST(PluginLoader, PathsDifferingInCaseAreTwoFilesOnLinux) {
  std::u16string folder = ScratchPath(u"case_plugins");
  ASSERT_TRUE(MakeFolder(folder));
  std::string bytes = ReadFileBytes(TestPluginPath("test_plugin"));
  ASSERT_FALSE(bytes.empty());
  const std::u16string lower = folder + u"/case_plugin.so", upper = folder + u"/CASE_PLUGIN.so";
  // Two separate copies and not links: the Linux loader knows a file by its inode and would give
  // one module for two links.
  WriteFileBytes(lower, bytes);
  WriteFileBytes(upper, bytes);
  PluginLibrary* first = LoadPlugin(lower.c_str());
  ASSERT_NE(first, nullptr);
  first->AddReference();
  // The first library is still referenced here, so a comparison that ignored case would find it
  // and return it.
  PluginLibrary* second = LoadPlugin(upper.c_str());
  ASSERT_NE(second, nullptr);
  second->AddReference();
  EXPECT_NE(first, second);
  EXPECT_EQ(second->path, upper);
  EXPECT_EQ(PluginCallLog(upper)[LOG_INITS], 1) << "its own module, initialised";
  second->Release();
  first->Release();
  EXPECT_EQ(GetFirstPluginLibrary(), nullptr);
  DeleteFileAt(lower.c_str());
  DeleteFileAt(upper.c_str());
  RemoveFolder(folder);
}
#endif

// Entries 3, 5 and 7 to 10 work inside the kind's create call only: outside it a plug-in cannot
// grow its block (entries 4 and 6 keep working on the ports it has).
TEST(PluginLoader, PortsAndParametersAreDeclaredOnlyDuringCreate) {
  PluginFixture f("test_plugin");
  ASSERT_NE(f.library, nullptr);
  auto* block = f.h.Add<blk::DLLBlock>();
  block->SetLibrary(f.library);
  // The declarations of "sum" work because they run inside this call: two inputs, one output and
  // four parameters, the counts that must still hold at the end.
  ASSERT_TRUE(block->CreatePluginBlock(*f.library->FindKind("sum")));
  ASSERT_EQ(block->InputCount(), 2);
  ASSERT_EQ(block->OutputCount(), 1);
  auto parameterCount = [&] {
    int n = 0;
    for (blk::Parameter* p = block->firstParameter; p; p = p->next) ++n;
    return n;
  };
  ASSERT_EQ(parameterCount(), 4);

  const PluginHostCallbacks* host = GetPluginHostCallbacks();
  static const dalv_char16 kName[] = {'x', 0};
  double d = 0;
  int32_t i = 0;
  dalv_bool b = 0;
  // The six calls run while this table is filled, before the first check. A refused port gives -1
  // and a refused parameter null.
  const struct {
    const char* entry;
    bool refused;
  } cases[] = {
      {"3 AddInput", host->AddInput(block, kName, nullptr) == -1},
      {"5 AddOutput", host->AddOutput(block, kName, nullptr) == -1},
      {"7 AddDoubleParameter", host->AddDoubleParameter(block, kName, &d, 0, 1) == nullptr},
      {"8 AddIntParameter", host->AddIntParameter(block, kName, &i, 0, 1) == nullptr},
      {"9 AddChoiceParameter", host->AddChoiceParameter(block, kName, &i, kName) == nullptr},
      {"10 AddBoolParameter", host->AddBoolParameter(block, kName, &b) == nullptr},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.refused) << c.entry;
  // A refusal by return value is not enough: the counts show that no entry added something and
  // then reported failure.
  EXPECT_EQ(block->InputCount(), 2);
  EXPECT_EQ(block->OutputCount(), 1);
  EXPECT_EQ(parameterCount(), 4);
  f.h.Feed(block, 1, 3.0);
  EXPECT_EQ(host->GetInput(block, 1), 3.0);
  host->SetOutput(block, 0, 2.5);
  EXPECT_EQ(block->outputs[0]->value, 2.5);
}
