// The variables panel, the value box, the reference window, the point list and the about box,
// driven in-process on the real main window; modal boxes are driven from a thread timer.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/point_list_dialog.h"
#include "app/report_list.h"
#include "app/var_ref_form.h"
#include "app_test_env.h"
#include "model/block.h"
#include "model/macro.h"
#include "model/parameter.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/text.h"
#include "model/variables.h"
#include "platform/wide.h"
#include "support/fixtures.h"
#include "support/user_mouse_ui.h"
#include "ui/buttons.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/spin_edit.h"

namespace {

// Text past 299 characters is cut, and a window without text gives an empty string because the
// buffer starts zeroed. The cast holds because wchar_t is 16 bits wide on Windows.
std::u16string Title(HWND window) {
  wchar_t text[300] = {};
  GetWindowTextW(window, text, 300);
  return reinterpret_cast<const char16_t*>(text);
}

std::u16string Cell(CQelListView* list, int item, int column) { return GetItemSubText(list, item, column); }

int ListItemCount(CQelListView* list) { return static_cast<int>(list->Send(LVM_GETITEMCOUNT)); }

// The window's children of type T, in z-order.
template <typename T>
std::vector<T*> ChildrenOf(HWND window) {
  std::vector<T*> found;
  // The walk covers direct children only, not their own children. A window whose object is not a T
  // makes the cast null and is left out.
  for (HWND w = GetWindow(window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (auto* object = dynamic_cast<T*>(GetQelObject(w))) found.push_back(object);
  return found;
}

// The caption must match exactly, and the first match in z-order wins. The result is null when no
// button has it, so the scripts test it before they click.
CQelButton* ButtonNamed(HWND form, const char16_t* text) {
  for (CQelButton* b : ChildrenOf<CQelButton>(form))
    if (Title(b->hwnd) == text) return b;
  return nullptr;
}

// A double click on a list row as the user makes it.
void DoubleClickRow(CQelListView* list, int row) {
  // Only the second click's message is sent below, so the selection that a real first click would
  // make is made here.
  list->SelectItem(row);
  // LVM_GETITEMRECT reads the wanted part of the row from the left field on entry and then
  // overwrites the whole rectangle.
  RECT r = {LVIR_LABEL, 0, 0, 0};
  list->Send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  // The message is sent, not posted, so the list has handled it by the time this returns. The
  // point is the middle of the label, in the list's client coordinates.
  SendMessageW(list->hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

// Acts on a modal form from inside its loop: a thread timer waits for the top-level window with
// the title, runs `act` on it once, and closes whatever modal form is left if it never appears.
struct ModalScript {
  std::u16string title;
  std::function<void(HWND)> act;
  int ticks = 0;
  bool acted = false;
};
// A timer procedure receives no user pointer, so the script has to be global. There is one at a
// time, and DriveModal overwrites it on each run.
ModalScript g_script;
// At 20 ms a tick this gives a form about two seconds to appear.
constexpr int kModalTicks = 100;

void CALLBACK ModalTick(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND form = FindWindowW(nullptr, AsWide(g_script.title.c_str()));
  // Without the form, ticks 1 to 99 return here and the hundredth falls through to give up. Once
  // the form is found the count no longer matters.
  if (!form && ++g_script.ticks < kModalTicks) return;
  // The timer stops before the action runs, because messages dispatched inside the action could
  // otherwise enter this procedure again and run it twice.
  KillTimer(nullptr, timer);
  if (form) {
    g_script.acted = true;
    g_script.act(form);
  } else if (HWND active = GetActiveWindow(); active && active != TheMainForm()->hwnd) {
    // Closing the unexpected form lets the modal loop end, so the test fails on the false result
    // of DriveModal instead of hanging. The main window is excluded by the condition above.
    PostMessageW(active, WM_CLOSE, kModalCancel, 0);
  }
}

// Runs `open` (which enters the modal loop); true when the form appeared and `act` ran.
bool DriveModal(const char16_t* title, const std::function<void()>& open, std::function<void(HWND)> act) {
  g_script = {title, std::move(act), 0, false};
  // The timer has to be running before the form opens, since that call returns only after the
  // modal loop has ended. With no window given, Windows picks the timer's id and passes it to
  // ModalTick.
  SetTimer(nullptr, 0, 20, ModalTick);
  open();
  PumpPending();
  // Still false when the wait ran out, so callers wrap the whole call in EXPECT_TRUE.
  return g_script.acted;
}

// A document window that is not an EditorForm. It adds nothing to its base, and the test sets its
// scheme by hand.
class AnalysisWindow : public CustomMDIChild {};

// The tests share one main window and one list of recorded messages, so SetUp clears the messages
// and TearDown closes what a test left open. MakeScheme fills the block pointers, Open gives the
// scheme a window, and Activate brings the panel up to date with it.
class VariablesPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    g_appDialogs.messages.clear();
  }
  void TearDown() override {
    // The reference window survives CloseAllChildren, so it is closed on its own here. Left open,
    // it would carry over into the next test.
    if (main->varRefForm) {
      PostMessageW(main->varRefForm->hwnd, WM_CLOSE, 2, 0);
      PumpPending();
    }
    CloseAllChildren();
  }

  // A root scheme with the variable "gain_k" (3) used by a gain, a macro whose inner scheme has a
  // gain using it twice over and a view point "B", a view point "A" at the root, and "unused_v".
  Scheme* MakeScheme() {
    // The scheme is not deleted by the tests: the editor that opens it becomes its owner.
    auto* s = new Scheme();
    s->variables->Append(u"gain_k", 3.0);
    s->variables->Append(u"unused_v", 7.0);
    rootGain = CreateBlock(s, "Proportional");
    rootGain->firstParameter->SetText(u"gain_k");
    macro = new blk::Macro(s);
    innerGain = CreateBlock(macro->inner, "Proportional");
    // With gain_k at 3 this evaluates to 6, and with 0.5 to 1, which tells a re-evaluated inner
    // block from the root's own gain.
    innerGain->firstParameter->SetText(u"gain_k*2");
    auto* a = new blk::Point(s);
    a->SetName(u"A");
    auto* b = new blk::Point(macro->inner);
    b->SetName(u"B");
    innerPoint = b;
    // This list holds the root's own blocks only, so the gain inside the macro gets its own call
    // below.
    for (blk::Block* block = s->firstBlock; block; block = block->next) block->EvaluateParams();
    innerGain->EvaluateParams();
    return s;
  }
  EditorForm* Open(Scheme* scheme) {
    auto* editor = new EditorForm(scheme);
    editor->UpdateTitle();  // as a load does
    PumpPending();
    return editor;
  }
  void Activate(CustomMDIChild* child) {
    SendMessageW(main->mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->hwnd), 0);
    PumpPending();
    // The tests read the panel straight after Activate without calling UpdateVariables, so the
    // refresh has to be complete when this returns.
    main->UpdateCommands(true);
  }
  // Compares with the name column and returns -1 when the variable is not listed, which is why one
  // test checks the row before selecting it.
  int FindVariableRow(const char16_t* name) {
    for (int i = 0; i < ListItemCount(main->variablesList); ++i)
      if (Cell(main->variablesList, i, 0) == name) return i;
    return -1;
  }
  bool PanelShown() { return IsWindowVisible(main->variablesList->hwnd) != FALSE; }
  // Reads the last evaluated number, not the expression text, so it changes only when the block's
  // parameters are evaluated again.
  double InnerGainValue() { return *innerGain->firstParameter->DoubleValue(); }
  double RootGainValue() { return *rootGain->firstParameter->DoubleValue(); }

  MainForm* main = nullptr;
  // This and the pointers below refer to the scheme MakeScheme built last. A second call in the
  // same test redirects all of them, and they own nothing.
  blk::Block* rootGain = nullptr;
  blk::Macro* macro = nullptr;
  blk::Block* innerGain = nullptr;
  blk::Point* innerPoint = nullptr;
};

TEST_F(VariablesPanelTest, PanelListsTheUsedVariablesAndHidesWhenTheLastGoes) {
  Scheme* scheme = MakeScheme();
  Open(scheme);
  main->UpdateVariables();
  ASSERT_TRUE(PanelShown());
  // MakeScheme appended two variables, but unused_v appears in no parameter, so only gain_k is
  // left.
  ASSERT_EQ(ListItemCount(main->variablesList), 1) << "the variable no block uses is purged";
  EXPECT_EQ(Cell(main->variablesList, 0, 0), u"gain_k");
  EXPECT_EQ(Cell(main->variablesList, 0, 1), u"3");
  EXPECT_EQ(main->shownVariableTable, scheme->variables);

  // The gain inside the macro still names gain_k, so the search for uses has to go below the root
  // level to keep the variable.
  rootGain->Delete();
  main->UpdateVariables();
  EXPECT_TRUE(PanelShown()) << "still used inside the macro";
  innerGain->Delete();
  main->UpdateVariables();
  EXPECT_FALSE(PanelShown()) << "the last variable went";
  EXPECT_EQ(ListItemCount(main->variablesList), 0);
  // The purge empties the scheme's own table as well as the list on screen.
  EXPECT_EQ(scheme->variables->first, nullptr);

  // A document window without variables keeps the panel hidden; one with variables shows it.
  Scheme* other = MakeScheme();
  // The first window stays open with its empty table, so the panel must follow the active window
  // and not the one opened first.
  EditorForm* second = Open(other);
  Activate(second);
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(main->shownVariableTable, other->variables) << "switching roots refills from the other table";
}

TEST_F(VariablesPanelTest, ValueEditedFromAnInnerEditorMarksTheRootAndReevaluates) {
  Scheme* scheme = MakeScheme();
  EditorForm* root = Open(scheme);
  EditorForm* inner = Open(macro->inner);
  // The inner scheme is active while the variable lives in the root's table, so the edits below
  // have to find their way from one to the other.
  Activate(inner);
  ASSERT_TRUE(PanelShown());
  const int row = FindVariableRow(u"gain_k");
  ASSERT_GE(row, 0);
  // The edit command takes its variable from the selected row.
  main->variablesList->SelectItem(row);
  EXPECT_EQ(Title(root->hwnd), u"<Без имени>");

  // The arrows double and halve; Отмена keeps the value.
  std::vector<double> seen;
  EXPECT_TRUE(DriveModal(
      u"gain_k", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_EDIT_VARIABLE, 0); },
      [&](HWND form) {
        std::vector<CQelSpinEdit*> edits = ChildrenOf<CQelSpinEdit>(form);
        if (edits.size() != 1) return;
        CQelSpinEdit* edit = edits[0];
        seen.push_back(edit->GetValue());
        // From 3, one step up gives 6, and two steps down give 3 and then 1.5. Together with the
        // starting value that makes the four numbers expected below.
        for (bool up : {true, false, false}) {
          ClickSpinArrow(edit, up);
          seen.push_back(edit->GetValue());
        }
        if (CQelButton* cancel = ButtonNamed(form, u"Отмена")) SendMessageW(cancel->hwnd, BM_CLICK, 0, 0);
      }));
  EXPECT_EQ(seen, (std::vector<double>{3, 6, 3, 1.5}));
  // The box had reached 1.5 when it was cancelled, so an unchanged 3 shows that the arrows alter
  // only the box.
  EXPECT_EQ(scheme->variables->first->value, 3.0);
  EXPECT_EQ(Title(root->hwnd), u"<Без имени>") << "a cancelled box changes nothing";

