// Nested loops under operations, with the system's own message boxes: a message shown from inside
// any modal form belongs to that form and leaves the rest of the program disabled; a delete and a
// close of the main window that reach the loop of a dialog's, a load's, a check's or a reset's
// message wait until the operation has ended, and find the scheme intact until then.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "analysis/ht_setup_dialog.h"
#include "app/block_dialog.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/program_notifier.h"
#include "app_test_env.h"
#include "model/block.h"
#include "model/notifier.h"
#include "model/parameter.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "platform/file.h"
#include "platform/wide.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/input_box.h"
#include "ui/loop_guard.h"
#include "ui/mdi_select_form.h"
#include "ui/qel_messages.h"
#include "ui/spin_edit.h"

namespace {

// How long a message box stays open after the test has acted inside it, so that its loop
// dispatches what was posted.
constexpr UINT kBoxSettle = 150;

class SystemBoxes;
SystemBoxes* g_boxes = nullptr;

// The program's real message boxes (owned as the system layer decides, holding its loop guard),
// each answered from inside its own loop: `inside` runs first and may post, `settled` runs once
// the box's loop has dispatched that, then the box closes with OK. File dialogs and the rest are
// answered by the test layer.
class SystemBoxes : public InstalledAppDialogs {
 public:
  SystemBoxes() { g_boxes = this; }
  ~SystemBoxes() override { g_boxes = nullptr; }
  int ShowMessage(HWND owner, const char16_t* text, const char16_t* caption, UINT style) override {
    messages.push_back(text ? text : u"");
    SetTimer(nullptr, 0, modal_steps::kDelay, Inside);
    return UserDialogs::ShowMessage(owner, text, caption, style);
  }

  std::function<void(HWND box)> inside;   // for the first box only
  std::function<void(HWND box)> settled;  // for the first box only
  std::vector<HWND> owners;  // the owner of every box, in order
  int closed = 0;

 private:
  static void CALLBACK Inside(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND box = OpenMessageBox();
    if (!g_boxes || !box) {
      SetTimer(nullptr, 0, modal_steps::kDelay, Inside);
      return;
    }
    g_boxes->owners.push_back(GetWindow(box, GW_OWNER));
    if (g_boxes->inside && g_boxes->closed == 0) g_boxes->inside(box);
    SetTimer(nullptr, 0, kBoxSettle, Settled);
  }
  static void CALLBACK Settled(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND box = OpenMessageBox();
    if (!g_boxes || !box) return;
    if (g_boxes->settled && g_boxes->closed == 0) g_boxes->settled(box);
    ++g_boxes->closed;
    EndDialog(box, IDOK);
  }
};

// Engine messages go through the program's notifier, as in the program.
class ScopedProgramNotifier {
 public:
  ScopedProgramNotifier() : previous_(SetNotifier(&notifier_)) {}
  ~ScopedProgramNotifier() { SetNotifier(previous_); }

