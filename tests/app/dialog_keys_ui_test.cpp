// Keys a user presses in the program's dialogs, through the dialogs' own loops: Escape over an open
// drop-down list closes the list alone (the dialog and every setting changed in it stay); the next
// Escape closes the dialog. A list left without a confirmed choice shows the choice in force, as
// the dialog holds it. A field that gets the focus by the dialog's opening or by Tab has its
// text selected, so that what the user types replaces it.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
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
#include "blocks/linear.h"
#include "blocks/tables.h"
#include "blocks/tables_ui.h"
#include "codegen/c_language.h"
#include "codegen/csharp_language.h"
#include "codegen/select_language_dialog.h"
#include "comm/packet_dialog_ui.h"
#include "comm/packet_item_dialog_ui.h"
#include "comm/uart.h"
#include "comm_host_ui.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/cell_escape_ui.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/typed_char.h"
#include "support/user_keys_ui.h"
#include "ui/framework.h"
#include "ui/grid.h"
#include "ui/group_boxes.h"
#include "ui/labels.h"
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

// Opens a dialog through `open` (which returns once the dialog has closed) with the steps queued
// before acting in its loop, and waits until they have all run.
void OpenWithQueuedSteps(const std::function<void()>& open) {
  open();
  const DWORD start = GetTickCount();
  while (!ModalStepsDone() && GetTickCount() - start < 5000) user_mouse::RunLoopFor(20);
  PumpPending();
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
    OpenWithQueuedSteps(d.open);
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

// A grid's list editor whose list is open (F4, Down on another item) is left as every other box is:
// Escape or Tab choose nothing, the cell's choice comes back and stays in force; Enter chooses the
// highlighted item. The transient process's curves, their scale list; real keys in the dialog's loop.
TEST_F(DialogKeysTest, AGridListLeftWithoutAChoiceKeepsTheCellsChoice) {
  const struct {
    const char* name;
    WORD key;
    const char16_t* after;
  } cases[] = {{"Escape", VK_ESCAPE, u"Абсолютный"}, {"Tab", VK_TAB, u"Абсолютный"}, {"Enter", VK_RETURN, u"В процентах"}};
  for (const auto& c : cases) {
    InstalledAppDialogs boxes;
    CQelGrid* grid = nullptr;
    bool dropped = false;
    std::u16string after;
    DWORD pressed = 0;
    DriveModal({
        [&] {
          grid = GridOfModalDialog();
          RECT cell;
          if (!grid || !IsWindowVisible(grid->hwnd) || !grid->GetCellRect(2, 1, &cell)) return false;
          UserClick(grid->hwnd, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
          return true;
        },
        [&] {
          if (!grid->editor) return false;
          PressInOwnLoop(VK_F4);
          PressInOwnLoop(VK_DOWN);
          return true;
        },
        [&] {
          dropped = grid->editor && SendMessageW(grid->editor->hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
          if (!dropped) return false;
          PressInOwnLoop(c.key);
          pressed = GetTickCount();
          return true;
        },
        [&] {
          // The list closes on the key; an editor still open ends with the choice it shows.
          if (grid->editor && SendMessageW(grid->editor->hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0) {
            return GetTickCount() - pressed > 2000;
          }
          if (grid->editor) PressInOwnLoop(VK_RETURN);
          return true;
        },
        [&] {
          if (grid->editor) return false;
          const char16_t* text = grid->GetCellText(2, 1);
          after = text ? text : u"";
          PressInOwnLoop(VK_ESCAPE);
          return true;
        },
    });
    SendMessageW(main->hwnd, WM_COMMAND, CMD_TRANSIENT, 0);
    const DWORD start = GetTickCount();
    while (!ModalStepsDone() && GetTickCount() - start < 5000) user_mouse::RunLoopFor(20);
    PumpPending();
    EXPECT_TRUE(ModalStepsDone()) << c.name;
    EXPECT_TRUE(dropped) << c.name << ": F4 opened the list";
    EXPECT_EQ(after, c.after) << c.name;
    EXPECT_EQ(GetModalWindow(), nullptr) << c.name;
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
    OpenWithQueuedSteps(t.open);
    EXPECT_TRUE(ModalStepsDone()) << t.name;
    EXPECT_EQ(t.applied(), t.expected) << t.name;
    EXPECT_TRUE(boxes.messages.empty()) << t.name;
  }
}

}  // namespace

namespace {

// A drop-down list of a dialog and what the dialog holds by it: how the dialog opens (returning
// once it has closed), where the box is once it is up, and what the dialog shows or holds that
// follows the box (empty where the dialog reads the box only at OK).
struct HeldByABox {
  const char* name;
  std::function<void()> open;
  std::function<CQelComboBox*()> box;
  std::function<std::u16string()> holds;
  WORD leavingKey;
};

std::u16string ShownOrHidden(std::initializer_list<CQelControl*> controls) {
  std::u16string shown;
  for (CQelControl* control : controls) shown += IsWindowVisible(control->hwnd) ? u'1' : u'0';
  return shown;
}

std::u16string ComboText(HWND box) {
  wchar_t text[256] = {};
  GetWindowTextW(box, text, 256);
  return AsU16(text);
}

}  // namespace

// Every kind of drop-down list the dialogs have (read at OK, followed at once, editable), opened by
// a click, another item highlighted with an arrow key and the list left by Tab or Escape: the box shows the
// choice in force again and the dialog holds it, whatever it did with the highlight. (The box kept
// the highlighted item; a dialog that followed the highlight kept it too.)
TEST_F(DialogKeysTest, AListLeftWithoutAChoiceShowsTheChoiceInForce) {
  BlockHarness h;
  blk::Block* noise = h.Create("NoiseGenerator");
  auto* rx = h.Add<blk::UARTReceiver>();
  rx->line.baud = 4800;
  auto* table = static_cast<blk::TabletNonlinear*>(h.Create("TabletNonlinear"));
  ASSERT_TRUE(noise && table);
  table->InsertDefaultPoints();
  auto* tx = h.Add<blk::UARTTransmitter>();
  DataPacket* packet = tx->AddPacket(true, u"send");
  DataPacket::Item* item = packet->AddItem();
  item->SetType(PACKET_INT, 16);
  auto runPacket = [tx, packet] {
    int changes = 0;
    BlockDialog* host = MakeCommHost(tx, &changes, false);
    RunDataPacketDialog(host, packet);
    DestroyWindow(host->hwnd);
  };
  auto runItem = [item] {
    auto* dialog = new DataPacketItemDialog(TheMainForm(), nullptr, item);
    dialog->ShowModal();
  };
  auto optimisation = [](int tab, CQelComboBox* OptDialog::*member) {
    return [tab, member]() -> CQelComboBox* {
      auto* d = OpenForm<OptDialog>();
      if (!d || !d->created) return nullptr;
      if (d->tabs->activeTab != tab) d->tabs->SetActiveTab(tab);
      return d->*member;
    };
  };
  // The modal dialog's drop-down list `index` (in window order) of the kind asked for.
  auto blockDialogBox = [](bool editable, size_t index = 0) {
    return [editable, index]() -> CQelComboBox* {
      HWND modal = GetModalWindow();
      if (!modal) return nullptr;
      std::vector<HWND> found;
      std::function<void(HWND)> search = [&](HWND parent) {
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          const bool isEditable = (GetWindowLongW(child, GWL_STYLE) & 3) == CBS_DROPDOWN;
          if (dynamic_cast<CQelComboBox*>(GetQelObject(child)) && isEditable == editable && IsWindowVisible(child))
            found.push_back(child);
          search(child);
        }
      };
      search(modal);
      return index < found.size() ? dynamic_cast<CQelComboBox*>(GetQelObject(found[index])) : nullptr;
    };
  };
  const HeldByABox boxes[] = {
      {"standard block dialog", [&] { noise->PropertyDialog(nullptr, nullptr); }, blockDialogBox(false),
       [] { return std::u16string(); }, VK_TAB},
      {"UART data bits", [&] { rx->PropertyDialog(nullptr, nullptr); }, blockDialogBox(false),
       [] { return std::u16string(); }, VK_TAB},
      {"UART parity", [&] { rx->PropertyDialog(nullptr, nullptr); }, blockDialogBox(false, 1),
       [] { return std::u16string(); }, VK_ESCAPE},
      {"UART rate (editable)", [&] { rx->PropertyDialog(nullptr, nullptr); }, blockDialogBox(true),
       [] { return std::u16string(); }, VK_TAB},
      {"code generation language", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_GENERATE_CODE, 0); },
       []() -> CQelComboBox* {
         auto* d = OpenForm<SelectCodeLanguageDialog>();
         return d && d->created ? d->languageList : nullptr;
       },
       [] { return std::u16string(); }, VK_TAB},
      {"optimisation input point", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_OPTIMIZATION, 0); },
       optimisation(0, &OptDialog::inputPointBox), [] { return std::u16string(); }, VK_TAB},
      {"optimisation output kind", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_OPTIMIZATION, 0); },
       optimisation(0, &OptDialog::outputKindBox), [] { return std::u16string(); }, VK_TAB},
      {"optimisation method", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_OPTIMIZATION, 0); },
       optimisation(2, &OptDialog::methodBox),
       [] {
         auto* d = OpenForm<OptDialog>();
         return d ? ShownOrHidden({d->gridPointsEdit, d->iterationsEdit}) : std::u16string();
       },
       VK_TAB},
      {"optimisation quality", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_OPTIMIZATION, 0); },
       optimisation(2, &OptDialog::qualityBox),
       [] {
         auto* d = OpenForm<OptDialog>();
         return d ? ShownOrHidden({d->targetsGroup}) : std::u16string();
       },
       VK_ESCAPE},
      {"table interpolation", [&] { table->PropertyDialog(nullptr, nullptr); },
       []() -> CQelComboBox* {
         auto* d = OpenForm<blk::TabletNonlinearDialog>();
         return d && d->created ? d->interpolationBox : nullptr;
       },
       [] { return std::u16string(); }, VK_TAB},
      {"C data type", [] { codegen::CLanguage().ShowOptions(); }, blockDialogBox(false),
       [] {
         HWND modal = GetModalWindow();
         HWND suffix = modal ? FindWindowExW(modal, nullptr, L"Edit", nullptr) : nullptr;
         return suffix ? ComboText(suffix) : std::u16string();
       },
       VK_TAB},
      {"C# data type", [] { codegen::CSharpLanguage().ShowOptions(); }, blockDialogBox(false),
       [] { return std::u16string(); }, VK_TAB},
      {"packet condition", runPacket,
       []() -> CQelComboBox* {
         auto* d = OpenForm<DataPacketDialog>();
         return d && d->ready ? d->conditionList : nullptr;
       },
       [] {
         auto* d = OpenForm<DataPacketDialog>();
         return d ? ComboText(d->intervalLabel->hwnd) + ShownOrHidden({d->syncList}) : std::u16string();
       },
       VK_TAB},
      {"packet item type", runItem,
       []() -> CQelComboBox* {
         auto* d = OpenForm<DataPacketItemDialog>();
         return d && d->created && IsWindowVisible(d->hwnd) ? d->typeBox : nullptr;
       },
       [] {
         auto* d = OpenForm<DataPacketItemDialog>();
         return d ? FormatString(u"%d", static_cast<int>(d->edit.type)) + ShownOrHidden({d->widthBox})
                  : std::u16string();
       },
       VK_TAB},
      {"packet item width", runItem,
       []() -> CQelComboBox* {
         auto* d = OpenForm<DataPacketItemDialog>();
         return d && d->created && IsWindowVisible(d->hwnd) ? d->widthBox : nullptr;
       },
       [] {
         auto* d = OpenForm<DataPacketItemDialog>();
         return d ? FormatString(u"%d", static_cast<int>(d->edit.Width())) : std::u16string();
       },
       VK_ESCAPE},
  };
  for (const HeldByABox& b : boxes) {
    InstalledAppDialogs messages;
    CQelComboBox* box = nullptr;
    LRESULT held = CB_ERR, highlighted = CB_ERR, shown = CB_ERR;
    std::u16string heldText, shownText, heldState, shownState;
    bool dropped = false;
    DriveModal({
        [&] {
          box = b.box();
          if (!box || !IsWindowVisible(box->hwnd)) return false;
          held = box->Send(CB_GETCURSEL);
          heldText = ComboText(box->hwnd);
          heldState = b.holds();
          RECT r;
          GetClientRect(box->hwnd, &r);
          UserClick(box->hwnd, {r.right - 8, r.bottom / 2});
          // The next item, or the one before the last.
          PressInOwnLoop(held + 1 < box->Send(CB_GETCOUNT) ? VK_DOWN : VK_UP);
          return true;
        },
        [&] {
          dropped = box->Send(CB_GETDROPPEDSTATE) != 0;
          highlighted = box->Send(CB_GETCURSEL);
          PressInOwnLoop(b.leavingKey);
          return true;
        },
        [&] {
          if (box->Send(CB_GETDROPPEDSTATE)) return false;
          shown = box->Send(CB_GETCURSEL);
          shownText = ComboText(box->hwnd);
          shownState = b.holds();
          PostMessageW(GetAncestor(box->hwnd, GA_ROOT), WM_CLOSE, kModalCancel, 0);
          return true;
        },
    });
    OpenWithQueuedSteps(b.open);
    EXPECT_TRUE(ModalStepsDone()) << b.name;
    EXPECT_TRUE(dropped) << b.name << ": the click opened the list";
    EXPECT_NE(highlighted, held) << b.name << ": the arrow highlighted another item";
    EXPECT_EQ(shown, held) << b.name;
    EXPECT_EQ(Utf8(shownText), Utf8(heldText)) << b.name;
    EXPECT_EQ(Utf8(shownState), Utf8(heldState)) << b.name << ": the dialog holds the choice in force";
    EXPECT_TRUE(messages.messages.empty()) << b.name;
  }
}

