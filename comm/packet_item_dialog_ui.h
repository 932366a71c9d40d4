// The packet item dialog: one field of a data packet, its type and width, its argument kind and the
// value that goes with the kind, and its comment. Nothing reaches the item before "OK". The rules
// live in PacketItemEdit (comm/packet_item_edit.h); the dialog moves texts and selections.
#pragma once
#include <windows.h>

#include <optional>

#include "comm/packet_item_edit.h"
#include "ui/form.h"

class BlockDialog;
class CQelButton;
class CQelCheckBox;
class CQelComboBox;
class CQelCustomEdit;
class CQelEdit;
class CQelLabel;
class CQelMemo;
class CQelPanel;
class CQelSpinEdit;

class DataPacketItemDialog : public CQelForm {
 public:
  // A modal form owned by `parent`; the caller runs it with ShowModal (1 after "OK").
  DataPacketItemDialog(CQelForm* parent, BlockDialog* host, DataPacket::Item* item);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  BlockDialog* host;
  DataPacket::Item* item;
  PacketItemEdit edit;

  CQelComboBox* typeBox = nullptr;
  CQelLabel* widthLabel = nullptr;
  CQelComboBox* widthBox = nullptr;
  CQelComboBox* kindBox = nullptr;
  CQelPanel* panels[9] = {};  // by PacketValuePanel; None has none
  CQelEdit* characterEdit = nullptr;
  CQelCheckBox* truthBox = nullptr;
  CQelSpinEdit* decimalEdit = nullptr;
  CQelEdit* hexEdit = nullptr;
  CQelCheckBox* hexBox = nullptr;
  CQelSpinEdit* realEdit = nullptr;
  CQelMemo* textEdit = nullptr;
  CQelLabel* portLabel = nullptr;
  CQelComboBox* portBox = nullptr;
  CQelSpinEdit* lengthEdit = nullptr;
  CQelSpinEdit* startOffsetEdit = nullptr;
  CQelComboBox* methodBox = nullptr;
  CQelLabel* initialLabel = nullptr;
  CQelEdit* initialEdit = nullptr;
  CQelLabel* polynomialLabel = nullptr;
  CQelEdit* polynomialEdit = nullptr;
  CQelCheckBox* reflectedBox = nullptr;
  CQelCheckBox* invertedBox = nullptr;
  CQelEdit* commentEdit = nullptr;
  CQelButton* okButton = nullptr;

 private:
  void BuildPanels(int top);
  void Fill();
  // Every control as `edit` holds it.
  void ShowEdit();
  // The state a list's choice applies to: what the dialog held when the list opened, while it is
  // open, so that passing over an item leaves nothing behind; else the fields as they stand.
  void TakeChoiceBase();
  // The list choices, each as the rules take it.
  void OnTypeChanged();
  void OnWidthChanged();
  void OnKindChanged();
  void OnHexToggled();
  void UpdateChecksumControls();
  // Texts of the value fields into `edit`, and back.
  void ReadFields();
  void ShowIntegerFields();
  void FillWidths();
  void ShowPanel(PacketValuePanel panel);
  bool HexFieldsRead();
  // A hexadecimal field left (the item's view, the checksum's initial value or polynomial): a value
  // it cannot keep (a sign where no negative value is, more digits than the width) shows the value
  // kept, and a button clicked to leave acts only when clicked again, as the decimal field's
  // correction does.
  void OnHexFieldLeft(CQelEdit* field);
  // Shows the hexadecimal view's value `read` corrected to; false when it needed none.
  bool ShowHexCorrection(const PacketHexReading& read);
  // Shows the value `field`'s text is corrected to; false when it needed none.
  bool ShowHexCorrection(CQelEdit* field);
  bool SpinFieldsTaken();
  // Says that the field's text is no hexadecimal number and puts the user back in the field.
  void RefuseHexText(CQelEdit* field);
  // Says why the field's text is not taken and puts the user back into it, its text selected.
  void Refuse(CQelCustomEdit* field, const std::u16string& message);
  void Apply();

  bool ready = false;
  // What the dialog held when a list of it opened (its fields read), while that list is open: the
  // dialog shows the highlighted item, and a close without a choice gives all of this back.
  std::optional<PacketItemEdit> beforeList;
  // Posted when a hexadecimal field (wParam) was corrected as a button was clicked: back into it.
  static constexpr UINT kBackToHexFieldMessage = WM_APP + 0x61;
};
