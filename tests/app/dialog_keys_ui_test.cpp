// Keys a user presses in the program's dialogs, through the dialogs' own loops: Escape over an open
// drop-down list closes the list alone (the dialog and every setting changed in it stay); the next
// Escape closes the dialog. A field that gets the focus by the dialog's opening or by Tab has its
// text selected, so that what the user types replaces it.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/opt_dialog.h"
#include "app/block_dialog.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/report_list.h"
#include "app_test_env.h"
#include "blocks/counters.h"
#include "blocks/tables.h"
#include "blocks/linear.h"
#include "codegen/select_language_dialog.h"
#include "comm/uart.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/cell_escape_ui.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/typed_char.h"
#include "support/user_keys_ui.h"
#include "ui/framework.h"
#include "ui/grid.h"
#include "ui/list_controls.h"
#include "ui/ribbon.h"
#include "ui/tab_control.h"

namespace {

// The first drop-down list (not an editable one) below `parent`, in window order: a click anywhere
// on it opens its list.
HWND FirstDropDownList(HWND parent) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const bool dropDownList = (GetWindowLongW(child, GWL_STYLE) & 3) == CBS_DROPDOWNLIST;
    if (dynamic_cast<CQelComboBox*>(GetQelObject(child)) && dropDownList && IsWindowVisible(child)) return child;
    if (HWND deeper = FirstDropDownList(child)) return deeper;
  }
  return nullptr;
}

void PressInOwnLoop(WORD key) {
  user_keys::SendKey(key, false);
  user_keys::SendKey(key, true);
}

// A drop-down list of a dialog: how the dialog opens (returning once it has closed) and where its
// list is once it is up.
struct ListInDialog {
  const char* name;
  std::function<void()> open;
  std::function<HWND()> list;
};

class DialogKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    CloseAllChildren();
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->LoadFromFile(FixturePath("phase_portrait/oscillator_k.dalv").c_str()));
  }
  void TearDown() override {
    CloseAllChildren();
    if (CQelRibbonCategory* start = main->firstCategory->next->next) start->Select(true);
  }
  MainForm* main = nullptr;
  EditorForm* editor = nullptr;
};

TEST_F(DialogKeysTest, EscapeOverAnOpenListClosesTheListAlone) {
  BlockHarness h;
  blk::Block* noise = h.Create("NoiseGenerator");
  auto* rx = h.Add<blk::UARTReceiver>();
  ASSERT_NE(noise, nullptr);
  auto inOpenForm = [] {
    HWND modal = GetModalWindow();
    return modal ? FirstDropDownList(modal) : nullptr;
  };
  const std::vector<ListInDialog> dialogs = {
      {"standard block dialog", [&] { noise->PropertyDialog(nullptr, nullptr); }, inOpenForm},
      {"UART dialog", [&] { rx->PropertyDialog(nullptr, nullptr); }, inOpenForm},
      {"code generation", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_GENERATE_CODE, 0); },
       [] {
         auto* d = OpenForm<SelectCodeLanguageDialog>();
         return d ? d->languageList->hwnd : nullptr;
       }},
      {"optimisation method", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_OPTIMIZATION, 0); },
       []() -> HWND {
         auto* d = OpenForm<OptDialog>();
         if (!d || !d->created) return nullptr;
         if (d->tabs->activeTab != 2) d->tabs->SetActiveTab(2);
         return d->methodBox->hwnd;
       }},
  };
  for (const ListInDialog& d : dialogs) {
    InstalledAppDialogs boxes;
    HWND list = nullptr;
    bool dropped = false, droppedAfterEscape = true, dialogAfterEscape = false;
    DriveModal({
        [&] {
          list = d.list();
          if (!list || !IsWindowVisible(list)) return false;
          RECT r;
          GetClientRect(list, &r);
          UserClick(list, {r.right / 2, r.bottom / 2});
          return true;
        },
        [&] {
          dropped = SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) != 0;
          PressInOwnLoop(VK_ESCAPE);
          return true;
        },
        [&] {
          droppedAfterEscape = SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) != 0;
          dialogAfterEscape = IsWindow(list) && IsWindowVisible(GetAncestor(list, GA_ROOT));
          PressInOwnLoop(VK_ESCAPE);
          return true;
        },
    });
    d.open();
    const DWORD start = GetTickCount();
    while (!ModalStepsDone() && GetTickCount() - start < 5000) user_mouse::RunLoopFor(20);
    PumpPending();
    EXPECT_TRUE(ModalStepsDone()) << d.name;
    EXPECT_TRUE(dropped) << d.name << ": the click opened the list";
    EXPECT_FALSE(droppedAfterEscape) << d.name << ": Escape closed the list";
    EXPECT_TRUE(dialogAfterEscape) << d.name << ": and left the dialog open";
    EXPECT_FALSE(IsWindow(list) && IsWindowVisible(list)) << d.name << ": the second Escape closed the dialog";
  }
}

