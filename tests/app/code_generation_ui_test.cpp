// Code generation in the real main window: the command's state, the language dialog (lists,
// preselection, showing points, refusals, options dialogs cancelled), the code window it opens
// (text, edit commands, closing) and its save, with a screenshot of each.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/report_list.h"
#include "app_test_env.h"
#include "codegen/c_language.h"
#include "codegen/avr_language.h"
#include "codegen/code_file.h"
#include "codegen/code_viewer.h"
#include "codegen/driver.h"
#include "codegen/generation_choices.h"
#include "codegen/select_language_dialog.h"
#include "model/macro.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "platform/file.h"
#include "platform/wide.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_steps_ui.h"
#include "ui/edits.h"
#include "ui/framework.h"
#include "ui/list_controls.h"
#include "ui/qel_messages.h"
#include "ui/ribbon.h"
#include "ui/spin_edit.h"

namespace {

// The dialog layer of these tests: the app's recording layer, plus the save request's texts.
class SaveRecorder : public AppDialogs {
 public:
  bool GetSaveFile(OPENFILENAMEW* request) override {
    const wchar_t* end = request->lpstrFilter;
    while (end && (end[0] || end[1])) ++end;  // the list ends with two zeros
    filter = end ? std::u16string(AsU16(request->lpstrFilter), AsU16(end) + 1) : u"";
    defaultExtension = request->lpstrDefExt ? AsU16(request->lpstrDefExt) : u"";
    title = request->lpstrTitle ? AsU16(request->lpstrTitle) : u"";
    return AppDialogs::GetSaveFile(request);
  }
  std::u16string filter, defaultExtension, title;
};

std::u16string ItemText(CQelListView* list, int item) { return GetItemSubText(list, item, 0); }

std::u16string TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(window, &text[0], length + 1);
  text.resize(static_cast<size_t>(length));
  return AsU16(text.c_str());
}

// The open form with that title (the options dialogs are plain forms), or null.
CQelForm* FormTitled(const char16_t* title) {
  for (int64_t i = g_formList.count; i > 0; --i) {
    auto* form = dynamic_cast<CQelForm*>(g_formList.items[i - 1]);
    if (form && form->hwnd && IsWindowVisible(form->hwnd) && !form->closing && WindowText(form->hwnd) == title)
      return form;
  }
  return nullptr;
}

// Ctrl held for GetKeyState while `send` runs (this thread's keyboard state only).
template <typename Send>
void WithControlDown(Send send) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  const BYTE was = keys[VK_CONTROL];
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  send();
  keys[VK_CONTROL] = was;
  SetKeyboardState(keys);
}

class CodeGenerationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    SetUserDialogs(&dialogs);
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(editor, nullptr);
    // source -> A; source -> gain -> B; a macro holding the point M.
    Scheme* scheme = editor->scheme;
    blk::Block* source = Place("Proportional", 20, 20);
    gain = Place("Proportional", 200, 20);
    BlockHarness::SetTexts(gain, {u"-2"});
    a = Point(u"A", source, 20, 120);
    b = Point(u"B", gain, 200, 120);
    BlockHarness::Connect(source, 0, gain, 0);
    macro = static_cast<blk::Macro*>(Place("Macro", 400, 20));
    auto* inner = static_cast<blk::Point*>(CreateBlock(macro->inner, "Point"));
    inner->SetName(u"M");
    for (blk::Block* block = scheme->firstBlock; block; block = block->next) block->EvaluateParams();
    codegen::RememberedGenerationChoices() = {};
  }
  void TearDown() override {
    CloseAllChildren();
    SetUserDialogs(&g_appDialogs);
  }

  blk::Block* Place(const char* className, int32_t x, int32_t y) {
    blk::Block* block = CreateBlock(editor->scheme, className);
    block->x = x;
    block->y = y;
    return block;
  }
  blk::Point* Point(const char16_t* name, blk::Block* source, int32_t x, int32_t y) {
    auto* point = static_cast<blk::Point*>(Place("Point", x, y));
    point->SetName(name);
    BlockHarness::Connect(source, 0, point, 0);
    return point;
  }
  CQelRibbonButton* Button(int id) {
    for (CQelRibbonButton* button : main->ribbonButtons)
      if (button->commandId == id) return button;
    return nullptr;
  }
  // The item of the list with that text.
  static int ItemNamed(CQelListView* list, const char16_t* name) {
    const int count = static_cast<int>(list->Send(LVM_GETITEMCOUNT));
    for (int i = 0; i < count; ++i)
      if (ItemText(list, i) == name) return i;
    return -1;
  }
  // Runs the command; `steps` act inside the dialog's loop (the first finds the dialog).
  void RunDialog(std::vector<std::function<bool()>> steps) {
    SendMessageW(main->mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(editor->hwnd), 0);
    DriveModal(std::move(steps));
    SendMessageW(main->hwnd, WM_COMMAND, CMD_GENERATE_CODE, 0);
    PumpPending();
    EXPECT_TRUE(ModalStepsDone());
  }
  // A step: chooses the language and the two points, types the period and presses OK (posted, so
  // that an options dialog's loop does not run inside the step).
  static std::function<bool()> Choose(int language, const char16_t* start, const char16_t* end,
                                      const char16_t* period) {
    return [=] {
      auto* dialog = OpenForm<SelectCodeLanguageDialog>();
      if (!dialog) return false;
      dialog->languageList->Send(CB_SETCURSEL, static_cast<WPARAM>(language));
      for (auto [list, name] : {std::pair{dialog->startList, start}, std::pair{dialog->endList, end}}) {
        const int item = name ? ItemNamed(list, name) : -1;
        if (item >= 0) list->SelectItem(item);
      }
      SetWindowTextW(dialog->periodEdit->hwnd, AsWide(period));
      PostMessageW(dialog->hwnd, WM_COMMAND, kGenerateCommand, 0);
      return true;
    };
  }
  static std::function<bool()> CloseDialog() {
    return [] {
      auto* dialog = OpenForm<SelectCodeLanguageDialog>();
      if (!dialog) return false;
      PostMessageW(dialog->hwnd, QM_MODALRESULT, kModalCancel, 0);
      return true;
    };
  }
  // The program the generator itself makes for A -> B with the options now remembered.
  std::string DirectProgram(std::unique_ptr<codegen::Language> language, double period) {
    language->dT = period;
    std::unique_ptr<CMemoryStream> program(codegen::GenerateContourCode(a, b, language.get()));
    if (!program) return "<null>";
    return std::string(reinterpret_cast<const char*>(program->GetData()), static_cast<size_t>(program->GetSize()));
  }
  CodeViewerForm* CodeWindow() { return dynamic_cast<CodeViewerForm*>(main->ActiveChild()); }

  SaveRecorder dialogs;
  MainForm* main = nullptr;
  EditorForm* editor = nullptr;
  blk::Block* gain = nullptr;
  blk::Point* a = nullptr;
  blk::Point* b = nullptr;
  blk::Macro* macro = nullptr;
};

TEST_F(CodeGenerationTest, CommandNeedsASchemeWindow) {
  main->UpdateCommands(true);
  ASSERT_NE(Button(CMD_GENERATE_CODE), nullptr);
  EXPECT_TRUE(Button(CMD_GENERATE_CODE)->enabled) << "a scheme editor is active";
  auto* code = new CodeViewerForm("int x;", u"c");
  EXPECT_EQ(main->ActiveChild(), code);
  EXPECT_FALSE(Button(CMD_GENERATE_CODE)->enabled) << "a code window has no scheme";
  const int64_t forms = g_formList.count;
  SendMessageW(main->hwnd, WM_COMMAND, CMD_GENERATE_CODE, 0);
  EXPECT_EQ(g_formList.count, forms) << "no dialog for a code window";
  CloseAllChildren();
  main->UpdateCommands(true);
  EXPECT_FALSE(Button(CMD_GENERATE_CODE)->enabled) << "no document window";
}

