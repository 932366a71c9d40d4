// The plug-in block's dialog on the real main window: placing opens it; "Обзор" loads the test
// plug-in; kinds applied one after another (surplus outputs go with their links, the caption comes
// back to "DLL"); the two refusals; the plug-in's settings through the host's parameter dialog, with
// the main window as entry 2's answer; closing, which unloads a library no block holds; and "Применить"
// offered at once when the dialog opens on an applied kind.
#include <windows.h>

#include "comm/dll_block_ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/main_form.h"
#include "app_test_env.h"
#include "comm/plugin.h"
#include "model/parameter.h"
#include "model/scheme.h"
#include "platform/wide.h"
#include "support/block_harness.h"
#include "support/modal_steps_ui.h"
#include "support/test_blocks.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "ui/buttons.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/spin_edit.h"

namespace {

// Counters of the test plug-in's log (see tests/comm/plugin/test_plugin.c).
enum { kLogMainWindow = 8, kLogDialogResult = 9, kLogDialogs = 10, kLogCount = 11 };

std::u16string PluginBesideTests(const char16_t* name) {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::u16string path = AsU16(module);
  return path.substr(0, path.find_last_of(u'\\') + 1) + name + u".dll";
}

int32_t PluginLog(PluginLibrary* library, int index) {
  using LogFn = void (*)(int32_t*, int32_t);
  auto log = reinterpret_cast<LogFn>(library->GetExport("TestPluginCallLog"));
  int32_t counters[kLogCount] = {};
  if (log) log(counters, kLogCount);
  return counters[index];
}

bool Loaded(const std::u16string& fileName) {
  for (PluginLibrary* library = GetFirstPluginLibrary(); library; library = library->next)
    if (library->path.size() >= fileName.size() &&
        library->path.compare(library->path.size() - fileName.size(), fileName.size(), fileName) == 0)
      return true;
  return false;
}

void Command(blk::DLLBlockDialog* d, int command) { SendMessageW(d->hwnd, WM_COMMAND, command, 0); }

void ApplyKindAt(blk::DLLBlockDialog* d, int item) {
  d->kindList->SelectItem(item);
  Command(d, blk::kCmdApplyKind);
}

void CountCall(void* count) { ++*static_cast<int*>(count); }

class DllBlockDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_appDialogs.messages.clear();
    g_appDialogs.openAnswers.clear();
    InstallPluginWindowHooks();
  }
  void TearDown() override {
    scheme.Clear();
    PumpPending();
  }
  Scheme scheme;
};

}  // namespace

TEST_F(DllBlockDialogTest, KindsAppliedFromABrowsedPlugin) {
  auto* block = new blk::DLLBlock(&scheme);
  block->displayName = u"DLL-плагин";
  auto* reader = new PlainBlock(&scheme, 3, 0);
  g_appDialogs.openAnswers = {PluginBesideTests(u"test_plugin")};
  int changes = 0;
  HWND mainWindow = TheMainForm()->hwnd;
  DriveModal({
      [&] {
        auto* d = OpenForm<blk::DLLBlockDialog>();
        if (!d) return false;
        EXPECT_FALSE(IsWindowEnabled(d->settingsButton->hwnd)) << "no plug-in block yet";
        Command(d, blk::kCmdApplyKind);
        EXPECT_EQ(g_appDialogs.messages.back(), u"Необходимо выбрать блок из списка!");
        Command(d, blk::kCmdBrowsePlugin);
        EXPECT_NE(block->library, nullptr);
        EXPECT_EQ(d->kindList->Send(LVM_GETITEMCOUNT, 0, 0), 3);
        ApplyKindAt(d, 2);  // "Three": three inputs, three outputs, its caption
        EXPECT_EQ(block->OutputCount(), 3);
        EXPECT_EQ(block->caption, u"Три");
        for (int i = 0; i < 3; ++i) BlockHarness::Connect(block, i, reader, i);
        ApplyKindAt(d, 0);  // "Sum": one output, no caption of its own
        EXPECT_EQ(block->OutputCount(), 1);
        EXPECT_EQ(block->caption, u"DLL");
        EXPECT_TRUE(reader->inputs[0]->IsConnected());
        EXPECT_FALSE(reader->inputs[1]->IsConnected()) << "the links of the outputs that went";
        EXPECT_FALSE(reader->inputs[2]->IsConnected());
        EXPECT_TRUE(IsWindowEnabled(d->settingsButton->hwnd));
        PostMessageW(d->hwnd, WM_COMMAND, blk::kCmdPluginSettings, 0);
        return true;
      },
      [&] {  // the host's parameter dialog over the plug-in's parameters
        auto* p = OpenForm<StdPropertyDialog>();
        if (!p) return false;
        CQelSpinEdit* k = p->fields.at(0).number;
        k->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"4.5"));
        k->Send(EM_SETMODIFY, TRUE);
        SendMessageW(p->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(p->okButton->hwnd));
        return true;
      },
      [&] {
        auto* d = OpenForm<blk::DLLBlockDialog>();
        if (!d || OpenForm<StdPropertyDialog>()) return false;
        // A screenshot for people to look at, the frame painted first.
        for (int pass = 0; pass < 2; ++pass) {
          RedrawWindow(d->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
          GdiFlush();
          Sleep(100);
        }
        SaveScreenshot(d->hwnd, u"dll_block_dialog.png");
        PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
  });
  block->PropertyDialog(&CountCall, &changes);
  PumpPending();
  ASSERT_TRUE(ModalStepsDone());
  EXPECT_EQ(changes, 4) << "a notice before each change (the editor makes one undo step of the opening)";
  ASSERT_NE(block->library, nullptr);
  EXPECT_EQ(PluginLog(block->library, kLogDialogs), 1);
  EXPECT_EQ(PluginLog(block->library, kLogDialogResult), kModalOk);
  EXPECT_EQ(PluginLog(block->library, kLogMainWindow), static_cast<int32_t>(reinterpret_cast<intptr_t>(mainWindow)));
  ASSERT_NE(block->firstParameter, nullptr);
  EXPECT_EQ(*block->firstParameter->DoubleValue(), 4.5) << "the plug-in's own memory";
}

