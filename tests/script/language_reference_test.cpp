// The language reference of the script editor's completion: its counts and order, the texts that
// must stand as they are, the argument lists, and the scheme variables it takes.
#include "script/language_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "model/variables.h"
#include "script/engine.h"
#include "support/fixtures.h"

namespace {

using Identifier = CodeIdentifiers::Identifier;

// The pointers lead into ids.identifiers itself, so they hold only while ids lives and its list is
// left unchanged. The vector gives the tests the index access and size they need.
std::vector<const Identifier*> Entries(const CodeIdentifiers& ids) {
  std::vector<const Identifier*> out;
  for (const Identifier& e : ids.identifiers) out.push_back(&e);
  return out;
}

// A miss is recorded by EXPECT_NE without ending the test. The static empty entry then gives the
// caller a reference that outlives the call.
const Identifier& Find(const CodeIdentifiers& ids, const std::u16string& name) {
  const Identifier* found = ids.FindIdentifier(name, kCodeOutput);
  EXPECT_NE(found, nullptr) << Utf8(name);
  static const Identifier none;
  return found ? *found : none;
}

// Keeps the order and leaves the descriptions out, so two lists that differ only in their texts
// compare equal.
std::vector<std::u16string> ArgumentNames(const CodeIdentifiers::ArgumentList& list) {
  std::vector<std::u16string> names;
  for (const auto& a : list.arguments) names.push_back(a.name);
  return names;
}

}  // namespace

TEST(LanguageReference, CountsOrderAndTheScriptEnginesNames) {
  CodeIdentifiers ids;
  AddLanguageReference(ids, nullptr);
  const std::vector<const Identifier*> entries = Entries(ids);
  // ASSERT, since the fixed indices below rely on this count.
  ASSERT_EQ(entries.size(), 94u);
  size_t lists = 0;
  // An entry may carry several argument lists, one per way of calling it (Read has 7, OpenUART 6),
  // or none, so this total is separate from the entry count.
  for (const Identifier* e : entries) lists += e->lists.size();
  EXPECT_EQ(lists, 113u);
  // The list runs from the entry added last to the first.
  EXPECT_EQ(entries.front()->name, u"show");
  EXPECT_EQ(entries.back()->name, u"if");
  EXPECT_EQ(entries[1]->name, u"print");
  // Index 93 holds the first entry added, "if". The 12 keywords fill 93 down to 82, which leaves
  // 81 for the first constant.
  EXPECT_EQ(entries[93 - 12]->name, u"true");  // after the 12 keywords come the constants
  // Every name but the keywords is a global of a fresh engine, and every built-in but Write has
  // an entry.
  CScriptEngine engine;
  engine.RegisterBuiltins();
  std::set<std::u16string> globals;
  // Each byte of a name is widened to one char16_t with no code page conversion, which is enough
  // for ASCII names. Variables without a name are passed over.
  for (const ScriptVariable* v = engine.globalScope->first; v; v = v->next)
    if (v->name) globals.insert(std::u16string(v->name, v->name + std::strlen(v->name)));
  size_t named = 0;
  for (const Identifier* e : entries) {
    // null is listed among the keywords but is also a global of the engine, so it must be counted
    // with the named entries.
    if (e->kind == kCodeKeyword && e->name != u"null") continue;
    EXPECT_EQ(globals.count(e->name), 1u) << Utf8(e->name);
    ++named;
  }
  // The loop proves that the entries are globals; the equal count proves the reverse, that one
  // global at most is left over. With 11 keywords skipped, 94 entries give 83 names, and Write
  // makes 84.
  EXPECT_EQ(globals.size(), named + 1);  // Write alone has no entry
  EXPECT_EQ(globals.count(u"Write"), 1u);
  EXPECT_EQ(ids.FindIdentifier(u"Write", kCodeOutput), nullptr);
}

