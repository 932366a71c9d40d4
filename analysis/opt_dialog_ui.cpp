// The optimisation dialog: its three tabs, the progress panel, the search and its closes, and the
// "Результаты" tab of a multi-criteria search.
#include "analysis/opt_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <typeinfo>

#include "analysis/ht_form.h"
#include "analysis/opt_dialog_rules.h"
#include "analysis/transient_run.h"
#include "app/custom_mdi_child.h"
#include "app/main_form.h"
#include "app/table_transfer.h"
#include "blocks/sampling.h"
#include "model/format.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/text.h"
#include "model/typed_number.h"
#include "model/variables.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/container.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/grid.h"
#include "ui/typed_entry.h"
#include "ui/group_boxes.h"
#include "ui/image.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/loop_guard.h"
#include "ui/menu_item.h"
#include "ui/paint_box.h"
#include "ui/panel.h"
#include "ui/progress_bar.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"
#include "ui/track_bar.h"
#include "ui/user_dialogs.h"

namespace {

constexpr int kDialogWidth = 1000;
constexpr int kDialogHeight = 500;
constexpr int kPageMargin = 4;
constexpr int kRowHeight = 22;
constexpr int kButtonWidth = 90;
constexpr int kWideButtonWidth = 120;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 8;
constexpr int kInfoHeight = 60;
constexpr int kInputGroupHeight = 76;
constexpr int kLoadGroupHeight = 86;
constexpr int kPictureSide = 40;
constexpr int kPointComboWidth = 150;
constexpr int kKindComboWidth = 350;
constexpr int kLevelFieldWidth = 120;
constexpr int kCountFieldWidth = 80;
constexpr int kMostLevels = 10000;
constexpr int kStepFieldWidth = 150;
constexpr int kLoadCheckWidth = 200;
constexpr int kLoadCheckHeight = 18;
constexpr int kVariableGridWidth = 500;
constexpr int kVariableInfoLeft = 512;
constexpr int kVariableInfoHeight = 80;
constexpr int kMethodComboWidth = 400;
constexpr int kMethodFieldWidth = 100;
constexpr int kWeightsWidth = 450;
constexpr int kTargetsWidth = 500;
constexpr int kGroupHeight = 240;  // four rows of wrapped captions
constexpr int kWeightCaptionWidth = 150;
constexpr int kWeightValueWidth = 50;
constexpr int kTargetCaptionWidth = 160;
constexpr int kProgressTop = 50;
constexpr int kProgressWidth = 400;
constexpr int kStopWidth = 100;
constexpr int kFigureCaptionWidth = 250;
constexpr int kFigureValueWidth = 120;
constexpr int kBusyFontHeight = 14;
constexpr int kCellInset = 4;
constexpr int kNameOffset = 20;
constexpr int kTickBoxSide = 16;
constexpr int kResultColumnWidth = 120;
constexpr int kResultGridWidthReserve = 16;
constexpr int kResultGridHeightReserve = 70;
constexpr int kTriangleWidth = 10;
constexpr int kTriangleTop = 1;
constexpr int kTriangleBottom = 9;
constexpr int kSortCaptionOffset = 15;
constexpr int kNoticeMilliseconds = 3000;
constexpr int kTextSlack = 16;  // a caption's room beside its text (button frame, label margin)
constexpr int kCaptionLinesHeight = 44;  // three lines: a long caption wraps at the layout's width
constexpr int kNoEditor = 99;  // an editor kind the grid does not know: it opens nothing
constexpr int kUncheckedImage = 142;
constexpr int kCheckedImage = 143;
constexpr int kOutputPicture = 227;
constexpr int kInputPicture = 228;
constexpr int kLoadPicture = 229;
constexpr COLORREF kValueColumnColor = 0x999999;
constexpr double kFieldArrowFactor = 2.0;
constexpr int kHelpPages = 3;

// The order is that of the column numbers in OnVariableGrid: the ticked name, the value, the
// minimum, the maximum.
const char16_t* const kVariableHeaders[] = {u"Переменная", u"Значение", u"Мин.знач.", u"Макс.знач."};
// One caption for each of the kOptResultFigureColumns figures, in the order of
// MulticriteryItem::Figure; DrawResultHeader indexes this array by column.
const char16_t* const kResultHeaders[] = {u"Ошибка", u"Время (сек)", u"Перерегул.(%)", u"Колебания (%)"};
// The order must match the values array in ShowFigures, which fills figureLabels by the same
// index.
const char16_t* const kFigureCaptions[] = {u"Ошибка:", u"Время переход.процесса (сек):", u"Перерегулирование (%):",
                                           u"Вибрации в установившеся режиме (%):", u"Значение критерия:"};
// The order must match the weights array in BuildMethodsPage; ReadForm hands the bars over by that
// index.
const char16_t* const kWeightCaptions[] = {u"Вес ошибки:", u"Вес времени переход.процесса:",
                                           u"Вес перерегулирования:", u"Вес вибраций в установившемся режиме:"};

// The width that shows every text on one line in `font`, never below `least` (the layout's
// width, which a wider system font would otherwise cut or wrap).
int FitWidth(const CQelFont* font, int least, std::initializer_list<const char16_t*> texts) {
  int width = least;
  // With `least` 120, a text 100 pixels wide leaves 120 (100 + 16 is less), while one of 130
  // pixels gives 146.
  for (const char16_t* text : texts) width = std::max(width, static_cast<int>(MeasureText(font, text, 0).cx) + kTextSlack);
  return width;
}

const char16_t* const kTargetCaptions[] = {u"Абс.значение ошибки не более:", u"Время переходного процесса (сек) от:",
                                           u"Перерегулирование (%) не более:",
                                           u"Колебания в установившемся режиме (%) не более:"};

CQelLabel* Label(CQelContainer* parent, const char16_t* text, int width = kMeasureFromText) {
  return new CQelLabel(parent, text, QEL_POS_AUTO, false, width, kRowHeight, -1);
}

// A caption of a group's row at the layout's width: a longer text wraps onto further lines.
CQelLabel* GroupCaption(CQelContainer* parent, const char16_t* text, int width) {
  return new CQelLabel(parent, text, QEL_POS_AUTO, false, width, kCaptionLinesHeight, -1);
}

// A double field whose arrows multiply and divide by 2; both limits 0: none.
CQelSpinEdit* DoubleField(CQelContainer* parent, double minimum, double maximum, int width, double value) {
  auto* field = new CQelSpinEdit(parent, 0, false, minimum, maximum, kFieldArrowFactor, 0, width);
  field->multiplicative = true;
  field->SetValue(value);
  return field;
}

CQelSpinEdit* IntField(CQelContainer* parent, int minimum, int maximum, int step, int width, int value) {
  auto* field = new CQelSpinEdit(parent, 0, true, minimum, maximum, step, 0, width);
  field->SetInt(value);
  return field;
}

// The smallest and largest level and the number of levels of a signal, on the group's row.
void AddLevelFields(CQelContainer* group, double minimum, double maximum, int levels, CQelSpinEdit** minimumField,
                    CQelSpinEdit** maximumField, CQelSpinEdit** levelsField) {
  // Controls flow in the order they are created, so each label is made just before its field. The
  // fields go back through the out parameters because the input and the load group keep separate
  // members for them.
  Label(group, u"Мин.значение:");
  *minimumField = DoubleField(group, 0, 0, kLevelFieldWidth, minimum);
  Label(group, u"Макс:");
  *maximumField = DoubleField(group, 0, 0, kLevelFieldWidth, maximum);
  Label(group, u"Кол-во шагов:");
  *levelsField = IntField(group, 1, kMostLevels, 1, kCountFieldWidth, levels);
}

// A drop-down list with the given items and the item at `selected` chosen (none outside).
CQelComboBox* ListCombo(CQelContainer* parent, int width, const char16_t* const* items, int count, int selected) {
  auto* combo = new CQelComboBox(parent, 0, false, QEL_POS_AUTO, width, kRowHeight);
  for (int i = 0; i < count; ++i) combo->AddItem(items[i], 0);
  // -1 clears the selection. With two items and a remembered index of 5 nothing is chosen, and
  // Selection() then reports -1.
  combo->Send(CB_SETCURSEL, static_cast<WPARAM>(selected >= 0 && selected < count ? selected : -1));
  return combo;
}

// The view points of the root and its inner schemes, the one named `chosen` selected.
CQelComboBox* PointCombo(CQelContainer* parent, Scheme* root, const char16_t* chosen) {
  ArrayOf<blk::Point*> points;
  root->CollectPoints(points);
  std::vector<const char16_t*> names;
  int selected = -1;
  for (int64_t i = 0; i < points.count; ++i) {
    // A nameless point still gets an (empty) item, so the item indexes keep step with `names`.
    const char16_t* name = points.items[i]->name ? points.items[i]->name : u"";
    // The size of `names` before the push is the index this name is about to get. Of several
    // points with the same name the first is selected; a remembered name that no longer exists
    // leaves the list without a selection.
    if (selected < 0 && chosen && StringsEqual(name, chosen)) selected = static_cast<int>(names.size());
    names.push_back(name);
  }
  // `names` only borrows the points' strings, which must stay valid until ListCombo has added
  // them. With no points the count is 0 and the data pointer is not read.
  return ListCombo(parent, kPointComboWidth, names.data(), static_cast<int>(names.size()), selected);
}

std::u16string SelectedText(CQelComboBox* combo) {
  // CB_GETCURSEL gives CB_ERR (-1) when nothing is chosen; the caller then sees an empty name.
  const LRESULT index = combo->Send(CB_GETCURSEL);
  return index >= 0 ? combo->ItemText(index) : std::u16string();
}

// The rows move one after another, each through a place another one still covers: a move that
// took its pixels along would carry the other's (a spin arrow on the quality box) and keep them
// there, so the moved control paints itself anew.
void MoveDown(CQelControl* control, int dy) {
  if (dy == 0) return;
  const POINT at = control->GetPosition();
  SetWindowPos(control->hwnd, nullptr, at.x, at.y + dy, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

// Returns -1 for no selection. The visibility rules accept that value: as a method it shows both
// number rows, as a quality mode it hides the targets.
int Selection(CQelComboBox* combo) { return static_cast<int>(combo->Send(CB_GETCURSEL)); }

void SetText(CQelControl* control, const char16_t* text) {
  SetWindowTextW(control->hwnd, AsWide(text));
  // The background is erased as well, so that a shorter figure leaves nothing behind of a longer
  // one.
  InvalidateRect(control->hwnd, nullptr, TRUE);
}

// Buttons along the bottom right of a page, anchored there, right to left from the last.
struct BottomButton {
  const char16_t* text;
  int id;
  int width;
};
// Places are worked out from the right, but the buttons are created from left to right, so the
// result follows the order of the list and callers can index it. On a page 990 wide, two buttons
// of 90 get their left edges at 794 and 892, which leaves 8 pixels between them and 8 at the right
// edge.
std::vector<CQelButton*> AddBottomButtons(CQelContainer* page, std::initializer_list<BottomButton> buttons) {
  std::vector<CQelButton*> made;
  int x = page->GetClientWidth() - kButtonGap;
  const int y = page->GetClientHeight() - kButtonHeight - kButtonGap;
  std::vector<BottomButton> list(buttons);
  std::vector<int> lefts(list.size());
  // The index is unsigned: the test comes before the decrement, so the loop ends after element 0
  // without wrapping, and an empty list does nothing.
  for (size_t i = list.size(); i-- > 0;) {
    x -= list[i].width;
    lefts[i] = x;
    x -= kButtonGap;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    auto* b = new CQelButton(page, list[i].text, 0, list[i].id, MakePosition(lefts[i], y), list[i].width,
                             kButtonHeight, nullptr, 0);
    // Anchored to the right and the bottom, the buttons keep their distance to that corner when
    // the page changes size.
    b->anchors = layout::kAnchorRight | layout::kAnchorBottom;
    made.push_back(b);
  }
  return made;
}

// The stop button also takes Escape during a search: the dialog's close then waits for it.
class StopButton : public CQelButton {
 public:
  StopButton(CQelContainer* parent)
      : CQelButton(parent, u"Стоп", 0, 0, QEL_POS_AUTO, kStopWidth, kButtonHeight, u"Остановить расчет", 0) {}
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The key arrives here because ShowProgressPanel gives this button the focus. The close is
    // posted, not sent, so it is handled after this key message has returned; WndProc finds the
    // dialog busy then and RequestClose records it.
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
      PostMessageW(GetOwnerForm(hwnd), WM_CLOSE, kModalCancel, 0);
      return 0;
    }
    return CQelButton::WndProc(message, wParam, lParam);
  }
};

// The result list. Its Ctrl+C copies the selection through the dialog, row by row with the
// progress, stop and refusal of every table copy: the grid's own copy asks the dialog for each
// cell by a message, which under Wine takes about a tenth of a millisecond (seconds for a few
// thousand candidates, with the program held).
class ResultGrid : public CQelGrid {
 public:
  ResultGrid(OptDialog* dialog, CQelContainer* parent, int width, int height)
      : CQelGrid(parent, false, QEL_POS_AUTO, width, height), dialog_(dialog) {}
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The high bit of GetKeyState tells that Ctrl is held; the low bit is only the toggle state.
    const bool controlC = message == WM_KEYDOWN && wParam == 'C' && (GetKeyState(VK_CONTROL) & 0x8000);
    if (controlC || message == WM_COPY) {
      dialog_->CopyResults();
      // Returning here keeps the base class from starting its own copy as well.
      return 0;
    }
    return CQelGrid::WndProc(message, wParam, lParam);
  }

