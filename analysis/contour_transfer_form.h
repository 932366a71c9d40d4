// WSForm: the transfer-function window of one root scheme: two point lists, "Вывести", and the
// W(s) of the chosen contour drawn as polynomials or factors and copied as text or a picture.
#pragma once
#include "app/custom_mdi_child.h"
#include "model/factor_forms.h"
#include "model/transfer_function.h"

class CStream;
class CQelListView;
class CQelMenuItem2;
class CQelPaintBox;
class CQelRadioGroupBox;
class CQelSpdBtn;
class CQelButton;

enum WsCommand : int {
  kWsCalculateCommand = 4422,
  kWsFormChoiceId = 30490,
  kWsShowFromPointCommand = 13402,
  kWsShowToPointCommand = 13403,
  kWsRefreshCommand = 17141,
  kWsCopyPictureCommand = 34378,
};

class WSForm : public CustomMDIChild {
 public:
  explicit WSForm(Scheme* root);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool CanCopy() override { return hasResult && (!Factored() || factoredReady); }
  void Copy() override;

  // Empties both lists and fills them with the root's view point names; the choices are gone.
  void FillPointLists();
  // "Вывести": the W(s) of the chosen contour; a refusal leaves the window without a result.
  void Calculate();
  void PrepareFactoredForm();
  void CopyAsPicture();
  bool Factored();
  // The text the copy puts on the clipboard.
  bool WriteCopyText(CStream* stream);
  void Paint(HDC dc, int width, int height);

  bool hasResult = false;
  bool factoredReady = false;
  int formulaWidth = 0;
  int formulaHeight = 0;
  TransferFunction transferFunction{0.0};
  FactoredTransferFunction factored;

  CQelPaintBox* paintBox = nullptr;
  CQelRadioGroupBox* formChoice = nullptr;
  CQelListView* fromList = nullptr;
  CQelListView* toList = nullptr;
  CQelButton* calculateButton = nullptr;
  CQelMenuItem2* paintMenu = nullptr;

 private:
  void UpdateCopyCommands();
  void ShowSelectedPoint(CQelListView* list);
};
