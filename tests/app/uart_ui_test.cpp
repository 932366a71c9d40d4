// The UART blocks in the program: placing one from the palette, and the UART dialog's pages, its
// OK and Отмена, and the change callback over the panels' changes; a screenshot of the packet page.
#include <windows.h>

#include "comm/uart.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "comm/comm_editors_ui.h"
#include "model/ports.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "platform/wide.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"
#include "ui/list_controls.h"
#include "ui/ribbon.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"

namespace {

// Serves as the change callback passed to PropertyDialog; the context must point to a live int,
// because the cast from void* is unchecked.
void CountInvocation(void* calls) { ++*static_cast<int*>(calls); }

// The first window below `parent` whose object is a T.
template <typename T>
T* FindChild(HWND parent) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // A dynamic_cast of a null pointer gives null, so a null object here just lets the search go
    // on below that window.
    if (auto* found = dynamic_cast<T*>(GetQelObject(child))) return found;
    if (T* deeper = FindChild<T>(child)) return deeper;
  }
  return nullptr;
}

// The combo boxes and spin edits of the line page, in order.
struct LineControls {
  // The tests rely on these positions: 0 is the rate, 1 the data bits, 2 the parity, 3 the stop
  // bits.
  std::vector<CQelComboBox*> lists;
  // Position 0 sets level0 and position 1 sets level1.
  std::vector<CQelSpinEdit*> levels;
};
// Walks only the direct children of page 0 in sibling order, so changing the order in which that
// page's controls are stacked changes what each index means. The pointers are borrowed from the
// open dialog, so each step calls this again instead of keeping them.
LineControls LinePage(CQelTabControl* tabs) {
  LineControls found;
  for (HWND child = GetWindow(tabs->pages[0]->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    CQelControl* object = GetQelObject(child);
    if (auto* list = dynamic_cast<CQelComboBox*>(object)) found.lists.push_back(list);
    if (auto* level = dynamic_cast<CQelSpinEdit*>(object)) found.levels.push_back(level);
  }
  return found;
}

// Runs the block's dialog with the steps acting inside its loop; the steps must close it.
int RunDialog(blk::UartBlock* block, int* calls, std::vector<std::function<bool()>> steps) {
  // Queued before the dialog opens, because PropertyDialog does not return until one of the steps
  // has closed it.
  DriveModal(std::move(steps));
  const int result = block->PropertyDialog(&CountInvocation, calls);
  PumpPending();
  // Catches a dialog that ended while steps were still waiting, which would otherwise leave their
  // checks silently unrun.
  EXPECT_TRUE(ModalStepsDone());
  return result;
}

// A step: acts on the open UART dialog's tab control.
std::function<bool()> OnDialog(std::function<void(BlockDialog*, CQelTabControl*)> act) {
  return [act] {
    auto* dialog = OpenForm<BlockDialog>();
    if (!dialog) return false;
    act(dialog, FindChild<CQelTabControl>(dialog->hwnd));
    return true;
  };
}

TEST(UartBlocks, PlacedFromThePaletteWithAPortAndAPacket) {
  MainForm* main = TheMainForm();
  SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
  PumpPending();
  auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(editor, nullptr);
  // The port is an input for the transmitter and an output for the receiver; the class name both
  // picks the palette button and checks the block placed.
  struct Case {
    const char* className;
    const char16_t* port;
    const char16_t* packet;
  } cases[] = {{"UARTTransmitter", u"Вх", u"Отправка байта"}, {"UARTReceiver", u"Вых", u"Прием байта"}};
  int x = 150;
  for (const Case& c : cases) {
    CQelRibbonButton* button = nullptr;
    for (CQelRibbonButton* b : main->ribbonButtons) {
      auto* entry = static_cast<BlockClassEntry*>(b->tag);
      // The tag is dereferenced only after the command id shows a block button and the tag is not
      // null; the order of these conditions matters.
      if (b->commandId == CMD_PLACE_BLOCK && entry && std::strcmp(entry->className, c.className) == 0) button = b;
    }
    ASSERT_NE(button, nullptr) << c.className;
    // The command is sent directly, with no click on the button, so the test sets the checked
    // state itself.
    button->checked = true;
    // Packed as WM_COMMAND expects, with the id in the low word and the notification code in the
    // high word; lParam carries the button object, not a window handle.
    SendMessageW(main->hwnd, WM_COMMAND, button->commandId | (kRibbonCommandCode << 16),
                 reinterpret_cast<LPARAM>(button));
    // Press and release are both queued, then PumpPending delivers them in that order at the same
    // point.
    PostMessageW(editor->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 200));
    PostMessageW(editor->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, 200));
    PumpPending();
    // The first block is still in the scheme on the second pass, so the new one is taken from the
    // end of the list.
    auto* placed = dynamic_cast<blk::UartBlock*>(editor->scheme->lastBlock);
    ASSERT_NE(placed, nullptr) << c.className;
    EXPECT_STREQ(placed->GetClassName(), c.className);
    const bool send = placed->sends;
    blk::Input* port = send ? placed->inputs.at(0) : nullptr;
    const char16_t* name = send ? port->name : placed->outputs.at(0)->name;
    ASSERT_NE(name, nullptr) << c.className;
    EXPECT_EQ(std::u16string(name), c.port);
    ASSERT_EQ(placed->Packets(send).count, 1) << c.className;
    EXPECT_EQ(placed->Packets(send).items[0]->name, c.packet);
    EXPECT_EQ(placed->height, 38) << c.className;
    // The second click falls at x 450 instead of on the first block's spot at 150.
    x += 300;
  }
  CloseAllChildren();
}