TEST_F(CodeGenerationTest, DialogListsThePointsAndPreselectsTheRememberedOnes) {
  codegen::RememberedGenerationChoices() = {3, u"M", u"B", 0.5};
  struct Seen {
    int language = -2, startCount = 0, listWidth = 0, columnWidth = 0, expectedWidth = 0;
    std::u16string start, end, period;
  } seen;
  RunDialog({[&] {
               auto* dialog = OpenForm<SelectCodeLanguageDialog>();
               if (!dialog) return false;
               const int half = (dialog->GetClientWidth() - 8) / 2;
               RECT r;
               GetWindowRect(dialog->endList->hwnd, &r);
               seen = {static_cast<int>(dialog->languageList->Send(CB_GETCURSEL)),
                       static_cast<int>(dialog->startList->Send(LVM_GETITEMCOUNT)),
                       static_cast<int>(r.right - r.left),
                       static_cast<int>(dialog->endList->Send(LVM_GETCOLUMNWIDTH, 0)),
                       half,
                       ItemText(dialog->startList, GetSelectedItem(dialog->startList)),
                       ItemText(dialog->endList, GetSelectedItem(dialog->endList)),
                       WindowText(dialog->periodEdit->hwnd)};
               SaveScreenshot(dialog->hwnd, u"code_language_dialog.png");
               // A double click on the end list shows B; the start list's menu shows M's macro.
               NMHDR click = {dialog->endList->hwnd, 0, static_cast<UINT>(NM_DBLCLK)};
               SendMessageW(dialog->hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
               return true;
             },
             [&] {
               EXPECT_TRUE(b->flags & blk::BLOCK_SELECTED) << "double click";
               auto* dialog = OpenForm<SelectCodeLanguageDialog>();
               SendMessageW(dialog->hwnd, WM_COMMAND, kShowStartPointCommand, 0);
               EXPECT_TRUE(macro->flags & blk::BLOCK_SELECTED) << "the inner point's macro in the open editor";
               EXPECT_FALSE(b->flags & blk::BLOCK_SELECTED);
               return true;
             },
             CloseDialog()});
  EXPECT_EQ(seen.language, 3);
  EXPECT_EQ(seen.startCount, 3) << "A, B and the macro's M";
  EXPECT_EQ(seen.listWidth, seen.expectedWidth - 8);
  EXPECT_EQ(seen.columnWidth, seen.expectedWidth - 28);
  EXPECT_TRUE(seen.start == u"M");
  EXPECT_TRUE(seen.end == u"B");
  EXPECT_TRUE(seen.period == u"0.5");
}

// A period of 0 or less never reaches these checks: the field refuses it as typed (below).
TEST_F(CodeGenerationTest, RefusalsFocusTheirControlAndKeepTheDialogOpen) {
  struct Case {
    int language;
    const char16_t* start;
    const char16_t* message;
  } cases[] = {
      {0, nullptr, u"Выберите точку начала контура!"},
      {-1, u"A", u"Выберите язык программирования!"},
  };
  for (const Case& c : cases) {
    dialogs.messages.clear();
    HWND focused = nullptr, expected = nullptr;
    RunDialog({Choose(c.language, c.start, u"B", u"0.02"),
               [&] {
                 auto* dialog = OpenForm<SelectCodeLanguageDialog>();
                 if (!dialog || dialogs.messages.empty()) return false;
                 focused = GetFocus();
                 expected = c.start ? dialog->languageList->hwnd : dialog->startList->hwnd;
                 return true;
               },
               CloseDialog()});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0] == c.message);
    EXPECT_EQ(focused, expected);
  }
  EXPECT_EQ(codegen::RememberedGenerationChoices().languageIndex, -1) << "remembered on failure";
  EXPECT_EQ(CodeWindow(), nullptr);
}

// Where the period check misses, the click on OK goes on to an options dialog, whose loop would
// wait inside the clicking step for ever: this one-shot timer cancels the form opened over the
// language dialog, so the test fails at once.
void CALLBACK CancelOptionsDialog(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  auto* newest = g_formList.count ? dynamic_cast<CQelForm*>(g_formList.items[g_formList.count - 1]) : nullptr;
  if (newest && newest != g_mainForm && newest->hwnd && !dynamic_cast<SelectCodeLanguageDialog*>(newest))
    PostMessageW(newest->hwnd, QM_MODALRESULT, kModalCancel, 0);
}

