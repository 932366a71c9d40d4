// The clipboard block of one membership function: its exact bytes, a round trip of every kind, and
// blocks from elsewhere that must do nothing.
#include "fuzzy/mf_clipboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "support/fuzzy_systems.h"

using namespace fuzzy;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::string Le(double v) {
  std::string out(8, '\0');
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(bits >> (8 * i));
  return out;
}

std::unique_ptr<MembershipFunction> Read(const std::vector<uint8_t>& bytes, const FuzzySystem& s) {
  return std::unique_ptr<MembershipFunction>(ReadMFClipboardBlock(bytes.data(), bytes.size(), s));
}

TEST(MFClipboard, TriangleIsThirtyBytes) {
  std::unique_ptr<MembershipFunction> f(CreateMembershipFunction("trimf"));
  std::vector<uint8_t> block = WriteMFClipboardBlock(*f);
  EXPECT_EQ(block, Bytes(std::string("trimf", 6) + Le(-0.5) + Le(0) + Le(0.5)));
  EXPECT_EQ(block.size(), 30u);
}

TEST(MFClipboard, EveryKindRoundTrips) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nType='sugeno'\nNumInputs=2\n[Input1]\n[Input2]\n"));
  for (const MembershipFunctionKind& kind : g_membershipFunctionKinds) {
    std::unique_ptr<MembershipFunction> f(CreateMembershipFunction(kind.typeName));
    f->AdaptToInputs(s);
    for (int32_t k = 0; k < f->parameterCount; ++k) *f->parameters[k].value = 0.25 * (k + 1) - 3;
    std::vector<uint8_t> block = WriteMFClipboardBlock(*f);
    std::unique_ptr<MembershipFunction> back = Read(block, s);
    ASSERT_NE(back, nullptr) << kind.typeName;
    EXPECT_EQ(back->kind, &kind);
    EXPECT_EQ(back->name, nullptr);
    EXPECT_EQ(WriteMFClipboardBlock(*back), block) << kind.typeName;
  }
}

TEST(MFClipboard, ForeignBlocks) {
  FuzzySystem s;
  const std::string tri = std::string("trimf", 6);
  struct Case {
    const char* name;
    std::string bytes;
    bool read;
    double b;  // the middle row after reading
  };
  const std::string longName = std::string(64, 'x') + '\0' + Le(1);
  const Case cases[] = {
      {"no zero", "trimf\x01\x02", false, 0},
      {"empty", "", false, 0},
      {"type name past 63 bytes", longName, false, 0},
      {"unknown type", std::string("Trimf", 6) + Le(1), false, 0},
      {"NaN row", tri + Le(-1) + Le(std::numeric_limits<double>::quiet_NaN()) + Le(1), false, 0},
      {"infinite row", tri + Le(std::numeric_limits<double>::infinity()), false, 0},
      {"name only: defaults", tri, true, 0},
      {"a short row is not read", tri + Le(-2) + Le(7).substr(0, 7), true, 0},
      {"rows beyond the kind are not read", tri + Le(-2) + Le(7) + Le(9) + Le(std::nan("")), true, 7},
  };
  for (const Case& c : cases) {
    std::unique_ptr<MembershipFunction> f = Read(Bytes(c.bytes), s);
    ASSERT_EQ(f != nullptr, c.read) << c.name;
    if (f) {
      EXPECT_EQ(static_cast<TriMF*>(f.get())->b, c.b) << c.name;
    }
  }
  EXPECT_EQ(ReadMFClipboardBlock(nullptr, 10, s), nullptr);
}

}  // namespace
