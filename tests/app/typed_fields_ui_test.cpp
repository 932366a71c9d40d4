// Numbers typed into the program's fields as a user types them (real clicks and keys): the whole
// text is one number or it is refused with a word and the value in force shown again; a number
// beyond a limit takes the limit, one beyond a double is refused; a step or a time constant refuses
// what is not above zero. One
// table of typed texts per kind of field; each row opens the dialog, types, leaves the field with
// Tab, closes the dialog with a real click and reads back what it applied.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "analysis/circuit_dialog.h"
#include "analysis/ht_setup_dialog.h"
#include "analysis/opt_dialog.h"
#include "analysis/optimisation.h"
#include "analysis/phase_portrait.h"
#include "analysis/phase_portrait_form.h"
#include "analysis/phase_portrait_setup_dialog.h"
#include "analysis/transient_run.h"
#include "app/block_dialog.h"
#include "app/commands.h"
#include "app/custom_mdi_child.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/program_notifier.h"
#include "app/report_list.h"
#include "app_test_env.h"
#include "comm_host_ui.h"
#include "blocks/arithmetic.h"
#include "blocks/comment.h"
#include "blocks/counters.h"
#include "blocks/limits.h"
#include "blocks/linear.h"
#include "blocks/math_functions.h"
#include "blocks/moving_average.h"
#include "blocks/sampling.h"
#include "blocks/quadrature.h"
#include "blocks/tables.h"
#include "blocks/tables_ui.h"
#include "codegen/code_viewer.h"
#include "codegen/generation_choices.h"
#include "codegen/select_language_dialog.h"
#include "comm/dll_block.h"
#include "comm/packet_dialog_ui.h"
#include "comm/packet_item_dialog_ui.h"
#include "comm/plugin.h"
#include "comm/uart.h"
#include "model/format.h"
#include "model/macro.h"
#include "model/macro_ui.h"
#include "model/notifier.h"
#include "model/text.h"
#include "model/typed_number.h"
#include "model/variables.h"
#include "platform/wide.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/opt_settings_guard.h"
#include "support/variable_names.h"
#include "support/user_keys_ui.h"
#include "support/window_text_ui.h"
#include "ui/buttons.h"
#include "ui/clipboard_text.h"
#include "ui/framework.h"
#include "ui/grid.h"
#include "ui/list_controls.h"
#include "ui/ribbon.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"

namespace {

// The value the field held before the user typed: what a refused text leaves in force.
constexpr double kKept = std::numeric_limits<double>::quiet_NaN();

std::string TypedName(const wchar_t* typed) {
  std::string s = "\"";
  for (const wchar_t* c = typed; *c; ++c) s += *c < 128 ? static_cast<char>(*c) : '?';
  return s + "\"";
}

std::u16string NotANumber(const char16_t* typed) { return u"Введено не число: \"" + std::u16string(typed) + u"\""; }
std::u16string NotFinite(const char16_t* typed) {
  return u"Введено не конечное число: \"" + std::u16string(typed) + u"\"";
}
std::u16string TooSmallForTheField(const char16_t* typed) {
  return u"Введено число, слишком малое для поля (оно стало бы 0): \"" + std::u16string(typed) + u"\"";
}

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

// The first editable drop-down list below `parent`, in window order.
HWND FirstEditableList(HWND parent) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (dynamic_cast<CQelComboBox*>(GetQelObject(child)) && (GetWindowLongW(child, GWL_STYLE) & 3) == CBS_DROPDOWN)
      return child;
    if (HWND deeper = FirstEditableList(child)) return deeper;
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

// What the user does after typing in a dialog that stays open between the cases of its table.
enum class Act { kOk, kNothing, kArrowUp, kEnter };

// A text the user pastes over a field's: put on the clipboard, then Ctrl+V.
struct Pasted {
  const wchar_t* text;
};

// One row of such a table: a text typed over a field's (null: none), an act, and what followed.
struct SessionCase {
  SessionCase(size_t f, const wchar_t* t, Act a, std::u16string m, std::u16string s = u"", bool c = false,
              const char16_t* b = nullptr, int focus = -1)
      : field(f), typed(t), act(a), message(std::move(m)), shown(std::move(s)), closes(c), button(b),
        focusField(focus) {}
  SessionCase(size_t f, Pasted p, Act a, std::u16string m, std::u16string s = u"", bool c = false)
      : SessionCase(f, p.text, a, std::move(m), std::move(s), c) {
    pasted = true;
  }
  size_t field;
  const wchar_t* typed;
  bool pasted = false;     // the text comes from the clipboard, not from the keys
  Act act;
  std::u16string message;  // empty: none
  std::u16string shown;    // the field's text afterwards; empty: the typed text
  bool closes;             // the act closed the dialog
  const char16_t* button;  // the button clicked for kOk; null: the session's
  int focusField;          // the field the user is put back into; -1: this one
};

// A dialog that one table of cases drives from its opening to its close.
struct DialogSession {
  const char* name;
  std::function<void()> runDialog;               // opens the dialog and returns once it has closed
  std::vector<std::function<HWND()>> fields;     // a field to click into, null until it is there
  const char16_t* okCaption;                     // the button the user clicks to accept
};

struct SessionOutcome {
  std::vector<std::u16string> messages;
  bool open = false;    // the dialog still open
  HWND focus = nullptr;  // where the keyboard focus is
  std::u16string shown;
};

struct SessionRecord {
  std::vector<SessionOutcome> outcomes;
  std::vector<std::u16string> saidAfterwards;  // messages once the last case was answered
};

bool IsOpenDialog(HWND root) {
  auto* form = dynamic_cast<CQelForm*>(GetQelObject(root));
  return root && IsWindow(root) && IsWindowVisible(root) && form && !form->closing;
}

// Runs the session: each case clicks into its field, types over it with real keys, acts with the
// real mouse and waits until the dialog has answered. A dialog still open after the last case is
// closed with Escape. The outcome of each case, in order.
SessionRecord RunSession(const DialogSession& session, const std::vector<SessionCase>& cases) {
  InstalledAppDialogs dialogs;
  // The engine's messages (a block's checks) reach the recorded boxes, as in the program.
  ProgramNotifier programNotifier;
  Notifier* const previousNotifier = SetNotifier(&programNotifier);
  SessionRecord record;
  std::vector<SessionOutcome>& outcomes = record.outcomes;
  outcomes.resize(cases.size());
  std::vector<std::function<bool()>> steps;
  HWND root = nullptr, field = nullptr, button = nullptr;
  size_t messagesBefore = 0;
  DWORD actedAt = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const SessionCase& c = cases[i];
    steps.push_back([&, i, c] {
      field = session.fields[c.field]();
      if (!field || !IsWindowVisible(field) || !IsWindowEnabled(field)) return false;
      root = GetAncestor(field, GA_ROOT);
      messagesBefore = dialogs.messages.size();
      if (c.typed) ClickMiddleOf(field);
      return true;
    });
    if (c.typed) {
      steps.push_back([&, c] {
        QueueKey(VK_END);
        QueueKey(VK_HOME, true);
        QueueKey(VK_BACK);
        if (c.pasted) {
          const std::u16string text = AsU16(c.typed);
          if (!WriteClipboardText(root, text.c_str(), text.size())) return false;
          UserPress('V', {VK_CONTROL});
        } else {
          for (const wchar_t* t = c.typed; *t; ++t) SendTypedChar(*t);
        }
        const DWORD start = GetTickCount();
        while (WindowText(field) != AsU16(c.typed) && GetTickCount() - start < 2000) user_mouse::RunLoopFor(10);
        return true;
      });
    }
    steps.push_back([&, i, c] {
      if (c.act == Act::kOk) {
        button = ButtonCalled(root, c.button ? c.button : session.okCaption);
        if (!button) return false;
        RECT r;
        GetClientRect(button, &r);
        // Left and right of the middle by turns: two quick clicks at one place are a double click.
        user_mouse::MoveTo(button, {r.right / 2 + (i % 2 ? 10 : -10), r.bottom / 2});
        user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
      } else if (c.act == Act::kArrowUp) {
        auto* spin = dynamic_cast<CQelSpinEdit*>(GetQelObject(field));
        if (!spin) return false;
        ClickSpinArrow(spin, true);
      } else if (c.act == Act::kEnter) {
        QueueKey(VK_RETURN);
      }
      return true;
    });
    steps.push_back([&, c] {
      if (c.act == Act::kOk) user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
      actedAt = GetTickCount();
      return true;
    });
    // The answer: the dialog closed or said something, or it has had the time to show what it does.
    steps.push_back([&, i, c] {
      const bool said = dialogs.messages.size() > messagesBefore;
      const DWORD wait = c.closes || !c.message.empty() ? 1500 : 100;
      if (IsOpenDialog(root) && !said && GetTickCount() - actedAt < wait) return false;
      user_mouse::RunLoopFor(30);  // what the answer posted
      SessionOutcome& out = outcomes[i];
      out.messages.assign(dialogs.messages.begin() + static_cast<std::ptrdiff_t>(messagesBefore),
                          dialogs.messages.end());
      out.open = IsOpenDialog(root);
      out.focus = GetFocus();
      if (out.open) out.shown = WindowText(field);
      messagesBefore = dialogs.messages.size();
      return true;
    });
  }
  steps.push_back([&] {
    // Also when a case never found its field: the dialog must close for the test to go on.
    if (!root) root = GetModalWindow();
    if (IsOpenDialog(root)) QueueKey(VK_ESCAPE);
    return true;
  });
  steps.push_back([&] {
    // A dialog that took a value it should have refused (a step of 1e-12 s) started a run that
    // would last for ever: it is stopped, and the outcomes say what went wrong.
    for (CustomMDIChild* child : TheMainForm()->Children()) child->RequestStop();
    return true;
  });

