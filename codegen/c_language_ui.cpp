// The C/C++ options dialog: the numeric type, the constant suffix it proposes, and an example.
#include <cstring>
#include <string>
#include <vector>

#include "codegen/c_language.h"
#include "codegen/generation_choices.h"
#include "codegen/options_dialog.h"
#include "platform/wide.h"
#include "ui/edits.h"
#include "ui/form.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/qel_messages.h"
#include "ui/user_dialogs.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 170;
constexpr int kLabelWidth = 100;
constexpr int kListWidth = 100;
constexpr int kSuffixWidth = 50;
constexpr int kRowHeight = 21;
constexpr int kExampleWidth = 60;
constexpr int kSuffixTextLength = 8;  // more than the edit takes

std::u16string Widen(const char* ascii) { return std::u16string(ascii, ascii + std::strlen(ascii)); }

class CLanguageOptionDialog : public CQelForm {
 public:
  explicit CLanguageOptionDialog(const std::string& typeName) {
    Create(nullptr, u"Опции C/C++", QEL_POS_CENTERSCREEN, kWidth, kHeight, 0, false, false, true, true);
    created = false;
    GetFlowCursor()->BeginCenteredRows();
    std::vector<std::u16string> names;
    for (const char* type : codegen::kCTypeNames) names.push_back(Widen(type));
    std::vector<const char16_t*> items;
    for (const std::u16string& name : names) items.push_back(name.c_str());
    typeList = AddOptionList(this, u"Тип данных:", kLabelWidth, kListWidth, items.data(),
                             static_cast<int>(items.size()), codegen::FindCType(typeName.c_str()));
    GetFlowCursor()->NewLine();
    new CQelLabel(this, u"Суффикс констант:", QEL_POS_AUTO, false, kLabelWidth, kRowHeight, -1);
    suffixEdit = new CQelEdit(this, 0, QEL_POS_AUTO, kSuffixWidth, kRowHeight, false,
                              codegen::limits::kMaxCSuffixLength);
    GetFlowCursor()->NewLine();
    new CQelLabel(this, u"Например:", QEL_POS_AUTO, false, kMeasureFromText, kRowHeight, -1);
    example = new CQelLabel(this, u"", QEL_POS_AUTO, false, kExampleWidth, kRowHeight, -1);
    AddOkCancelRow(this);
    GetFlowCursor()->CenterRows();
    ProposeSuffix();
    // A suffix the code cannot spell is refused and left in the edit to be mended.
    acceptOk = [this] {
      const std::u16string refusal = codegen::CSuffixRefusal(SuffixText().c_str());
      if (refusal.empty()) return true;
      GetUserDialogs().ShowMessage(hwnd, refusal.c_str(), u"Ошибка", MB_ICONERROR);
      SetFocus(suffixEdit->hwnd);
      return false;
    };
    created = true;
  }

  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The type's list proposes the highlighted type's suffix while it is open; closed without a
    // choice, or back on the type it held, it gives back the suffix the edit held, typed or not.
    if (created && message == QM_LISTCLOSED && reinterpret_cast<HWND>(lParam) == typeList->hwnd) {
      if (wParam == 0) ShowSuffix(beforeList);
      listOpen = false;
      return 1;
    }
    if (created && message == WM_COMMAND) {
      const HWND from = reinterpret_cast<HWND>(lParam);
      const WORD code = HIWORD(wParam);
      if (from == typeList->hwnd && code == CBN_DROPDOWN) {
        beforeList = {suffixOf, SuffixText()};
        listOpen = true;
      }
      if (from == typeList->hwnd && (code < 2 || code == CBN_SELENDOK)) FollowType();
      // The edit reports typing as EN_CHANGE.
      if (from == suffixEdit->hwnd && (code < 2 || code == EN_CHANGE)) ShowExample();
    }
    return CQelForm::WndProc(message, wParam, lParam);
  }

  std::u16string SuffixText() {
    wchar_t text[kSuffixTextLength] = {};
    GetWindowTextW(suffixEdit->hwnd, text, kSuffixTextLength);
    return AsU16(text);
  }

  CQelComboBox* typeList = nullptr;
  CQelEdit* suffixEdit = nullptr;
  CQelLabel* example = nullptr;

 private:
  // The suffix the edit shows and the type it goes with.
  struct Suffix {
    int type = -1;
    std::u16string text;
  };
  Suffix beforeList;
  bool listOpen = false;
  int suffixOf = -1;

  void FollowType() {
    const int entry = ChosenEntry(typeList);
    if (listOpen && entry == beforeList.type) {
      ShowSuffix(beforeList);
    } else if (entry != suffixOf) {
      ProposeSuffix();
    }
  }
  void ShowSuffix(const Suffix& suffix) {
    SetWindowTextW(suffixEdit->hwnd, AsWide(suffix.text.c_str()));
    suffixOf = suffix.type;
    ShowExample();
  }

  // The chosen type's own suffix replaces whatever the edit holds.
  void ProposeSuffix() {
    const int entry = ChosenEntry(typeList);
    const char* suffix = entry >= 0 ? codegen::CLanguage::DefaultSuffix(codegen::kCTypeNames[entry]) : "";
    ShowSuffix({entry, Widen(suffix)});
  }
  void ShowExample() {
    SetWindowTextW(example->hwnd, AsWide(codegen::CExampleText(ChosenEntry(typeList), SuffixText().c_str()).c_str()));
    InvalidateRect(example->hwnd, nullptr, TRUE);
  }
};

}  // namespace

bool codegen::CLanguage::ShowOptions() {
  auto* dialog = new CLanguageOptionDialog(typeName);
  const bool ok = dialog->ShowModal() == kModalOk;
  if (ok) ApplyCOptions(*this, ChosenEntry(dialog->typeList), dialog->SuffixText().c_str());
  delete dialog;
  return ok;
}
