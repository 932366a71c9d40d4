// Block class registry and palette (see registry.h).
#include "model/registry.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "model/block.h"
#include "model/format.h"
#include "model/notifier.h"
#include "model/text.h"

namespace {

// One row of the palette: a tab or group of null continues the row above.
struct PaletteRow {
  // Null keeps the tab of the row above. A row that names a tab must name a group too, because a
  // new tab has no group yet for the entry to join.
  const char16_t* tab;
  const char16_t* group;
  int32_t groupWidth;
  // The key that ties a row to its creator: RegisterBlockCreator compares it byte for byte, so a
  // name that differs even in case gets a separate entry outside the palette.
  const char* className;
  int32_t iconId;
  const char16_t* shortCaption;
  const char16_t* fullName;
  bool large;
};

// The complete palette in ribbon order; `Quant` stands in two tabs (its first entry is found).
const PaletteRow kPalette[] = {
    {u"Системные", u"Точки просмотра", 200, "Point", 160, u"Точка", u"Точка просмотра", true},
    {nullptr, u"Служебные", 150, "LinkPoint", 207, u"Узловая\nточка", u"Узловая точка", true},
    {nullptr, nullptr, 0, "Comment", 208, u"Комментарий", u"Комментарий", true},
    {nullptr, u"Сумматоры", 180, "Substractor", 170, u"Разность", u"Разностный сумматор", true},
    {nullptr, nullptr, 0, "Summator", 171, u"Сумматор", u"Сумматор", false},
    {nullptr, nullptr, 0, "Multiplier", 167, u"Умножитель", u"Умножитель", false},
    {nullptr, nullptr, 0, "Divider", 163, u"Делитель", u"Делитель", false},
    {nullptr, u"Макроблоки", 180, "Macro", 199, u"Макро\nблок", u"Макроблок", true},
    {nullptr, nullptr, 0, "MacroInput", 200, u"Макро вход", u"Вход макроблока", false},
    {nullptr, nullptr, 0, "MacroOutput", 201, u"Макро выход", u"Выход макроблока", false},
    {u"Линейные", u"Линейные", 500, "Proportional", 169, u"Пропорц.", u"Пропорциональное звено", true},
    {nullptr, nullptr, 0, "Integral", 166, u"Интеграл.", u"Интегрирующее звено", true},
    {nullptr, nullptr, 0, "Differential", 162, u"Диф.звено", u"Дифференцирующее звено", true},
    {nullptr, nullptr, 0, "Aperiodic", 159, u"Апериодическое", u"Апериодическое звено", true},
    {nullptr, nullptr, 0, "Forcing", 164, u"Форсирующее", u"Форсирующее звено", true},
    {nullptr, nullptr, 0, "Oscillatory", 168, u"Колебательное", u"Колебательное звено", true},
    {nullptr, nullptr, 0, "Delay", 161, u"Задержка", u"Звено задержки", true},
    {u"Нелинейные", u"Нелинейные", 780, "LimitBlock", 189, u"Ограничение", u"Нелинейность типа \"ограничение\"",
     true},
    {nullptr, nullptr, 0, "DeadZoneBlock", 188, u"Нечувстви-\nтельность",
     u"Нелинейность типа \"Зона нечувствительности\"", true},
    {nullptr, nullptr, 0, "Relay2", 185, u"Двухпозиц.\nреле", u"Нелинейность типа \"Двухпозиционное реле\"", true},
    {nullptr, nullptr, 0, "Relay3", 187, u"Трехпозиц.\nреле", u"Нелинейность типа \"Трехпозиционное реле\"", true},
    {nullptr, nullptr, 0, "HistRelay2", 184, u"Двухпозиц.\nреле с гист.",
     u"Нелинейность типа \"Двухпозиционное реле с гистерезисом\"", true},
    {nullptr, nullptr, 0, "HistRelay3", 186, u"Трехпозиц.\nреле  с гист.",
     u"Нелинейность типа \"Трехпозиционное реле с гистерезисом\"", true},
    {nullptr, nullptr, 0, "Luft", 190, u"Люфт", u"Нелинейность типа \"Люфт\"", true},
    {nullptr, nullptr, 0, "Quant", 191, u"Квантование", u"Нелинейность типа \"Цифровое квантование\"", true},
    {nullptr, nullptr, 0, "Inrange", 237, u"В диапазоне", u"Нелинейность типа \"В диапазоне\"", true},
    {nullptr, nullptr, 0, "TabletNonlinear", 193, u"Табличная\nнелинейность", u"Табличная нелинейность", true},
    {nullptr, nullptr, 0, "Friction", 192, u"Трение", u"Нелинейность типа \"Трение\"", true},
    {nullptr, u"Переключатели", 160, "Demultiplexer", 230, u"Демульти-\nплексор", u"Демультиплексор", true},
    {nullptr, nullptr, 0, "Multiplexer", 231, u"Мульти-\nплексор", u"Мультиплексор", true},
    {u"Формирователи", u"Генераторы", 440, "IdentityGenerator", 165, u"Ед.воздействие",
     u"Генератор единичного воздействия", true},
    {nullptr, nullptr, 0, "SinGenerator", 177, u"Гармонич.", u"Генератор гармонического сигнала (sin)", true},
    {nullptr, nullptr, 0, "MeanderGenerator", 175, u"Меандр", u"Генеатор меандра", true},
    {nullptr, nullptr, 0, "TriangleGenerator", 179, u"Треугольные", u"Генератор треугольных импульсов", true},
    {nullptr, nullptr, 0, "NoiseGenerator", 180, u"Шум", u"Генератор шума", true},
    {nullptr, nullptr, 0, "TabletGenerator", 203, u"Таблич.\nгенератор", u"Табличный генератор", true},
    {nullptr, u"Импульсные", 221, "PAM", 204, u"АИМ", u"Амплитудно-импульсный модулятор", true},
    {nullptr, nullptr, 0, "PWM", 206, u"ШИМ", u"Широтно-импульсный модулятор", true},
    {nullptr, nullptr, 0, "PFM", 205, u"ЧИМ", u"Частотно-импульсный модулятор", true},
    {u"Математические", u"Арифметические", 380, "Math_fabs", 209, u"Модуль", u"Модуль", true},
    {nullptr, nullptr, 0, "Math_sqr", 223, u"Квадрат", u"Возведение в квадрат", true},
    {nullptr, nullptr, 0, "Math_sqrt", 224, u"Корень", u"Квадратный корень", true},
    {nullptr, nullptr, 0, "Math_pow", 220, u"Степень", u"Возведение в степень", true},
    {nullptr, nullptr, 0, "Math_sign", 226, u"Знак", u"Знак числа", false},
    {nullptr, nullptr, 0, "Math_SafeLn", 219, u"Логарифм", u"Натуральный логарифм", false},
    {nullptr, nullptr, 0, "Math_exp", 216, u"Экспонента", u"Экспонента числа", false},
    {nullptr, u"Тригонометрические", 490, "Math_sin", 222, u"sin", u"Синус", true},
    {nullptr, nullptr, 0, "Math_cos", 214, u"cos", u"Косинус", true},
    {nullptr, nullptr, 0, "Math_SafeTg", 225, u"tg", u"Тангенс", true},
    {nullptr, nullptr, 0, "Math_Safectan", 215, u"ctg", u"Котангенс", false},
    {nullptr, nullptr, 0, "Math_SafeArcsin", 211, u"arcsin", u"Арксинус", false},
    {nullptr, nullptr, 0, "Math_atan", 212, u"arctg", u"Арктангенс", false},
    {nullptr, nullptr, 0, "Math_SafeArccos", 210, u"arccos", u"Арккосинус", true},
    {nullptr, nullptr, 0, "Math_atan2", 213, u"arctg2", u"Арктангенс y/x", true},
    {nullptr, nullptr, 0, "Math_lead", 217, u"Привести", u"Привести в диапазон от -ПИ до +ПИ", true},
    {nullptr, u"Векторы", 146, "Math_len", 218, u"Длина", u"Длина вектора", true},
    {nullptr, nullptr, 0, "Math_rot", 221, u"Поворт", u"Поворот вектора на угол a", true},
    {u"Цифровые", u"Цифровые линейные звенья", 432, "Quant", 191, u"Квантование",
     u"Нелинейность типа \"Цифровое квантование\"", true},
    {nullptr, nullptr, 0, "DigitalProportional", 235, u"Цифров.\nпропорц.", u"Цифровое пропорциональное звено", true},
    {nullptr, nullptr, 0, "DigitalIntegral", 234, u"Цифров.\nинтегратор", u"Цифровое интегрирующее звено", true},
    {nullptr, nullptr, 0, "DigitalDifferential", 233, u"Цифров.\nдифф.звено", u"Цифровое дифференцирующее звено",
     true},
    {nullptr, nullptr, 0, "DigitalAperiodic", 232, u"Цифров.\nапериодич.", u"Цифровое апериодическое звено", true},
    {nullptr, nullptr, 0, "MA", 236, u"Скользящее\nсреднее", u"Скользящее среднее", true},
    {nullptr, u"Стандартная логика", 582, "AndBlock", 264, u"И", u"Логический элемент \"И\"", false},
    {nullptr, nullptr, 0, "AndNotBlock", 265, u"И-НЕ", u"Логический элемент \"И-НЕ\"", false},
    {nullptr, nullptr, 0, "OrBlock", 269, u"ИЛИ", u"Логический элемент \"ИЛИ\"", false},
    {nullptr, nullptr, 0, "OrNotBlock", 270, u"ИЛИ-НЕ", u"Логический элемент \"ИЛИ-НЕ\"", false},
    {nullptr, nullptr, 0, "XorBlock", 272, u"Искл.ИЛИ", u"Логический элемент \"ИСКЛЮЧАЮЩЕЕ ИЛИ\"", false},
    {nullptr, nullptr, 0, "NotBlock", 268, u"НЕ", u"Логический элемент \"НЕ\"", false},
    {nullptr, nullptr, 0, "RSTrigger", 271, u"RS\nтриггер", u"RS-триггер", true},
    {nullptr, nullptr, 0, "DTrigger", 266, u"D\nтриггер", u"D-триггер", true},
    {nullptr, nullptr, 0, "JKTrigger", 267, u"JK\nтриггер", u"JK-триггер", true},
    {nullptr, nullptr, 0, "Counter", 273, u"Счетчик", u"Счетчик импульсов", true},
    {nullptr, nullptr, 0, "Coder", 274, u"Шифратор", u"Приоритетный шифратор", false},
    {nullptr, nullptr, 0, "Decoder", 275, u"Дешифр.", u"Дешифратор", false},
    {nullptr, nullptr, 0, "StandbyMultivibrator", 277, u"Ждущ.мульт.", u"Ждущий мультивибратор", false},
    {u"Процессоры и интерфейсы", u"Процессоры", 290, "IScript", 253, u"iScript", u"Блок на основе iScript", true},
    {nullptr, nullptr, 0, "Fuzzy", 294, u"Fuzzy", u"Блок на основе нечеткой логики (Fuzzy)", true},
    {nullptr, nullptr, 0, "DLLBlock", 295, u"DLL", u"DLL-плагин", true},
    {nullptr, nullptr, 0, "AVR", 247, u"AVR", u"Микропроцессор AVR", true},
    {nullptr, u"Энкодеры", 150, "QuadroEncoder", 238, u"Квадратур.\nэнкодер", u"Квадратурный энкодер", true},
    {nullptr, nullptr, 0, "QuadroDecoder", 239, u"Квадратур.\nдекодер", u"Квадратурный декодер", true},
    {nullptr, u"Драйверы интерфейсов", 150, "UARTTransmitter", 241, u"UART\nпередатчик", u"UART-передатчик", true},
    {nullptr, nullptr, 0, "UARTReceiver", 240, u"UART\nприемник", u"UART-приемник", true},
};

// Owns the tabs, groups and entries through its lists; byName only points at entries and frees
// nothing. BuildBlockPalette and RegisterBlockCreator fill it, ReleaseBlockPalette empties it.
struct Registry {
  BlockPaletteTab* firstTab = nullptr;
  BlockPaletteTab* lastTab = nullptr;
  // These entries have no group, so a walk over the tabs does not reach them and
  // ReleaseBlockPalette needs this list to delete them.
  BlockClassEntry* firstUnlisted = nullptr;  // classes registered outside the palette
  std::unordered_map<std::string, BlockClassEntry*> byName;  // first entry of each class
  // Guards against a second build; cleared on release, so the next use builds anew.
  bool built = false;
};

// A function's static is constructed on the first call, so the registry is ready even for a call
// from another file's static initialiser.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Turns one row into an entry at the end of the current group, first opening a tab or group where
// the row names one. The place is carried between calls by lastTab and lastGroup, so rows must
// come in table order. LinkPoint, for example, names only a group and opens the second one under
// the tab of Point; Comment names neither and joins the group of LinkPoint.
void AddPaletteRow(Registry& r, const PaletteRow& row) {
  if (row.tab) {
    auto* tab = new BlockPaletteTab;
    tab->caption = row.tab;
    (r.lastTab ? r.lastTab->next : r.firstTab) = tab;
    r.lastTab = tab;
  }
  BlockPaletteTab* tab = r.lastTab;
  if (row.group) {
    auto* group = new BlockPaletteGroup;
    group->tab = tab;
    group->width = row.groupWidth;
    group->caption = row.group;
    (tab->lastGroup ? tab->lastGroup->next : tab->firstGroup) = group;
    tab->lastGroup = group;
  }
  BlockPaletteGroup* group = tab->lastGroup;
  auto* entry = new BlockClassEntry;
  entry->group = group;
  entry->iconId = row.iconId;
  // Points at a literal of the table, so there is no text to free on release.
  entry->className = row.className;
  entry->large = row.large;
  entry->shortCaption = row.shortCaption;
  entry->fullName = row.fullName;
  (group->lastEntry ? group->lastEntry->next : group->firstEntry) = entry;
  group->lastEntry = entry;
  r.byName.emplace(row.className, entry);  // keeps the first entry of a class
}

}  // namespace

