// The ribbon's application menu: CQelRibbonMainMenu, a menu tree with the list of recently used
// files, and CQelRibbonMenuBar, its wide popup with the "Последние файлы" column that continues the
// application button into the popup.
#pragma once
#include <string>
#include <vector>

#include "ui/menu_bar.h"
#include "ui/menu_item.h"

class CQelRibbonForm;

class CQelRibbonMainMenu : public CQelMenuItem2 {
 public:
  explicit CQelRibbonMainMenu(CQelRibbonForm* owner);
  // Moves the path (an entry naming the same file gives way to it) or inserts it at the front of the
  // recent list, which keeps at most recentLimit paths, most recent first. Nothing for a null or
  // empty path.
  void AddRecentFile(const char16_t* path);
  int RecentCount() const { return static_cast<int>(recentPaths.size()); }
  // Shows the popup under the application button and returns when it closes (RunMenuLoop's result).
  // Choosing recent entry i posts firstRecentCommandId + i to the form.
  int ShowMenu();

  CQelRibbonForm* ownerForm;
  std::vector<std::u16string> recentPaths;
  int32_t firstRecentCommandId = 0;
  int32_t recentLimit = menu::kRecentLimit;
};

class CQelRibbonMenuBar : public CQelMenuBar2 {
 public:
  CQelRibbonMenuBar(CQelRibbonMainMenu* menu, CQelRibbonForm* form);
  // Deletes the recent entries and puts the application button back to normal.
  ~CQelRibbonMenuBar() override;
  // Places itself under the application button (x and y are not used).
  void Measure(int x, int y) override;
  void PaintItem(HDC dc, CQelMenuItem2* item, const RECT* rect, bool highlighted, int width) override;
  void Paint(HDC dc) override;

  CQelRibbonForm* ribbonForm;
  CQelMenuItem2* recentContainer;  // owned; its children are the recent entries
  int recentColumnWidth = 0;
  int mainEntryCount = 0;
  int recentColumnX = 0;
};
