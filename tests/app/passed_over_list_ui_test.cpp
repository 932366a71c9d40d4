// A dialog that shows the item highlighted in a drop-down list (its panel, its plot, its suffix)
// acts only on a confirmed choice: each item of the list highlighted in turn with real keys (the
// list opened by a click or by F4) and the list left every way without a choice (Tab, Escape, Alt+Up, F4, a click elsewhere, an arrow walk
// back to the choice in force and Enter) leaves the whole dialog as it was before the list opened,
// and OK then keeps the item as it was, byte for byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analysis/lfr_form.h"
#include "analysis/opt_dialog.h"
#include "app/block_dialog.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "codegen/c_language.h"
#include "codegen/generation_choices.h"
#include "comm/packet_dialog_ui.h"
#include "comm/packet_item_dialog_ui.h"
#include "comm/uart.h"
#include "comm_host_ui.h"
#include "frequency_test_env.h"
#include "model/stream.h"
#include "support/block_harness.h"
#include "support/dialog_state_ui.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "ui/framework.h"
#include "ui/length_bar.h"
#include "ui/paint_box.h"
#include "ui/tab_control.h"
#include "ui/list_controls.h"

namespace {

void PressKeyInLoop(WORD key) {
  user_keys::SendKey(key, false);
  user_keys::SendKey(key, true);
}

// The ways to leave an open list; all but the last choose nothing, the last chooses the item in
// force again after an arrow walk over the others.
enum class Leaving { kTab, kEscape, kAltUp, kF4, kClickElsewhere, kWalkBackAndEnter };
constexpr Leaving kLeavings[] = {Leaving::kTab,  Leaving::kEscape,         Leaving::kAltUp,
                                 Leaving::kF4,   Leaving::kClickElsewhere, Leaving::kWalkBackAndEnter};
const char* NameOf(Leaving leaving) {
  switch (leaving) {
    case Leaving::kTab: return "Tab";
    case Leaving::kEscape: return "Escape";
    case Leaving::kAltUp: return "Alt+Up";
    case Leaving::kF4: return "F4";
    case Leaving::kClickElsewhere: return "a click elsewhere";
    default: return "an arrow walk back and Enter";
  }
}

// Highlights item `index` of the open list with Home and Down.
void HighlightItem(LRESULT index) {
  PressKeyInLoop(VK_HOME);
  for (LRESULT k = 0; k < index; ++k) PressKeyInLoop(VK_DOWN);
}

void Leave(Leaving leaving, HWND box, LRESULT held) {
  switch (leaving) {
    case Leaving::kTab: PressKeyInLoop(VK_TAB); break;
    case Leaving::kEscape: PressKeyInLoop(VK_ESCAPE); break;
    case Leaving::kAltUp:
      user_keys::SendKey(VK_MENU, false);
      PressKeyInLoop(VK_UP);
      user_keys::SendKey(VK_MENU, true);
      break;
    case Leaving::kF4: PressKeyInLoop(VK_F4); break;
    case Leaving::kClickElsewhere: {
      HWND root = GetOwnerForm(box);
      RECT r;
      GetClientRect(root, &r);
      UserClick(root, {4, r.bottom - 4});
      break;
    }
    default:
      HighlightItem(held);
      PressKeyInLoop(VK_RETURN);
      break;
  }
}

// A list whose owner follows its highlight: how its dialog opens (returning once it has closed),
// the box once the dialog is up, and what else the owner holds beyond what its controls show.
struct FollowedList {
  std::string name;
  LRESULT items;  // the list's length
  std::function<void()> open;
  std::function<CQelComboBox*()> box;
  std::function<std::string()> holds = [] { return std::string(); };
};

// The steps that highlight every item of the box in turn and leave the list every way, each time
// comparing the dialog with what it showed before the list first opened; failures into `faults`.
std::vector<std::function<bool()>> PassOverEveryItem(const FollowedList& list, std::vector<std::string>& faults) {
  struct Pass {
    CQelComboBox* box = nullptr;
    HWND root = nullptr;
    std::string before;
    LRESULT held = CB_ERR, item = 0;
    size_t leaving = 0;
    bool dropped = false;
    DWORD left = 0;
  };
  auto pass = std::make_shared<Pass>();
  auto state = [pass, list] { return ShownState(pass->root) + list.holds(); };
  std::vector<std::function<bool()>> steps;
  steps.push_back([pass, list, state, &faults] {
    pass->box = list.box();
    if (!pass->box || !IsWindowVisible(pass->box->hwnd)) return false;
    pass->root = GetOwnerForm(pass->box->hwnd);
    pass->held = pass->box->Send(CB_GETCURSEL);
    pass->before = state();
    if (pass->box->Send(CB_GETCOUNT) != list.items)
      faults.push_back(list.name + ": " + std::to_string(pass->box->Send(CB_GETCOUNT)) + " items");
    return true;
  });
  // One round a pair of item and way: open by a click, highlight, leave, compare.
  // Each item's first round opens the list by a click, the others by F4 in the box.
  auto open = [pass] {
    if (!pass->box || !IsWindow(pass->box->hwnd)) return true;
    if (pass->leaving == 0) {
      RECT r;
      GetClientRect(pass->box->hwnd, &r);
      UserClick(pass->box->hwnd, {r.right / 2, r.bottom / 2});
    } else {
      SetFocus(pass->box->hwnd);
      PressKeyInLoop(VK_F4);
    }
    pass->left = GetTickCount();
    return true;
  };
  // A list that does not open is a fault of its own; the round then presses nothing (an Escape
  // would close the dialog).
  auto highlight = [pass, list, &faults] {
    if (!pass->box || !IsWindow(pass->box->hwnd)) return true;
    pass->dropped = pass->box->Send(CB_GETDROPPEDSTATE) != 0;
    if (!pass->dropped && GetTickCount() - pass->left < 2000) return false;
    if (!pass->dropped) faults.push_back(list.name + ": item " + std::to_string(pass->item) + ", the click opened no list");
    if (pass->dropped) HighlightItem(pass->item);
    return true;
  };
  auto leave = [pass] {
    if (pass->dropped) Leave(kLeavings[pass->leaving], pass->box->hwnd, pass->held);
    pass->left = GetTickCount();
    return true;
  };
  auto compare = [pass, list, state, &faults] {
    if (!pass->box || !IsWindow(pass->box->hwnd)) return true;
    if (pass->box->Send(CB_GETDROPPEDSTATE) && GetTickCount() - pass->left < 2000) return false;
    const std::string after = state();
    if (after != pass->before)
      faults.push_back(list.name + ": item " + std::to_string(pass->item) + " highlighted, left by " +
                       NameOf(kLeavings[pass->leaving]) + "\n--- before\n" + pass->before + "--- after\n" + after);
    if (++pass->leaving == std::size(kLeavings)) {
      pass->leaving = 0;
      ++pass->item;
    }
    return true;
  };
  for (LRESULT round = 0; round < list.items * static_cast<LRESULT>(std::size(kLeavings)); ++round)
    steps.insert(steps.end(), {open, highlight, leave, compare});
  return steps;
}

// Runs the passes over a list in its dialog; then `finish` (in the dialog's loop) ends it.
void CheckPassesOver(const FollowedList& list, const std::function<bool()>& finish) {
  std::vector<std::string> faults;
  std::vector<std::function<bool()>> steps = PassOverEveryItem(list, faults);
  steps.push_back(finish);
  DriveModal(steps);
  list.open();
  // The dialog's loop has ended: the steps have all run, or one gave up.
  PumpPending();
  EXPECT_TRUE(ModalStepsDone()) << list.name << ": every item passed over";
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// Dispatches what arrives for a while as the program's own loop does: keys pre-translated (Tab
// moves the focus).
void RunProgramLoopFor(DWORD milliseconds) {
  MSG message;
  for (const DWORD start = GetTickCount(); GetTickCount() - start < milliseconds;) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      PreTranslateKeyboard(&message);
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Runs the steps here, in a document window of the main window (no dialog's loop), each tried
// again until it is ready and the program's loop run after it.
void RunStepsHere(const std::vector<std::function<bool()>>& steps) {
  for (const std::function<bool()>& step : steps) {
    for (int tries = 0; !step() && tries < modal_steps::kRetryLimit; ++tries) RunProgramLoopFor(10);
    RunProgramLoopFor(20);
  }
}

// The modal dialog's first drop-down list.
CQelComboBox* FirstListOfModal() {
  HWND modal = GetModalWindow();
  HWND box = modal ? FindWindowExW(modal, nullptr, L"ComboBox", nullptr) : nullptr;
  return box && IsWindowVisible(box) ? dynamic_cast<CQelComboBox*>(GetQelObject(box)) : nullptr;
}

// The item's record as a scheme stores it.
std::string RecordOf(const DataPacket::Item& item) {
  CMemoryStream stream;
  item.Save(&stream);
  return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

class PassedOverListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_appDialogs.messages.clear();
    CloseAllChildren();
  }
  void TearDown() override { CloseAllChildren(); }
};

}  // namespace

// The packet item dialog follows its type, width, kind and checksum method lists. On a send
// packet's port item, a receive packet's port item and a checksum item, passing over every item of
// each list changes nothing, and OK keeps the item's record as it was.
TEST_F(PassedOverListTest, PacketItemListsChangeNothingUnlessChosen) {
  BlockHarness h;
  auto* tx = h.Add<blk::UARTTransmitter>();
  auto* rx = h.Add<blk::UARTReceiver>();
  tx->AddDefaultPortsAndPacket();
  rx->AddDefaultPortsAndPacket();
  DataPacket::Item* sendPort = tx->Packets(true).items[0]->firstItem;
  sendPort->SetType(PACKET_INT, 16);
  sendPort->comment = u"V";
  DataPacket::Item* receivePort = rx->Packets(false).items[0]->firstItem;
  receivePort->SetType(PACKET_UINT, 16);
  DataPacket::Item* checksum = tx->Packets(true).items[0]->AddItem();
  checksum->SetType(PACKET_UINT, 16);
  ChecksumParams crc;
  crc.kind = CHECKSUM_CRC16_POLY;
  crc.initial = 0xFFFF;
  crc.polynomial = 0x1021;
  crc.flags = 1;
  crc.startOffset = 1;
  checksum->SetChecksum(crc);
  using Member = CQelComboBox* DataPacketItemDialog::*;
  struct Case {
    const char* name;
    DataPacket::Item* item;
    Member box;
    LRESULT items;
  } cases[] = {
      {"send port item: type", sendPort, &DataPacketItemDialog::typeBox, 14},
      {"send port item: width", sendPort, &DataPacketItemDialog::widthBox, 5},
      {"send port item: kind", sendPort, &DataPacketItemDialog::kindBox, 5},
      {"receive port item: type", receivePort, &DataPacketItemDialog::typeBox, 14},
      {"receive port item: kind", receivePort, &DataPacketItemDialog::kindBox, 5},
      {"checksum item: type", checksum, &DataPacketItemDialog::typeBox, 14},
      {"checksum item: width", checksum, &DataPacketItemDialog::widthBox, 5},
      {"checksum item: method", checksum, &DataPacketItemDialog::methodBox, CHECKSUM_KIND_COUNT},
  };
  for (const Case& c : cases) {
    const std::string record = RecordOf(*c.item);
    FollowedList list{c.name, c.items,
                      [&] {
                        auto* dialog = new DataPacketItemDialog(TheMainForm(), nullptr, c.item);
                        dialog->ShowModal();
                      },
                      [&]() -> CQelComboBox* {
                        auto* d = OpenForm<DataPacketItemDialog>();
                        return d && d->created && IsWindowVisible(d->hwnd) ? d->*c.box : nullptr;
                      }};
    CheckPassesOver(list, [] {
      auto* d = OpenForm<DataPacketItemDialog>();
      if (!d) return false;
      PostMessageW(d->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(d->okButton->hwnd));
      return true;
    });
    EXPECT_EQ(RecordOf(*c.item), record) << c.name << ": OK keeps the item";
    EXPECT_TRUE(g_appDialogs.messages.empty()) << c.name;
  }
}

// The C options follow the type's list with the type's own suffix: a suffix typed before the list
// opened stays through every item passed over.
TEST_F(PassedOverListTest, TheCTypesListKeepsATypedSuffix) {
  FollowedList list{"C data type", codegen::limits::kCTypeCount, [] { codegen::CLanguage().ShowOptions(); },
                    [] { return FirstListOfModal(); }};
  bool typed = false;
  list.holds = [&] {
    // The suffix the user typed, before the first pass took the dialog's state.
    HWND modal = GetModalWindow();
    HWND suffix = modal ? FindWindowExW(modal, nullptr, L"Edit", nullptr) : nullptr;
    if (suffix && !typed) SetWindowTextW(suffix, L"ul");
    typed = true;
    return std::string();
  };
  CheckPassesOver(list, [] {
    HWND modal = GetModalWindow();
    if (modal) PostMessageW(modal, WM_CLOSE, kModalCancel, 0);
    return modal != nullptr;
  });
}

// The packet dialog follows its sending condition (the interval's caption, the sync list).
TEST_F(PassedOverListTest, ThePacketConditionListChangesNothingUnlessChosen) {
  BlockHarness h;
  auto* tx = h.Add<blk::UARTTransmitter>();
  DataPacket* packet = tx->AddPacket(true, u"send");
  packet->AddItem();
  FollowedList list{"packet condition", 3,
                    [&] {
                      int changes = 0;
                      BlockDialog* host = MakeCommHost(tx, &changes, false);
                      RunDataPacketDialog(host, packet);
                      DestroyWindow(host->hwnd);
                    },
                    []() -> CQelComboBox* {
                      auto* d = OpenForm<DataPacketDialog>();
                      return d && d->ready ? d->conditionList : nullptr;
                    }};
  CheckPassesOver(list, [] {
    auto* d = OpenForm<DataPacketDialog>();
    if (d) PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
    return d != nullptr;
  });
}

// The optimisation dialog follows its method (the grid points' and iterations' rows) and its
// quality (the targets' group).
TEST_F(PassedOverListTest, TheOptimisationListsChangeNothingUnlessChosen) {
  MainForm* main = TheMainForm();
  SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
  PumpPending();
  auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->LoadFromFile(FixturePath("phase_portrait/oscillator_k.dalv").c_str()));
  const struct {
    const char* name;
    CQelComboBox* OptDialog::*box;
    LRESULT items;
  } cases[] = {{"optimisation method", &OptDialog::methodBox, 5}, {"optimisation quality", &OptDialog::qualityBox, 2}};
  for (const auto& c : cases) {
    FollowedList list{c.name, c.items, [main] { SendMessageW(main->hwnd, WM_COMMAND, CMD_OPTIMIZATION, 0); },
                      [&c]() -> CQelComboBox* {
                        auto* d = OpenForm<OptDialog>();
                        if (!d || !d->created) return nullptr;
                        if (d->tabs->activeTab != 2) d->tabs->SetActiveTab(2);
                        return d->*c.box;
                      }};
    CheckPassesOver(list, [] {
      auto* d = OpenForm<OptDialog>();
      if (d) PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
      return d != nullptr;
    });
  }
}

// The log-frequency window follows its unit lists (the pictures, their value ranges and the
// read-out): a range the user narrowed stays through every unit passed over.
TEST_F(PassedOverListTest, TheFrequencyUnitListsChangeNothingUnlessChosen) {
  MainForm* main = TheMainForm();
  ScopedProgramNotifier notifier;
  g_lfrFrequencyUnit = g_lfrAmplitudeUnit = g_lfrPhaseUnit = 0;
  FrequencyScheme s(main);
  s.Chain({s.Add("Aperiodic", {u"1", u"1"})});
  RunWithSteps(main, CMD_FREQUENCY_RESPONSE, {AnswerContour(u"a", u"b")});
  auto* form = static_cast<LFRForm*>(main->FindChildForm(typeid(LFRForm), s.scheme));
  ASSERT_NE(form, nullptr);
  // A narrowed value range and the cursor's read-out.
  form->amplitudeBar->low += 1;
  form->amplitudeBar->high -= 1;
  RECT r;
  GetClientRect(form->amplitudeBox->hwnd, &r);
  SendMessageW(form->hwnd, QM_MOUSEMOVE, reinterpret_cast<WPARAM>(form->amplitudeBox->hwnd), MAKELPARAM(r.right / 2, 20));
  auto ranges = [form] {
    std::string held;
    for (CQelLengthBar* bar : {form->frequencyBar, form->amplitudeBar, form->phaseBar})
      for (double v : {bar->minimum, bar->low, bar->high, bar->maximum}) held += " " + std::to_string(v);
    return held + " units " + std::to_string(g_lfrFrequencyUnit) + std::to_string(g_lfrAmplitudeUnit) +
           std::to_string(g_lfrPhaseUnit);
  };
  using Member = CQelComboBox* LFRForm::*;
  const struct {
    const char* name;
    Member box;
    LRESULT items;
  } cases[] = {{"frequency unit", &LFRForm::frequencyUnit, 2},
               {"amplitude unit", &LFRForm::amplitudeUnit, 3},
               {"phase unit", &LFRForm::phaseUnit, 2}};
  for (const auto& c : cases) {
    std::vector<std::string> faults;
    FollowedList list{c.name, c.items, [] {}, [form, &c] { return form->*c.box; }, ranges};
    RunStepsHere(PassOverEveryItem(list, faults));
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
  }
  CloseAllChildren();
}
