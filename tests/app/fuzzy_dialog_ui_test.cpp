// The fuzzy block's windows under Wine: the membership-function editor's drags, clicks, keys and
// clipboard with the messages its owner receives; the dialog's kind change and change callback;
// a block placed from the palette and its picture; screenshots of the dialog.
#include <windows.h>

#include "fuzzy/fuzzy_dialog_ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "fuzzy/mf_editor_ui.h"
#include "fuzzy/system_editing.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "platform/file.h"
#include "platform/wide.h"
#include "support/clipboard_bytes_ui.h"
#include "support/clipboard_holder_ui.h"
#include "support/fixtures.h"
#include "support/fuzzy_systems.h"
#include "support/recording_notifier.h"
#include "ui/framework.h"
#include "ui/edits.h"
#include "ui/list_controls.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/spin_edit.h"

namespace {

// An owner form that records the editor's reports.
class EditorHost : public CQelForm {
 public:
  EditorHost() {
    Create(g_mainForm, u"host", MakePosition(50, 50), 500, 300, 0, false, false, true, true);
    ShowWindow(hwnd, SW_SHOW);
  }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == QM_FUZZY_MF_SELECTED || message == QM_FUZZY_CHANGING || message == QM_FUZZY_MF_DELETING ||
        message == QM_FUZZY_MF_ADDED || message == QM_FUZZY_RENAME_VARIABLE)
      log.push_back({message, static_cast<LPARAM>(lParam)});
    return CQelForm::WndProc(message, wParam, lParam);
  }
  int Count(UINT message) const {
    int n = 0;
    for (const auto& m : log) n += m.first == message;
    return n;
  }
  std::vector<std::pair<UINT, LPARAM>> log;
};

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

std::u16string WindowTextOf(HWND tree, HTREEITEM item) {
  wchar_t text[64] = {};
  TVITEMW info = {};
  info.mask = TVIF_TEXT;
  info.hItem = item;
  info.pszText = text;
  info.cchTextMax = 64;
  TreeView_GetItem(tree, &info);
  return AsU16(text);
}

void SetControl(bool down) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

std::vector<uint8_t> ClipboardBytes(UINT format) {
  std::vector<uint8_t> bytes;
  if (!OpenClipboard(nullptr)) return bytes;
  if (HANDLE data = GetClipboardData(format)) {
    if (auto* p = static_cast<const uint8_t*>(GlobalLock(data))) {
      bytes.assign(p, p + GlobalSize(data));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return bytes;
}

void PutOnClipboard(UINT format, const std::string& bytes) { ASSERT_TRUE(PutBytesOnClipboard(format, bytes)); }

class FuzzyEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_appDialogs.messages.clear();
    block = new blk::Fuzzy(&scheme);
    block->SetDefaultContent();
    host = new EditorHost();
    editor = new FuzzyMFEditor(host, MakePosition(0, 0), 480, nullptr, block, true, 0);  // output "out"
    Paint();
  }
  void TearDown() override {
    DestroyWindow(host->hwnd);
    PumpPending();
  }
  void Paint() {
    InvalidateRect(editor->hwnd, nullptr, FALSE);
    UpdateWindow(editor->hwnd);
  }
  fuzzy::FuzzyVariable& Out() { return *block->system.outputs[0]; }
  // The pixel of handle k of the selected function.
  POINT Handle(int k) {
    double xy[2 * fuzzy::kMaxHandles];
    editor->selected->GetPoints(xy);
    fuzzy::MFPlot plot(Out().min, Out().max, editor->paintedWidth, editor->paintedHeight);
    POINT p;
    int x, y;
    plot.Px(xy[2 * k], x);
    plot.Py(xy[2 * k + 1], y);
    p.x = x;
    p.y = y;
    return p;
  }

  RecordingNotifier notifier;
  Scheme scheme;
  blk::Fuzzy* block = nullptr;
  EditorHost* host = nullptr;
  FuzzyMFEditor* editor = nullptr;
};

