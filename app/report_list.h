// The report lists of the shell's panel and small windows: a list view showing one picture per
// item, with a context menu whose first item is the list's bold default command, and the few
// item operations they share.
#pragma once
#include <windows.h>

#include <string>

class CQelContainer;
class CQelListView;
class CQelMenuItem2;

// A report list with an image list of 16 x 16 pictures holding the one picture `imageId`.
CQelListView* CreateReportList(CQelContainer* parent, uint32_t position, int width, int height, DWORD style,
                               int imageId);
// Gives the list its context menu; its first item is the default command, shown bold, started
// with the key Enter and disabled until an item is selected. Returns the menu's root.
CQelMenuItem2* AddListMenu(CQelListView* list, const char16_t* caption, int imageId, int commandId);
// The selected item, or -1.
int GetSelectedItem(CQelListView* list);
void SetItemSubText(CQelListView* list, int item, int column, const char16_t* text);
std::u16string GetItemSubText(CQelListView* list, int item, int column);