// Adds the table's rows, then lets the block families register. GetFirstPaletteTab,
// RegisterBlockCreator and FindBlockClass call it first, so their callers need no set-up; once
// built, it costs one test.
void BuildBlockPalette() {
  Registry& r = TheRegistry();
  if (r.built) return;
  // Set before the work is done: a RegisterBlockCreator call made during RegisterBlockFamilies
  // enters this function again and must return at once instead of building a second palette.
  r.built = true;
  for (const PaletteRow& row : kPalette) AddPaletteRow(r, row);
  static bool releaseRegistered = false;
  // Exit handlers and destructors of statics run in reverse order of their set-up, so the release
  // runs while the registry, constructed above, still exists. The flag survives a release, so a
  // rebuilt palette does not add the handler twice; if atexit fails, the next build tries again.
  if (!releaseRegistered) releaseRegistered = std::atexit(ReleaseBlockPalette) == 0;
  // Must follow the rows: a creator registered before its row exists would go to an unlisted
  // entry.
  RegisterBlockFamilies();
}

// Deletes from the inside out, entries before their group and groups before their tab, reading
// each `next` before its node goes. Pointers handed out earlier by GetFirstPaletteTab or
// FindBlockClass are invalid afterwards.
void ReleaseBlockPalette() {
  Registry& r = TheRegistry();
  for (BlockPaletteTab* tab = r.firstTab; tab;) {
    for (BlockPaletteGroup* group = tab->firstGroup; group;) {
      for (BlockClassEntry* entry = group->firstEntry; entry;) {
        BlockClassEntry* next = entry->next;
        delete entry;
        entry = next;
      }
      BlockPaletteGroup* next = group->next;
      delete group;
      group = next;
    }
    BlockPaletteTab* next = tab->next;
    delete tab;
    tab = next;
  }
  for (BlockClassEntry* entry = r.firstUnlisted; entry;) {
    BlockClassEntry* next = entry->next;
    delete entry;
    entry = next;
  }
  r.firstTab = r.lastTab = nullptr;
  r.firstUnlisted = nullptr;
  // The map still points at the entries just deleted, so it has to be emptied before the next
  // lookup.
  r.byName.clear();
  // Lets the next use build the palette and run RegisterBlockFamilies again; a class registered
  // from elsewhere has to be registered anew.
  r.built = false;
}

