// The AVR block in the program: its size and picture, and its dialog under Wine: the state without
// a model, the clock and supply edits, model and package changes, ports made on the package
// drawing, changed firmware at activation and at a run's reset, the settings locked while the
// root runs, screenshots of two package drawings, and the typed values of the settings and of the
// debugger's byte editors as a user types them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/ht_form.h"
#include "analysis/ht_setup_dialog.h"
#include "analysis/transient_run.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/program_notifier.h"
#include "app_test_env.h"
#include "avr/avr_block.h"
#include "avr/avr_dialog_ui.h"
#include "avr/disassembler.h"
#include "avr/disassembly_view_ui.h"
#include "avr/io_module.h"
#include "avr/port_mapping.h"
#include "avr/register_viewer_ui.h"
#include "avr/viewer_layout.h"
#include "blocks/sampling.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/stream.h"
#include "model/text.h"
#include "platform/file.h"
#include "platform/safe_write.h"
#include "platform/wide.h"
#include "support/avr_machine.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/transient_setup_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "support/user_steps_ui.h"
#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/hint_window.h"
#include "ui/image.h"
#include "ui/list_controls.h"
#include "ui/menu_bar.h"
#include "ui/menu_item.h"
#include "ui/paint_box.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"
#include "ui/splitter.h"
#include "ui/tab_control.h"
#include "ui/spin_edit.h"

namespace {

int g_changes = 0;
void CountChange(void*) { ++g_changes; }

// Timer0's counter and its clock select on the ATmega328P.
constexpr uint16_t kTcnt0 = 0x46, kTccr0b = 0x45;

int ModuleCount(const avr::AVR& core) {
  int n = 0;
  for (avr::IO_Module* m = core.modules; m; m = m->next) ++n;
  return n;
}

std::vector<std::u16string> MenuTexts(const CQelMenuItem2* menu, std::vector<bool>* enabled = nullptr) {
  std::vector<std::u16string> texts;
  for (const CQelMenuItem2* item = menu->firstChild; item; item = item->next) {
    texts.push_back(item->caption ? item->caption : u"");
    if (enabled) enabled->push_back(item->enabled);
  }
  return texts;
}

std::u16string Description(const blk::Input* port) { return port->description ? port->description : u""; }

// The scheme as its stream writes it.
std::string SchemeRecord(Scheme* scheme) {
  CMemoryStream stream;
  EXPECT_TRUE(scheme->Save(&stream, false));
  return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

class AvrDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousNotifier_ = SetNotifier(&notifier_);  // the program's: text measured, questions as boxes
    g_changes = 0;
    g_appDialogs.messages.clear();
    g_appDialogs.messageAnswer = IDOK;
    MainForm* main = TheMainForm();
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(editor, nullptr);
    block = static_cast<blk::AVR*>(CreateBlock(editor->scheme, "AVR"));
    ASSERT_NE(block, nullptr);
  }
  void TearDown() override {
    if (dialog && IsWindow(dialog->hwnd)) DestroyWindow(dialog->hwnd);
    PumpPending();
    g_appDialogs.messageAnswer = IDOK;
    CloseAllChildren();
    SetNotifier(previousNotifier_);
    for (const std::u16string& path : scratch_) DeleteFileAt(path.c_str());
  }
  void SetModel(const char16_t* model, const char* package = nullptr) {
    std::free(block->modelName);
    block->modelName = CopyString(model);
    std::free(block->avr->packageName);
    block->avr->packageName = package ? CopyStringA(package) : nullptr;
    ASSERT_TRUE(block->LoadPartDescription());
  }
  // A firmware file of the block, a scratch copy of the fixture, loaded.
  void SetFirmware(const char* fixture) {
    const std::u16string hex = ScratchPath(u"avr_dialog.hex");
    scratch_.push_back(hex);
    FILE* file = OpenFile(hex.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string bytes = ReadFileBytes(FixturePath((std::string("avr/") + fixture + ".hex").c_str()));
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    block->hexPath = CopyString(hex.c_str());
    ASSERT_TRUE(block->LoadHex(false));
  }
  // The dialog shown without its modal loop; `editorCallback` reports changes to the editor.
  AVRForm* Open(bool editorCallback = false) {
    dialog = editorCallback ? new AVRForm(block, &EditorForm::OnBlockChanged, editor)
                            : new AVRForm(block, &CountChange, nullptr);
    ShowWindow(dialog->hwnd, SW_SHOW);
    PumpPending();
    return dialog;
  }
  // Text typed into a spin edit, as the edit control reports it, then taken as leaving it does.
  void Type(CQelSpinEdit* field, const wchar_t* text) {
    field->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    field->Send(EM_SETMODIFY, TRUE);
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(field->hwnd));
    field->CommitTyped();
  }
  void Choose(CQelComboBox* list, const char16_t* text) {
    const LRESULT entry = list->Send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(AsWide(text)));
    ASSERT_GE(entry, 0) << Utf8(text);
    list->Send(CB_SETCURSEL, static_cast<WPARAM>(entry));
    SendMessageW(list->hwnd, QM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK), reinterpret_cast<LPARAM>(list->hwnd));
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK), reinterpret_cast<LPARAM>(list->hwnd));
  }
  void Paint() {
    InvalidateRect(dialog->packageView->hwnd, nullptr, FALSE);
    UpdateWindow(dialog->packageView->hwnd);
  }
  const PackagePin* PinOnDrawing(int32_t pin) {
    for (const PackagePin& p : dialog->layout.pins)
      if (p.pin == pin) return &p;
    return nullptr;
  }
  // The centre of the pin's zone on the drawing.
  LPARAM PinPoint(int32_t pin) {
    const PackagePin* p = PinOnDrawing(pin);
    EXPECT_NE(p, nullptr) << pin;
    if (!p) return 0;
    return MAKELPARAM((p->zone.left + p->zone.right) / 2, (p->zone.top + p->zone.bottom) / 2);
  }
  int UndoCount() const { return editor->undoHistory.count; }
  // The open dialog once it is ready, shown on its debugger page with the code view focused.
  static AVRForm* DebuggerPage() {
    auto* open = OpenForm<AVRForm>();
    if (!open || !open->ready) return nullptr;
    if (open->tabs->activeTab != 1) {
      open->tabs->SetActiveTab(1);
      SendMessageW(open->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(open->tabs->hwnd));
    }
    return open;
  }

  EditorForm* editor = nullptr;
  blk::AVR* block = nullptr;
  AVRForm* dialog = nullptr;

 private:
  ProgramNotifier notifier_;
  Notifier* previousNotifier_ = nullptr;
  std::vector<std::u16string> scratch_;
};

TEST_F(AvrDialogTest, BlockSizeAndPicture) {
  EXPECT_EQ(block->width, 110);
  EXPECT_EQ(block->height, 40);
  // A name measured 40 pixels wide in the ports' font.
  std::u16string name;
  for (int length = 1; length < 30 && name.empty(); ++length) {
    const std::u16string candidate(static_cast<size_t>(length), u'n');
    if (GetNotifier().MeasureText(candidate.c_str(), u"MS Shell Dlg", -12, 0).width == 40) name = candidate;
  }
  for (int length = 1; length < 30 && name.empty(); ++length) {
    const std::u16string candidate = std::u16string(static_cast<size_t>(length), u'i') + u"W";
    if (GetNotifier().MeasureText(candidate.c_str(), u"MS Shell Dlg", -12, 0).width == 40) name = candidate;
  }
  ASSERT_FALSE(name.empty()) << "no test name measures 40 pixels";
  block->SetInputCount(3);
  for (blk::Input* in : block->inputs) in->SetName(name.c_str());
  block->FitToPorts();
  EXPECT_EQ(block->width, 140);
  EXPECT_EQ(block->height, 92);

  const BlockDrawing drawing = DrawBlockOnGrey(block, 200, 120, 0x00BB00);
  EXPECT_EQ(drawing.corner, 0xFFFFFFu);
  EXPECT_GT(drawing.matching, 10);
}

TEST_F(AvrDialogTest, WithoutAModel) {
  block->SetInputCount(1);
  Open();
  EXPECT_GE(dialog->modelList->Send(CB_GETCOUNT), 2) << "the part descriptions beside the program";
  EXPECT_EQ(dialog->modelList->Send(CB_GETCURSEL), CB_ERR);
  EXPECT_EQ(dialog->packageList->Send(CB_GETCOUNT), 0);
  EXPECT_FALSE(IsWindowEnabled(dialog->packageList->hwnd));
  EXPECT_FALSE(IsWindowEnabled(dialog->firmwareButton->hwnd));
  Paint();
  EXPECT_FALSE(dialog->layout.drawn) << "the frame only";
  EXPECT_TRUE(dialog->layout.pins.empty());
  LRESULT pins = -1;
  DriveModal({[&] {
    auto* box = OpenForm<AvrPortBox>();
    if (!box) return false;
    pins = box->pinList->Send(CB_GETCOUNT);
    PostMessageW(box->hwnd, WM_CLOSE, kModalCancel, 0);
    return true;
  }});
  dialog->inputList->SelectItem(0);
  SendMessageW(dialog->hwnd, WM_COMMAND, kCmdAvrInputEdit, 0);
  PumpPending();
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_EQ(pins, 0) << "no pin to choose";
  EXPECT_EQ(g_changes, 0);
}

TEST_F(AvrDialogTest, ClockAndSupplyEdits) {
  SetModel(u"ATmega328P");
  block->avr->frequency = 1e6;
  Open();
  struct Case {
    const wchar_t* text;
    double frequency;
    int changes;
  } cases[] = {{L"1", 1e6, 0}, {L"16", 16e6, 1}, {L"16", 16e6, 1}, {L"0.5", 0.5e6, 2}};
  for (const Case& c : cases) {
    Type(dialog->frequencyEdit, c.text);
    EXPECT_EQ(block->avr->frequency, c.frequency) << Utf8(AsU16(c.text));
    EXPECT_EQ(g_changes, c.changes) << Utf8(AsU16(c.text)) << ": a notification before each change, none for the same";
  }
  Type(dialog->voltageEdit, L"3.3");
  EXPECT_EQ(block->avr->vcc, 3.3);
  EXPECT_EQ(g_changes, 3);
  // The arrows report by QM_SPINCHANGE.
  SendMessageW(dialog->hwnd, QM_SPINCHANGE, kSpinStepUp, reinterpret_cast<LPARAM>(dialog->frequencyEdit->hwnd));
  EXPECT_EQ(block->avr->frequency, 0.5e6);
  dialog->frequencyEdit->SetValue(2.5);
  SendMessageW(dialog->hwnd, QM_SPINCHANGE, kSpinStepUp, reinterpret_cast<LPARAM>(dialog->frequencyEdit->hwnd));
  EXPECT_EQ(block->avr->frequency, 2.5e6);
}