 private:
  ProgramNotifier notifier_;
  Notifier* previous_;
};

int BlockCount(Scheme* scheme) {
  int n = 0;
  for (blk::Block* b = scheme->firstBlock; b; b = b->next) ++n;
  return n;
}

blk::Block* FindBlock(Scheme* scheme, const char* className) {
  for (blk::Block* b = scheme->firstBlock; b; b = b->next)
    if (std::string(b->GetClassName()) == className) return b;
  return nullptr;
}

void SelectOnly(Scheme* scheme, blk::Block* block) {
  for (blk::Block* b = scheme->firstBlock; b; b = b->next) b->flags &= ~blk::BLOCK_SELECTED;
  block->flags |= blk::BLOCK_SELECTED;
}

constexpr char16_t kCloseQuestionEnd[] = u"не сохранен! Сохранить?";

bool AskedToSave(const std::vector<std::u16string>& messages) {
  return std::any_of(messages.begin(), messages.end(),
                     [](const std::u16string& m) { return m.find(kCloseQuestionEnd) != std::u16string::npos; });
}

class NestedLoopsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    g_appDialogs.messages.clear();
    // The main window's close, when it comes, is refused by the modified keeper's "Cancel".
    g_appDialogs.messageAnswer = IDCANCEL;
    keeper = NewEditor();
    ASSERT_NE(keeper, nullptr);
    EditorForm::MarkModified(keeper, true);
  }
  void TearDown() override {
    g_appDialogs.messageAnswer = IDOK;
    CloseAllChildren();
    if (CQelRibbonCategory* start = main->firstCategory->next->next) start->Select(true);
  }
  EditorForm* NewEditor() {
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    return dynamic_cast<EditorForm*>(main->ActiveChild());
  }
  EditorForm* OpenFixture(const char* name) {
    EditorForm* editor = NewEditor();
    if (editor) {
      EXPECT_TRUE(editor->LoadFromFile(FixturePath(name).c_str()));
    }
    return editor;
  }
  // Posted into a loop: what a user's Delete and a close from outside would bring.
  void PostDeleteAndClose() {
    PostMessageW(main->hwnd, WM_COMMAND, CMD_DELETE, 0);
    PostMessageW(main->hwnd, WM_CLOSE, 0, 0);
  }
  // After the operation: the delete and the close ran now, in their order; the close was refused.
  void ExpectDeleteAndCloseRanAfter(Scheme* scheme, int blocksBefore) {
    EXPECT_FALSE(AskedToSave(g_appDialogs.messages)) << "nothing ran before the operation ended";
    PumpPending();
    PumpPending();
    EXPECT_EQ(BlockCount(scheme), blocksBefore - 1) << "the delete ran after the operation";
    EXPECT_TRUE(AskedToSave(g_appDialogs.messages)) << "the close ran after the operation";
    EXPECT_TRUE(IsWindow(main->hwnd));
    EXPECT_FALSE(LoopGuard::AnyRunning());
  }

  MainForm* main = nullptr;
  EditorForm* keeper = nullptr;
};

// A refused OK in a block dialog (an aperiodic link with T = 0): the message belongs to the dialog;
// once it is closed the dialog is still the active window over a disabled main window, and the
// delete and close that reached the message's loop wait for the dialog's end.
TEST_F(NestedLoopsTest, RefusedOkKeepsTheBlockDialogModal) {
  ScopedProgramNotifier notifier;
  EditorForm* editor = NewEditor();
  ASSERT_NE(editor, nullptr);
  blk::Block* lag = CreateBlock(editor->scheme, "Aperiodic");
  ASSERT_NE(lag, nullptr);
  lag->x = lag->y = 100;
  SelectOnly(editor->scheme, lag);
  const int blocks = BlockCount(editor->scheme);

  HWND dialogWindow = nullptr, activeAfter = nullptr;
  bool mainEnabledAfter = true, intactInside = false, intactAfter = false, saved = false;
  {
    SystemBoxes boxes;
    boxes.inside = [&](HWND) { PostDeleteAndClose(); };
    boxes.settled = [&](HWND) { intactInside = IsWindow(editor->hwnd) && BlockCount(editor->scheme) == blocks; };
    DriveModal({
        [&] {
          auto* dialog = OpenForm<StdPropertyDialog>();
          if (!dialog) return false;
          dialogWindow = dialog->hwnd;
          CQelSpinEdit* lagField = dialog->fields.at(1).number;
          lagField->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0"));
          lagField->Send(EM_SETMODIFY, TRUE);
          // Posted: the message box must open in the dialog's loop, not inside this step.
          PostMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                       reinterpret_cast<LPARAM>(dialog->okButton->hwnd));
          return true;
        },
        [&] {
          if (boxes.closed < 1) return false;
          activeAfter = GetActiveWindow();
          mainEnabledAfter = IsWindowEnabled(main->hwnd) != FALSE;
          intactAfter = BlockCount(editor->scheme) == blocks;
          // Moved over the main window, so that one picture shows both.
          SetWindowPos(dialogWindow, nullptr, 250, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
          saved = SaveScreenshot(main->hwnd, u"block_dialog_refused_ok.png");
          PostMessageW(dialogWindow, WM_CLOSE, kModalCancel, 0);
          return true;
        },
    });
    SendMessageW(editor->hwnd, WM_COMMAND, CMD_PROPERTIES, 0);
    ASSERT_GE(boxes.owners.size(), 1u);
    EXPECT_EQ(boxes.owners[0], dialogWindow) << "the message belongs to the dialog";
  }
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_EQ(activeAfter, dialogWindow) << "the dialog stays the active window";
  EXPECT_FALSE(mainEnabledAfter) << "and the main window disabled";
  EXPECT_TRUE(intactInside);
  EXPECT_TRUE(intactAfter);
  EXPECT_TRUE(saved);
  EXPECT_EQ(BlockCount(editor->scheme), blocks) << "the scheme intact when the dialog has ended";
  EXPECT_TRUE(IsWindowEnabled(main->hwnd));
  ExpectDeleteAndCloseRanAfter(editor->scheme, blocks);
}

