// Every dialog and window of the program, opened as the program opens it, shows its captions
// whole in the fonts of this system: each label, button, speed button, check box and radio button
// holds its text on one line in its own font, drop-down lists hold their items, list headers and
// status-bar parts their texts, and every control lies inside its parent on every tab. Screenshots
// of the optimisation dialog, the hodograph window and the fuzzy rules panel paused in a run.
// The plots likewise: every text a picture draws lies whole inside it and meets no other, and the
// log-frequency window's titles lie where no curve runs.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "analysis/circuit_dialog.h"
#include "analysis/contour_transfer_form.h"
#include "analysis/hodograph_form.h"
#include "analysis/ht_form.h"
#include "analysis/ht_setup_dialog.h"
#include "analysis/lfr.h"
#include "analysis/lfr_form.h"
#include "analysis/opt_dialog.h"
#include "analysis/phase_portrait_form.h"
#include "analysis/phase_portrait_setup_dialog.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "avr/avr_dialog_ui.h"
#include "blocks/sampling.h"
#include "codegen/generation_choices.h"
#include "codegen/language.h"
#include "frequency_test_env.h"
#include "fuzzy/fuzzy_dialog_ui.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "platform/wide.h"
#include "script/code_editor.h"
#include "script/script_dialog_ui.h"
#include "support/all_blocks_example.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/metafile_texts_ui.h"
#include "support/modal_steps_ui.h"
#include "support/ploop_example.h"
#include "ui/buttons.h"
#include "ui/caption_fit.h"
#include "ui/edits.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/group_boxes.h"
#include "ui/image.h"
#include "ui/labels.h"
#include "ui/length_bar.h"
#include "ui/list_controls.h"
#include "ui/qel_messages.h"
#include "ui/scroll_box.h"
#include "ui/speed_button.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"

