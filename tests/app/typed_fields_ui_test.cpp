// Numbers typed into the program's fields as a user types them (real clicks and keys): the whole
// text is one number or it is refused with a word and the value in force shown again; a number
// beyond a limit takes the limit; a step or a time constant refuses what is not above zero. One
// table of typed texts per kind of field; each row opens the dialog, types, leaves the field with
// Tab, closes the dialog with a real click and reads back what it applied.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "analysis/circuit_dialog.h"
#include "analysis/ht_setup_dialog.h"
#include "analysis/opt_dialog.h"
#include "analysis/phase_portrait_setup_dialog.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/report_list.h"
#include "app_test_env.h"
#include "blocks/arithmetic.h"
#include "blocks/comment.h"
#include "blocks/counters.h"
#include "blocks/limits.h"
#include "blocks/math_functions.h"
#include "codegen/select_language_dialog.h"
#include "comm/packet_item_dialog_ui.h"
#include "comm/uart.h"
#include "model/macro.h"
#include "model/macro_ui.h"
#include "model/variables.h"
#include "platform/wide.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "support/window_text_ui.h"
#include "ui/buttons.h"
#include "ui/framework.h"
#include "ui/list_controls.h"
#include "ui/ribbon.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"

namespace {

constexpr double kMaxDouble = std::numeric_limits<double>::max();
// The value the field held before the user typed: what a refused text leaves in force.
constexpr double kKept = std::numeric_limits<double>::quiet_NaN();

std::string TypedName(const wchar_t* typed) {
  std::string s = "\"";
  for (const wchar_t* c = typed; *c; ++c) s += *c < 128 ? static_cast<char>(*c) : '?';
  return s + "\"";
}

std::u16string NotANumber(const char16_t* typed) { return u"Введено не число: \"" + std::u16string(typed) + u"\""; }

// The first spin edit below `parent`, in window order.
CQelSpinEdit* FirstSpinEdit(HWND parent) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (auto* spin = dynamic_cast<CQelSpinEdit*>(GetQelObject(child))) return spin;
    if (CQelSpinEdit* deeper = FirstSpinEdit(child)) return deeper;
  }
  return nullptr;
}

// The push button of that caption below `parent`.
HWND ButtonCalled(HWND parent, const char16_t* caption) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (dynamic_cast<CQelButton*>(GetQelObject(child)) && WindowText(child) == caption) return child;
    if (HWND deeper = ButtonCalled(child, caption)) return deeper;
  }
  return nullptr;
}

void ClickMiddleOf(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  UserClick(window, {r.right / 2, r.bottom / 2});
}

// Keys a user presses, queued for the dialog's own loop, which pre-translates Tab and Enter as it
// does for every user.
void QueueKey(WORD key, bool withShift = false) {
  if (withShift) user_keys::SendKey(VK_SHIFT, false);
  user_keys::SendKey(key, false);
  user_keys::SendKey(key, true);
  if (withShift) user_keys::SendKey(VK_SHIFT, true);
}

// A field of a dialog as the user meets it.
struct Field {
  const char* name;
  std::function<void()> runDialog;  // opens the dialog and returns once it has closed
  std::function<CQelSpinEdit*()> find;  // the field in the open dialog, ready to type in; null until then
  const char16_t* closeWith;          // the caption of the button that closes it (null: Escape)
  std::function<double()> applied;    // what the dialog applied once closed (null: the field's value)
};

// What the field and the user saw.
struct Outcome {
  double before = 0;     // the field's value when the dialog opened
  std::u16string shown;  // the field's text once the user left it
  double inForce = 0;    // its value then
  double applied = 0;    // what the dialog applied
  std::vector<std::u16string> messages;
};