TEST_F(FuzzyEditorTest, DragNeedsFivePixelsThenReportsOnceAndSelectsAtRelease) {
  auto* back = static_cast<fuzzy::TriMF*>(Out().functions[0]);
  editor->selected = back;
  Paint();
  const POINT peak = Handle(1);
  const double before = back->b;
  struct Case {
    int dx;
    int changing, selected;
    bool moves;
  };
  const Case cases[] = {{4, 0, 0, false}, {6, 1, 1, true}};
  for (const Case& c : cases) {
    host->log.clear();
    const POINT p = Handle(1);
    SendMessageW(editor->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
    SendMessageW(editor->hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(p.x + c.dx / 2, p.y));
    SendMessageW(editor->hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(p.x + c.dx, p.y));
    EXPECT_EQ(host->Count(QM_FUZZY_MF_SELECTED), 0) << c.dx << ": not before the release";
    SendMessageW(editor->hwnd, WM_LBUTTONUP, 0, At(p.x + c.dx, p.y));
    EXPECT_EQ(host->Count(QM_FUZZY_CHANGING), c.changing) << c.dx;
    EXPECT_EQ(host->Count(QM_FUZZY_MF_SELECTED), c.selected) << c.dx;
    EXPECT_EQ(back->b != before, c.moves) << c.dx;
    EXPECT_EQ(editor->selected, back);
  }
  EXPECT_GT(Handle(1).x, peak.x);
}

TEST_F(FuzzyEditorTest, LabelClickSelectsItsFunction) {
  ASSERT_EQ(editor->labels.centre.size(), 2u);
  const int x = editor->labels.centre[1];
  SendMessageW(editor->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(x, 30));
  SendMessageW(editor->hwnd, WM_LBUTTONUP, 0, At(x, 30));
  EXPECT_EQ(editor->selected, Out().functions[1]);
  ASSERT_EQ(host->Count(QM_FUZZY_MF_SELECTED), 1);
  EXPECT_EQ(host->log.back().second, 1);
  // A click on empty plot (above the zero line, below the falling edge of "back") deselects.
  SendMessageW(editor->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(60, 125));
  SendMessageW(editor->hwnd, WM_LBUTTONUP, 0, At(60, 125));
  EXPECT_EQ(editor->selected, nullptr);
  EXPECT_EQ(host->log.back().second, -1);
}

TEST_F(FuzzyEditorTest, CopyAndPasteThroughTheClipboard) {
  editor->selected = Out().functions[0];  // trimf(-11, -10, -9)
  SetControl(true);
  SendMessageW(editor->hwnd, WM_KEYDOWN, 'C', 0);
  SetControl(false);
  const UINT format = RegisterMembershipFunctionClipboardFormat();
  std::vector<uint8_t> bytes = ClipboardBytes(format);
  ASSERT_GE(bytes.size(), 30u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "trimf");

  host->log.clear();
  SetControl(true);
  SendMessageW(editor->hwnd, WM_KEYDOWN, 'V', 0);
  SetControl(false);
  ASSERT_EQ(Out().MFCount(), 3);
  fuzzy::MembershipFunction* pasted = Out().functions[2];
  EXPECT_EQ(std::u16string(pasted->name), u"mf1");
  EXPECT_EQ(static_cast<fuzzy::TriMF*>(pasted)->a, -11);
  EXPECT_EQ(editor->selected, pasted);
  EXPECT_EQ(host->Count(QM_FUZZY_CHANGING), 1);
  EXPECT_EQ(host->Count(QM_FUZZY_MF_SELECTED), 1);
  EXPECT_EQ(host->Count(QM_FUZZY_MF_ADDED), 0);  // a paste reports no addition

  // A block another program put there: a bell with its three rows, then bytes with no 0.
  double rows[3] = {2, 3, 0.5};
  PutOnClipboard(format, std::string("gbellmf", 8) + std::string(reinterpret_cast<const char*>(rows), 24));
  SendMessageW(editor->hwnd, WM_COMMAND, CMD_PASTE, 0);
  ASSERT_EQ(Out().MFCount(), 4);
  EXPECT_EQ(std::string(Out().functions[3]->GetTypeName()), "gbellmf");
  EXPECT_EQ(static_cast<fuzzy::GBellMF*>(Out().functions[3])->c, 0.5);
  EXPECT_EQ(std::u16string(Out().functions[3]->name), u"mf2");
  PutOnClipboard(format, "gbellmf without end");
  SendMessageW(editor->hwnd, WM_COMMAND, CMD_PASTE, 0);
  EXPECT_EQ(Out().MFCount(), 4);

  // The plot as pictures: a bitmap, and a metafile described as the program always has.
  SendMessageW(editor->hwnd, WM_COMMAND, CMD_COPY_BITMAP, 0);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  SendMessageW(editor->hwnd, WM_COMMAND, CMD_COPY_METAFILE, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  wchar_t description[16] = {};
  GetEnhMetaFileDescriptionW(static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)), 16, description);
  CloseClipboard();
  EXPECT_EQ(std::u16string(AsU16(description)), u"АЧХ");
}