TEST_F(AvrDialogTest, ModelTwiceThenPackageKeepsOneModuleSet) {
  Open();
  Choose(dialog->modelList, u"ATmega8");
  EXPECT_EQ(std::u16string(block->modelName), u"ATmega8");
  Choose(dialog->modelList, u"ATmega328P");
  ASSERT_EQ(dialog->packageList->Send(CB_GETCOUNT), 2);
  EXPECT_TRUE(IsWindowEnabled(dialog->packageList->hwnd));
  EXPECT_TRUE(IsWindowEnabled(dialog->firmwareButton->hwnd));
  Choose(dialog->packageList, u"TQFP");
  EXPECT_STREQ(block->avr->packageName, "TQFP");
  EXPECT_EQ(block->avr->pinCount, 32);
  EXPECT_EQ(g_changes, 3) << "a notification before each change";

  blk::AVR* fresh = static_cast<blk::AVR*>(CreateBlock(editor->scheme, "AVR"));
  fresh->modelName = CopyString(u"ATmega328P");
  ASSERT_TRUE(fresh->LoadPartDescription());
  EXPECT_EQ(ModuleCount(*block->avr), ModuleCount(*fresh->avr));
  // Timer 0 without prescaler over a program of NOPs: one count per clock, not one per module set.
  avr::AVR& core = *block->avr;
  core.Reset();
  core.data[kTccr0b] = 1;
  core.NoteChange();
  for (int i = 0; i < 5; ++i) core.RunClock();
  const int before = core.data[kTcnt0];
  for (int i = 0; i < 10; ++i) core.RunClock();
  EXPECT_EQ(core.data[kTcnt0] - before, 10);
}

// The model and package lists met with the real mouse and keys: opened, the next entry highlighted
// with Down, the list left by Escape or a click on the package drawing: the box shows the model
// and the package in force, as the block holds them; Enter takes the highlighted package.
TEST_F(AvrDialogTest, ListsLeftWithoutAChoiceShowTheModelAndPackageInForce) {
  SetModel(u"ATmega328P", "PDIP");
  Open();
  auto text = [](CQelComboBox* list) {
    wchar_t shown[64] = {};
    GetWindowTextW(list->hwnd, shown, 64);
    return std::u16string(AsU16(shown));
  };
  ASSERT_EQ(text(dialog->modelList), u"ATmega328P");
  ASSERT_EQ(text(dialog->packageList), u"PDIP");
  int clicks = 0;
  // Opened by a click (beside the click before: two at one place are a double click) and the
  // next entry highlighted; the entry highlighted.
  auto highlightNext = [&](CQelComboBox* list) {
    RECT r;
    GetClientRect(list->hwnd, &r);
    UserClick(list->hwnd, {r.right / 2 + (clicks++ % 2 ? 10 : -10), r.bottom / 2});
    EXPECT_NE(list->Send(CB_GETDROPPEDSTATE), 0);
    UserPress(list->Send(CB_GETCURSEL) + 1 < list->Send(CB_GETCOUNT) ? VK_DOWN : VK_UP);
    return text(list);
  };
  auto clickTheDrawing = [&] {
    RECT r;
    GetClientRect(dialog->packageView->hwnd, &r);
    UserClick(dialog->packageView->hwnd, {r.right - 4, r.bottom - 4});
  };
  for (CQelComboBox* list : {dialog->modelList, dialog->packageList}) {
    const std::u16string held = text(list);
    for (bool byEscape : {true, false}) {
      EXPECT_NE(highlightNext(list), held);
      if (byEscape) {
        UserPress(VK_ESCAPE);
      } else {
        clickTheDrawing();
      }
      EXPECT_EQ(list->Send(CB_GETDROPPEDSTATE), 0);
      EXPECT_EQ(text(list), held) << Utf8(held) << (byEscape ? ", Escape" : ", a click");
      EXPECT_EQ(std::u16string(block->modelName), u"ATmega328P");
      EXPECT_STREQ(block->avr->packageName, "PDIP");
    }
  }
  const std::u16string next = highlightNext(dialog->packageList);
  UserPress(VK_RETURN);
  EXPECT_EQ(text(dialog->packageList), next);
  EXPECT_EQ(Utf8(next), block->avr->packageName);
}

// A part description the core refuses (no package with pins) is said once, and the block keeps
// the model and the package it has, in its lists too: a name without its description would not
// load again.
TEST_F(AvrDialogTest, RefusedPartDescriptionKeepsTheModelAndPackage) {
  const std::filesystem::path folder(ScratchPath(u"avr_refused_models"));
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  struct FolderScope {
    ~FolderScope() { SetAvrFolderForTests(std::u16string()); }
  } folderScope;
  std::string part = ReadFileBytes(avr_test::PartDescriptionPath("ATmega328P"));
  auto place = [&](const char16_t* model, const std::string& bytes) {
    const std::u16string path = (folder / model).u16string() + u".xml";
    return WriteFileSafely(path.c_str(), bytes.data(), static_cast<int64_t>(bytes.size())) == SafeWriteResult::Ok;
  };
  ASSERT_TRUE(place(u"ATmega328P", part));
  ASSERT_TRUE(place(u"Empty", "<PART></PART>"));
  const size_t tqfpPins = part.find("<NMB_PIN>32<");
  ASSERT_NE(tqfpPins, std::string::npos);
  ASSERT_TRUE(place(u"NoTqfpPins", part.replace(tqfpPins, 12, "<NMB_PIN>r2<")));
  SetAvrFolderForTests((folder / u"").u16string());
  SetModel(u"ATmega328P");
  Open();
  const std::u16string kRefused = u"Не удалось загрузить XML-файл модели!";
  auto chosenText = [](CQelComboBox* list) {
    char16_t* text = list->GetText();
    std::u16string chosen = text ? text : u"";
    std::free(text);
    return chosen;
  };

  Choose(dialog->modelList, u"Empty");
  EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{kRefused});
  EXPECT_EQ(std::u16string(block->modelName), u"ATmega328P");
  EXPECT_EQ(chosenText(dialog->modelList), u"ATmega328P");
  EXPECT_EQ(block->avr->pinCount, 28);
  EXPECT_EQ(dialog->packageList->Send(CB_GETCOUNT), 2);
  EXPECT_EQ(chosenText(dialog->packageList), u"PDIP");
  EXPECT_TRUE(IsWindowEnabled(dialog->packageList->hwnd));

  g_appDialogs.messages.clear();
  Choose(dialog->modelList, u"NoTqfpPins");  // its PDIP is whole
  EXPECT_TRUE(g_appDialogs.messages.empty());
  EXPECT_EQ(std::u16string(block->modelName), u"NoTqfpPins");
  Choose(dialog->packageList, u"TQFP");
  EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{kRefused});
  EXPECT_STREQ(block->avr->packageName, "PDIP");
  EXPECT_EQ(chosenText(dialog->packageList), u"PDIP");
  EXPECT_EQ(block->avr->pinCount, 28);
  DestroyWindow(dialog->hwnd);
  dialog = nullptr;
  std::filesystem::remove_all(folder);
}

