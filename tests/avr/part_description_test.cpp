// Part descriptions: the pull reader, the walk over small texts, the factory, register
// resolution and the two part files of the build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "avr/limits.h"
#include "avr/part_description.h"
#include "avr/port.h"
#include "avr/timer16.h"
#include "avr/usart.h"
#include "platform/file.h"
#include "support/avr_machine.h"
#include "support/fixtures.h"

namespace {

// Hands the text straight to the loader with its length. The whole-part check that guards a file
// load is not made on this path, so the texts below can start with MEMORY or IO_MODULE and need no
// PART around them.
void LoadPartText(avr::AVR& a, const std::string& text) { avr::LoadPartDescriptionText(a, text.data(), text.size()); }

// Builds nesting for the depth cases: Repeat("<A>", 3) gives "<A><A><A>", and 0 times gives an
// empty text.
std::string Repeat(const char* piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The text with its first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // A missing `from` fails the test but still returns the text unchanged. Without that failure, an
  // edit to the part file would turn a damage case into a run on undamaged text.
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Walks the chip's singly linked module list to its null end; an empty list gives 0.
int ModuleCount(const avr::AVR& a) {
  int count = 0;
  for (avr::IO_Module* m = a.modules; m; m = m->next) ++count;
  return count;
}

// The two packages differ in pin count and pin names, so each check below shows which one was
// read. PDIP stands first in the list, which makes it the default.
const char kPackages[] =
    "<PART><PACKAGE><PACKAGES>[PDIP:TQFP]</PACKAGES>"
    "<PDIP><NMB_PIN>3</NMB_PIN><PIN1><NAME>[PD2:INT0]</NAME></PIN1><PIN2><NAME>[PC6:RESET]</NAME></PIN2>"
    "<PIN3><NAME>[GND]</NAME></PIN3></PDIP>"
    "<TQFP><NMB_PIN>2</NMB_PIN><PIN1><NAME>[VCCX]</NAME></PIN1>"
    "<PIN2><NAME>[PB3:MOSI:OC2]</NAME><ALT_NAME>XCK</ALT_NAME></PIN2></TQFP>"
    "</PACKAGE></PART>";

// Three chips cover the package choice: none made, one the text lists, and one it does not list.
TEST(AvrPartDescription, PackagesAndPins) {
  auto a = avr_test::MakeAvr();
  LoadPartText(*a, kPackages);
  ASSERT_STREQ(a->packageName, "PDIP");
  ASSERT_EQ(a->packageNames.count, 2);
  // 3 is the NMB_PIN of PDIP; the 2 of TQFP belongs to the package not chosen and is left out.
  EXPECT_EQ(a->pinCount, 3);
  // The brackets are dropped and the colons become commas: [PD2:INT0] is stored as PD2,INT0.
  EXPECT_STREQ(a->PinName(1), "PD2,INT0");
  EXPECT_EQ(a->PinKind(1), avr::kPinPort);
  // One system name among several is enough: PC6:RESET counts as a system pin although PC6 is also
  // a port name.
  EXPECT_EQ(a->PinKind(2), avr::kPinSystem);
  EXPECT_EQ(a->PinKind(3), avr::kPinSystem);

  auto b = avr_test::MakeAvr();
  // The choice has to be set before the load, which reads it to pick the package element. It is
  // allocated with strdup because packageName is released with free.
  b->packageName = strdup("TQFP");
  LoadPartText(*b, kPackages);
  EXPECT_STREQ(b->packageName, "TQFP");
  EXPECT_EQ(b->pinCount, 2);
  EXPECT_EQ(b->PinKind(1), avr::kPinPort) << "[VCCX] is not a system pin";
  // ALT_NAME is put in front of the bracketed names, although it comes after NAME in the text.
  EXPECT_STREQ(b->PinName(2), "XCK,PB3,MOSI,OC2");

  auto c = avr_test::MakeAvr();
  c->packageName = strdup("MLF");
  LoadPartText(*c, kPackages);
  EXPECT_STREQ(c->packageName, "PDIP") << "a package this file does not list is replaced";
}

// Each text runs on a new chip, so a size that the text does not set, or sets out of range, shows
// the value the chip started with: 8192 words of flash, 512 bytes of EEPROM and 2048 of SRAM.
TEST(AvrPartDescription, SmallTexts) {
  struct Case {
    const char* name;
    const char* text;
    int32_t pinCount, vectorCount;
    // Flash is given in bytes in the text and kept in 16-bit words: 16384 becomes 8192. A number
    // that parses but is too large is cut to the limit, as EEPROM 70000 to 4096, and SRAM -5
    // becomes 0. One too long to parse, such as 99999999999, leaves the old size.
    uint32_t flashWords, eepromSize, sramSize;
  } cases[] = {
      {"memory", "<MEMORY><PROG_FLASH>16384</PROG_FLASH><EEPROM>$200</EEPROM><INT_SRAM><SIZE>0x900</SIZE></INT_SRAM></MEMORY>", 0, 0, 8192, 512, 2304},
      {"sizes clamped", "<MEMORY><PROG_FLASH>999999999</PROG_FLASH><EEPROM>70000</EEPROM><INT_SRAM><SIZE>-5</SIZE></INT_SRAM></MEMORY>", 0, 0, 0x20000, 4096, 0},
      {"out of range keeps size", "<MEMORY><PROG_FLASH>99999999999</PROG_FLASH></MEMORY>", 0, 0, 8192, 512, 2048},
      {"vectors capped", "<INTERRUPT_VECTOR><NMB_VECTORS>300</NMB_VECTORS></INTERRUPT_VECTOR>", 0, 256, 8192, 512, 2048},
      {"pins capped", "<PACKAGE><PACKAGES>[P]</PACKAGES><P><NMB_PIN>1000</NMB_PIN></P></PACKAGE>", 256, 0, 8192, 512, 2048},
      {"comment passed over", "<!-- <MEMORY><EEPROM>1</EEPROM></MEMORY> --><MEMORY><EEPROM>7</EEPROM></MEMORY>", 0, 0, 8192, 7, 2048},
      {"quoted > in an attribute", "<MEMORY a=\"x>y\"><EEPROM b='1'>9</EEPROM></MEMORY>", 0, 0, 8192, 9, 2048},
      {"nothing after IO_MODULE", "<IO_MODULE></IO_MODULE><MEMORY><EEPROM>7</EEPROM></MEMORY>", 0, 0, 8192, 512, 2048},
      {"unterminated quote", "<MEMORY a=\"><EEPROM>7</EEPROM></MEMORY>", 0, 0, 8192, 512, 2048},
      {"unterminated comment", "<!-- <MEMORY><EEPROM>7</EEPROM></MEMORY>", 0, 0, 8192, 512, 2048},
      {"no tag at all", "just text", 0, 0, 8192, 512, 2048},
      {"a tag that never closes is not empty", "<MEMORY <X/><EEPROM>7</EEPROM></MEMORY>", 0, 0, 8192, 7, 2048},
  };
  // The markup rows show where the walk stops. An open quote or comment swallows the rest of the
  // text, so the EEPROM stays at 512. IO_MODULE ends the walk, so a MEMORY after it is not read. A
  // comment that is closed is stepped over and the MEMORY behind it gives 7.
  for (const Case& c : cases) {
    auto a = avr_test::MakeAvr();
    LoadPartText(*a, c.text);
    EXPECT_EQ(a->pinCount, c.pinCount) << c.name;
    EXPECT_EQ(a->vectorCount, c.vectorCount) << c.name;
    EXPECT_EQ(a->flashWords, c.flashWords) << c.name;
    EXPECT_EQ(a->eepromSize, c.eepromSize) << c.name;
    EXPECT_EQ(a->sramSize, c.sramSize) << c.name;
  }
}

// The scan starts behind the tag's name and looks for "/>" outside quotes. A slash inside an
// attribute value does not count, and a "<" met before the tag's end means the tag never closed,
// so the slash of a following <B/> is not taken for its own.
TEST(AvrPartDescription, EmptyElementEndsAtItsTag) {
  struct Case {
    const char* text;  // from right after a tag's name
    bool empty;
  } cases[] = {
      {"/>", true},
      {" a=\"1\"/>", true},
      {" a=\"/>\">", false},
      {">", false},
      {"", false},
      {" a=\"<\" />", true},
      {" <B/>", false},
      {"<", false},
      {" a=\"x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(avr::XmlIsEmptyElement(c.text), c.empty) << c.text;
}

// A part file's first element must be the part, whole: a text cut short, tags that never close,
// or another element first would load as a chip without ports, pins or vectors.
TEST(AvrPartDescription, CompletePartRequired) {
  const std::string part = ReadFileBytes(avr_test::PartDescriptionPath("ATmega328P"));
  const std::string otherPart = ReadFileBytes(avr_test::PartDescriptionPath("ATmega8"));
  // Many cases are cut or altered copies of these two files; if a file could not be read, those
  // cases would be built from almost nothing and prove little.
  ASSERT_GT(part.size(), 1000u);
  ASSERT_GT(otherPart.size(), 1000u);
  // The depth limit counts PART itself. With a limit of N, N - 1 elements nested inside PART still
  // pass and N of them are refused.
  struct Case {
    const char* name;
    // A std::string rather than a pointer, because several texts are put together with substr and
    // + and the row has to own the result.
    std::string text;
    bool complete;
  } cases[] = {
      {"the part file", part, true},
      {"the other part file", otherPart, true},
      {"another element", "<X></X>", false},
      {"declaration, another element, an unclosed part", "<?xml version=\"1.0\"?><A></A><PART>", false},
      {"another empty element before the part file", "<A/>" + part, false},
      {"the part's name in lower case", "<part></part>", false},
      {"a longer name", "<PARTS></PARTS>", false},
      {"an empty part", "<PART/>", true},
      {"declaration, comment and part", "<?xml version=\"1.0\"?><!-- x --><PART><MEMORY/></PART>", true},
      {"stray closing tag first", "</X><PART></PART>", true},
      {"the part file cut at one eighth", part.substr(0, part.size() / 8), false},
      {"the part file without its last closing tag", part.substr(0, part.rfind("</PART>")), false},
      {"a megabyte of <", std::string(1 << 20, '<'), false},
      {"unclosed tags", "<PART><PACKAGE><PDIP>", false},
      {"closing tags only", "</PART></X>", false},
      // Closing tags are matched to their opening tags, not counted.
      {"a closing tag of another name inside", "<PART><A></B></PART>", false},
      {"the part closed by another name", "<PART></PARX>", false},
      {"the part file closed by another name", part.substr(0, part.rfind("</PART>")) + "</PARX>", false},
      {"an element closed after its parent", "<PART><A><B></A></B></PART>", false},
      {"empty elements and quoted tags inside", "<PART><A x=\"</B>\"><B/></A ></PART>", true},
      {"nested to the deepest allowed",
       "<PART>" + Repeat("<A>", avr::limits::kMaxPartDepth - 1) + Repeat("</A>", avr::limits::kMaxPartDepth - 1) + "</PART>",
       true},
      {"nested one deeper", "<PART>" + Repeat("<A>", avr::limits::kMaxPartDepth) + Repeat("</A>", avr::limits::kMaxPartDepth) + "</PART>",
       false},
      {"declaration and comment only", "<?xml version=\"1.0\"?><!-- <PART></PART> -->", false},
      {"no tag", "PART", false},
      {"empty", "", false},
  };
  // The check gets no length, so the text has to end in a zero; c_str() provides it even for the
  // empty case.
  for (const Case& c : cases) EXPECT_EQ(avr::HoldsCompletePart(c.text.c_str()), c.complete) << c.name;
}

// VECTORn is stored at index n - 1, and only when n is within the count known at that moment. The
// count is 0 until NMB_VECTORS is met, so the order of the elements matters.
TEST(AvrPartDescription, Vectors) {
  auto a = avr_test::MakeAvr();
  LoadPartText(*a,
       "<INTERRUPT_VECTOR><VECTOR3><PROGRAM_ADDRESS>9</PROGRAM_ADDRESS></VECTOR3><NMB_VECTORS>3</NMB_VECTORS>"
       "<VECTOR2><SOURCE>INT0 &amp;lt; &quot;x&quot;</SOURCE><PROGRAM_ADDRESS>0x0002</PROGRAM_ADDRESS></VECTOR2>"
       "<VECTOR4><SOURCE>late</SOURCE></VECTOR4></INTERRUPT_VECTOR>");
  EXPECT_EQ(a->vectorCount, 3);
  EXPECT_EQ(a->vectorAddresses[2], 0) << "VECTOR3 before NMB_VECTORS is ignored";
  EXPECT_EQ(a->vectorAddresses[1], 2);
  // Entities are decoded in a single pass: &amp;lt; becomes &lt; and is not decoded again to a
  // bare "<".
  EXPECT_STREQ(a->vectorNames[1], "INT0 &lt; \"x\"");
  // Index 3 is the place of VECTOR4, which lies beyond the count of 3, so its name is not kept.
  EXPECT_EQ(a->vectorNames[3], nullptr);
}

// An I/O address is turned into a data address by adding 0x20, and a valid one wins over MEM_ADDR
// in either order: 0x05 gives 0x25 even though 0x99 was read first. With NA or 255 as the I/O
// address, MEM_ADDR is used, and with neither the result is null.
TEST(AvrPartDescription, ResolveRegister) {
  struct Case {
    const char* name;
    const char* text;  // cursor right after the register element's name
    int32_t address;   // -1: null
  } cases[] = {
      {"IO wins", "><IO_ADDR>$1B</IO_ADDR><MEM_ADDR>$3B</MEM_ADDR></R>", 0x3B},
      {"IO after MEM wins", "><MEM_ADDR>0x99</MEM_ADDR><IO_ADDR>0x05</IO_ADDR></R>", 0x25},
      {"IO NA", "><MEM_ADDR>0x61</MEM_ADDR><IO_ADDR>NA</IO_ADDR></R>", 0x61},
      {"both NA", "><MEM_ADDR>NA</MEM_ADDR><IO_ADDR>NA</IO_ADDR></R>", -1},
      {"IO 255 ignored", "><IO_ADDR>255</IO_ADDR><MEM_ADDR>0x70</MEM_ADDR></R>", 0x70},
      {"bits skipped", "><BIT0><NAME>x</NAME></BIT0><MEM_ADDR>0x6E</MEM_ADDR></R>", 0x6E},
      {"empty", "/>", -1},
      {"nothing follows", ">", -1},
  };
  for (const Case& c : cases) {
    auto a = avr_test::MakeAvr();
    // The module ties the lookup to a chip: the register returned is a pointer into that chip's
    // data array.
    avr::Port module(a.get());
    const char* cursor = c.text;
    uint8_t* reg = avr::ResolveRegister(&module, cursor);
    // The distance from the start of data is the register's data address; -1 stands in for null,
    // since no register can have it.
    EXPECT_EQ(reg ? reg - a->data : -1, c.address) << c.name;
  }
  auto a = avr_test::MakeAvr();
  avr::Port module(a.get());
  // A 16-bit register needs two bytes in a row: the low one would lie at 0xFFFF and the high one
  // at 0x10000.
  const char* cursor = "><MEM_ADDR>0xFFFF</MEM_ADDR></R>";
  EXPECT_EQ(avr::ResolveRegister16(&module, cursor), nullptr) << "its high byte would leave the data space";
}

// The walk has to get three things right: find the timer's type from an ID that comes after a
// register, pass over an unknown element together with its PORTB child, and go on with the
// elements behind both.
TEST(AvrPartDescription, ModulesAndTimerLookAhead) {
  auto a = avr_test::MakeAvr();
  LoadPartText(*a,
       "<IO_MODULE><TIMER_COUNTER_1><TCCR1A><MEM_ADDR>0x80</MEM_ADDR></TCCR1A><ID>t16pwm1_01.xml</ID></TIMER_COUNTER_1>"
       "<UNKNOWN><PORTB/></UNKNOWN>"
       "<PORTB><PORTB><MEM_ADDR>0x25</MEM_ADDR></PORTB><DDRB><IO_ADDR>0x04</IO_ADDR></DDRB><PINB><IO_ADDR>0x03</IO_ADDR></PINB></PORTB>"
       "<PORTC><PORTC><IO_ADDR>0x08</IO_ADDR></PORTC></PORTC></IO_MODULE>");
  // Timer, PORTB and PORTC make 3. A PORTB module created from inside UNKNOWN would make it 4.
  int count = 0;
  for (avr::IO_Module* m = a->modules; m; m = m->next) ++count;
  EXPECT_EQ(count, 3) << "the timer found by its ID after a register child; the ports after it are still read";
  // New modules go to the head of the list, so it runs in reverse order of the text: PORTC, then
  // PORTB, then the timer.
  auto* timer = dynamic_cast<avr::Timer16*>(a->modules->next->next);
  ASSERT_NE(timer, nullptr);
  // The ID is the last child, so the reader has to look ahead for it and then go back; otherwise
  // TCCR1A, which stands before the ID, would be lost.
  EXPECT_EQ(timer->Register(avr::kTccrA), a->data + 0x80) << "configured from the element's first child";
  EXPECT_FALSE(timer->IsBound()) << "without its other registers it stays inert";
  auto* portC = dynamic_cast<avr::Port*>(a->modules);
  ASSERT_NE(portC, nullptr);
  // I/O address 0x08 plus 0x20 is data address 0x28.
  EXPECT_EQ(portC->portRegister, a->data + 0x28);
  // PORTC has no DDRC element, and a register the text does not give stays null.
  EXPECT_EQ(portC->ddrRegister, nullptr);
  auto* portB = dynamic_cast<avr::Port*>(a->modules->next);
  ASSERT_NE(portB, nullptr);
  EXPECT_EQ(portB->portRegister, a->data + 0x25);
  EXPECT_EQ(portB->ddrRegister, a->data + 0x24);
  EXPECT_EQ(portB->pinRegister, a->data + 0x23);
  // A name the factory has no module for yields null, which is how an unknown element can be left
  // out of the list.
  EXPECT_EQ(avr::CreateIoModule(*a, "SPI"), nullptr);
}

// The text offers 1000 ports, and the list stops growing at kMaxModules instead of following the
// text.
TEST(AvrPartDescription, ModuleListReadUpToItsLimit) {
  std::string text = "<IO_MODULE>";
  for (int i = 0; i < 1000; ++i) text += "<PORTB></PORTB>";
  text += "</IO_MODULE>";
  auto a = avr_test::MakeAvr();
  LoadPartText(*a, text);
  int count = 0;
  for (avr::IO_Module* m = a->modules; m; m = m->next) ++count;
  EXPECT_EQ(count, avr::limits::kMaxModules);
}

// With 100000 nested elements, a skip that called itself once per level would need as many stack
// frames and could overflow the stack.
TEST(AvrPartDescription, SkipElementIsIterative) {
  std::string deep = "<A>";
  for (int i = 0; i < 100000; ++i) deep += "<B>";
  for (int i = 0; i < 100000; ++i) deep += "</B>";
  deep += "</A><MEMORY><EEPROM>5</EEPROM></MEMORY>";
  // Two characters on is right after "<A", the position behind the tag's name from which the skip
  // starts.
  const char* cursor = deep.c_str() + 2;
  avr::XmlSkipElement(cursor);
  EXPECT_EQ(std::string(cursor).substr(0, 1), ">") << "stops right after /A";
  // The same text through the loader: the unknown A is skipped and MEMORY behind it is read. The
  // size is 512 before the load, so 5 can only come from that element.
  auto a = avr_test::MakeAvr();
  LoadPartText(*a, deep);
  EXPECT_EQ(a->eepromSize, 5u);
}

TEST(AvrPartDescription, SecondLoadReplacesTheFirst) {
  auto a = avr_test::MakeAvr();
  // Captures the chip by reference, so each call counts the modules it has at that moment.
  auto modules = [&]() {
    int count = 0;
    for (avr::IO_Module* m = a->modules; m; m = m->next) ++count;
    return count;
  };
  ASSERT_TRUE(a->LoadPartDescriptionFile(avr_test::PartDescriptionPath("ATmega328P").c_str()));
  int first = modules();
  ASSERT_TRUE(a->LoadPartDescriptionFile(avr_test::PartDescriptionPath("ATmega328P").c_str()));
  int count = modules();
  // Loading the same part again gives the same count, so the old modules are taken out; if the new
  // ones were added to them, the count would double.
  EXPECT_EQ(count, first);
  EXPECT_GE(count, 6) << "three ports, the converter, the USART and the external interrupts at least";
  EXPECT_FALSE(a->LoadPartDescriptionFile(u"/nonexistent/ATmega0.xml"));
  EXPECT_EQ(modules(), count) << "a file that cannot be read changes nothing";

  const std::u16string notAPart = ScratchPath(u"not_a_part.xml");
  FILE* file = OpenFile(notAPart.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("<?xml version=\"1.0\"?><A></A><PART>", file);
  std::fclose(file);
  EXPECT_FALSE(a->LoadPartDescriptionFile(notAPart.c_str()));
  EXPECT_EQ(modules(), count) << "a file that is not a part changes nothing";
  // The pin count of the ATmega328P loaded before is still there after both refused loads.
  EXPECT_EQ(a->pinCount, 28);
  DeleteFileAt(notAPart.c_str());
}

// A damaged description is refused whole and the chip keeps the part it had; whole ones load.
TEST(AvrPartDescription, DamagedFilesAreRefusedAndWholeOnesLoad) {
  // The damaged texts are derived from the real part file with one replacement each, so a refusal
  // is due to that one change. In the flipped-bit rows the digit becomes "r": '2' is 0x32 and 'r'
  // is 0x72, which differ only in bit 6.
  const std::string part = ReadFileBytes(avr_test::PartDescriptionPath("ATmega328P"));
  ASSERT_GT(part.size(), 1000u);
  struct Case {
    const char* name;
    std::string text;
    // Only the package in use has to be whole. The same damaged TQFP count is refused when TQFP is
    // chosen and loads when null leaves the choice to the list, which starts with PDIP.
    const char* package;  // chosen before the load
    bool loads;
    // Compared only after a load that succeeds; rows that are refused carry 0 and are checked
    // against the earlier part instead.
    int32_t pins;
  } cases[] = {
      {"an empty part", "<PART></PART>", nullptr, false, 0},
      {"a closing tag of another name", "<PART><A></B></PART>", nullptr, false, 0},
      {"closed by </PARX>", Replaced(part, "</PART>", "</PARX>"), nullptr, false, 0},
      {"a pin count out of range", Replaced(part, "<NMB_PIN>28<", "<NMB_PIN>99999999999<"), nullptr, false, 0},
      {"a flipped bit in the pin count", Replaced(part, "<NMB_PIN>28<", "<NMB_PIN>r8<"), nullptr, false, 0},
      {"the other package's pin count damaged", Replaced(part, "<NMB_PIN>32<", "<NMB_PIN>r2<"), "TQFP", false, 0},
      {"no package list", Replaced(part, "<PACKAGES>[PDIP:TQFP]</PACKAGES>", ""), nullptr, false, 0},
      {"the part file", part, nullptr, true, 28},
      {"the part file, TQFP chosen", part, "TQFP", true, 32},
      {"the part file, PDIP whole beside a damaged TQFP", Replaced(part, "<NMB_PIN>32<", "<NMB_PIN>r2<"), nullptr,
       true, 28},
      {"the other part file", ReadFileBytes(avr_test::PartDescriptionPath("ATmega8")), nullptr, true, 28},
      {"a small whole part", "<PART><PACKAGE><PACKAGES>[P]</PACKAGES><P><NMB_PIN>1</NMB_PIN></P></PACKAGE></PART>",
       nullptr, true, 1},
  };
  const std::u16string path = ScratchPath(u"part_case.xml");
  for (const Case& c : cases) {
    auto a = avr_test::MakeAvr();
    // The chip starts as an ATmega8, while most damaged texts come from the ATmega328P. Both have
    // 28 pins, so the flash size is what tells them apart: 4096 words against 16384.
    ASSERT_TRUE(a->LoadPartDescriptionFile(avr_test::PartDescriptionPath("ATmega8").c_str()));
    const int modules = ModuleCount(*a);
    const uint32_t flashWords = a->flashWords;
    // A copy of the text, so the comparison after the load goes by content and does not depend on
    // the old pointer.
    const std::string pin1 = a->PinName(1);
    // The ATmega8 load has already filled in a package name. It is freed and replaced, so that
    // null really means no choice for the load under test.
    std::free(a->packageName);
    a->packageName = c.package ? strdup(c.package) : nullptr;
    FILE* file = OpenFile(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(c.text.data(), 1, c.text.size(), file);
    std::fclose(file);
    const bool loaded = a->LoadPartDescriptionFile(path.c_str());
    EXPECT_EQ(loaded, c.loads) << c.name;
    // The mismatch is already reported; the checks below assume that the outcome was the expected
    // one.
    if (loaded != c.loads) continue;
    if (loaded) {
      EXPECT_EQ(a->pinCount, c.pins) << c.name;
      ASSERT_NE(a->packageName, nullptr) << c.name;
      continue;
    }
    // From here on the load was refused, and the ATmega8's pins, modules, flash size and pin names
    // have to be as they were.
    EXPECT_EQ(a->pinCount, 28) << c.name;
    EXPECT_EQ(ModuleCount(*a), modules) << c.name;
    EXPECT_EQ(a->flashWords, flashWords) << c.name;
    EXPECT_EQ(std::string(a->PinName(1)), pin1) << c.name;
  }
  DeleteFileAt(path.c_str());
}

TEST(AvrPartDescription, PartFilesOfTheBuild) {
  struct Case {
    const char* device;
    const char* package;
    int32_t pins, vectors;
    // Flash is in words, so the 32 KiB of the ATmega328P are 16384. The SRAM figure also covers
    // the registers and I/O space below the memory: 2048 + 256 = 2304 there, and 1024 + 96 = 1120
    // for the ATmega8.
    uint32_t flashWords, eeprom, sram;
    int ports;
    // Depends on the package as well as the device: the same ATmega328P has PB5 on pin 19 in PDIP
    // and on pin 17 in TQFP.
    int32_t pb5Pin;
    const char* vectorName;
    // A word address. Vectors of the ATmega328P take two words each, so the ADC, the 22nd, is at
    // 21 * 2 = 0x2A; those of the ATmega8 take one, so the 4th is at 3.
    uint16_t vectorAddress;
  } cases[] = {
      {"ATmega328P", nullptr, 28, 26, 16384, 1024, 2304, 3, 19, "ADC", 0x002A},
      {"ATmega328P", "TQFP", 32, 26, 16384, 1024, 2304, 3, 17, "USART, RX", 0x0024},
      {"ATmega8", nullptr, 28, 19, 4096, 512, 1120, 3, 19, "TIMER2_COMP", 0x0003},
  };
  for (const Case& c : cases) {
    auto a = avr_test::MakeAvr();
    if (c.package) a->packageName = strdup(c.package);
    ASSERT_TRUE(a->LoadPartDescriptionFile(avr_test::PartDescriptionPath(c.device).c_str())) << c.device;
    EXPECT_EQ(a->pinCount, c.pins) << c.device;
    EXPECT_EQ(a->vectorCount, c.vectors) << c.device;
    EXPECT_EQ(a->flashWords, c.flashWords) << c.device;
    EXPECT_EQ(a->eepromSize, c.eeprom) << c.device;
    EXPECT_EQ(a->sramSize, c.sram) << c.device;
    EXPECT_EQ(a->FindPinByFunction("PB5"), c.pb5Pin) << c.device;
    EXPECT_EQ(a->FindVector(c.vectorName), c.vectorAddress) << c.device;
    int ports = 0, usarts = 0;
    for (avr::IO_Module* m = a->modules; m; m = m->next) {
      // The comparison adds 1 for a USART and 0 for any other module.
      usarts += dynamic_cast<avr::USART*>(m) != nullptr;
      auto* port = dynamic_cast<avr::Port*>(m);
      if (!port) continue;
      // A port lacking one of the three registers would still be counted, so each one is checked
      // here.
      EXPECT_TRUE(port->portRegister && port->ddrRegister && port->pinRegister) << c.device;
      ++ports;
    }
    EXPECT_EQ(ports, c.ports) << c.device;
    EXPECT_EQ(usarts, 1) << c.device;
  }
}

}  // namespace