// Another program holding the clipboard for good: Ctrl+X keeps the function it cannot copy and the
// user is told; held a moment, the cut waits and is made.
TEST_F(FuzzyEditorTest, CutKeepsTheFunctionUntilTheClipboardTakesIt) {
  editor->selected = Out().functions[0];
  for (DWORD held : {kClipboardHeldForGood, kClipboardHeldAMoment}) {
    g_appDialogs.messages.clear();
    ClipboardHolder holder(held);
    SetControl(true);
    SendMessageW(editor->hwnd, WM_KEYDOWN, 'X', 0);
    SetControl(false);
    if (held == kClipboardHeldForGood) {
      EXPECT_EQ(Out().MFCount(), 2) << "kept";
      EXPECT_EQ(g_appDialogs.messages.size(), 1u);
    } else {
      EXPECT_EQ(Out().MFCount(), 1) << "cut";
      EXPECT_TRUE(g_appDialogs.messages.empty());
    }
  }
}

// A readable function on a clipboard another program holds for good: Ctrl+V says it could not
// paste and tells the owner of no change, so the scheme is not marked changed (it was, before the
// clipboard was even opened).
TEST_F(FuzzyEditorTest, APasteWithoutTheClipboardChangesNothing) {
  PutOnClipboard(RegisterMembershipFunctionClipboardFormat(), std::string("trimf", 6));
  host->log.clear();
  g_appDialogs.messages.clear();
  {
    ClipboardHolder holder(kClipboardHeldForGood);
    SetControl(true);
    SendMessageW(editor->hwnd, WM_KEYDOWN, 'V', 0);
    SetControl(false);
  }
  EXPECT_EQ(Out().MFCount(), 2);
  EXPECT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(host->Count(QM_FUZZY_CHANGING), 0);
}

TEST_F(FuzzyEditorTest, NewMirrorDeleteAndAVanishedVariable) {
  host->log.clear();
  SendMessageW(editor->hwnd, WM_COMMAND, CMD_NEW_MF, 0);
  ASSERT_EQ(Out().MFCount(), 3);
  EXPECT_EQ(std::u16string(Out().functions[2]->name), u"mf2");
  EXPECT_EQ(host->Count(QM_FUZZY_MF_ADDED), 1);
  SendMessageW(editor->hwnd, WM_COMMAND, CMD_MIRROR_MF, 0);
  ASSERT_EQ(Out().MFCount(), 4);
  EXPECT_EQ(std::u16string(Out().functions[3]->name), u"mf3");
  SendMessageW(editor->hwnd, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Out().MFCount(), 3);
  EXPECT_EQ(editor->selected, nullptr);
  EXPECT_EQ(host->Count(QM_FUZZY_MF_DELETING), 1);
  // The output goes: the editor draws its frame and takes no input.
  fuzzy::DeleteVariable(*block, true, 0);
  Paint();
  host->log.clear();
  SendMessageW(editor->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 30));
  SendMessageW(editor->hwnd, WM_LBUTTONUP, 0, At(100, 30));
  SendMessageW(editor->hwnd, WM_COMMAND, CMD_NEW_MF, 0);
  EXPECT_TRUE(host->log.empty());
}

// ---- The dialog ----------------------------------------------------------------------------------

int g_changes = 0;
void CountChange(void*) { ++g_changes; }

class FuzzyDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildBlockPalette();
    g_changes = 0;
    g_appDialogs.messages.clear();
    block = static_cast<blk::Fuzzy*>(CreateBlock(&scheme, "Fuzzy"));
    block->OnInsert();
  }
  FuzzyDialog* Open() {
    dialog = new FuzzyDialog(block, &CountChange, nullptr);
    ShowWindow(dialog->hwnd, SW_SHOW);
    PumpPending();
    return dialog;
  }
  void TearDown() override {
    if (dialog) DestroyWindow(dialog->hwnd);
    PumpPending();
  }
  // Text typed into a field, as the edit control reports it.
  void Type(CQelControl* field, const wchar_t* text) {
    field->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    field->Send(EM_SETMODIFY, TRUE);
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(field->hwnd));
  }
  HTREEITEM FunctionItem(bool isOutput, int variable, int function) {
    HTREEITEM item = TreeView_GetChild(dialog->tree->hwnd, dialog->VariableItem(isOutput, variable));
    for (int i = 0; item && i < function; ++i) item = TreeView_GetNextSibling(dialog->tree->hwnd, item);
    return item;
  }

  RecordingNotifier notifier;
  Scheme scheme;
  blk::Fuzzy* block = nullptr;
  FuzzyDialog* dialog = nullptr;
};

TEST_F(FuzzyDialogTest, PaletteBlockHasDefaultContentAndDrawsWhiteWithGreenCaption) {
  ASSERT_EQ(block->InputCount(), 1);
  ASSERT_EQ(block->OutputCount(), 1);
  EXPECT_EQ(std::u16string(block->inputs[0]->name), u"in");
  EXPECT_EQ(std::u16string(block->outputs[0]->name), u"out");
  EXPECT_EQ(block->system.inputs[0]->MFCount(), 2);
  EXPECT_EQ(block->system.outputs[0]->MFCount(), 2);
  EXPECT_EQ(block->system.RuleCount(), 2);

  const BlockDrawing drawing = DrawBlockOnGrey(block, 200, 100, 0x00CC00);
  EXPECT_EQ(drawing.corner, 0xFFFFFFu);
  EXPECT_GT(drawing.matching, 10);
}

TEST_F(FuzzyDialogTest, KindChangeLeavesNothingOnTheOldFunctionAndIsNoticedBeforehand) {
  Open();
  EXPECT_EQ(dialog->editors.size(), 2u);
  fuzzy::MembershipFunction* old = block->system.inputs[0]->functions[0];
  TreeView_SelectItem(dialog->tree->hwnd, FunctionItem(false, 0, 0));
  EXPECT_EQ(dialog->currentFunction, old);
  EXPECT_EQ(dialog->editors[0]->selected, old);
  EXPECT_TRUE(IsWindowVisible(dialog->functionPanel->hwnd));
  const int gauss = 8;  // "gauss - гауссоида" in the kind table
  ASSERT_EQ(std::string(fuzzy::g_membershipFunctionKinds[gauss].typeName), "gaussmf");
  dialog->kindBox->Send(CB_SETCURSEL, gauss);
  SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK), reinterpret_cast<LPARAM>(dialog->kindBox->hwnd));
  fuzzy::FuzzyVariable& in = *block->system.inputs[0];
  ASSERT_EQ(in.MFCount(), 2);
  fuzzy::MembershipFunction* made = in.functions[1];
  EXPECT_EQ(std::string(made->GetTypeName()), "gaussmf");
  EXPECT_EQ(std::u16string(made->name), u"minus");
  EXPECT_EQ(dialog->currentFunction, made);
  // The new function may take the old one's address: nothing but the new one is selected.
  EXPECT_EQ(dialog->editors[0]->selected, made);
  EXPECT_EQ(dialog->editors[1]->selected, nullptr);
  // No tree item carries the old function; the variable's items follow its list.
  EXPECT_EQ(dialog->tree->GetItemData(FunctionItem(false, 0, 0)), reinterpret_cast<LPARAM>(in.functions[0]));
  EXPECT_EQ(dialog->tree->GetItemData(FunctionItem(false, 0, 1)), reinterpret_cast<LPARAM>(made));
  EXPECT_EQ(FunctionItem(false, 0, 2), nullptr);
  EXPECT_EQ(dialog->parameterEdits.size(), 2u);
  UpdateWindow(dialog->hwnd);
  PumpPending();
  EXPECT_TRUE(SaveScreenshot(dialog->hwnd, u"fuzzy_dialog_gaussmf.png"));
  // The centre typed into its row reaches the function.
  Type(dialog->parameterEdits[1], L"2.5");
  EXPECT_EQ(static_cast<fuzzy::GaussMF*>(made)->c, 2.5);

  // More edits in the same opening: a notification before each (the editor makes one undo step of
  // the opening): the kind, the centre, the input, the function.
  SendMessageW(dialog->hwnd, WM_COMMAND, CMD_FUZZY_ADD_INPUT, 0);
  SendMessageW(dialog->editors[0]->hwnd, WM_COMMAND, CMD_NEW_MF, 0);
  EXPECT_EQ(block->InputCount(), 2);
  EXPECT_EQ(g_changes, 4);
}

