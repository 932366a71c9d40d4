// Window-free logic of the framework's popup menus: metrics, the geometry of an ordinary popup and
// of the application menu (text widths come from the caller), the screen clamp, the keyboard state
// machine, mnemonics and the list of recently used files.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace menu {

// ---- Metrics (pixels).
constexpr int kLeftColumn = 26;     // icon column of an ordinary popup
constexpr int kIconGap = 8;         // between the icon column and the caption
constexpr int kItemHeight = 23;
constexpr int kItemPadding = 1;
constexpr int kShortcutGap = 16;    // added to a caption that carries a shortcut text
constexpr int kIconSize = 16;
constexpr int kMinTextWidth = 100;  // an ordinary popup's text column is at least this wide
constexpr int kRightSpace = 18;     // room for the submenu arrow right of the text
constexpr int kMaxEntries = 256;    // entries beyond this are neither drawn nor selectable
constexpr int kSubmenuDelayTicks = 4;   // ticks of the popup timer before a selected entry's submenu opens
constexpr unsigned kPopupTimerId = 1000;
constexpr unsigned kPopupTimerPeriod = 100;  // ms
constexpr int kScreenEdgeOverlap = 16;       // a popup flipped at the screen edge overlaps by this much

// ---- The application menu's own geometry.
constexpr int kAppMinTextWidth = 50;
constexpr int kAppTextRightSpace = 32;
constexpr int kRecentMinWidth = 200;
constexpr int kRecentExtraWidth = 16;
constexpr int kRecentHeaderHeight = 22;  // the "recent files" header band
constexpr int kRecentLimit = 8;          // paths kept in the recent list
constexpr size_t kRecentNameWhole = 48;  // longer file names are cut to kRecentNameKept + "..."
constexpr size_t kRecentNameKept = 45;

struct Rect {
  int left, top, right, bottom;
};

// One child of the menu item being shown.
struct MeasureItem {
  const char16_t* caption;  // null: no text
  bool separator;
  bool enabled;
  bool bold;
};

// Width of a caption in the menu font (bold or not), shortcut text included.
using TextWidth = std::function<int(const char16_t* caption, bool bold)>;

struct PopupGeometry {
  int width = 0, height = 0;
  std::vector<int> entryItems;     // index of the child behind each entry (enabled, non-separator)
  std::vector<Rect> entryRects;
  std::vector<Rect> itemRects;     // per child: its row (separators: the line's y in top and bottom)
  int mainEntryCount = 0;          // application menu: entries before the recent ones
  int recentColumnX = 0;           // application menu
  int recentColumnWidth = 0;       // application menu
};

bool HasShortcutText(const char16_t* caption);
// An ordinary popup: a left icon column, one row per child, separators as thin rows.
PopupGeometry MeasurePopup(const std::vector<MeasureItem>& items, const TextWidth& textWidth);

struct AppMenuMetrics {
  int iconColumn, itemHeight, top, margin;
};
// The application menu: its own items in a main column, the recent entries in a column at the right.
PopupGeometry MeasureAppMenu(const std::vector<MeasureItem>& items, const std::vector<MeasureItem>& recent,
                             const AppMenuMetrics& m, const TextWidth& textWidth);

// Keeps a popup of size w on a screen of the given size: one that would reach the edge opens to the
// other side of the point (overlapping by a little when it can), else at 0.
int ClampToScreen(int x, int w, int screen);

// ---- Keys of the innermost popup (virtual-key codes).
constexpr int kKeyReturn = 0x0D, kKeyEscape = 0x1B, kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27,
              kKeyDown = 0x28;
struct PopupKeyState {
  int selected;              // -1: none
  int entryCount;
  bool isSubmenu;            // it has a parent popup
  bool selectedHasChildren;  // the selected entry's item opens a submenu
};
enum class KeyAction { kNone, kSelect, kOpenSubmenu, kCloseInnermost, kCommand };
struct KeyResult {
  KeyAction action;
  int index;
};
// Up and Down move without wrapping around; Enter opens a submenu or chooses; Escape closes the
// innermost popup, Left only a submenu; Right opens the selected entry's submenu.
KeyResult HandleMenuKey(int key, const PopupKeyState& state);

// ---- Mnemonics: '&' followed by the character, compared after `upper` of both ("&&" is a plain '&').
using UpperCase = char16_t (*)(char16_t);
bool HasMnemonic(const char16_t* caption, char16_t ch, UpperCase upper);
// The first of captions[from..] with that mnemonic, -1 when none.
int FindMnemonic(const std::vector<const char16_t*>& captions, char16_t ch, int from, UpperCase upper);
// Where a typed character's search starts: after the selection, except at the first entry, at one
// of the last two or with none, which start at the first; a miss after the selection tries again
// from the first entry. Returns the entry to select or -1.
int FindMnemonicAfterSelection(const std::vector<const char16_t*>& captions, char16_t ch, int selected,
                               UpperCase upper);
// Latin and Cyrillic upper case, independent of the C locale.
char16_t UpperLetter(char16_t c);

// ---- Recent files.
// Two paths of the recent list that name one file.
using SameRecentPath = bool (*)(const char16_t* listed, const char16_t* added);
// The paths equal but for letter case (Latin and Cyrillic).
bool EqualIgnoringCase(const char16_t* a, const char16_t* b);
// Moves the path or inserts it at the front and drops the oldest beyond `limit`; the entry that
// names the same file (`same`; null: the path in another letter case) gives way to it. Nothing for
// a null or empty path.
void AddRecentPath(std::vector<std::u16string>& list, const char16_t* path, int limit, SameRecentPath same = nullptr);
// The text with each '&' doubled: a menu or a button that reads '&' as the mark of its mnemonic
// then shows the text as written, instead of underlining the character after the '&'.
std::u16string ShownAsWritten(const std::u16string& text);
// "&<n>. <file name>" for entry `index` (0-based): a name over 48 characters keeps 45 and "...";
// the name is shown as written.
std::u16string RecentCaption(int index, const std::u16string& path);

}  // namespace menu