  // OK on the value as the box shows it changes nothing either. (It marked the scheme changed.)
  EXPECT_TRUE(DriveModal(
      u"gain_k", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_EDIT_VARIABLE, 0); },
      [&](HWND form) {
        if (CQelButton* ok = ButtonNamed(form, u"OK")) SendMessageW(ok->hwnd, BM_CLICK, 0, 0);
      }));
  EXPECT_EQ(scheme->variables->first->value, 3.0);
  EXPECT_EQ(Title(root->hwnd), u"<Без имени>") << "OK on the value as it showed";
  EXPECT_FALSE(root->modified);
  // The title, the modified flag and the undo history are checked separately, since each could
  // record a change that did not happen.
  EXPECT_FALSE(root->CanUndo());

  EXPECT_TRUE(DriveModal(
      u"gain_k", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_EDIT_VARIABLE, 0); },
      [&](HWND form) {
        std::vector<CQelSpinEdit*> edits = ChildrenOf<CQelSpinEdit>(form);
        // Set in the box only; the OK click below is what carries it into the table.
        if (edits.size() == 1) edits[0]->SetValue(0.5);
        if (CQelButton* ok = ButtonNamed(form, u"OK")) SendMessageW(ok->hwnd, BM_CLICK, 0, 0);
      }));
  EXPECT_EQ(scheme->variables->first->value, 0.5);
  EXPECT_EQ(Cell(main->variablesList, row, 1), u"0.5");
  EXPECT_EQ(Title(root->hwnd), u"<Без имени> *") << "the root's editor is marked, though the inner one was active";
  EXPECT_TRUE(root->modified);
  // The expression is gain_k*2, so 0.5 gives 1.
  EXPECT_EQ(InnerGainValue(), 1.0) << "the inner editor's blocks are re-evaluated";
  EXPECT_EQ(RootGainValue(), 0.5) << "so are the root editor's";
  // The root's editor has the change as one step to undo.
  EXPECT_EQ(root->undoHistory.count, 1);
  // The inner editor has been active until now, and the undo step belongs to the root's editor, so
  // that one is activated before the command is sent.
  Activate(root);
  SendMessageW(main->hwnd, WM_COMMAND, CMD_UNDO, 0);
  // The scheme is read through the editor and not through the local pointer, so the check does not
  // rely on undo keeping the same object.
  ASSERT_NE(root->scheme->variables->Find(u"gain_k"), nullptr);
  EXPECT_EQ(root->scheme->variables->Find(u"gain_k")->value, 3.0);
}