// Every kind that has a mirror, mirrored through the editor: the mirror keeps the kind its shape
// has (S <-> Z, linS <-> linZ), shows it in the kind box, and a ".fis" file saved by the dialog
// and loaded into another block's dialog gives the same output at every sample. The file is the
// committed fixture that the fuzzylite comparison checks.
TEST_F(FuzzyDialogTest, EveryKindsMirrorKeepsItsShapeAndKindThroughAFisFile) {
  Open();
  struct Case {
    const char* kind;
    std::vector<const wchar_t*> parameters;  // typed in row order
    const char* mirrorKind;
  };
  const Case cases[] = {
      {"trimf", {L"-7", L"-3", L"1"}, "trimf"},
      {"trapmf", {L"-8", L"-6", L"-2", L"1"}, "trapmf"},
      {"pimmf", {L"-8", L"-6", L"-2", L"1"}, "pimmf"},
      {"gaussmf", {L"1.5", L"-4"}, "gaussmf"},
      {"gauss2mf", {L"1", L"-1", L"2", L"0.5"}, "gauss2mf"},  // centres from -1.02 on
      {"gbellmf", {L"2", L"3", L"-4"}, "gbellmf"},
      {"sigmf", {L"2", L"-3"}, "sigmf"},
      {"dsigmf", {L"3", L"-1", L"3", L"0.8"}, "dsigmf"},
      {"psigmf", {L"2", L"-6", L"-2", L"-1"}, "psigmf"},
      {"smf", {L"-6", L"2"}, "zmf"},
      {"zmf", {L"-5", L"3"}, "smf"},
      {"linsmf", {L"-7", L"1"}, "linzmf"},
      {"linzmf", {L"-3", L"5"}, "linsmf"},
  };
  auto kindIndex = [](const char* typeName) {
    for (int k = 0; k < fuzzy::kMembershipFunctionKindCount; ++k)
      if (std::string(fuzzy::g_membershipFunctionKinds[k].typeName) == typeName) return k;
    return -1;
  };
  auto shownKind = [&](FuzzyDialog* d) {
    wchar_t text[80] = {};
    d->kindBox->Send(CB_GETLBTEXT, d->kindBox->Send(CB_GETCURSEL), reinterpret_cast<LPARAM>(text));
    return std::u16string(AsU16(text));
  };
  FuzzyMFEditor* in = dialog->editors[0];
  std::vector<std::u16string> mirrors;
  std::wstring rules;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SendMessageW(in->hwnd, WM_COMMAND, CMD_NEW_MF, 0);
    dialog->kindBox->Send(CB_SETCURSEL, kindIndex(c.kind));
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK), reinterpret_cast<LPARAM>(dialog->kindBox->hwnd));
    fuzzy::MembershipFunction* original = dialog->currentFunction;
    ASSERT_EQ(std::string(original->GetTypeName()), c.kind);
    ASSERT_EQ(dialog->parameterEdits.size(), c.parameters.size());
    for (size_t row = 0; row < c.parameters.size(); ++row) Type(dialog->parameterEdits[row], c.parameters[row]);
    for (size_t row = 0; row < c.parameters.size(); ++row)
      ASSERT_EQ(*original->parameters[row].value, std::wcstod(c.parameters[row], nullptr)) << row;

    SendMessageW(in->hwnd, WM_COMMAND, CMD_MIRROR_MF, 0);
    fuzzy::MembershipFunction* mirror = in->selected;
    ASSERT_NE(mirror, original);
    EXPECT_EQ(dialog->currentFunction, mirror);
    EXPECT_EQ(std::string(mirror->GetTypeName()), c.mirrorKind);
    EXPECT_EQ(shownKind(dialog), std::u16string(fuzzy::g_membershipFunctionKinds[kindIndex(c.mirrorKind)].caption));
    // The mirror's shape: the original seen from the other side (the sigmoid's "mirror" is its
    // complement).
    for (double x = -10; x <= 10; x += 0.25) {
      const double expected = std::string(c.kind) == "sigmf" ? 1 - original->GetValue(x) : original->GetValue(-x);
      ASSERT_NEAR(mirror->GetValue(x), expected, 1e-12) << x;
    }
    if (std::string(c.kind) == "smf") {
      UpdateWindow(dialog->hwnd);
      PumpPending();
      EXPECT_TRUE(SaveScreenshot(dialog->hwnd, u"fuzzy_dialog_mirror_of_smf.png"));
    }
    mirrors.push_back(mirror->name);
    rules += L"if in is " + std::wstring(AsWide(mirror->name)) + (mirrors.size() % 2 ? L" then out is back\r\n"
                                                                                    : L" then out is forward\r\n");
  }
  Type(dialog->ruleText, rules.c_str());
  ASSERT_TRUE(dialog->CompileRules());
  ASSERT_EQ(block->system.RuleCount(), 13);

  constexpr int kSamples = 4999;
  auto outputs = [&](fuzzy::FuzzySystem& s) {
    std::vector<double> values;
    for (int k = 0; k < kSamples; ++k) values.push_back(EvaluateSystem(s, {-10 + 20.0 * k / (kSamples - 1)})[0]);
    return values;
  };
  const std::vector<double> before = outputs(block->system);
  const std::u16string path = ScratchPath(u"dialog_mirrored.fis");
  g_appDialogs.saveAnswers = {path};
  SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->fisButtons[1]->hwnd));
  const std::string saved = ReadFileBytes(path);
  EXPECT_EQ(saved, ReadFileBytes(FixturePath("fuzzy/mirrored.fis"))) << saved;

  // Reopened in another block's dialog: the kinds and the output are those of the first.
  blk::Fuzzy* other = static_cast<blk::Fuzzy*>(CreateBlock(&scheme, "Fuzzy"));
  other->OnInsert();
  FuzzyDialog* second = new FuzzyDialog(other, &CountChange, nullptr);
  g_appDialogs.openAnswers = {path};
  SendMessageW(second->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(second->fisButtons[0]->hwnd));
  DeleteFileAt(path.c_str());
  EXPECT_EQ(FisText(other->system), FisText(block->system));
  const std::vector<double> after = outputs(other->system);
  int differing = 0;
  for (int k = 0; k < kSamples; ++k) differing += after[k] != before[k];
  EXPECT_EQ(differing, 0);
  fuzzy::FuzzyVariable& reopened = *other->system.inputs[0];
  for (size_t i = 0; i < mirrors.size(); ++i) {
    const int32_t index = [&] {
      for (int32_t f = 0; f < reopened.MFCount(); ++f)
        if (mirrors[i] == reopened.functions[f]->name) return f;
      return -1;
    }();
    ASSERT_GE(index, 0) << Utf8(mirrors[i]);
    HTREEITEM item = TreeView_GetChild(second->tree->hwnd, second->VariableItem(false, 0));
    for (int32_t f = 0; item && f < index; ++f) item = TreeView_GetNextSibling(second->tree->hwnd, item);
    TreeView_SelectItem(second->tree->hwnd, item);
    EXPECT_EQ(shownKind(second), std::u16string(fuzzy::g_membershipFunctionKinds[kindIndex(cases[i].mirrorKind)].caption))
        << Utf8(mirrors[i]);
  }
  DestroyWindow(second->hwnd);
}

