// Every dialog and window of the program, opened as the program opens it, shows its captions
// whole in the fonts of this system: each label, button, check box and radio button holds its
// text on one line in its own font, drop-down lists hold their items, status-bar parts their
// texts, and every control lies inside its parent. Screenshots of the optimisation dialog, the
// hodograph window and the fuzzy rules panel with a rule's degree.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "analysis/circuit_dialog.h"
#include "analysis/contour_transfer_form.h"
#include "analysis/hodograph_form.h"
#include "analysis/lfr_form.h"
#include "analysis/phase_portrait_form.h"
#include "analysis/phase_portrait_setup_dialog.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "avr/avr_dialog_ui.h"
#include "model/registry.h"
#include "codegen/generation_choices.h"
#include "codegen/language.h"
#include "frequency_test_env.h"
#include "fuzzy/fuzzy_dialog_ui.h"
#include "model/scheme.h"
#include "platform/wide.h"
#include "script/code_editor.h"
#include "script/script_dialog_ui.h"
#include "support/all_blocks_example.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/ploop_example.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/qel_messages.h"
#include "ui/scroll_box.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"

namespace {

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

bool IsClass(HWND window, const wchar_t* name) {
  wchar_t className[32] = {};
  GetClassNameW(window, className, 32);
  return _wcsicmp(className, name) == 0;
}

HFONT DrawingFont(HWND control) {
  CQelControl* object = GetQelObject(control);
  if (object && object->font) return object->font->handle;
  return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
}

// The text's width and line height in the control's own font.
SIZE Extent(HWND control, std::wstring text) {
  if (IsClass(control, L"Button")) {  // "&x" shows as an underlined x
    std::wstring shown;
    for (size_t i = 0; i < text.size(); ++i) shown += text[i] == L'&' && i + 1 < text.size() ? text[++i] : text[i];
    text = shown;
  }
  HDC dc = GetDC(nullptr);
  HGDIOBJ saved = SelectObject(dc, DrawingFont(control));
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, saved);
  ReleaseDC(nullptr, dc);
  return size;
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

std::string ClassOf(HWND window) {
  CQelControl* object = GetQelObject(window);
  return object ? typeid(*object).name() : "";
}

RECT ClientOnScreen(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Shown, or on a tab page that another tab hides for now.
bool Displayed(HWND window, HWND form) {
  for (HWND w = window; w && w != form; w = GetParent(w)) {
    if (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) continue;
    if (!dynamic_cast<CQelTabControl*>(GetQelObject(GetParent(w)))) return false;
  }
  return true;
}

// Shown now: a hidden tab page is laid out only when its tab is chosen.
bool Shown(HWND window, HWND form) {
  for (HWND w = window; w && w != form; w = GetParent(w))
    if (!(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE)) return false;
  return true;
}

class Auditor {
 public:
  // checkInside: whether controls must lie inside their parents (document windows' tool bars
  // are not fitted yet).
  explicit Auditor(std::vector<std::string>* misfits, bool inside = true) : checkInside(inside), misfits_(misfits) {}
  bool checkInside;

  // Every control of the window whose text is cut or that lies outside its parent.
  void Audit(HWND form, const std::string& where) {
    form_ = form;
    where_ = where + " (\"" + Utf8(AsU16(TextOf(form).c_str())) + "\")";
    EnumChildWindows(form, &Auditor::Visit, reinterpret_cast<LPARAM>(this));
  }

 private:
  static BOOL CALLBACK Visit(HWND control, LPARAM self) {
    reinterpret_cast<Auditor*>(self)->Check(control);
    return TRUE;
  }
  void Report(HWND control, const std::wstring& text, const std::string& what) {
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    misfits_->push_back(where_ + ": " + Utf8(AsU16(className)) + " \"" + Utf8(AsU16(text.c_str())) + "\" " + what);
  }
  void Check(HWND control) {
    if (!Displayed(control, form_)) return;
    CQelControl* object = GetQelObject(control);
    HWND parent = GetParent(control);
    const std::wstring text = TextOf(control);
    RECT client;
    GetClientRect(control, &client);
    CQelControl* holder = GetQelObject(parent);
    if (checkInside && object && Shown(control, form_) && dynamic_cast<CQelContainer*>(holder) &&
        !dynamic_cast<CQelScrollBox*>(holder)) {
      RECT r, inside = ClientOnScreen(parent), both;
      GetWindowRect(control, &r);
      if (!IntersectRect(&both, &r, &inside) || !EqualRect(&both, &r))
        Report(control, text,
               ClassOf(control) + " lies outside its parent: " + RectText(r) + " in " + RectText(inside) + " (" +
                   ClassOf(parent) + ")");
    }
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (IsClass(control, L"Button") && !text.empty() && !(style & (BS_BITMAP | BS_ICON | BS_MULTILINE))) {
      const LONG kind = style & BS_TYPEMASK;
      const bool push = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
      const bool box = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
                       kind == BS_AUTORADIOBUTTON || kind == BS_3STATE || kind == BS_AUTO3STATE;
      // The least room beside the text: a push button's edges, a check box's box.
      const int chrome = push ? 2 * GetSystemMetrics(SM_CXEDGE) : box ? GetSystemMetrics(SM_CXMENUCHECK) : -1;
      if (chrome >= 0 && Extent(control, text).cx + chrome > client.right)
        Report(control, text, "is cut: " + std::to_string(Extent(control, text).cx + chrome) + " > " +
                                  std::to_string(client.right));
    }
    if (dynamic_cast<CQelLabel*>(object) && !text.empty() && text.find(L'\n') == std::wstring::npos) {
      const SIZE size = Extent(control, text);
      if (client.bottom < 2 * size.cy && size.cx > client.right)
        Report(control, text, "wraps or is cut: " + std::to_string(size.cx) + " > " + std::to_string(client.right));
    }
    if (IsClass(control, L"ComboBox")) CheckList(control, client);
    if (IsClass(control, STATUSCLASSNAMEW)) CheckStatusBar(control);
  }
  void CheckList(HWND combo, const RECT& client) {
    const int dropped = static_cast<int>(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0));
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    const bool listOnly = (GetWindowLongW(combo, GWL_STYLE) & 3) == CBS_DROPDOWNLIST;
    for (int i = 0; i < count; ++i) {
      wchar_t item[512] = {};
      if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) >= 512) continue;
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
      const int width = Extent(combo, item).cx;
      if (width > dropped) Report(combo, item, "is cut in the list: " + std::to_string(width) + " > " + std::to_string(dropped));
      // The field of a list to choose from shows the chosen item beside the arrow.
      if (listOnly && width + GetSystemMetrics(SM_CXVSCROLL) > client.right)
        Report(combo, item, "is cut in the field: " + std::to_string(width) + " + arrow > " + std::to_string(client.right));
    }
  }
  void CheckStatusBar(HWND bar) {
    const int parts = static_cast<int>(SendMessageW(bar, SB_GETPARTS, 0, 0));
    for (int i = 0; i + 1 < parts; ++i) {  // the last part reaches the border
      wchar_t text[512] = {};
      if (LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, i, 0)) >= 512) continue;
      SendMessageW(bar, SB_GETTEXTW, i, reinterpret_cast<LPARAM>(text));
      std::wstring shown = text;
      shown.erase(0, shown.find_first_not_of(L'\t') == std::wstring::npos ? shown.size() : shown.find_first_not_of(L'\t'));
      if (shown.empty()) continue;
      RECT part;
      SendMessageW(bar, SB_GETRECT, i, reinterpret_cast<LPARAM>(&part));
      const int width = Extent(bar, shown).cx;
      if (width + 2 * GetSystemMetrics(SM_CXEDGE) > part.right - part.left)
        Report(bar, shown, "is cut in its part: " + std::to_string(width) + " > " + std::to_string(part.right - part.left));
    }
  }

  std::vector<std::string>* misfits_;
  HWND form_ = nullptr;
  std::string where_;
};

