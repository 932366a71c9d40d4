// Forms: modal results through the closing protocol, Escape, disabled forms staying disabled,
// WM_QUIT inside a modal loop, F1 help, the form list, and MDI children in a frame form.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/framework.h"
#include "ui/list_controls.h"
#include "ui/mdi_child_form.h"
#include "ui/qel_messages.h"

namespace {

// A child that takes Escape, as a dialog's Cancel button does.
class EscapeTaker : public CQelControl {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == QM_WANTESCAPE) {
      PostMessageW(GetOwnerForm(hwnd), WM_CLOSE, 2, 0);
      return 1;
    }
    return CQelControl::WndProc(message, wParam, lParam);
  }
};

RecordingForm* MakeDialog() {
  auto* dialog = new RecordingForm;
  dialog->Create(nullptr, u"Диалог", QEL_POS_CENTERSCREEN, 200, 120, 0, false, false, true, true);
  return dialog;
}

TEST(Form, ModalResultsFromCloseOkCancelEscapeAndQuit) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool escapeTaker;
    int expected;
    bool quitReposted;
  } cases[] = {
      {"caption close", WM_CLOSE, 0, false, 0, false},
      {"OK button", WM_CLOSE, 1, false, 1, false},
      {"Cancel button", WM_CLOSE, 2, false, 2, false},
      {"Escape through a child", WM_KEYDOWN, VK_ESCAPE, true, 2, false},
      {"quit", WM_QUIT, 5, false, 2, true},
  };
  for (const Case& c : cases) {
    RecordingForm* dialog = MakeDialog();
    if (c.escapeTaker) {  // inside a panel: the search goes through the descendants
      auto* panel = new CQelContainer;
      panel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(0, 0), 100, 60, dialog);
      auto* cancel = new EscapeTaker;
      cancel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(5, 5), 50, 20, panel);
    }
    if (c.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(c.wParam));
    } else {
      PostMessageW(dialog->hwnd, c.message, c.wParam, 0);
    }
    HWND window = dialog->hwnd;
    EXPECT_EQ(dialog->ShowModal(), c.expected) << c.name;
    // The dialog can still be read; its window goes when the caller's loop runs again.
    EXPECT_TRUE(IsWindow(window)) << c.name;
    MSG quit;
    EXPECT_EQ(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, c.quitReposted) << c.name;
    if (c.quitReposted) {
      EXPECT_EQ(quit.wParam, c.wParam);
      delete dialog;
    } else {
      PumpPending();
      EXPECT_FALSE(IsWindow(window)) << c.name;
    }
  }
}

