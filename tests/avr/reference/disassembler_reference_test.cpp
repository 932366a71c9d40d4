// The disassembler against avr-objdump over all 65,536 first words (second word 0x1234), after
// normalising both texts to one form. Differences only in the listed words.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "avr/disassembler.h"
#include "avr/reference/tool_run.h"
#include "support/avr_machine.h"

namespace {

// Each 16-bit first word goes through avr-objdump in one binary file and through the core's
// disassembler one at a time, and the two texts must agree once both are normalised. objdump sees
// word w at byte 4w while ours sits at kBase, so relative targets are rebuilt from kBase before
// comparing. A mismatch is tolerated only for a listed word that our side leaves unnamed.
constexpr uint32_t kBase = 0x1000;  // word address the words are disassembled at here
constexpr uint16_t kSecondWord = 0x1234;

// Words this core does not execute that avr-objdump still names, each with the reason.
struct KnownDifference {
  uint16_t mask, value;
  const char* reason;
};
// A word w belongs to an entry when (w & mask) == value: 0x9316 & 0xFE0C = 0x9204, so the first
// entry covers it. A value with bits outside its mask would match nothing.
const KnownDifference kKnownDifferences[] = {
    {0xFE0C, 0x9204, "xch, las, lac, lat: read-modify-write of the XMEGA cores, not executed here"},
    {0xFF0F, 0x940B, "des: the XMEGA DES round, not executed here"},
    {0xFFFF, 0x95F8, "spm z+: the post-increment SPM of the XMEGA cores, not executed here"},
};

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return s.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
  return s.find_first_not_of("0123456789") == std::string::npos;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// One form for both tools: mnemonic and operands in lower case, numbers in decimal, register
// pairs by their low register, displacements of 0 dropped, targets as word addresses.
std::string Normalise(std::string text, bool objdump) {
  size_t semicolon = text.find(';');
  if (semicolon != std::string::npos) text = text.substr(0, semicolon);
  text = Trim(text);
  if (text.empty() || text.rfind(".word", 0) == 0) return "";
  size_t split = text.find_first_of(" \t");
  std::string mnemonic = text.substr(0, split);
  std::string rest = split == std::string::npos ? "" : text.substr(split);
  // A displacement of 0 is cut below, so ldd r0,Z+0 and ld r0,Z must share a mnemonic to compare
  // equal.
  if (mnemonic == "ldd") mnemonic = "ld";
  if (mnemonic == "std") mnemonic = "st";
  std::vector<std::string> operands;
  std::stringstream stream(rest);
  for (std::string item; std::getline(stream, item, ',');) {
    item = Trim(item);
    size_t paren = item.find(" (");  // a map-file name: keep what is in the parentheses
    // PORTB (0x25) becomes 0x25: the length leaves out the closing parenthesis too.
    if (paren != std::string::npos) item = item.substr(paren + 2, item.size() - paren - 3);
    size_t colon = item.find(':');
    if (colon != std::string::npos) item = item.substr(colon + 1);  // r25:r24 -> r24
    if (objdump && (item.rfind(".+", 0) == 0 || item.rfind(".-", 0) == 0)) {
      long bytes = std::strtol(item.c_str() + 1, nullptr, 10);
      // The offset counts bytes from the following instruction, hence the + 1: .+4 gives 0x1000 +
      // 1 + 2 = 0x1003 and .-2 gives 0x1000.
      item = std::to_string((kBase + 1 + bytes / 2) & 0x1FFFF);
    } else if ((item[0] == 'Y' || item[0] == 'Z') && item.size() > 2 && item[1] == '+') {
      // Only a form with digits gets here; a bare Z+ is the post-increment and must keep its sign.
      long q = std::strtol(item.c_str() + 2, nullptr, 0);
      item = q ? std::string(1, item[0]) + "+" + std::to_string(q) : std::string(1, item[0]);
    } else if (IsNumber(item)) {
      unsigned long value = std::strtoul(item.c_str(), nullptr, 0);
      // objdump prints these targets in bytes: 0x2468 / 2 = 0x1234, the second word.
      if (objdump && (mnemonic == "jmp" || mnemonic == "call")) value /= 2;
      item = std::to_string(value);
    }
    // This has to follow the tests for Y and Z, which look for capitals.
    for (char& c : item) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    operands.push_back(item);
  }
  std::string out = mnemonic;
  for (size_t i = 0; i < operands.size(); ++i) out += (i ? "," : " ") + operands[i];
  return out;
}

TEST(AvrDisassemblerReference, AllFirstWordsAgainstObjdump) {
  std::string bin = avr_reference::ScratchFile("words.bin");
  {
    std::string bytes;
    for (uint32_t w = 0; w < 0x10000; ++w) {
      bytes += static_cast<char>(w & 0xFF);
      bytes += static_cast<char>(w >> 8);
      // The second word serves as operand of a two-word instruction. After a one-word instruction
      // it decodes as a one-word instruction itself, so objdump is back in step at the next
      // multiple of 4.
      bytes += static_cast<char>(kSecondWord & 0xFF);
      bytes += static_cast<char>(kSecondWord >> 8);
    }
    FILE* f = std::fopen(bin.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string listing;
  bool ran = avr_reference::RunTool("avr-objdump -D -z -b binary -m avr6 " + bin, listing);
  // Removed before the assertion, so a failed tool run leaves no scratch file behind.
  std::remove(bin.c_str());
  ASSERT_TRUE(ran);

  // Offset (bytes) -> instruction text, for the lines at a multiple of 4.
  std::map<uint32_t, std::string> objdump;
  std::stringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    size_t colon = line.find(":\t");
    if (colon == std::string::npos) continue;
    char* end = nullptr;
    unsigned long offset = std::strtoul(line.c_str(), &end, 16);
    // The hex offset must run right up to the colon, which rejects other lines; offsets such as 4w
    // + 2 are the second word decoded by itself.
    if (end != line.c_str() + colon || offset % 4) continue;
    size_t tab = line.find('\t', colon + 2);
    objdump[static_cast<uint32_t>(offset)] = tab == std::string::npos ? "" : line.substr(tab + 1);
  }
  // With an entry for each word, the lookup objdump[w * 4] below cannot silently insert an empty
  // text.
  ASSERT_EQ(objdump.size(), 0x10000u);

  auto a = avr_test::MakeAvr();
  a->flash[kBase + 1] = kSecondWord;
  int unexpected = 0, known = 0;
  for (uint32_t w = 0; w < 0x10000; ++w) {
    a->flash[kBase] = static_cast<uint16_t>(w);
    uint32_t address = kBase;
    char text[96];
    avr::Disassemble(*a, address, text, sizeof text);
    std::string ours = Normalise(text, false), theirs = Normalise(objdump[w * 4], true);
    if (ours == theirs) continue;
    const KnownDifference* reason = nullptr;
    for (const KnownDifference& k : kKnownDifferences)
      if ((w & k.mask) == k.value) reason = &k;
    // Being listed is not enough: if our side prints some other text for the word, it still counts
    // as unexpected.
    if (reason && ours.empty()) {
      ++known;
      continue;
    }
    if (++unexpected <= 20) ADD_FAILURE() << std::hex << "word 0x" << w << ": ours \"" << ours << "\", avr-objdump \"" << theirs << "\"";
  }
  EXPECT_EQ(unexpected, 0);
  // Fails when no listed word differs any more, which would mean the list is out of date.
  EXPECT_GT(known, 0);
}

}  // namespace
