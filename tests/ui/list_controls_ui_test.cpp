// Combo box, list view, tree view and status bar wrappers: choice text before the owner's command,
// the held choice shown again when a list closes without a confirmed one, key reports from the edit part, label edits (commit, empty commit and cancel), scrolling by code, status parts.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/wide.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "tests/ui/ui_test_support.h"
#include "ui/edits.h"
#include "ui/framework.h"
#include "ui/image_list.h"
#include "ui/list_controls.h"
#include "ui/qel_messages.h"

namespace {

std::u16string TextOf(HWND window) {
  wchar_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return reinterpret_cast<const char16_t*>(buffer);
}

// Records the combo box's window text at the moment its owner hears the command, and label edits.
// It follows the box as an owner that acts on every change does (the item it last heard of, a
// highlight in the open list or a confirmed choice) and counts the confirmed choices.
class ListOwner : public RecordingForm {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && combo && reinterpret_cast<HWND>(lParam) == combo->hwnd) {
      textsAtCommand.push_back(TextOf(combo->hwnd));
      const WORD code = HIWORD(wParam);
      if (code == CBN_SELCHANGE || code == CBN_SELENDOK) followedItem = combo->Send(CB_GETCURSEL);
      confirmedChoices += code == CBN_SELENDOK;
      changesHeard += code == CBN_SELCHANGE || code == CBN_SELENDOK;
    }
    if (message == QM_LISTCLOSED) listsClosed.push_back(wParam);
    if (message == QM_LABELEDITED) {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      edited.push_back(item->pszText ? reinterpret_cast<const char16_t*>(item->pszText) : u"<null>");
      editedItems.push_back(item->iItem);
    }
    return RecordingForm::WndProc(message, wParam, lParam);
  }
  CQelComboBox* combo = nullptr;
  LRESULT followedItem = CB_ERR;
  int confirmedChoices = 0;
  int changesHeard = 0;                // highlights and confirmed choices
  std::vector<WPARAM> listsClosed;     // QM_LISTCLOSED's wParam, in order
  std::vector<std::u16string> textsAtCommand, edited;
  std::vector<int> editedItems;
};

ListOwner* MakeListOwner() {
  auto* form = new ListOwner;
  form->Create(nullptr, u"Списки", MakePosition(100, 100), 500, 400, 0, true, true, true, true);
  ShowWindow(form->hwnd, SW_SHOW);
  PumpPending();
  return form;
}

TEST(ComboBox, ChoiceTextIsSetBeforeTheOwnerHearsTheCommand) {
  ListOwner* form = MakeListOwner();
  form->combo = new CQelComboBox(form, 77, false, QEL_POS_AUTO, 120, 22);
  EXPECT_EQ(GetDlgCtrlID(form->combo->hwnd), 77);
  // The window is the edit part; the height given covers the dropped list too.
  RECT dropped = {};
  form->combo->Send(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  RECT window;
  GetWindowRect(form->combo->hwnd, &window);
  EXPECT_EQ(window.bottom - window.top + dropped.bottom - dropped.top, CQelComboBox::kDroppedHeight);
  EXPECT_EQ(form->combo->AddItem(u"первый", 0), 0);
  EXPECT_EQ(form->combo->AddItem(u"второй", 5), 1);
  EXPECT_EQ(form->combo->Send(CB_GETITEMDATA, 1), 5);
  EXPECT_EQ(form->combo->GetText(), nullptr);
  form->combo->Send(CB_SETCURSEL, 1);
  SendMessageW(form->hwnd, WM_COMMAND, MAKEWPARAM(77, CBN_SELENDOK), reinterpret_cast<LPARAM>(form->combo->hwnd));
  ASSERT_EQ(form->textsAtCommand.size(), 1u);
  EXPECT_EQ(form->textsAtCommand[0], u"второй");
  char16_t* text = form->combo->GetText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"второй");
  std::free(text);
  delete form;
}