TEST(Form, EscapeWithoutTakerIsDispatchedToTheFocus) {
  RecordingForm* dialog = MakeDialog();
  auto* edit = new CQelControl;
  edit->Create(0, L"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, MakePosition(5, 5), 80, 20, dialog);
  ShowWindow(dialog->hwnd, SW_SHOW);
  SetActiveWindow(dialog->hwnd);
  SetFocus(edit->hwnd);
  dialog->log.clear();
  PostMessageW(edit->hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(dialog->hwnd, WM_CLOSE, 1, 0);
  EXPECT_EQ(dialog->ShowModal(), 1);
  // The key went through the pre-translation to the edit and was reported to the owner.
  ASSERT_EQ(dialog->Count(QM_KEYDOWN), 1);
  EXPECT_EQ(dialog->Last(QM_KEYDOWN)->wParam, static_cast<WPARAM>(VK_ESCAPE));
  PumpPending();
}

HWND g_focusInTheLoop = nullptr;

void CALLBACK ReadTheFocusAndClose(HWND dialog, UINT, UINT_PTR timer, DWORD) {
  KillTimer(dialog, timer);
  g_focusInTheLoop = GetFocus();
  PostMessageW(dialog, WM_CLOSE, 1, 0);
}

// A form that gave none of its controls the keyboard (the transient setup, whose keys went nowhere
// until a Tab) gives it to its first tab stop as its loop starts: past a label and a disabled field.
TEST(Form, AModalFormThatGaveNoControlTheKeyboardGivesItToItsFirstTabStop) {
  RecordingForm* dialog = MakeDialog();
  auto* label = new CQelControl;
  label->Create(0, L"STATIC", u"Метка", WS_CHILD | WS_VISIBLE, MakePosition(5, 5), 80, 20, dialog);
  auto* disabled = new CQelControl;
  disabled->Create(0, L"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, MakePosition(5, 30), 80, 20,
                   dialog);
  auto* first = new CQelControl;
  first->Create(0, L"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, MakePosition(5, 55), 80, 20, dialog);
  auto* second = new CQelControl;
  second->Create(0, L"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, MakePosition(5, 80), 80, 20, dialog);
  g_focusInTheLoop = nullptr;
  SetTimer(dialog->hwnd, 1, 10, ReadTheFocusAndClose);
  EXPECT_EQ(dialog->ShowModal(), 1);
  EXPECT_EQ(g_focusInTheLoop, first->hwnd);
  PumpPending();
}

// Escape in a list item's rename cancels the rename only: the Cancel button of the dialog around
// it does not take the key, and the dialog stays open with the item's old name.
TEST(Form, EscapeInAnItemRenameKeepsTheDialogOpen) {
  RecordingForm* dialog = MakeDialog();
  auto* cancel = new EscapeTaker;
  cancel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(5, 90), 50, 20, dialog);
  auto* list = new CQelListView(dialog, MakePosition(5, 5), 150, 80, WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS);
  list->InsertColumn(0, u"Имя", 120);
  list->AddItem(u"порт", 0, 1);
  ShowWindow(dialog->hwnd, SW_SHOW);
  SetFocus(list->hwnd);
  HWND edit = reinterpret_cast<HWND>(list->Send(LVM_EDITLABELW, 0));
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, L"другой");
  PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(dialog->hwnd, WM_CLOSE, 1, 0);
  EXPECT_EQ(dialog->ShowModal(), 1);
  EXPECT_FALSE(IsWindow(edit));
  wchar_t text[32] = {};
  LVITEMW item = {};
  item.pszText = text;
  item.cchTextMax = 32;
  list->Send(LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, L"порт");
  PumpPending();
}

TEST(Form, ModalLoopRestoresEnabledStates) {
  RecordingForm* enabledForm = MakeOwnerForm();
  RecordingForm* disabledForm = MakeOwnerForm();
  EnableWindow(disabledForm->hwnd, FALSE);
  RecordingForm* dialog = MakeDialog();
  // While the loop runs every other form is disabled.
  struct Probe {
    HWND enabledWindow;
    bool seenEnabled;
  };
  static Probe probe;
  probe = {enabledForm->hwnd, true};
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    probe.seenEnabled = IsWindowEnabled(probe.enabledWindow) != FALSE;
    PostMessageW(GetActiveWindow(), WM_CLOSE, 1, 0);
  });
  EXPECT_EQ(dialog->ShowModal(), 1);
  EXPECT_FALSE(probe.seenEnabled);
  EXPECT_TRUE(IsWindowEnabled(enabledForm->hwnd));
  EXPECT_FALSE(IsWindowEnabled(disabledForm->hwnd));
  PumpPending();
  delete enabledForm;
  delete disabledForm;
}

// A dialog opened from a dialog, both owned by the main form: when the inner one closes, the
// activation goes back to the outer one, and the main form, which the outer loop holds disabled,
// never becomes active between them.
TEST(Form, InnerModalGivesTheActivationBackToTheOuterDialog) {
  class ActivationCounter : public RecordingForm {
   public:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) ++activations;
      return RecordingForm::WndProc(message, wParam, lParam);
    }
    int activations = 0;
  };
  auto* main = new ActivationCounter;
  main->Create(nullptr, u"Владелец", MakePosition(100, 100), 400, 300, 0, true, true, true, true);
  ShowWindow(main->hwnd, SW_SHOW);
  SetActiveWindow(main->hwnd);
  PumpPending();
  auto makeOwned = [main](const char16_t* caption) {
    auto* dialog = new RecordingForm;
    dialog->Create(main, caption, QEL_POS_CENTERSCREEN, 200, 120, 0, false, false, true, true);
    return dialog;
  };
  static struct Probe {
    RecordingForm *outer, *inner;
    int mainActivations;
    HWND activeAfter;
  } probe;
  probe = {makeOwned(u"Внешний"), makeOwned(u"Внутренний"), -1, nullptr};
  const int before = main->activations;
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PostMessageW(probe.inner->hwnd, WM_CLOSE, 1, 0);
    probe.inner->ShowModal();
    probe.activeAfter = GetActiveWindow();
    PostMessageW(probe.outer->hwnd, WM_CLOSE, 1, 0);
  });
  EXPECT_EQ(probe.outer->ShowModal(), 1);
  EXPECT_EQ(probe.activeAfter, probe.outer->hwnd);
  EXPECT_EQ(main->activations, before + 1) << "only when the outer dialog closed";
  EXPECT_EQ(GetActiveWindow(), main->hwnd);
  PumpPending();
  delete main;
}

