// A dialog that shows the item highlighted in a drop-down list (its panel, its plot, its suffix)
// acts only on a confirmed choice: each item of the list highlighted in turn with real keys (the
// list opened by a click or by F4) and the list left every way without a choice (Tab, Escape,
// Alt+Up, F4, a click elsewhere, an arrow walk back to the choice in force and Enter) leaves the
// whole dialog as it was before the list opened, painted as a repaint paints it, and OK then keeps
// the item as it was, byte for byte. And a choice confirmed again of the item in force changes
// nothing, in every box of the program.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ht_setup_dialog.h"
#include "analysis/lfr_form.h"
#include "analysis/opt_dialog.h"
#include "app/block_dialog.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "avr/avr_block.h"
#include "avr/avr_dialog_ui.h"
#include "avr/port_mapping.h"
#include "blocks/discrete.h"
#include "blocks/tables.h"
#include "codegen/avr_language.h"
#include "codegen/c_language.h"
#include "codegen/csharp_language.h"
#include "codegen/generation_choices.h"
#include "comm/checksum.h"
#include "comm/packet_dialog_ui.h"
#include "comm/packet_item_dialog_ui.h"
#include "comm/uart.h"
#include "comm_host_ui.h"
#include "frequency_test_env.h"
#include "fuzzy/fuzzy_block.h"
#include "fuzzy/fuzzy_dialog_ui.h"
#include "model/registry.h"
#include "model/stream.h"
#include "model/text.h"
#include "support/block_harness.h"
#include "support/dialog_state_ui.h"
#include "support/fixtures.h"
#include "support/fuzzy_systems.h"
#include "support/modal_steps_ui.h"
#include "support/opt_settings_guard.h"
#include "support/repaint_check_ui.h"
#include "support/user_keys_ui.h"
#include "ui/framework.h"
#include "ui/grid.h"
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
    const std::string where = list.name + ": item " + std::to_string(pass->item) + " highlighted, left by " +
                              NameOf(kLeavings[pass->leaving]);
    if (after != pass->before) faults.push_back(where + "\n--- before\n" + pass->before + "--- after\n" + after);
    // Nothing a highlight moved, showed or hid is left painted where it stood (looked at once an
    // item, after Tab: the check takes a while).
    const std::string leftPainted = kLeavings[pass->leaving] == Leaving::kTab ? DifferenceFromARepaint(pass->root) : "";
    if (!leftPainted.empty()) faults.push_back(where + ": the screen differs from a repaint by " + leftPainted);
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

// The ways to confirm the choice a box holds once more.
enum class Confirming { kF4AndEnter, kClickOnTheHeldItem, kArrowWalkBackAndEnter, kArrowOnTheEdge };
constexpr Confirming kConfirmings[] = {Confirming::kF4AndEnter, Confirming::kClickOnTheHeldItem,
                                       Confirming::kArrowWalkBackAndEnter, Confirming::kArrowOnTheEdge};
const char* NameOf(Confirming way) {
  switch (way) {
    case Confirming::kF4AndEnter: return "F4 and Enter";
    case Confirming::kClickOnTheHeldItem: return "a click on the highlighted held item";
    case Confirming::kArrowWalkBackAndEnter: return "an arrow walk away and back and Enter";
    default: return "the closed box's arrow on its first or last item";
  }
}

// The item a box holds: its choice, or in an editable box the item of the text it shows.
LRESULT HeldItemOf(CQelComboBox* box) {
  const LRESULT chosen = box->Send(CB_GETCURSEL);
  if (chosen >= 0) return chosen;
  const std::u16string shown = TakeHeapText(box->GetText());
  return box->Send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(AsWide(shown.c_str())));
}