namespace {

std::wstring WideTextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

bool IsClass(HWND window, const wchar_t* name) {
  wchar_t className[32] = {};
  GetClassNameW(window, className, 32);
  return _wcsicmp(className, name) == 0;
}

// The text's width and line height in the control's own font.
SIZE Extent(HWND control, std::wstring text) {
  if (IsClass(control, L"Button")) {  // "&x" shows as an underlined x
    std::wstring shown;
    for (size_t i = 0; i < text.size(); ++i) shown += text[i] == L'&' && i + 1 < text.size() ? text[++i] : text[i];
    text = shown;
  }
  HDC dc = GetDC(nullptr);
  HGDIOBJ saved = SelectObject(dc, ControlFontOf(control));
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

  // Every control of the window whose text is cut or that lies outside its parent; the pages of
  // its tab controls are each chosen in turn (a page is laid out when its tab is chosen).
  void Audit(HWND form, const std::string& where) {
    form_ = form;
    where_ = where + " (\"" + Utf8(AsU16(WideTextOf(form).c_str())) + "\")";
    placesOnly_ = false;
    EnumChildWindows(form, &Auditor::Visit, reinterpret_cast<LPARAM>(this));
    std::vector<CQelTabControl*> tabs;
    EnumChildWindows(
        form,
        [](HWND window, LPARAM out) {
          if (auto* t = dynamic_cast<CQelTabControl*>(GetQelObject(window)); t && t->withPages)
            reinterpret_cast<std::vector<CQelTabControl*>*>(out)->push_back(t);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&tabs));
    placesOnly_ = true;
    const std::string whole = where_;
    for (CQelTabControl* t : tabs) {
      const int active = t->activeTab;
      for (int i = 0; i < t->tabCount; ++i) {
        if (i == active || static_cast<size_t>(i) >= t->pages.size() || !t->pages[static_cast<size_t>(i)]) continue;
        t->SetActiveTab(i);
        PumpPending();
        where_ = whole + " tab " + std::to_string(i);
        EnumChildWindows(t->pages[static_cast<size_t>(i)]->hwnd, &Auditor::Visit, reinterpret_cast<LPARAM>(this));
      }
      t->SetActiveTab(active);
    }
    where_ = whole;
    PumpPending();
  }

 private:
  static BOOL CALLBACK Visit(HWND control, LPARAM self) {
    reinterpret_cast<Auditor*>(self)->Check(control);
    return TRUE;
  }
  // A report list's column headers in the header's font, with the header's insets.
  void CheckHeaders(HWND list) {
    if ((GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK) != LVS_REPORT) return;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int count = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i) {
      wchar_t text[256] = {};
      HDITEMW item = {};
      item.mask = HDI_TEXT | HDI_WIDTH;
      item.pszText = text;
      item.cchTextMax = 256;
      SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      // The header insets its text by three edges on each side.
      const int width = Extent(header, text).cx + 6 * GetSystemMetrics(SM_CXEDGE);
      if (text[0] && width > item.cxy)
        Report(list, text, "header is cut: " + std::to_string(width) + " > " + std::to_string(item.cxy));
    }
  }
  // A speed button's caption: beside its picture (8 pixels in, the caption 8 after it) or under it.
  void CheckSpeedButton(HWND control, CQelSpdBtn* button, const std::wstring& text, const RECT& client) {
    if (text.empty()) return;
    int picture = 0;
    if (button->image) picture = button->frameCount >= 2 ? button->image->GetWidth() / button->frameCount : button->image->GetWidth();
    const int right = (button->textBeside ? (picture ? 8 + picture + 8 : 0) : (client.right - Extent(control, text).cx) / 2) +
                      Extent(control, text).cx;
    if (right > client.right || (!button->textBeside && Extent(control, text).cx > client.right))
      Report(control, text, "is cut: ends at " + std::to_string(right) + " > " + std::to_string(client.right));
  }
  void Report(HWND control, const std::wstring& text, const std::string& what) {
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    misfits_->push_back(where_ + ": " + Utf8(AsU16(className)) + " \"" + Utf8(AsU16(text.c_str())) + "\" " + what);
  }
  void Check(HWND control) {
    if (!Displayed(control, form_)) return;
    if (placesOnly_ && !Shown(control, form_)) return;
    CQelControl* object = GetQelObject(control);
    HWND parent = GetParent(control);
    const std::wstring text = WideTextOf(control);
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
    if (placesOnly_) return;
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
    if (IsClass(control, WC_LISTVIEWW)) CheckHeaders(control);
    if (auto* button = dynamic_cast<CQelSpdBtn*>(object)) CheckSpeedButton(control, button, text, client);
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
  bool placesOnly_ = false;  // a tab chosen by the audit: its captions were checked already
};

// The step the watchdog saw last: a loop in which no step went on between two of its ticks is stuck.
size_t g_watchdogTries = 0;

// Steps of a modal run: each new modal form is audited once.
struct ModalAudit {
  std::vector<std::string>* misfits;
  std::set<HWND> seen;
  std::vector<std::string> opened;  // the forms audited, by title
  size_t asked = 0;                 // audits asked for: each must find its form

  std::function<bool()> Audit(const std::string& what, std::function<void(HWND)> alsoDo = nullptr) {
    ++asked;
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
  // Runs `open` (which ends in modal loops) with the steps acting inside them; fails the test when
  // a step found nothing to act on, an audit found no form, or a loop had to be closed from outside.
  // `mayHaveNone`: `open` may end without any modal loop (a block without a dialog).
  void Run(const std::function<void()>& open, std::vector<std::function<bool()>> steps, const std::string& what,
           bool mayHaveNone = false) {
    DriveModal(std::move(steps));
    // A loop the steps could not end is closed once they stop going on, so that the test fails
    // instead of waiting for ever.
    g_watchdogTries = modal_steps::tries;
    const UINT_PTR watchdog = SetTimer(nullptr, 0, kWatchdogMs, [](HWND, UINT, UINT_PTR, DWORD) {
      if (modal_steps::tries != g_watchdogTries) {
        g_watchdogTries = modal_steps::tries;
        return;
      }
      if (HWND form = GetModalWindow()) {
        ADD_FAILURE() << "stuck in \"" << Utf8(AsU16(WideTextOf(form).c_str())) << "\": closed";
        PostMessageW(form, WM_CLOSE, kModalCancel, 0);
      }
    });
    open();
    KillTimer(nullptr, watchdog);
    PumpPending();
    if (mayHaveNone && modal_steps::next == 0) {  // no dialog: nothing to audit
      asked = opened.size();
      modal_steps::queue.clear();
      return;
    }
    EXPECT_TRUE(ModalStepsDone()) << what << ": the loops ended before every step ran";
    EXPECT_EQ(opened.size(), asked) << what << ": a form to audit never opened";
    asked = opened.size();
    modal_steps::queue.clear();  // what found no loop gives up now
  }
  // Longer than the pause between two tries of a step, however loaded the machine.
  static constexpr UINT kWatchdogMs = 3000;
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
  ++audit->asked;
  audit->Run([&] { SendMessageW(window->hwnd, WM_COMMAND, CMD_PROPERTIES, 0); },
             {audit->Audit(name + " properties"), ModalAudit::Cancel()}, name);
}

// A speed button's click, as its form hears it.
void ClickSpeedButton(HWND form, CQelSpdBtn* button) {
  SendMessageW(form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button->hwnd), BN_CLICKED),
               reinterpret_cast<LPARAM>(button->hwnd));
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

