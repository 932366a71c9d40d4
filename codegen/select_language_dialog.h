// SelectCodeLanguageDialog: the modal "Генератор кода программ" of a scheme: the language, the
// contour's start and end view points and the controller period. OK runs the generation and opens
// its code window; a refused or failed generation leaves the dialog open for another attempt.
#pragma once
#include <string>

#include "model/array.h"
#include "ui/form.h"

class CQelComboBox;
class CQelListView;
class CQelSpinEdit;
class Scheme;
namespace blk {
class Point;
}

constexpr int kGenerateCommand = 17552;
constexpr int kGenerationHelpCommand = 61937;
// "Показать точку на схеме" of the start list and of the end list.
constexpr int kShowStartPointCommand = 43691;
constexpr int kShowEndPointCommand = 43692;

class SelectCodeLanguageDialog : public CQelForm {
 public:
  explicit SelectCodeLanguageDialog(Scheme* scheme);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The point selected in a list, or null.
  blk::Point* SelectedPoint(CQelListView* list);
  // OK: the checks, the options, the generation and the code window.
  void Generate();

  Scheme* scheme;
  CQelComboBox* languageList = nullptr;
  CQelListView* startList = nullptr;
  CQelListView* endList = nullptr;
  CQelSpinEdit* periodEdit = nullptr;
  HWND openedText = nullptr;  // the text of the code window a generation opened

 private:
  CQelListView* AddPointList(int width, ArrayOf<blk::Point*>& points, const std::u16string& selectedName,
                             int showCommand);
  void ShowSelectedPoint(CQelListView* list);
  void Refuse(const char16_t* message, HWND focus);
};