// As a user does it: a click in the period field, 0 or -1 typed over its text, a mouse click on OK.
// The field refuses the text as the focus leaves it, shows the period in force again and brings
// the focus back; no code is made from the refused text.
TEST_F(CodeGenerationTest, TypedPeriodOfZeroOrLessIsRefusedAfterARealClickOnOk) {
  for (const wchar_t* typed : {L"0", L"-1"}) {
    dialogs.messages.clear();
    std::u16string shown, before;
    HWND focused = nullptr, field = nullptr;
    RunDialog({[&] {
                 auto* dialog = OpenForm<SelectCodeLanguageDialog>();
                 if (!dialog) return false;
                 SetForegroundWindow(dialog->hwnd);
                 dialog->startList->SelectItem(ItemNamed(dialog->startList, u"A"));
                 dialog->endList->SelectItem(ItemNamed(dialog->endList, u"B"));
                 field = dialog->periodEdit->hwnd;
                 before = WindowText(field);
                 RECT r;
                 GetClientRect(field, &r);
                 UserClick(field, {8, r.bottom / 2});
                 UserPress(VK_END);
                 for (int i = 0; i < 12; ++i) UserPress(VK_BACK);
                 UserType(typed);
                 HWND ok = FindWindowExW(dialog->hwnd, nullptr, nullptr, L"OK");
                 if (!ok) return true;
                 GetClientRect(ok, &r);
                 constexpr UINT kGiveUp = 1000;
                 const UINT_PTR giveUp = SetTimer(nullptr, 0, kGiveUp, CancelOptionsDialog);
                 UserClick(ok, {r.right / 2, r.bottom / 2});
                 KillTimer(nullptr, giveUp);
                 focused = GetFocus();
                 shown = WindowText(field);
                 return true;
               },
               CloseDialog()});
    ASSERT_EQ(dialogs.messages.size(), 1u) << (typed[0] == L'-' ? "-1" : "0");
    EXPECT_TRUE(dialogs.messages[0] == u"Шаг расчета должен быть строго больше нуля!");
    EXPECT_EQ(focused, field) << "the focus back in the field";
    EXPECT_TRUE(shown == before) << "the period in force shown again";
    EXPECT_EQ(CodeWindow(), nullptr);
  }
}

// A period typed in full with real keys, then a real click on OK: the code is made from the value
// typed, not from the shorter text a field might show for it.
TEST_F(CodeGenerationTest, TypedPeriodIsUsedAsTyped) {
  RunDialog({[&] {
               auto* dialog = OpenForm<SelectCodeLanguageDialog>();
               if (!dialog) return false;
               SetForegroundWindow(dialog->hwnd);
               dialog->languageList->Send(CB_SETCURSEL, 2);  // IScript: no options dialog
               dialog->startList->SelectItem(ItemNamed(dialog->startList, u"A"));
               dialog->endList->SelectItem(ItemNamed(dialog->endList, u"B"));
               HWND field = dialog->periodEdit->hwnd;
               RECT r;
               GetClientRect(field, &r);
               UserClick(field, {8, r.bottom / 2});
               UserPress(VK_END);
               for (int i = 0; i < 12; ++i) UserPress(VK_BACK);
               UserType(L"0.0123456789");
               HWND ok = FindWindowExW(dialog->hwnd, nullptr, nullptr, L"OK");
               // The click closes the dialog: its button comes up in the dialog's own loop.
               if (ok) UserClickButtonReleasedInLoop(ok);
               return true;
             }});
  PumpPending();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(codegen::RememberedGenerationChoices().period, 0.0123456789);
  CodeViewerForm* window = CodeWindow();
  ASSERT_NE(window, nullptr);
  const std::u16string shown = TextOf(window->text->hwnd);
  const std::string typed = DirectProgram(codegen::CreateLanguage(2), 0.0123456789);
  EXPECT_TRUE(shown == codegen::CodeViewerText(typed.c_str()));
  EXPECT_NE(typed.find("sleep(0.0123456789)"), std::string::npos);
  EXPECT_NE(typed, DirectProgram(codegen::CreateLanguage(2), 0.0123457)) << "the case tells the two apart";
}

