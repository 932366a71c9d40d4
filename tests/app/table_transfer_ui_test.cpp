// Copies and exports of long analysis tables in the real main window, for each window that has
// them: a long one shows its progress in the window with "Отмена", which stops it leaving the
// clipboard and the chosen file as they were; the window holds its table meanwhile; a copy too
// large for the clipboard is refused with a word before any row, and the same table exports
// whole; a close during a transfer waits for its end.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/hodograph.h"
#include "analysis/hodograph_form.h"
#include "analysis/ht_form.h"
#include "analysis/phase_portrait.h"
#include "analysis/phase_portrait_form.h"
#include "analysis/phase_portrait_view.h"
#include "analysis/transient_table.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/table_transfer.h"
#include "app_test_env.h"
#include "frequency_test_env.h"
#include "model/stream.h"
#include "model/table_rows.h"
#include "model/text.h"
#include "platform/file.h"
#include "platform/wide.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "ui/clipboard.h"
#include "ui/loop_guard.h"
#include "ui/ribbon.h"

namespace {

constexpr int kExportTableCommand = 59255;  // "Экспорт в Excel" of every analysis window
// Rows whose copy takes well past the transfer's quiet start, and rows whose copy's bound passes
// the clipboard's limit (a row of one curve or trajectory counts at least 152 bytes).
constexpr int64_t kLongRows = 200000;
constexpr int64_t kTooManyRows = kClipboardTextMostBytes / 150;
const char16_t kClipboardBefore[] = u"на буфере обмена до копирования";

// A number of each row that takes many digits, as computed values do.
double TransferRowValue(int64_t i) { return 0.1 * static_cast<double>(i) / 3.0; }

struct TransferDoor {
  const char* name;
  // A window of the root whose table has `rows` data rows, and that table.
  std::function<CustomMDIChild*(Scheme* root, int64_t rows)> open;
  std::function<std::unique_ptr<TableRows>(CustomMDIChild* window)> table;
};

const TransferDoor kDoors[] = {
    {"phase portrait",
     [](Scheme* root, int64_t rows) -> CustomMDIChild* {
       auto* window = new PhasePortraitForm(root, 1.0);
       auto* trajectory = new PPPlot;
       trajectory->xName = CopyString(u"x");
       trajectory->points.Reserve(static_cast<uint64_t>(rows));
       for (int64_t i = 0; i < rows; ++i)
         trajectory->points.Add({TransferRowValue(i), -TransferRowValue(i), 0.001 * i});
       window->portrait.plots = trajectory;
       return window;
     },
     [](CustomMDIChild* w) {
       return std::unique_ptr<TableRows>(new PortraitTable(static_cast<PhasePortraitForm*>(w)->portrait.plots));
     }},
    {"transient process",
     [](Scheme* root, int64_t rows) -> CustomMDIChild* {
       auto* window = new HtForm(root);
       window->run.step = 0.001;
       auto* curve = new HtPlot;
       curve->SetName(u"x");
       for (int64_t i = 0; i < rows; ++i) {
         if (!curve->Reserve()) break;
         curve->Append(TransferRowValue(i));
       }
       window->plots.Add(curve);
       return window;
     },
     [](CustomMDIChild* w) {
       auto* window = static_cast<HtForm*>(w);
       return std::unique_ptr<TableRows>(new TransientTable(window->plots, window->run.step));
     }},
    {"hodograph",
     [](Scheme* root, int64_t rows) -> CustomMDIChild* {
       auto* window = new HodographForm(root, nullptr);
       auto* data = new HodoCustomData;
       data->hodograph.Reserve(static_cast<uint64_t>(rows));
       for (int64_t i = 0; i < rows; ++i)
         data->hodograph.Append({TransferRowValue(i), -TransferRowValue(i), 1.0 + TransferRowValue(i)});
       auto* curve = new CircuitPlot;
       curve->SetNameText(u"x - y");
       curve->SetData(data);
       window->AddPlot(curve);
       return window;
     },
     [](CustomMDIChild* w) {
       return std::unique_ptr<TableRows>(new HodographTable(static_cast<HodographForm*>(w)->view));
     }},
};

void PutMarkOnClipboard(const char16_t* text) {
  const size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(global), text, bytes);
  GlobalUnlock(global);
  ASSERT_TRUE(PlaceOnClipboard(nullptr, CF_UNICODETEXT, global));
}