TEST_F(VariablesPanelTest, ReferenceWindowListsAndShowsTheBlocks) {
  Scheme* scheme = MakeScheme();
  EditorForm* root = Open(scheme);
  Activate(root);
  main->variablesList->SelectItem(FindVariableRow(u"gain_k"));
  SendMessageW(main->hwnd, WM_COMMAND, CMD_VARIABLE_REFERENCES, 0);
  VarRefForm* refs = main->varRefForm;
  ASSERT_NE(refs, nullptr);
  EXPECT_EQ(Title(refs->hwnd), u"Ссылки на \"gain_k\"");
  RECT mainRect, refRect;
  GetWindowRect(main->hwnd, &mainRect);
  GetWindowRect(refs->hwnd, &refRect);
  // Both rectangles are in screen coordinates: the window opens 500 pixels left of the main
  // window's right edge and 200 below its top.
  EXPECT_EQ(refRect.left, mainRect.right - 500);
  EXPECT_EQ(refRect.top, mainRect.top + 200);
  // One row for the gain at the root and one for the gain in the macro, in that order. The double
  // clicks below rely on these row numbers.
  ASSERT_EQ(ListItemCount(refs->list), 2);
  EXPECT_EQ(Cell(refs->list, 0, 0), rootGain->displayName);
  EXPECT_EQ(Cell(refs->list, 0, 1), u"<Без имени>");
  EXPECT_EQ(Cell(refs->list, 1, 0), innerGain->displayName);
  EXPECT_EQ(Cell(refs->list, 1, 1), u"") << "no editor shows the inner scheme";

  // A double click raises the block's editor with the block as its selection.
  EditorForm* inner = Open(macro->inner);
  Activate(root);
  // The list has not been refreshed since the inner editor opened and its second column was filled
  // without one, so the editor has to be looked up at the moment of the click.
  DoubleClickRow(refs->list, 1);
  PumpPending();
  EXPECT_EQ(main->ActiveChild(), inner);
  EXPECT_TRUE(innerGain->flags & blk::BLOCK_SELECTED);
  // With that editor closed, the enclosing macro is shown in the root's editor.
  PostMessageW(inner->hwnd, WM_CLOSE, 0, 0);
  PumpPending();
  DoubleClickRow(refs->list, 1);
  PumpPending();
  EXPECT_EQ(main->ActiveChild(), root);
  // The gain itself is not on the root's sheet, so the macro that contains it is selected in its
  // place.
  EXPECT_TRUE(macro->flags & blk::BLOCK_SELECTED);
  EXPECT_TRUE(g_appDialogs.messages.empty());

  // A block deleted after the list was filled.
  rootGain->Delete();
  // The row is still in the list although its block is gone, so the click has to check that the
  // block exists before showing it.
  DoubleClickRow(refs->list, 0);
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Блок не найден!");
  // "Обновить" re-reads the tree.
  SendMessageW(refs->hwnd, WM_COMMAND, CMD_REFRESH_REFERENCES, 0);
  EXPECT_EQ(ListItemCount(refs->list), 1);

  // A new reference window closes the old one.
  SendMessageW(main->hwnd, WM_COMMAND, CMD_VARIABLE_REFERENCES, 0);
  // The handle is taken before the pending messages run, because the old form may be gone
  // afterwards and only its handle can still be tested.
  HWND oldWindow = refs->hwnd;
  PumpPending();
  EXPECT_FALSE(IsWindow(oldWindow));
  ASSERT_NE(main->varRefForm, nullptr);
  refs = main->varRefForm;

  // No editor of the tree open: the scheme is gone, the window says so.
  g_appDialogs.messages.clear();
  // The editors take the scheme with them while the reference window stays, its row now naming a
  // block that no longer exists.
  CloseAllChildren();
  DoubleClickRow(refs->list, 0);
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Блок не найден!");
}