// The first grid below `parent`, in window order.
CQelGrid* FirstGridIn(HWND parent) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (auto* grid = dynamic_cast<CQelGrid*>(GetQelObject(child))) return grid;
    if (CQelGrid* deeper = FirstGridIn(child)) return deeper;
  }
  return nullptr;
}

CQelGrid* GridOfModalDialog() {
  HWND modal = GetModalWindow();
  return modal ? FirstGridIn(modal) : nullptr;
}

// Escape in a grid's open cell editor ends that edit alone, the typed text kept as Enter keeps it,
// and Tab leaves the cell the same way: the dialog and everything in it stay; the next Escape, no
// edit open, closes the dialog. In every
// dialog of the program whose grid edits its cells here (the packet test grid and the frequency
// windows' curve names are tested with their windows; the phase portrait's curve properties edit
// no cell in place).
TEST_F(DialogKeysTest, EscapeOrTabInACellEditorEndsTheEditAlone) {
  BlockHarness h;
  auto* characteristic = static_cast<blk::TabletNonlinear*>(h.Create("TabletNonlinear"));
  auto* generator = static_cast<blk::TabletGenerator*>(h.Create("TabletGenerator"));
  ASSERT_NE(characteristic, nullptr);
  ASSERT_NE(generator, nullptr);
  characteristic->InsertDefaultPoints();
  generator->InsertDefaultPoints();
  const struct {
    const char* name;
    std::function<void()> open;
    std::function<CQelGrid*()> grid;
    int column, row;
    const wchar_t* typed;
    const char16_t* cellAfter;
  } cells[] = {
      {"table characteristic", [&] { characteristic->PropertyDialog(nullptr, nullptr); }, GridOfModalDialog, 1, 1,
       L"7", u"7"},
      {"table generator", [&] { generator->PropertyDialog(nullptr, nullptr); }, GridOfModalDialog, 0, 2, L"3",
       u"3"},
      {"optimisation ranges", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_OPTIMIZATION, 0); },
       []() -> CQelGrid* {
         auto* d = OpenForm<OptDialog>();
         if (!d || !d->created) return nullptr;
         if (d->tabs->activeTab != 1) d->tabs->SetActiveTab(1);
         return d->variableGrid;
       },
       2, 1, L"7", u"7"},
      {"transient curves' scale list", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_TRANSIENT, 0); },
       GridOfModalDialog, 2, 1, L"", u"Абсолютный"},
  };
  for (const auto& c : cells)
    for (WORD key : {VK_ESCAPE, VK_TAB}) {
      const std::string name = std::string(c.name) + (key == VK_TAB ? ", Tab" : ", Escape");
      InstalledAppDialogs boxes;
      CellEscapeSeen seen;
      DriveModal(KeyInCellSteps(c.grid, c.column, c.row, c.typed, key, seen, true));
      c.open();
      const DWORD start = GetTickCount();
      while (!ModalStepsDone() && GetTickCount() - start < 5000) user_mouse::RunLoopFor(20);
      PumpPending();
      EXPECT_TRUE(ModalStepsDone()) << name;
      EXPECT_TRUE(seen.editorOpened) << name << ": the click opened the cell's editor";
      EXPECT_TRUE(seen.dialogOpen) << name << ": the key in the editor left the dialog open";
      EXPECT_TRUE(seen.editorClosed) << name << ": and ended the edit";
      EXPECT_EQ(seen.cellText, c.cellAfter) << name;
      EXPECT_EQ(GetModalWindow(), nullptr) << name << ": the next Escape closed the dialog";
      EXPECT_TRUE(boxes.messages.empty()) << name;
      if (HWND modal = GetModalWindow()) PostMessageW(modal, WM_CLOSE, kModalCancel, 0);
      PumpPending();
    }
}