TEST(Form, SecondCloseDoesNotPostASecondResult) {
  RecordingForm* dialog = MakeDialog();
  SendMessageW(dialog->hwnd, WM_CLOSE, 1, 0);
  SendMessageW(dialog->hwnd, WM_CLOSE, 2, 0);
  MSG message;
  int results = 0;
  while (PeekMessageW(&message, dialog->hwnd, QM_MODALRESULT, QM_MODALRESULT, PM_REMOVE)) ++results;
  EXPECT_EQ(results, 1);
  PumpPending();
}

// A sizeable form with a minimum client size keeps it whoever sizes it (the system's sizing loop
// asks the same WM_GETMINMAXINFO as the program's sizing), but never beyond what the screen allows;
// without one the system's own limit holds.
TEST(Form, MinimumSizeHoldsAgainstSizingButNotBeyondTheScreen) {
  const int screenLimit = GetSystemMetrics(SM_CXMAXTRACK);
  struct Case {
    const char* name;
    SIZE minimum;
    SIZE client;  // expected after sizing the window to 200 x 150; cx -1: the window as wide as the screen allows
  } const cases[] = {
      {"none", {0, 0}, {0, 0}},
      {"a minimum", {400, 300}, {400, 300}},
      {"wider than the screen", {screenLimit + 200, 300}, {-1, 300}},
  };
  for (const Case& c : cases) {
    auto* form = new RecordingForm;
    form->Create(nullptr, u"Размер", QEL_POS_CENTERSCREEN, 500, 400, 0, true, false, true, true);
    form->minimumSize = c.minimum;
    SetWindowPos(form->hwnd, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT window, client;
    GetWindowRect(form->hwnd, &window);
    GetClientRect(form->hwnd, &client);
    if (c.client.cx == 0) {
      EXPECT_EQ(window.right - window.left, 200) << c.name;
      EXPECT_EQ(window.bottom - window.top, 150) << c.name;
    } else {
      if (c.client.cx < 0) {
        EXPECT_EQ(window.right - window.left, screenLimit) << c.name;
      } else {
        EXPECT_EQ(client.right, c.client.cx) << c.name;
      }
      EXPECT_EQ(client.bottom, c.client.cy) << c.name;
    }
    delete form;
  }
}

TEST(Form, ShowModalWithoutWindowReturnsAtOnce) {
  CQelForm form;
  EXPECT_EQ(form.ShowModal(), 2);
}

TEST(Form, FormListAndMainForm) {
  ASSERT_NE(g_mainForm, nullptr);
  EXPECT_EQ(g_formList.items[0], g_mainForm);  // the environment's form was the first
  const int64_t before = g_formList.count;
  RecordingForm* form = MakeOwnerForm();
  EXPECT_EQ(g_formList.count, before + 1);
  EXPECT_EQ(g_formList.items[g_formList.count - 1], form);
  delete form;  // not the main form: no quit
  EXPECT_EQ(g_formList.count, before);
  MSG quit;
  EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST(Form, FirstFormDestructionPostsQuit) {
  CQelForm* realMain = g_mainForm;
  g_mainForm = nullptr;  // let a fresh form become the first one
  RecordingForm* first = MakeOwnerForm();
  EXPECT_EQ(g_mainForm, first);
  RecordingForm* other = MakeOwnerForm();
  delete first;
  EXPECT_EQ(g_mainForm, nullptr);
  MSG quit;
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 0u);
  EXPECT_TRUE(IsWindow(other->hwnd));
  delete other;
  g_mainForm = realMain;
}

TEST(Form, F1OpensTheHelpTopicWhenThereIsOne) {
  RecordingForm* form = MakeOwnerForm();
  g_recordingDialogs.helpTopics.clear();
  SendMessageW(form->hwnd, WM_KEYDOWN, VK_F1, 0);
  EXPECT_TRUE(g_recordingDialogs.helpTopics.empty());
  form->SetHelpTopic(u"Z:\\dalv2023.chm::/Integral.html");
  SendMessageW(form->hwnd, QM_KEYDOWN, VK_F1, 0);
  ASSERT_EQ(g_recordingDialogs.helpTopics.size(), 1u);
  EXPECT_EQ(g_recordingDialogs.helpTopics[0], u"Z:\\dalv2023.chm::/Integral.html");
  delete form;
}

TEST(Form, PaintSendsQmPaintWithThePaintDc) {
  RecordingForm* form = MakeOwnerForm();
  InvalidateRect(form->hwnd, nullptr, TRUE);
  UpdateWindow(form->hwnd);
  ASSERT_GE(form->Count(QM_PAINT), 1);
  EXPECT_EQ(form->Last(QM_PAINT)->lParam, reinterpret_cast<LPARAM>(form->hwnd));
  EXPECT_EQ(form->paintDC, nullptr);
  EXPECT_EQ(form->painting, 0);
  delete form;
}

// A frame form with an MDI client, standing in for the program's main form.
struct FrameFixture {
  FrameFixture() {
    realMain = g_mainForm;
    frame = MakeOwnerForm(600, 400);
    g_mainForm = frame;
    CLIENTCREATESTRUCT client = {nullptr, kMdiFirstChildId};
    frame->mdiClient = CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 600,
                                       400, frame->hwnd, nullptr, g_instance, &client);
    frame->Realign();
  }
  ~FrameFixture() {
    g_mainForm = realMain;
    delete frame;
  }
  CQelForm* realMain;
  RecordingForm* frame;
};

