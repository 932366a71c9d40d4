// VarRefForm: the tool window listing the blocks of a scheme tree that use one scheme variable,
// from which a block is shown in its editor.
#pragma once
#include <string>

#include "ui/form.h"

class CQelListView;
class Scheme;

constexpr int CMD_SHOW_REFERENCED_BLOCK = 13354;
constexpr int CMD_REFRESH_REFERENCES = 25046;

class VarRefForm : public CQelForm {
 public:
  // Creates and shows the window for the variable `name`, searching the active editor's tree.
  explicit VarRefForm(const char16_t* name);
  ~VarRefForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Refills the list from the search root (empty without one).
  void Refresh();
  // Appends the blocks under `scheme` that use the name, in tree order.
  void Fill(Scheme* scheme);
  // Shows the block with the id in its editor, or through the enclosing macro block in the nearest
  // open editor of the tree; false when the block is gone or no editor of the tree is open.
  bool ShowBlockById(Scheme* scheme, int id);
  // The search root while a document window still shows its tree, else null (the root's last
  // window closed, so the scheme is gone).
  Scheme* LiveSearchRoot();

  CQelListView* list = nullptr;
  Scheme* searchRoot = nullptr;  // not owned
  std::u16string name;

  static constexpr int kWidth = 400;
  static constexpr int kHeight = 400;
  static constexpr int kLeftFromMainRight = 500;
  static constexpr int kBelowMainTop = 200;
};