// The user clicks into the field, selects what it shows, types over it, leaves it with Tab and
// closes the dialog with a click on its button.
Outcome TypeIntoField(const Field& field, const wchar_t* typed) {
  InstalledAppDialogs dialogs;
  Outcome out;
  CQelSpinEdit* spin = nullptr;
  HWND closeButton = nullptr;
  DriveModal({
      [&] {
        spin = field.find();
        if (!spin || !IsWindowVisible(spin->hwnd) || !IsWindowEnabled(spin->hwnd)) return false;
        out.before = spin->GetValue();
        ClickMiddleOf(spin->hwnd);
        return true;
      },
      [&] {
        QueueKey(VK_END);
        QueueKey(VK_HOME, true);
        QueueKey(VK_BACK);
        for (const wchar_t* c = typed; *c; ++c) SendTypedChar(*c);
        // Typing needs no loop of its own; Tab does, so it waits for the dialog's.
        const DWORD start = GetTickCount();
        while (WindowText(spin->hwnd) != AsU16(typed) && GetTickCount() - start < 2000) user_mouse::RunLoopFor(10);
        QueueKey(VK_TAB);
        return true;
      },
      [&] { return spin->Send(EM_GETMODIFY) == 0; },  // taken over (or refused and shown again)
      [&] {
        out.shown = WindowText(spin->hwnd);
        out.inForce = spin->GetValue();
        if (!field.closeWith) {
          QueueKey(VK_ESCAPE);
          return true;
        }
        closeButton = ButtonCalled(GetAncestor(spin->hwnd, GA_ROOT), field.closeWith);
        if (!closeButton) return false;
        RECT r;
        GetClientRect(closeButton, &r);
        user_mouse::MoveTo(closeButton, {r.right / 2, r.bottom / 2});
        user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
        return true;
      },
      // The button comes up in the dialog's own loop, which must see the result the click posts.
      [&] {
        if (closeButton) user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
        return true;
      },
  });
  field.runDialog();
  const DWORD start = GetTickCount();
  while (!ModalStepsDone() && GetTickCount() - start < 5000) user_mouse::RunLoopFor(20);
  PumpPending();
  EXPECT_TRUE(ModalStepsDone()) << field.name << " " << TypedName(typed);
  out.applied = field.applied ? field.applied() : out.inForce;
  out.messages = dialogs.messages;
  return out;
}

struct TypedCase {
  size_t field;
  const wchar_t* typed;
  double applied;
  std::u16string message;  // empty: none
};

void RunCases(const std::vector<Field>& fields, const std::vector<TypedCase>& cases) {
  for (const TypedCase& c : cases) {
    const Field& field = fields[c.field];
    const std::string name = std::string(field.name) + " " + TypedName(c.typed);
    const Outcome out = TypeIntoField(field, c.typed);
    const double expected = std::isnan(c.applied) ? out.before : c.applied;
    EXPECT_EQ(out.applied, expected) << name;
    EXPECT_EQ(out.inForce, expected) << name << ": the field shows what is applied, " << std::string(out.shown.begin(), out.shown.end());
    if (c.message.empty()) {
      EXPECT_TRUE(out.messages.empty()) << name;
    } else {
      ASSERT_EQ(out.messages.size(), 1u) << name;
      EXPECT_EQ(out.messages[0], c.message) << name;
    }
  }
}

// The block dialogs on blocks of a harness scheme.
class TypedBlockFieldsTest : public ::testing::Test {
 protected:
  template <typename Dialog>
  static std::function<CQelSpinEdit*()> Member(CQelSpinEdit* Dialog::*member) {
    return [member]() -> CQelSpinEdit* {
      Dialog* open = OpenForm<Dialog>();
      return open ? open->*member : nullptr;
    };
  }
  static CQelSpinEdit* InOpenBlockDialog() {
    BlockDialog* open = OpenForm<BlockDialog>();
    return open ? FirstSpinEdit(open->hwnd) : nullptr;
  }
  BlockHarness h;
};