BlockPaletteTab* GetFirstPaletteTab() {
  BuildBlockPalette();
  return TheRegistry().firstTab;
}

// Attaches a creator in one of three ways: to the palette entries of that name, else to an entry
// made earlier outside the palette, else to a new one. The first two keep the entry's own full
// name and ignore `fullName`. With a null className nothing is registered, though the palette is
// built.
void RegisterBlockCreator(const char* className, BlockCreator creator, const char16_t* fullName) {
  BuildBlockPalette();
  Registry& r = TheRegistry();
  if (!className) return;
  bool listed = false;
  for (BlockPaletteTab* tab = r.firstTab; tab; tab = tab->next)
    for (BlockPaletteGroup* group = tab->firstGroup; group; group = group->next)
      for (BlockClassEntry* entry = group->firstEntry; entry; entry = entry->next)
        if (std::strcmp(entry->className, className) == 0) {
          // The search goes on after a match: Quant stands under two tabs and both entries need
          // the creator, while byName knows only the first.
          entry->creator = creator;
          listed = true;
        }
  if (listed) return;
  // Palette classes have returned above, so a match here is an unlisted entry; registering it
  // again replaces its creator rather than adding a duplicate.
  auto found = r.byName.find(className);
  if (found != r.byName.end()) {
    found->second->creator = creator;
    return;
  }
  auto* entry = new BlockClassEntry;
  // Kept as a pointer, so the caller's string must live as long as the entry; the map makes its
  // own copy for the key.
  entry->className = className;
  entry->fullName = fullName;
  entry->creator = creator;
  entry->next = r.firstUnlisted;
  r.firstUnlisted = entry;
  r.byName.emplace(className, entry);
}