// A name is checked when it is taken, as its field is left.
TEST_F(FuzzyDialogTest, FunctionNamesAreCheckedWhenTaken) {
  Open();
  TreeView_SelectItem(dialog->tree->hwnd, FunctionItem(true, 0, 0));  // "back"
  fuzzy::MembershipFunction* back = block->system.outputs[0]->functions[0];
  ASSERT_EQ(dialog->currentFunction, back);
  struct Case {
    const wchar_t* typed;
    const char16_t* name;     // the function's name afterwards
    const char16_t* message;  // null: none
  };
  const Case cases[] = {
      {L" left ", u"left", nullptr},
      {L"FORWARD", u"left", u"Такое имя уже существует!"},
      {L"a:b", u"left", u"Запрещенные символы в названии функции принадлежности!"},
      {L"\u4e2d", u"left", u"Запрещенные символы в названии функции принадлежности!"},
  };
  for (const Case& c : cases) {
    g_appDialogs.messages.clear();
    SetFocus(dialog->functionNameEdit->hwnd);
    SetWindowTextW(dialog->functionNameEdit->hwnd, c.typed);
    SetFocus(dialog->tree->hwnd);
    PumpPending();
    EXPECT_EQ(std::u16string(back->name), c.name) << AsU16(c.typed);
    EXPECT_EQ(g_appDialogs.messages.empty() ? std::u16string() : g_appDialogs.messages[0],
              c.message ? c.message : u"") << AsU16(c.typed);
  }
  EXPECT_EQ(WindowTextOf(dialog->tree->hwnd, FunctionItem(true, 0, 0)), u"left");
}