TEST_F(VariablesPanelTest, ReferenceWindowFromAnAnalysisWindowListsNothing) {
  Scheme* scheme = MakeScheme();
  Open(scheme);
  auto* analysis = new AnalysisWindow;
  // Both windows now refer to one scheme, which is why the pointer is cleared again at the end of
  // the test.
  analysis->scheme = scheme;
  analysis->Create(u"Анализ", 300, 200);
  PumpPending();
  Activate(analysis);
  ASSERT_TRUE(PanelShown()) << "an analysis window of the scheme shows its variables";
  main->variablesList->SelectItem(FindVariableRow(u"gain_k"));
  SendMessageW(main->hwnd, WM_COMMAND, CMD_VARIABLE_REFERENCES, 0);
  ASSERT_NE(main->varRefForm, nullptr);
  // Two blocks do use the variable, so the empty list comes from the kind of active window and not
  // from a lack of uses.
  EXPECT_EQ(ListItemCount(main->varRefForm->list), 0);
  // The list is empty, so there is no row to select and the command below arrives without a
  // selection.
  main->varRefForm->list->SelectItem(0);
  SendMessageW(main->varRefForm->hwnd, WM_COMMAND, CMD_SHOW_REFERENCED_BLOCK, 0);
  EXPECT_TRUE(g_appDialogs.messages.empty()) << "without a search root \"Показать\" does nothing";
  analysis->scheme = nullptr;  // the editor owns the scheme
}

