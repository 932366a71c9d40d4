// Engine and library runs of one saved scheme (see engine_runs.h).
#include "engine_runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/points.h"
#include "model/scheme.h"
#include "model/variables.h"
#include "support/stream_builder.h"
#ifdef _WIN32
#include "platform/wide.h"
#endif

#ifdef _WIN32
const DalvWChar* W(const char16_t* text) { return AsWide(text); }
#else
const DalvWChar* W(const char16_t* text) { return text; }
#endif

blk::Point* AddPoint(Scheme* scheme, const char16_t* name) {
  auto* point = new blk::Point(scheme);
  point->SetName(name);
  return point;
}

std::vector<double> EngineSamples(const std::string& fileBytes, const char16_t* point, double dt, int ticks,
                                  double k) {
  Scheme scheme;
  // The engine's loader is given the bytes after the 8-byte file signature; substr throws if the
  // file is shorter than that.
  EXPECT_TRUE(LoadSchemeBytes(scheme, fileBytes.substr(8)));
  // Set before Check and Reset so both see the new value; the scheme must then hold a variable
  // "k", as the result of Find is used unchecked.
  if (!std::isnan(k)) scheme.variables->Find(u"k")->value = k;
  EXPECT_EQ(scheme.Check(), nullptr);
  EXPECT_EQ(scheme.Reset(dt), nullptr);
  blk::Point* p = scheme.FindPoint(point, nullptr);
  EXPECT_NE(p, nullptr);
  std::vector<double> samples;
  // EXPECT_NE does not stop the run, so a missing point ends here with no samples.
  for (int i = 0; i < ticks && p; ++i) {
    scheme.Tick(dt);
    samples.push_back(p->GetValue());
  }
  return samples;
}

std::vector<double> LibrarySamples(DalvScheme* scheme, const char16_t* point, double dt, int ticks) {
  // Resetting first lets a handle that has already ticked be run again; the caller still owns it.
  EXPECT_TRUE(ResetDalvScheme(scheme, dt));
  DalvPoint* p = GetDalvPointW(scheme, W(point));
  EXPECT_NE(p, nullptr);
  std::vector<double> samples;
  for (int i = 0; i < ticks; ++i) {
    TickDalvScheme(scheme, dt);
    samples.push_back(GetDalvPointValue(p));
  }
  return samples;
}

void ExpectSameBits(const std::vector<double>& engine, const std::vector<double>& library, const char* what) {
  // ASSERT returns on unequal sizes, which keeps memcmp within both arrays.
  ASSERT_EQ(engine.size(), library.size()) << what;
  // Unlike ==, this tells 0.0 from -0.0 and accepts NaNs with equal bits.
  EXPECT_EQ(std::memcmp(engine.data(), library.data(), engine.size() * sizeof(double)), 0) << what;
  // Only the last sample is tested, so pick a run of at least one tick that ends away from zero.
  EXPECT_NE(engine.back(), 0.0) << what << ": the scheme produced nothing";
}
