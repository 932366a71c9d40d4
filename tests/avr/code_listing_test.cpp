// The code view's window-free half: marking, the scroll clamp, the hit test with a counted text
// width, the hover hints, and the marking of the firmware fixtures against avr-objdump and avr-nm.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "avr/code_listing.h"
#include "avr/symbols.h"
#include "support/avr_machine.h"
#include "support/fixtures.h"

namespace {

using avr::DisasmHit;

// Every character 7 pixels wide, as "Courier New" -12 is on the screen.
constexpr int kCharWidth = 7;
// Stands in for the font measurement the listing functions take as a callback. With a fixed 7
// pixels a character, every x below can be counted by hand: "r16" is 21 pixels wide.
int CountedWidth(const char* text) { return static_cast<int>(std::strlen(text)) * kCharWidth; }

// One marking run: two words are placed at a word address, an optional label is added, and three
// words are probed for their flags.
struct MarkCase {
  const char* name;
  // How many words are marked. The second word of the pair may land just past it, as in the case
  // at 0x3F.
  uint32_t flashWords;
  uint32_t at;
  uint16_t words[2];
  int32_t label;  // a code label's word address, -1 none
  uint32_t probe[3];
  // 1 is a bare instruction start, 3 a start that also carries a label, 0 a word that is neither.
  uint8_t expected[3];
};

// A label outranks decoding. With a jmp at 0x04 and a label at 0x05, the jmp loses its own mark
// (0) and 0x05 becomes a labelled start (3). A two-word instruction whose second word would lie
// past the end is left unmarked too: at 0x3F of 0x40 words the flag is 0.
const MarkCase kMarkCases[] = {
    {"call keeps its address word unmarked", 0x40, 0x10, {0x940E, 0x0034}, -1, {0x10, 0x11, 0x12}, {1, 0, 1}},
    {"lds", 0x40, 0x10, {0x9100, 0x0100}, -1, {0x10, 0x11, 0x12}, {1, 0, 1}},
    {"sts", 0x40, 0x10, {0x9310, 0x0100}, -1, {0x10, 0x11, 0x12}, {1, 0, 1}},
    {"label on a jmp's second word", 0x40, 0x04, {0x940C, 0x0000}, 0x05, {0x04, 0x05, 0x06}, {0, 3, 1}},
    {"label on a jmp's first word", 0x40, 0x04, {0x940C, 0x0000}, 0x04, {0x04, 0x05, 0x06}, {3, 0, 1}},
    {"two-word code in the last word", 0x40, 0x3F, {0x940E, 0x0000}, -1, {0x3E, 0x3F, 0x00}, {1, 0, 1}},
    {"label beyond the program", 0x40, 0x00, {0x0000, 0x0000}, 0x40, {0x00, 0x3F, 0x01}, {1, 1, 1}},
    {"negative label", 0x40, 0x00, {0x0000, 0x0000}, -5, {0x00, 0x3F, 0x01}, {1, 1, 1}},
};

TEST(AvrCodeListing, MarksInstructionStartsAndLabels) {
  for (const MarkCase& c : kMarkCases) {
    auto a = avr_test::MakeAvr();
    avr_test::Put(*a, c.at, {c.words[0], c.words[1]});
    // Only -1 skips the symbol. The labels -5 and 0x40 really enter the table, so the marking
    // itself has to ignore addresses outside its words.
    if (c.label != -1) a->symbols.Add(avr::kSymbolCode, "here", c.label);
    const avr::LineFlags flags = avr::MarkInstructions(a->flash, c.flashWords, a->symbols);
    ASSERT_TRUE(flags.Exist()) << c.name;
    EXPECT_EQ(flags.Count(), c.flashWords) << c.name;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(flags.At(c.probe[i]), c.expected[i]) << c.name << " word " << c.probe[i];
    EXPECT_EQ(flags.At(c.flashWords), 0) << c.name << ": nothing beyond the marked words";
  }
}

// The last allowed top line is words minus visible, here 100 - 10 = 90, or 0 when everything fits.
// The 0xFFFFFFFF case catches a clamp that adds visible to top in 32 bits: the sum would wrap to
// 29 and look valid.
TEST(AvrCodeListing, ClampsTheTopLine) {
  struct Case {
    uint32_t top, words, visible, expected;
  } const cases[] = {
      {0, 100, 10, 0},
      {90, 100, 10, 90},
      {95, 100, 10, 90},
      {5, 8, 10, 0},  // fewer words than lines
      {0x1FFFF, 0x20000, 30, 0x20000 - 30},  // the last words of the largest core stay reachable
      {0x1F000, 0x20000, 30, 0x1F000},
      {0xFFFFFFFF, 0x20000, 30, 0x20000 - 30},
  };
  for (const Case& c : cases)
    EXPECT_EQ(avr::ClampTopLine(c.top, c.words, c.visible), c.expected) << c.top << " " << c.words << " " << c.visible;
}

// x inside operand k of a text whose operands start at the operand column (k counted from 0).
int OperandX(const char* operands, int k) {
  // Each skipped operand adds its own characters plus one for the comma. For "r16,0x3F" and k = 1
  // that is 21 + 7 = 28 pixels past the operand column.
  int x = avr::listing::kOperandsX;
  const char* p = operands;
  for (int i = 0; i < k; ++i) {
    // k must not exceed the number of commas in the text, since a null result here would break the
    // pointer arithmetic below.
    const char* comma = std::strchr(p, ',');
    x += static_cast<int>(comma - p) * kCharWidth + kCharWidth;
    p = comma + 1;
  }
  // One pixel in, so the point is clear of the boundary with the comma before it. Where a blank
  // follows the comma, the point falls on that blank, which still counts as part of the operand.
  return x + 1;
}

TEST(AvrCodeListing, HitTestsOperandsAndTheMargin) {
  auto a = avr_test::MakeAvr();
  a->symbols.Add(avr::kSymbolCode, "main", 0x34);
  // A listing row is one flash word, not one instruction. The jmp takes rows 4 and 5 and the lds
  // rows 6 and 7, which puts the out on row 8.
  avr_test::Put(*a, 0, {0xB70F,          // 0: in r16,0x3F
                        0xEF0F,          // 1: ldi r16,0xFF
                        0x2F01,          // 2: mov r16,r17
                        0x01CF,          // 3: movw r25:r24,r31:r30
                        0x940C, 0x0034,  // 4: jmp main
                        0x9100, 0x0900,  // 6: lds r16,0x0900
                        0xBF0F});        // 8: out 0x3F,r16
  const avr::LineFlags flags = avr::MarkInstructions(a->flash, a->flashWords, a->symbols);
  // Puts the program counter marker on the mov row, where the margin splits: x = 7 still hits the
  // breakpoint, x = 8 the marker. On other rows the margin gives a breakpoint.
  a->pc = 2;
  const int h = avr::listing::kLineHeight;
  struct Case {
    const char* name;
    int x, y;
    // An empty value means no hit. I/O addresses are expected as data addresses, 0x20 higher: 0x3F
    // becomes 0x5F. The comma case sits at 29 - 2 = 27 pixels, the last pixel of the comma that
    // spans 21 to 27.
    DisasmHit expected;
  } const cases[] = {
      {"in: the I/O address as data", OperandX("r16,0x3F", 1), 0 * h + 3, {avr::HitDataAddress, 0x5F}},
      {"in: the register", OperandX("r16,0x3F", 0), 0 * h + 3, {avr::HitRegister, 16}},
      {"ldi: an immediate", OperandX("r16,0xFF", 1), 1 * h + 3, {}},
      {"mov: first operand", OperandX("r16,r17", 0), 2 * h + 3, {avr::HitRegister, 16}},
      {"mov: second operand", OperandX("r16,r17", 1), 2 * h + 3, {avr::HitRegister, 17}},
      {"mov: on the comma", OperandX("r16,r17", 1) - 2, 2 * h + 3, {}},
      {"movw: a pair", OperandX("r25:r24,r31:r30", 0), 3 * h + 3, {}},
      {"jmp: a label", OperandX("main", 0), 4 * h + 3, {avr::HitCodeAddress, 0x34}},
      {"jmp: its address word", 2, 5 * h + 3, {}},
      {"lds: a data address", OperandX("r16,0x0900", 1), 6 * h + 3, {avr::HitDataAddress, 0x900}},
      {"out: the I/O address", OperandX("0x3F,r16", 0), 8 * h + 3, {avr::HitDataAddress, 0x5F}},
      {"beyond the operands", OperandX("r16,0x3F", 1) + 8 * kCharWidth, 0 * h + 3, {}},
      {"the mnemonic", avr::listing::kMnemonicX + 2, 0 * h + 3, {}},
      {"margin: breakpoint", 3, 0 * h + 3, {avr::HitBreakpoint, 0}},
      {"pc line: left half", 7, 2 * h + 3, {avr::HitBreakpoint, 2}},
      {"pc line: right half", 8, 2 * h + 3, {avr::HitProgramCounter, 2}},
      {"above the listing", 3, -h - 1, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(avr::HitTestListing(*a, flags, 0, c.x, c.y, CountedWidth), c.expected) << c.name;

  // Lines count from the top line; beyond the program memory and without flags nothing is hit.
  EXPECT_EQ(avr::HitTestListing(*a, flags, 2, 3, 3, CountedWidth), (DisasmHit{avr::HitBreakpoint, 2}));
  // The top line is the last word, so the second row would be word flashWords, the first one
  // outside.
  EXPECT_EQ(avr::HitTestListing(*a, flags, a->flashWords - 1, 3, h + 3, CountedWidth), DisasmHit{});
  EXPECT_EQ(avr::HitTestListing(*a, avr::LineFlags{}, 0, 3, 3, CountedWidth), DisasmHit{});
  // Flags of a smaller program memory than the core's now: nothing is read beyond them.
  const avr::LineFlags few = avr::MarkInstructions(a->flash, 4, a->symbols);
  // Row 6 holds the lds and would give a breakpoint hit with full flags, but these flags end at
  // word 3.
  EXPECT_EQ(avr::HitTestListing(*a, few, 0, 3, 6 * h + 3, CountedWidth), DisasmHit{});
}

// The target is taken from the disassembled text. A register or address may follow a name in
// parentheses, and a code label counts only if the symbol table knows it, so a bare 0x000F gives
// nothing although "loop" has that address. Registers match as whole items: r10 is not r1, and the
// "r1" ending "timer1" is no register.
TEST(AvrCodeListing, OperandRulesOnNamedTexts) {
  avr::MapSymbolTable symbols;
  symbols.Add(avr::kSymbolCode, "loop", 0x0F);
  struct Case {
    const char* text;
    int operand;
    DisasmHit expected;
  } const cases[] = {
      {"ldi     temp (r16),0xFF", 0, {avr::HitRegister, 16}},
      {"lds     temp (r16), counter (0x0100)", 1, {avr::HitDataAddress, 0x100}},
      {"brne    loop", 0, {avr::HitCodeAddress, 0x0F}},
      {"brne    0x000F", 0, {}},
      {"mov     r1,r10", 0, {avr::HitRegister, 1}},
      {"mov     r1,r10", 1, {avr::HitRegister, 10}},
      {"add     timer1,r2", 0, {}},
      {"sbi     PORTB,3", 0, {}},
      {"nop", 0, {}},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    // The first blank ends the mnemonic, and the padding after it is skipped. Later blanks, as in
    // "temp (r16)", stay in the operand text. "nop" has no blank and so gives empty operands.
    const size_t blank = text.find(' ');
    const std::string operands = blank == std::string::npos ? "" : text.substr(text.find_first_not_of(' ', blank));
    const int x = operands.empty() ? avr::listing::kOperandsX : OperandX(operands.c_str(), c.operand);
    EXPECT_EQ(avr::HitTestOperands(c.text, symbols, x, CountedWidth), c.expected) << c.text << " operand " << c.operand;
  }
}

TEST(AvrCodeListing, HintTexts) {
  auto a = avr_test::MakeAvr();
  // Hints show a byte in hex and as a signed number: 0xFF is -1, and 0x82 is 130 - 256 = -126.
  a->r[16] = 0xFF;
  a->data[0x5F] = 0x82;
  a->sramSize = 0x900;
  avr_test::Put(*a, 0, {0x0000, 0x0000});
  avr::LineFlags flags = avr::MarkInstructions(a->flash, a->flashWords, a->symbols);
  // Breakpoints are held in the line flags, not in the core. Setting one on word 1 turns that
  // row's hint from setting to removing, while word 0 keeps the first text.
  flags.Toggle(1, avr::kLineBreakpoint);
  using avr::listing::kHandCursor;
  // Addresses are padded to four hex digits but not cut to them, so 0x12345 must come through
  // whole.
  struct Case {
    DisasmHit hit;
    int cursor;
    const char16_t* text;
  } const cases[] = {
      {{avr::HitBreakpoint, 0}, kHandCursor, u"Установить точку останова"},
      {{avr::HitBreakpoint, 1}, kHandCursor, u"Удалить точку останова"},
      {{avr::HitProgramCounter, 0}, avr::listing::kMoveCursor, u"Перетащить PC"},
      {{avr::HitRegister, 16}, kHandCursor, u"r16=0xFF (-1)"},
      {{avr::HitRegister, 0}, kHandCursor, u"r0=0x00 (0)"},
      {{avr::HitDataAddress, 0x5F}, kHandCursor, u"RAM[0x005F]=0x82 (-126)"},
      {{avr::HitDataAddress, 0x900}, kHandCursor, u"RAM[0x0900]=???"},
      {{avr::HitDataAddress, 0x12345}, kHandCursor, u"RAM[0x12345]=???"},
      {{avr::HitCodeAddress, 0x34}, kHandCursor, u"ROM 0x0034"},
      {{}, avr::listing::kArrowCursor, u""},
  };
  for (const Case& c : cases) {
    const avr::HoverHint hint = avr::HintFor(c.hit, *a, flags);
    EXPECT_EQ(hint.cursor, c.cursor) << c.hit.kind;
    EXPECT_EQ(hint.text, c.text) << c.hit.kind << " " << c.hit.value;
  }
}

// A label ends before the mnemonic column: a long one is cut with "..." (its whole name then shows
// as the hint over it), a short one is shown whole.
TEST(AvrCodeListing, LongLabelsEndBeforeTheMnemonicColumn) {
  using namespace avr::listing;
  // Pixels a label may fill between its column and the gap before the mnemonic.
  constexpr int kRoom = kMnemonicX - kLabelGap - kLabelX;
  static_assert(kRoom / kCharWidth == 18, "the cases are counted for 18 characters of room");
  // The colon counts towards the room: 17 letters and a colon make 18 characters and fit. One
  // letter more is cut to 15 letters and "...", again 18, and the colon is dropped.
  struct Case {
    const char* name;
    const char* shown;
  } const cases[] = {
      {"main", "main:"},
      {"seventeen_letters", "seventeen_letters:"},  // exactly the room
      {"eighteen__letters_", "eighteen__lette..."},
      {".do_clear_bss_start", ".do_clear_bss_s..."},
      {".do_clear_bss_loop", ".do_clear_bss_l..."},
  };
  auto a = avr_test::MakeAvr();
  for (size_t i = 0; i < std::size(cases); ++i) a->symbols.Add(avr::kSymbolCode, cases[i].name, static_cast<int32_t>(i));
  const avr::LineFlags flags = avr::MarkInstructions(a->flash, a->flashWords, a->symbols);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string shown = avr::ShownLabel(c.name, CountedWidth);
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_LE(kLabelX + CountedWidth(shown.c_str()), kMnemonicX - kLabelGap) << c.name;
    const int y = static_cast<int>(i) * kLineHeight + 3;
    const bool cut = shown != std::string(c.name) + ":";
    // Widening character by character is enough because the names are plain ASCII. A label shown
    // whole expects no hint, as it would only repeat the visible text.
    const std::u16string whole = cut ? std::u16string(c.name, c.name + std::strlen(c.name)) + u":" : u"";
    EXPECT_EQ(avr::CutLabelAt(*a, flags, 0, kLabelX + 2, y, CountedWidth), whole) << c.name;
    EXPECT_EQ(avr::CutLabelAt(*a, flags, 0, kMnemonicX + 2, y, CountedWidth), u"") << c.name << ": the mnemonic";
    EXPECT_EQ(avr::CutLabelAt(*a, flags, 0, kAddressX + 2, y, CountedWidth), u"") << c.name << ": the address";
  }
  EXPECT_EQ(avr::CutLabelAt(*a, flags, 0, kLabelX + 2, 10 * kLineHeight + 3, CountedWidth), u"") << "no label";
}

// The instruction starts and labels of every firmware fixture agree with avr-objdump and avr-nm
// (tests/fixtures/avr/listing_reference.txt, written by tools/gen_code_listing_reference.py);
// instruction starts are not compared inside data tables, which avr-objdump dumps as bytes.
std::set<uint32_t> HexWords(std::istringstream& line) {
  // A set drops order and duplicates, so lists compare by content. An empty line gives an empty
  // set, and text that is not hex makes stoul throw.
  std::set<uint32_t> words;
  std::string w;
  while (line >> w) words.insert(static_cast<uint32_t>(std::stoul(w, nullptr, 16)));
  return words;
}

// Each record is four lines read strictly in order: the fixture head, instruction starts, labels
// and data ranges. Lines between records are skipped, but an extra line inside one would shift
// everything after it.
TEST(AvrCodeListing, FixturesAgreeWithObjdumpAndNm) {
  std::istringstream reference(ReadFileBytes(FixturePath("avr/listing_reference.txt")));
  std::string line;
  int fixtures = 0;
  while (std::getline(reference, line)) {
    std::istringstream head(line);
    std::string tag, name, words;
    head >> tag >> name >> words;
    if (tag != "fixture") continue;
    const uint32_t textWords = static_cast<uint32_t>(std::stoul(words, nullptr, 16));
    std::getline(reference, line);
    std::istringstream startsLine(line.substr(line.find(' ')));
    const std::set<uint32_t> starts = HexWords(startsLine);
    std::getline(reference, line);
    // A line with nothing after its six-character tag means no labels and gives an empty set; the
    // data line is handled likewise with four.
    std::istringstream labelsLine(line.size() > 6 ? line.substr(6) : "");
    const std::set<uint32_t> labels = HexWords(labelsLine);
    // PROGMEM tables in the code: words "first-end" where only labels are compared.
    std::getline(reference, line);
    std::istringstream dataLine(line.size() > 4 ? line.substr(4) : "");
    std::set<uint32_t> data;
    for (std::string range; dataLine >> range;) {
      const size_t dash = range.find('-');
      const uint32_t end = static_cast<uint32_t>(std::stoul(range.substr(dash + 1), nullptr, 16));
      // The end is exclusive: a range 10-14 covers words 0x10 to 0x13.
      for (uint32_t w = static_cast<uint32_t>(std::stoul(range.substr(0, dash), nullptr, 16)); w < end; ++w) data.insert(w);
    }

    auto a = avr_test::MakeAvr();
    a->flashWords = 0x4000;
    ASSERT_TRUE(avr_test::LoadFixtureHex(*a, name.c_str())) << name;
    ASSERT_TRUE(avr::LoadMapFile(a->symbols, FixturePath(("avr/" + name + ".map").c_str()).c_str())) << name;
    // The map file must be loaded first, because labels decide where decoding restarts as well as
    // which words are flagged.
    const avr::LineFlags flags = avr::MarkInstructions(a->flash, a->flashWords, a->symbols);
    std::set<uint32_t> marked, labelled;
    // Marking runs over the whole flash, but only the words of the program text are compared, so
    // marks on the words after it do not matter.
    for (uint32_t w = 0; w < textWords; ++w) {
      if (flags.Has(w, avr::kLineInstruction) && !data.count(w)) marked.insert(w);
      if (flags.Has(w, avr::kLineLabel)) labelled.insert(w);
    }
    EXPECT_EQ(marked, starts) << name;
    EXPECT_EQ(labelled, labels) << name;
    ++fixtures;
  }
  // Without this floor, a missing or empty reference file would run no comparison and the test
  // would pass.
  EXPECT_GE(fixtures, 20);
}

}  // namespace