 private:
  OptDialog* dialog_;
};

}  // namespace

OptDialog::OptDialog(Scheme* scheme) : root(scheme), search(scheme, this) {
  // While this is false, WndProc hands every message straight to CQelForm. Messages that come
  // during construction must not reach OnCommand, which reads stopButton, loadCheck and other
  // controls that do not exist yet.
  created = false;
  Create(nullptr, u"Параметрическая оптимизация", QEL_POS_CENTERSCREEN, kDialogWidth, kDialogHeight, 0, true, false,
         true, true);
  created = false;
  closesOnEscape = true;
  uncheckedImage = CreateImageFromResource(kUncheckedImage);
  checkedImage = CreateImageFromResource(kCheckedImage);
  // The entries must be there before BuildVariablesPage, which sizes its grid by their number.
  entries = BuildOptEntries(root->variables, g_rememberedRanges);
  // This has to run before BuildInputPage, which copies g_calcStep and g_calcPeriod into their
  // fields.
  PresetOptStepAndPeriod(root->GetMaxDT());

  tabs = new CQelTabControl(this, kDialogWidth, kDialogHeight, QEL_POS_FILL);
  Realign();
  tabs->AddTab(u"Вход и выход");
  tabs->AddTab(u"Оптимизируемые параметры");
  tabs->AddTab(u"Методы оптимизации");
  // The pages need their final size before they are filled: the builders read the client width and
  // height and place the bottom buttons by them.
  tabs->Realign();
  BuildInputPage(tabs->pages[0]);
  BuildVariablesPage(tabs->pages[1]);
  BuildMethodsPage(tabs->pages[2]);
  // The panel is laid out in the whole form, where it shows in place of the tabs.
  tabs->SetVisible(false);
  BuildProgressPanel();
  tabs->SetVisible(true);
  Realign();
  SendMessageW(hwnd, QM_ENDLAYOUT, 0, 0);
  // Changes of the check box and the lists reach these methods through OnCommand, which is not
  // reached while `created` is false, so the remembered settings are applied by hand once.
  UpdateLoadVisibility();
  UpdateMethodVisibility();
  UpdateQualityVisibility();
  tabs->SetActiveTab(0);
  // From here on the dialog's own handlers run; every control they read without a null check has
  // been created.
  created = true;
}