TEST_F(VariablesPanelTest, PanelContextMenuFollowsTheSelection) {
  Scheme* scheme = MakeScheme();
  Activate(Open(scheme));
  CQelMenuItem2* menu = main->variablesList->contextMenu;
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->firstChild, nullptr);
  CQelMenuItem2* edit = menu->firstChild;
  // The two entries are siblings, so the test depends on their order: editing first, references
  // second.
  CQelMenuItem2* references = edit->next;
  ASSERT_NE(references, nullptr);
  EXPECT_EQ(std::u16string(edit->caption), u"Правка\tEnter");
  EXPECT_TRUE(edit->bold);
  EXPECT_EQ(std::u16string(references->caption), u"Показать ссылки");
  // The row is selected first so that clearing it is a real change; a list view sends no change
  // notice when the state stays the same.
  main->variablesList->SelectItem(0);
  LVITEMW none = {};
  // The mask names the selected bit and the state is left at zero, so the message below clears the
  // selection of row 0 and touches no other state.
  none.stateMask = LVIS_SELECTED;
  main->variablesList->Send(LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&none));
  EXPECT_FALSE(edit->enabled);
  EXPECT_FALSE(references->enabled);
  main->variablesList->SelectItem(0);
  EXPECT_TRUE(edit->enabled);
  EXPECT_TRUE(references->enabled);
}