TEST(UartDialog, PagesPerDirection) {
  BlockHarness h;
  for (bool send : {true, false}) {
    // Both branches are cast to the base class because the conditional operator needs a common
    // type for the two unrelated pointer types.
    blk::UartBlock* block = send ? static_cast<blk::UartBlock*>(h.Add<blk::UARTTransmitter>())
                                 : static_cast<blk::UartBlock*>(h.Add<blk::UARTReceiver>());
    std::vector<std::u16string> titles;
    // Both start false, so a panel that is not found fails the test just as one with the wrong
    // direction does.
    bool portsAsSent = false, packetsAsSent = false;
    int calls = 0;
    RunDialog(block, &calls, {OnDialog([&](BlockDialog* dialog, CQelTabControl* tabs) {
                // Copied into strings, so the titles can be compared after the dialog has closed.
                for (char16_t* caption : tabs->captions) titles.push_back(caption);
                auto* ports = FindChild<CommBlockIOEditor>(tabs->pages[1]->hwnd);
                auto* packets = FindChild<CommDataPacketListEditor>(tabs->pages[2]->hwnd);
                portsAsSent = ports && ports->inputs == send;
                packetsAsSent = packets && packets->send == send;
                // The modal result travels in wParam. Posting the message lets the step return
                // before the dialog starts to close.
                PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
              })});
    const std::vector<std::u16string> expected = {
        u"Параметры UART", send ? u"Передаваемые данные" : u"Принимаемые данные", u"Протокол"};
    EXPECT_EQ(titles, expected) << send;
    EXPECT_TRUE(portsAsSent) << send;
    EXPECT_TRUE(packetsAsSent) << send;
  }
}

