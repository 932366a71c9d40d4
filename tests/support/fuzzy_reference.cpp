// The systems and points compared with fuzzylite (see fuzzy_reference.h).
#include "support/fuzzy_reference.h"

#include <cmath>

#include "support/fixtures.h"
#include "support/fuzzy_systems.h"

using namespace fuzzy;

namespace {

// A committed fixture, with its defuzzification method replaced when `method` is not negative.
ReferenceCase Fixture(const char* name, const char* file, int32_t method, std::vector<std::vector<double>> points) {
  std::string path = std::string("fuzzy/") + file;
  return {name,
          [path, method](FuzzySystem& s) {
            if (!LoadFis(s, ReadFileBytes(FixturePath(path.c_str())))) return false;
            if (method >= 0) s.defuzzMethod = method;
            return true;
          },
          std::move(points), 1.0, nullptr};
}

// Every pair of an `in` value and a `load` value.
std::vector<std::vector<double>> Grid(const std::vector<double>& in, const std::vector<double>& load) {
  std::vector<std::vector<double>> points;
  for (double x : in)
    for (double y : load) points.push_back({x, y});
  return points;
}

ReferenceCase Random(const char* prefix, uint32_t seed, RandomSystemOptions options) {
  FuzzySystem s;
  MakeRandomSystem(s, seed, options);
  return {prefix + std::to_string(seed),
          [seed, options](FuzzySystem& target) {
            MakeRandomSystem(target, seed, options);
            return true;
          },
          RandomInputs(s, seed * 7 + 1, 8), 1.0, nullptr};
}

// A random system with its inputs and outputs scaled by `scale` (see ScaledPart::kWhole), the points
// its scaled-down twin's random inputs, scaled; none when a number of it is past a double.
std::vector<ReferenceCase> WideRandom(const char* prefix, uint32_t seed, RandomSystemOptions options, double scale) {
  FuzzySystem small, wide;
  if (!MakeRandomSystemAndScaled(small, wide, seed, options, scale, ScaledPart::kWhole)) return {};
  std::vector<std::vector<double>> points = RandomInputs(small, seed * 7 + 1, 8);
  for (auto& point : points)
    for (double& x : point) x *= scale;
  return {{prefix + std::to_string(seed),
           [seed, options, scale](FuzzySystem& target) {
             FuzzySystem small;
             return MakeRandomSystemAndScaled(small, target, seed, options, scale, ScaledPart::kWhole);
           },
           std::move(points), scale,
           [seed, options](FuzzySystem& target) {
             MakeRandomSystem(target, seed, options);
             return true;
           }}};
}

}  // namespace

std::vector<ReferenceCase> ReferenceCases() {
  std::vector<ReferenceCase> cases = {
      Fixture("default", "default.fis", -1, {{-10}, {-3}, {0}, {0.3}, {5}, {10}}),
      Fixture("kinds", "kinds.fis", -1, {{-0.9, 0.1}, {-0.4, 0.35}, {0, 0.5}, {0.3, 0.62}, {0.55, 0.8}, {0.9, 0.95}}),
      Fixture("plateau_som", "plateau.fis", DEFUZZ_SOM, {{0.1}, {0.2}, {0.3}, {0.7}, {0.85}}),
      Fixture("plateau_lom", "plateau.fis", DEFUZZ_LOM, {{0.1}, {0.2}, {0.3}, {0.7}, {0.85}}),
      Fixture("plateau_mom", "plateau.fis", DEFUZZ_MOM, {{0.1}, {0.2}, {0.3}, {0.7}, {0.85}}),
      Fixture("sugeno_wtaver", "sugeno.fis", DEFUZZ_WTAVER, {{-1, 2}, {0, 0}, {0.5, -1.5}, {1.2, 3}}),
      Fixture("sugeno_wtsum", "sugeno.fis", DEFUZZ_WTSUM, {{-1, 2}, {0, 0}, {0.5, -1.5}, {1.2, 3}}),
      Fixture("sugeno_wide", "sugeno_wide.fis", -1,
              Grid({-1e308, -6e307, -1e300, -1e10, -150, -99, -40, -1, 0, 2.5, 60, 100, 180, 1e20, 4e307, 1e308},
                   {-7e307, 0, 3e307, 1e308})),
      Fixture("dialog_made", "dialog_made.fis", -1, Grid({-9, -4.5, -1, 0, 0.5, 4.5, 9}, {0.5, 2, 3.5, 4, 6, 7.5})),
      Fixture("mirrored", "mirrored.fis", -1,
              {{-9.5}, {-7}, {-5.5}, {-3.3}, {-1}, {0}, {0.7}, {2.5}, {4}, {5.2}, {6.6}, {8}, {9.9}}),
  };
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    cases.push_back(Random("random_centroid_", seed, {false, DEFUZZ_CENTROID}));
    cases.push_back(Random("random_wtaver_", seed, {true, DEFUZZ_WTAVER}));
    cases.push_back(Random("random_wtsum_", seed, {true, DEFUZZ_WTSUM}));
  }
  // Sugeno systems whose inputs and outputs reach past 4e307: sums of their linear functions leave
  // a double on the way, and functions that fire nothing there are beyond one.
  const double nearLargest = std::ldexp(1.0, 1022);
  for (uint32_t seed = 1; seed <= 32; ++seed)
    for (const int32_t method : {DEFUZZ_WTAVER, DEFUZZ_WTSUM})
      for (ReferenceCase& c : WideRandom(method == DEFUZZ_WTAVER ? "wide_wtaver_" : "wide_wtsum_", seed,
                                         {true, method}, nearLargest))
        cases.push_back(std::move(c));
  return cases;
}