// The steps that confirm the choice the box holds once more every way, each time comparing the
// dialog with what it showed before; failures into `faults`.
std::vector<std::function<bool()>> ConfirmTheHeldChoiceEveryWay(const FollowedList& list,
                                                                std::vector<std::string>& faults) {
  struct Round {
    CQelComboBox* box = nullptr;
    HWND root = nullptr;
    std::string before;
    LRESULT held = CB_ERR;
    size_t way = 0;
    DWORD since = 0;
  };
  auto round = std::make_shared<Round>();
  auto state = [round, list] { return ShownState(round->root) + list.holds(); };
  auto begin = [round, list, state] {
    round->box = list.box();
    if (!round->box || !IsWindowVisible(round->box->hwnd)) return false;
    round->root = GetOwnerForm(round->box->hwnd);
    round->held = HeldItemOf(round->box);
    round->before = state();
    const LRESULT last = round->box->Send(CB_GETCOUNT) - 1;
    // Away from where the list drops: an item under a resting mouse would be highlighted.
    user_mouse::SettleCursor({0, 0});
    // With nothing held only Enter on the list opened confirms nothing again.
    if (round->held < 0 && kConfirmings[round->way] != Confirming::kF4AndEnter) return true;
    switch (kConfirmings[round->way]) {
      case Confirming::kF4AndEnter:
        SetFocus(round->box->hwnd);
        PressKeyInLoop(VK_F4);
        break;
      case Confirming::kArrowOnTheEdge:
        SetFocus(round->box->hwnd);
        if (round->held == 0 || round->held == last) PressKeyInLoop(round->held == 0 ? VK_UP : VK_DOWN);
        break;
      default: {
        RECT r;
        GetClientRect(round->box->hwnd, &r);
        // An editable box opens by its button, a list anywhere (a box cut off by a narrow window
        // too).
        const bool editable = (GetWindowLongW(round->box->hwnd, GWL_STYLE) & 3) == CBS_DROPDOWN;
        UserClick(round->box->hwnd, {editable ? r.right - 8 : r.right / 2, r.bottom / 2});
        break;
      }
    }
    round->since = GetTickCount();
    return true;
  };
  // A list that does not open is a fault of its own; the round then presses nothing more.
  auto confirm = [round, list, &faults] {
    const Confirming way = kConfirmings[round->way];
    if (way == Confirming::kArrowOnTheEdge || (round->held < 0 && way != Confirming::kF4AndEnter)) return true;
    const bool dropped = round->box->Send(CB_GETDROPPEDSTATE) != 0;
    if (!dropped && GetTickCount() - round->since < 2000) return false;
    if (!dropped) {
      faults.push_back(list.name + ", " + NameOf(way) + ": the list did not open");
      return true;
    }
    if (way == Confirming::kClickOnTheHeldItem) {
      UserClickOpenListItem(round->box->hwnd, round->held);
    } else {
      if (way == Confirming::kArrowWalkBackAndEnter) {
        const bool down = round->held + 1 < round->box->Send(CB_GETCOUNT);
        PressKeyInLoop(down ? VK_DOWN : VK_UP);
        PressKeyInLoop(down ? VK_UP : VK_DOWN);
      }
      PressKeyInLoop(VK_RETURN);
    }
    round->since = GetTickCount();
    return true;
  };
  auto compare = [round, list, state, &faults] {
    if (round->box->Send(CB_GETDROPPEDSTATE) && GetTickCount() - round->since < 2000) return false;
    const std::string after = state();
    if (after != round->before)
      faults.push_back(list.name + ": item " + std::to_string(round->held) + " confirmed again by " +
                       NameOf(kConfirmings[round->way]) + "\n--- before\n" + round->before + "--- after\n" + after);
    ++round->way;
    return true;
  };
  std::vector<std::function<bool()>> steps;
  for (size_t way = 0; way < std::size(kConfirmings); ++way) steps.insert(steps.end(), {begin, confirm, compare});
  return steps;
}

using ListSteps = std::function<std::vector<std::function<bool()>>(const FollowedList&, std::vector<std::string>&)>;