  // The dialog of a block and the dialogs it opens.
  const auto auditBlock = [&](blk::Block* block, std::vector<std::function<bool()>> more = {},
                              std::function<void(HWND)> alsoDo = nullptr) {
    const std::string name = std::string("block ") + block->GetClassName();
    std::vector<std::function<bool()>> steps = {audit.Audit(name, alsoDo)};
    for (auto& step : more) steps.push_back(std::move(step));
    steps.push_back(cancel());
    audit.Run([block] { block->PropertyDialog(nullptr, nullptr); }, steps, name, more.empty());
  };
  {
    BlockHarness h;
    BuildAllBlocksExample(h);
    for (blk::Block* block = h.scheme.firstBlock; block; block = block->next) auditBlock(block);
  }
  // The blocks the example leaves out, in an editor as the program has them.
  {
    FrequencyScheme s(main);
    auditBlock(s.Add("AVR"), {[] { return PostMessageW(GetModalWindow(), WM_COMMAND, kCmdAvrInputAdd, 0) != FALSE; },
                              audit.Audit("block AVR port"), cancel()});
    auditBlock(s.Add("IScript"), {Later([] { ModalForm<IScriptDialog>()->editor->ShowReplaceDialog(); }),
                                  audit.Audit("block IScript replace"), cancel()});
    auditBlock(s.Add("DLLBlock"));
  }
  // The fuzzy block in a run: paused at its first rule, its rules panel shows the rule's degree.
  {
    const double step = g_calcStep, period = g_calcPeriod;
    g_calcStep = 10000.0;  // the setup dialog's limits then allow a period of one step
    g_calcPeriod = 10.0;
    FrequencyScheme s(main);
    blk::Block* fuzzy = s.Add("Fuzzy");
    fuzzy->OnInsert();
    blk::Block* out = s.AddPoint(u"out");
    FrequencyScheme::Link(s.Add("IdentityGenerator"), fuzzy);
    FrequencyScheme::Link(fuzzy, out);
    bool paused = false;
    auditBlock(fuzzy, {Later([] {
                         auto* d = ModalForm<FuzzyDialog>();
                         d->ruleText->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"in==minus => out=back (1)\r\nin==plus => out=forward (1)"));
                         SendMessageW(d->hwnd, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(d->ruleText->hwnd));
                         for (CQelSpdBtn* b : d->ruleButtons)
                           if (b->commandId == kCmdFuzzyStep) ClickSpeedButton(d->hwnd, b);
                       }),
                       [] {
                         auto* setup = OpenForm<HtSetupDialog>();
                         if (!setup || !setup->stepEdit) return false;
                         setup->stepEdit->SetValue(0.1);
                         setup->periodEdit->SetValue(0.1);
                         PostMessageW(setup->hwnd, QM_MODALRESULT, kModalOk, 0);
                         return true;
                       },
                       [] {  // on to the second rule: the status shows the first one's degree
                         auto* d = OpenForm<FuzzyDialog>();
                         if (!d || !d->paused) return false;
                         for (CQelSpdBtn* b : d->ruleButtons)
                           if (b->commandId == kCmdFuzzyStep) ClickSpeedButton(d->hwnd, b);
                         return true;
                       },
                       [&] {
                         auto* d = OpenForm<FuzzyDialog>();
                         if (!d || !d->paused) return false;
                         paused = true;
                         UpdateWindow(d->hwnd);
                         SaveScreenshot(d->hwnd, u"caption_fit_fuzzy_rules.png");
                         Auditor(&misfits).Audit(d->hwnd, "fuzzy rules in a pause");
                         ClickSpeedButton(d->hwnd, d->stopButton);
                         return true;
                       }},
               [&](HWND form) {  // the variable's panel, then the function's with its kind list
                 auto* d = dynamic_cast<FuzzyDialog*>(GetQelObject(form));
                 const HTREEITEM input = d->VariableItem(false, 0);
                 TreeView_SelectItem(d->tree->hwnd, input);
                 PumpPending();
                 Auditor(&misfits).Audit(form, "block Fuzzy variable");
                 TreeView_SelectItem(d->tree->hwnd, TreeView_GetChild(d->tree->hwnd, input));
                 PumpPending();
               });
    EXPECT_TRUE(paused) << "the step run never paused";
    g_calcStep = step;
    g_calcPeriod = period;
  }
  CloseAllChildren();
  // The options of every code language.
  for (int32_t index = 0; auto language = codegen::CreateLanguage(index); ++index) {
    const std::string name = "options of language " + std::to_string(index);
    audit.Run([&] { language->ShowOptions(); }, {audit.Audit(name), cancel()}, name, true);
  }

  // The program's commands on the P-loop example.
  EditorForm* editor = OpenPLoop();
  ASSERT_NE(editor, nullptr);
  const struct {
    const char* name;
    int command;
  } commands[] = {
      {"transient process", CMD_TRANSIENT},
      {"code generation", CMD_GENERATE_CODE},
      {"about", CMD_ABOUT},
      {"window list", CMD_WINDOW_LIST},
  };
  for (const auto& c : commands) audit.Run([&] { Command(c.command); }, {audit.Audit(c.name), cancel()}, c.name);
  // The phase portrait's setup with the sweep's fields shown.
  audit.Run([&] { Command(CMD_PHASE_PORTRAIT); },
            {audit.Audit("phase portrait", [](HWND) { ModalForm<PhasePortraitSetupDialog>()->sweepRadio->Click(); }),
             cancel()},
            "phase portrait");
  // The optimisation dialog with its load row shown.
  audit.Run([&] { Command(CMD_OPTIMIZATION); },
            {audit.Audit("optimisation",
                         [](HWND form) {
                           auto* d = ModalForm<OptDialog>();
                           if (!d->loadCheck->IsChecked()) d->loadCheck->Click();
                           PumpPending();
                           SaveScreenshot(form, u"caption_fit_optimisation.png");
                         }),
             cancel()},
            "optimisation");
  // The phase portrait's window and its curves' properties.
  audit.Run([&] { Command(CMD_PHASE_PORTRAIT); },
            {[] {
              auto* d = ModalForm<PhasePortraitSetupDialog>();
              if (!d) return false;
              d->singleRadio->Click();
              d->xList->SelectItem(0);
              d->yList->SelectItem(0);
              d->stepEdit->SetValue(0.01);
              d->periodEdit->SetValue(1.0);
              d->Accept();
              return true;
            }},
            "phase portrait run");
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
               })},
              "hodograph");
    CustomMDIChild* window = main->FindChildForm(typeid(HodographForm), s.scheme);
    ASSERT_NE(window, nullptr) << "the hodograph window";
    SaveScreenshot(window->hwnd, u"caption_fit_hodograph.png");
    AuditWindow(window, "hodograph window", &misfits, &audit);
    audit.Run([&] { Command(CMD_FREQUENCY_RESPONSE); }, {AnswerContour(u"a", u"b")}, "frequency responses");
    AuditWindow(main->FindChildForm(typeid(LFRForm), s.scheme), "log frequency responses", &misfits, &audit);
    // The contour is asked again only when the last one is gone.
    audit.Run([&] { Command(CMD_TRANSFER_FUNCTION); }, {AnswerContour(u"a", u"b")}, "transfer function", true);
    CustomMDIChild* transfer = main->FindChildForm(typeid(WSForm), s.scheme);
    ASSERT_NE(transfer, nullptr) << "the transfer function";
    Auditor(&misfits, false).Audit(transfer->hwnd, "transfer function");
  }

  std::string all;
  for (const std::string& m : misfits) all += m + "\n";
  EXPECT_TRUE(misfits.empty()) << misfits.size() << " misfits:\n" << all;
  std::string opened;
  for (const std::string& o : audit.opened) opened += o + "; ";
  std::printf("audited: %s\n", opened.c_str());
}