// Whole-number fields: letters, a fraction or letters after the number are refused; an overflow
// takes the field's limit. The summator keeps its five inputs and the link into its fifth.
TEST_F(TypedBlockFieldsTest, WholeNumberFields) {
  auto* summator = h.Add<blk::Summator>();
  summator->SetInputCount(5);
  auto* source = h.Add<blk::Summator>();
  Link(source, summator, 4);
  auto* length = h.Add<blk::Math_len>();
  auto* coder = h.Add<blk::Coder>();
  auto* comment = h.Add<blk::Comment>();
  blk::UARTTransmitter* tx = h.Add<blk::UARTTransmitter>();
  DataPacket* packet = tx->AddPacket(true, u"send");
  DataPacket::Item* constant = packet->AddItem();
  constant->SetType(PACKET_INT, 16);
  constant->SetConstantInt(7);
  DataPacket::Item* checksum = packet->AddItem();  // at offset 2: its sum may start at 0 … 2
  checksum->SetType(PACKET_UINT, 8);
  DataPacketItemDialog* itemDialog = nullptr;
  auto runItem = [&itemDialog](DataPacket::Item* item, bool asChecksum) {
    return [&itemDialog, item, asChecksum] {
      itemDialog = new DataPacketItemDialog(TheMainForm(), nullptr, item);
      if (asChecksum) {
        itemDialog->kindBox->Send(CB_SETCURSEL, PACKET_ARG_CHECKSUM);
        SendMessageW(itemDialog->hwnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(itemDialog->kindBox->hwnd));
      }
      itemDialog->ShowModal();
      itemDialog = nullptr;
    };
  };
  const std::vector<Field> fields = {
      {"summator inputs", [&] { summator->PropertyDialog(nullptr, nullptr); }, InOpenBlockDialog, u"OK",
       [&] { return static_cast<double>(summator->InputCount()); }},
      {"vector length", [&] { length->PropertyDialog(nullptr, nullptr); }, InOpenBlockDialog, u"OK",
       [&] { return static_cast<double>(length->InputCount()); }},
      {"coder ports", [&] { coder->PropertyDialog(nullptr, nullptr); }, InOpenBlockDialog, u"OK",
       [&] { return static_cast<double>(coder->InputCount()); }},
      {"comment width", [&] { comment->PropertyDialog(nullptr, nullptr); }, InOpenBlockDialog, u"OK",
       [&] { return static_cast<double>(comment->width); }},
      {"checksum start offset", runItem(checksum, true), Member(&DataPacketItemDialog::startOffsetEdit), u"Отмена",
       nullptr},
      {"integer constant", runItem(constant, false), Member(&DataPacketItemDialog::decimalEdit), u"Отмена", nullptr},
  };
  const double limitedInputs = limits::kMaxUserInputCount;
  RunCases(fields, {
                       {0, L"abc", kKept, NotANumber(u"abc")},
                       {0, L"5abc", kKept, NotANumber(u"5abc")},
                       {0, L"2.5", kKept, u"Введено не целое число: \"2.5\""},
                       {0, L"1e400", limitedInputs, u""},
                       {0, L"5", 5, u""},
                       {1, L"abc", kKept, NotANumber(u"abc")},
                       {1, L"3", 3, u""},
                       {2, L"abc", kKept, NotANumber(u"abc")},
                       {2, L"-1e400", 2, u""},
                       {3, L"abc", kKept, NotANumber(u"abc")},
                       {3, L"200", 200, u""},
                       {4, L"1e400", 2, u""},
                       {4, L"-1e400", 0, u""},
                       {4, L"x1", kKept, NotANumber(u"x1")},
                       {5, L"1e400", 127, u""},  // an INT16 constant keeps one signed byte
                       {5, L"-1e400", -128, u""},
                       {5, L"12 3", kKept, NotANumber(u"12 3")},
                   });
  ASSERT_EQ(summator->InputCount(), 5);
  EXPECT_EQ(summator->inputs[4]->connected, source->outputs[0]) << "the fifth input keeps its link";
}

// Real-valued block fields: the macro's own tick (which must be above zero) and the UART levels.
TEST_F(TypedBlockFieldsTest, RealFieldsOfBlocks) {
  auto* macro = static_cast<blk::Macro*>(h.Create("Macro"));
  ASSERT_NE(macro, nullptr);
  macro->ownTick = 0.002;
  auto* rx = h.Add<blk::UARTReceiver>();
  auto uartLevel = [] {
    BlockDialog* open = OpenForm<BlockDialog>();
    return open ? FirstSpinEdit(open->hwnd) : nullptr;
  };
  const std::vector<Field> fields = {
      {"macro own tick", [&] { macro->PropertyDialog(nullptr, nullptr); },
       Member(&blk::MacroPropertyDialog::tickEdit), u"OK", [&] { return macro->ownTick; }},
      {"UART level 0", [&] { rx->PropertyDialog(nullptr, nullptr); }, uartLevel, u"OK", [&] { return rx->line.level0; }},
  };
  const std::u16string notPositive = u"Такт расчета должен больше нуля!";
  RunCases(fields, {
                       {0, L"abc", kKept, NotANumber(u"abc")},
                       {0, L"-1", kKept, notPositive},
                       {0, L"0", kKept, notPositive},
                       {0, L"-1e400", kKept, notPositive},
                       {0, L"1e400", 1000, u""},
                       {0, L"0,004", 0.004, u""},
                       {1, L"abc", kKept, NotANumber(u"abc")},
                       {1, L"0.5x", kKept, NotANumber(u"0.5x")},
                       {1, L"1e400", kMaxDouble, u""},
                       {1, L" -0,5 ", -0.5, u""},
                   });
}