// This and the timer id below are global because the fallback is a plain timer procedure, and a
// lambda converted to one cannot capture.
bool g_escapeIgnored = false;
UINT_PTR g_escapeFallback = 0;

TEST_F(VariablesPanelTest, PointListShowsThePointAndStaysOpen) {
  // An empty scheme: an empty list, "Показать" disabled.
  EditorForm* empty = Open(new Scheme());
  Activate(empty);
  // Both starting values are the opposite of what is expected, so a script that never reached the
  // dialog cannot pass the checks.
  int items = -1;
  bool showEnabled = true;
  EXPECT_TRUE(DriveModal(
      u"Выберите точку", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_FIND_POINT, 0); },
      [&](HWND form) {
        auto* dialog = dynamic_cast<PointListDialog*>(GetQelObject(form));
        if (dialog) {
          items = ListItemCount(dialog->list);
          showEnabled = dialog->list->contextMenu->firstChild->enabled;
          // Posted, so the key passes through the modal loop's queue as a typed one would.
          PostMessageW(dialog->list->hwnd, WM_KEYDOWN, VK_ESCAPE, 0);  // Escape closes the list
        }
        // A list that ignored the Escape is closed a second later.
        g_escapeFallback = SetTimer(nullptr, 0, 1000, [](HWND, UINT, UINT_PTR id, DWORD) {
          KillTimer(nullptr, id);
          if (HWND modal = GetModalWindow()) {
            g_escapeIgnored = true;
            PostMessageW(modal, WM_CLOSE, kModalCancel, 0);
          }
        });
      }));
  // When Escape worked, the fallback is still pending. Left running, it could close the next
  // dialog this test opens.
  KillTimer(nullptr, g_escapeFallback);
  EXPECT_EQ(items, 0);
  EXPECT_FALSE(showEnabled);
  EXPECT_FALSE(g_escapeIgnored);

  // A point inside a macro without an open editor is shown by selecting the macro.
  Scheme* scheme = MakeScheme();
  EditorForm* root = Open(scheme);
  Activate(root);
  std::vector<std::u16string> names;
  bool openAfter = false;
  EXPECT_TRUE(DriveModal(
      u"Выберите точку", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_FIND_POINT, 0); },
      [&](HWND form) {
        auto* dialog = dynamic_cast<PointListDialog*>(GetQelObject(form));
        if (!dialog) return;
        for (int i = 0; i < ListItemCount(dialog->list); ++i) names.push_back(Cell(dialog->list, i, 0));
        // Row 1 is "B", the point inside the macro, whose scheme has no editor open here.
        DoubleClickRow(dialog->list, 1);
        // Read right after the double click has been handled and before the close is posted, so a
        // dialog that closed itself would show up as false.
        openAfter = IsWindowVisible(form) != FALSE;
        PostMessageW(form, WM_CLOSE, kModalCancel, 0);
      }));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"B"}));
  EXPECT_TRUE(openAfter) << "a double click leaves the dialog open";
  EXPECT_TRUE(macro->flags & blk::BLOCK_SELECTED);
  EXPECT_FALSE(innerPoint->flags & blk::BLOCK_SELECTED);
}

