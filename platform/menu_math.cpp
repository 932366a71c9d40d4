// Popup menu logic (see menu_math.h).
#include "platform/menu_math.h"

#include <algorithm>

#include "model/text.h"

namespace menu {

// Lays out popup menus, decides what their keys do and prepares recent-file captions, getting text
// widths and upper-casing from functions passed in. MeasurePopup and MeasureAppMenu stack rows
// into a PopupGeometry, where itemRects follows the input one for one while entryItems and
// entryRects hold only the enabled rows. HandleMenuKey changes nothing itself and just returns the
// action for a key. Mnemonic searches go through HasMnemonic, and RecentCaption doubles ampersands
// to suit its reading. A tab in a caption marks shortcut text, for which CaptionWidth adds a gap.
bool HasShortcutText(const char16_t* caption) {
  if (!caption) return false;
  for (; *caption; ++caption) {
    if (*caption == u'\t') return true;
  }
  return false;
}

static int CaptionWidth(const MeasureItem& item, const TextWidth& textWidth) {
  if (!item.caption) return 0;
  return textWidth(item.caption, item.bold) + (HasShortcutText(item.caption) ? kShortcutGap : 0);
}

static void AddEntry(PopupGeometry& g, int item, const Rect& rect) {
  // Past the limit a row keeps its rectangle in itemRects but gets no entry. Returning before both
  // pushes keeps the two entry lists the same length.
  if (static_cast<int>(g.entryItems.size()) >= kMaxEntries) return;
  g.entryItems.push_back(item);
  g.entryRects.push_back(rect);
}

PopupGeometry MeasurePopup(const std::vector<MeasureItem>& items, const TextWidth& textWidth) {
  PopupGeometry g;
  // The starting values leave one pixel above the first row and one below the last; height stays y
  // + 1 throughout.
  int width = kMinTextWidth, height = 2, y = 1;
  for (size_t i = 0; i < items.size(); ++i) {
    const MeasureItem& item = items[i];
    if (item.separator) {
      // A separator is a line of no height, pushed all the same so that itemRects keeps the
      // indices of items.
      g.itemRects.push_back({kLeftColumn + kIconGap, y + kItemPadding, 0, y + kItemPadding});
      y += 2 * kItemPadding + 1;
      height += 2 * kItemPadding + 1;
      continue;
    }
    width = std::max(width, CaptionWidth(item, textWidth));
    y += kItemPadding;
    const Rect row = {2, y, 0, y + kItemHeight};
    g.itemRects.push_back(row);
    if (item.enabled) AddEntry(g, static_cast<int>(i), row);
    y += kItemHeight + kItemPadding;
    height += kItemHeight + 2 * kItemPadding;
  }
  g.width = width + kLeftColumn + kRightSpace + kIconGap;
  g.height = height;
  // Right edges wait for this second pass because the width depends on the widest caption. The
  // entry rectangles are copies and need the same update.
  for (size_t i = 0; i < items.size(); ++i) g.itemRects[i].right = items[i].separator ? g.width : g.width - 2;
  for (Rect& r : g.entryRects) r.right = g.width - 2;
  g.mainEntryCount = static_cast<int>(g.entryItems.size());
  return g;
}

PopupGeometry MeasureAppMenu(const std::vector<MeasureItem>& items, const std::vector<MeasureItem>& recent,
                             const AppMenuMetrics& m, const TextWidth& textWidth) {
  PopupGeometry g;
  const int x = m.margin + 1;
  int y = m.top + 1, textW = kAppMinTextWidth, columnHeight = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const MeasureItem& item = items[i];
    if (item.separator) {
      g.itemRects.push_back({m.margin, y + kItemPadding, 0, y + kItemPadding});
      y += 2 * kItemPadding + 1;
      columnHeight += 2 * kItemPadding + 1;
      continue;
    }
    textW = std::max(textW, CaptionWidth(item, textWidth));
    y += kItemPadding;
    const Rect row = {x, y, 0, y + m.itemHeight};
    g.itemRects.push_back(row);
    if (item.enabled) AddEntry(g, static_cast<int>(i), row);
    y += m.itemHeight + kItemPadding;
    columnHeight += m.itemHeight + 2 * kItemPadding;
  }
  const int mainRight = textW + m.iconColumn + kAppTextRightSpace + m.margin + 1;
  // Must run before the recent rows are added, since those have a right edge of their own that
  // this loop would overwrite.
  for (Rect& r : g.itemRects) r.right = mainRight;
  for (Rect& r : g.entryRects) r.right = mainRight;
  g.recentColumnX = mainRight + 1;
  // Taken before the recent files are added, so it marks where their entries begin.
  g.mainEntryCount = static_cast<int>(g.entryItems.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].separator) g.itemRects[i].right = g.recentColumnX;
  }

  int recentWidth = kRecentMinWidth;
  for (const MeasureItem& item : recent) recentWidth = std::max(recentWidth, CaptionWidth(item, textWidth) + kRecentExtraWidth);
  g.recentColumnWidth = recentWidth;
  const int recentLeft = g.recentColumnX + 2;
  y = m.top + kRecentHeaderHeight;
  for (size_t j = 0; j < recent.size(); ++j) {
    const Rect row = {recentLeft, y + kItemPadding, recentLeft + recentWidth, y + kItemPadding + kItemHeight};
    g.itemRects.push_back(row);
    // Recent files are numbered on from the main items: with 5 items, the first recent one is item
    // 5.
    if (recent[j].enabled) AddEntry(g, static_cast<int>(items.size() + j), row);
    y += kItemHeight + kItemPadding;
  }
  g.width = recentLeft + recentWidth + m.margin;
  const int recentHeight = (kItemHeight + 2 * kItemPadding) * static_cast<int>(recent.size()) + kRecentHeaderHeight;
  g.height = std::max(columnHeight, recentHeight) + m.top + m.margin;
  return g;
}