// The C options' suffix goes into the code as Windows-1251: a Greek letter typed into it was cut
// off unseen. A real click on OK names it and the options stay open on the suffix.
TEST_F(CodeGenerationTest, TheCOptionsRefuseASuffixTheCodeCannotSpell) {
  dialogs.messages.clear();
  bool stayed = false;
  HWND focused = nullptr, suffixField = nullptr;
  RunDialog({Choose(0, u"A", u"B", u"0.01"),
             [&] {
               CQelForm* options = FormTitled(u"Опции C/C++");
               if (!options) return false;
               // The suffix field is the options' only edit.
               suffixField = FindWindowExW(options->hwnd, nullptr, L"Edit", nullptr);
               if (!suffixField) return false;
               UserTypeOver(suffixField, L"f\u03B1");
               UserClickButtonReleasedInLoop(FindWindowExW(options->hwnd, nullptr, nullptr, L"OK"));
               return true;
             },
             [&] {
               CQelForm* options = FormTitled(u"Опции C/C++");
               if (!options || dialogs.messages.empty()) return false;
               stayed = true;
               focused = GetFocus();
               PostMessageW(options->hwnd, QM_MODALRESULT, kModalCancel, 0);
               return true;
             },
             CloseDialog()});
  EXPECT_TRUE(stayed);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(Utf8(dialogs.messages[0]),
            Utf8(u"Суффикс констант не принят: символа \"\u03B1\" (U+03B1) нет в кодировке Windows-1251"));
  EXPECT_EQ(focused, suffixField);
  EXPECT_EQ(CodeWindow(), nullptr);
}

TEST_F(CodeGenerationTest, CancellingAnOptionsDialogKeepsTheLanguageDialogOpen) {
  struct Case {
    int language;
    const char16_t* title;
  } cases[] = {{0, u"Опции C/C++"}, {1, u"Опции C#"}, {3, u"Опции AVR-ассемблера"}};
  for (const Case& c : cases) {
    bool optionsSeen = false, stillOpen = false;
    int language = -1;
    std::u16string start;
    RunDialog({Choose(c.language, u"A", u"B", u"0.01"),
               [&] {
                 CQelForm* options = FormTitled(c.title);
                 if (!options) return false;
                 optionsSeen = true;
                 PostMessageW(options->hwnd, QM_MODALRESULT, kModalCancel, 0);
                 return true;
               },
               [&] {
                 auto* dialog = OpenForm<SelectCodeLanguageDialog>();
                 if (!dialog || FormTitled(c.title)) return false;
                 stillOpen = true;
                 language = static_cast<int>(dialog->languageList->Send(CB_GETCURSEL));
                 start = ItemText(dialog->startList, GetSelectedItem(dialog->startList));
                 return true;
               },
               CloseDialog()});
    EXPECT_TRUE(optionsSeen) << c.language;
    EXPECT_TRUE(stillOpen) << c.language;
    EXPECT_EQ(language, c.language);
    EXPECT_TRUE(start == u"A") << c.language;
    EXPECT_EQ(CodeWindow(), nullptr) << c.language;
  }
}

TEST_F(CodeGenerationTest, GenerationOpensTheCodeWindowWithTheGeneratorsText) {
  struct Case {
    int language;
    const char16_t* options;  // the options dialog answered with OK, or null
  } cases[] = {{0, u"Опции C/C++"}, {2, nullptr}, {3, u"Опции AVR-ассемблера"}};
  for (const Case& c : cases) {
    std::vector<std::function<bool()>> steps = {Choose(c.language, u"A", u"B", u"0,02")};
    if (c.options)
      steps.push_back([&] {
        CQelForm* options = FormTitled(c.options);
        if (!options) return false;
        PostMessageW(options->hwnd, QM_MODALRESULT, kModalOk, 0);
        return true;
      });
    RunDialog(steps);
    PumpPending();
    EXPECT_EQ(OpenForm<SelectCodeLanguageDialog>(), nullptr) << c.language << ": the dialog closed";
    CodeViewerForm* window = CodeWindow();
    ASSERT_NE(window, nullptr) << c.language;
    EXPECT_TRUE(WindowText(window->hwnd) == u"Код программы");
    const std::u16string shown = TextOf(window->text->hwnd);
    const std::string bytes = DirectProgram(codegen::CreateLanguage(c.language), 0.02);
    EXPECT_TRUE(shown == codegen::CodeViewerText(bytes.c_str())) << c.language;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] == u'\n') {
        ASSERT_TRUE(i > 0 && shown[i - 1] == u'\r') << c.language << " at " << i;
      }
      if (shown[i] == u'\r') {
        ASSERT_TRUE(i + 1 < shown.size() && shown[i + 1] == u'\n') << c.language << " at " << i;
      }
    }
    if (c.language == 3) {
      EXPECT_NE(bytes.find("\n\n"), std::string::npos) << "the lone LF the window mends";
    }
    if (c.language == 0) SaveScreenshot(window->hwnd, u"code_window_c.png");
    EXPECT_EQ(GetFocus(), window->text->hwnd);
  }
}

