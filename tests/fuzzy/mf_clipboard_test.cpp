// The clipboard block of one membership function: its exact bytes, a round trip of every kind, and
// blocks from elsewhere that must do nothing.
#include "fuzzy/mf_clipboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "support/fixtures.h"
#include "support/fuzzy_systems.h"

using namespace fuzzy;

namespace {

// Built from the string's length, not up to a terminator, so the zero after a type name and the
// zero bytes inside doubles survive.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Shifts the bits out lowest byte first, so the result is little-endian whatever the host's own
// order: 0.5, bits 0x3FE0000000000000, gives six zero bytes, then E0 3F.
std::string Le(double v) {
  std::string out(8, '\0');
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(bits >> (8 * i));
  return out;
}

// Takes ownership of the raw pointer the reader returns, and passes no place for a refusal text.
std::unique_ptr<MembershipFunction> Read(const std::vector<uint8_t>& bytes, const FuzzySystem& s) {
  return std::unique_ptr<MembershipFunction>(ReadMFClipboardBlock(bytes.data(), bytes.size(), s));
}

TEST(MFClipboard, TriangleIsThirtyBytes) {
  std::unique_ptr<MembershipFunction> f(CreateMembershipFunction("trimf"));
  std::vector<uint8_t> block = WriteMFClipboardBlock(*f);
  // The length 6 takes in the literal's own terminating zero, which ends the name in the block: 6
  // + 3 * 8 = 30 bytes.
  EXPECT_EQ(block, Bytes(std::string("trimf", 6) + Le(-0.5) + Le(0) + Le(0.5)));
  EXPECT_EQ(block.size(), 30u);
}

TEST(MFClipboard, EveryKindRoundTrips) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nType='sugeno'\nNumInputs=2\n[Input1]\n[Input2]\n"));
  for (const MembershipFunctionKind& kind : g_membershipFunctionKinds) {
    std::unique_ptr<MembershipFunction> f(CreateMembershipFunction(kind.typeName));
    // Must come before the rows are filled: with two inputs "linear" gets three rows, two weights
    // and the constant.
    f->AdaptToInputs(s);
    // Gives -2.75, -2.5, -2.25 and so on: exact in binary and different in each row, so a swapped
    // or lost row changes the bytes.
    for (int32_t k = 0; k < f->parameterCount; ++k) *f->parameters[k].value = 0.25 * (k + 1) - 3;
    std::vector<uint8_t> block = WriteMFClipboardBlock(*f);
    std::unique_ptr<MembershipFunction> back = Read(block, s);
    ASSERT_NE(back, nullptr) << kind.typeName;
    EXPECT_EQ(back->kind, &kind);
    EXPECT_EQ(back->name, nullptr);
    // Writing the copy again compares type name, row count and every bit of the values at once.
    EXPECT_EQ(WriteMFClipboardBlock(*back), block) << kind.typeName;
  }
}

// Blocks from elsewhere: those that cannot be read give no function and the paste's words naming
// the first thing wrong, every field of the record in turn; the rest read with the rows they have.
TEST(MFClipboard, ForeignBlocks) {
  FuzzySystem s;
  // The single input gives "linear" its weight row, and its name is quoted in the refusal for that
  // row.
  ASSERT_TRUE(LoadFis(s, "[System]\nType='sugeno'\nNumInputs=1\n[Input1]\nName='speed'\n"));
  const std::string tri = std::string("trimf", 6);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::string bytes;
    const char* refusal;  // null: read
    double b;             // the middle row after reading
  };
  const std::string noName = "Не удалось вставить функцию принадлежности: в буфере обмена нет названия её формы.";
  // The zero stands at index 64, one place too late for a name of at most 63 bytes.
  const std::string longName = std::string(64, 'x') + '\0' + Le(1);
  // In the accepted cases b tells how far reading went: it keeps the default 0 when the block ends
  // after the name or 7 bytes into the second row, and becomes 7 when that row is whole. In the
  // last case 9 fills the third row, and the NaN after it would be a fourth, so it refuses
  // nothing.
  const Case cases[] = {
      {"no zero", "trimf\x01\x02", noName.c_str(), 0},
      {"empty", "", noName.c_str(), 0},
      {"type name past 63 bytes", longName, noName.c_str(), 0},
      {"unknown type", std::string("Trimf", 6) + Le(1),
       "Не удалось вставить функцию принадлежности: форма \"Trimf\" неизвестна.", 0},
      {"a Windows-1251 type name", std::string("\xF4\xEE\xF0\xEC\xE0", 6),
       "Не удалось вставить функцию принадлежности: форма \"форма\" неизвестна.", 0},
      {"NaN row", tri + Le(-1) + Le(nan) + Le(1),
       "Не удалось вставить функцию принадлежности: параметр 2 \"Центр (b)\" в буфере обмена не является конечным "
       "числом (nan).",
       0},
      {"infinite first row", tri + Le(inf),
       "Не удалось вставить функцию принадлежности: параметр 1 \"Начало левого фронта (a)\" в буфере обмена не "
       "является конечным числом (inf).",
       0},
      {"-inf last row", tri + Le(-1) + Le(0) + Le(-inf),
       "Не удалось вставить функцию принадлежности: параметр 3 \"Конец правого фронта (c)\" в буфере обмена не "
       "является конечным числом (-inf).",
       0},
      {"a Sugeno weight", std::string("linear", 7) + Le(inf) + Le(1),
       "Не удалось вставить функцию принадлежности: параметр 1 \"Вес входа \"speed\"\" в буфере обмена не является "
       "конечным числом (inf).",
       0},
      {"a Sugeno constant", std::string("constant", 9) + Le(nan),
       "Не удалось вставить функцию принадлежности: параметр 1 \"Константа\" в буфере обмена не является конечным "
       "числом (nan).",
       0},
      {"name only: defaults", tri, nullptr, 0},
      {"a short row is not read", tri + Le(-2) + Le(7).substr(0, 7), nullptr, 0},
      {"rows beyond the kind are not read", tri + Le(-2) + Le(7) + Le(9) + Le(nan), nullptr, 7},
  };
  for (const Case& c : cases) {
    // A marker text, to show that a successful read leaves the caller's string untouched.
    std::u16string refusal = u"(none)";
    std::vector<uint8_t> bytes = Bytes(c.bytes);
    std::unique_ptr<MembershipFunction> f(ReadMFClipboardBlock(bytes.data(), bytes.size(), s, &refusal));
    // Stops the test on a mismatch, so below a null f implies a refusal text to compare with.
    ASSERT_EQ(f == nullptr, c.refusal != nullptr) << c.name;
    if (f) {
      EXPECT_EQ(refusal, u"(none)") << c.name;
      // The cast holds because each case without a refusal is a "trimf" block; an accepted case of
      // another kind would need its own check.
      EXPECT_EQ(static_cast<TriMF*>(f.get())->b, c.b) << c.name;
    } else {
      EXPECT_EQ(Utf8(refusal), c.refusal) << c.name;
    }
  }
  std::u16string refusal;
  // A null pointer with a non-zero size: the size alone must not lead the reader to touch the
  // data.
  EXPECT_EQ(ReadMFClipboardBlock(nullptr, 10, s, &refusal), nullptr);
  EXPECT_EQ(refusal, kMFClipboardNoData);
}

}  // namespace