int ClampToScreen(int x, int w, int screen) {
  if (x + w < screen) return x;
  // When the menu does not fit after x, it flips to end near x, with the small overlap if that
  // fits and without it otherwise. If neither works, it starts at 0.
  if (x - w + kScreenEdgeOverlap > 0 && x + kScreenEdgeOverlap < screen) return x - w + kScreenEdgeOverlap;
  if (x - w > 0 && x < screen) return x - w;
  return 0;
}

KeyResult HandleMenuKey(int key, const PopupKeyState& s) {
  // A selection outside the entries counts as none, which also covers one left over from a longer
  // menu.
  const bool hasSelection = s.selected >= 0 && s.selected < s.entryCount;
  switch (key) {
    case kKeyReturn:
      if (!hasSelection) return {KeyAction::kNone, -1};
      return {s.selectedHasChildren ? KeyAction::kOpenSubmenu : KeyAction::kCommand, s.selected};
    case kKeyEscape:
      return {KeyAction::kCloseInnermost, -1};
    case kKeyLeft:
      return {s.isSubmenu ? KeyAction::kCloseInnermost : KeyAction::kNone, -1};
    case kKeyUp:
      if (s.entryCount <= 0) return {KeyAction::kNone, -1};
      // With nothing selected, Up picks the first entry just as Down does. Neither key wraps round
      // at the ends.
      if (!hasSelection) return {KeyAction::kSelect, 0};
      if (s.selected == 0) return {KeyAction::kNone, -1};
      return {KeyAction::kSelect, s.selected - 1};
    case kKeyDown:
      if (s.entryCount <= 0) return {KeyAction::kNone, -1};
      if (!hasSelection) return {KeyAction::kSelect, 0};
      if (s.selected == s.entryCount - 1) return {KeyAction::kNone, -1};
      return {KeyAction::kSelect, s.selected + 1};
    case kKeyRight:
      if (!hasSelection) return {KeyAction::kNone, -1};
      // Unlike Return, Right does not look at selectedHasChildren before asking for a submenu.
      return {KeyAction::kOpenSubmenu, s.selected};
    default:
      return {KeyAction::kNone, -1};
  }
}