TEST(UartDialog, OkWritesTheLineAndCancelLeavesIt) {
  BlockHarness h;
  auto* rx = h.Add<blk::UARTReceiver>();
  // The three int settings are list positions, not values: data bits 2 selects 7, parity 1 selects
  // odd and stop bits 1 selects 2.
  auto edit = [](const char16_t* baud, int dataBits, int parity, int stopBits, double level0, double level1,
                 int close) {
    // Captures by value, since the step runs inside the dialog's loop, long after edit has
    // returned.
    return OnDialog([=](BlockDialog* dialog, CQelTabControl* tabs) {
      LineControls line = LinePage(tabs);
      ASSERT_EQ(line.lists.size(), 4u);
      ASSERT_EQ(line.levels.size(), 2u);
      // The rate is entered as text, which is how a rate outside the list, such as 3000000000
      // below, can be tried.
      SetWindowTextW(line.lists[0]->hwnd, AsWide(baud));
      line.lists[1]->Send(CB_SETCURSEL, static_cast<WPARAM>(dataBits));
      line.lists[2]->Send(CB_SETCURSEL, static_cast<WPARAM>(parity));
      line.lists[3]->Send(CB_SETCURSEL, static_cast<WPARAM>(stopBits));
      line.levels[0]->SetValue(level0);
      line.levels[1]->SetValue(level1);
      PostMessageW(dialog->hwnd, WM_CLOSE, static_cast<WPARAM>(close), 0);
    });
  };
  int calls = 0;
  EXPECT_EQ(RunDialog(rx, &calls, {edit(u"19200", 2, 1, 1, 0.5, 3.3, kModalOk)}), kModalOk);
  EXPECT_EQ(rx->line.baud, 19200);
  EXPECT_EQ(rx->line.dataBits, 7);
  EXPECT_EQ(rx->line.parity, blk::UART_PARITY_ODD);
  EXPECT_EQ(rx->line.stopBits, 2);
  EXPECT_EQ(rx->line.level0, 0.5);
  EXPECT_EQ(rx->line.level1, 3.3);
  EXPECT_EQ(calls, 1) << "OK without a panel change still records the change once";

  // Отмена leaves the line and calls nothing.
  calls = 0;
  // Every field gets a value different from the stored one, so a write on cancel would show in the
  // checks below.
  EXPECT_EQ(RunDialog(rx, &calls, {edit(u"300", 0, 0, 0, 1, 2, kModalCancel)}), kModalCancel);
  EXPECT_EQ(rx->line.baud, 19200);
  EXPECT_EQ(rx->line.dataBits, 7);
  EXPECT_EQ(rx->line.level1, 3.3);
  EXPECT_EQ(calls, 0);

  // A rate above the most a line runs takes it: the first OK shows it, the second takes it. The
  // page shows the stored rate.
  std::u16string shown, limited;
  // All three steps act on one dialog, and their order matters. The first reads 19200 before edit
  // overwrites it; the OK from edit leaves the dialog open with the text cut to 2147483647, which
  // the third step reads before posting the OK that closes it.
  EXPECT_EQ(RunDialog(rx, &calls, {OnDialog([&](BlockDialog*, CQelTabControl* tabs) {
                                     wchar_t text[32] = {};
                                     GetWindowTextW(LinePage(tabs).lists[0]->hwnd, text, 32);
                                     shown = AsU16(text);
                                   }),
                                   edit(u"3000000000", 3, 0, 0, 0, 5, kModalOk),
                                   OnDialog([&](BlockDialog* dialog, CQelTabControl* tabs) {
                                     wchar_t text[32] = {};
                                     GetWindowTextW(LinePage(tabs).lists[0]->hwnd, text, 32);
                                     limited = AsU16(text);
                                     PostMessageW(dialog->hwnd, WM_CLOSE, kModalOk, 0);
                                   })}),
            kModalOk);
  EXPECT_EQ(shown, u"19200");
  EXPECT_EQ(limited, u"2147483647");
  EXPECT_EQ(rx->line.baud, INT32_MAX);
}

// Up and Down, Page Up and Page Down in the closed rate box step from the rate its text shows (a
// stored or typed rate is shown as text, chosen in no item): from 9600 Down gives 19200 and Page
// Down 115200 (the list's page of five less one, as from the item 9600 chosen), where they gave
// the first rate, 300.
TEST(UartDialog, TheRateArrowsAndPageKeysStepFromTheRateShown) {
  BlockHarness h;
  auto* rx = h.Add<blk::UARTReceiver>();
  // The first case has no text of its own and steps from this stored rate, so it must stay first:
  // all cases share one dialog, and each leaves its result in the box.
  rx->line.baud = 9600;
  // A rate between two items counts the nearest item in the key's direction as its first step.
  // Page Up moves four steps, so from 9600 it reaches 600, but from 10000 the first step is 9600
  // itself and it ends at 1200. At the ends the text stays: 300 on Up, 2000000 on Down.
  const struct {
    const char16_t* shown;
    WORD key;
    const char16_t* after;
    bool itemChosen = false;  // the item of the text chosen too: the list's own step
  } cases[] = {{nullptr, VK_DOWN, u"19200"},         {u"9600", VK_UP, u"4800"},
               {u"10000", VK_DOWN, u"19200"},        {u"10000", VK_UP, u"9600"},
               {u"50", VK_DOWN, u"300"},             {u"300", VK_UP, u"300"},
               {u"2000000", VK_DOWN, u"2000000"},    {u"2000000", VK_UP, u"1000000"},
               {u"9600", VK_NEXT, u"115200", true},  {u"9600", VK_PRIOR, u"600", true},
               {u"9600", VK_NEXT, u"115200"},        {u"9600", VK_PRIOR, u"600"},
               {u"10000", VK_NEXT, u"115200"},       {u"10000", VK_PRIOR, u"1200"},
               {u"50", VK_NEXT, u"2400"},            {u"300", VK_PRIOR, u"300"},
               {u"2000000", VK_NEXT, u"2000000"},    {u"2000000", VK_PRIOR, u"230400"}};
  std::vector<std::u16string> after;
  std::vector<std::function<bool()>> steps;
  for (const auto& c : cases) {
    // Capturing c by reference is sound because it refers to the element of cases, not to the loop
    // variable's scope, and cases outlives RunDialog.
    steps.push_back(OnDialog([&c](BlockDialog*, CQelTabControl* tabs) {
      CQelComboBox* rate = LinePage(tabs).lists[0];
      if (c.shown) {
        // Clearing the selection also clears the edit text, so it has to come before the text is
        // set.
        rate->Send(CB_SETCURSEL, static_cast<WPARAM>(-1));
        SetWindowTextW(rate->hwnd, AsWide(c.shown));
      }
      if (c.itemChosen)
        rate->Send(CB_SETCURSEL, rate->Send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(AsWide(c.shown))));
      // The keyboard focus belongs to the edit window inside the combo box, not to the combo box
      // itself.
      SetFocus(GetWindow(rate->hwnd, GW_CHILD));
      user_keys::SendKey(c.key, false);
      user_keys::SendKey(c.key, true);
    }));
    // Reading is a step of its own, so the dialog's loop can handle the keys before the text is
    // taken.
    steps.push_back(OnDialog([&after](BlockDialog*, CQelTabControl* tabs) {
      wchar_t text[32] = {};
      GetWindowTextW(LinePage(tabs).lists[0]->hwnd, text, 32);
      after.push_back(AsU16(text));
    }));
  }
  steps.push_back(OnDialog([](BlockDialog* dialog, CQelTabControl*) { PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0); }));
  int calls = 0;
  RunDialog(rx, &calls, steps);
  // Stops before the loop below pairs results with cases by index.
  ASSERT_EQ(after.size(), std::size(cases));
  const std::map<WORD, const char*> keyNames = {
      {VK_DOWN, "Down"}, {VK_UP, "Up"}, {VK_NEXT, "Page Down"}, {VK_PRIOR, "Page Up"}};
  for (size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(after[i], cases[i].after) << i << ": " << keyNames.at(cases[i].key) << " from "
                                        << (cases[i].shown ? Utf8(cases[i].shown) : "the rate stored");
}