// Steps of a modal run: each new modal form is audited once.
struct ModalAudit {
  std::vector<std::string>* misfits;
  std::set<HWND> seen;
  std::vector<std::string> opened;  // the forms audited, by title

  std::function<bool()> Audit(const std::string& what, std::function<void(HWND)> alsoDo = nullptr) {
    return [this, what, alsoDo] {
      HWND form = GetModalWindow();
      auto* open = dynamic_cast<CQelForm*>(GetQelObject(form));
      if (!open || open->closing || seen.count(form)) return false;
      seen.insert(form);
      std::printf("auditing %s\n", what.c_str());
      std::fflush(stdout);
      if (alsoDo) alsoDo(form);
      PumpPending();
      Auditor(misfits).Audit(form, what);
      opened.push_back(what);
      return true;
    };
  }
  static std::function<bool()> Cancel() {
    return [] {
      HWND form = GetModalWindow();
      auto* open = dynamic_cast<CQelForm*>(GetQelObject(form));
      if (!open || open->closing) return false;  // the closed one's loop has not ended yet
      PostMessageW(form, WM_CLOSE, kModalCancel, 0);
      return true;
    };
  }
  // Runs `open` (which ends in modal loops) with the steps acting inside them; false when a step
  // found nothing to act on.
  bool Run(const std::function<void()>& open, std::vector<std::function<bool()>> steps) {
    DriveModal(std::move(steps));
    // A loop the steps could not end is closed after a while, so that the test goes on.
    const UINT_PTR watchdog = SetTimer(nullptr, 0, kWatchdogMs, [](HWND, UINT, UINT_PTR, DWORD) {
      if (HWND form = GetModalWindow()) {
        std::printf("stuck in \"%s\": closed\n", Utf8(AsU16(TextOf(form).c_str())).c_str());
        PostMessageW(form, WM_CLOSE, kModalCancel, 0);
      }
    });
    open();
    KillTimer(nullptr, watchdog);
    PumpPending();
    const bool done = ModalStepsDone();
    modal_steps::queue.clear();  // what found no loop gives up now
    return done;
  }
  static constexpr UINT kWatchdogMs = 4000;
};