// ---- Plots: the texts a picture draws, read back from its vector copy.

std::string TextName(const std::wstring& text) { return "\"" + Utf8(AsU16(text.c_str())) + "\""; }

// Every text lies whole inside the picture of width x height and meets no other; false when the
// picture drew no text at all (its copy failed).
bool AuditPictureTexts(const std::string& picture, const std::vector<DrawnText>& texts, int width, int height,
                       std::vector<std::string>* misfits) {
  const RECT all = {0, 0, width, height};
  for (size_t i = 0; i < texts.size(); ++i) {
    RECT both;
    if (!IntersectRect(&both, &texts[i].place, &all) || !EqualRect(&both, &texts[i].place))
      misfits->push_back(picture + ": " + TextName(texts[i].text) + " at " + RectText(texts[i].place) +
                         " is cut by the picture's edge " + RectText(all));
    for (size_t j = i + 1; j < texts.size(); ++j)
      if (IntersectRect(&both, &texts[i].place, &texts[j].place))
        misfits->push_back(picture + ": " + TextName(texts[i].text) + " at " + RectText(texts[i].place) + " meets " +
                           TextName(texts[j].text) + " at " + RectText(texts[j].place));
  }
  return !texts.empty();
}

// A grid value's label: a number, in degrees or not.
bool IsValueLabel(const std::wstring& text) {
  if (text.empty()) return false;
  for (wchar_t c : text)
    if (!(c == L'-' || c == L'.' || c == L'e' || c == L'°' || (c >= L'0' && c <= L'9'))) return false;
  return true;
}

