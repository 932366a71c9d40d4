// Block class registry and palette: the palette's contents, lookup by exact name, creation with
// the display name, the unknown-class message.
#include "model/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "model/block.h"
#include "model/scheme.h"
#include "support/fixtures.h"
#include "support/recording_notifier.h"

namespace {

// Walks the palette's three nested linked lists once, counting and checking the back links on the
// way. The totals are pinned, so adding or removing a tab, a group or an entry means changing the
// numbers below.
TEST(Palette, TabsGroupsAndEntries) {
  int tabs = 0, groups = 0, entries = 0;
  std::set<std::string> classes;
  std::u16string tabCaptions;
  for (BlockPaletteTab* tab = GetFirstPaletteTab(); tab; tab = tab->next) {
    ++tabs;
    // A bar follows each caption, the last one too, so one string comparison checks the captions
    // and their order at once.
    tabCaptions += tab->caption;
    tabCaptions += u"|";
    for (BlockPaletteGroup* group = tab->firstGroup; group; group = group->next) {
      ++groups;
      EXPECT_EQ(group->tab, tab);
      for (BlockClassEntry* entry = group->firstEntry; entry; entry = entry->next) {
        ++entries;
        EXPECT_EQ(entry->group, group);
        // A set of strings, so that repeats collapse: 84 entries giving 83 names mean that exactly
        // one class stands in the palette twice.
        classes.insert(entry->className);
      }
    }
  }
  EXPECT_EQ(tabs, 7);
  EXPECT_EQ(groups, 17);
  EXPECT_EQ(entries, 84);
  EXPECT_EQ(classes.size(), 83u);
  EXPECT_EQ(tabCaptions, u"Системные|Линейные|Нелинейные|Формирователи|Математические|Цифровые|Процессоры и интерфейсы|");
}

TEST(Palette, EntriesAsListed) {
  // Captions are compared as text, line breaks included, so a change of the palette's wording has
  // to be repeated here. The width belongs to the group: both entries of the group 780 wide expect
  // the same number.
  struct Case {
    const char* className;
    int32_t icon;
    const char16_t* shortCaption;
    const char16_t* fullName;
    bool large;
    const char16_t* group;
    int32_t groupWidth;
  } cases[] = {
      {"Point", 160, u"Точка", u"Точка просмотра", true, u"Точки просмотра", 200},
      {"Substractor", 170, u"Разность", u"Разностный сумматор", true, u"Сумматоры", 180},
      {"HistRelay3", 186, u"Трехпозиц.\nреле  с гист.", u"Нелинейность типа \"Трехпозиционное реле с гистерезисом\"",
       true, u"Нелинейные", 780},
      {"MeanderGenerator", 175, u"Меандр", u"Генеатор меандра", true, u"Генераторы", 440},
      {"Math_rot", 221, u"Поворт", u"Поворот вектора на угол a", true, u"Векторы", 146},
      {"Quant", 191, u"Квантование", u"Нелинейность типа \"Цифровое квантование\"", true, u"Нелинейные", 780},
      {"Math_sign", 226, u"Знак", u"Знак числа", false, u"Арифметические", 380},
      {"UARTReceiver", 240, u"UART\nприемник", u"UART-приемник", true, u"Драйверы интерфейсов", 150},
  };
  for (const Case& c : cases) {
    BlockClassEntry* e = FindBlockClass(c.className);
    // The entry is dereferenced below, so a missing class ends the whole test here and the
    // remaining cases are not run.
    ASSERT_NE(e, nullptr) << c.className;
    EXPECT_EQ(e->iconId, c.icon) << c.className;
    EXPECT_EQ(std::u16string(e->shortCaption), c.shortCaption) << c.className;
    EXPECT_EQ(std::u16string(e->fullName), c.fullName) << c.className;
    EXPECT_EQ(e->large, c.large) << c.className;
    EXPECT_EQ(std::u16string(e->group->caption), c.group) << c.className;
    EXPECT_EQ(e->group->width, c.groupWidth) << c.className;
  }
}

TEST(Registry, StructuralClassesAreCreatedByName) {
  RecordingNotifier notifier;
  Scheme scheme;
  for (const char* name : {"Point", "LinkPoint", "Macro", "MacroInput", "MacroOutput"}) {
    blk::Block* b = CreateBlock(&scheme, name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_STREQ(blk::GetBlockClassName(b), name);
    EXPECT_EQ(std::u16string(b->displayName), FindBlockClass(name)->fullName) << name;
    // A new block joins at the end of the scheme's list.
    EXPECT_EQ(scheme.lastBlock, b) << name;
  }
  // Creating the structural classes must raise no message; the wider loop below runs after this
  // check and is not covered by it.
  EXPECT_TRUE(notifier.calls.empty());
  // Every class whose family is built reads back its own name.
  for (BlockPaletteTab* tab = GetFirstPaletteTab(); tab; tab = tab->next)
    for (BlockPaletteGroup* group = tab->firstGroup; group; group = group->next)
      for (BlockClassEntry* entry = group->firstEntry; entry; entry = entry->next) {
        // An entry may stand in the palette without a creator; it is skipped, as there is nothing
        // to build.
        if (!entry->creator) continue;
        blk::Block* b = CreateBlock(&scheme, entry->className);
        ASSERT_NE(b, nullptr) << entry->className;
        EXPECT_STREQ(blk::GetBlockClassName(b), entry->className);
      }
}

TEST(Registry, UnknownNamesAreReported) {
  // The lookup is case-sensitive: "point" fails although "Point" exists. A null name has to be
  // reported like the others.
  struct Case {
    const char* name;
    const char16_t* message;
  } cases[] = {
      {"point", u"Класс блоков \"point\" не найден!"},
      {"", u"Класс блоков \"\" не найден!"},
      {nullptr, u"Класс блоков \"\" не найден!"},
      {"\xc1\xeb\xee\xea", u"Класс блоков \"Блок\" не найден!"},  // Windows-1251 "Блок"
  };
  // A fresh notifier and scheme for each name, so that calls[0] is the message for this name and
  // the block list starts empty.
  for (const Case& c : cases) {
    RecordingNotifier notifier;
    Scheme scheme;
    EXPECT_EQ(CreateBlock(&scheme, c.name), nullptr);
    EXPECT_EQ(scheme.firstBlock, nullptr);
    ASSERT_EQ(notifier.Messages().size(), 1u);
    EXPECT_EQ(notifier.calls[0].text, c.message);
    EXPECT_EQ(notifier.calls[0].caption, u"Ошибка");
    EXPECT_EQ(notifier.calls[0].icon, NoticeIcon::Error);
  }
}

// A class outside the palette, registered by a test.
class Unlisted : public blk::Block {
 public:
  explicit Unlisted(Scheme* scheme) : Block(scheme) {}
  static blk::Block* Create(Scheme* scheme) { return new Unlisted(scheme); }
  const char* GetClassName() const override { return "UnlistedTestBlock"; }
};

// Registration has to come first; CreateBlock then finds the class by name as it does a listed
// one, and the third argument becomes the display name. The entry has no group, so code that reads
// entry->group must allow for null. The test does not undo the registration.
TEST(Registry, ClassesOutsideThePalette) {
  RegisterBlockCreator("UnlistedTestBlock", &Unlisted::Create, u"Тестовый блок");
  Scheme scheme;
  blk::Block* b = CreateBlock(&scheme, "UnlistedTestBlock");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::u16string(b->displayName), u"Тестовый блок");
  EXPECT_EQ(FindBlockClass("UnlistedTestBlock")->group, nullptr);
}

}  // namespace