bool HasMnemonic(const char16_t* caption, char16_t ch, UpperCase upper) {
  if (!caption) return false;
  const char16_t wanted = upper(ch);
  for (; caption[0]; ++caption) {
    // An ampersand at the very end marks nothing. Otherwise the pair is consumed together, so in
    // "&&&F" the first two are a literal and F is the mnemonic.
    if (caption[0] != u'&' || !caption[1]) continue;
    ++caption;  // a doubled '&' is the character itself, not a mnemonic
    if (caption[0] != u'&' && upper(caption[0]) == wanted) return true;
  }
  return false;
}

// Returns the first match at or after from; a start beyond the list simply finds nothing.
int FindMnemonic(const std::vector<const char16_t*>& captions, char16_t ch, int from, UpperCase upper) {
  for (int i = std::max(from, 0); i < static_cast<int>(captions.size()); ++i) {
    if (HasMnemonic(captions[i], ch, upper)) return i;
  }
  return -1;
}

int FindMnemonicAfterSelection(const std::vector<const char16_t*>& captions, char16_t ch, int selected,
                               UpperCase upper) {
  const int count = static_cast<int>(captions.size());
  const bool fromFirst = selected <= 0 || selected >= count - 2;
  const int start = fromFirst ? 0 : selected + 1;
  int found = FindMnemonic(captions, ch, start, upper);
  // The second search covers the whole list, so entries before the selection are found, and the
  // selected one itself if no other matches.
  if (found < 0 && start > 0) found = FindMnemonic(captions, ch, 0, upper);
  return found;
}

char16_t UpperLetter(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c >= u'а' && c <= u'я') return static_cast<char16_t>(c - 32);
  // These letters sit 80 above their capitals, not 32: U+0451 becomes U+0401.
  if (c >= u'ѐ' && c <= u'џ') return static_cast<char16_t>(c - 80);  // ё and the other Cyrillic letters
  return c;
}

bool EqualIgnoringCase(const char16_t* a, const char16_t* b) {
  // Two null strings are equal, but null and an empty string are not.
  if (!a || !b) return a == b;
  size_t i = 0;
  for (; a[i] && b[i]; ++i) {
    if (UpperLetter(a[i]) != UpperLetter(b[i])) return false;
  }
  // The loop stops at the shorter string, so both must have ended here: "ab" does not equal "abc".
  return !a[i] && !b[i];
}

void AddRecentPath(std::vector<std::u16string>& list, const char16_t* path, int limit, SameRecentPath same) {
  if (!path || !path[0]) return;
  if (!same) same = EqualIgnoringCase;
  for (size_t i = 0; i < list.size(); ++i) {
    // Removing the old entry first makes a reopened file move to the front instead of appearing
    // twice, and its new spelling replaces the old one.
    if (same(list[i].c_str(), path)) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  list.insert(list.begin(), std::u16string(path));
  while (static_cast<int>(list.size()) > std::max(limit, 0)) list.pop_back();
}

// HasMnemonic reads a doubled ampersand as a plain character, so "R&D" becomes "R&&D" and does not
// turn D into a mnemonic.
std::u16string ShownAsWritten(const std::u16string& text) {
  std::u16string shown;
  for (char16_t c : text) {
    if (c == u'&') shown += u'&';
    shown += c;
  }
  return shown;
}

std::u16string RecentCaption(int index, const std::u16string& path) {
  std::u16string name = path;
  StripPath(&name[0]);
  // StripPath works on the buffer and cannot change the string's size, so the size is cut to the
  // new terminator here.
  name.resize(StringLength(name.c_str()));
  // Shortening comes before ampersands are doubled, so a cut cannot split a pair.
  if (name.size() > kRecentNameWhole) name = name.substr(0, kRecentNameKept) + u"...";
  char16_t number[16];
  // The index counts from 0 but the caption from 1. This ampersand stays single, making the digit
  // after it the mnemonic.
  FormatText(number, sizeof(number) / sizeof(number[0]), u"&%d. ", index + 1);
  return number + ShownAsWritten(name);
}

}  // namespace menu