// Runs the steps `make` gives for a list in its modal dialog; then `finish` (in the dialog's loop)
// ends it.
void CheckInModalDialog(const FollowedList& list, const ListSteps& make, const std::function<bool()>& finish) {
  std::vector<std::string> faults;
  std::vector<std::function<bool()>> steps = make(list, faults);
  steps.push_back(finish);
  DriveModal(steps);
  list.open();
  // The dialog's loop has ended: the steps have all run, or one gave up.
  PumpPending();
  EXPECT_TRUE(ModalStepsDone()) << list.name << ": every step taken";
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// Runs the passes over a list in its dialog; then `finish` (in the dialog's loop) ends it.
void CheckPassesOver(const FollowedList& list, const std::function<bool()>& finish) {
  CheckInModalDialog(list, PassOverEveryItem, finish);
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

// A new document of the main window, with the fixture's scheme loaded where one is named; null
// when either fails.
EditorForm* NewDocumentOf(MainForm* main, const char* fixture) {
  SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
  PumpPending();
  auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
  if (!editor || (fixture && !editor->LoadFromFile(FixturePath(fixture).c_str()))) return nullptr;
  return editor;
}

// The log-frequency window's value ranges and the program's units.
std::string FrequencyRangesAndUnits(LFRForm* form) {
  std::string held;
  for (CQelLengthBar* bar : {form->frequencyBar, form->amplitudeBar, form->phaseBar})
    for (double v : {bar->minimum, bar->low, bar->high, bar->maximum}) held += " " + std::to_string(v);
  return held + " units " + std::to_string(g_lfrFrequencyUnit) + std::to_string(g_lfrAmplitudeUnit) +
         std::to_string(g_lfrPhaseUnit);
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
  ASSERT_NE(NewDocumentOf(main, "phase_portrait/oscillator_k.dalv"), nullptr);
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
// read-out): a range the user narrowed stays through every unit passed over, and through the unit
// in force confirmed once more every way.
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
  auto ranges = [form] { return FrequencyRangesAndUnits(form); };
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
    RunStepsHere(ConfirmTheHeldChoiceEveryWay(list, faults));
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
  }
  CloseAllChildren();
}

namespace {

// The modal dialog's visible drop-down list `index`, in window order.
CQelComboBox* ModalDialogsBox(size_t index) {
  HWND modal = GetModalWindow();
  if (!modal) return nullptr;
  std::vector<CQelComboBox*> found;
  std::function<void(HWND)> search = [&](HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      auto* box = dynamic_cast<CQelComboBox*>(GetQelObject(child));
      if (box && IsWindowVisible(child)) found.push_back(box);
      search(child);
    }
  };
  search(modal);
  return index < found.size() ? found[index] : nullptr;
}

bool CancelTheModalDialog() {
  HWND modal = GetModalWindow();
  if (modal) PostMessageW(modal, WM_CLOSE, kModalCancel, 0);
  return modal != nullptr;
}

}  // namespace