// Every modal form of the program: a message shown meanwhile with the main window as its owner (as
// the engine's messages are) belongs to the form, and the form stays active over a disabled main
// window once the message is closed.
TEST_F(NestedLoopsTest, EveryModalFormOwnsTheMessagesShownMeanwhile) {
  EditorForm* editor = OpenFixture("transient/step_lag.dalv");
  ASSERT_NE(editor, nullptr);
  blk::Block* lag = FindBlock(editor->scheme, "Aperiodic");
  ASSERT_NE(lag, nullptr);
  SelectOnly(editor->scheme, lag);
  struct Case {
    const char* name;
    std::function<void()> open;
  } cases[] = {
      {"block dialog", [&] { SendMessageW(editor->hwnd, WM_COMMAND, CMD_PROPERTIES, 0); }},
      {"transient setup", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_TRANSIENT, 0); }},
      {"point list", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_FIND_POINT, 0); }},
      {"window list", [&] { SendMessageW(main->hwnd, WM_COMMAND, kWindowListCommand, 0); }},
      {"about box", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_ABOUT, 0); }},
      {"input box", [&] { InputBox(main, u"Ввод", u"Текст:", u""); }},
  };
  for (const Case& c : cases) {
    SystemBoxes boxes;
    HWND modal = nullptr, activeAfter = nullptr;
    bool mainEnabledAfter = true;
    DriveModal({
        [&] {
          modal = GetModalWindow();
          if (!modal) return false;
          // From a timer of its own: a step must not run a loop.
          SetTimer(nullptr, 0, modal_steps::kDelay, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            GetUserDialogs().ShowMessage(g_mainForm->hwnd, u"Сообщение", u"Проверка", MB_ICONINFORMATION);
          });
          return true;
        },
        [&] {
          if (boxes.closed < 1) return false;
          activeAfter = GetActiveWindow();
          mainEnabledAfter = IsWindowEnabled(main->hwnd) != FALSE;
          PostMessageW(modal, WM_CLOSE, kModalCancel, 0);
          return true;
        },
    });
    c.open();
    PumpPending();
    EXPECT_TRUE(ModalStepsDone()) << c.name;
    ASSERT_EQ(boxes.owners.size(), 1u) << c.name;
    EXPECT_EQ(boxes.owners[0], modal) << c.name;
    EXPECT_EQ(activeAfter, modal) << c.name;
    EXPECT_FALSE(mainEnabledAfter) << c.name;
    EXPECT_TRUE(IsWindowEnabled(main->hwnd)) << c.name;
  }
}

