// A scheme stored with names alike means one thing wherever it is read: the engine reading it as
// stored, the program's open renaming the names (the engine's RenameAlikeStoredNames) and the
// library read by its hosts through the names it lists give every view point the same samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "blocks/script.h"
#include "engine_runs.h"
#include "lib/dalvlib.h"
#include "model/alike_names.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/text.h"
#include "support/alike_schemes.h"
#include "support/fixtures.h"
#include "support/stream_builder.h"

namespace {

DalvScheme* LoadInLibrary(const std::string& bytes) { return LoadDalvSchemeFromMemory(bytes.data(), bytes.size()); }

// The library's run, a host reading the named points of `renamed` (the program's reading of the
// same file, whose names the library lists) by their names: after each tick each point's value,
// NaN for an unnamed point, which no host can ask for. A named point the library does not find
// is added to `missing`.
std::vector<std::vector<double>> LibraryRowsByName(DalvScheme* scheme, Scheme& renamed, std::string& missing) {
  std::vector<std::vector<double>> rows;
  ArrayOf<blk::Point*> points;
  renamed.CollectPoints(points);
  std::vector<DalvPoint*> asked;
  for (int64_t i = 0; i < points.count; ++i) {
    const char16_t* name = points.items[i]->name;
    asked.push_back(name ? GetDalvPointW(scheme, W(name)) : nullptr);
    if (name && !asked.back()) missing += " \"" + Utf8(name) + "\"";
  }
  if (!ResetDalvScheme(scheme, kAlikeSchemeStep)) return rows;
  for (int tick = 0; tick < kAlikeSchemeTicks; ++tick) {
    TickDalvScheme(scheme, kAlikeSchemeStep);
    std::vector<double>& row = rows.emplace_back();
    for (DalvPoint* point : asked) row.push_back(point ? GetDalvPointValue(point) : NAN);
  }
  return rows;
}

// Where the library's rows differ from the stored reading's, unnamed points left out; "" for none.
std::string LibraryDifference(const std::vector<std::vector<double>>& library,
                              const std::vector<std::vector<double>>& stored) {
  if (library.size() != stored.size()) return "the library ran " + std::to_string(library.size()) + " ticks";
  for (size_t t = 0; t < stored.size(); ++t)
    for (size_t p = 0; p < stored[t].size(); ++p)
      if (!std::isnan(library[t][p]) && library[t][p] != stored[t][p])
        return "point " + std::to_string(p) + " at tick " + std::to_string(t) + ": " + std::to_string(library[t][p]) +
               " where the file computes " + std::to_string(stored[t][p]);
  return "";
}

}  // namespace