TEST_F(FuzzyDialogTest, VariableEditsFollowThePorts) {
  Open();
  SaveScreenshot(dialog->hwnd, u"fuzzy_dialog_new_block.png");
  SendMessageW(dialog->hwnd, WM_COMMAND, CMD_FUZZY_ADD_INPUT, 0);
  ASSERT_EQ(block->InputCount(), 2);
  EXPECT_EQ(std::u16string(block->inputs[1]->name), u"in1");
  EXPECT_EQ(dialog->editors.size(), 3u);
  EXPECT_TRUE(IsWindowVisible(dialog->variablePanel->hwnd));
  // A name is taken when its field is left: "x" is, "in" clashes with the first input.
  for (const wchar_t* typed : {L"x", L"in"}) {
    SetFocus(dialog->variableNameEdit->hwnd);
    SetWindowTextW(dialog->variableNameEdit->hwnd, typed);
    SetFocus(dialog->tree->hwnd);
    PumpPending();
  }
  EXPECT_EQ(std::u16string(block->inputs[1]->name), u"x");
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Такое название входа уже существует!");
  // The range's end cannot go below its start plus 0.001: refused when the field is left.
  UpdateWindow(dialog->hwnd);
  PumpPending();
  SetFocus(dialog->toEdit->hwnd);
  // Typed as the keys replace the selection (a text its owner sets would be its value in force).
  dialog->toEdit->Send(EM_SETSEL, 0, -1);
  dialog->toEdit->Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"-5"));
  EXPECT_EQ(block->system.inputs[1]->max, 10);
  SetFocus(dialog->tree->hwnd);
  PumpPending();
  EXPECT_EQ(block->system.inputs[1]->max, 10);
  ASSERT_EQ(g_appDialogs.messages.size(), 2u);
  EXPECT_EQ(g_appDialogs.messages[1], u"Введено число вне пределов поля (от 0.001 до 1.000000e+10): \"-5\"");
  // Move it up: the tree, the ports and the system follow.
  SendMessageW(dialog->hwnd, WM_COMMAND, CMD_FUZZY_MOVE_UP, 0);
  EXPECT_EQ(std::u16string(block->inputs[0]->name), u"x");
  EXPECT_EQ(std::u16string(block->system.inputs[0]->name), u"x");
  g_appDialogs.messageAnswer = IDYES;
  SendMessageW(dialog->hwnd, WM_COMMAND, CMD_DELETE, 0);
  g_appDialogs.messageAnswer = IDOK;
  EXPECT_EQ(block->InputCount(), 1);
  EXPECT_EQ(std::u16string(block->system.inputs[0]->name), u"in");
  EXPECT_TRUE(IsWindowVisible(dialog->rulesPanel->hwnd));
  EXPECT_EQ(g_changes, 4) << "a notification before each change: the input added, its name, the move, the deletion";
}

}  // namespace