OptDialog::~OptDialog() {
  // Messages that arrive while the window is torn down go to the base class again, so no cell is
  // drawn with the images deleted below.
  created = false;
  delete uncheckedImage;
  delete checkedImage;
}

void OptDialog::BuildInputPage(CQelContainer* page) {
  page->padding = {kPageMargin, kPageMargin, kPageMargin, kPageMargin};
  page->Realign();
  const int width = page->GetClientWidth();
  new CQelInfoBox(page,
                  u"Пометьте точками просмотра точку входа и точку выхода или точку ошибки системы. При "
                  u"моделировании воздействия нагрузки пометьте точкой просмотра точку входа сигнала нагрузки",
                  QEL_POS_TOP, width, kInfoHeight, 2);
  auto picture = [](CQelContainer* group, int id) {
    auto* box = new CQelImageBox(group, QEL_POS_AUTO, kPictureSide, kPictureSide, false, true);
    box->SetImage(CreateImageFromResource(id));
  };

  auto* input = new CQelGroupBox(page, u"Точка входа сигнала управления", QEL_POS_TOP, width, kInputGroupHeight);
  // The page is aligned after each group, so the group has its place and width before its own
  // controls are laid out in it.
  page->Realign();
  picture(input, kInputPicture);
  Label(input, u"Точка:");
  inputPointBox = PointCombo(input, root, g_optInputPoint);
  AddLevelFields(input, g_optInputMin, g_optInputMax, g_optInputLevels, &inputMinEdit, &inputMaxEdit, &inputLevelsEdit);

  auto* output = new CQelGroupBox(page, u"Точка выхода", QEL_POS_TOP, width, kInputGroupHeight);
  page->Realign();
  picture(output, kOutputPicture);
  Label(output, u"Точка:");
  outputPointBox = PointCombo(output, root, g_optOutputPoint);
  Label(output, u"Тип выходного сигнала:");
  // The index in this list is the output kind itself: ReadForm passes Selection() on, so the two
  // entries must keep their order.
  const char16_t* const kinds[] = {u"Точка выхода (сигнал для сравнения с сигналом на входе)",
                                   u"Сигнал ошибки (сигнал для минимизации)"};
  outputKindBox = ListCombo(output, kKindComboWidth, kinds, 2, g_optOutputKind);

  loadGroup = new CQelGroupBox(page, u"Точка входа сигнала нагрузки (возмущения)", QEL_POS_TOP, width, kLoadGroupHeight);
  page->Realign();
  // The check box on a row of its own beside the picture, the fields under it: after the check box
  // they would not fit the group's width and wrap below it.
  CQelFlowCursor* loadRows = loadGroup->GetFlowCursor();
  loadRows->BeginColumn(kPictureSide + loadRows->spacing);
  picture(loadGroup, kLoadPicture);
  loadRows->BeginColumn(-1);
  loadCheck = new CQelCheckBox(loadGroup, u"Использовать сигнал нагрузки", g_optUseLoad, 0, QEL_POS_AUTO,
                               kLoadCheckWidth, kLoadCheckHeight);
  loadRows->NewLine();
  Label(loadGroup, u"Точка:");
  loadPointBox = PointCombo(loadGroup, root, g_optLoadPoint);
  AddLevelFields(loadGroup, g_optLoadMin, g_optLoadMax, g_optLoadLevels, &loadMinEdit, &loadMaxEdit, &loadLevelsEdit);
  loadRows->EndColumns();

  Label(page, u"Шаг расчета системы (сек):");
  stepEdit = DoubleField(page, 1e-16, 1000, kStepFieldWidth, g_calcStep);
  stepEdit->notPositiveMessage = kOptStepNotPositive;  // checked as typed, before the field's limit
  Label(page, u"Период расчета (сек):");
  periodEdit = DoubleField(page, 1e-12, 200000, kStepFieldWidth, g_calcPeriod);
  periodEdit->notPositiveMessage = kCalcPeriodNotPositive;
  // The pages' help buttons use consecutive ids from kOptHelpCommand; OnCommand subtracts the base
  // to get the page. A further help page also needs a larger kHelpPages.
  AddBottomButtons(page, {{u"Помощь", kOptHelpCommand, kButtonWidth},
                          {u"Далее »", kOptSecondTabCommand, kButtonWidth}});
}

void OptDialog::BuildVariablesPage(CQelContainer* page) {
  page->padding = {kPageMargin, kPageMargin, kPageMargin, kPageMargin};
  page->Realign();
  const int width = page->GetClientWidth(), height = page->GetClientHeight();
  variableGrid = new CQelGrid(page, true, MakePosition(kPageMargin, kPageMargin), kVariableGridWidth,
                              height - 2 * kPageMargin);
  variableGrid->anchors = layout::kAnchorLeft | layout::kAnchorTop | layout::kAnchorRight | layout::kAnchorBottom;
  // Row 0 is the header, so entry i stands in row i + 1; RowEntry undoes this shift.
  variableGrid->SetSize(4, static_cast<int>(entries.size()) + 1);
  // The widths add up to 500, the width the grid is created with.
  const int widths[] = {200, 100, 100, 100};
  for (int c = 0; c < 4; ++c) variableGrid->SetColumnWidth(c, widths[c]);
  variableGrid->fitColumn = 0;
  // Column 1 is listed as text here, yet it cannot be edited: OnVariableGrid answers kNoEditor for
  // it.
  variableGrid->editorKind = {kEditorToggle, kEditorText, kEditorText, kEditorText};
  variableGrid->readOnly = false;
  variableGrid->rangeSelection = false;
  variableGrid->UpdateScrollBars();
  variableGrid->contextMenu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  // Both commands end in the same loop of OnCommand, which sets every tick to whether the id is
  // the "tick all" one.
  new CQelMenuItem2(variableGrid->contextMenu, u"Выбрать все", 0, kOptTickAllCommand, 0, 0);
  new CQelMenuItem2(variableGrid->contextMenu, u"Снять все галочки", 0, kOptUntickAllCommand, 0, 0);
  auto* info = new CQelInfoBox(page,
                               u"Назначьте оптимизируемым параметрам перемеменные. Выберите галочкой из списка те "
                               u"переменные, которые будут оптимизироваться, и назначьте им диапазон поиска",
                               MakePosition(kVariableInfoLeft, kPageMargin), width - kVariableInfoLeft - kPageMargin,
                               kVariableInfoHeight, 2);
  info->anchors = layout::kAnchorTop | layout::kAnchorRight;
  AddBottomButtons(page, {{u"Помощь", kOptHelpCommand + 1, kButtonWidth},
                          {u"« Назад", kOptFirstTabCommand, kButtonWidth},
                          {u"Далее »", kOptThirdTabCommand, kButtonWidth}});
}