  DriveModal(std::move(steps));
  session.runDialog();
  const DWORD start = GetTickCount();
  while (!ModalStepsDone() && GetTickCount() - start < 3000 + 1000 * cases.size()) user_mouse::RunLoopFor(20);
  PumpPending();
  // What the command said once its dialog had closed (an editor checks the block again).
  record.saidAfterwards.assign(dialogs.messages.begin() + static_cast<std::ptrdiff_t>(messagesBefore),
                               dialogs.messages.end());
  SetNotifier(previousNotifier);
  EXPECT_TRUE(ModalStepsDone()) << session.name;
  return record;
}

// Runs the session and checks every case's outcome.
void ExpectSession(const DialogSession& session, const std::vector<SessionCase>& cases) {
  const SessionRecord record = RunSession(session, cases);
  const std::vector<SessionOutcome>& outcomes = record.outcomes;
  for (const std::u16string& said : record.saidAfterwards)
    ADD_FAILURE() << session.name << " said afterwards: " << Utf8(said);
  for (size_t i = 0; i < cases.size(); ++i) {
    const SessionCase& c = cases[i];
    const SessionOutcome& out = outcomes[i];
    const std::string name = std::string(session.name) + " #" + std::to_string(i) + " " +
                             (c.typed ? TypedName(c.typed) : std::string("(nothing typed)"));
    EXPECT_EQ(!out.open, c.closes) << name;
    if (c.message.empty()) {
      EXPECT_TRUE(out.messages.empty()) << name << ": " << (out.messages.empty() ? "" : Utf8(out.messages[0]));
    } else {
      EXPECT_EQ(out.messages, std::vector<std::u16string>{c.message}) << name;
    }
    if (c.closes) continue;
    const std::u16string shown = c.shown.empty() && c.typed ? AsU16(c.typed) : c.shown;
    EXPECT_EQ(Utf8(out.shown), Utf8(shown)) << name;
    if (!c.message.empty() || c.act == Act::kOk) {
      const HWND expected = session.fields[c.focusField < 0 ? c.field : static_cast<size_t>(c.focusField)]();
      EXPECT_TRUE(out.focus && (out.focus == expected || GetParent(out.focus) == expected))
          << name << ": back in the field (or its edit)";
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

// Whole-number fields: letters, a fraction or letters after the number are refused; a number
// beyond the field's limit takes the limit, one beyond a double is refused. The summator keeps its
// five inputs and the link into its fifth.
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
                       {0, L"1e400", kKept, NotFinite(u"1e400")},
                       {0, L"1e10", limitedInputs, u""},
                       {0, L"5", 5, u""},
                       {1, L"abc", kKept, NotANumber(u"abc")},
                       {1, L"3", 3, u""},
                       {2, L"abc", kKept, NotANumber(u"abc")},
                       {2, L"-1e400", kKept, NotFinite(u"-1e400")},
                       {2, L"-7", 2, u""},
                       {3, L"abc", kKept, NotANumber(u"abc")},
                       {3, L"200", 200, u""},
                       {4, L"1e400", kKept, NotFinite(u"1e400")},
                       {4, L"9", 2, u""},
                       {4, L"-1e400", kKept, NotFinite(u"-1e400")},
                       {4, L"-9", 0, u""},
                       {4, L"x1", kKept, NotANumber(u"x1")},
                       {5, L"1e400", kKept, NotFinite(u"1e400")},
                       {5, L"1000", 127, u""},  // an INT16 constant keeps one signed byte
                       {5, L"-1e400", kKept, NotFinite(u"-1e400")},
                       {5, L"-1000", -128, u""},
                       {5, L"12 3", kKept, NotANumber(u"12 3")},
                   });
  ASSERT_EQ(summator->InputCount(), 5);
  EXPECT_EQ(summator->inputs[4]->connected, source->outputs[0]) << "the fifth input keeps its link";
}