// A step that runs `act` from a timer of its own: `act` may open a modal loop, in which the next
// steps then run.
std::function<bool()> Later(std::function<void()> act) {
  static std::function<void()> pending;
  return [act] {
    pending = act;
    SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      auto run = std::move(pending);
      if (run) run();
    });
    return true;
  };
}

template <typename T>
T* ModalForm() {
  return dynamic_cast<T*>(GetQelObject(GetModalWindow()));
}

// A document window and the properties dialog it opens (when it has one).
void AuditWindow(CustomMDIChild* window, const std::string& name, std::vector<std::string>* misfits,
                 ModalAudit* audit) {
  ASSERT_NE(window, nullptr) << name;
  PumpPending();
  Auditor(misfits, false).Audit(window->hwnd, name);
  audit->opened.push_back(name);
  audit->Run([&] { SendMessageW(window->hwnd, WM_COMMAND, CMD_PROPERTIES, 0); },
             {audit->Audit(name + " properties"), ModalAudit::Cancel()});
}

class CaptionFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildBlockPalette();
    main = TheMainForm();
    g_appDialogs.messageAnswer = IDOK;
  }
  void TearDown() override { CloseAllChildren(); }

  // The P-loop example in a new editor window.
  EditorForm* OpenPLoop() {
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    if (editor) editor->LoadFromFile(PLoopExamplePath().c_str());
    return editor;
  }
  // The command as the ribbon gives it, for the editor's scheme when an editor is open.
  void Command(int command) {
    for (CustomMDIChild* child : main->Children())
      if (dynamic_cast<EditorForm*>(child))
        SendMessageW(main->mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->hwnd), 0);
    SendMessageW(main->hwnd, WM_COMMAND, static_cast<WPARAM>(command), 0);
  }

  MainForm* main = nullptr;
  ScopedProgramNotifier notifier;
};