void OptDialog::BuildMethodsPage(CQelContainer* page) {
  Label(page, u"Метод поиска:");
  // The position in kOptMethodNames is the method number, which is compared with kOptCoordinate,
  // kOptFull and kOptRandom and passed to the search, so the names must follow that numbering.
  methodBox = ListCombo(page, kMethodComboWidth, kOptMethodNames, 5, g_optMethod);
  page->GetFlowCursor()->NewLine();
  gridPointsLabel = Label(page, u"Число шагов разбиения для каждого параметра:");
  gridPointsEdit = IntField(page, 2, 100000, 1, kMethodFieldWidth, g_optGridPoints);
  page->GetFlowCursor()->NewLine();
  iterationsLabel = Label(page, u"Число итерций поиска:");
  iterationsEdit = IntField(page, 10, 10000000, 10, kMethodFieldWidth, g_optIterations);
  page->GetFlowCursor()->NewLine();
  // Both rows are measured while they are still where the layout put them. PlaceMethodRows counts
  // its positions from this top and pitch, so they must be taken before the first
  // UpdateMethodVisibility.
  methodRowsTop_ = gridPointsLabel->GetPosition().y;
  methodRowPitch_ = iterationsLabel->GetPosition().y - methodRowsTop_;
  qualityLabel = Label(page, u"Способ оценки качества результата:");
  const char16_t* const modes[] = {u"Весовая оценка значимости параметров переходного процесса",
                                   u"Многокритериальный поиск (выбор осуществляет пользователь)"};
  qualityBox = ListCombo(page, kMethodComboWidth, modes, 2, g_optQualityMode);
  page->GetFlowCursor()->NewLine();

  weightsGroup = new CQelGroupBox(page, u"Веса", QEL_POS_AUTO, kWeightsWidth, kGroupHeight);
  weightsGroup->Realign();
  const int weights[] = {g_optWeightError, g_optWeightTime, g_optWeightOvershoot, g_optWeightVibration};
  for (int i = 0; i < 4; ++i) {
    GroupCaption(weightsGroup, kWeightCaptions[i], kWeightCaptionWidth);
    // The bars run from 0 to 100; the label next to each shows the whole number, and OnCommand
    // renews it when the bar moves.
    weightBars[i] = new CQelTrackBar(weightsGroup, 0, 0, 0, 0, 0, 0.0, 100.0, weights[i], 0);
    weightLabels[i] = Label(weightsGroup, FormatString(u"%d", weights[i]).c_str(), kWeightValueWidth);
    weightsGroup->GetFlowCursor()->NewLine();
  }
  targetsGroup = new CQelGroupBox(page, u"Целевые показатели", QEL_POS_AUTO, kTargetsWidth, kGroupHeight);
  targetsGroup->Realign();
  CQelFlowCursor* flow = targetsGroup->GetFlowCursor();
  GroupCaption(targetsGroup, kTargetCaptions[0], kTargetCaptionWidth);
  maxErrorEdit = DoubleField(targetsGroup, 1e-12, 1e12, kLevelFieldWidth, g_optMaxError);
  flow->NewLine();
  GroupCaption(targetsGroup, kTargetCaptions[1], kTargetCaptionWidth);
  timeFromEdit = DoubleField(targetsGroup, 1e-12, 10000, kLevelFieldWidth, g_optTimeFrom);
  Label(targetsGroup, u"до:");
  timeToEdit = DoubleField(targetsGroup, 1e-12, 10000, kLevelFieldWidth, g_optTimeTo);
  flow->NewLine();
  GroupCaption(targetsGroup, kTargetCaptions[2], kTargetCaptionWidth);
  maxOvershootEdit = DoubleField(targetsGroup, 0, 1000, kLevelFieldWidth, g_optMaxOvershoot);
  flow->NewLine();
  GroupCaption(targetsGroup, kTargetCaptions[3], kTargetCaptionWidth);
  maxVibrationEdit = DoubleField(targetsGroup, 0, 1000, kLevelFieldWidth, g_optMaxVibration);

  // The caption may need more than the usual 120 pixels in a wide system font, so the width is
  // measured.
  const int transientWidth = FitWidth(font, kWideButtonWidth, {u"Переходный процесс"});
  std::vector<CQelButton*> buttons = AddBottomButtons(page, {{u"Переходный процесс", kOptTransientCommand, transientWidth},
                                                             {u"Помощь", kOptHelpCommand + 2, kButtonWidth},
                                                             {u"« Назад", kOptSecondTabCommand, kButtonWidth},
                                                             {u"Запуск!", kOptRunCommand, kButtonWidth}});
  // Index 0 is the first button of the list above; a change of that order must be followed here.
  transientButton = buttons[0];
  transientButton->SetVisible(false);  // until a search has finished
}

void OptDialog::BuildProgressPanel() {
  progressPanel = new CQelPanel(this, 0, QEL_POS_FILL, kDialogWidth, kDialogHeight, false);
  Realign();
  progressPanel->padding.top = kProgressTop;
  progressPanel->Realign();
  CQelFlowCursor* flow = progressPanel->GetFlowCursor();
  flow->BeginCenteredRows();
  // As wide as the bar, centred: the bold font is set after the label measured its text.
  auto* busy = new CQelLabel(progressPanel, u"Идёт расчёт...", QEL_POS_AUTO, false, kProgressWidth, kRowHeight, 0);
  busy->SetFont(new CQelFont(u"Arial", -kBusyFontHeight, FW_BOLD));
  flow->NewLine();
  progressBar = new CQelProgressBar(progressPanel, QEL_POS_AUTO, kProgressWidth);
  progressBar->minimum = 0;
  // The bar counts in thousandths: SetProgress(500) fills half of it.
  progressBar->maximum = 1000;
  flow->NewLine();
  stopButton = new StopButton(progressPanel);
  flow->NewLine();
  const int figureCaption = FitWidth(font, kFigureCaptionWidth,
                                     {kFigureCaptions[0], kFigureCaptions[1], kFigureCaptions[2], kFigureCaptions[3],
                                      kFigureCaptions[4]});
  // The row index ties a caption to its value label; ShowFigures writes the labels and
  // ShowSearchProgress hides both by the same index.
  for (int i = 0; i < 5; ++i) {
    figureCaptions[i] = new CQelLabel(progressPanel, kFigureCaptions[i], QEL_POS_AUTO, false, figureCaption, kRowHeight, 1);
    figureLabels[i] = new CQelLabel(progressPanel, u"0", QEL_POS_AUTO, false, kFigureValueWidth, kRowHeight, -1);
    flow->NewLine();
  }
  // Called after the last row is in place, so that all rows started since BeginCenteredRows are
  // there to be centred.
  flow->CenterRows();
  progressPanel->SetVisible(false);
}