// The window's controls that show.
std::vector<HWND> ShownControls(HWND window) {
  std::vector<HWND> shown;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child)) shown.push_back(child);
  return shown;
}

// What a step saw inside a transfer's loop once its progress showed.
struct SeenInTransfer {
  bool shown = false, running = false, mayCopy = true, ribbonCopy = true, controlsHidden = false, pictured = false;
  int transfers = 0;
};

class TableTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    g_appDialogs.messages.clear();
    g_appDialogs.saveAnswers.clear();
    g_appDialogs.saveDialogs = 0;
    g_appDialogs.shellLog.clear();
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(editor, nullptr);
  }
  void TearDown() override { CloseAllChildren(); }

  bool RibbonEnabled(int id) {
    for (CQelRibbonButton* b : main->ribbonButtons)
      if (b->commandId == id) return b->enabled;
    return false;
  }
  // A step of the transfer's loop: once its progress shows, it records what the window holds off
  // (`controls`: the window's controls shown before), sends the window a second copy and export
  // (which must do nothing), and clicks "Отмена".
  std::function<bool()> SeeAndStop(CustomMDIChild* window, const std::vector<HWND>& controls, SeenInTransfer& seen,
                                   const char16_t* screenshot = nullptr) {
    return [this, window, controls, &seen, screenshot] {
      HWND stop = ShownTransferStop(window->hwnd);
      if (!stop) return false;
      seen.shown = true;
      seen.running = TableTransferRunning(window->hwnd);
      seen.mayCopy = window->CanCopy() || !window->IsBusy();
      seen.ribbonCopy = RibbonEnabled(CMD_COPY);
      seen.controlsHidden = std::none_of(controls.begin(), controls.end(), [](HWND c) { return IsWindowVisible(c); });
      if (screenshot) seen.pictured = SaveScreenshot(window->hwnd, screenshot);
      SendMessageW(window->hwnd, WM_COMMAND, CMD_COPY, 0);
      SendMessageW(window->hwnd, WM_COMMAND, kExportTableCommand, 0);
      DumpTableTransfers([&seen](const char*, const std::u16string&) { ++seen.transfers; });
      SendMessageW(stop, BM_CLICK, 0, 0);
      return true;
    };
  }

  MainForm* main = nullptr;
  EditorForm* editor = nullptr;
};