TEST(ComboBox, EditPartReportsKeysAndCountsAsFocus) {
  ListOwner* form = MakeListOwner();
  auto* combo = new CQelComboBox(form, 5, true, QEL_POS_AUTO, 120, 22);
  HWND edit = GetWindow(combo->hwnd, GW_CHILD);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  EXPECT_TRUE(combo->HasFocus());
  form->log.clear();
  SendMessageW(edit, WM_KEYDOWN, VK_DOWN, 0);
  PumpPending();
  // Posted to the combo box, whose core handling passes it on as the framework's key report.
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, combo->hwnd, QM_KEYDOWN, QM_KEYDOWN, PM_NOREMOVE));
  // Enter is the box's while its list is open (it chooses the item), the dialog's otherwise.
  EXPECT_EQ(combo->Send(WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
  combo->Send(CB_SHOWDROPDOWN, TRUE);
  EXPECT_NE(combo->Send(WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
  combo->Send(CB_SHOWDROPDOWN, FALSE);
  delete form;
}

// Where the box opens its list with a click: its button, at the right end.
POINT ComboButton(HWND combo) {
  RECT r;
  GetClientRect(combo, &r);
  return {r.right - 8, r.bottom / 2};
}

// A list opened by a click, an item highlighted with Down, and the list closed in each way a user
// closes it: only Enter, a click on an item and Down in the closed box choose; after any other way
// the box shows the choice it held (in an editable box the text typed, which no item holds), and
// an owner that followed the highlight holds that choice again. (Tab, Escape, Alt+Up and F4 left
// the highlighted item in the box; a click elsewhere put the item back, the owner still holding
// the highlighted one.)
TEST(ComboBox, ListClosedWithoutAConfirmedChoiceShowsTheHeldChoice) {
  struct Closing {
    const char* name;
    std::function<void(HWND combo, HWND other)> close;
    bool chooses;
  };
  auto clickAt = [](HWND window, POINT p) { UserClick(window, p); };
  const Closing closings[] = {
      {"Tab", [](HWND, HWND) { UserPressInProgramLoop(VK_TAB); }, false},
      {"Escape", [](HWND, HWND) { UserPressInProgramLoop(VK_ESCAPE); }, false},
      {"Alt+Up", [](HWND, HWND) { UserPressInProgramLoop(VK_UP, {VK_MENU}); }, false},
      {"F4", [](HWND, HWND) { UserPressInProgramLoop(VK_F4); }, false},
      {"a click on another field", [&](HWND, HWND other) { clickAt(other, {10, 10}); }, false},
      {"a click on the box", [&](HWND combo, HWND) { clickAt(combo, ComboButton(combo)); }, false},
      {"Enter", [](HWND, HWND) { UserPressInProgramLoop(VK_RETURN); }, true},
      {"a click on the highlighted item",
       [&](HWND combo, HWND) {
         COMBOBOXINFO info = {};
         info.cbSize = sizeof info;
         GetComboBoxInfo(combo, &info);
         const int row = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
         const int item = static_cast<int>(SendMessageW(info.hwndList, LB_GETCURSEL, 0, 0));
         clickAt(info.hwndList, {20, row * item + row / 2});
       },
       true},
  };
  const wchar_t* const items[] = {L"ноль", L"один", L"два", L"три"};
  for (bool editable : {false, true}) {
    for (const Closing& c : closings) {
      const std::string name = std::string(editable ? "editable box, " : "drop-down list, ") + c.name;
      ListOwner* form = MakeListOwner();
      form->combo = new CQelComboBox(form, 7, editable, MakePosition(10, 10), 150, 22);
      auto* other = new CQelEdit(form, 0, MakePosition(10, 200), 100, 22, false, 10);
      for (const wchar_t* item : items) form->combo->AddItem(AsU16(item), 0);
      // Held: the item "один", or in the editable box a text typed that no item holds.
      const LRESULT held = editable ? CB_ERR : 1;
      const std::u16string heldText = editable ? u"9600" : u"один";
      form->combo->Send(CB_SETCURSEL, static_cast<WPARAM>(held));
      if (editable) SetWindowTextW(form->combo->hwnd, L"9600");
      form->followedItem = held;
      SetFocus(form->combo->hwnd);
      UserClick(form->combo->hwnd, ComboButton(form->combo->hwnd));
      ASSERT_NE(form->combo->Send(CB_GETDROPPEDSTATE), 0) << name;
      UserPressInProgramLoop(VK_DOWN);
      const LRESULT highlighted = form->combo->Send(CB_GETCURSEL);
      ASSERT_NE(highlighted, held) << name;
      c.close(form->combo->hwnd, other->hwnd);
      user_mouse::RunLoopFor(100);
      EXPECT_EQ(form->combo->Send(CB_GETDROPPEDSTATE), 0) << name;
      const LRESULT shown = c.chooses ? highlighted : held;
      EXPECT_EQ(form->combo->Send(CB_GETCURSEL), shown) << name;
      EXPECT_EQ(TextOf(form->combo->hwnd), c.chooses ? AsU16(items[highlighted]) : heldText) << name;
      EXPECT_EQ(form->followedItem, shown) << name << ": the owner holds what the box shows";
      EXPECT_EQ(form->confirmedChoices, c.chooses ? 1 : 0) << name;
      delete form;
    }
  }

  // Down in the closed box chooses the next item at once.
  ListOwner* form = MakeListOwner();
  form->combo = new CQelComboBox(form, 7, false, MakePosition(10, 10), 150, 22);
  for (const wchar_t* item : items) form->combo->AddItem(AsU16(item), 0);
  form->combo->Send(CB_SETCURSEL, 1);
  SetFocus(form->combo->hwnd);
  UserPressInProgramLoop(VK_DOWN);
  EXPECT_EQ(form->combo->Send(CB_GETCURSEL), 2);
  EXPECT_EQ(form->followedItem, 2);
  EXPECT_EQ(form->confirmedChoices, 1);
  delete form;
}

void PressInTurn(std::initializer_list<WORD> keys) {
  for (WORD key : keys) UserPressInProgramLoop(key);
}

// The choice the box held confirmed again is no change, whichever way the user makes it: the owner
// hears no confirmed choice (nor a change after it), an open list closes as without a choice
// (QM_LISTCLOSED 0), and the box shows what it held. The box told its owner of each, so that an
// owner rebuilt what it holds for the choice it already had (a fuzzy function's parameters were
// reset). The list's own ways: Enter on it opened by F4 or Alt+Down, a click on the highlighted held
// item, an arrow walk away and back and Enter (its highlights are heard, as every highlight is); the
// closed box's keys that land on the item held: Home, End, Up on the first item, Down on the last,
// Page Up, Page Down, the initial only the held item has, the wheel. In an editable box the item of
// the text shown is the choice held, whether or not an item was chosen for it, and Enter on a list
// with nothing highlighted keeps a text no item holds (it was cleared).
TEST(ComboBox, TheHeldChoiceConfirmedAgainIsNoChange) {
  const wchar_t* const items[] = {L"300", L"600", L"1200", L"9600"};
  auto clickOnTheHeldItem = [](HWND combo) {
    UserClick(combo, ComboButton(combo));
    UserClickOpenListItem(combo, 1);
  };
  auto walkAwayAndBack = [](HWND combo) {
    UserClick(combo, ComboButton(combo));
    PressInTurn({VK_DOWN, VK_UP, VK_RETURN});
  };
  auto f4AndEnter = [](HWND) { PressInTurn({VK_F4, VK_RETURN}); };
  struct Door {
    const char* name;
    bool editable;
    LRESULT held;              // the item chosen before, or none
    const wchar_t* shownText;  // an editable box's text set without choosing its item
    std::function<void(HWND combo)> confirm;
    bool walks = false;  // highlights another item on the way
  };
  const Door doors[] = {
      {"F4, Enter", false, 1, nullptr, f4AndEnter},
      {"Alt+Down, Enter", false, 1, nullptr,
       [](HWND) {
         UserPressInProgramLoop(VK_DOWN, {VK_MENU});
         UserPressInProgramLoop(VK_RETURN);
       }},
      {"a click on the held item", false, 1, nullptr, clickOnTheHeldItem},
      {"Down, Up, Enter", false, 1, nullptr, walkAwayAndBack, true},
      {"Home on the first item", false, 0, nullptr, [](HWND) { PressInTurn({VK_HOME}); }},
      {"End on the last item", false, 3, nullptr, [](HWND) { PressInTurn({VK_END}); }},
      {"Up on the first item", false, 0, nullptr, [](HWND) { PressInTurn({VK_UP}); }},
      {"Down on the last item", false, 3, nullptr, [](HWND) { PressInTurn({VK_DOWN}); }},
      {"Page Up on the first item", false, 0, nullptr, [](HWND) { PressInTurn({VK_PRIOR}); }},
      {"Page Down on the last item", false, 3, nullptr, [](HWND) { PressInTurn({VK_NEXT}); }},
      {"the held item's initial", false, 1, nullptr, [](HWND) { PressInTurn({'6'}); }},
      {"the wheel up on the first item", false, 0, nullptr,
       [](HWND combo) {
         user_mouse::MoveTo(combo, {10, 8});
         INPUT wheel = {};
         wheel.type = INPUT_MOUSE;
         wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
         wheel.mi.mouseData = WHEEL_DELTA;
         SendInput(1, &wheel, sizeof wheel);
         user_mouse::RunLoopFor(100);
       }},
      {"F4, Enter", true, 1, nullptr, f4AndEnter},
      {"F4, Enter on an item's text", true, CB_ERR, L"600",
       f4AndEnter},
      {"F4, Enter on a text no item holds", true, CB_ERR, L"12345",
       f4AndEnter},
      {"a click on the held item", true, 1, nullptr, clickOnTheHeldItem},
      {"Down, Up, Enter", true, 1, nullptr, walkAwayAndBack, true},
      {"Up on the first item", true, 0, nullptr, [](HWND) { PressInTurn({VK_UP}); }},
      {"Down on the last item", true, 3, nullptr, [](HWND) { PressInTurn({VK_DOWN}); }},
      {"Page Up on the first item", true, 0, nullptr, [](HWND) { PressInTurn({VK_PRIOR}); }},
      {"Page Down on the last item", true, 3, nullptr, [](HWND) { PressInTurn({VK_NEXT}); }},
  };
  for (const Door& door : doors) {
    const std::string name = std::string(door.editable ? "editable box, " : "drop-down list, ") + door.name;
    // Away from where the list drops: an item under a resting mouse would be highlighted.
    user_mouse::SettleCursor({0, 0});
    ListOwner* form = MakeListOwner();
    form->combo = new CQelComboBox(form, 7, door.editable, MakePosition(10, 10), 150, 22);
    for (const wchar_t* item : items) form->combo->AddItem(AsU16(item), 0);
    form->combo->Send(CB_SETCURSEL, static_cast<WPARAM>(door.held));
    if (door.shownText) SetWindowTextW(form->combo->hwnd, door.shownText);
    const std::u16string shown = TextOf(form->combo->hwnd);
    form->followedItem = door.held;
    SetFocus(form->combo->hwnd);
    door.confirm(form->combo->hwnd);
    user_mouse::RunLoopFor(100);
    EXPECT_EQ(form->combo->Send(CB_GETDROPPEDSTATE), 0) << name;
    EXPECT_EQ(form->confirmedChoices, 0) << name << ": a choice heard";
    if (!door.walks) {
      EXPECT_EQ(form->changesHeard, 0) << name << ": a change heard";
    }
    EXPECT_EQ(form->followedItem, door.held) << name << ": the owner holds what the box held";
    if (!form->listsClosed.empty()) {
      EXPECT_EQ(form->listsClosed.back(), 0u) << name << ": the list closed as unchosen";
    }
    if (door.editable) {
      EXPECT_EQ(TextOf(form->combo->hwnd), shown) << name;
    } else {
      EXPECT_EQ(form->combo->Send(CB_GETCURSEL), door.held) << name;
    }
    delete form;
  }
}

std::u16string ItemText(CQelListView* list, int index) {
  wchar_t buffer[64] = {};
  LVITEMW item = {};
  item.pszText = buffer;
  item.cchTextMax = 64;
  list->Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return reinterpret_cast<const char16_t*>(buffer);
}

TEST(ListView, LabelEditCommitsTheTypedTextAndEscapeCancels) {
  ListOwner* form = MakeListOwner();
  auto* list = new CQelListView(form, QEL_POS_FILL, 300, 200, WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS);
  EXPECT_EQ(list->InsertColumn(0, u"Имя", 150), 0);
  EXPECT_EQ(list->AddItem(u"вход", 0, 11), 0);
  EXPECT_EQ(list->AddItem(u"выход", 0, 12), 1);
  EXPECT_EQ(list->GetItemData(1), 12);
  EXPECT_EQ(list->InsertItem(0, u"первый", 0, 10), 0);
  EXPECT_EQ(ItemText(list, 1), u"вход");

  // Through the label-edit control's own keys: Enter commits, Escape cancels and the owner hears
  // the unchanged text.
  SetFocus(list->hwnd);
  struct KeyCase {
    int item;
    UINT key;
    const wchar_t* typed;
    std::u16string itemText;
  } keyCases[] = {
      {1, VK_RETURN, L"сигнал", u"сигнал"},
      {2, VK_ESCAPE, L"напечатано", u"выход"},
  };
  for (const KeyCase& c : keyCases) {
    HWND edit = reinterpret_cast<HWND>(list->Send(LVM_EDITLABELW, static_cast<WPARAM>(c.item)));
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, c.typed);
    SendMessageW(edit, WM_KEYDOWN, c.key, 0);
    PumpPending();
    EXPECT_FALSE(IsWindow(edit)) << c.item;
    EXPECT_EQ(ItemText(list, c.item), c.itemText) << c.item;
    ASSERT_FALSE(form->edited.empty()) << c.item;
    EXPECT_EQ(form->edited.back(), c.itemText) << c.item;
    EXPECT_EQ(form->editedItems.back(), c.item) << c.item;
  }
  EXPECT_EQ(form->edited.size(), 2u);

  // An empty text is committed too, by Enter and by a focus loss: the item shows nothing and the
  // owner hears no text.
  for (bool byEnter : {true, false}) {
    SetFocus(list->hwnd);
    HWND edit = reinterpret_cast<HWND>(list->Send(LVM_EDITLABELW, 0));
    ASSERT_NE(edit, nullptr) << byEnter;
    SetWindowTextW(edit, L"");
    if (byEnter) {
      SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    } else {
      SetFocus(form->hwnd);
    }
    PumpPending();
    EXPECT_FALSE(IsWindow(edit)) << byEnter;
    EXPECT_EQ(ItemText(list, 0), u"") << byEnter;
    EXPECT_EQ(form->edited.back(), u"<null>") << byEnter;
    list->InsertItem(0, u"первый", 0, 10);  // a name to empty again
    list->Send(LVM_DELETEITEM, 1);
  }
  delete form;
}

TEST(ListView, ScrollCodesMoveByLinesPagesAndTheDraggedRows) {
  ListOwner* form = MakeListOwner();
  auto* list = new CQelListView(form, QEL_POS_FILL, 300, 200, WS_VISIBLE | LVS_REPORT);
  list->InsertColumn(0, u"Строка", 150);
  for (int i = 0; i < 200; ++i) list->AddItem(u"строка", 0, i);
  RECT row = {LVIR_BOUNDS, 0, 0, 0};
  list->Send(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  const int rowHeight = row.bottom - row.top;
  ASSERT_GT(rowHeight, 0);
  auto top = [&] { return static_cast<int>(list->Send(LVM_GETTOPINDEX)); };
  form->log.clear();
  list->Send(WM_VSCROLL, SB_LINEDOWN);
  const int afterLine = top();
  EXPECT_EQ(afterLine, CQelListView::kLinePixels / rowHeight);
  list->Send(WM_VSCROLL, SB_PAGEDOWN);
  const int afterPage = top();
  EXPECT_NEAR(afterPage - afterLine, CQelListView::kLinePixels * CQelListView::kPageLines / rowHeight, 1);
  list->Send(WM_VSCROLL, SB_TOP);
  EXPECT_EQ(top(), 0);
  // The owner gets no scroll message from a list view.
  EXPECT_EQ(form->Count(QM_VSCROLL), 0);

  delete form;
}

TEST(ListView, ScrollPixelsByCode) {
  struct Case {
    const char* name;
    bool horizontal;
    int code, position, trackPosition;
    int pixels;
  } cases[] = {
      {"line down", false, SB_LINEDOWN, 5, 5, 32},
      {"line up at the top", false, SB_LINEUP, 0, 0, 0},
      {"page down", false, SB_PAGEDOWN, 5, 5, 320},
      {"page down near the end", false, SB_PAGEDOWN, 95, 95, 160},
      {"bottom", false, SB_BOTTOM, 90, 90, 320},
      {"top", true, SB_TOP, 3, 3, -96},
      // The thumb goes to the dragged row (rows of 14 pixels), not 32 pixels per row.
      {"vertical thumb", false, SB_THUMBTRACK, 5, 12, 7 * 14},
      // Horizontal positions are already pixels: a 100-pixel drag is 100 pixels.
      {"horizontal thumb", true, SB_THUMBPOSITION, 0, 100, 100},
      {"end scroll", false, SB_ENDSCROLL, 5, 9, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CQelListView::ScrollPixels(c.horizontal, c.code, c.position, 0, 100, c.trackPosition, 14), c.pixels)
        << c.name;
  }
}

TEST(TreeView, ItemsImagesAndData) {
  ListOwner* form = MakeListOwner();
  auto* tree = new CQelTreeView(form);
  auto* images = new CQelImageList(16, 16);
  tree->SetImageList(images);
  EXPECT_EQ(images->refCount, 1);
  HTREEITEM root = tree->InsertItem(TVI_ROOT, 0, u"Схема", 2, -1, 100);
  HTREEITEM leaf = tree->InsertItem(root, 0, u"Блок", 3, 4, 200);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(tree->GetItemImage(root), 2);
  EXPECT_EQ(tree->GetItemData(leaf), 200);
  TVITEMW item = {};
  item.mask = TVIF_SELECTEDIMAGE;
  item.hItem = root;
  tree->Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.iSelectedImage, 2);  // -1 means the same as the image
  // A right click reported by the tree reaches the owner as the framework's button-up; its own
  // scrolling stays with the tree.
  form->log.clear();
  NMHDR click = {tree->hwnd, 0, static_cast<UINT>(NM_RCLICK)};
  SendMessageW(form->hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
  PumpPending();
  EXPECT_EQ(form->Count(QM_RBUTTONUP), 1);
  EXPECT_EQ(form->Last(QM_RBUTTONUP)->wParam, reinterpret_cast<WPARAM>(tree->hwnd));
  tree->Send(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(form->Count(QM_VSCROLL), 0);
  tree->SetBackColor(0x00EEEE);
  EXPECT_EQ(static_cast<COLORREF>(tree->Send(TVM_GETBKCOLOR)), 0x00EEEEu);
  images->AddRef();
  delete form;  // the tree releases its reference
  EXPECT_EQ(images->refCount, 1);
  CQelImageList::Release(images);
}

TEST(StatusBar, PartEdgesAndAlignedTexts) {
  ListOwner* form = MakeListOwner();
  auto* bar = new CQelStatusBar(form);
  EXPECT_EQ(bar->AddPart(100, 0, u"центр"), 0);
  EXPECT_EQ(bar->AddPart(200, 1, nullptr), 1);
  ASSERT_EQ(bar->partEdges.size(), 2u);
  EXPECT_EQ(bar->partEdges[0], 100);
  EXPECT_EQ(bar->partEdges[1], 300);
  int edges[4] = {};
  ASSERT_EQ(bar->Send(SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 2);
  EXPECT_EQ(edges[0], 100);
  EXPECT_EQ(edges[1], -1);  // the last part reaches the right border
  struct Case {
    int index;
    const char16_t* text;
    std::u16string shown;
  } cases[] = {{0, u"А", u"\tА"}, {1, u"Б", u"\t\tБ"}, {1, nullptr, u"\t\t"}};
  for (const Case& c : cases) {
    bar->SetPartText(c.index, c.text);
    wchar_t buffer[32] = {};
    bar->Send(SB_GETTEXTW, static_cast<WPARAM>(c.index), reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), c.shown) << c.index;
  }
  bar->SetPartText(2, u"за краем");  // ignored
  delete form;
}

}  // namespace