// The choice a box holds confirmed once more changes nothing, in every modal dialog's box: Enter on
// the list opened by F4, a click on the highlighted held item, an arrow walk away and back and
// Enter, and the closed box's arrow that lands on it (Up on the first item, Down on the last), each
// compared with the whole dialog (what OK reads) and what the dialog holds.
TEST_F(PassedOverListTest, EveryModalDialogsBoxConfirmedOnItsChoiceChangesNothing) {
  MainForm* main = TheMainForm();
  ASSERT_NE(NewDocumentOf(main, "phase_portrait/oscillator_k.dalv"), nullptr);
  // The optimisation's points chosen, as a search before left them.
  OptSettingsGuard settings;
  for (char16_t** point : {&g_optInputPoint, &g_optOutputPoint, &g_optLoadPoint}) {
    std::free(*point);
    *point = CopyString(u"x");
  }
  BlockHarness h;
  blk::Block* noise = h.Create("NoiseGenerator");
  auto* integral = static_cast<blk::DigitalIntegral*>(h.Create("DigitalIntegral"));
  auto* table = static_cast<blk::TabletNonlinear*>(h.Create("TabletNonlinear"));
  ASSERT_TRUE(noise && integral && table);
  table->InsertDefaultPoints();
  integral->useLimits = true;  // which enables its choice of how
  auto* rx = h.Add<blk::UARTReceiver>();
  rx->line.baud = 9600;
  rx->line.SetFromIndexes({1, 2, 0});  // 6 data bits, odd parity, 1 stop bit: a middle and the edges
  auto* tx = h.Add<blk::UARTTransmitter>();
  tx->AddDefaultPortsAndPacket();
  tx->AddDataInput(u"V", u"");
  tx->AddDataInput(u"U", u"");
  DataPacket* packet = tx->Packets(true).items[0];
  packet->mode = PACKET_ON_SYNC;
  packet->syncIndex = tx->InputCount() - 1;
  DataPacket::Item* portItem = packet->firstItem;
  DataPacket::Item* checksum = packet->AddItem();
  checksum->SetType(PACKET_UINT, 16);
  ChecksumParams crc;
  crc.kind = CHECKSUM_CRC16_POLY;
  checksum->SetChecksum(crc);
  auto runItem = [](DataPacket::Item* item) {
    return [item] { (new DataPacketItemDialog(TheMainForm(), nullptr, item))->ShowModal(); };
  };
  auto itemBox = [](CQelComboBox* DataPacketItemDialog::*member) {
    return [member]() -> CQelComboBox* {
      auto* d = OpenForm<DataPacketItemDialog>();
      return d && d->created && IsWindowVisible(d->hwnd) ? d->*member : nullptr;
    };
  };
  auto runPacket = [tx, packet] {
    int changes = 0;
    BlockDialog* host = MakeCommHost(tx, &changes, false);
    RunDataPacketDialog(host, packet);
    DestroyWindow(host->hwnd);
  };
  auto packetBox = [](CQelComboBox* DataPacketDialog::*member) {
    return [member]() -> CQelComboBox* {
      auto* d = OpenForm<DataPacketDialog>();
      return d && d->ready ? d->*member : nullptr;
    };
  };
  auto optimisation = [main] { SendMessageW(main->hwnd, WM_COMMAND, CMD_OPTIMIZATION, 0); };
  auto optimisationBox = [](int tab, CQelComboBox* OptDialog::*member) {
    return [tab, member]() -> CQelComboBox* {
      auto* d = OpenForm<OptDialog>();
      if (!d || !d->created) return nullptr;
      if (d->tabs->activeTab != tab) d->tabs->SetActiveTab(tab);
      if (member == &OptDialog::loadPointBox && !d->loadCheck->IsChecked()) d->loadCheck->Click();
      return d->*member;
    };
  };
  auto modalBox = [](size_t index) { return [index] { return ModalDialogsBox(index); }; };
  // The transient setup's list of a curve's scale, the editor over its first curve's cell.
  auto scaleCellList = []() -> CQelComboBox* {
    auto* setup = OpenForm<HtSetupDialog>();
    if (!setup || !setup->grid) return nullptr;
    if (!dynamic_cast<CQelComboBox*>(setup->grid->editor)) {
      setup->grid->currentCell = {2, 1};
      setup->grid->BeginEdit();
    }
    return dynamic_cast<CQelComboBox*>(setup->grid->editor);
  };
  auto scaleCells = [] {
    auto* setup = OpenForm<HtSetupDialog>();
    std::string cells;
    for (int row = 1; setup && row < setup->grid->rowCount; ++row) {
      const char16_t* text = setup->grid->GetCellText(2, row);
      cells += Utf8(text ? text : u"<none>") + "\n";
    }
    return cells;
  };
  const std::vector<FollowedList> lists = {
      {"standard block dialog, a choice", 0, [&] { noise->PropertyDialog(nullptr, nullptr); }, modalBox(0)},
      {"standard block dialog, a switch's choice", 0, [&] { integral->PropertyDialog(nullptr, nullptr); }, modalBox(0)},
      {"table interpolation", 0, [&] { table->PropertyDialog(nullptr, nullptr); }, modalBox(0)},
      {"UART rate (editable)", 0, [&] { rx->PropertyDialog(nullptr, nullptr); }, modalBox(0)},
      {"UART data bits", 0, [&] { rx->PropertyDialog(nullptr, nullptr); }, modalBox(1)},
      {"UART parity", 0, [&] { rx->PropertyDialog(nullptr, nullptr); }, modalBox(2)},
      {"UART stop bits", 0, [&] { rx->PropertyDialog(nullptr, nullptr); }, modalBox(3)},
      {"packet condition", 0, runPacket, packetBox(&DataPacketDialog::conditionList)},
      {"packet sync input", 0, runPacket, packetBox(&DataPacketDialog::syncList)},
      {"packet item type", 0, runItem(portItem), itemBox(&DataPacketItemDialog::typeBox)},
      {"packet item width", 0, runItem(portItem), itemBox(&DataPacketItemDialog::widthBox)},
      {"packet item kind", 0, runItem(portItem), itemBox(&DataPacketItemDialog::kindBox)},
      {"packet item port", 0, runItem(portItem), itemBox(&DataPacketItemDialog::portBox)},
      {"packet item checksum method", 0, runItem(checksum), itemBox(&DataPacketItemDialog::methodBox)},
      {"code language", 0, [main] { SendMessageW(main->hwnd, WM_COMMAND, CMD_GENERATE_CODE, 0); }, modalBox(0)},
      {"C data type", 0, [] { codegen::CLanguage().ShowOptions(); }, modalBox(0)},
      {"C# data type", 0, [] { codegen::CSharpLanguage().ShowOptions(); }, modalBox(0)},
      {"AVR word width", 0, [] { codegen::AVRAsmLanguage().ShowOptions(); }, modalBox(0)},
      {"optimisation input point", 0, optimisation, optimisationBox(0, &OptDialog::inputPointBox)},
      {"optimisation output kind", 0, optimisation, optimisationBox(0, &OptDialog::outputKindBox)},
      {"optimisation output point", 0, optimisation, optimisationBox(0, &OptDialog::outputPointBox)},
      {"optimisation load point", 0, optimisation, optimisationBox(0, &OptDialog::loadPointBox)},
      {"optimisation method", 0, optimisation, optimisationBox(2, &OptDialog::methodBox)},
      {"optimisation quality", 0, optimisation, optimisationBox(2, &OptDialog::qualityBox)},
      {"transient setup, a curve's scale (the grid's list editor)", 0,
       [main] { SendMessageW(main->hwnd, WM_COMMAND, CMD_TRANSIENT, 0); }, scaleCellList, scaleCells},
  };
  for (const FollowedList& list : lists) {
    CheckInModalDialog(list, ConfirmTheHeldChoiceEveryWay, CancelTheModalDialog);
    EXPECT_TRUE(g_appDialogs.messages.empty()) << list.name;
    g_appDialogs.messages.clear();
  }
  EXPECT_EQ(tx->Packets(true).items[0], packet);
  CloseAllChildren();
}