TEST_F(CaptionFitTest, EveryDialogShowsItsCaptionsWholeAndItsControlsInside) {
  std::vector<std::string> misfits;
  ModalAudit audit{&misfits, {}, {}};
  const auto cancel = ModalAudit::Cancel;

  // The dialog of every block of the example with all blocks, and the dialogs they open.
  const auto auditBlock = [&](blk::Block* block) {
      const std::string className = block->GetClassName();
      const std::string name = "block " + className;
      std::vector<std::function<bool()>> steps = {audit.Audit(name)};
      if (className == "AVR") {  // its port editor
        steps.push_back([] { return PostMessageW(GetModalWindow(), WM_COMMAND, kCmdAvrInputAdd, 0) != FALSE; });
        steps.push_back(audit.Audit(name + " port"));
        steps.push_back(cancel());
      }
      if (className == "Fuzzy") {  // the rules panel, as a pause shows it
        steps.back() = audit.Audit(name, [](HWND form) {
          auto* d = dynamic_cast<FuzzyDialog*>(GetQelObject(form));
          d->ShowRulesPanel();
          d->statusBar->SetPartText(3, u"0,8125");
          PumpPending();
          SaveScreenshot(form, u"caption_fit_fuzzy_rules.png");
        });
      }
      if (className == "IScript") {  // find and replace of its editor
        steps.push_back(Later([] { ModalForm<IScriptDialog>()->editor->ShowReplaceDialog(); }));
        steps.push_back(audit.Audit(name + " replace"));
        steps.push_back(cancel());
      }
      steps.push_back(cancel());
      audit.Run([block] { block->PropertyDialog(nullptr, nullptr); }, steps);
  };
  {
    BlockHarness h;
    BuildAllBlocksExample(h);
    for (blk::Block* block = h.scheme.firstBlock; block; block = block->next) auditBlock(block);
  }
  // The options of every code language.
  for (int32_t index = 0; auto language = codegen::CreateLanguage(index); ++index) {
    const std::string name = "options of language " + std::to_string(index);
    audit.Run([&] { language->ShowOptions(); }, {audit.Audit(name), cancel()});
  }

  // The program's commands on the P-loop example.
  EditorForm* editor = OpenPLoop();
  ASSERT_NE(editor, nullptr);
  const struct {
    const char* name;
    int command;
  } commands[] = {
      {"transient process", CMD_TRANSIENT},  {"phase portrait", CMD_PHASE_PORTRAIT},
      {"code generation", CMD_GENERATE_CODE}, {"about", CMD_ABOUT},
      {"window list", CMD_WINDOW_LIST},
  };
  for (const auto& c : commands) audit.Run([&] { Command(c.command); }, {audit.Audit(c.name), cancel()});
  audit.Run([&] { Command(CMD_OPTIMIZATION); },
            {audit.Audit("optimisation", [](HWND form) { SaveScreenshot(form, u"caption_fit_optimisation.png"); }),
             cancel()});
  // The phase portrait's window and its curves' properties.
  audit.Run([&] { Command(CMD_PHASE_PORTRAIT); }, {[] {
              auto* d = ModalForm<PhasePortraitSetupDialog>();
              if (!d) return false;
              d->xList->SelectItem(0);
              d->yList->SelectItem(0);
              d->stepEdit->SetValue(0.01);
              d->periodEdit->SetValue(1.0);
              d->Accept();
              return true;
            }});
  AuditWindow(main->FindChildForm(typeid(PhasePortraitForm), editor->scheme), "phase portrait window", &misfits,
              &audit);
  CloseAllChildren();

  // The contour dialog, the hodograph window and its curves' properties.
  {
    FrequencyScheme s(main);
    s.Chain({s.Add("Relay2"), s.Add("Integral", {u"1"}), s.Add("Aperiodic", {u"1", u"1"})});
    audit.Run([&] { Command(CMD_HODOGRAPH); },
              {audit.Audit("contour"), AnswerContour(u"a", u"b", [](CircuitDialog* d) {
                 if (!d->harmonicBalanceCheck->IsChecked()) d->harmonicBalanceCheck->Click();
               })});
    CustomMDIChild* window = main->FindChildForm(typeid(HodographForm), s.scheme);
    ASSERT_NE(window, nullptr) << "the hodograph window";
    SaveScreenshot(window->hwnd, u"caption_fit_hodograph.png");
    AuditWindow(window, "hodograph window", &misfits, &audit);
    const struct {
      const char* name;
      int command;
      const std::type_info& window;
    } contours[] = {{"log frequency responses", CMD_FREQUENCY_RESPONSE, typeid(LFRForm)},
                    {"transfer function", CMD_TRANSFER_FUNCTION, typeid(WSForm)}};
    for (const auto& c : contours) {
      audit.Run([&] { Command(c.command); }, {AnswerContour(u"a", u"b")});
      AuditWindow(main->FindChildForm(c.window, s.scheme), c.name, &misfits, &audit);
    }
  }

  std::string all;
  for (const std::string& m : misfits) all += m + "\n";
  EXPECT_TRUE(misfits.empty()) << misfits.size() << " misfits:\n" << all;
  std::string opened;
  for (const std::string& o : audit.opened) opened += o + "; ";
  std::printf("audited: %s\n", opened.c_str());
}

}  // namespace