TEST_F(AvrDialogTest, PortsFromThePackageDrawing) {
  SetModel(u"ATmega328P", "PDIP");
  Open();
  Paint();
  ASSERT_TRUE(dialog->layout.drawn);
  EXPECT_FALSE(dialog->layout.quad);
  ASSERT_EQ(dialog->layout.pins.size(), 28u);

  // Pin 7 is VCC: a system pin.
  std::vector<bool> enabled;
  CQelMenuItem2* menu = dialog->BuildPinMenu(7);
  EXPECT_EQ(MenuTexts(menu, &enabled), std::vector<std::u16string>{u"Системная ножка"});
  EXPECT_EQ(enabled, std::vector<bool>{false});
  delete menu;
  menu = dialog->BuildPinMenu(5);
  EXPECT_EQ(MenuTexts(menu), (std::vector<std::u16string>{u"Подключить ко входу", u"Подключить к выходу"}));
  delete menu;

  // A click on pin 5 keeps it for the menu; "Подключить ко входу" makes "pin5" and opens its box.
  const LPARAM at = PinPoint(5);
  EXPECT_EQ(dialog->PinAt(LOWORD(at), HIWORD(at)), 5);
  std::u16string title;
  DriveModal({[&] {  // the pin menu: Enter takes its first entry
                if (!g_popupMenuOpen) return false;
                PostMessageW(GetActiveWindow(), WM_KEYDOWN, VK_RETURN, 0);
                return true;
              },
              [&] {
                auto* box = OpenForm<AvrPortBox>();
                if (!box) return false;
                title = WindowText(box->hwnd);
                PostMessageW(box->hwnd, WM_CLOSE, kModalCancel, 0);
                return true;
              }});
  SendMessageW(dialog->packageView->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(dialog->packageView->hwnd, WM_LBUTTONUP, 0, at);
  PumpPending();
  EXPECT_EQ(dialog->menuPin, 5);
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_EQ(title, u"Правка входа");
  ASSERT_EQ(block->InputCount(), 1);
  EXPECT_EQ(std::u16string(block->inputs[0]->name), u"pin5");
  EXPECT_EQ(Description(block->inputs[0]), u"PD3,INT1,OC2B,PCINT19") << "the pin's whole name text";
  EXPECT_EQ(dialog->FindInputOnPin(5), 0);
  EXPECT_EQ(dialog->FindInputOnPin(0), -1);
  EXPECT_EQ(dialog->FindInputOnPin(29), -1);
  menu = dialog->BuildPinMenu(5);
  EXPECT_EQ(MenuTexts(menu), std::vector<std::u16string>{u"Отключить от входа"});
  delete menu;

  // A second input on pin 15, edited in its box to pin 16 and a new name.
  DriveModal({[&] {
    auto* box = OpenForm<AvrPortBox>();
    if (!box) return false;
    SetWindowTextW(box->nameEdit->hwnd, L"Кнопка");
    const LRESULT entries = box->pinList->Send(CB_GETCOUNT);
    for (LRESULT i = 0; i < entries; ++i)
      if (box->pinList->Send(CB_GETITEMDATA, static_cast<WPARAM>(i)) == 16) box->pinList->Send(CB_SETCURSEL, static_cast<WPARAM>(i));
    SendMessageW(box->okButton->hwnd, BM_CLICK, 0, 0);
    return true;
  }});
  dialog->menuPin = 15;
  SendMessageW(dialog->hwnd, WM_COMMAND, kCmdAvrConnectInput, 0);
  PumpPending();
  ASSERT_EQ(block->InputCount(), 2);
  EXPECT_EQ(std::u16string(block->inputs[1]->name), u"Кнопка");
  EXPECT_EQ(Description(block->inputs[1]), u"PB2,SS,OC1B,PCINT2");

  // The first row up and the last down change nothing; the last up exchanges them.
  dialog->inputList->SelectItem(0);
  SendMessageW(dialog->hwnd, WM_COMMAND, kCmdAvrInputUp, 0);
  EXPECT_EQ(std::u16string(block->inputs[0]->name), u"pin5");
  dialog->inputList->SelectItem(1);
  SendMessageW(dialog->hwnd, WM_COMMAND, kCmdAvrInputDown, 0);
  EXPECT_EQ(std::u16string(block->inputs[1]->name), u"Кнопка");
  SendMessageW(dialog->hwnd, WM_COMMAND, kCmdAvrInputUp, 0);
  EXPECT_EQ(std::u16string(block->inputs[0]->name), u"Кнопка");
  EXPECT_EQ(block->inputs[0]->index, 0);
  EXPECT_EQ(block->inputs[1]->index, 1);

  // Disconnecting deletes the port after the question; No keeps it.
  dialog->menuPin = 5;
  SendMessageW(dialog->hwnd, WM_COMMAND, kCmdAvrDisconnect, 0);
  EXPECT_EQ(block->InputCount(), 2);
  ASSERT_FALSE(g_appDialogs.messages.empty());
  EXPECT_EQ(g_appDialogs.messages.back(), u"Удалить вход \"pin5\"?");
  g_appDialogs.messageAnswer = IDYES;
  SendMessageW(dialog->hwnd, WM_COMMAND, kCmdAvrDisconnect, 0);
  ASSERT_EQ(block->InputCount(), 1);
  EXPECT_EQ(std::u16string(block->inputs[0]->name), u"Кнопка");
  EXPECT_EQ(dialog->inputList->Send(LVM_GETITEMCOUNT), 1);
  EXPECT_EQ(g_changes, 5) << "a notification before each change: two ports added, one edited, a move, a deletion";
}

TEST_F(AvrDialogTest, PinsThePackageLacksAreClearedAtOpening) {
  SetModel(u"ATmega328P", "TQFP");
  block->SetInputCount(2);
  block->SetOutputCount(1);
  block->inputs[0]->SetDescription(u"ADC6");  // only on the TQFP
  block->inputs[1]->SetDescription(u"PB1,OC1A,PCINT1");
  block->outputs[0]->SetDescription(u"GND");  // a system pin
  SetModel(u"ATmega328P", "PDIP");
  Open();
  EXPECT_EQ(block->inputs[0]->description, nullptr);
  EXPECT_EQ(Description(block->inputs[1]), u"PB1,OC1A,PCINT1");
  EXPECT_EQ(block->outputs[0]->description, nullptr);
  EXPECT_EQ(g_changes, 1) << "one notification for all";
}

TEST_F(AvrDialogTest, ChangedFirmwareAtActivationReloadsAsOneUndoStep) {
  SetModel(u"ATmega328P", "PDIP");
  SetFirmware("blink");
  Open(true);
  const int undo = UndoCount();
  const int32_t loads = block->firmwareLoads;
  const int64_t onDisk = GetFileWriteTime(block->hexPath);
  block->hexFileTime = 1;  // as if the file changed on disk since its load
  g_appDialogs.messageAnswer = IDYES;
  g_appDialogs.messages.clear();
  SendMessageW(dialog->hwnd, QM_ENDLAYOUT, 0, 0);  // what an activation posts
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Перезагрузить обновленный hex-файл?");
  EXPECT_EQ(block->firmwareLoads, loads + 1);
  EXPECT_EQ(block->hexFileTime, onDisk);
  EXPECT_EQ(UndoCount(), undo + 1);
  EXPECT_TRUE(editor->modified);
  SendMessageW(dialog->hwnd, QM_ENDLAYOUT, 0, 0);
  EXPECT_EQ(g_appDialogs.messages.size(), 1u) << "loaded: nothing to ask";

  // Declined: not asked again at the next activation (the question itself reactivates).
  block->hexFileTime = 1;
  g_appDialogs.messageAnswer = IDNO;
  SendMessageW(dialog->hwnd, QM_ENDLAYOUT, 0, 0);
  SendMessageW(dialog->hwnd, QM_ENDLAYOUT, 0, 0);
  EXPECT_EQ(g_appDialogs.messages.size(), 2u);
  EXPECT_EQ(block->firmwareLoads, loads + 1);
  EXPECT_EQ(UndoCount(), undo + 1);
}

// The firmware button: the chosen file is loaded with its notice, and the part's register names
// stand beside the map's symbols for the listing, where the block's record does not keep them.
TEST_F(AvrDialogTest, FirmwareFromTheFileBoxBringsItsMapAndTheRegisterNames) {
  SetModel(u"ATmega328P", "PDIP");
  Open();
  const std::u16string hex = FixturePath("avr/blink.hex");
  g_appDialogs.openAnswers = {hex};
  g_appDialogs.messages.clear();
  SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->firmwareButton->hwnd));
  ASSERT_NE(block->hexPath, nullptr);
  EXPECT_EQ(std::u16string(block->hexPath), hex);
  EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{u"Обнаружен и загружен map-файл."});
  EXPECT_EQ(g_changes, 1);
  const avr::MapSymbolTable& symbols = block->avr->symbols;
  bool mapLabel = false, storedName = false;
  for (int32_t i = 0; i < symbols.count; ++i) {
    mapLabel |= symbols.entries[i].kind == avr::kSymbolCode;
    storedName |= symbols.entries[i].kind == avr::kSymbolRegisterName;
  }
  EXPECT_TRUE(mapLabel) << "the map file's labels";
  EXPECT_FALSE(storedName) << "no register name among the symbols the block saves";
  EXPECT_STREQ(block->avr->ioNames.FindSymbol(avr::kSymbolData, 0x25), "PORTB") << "PORTB named at 0x25";
  g_appDialogs.openAnswers.clear();
}

// The dialog opened on a block with its part and firmware names the part's registers in its
// listing and leaves the block's record as it was, whether the record holds register names of an
// older program or none: a save after it writes the bytes there were. (The opening wrote the part's
// register names among the symbols the block saves, unmarked.)
TEST_F(AvrDialogTest, OpeningTheDialogLeavesTheRecordAsItWas) {
  SetModel(u"ATmega328P", "PDIP");
  SetFirmware("blink");
  for (const bool storedNames : {false, true}) {
    SCOPED_TRACE(storedNames ? "register names stored" : "none stored");
    if (storedNames) {
      ASSERT_TRUE(block->avr->symbols.Add(avr::kSymbolRegisterName, "PORTB", 0x25));
    }
    const std::string before = SchemeRecord(editor->scheme);
    Open(true);
    EXPECT_STREQ(block->avr->ioNames.FindSymbol(avr::kSymbolData, 0x25), "PORTB");
    bool named = false;  // blink's main sets DDRB and its loop toggles PINB
    for (uint32_t at = 0x34; at < 0x40 && !named;) {
      char line[128] = {};
      avr::Disassemble(*block->avr, at, line, sizeof line);
      named = std::strstr(line, "DDRB") || std::strstr(line, "PINB");
    }
    EXPECT_TRUE(named) << "the listing names the part's registers";
    DestroyWindow(dialog->hwnd);
    PumpPending();
    EXPECT_EQ(SchemeRecord(editor->scheme), before);
    EXPECT_FALSE(editor->modified);
    EXPECT_EQ(UndoCount(), 0);
  }
}

TEST_F(AvrDialogTest, ChangedFirmwareAtResetCancelStopsTheRun) {
  SetModel(u"ATmega328P", "PDIP");
  SetFirmware("blink");
  block->avr->frequency = 1e6;
  const int undo = UndoCount();
  const int32_t loads = block->firmwareLoads;
  struct Case {
    int answer;
    bool resets;
    int reloads;
    int undoSteps;
  } cases[] = {{IDCANCEL, false, 0, 0}, {IDNO, true, 0, 0}, {IDYES, true, 1, 1}};
  for (const Case& c : cases) {
    block->hexFileTime = 1;
    g_appDialogs.messageAnswer = c.answer;
    g_appDialogs.messages.clear();
    EXPECT_EQ(block->Reset(1e-6), c.resets) << c.answer;
    ASSERT_FALSE(g_appDialogs.messages.empty()) << c.answer;
    EXPECT_EQ(g_appDialogs.messages[0], u"Перезагрузить обновленный hex-файл?");
    EXPECT_EQ(block->firmwareLoads, loads + c.reloads) << c.answer;
    EXPECT_EQ(UndoCount(), undo + c.undoSteps) << c.answer;
  }
  EXPECT_TRUE(editor->modified);
}

TEST_F(AvrDialogTest, SettingsLockedWhileTheRootRuns) {
  SetModel(u"ATmega328P", "PDIP");
  block->SetInputCount(1);
  Open();
  dialog->inputList->SelectItem(0);
  {
    SchemeBusyMark busy(editor->scheme);
    dialog->SettingsLocked(true);
    for (CQelControl* control : {static_cast<CQelControl*>(dialog->modelList),
                                 static_cast<CQelControl*>(dialog->packageList),
                                 static_cast<CQelControl*>(dialog->frequencyEdit),
                                 static_cast<CQelControl*>(dialog->voltageEdit),
                                 static_cast<CQelControl*>(dialog->firmwareButton),
                                 static_cast<CQelControl*>(dialog->inputList),
                                 static_cast<CQelControl*>(dialog->packageView)})
      EXPECT_FALSE(IsWindowEnabled(control->hwnd));
    EXPECT_FALSE(IsWindowEnabled(dialog->addButtons[0]->hwnd));
    EXPECT_FALSE(IsWindowEnabled(dialog->inputButtons[0]->hwnd));
    // Commands that still arrive (keys, posted menus) are refused.
    SendMessageW(dialog->hwnd, WM_COMMAND, kCmdAvrInputAdd, 0);
    Type(dialog->frequencyEdit, L"8");
    dialog->menuPin = 5;
    SendMessageW(dialog->hwnd, WM_COMMAND, kCmdAvrConnectOutput, 0);
    EXPECT_EQ(block->InputCount(), 1);
    EXPECT_EQ(block->OutputCount(), 0);
    EXPECT_EQ(block->avr->frequency, 1e6);
    dialog->SettingsLocked(false);
    EXPECT_FALSE(IsWindowEnabled(dialog->modelList->hwnd)) << "the root still runs";
  }
  dialog->SettingsLocked(false);
  EXPECT_TRUE(IsWindowEnabled(dialog->modelList->hwnd));
  EXPECT_TRUE(IsWindowEnabled(dialog->inputButtons[0]->hwnd));
  EXPECT_EQ(g_changes, 0);
}

TEST_F(AvrDialogTest, ScreenshotsOfTheTwoPackages) {
  struct Case {
    const char* package;
    bool quad;
    size_t pins;
    int32_t hovered;
    const char16_t* file;
  } cases[] = {{"PDIP", false, 28, 5, u"avr_package_pdip.png"}, {"TQFP", true, 32, 12, u"avr_package_tqfp.png"}};
  for (const Case& c : cases) {
    SetModel(u"ATmega328P", c.package);
    Open();
    Paint();
    EXPECT_EQ(dialog->layout.quad, c.quad) << c.package;
    EXPECT_EQ(dialog->layout.pins.size(), c.pins) << c.package;
    SendMessageW(dialog->packageView->hwnd, WM_MOUSEMOVE, 0, PinPoint(c.hovered));
    EXPECT_EQ(dialog->hoveredPin, c.hovered) << c.package;
    Paint();
    EXPECT_TRUE(SaveScreenshot(dialog->hwnd, c.file)) << c.package;
    if (c.quad) {  // and the debugger's page in the dialog
      dialog->tabs->SetActiveTab(1);
      SendMessageW(dialog->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(dialog->tabs->hwnd));
      EXPECT_EQ(GetFocus(), dialog->debugger->codeView->hwnd) << "the code view takes the focus";
      PumpPending();
      EXPECT_TRUE(SaveScreenshot(dialog->hwnd, u"avr_dialog_debugger_page.png"));
    }
    DestroyWindow(dialog->hwnd);
    dialog = nullptr;
    PumpPending();
  }
}