TEST(Form, MdiChildrenIdsActivationAndStateReports) {
  FrameFixture fixture;
  RecordingForm* frame = fixture.frame;
  ASSERT_NE(frame->mdiClient, nullptr);
  CQelMDIChildForm* children[4];
  for (int i = 0; i < 4; ++i) {
    children[i] = new CQelMDIChildForm;
    children[i]->Create(u"Схема", 300, 200);
    ASSERT_NE(children[i]->hwnd, nullptr);
    EXPECT_EQ(GetDlgCtrlID(children[i]->hwnd), kMdiFirstChildId + i) << i;
    EXPECT_EQ(GetQelObject(children[i]->hwnd), children[i]);
  }
  PumpPending();
  EXPECT_EQ(frame->GetMDIChildCount(), 4);
  EXPECT_EQ(frame->GetActiveMDIChild(), children[3]);
  EXPECT_EQ(frame->GetMDIChild(0), children[3]);  // z-order: the active one on top
  EXPECT_EQ(frame->GetMDIChild(9), nullptr);
  ASSERT_GE(frame->Count(QM_MDICHILDSTATE), 4);

  // Command 0xFF01 activates the child whose id it is.
  SendMessageW(frame->hwnd, WM_COMMAND, kMdiFirstChildId + 1, 0);
  EXPECT_EQ(frame->GetActiveMDIChild(), children[1]);
  children[2]->BringToFront();
  EXPECT_EQ(frame->GetActiveMDIChild(), children[2]);

  // Closing posts QM_DESTROY; the client destroys the child and the frame hears 0.
  frame->log.clear();
  HWND closing = children[2]->hwnd;
  SendMessageW(closing, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(closing));
  PumpPending();
  EXPECT_FALSE(IsWindow(closing));
  EXPECT_EQ(frame->GetMDIChildCount(), 3);
  bool closedReported = false;
  for (const RecordedMessage& m : frame->log) closedReported |= m.message == QM_MDICHILDSTATE && m.wParam == 0;
  EXPECT_TRUE(closedReported);

  // A child closed from elsewhere while another stays active (no activation follows): the frame
  // hears last that one is active.
  CQelControl* stays = frame->GetActiveMDIChild();
  HWND other = (stays == children[3] ? children[1] : children[3])->hwnd;  // [0] is resized below
  frame->log.clear();
  SendMessageW(other, WM_CLOSE, 0, 0);
  PumpPending();
  ASSERT_FALSE(IsWindow(other));
  EXPECT_EQ(frame->GetActiveMDIChild(), stays);
  ASSERT_NE(frame->Last(QM_MDICHILDSTATE), nullptr);
  EXPECT_EQ(frame->Last(QM_MDICHILDSTATE)->wParam, kMdiStateActive);

  // The frame's restore and minimize commands act on the active child.
  HWND active = reinterpret_cast<HWND>(SendMessageW(frame->mdiClient, WM_MDIGETACTIVE, 0, 0));
  SendMessageW(frame->hwnd, WM_COMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(active));
  SendMessageW(frame->mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(active), 0);
  SendMessageW(frame->hwnd, WM_COMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(active));

  // A resize is reported as 2.
  frame->log.clear();
  SetWindowPos(children[0]->hwnd, nullptr, 0, 0, 250, 150, SWP_NOMOVE | SWP_NOZORDER);
  bool resizedReported = false;
  for (const RecordedMessage& m : frame->log) resizedReported |= m.message == QM_MDICHILDSTATE && m.wParam == 2;
  EXPECT_TRUE(resizedReported);
}