// The rows at the bottom of a log-frequency picture that hold the decade labels.
constexpr int kLfrDecadeRows = 28;

// Pixels of the colour inside the rectangle of one log-frequency picture, painted into a bitmap.
int PixelsOfColourIn(LFRForm* form, bool phase, COLORREF colour, const RECT& place) {
  RECT r;
  GetClientRect((phase ? form->phaseBox : form->amplitudeBox)->hwnd, &r);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  form->PaintPicture(dc, r.right, r.bottom, phase);
  int n = 0;
  for (int y = place.top; y < place.bottom; ++y)
    for (int x = place.left; x < place.right; ++x) n += GetPixel(dc, x, y) == colour ? 1 : 0;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return n;
}

class CaptionFitPlotTest : public CaptionFitTest {
 protected:
  // The scheme of the file in a new editor.
  EditorForm* OpenScheme(const std::u16string& path) {
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    if (editor) {
      EXPECT_TRUE(editor->LoadFromFile(path.c_str())) << Utf8(path);
    }
    return editor;
  }
  // A transient run of the editor's scheme; a step and period of 0 keep the dialog's own.
  HtForm* RunTransient(EditorForm* editor, double step, double period) {
    DriveModal({[=] {
      auto* setup = OpenForm<HtSetupDialog>();
      if (!setup) return false;
      if (step > 0) setup->stepEdit->SetValue(step);
      if (period > 0) setup->periodEdit->SetValue(period);
      PostMessageW(setup->hwnd, QM_MODALRESULT, kModalOk, 0);
      return true;
    }});
    Command(CMD_TRANSIENT);
    PumpPending();
    EXPECT_TRUE(ModalStepsDone()) << "the transient setup never opened";
    return static_cast<HtForm*>(main->FindChildForm(typeid(HtForm), editor->scheme));
  }
  // The window's pictures at the size it opened with and maximised; a screenshot of the latter.
  void AuditPlotWindow(CustomMDIChild* window, const std::string& name, const char16_t* screenshot,
                       const std::function<void(const std::string&)>& audit) {
    ASSERT_NE(window, nullptr) << name;
    PumpPending();
    audit(name);
    ShowWindow(window->hwnd, SW_MAXIMIZE);
    PumpPending();
    RedrawWindow(main->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpPending();
    audit(name + " maximised");
    EXPECT_TRUE(SaveScreenshot(main->hwnd, screenshot)) << name;
    ShowWindow(window->hwnd, SW_RESTORE);
    PumpPending();
  }
  void AuditTransient(HtForm* w, const std::string& name, const char16_t* screenshot) {
    AuditPlotWindow(w, name, screenshot, [&](const std::string& picture) {
      w->RenderPlots();
      EXPECT_TRUE(AuditPictureTexts(picture, TextsOfVectorCopy(w->hwnd, kHtCopyMetafileCommand, w->view.width,
                                                                w->view.height),
                                    w->view.width, w->view.height, &misfits))
          << picture << ": no text drawn";
    });
  }

  std::vector<std::string> misfits;
};

TEST_F(CaptionFitPlotTest, EveryPlotShowsItsAxisLabelsWholeAndApart) {
  // The transient process of the P loop (values near 1) over 10 s and over 100 000 s.
  EditorForm* editor = OpenPLoop();
  ASSERT_NE(editor, nullptr);
  AuditTransient(RunTransient(editor, 0, 0), "transient over 10 s", u"plot_labels_transient_10.png");
  CloseAllChildren();
  editor = OpenPLoop();
  ASSERT_NE(editor, nullptr);
  AuditTransient(RunTransient(editor, 0.1, 100000.0), "transient over 100 000 s", u"plot_labels_transient_100000.png");
  CloseAllChildren();
  // The all-blocks example: values near 1e-9.
  editor = OpenScheme(AllBlocksExamplePath());
  ASSERT_NE(editor, nullptr);
  AuditTransient(RunTransient(editor, 0, 0), "transient of the all-blocks example", u"plot_labels_transient_all_blocks.png");
  CloseAllChildren();

  // The phase portrait of an oscillator: x against dX/dt.
  editor = OpenScheme(FixturePath("phase_portrait/oscillator_k.dalv"));
  ASSERT_NE(editor, nullptr);
  DriveModal({[] {
    auto* d = OpenForm<PhasePortraitSetupDialog>();
    if (!d) return false;
    d->singleRadio->Click();
    d->xList->SelectItem(0);
    d->yList->SelectItem(0);
    d->stepEdit->SetValue(0.01);
    d->periodEdit->SetValue(5.0);
    d->Accept();
    return true;
  }});
  Command(CMD_PHASE_PORTRAIT);
  PumpPending();
  auto* portrait = static_cast<PhasePortraitForm*>(main->FindChildForm(typeid(PhasePortraitForm), editor->scheme));
  AuditPlotWindow(portrait, "phase portrait", u"plot_labels_phase_portrait.png", [&](const std::string& picture) {
    RedrawWindow(portrait->plotBox->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpPending();
    EXPECT_TRUE(AuditPictureTexts(picture,
                                  TextsOfVectorCopy(portrait->hwnd, kPPCopyMetafileCommand, portrait->view.width,
                                                    portrait->view.height),
                                  portrait->view.width, portrait->view.height, &misfits))
        << picture << ": no text drawn";
  });
  if (portrait) PostMessageW(portrait->hwnd, WM_CLOSE, 2, 0);
  PumpPending();
  CloseAllChildren();

  // The log frequency responses of a lag 1/(s + 1): its 0 dB and 0° run along the pictures' tops.
  {
    FrequencyScheme s(main);
    s.Chain({s.Add("Aperiodic", {u"1", u"1"})});
    DriveModal({AnswerContour(u"a", u"b")});
    Command(CMD_FREQUENCY_RESPONSE);
    PumpPending();
    auto* lfr = static_cast<LFRForm*>(main->FindChildForm(typeid(LFRForm), s.scheme));
    const auto auditPictures = [&](const std::string& name) {
      for (const bool phase : {false, true}) {
        const std::string picture = name + (phase ? " phase" : " amplitude");
        RECT r;
        GetClientRect((phase ? lfr->phaseBox : lfr->amplitudeBox)->hwnd, &r);
        const std::vector<DrawnText> texts = TextsOfVectorCopy(
            lfr->hwnd, phase ? kLfrCopyPhaseMetafileCommand : kLfrCopyAmplitudeMetafileCommand, r.right, r.bottom);
        EXPECT_TRUE(AuditPictureTexts(picture, texts, r.right, r.bottom, &misfits)) << picture << ": no text drawn";
        // The titles lie where the curve does not run.
        const std::wstring titles[] = {phase ? L"ФЧХ [°]" : L"ЛАЧХ [дБ]", L"рад/сек"};
        for (const std::wstring& title : titles) {
          const auto found =
              std::find_if(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text == title; });
          if (found == texts.end()) {
            misfits.push_back(picture + ": " + TextName(title) + " is not drawn");
            continue;
          }
          const int crossed = PixelsOfColourIn(lfr, phase, lfr->plots->colour, found->place);
          if (crossed > 0)
            misfits.push_back(picture + ": the curve runs over " + TextName(title) + " at " + RectText(found->place) +
                              " (" + std::to_string(crossed) + " pixels)");
        }
        // No value label is struck through by the abscissa (its 2-pixel pen at the row of 0) or the
        // curve; the decade labels below the value rows are not value labels.
        double low = (phase ? lfr->phaseBar : lfr->amplitudeBar)->low;
        double high = (phase ? lfr->phaseBar : lfr->amplitudeBar)->high;
        LfrDrawnRange(low, high);
        const int y0 = LfrValueY(0.0, low, high, r.bottom);
        for (const DrawnText& t : texts) {
          if (!IsValueLabel(t.text) || t.place.bottom > r.bottom - kLfrDecadeRows) continue;
          if (t.place.top <= y0 + 1 && t.place.bottom >= y0)
            misfits.push_back(picture + ": the abscissa at row " + std::to_string(y0) + " runs over " +
                              TextName(t.text) + " at " + RectText(t.place));
          const int crossed = PixelsOfColourIn(lfr, phase, lfr->plots->colour, t.place);
          if (crossed > 0)
            misfits.push_back(picture + ": the curve runs over " + TextName(t.text) + " at " + RectText(t.place) +
                              " (" + std::to_string(crossed) + " pixels)");
        }
      }
    };
    AuditPlotWindow(lfr, "log frequency responses", u"plot_labels_frequency_responses.png", auditPictures);
    // The ordinate near the left edge: the value labels go to the right, beside the abscissa's unit.
    if (lfr) {
      lfr->frequencyBar->low = -0.2;
      lfr->frequencyBar->high = 5.0;
      SendMessageW(lfr->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(lfr->frequencyBar->hwnd));
      PumpPending();
      auditPictures("log frequency responses with the ordinate at the left");
      EXPECT_TRUE(SaveScreenshot(lfr->hwnd, u"plot_labels_frequency_responses_ordinate_left.png"));
    }
  }

  // The hodograph of a lag with an integrator and a relay, at window widths a few pixels apart: the
  // grid line nearest the right edge comes at every distance from it, and its label stays whole.
  {
    FrequencyScheme s(main);
    s.Chain({s.Add("Relay2"), s.Add("Integral", {u"1"}), s.Add("Aperiodic", {u"1", u"1"})});
    RunWithSteps(main, CMD_HODOGRAPH, {AnswerContour(u"a", u"b", [](CircuitDialog* d) {
                   if (!d->harmonicBalanceCheck->IsChecked()) d->harmonicBalanceCheck->Click();
                 })});
    auto* hodograph = static_cast<HodographForm*>(main->FindChildForm(typeid(HodographForm), s.scheme));
    const auto auditPicture = [&](const std::string& picture) {
      RECT r;
      GetClientRect(hodograph->paintBox->hwnd, &r);
      EXPECT_TRUE(AuditPictureTexts(
          picture, TextsOfVectorCopy(hodograph->hwnd, kHodographCopyMetafileCommand, r.right, r.bottom), r.right,
          r.bottom, &misfits))
          << picture << ": no text drawn";
    };
    AuditPlotWindow(hodograph, "hodograph", u"plot_labels_hodograph.png", auditPicture);
    if (hodograph) {
      RECT frame;
      GetWindowRect(hodograph->hwnd, &frame);
      MapWindowPoints(nullptr, GetParent(hodograph->hwnd), reinterpret_cast<POINT*>(&frame), 2);
      for (int wider = 0; wider < 60; wider += 5) {
        SetWindowPos(hodograph->hwnd, nullptr, 0, 0, frame.right - frame.left + wider, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        PumpPending();
        auditPicture("hodograph " + std::to_string(wider) + " pixels wider");
      }
    }
  }

  std::string all;
  for (const std::string& m : misfits) all += m + "\n";
  EXPECT_TRUE(misfits.empty()) << misfits.size() << " misfits:\n" << all;
}

}  // namespace