// Values a stored scheme gave beyond the fields' limits (the blocks run with them): each field shows
// its block's value, a text it refuses leaves that value in force, and OK keeps it. (The fields
// showed their limits, and OK stored them: a summator of 300 inputs lost 45 with their links.)
TEST_F(TypedBlockFieldsTest, ValuesBeyondTheLimitsStayThroughARefusedText) {
  auto* summator = h.Add<blk::Summator>();
  summator->SetInputCount(300);
  auto* source = h.Add<blk::Summator>();
  Link(source, summator, 299);
  auto* comment = h.Add<blk::Comment>();
  comment->width = 5000;
  auto* macro = static_cast<blk::Macro*>(h.Create("Macro"));
  ASSERT_NE(macro, nullptr);
  macro->ownTick = 5000;
  auto* tx = h.Add<blk::UARTTransmitter>();
  DataPacket* packet = tx->AddPacket(true, u"send");
  packet->interval = 1e20;
  auto runPacket = [tx, packet] {
    int changes = 0;
    BlockDialog* host = MakeCommHost(tx, &changes, false);
    RunDataPacketDialog(host, packet);
    DestroyWindow(host->hwnd);
  };
  const std::vector<Field> fields = {
      {"summator inputs", [&] { summator->PropertyDialog(nullptr, nullptr); }, InOpenBlockDialog, u"OK",
       [&] { return static_cast<double>(summator->InputCount()); }},
      {"comment width", [&] { comment->PropertyDialog(nullptr, nullptr); }, InOpenBlockDialog, u"OK",
       [&] { return static_cast<double>(comment->width); }},
      {"macro own tick", [&] { macro->PropertyDialog(nullptr, nullptr); },
       Member(&blk::MacroPropertyDialog::tickEdit), u"OK", [&] { return macro->ownTick; }},
      {"packet interval", runPacket, Member(&DataPacketDialog::intervalEdit), u"OK",
       [packet] { return packet->interval; }},
  };
  const double held[] = {300, 5000, 5000, 1e20};
  for (size_t i = 0; i < fields.size(); ++i) {
    const Outcome out = TypeIntoField(fields[i], L"abc");
    char16_t shown[kNumberBufferSize];
    FormatFieldNumber(held[i], shown);
    EXPECT_EQ(out.before, held[i]) << fields[i].name;
    EXPECT_EQ(Utf8(out.shown), Utf8(shown)) << fields[i].name;
    EXPECT_EQ(out.inForce, held[i]) << fields[i].name;
    EXPECT_EQ(out.applied, held[i]) << fields[i].name;
    EXPECT_EQ(out.messages, std::vector<std::u16string>{NotANumber(u"abc")}) << fields[i].name;
  }
  EXPECT_EQ(summator->inputs[299]->connected, source->outputs[0]) << "the last input keeps its link";
}

// Real-valued block fields: the macro's own tick and a packet's sending interval (both must be
// above zero) and the UART levels.
TEST_F(TypedBlockFieldsTest, RealFieldsOfBlocks) {
  auto* macro = static_cast<blk::Macro*>(h.Create("Macro"));
  ASSERT_NE(macro, nullptr);
  macro->ownTick = 0.002;
  auto* rx = h.Add<blk::UARTReceiver>();
  auto* tx = h.Add<blk::UARTTransmitter>();
  DataPacket* packet = tx->AddPacket(true, u"send");
  auto runPacket = [tx, packet] {
    int changes = 0;
    BlockDialog* host = MakeCommHost(tx, &changes, false);
    RunDataPacketDialog(host, packet);
    DestroyWindow(host->hwnd);
  };
  auto uartLevel = [] {
    BlockDialog* open = OpenForm<BlockDialog>();
    return open ? FirstSpinEdit(open->hwnd) : nullptr;
  };
  const std::vector<Field> fields = {
      {"macro own tick", [&] { macro->PropertyDialog(nullptr, nullptr); },
       Member(&blk::MacroPropertyDialog::tickEdit), u"OK", [&] { return macro->ownTick; }},
      {"UART level 0", [&] { rx->PropertyDialog(nullptr, nullptr); }, uartLevel, u"OK", [&] { return rx->line.level0; }},
      {"packet interval", runPacket, Member(&DataPacketDialog::intervalEdit), u"OK",
       [packet] { return packet->interval; }},
  };
  const std::u16string notPositive = u"Такт расчета должен больше нуля!";
  const std::u16string intervalNotPositive = u"Интервал отправки должен быть строго больше нуля!";
  RunCases(fields, {
                       {0, L"abc", kKept, NotANumber(u"abc")},
                       {0, L"-1", kKept, notPositive},
                       {0, L"0", kKept, notPositive},
                       {0, L"-1e400", kKept, notPositive},
                       {0, L"1e400", kKept, NotFinite(u"1e400")},
                       {0, L"5000", 1000, u""},
                       {0, L"0,004", 0.004, u""},
                       {1, L"abc", kKept, NotANumber(u"abc")},
                       {1, L"0.5x", kKept, NotANumber(u"0.5x")},
                       {1, L"1e400", kKept, NotFinite(u"1e400")},
                       {1, L"1e308", 1e308, u""},
                       {1, L" -0,5 ", -0.5, u""},
                       {2, L"0", kKept, intervalNotPositive},
                       {2, L"-1", kKept, intervalNotPositive},
                       {2, L"abc", kKept, NotANumber(u"abc")},
                       {2, L"0,25", 0.25, u""},
                   });
}