namespace {

// Confirms the choice the list's box holds once more every way, in a window that stays open
// beside the program.
void CheckConfirmsHere(const FollowedList& list) {
  std::vector<std::string> faults;
  RunStepsHere(ConfirmTheHeldChoiceEveryWay(list, faults));
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

void NoChangeCallback(void*) {}

// One input with three triangles: the middle one is the function chosen.
const char kMamdaniWithAMiddleTriangle[] =
    "[System]\nType='mamdani'\nNumInputs=1\nNumOutputs=1\nNumRules=1\n"
    "[Input1]\nName='x'\nRange=[-10 10]\nNumMFs=3\n"
    "MF1='lo':'trimf',[-20 -10 0]\nMF2='mid':'trimf',[-10 0 10]\nMF3='hi':'trimf',[0 10 20]\n"
    "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=1\nMF1='z':'trimf',[-1 0 1]\n"
    "[Rules]\n2, 1 (1) : 1\n";
// The output's first function is the constant -5.
const char kSugenoWithAConstant[] =
    "[System]\nType='sugeno'\nNumInputs=1\nNumOutputs=1\nNumRules=1\n"
    "[Input1]\nName='x'\nRange=[-10 10]\nNumMFs=1\nMF1='mid':'trimf',[-10 0 10]\n"
    "[Output1]\nName='u'\nRange=[-10 10]\nNumMFs=2\nMF1='neg':'constant',[-5]\nMF2='pos':'constant',[5]\n"
    "[Rules]\n1, 1 (1) : 1\n";

}  // namespace

// The fuzzy dialog's kind of a function (a triangle between two others, a Sugeno constant) and its
// rules' style, confirmed once more every way: the dialog and the system (its ".fis" text) stay as
// they were. (The kind made again threw the parameters away, -10 0 10 becoming -0.5 0 0.5 and -5
// becoming 0, and moved the function to the end of its variable's list.)
TEST_F(PassedOverListTest, TheFuzzyBoxesConfirmedOnTheirChoiceChangeNothing) {
  BuildBlockPalette();
  const struct {
    const char* name;
    const char* system;
    bool output;
    int function;  // -1: the rules
  } cases[] = {{"fuzzy kind of a triangle", kMamdaniWithAMiddleTriangle, false, 1},
               {"fuzzy kind of a Sugeno constant", kSugenoWithAConstant, true, 0},
               {"fuzzy rules' style", kMamdaniWithAMiddleTriangle, false, -1}};
  for (const auto& c : cases) {
    BlockHarness h;
    auto* block = h.Add<blk::Fuzzy>();
    ASSERT_TRUE(LoadFis(block->system, c.system)) << c.name;
    block->UpdatePorts();
    auto* dialog = new FuzzyDialog(block, &NoChangeCallback, nullptr);
    ShowWindow(dialog->hwnd, SW_SHOW);
    PumpPending();
    if (c.function >= 0) {
      HTREEITEM item = TreeView_GetChild(dialog->tree->hwnd, dialog->VariableItem(c.output, 0));
      for (int i = 0; item && i < c.function; ++i) item = TreeView_GetNextSibling(dialog->tree->hwnd, item);
      TreeView_SelectItem(dialog->tree->hwnd, item);
    } else {
      dialog->ShowRulesPanel();
    }
    PumpPending();
    const std::string fis = FisText(block->system);
    CheckConfirmsHere({c.name, 0, [] {}, [&]() { return c.function >= 0 ? dialog->kindBox : dialog->ruleStyleBox; },
                       [block] { return FisText(block->system); }});
    EXPECT_EQ(FisText(block->system), fis) << c.name;
    DestroyWindow(dialog->hwnd);
    PumpPending();
  }
}

// The AVR block's model and package, and an input's pin in the box of its name and pin, confirmed
// once more every way: the dialog and the block's record stay as they were.
TEST_F(PassedOverListTest, TheAvrBoxesConfirmedOnTheirChoiceChangeNothing) {
  EditorForm* editor = NewDocumentOf(TheMainForm(), nullptr);
  ASSERT_NE(editor, nullptr);
  auto* block = static_cast<blk::AVR*>(CreateBlock(editor->scheme, "AVR"));
  ASSERT_NE(block, nullptr);
  block->modelName = CopyString(u"ATmega328P");
  block->avr->packageName = CopyStringA("PDIP");
  ASSERT_TRUE(block->LoadPartDescription());
  ASSERT_EQ(avr_ports::AddPort(*block, true, 15), 0);  // an input on pin 15
  auto* dialog = new AVRForm(block, &NoChangeCallback, nullptr);
  ShowWindow(dialog->hwnd, SW_SHOW);
  PumpPending();
  const std::string record = BlockHarness::SaveRecord(block);
  auto held = [block] { return BlockHarness::SaveRecord(block); };
  CheckConfirmsHere({"AVR model", 0, [] {}, [dialog] { return dialog->modelList; }, held});
  CheckConfirmsHere({"AVR package", 0, [] {}, [dialog] { return dialog->packageList; }, held});
  // The pin of the input, in the box its edit opens.
  const FollowedList pin{"AVR input's pin", 0,
                         [dialog] {
                           dialog->inputList->SelectItem(0);
                           SendMessageW(dialog->hwnd, WM_COMMAND, kCmdAvrInputEdit, 0);
                         },
                         []() -> CQelComboBox* {
                           auto* box = OpenForm<AvrPortBox>();
                           return box ? box->pinList : nullptr;
                         },
                         held};
  CheckInModalDialog(pin, ConfirmTheHeldChoiceEveryWay, CancelTheModalDialog);
  EXPECT_EQ(BlockHarness::SaveRecord(block), record);
  DestroyWindow(dialog->hwnd);
  PumpPending();
  CloseAllChildren();
}