TEST_F(CodeGenerationTest, CodeWindowEditCommandsFollowTheText) {
  auto* window = new CodeViewerForm("int x;\r\nint y;\r\n", u"c");
  HWND text = window->text->hwnd;
  EXPECT_FALSE(Button(CMD_UNDO)->enabled) << "a new text has nothing to undo";
  SendMessageW(text, EM_SETSEL, 0, 0);
  SendMessageW(text, WM_CHAR, 'z', 0);
  EXPECT_TRUE(Button(CMD_UNDO)->enabled) << "typing enables Undo";
  EXPECT_FALSE(Button(CMD_REDO)->enabled);
  EXPECT_FALSE(Button(CMD_COPY)->enabled) << "no selection";
  SendMessageW(text, EM_SETSEL, 0, 3);
  // The program's loop reports every key to the window as QM_KEYUP (a selection made by keys).
  SendMessageW(window->hwnd, QM_KEYUP, VK_RIGHT, reinterpret_cast<LPARAM>(text));
  EXPECT_TRUE(Button(CMD_COPY)->enabled);
  EXPECT_TRUE(Button(CMD_CUT)->enabled);

  ASSERT_TRUE(OpenClipboard(main->hwnd));
  EmptyClipboard();
  CloseClipboard();
  main->UpdateCommands(true);
  EXPECT_FALSE(Button(CMD_PASTE)->enabled) << "an empty clipboard";
  SendMessageW(main->hwnd, WM_COMMAND, CMD_CUT, 0);
  EXPECT_TRUE(Button(CMD_PASTE)->enabled) << "the cut text is on the clipboard";
  EXPECT_TRUE(TextOf(text) == u"t x;\r\nint y;\r\n");
  SendMessageW(main->hwnd, WM_COMMAND, CMD_PASTE, 0);
  EXPECT_TRUE(TextOf(text) == u"zint x;\r\nint y;\r\n");

  WithControlDown([&] { SendMessageW(text, WM_KEYDOWN, 'A', 0); });
  DWORD start = 1, end = 0;
  SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(text))) << "Ctrl+A";

  // The typed text is asked about; answered "Нет", it goes with the window.
  dialogs.messages.clear();
  dialogs.messageAnswer = IDNO;
  HWND frame = window->hwnd;
  SendMessageW(frame, WM_CLOSE, 0, 0);
  PumpPending();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0] == u"Файл \"Код программы\" не сохранен! Сохранить?");
  EXPECT_FALSE(IsWindow(frame));
}

// A real click in the code text leaves the keyboard focus in the text, though the window takes
// the focus on a click where none of its windows had it: Ctrl+A and Ctrl+C on the keyboard are the
// text's own and copy what it shows.
TEST_F(CodeGenerationTest, KeyboardCtrlCInTheCodeTextAfterAClickCopiesTheText) {
  auto* window = new CodeViewerForm("int x;\r\nint y;\r\n", u"c");
  HWND text = window->text->hwnd;
  SetForegroundWindow(main->hwnd);
  SetFocus(nullptr);
  ASSERT_TRUE(OpenClipboard(main->hwnd));
  EmptyClipboard();
  CloseClipboard();
  RECT r;
  GetClientRect(text, &r);
  UserClick(text, {r.right / 2, r.bottom / 2});
  EXPECT_EQ(GetFocus(), text);
  UserPress('A', {VK_CONTROL});
  UserPress('C', {VK_CONTROL});
  std::u16string copied;
  ASSERT_TRUE(OpenClipboard(main->hwnd));
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    copied = AsU16(static_cast<const wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
  }
  CloseClipboard();
  EXPECT_TRUE(copied == u"int x;\r\nint y;\r\n") << "copied " << copied.size() << " units";
}