// A block's parameter field takes a typed text read to its end as arithmetic reads it or refuses it
// with a message naming the field (an operand missing, a grouping of the evaluator's own, a name
// that is a number), an emptied one too; the dialog stays open on that field. The arrows step a
// number and leave an expression as typed. A stored text left as it is keeps its reading.
TEST_F(TypedBlockFieldsTest, ParameterTextsReadToTheirEndOnOk) {
  auto* lag = static_cast<blk::Aperiodic*>(h.Create("Aperiodic"));
  ASSERT_NE(lag, nullptr);
  blk::Parameter* initial = lag->firstParameter->next->next;
  initial->SetText(u"2 3");  // as an old scheme stored it
  auto fieldOf = [](size_t i) {
    return [i]() -> HWND {
      StdPropertyDialog* open = OpenForm<StdPropertyDialog>();
      return open && open->created && i < open->fields.size() && open->fields[i].number ? open->fields[i].number->hwnd
                                                                                          : nullptr;
    };
  };
  const DialogSession dialog = {"lag", [&] { lag->PropertyDialog(nullptr, nullptr); }, {fieldOf(0), fieldOf(1)},
                                u"OK"};
  const std::u16string gain = u"Параметр \"Коэффициент усиления\"";
  ExpectSession(dialog,
                {
                    {0, L"2 3", Act::kOk, gain + u": Неизвестная операция (введено \"2 3\")"},
                    {0, L"5abc", Act::kOk, gain + u": Неизвестная операция (введено \"5abc\")"},
                    {0, L"0,5", Act::kOk,
                     gain + u": дробная часть числа отделяется точкой, а не запятой (введено \"0,5\")"},
                    {0, L"", Act::kOk, gain + u" не задан: введите число или выражение"},
                    {0, L"1e300*1e300", Act::kOk,
                     gain + u": значение выражения не является конечным числом (введено \"1e300*1e300\")"},
                    {0, L"2**3", Act::kOk, gain + u": Неизвестная операция (введено \"2**3\")"},
                    {0, L"8-2-1", Act::kOk, gain + u": \"8-2-1\" читается как 8-(2-1); поставьте скобки: (8-2)-1"},
                    {0, L".5", Act::kOk, gain + u": число пишется с нулём перед точкой: 0.5 (введено \".5\")"},
                    {0, L"2*3", Act::kArrowUp, u""},
                    {1, L"0.25", Act::kArrowUp, u"", u"0.5"},
                    // A number beyond a double is no number the arrows can step: it stays for OK
                    // to refuse, never "inf" taken as a name.
                    {0, L"1e400", Act::kArrowUp, u""},
                    {0, nullptr, Act::kOk, gain + u": Невозможно разобрать число (введено \"1e400\")", u"1e400"},
                    {0, L"2", Act::kNothing, u""},
                    // A value typed in full steps in full.
                    {1, L"0.0123456789", Act::kArrowUp, u"", u"0.0246913578"},
                    {1, L"-1", Act::kOk,
                     u"Параметр \"Постоянная времени [сек]\" блока \"Апериодическое звено\" не может быть меньше "
                     u"1e-12!"},
                    {1, L"4", Act::kNothing, u""},
                    {0, L"k\u00A0+1", Act::kOk, u"", u"", true},
                });
  EXPECT_EQ(lag->k, 2.0) << "k+1 with the new k = 1: a pasted no-break space is a blank";
  EXPECT_EQ(Utf8(lag->firstParameter->text), "k +1") << "kept as read";
  EXPECT_EQ(lag->T, 4.0);
  EXPECT_EQ(lag->y0, 2.0) << "the stored text keeps its reading";

  // A whole-number parameter refuses a fraction rather than cutting it.
  auto* average = static_cast<blk::MA*>(h.Create("MA"));
  ASSERT_NE(average, nullptr);
  const DialogSession averageDialog = {
      "moving average", [&] { average->PropertyDialog(nullptr, nullptr); }, {fieldOf(0)}, u"OK"};
  ExpectSession(averageDialog,
                {
                    {0, L"2.5", Act::kOk,
                     u"Параметр \"Длина ряда для усреднения\": введено не целое число (введено \"2.5\")"},
                    {0, L"10/2", Act::kOk, u"", u"", true},
                });
  EXPECT_EQ(average->length, 5);

  // A whole-number parameter without a range holds 32 signed bits: a number beyond them, at either
  // end, is refused as a fraction is, not made the nearest int.
  auto* decoder = static_cast<blk::QuadroDecoder*>(h.Create("QuadroDecoder"));
  ASSERT_NE(decoder, nullptr);
  const DialogSession decoderDialog = {
      "quadrature decoder", [&] { decoder->PropertyDialog(nullptr, nullptr); }, {fieldOf(2)}, u"OK"};
  const std::u16string count =
      u"Параметр \"Начальное количество подсчитанных меток\": целое число должно лежать в пределах от "
      u"-2147483648 до 2147483647 (введено \"";
  ExpectSession(decoderDialog,
                {
                    {0, L"1e10", Act::kOk, count + u"1e10\")"},
                    {0, L"-1e10", Act::kOk, count + u"-1e10\")"},
                    {0, L"2147483648", Act::kOk, count + u"2147483648\")"},
                    {0, L"-2147483648", Act::kOk, u"", u"", true},
                });
  EXPECT_EQ(decoder->initialCount, -2147483648LL);
}

// Typographic signs pasted into a parameter field (or typed with their keys) and OK clicked with the
// mouse: a character that no typed text holds is refused with the field named and the text to type,
// and no variable comes in for it; a sign before a bracketed sum is taken.
TEST_F(TypedBlockFieldsTest, PastedCharactersAreReadByTheirClass) {
  h.scheme.variables->Append(u"K", 4.0);
  auto* lag = static_cast<blk::Aperiodic*>(h.Create("Aperiodic"));
  ASSERT_NE(lag, nullptr);
  auto gainField = []() -> HWND {
    StdPropertyDialog* open = OpenForm<StdPropertyDialog>();
    return open && open->created && !open->fields.empty() && open->fields[0].number ? open->fields[0].number->hwnd
                                                                                     : nullptr;
  };
  const DialogSession dialog = {"lag", [&] { lag->PropertyDialog(nullptr, nullptr); }, {gainField}, u"OK"};
  const std::u16string gain = u"Параметр \"Коэффициент усиления\": ";
  const std::u16string minus = gain + u"символ \"\u2212\" (U+2212) не допускается в выражении; введите: ";
  ExpectSession(dialog,
                {
                    {0, Pasted{L"\u22125"}, Act::kOk, minus + u"-5 (введено \"\u22125\")"},
                    {0, Pasted{L"K\u22121"}, Act::kOk, minus + u"K-1 (введено \"K\u22121\")"},
                    {0, L"K\u22121", Act::kOk, minus + u"K-1 (введено \"K\u22121\")"},
                    {0, Pasted{L"K\u20131"}, Act::kOk,
                     gain + u"символ \"\u2013\" (U+2013) не допускается в выражении; введите: K-1 (введено \"K\u20131\")"},
                    {0, Pasted{L"K\u00AD1"}, Act::kOk,
                     // K1 would be a new variable: no text to type is offered
                     gain + u"невидимый символ U+00AD не допускается в выражении (введено \"K\u00AD1\")"},
                    {0, Pasted{L"K\uFEFF+1"}, Act::kOk,
                     gain + u"невидимый символ U+FEFF не допускается в выражении; введите: K+1 (введено \"K\uFEFF+1\")"},
                    {0, Pasted{L"\uFF15"}, Act::kOk,
                     gain + u"символ \"\uFF15\" (U+FF15) не допускается в выражении; введите: 5 (введено \"\uFF15\")"},
                    {0, Pasted{L"\u00BD"}, Act::kOk,
                     gain + u"символ \"\u00BD\" (U+00BD) не допускается в выражении; введите: 0.5 (введено \"\u00BD\")"},
                    {0, Pasted{L"\u221E"}, Act::kOk,
                     gain + u"значение выражения не является конечным числом (введено \"\u221E\")"},
                    {0, Pasted{L"-(K+1)*2"}, Act::kOk, u"", u"", true},
                });
  EXPECT_EQ(lag->k, -10.0);
  EXPECT_EQ(VariableNames(*h.scheme.variables), std::vector<std::u16string>{u"K"}) << "no name brought in";
}