// Gives the first entry of a class, or null when there is none. An entry may still lack a creator,
// so a caller has to test that as well, as CreateBlock does.
BlockClassEntry* FindBlockClass(const char* className) {
  BuildBlockPalette();
  const Registry& r = TheRegistry();
  // The map's key is a std::string, which must not be built from a null pointer.
  auto found = r.byName.find(className ? className : "");
  return found == r.byName.end() ? nullptr : found->second;
}

void ShowUnknownBlockClass(const char* className) {
  char16_t* name = Cp1251ToWide(className ? className : "");
  std::u16string text = FormatString(u"Класс блоков \"%s\" не найден!", name ? name : u"");
  // The formatted text is a string of its own, so the converted name can be freed before it is
  // shown.
  std::free(name);
  ShowError(text.c_str(), u"Ошибка");
}

// Gives null after a message when the class is unknown or has no creator, and null without a
// message from here when the creator itself returns null.
blk::Block* CreateBlock(Scheme* scheme, const char* className) {
  BlockClassEntry* entry = FindBlockClass(className);
  if (!entry || !entry->creator) {
    ShowUnknownBlockClass(className);
    return nullptr;
  }
  blk::Block* block = entry->creator(scheme);
  // Set after the creator returns, so the entry's full name replaces any displayName given during
  // construction.
  if (block) block->displayName = entry->fullName;
  return block;
}