// A window that reads the dialog's state when its message arrives: posted before a run, it is
// dispatched by the run's pump.
class RunProbe : public CQelForm {
 public:
  explicit RunProbe(AVRForm* watched) : dialog(watched) {
    Create(nullptr, u"probe", MakePosition(0, 0), 50, 50, 0, false, false, false, false);
  }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP) {
      seen = true;
      modelListEnabled = IsWindowEnabled(dialog->modelList->hwnd);
      running = dialog->debugger->IsRunning();
      return 0;
    }
    return CQelForm::WndProc(message, wParam, lParam);
  }
  AVRForm* dialog;
  bool seen = false;
  bool modelListEnabled = true;
  bool running = false;
};

// Messages posted once the setup dialog has its answer: the run's pump dispatches them.
std::vector<std::pair<HWND, std::pair<UINT, WPARAM>>> g_duringRun;

void CALLBACK AnswerSetupWithALongRun(HWND, UINT, UINT_PTR, DWORD) {
  // Ten clocks at 1 MHz a step, pumped every thousand steps.
  if (AnswerTransientSetups(1e-5, 0.5) == 0) return;
  for (const auto& m : g_duringRun) PostMessageW(m.first, m.second.first, m.second.second, 0);
  g_duringRun.clear();
}

// The dialog's settings are locked while its debugger runs the scheme, and a close meanwhile
// stops the run and waits for its end.
TEST_F(AvrDialogTest, DebuggerRunLocksTheSettingsAndACloseWaitsForIt) {
  const double savedStep = g_calcStep, savedPeriod = g_calcPeriod;
  ASSERT_TRUE(editor->LoadFromFile(FixturePath("transient/step_lag.dalv").c_str()));
  block = static_cast<blk::AVR*>(CreateBlock(editor->scheme, "AVR"));
  SetModel(u"ATmega328P", "PDIP");
  SetFirmware("busy");
  block->avr->frequency = 1e6;
  Open(true);
  HWND window = dialog->hwnd;
  auto* probe = new RunProbe(dialog);
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, AnswerSetupWithALongRun);
  g_duringRun = {{probe->hwnd, {WM_APP, 0}}, {window, {WM_COMMAND, kCmdAvrInputAdd}}, {window, {WM_CLOSE, 0}}};
  SendMessageW(dialog->debugger->hwnd, WM_COMMAND, kAvrCmdRun, 0);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(probe->seen) << "the run pumped the posted messages";
  EXPECT_TRUE(probe->running);
  EXPECT_FALSE(probe->modelListEnabled);
  EXPECT_EQ(block->InputCount(), 0) << "the add command was refused during the run";
  auto* run = static_cast<HtForm*>(TheMainForm()->FindChildForm(typeid(HtForm), editor->scheme));
  ASSERT_NE(run, nullptr);
  EXPECT_LT(run->run.time, 0.25) << "the close stopped the run";
  ASSERT_TRUE(IsWindow(window)) << "not closed under the run";
  EXPECT_TRUE(IsWindowEnabled(dialog->modelList->hwnd)) << "unlocked after the run";
  PumpPending();
  EXPECT_FALSE(IsWindow(window)) << "the close was posted again";
  EXPECT_EQ(block->debugHook, nullptr);
  dialog = nullptr;
  DestroyWindow(probe->hwnd);
  g_calcStep = savedStep;
  g_calcPeriod = savedPeriod;
}


// ---- Firmware boxes, layout of the debugger's trees, the firmware button's hint.

class SystemBoxes;
SystemBoxes* g_systemBoxes = nullptr;

// The system's own message boxes, each closed from inside its loop after a while, so that the loop
// dispatches what waits meanwhile: a question with Yes (the first two) or No, any other box with
// OK; it counts the boxes whose owner was enabled when they closed (a nested box closed before
// them gave it back). File boxes are the test layer's; one that closes posts what the activation
// of the window under the system's file box would.
class SystemBoxes : public InstalledAppDialogs {
 public:
  SystemBoxes() { g_systemBoxes = this; }
  ~SystemBoxes() override { g_systemBoxes = nullptr; }
  int ShowMessage(HWND owner, const char16_t* text, const char16_t* caption, UINT style) override {
    messages.push_back(text ? text : u"");
    SetTimer(nullptr, 0, kOpenFor, CloseNewest);
    return UserDialogs::ShowMessage(owner, text, caption, style);
  }
  bool GetOpenFile(OPENFILENAMEW* request) override {
    const bool chosen = AppDialogs::GetOpenFile(request);
    PostMessageW(request->hwndOwner, QM_ENDLAYOUT, 0, 0);
    return chosen;
  }

  int enabledUnderABox = 0;
  int questions = 0;

 private:
  static constexpr UINT kOpenFor = 150;
  static void CALLBACK CloseNewest(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND box = OpenMessageBox();
    if (!g_systemBoxes || !box) return;
    HWND owner = GetWindow(box, GW_OWNER);
    if (owner && IsWindowEnabled(owner)) ++g_systemBoxes->enabledUnderABox;
    if (GetDlgItem(box, IDYES))
      EndDialog(box, ++g_systemBoxes->questions <= 2 ? IDYES : IDNO);
    else
      EndDialog(box, IDOK);
  }
};