// A table block's cell is read as a parameter field is: typed into the cell with real keys and OK
// clicked with the mouse, a value that is not finite, an operand missing or a grouping of the
// evaluator's own is refused with the cell named, and the dialog stays on that cell, also where the
// same text is stored in another row; a character no typed text holds is refused with the text to
// type; a pasted no-break space is a blank, and the cell keeps the text as it was read.
TEST_F(TypedBlockFieldsTest, TableCellsFollowTheRuleOfParameters) {
  h.scheme.variables->Append(u"K", 4.0);
  auto* characteristic = static_cast<blk::TabletNonlinear*>(h.Create("TabletNonlinear"));
  ASSERT_NE(characteristic, nullptr);
  characteristic->InsertDefaultPoints();
  // As a scheme stores them (the example of every block does): rows 1 and 3 keep their reading.
  ASSERT_TRUE(characteristic->table.SetTexts(0, u"0", u"8-2-1"));
  ASSERT_TRUE(characteristic->table.SetTexts(2, u"0.5", u"1e308*1e308"));
  const std::u16string cell = u"Строка 2, столбец \"Выход\": ";
  const std::u16string foreign = u" не допускается в выражении; введите: ";
  const struct {
    const wchar_t* typed;
    bool pasted;             // from the clipboard with Ctrl+V
    std::u16string message;  // empty: taken, the dialog closes
  } cases[] = {
      {L"1/0", false, cell + u"значение выражения не является конечным числом (введено \"1/0\")"},
      {L"1e300*1e300", false, cell + u"значение выражения не является конечным числом (введено \"1e300*1e300\")"},
      {L"1e308*1e308", false, cell + u"значение выражения не является конечным числом (введено \"1e308*1e308\")"},
      {L"2**3", false, cell + u"Неизвестная операция (введено \"2**3\")"},
      {L"8-2-1", false, cell + u"\"8-2-1\" читается как 8-(2-1); поставьте скобки: (8-2)-1"},
      {L".5", false, cell + u"число пишется с нулём перед точкой: 0.5 (введено \".5\")"},
      {L"\u22125", true, cell + u"символ \"\u2212\" (U+2212)" + foreign + u"-5 (введено \"\u22125\")"},
      {L"K\u22121", true, cell + u"символ \"\u2212\" (U+2212)" + foreign + u"K-1 (введено \"K\u22121\")"},
      {L"K\u00AD1", true, cell + u"невидимый символ U+00AD не допускается в выражении (введено \"K\u00AD1\")"},
      {L"\uFF15", true, cell + u"символ \"\uFF15\" (U+FF15)" + foreign + u"5 (введено \"\uFF15\")"},
      {L"K\u00A0+1", true, u""},
  };
  InstalledAppDialogs dialogs;
  ProgramNotifier programNotifier;
  Notifier* const previousNotifier = SetNotifier(&programNotifier);
  std::vector<std::vector<std::u16string>> said(std::size(cases));
  std::vector<bool> stayed(std::size(cases)), onTheCell(std::size(cases)), ended(std::size(cases));
  // Each case in a dialog of its own on the stored table, so that a case taken where it should have
  // been refused shows as itself.
  for (size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_TRUE(characteristic->table.SetTexts(0, u"0", u"8-2-1"));
    ASSERT_TRUE(characteristic->table.SetTexts(1, u"0.1", u"0.5"));
    ASSERT_TRUE(characteristic->table.SetTexts(2, u"0.5", u"1e308*1e308"));
    blk::TableDialog* dialog = nullptr;
    size_t messagesBefore = dialogs.messages.size();
    std::vector<std::function<bool()>> steps;
    steps.push_back([&] {  // the user clicks the cell and opens its editor with F2
      dialog = OpenForm<blk::TabletNonlinearDialog>();
      if (!dialog || !dialog->created) return false;
      RECT r;
      if (!dialog->grid->GetCellRect(1, 2, &r)) return false;
      UserClick(dialog->grid->hwnd, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      QueueKey(VK_F2);
      return true;
    });
    steps.push_back([&, i] {  // types over what the cell holds
      HWND editor = dialog->grid->editor ? dialog->grid->editor->hwnd : nullptr;
      if (!editor || GetFocus() != editor) return false;
      QueueKey(VK_END);
      QueueKey(VK_HOME, true);
      QueueKey(VK_BACK);
      if (cases[i].pasted) {
        const std::u16string text = AsU16(cases[i].typed);
        if (!WriteClipboardText(dialog->hwnd, text.c_str(), text.size())) return false;
        UserPress('V', {VK_CONTROL});
      } else {
        for (const wchar_t* c = cases[i].typed; *c; ++c) SendTypedChar(*c);
      }
      const DWORD start = GetTickCount();
      while (WindowText(editor) != AsU16(cases[i].typed) && GetTickCount() - start < 2000) user_mouse::RunLoopFor(10);
      return true;
    });
    steps.push_back([&] {  // and clicks OK with the mouse
      const HWND ok = dialog->okButton->hwnd;
      RECT r;
      GetClientRect(ok, &r);
      user_mouse::MoveTo(ok, {r.right / 2, r.bottom / 2});
      user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
      return true;
    });
    steps.push_back([&] {
      user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
      return true;
    });
    steps.push_back([&, i] {
      const bool open = OpenForm<blk::TabletNonlinearDialog>() != nullptr;
      if (open && dialogs.messages.size() == messagesBefore) return false;
      said[i].assign(dialogs.messages.begin() + static_cast<std::ptrdiff_t>(messagesBefore), dialogs.messages.end());
      stayed[i] = open;
      onTheCell[i] = open && dialog->grid->currentCell.column == 1 && dialog->grid->currentCell.row == 2;
      if (open) PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);  // the next case opens it anew
      return true;
    });
    DriveModal(std::move(steps));
    characteristic->PropertyDialog(nullptr, nullptr);
    const DWORD start = GetTickCount();
    while (!ModalStepsDone() && GetTickCount() - start < 5000) user_mouse::RunLoopFor(20);
    PumpPending();
    ended[i] = ModalStepsDone();
  }
  SetNotifier(previousNotifier);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = TypedName(cases[i].typed);
    const bool refused = !cases[i].message.empty();
    EXPECT_TRUE(ended[i]) << name;
    EXPECT_EQ(stayed[i], refused) << name;
    EXPECT_EQ(onTheCell[i], refused) << name << ": the refused cell is the current one";
    EXPECT_EQ(said[i], refused ? std::vector<std::u16string>{cases[i].message} : std::vector<std::u16string>{})
        << name;
  }
  ASSERT_EQ(characteristic->table.count, 3);
  EXPECT_EQ(Utf8(characteristic->table.yTexts[1]), "K +1") << "kept as read";
  EXPECT_EQ(Utf8(characteristic->table.yTexts[0]), "8-2-1") << "a stored cell left as it is";
  EXPECT_EQ(characteristic->table.points[0].y, 7.0) << "read as stored";
  EXPECT_EQ(h.scheme.variables->Count(), 1) << "no variable \"K\" + no-break space";
}

// The plug-in block's settings go through the same parameter dialog: a typed text is read to its
// end there too.
TEST_F(TypedBlockFieldsTest, PluginSettingsReadTypedTextsToTheirEnd) {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::u16string path = AsU16(module);
  path = path.substr(0, path.find_last_of(u'\\') + 1) + u"test_plugin.dll";
  InstallPluginWindowHooks();
  PluginLibrary* library = LoadPlugin(path.c_str());
  ASSERT_NE(library, nullptr);
  auto* dll = new blk::DLLBlock(&h.scheme);
  dll->displayName = u"DLL-плагин";
  dll->SetLibrary(library);
  ASSERT_TRUE(dll->CreatePluginBlock(library->kinds.at(0)));  // "Sum": k = 2 first
  auto gainField = []() -> HWND {
    StdPropertyDialog* open = OpenForm<StdPropertyDialog>();
    return open && open->created ? open->fields.at(0).number->hwnd : nullptr;
  };
  const DialogSession settings = {"plug-in settings",
                                  [&] { dll->library->blockPropertyDialog(dll->pluginBlock, nullptr, nullptr); },
                                  {gainField},
                                  u"OK"};
  ExpectSession(settings, {
                              {0, L"2 3", Act::kOk, u"Параметр \"k\": Неизвестная операция (введено \"2 3\")"},
                              {0, L"0,5", Act::kOk,
                               u"Параметр \"k\": дробная часть числа отделяется точкой, а не запятой "
                               u"(введено \"0,5\")"},
                              {0, L"1.5", Act::kOk, u"", u"", true},
                          });
  EXPECT_EQ(*dll->firstParameter->DoubleValue(), 1.5) << "the plug-in's own memory";
}