// The script whose two inputs are "x" (a sine, then 5) under "a = x * 2 + 1; b = x_2 * 10 - x",
// and the points "y" on 1, "y" on 2 and Cyrillic "у" on 3. The engine reads the later "x": a = 11,
// b = -5. Renamed as the program's open renames it, the earlier "x" is "x_3" ("x_2" is a name the
// text reads, which would then read the sine), the later points "A" and "B", with a word naming
// each; the samples stay those of the file. The library lists those names and gives each point
// its own values by them; the stored name "у" still reaches its point.
TEST(StoredNames, TheScriptOfTwoInputsXComputesAsStoredInEveryReading) {
  Scheme built;
  BuildAlikeNamesScheme(built);
  const std::string bytes = SchemeFileBytes(built);
  Scheme stored;
  ASSERT_TRUE(LoadSchemeFileBytes(stored, bytes));
  const std::vector<std::vector<double>> storedRows = PointRows(stored);
  ASSERT_EQ(storedRows.size(), static_cast<size_t>(kAlikeSchemeTicks));
  EXPECT_EQ(storedRows.back(), (std::vector<double>{11, -5, 1, 2, 3})) << "a, b, y, y, у";

  Scheme renamed;
  ASSERT_TRUE(LoadSchemeFileBytes(renamed, bytes));
  const blk::AlikeNameRenames renames = blk::RenameAlikeStoredNames(&renamed);
  EXPECT_EQ(Utf8(blk::AlikeNameRenamesMessage(renames)),
            Utf8(u"Названия точек схемы, которые не отличить от других, заменены: \"y\" (латиница) рядом с \"y\" "
                 u"(латиница) на \"A\", \"у\" (кириллица) рядом с \"y\" (латиница) на \"B\"!\n"
                 u"Названия входов и выходов блоков, которые не отличить от других входов и выходов того же блока, "
                 u"заменены: вход \"x\" (латиница) рядом с входом \"x\" (латиница) на \"x_3\" в блоке "
                 u"\"Блок на основе iScript\" (3-й блок схемы)!"));
  const blk::Block* script = renamed.firstBlock->next->next;
  EXPECT_EQ(std::u16string(script->inputs[0]->name), u"x_3");
  EXPECT_EQ(std::u16string(script->inputs[1]->name), u"x");
  EXPECT_EQ(PointRows(renamed), storedRows);

  DalvScheme* library = LoadInLibrary(bytes);
  ASSERT_NE(library, nullptr);
  char16_t list[32];
  GetDalvPointListW(library, reinterpret_cast<DalvWChar*>(list), 32);
  EXPECT_EQ(Utf8(list), Utf8(u"a\nb\ny\nA\nB"));
  std::string missing;
  EXPECT_EQ(LibraryDifference(LibraryRowsByName(library, renamed, missing), storedRows), "");
  EXPECT_EQ(missing, "");
  const struct {
    const char16_t* name;
    double value;
  } asked[] = {{u"y", 1}, {u"A", 2}, {u"B", 3}, {u"\u0443", 3}};
  for (const auto& a : asked) {
    DalvPoint* point = GetDalvPointW(library, W(a.name));
    ASSERT_NE(point, nullptr) << Utf8(a.name);
    EXPECT_EQ(GetDalvPointValue(point), a.value) << Utf8(a.name);
  }
  FreeDalvScheme(library);
}

// Random stored schemes with names alike, of every block kind that names its ports or is a view
// point (script blocks, macro blocks, UART pairs, AVR blocks, view points): each reads to the same
// samples as stored, renamed as the program's open renames them (with no two names alike left),
// and through the library by the names it lists. The renames counted show that the schemes put the
// rule to work: script ports renamed, scripts whose text follows a rename, view points renamed.
TEST(StoredNames, RandomSchemesWithNamesAlikeComputeAsStoredInEveryReading) {
  constexpr uint32_t kSchemes = 300;
  int scriptPorts = 0, followed = 0, pointsRenamed = 0;
  for (uint32_t seed = 1; seed <= kSchemes; ++seed) {
    const std::string bytes = RandomAlikeSchemeFile(seed);
    Scheme stored, renamed;
    ASSERT_TRUE(LoadSchemeFileBytes(stored, bytes)) << "seed " << seed;
    ASSERT_TRUE(LoadSchemeFileBytes(renamed, bytes)) << "seed " << seed;
    const std::vector<std::vector<double>> storedRows = PointRows(stored);
    ASSERT_EQ(storedRows.size(), static_cast<size_t>(kAlikeSchemeTicks)) << "seed " << seed;
    const blk::AlikeNameRenames renames = blk::RenameAlikeStoredNames(&renamed);
    EXPECT_TRUE(blk::RenameAlikeStoredNames(&renamed).Empty()) << "seed " << seed << ": names alike are left";
    ASSERT_EQ(PointRows(renamed), storedRows) << "seed " << seed << "\n"
                                              << Utf8(blk::AlikeNameRenamesMessage(renames));
    for (const blk::AlikePortRename& r : renames.ports) {
      scriptPorts += dynamic_cast<const blk::IScript*>(r.block) != nullptr;
      followed += r.followed;
    }
    pointsRenamed += static_cast<int>(renames.points.size());

    DalvScheme* library = LoadInLibrary(bytes);
    ASSERT_NE(library, nullptr) << "seed " << seed;
    std::string missing;
    EXPECT_EQ(LibraryDifference(LibraryRowsByName(library, renamed, missing), storedRows), "") << "seed " << seed;
    EXPECT_EQ(missing, "") << "seed " << seed << ": names the library does not find";
    FreeDalvScheme(library);
  }
  EXPECT_GT(scriptPorts, 200);
  EXPECT_GT(followed, 10);
  EXPECT_GT(pointsRenamed, 100);
}