void OptDialog::BuildResultsTab() {
  // This tab must stay the last: RemoveResultsTab takes away the last tab, and Run opens this one
  // as number 3.
  const int index = tabs->AddTab(u"Результаты");
  CQelContainer* page = tabs->pages[static_cast<size_t>(index)];
  // Gives the new page its size before its width and height are read for the grid.
  tabs->Realign();
  const int width = page->GetClientWidth(), height = page->GetClientHeight();
  new CQelLabel(page, u"Выберите подходящий подходящий результат и нажмите \"Применить\":", QEL_POS_AUTO, false,
                kMeasureFromText, kRowHeight, -1);
  page->GetFlowCursor()->NewLine();
  resultGrid = new ResultGrid(this, page, width - kResultGridWidthReserve, height - kResultGridHeightReserve);
  resultGrid->anchors = layout::kAnchorLeft | layout::kAnchorTop | layout::kAnchorRight | layout::kAnchorBottom;
  resultGrid->rowSelection = true;
  resultGrid->rangeSelection = false;
  resultGrid->readOnly = true;
  const int transientWidth = FitWidth(font, kWideButtonWidth, {u"Переходный процесс"});
  std::vector<CQelButton*> buttons = AddBottomButtons(page, {{u"Применить", kOptApplyCommand, kButtonWidth},
                                                             {u"Переходный процесс", kOptTransientCommand, transientWidth},
                                                             {u"« Назад", kOptThirdTabCommand, kButtonWidth}});
  applyButton = buttons[0];
  // Disabled until the grid reports through kGridSelected that a row with a candidate is selected.
  applyButton->Enable(false);
  SendMessageW(page->hwnd, QM_ENDLAYOUT, 0, 0);
}

void OptDialog::RemoveResultsTab() {
  // resultGrid doubles as the sign that the tab exists. Clearing both pointers after the removal
  // keeps WndProc, OnCommand and CopyResults away from destroyed controls.
  if (!resultGrid) return;
  tabs->RemoveLastTab();  // destroys the grid and the button with the page
  resultGrid = nullptr;
  applyButton = nullptr;
}