// Clicked OK after typing in the small block dialogs: the coder's input count beyond its limit is
// shown corrected first and nothing changes until the next click; the UART rate refuses a
// negative rate as every field that must be above zero, one nearer 0 than a double (which would
// be the default rate) or beyond a double as every number field, and a dash for the minus with no
// "-9600" to type.
TEST_F(TypedBlockFieldsTest, ClickedOkShowsTheCorrectedValueFirst) {
  auto* coder = h.Add<blk::Coder>();
  ASSERT_TRUE(coder->SetInputCount(5));
  auto* rx = h.Add<blk::UARTReceiver>();
  auto firstSpin = []() -> HWND {
    BlockDialog* open = OpenForm<BlockDialog>();
    CQelSpinEdit* spin = open && open->created ? FirstSpinEdit(open->hwnd) : nullptr;
    return spin ? spin->hwnd : nullptr;
  };
  const DialogSession coderDialog = {"coder", [&] { coder->PropertyDialog(nullptr, nullptr); }, {firstSpin}, u"OK"};
  ExpectSession(coderDialog, {
                                 {0, L"-1e400", Act::kOk, NotFinite(u"-1e400"), u"5"},
                                 {0, L"-5", Act::kOk, u"", u"2"},
                                 {0, nullptr, Act::kOk, u"", u"", true},
                             });
  EXPECT_EQ(coder->InputCount(), 2);

  auto baudBox = []() -> HWND {
    BlockDialog* open = OpenForm<BlockDialog>();
    return open && open->created ? FirstEditableList(open->hwnd) : nullptr;
  };
  rx->line.baud = 4800;
  const DialogSession uartDialog = {"UART", [&] { rx->PropertyDialog(nullptr, nullptr); }, {baudBox}, u"OK"};
  ExpectSession(uartDialog, {
                                {0, L"-9600", Act::kOk, blk::UartLine::kBaudNotPositive, u"4800"},
                                {0, L"-1e400", Act::kOk, blk::UartLine::kBaudNotPositive, u"4800"},
                                {0, L"1e400", Act::kOk, NotFinite(u"1e400"), u"4800"},
                                {0, L"1e-400", Act::kOk, TooSmallForTheField(u"1e-400"), u"4800"},
                                {0, L"\u22129600", Act::kOk, NotANumber(u"\u22129600"), u"4800"},
                                {0, L"19200", Act::kOk, u"", u"", true},
                            });
  EXPECT_EQ(rx->line.baud, 19200);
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

  // The value box of the scheme's first variable, opened as its menu command does.
  std::function<void()> EditFirstVariable() {
    return [this] {
      main->variablesList->SelectItem(0);
      SendMessageW(main->hwnd, WM_COMMAND, CMD_EDIT_VARIABLE, 0);
    };
  }
  // Fields whose dialog shows a value before anything acts on it: the optimisation's input range,
  // a variable's value, the end of the phase portrait's sweep.
  std::vector<Field> FieldsShownBeforeTheyAct() {
    return {
        {"optimisation input minimum", Command(CMD_OPTIMIZATION), Member(&OptDialog::inputMinEdit), nullptr, nullptr},
        {"optimisation input maximum", Command(CMD_OPTIMIZATION), Member(&OptDialog::inputMaxEdit), nullptr, nullptr},
        {"variable value", EditFirstVariable(), ValueBoxField, u"OK", nullptr},
        {"sweep to", Command(CMD_PHASE_PORTRAIT),
         Member<PhasePortraitSetupDialog>(&PhasePortraitSetupDialog::toEdit, ChoosingSweep), u"Отмена", nullptr},
    };
  }
  static CQelSpinEdit* ValueBoxField() {
    HWND modal = GetModalWindow();
    return modal ? FirstSpinEdit(modal) : nullptr;
  }
  // The phase portrait's sweep over the first variable chosen; true while the dialog follows it.
  static bool ChoosingSweep(PhasePortraitSetupDialog* d) {
    if (d->tabs->activeTab == 1 && d->sweepRadio->IsChecked() && GetSelectedItem(d->variableList) == 0) return false;
    d->tabs->SetActiveTab(1);
    if (!d->sweepRadio->IsChecked()) d->sweepRadio->Click();
    d->variableList->SelectItem(0);
    return true;
  }

  MainForm* main = nullptr;
  EditorForm* editor = nullptr;
  double savedStep = 0, savedPeriod = 0;
};

TEST_F(TypedAnalysisFieldsTest, RealFieldsOfAnalysesAndVariables) {
  SchemeVariable* k = editor->scheme->variables->first;
  ASSERT_NE(k, nullptr);
  const std::vector<Field> fields = {
      {"variable value", EditFirstVariable(), ValueBoxField, u"OK", [k] { return k->value; }},
      {"transient step", Command(CMD_TRANSIENT), Member(&HtSetupDialog::stepEdit), u"Отмена", nullptr},
      {"transient period", Command(CMD_TRANSIENT), Member(&HtSetupDialog::periodEdit), u"Отмена", nullptr},
      {"sweep from", Command(CMD_PHASE_PORTRAIT),
       Member<PhasePortraitSetupDialog>(&PhasePortraitSetupDialog::fromEdit, ChoosingSweep), u"Отмена", nullptr},
      {"sweep step", Command(CMD_PHASE_PORTRAIT),
       Member<PhasePortraitSetupDialog>(&PhasePortraitSetupDialog::sweepStepEdit, ChoosingSweep), u"Отмена", nullptr},
  };
  RunCases(fields, {
                       {0, L"2 3", kKept, NotANumber(u"2 3")},
                       {0, L"abc", kKept, NotANumber(u"abc")},
                       {0, L"", kKept, u"Поле пусто: введите число"},
                       {0, L"2,5", 2.5, u""},
                       // A dash for the minus, a full-width digit: refused with the number meant.
                       {0, L"\u20132", kKept, NotANumber(u"\u20132") + u"; введите: -2"},
                       {0, L"\uFF12", kKept, NotANumber(u"\uFF12") + u"; введите: 2"},
                       {1, L"0.0015x", kKept, NotANumber(u"0.0015x")},
                       {2, L"0.0015x", kKept, NotANumber(u"0.0015x")},
                   });
  const std::u16string sweepStepPositive = u"Шаг изменения переменной должен быть больше нуля!";
  RunCases(fields, {{3, L"abc", kKept, NotANumber(u"abc")},
                    {3, L"1,5", 1.5, u""},
                    {4, L"0", kKept, sweepStepPositive},
                    {4, L"-2", kKept, sweepStepPositive},
                    {4, L"0,25", 0.25, u""}});
}

// A number nearer 0 than a double is refused in every number field, also where OK follows: the
// optimisation's "Мин.значение:" and "Макс:", a variable's value, the ends of the phase portrait's
// sweep. The value in force stays; none of them shows 0 for it.
TEST_F(TypedAnalysisFieldsTest, NumbersNearerZeroThanADoubleAreRefusedEverywhere) {
  const std::vector<Field> fields = FieldsShownBeforeTheyAct();
  RunCases(fields, {
                       {0, L"1e-400", kKept, TooSmallForTheField(u"1e-400")},
                       {1, L"-1e-400", kKept, TooSmallForTheField(u"-1e-400")},
                       {1, L"0,00001e-400", kKept, TooSmallForTheField(u"0,00001e-400")},
                       {2, L"1e-400", kKept, TooSmallForTheField(u"1e-400")},
                       {3, L"-1e-330", kKept, TooSmallForTheField(u"-1e-330")},
                       {0, L"1e-300", 1e-300, u""},
                   });
}