// Document windows take the real client area: a window sized for a larger frame (the maximised size
// a display without window manager never gives) shrinks into the area when the frame settles
// smaller; a window that fits stays where the user put it, also partly outside.
TEST(Form, DocumentWindowsTakeTheRealClientArea) {
  FrameFixture fixture;
  RecordingForm* frame = fixture.frame;
  auto* large = new CQelMDIChildForm;
  large->Create(u"Большое", 900, 700);
  auto* small = new CQelMDIChildForm;
  small->Create(u"Малое", 200, 150);
  SetWindowPos(small->hwnd, nullptr, -40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpPending();
  SetWindowPos(frame->hwnd, nullptr, 0, 0, 500, 350, SWP_NOMOVE | SWP_NOZORDER);
  PumpPending();
  RECT area, r;
  GetClientRect(frame->mdiClient, &area);
  GetWindowRect(large->hwnd, &r);
  MapWindowPoints(nullptr, frame->mdiClient, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.right, area.right);
  EXPECT_LE(r.bottom, area.bottom);
  GetWindowRect(small->hwnd, &r);
  MapWindowPoints(nullptr, frame->mdiClient, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, -40);
  EXPECT_EQ(r.right - r.left, 200);
}

}  // namespace

// A minimised document window's controls keep no keys (the arrows moved the hidden scheme's selected
// blocks): the MDI client has them; restored or maximised, the control that had them has them again.
TEST(Form, AMinimisedDocumentKeepsTheKeysOffItsControlsUntilItComesBack) {
  FrameFixture fixture;
  ShowWindow(fixture.frame->hwnd, SW_SHOW);
  SetActiveWindow(fixture.frame->hwnd);
  auto* child = new CQelMDIChildForm;
  child->Create(u"Схема", 300, 200);
  auto* edit = new CQelControl;
  edit->Create(0, L"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, MakePosition(5, 5), 80, 20, child);
  PumpPending();
  // The keys in a control of the window, or in the window itself (the scheme editor's own keys).
  for (HWND had : {edit->hwnd, child->hwnd}) {
    for (const UINT comesBack : {SW_RESTORE, SW_MAXIMIZE}) {
      SetFocus(had);
      ASSERT_EQ(GetFocus(), had);
      ShowWindow(child->hwnd, SW_MINIMIZE);
      PumpPending();
      EXPECT_EQ(GetFocus(), fixture.frame->mdiClient) << comesBack;
      ShowWindow(child->hwnd, comesBack);
      PumpPending();
      EXPECT_EQ(GetFocus(), had) << comesBack;
      ShowWindow(child->hwnd, SW_RESTORE);
    }
  }
  delete child;
  PumpPending();
}