// Typed at once into a dialog that has just opened, Tab between the fields, Enter at the end: each
// text replaces the field's.
TEST_F(DialogKeysTest, TypingReplacesTheTextOfAFieldThatGotTheFocus) {
  BlockHarness h;
  auto* lag = static_cast<blk::Aperiodic*>(h.Create("Aperiodic"));
  auto* coder = h.Add<blk::Coder>();
  ASSERT_NE(lag, nullptr);
  SchemeVariable* k = editor->scheme->variables->first;
  ASSERT_NE(k, nullptr);
  struct Typing {
    const char* name;
    std::function<void()> open;
    std::vector<const wchar_t*> fields;  // typed one after the other, Tab between them
    std::function<std::vector<double>()> applied;
    std::vector<double> expected;
  } typings[] = {
      {"block dialog", [&] { lag->PropertyDialog(nullptr, nullptr); }, {L"9", L"0.5"},
       [&] { return std::vector<double>{lag->k, lag->T}; }, {9, 0.5}},
      {"variable value",
       [&] {
         main->variablesList->SelectItem(0);
         SendMessageW(main->hwnd, WM_COMMAND, CMD_EDIT_VARIABLE, 0);
       },
       {L"2,5"}, [&] { return std::vector<double>{k->value}; }, {2.5}},
      {"coder", [&] { coder->PropertyDialog(nullptr, nullptr); }, {L"3"},
       [&] { return std::vector<double>{static_cast<double>(coder->InputCount())}; }, {3}},
  };
  for (const Typing& t : typings) {
    InstalledAppDialogs boxes;
    DriveModal({
        [&] {
          HWND modal = GetModalWindow();
          HWND focus = GetFocus();
          if (!modal || !IsWindowVisible(modal) || !focus || !IsChild(modal, focus)) return false;
          for (size_t i = 0; i < t.fields.size(); ++i) {
            if (i > 0) PressInOwnLoop(VK_TAB);
            for (const wchar_t* c = t.fields[i]; *c; ++c) SendTypedChar(*c);
          }
          PressInOwnLoop(VK_RETURN);
          return true;
        },
        [&, asked = GetTickCount()] {
          // Enter closed the dialog; one that stays (a text it refused) is closed for the test to go on.
          HWND modal = GetModalWindow();
          if (!modal || !IsWindowVisible(modal)) return true;
          if (GetTickCount() - asked < 1000) return false;
          PressInOwnLoop(VK_ESCAPE);
          return true;
        },
    });
    t.open();
    const DWORD start = GetTickCount();
    while (!ModalStepsDone() && GetTickCount() - start < 5000) user_mouse::RunLoopFor(20);
    PumpPending();
    EXPECT_TRUE(ModalStepsDone()) << t.name;
    EXPECT_EQ(t.applied(), t.expected) << t.name;
    EXPECT_TRUE(boxes.messages.empty()) << t.name;
  }
}

}  // namespace