TEST(LanguageReference, ListsAndTextsThatMustStandAsTheyAre) {
  CodeIdentifiers ids;
  AddLanguageReference(ids, nullptr);
  const Identifier& loop = Find(ids, u"for");
  ASSERT_EQ(loop.lists.size(), 1u);
  EXPECT_EQ(loop.lists[0].separator, u';');
  EXPECT_EQ(ArgumentNames(loop.lists[0]), (std::vector<std::u16string>{u"Инициализация", u"Условие", u"Инкремент"}));
  for (const Identifier& e : ids.identifiers) {
    for (const auto& list : e.lists) {
      // The comparison is by address: loop refers to the element inside ids, not to a copy, so the
      // semicolon is expected of that one entry.
      const char16_t expected = &e == &loop ? u';' : u',';
      EXPECT_EQ(list.separator, expected) << Utf8(e.name);
    }
  }

  const Identifier& read = Find(ids, u"Read");
  // Lists are picked by position up to index 6, so their order is fixed here as well as their
  // number.
  ASSERT_EQ(read.lists.size(), 7u);
  EXPECT_EQ(ArgumentNames(read.lists[4]), ArgumentNames(read.lists[5]));
  EXPECT_EQ(read.lists[4].arguments[1].description, u"Тип данных (string), например: \"byte\", \"int\" и т.д.");
  EXPECT_EQ(read.lists[5].arguments[1].description, u"Тип данных (string). Должно быть \"string\".");
  // The match is exact to the last character: list 5 ends with a full stop, list 6 does not.
  EXPECT_EQ(read.lists[6].arguments[1].description, u"Тип данных (string). Должно быть \"string\"");
  EXPECT_EQ(read.lists[1].description,
            u"Прочитать с устройства все данные в указаанный приемный буфер. Вернуть кол-во прочитанных байт");

  struct Text {
    const char16_t* name;
    const char16_t* description;
  } texts[] = {
      {u"if", u"Условый оператор"},
      {u"print", u"Вывести к консоль"},
      {u"SetTimer", u"Установить таймер, выполняющий заднный код через определенные промежутки виртуального времени. "
                    u"Вернуть идентификатор таймера (int)"},
      {u"sync", u"Синхронизация со схемой. Необходимо вызывать, чтобы перейти к следующему такту расчета всей схемы"},
      {u"Sync", u"Синхронизация со схемой. Необходимо вызывать, чтобы перейти к следующему такту расчета всей схемы"},
      {u"dT", u"Шаг расчета в секундах (float)"},
  };
  for (const Text& t : texts) EXPECT_EQ(Find(ids, t.name).description, t.description);
  EXPECT_EQ(Find(ids, u"KillTimer").lists[0].arguments[0].description,
            u"идентификатор таймера (int), полученный с помощью SetTimer");
  // Unlike KillTimer's text, this one gives no type.
  EXPECT_EQ(Find(ids, u"ClearTimer").lists[0].arguments[0].description,
            u"идентификатор таймера, полученный с помощью SetTimer");
  EXPECT_EQ(Find(ids, u"rand").lists[2].description, u"Случайное число в диапазоне от min до max (включительно) (int)");
  EXPECT_EQ(Find(ids, u"OpenUART").lists.size(), 6u);
  EXPECT_EQ(Find(ids, u"OpenUART").lists[5].arguments.size(), 8u);
  // The condition has an empty description, yet the argument itself must be present.
  EXPECT_EQ(Find(ids, u"if").lists[0].arguments[0].description, u"");
  EXPECT_EQ(Find(ids, u"array").lists[0].description, u"Создать массив нулевой длины");
}

// Every argument of a function names its type, except the texts given word for word.
TEST(LanguageReference, FunctionArgumentsNameTheirType) {
  // Exempt by argument name alone, whichever function the argument belongs to.
  const std::vector<std::u16string> givenWordForWord = {u"dev", u"parity", u"fileName", u"timerID"};
  // The bracket is left open so that both "(int)" and a longer note starting with "(int" match.
  const std::vector<std::u16string> types = {u"(int", u"(float", u"(string", u"(binary", u"(array", u"(bool",
                                             u"(любой тип)"};
  // Reads the source table rather than a filled CodeIdentifiers; here the texts are plain
  // pointers.
  for (const ReferenceEntry& e : LanguageReference()) {
    EXPECT_NE(e.description, nullptr);
    const std::u16string entry = e.name;
    if (e.kind != kCodeFunction || entry == u"print" || entry == u"show") continue;
    for (const ReferenceList& list : e.lists)
      for (const ReferenceArgument& a : list.arguments) {
        // A null description becomes an empty text, because a string can't be built from a null
        // pointer; it then fails below unless the name is exempt.
        const std::u16string name = a.name, text = a.description ? a.description : u"";
        if (std::find(givenWordForWord.begin(), givenWordForWord.end(), name) != givenWordForWord.end()) continue;
        bool named = false;
        for (const std::u16string& t : types) named = named || text.find(t) != std::u16string::npos;
        EXPECT_TRUE(named) << Utf8(entry) << " " << Utf8(name);
      }
  }
}

TEST(LanguageReference, SchemeVariablesComeAsTheyStandNow) {
  SchemeVariableTable table;
  table.Append(u"k", 2.0);
  table.Append(u"T0", 0.5);
  CodeIdentifiers ids;
  AddLanguageReference(ids, &table);
  table.Append(u"later", 1.0);  // taken once: a later variable is not there
  std::vector<const Identifier*> variables;
  for (const Identifier& e : ids.identifiers)
    if (e.kind == kCodeSchemeVariable) variables.push_back(&e);
  ASSERT_EQ(variables.size(), 2u);
  // Appended k first, then T0: scheme variables also come out with the last one in front.
  EXPECT_EQ(variables[0]->name, u"T0");
  EXPECT_EQ(variables[1]->name, u"k");
  for (const Identifier* v : variables) {
    EXPECT_EQ(v->description, u"Переменная схемы");
    EXPECT_TRUE(v->lists.empty());
  }
  // The 94 entries of the language plus the two variables.
  EXPECT_EQ(Entries(ids).size(), 96u);
}