TEST_F(DllBlockDialogTest, PlacingOpensTheDialogAndClosingUnloadsWhatNobodyHolds) {
  auto* block = new blk::DLLBlock(&scheme);
  g_appDialogs.openAnswers = {PluginBesideTests(u"test_plugin"), PluginBesideTests(u"test_plugin_nullcreate")};
  DriveModal({
      [&] {
        auto* d = OpenForm<blk::DLLBlockDialog>();
        if (!d) return false;
        Command(d, blk::kCmdBrowsePlugin);
        Command(d, blk::kCmdBrowsePlugin);  // a second library: the block moves to it
        EXPECT_EQ(d->listed.size(), 2u);
        ApplyKindAt(d, 0);
        EXPECT_EQ(g_appDialogs.messages.back(), u"Не удалось создать блок из плагина! Метод Create блока вернул NULL.");
        EXPECT_EQ(block->pluginBlock, nullptr);
        EXPECT_EQ(block->firstParameter, nullptr) << "nothing the failed create declared is kept";
        PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
  });
  block->OnInsert();
  PumpPending();
  ASSERT_TRUE(ModalStepsDone());
  EXPECT_FALSE(Loaded(u"\\test_plugin.dll")) << "the dialog held the first library alone";
  EXPECT_TRUE(Loaded(u"\\test_plugin_nullcreate.dll")) << "the block holds the second";
}

// The library list met with real keys: a library highlighted with the arrow in the open list and
// left with Tab is no choice, the block keeps its library and its plug-in block with it; Enter
// moves the block to the library highlighted. (The highlight alone moved the block, which lost its
// plug-in block and its settings even once Tab had put the library back.)
TEST_F(DllBlockDialogTest, ALibraryHighlightedInTheListIsNoChoice) {
  auto* block = new blk::DLLBlock(&scheme);
  g_appDialogs.openAnswers = {PluginBesideTests(u"test_plugin_nullcreate"), PluginBesideTests(u"test_plugin")};
  PluginLibrary* held = nullptr;
  LRESULT heldItem = CB_ERR;
  WORD towardTheOther = VK_DOWN;
  auto press = [](WORD key) {
    user_keys::SendKey(key, false);
    user_keys::SendKey(key, true);
  };
  // The list opened by a click on the box, the other library highlighted with the arrow key. Each
  // click lands beside the one before: two quick clicks at one place make a double click.
  int clicks = 0;
  auto highlightTheOther = [&] {
    auto* d = OpenForm<blk::DLLBlockDialog>();
    if (!d) return false;
    RECT r;
    GetClientRect(d->libraryBox->hwnd, &r);
    UserClick(d->libraryBox->hwnd, {r.right / 2 + (clicks++ % 2 ? 10 : -10), r.bottom / 2});
    press(towardTheOther);
    return true;
  };
  struct Seen {
    LRESULT highlighted = CB_ERR, shown = CB_ERR;
    PluginLibrary* library = nullptr;
    bool pluginBlock = false;
  } afterTab, afterEnter;
  auto see = [&](Seen& seen, WORD leavingKey) {
    return std::function<bool()>([&, leavingKey] {
      auto* d = OpenForm<blk::DLLBlockDialog>();
      if (!d) return false;
      seen.highlighted = d->libraryBox->Send(CB_GETCURSEL);
      press(leavingKey);
      return true;
    });
  };
  auto record = [&](Seen& seen) {
    return std::function<bool()>([&] {
      auto* d = OpenForm<blk::DLLBlockDialog>();
      if (!d || d->libraryBox->Send(CB_GETDROPPEDSTATE)) return false;
      seen.shown = d->libraryBox->Send(CB_GETCURSEL);
      seen.library = block->library;
      seen.pluginBlock = block->pluginBlock != nullptr;
      return true;
    });
  };
  DriveModal({
      [&] {
        auto* d = OpenForm<blk::DLLBlockDialog>();
        if (!d) return false;
        Command(d, blk::kCmdBrowsePlugin);
        Command(d, blk::kCmdBrowsePlugin);  // the block moves to the second library
        ApplyKindAt(d, 0);                  // "Sum"
        held = block->library;
        heldItem = d->libraryBox->Send(CB_GETCURSEL);
        towardTheOther = heldItem == 0 ? VK_DOWN : VK_UP;
        SetFocus(d->libraryBox->hwnd);
        return true;
      },
      highlightTheOther,
      see(afterTab, VK_TAB),
      record(afterTab),
      highlightTheOther,
      see(afterEnter, VK_RETURN),
      record(afterEnter),
      [&] {
        auto* d = OpenForm<blk::DLLBlockDialog>();
        if (d) PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
  });
  block->PropertyDialog(nullptr, nullptr);
  PumpPending();
  ASSERT_TRUE(ModalStepsDone());
  ASSERT_NE(held, nullptr);
  ASSERT_NE(afterTab.highlighted, heldItem) << "the other library highlighted";
  EXPECT_EQ(afterTab.shown, heldItem) << "Tab: the box shows the block's library";
  EXPECT_EQ(afterTab.library, held);
  EXPECT_TRUE(afterTab.pluginBlock) << "the plug-in block stays";
  EXPECT_EQ(afterEnter.shown, afterEnter.highlighted) << "Enter: the box shows the library chosen";
  EXPECT_NE(afterEnter.library, held) << "and the block moved to it";
  EXPECT_FALSE(afterEnter.pluginBlock);
}

// Opened again on a block whose kind is applied, the dialog shows that kind selected with
// "Применить" and its menu item enabled.
TEST_F(DllBlockDialogTest, ReopenedOnAnAppliedKindOffersApply) {
  auto* block = new blk::DLLBlock(&scheme);
  g_appDialogs.openAnswers = {PluginBesideTests(u"test_plugin")};
  DriveModal({
      [&] {
        auto* d = OpenForm<blk::DLLBlockDialog>();
        if (!d) return false;
        Command(d, blk::kCmdBrowsePlugin);
        ApplyKindAt(d, 1);
        PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
  });
  block->PropertyDialog(nullptr, nullptr);
  PumpPending();
  ASSERT_TRUE(ModalStepsDone());
  ASSERT_NE(block->pluginBlock, nullptr);

  LRESULT selected = -1;
  bool applyEnabled = false, menuEnabled = false;
  DriveModal({
      [&] {
        auto* d = OpenForm<blk::DLLBlockDialog>();
        if (!d) return false;
        selected = d->kindList->Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
        applyEnabled = IsWindowEnabled(d->applyButton->hwnd);
        for (CQelMenuItem2* item = d->kindMenu->firstChild; item; item = item->next)
          if (item->commandId == blk::kCmdApplyKind) menuEnabled = item->enabled;
        PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
  });
  block->PropertyDialog(nullptr, nullptr);
  PumpPending();
  ASSERT_TRUE(ModalStepsDone());
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(applyEnabled);
  EXPECT_TRUE(menuEnabled);
}
