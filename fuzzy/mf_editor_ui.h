// FuzzyMFEditor: the control that plots the membership functions of one variable of a fuzzy block
// and edits them (handles dragged, functions selected, made, mirrored, copied, pasted, deleted),
// reporting every change to its owner form; and the clipboard format that carries one function.
#pragma once
#include <windows.h>

#include <cstdint>

#include "fuzzy/fuzzy_block.h"
#include "fuzzy/mf_plot.h"
#include "ui/control.h"

// Reports to the owner form. wParam of most is the variable code: the index, plus
// kFuzzyOutputCode for an output.
constexpr UINT QM_FUZZY_MF_SELECTED = 22068;      // lParam: the function's index, -1 for none
constexpr UINT QM_FUZZY_CHANGING = 16948;         // before any change of the functions
constexpr UINT QM_FUZZY_MF_DELETING = 16929;      // lParam: the function's index; a non-zero answer keeps it
constexpr UINT QM_FUZZY_MF_DELETING_ALL = 16930;  // before "delete all" asks: IDYES, IDNO, or 0 (the editor asks)
constexpr UINT QM_FUZZY_MF_ADDED = 9298;          // lParam: the new index, -1 when appending failed
constexpr UINT QM_FUZZY_RENAME_VARIABLE = 60689;  // the name in the title was clicked
constexpr WPARAM kFuzzyOutputCode = 0x10000;
constexpr WPARAM kFuzzyVariableIndexMask = 0xFFFF;
// Added to QM_FUZZY_MF_DELETING's variable code when the user has confirmed the deletion already.
constexpr WPARAM kFuzzyDeletionConfirmed = 0x20000;
// "Delete all"'s question ("входу" or "выходу", then the variable's name) and its caption.
constexpr char16_t kDeleteAllFunctionsQuestion[] = u"Удалить все функции принадлежности по %s %s?";
constexpr char16_t kDeleteAllFunctionsCaption[] = u"Удалить всё";

constexpr int CMD_COPY_BITMAP = 47377;
constexpr int CMD_COPY_METAFILE = 34378;
constexpr int CMD_DELETE_ALL = 51176;
constexpr int CMD_NEW_MF = 44511;
constexpr int CMD_MIRROR_MF = 30106;

// The clipboard format "Dalv2023 membership function", registered on first use.
extern UINT g_membershipFunctionClipboardFormat;
UINT RegisterMembershipFunctionClipboardFormat();

class FuzzyMFEditor : public CQelControl {
 public:
  static constexpr int kHeight = 180;

  // A child of `container` for variable `variableIndex` of the block's inputs or outputs.
  FuzzyMFEditor(CQelContainer* container, uint32_t positionCode, int width, const void* unused, blk::Fuzzy* block,
                bool isOutput, int32_t variableIndex);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The variable, looked up anew; null when it no longer exists (the editor then draws only its
  // frame and ignores input).
  fuzzy::FuzzyVariable* Variable() const;
  WPARAM VariableCode() const { return static_cast<WPARAM>(variableIndex) + (isOutput ? kFuzzyOutputCode : 0); }
  double PixelToValue(int x) const;
  void Paint(HDC dc);
  fuzzy::PlotHit HitTest(int x, int y);

  // The selected function on the clipboard; false when none was placed.
  bool Copy();
  void Paste();
  void DeleteSelected();
  void DeleteAll();
  void NewMF();
  void MirrorSelected();
  void CopyBitmap();
  void CopyMetafile();
  // No selection, drag or hover of this editor refers to the function any more.
  void Forget(const fuzzy::MembershipFunction* function);
  // Selects the function (null: none) and repaints; nothing is reported.
  void Select(fuzzy::MembershipFunction* function);

  blk::Fuzzy* block;
  int32_t hoverKind = 0;
  int32_t hoverHandle = -1;
  int32_t dragHandle = -1;
  bool moved = false;
  int32_t pressX = 0;
  bool isOutput;
  int32_t variableIndex;
  fuzzy::MembershipFunction* selected = nullptr;
  bool showValue = false;
  bool showResult = false;
  // Set by the owner while the rule debugger pauses: the functions stay as they are (selecting,
  // copying and an input's value click still work).
  bool editsLocked = false;
  double aggregate[fuzzy::kOutputSamples] = {};
  fuzzy::LabelLayout labels;
  int32_t nameWidth = 100;
  int32_t paintedWidth = 320;
  int32_t paintedHeight = 240;

 private:
  LRESULT Report(UINT message, WPARAM wParam, LPARAM lParam);
  void UpdateCommands();
  void Repaint();
  bool OnCommand(int command);
  void OnButtonDown(int x, int y);
  void OnMouseMove(int x, int y);
  void OnButtonUp(int x, int y);
  // Appends a function made by a command, reports it and selects it; false when refused.
  int32_t AppendAndSelect(fuzzy::MembershipFunction* function, const std::u16string& name, bool reportAdded);
};