// A damaged HEX file chosen with the firmware button gives its one error and no reload question,
// and the dialog stays disabled under the box; the block keeps its firmware and path, no change
// is announced (nor when the file box is cancelled), and reopening the dialog asks nothing. The block's own file gone bad is asked
// about once.
TEST_F(AvrDialogTest, BrokenFirmwareFromTheButtonGivesOneMessage) {
  SetModel(u"ATmega328P", "PDIP");
  SetFirmware("blink");
  const std::u16string own = block->hexPath;
  const std::u16string broken = ScratchPath(u"avr_dialog_broken.hex");
  FILE* file = OpenFile(broken.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(":10000000zz\n", file);
  std::fclose(file);
  {
    Open();
    SystemBoxes boxes;
    boxes.openAnswers = {broken};
    RECT r;
    GetClientRect(dialog->firmwareButton->hwnd, &r);
    UserClick(dialog->firmwareButton->hwnd, {r.right / 2, r.bottom / 2});
    user_mouse::RunLoopFor(300);  // the activations after the box
    EXPECT_EQ(boxes.messages, std::vector<std::u16string>{u"Не удалось загрузить hex-файл!"});
    EXPECT_EQ(boxes.enabledUnderABox, 0);
    EXPECT_EQ(OpenMessageBox(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(dialog->hwnd));
    ASSERT_NE(block->hexPath, nullptr);
    EXPECT_EQ(std::u16string(block->hexPath), own);
    EXPECT_EQ(g_changes, 0) << "nothing changed";
    // The file box cancelled: nothing said, nothing changed.
    boxes.messages.clear();
    UserClick(dialog->firmwareButton->hwnd, {r.right / 2, r.bottom / 2});
    user_mouse::RunLoopFor(300);
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_EQ(std::u16string(block->hexPath), own);
    EXPECT_EQ(g_changes, 0) << "nothing changed";
    DestroyWindow(dialog->hwnd);
    dialog = nullptr;
    PumpPending();

    // Opened again: nothing to ask.
    boxes.messages.clear();
    Open();
    user_mouse::RunLoopFor(300);
    EXPECT_TRUE(boxes.messages.empty());
    DestroyWindow(dialog->hwnd);
    dialog = nullptr;
    PumpPending();

    // The block's own file damaged on disk: offered once at the opening, Yes fails; the
    // activations after the boxes and a second opening ask nothing more.
    FILE* damaged = OpenFile(own.c_str(), "wb");
    ASSERT_NE(damaged, nullptr);
    std::fputs(":10000000zz\n", damaged);
    std::fclose(damaged);
    block->hexFileTime -= 1;  // as if written since it was loaded
    for (int opening = 0; opening < 2; ++opening) {
      boxes.messages.clear();
      Open();
      user_mouse::RunLoopFor(300);
      EXPECT_EQ(boxes.messages, opening == 0 ? (std::vector<std::u16string>{u"Перезагрузить обновленный hex-файл?",
                                                                             u"Не удалось загрузить hex-файл!"})
                                             : std::vector<std::u16string>{})
          << "opening " << opening;
      EXPECT_EQ(boxes.enabledUnderABox, 0);
      DestroyWindow(dialog->hwnd);
      dialog = nullptr;
      PumpPending();
    }
    EXPECT_EQ(g_changes, 0) << "nothing changed";
  }
  DeleteFileAt(broken.c_str());

  // A changed file declined at the opening is not asked about again at the activation.
  SetFirmware("blink");
  block->hexFileTime = 1;
  g_appDialogs.messageAnswer = IDNO;
  g_appDialogs.messages.clear();
  Open();
  SendMessageW(dialog->hwnd, QM_ENDLAYOUT, 0, 0);
  EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{u"Перезагрузить обновленный hex-файл?"});
}

// The last row shown by a tree (the deepest last child of the expanded rows).
RegViewer::Node* LastRow(RegViewer* tree) {
  RegViewer::Node* row = tree->roots;
  while (row && row->next) row = row->next;
  while (row && row->expanded && row->firstChild) {
    row = row->firstChild;
    while (row->next) row = row->next;
  }
  return row;
}

RECT ScreenRect(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// Both trees fill their panes on every size of the dialog: every register row can be scrolled into
// view, and in the I/O tree no register name runs under its bit boxes.
TEST_F(AvrDialogTest, DebuggerTreesFillTheirPanesOnEverySize) {
  SetModel(u"ATmega328P", "PDIP");
  Open();
  dialog->tabs->SetActiveTab(1);
  SendMessageW(dialog->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(dialog->tabs->hwnd));
  RegViewer* registers = dialog->debugger->registerTree;
  RegViewer* io = dialog->debugger->ioTree;
  for (RegViewer::Node* module = io->roots; module; module = module->next) module->expanded = true;
  io->UpdateScrollRange();
  ASSERT_NE(LastRow(registers), nullptr);
  ASSERT_EQ(std::u16string(LastRow(registers)->text), u"SPH");
  struct Size {
    const char* name;
    int width, height;  // 0: maximised
  } sizes[] = {{"small", 700, 320}, {"default", 1100, 700}, {"maximised", 0, 0}, {"default again", 1100, 700}};
  for (const Size& size : sizes) {
    if (size.width) {
      ShowWindow(dialog->hwnd, SW_RESTORE);
      SetWindowPos(dialog->hwnd, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
    } else {
      ShowWindow(dialog->hwnd, SW_MAXIMIZE);
    }
    PumpPending();
    const RECT shown = ScreenRect(dialog->debugger->hwnd);
    for (RegViewer* tree : {registers, io}) {
      HWND pane = GetParent(tree->hwnd);
      RECT paneClient;
      GetClientRect(pane, &paneClient);
      RECT client;
      GetClientRect(tree->hwnd, &client);
      const RECT treeRect = ScreenRect(tree->hwnd);
      EXPECT_EQ(treeRect.right - treeRect.left, paneClient.right) << size.name;
      EXPECT_EQ(treeRect.bottom - treeRect.top, paneClient.bottom) << size.name;
      EXPECT_TRUE(Inside(treeRect, ScreenRect(GetParent(pane)))) << size.name << ": the pane lies in its column";
      EXPECT_TRUE(Inside(treeRect, shown)) << size.name;
      EXPECT_GE(client.bottom, 18) << size.name << ": a row fits";
    }
    // Scrolled to the end, the last register row lies whole in the view.
    SendMessageW(registers->hwnd, WM_VSCROLL, SB_BOTTOM, 0);
    int top = 0, indent = 0;
    ASSERT_TRUE(registers->RowPlace(LastRow(registers), &top, &indent));
    RECT client;
    GetClientRect(registers->hwnd, &client);
    EXPECT_GE(top, 0) << size.name;
    EXPECT_LE(top + 18, client.bottom) << size.name << ": SPH can be seen";
    SendMessageW(registers->hwnd, WM_VSCROLL, SB_TOP, 0);

    // Every register name of the I/O tree ends left of its bit boxes.
    GetClientRect(io->hwnd, &client);
    HDC dc = GetDC(io->hwnd);
    HGDIOBJ old = SelectObject(dc, io->font->handle);
    int checked = 0;
    for (RegViewer::Node* module = io->roots; module; module = module->next)
      for (RegViewer::Node* reg = module->firstChild; reg; reg = reg->next) {
        if (!reg->namedBits || !reg->text) continue;
        ASSERT_TRUE(io->RowPlace(reg, &top, &indent));
        int captionX = indent + 20;
        if (reg->image >= 0 && reg->image < io->images.count && io->images.items[reg->image])
          captionX = indent + 18 + io->images.items[reg->image]->GetWidth() + 4;
        SIZE extent;
        GetTextExtentPoint32W(dc, AsWide(reg->text), static_cast<int>(std::u16string(reg->text).size()), &extent);
        EXPECT_LT(captionX + extent.cx, client.right - 197) << size.name << " " << Utf8(reg->text);
        ++checked;
      }
    SelectObject(dc, old);
    ReleaseDC(io->hwnd, dc);
    EXPECT_GT(checked, 20) << size.name;
  }
  // For people to look at: the default size, the register tree at its end, the ports' registers.
  SendMessageW(registers->hwnd, WM_VSCROLL, SB_BOTTOM, 0);
  PumpPending();
  EXPECT_TRUE(SaveScreenshot(dialog->hwnd, u"avr_debugger_trees.png"));
}

int AvrWidth(CQelControl* control) {
  const RECT r = ScreenRect(control->hwnd);
  return r.right - r.left;
}

// The dialog keeps a least size at which both pages hold. Dragged by its corner with the real
// mouse, or sized by the program, towards 555 x 315, it stops there: the register and I/O columns
// keep their widths on either side of a listing that shows its operands, the trees and the tabs
// below them keep some rows; the settings page keeps its port lists beside the package drawing. A
// register column the user widened by its splitter keeps its width (the splitter stops short of
// the listing's least width) and the least size grows with it.
TEST_F(AvrDialogTest, ALeastSizeKeepsTheColumnsApartAndTheListingWide) {
  SetModel(u"ATmega328P", "PDIP");
  SetFirmware("recursion");
  struct Case {
    const char* name;
    bool widenRegisters;
    bool byMouse;
  } const cases[] = {
      {"dragged by the corner", false, true},
      {"sized by the program", false, false},
      {"register column widened by its splitter, then dragged", true, true},
  };
  for (const Case& c : cases) {
    Open();
    dialog->tabs->SetActiveTab(1);
    SendMessageW(dialog->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(dialog->tabs->hwnd));
    PumpPending();
    AVRDebugger* page = dialog->debugger;
    // Wider than the screen here, centring put its left edge off the screen, where no screenshot sees.
    SetWindowPos(dialog->hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpPending();
    const RECT opened = ScreenRect(dialog->hwnd);
    if (c.widenRegisters) {  // the splitter dragged as far right as the mouse goes in the dialog
      RECT bar;
      GetClientRect(page->leftSplitter->hwnd, &bar);
      POINT edge = {opened.right, 0};
      ScreenToClient(page->leftSplitter->hwnd, &edge);
      UserDrag(page->leftSplitter->hwnd, {bar.right / 2, bar.bottom / 2}, {edge.x, bar.bottom / 2});
      EXPECT_GT(AvrWidth(page->leftColumn), 300) << c.name << ": the column was widened";
    }
    const int leftWidth = AvrWidth(page->leftColumn), rightWidth = AvrWidth(page->rightColumn);
    const int operandsEnd = avr::listing::kOperandsX + MeasureCodeText("r25, 0x3F");

    const POINT small = {opened.left + 555, opened.top + 315};
    if (c.byMouse) {
      ASSERT_TRUE(UserDragCorner(dialog->hwnd, small)) << c.name;
    } else {
      SetWindowPos(dialog->hwnd, nullptr, 0, 0, 555, 315, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      PumpPending();
    }
    const RECT r = ScreenRect(dialog->hwnd);
    MINMAXINFO limits = {};  // as the system fills it before asking
    limits.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessageW(dialog->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(r.right - r.left, limits.ptMinTrackSize.x) << c.name << ": stopped at its least width";
    EXPECT_EQ(r.bottom - r.top, limits.ptMinTrackSize.y) << c.name << ": stopped at its least height";
    EXPECT_LT(r.bottom - r.top, opened.bottom - opened.top) << c.name << ": the dialog did shrink";
    EXPECT_EQ(AvrWidth(page->leftColumn), leftWidth) << c.name;
    EXPECT_EQ(AvrWidth(page->rightColumn), rightWidth) << c.name;
    const RECT left = ScreenRect(page->leftColumn->hwnd), right = ScreenRect(page->rightColumn->hwnd);
    const RECT code = ScreenRect(page->codeView->hwnd);
    EXPECT_LE(left.right, code.left) << c.name << ": the registers left of the listing";
    EXPECT_LE(code.right, right.left) << c.name << ": the I/O modules right of it";
    EXPECT_GE(page->codeView->GetClientWidth(), operandsEnd) << c.name << ": the operands show";
    for (RegViewer* tree : {page->registerTree, page->ioTree}) {
      EXPECT_GE(tree->GetClientHeight(), 3 * 18) << c.name << ": rows of each tree";
    }
    for (CQelTabControl* tabs : {page->variableTabs, page->memoryTabs}) {
      EXPECT_GE(tabs->GetClientHeight(), 60) << c.name << ": rows of the tabs below";
    }
    std::printf("[ avr dialog ] %s: %ld x %ld\n", c.name, r.right - r.left, r.bottom - r.top);
    if (c.byMouse && !c.widenRegisters) {
      EXPECT_TRUE(SaveScreenshot(dialog->hwnd, u"avr_debugger_least_size.png"));
    }

    dialog->tabs->SetActiveTab(0);
    SendMessageW(dialog->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(dialog->tabs->hwnd));
    PumpPending();
    for (CQelListView* list : {dialog->inputList, dialog->outputList}) {
      EXPECT_GE(list->GetClientHeight(), 48) << c.name << ": rows of each port list";
    }
    const RECT drawing = ScreenRect(dialog->packageView->hwnd);
    EXPECT_LE(ScreenRect(GetParent(dialog->inputList->hwnd)).right, drawing.left) << c.name;
    EXPECT_LE(drawing.right, ScreenRect(GetParent(dialog->outputList->hwnd)).left) << c.name;
    EXPECT_GE(drawing.right - drawing.left, 150) << c.name << ": the package drawing";
    if (c.byMouse && !c.widenRegisters) {
      EXPECT_TRUE(SaveScreenshot(dialog->hwnd, u"avr_settings_least_size.png"));
    }
    DestroyWindow(dialog->hwnd);
    dialog = nullptr;
    PumpPending();
  }
}

// The firmware button is the toolkit's image button with its hint, and the hint shows to a user
// resting the real mouse on it in the modal dialog (the test program keeps hints off elsewhere).
TEST_F(AvrDialogTest, FirmwareButtonHasItsHint) {
  SetModel(u"ATmega328P", "PDIP");
  std::u16string hint, shown;
  bool image = false, shot = false;
  DriveModal({
      [&] {
        auto* d = OpenForm<AVRForm>();
        if (!d || !d->ready) return false;
        CQelImageButton* button = d->firmwareButton;
        if (button->hint) hint = button->hint;
        image = button->image != nullptr;
        RECT r;
        GetClientRect(button->hwnd, &r);
        g_hintsEnabled = true;
        // A rest off the button first: the hover must see the mouse arrive, wherever it was left.
        user_mouse::MoveTo(d->hwnd, {5, 5});
        user_mouse::RunLoopFor(2 * kHoverTimerPeriod);
        user_mouse::MoveTo(button->hwnd, {r.right / 2, r.bottom / 2});
        return true;
      },
      [&] {  // the hint window, shown, with the button's text; taken for people to look at
        if (!g_hintWindow || !g_hintWindow->text || !IsWindowVisible(g_hintWindow->hwnd)) return false;
        shown = g_hintWindow->text;
        auto* d = OpenForm<AVRForm>();
        shot = d && SaveScreenshot(d->hwnd, u"avr_firmware_hint.png");
        return true;
      },
      [&] {
        g_hintsEnabled = false;
        delete g_hintWindow;
        if (auto* d = OpenForm<AVRForm>()) PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
  });
  block->PropertyDialog(&CountChange, nullptr);
  g_hintsEnabled = false;
  SetCursorPos(0, 0);
  EXPECT_EQ(hint, u"Загрузить прошивку");
  EXPECT_TRUE(image) << "picture 115";
  EXPECT_EQ(shown, u"Загрузить прошивку") << "the hint over the button in the modal dialog";
  EXPECT_TRUE(shot);
}


// ---- The debugger in the modal dialog, driven with the real mouse and keyboard.

// Presses and releases a key on the real keyboard, with Alt held for `alt`.
void PressKey(WORD key, bool alt = false) {
  std::vector<INPUT> strokes;
  auto stroke = [&](WORD k, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = k;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    strokes.push_back(input);
  };
  if (alt) stroke(VK_MENU, false);
  stroke(key, false);
  stroke(key, true);
  if (alt) stroke(VK_MENU, true);
  SendInput(static_cast<UINT>(strokes.size()), strokes.data(), sizeof(INPUT));
}

int g_setups = 0;
double g_setupPeriod = 0.01;

// Answers the transient-process setup with ten clocks a step (1 MHz) and g_setupPeriod.
void CALLBACK AnswerSetup(HWND, UINT, UINT_PTR, DWORD) { g_setups += AnswerTransientSetups(1e-5, g_setupPeriod); }

class AvrDialogUserTest : public AvrDialogTest {
 protected:
  void SetUp() override {
    AvrDialogTest::SetUp();
    savedStep_ = g_calcStep;
    savedPeriod_ = g_calcPeriod;
    g_setups = 0;
    g_setupPeriod = 0.01;
    timer_ = SetTimer(nullptr, 0, 10, AnswerSetup);
    ASSERT_TRUE(editor->LoadFromFile(FixturePath("transient/step_lag.dalv").c_str()));
    block = static_cast<blk::AVR*>(CreateBlock(editor->scheme, "AVR"));
    ASSERT_NE(block, nullptr);
  }
  void TearDown() override {
    KillTimer(nullptr, timer_);
    const DWORD start = GetTickCount();
    while (!ModalStepsDone() && GetTickCount() - start < 3000) user_mouse::RunLoopFor(20);
    AvrDialogTest::TearDown();
    g_calcStep = savedStep_;
    g_calcPeriod = savedPeriod_;
  }
  // An ATmega328P at 1 MHz with the firmware fixture.
  void Prepare(const char* firmware) {
    SetModel(u"ATmega328P", "PDIP");
    block->avr->frequency = 1e6;
    std::free(block->hexPath);
    block->hexPath = CopyString(FixturePath((std::string("avr/") + firmware + ".hex").c_str()).c_str());
    ASSERT_TRUE(block->LoadHex(false));
  }
  HtForm* RunWindow() {
    return static_cast<HtForm*>(TheMainForm()->FindChildForm(typeid(HtForm), editor->scheme));
  }
  uint32_t Label(const char* name) {
    const int32_t word = avr_test::CodeLabel(*block->avr, name);
    if (word < 0) ADD_FAILURE() << "no label " << name;
    return word < 0 ? 0 : static_cast<uint32_t>(word);
  }
  uint16_t Sp() { return static_cast<uint16_t>(block->avr->data[0x5D] | (block->avr->data[0x5E] << 8)); }
  std::vector<uint8_t> Registers() { return std::vector<uint8_t>(block->avr->r, block->avr->r + 32); }
  // A user's click in the middle of a control.
  static void ClickMiddle(HWND control) {
    RECT r;
    GetClientRect(control, &r);
    UserClick(control, {r.right / 2, r.bottom / 2});
  }
  // The last step: a dialog still open is closed, so that no test waits for ever.
  std::function<bool()> CloseLeftOver(bool* leftOpen) {
    return [leftOpen] {
      if (AVRForm* open = OpenForm<AVRForm>()) {
        *leftOpen = true;
        PostMessageW(open->hwnd, WM_CLOSE, 0, 0);
      }
      return true;
    };
  }

 private:
  UINT_PTR timer_ = 0;
  double savedStep_ = 0, savedPeriod_ = 0;
};

// After a stop at a breakpoint, "Сброс" closes the transient-process window at once, under the
// dialog's modal loop; F5 then opens the setup again and runs from time 0 on a reset chip: it
// stops at the first breakpoint hit at the same time with the same registers as the first run.
TEST_F(AvrDialogUserTest, ResetClosesTheRunAtOnceAndF5StartsAFreshRun) {
  ASSERT_NO_FATAL_FAILURE(Prepare("recursion"));
  const uint32_t fib = Label("fib");
  double firstTime = -1, deeperTime = -1, freshTime = -1;
  uint16_t firstSp = 0, deeperSp = 0, freshSp = 0;
  std::vector<uint8_t> firstRegisters, freshRegisters;
  bool closedAtOnce = false, resetDisabled = false, resetEnabledAfterRun = false, leftOpen = false;
  int setupsAfterReset = 0;
  DriveModal({
      [&] {
        AVRForm* d = DebuggerPage();
        if (!d || GetFocus() != d->debugger->codeView->hwnd) return false;
        d->debugger->codeView->ToggleBreakpoint(fib);
        PressKey(VK_F5);
        return true;
      },
      [&] {  // stopped at fib; F5 goes on to its recursive call
        AVRForm* d = DebuggerPage();
        if (!d || d->debugger->IsRunning() || !RunWindow() || block->avr->pc != fib) return false;
        firstTime = RunWindow()->run.time;
        firstSp = Sp();
        firstRegisters = Registers();
        PressKey(VK_F5);
        return true;
      },
      [&] {  // deeper in fib: "Сброс", a click into the listing, F5
        AVRForm* d = DebuggerPage();
        if (!d || d->debugger->IsRunning() || block->avr->pc != fib || Sp() >= firstSp) return false;
        deeperTime = RunWindow() ? RunWindow()->run.time : -1;
        deeperSp = Sp();
        ClickMiddle(d->debugger->resetButton->hwnd);
        closedAtOnce = RunWindow() == nullptr;
        resetDisabled = !IsWindowEnabled(d->debugger->resetButton->hwnd);
        ClickMiddle(d->debugger->codeView->hwnd);
        PressKey(VK_F5);
        return true;
      },
      [&] {
        AVRForm* d = DebuggerPage();
        if (!d || d->debugger->IsRunning() || !RunWindow() || block->avr->pc != fib ||
            RunWindow()->run.time == deeperTime)
          return false;
        setupsAfterReset = g_setups;
        freshTime = RunWindow()->run.time;
        freshSp = Sp();
        freshRegisters = Registers();
        resetEnabledAfterRun = IsWindowEnabled(d->debugger->resetButton->hwnd);
        PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
      CloseLeftOver(&leftOpen),
  });
  block->PropertyDialog(&CountChange, nullptr);
  EXPECT_FALSE(leftOpen);
  ASSERT_GT(firstTime, 0);
  EXPECT_LT(deeperSp, firstSp);
  EXPECT_GT(deeperTime, firstTime);
  EXPECT_TRUE(closedAtOnce) << "the window went with the click";
  EXPECT_TRUE(resetDisabled);
  EXPECT_EQ(setupsAfterReset, 2) << "the new run opened the setup";
  EXPECT_EQ(freshTime, firstTime) << "a run from time 0";
  EXPECT_EQ(freshSp, firstSp);
  EXPECT_EQ(freshRegisters, firstRegisters) << "the registers of a reset chip";
  EXPECT_TRUE(resetEnabledAfterRun);
}

// One close of the dialog (Alt+F4) during a debugger run stops the run and closes the dialog once
// the run has returned.
TEST_F(AvrDialogUserTest, OneCloseDuringARunClosesTheDialog) {
  ASSERT_NO_FATAL_FAILURE(Prepare("busy"));
  g_setupPeriod = 0.5;  // fifty thousand steps, pumped every thousand
  HWND window = nullptr;
  bool leftOpen = false;
  DriveModal({
      [&] {
        AVRForm* d = DebuggerPage();
        if (!d || GetFocus() != d->debugger->codeView->hwnd) return false;
        window = d->hwnd;
        PressKey(VK_F5);
        return true;
      },
      [&] {  // in the run's pump
        AVRForm* d = OpenForm<AVRForm>();
        if (!d || !d->debugger->IsRunning() || !RunWindow()) return false;
        PressKey(VK_F4, true);
        return true;
      },
      [&] { return !IsWindow(window); },
      CloseLeftOver(&leftOpen),
  });
  block->PropertyDialog(&CountChange, nullptr);
  PumpPending();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(leftOpen) << "a second close was needed";
  ASSERT_NE(RunWindow(), nullptr);
  EXPECT_LT(RunWindow()->run.time, 0.25) << "the close stopped the run";
  EXPECT_EQ(block->debugHook, nullptr);
}

// ---- Typed values, as a user types them.

// The register tree's row of a register, by its caption.
RegViewer::Node* AvrRegisterRow(RegViewer* tree, const char16_t* caption) {
  for (RegViewer::Node* group = tree->roots; group; group = group->next)
    for (RegViewer::Node* row = group->firstChild; row; row = row->next)
      if (row->text && std::u16string(row->text) == caption) return row;
  return nullptr;
}

// The messages a case expects: its one message, or none.
// What a byte editor did with one typed text.
struct AvrEditSeen {
  uint8_t byte = 0;
  std::vector<std::u16string> messages;
  std::u16string shown;  // the box's field after a refusal: the byte in force
  bool open = false;
};

// The two steps of one text in the RAM view's "Правка байта", whose box is open when the first
// runs: the user types over its field and clicks OK; then, once OK has acted (the box gone, or it
// said why it stays), the byte, the messages and the field are read into `seen`.
void AddByteBoxSteps(std::vector<std::function<bool()>>& steps, InstalledAppDialogs& dialogs, const uint8_t& byte,
                     const wchar_t* typed, AvrEditSeen& seen) {
  steps.push_back([&dialogs, typed] {
    CQelForm* box = OpenForm<CQelForm>();
    HWND edit = GetFocus();
    if (!box || !edit || GetParent(edit) != box->hwnd) return false;
    dialogs.messages.clear();
    UserTypeOver(edit, typed);
    UserClickButtonReleasedInLoop(FindWindowExW(box->hwnd, nullptr, nullptr, L"OK"));
    return true;
  });
  steps.push_back([&dialogs, &byte, &seen] {
    CQelForm* box = OpenForm<CQelForm>();
    if (box && dialogs.messages.empty()) return false;
    seen.open = box != nullptr;
    seen.byte = byte;
    seen.messages = dialogs.messages;
    if (box) seen.shown = WindowText(GetFocus());
    return true;
  });
}

std::vector<std::u16string> AvrMessages(const std::u16string& message) {
  return message.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{message};
}

std::u16string AvrNotANumber(const char16_t* typed) { return u"Введено не число: \"" + std::u16string(typed) + u"\""; }
// The clock's and the supply's refusal: both hold 0.01 to 40.
std::u16string AvrBeyondLimits(const char16_t* typed) {
  return u"Введено число вне пределов поля (от 0.01 до 40): \"" + std::u16string(typed) + u"\"";
}

// The clock and the supply, typed as a user types them, are taken when the field is left with
// Tab or the dialog is closed by its caption button, never while typing: a text that is not one
// number, or a number the field cannot hold (beyond its limits, beyond a double, nearer 0 than a
// double), is refused with a word naming the limits, the value in force before typing shows again,
// and a close stays on the field. A minus sign typed as a dash offers no "-5": the field holds none.
TEST_F(AvrDialogTest, ClockAndSupplyTypedAsAUserTypes) {
  block->avr->frequency = 1e6;
  block->avr->vcc = 5;
  struct Case {
    const char* name;
    bool clock;  // else the supply
    const wchar_t* typed;
    bool byCaption;  // the caption's close button, else Tab
    double applied;  // MHz or V in the block afterwards
    std::u16string shown;
    std::u16string message;  // empty: none
    bool closes;
  };
  const std::vector<Case> cases = {
      {"clock, two numbers", true, L"2 3", false, 1, u"1", AvrNotANumber(u"2 3"), false},
      {"clock, a letter after, closed", true, L"9q", true, 1, u"1", AvrNotANumber(u"9q"), false},
      {"supply, a letter after", false, L"7x", false, 5, u"5", AvrNotANumber(u"7x"), false},
      {"supply, closed", false, L"7x", true, 5, u"5", AvrNotANumber(u"7x"), false},
      {"supply, a decimal comma", false, L"3,3", false, 3.3, u"3.3", u"", false},
      {"clock beyond its limit", true, L"50", false, 1, u"1", AvrBeyondLimits(u"50"), false},
      {"clock beyond its limit, closed", true, L"41", true, 1, u"1", AvrBeyondLimits(u"41"), false},
      {"clock beyond a double", true, L"1e400", false, 1, u"1", AvrBeyondLimits(u"1e400"), false},
      {"clock below its limit", true, L"0.001", false, 1, u"1", AvrBeyondLimits(u"0.001"), false},
      {"clock nearer 0 than a double", true, L"1e-400", false, 1, u"1", AvrBeyondLimits(u"1e-400"), false},
      {"clock, a dash for the minus", true, L"\u22125", false, 1, u"1", AvrNotANumber(u"\u22125"), false},
      {"supply beyond a double", false, L"1e400", false, 3.3, u"3.3", AvrBeyondLimits(u"1e400"), false},
      {"supply negative", false, L"-5", false, 3.3, u"3.3", AvrBeyondLimits(u"-5"), false},
      {"supply nearer 0 than a double", false, L"-1e-400", true, 3.3, u"3.3", AvrBeyondLimits(u"-1e-400"), false},
      {"supply at its limit", false, L"40", false, 40, u"40", u"", false},
      {"clock, closed", true, L"16", true, 16, u"16", u"", true},
  };
  struct Seen {
    double whileTyping = -1, applied = -1;
    std::u16string shown;
    std::vector<std::u16string> messages;
    bool open = true;
  };
  std::vector<Seen> seen(cases.size());
  InstalledAppDialogs dialogs;
  auto applied = [this](bool clock) { return clock ? block->avr->frequency / 1e6 : block->avr->vcc; };
  bool closed = false;  // the dialog went: the cases left have nothing to act on
  std::vector<std::function<bool()>> steps;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    steps.push_back([&, i] {
      AVRForm* d = OpenForm<AVRForm>();
      if (closed) return true;
      if (!d || !d->ready) return false;
      CQelSpinEdit* field = c.clock ? d->frequencyEdit : d->voltageEdit;
      dialogs.messages.clear();
      UserTypeOver(field->hwnd, c.typed);
      seen[i].whileTyping = applied(c.clock);
      if (!c.byCaption) {
        PressKey(VK_TAB);  // the dialog's loop moves the focus
        return true;
      }
      POINT close;
      if (FindFramePoint(d->hwnd, HTCLOSE, close)) UserCaptionClick(d->hwnd, close);
      return true;
    });
    steps.push_back([&, i] {
      AVRForm* d = OpenForm<AVRForm>();
      seen[i].applied = applied(c.clock);
      seen[i].open = d != nullptr;
      closed = !d;
      if (!d) return true;
      CQelSpinEdit* field = c.clock ? d->frequencyEdit : d->voltageEdit;
      if (field->Send(EM_GETMODIFY)) return false;
      user_mouse::RunLoopFor(50);  // a refusal on Tab is said once the focus has settled
      seen[i].applied = applied(c.clock);
      seen[i].shown = WindowText(field->hwnd);
      seen[i].messages = dialogs.messages;
      return true;
    });
  }
  bool leftOpen = false;
  steps.push_back([&] {
    if (AVRForm* d = OpenForm<AVRForm>()) {
      leftOpen = true;
      DestroyWindow(d->hwnd);
    }
    return true;
  });
  DriveModal(steps);
  block->PropertyDialog(&CountChange, nullptr);
  FinishModalSteps();
  EXPECT_FALSE(leftOpen);
  double inForce[2] = {5, 1};  // supply, clock: before each case's typing
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(seen[i].whileTyping, inForce[c.clock]) << "nothing is taken while typing";
    inForce[c.clock] = c.applied;
    EXPECT_EQ(seen[i].applied, c.applied);
    EXPECT_EQ(seen[i].open, !c.closes);
    if (c.closes) continue;
    EXPECT_EQ(seen[i].shown, c.shown);
    EXPECT_EQ(seen[i].messages, AvrMessages(c.message));
  }
  EXPECT_EQ(g_changes, 3) << "a notification before each value taken: the supply twice and the clock";
}

// Ports added without a pin are "Вход" and "Вход_2" (two inputs "Вход" nobody told apart). A name
// typed over the field of a port's box like another input's ("Вход"), or alike it (Latin "B", "x"
// and "o" in "Bxoд"), is refused naming both when OK is clicked, and the box waits for another; a
// free name is taken.
TEST_F(AvrDialogTest, APortNameLikeAnotherInputsIsRefusedNamingBoth) {
  Open();
  for (int i = 0; i < 2; ++i) {
    DriveModal({[] {
      auto* box = OpenForm<AvrPortBox>();
      if (!box) return false;
      PostMessageW(box->hwnd, WM_CLOSE, kModalCancel, 0);
      return true;
    }});
    SendMessageW(dialog->hwnd, WM_COMMAND, kCmdAvrInputAdd, 0);
    PumpPending();
    ASSERT_TRUE(ModalStepsDone()) << i;
  }
  ASSERT_EQ(block->InputCount(), 2);
  EXPECT_EQ(std::u16string(block->inputs[0]->name), u"Вход");
  EXPECT_EQ(std::u16string(block->inputs[1]->name), u"Вход_2");

  const struct {
    const wchar_t* typed;
    std::u16string refusal;  // empty: taken
  } cases[] = {
      {L"Вход", u"Вход с названием \"Вход\" (кириллица) уже существует!"},
      {L"Bxo\u0434",
       u"Название \"Bxo\u0434\" (латиница и кириллица) похоже на название входа \"Вход\" (кириллица)!"},
      {L"Кнопка ", u""},
  };
  struct Seen {
    bool open = false;
    std::vector<std::u16string> messages;
  };
  std::vector<Seen> seen(std::size(cases));
  InstalledAppDialogs dialogs;
  std::vector<std::function<bool()>> steps;
  for (size_t i = 0; i < std::size(cases); ++i) {
    steps.push_back([&, i] {
      auto* box = OpenForm<AvrPortBox>();
      if (!box || GetFocus() != box->nameEdit->hwnd) return false;
      dialogs.messages.clear();
      UserTypeOver(box->nameEdit->hwnd, cases[i].typed);
      UserClickButtonReleasedInLoop(box->okButton->hwnd);
      return true;
    });
    steps.push_back([&, i] {
      auto* box = OpenForm<AvrPortBox>();
      if (box && dialogs.messages.empty()) return false;
      seen[i] = {box != nullptr, dialogs.messages};
      return true;
    });
  }
  DriveModal(steps);
  dialog->inputList->SelectItem(1);
  SendMessageW(dialog->hwnd, WM_COMMAND, kCmdAvrInputEdit, 0);
  FinishModalSteps();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::u16string& refusal = cases[i].refusal;
    EXPECT_EQ(seen[i].open, !refusal.empty()) << i << ": the box waits after a refusal";
    EXPECT_EQ(seen[i].messages, AvrMessages(refusal)) << i;
  }
  EXPECT_EQ(std::u16string(block->inputs[1]->name), u"Кнопка");
}

// A clock of 100 MHz and a supply of 50 V from a stored scheme (the block runs them; the fields
// take up to 40): the fields show them, a refused typing leaves them in force and in the block,
// and an arrow up steps no further from the limit. (The fields showed 40, and their arrows stored
// 40.)
TEST_F(AvrDialogTest, ClockAndSupplyBeyondTheFieldsLimitsStay) {
  block->avr->frequency = 100e6;
  block->avr->vcc = 50;
  struct Seen {
    std::u16string before, after;
    std::vector<std::u16string> messages;
  };
  Seen seen[2];
  InstalledAppDialogs dialogs;
  std::vector<std::function<bool()>> steps;
  for (int i = 0; i < 2; ++i) {
    const bool clock = i == 0;
    steps.push_back([&, i, clock] {
      AVRForm* d = OpenForm<AVRForm>();
      if (!d || !d->ready) return false;
      CQelSpinEdit* field = clock ? d->frequencyEdit : d->voltageEdit;
      seen[i].before = WindowText(field->hwnd);
      dialogs.messages.clear();
      UserTypeOver(field->hwnd, L"45");
      PressKey(VK_TAB);
      return true;
    });
    steps.push_back([&, i, clock] {
      AVRForm* d = OpenForm<AVRForm>();
      CQelSpinEdit* field = clock ? d->frequencyEdit : d->voltageEdit;
      if (field->Send(EM_GETMODIFY)) return false;
      user_mouse::RunLoopFor(50);
      ClickSpinArrow(field, true);
      seen[i].after = WindowText(field->hwnd);
      seen[i].messages = dialogs.messages;
      return true;
    });
  }
  steps.push_back([&] {
    if (AVRForm* d = OpenForm<AVRForm>()) DestroyWindow(d->hwnd);
    return true;
  });
  DriveModal(steps);
  block->PropertyDialog(&CountChange, nullptr);
  FinishModalSteps();
  EXPECT_EQ(seen[0].before, u"100");
  EXPECT_EQ(seen[0].after, u"100");
  EXPECT_EQ(seen[0].messages, AvrMessages(AvrBeyondLimits(u"45")));
  EXPECT_EQ(seen[1].before, u"50");
  EXPECT_EQ(seen[1].after, u"50");
  EXPECT_EQ(seen[1].messages, AvrMessages(AvrBeyondLimits(u"45")));
  EXPECT_EQ(block->avr->frequency, 100e6);
  EXPECT_EQ(block->avr->vcc, 50);
}

// The debugger's byte editors, typed as a user types them: the register tree's decimal and
// hexadecimal editors (left with Enter or a click elsewhere) and the RAM view's "Правка байта"
// (its OK clicked) take a byte (0 … 255, -128 … -1, or its hexadecimal digits); anything else,
// an emptied field too, leaves the byte as it was and is refused with a word, the box staying open
// on its field.
TEST_F(AvrDialogTest, DebuggerByteEditorsTakeOnlyAByte) {
  using namespace avr::viewer;
  SetModel(u"ATmega328P", "PDIP");
  avr::AVR& core = *block->avr;
  core.r[2] = 0x11;
  constexpr uint16_t kRamByte = 0x10;  // the second row's first byte
  core.data[kRamByte] = 0x22;
  struct RegisterCase {
    const wchar_t* typed;
    int part;
    bool byEnter;  // else a click elsewhere
    uint8_t byte;
    std::u16string message;
  };
  const std::u16string notAByte = u"Введено не значение байта (от -128 до 255): ";
  const std::vector<RegisterCase> registerCases = {
      {L"5abc", kPartDecimal, true, 0x11, AvrNotANumber(u"5abc")},
      {L"300", kPartDecimal, true, 0x11, notAByte + u"\"300\""},
      {L"-2", kPartDecimal, true, 0xFE, u""},
      {L"200", kPartDecimal, false, 200, u""},
      {L"", kPartDecimal, true, 200, u"Поле пусто: введите целое число"},
      {L"ZZ", kPartHex, true, 200, u"Введено не шестнадцатеричное число: \"ZZ\""},
      {L"5Z", kPartHex, false, 200, u"Введено не шестнадцатеричное число: \"5Z\""},
      {L"", kPartHex, false, 200, u"Поле пусто: введите целое число"},
      {L"1f", kPartHex, true, 0x1F, u""},
  };
  struct MemoryCase {
    const wchar_t* typed;
    uint8_t byte;
    std::u16string message;
    bool closes;
  };
  const std::vector<MemoryCase> memoryCases = {
      {L"ZZ", 0x22, u"Введено не шестнадцатеричное число: \"ZZ\"", false},
      {L"5Z", 0x22, u"Введено не шестнадцатеричное число: \"5Z\"", false},
      {L"", 0x22, u"Поле пусто: введите целое число", false},
      {L"7", 0x07, u"", true},
  };
  std::vector<AvrEditSeen> registers(registerCases.size()), memory(memoryCases.size());
  InstalledAppDialogs dialogs;
  std::vector<std::function<bool()>> steps = {
      [&] {  // the debugger page, every register edited in turn
        AVRForm* d = DebuggerPage();
        if (!d) return false;
        RegViewer* tree = d->debugger->registerTree;
        RegViewer::Node* row = AvrRegisterRow(tree, u"r2");
        int top = 0, indent = 0;
        if (!row || !IsWindowVisible(tree->hwnd) || !tree->RowPlace(row, &top, &indent)) return false;
        const int width = tree->GetClientWidth();
        for (size_t i = 0; i < registerCases.size(); ++i) {
          const RegisterCase& c = registerCases[i];
          dialogs.messages.clear();
          UserClick(tree->hwnd, {width - kDecimalFromRight + (c.part - kPartDecimal) * kValueColumnWidth + 10,
                                 top + kRowHeight / 2});
          registers[i].open = tree->editor != nullptr;
          if (*c.typed) UserType(c.typed);
          else UserPress(VK_BACK);  // the byte's text, selected in its editor
          if (c.byEnter) {
            UserPress(VK_RETURN);
          } else {
            UserClick(tree->hwnd, {indent + 40, top - kRowHeight / 2});  // the row above's caption
          }
          user_mouse::RunLoopFor(50);
          registers[i].byte = core.r[2];
          registers[i].messages = dialogs.messages;
        }
        UpdateWindow(d->debugger->ramView->hwnd);
        UserClickReleasedInLoop(d->debugger->ramView->hwnd, {kHexLeft + 3, kHeaderHeight + kDumpRowHeight + 5});
        return true;
      },
  };
  for (size_t i = 0; i < memoryCases.size(); ++i)
    AddByteBoxSteps(steps, dialogs, core.data[kRamByte], memoryCases[i].typed, memory[i]);
  steps.push_back([&] {
    if (CQelForm* box = OpenForm<CQelForm>()) PostMessageW(box->hwnd, WM_CLOSE, kModalCancel, 0);
    if (AVRForm* d = OpenForm<AVRForm>()) PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
    return true;
  });
  DriveModal(steps);
  block->PropertyDialog(&CountChange, nullptr);
  FinishModalSteps();
  for (size_t i = 0; i < registerCases.size(); ++i) {
    const RegisterCase& c = registerCases[i];
    SCOPED_TRACE(std::string("register ") + Utf8(AsU16(c.typed)));
    EXPECT_TRUE(registers[i].open) << "the click opened the editor";
    EXPECT_EQ(registers[i].byte, c.byte);
    EXPECT_EQ(registers[i].messages, AvrMessages(c.message));
  }
  for (size_t i = 0; i < memoryCases.size(); ++i) {
    const MemoryCase& c = memoryCases[i];
    SCOPED_TRACE(std::string("RAM ") + Utf8(AsU16(c.typed)));
    EXPECT_EQ(memory[i].byte, c.byte);
    EXPECT_EQ(memory[i].open, !c.closes);
    EXPECT_EQ(memory[i].messages, AvrMessages(c.message));
    if (!c.closes) {
      EXPECT_EQ(memory[i].shown, u"22") << "the byte in force shows again";
    }
  }
}

// The character column, typed as a user types it: a character Windows-1251 has a byte for is written
// as that byte ("€" is 0x88); the minus sign, a full-width digit, an ideograph have none and are
// refused by name, the byte kept (they wrote 00 with no word), in the register tree's character
// editor and in the RAM view's "Правка байта" alike.
TEST_F(AvrDialogTest, DebuggerCharacterEditorsRefuseCharactersWithoutAByte) {
  using namespace avr::viewer;
  SetModel(u"ATmega328P", "PDIP");
  avr::AVR& core = *block->avr;
  core.r[2] = 0x41;
  constexpr uint16_t kRamByte = 0x10;  // the second row's first byte
  core.data[kRamByte] = 0x41;
  const auto refusal = [](const char16_t* named) {
    return u"Символ не записан в байт: символа " + std::u16string(named) + u" нет в кодировке Windows-1251";
  };
  struct Case {
    const wchar_t* typed;
    uint8_t byte;
    std::u16string message;
  };
  const std::vector<Case> cases = {
      {L"\u2212", 0x41, refusal(u"\"\u2212\" (U+2212)")},
      {L"\uFF15", 0x41, refusal(u"\"\uFF15\" (U+FF15)")},
      {L"\u4E2D", 0x41, refusal(u"\"\u4E2D\" (U+4E2D)")},
      {L"\u20AC", 0x88, u""},
  };
  std::vector<AvrEditSeen> registers(cases.size()), memory(cases.size());
  InstalledAppDialogs dialogs;
  std::vector<std::function<bool()>> steps = {
      [&] {  // the debugger page: r2's character typed over, left with Enter
        AVRForm* d = DebuggerPage();
        if (!d) return false;
        RegViewer* tree = d->debugger->registerTree;
        RegViewer::Node* row = AvrRegisterRow(tree, u"r2");
        int top = 0, indent = 0;
        if (!row || !IsWindowVisible(tree->hwnd) || !tree->RowPlace(row, &top, &indent)) return false;
        const int width = tree->GetClientWidth();
        for (size_t i = 0; i < cases.size(); ++i) {
          dialogs.messages.clear();
          UserClick(tree->hwnd, {width - kDecimalFromRight + (kPartCharacter - kPartDecimal) * kValueColumnWidth + 10,
                                 top + kRowHeight / 2});
          registers[i].open = tree->editor != nullptr;
          UserType(cases[i].typed);
          UserPress(VK_RETURN);
          user_mouse::RunLoopFor(50);
          registers[i].byte = core.r[2];
          registers[i].messages = dialogs.messages;
        }
        UpdateWindow(d->debugger->ramView->hwnd);
        UserClickReleasedInLoop(d->debugger->ramView->hwnd,
                                {kCharactersLeft + 1, kHeaderHeight + kDumpRowHeight + 5});
        return true;
      },
  };
  for (size_t i = 0; i < cases.size(); ++i)
    AddByteBoxSteps(steps, dialogs, core.data[kRamByte], cases[i].typed, memory[i]);
  steps.push_back([&] {
    if (CQelForm* box = OpenForm<CQelForm>()) PostMessageW(box->hwnd, WM_CLOSE, kModalCancel, 0);
    if (AVRForm* d = OpenForm<AVRForm>()) PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
    return true;
  });
  DriveModal(steps);
  block->PropertyDialog(&CountChange, nullptr);
  FinishModalSteps();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(Utf8(AsU16(c.typed)));
    EXPECT_TRUE(registers[i].open) << "the click opened the register's character editor";
    EXPECT_EQ(registers[i].byte, c.byte);
    EXPECT_EQ(registers[i].messages, AvrMessages(c.message));
    EXPECT_EQ(memory[i].byte, c.byte);
    EXPECT_EQ(memory[i].open, !c.message.empty());
    EXPECT_EQ(memory[i].messages, AvrMessages(c.message));
    if (!c.message.empty()) {
      EXPECT_EQ(memory[i].shown, u"A") << "the byte in force shows again";
    }
  }
}

// The input editor ("Правка входа") of the dialog opened by the editor's Properties command: OK
// with the name and the pin as they showed changes nothing, so the scheme stays unmarked and the
// undo list as it was, while the dialog is open and after it; another pin marks the scheme while
// the dialog is still open and is one undo step that gives the input its pin back.
TEST_F(AvrDialogTest, TheInputEditorConfirmedAsItShowedMarksNothing) {
  SetModel(u"ATmega328P", "PDIP");
  block->SetInputCount(1);
  block->inputs[0]->SetName(u"Кнопка");
  block->inputs[0]->SetDescription(u"PB1,OC1A,PCINT1");
  block->id = 1;  // as a scheme read back numbers its blocks
  block->flags |= blk::BLOCK_SELECTED;
  block->FitToPorts();  // as the program leaves a block whose ports it named
  EditorForm::PushUndo(editor, true);
  EditorForm::MarkModified(editor, false);
  const int undo = UndoCount();
  std::string before;  // the scheme as the opening that changes it finds it
  for (const int32_t pin : {0, 16}) {  // 0: as it showed
    SCOPED_TRACE(pin ? "another pin" : "as it showed");
    before = SchemeRecord(editor->scheme);
    bool markedWhileOpen = false;
    DriveModal({[&] {
                  AVRForm* d = OpenForm<AVRForm>();
                  if (!d || !d->ready) return false;
                  d->inputList->SelectItem(0);
                  PostMessageW(d->hwnd, WM_COMMAND, kCmdAvrInputEdit, 0);
                  return true;
                },
                [&] {
                  auto* box = OpenForm<AvrPortBox>();
                  if (!box) return false;
                  for (LRESULT i = 0; pin && i < box->pinList->Send(CB_GETCOUNT); ++i)
                    if (box->pinList->Send(CB_GETITEMDATA, static_cast<WPARAM>(i)) == pin)
                      box->pinList->Send(CB_SETCURSEL, static_cast<WPARAM>(i));
                  SendMessageW(box->okButton->hwnd, BM_CLICK, 0, 0);
                  return true;
                },
                [&] {
                  AVRForm* d = OpenForm<AVRForm>();
                  if (!d || OpenForm<AvrPortBox>()) return false;
                  user_mouse::RunLoopFor(100);  // the editor looks at the change once its loop runs
                  markedWhileOpen = editor->modified;
                  PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
                  return true;
                }});
    SendMessageW(TheMainForm()->hwnd, WM_COMMAND, CMD_PROPERTIES, 0);
    FinishModalSteps();
    EXPECT_EQ(markedWhileOpen, pin != 0);
    EXPECT_EQ(editor->modified, pin != 0);
    EXPECT_EQ(UndoCount(), undo + (pin ? 1 : 0));
    EXPECT_EQ(editor->undoHistory.position, 0);
  }
  ASSERT_EQ(editor->scheme->firstBlock->InputCount(), 1);
  EXPECT_EQ(Description(editor->scheme->firstBlock->inputs[0]), u"PB2,SS,OC1B,PCINT2");
  SendMessageW(editor->hwnd, WM_COMMAND, CMD_UNDO, 0);
  EXPECT_EQ(SchemeRecord(editor->scheme), before) << "the undo gives the input its pin back";
}

}  // namespace