TEST(UartDialog, ChangeCallbackBeforeEachPanelChangeWhichCancelKeeps) {
  BlockHarness h;
  auto* tx = h.Add<blk::UARTTransmitter>();
  tx->AddDefaultPortsAndPacket();
  int calls = 0;
  // Answers the question asked when a port is deleted; the setting is global, so it is put back to
  // IDOK after the dialog.
  g_appDialogs.messageAnswer = IDYES;
  EXPECT_EQ(RunDialog(tx, &calls, {OnDialog([](BlockDialog* dialog, CQelTabControl* tabs) {
                                     tabs->SetActiveTab(1);
                                     auto* ports = FindChild<CommBlockIOEditor>(tabs->pages[1]->hwnd);
                                     ports->AddPort();
                                     ports->AddPort();
                                     ports->list->SelectItem(0);
                                     ports->DeletePort(0);
                                     PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
                                   })}),
            kModalCancel);
  g_appDialogs.messageAnswer = IDOK;
  EXPECT_EQ(calls, 4) << "a notice before each port added (its name offered) and before the deletion";
  // One default port plus two added less one deleted leaves 2, and the first added port moves up
  // to index 0.
  ASSERT_EQ(tx->InputCount(), 2) << "Отмена keeps the panels' changes";
  EXPECT_EQ(std::u16string(tx->inputs[0]->name), u"Вход2");
  // The packet's item outlives the deleted port and reads -1, rather than sliding onto the port
  // that took index 0.
  EXPECT_EQ(tx->sendPackets.items[0]->ItemAt(0)->GetPortIndex(), -1);
}

TEST(UartDialog, ScreenshotOfThePacketPage) {
  BlockHarness h;
  auto* tx = h.Add<blk::UARTTransmitter>();
  tx->displayName = u"UART-передатчик";
  tx->AddDefaultPortsAndPacket();
  // With the default packet at index 0, this one gets index 1 and is the one selected for the
  // screenshot.
  tx->AddPacket(true, u"Состояние")->mode = PACKET_ON_CHANGE;
  tx->AddPacket(true, u"Синхронный")->mode = PACKET_ON_SYNC;
  int calls = 0;
  bool saved = false;
  RunDialog(tx, &calls, {OnDialog([&](BlockDialog* dialog, CQelTabControl* tabs) {
                           tabs->SetActiveTab(2);
                           auto* packets = FindChild<CommDataPacketListEditor>(tabs->pages[2]->hwnd);
                           packets->list->SelectItem(1);
                           // Lets the pending messages from the page switch and the selection be
                           // handled before the window is captured.
                           PumpPending();
                           saved = SaveScreenshot(dialog->hwnd, u"uart_dialog_packets.png");
                           PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
                         })});
  EXPECT_TRUE(saved);
}

}  // namespace