void OptDialog::UpdateLoadVisibility() {
  const bool shown = loadCheck->IsChecked();
  // Goes through the group's child windows instead of a list of members, so the labels, which have
  // no member of their own, are hidden too. The check box and the picture stay, as the group must
  // still offer a way to switch the load on.
  for (HWND child = GetWindow(loadGroup->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    CQelControl* control = GetQelObject(child);
    if (!control || control == loadCheck || dynamic_cast<CQelImageBox*>(control)) continue;
    control->SetVisible(shown);
  }
}

void OptDialog::UpdateMethodVisibility() {
  // The visibility is set before the rows are placed, and both use the same two answers, so a gap
  // cannot be left for a hidden row.
  const int method = Selection(methodBox);
  const bool grid = OptGridPointsShown(method), iterations = OptIterationsShown(method);
  gridPointsLabel->SetVisible(grid);
  gridPointsEdit->SetVisible(grid);
  iterationsLabel->SetVisible(iterations);
  iterationsEdit->SetVisible(iterations);
  PlaceMethodRows(grid, iterations);
}

void OptDialog::PlaceMethodRows(bool gridShown, bool iterationsShown) {
  int top = methodRowsTop_;
  const auto place = [&](CQelControl* label, CQelControl* field, bool shown) {
    if (!shown) return;  // stays where it was: hidden, it covers nothing
    // The distance comes from where the label is now, so calling this again with the same method
    // moves nothing. The field moves by the same amount and keeps its offset to the label.
    const int dy = top - label->GetPosition().y;
    MoveDown(label, dy);
    MoveDown(field, dy);
    top += methodRowPitch_;
  };
  place(gridPointsLabel, gridPointsEdit, gridShown);
  place(iterationsLabel, iterationsEdit, iterationsShown);
  // The shift is measured against the layout with both rows shown. With the top at 40 and a pitch
  // of 26, one visible row ends at 66 and the full layout at 92, so the shift is -26; with both
  // rows it is 0.
  const int shift = top - (methodRowsTop_ + 2 * methodRowPitch_);
  // These controls already carry the previous shift, so only the difference is applied: from -26
  // to -26 nothing moves, from -26 to 0 they go down by 26. A hidden targets group moves along and
  // is in place when it is shown.
  for (CQelControl* below : std::initializer_list<CQelControl*>{qualityLabel, qualityBox, weightsGroup, targetsGroup})
    MoveDown(below, shift - methodRowsShift_);
  methodRowsShift_ = shift;
}

// Only the targets depend on the quality mode; the weights stay visible in both.
void OptDialog::UpdateQualityVisibility() { targetsGroup->SetVisible(OptTargetsShown(Selection(qualityBox))); }

void OptDialog::ShowHelp(int page) {
  GetUserDialogs().OpenHelp(hwnd, FormatString(u"%s::/OptDialog.html#page%d", g_helpFilePath, page).c_str(),
                            QEL_HH_DISPLAY_TOPIC, 0);
}

// Takes the whole form at once without judging it. A list without a selection is passed on as an
// empty name or as -1, and ValidateOptRun decides what to make of it.
OptFormValues OptDialog::ReadForm() {
  OptFormValues v;
  v.inputPoint = SelectedText(inputPointBox);
  v.inputMin = inputMinEdit->GetValue();
  v.inputMax = inputMaxEdit->GetValue();
  v.inputLevels = inputLevelsEdit->GetInt();
  v.outputPoint = SelectedText(outputPointBox);
  v.outputKind = Selection(outputKindBox);
  v.useLoad = loadCheck->IsChecked();
  v.loadPoint = SelectedText(loadPointBox);
  v.loadMin = loadMinEdit->GetValue();
  v.loadMax = loadMaxEdit->GetValue();
  v.loadLevels = loadLevelsEdit->GetInt();
  v.step = stepEdit->GetValue();
  v.period = periodEdit->GetValue();
  v.method = Selection(methodBox);
  v.gridPoints = gridPointsEdit->GetInt();
  v.iterations = iterationsEdit->GetInt();
  v.qualityMode = Selection(qualityBox);
  // Cutting the bar's value to a whole number is what the label beside it does too, so the search
  // gets the weight the user saw.
  for (int i = 0; i < 4; ++i) v.weights[i] = static_cast<int>(weightBars[i]->value);
  v.maxError = maxErrorEdit->GetValue();
  v.timeFrom = timeFromEdit->GetValue();
  v.timeTo = timeToEdit->GetValue();
  v.maxOvershoot = maxOvershootEdit->GetValue();
  v.maxVibration = maxVibrationEdit->GetValue();
  return v;
}

// This sets only the focus and the grid cell. It does not switch tabs: Run gives ValidateOptRun a
// hook for that.
void OptDialog::FocusField(const OptRunCheck& check) {
  CQelControl* field = nullptr;
  switch (check.field) {
    case OptField::kInputPoint: field = inputPointBox; break;
    case OptField::kInputMax: field = inputMaxEdit; break;
    case OptField::kOutputPoint: field = outputPointBox; break;
    case OptField::kOutputKind: field = outputKindBox; break;
    case OptField::kLoadPoint: field = loadPointBox; break;
    case OptField::kLoadMax: field = loadMaxEdit; break;
    case OptField::kStep: field = stepEdit; break;
    case OptField::kPeriod: field = periodEdit; break;
    case OptField::kVariableGrid: field = variableGrid; break;
    case OptField::kMethod: field = methodBox; break;
    case OptField::kQuality: field = qualityBox; break;
    case OptField::kTimeFrom: field = timeFromEdit; break;
    case OptField::kNone: break;
  }
  // badEntry counts entries from 0 and the grid has a header, so entry 0 selects row 1; column 2
  // is its minimum. A negative badEntry means that no entry is at fault.
  if (check.badEntry >= 0) variableGrid->SelectCell(2, check.badEntry + 1);
  if (field && field->hwnd) SetFocus(field->hwnd);
}

// Hides the bar and the figures but not the stop button, which a transient run needs as well.
void OptDialog::ShowSearchProgress(bool shown) {
  progressBar->SetVisible(shown);
  for (int i = 0; i < 5; ++i) {
    figureCaptions[i]->SetVisible(shown);
    figureLabels[i]->SetVisible(shown);
  }
}

void OptDialog::ShowProgressPanel(bool shown) {
  // The bar starts empty again, so the end position of the previous search does not show at the
  // start of the next.
  if (shown) progressBar->position = progressBar->minimum;
  tabs->SetVisible(!shown);
  progressPanel->SetVisible(shown);
  Realign();
  // The focus can go to the stop button only once the panel is visible; from then on Escape
  // reaches StopButton::WndProc.
  if (shown) SetFocus(stopButton->hwnd);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Counts the LoopGuard objects alive for this window, so it covers a search and a transient run
// alike. Handlers ask it before they change anything a loop on the stack may still be using.
bool OptDialog::Busy() { return hwnd && LoopGuard::Count(hwnd) > 0; }

// Ends whatever is running and remembers the close instead of carrying it out, because the loop
// that is still on the stack uses the dialog.
void OptDialog::RequestClose(WPARAM result) {
  search.stopRequested = true;
  StopTransientRun();
  // The first close decides the result; a second one that arrives before the loop has ended does
  // not replace it.
  if (!closePending) closeResult = result;
  closePending = true;
}

void OptDialog::PostPendingClose() {
  // While another guarded loop is still on the stack the close stays pending, and the end of that
  // outer loop calls here again.
  if (!closePending || Busy()) return;
  // Cleared before posting, so one request posts one close. This time WndProc finds no loop and
  // lets the form handle it.
  closePending = false;
  PostMessageW(hwnd, WM_CLOSE, closeResult, 0);
}

void OptDialog::SearchGuarded(int method) {
  // Closes reached through the search's pump wait for it: nothing here is freed under the search.
  LoopGuard loop(hwnd, [this] { RequestClose(kModalCancel); });
  // The guard above lives until this call has returned, so Busy() is true for the whole search.
  search.Run(method);
}

// Every change of the scheme's variables made here goes through this method: a whole search in
// Run, or the values of one candidate. The main window marks the scheme as modified around it;
// without a main window the change simply runs.
void OptDialog::ChangeVariables(const std::function<void()>& change) {
  MainForm* main = GetMainForm();
  if (main) main->SetSchemeModified(root, change);
  else change();
  // The main window drops the variables no block uses: the entries find theirs again by name.
  if (main) main->UpdateVariables();
  // The entries hold pointers to variables that UpdateVariables may just have removed, so they are
  // matched again before the grid asks for any text. Their number can change, hence the new grid
  // size.
  FindEntriesAgain(root->variables, entries, search.parameters);
  variableGrid->SetSize(4, static_cast<int>(entries.size()) + 1);
  variableGrid->UpdateScrollBars();
  variableGrid->Repaint(true);
}

void OptDialog::Run() {
  OptFormValues values = ReadForm();
  OptRunHooks hooks{[this](int tab) { tabs->SetActiveTab(tab); }, [this] { RemoveResultsTab(); }};
  // The check also receives the search and the entries: search.parameters, read below, points to
  // the ranges inside `entries`.
  OptRunCheck check = ValidateOptRun(values, root, entries, search, hooks);
  if (!check.ok) {
    FocusField(check);
    return;
  }
  // The names are copied as strings because ChangeVariables may alter the entries later. The outer
  // loop follows search.parameters, so resultNames[i] belongs to a candidate's values[i] and to
  // result column 4 + i.
  resultNames.clear();
  for (int64_t i = 0; i < search.parameters.count; ++i)
    for (const OptEntry& e : entries)
      if (&e.range == search.parameters.items[i]) resultNames.push_back(e.name);

  ShowProgressPanel(true);
  ChangeVariables([this] { SearchGuarded(g_optMethod); });
  // A close during the search sets the same flag as the stop button, so both lead back to the
  // methods tab without a notice.
  const bool stopped = search.stopRequested;
  search.ReleaseSamples();
  transientButton->SetVisible(true);
  if (stopped || g_optQualityMode != 1) {
    tabs->SetActiveTab(2);
  } else {
    // ValidateOptRun can remove the old tab through its hook; a tab that is still there is used
    // again.
    if (!resultGrid) BuildResultsTab();
    const int columns = static_cast<int>(resultNames.size()) + kOptResultFigureColumns;
    // Two parameters and 30 candidates give 6 columns and 31 rows, the extra row being the header.
    resultGrid->SetSize(columns, static_cast<int>(search.candidates.count) + 1);
    for (int c = 0; c < columns; ++c) resultGrid->SetColumnWidth(c, kResultColumnWidth);
    resultGrid->UpdateScrollBars();
    tabs->SetActiveTab(3);
  }
  // The tab was chosen while the tabs were still hidden, so the right page appears at once.
  ShowProgressPanel(false);
  if (!stopped)
    GetUserDialogs().ShowTimedNotice(hwnd,
                                     g_optQualityMode == 1 ? u"Оптимизация завершена. Выберите оптимальное решение."
                                                           : u"Оптимизация завершена. Оптимальное решение было применено.",
                                     u"Оптимизация", MB_ICONINFORMATION, kNoticeMilliseconds);
  // This comes last and only posts, so Run has returned before the dialog closes.
  PostPendingClose();
}

void OptDialog::ShowTransient() {
  MainForm* main = GetMainForm();
  if (!main) return;
  {
    // The guard has a block of its own so that it is gone before PostPendingClose, which does
    // nothing while Busy() is true.
    LoopGuard loop(hwnd, [this] { RequestClose(kModalCancel); });
    main->ShowTransientProcess(&OptDialog::BeforeTransientRun, this);
  }
  // The flag is set by BeforeTransientRun alone. If the run never got that far, the tabs were not
  // replaced and there is nothing to restore.
  if (transientRunning) {
    transientRunning = false;
    ShowProgressPanel(false);
    // The bar and the figures were hidden for the run; the next search needs them again.
    ShowSearchProgress(true);
  }
  PostPendingClose();
}

void OptDialog::BeforeTransientRun(void* dialog) {
  auto* self = static_cast<OptDialog*>(dialog);
  // Set before anything else here: until then StopTransientRun returns at once, so an earlier stop
  // or close had no run to act on.
  self->transientRunning = true;
  // The run shows its progress in its own window; the last search's figures are not the run's.
  self->ShowSearchProgress(false);
  self->ShowProgressPanel(true);
  // A close that came during the setup dialog stops the run as soon as its pump sees it again.
  if (self->closePending) PostMessageW(self->hwnd, WM_CLOSE, self->closeResult, 0);
}

void OptDialog::StopTransientRun() {
  MainForm* main = GetMainForm();
  if (!transientRunning || !main) return;
  // The run's window is looked up by its type and the root scheme at each call, so no pointer to
  // it is kept that could outlive it.
  if (CustomMDIChild* window = main->FindChildForm(typeid(HtForm), root)) window->RequestStop();
}

MulticriteryItem* OptDialog::RowCandidate(int row) {
  // Row 1 is candidate 0; the header and rows past the end give null. The rows index the candidate
  // list directly, so sorting the list is enough to reorder the grid.
  return row >= 1 && row <= search.candidates.count ? search.candidates.items[row - 1] : nullptr;
}

OptEntry* OptDialog::RowEntry(int row) {
  // The pointer leads into the `entries` vector and must not be kept beyond ChangeVariables, which
  // may rebuild it.
  return row >= 1 && row <= static_cast<int>(entries.size()) ? &entries[static_cast<size_t>(row - 1)] : nullptr;
}

void OptDialog::CopyResults() {
  if (!resultGrid || Busy()) return;
  const grid::CellRange s = resultGrid->selection;
  // The selection's bottom is one past its last row. With one header row, a selection from 0 to 4
  // gives first = 0 and last = 3, that is the candidates in rows 1 to 3.
  const int64_t first = std::max(s.top, resultGrid->headerRows) - 1;
  const int64_t last = std::min(s.bottom, resultGrid->rowCount) - 1;
  // A selection that holds nothing but the header gives an empty range and copies nothing.
  if (first < last) CopyTableRows(this, CandidateRows(search.candidates, first, last, resultGrid->columnCount), false);
}

void OptDialog::ApplySelectedCandidate() {
  // Takes the row of the current cell; without a result tab, or with the cell on the header,
  // nothing is applied and no notice appears.
  MulticriteryItem* candidate = resultGrid ? RowCandidate(resultGrid->currentCell.row) : nullptr;
  if (!candidate) return;
  ChangeVariables([this, candidate] {
    // A parameter whose variable went away since the search is skipped.
    for (size_t i = 0; i < resultNames.size() && static_cast<int>(i) < candidate->count; ++i)
      if (SchemeVariable* v = root->variables->Find(resultNames[i].c_str())) v->value = candidate->values[i];
  });
  GetUserDialogs().ShowTimedNotice(hwnd, u"Параметры применены", u"Оптимизация", MB_ICONINFORMATION,
                                   kNoticeMilliseconds);
}

// The messages handled here can be the stop button or a close, which is why SearchGuarded has its
// guard in place before the search starts.
void OptDialog::Pump() { PumpMessages(); }

void OptDialog::SetProgress(int position) {
  progressBar->position = position;
  progressBar->Repaint(false);
}

void OptDialog::ShowFigures(const OptFigures& f) {
  const double values[] = {f.maxError, f.maxSettlingTime, f.lastOvershoot, f.lastVibration, f.criterion};
  char16_t text[kNumberBufferSize];
  // One buffer serves all five figures, as SetWindowTextW copies each text into the window before
  // the next is formatted.
  for (int i = 0; i < 5; ++i) SetText(figureLabels[i], FormatDouble(values[i], text, 0));
}

bool OptDialog::DrawVariableCell(const GridNotifyRecord& record) {
  // Works on a copy, so the inset does not change the rectangle the grid passed in.
  RECT r = *record.rect;
  InflateRect(&r, -kCellInset, -kCellInset);
  HDC dc = record.dc;
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  SetBkMode(dc, TRANSPARENT);
  if (record.row == 0) {
    ::SetTextColor(dc, 0);
    if (record.column >= 0 && record.column < 4) DrawTextW(dc, AsWide(kVariableHeaders[record.column]), -1, &r, format);
    return true;
  }
  OptEntry* entry = RowEntry(record.row);
  // A row without an entry still counts as drawn and stays blank.
  if (!entry) return true;
  if (record.column == 0) {
    CImage* image = entry->range.ticked ? checkedImage : uncheckedImage;
    // Covers both a picture that is null and one that has no width.
    if (image && image->GetWidth() > 0) {
      image->Draw(dc, r.left, r.top);
    } else {  // the system's check box while the picture is missing
      RECT box = {r.left, r.top, r.left + kTickBoxSide, r.top + kTickBoxSide};
      DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (entry->range.ticked ? DFCS_CHECKED : 0));
    }
    RECT text = r;
    text.left += kNameOffset;
    DrawTextW(dc, AsWide(entry->name.c_str()), -1, &text, format);
    return true;
  }
  if (record.column == 1) ::SetTextColor(dc, kValueColumnColor);
  // Asks the same code that answers the grid, so a cell shows exactly the text that editing it
  // starts from. The code passed is kGridGetText, so this does not come back to drawing.
  const char16_t* text = reinterpret_cast<const char16_t*>(OnVariableGrid(kGridGetText, record));
  if (text) DrawTextW(dc, AsWide(text), -1, &r, format);
  return true;
}

LRESULT OptDialog::OnVariableGrid(int code, const GridNotifyRecord& record) {
  OptEntry* entry = RowEntry(record.row);
  switch (code) {
    case kGridDrawCell:
      return DrawVariableCell(record) ? 1 : 0;
    case kGridEditorKind:
      // The value column only shows what the variable holds now, so it gets an editor kind that
      // opens nothing.
      return record.column == 1 ? kNoEditor : 0;
    case kGridTakesNumber:  // the ranges
      // No bounds are taken while a loop is running, because the search's parameters point to
      // these very ranges.
      return entry && !Busy() && (record.column == 2 || record.column == 3);
    case kGridGetText:
      if (!entry) return 0;
      switch (record.column) {
        // Pairs with kGridSetText below: any non-empty text ticks the entry, an empty or null one
        // unticks it.
        case 0: return reinterpret_cast<LRESULT>(entry->range.ticked ? kToggleOnText : nullptr);
        // The answer points into cellText_, which the next number cell overwrites, so the receiver
        // must use or copy it before asking for another.
        case 1: return reinterpret_cast<LRESULT>(FormatFieldNumber(entry->range.variable->value, cellText_));
        case 2: return reinterpret_cast<LRESULT>(FormatFieldNumber(entry->range.minimum, cellText_));
        case 3: return reinterpret_cast<LRESULT>(FormatFieldNumber(entry->range.maximum, cellText_));
        default: return 0;
      }
    case kGridSetText:
      // The request counts as handled even when it is ignored, so nothing else stores the text.
      if (!entry || Busy()) return 1;
      if (record.column == 0) entry->range.ticked = record.text && *record.text;
      // A text that is not one number, or none, keeps the old bound, and says why.
      if (record.column == 2) TakeTypedNumber(hwnd, record.text, false, &entry->range.minimum, true);
      if (record.column == 3) TakeTypedNumber(hwnd, record.text, false, &entry->range.maximum, true);
      // The cell is redrawn after a refused text too, which brings the old bound back into view.
      variableGrid->InvalidateCell(record.column, record.row);
      return 1;
    default:
      return 0;
  }
}

bool OptDialog::DrawResultHeader(const GridNotifyRecord& record) {
  RECT r = *record.rect;
  InflateRect(&r, -kCellInset, -kCellInset);
  HDC dc = record.dc;
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, 0);
  if (record.column == g_optSortColumn) {
    const bool ascending = g_optSortDirection > 0;
    const int top = r.top + kTriangleTop, bottom = r.top + kTriangleBottom;
    POINT corners[3];
    // Window coordinates grow downwards, so the ascending triangle has its point at `top` and its
    // base at `bottom`; the descending one is the reverse.
    if (ascending) {
      corners[0] = {r.left + kTriangleWidth / 2, top};
      corners[1] = {r.left + kTriangleWidth, bottom};
      corners[2] = {r.left, bottom};
    } else {
      corners[0] = {r.left, top};
      corners[1] = {r.left + kTriangleWidth, top};
      corners[2] = {r.left + kTriangleWidth / 2, bottom};
    }
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Polygon(dc, corners, 3);
    // The grid's own brush and pen go back into its device context before it draws further. The
    // stock objects need no deletion.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    // Moves the caption clear of the triangle: 15 pixels against a width of 10.
    r.left += kSortCaptionOffset;
  }
  const int c = record.column;
  // Columns 0 to 3 take the fixed captions, column 4 takes resultNames[0]. A column beyond the
  // names gets an empty caption instead of reading past the vector.
  const char16_t* caption = c < kOptResultFigureColumns ? kResultHeaders[c]
                            : c - kOptResultFigureColumns < static_cast<int>(resultNames.size())
                                ? resultNames[static_cast<size_t>(c - kOptResultFigureColumns)].c_str()
                                : u"";
  DrawTextW(dc, AsWide(caption), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  return true;
}

LRESULT OptDialog::OnResultGrid(int code, const GridNotifyRecord& record) {
  switch (code) {
    case kGridDrawCell:
      // Only the header is drawn here; 0 for the other rows leaves them to the grid, which gets
      // their text from kGridGetText.
      return record.row == 0 && record.column >= 0 && DrawResultHeader(record) ? 1 : 0;
    case kGridGetText: {
      MulticriteryItem* candidate = RowCandidate(record.row);
      // CandidateColumnValue does not check its column, so the range is tested here first. The
      // header row has no candidate and stops here too.
      if (!candidate || record.column < 0 || record.column >= kOptResultFigureColumns + candidate->count) return 0;
      // Shown short; copied as the variable grid shows a value, so that a row copied with Ctrl+C
      // reads back to the figures and to what "Применить" applies.
      const double value = CandidateColumnValue(*candidate, record.column);
      if (record.flags & kCellCopied) return reinterpret_cast<LRESULT>(FormatFieldNumber(value, cellText_));
      return reinterpret_cast<LRESULT>(FormatDouble(value, cellText_, 0));
    }
    case kGridSelected:
      // Selecting the header row, which has no candidate, disables the button again.
      if (applyButton) applyButton->Enable(RowCandidate(record.row) != nullptr);
      return 0;
    case kGridHeaderClick:
      // Sorting rearranges the candidate list in place, which must not happen under a loop that
      // may be reading it.
      if (Busy()) return 0;
      ClickResultHeader(search.candidates, record.column);
      resultGrid->Repaint(true);
      return 0;
    default:
      return 0;
  }
}

LRESULT OptDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int code = HIWORD(wParam);
  const int id = LOWORD(wParam);
  const HWND from = reinterpret_cast<HWND>(lParam);
  // While a search or a transient run of this dialog is on the stack, only "Стоп" acts.
  const bool busy = Busy();
  // Button clicks send code 0 and a changed list selection sends 1, both with the control's
  // handle. Menu commands carry no handle and go on to the ids below.
  if ((code == 0 || code == 1) && from) {
    // Checked ahead of every busy test, since this button has its use while something runs. Both
    // stops are requested because the same panel serves the search and the transient run.
    if (from == stopButton->hwnd) {
      search.stopRequested = true;
      StopTransientRun();
      return 0;
    }
    if (from == loadCheck->hwnd) {
      UpdateLoadVisibility();
      return 0;
    }
    if (from == qualityBox->hwnd) {
      UpdateQualityVisibility();
      return 0;
    }
    if (from == methodBox->hwnd) {
      UpdateMethodVisibility();
      return 0;
    }
    for (int i = 0; i < 4; ++i)
      if (from == weightBars[i]->hwnd) {
        SetText(weightLabels[i], FormatString(u"%d", static_cast<int>(weightBars[i]->value)).c_str());
        return 0;
      }
    if (applyButton && from == applyButton->hwnd) {
      // The click is consumed even when it is refused, so it does not go on to the id switch.
      if (!busy) ApplySelectedCandidate();
      return 0;
    }
  }
  // Stands before the busy test, so help opens during a run too. The second page's button sends
  // kOptHelpCommand + 1 and opens page 1.
  if (id >= kOptHelpCommand && id < kOptHelpCommand + kHelpPages) {
    ShowHelp(id - kOptHelpCommand);
    return 0;
  }
  // Every command after this line switches tabs, changes ticks or starts a run, so none of them
  // may start inside another loop.
  if (busy) return 0;
  switch (id) {
    case kOptThirdTabCommand: tabs->SetActiveTab(2); return 0;
    case kOptFirstTabCommand: tabs->SetActiveTab(0); return 0;
    case kOptSecondTabCommand: tabs->SetActiveTab(1); return 0;
    case kOptTickAllCommand:
    case kOptUntickAllCommand:
      for (OptEntry& e : entries) e.range.ticked = id == kOptTickAllCommand;
      variableGrid->Repaint(true);
      return 0;
    case kOptRunCommand: Run(); return 0;
    case kOptTransientCommand: ShowTransient(); return 0;
    default: return 0;
  }
}