// The rectangle of a child window in its parent's client coordinates.
RECT ChildRect(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  // Converts from screen to the parent's client area. The count of 2 treats the rectangle as two
  // points, its top left and bottom right corners.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(VariablesPanelTest, AboutBoxTexts) {
  const char16_t* const description =
      u"Программа для моделирования, анализа и синтеза систем автоматического управления.";
  std::vector<std::u16string> texts;
  std::u16string title;
  RECT client = {}, descriptionRect = {}, okRect = {};
  int descriptionTextHeight = 0;
  EXPECT_TRUE(DriveModal(
      u"О программе...", [&] { SendMessageW(main->hwnd, WM_COMMAND, CMD_ABOUT, 0); },
      [&](HWND form) {
        title = Title(form);
        SaveScreenshot(form, u"about_box.png");
        GetClientRect(form, &client);
        // The texts are collected in z-order, so the comparison below also fixes the order of the
        // controls. Children without text are skipped.
        for (HWND w = GetWindow(form, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
          std::u16string text = Title(w);
          if (!text.empty()) texts.push_back(text);
          if (text == description) {
            descriptionRect = ChildRect(w);
            const int width = descriptionRect.right - descriptionRect.left;
            // Measured with the control's own font and at its actual width, so the height includes
            // the line wrapping.
            descriptionTextHeight = MeasureText(GetQelObject(w)->font, description, width).cy;
          }
          if (text == u"OK") okRect = ChildRect(w);
        }
        if (CQelButton* ok = ButtonNamed(form, u"OK")) SendMessageW(ok->hwnd, BM_CLICK, 0, 0);
      }));
  EXPECT_EQ(title, u"О программе...");
  const std::vector<std::u16string> want = {
      u"Тавлек 2023", AboutVersionText(),
      u"Программа для моделирования, анализа и синтеза систем автоматического управления.", u"OK"};
  EXPECT_EQ(texts, want);
  // Whatever the font, every line of the description shows and the button stands whole under it.
  EXPECT_EQ(descriptionRect.left, 20);
  EXPECT_EQ(descriptionRect.top, 160);
  EXPECT_GE(descriptionRect.bottom - descriptionRect.top, descriptionTextHeight);
  EXPECT_GE(okRect.top, descriptionRect.bottom) << "the button under the description";
  EXPECT_GE(okRect.top, 180);
  EXPECT_EQ(okRect.right - okRect.left, 90);
  // A centred button has equal margins, so its left and right edges add up to the client width.
  // The tolerance covers an odd remainder: 401 wide gives 155 + 245 = 400.
  EXPECT_NEAR(okRect.left + okRect.right, client.right, 1) << "the button centred";
  EXPECT_LE(okRect.bottom, client.bottom) << "the button inside the form";
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(AboutVersionText().rfind(u"Версия: ", 0), 0u);
  // Only the length is compared, because the date and time differ between builds: 8 characters of
  // prefix, 11 of date, a space and 8 of time make 28.
  EXPECT_EQ(AboutVersionText().size(), std::u16string(u"Версия: Dec  8 2025 11:44:50").size());
}

TEST_F(VariablesPanelTest, ScreenshotOfThePanelAndTheReferenceWindow) {
  Scheme* scheme = MakeScheme();
  scheme->variables->Append(u"T1", 0.25);
  scheme->variables->Append(u"omega", 6.283);
  blk::Block* lag = CreateBlock(scheme, "Aperiodic");
  lag->x = 260;
  lag->y = 40;
  // The first parameter gets omega and each other text parameter gets T1, so both variables are in
  // use and survive the purge.
  for (blk::Parameter* p = lag->firstParameter; p; p = p->next)
    if (p->HasText()) p->SetText(p == lag->firstParameter ? u"omega" : u"T1");
  rootGain->x = 40;
  rootGain->y = 40;
  macro->x = 40;
  macro->y = 160;
  EditorForm* root = Open(scheme);
  Activate(root);
  main->UpdateVariables();
  main->variablesList->SelectItem(FindVariableRow(u"gain_k"));
  SendMessageW(main->hwnd, WM_COMMAND, CMD_VARIABLE_REFERENCES, 0);
  ASSERT_NE(main->varRefForm, nullptr);
  PumpPending();
  // The pause between the two pumps lets messages that fall due in the meantime be handled before
  // the picture is taken.
  Sleep(200);
  PumpPending();
  EXPECT_TRUE(SaveScreenshot(main->hwnd, u"variables_panel.png"));
  // gain_k, T1 and omega remain, while unused_v is purged. A failure prints the first row's name.
  EXPECT_EQ(ListItemCount(main->variablesList), 3) << Utf8(Cell(main->variablesList, 0, 0));
}

}  // namespace