TEST_F(TableTransferTest, ALongCopyOrExportShowsItsProgressAndStopsLeavingClipboardAndFileAsTheyWere) {
  for (const TransferDoor& door : kDoors) {
    CustomMDIChild* window = door.open(editor->scheme, kLongRows);
    window->BringToFront();
    PumpPending();
    main->UpdateCommands(true);

    // The copy stopped: the clipboard keeps what it held, the window shows its controls again.
    PutMarkOnClipboard(kClipboardBefore);
    const std::vector<HWND> controls = ShownControls(window->hwnd);
    SeenInTransfer seen;
    const bool first = &door == &kDoors[0];
    DriveModal({SeeAndStop(window, controls, seen, first ? u"table_copy_progress.png" : nullptr)});
    SendMessageW(window->hwnd, WM_COMMAND, CMD_COPY, 0);
    EXPECT_TRUE(ModalStepsDone()) << door.name << ": no progress showed";
    EXPECT_TRUE(seen.running) << door.name;
    EXPECT_FALSE(seen.mayCopy) << door.name << ": the window copied or edited its table meanwhile";
    EXPECT_FALSE(seen.ribbonCopy) << door.name;
    EXPECT_TRUE(seen.controlsHidden) << door.name;
    EXPECT_EQ(seen.transfers, 1) << door.name << ": a second copy of the window began meanwhile";
    EXPECT_EQ(seen.pictured, first) << door.name;
    EXPECT_FALSE(TableTransferRunning(window->hwnd)) << door.name;
    EXPECT_EQ(ShownTransferStop(window->hwnd), nullptr) << door.name;
    EXPECT_EQ(ShownControls(window->hwnd), controls) << door.name << ": the controls show again";
    PumpPending();
    EXPECT_TRUE(ClipboardText() == kClipboardBefore) << door.name << ": the clipboard changed";
    EXPECT_TRUE(g_appDialogs.messages.empty()) << door.name;
    EXPECT_EQ(g_appDialogs.saveDialogs, 0) << door.name << ": the posted export ran";

    // Let run, the copy puts the whole table there.
    SendMessageW(window->hwnd, WM_COMMAND, CMD_COPY, 0);
    CMemoryStream table;
    ASSERT_TRUE(WriteTableRows(table, *door.table(window))) << door.name;
    EXPECT_TRUE(ClipboardText() == StreamText(table)) << door.name << ": the copied table differs";

    // The export stopped: the chosen file keeps its bytes, nothing is opened or said.
    const std::u16string path = ScratchPath(u"таблица.xls");
    const std::string before = "прежний файл";
    FILE* file = OpenFile(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(before.data(), 1, before.size(), file);
    std::fclose(file);
    g_appDialogs.saveAnswers = {path};
    DriveModal({SeeAndStop(window, controls, seen)});
    SendMessageW(window->hwnd, WM_COMMAND, kExportTableCommand, 0);
    EXPECT_TRUE(ModalStepsDone()) << door.name;
    EXPECT_TRUE(ReadFileBytes(path) == before) << door.name << ": the stopped export changed the file";
    EXPECT_TRUE(g_appDialogs.shellLog.empty()) << door.name;
    EXPECT_TRUE(g_appDialogs.messages.empty()) << door.name;
    DeleteFileW(AsWide(path.c_str()));
    g_appDialogs.saveDialogs = 0;
    SendMessageW(window->hwnd, WM_CLOSE, 2, 0);
    PumpPending();
  }
}

TEST_F(TableTransferTest, ACopyTooLargeForTheClipboardIsRefusedWithAWordAndExportsWhole) {
  for (const TransferDoor& door : kDoors) {
    CustomMDIChild* window = door.open(editor->scheme, kTooManyRows);
    PutMarkOnClipboard(kClipboardBefore);
    SendMessageW(window->hwnd, WM_COMMAND, CMD_COPY, 0);
    ASSERT_EQ(g_appDialogs.messages.size(), 1u) << door.name;
    const std::string rows = std::to_string(door.table(window)->Count());
    EXPECT_EQ(Utf8(g_appDialogs.messages[0]), u8"Таблица слишком велика для буфера обмена (строк: " + rows +
                                                  u8"). Сохраните её в файл командой «Экспорт в Excel».")
        << door.name;
    EXPECT_TRUE(ClipboardText() == kClipboardBefore) << door.name << ": the clipboard changed";
    g_appDialogs.messages.clear();

    if (&door == &kDoors[0]) {
      // The export writes the whole table, however long.
      const std::u16string path = ScratchPath(u"длинная таблица.txt");
      g_appDialogs.saveAnswers = {path};
      SendMessageW(window->hwnd, WM_COMMAND, kExportTableCommand, 0);
      const std::string bytes = ReadFileBytes(path);
      CMemoryStream table;
      ASSERT_TRUE(WriteTableRows(table, *door.table(window)));
      ASSERT_EQ(bytes.size(), static_cast<size_t>(table.GetSize()) + 2);
      EXPECT_TRUE(bytes.compare(2, std::string::npos, reinterpret_cast<const char*>(table.GetData()),
                                static_cast<size_t>(table.GetSize())) == 0);
      EXPECT_EQ(g_appDialogs.shellLog.size(), 1u) << "opened";
      DeleteFileW(AsWide(path.c_str()));
    }
    SendMessageW(window->hwnd, WM_CLOSE, 2, 0);
    PumpPending();
  }
}

// A close of the window during its copy stops the copy and comes once it has ended; a close of the
// scheme's editor, which cuts the window from the scheme, leaves the window to the copy until its
// end too.
TEST_F(TableTransferTest, ClosesDuringACopyWaitForItsEnd) {
  for (const bool editorCloses : {false, true}) {
    CustomMDIChild* window = kDoors[0].open(editor->scheme, kLongRows);
    HWND handle = window->hwnd;
    PutMarkOnClipboard(kClipboardBefore);
    bool sent = false, aliveAfterTheClose = false;
    DriveModal({[&] {
      if (!ShownTransferStop(handle)) return false;
      sent = true;
      SendMessageW(editorCloses ? editor->hwnd : handle, WM_CLOSE, 2, 0);
      PumpPending();
      aliveAfterTheClose = IsWindow(handle) && TableTransferRunning(handle);
      return true;
    }});
    SendMessageW(handle, WM_COMMAND, CMD_COPY, 0);
    ASSERT_TRUE(sent) << editorCloses;
    EXPECT_TRUE(aliveAfterTheClose) << editorCloses;
    PumpPending();
    EXPECT_FALSE(IsWindow(handle)) << editorCloses << ": the close came after the copy";
    EXPECT_TRUE(ClipboardText() == kClipboardBefore) << editorCloses << ": the close did not stop the copy";
    EXPECT_FALSE(LoopGuard::AnyRunning());
  }
}

// A close of the window asked for while its copy writes its rows: the user's Ctrl+F4 (taken raw
// by the copy's loop, the key reached only "Отмена", which did nothing with it) and the window
// menu's close. Each stops the copy, the clipboard keeps what it held, and the window alone closes
// once the copy has ended.
TEST_F(TableTransferTest, ACloseByTheKeyboardOrTheWindowMenuDuringACopyStopsItAndCloses) {
  struct Door {
    const char* name;
    std::function<void(HWND window)> ask;
  };
  const Door doors[] = {
      {"Ctrl+F4",
       [](HWND) {
         user_keys::SendKey(VK_CONTROL, false);
         user_keys::SendKey(VK_F4, false);
         user_keys::SendKey(VK_F4, true);
         user_keys::SendKey(VK_CONTROL, true);
       }},
      {"the window menu's close", [](HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  SetForegroundWindow(main->hwnd);
  for (const Door& door : doors) {
    CustomMDIChild* window = kDoors[1].open(editor->scheme, kLongRows);
    window->BringToFront();
    PumpPending();
    HWND handle = window->hwnd;
    PutMarkOnClipboard(kClipboardBefore);
    DriveModal({[&] {
      if (!ShownTransferStop(handle)) return false;
      door.ask(handle);
      return true;
    }});
    SendMessageW(handle, WM_COMMAND, CMD_COPY, 0);
    ASSERT_TRUE(ModalStepsDone()) << door.name << ": no progress showed";
    PumpPending();
    EXPECT_FALSE(IsWindow(handle)) << door.name << ": the window closed";
    EXPECT_TRUE(ClipboardText() == kClipboardBefore) << door.name << ": the copy was not stopped";
    EXPECT_EQ(main->ActiveChild(), editor) << door.name << ": the scheme's window stays";
    EXPECT_FALSE(LoopGuard::AnyRunning()) << door.name;
    if (IsWindow(handle)) SendMessageW(handle, WM_CLOSE, 2, 0);  // the next door starts as this one did
    PumpPending();
  }
}

// A copy that showed its progress and ran to its end gives the keyboard back to its window (its
// "Отмена", disabled for the clipboard's hand-over, took it to no window at all): Ctrl+F4 typed
// then closes the window.
TEST_F(TableTransferTest, TheKeyboardStaysInTheWindowAfterALongCopy) {
  SetForegroundWindow(main->hwnd);
  CustomMDIChild* window = kDoors[1].open(editor->scheme, kLongRows);
  window->BringToFront();
  PumpPending();
  HWND handle = window->hwnd;
  DriveModal({[&] { return ShownTransferStop(handle) != nullptr; }});
  SendMessageW(handle, WM_COMMAND, CMD_COPY, 0);
  ASSERT_TRUE(ModalStepsDone()) << "no progress showed";
  PumpPending();
  const HWND focus = GetFocus();
  EXPECT_TRUE(focus == handle || IsChild(handle, focus)) << "the keyboard went to " << focus;
  UserPressInProgramLoop(VK_F4, {VK_CONTROL});
  PumpPending();
  EXPECT_FALSE(IsWindow(handle)) << "Ctrl+F4 closed the window";
}

}  // namespace