LRESULT OptDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CQelForm::WndProc(message, wParam, lParam);
  switch (message) {
    case WM_CLOSE:
      // Asked before the busy test: when it holds the close, the message ends here, and is neither
      // recorded as pending nor passed to the form.
      if (TableTransferHoldsClose(hwnd, wParam)) return 0;
      // The caption button, Escape and the main window's close: the loop on the stack ends first.
      if (Busy()) {
        // Returning 0 without the base class keeps the window alive; PostPendingClose sends the
        // close again with the same result once the loop has ended.
        RequestClose(wParam);
        return 0;
      }
      break;
    case WM_COMMAND:
      return OnCommand(wParam, lParam);
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && resultGrid && header->hwndFrom == resultGrid->hwnd && header->code == static_cast<UINT>(NM_DBLCLK)) {
        // A double click does the same as the apply button, under the same condition.
        if (!Busy()) ApplySelectedCandidate();
        return 0;
      }
      break;
    }
    case QM_GRIDNOTIFY: {
      auto* record = reinterpret_cast<const GridNotifyRecord*>(lParam);
      // Both grids report through this one message, so the sender decides the handler. The result
      // grid is compared only while it exists.
      if (record && record->grid == variableGrid) return OnVariableGrid(static_cast<int>(wParam), *record);
      if (record && resultGrid && record->grid == resultGrid) return OnResultGrid(static_cast<int>(wParam), *record);
      break;
    }
    default:
      break;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

void ShowOptDialog(CustomMDIChild* child) {
  if (!child || !child->scheme) return;
  // The optimisation works on the root scheme, even if the window shows an inner one.
  Scheme* root = child->scheme->GetRoot();
  if (IsSchemeBusy(root)) return;
  auto* dialog = new OptDialog(root);
  // The handle is saved now, because after ShowModal the dialog object may no longer exist to be
  // asked for it.
  HWND window = dialog->hwnd;
  if (!window) {
    delete dialog;
    return;
  }
  // Afterwards `dialog` may point to freed memory. The test below therefore checks the saved
  // handle first, then that it still belongs to this object, and reads dialog->closing only when
  // both hold.
  dialog->ShowModal();
  // A close posted the dialog's destruction; a quit leaves it to be deleted here.
  if (IsWindow(window) && GetQelObject(window) == dialog && !dialog->closing) delete dialog;
}

OptDialog* FindOptDialog() {
  // Searches from the end, so of several such dialogs the one added last to the list is found.
  // With an empty list the loop does not start and the result is null.
  for (int64_t i = g_formList.count; i > 0; --i)
    if (auto* dialog = dynamic_cast<OptDialog*>(g_formList.items[i - 1])) return dialog;
  return nullptr;
}