// Steps and time constants must be above zero: what is not is refused with the dialog's own
// message, as typed (the field's least value is no answer); a number too large takes the largest,
// one beyond a double is refused.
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
                       {0, L"", kKept, u"Поле пусто: введите число"},
                       {0, L"-1e400", kKept, codePositive},
                       {0, L"1e400", kKept, NotFinite(u"1e400")},
                       {0, L"500", 100, u""},
                       {1, L"-1", kKept, optPositive},
                       {1, L"0", kKept, optPositive},
                       {1, L"abc", kKept, NotANumber(u"abc")},
                       {1, L"", kKept, u"Поле пусто: введите число"},
                       {2, L"abc", kKept, NotANumber(u"abc")},
                       {2, L"0", kKept, timePositive},
                       {2, L"-1", kKept, timePositive},
                   });
}

// A field of a dialog without tabs, once the dialog is there.
template <typename Dialog>
std::function<HWND()> OnTabless(CQelSpinEdit* Dialog::*member) {
  return [member]() -> HWND {
    Dialog* open = OpenForm<Dialog>();
    return open && open->created && open->*member ? (open->*member)->hwnd : nullptr;
  };
}

// A field of a dialog on one of its tabs: the tab is chosen first, then the field is looked for.
template <typename Dialog>
std::function<HWND()> OnTab(CQelSpinEdit* Dialog::*member, int tab) {
  return [member, tab]() -> HWND {
    Dialog* open = OpenForm<Dialog>();
    if (!open || !open->created) return nullptr;
    if (open->tabs->activeTab != tab) {
      open->tabs->SetActiveTab(tab);
      return nullptr;
    }
    return (open->*member)->hwnd;
  };
}

// A number beyond a double is refused in every number field, however the user leaves it: by Tab,
// by Enter, by a click on the dialog's button, and at the arrows; the value in force stays and is
// shown. (The optimisation's "Мин.значение:" and "Макс:" showed 1.7976931348623157e+308 when left,
// and their doubling arrows made a typed 1e400 the largest double or half of it.)
TEST_F(TypedAnalysisFieldsTest, NumbersBeyondADoubleAreRefusedEverywhere) {
  OptSettingsGuard settings;
  g_optInputMin = 0.5;
  g_optInputMax = 4;
  g_optLoadMin = -2;
  g_optLoadMax = 3;
  g_optUseLoad = true;
  std::vector<Field> fields = FieldsShownBeforeTheyAct();
  fields.push_back({"transient period", Command(CMD_TRANSIENT), Member(&HtSetupDialog::periodEdit), u"Отмена", nullptr});
  RunCases(fields, {
                       {0, L"1e400", kKept, NotFinite(u"1e400")},
                       {0, L"-1e400", kKept, NotFinite(u"-1e400")},
                       {1, L"1e309", kKept, NotFinite(u"1e309")},
                       {1, L"-1e400", kKept, NotFinite(u"-1e400")},
                       {2, L"1e400", kKept, NotFinite(u"1e400")},
                       {3, L"-1e309", kKept, NotFinite(u"-1e309")},
                       {4, L"1e400", kKept, NotFinite(u"1e400")},
                   });
  EXPECT_EQ(g_optInputMin, 0.5);
  EXPECT_EQ(g_optInputMax, 4);

  // In one opening: the arrows (which double the value), Enter and "Далее »" after the text.
  const DialogSession optimisation = {"optimisation",
                                      Command(CMD_OPTIMIZATION),
                                      {OnTab(&OptDialog::inputMinEdit, 0), OnTab(&OptDialog::inputMaxEdit, 0),
                                       OnTab(&OptDialog::loadMinEdit, 0), OnTab(&OptDialog::loadMaxEdit, 0)},
                                      u"Далее »"};
  ExpectSession(optimisation, {
                                  {0, L"1e400", Act::kArrowUp, NotFinite(u"1e400"), u"0.5"},
                                  {1, L"-1e400", Act::kArrowUp, NotFinite(u"-1e400"), u"4"},
                                  {1, L"1e309", Act::kEnter, NotFinite(u"1e309"), u"4"},
                                  {0, L"-1e400", Act::kOk, NotFinite(u"-1e400"), u"0.5"},
                                  {2, L"1e400", Act::kArrowUp, NotFinite(u"1e400"), u"-2"},
                                  {3, L"1e400", Act::kOk, NotFinite(u"1e400"), u"3"},
                                  {0, L"2", Act::kArrowUp, u"", u"4"},
                              });
}

// A block's own check of its fields together runs at OK: a refusal keeps the dialog open on the
// field it names, with the values in force unchanged, and nothing is said once it has closed.
TEST_F(TypedAnalysisFieldsTest, BlocksCheckTheirFieldsTogetherAtOk) {
  blk::Block* inrange = CreateBlock(editor->scheme, "Inrange");
  ASSERT_NE(inrange, nullptr);
  for (blk::Block* b = editor->scheme->firstBlock; b; b = b->next) b->flags &= ~blk::BLOCK_SELECTED;
  inrange->flags |= blk::BLOCK_SELECTED;
  auto fieldOf = [](size_t i) {
    return [i]() -> HWND {
      StdPropertyDialog* open = OpenForm<StdPropertyDialog>();
      return open && open->created ? open->fields[i].number->hwnd : nullptr;
    };
  };
  const DialogSession dialog = {"in range", [this] { editor->EditProperties(); }, {fieldOf(0), fieldOf(1)}, u"OK"};
  ExpectSession(dialog, {
                            {0, L"5", Act::kNothing, u""},
                            {1, L"1", Act::kOk, u"Нижняя граница диапазона срабатывания должна быть меньше верхней!",
                             u"", false, nullptr, 0},
                        });
  auto* block = dynamic_cast<blk::Inrange*>(inrange);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->lower, 0.0) << "the values in force stay";
  EXPECT_EQ(block->upper, 1.0);
}

// A field of the phase portrait's setup once the user has chosen a point on each axis (X's first
// against dX/dt) and, for a field of the sweep, the sweep over the first variable.
std::function<HWND()> PortraitField(CQelSpinEdit* PhasePortraitSetupDialog::*member, bool onSweepPage = false) {
  return [member, onSweepPage]() -> HWND {
    auto* open = OpenForm<PhasePortraitSetupDialog>();
    if (!open || !open->created) return nullptr;
    if (GetSelectedItem(open->xList) < 0 || GetSelectedItem(open->yList) < 0) {
      open->xList->SelectItem(0);
      open->yList->SelectItem(0);  // dX/dt
      return nullptr;
    }
    const bool sweepChosen = open->tabs->activeTab == 1 && open->sweepRadio->IsChecked() &&
                             GetSelectedItem(open->variableList) == 0;
    if (onSweepPage && !sweepChosen) {
      open->tabs->SetActiveTab(1);
      if (!open->sweepRadio->IsChecked()) open->sweepRadio->Click();
      open->variableList->SelectItem(0);
      return nullptr;
    }
    return (open->*member)->hwnd;
  };
}