// The scheme file of a fixture with one class name changed into one no block has.
std::u16string WithUnknownClass(const char* fixture, const std::string& className) {
  std::string bytes;
  if (FILE* in = OpenFile(FixturePath(fixture).c_str(), "rb")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, n);
    std::fclose(in);
  }
  const size_t at = bytes.find(className);
  if (at != std::string::npos) bytes[at + className.size() - 1] = '~';
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  std::u16string path = AsU16(folder) + std::u16string(u"unknown_class.dalv");
  if (FILE* out = OpenFile(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  return path;
}

// A load's message ("Класс блоков … не найден!"): a transient run and a close posted meanwhile
// wait for the load's end; the editor and its scheme live until then.
TEST_F(NestedLoopsTest, LoadMessageLetsCommandsAndCloseWait) {
  ScopedProgramNotifier notifier;
  const std::u16string path = WithUnknownClass("transient/step_lag.dalv", "Aperiodic");
  EditorForm* editor = NewEditor();
  ASSERT_NE(editor, nullptr);
  Scheme* scheme = editor->scheme;
  bool intactInside = false;
  {
    SystemBoxes boxes;
    boxes.inside = [&](HWND) {
      PostMessageW(main->hwnd, WM_COMMAND, CMD_TRANSIENT, 0);
      PostMessageW(main->hwnd, WM_CLOSE, 0, 0);
    };
    boxes.settled = [&](HWND) { intactInside = intactInside || (IsWindow(editor->hwnd) && editor->scheme == scheme); };
    editor->LoadFromFile(path.c_str());
    ASSERT_GE(boxes.closed, 1);
    EXPECT_NE(boxes.messages[0].find(u"не найден!"), std::u16string::npos);
  }
  EXPECT_TRUE(intactInside);
  EXPECT_TRUE(IsWindow(editor->hwnd));
  EXPECT_FALSE(AskedToSave(g_appDialogs.messages));
  g_appDialogs.messages.clear();
  // The transient run's setup dialog, when the loaded part has view points, is cancelled.
  DriveModal({[] {
    if (auto* setup = OpenForm<HtSetupDialog>()) PostMessageW(setup->hwnd, QM_MODALRESULT, kModalCancel, 0);
    return true;
  }});
  PumpPending();
  PumpPending();
  EXPECT_TRUE(AskedToSave(g_appDialogs.messages)) << "the close ran after the load";
  EXPECT_TRUE(IsWindow(main->hwnd));
  EXPECT_FALSE(LoopGuard::AnyRunning());
  DeleteFileW(AsWide(path.c_str()));
}

// A check's message (a parameter out of its limits) and a reset's message (an oscillating link
// without damping), both reached through "Переходный процесс": the delete of the selected block
// and the close posted meanwhile run after the command.
TEST_F(NestedLoopsTest, CheckAndResetMessagesLetDeleteAndCloseWait) {
  ScopedProgramNotifier notifier;
  struct Case {
    const char* name;
    const char* fixture;
    const char* className;
    int parameter;  // the parameter made invalid
    const char16_t* text;
    const char16_t* message;
  } cases[] = {
      {"check", "transient/step_lag.dalv", "Aperiodic", 1, u"0", u"не может быть меньше"},
      {"reset", "transient/sine_oscillatory.dalv", "Oscillatory", 2, u"0", u"Коэф.демпфирования"},
  };
  for (const Case& c : cases) {
    g_appDialogs.messages.clear();
    EditorForm* editor = OpenFixture(c.fixture);
    ASSERT_NE(editor, nullptr) << c.name;
    blk::Block* block = FindBlock(editor->scheme, c.className);
    ASSERT_NE(block, nullptr) << c.name;
    blk::Parameter* p = block->firstParameter;
    for (int i = 0; i < c.parameter && p; ++i) p = p->next;
    ASSERT_NE(p, nullptr) << c.name;
    p->SetText(c.text);
    SelectOnly(editor->scheme, block);
    const int blocks = BlockCount(editor->scheme);
    bool intactInside = false;
    {
      SystemBoxes boxes;
      boxes.inside = [&](HWND) { PostDeleteAndClose(); };
      boxes.settled = [&](HWND) { intactInside = IsWindow(editor->hwnd) && BlockCount(editor->scheme) == blocks; };
      // The setup dialog before the reset is answered OK from inside its loop.
      DriveModal({[&] {
        auto* setup = OpenForm<HtSetupDialog>();
        if (!setup) return GetModalWindow() == nullptr && boxes.closed > 0;
        PostMessageW(setup->hwnd, QM_MODALRESULT, kModalOk, 0);
        return true;
      }});
      SendMessageW(main->hwnd, WM_COMMAND, CMD_TRANSIENT, 0);
      ASSERT_GE(boxes.closed, 1) << c.name;
      EXPECT_NE(boxes.messages[0].find(c.message), std::u16string::npos) << c.name;
    }
    EXPECT_TRUE(intactInside) << c.name;
    EXPECT_EQ(BlockCount(editor->scheme), blocks) << c.name;
    ExpectDeleteAndCloseRanAfter(editor->scheme, blocks);
    CloseAllChildren();
    keeper = NewEditor();
    EditorForm::MarkModified(keeper, true);
  }
}

}  // namespace