// The fields of the analysis dialogs and the value box of a scheme variable, on a scheme with
// view points and a variable.
class TypedAnalysisFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    CloseAllChildren();
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->LoadFromFile(FixturePath("phase_portrait/oscillator_k.dalv").c_str()));
    savedStep = g_calcStep;
    savedPeriod = g_calcPeriod;
  }
  void TearDown() override {
    CloseAllChildren();
    g_calcStep = savedStep;
    g_calcPeriod = savedPeriod;
    if (CQelRibbonCategory* start = main->firstCategory->next->next) start->Select(true);
  }
  std::function<void()> Command(int command) {
    return [this, command] { SendMessageW(main->hwnd, WM_COMMAND, static_cast<WPARAM>(command), 0); };
  }
  template <typename Dialog>
  static std::function<CQelSpinEdit*()> Member(CQelSpinEdit* Dialog::*member,
                                               std::function<bool(Dialog*)> prepare = nullptr) {
    return [member, prepare]() -> CQelSpinEdit* {
      Dialog* open = OpenForm<Dialog>();
      if (!open || !open->created) return nullptr;
      // What the user does first; the field is looked for once the dialog has followed it.
      if (prepare && prepare(open)) return nullptr;
      return open->*member;
    };
  }

  MainForm* main = nullptr;
  EditorForm* editor = nullptr;
  double savedStep = 0, savedPeriod = 0;
};

TEST_F(TypedAnalysisFieldsTest, RealFieldsOfAnalysesAndVariables) {
  SchemeVariable* k = editor->scheme->variables->first;
  ASSERT_NE(k, nullptr);
  auto editVariable = [this] {
    main->variablesList->SelectItem(0);
    SendMessageW(main->hwnd, WM_COMMAND, CMD_EDIT_VARIABLE, 0);
  };
  auto valueBox = []() -> CQelSpinEdit* {
    HWND modal = GetModalWindow();
    return modal ? FirstSpinEdit(modal) : nullptr;
  };
  const std::vector<Field> fields = {
      {"variable value", editVariable, valueBox, u"OK", [k] { return k->value; }},
      {"transient step", Command(CMD_TRANSIENT), Member(&HtSetupDialog::stepEdit), u"Отмена", nullptr},
      {"transient period", Command(CMD_TRANSIENT), Member(&HtSetupDialog::periodEdit), u"Отмена", nullptr},
      {"sweep from", Command(CMD_PHASE_PORTRAIT),
       Member<PhasePortraitSetupDialog>(&PhasePortraitSetupDialog::fromEdit,
                                        [](PhasePortraitSetupDialog* d) {
                                          if (d->tabs->activeTab == 1 && d->sweepRadio->IsChecked() &&
                                              GetSelectedItem(d->variableList) == 0)
                                            return false;
                                          d->tabs->SetActiveTab(1);
                                          if (!d->sweepRadio->IsChecked()) d->sweepRadio->Click();
                                          d->variableList->SelectItem(0);
                                          return true;
                                        }),
       u"Отмена", nullptr},
  };
  RunCases(fields, {
                       {0, L"2 3", kKept, NotANumber(u"2 3")},
                       {0, L"abc", kKept, NotANumber(u"abc")},
                       {0, L"", kKept, u""},
                       {0, L"2,5", 2.5, u""},
                       {1, L"0.0015x", kKept, NotANumber(u"0.0015x")},
                       {2, L"0.0015x", kKept, NotANumber(u"0.0015x")},
                   });
  RunCases(fields, {{3, L"abc", kKept, NotANumber(u"abc")}, {3, L"1,5", 1.5, u""}});
}

// Steps and time constants must be above zero: what is not is refused with the dialog's own
// message, as typed (the field's least value is no answer); a number too large takes the largest.
TEST_F(TypedAnalysisFieldsTest, StepsAndTimeConstantsAboveZero) {
  const std::vector<Field> fields = {
      {"code period", Command(CMD_GENERATE_CODE), Member(&SelectCodeLanguageDialog::periodEdit), u"Отмена", nullptr},
      {"optimisation step", Command(CMD_OPTIMIZATION), Member(&OptDialog::stepEdit), nullptr, nullptr},
      {"controller time constant", Command(CMD_SYNTHESIZE_CONTROLLER), Member(&CircuitDialog::controllerTimeEdit),
       u"Отмена", nullptr},
  };
  const std::u16string codePositive = u"Шаг расчета должен быть строго больше нуля!";
  const std::u16string optPositive = u"Такт расчета должен больше нуля!";
  const std::u16string timePositive = u"Постоянная времени должна быть больше нуля!";
  RunCases(fields, {
                       {0, L"abc", kKept, NotANumber(u"abc")},
                       {0, L"", kKept, u""},
                       {0, L"-1e400", kKept, codePositive},
                       {0, L"1e400", 100, u""},
                       {1, L"-1", kKept, optPositive},
                       {1, L"0", kKept, optPositive},
                       {1, L"abc", kKept, NotANumber(u"abc")},
                       {1, L"", kKept, u""},
                       {2, L"abc", kKept, NotANumber(u"abc")},
                       {2, L"0", kKept, timePositive},
                       {2, L"-1", kKept, timePositive},
                   });
}

}  // namespace
