// The window list: document windows listed in the MDI client's order, a double click activating
// the chosen one, nothing activated on an empty list or when the dialog is closed otherwise.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wide.h"
#include "tests/ui/ui_test_support.h"
#include "ui/framework.h"
#include "ui/mdi_child_form.h"
#include "ui/mdi_select_form.h"
#include "ui/qel_messages.h"

namespace {

// The tests here share g_pick with a timer callback that works inside the dialog's modal loop,
// because a TimerProc gets no parameter of its own. Each test that uses it sets the item to pick,
// arms a thread timer and then enters the dialog, which blocks until it closes. The loop
// dispatches the timer, and the callback records the title and entries, then picks or closes.
// Control then returns to the test, which compares the record with the MDI client's children.
struct Pick {
  int index;          // item to double-click; -1: close the dialog with the caption's button instead
  std::vector<std::u16string> listed;
  std::u16string title;
};
Pick g_pick;

void CALLBACK PickInWindowList(HWND, UINT, UINT_PTR id, DWORD) {
  // A thread timer repeats until killed; a second run would append the entries to listed again.
  KillTimer(nullptr, id);
  HWND dialog = GetActiveWindow();
  wchar_t buffer[64] = {};
  GetWindowTextW(dialog, buffer, 64);
  g_pick.title = reinterpret_cast<const char16_t*>(buffer);
  HWND list = GetWindow(dialog, GW_CHILD);
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // Cleared so that a failed LB_GETTEXT records an empty text and not the previous entry.
    buffer[0] = 0;
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    g_pick.listed.push_back(reinterpret_cast<const char16_t*>(buffer));
  }
  if (g_pick.index >= 0) {
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(g_pick.index), 0);
  } else if (count == 0) {
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
  // The point stays (5, 5) for index 1 and index 2 alike, so the cases expect the selection set
  // above to decide, not the row under the pointer.
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(dialog, WM_CLOSE, 0, 0);  // ignored once a pick has closed it
}

struct Frame {
  Frame() {
    realMain = g_mainForm;
    frame = MakeOwnerForm(600, 400);
    // The child forms get no parent in their Create call, so the swap comes before any of them is
    // made.
    g_mainForm = frame;
    CLIENTCREATESTRUCT client = {nullptr, kMdiFirstChildId};
    frame->mdiClient = CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 600,
                                       400, frame->hwnd, nullptr, g_instance, &client);
    frame->Realign();
  }
  ~Frame() {
    // The global is put back first, so it does not point to the frame while that is being deleted.
    g_mainForm = realMain;
    delete frame;
  }
  // Walks the children from the top of the Z order; an index past the last child gives null.
  HWND ChildAt(int index) {
    HWND child = GetWindow(frame->mdiClient, GW_CHILD);
    for (int i = 0; child && i < index; ++i) child = GetWindow(child, GW_HWNDNEXT);
    return child;
  }
  HWND Active() { return reinterpret_cast<HWND>(SendMessageW(frame->mdiClient, WM_MDIGETACTIVE, 0, 0)); }
  CQelForm* realMain;
  RecordingForm* frame;
};

TEST(WindowList, DoubleClickActivatesTheChosenWindow) {
  Frame fixture;
  const char16_t* titles[] = {u"Первая", u"", u"Третья"};
  for (const char16_t* title : titles) {
    auto* child = new CQelMDIChildForm;
    child->Create(title, 200, 150);
  }
  PumpPending();
  struct Case {
    const char* name;
    int pick;
    bool activates;
  } cases[] = {{"untitled window", 1, true}, {"last in order", 2, true}, {"closed otherwise", -1, false}};
  for (const Case& c : cases) {
    // Read again for each case, since activating a child brings it to the top: after index 1 is
    // picked, that window is at index 0.
    std::vector<std::u16string> order;
    for (int i = 0; i < 3; ++i) {
      wchar_t buffer[64] = {};
      GetWindowTextW(fixture.ChildAt(i), buffer, 64);
      order.push_back(reinterpret_cast<const char16_t*>(buffer));
    }
    // Taken before the dialog runs, because the pick itself changes which child stands at that
    // index.
    HWND expected = c.activates ? fixture.ChildAt(c.pick) : fixture.Active();
    g_pick = Pick{c.pick, {}, u""};
    // Armed before the command is sent: SendMessageW does not return until the list has closed.
    SetTimer(nullptr, 0, 10, PickInWindowList);
    SendMessageW(fixture.frame->hwnd, WM_COMMAND, kWindowListCommand, 0);
    PumpPending();
    EXPECT_EQ(g_pick.title, u"Выберите окно") << c.name;
    EXPECT_EQ(g_pick.listed, order) << c.name;
    EXPECT_EQ(fixture.Active(), expected) << c.name;
  }
}

// Escape ends the list with Cancel and activates nothing (a close after a second ends a list that
// ignored it).
TEST(WindowList, EscapeClosesTheList) {
  Frame fixture;
  for (int i = 0; i < 2; ++i) (new CQelMDIChildForm)->Create(u"Окно", 200, 150);
  PumpPending();
  HWND active = fixture.Active();
  // Neither an item index nor -1, so a write to it would show.
  int chosen = -5;
  auto* dialog = new CMDISelectForm(fixture.frame, &chosen);
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND list = GetWindow(GetActiveWindow(), GW_CHILD);
    SetFocus(list);
    // Posted, not sent, so the key passes through the modal loop as a typed one does.
    PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  // Ends with kModalClosed, so an ignored Escape fails the kModalCancel check below and does not
  // hang the test.
  const UINT_PTR fallback = SetTimer(nullptr, 0, 1000, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (HWND modal = GetModalWindow()) PostMessageW(modal, WM_CLOSE, kModalClosed, 0);
  });
  EXPECT_EQ(dialog->ShowModal(), kModalCancel);
  // Left running, it could close the modal form of a later test.
  KillTimer(nullptr, fallback);
  PumpPending();
  EXPECT_EQ(chosen, -5);
  EXPECT_EQ(fixture.Active(), active);
}

TEST(WindowList, EmptyListChangesNothing) {
  Frame fixture;
  g_pick = Pick{-1, {}, u""};
  int chosen = -5;
  auto* dialog = new CMDISelectForm(fixture.frame, &chosen);
  SetTimer(nullptr, 0, 10, PickInWindowList);
  EXPECT_EQ(dialog->ShowModal(), kModalClosed);
  PumpPending();
  EXPECT_TRUE(g_pick.listed.empty());
  EXPECT_EQ(chosen, -5);
}

}  // namespace