TEST_F(CodeGenerationTest, SaveWritesANewFileAndKeepsTheOldOneOnFailure) {
  auto* window = new CodeViewerForm("int x;\r\n", u"c");
  const std::u16string path = ScratchPath(u"generated.c");
  dialogs.saveAnswers = {path};
  SendMessageW(main->hwnd, WM_COMMAND, CMD_SAVE, 0);
  EXPECT_TRUE(dialogs.filter == codegen::CodeFileFilter(u"c"));
  EXPECT_TRUE(dialogs.defaultExtension == u"c");
  EXPECT_TRUE(dialogs.title == u"Сохранить код программы");
  EXPECT_FALSE(dialogs.lastSaveFlags & OFN_FILEMUSTEXIST) << "a save names new files";
  EXPECT_TRUE(dialogs.lastSaveFlags & OFN_OVERWRITEPROMPT);
  EXPECT_EQ(ReadFileBytes(path), "int x;\r\n") << "a new name saves";
  EXPECT_TRUE(dialogs.messages.empty());

  // A target another program holds open without sharing cannot be replaced: the message shows
  // and the old bytes stay.
  SetWindowTextW(window->text->hwnd, L"int changed;");
  HANDLE held = CreateFileW(AsWide(path.c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  dialogs.saveAnswers = {path};
  // The program's loop reports Ctrl+S in the text to the window as QM_KEYDOWN.
  WithControlDown([&] { SendMessageW(window->hwnd, QM_KEYDOWN, 'S', reinterpret_cast<LPARAM>(window->text->hwnd)); });
  PumpPending();
  CloseHandle(held);
  EXPECT_EQ(dialogs.saveDialogs, 2) << "Ctrl+S in the text";
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0] == u"Не удалось сохранить файл!");
  EXPECT_EQ(ReadFileBytes(path), "int x;\r\n");
  DeleteFileAt(path.c_str());

  dialogs.saveAnswers.clear();
  SendMessageW(main->hwnd, WM_COMMAND, CMD_SAVE_AS, 0);
  EXPECT_EQ(dialogs.saveDialogs, 3) << "save as opens the same dialog; cancel does nothing";
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

// A character typed into the code that Windows-1251 lacks was saved as '?': a save (Ctrl+S) names
// it and its line and asks for no file; deleted again, the text saves.
TEST_F(CodeGenerationTest, SaveRefusesATypedCharacterTheCodeCannotHold) {
  auto* window = new CodeViewerForm("int x;\r\n", u"c");
  HWND text = window->text->hwnd;
  SetForegroundWindow(main->hwnd);
  RECT r;
  GetClientRect(text, &r);
  UserClick(text, {r.right / 2, r.bottom / 2});
  UserPress(VK_END, {VK_CONTROL});
  UserType(L"// \u4E2D");
  const std::u16string path = ScratchPath(u"refused.c");
  dialogs.saveAnswers = {path};
  // The program's loop reports Ctrl+S in the text to the window as QM_KEYDOWN.
  const auto ctrlS = [&] {
    WithControlDown([&] { SendMessageW(window->hwnd, QM_KEYDOWN, 'S', reinterpret_cast<LPARAM>(text)); });
    PumpPending();
  };
  ctrlS();
  EXPECT_EQ(dialogs.saveDialogs, 0) << "no file is asked for";
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(Utf8(dialogs.messages[0]),
            Utf8(u"Код не сохранён: символа \"\u4E2D\" (U+4E2D) нет в кодировке Windows-1251 (строка 2)"));
  UserPress(VK_BACK);
  ctrlS();
  EXPECT_EQ(dialogs.saveDialogs, 1);
  EXPECT_EQ(ReadFileBytes(path), "int x;\r\n// ");
  DeleteFileAt(path.c_str());
}

TEST_F(CodeGenerationTest, HelpButtonOpensTheGeneratorPage) {
  dialogs.helpTopics.clear();
  RunDialog({[] {
               auto* dialog = OpenForm<SelectCodeLanguageDialog>();
               if (!dialog) return false;
               SendMessageW(dialog->hwnd, WM_COMMAND, kGenerationHelpCommand, 0);
               return true;
             },
             CloseDialog()});
  ASSERT_EQ(dialogs.helpTopics.size(), 1u);
  const std::u16string suffix = u"::/codegenerator.html";
  const std::u16string& topic = dialogs.helpTopics[0];
  EXPECT_TRUE(topic.size() > suffix.size() && topic.compare(topic.size() - suffix.size(), suffix.size(), suffix) == 0);
}

}  // namespace
