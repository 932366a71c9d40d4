// OptDialog: the modal dialog "Параметрическая оптимизация": input, output and load points with
// their levels, the variables to tune with their ranges, the method and the quality measure; it
// runs the search with a progress panel and lists the candidates of a multi-criteria search.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "analysis/opt_ranges.h"
#include "analysis/opt_validation.h"
#include "analysis/optimisation.h"
#include "ui/form.h"

class CImage;
class CQelButton;
class CQelCheckBox;
class CQelComboBox;
class CQelGrid;
class CQelGroupBox;
class CQelLabel;
class CQelPanel;
class CQelProgressBar;
class CQelSpinEdit;
class CQelTabControl;
class CQelTrackBar;
class CustomMDIChild;
class Scheme;

// The dialog's command ids.
enum OptDialogCommand {
  kOptApplyCommand = 0,         // told apart by its window: many controls report id 0
  kOptThirdTabCommand = 2,
  kOptTickAllCommand = 9130,
  kOptUntickAllCommand = 21786,
  kOptTransientCommand = 16288,
  kOptFirstTabCommand = 39312,
  kOptSecondTabCommand = 39313,
  kOptRunCommand = 21802,
  kOptHelpCommand = 60944,  // 60944 + the page
};

class OptDialog : public CQelForm, public OptSearchHost {
 public:
  explicit OptDialog(Scheme* root);
  ~OptDialog() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // "Запуск!": checks, stores the settings, searches, shows the result.
  void Run();
  void ShowHelp(int page);
  void UpdateLoadVisibility();
  void UpdateMethodVisibility();
  void UpdateQualityVisibility();
  // Applies the candidate of the result grid's selected row.
  void ApplySelectedCandidate();
  // The result grid's selected rows on the clipboard (its Ctrl+C), as the grid copies them.
  void CopyResults();
  // A search or a transient run started here is on the stack.
  bool Busy();

  void Pump() override;
  void SetProgress(int position) override;
  void ShowFigures(const OptFigures& figures) override;

  Scheme* root;
  std::vector<OptEntry> entries;  // one per variable of the root, in table order
  OptSearch search;
  std::vector<std::u16string> resultNames;  // the parameters of the listed candidates, by name
  CImage* uncheckedImage = nullptr;  // 142
  CImage* checkedImage = nullptr;    // 143
  bool closePending = false;         // a close came while a loop of this dialog ran
  WPARAM closeResult = 0;
  bool transientRunning = false;     // the transient process started here is running

  CQelTabControl* tabs = nullptr;
  CQelComboBox* inputPointBox = nullptr;
  CQelSpinEdit* inputMinEdit = nullptr;
  CQelSpinEdit* inputMaxEdit = nullptr;
  CQelSpinEdit* inputLevelsEdit = nullptr;
  CQelComboBox* outputKindBox = nullptr;
  CQelComboBox* outputPointBox = nullptr;
  CQelCheckBox* loadCheck = nullptr;
  CQelComboBox* loadPointBox = nullptr;
  CQelSpinEdit* loadMinEdit = nullptr;
  CQelSpinEdit* loadMaxEdit = nullptr;
  CQelSpinEdit* loadLevelsEdit = nullptr;
  CQelGroupBox* loadGroup = nullptr;
  CQelGrid* variableGrid = nullptr;
  CQelSpinEdit* stepEdit = nullptr;
  CQelSpinEdit* periodEdit = nullptr;
  CQelComboBox* methodBox = nullptr;
  CQelLabel* gridPointsLabel = nullptr;
  CQelSpinEdit* gridPointsEdit = nullptr;
  CQelLabel* iterationsLabel = nullptr;
  CQelSpinEdit* iterationsEdit = nullptr;
  CQelLabel* qualityLabel = nullptr;
  CQelComboBox* qualityBox = nullptr;
  CQelGroupBox* targetsGroup = nullptr;
  CQelSpinEdit* maxErrorEdit = nullptr;
  CQelSpinEdit* timeFromEdit = nullptr;
  CQelSpinEdit* timeToEdit = nullptr;
  CQelSpinEdit* maxOvershootEdit = nullptr;
  CQelSpinEdit* maxVibrationEdit = nullptr;
  CQelGroupBox* weightsGroup = nullptr;
  CQelTrackBar* weightBars[4] = {};
  CQelLabel* weightLabels[4] = {};
  CQelPanel* progressPanel = nullptr;
  CQelProgressBar* progressBar = nullptr;
  CQelButton* stopButton = nullptr;
  CQelLabel* figureCaptions[5] = {};
  CQelLabel* figureLabels[5] = {};
  CQelGrid* resultGrid = nullptr;    // null until a "Результаты" tab exists
  CQelButton* applyButton = nullptr;
  CQelButton* transientButton = nullptr;  // of the third tab

 private:
  void BuildInputPage(CQelContainer* page);
  void BuildVariablesPage(CQelContainer* page);
  void BuildMethodsPage(CQelContainer* page);
  void BuildProgressPanel();
  void BuildResultsTab();
  void RemoveResultsTab();
  OptFormValues ReadForm();
  void FocusField(const OptRunCheck& check);
  void ShowProgressPanel(bool shown);
  // The bar and the five figures belong to a search; a transient run started here shows neither.
  void ShowSearchProgress(bool shown);
  // The method rows shown follow one another: a hidden row gives its place to the rows below it.
  void PlaceMethodRows(bool gridShown, bool iterationsShown);
  void SearchGuarded(int method);
  void ShowTransient();
  // Called by the transient command just before its run: the progress panel's "Стоп" stands for
  // the run's own stop, which the disabled main window keeps out of reach.
  static void BeforeTransientRun(void* dialog);
  void StopTransientRun();
  // The variables change by `change` (the search, or a candidate applied): the scheme records it,
  // its mark and undo step, only where a value then differs; the entries find their variables again.
  void ChangeVariables(const std::function<void()>& change);
  void PostPendingClose();
  void RequestClose(WPARAM result);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnVariableGrid(int code, const struct GridNotifyRecord& record);
  LRESULT OnResultGrid(int code, const struct GridNotifyRecord& record);
  bool DrawVariableCell(const struct GridNotifyRecord& record);
  bool DrawResultHeader(const struct GridNotifyRecord& record);
  OptEntry* RowEntry(int row);
  MulticriteryItem* RowCandidate(int row);
  char16_t cellText_[64] = {};
  int methodRowsTop_ = 0;    // the grid-point row's top as built, on its page
  int methodRowPitch_ = 0;   // from one method row to the next
  int methodRowsShift_ = 0;  // how far the rows below the method rows stand moved
};

// CMD_OPTIMIZATION: the dialog on the root scheme of `child`, shown modally; nothing for a busy root.
void ShowOptDialog(CustomMDIChild* child);
// The open dialog (the newest one in the form list), or null.
OptDialog* FindOptDialog();
// The open dialog's state for the program's test dump, as "key\tvalue" lines: its window and
// controls, the tab, the shown parts, the variable grid's rows with cell rectangles (grid client
// coordinates), progress, figure labels, result rows and the sort.
void WriteOptDialogDump(const std::function<void(const char* key, const std::u16string& value)>& line);
