// Menu trees: building and unlinking, enable and check broadcasts, shortcuts with exact modifier
// keys, and a control's context menu taking its key presses.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/container.h"
#include "ui/control.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"

namespace {

void SetModifiers(bool shift, bool ctrl) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  keys[VK_MENU] = 0;
  SetKeyboardState(keys);
}

TEST(MenuItem, TreeBroadcastsAndUnlinking) {
  auto* root = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  auto* insert = new CQelMenuItem2(root, u"Добавить строку\tIns", 158, 100, VK_INSERT, 0);
  auto* separator = new CQelMenuItem2(root, u"-", 0, 0, 0, 0);
  auto* sub = new CQelMenuItem2(root, u"Ещё", 0, 0, 0, 0);
  auto* nested = new CQelMenuItem2(sub, u"Удалить", 105, 101, VK_DELETE, kShortcutCtrl);
  auto* twin = new CQelMenuItem2(sub, u"Удалить ещё раз", 0, 101, 0, 0);
  EXPECT_EQ(root->firstChild, insert);
  EXPECT_EQ(insert->next, separator);
  EXPECT_EQ(separator->previous, insert);
  EXPECT_TRUE(separator->IsSeparator());
  EXPECT_NE(insert->image, nullptr);  // the picture of the program's resources
  EXPECT_EQ(separator->image, nullptr);

  root->EnableCommand(101, false);
  EXPECT_FALSE(nested->enabled);
  EXPECT_FALSE(twin->enabled);  // several items may share an id
  EXPECT_TRUE(insert->enabled);
  EXPECT_EQ(root->IsCommandChecked(101), 0);
  root->CheckCommand(101, true);
  EXPECT_EQ(root->IsCommandChecked(101), 1);
  EXPECT_EQ(root->IsCommandChecked(555), 255);

  delete separator;
  EXPECT_EQ(insert->next, sub);
  EXPECT_EQ(sub->previous, insert);
  delete root;  // children first
}

TEST(MenuItem, ShortcutsNeedTheExactModifiers) {
  RecordingForm* owner = MakeOwnerForm();
  auto* root = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  new CQelMenuItem2(root, u"Удалить\tCtrl+Del", 0, 101, VK_DELETE, kShortcutCtrl);
  auto* disabled = new CQelMenuItem2(root, u"Вверх", 0, 102, VK_UP, kShortcutCtrl);
  new CQelMenuItem2(disabled, u"Вложенный", 0, 103, VK_DOWN, 0);
  disabled->enabled = false;
  struct Case {
    int key;
    bool shift, ctrl;
    int command;  // 0: no match
  } cases[] = {
      {VK_DELETE, false, true, 101}, {VK_DELETE, false, false, 0}, {VK_DELETE, true, true, 0},
      {VK_UP, false, true, 0},       // disabled items do not answer
      {VK_DOWN, false, false, 103},  // but their children still do
  };
  for (const Case& c : cases) {
    SetModifiers(c.shift, c.ctrl);
    owner->log.clear();
    EXPECT_EQ(root->HandleShortcut(owner->hwnd, c.key), c.command != 0) << c.key;
    if (c.command) {
      ASSERT_EQ(owner->Count(WM_COMMAND), 1) << c.key;
      EXPECT_EQ(owner->Last(WM_COMMAND)->wParam, static_cast<WPARAM>(c.command));
      EXPECT_EQ(owner->Last(WM_COMMAND)->lParam, 0);
    }
  }

  // A control's context menu takes its key presses.
  auto* control = new CQelControl;
  control->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(0, 0), 30, 30, owner);
  control->contextMenu = root;  // owned by the control from now on
  SetModifiers(false, true);
  owner->log.clear();
  EXPECT_EQ(SendMessageW(control->hwnd, WM_KEYDOWN, VK_DELETE, 0), 0);
  ASSERT_EQ(owner->Count(WM_COMMAND), 1);  // sent to the control, passed on to its owner
  EXPECT_EQ(owner->Last(WM_COMMAND)->wParam, 101u);
  SetModifiers(false, false);
  delete owner;
}

// A context menu that records where it was asked to pop up.
class RecordingMenu : public CQelMenuItem2 {
 public:
  RecordingMenu() : CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0) {}
  void Popup(CQelControl* owner, int, int) override { shownFor = owner; }
  CQelControl* shownFor = nullptr;
};

TEST(MenuItem, RightClickPopsUpTheNearestContextMenu) {
  RecordingForm* owner = MakeOwnerForm();
  auto* panel = new CQelContainer;
  panel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(0, 0), 200, 100, owner);
  auto* menu = new RecordingMenu;
  panel->contextMenu = menu;
  auto* plain = new CQelControl;
  plain->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(10, 10), 40, 20, panel);
  // The child has no menu: the default procedure hands WM_CONTEXTMENU to the parent.
  SendMessageW(plain->hwnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(menu->shownFor, panel);
  EXPECT_EQ(owner->Count(QM_RBUTTONUP), 1);
  menu->shownFor = nullptr;
  EXPECT_EQ(SendMessageW(panel->hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(panel->hwnd), -1), 1);
  EXPECT_EQ(menu->shownFor, panel);
  delete owner;
}

}  // namespace