// Typed and then OK clicked with the mouse, as Enter: a value beyond a field's limit is shown
// corrected and the dialog stays once; a step or period not above zero is refused; an emptied
// field is refused, and a fraction sign with no step to type (1.5 is beyond the largest). The
// next click takes what the field shows.
TEST_F(TypedAnalysisFieldsTest, ClickedOkShowsTheCorrectedValueFirst) {
  g_calcPeriod = 10;
  char16_t buffer[kNumberBufferSize];
  const double largest = std::min(0.1, editor->scheme->GetMaxDT());
  const std::u16string largestText = FormatFieldNumber(largest, buffer);
  const DialogSession runs[] = {
      {"transient setup",
       Command(CMD_TRANSIENT),
       {OnTabless(&HtSetupDialog::stepEdit), OnTabless(&HtSetupDialog::periodEdit)},
       u"OK"},
      {"phase portrait setup",
       Command(CMD_PHASE_PORTRAIT),
       {PortraitField(&PhasePortraitSetupDialog::stepEdit), PortraitField(&PhasePortraitSetupDialog::periodEdit)},
       u"OK"},
  };
  for (const DialogSession& run : runs) {
    g_calcStep = 0.01;
    ExpectSession(run, {
                           {0, L"-1e400", Act::kOk, kCalcStepNotPositive, u"0.01"},
                           // 1.5 would be the largest step: no text to type is offered for it.
                           {0, L"1\u00BD", Act::kOk, NotANumber(u"1\u00BD"), u"0.01"},
                           {1, L"0", Act::kOk, kCalcPeriodNotPositive, u"10"},
                           {0, L"1,5", Act::kOk, u"", largestText},
                           {0, nullptr, Act::kOk, u"", u"", true},
                       });
    EXPECT_EQ(g_calcStep, largest) << run.name;
  }

  // "Далее »" on the first page, "Запуск!" on the third: neither acts on a corrected value.
  const int savedMethod = g_optMethod;
  g_optMethod = kOptCombined;  // one that has the iterations
  const DialogSession optimisation = {"optimisation",
                                      Command(CMD_OPTIMIZATION),
                                      {OnTab(&OptDialog::periodEdit, 0), OnTab(&OptDialog::inputLevelsEdit, 0),
                                       OnTab(&OptDialog::iterationsEdit, 2)},
                                      u"Запуск!"};
  ExpectSession(optimisation, {
                                  {0, L"-1", Act::kOk, kCalcPeriodNotPositive, u"10", false, u"Далее »"},
                                  {1, L"0", Act::kOk, u"", u"1", false, u"Далее »"},
                                  {2, L"5", Act::kOk, u"", u"10"},
                              });
  g_optMethod = savedMethod;

  codegen::RememberedGenerationChoices().period = 0.05;
  const DialogSession code = {"code generation",
                              Command(CMD_GENERATE_CODE),
                              {OnTabless(&SelectCodeLanguageDialog::periodEdit)},
                              u"OK"};
  ExpectSession(code, {{0, L"", Act::kOk, u"Поле пусто: введите число", u"0.05"}});
  EXPECT_EQ(codegen::RememberedGenerationChoices().period, 0.05);
  for (CustomMDIChild* child : main->Children()) EXPECT_EQ(dynamic_cast<CodeViewerForm*>(child), nullptr);
}

// A tiny value in force is shown as itself, never as "0", and reads back to itself when typed as
// shown: the packet's sending interval of 1e-16 s.
TEST_F(TypedBlockFieldsTest, TinyValuesShowAsThemselves) {
  auto* tx = h.Add<blk::UARTTransmitter>();
  DataPacket* packet = tx->AddPacket(true, u"send");
  packet->interval = 1e-16;
  auto runPacket = [tx, packet] {
    int changes = 0;
    BlockDialog* host = MakeCommHost(tx, &changes, false);
    RunDataPacketDialog(host, packet);
    DestroyWindow(host->hwnd);
  };
  const DialogSession dialog = {"packet", runPacket, {OnTabless(&DataPacketDialog::intervalEdit)}, u"OK"};
  ExpectSession(dialog, {
                            {0, nullptr, Act::kNothing, u"", u"1e-16"},
                            {0, L"1e-16", Act::kOk, u"", u"", true},
                        });
  EXPECT_EQ(packet->interval, 1e-16);
}

// The phase portrait's sweep: a step typed as 1e-300, 1e-9 or 1e-7 shows as typed; a step of 1e-9 or
// less (which the sweep would replace by 0.1) and a sweep with more trajectories than the limit are
// refused at OK with the dialog open and the user back in "с шагом:"; no window opens for it. An
// arrow after a number beyond a double refuses it.
TEST_F(TypedAnalysisFieldsTest, SweepRefusedBeforeTheDialogCloses) {
  const double savedFrom = g_ppSweepFrom, savedTo = g_ppSweepTo, savedStep = g_ppSweepStep;
  const bool savedMode = g_ppSweepMode;
  g_ppSweepFrom = 0.1;
  g_ppSweepTo = 1.0;
  g_ppSweepStep = 0.1;
  // The dialog as the user sees it once the first refusal was said: a picture to look at.
  bool pictured = false;
  const std::function<HWND()> stepField = PortraitField(&PhasePortraitSetupDialog::sweepStepEdit, true);
  auto picturedStepField = [&pictured, stepField]() -> HWND {
    const HWND field = stepField();
    if (field && !pictured && WindowText(field) == u"1e-300")
      pictured = SaveScreenshot(GetAncestor(field, GA_ROOT), u"phase_portrait_sweep_refused.png");
    return field;
  };
  const DialogSession portrait = {"phase portrait sweep",
                                  Command(CMD_PHASE_PORTRAIT),
                                  {picturedStepField, PortraitField(&PhasePortraitSetupDialog::fromEdit, true),
                                   PortraitField(&PhasePortraitSetupDialog::toEdit, true)},
                                  u"OK"};
  const std::u16string tooMany = u"Слишком большое число траекторий!";
  const std::u16string tooSmall = u"Шаг изменения переменной должен быть больше 1e-9!";
  ExpectSession(portrait, {
                              {0, L"1e-300", Act::kOk, tooSmall, u"1e-300"},
                              {0, L"1e-7", Act::kOk, tooMany, u"1.000000e-07"},
                              {1, L"1e400", Act::kArrowUp, NotFinite(u"1e400"), u"0.1"},
                              // Eleven values from 0 to 1e-8, which the sweep would have built as one
                              // trajectory by a step of 0.1.
                              {1, L"0", Act::kNothing, u""},
                              {2, L"1e-8", Act::kNothing, u""},
                              {0, L"1e-9", Act::kOk, tooSmall, u"1.000000e-09"},
                          });
  for (CustomMDIChild* child : main->Children())
    EXPECT_EQ(dynamic_cast<PhasePortraitForm*>(child), nullptr) << "no window for a refused sweep";
  g_ppSweepFrom = savedFrom;
  g_ppSweepTo = savedTo;
  g_ppSweepStep = savedStep;
  g_ppSweepMode = savedMode;
}

}  // namespace
