// The debugger's I/O tree from small part descriptions: modules, registers and bits, pictures
// shared by path, addresses kept within the data space ("$25" reads as 0), DISPLAY_BITS N, a bit
// named before the register's address, and texts that end early.
#include "avr/io_tree.h"

#include <gtest/gtest.h>

#include <string>

TEST(IoTree, ModulesRegistersAndBits) {
  const char* text =
      "<AVRPART><IO_MODULE><MODULE_LIST>PORTB</MODULE_LIST>"
      "<PORTB><ICON>io_cpu.bmp</ICON><ID>PORTB</ID>"
      "<PORTB><MEM_ADDR>0x25</MEM_ADDR><ICON>register.bmp</ICON>"
      "<BIT0><NAME>PORTB0</NAME></BIT0><BIT7><NAME>PORTB7</NAME></BIT7></PORTB>"
      "<DDRB><BIT1><NAME>DDB1</NAME></BIT1><MEM_ADDR>36</MEM_ADDR></DDRB>"
      "<PINB><DISPLAY_BITS>N</DISPLAY_BITS><MEM_ADDR>$25</MEM_ADDR><BIT2><NAME>PINB2</NAME></BIT2></PINB>"
      "<FAR><MEM_ADDR>0x900</MEM_ADDR><BIT3/></FAR>"
      "</PORTB><EMPTY/><CPU><ICON>io_cpu.bmp</ICON></CPU></IO_MODULE></AVRPART>";
  // 0x900 is the size of the data space, so valid addresses end at 0x8FF; the folder is put in
  // front of the picture names.
  IoTree tree = ReadIoTree(text, 0x900, u"Z:\\avr\\");
  ASSERT_EQ(tree.modules.size(), 2u) << "an empty element is no module";
  const IoTreeRow& port = tree.modules[0];
  EXPECT_EQ(port.text, u"PORTB");
  ASSERT_EQ(port.children.size(), 4u);
  const IoTreeRow& portb = port.children[0];
  EXPECT_EQ(portb.address, 0x25);
  // One bit for each named bit element: 0 and 7 give 0x01 + 0x80 = 0x81.
  EXPECT_EQ(portb.namedBits, 0x81);
  ASSERT_EQ(portb.children.size(), 2u);
  EXPECT_EQ(portb.children[1].text, u"7  PORTB7");
  EXPECT_EQ(portb.children[1].address, 0x25);
  const IoTreeRow& ddrb = port.children[1];
  // Numbers without the 0x prefix are decimal; 36 is 0x24.
  EXPECT_EQ(ddrb.address, 36);
  // A bit row takes the address known when it is read, and a MEM_ADDR that follows does not reach
  // back to it.
  EXPECT_EQ(ddrb.children[0].address, -1) << "the bit came before the register's address";
  const IoTreeRow& pinb = port.children[2];
  EXPECT_EQ(pinb.address, 0) << "\"$25\" reads as 0";
  EXPECT_TRUE(pinb.children.empty()) << "DISPLAY_BITS N";
  // DISPLAY_BITS N suppresses the rows, yet bit 2 is still counted as named.
  EXPECT_EQ(pinb.namedBits, 0x04);
  const IoTreeRow& far = port.children[3];
  EXPECT_EQ(far.address, -1) << "beyond the data space";
  EXPECT_EQ(far.namedBits, 0x08) << "an empty bit still counts as named";
  EXPECT_TRUE(far.children.empty());
  // Three ICON elements name two different files, so the list holds two pictures and the CPU
  // module reuses index 0.
  ASSERT_EQ(tree.images.size(), 2u);
  EXPECT_EQ(tree.images[0], u"Z:\\avr\\io_cpu.bmp");
  EXPECT_EQ(port.image, 0);
  EXPECT_EQ(portb.image, 1);
  EXPECT_EQ(tree.modules[1].image, 0) << "one picture per path";
}

TEST(IoTree, TextsThatEndEarly) {
  // Texts cut at different depths: nothing at all, an empty list, and breaks inside an address, a
  // name and a tag. Reading has to come to an end, with one module at most.
  for (const char* text : {"", "<IO_MODULE/>", "<IO_MODULE>", "<IO_MODULE><PORTB><PORTB><MEM_ADDR>0x2",
                           "<IO_MODULE><PORTB><PORTB><BIT0><NAME>x", "<IO_MODULE><A><B <C <D"}) {
    IoTree tree = ReadIoTree(text, 0x900, u"");
    EXPECT_LE(tree.modules.size(), 1u) << text;
  }
  std::string unclosed = "<IO_MODULE><M>";
  // A hundred thousand tags opened inside one another without a closing one: the reader must get
  // through this depth and still return the single module M.
  for (int i = 0; i < 100000; ++i) unclosed += "<R";
  IoTree tree = ReadIoTree(unclosed.c_str(), 0x900, u"");
  EXPECT_EQ(tree.modules.size(), 1u);
  // A null text gives an empty tree.
  EXPECT_EQ(ReadIoTree(nullptr, 0, u"").modules.size(), 0u);
}

// The register names of the tree replace the last ones among the map's symbols, which keep their
// order: only registers that show a byte are named.
TEST(IoTree, RegisterNamesReplaceTheLastOnes) {
  // Register names and other kinds are mixed on purpose, to show that the old names leave from
  // between the entries that stay.
  avr::MapSymbolTable symbols;
  ASSERT_TRUE(symbols.Add(avr::kSymbolRegisterName, "OLD1", 0x23));
  ASSERT_TRUE(symbols.Add(avr::kSymbolRegister, "temp", 16));
  ASSERT_TRUE(symbols.Add(avr::kSymbolRegisterName, "OLD2", 0x24));
  ASSERT_TRUE(symbols.Add(avr::kSymbolData, "counter", 0x100));
  const char* text =
      "<IO_MODULE><PORTB><PORTB><MEM_ADDR>0x25</MEM_ADDR><BIT1><NAME>PB1</NAME></BIT1></PORTB>"
      "<DDRB><MEM_ADDR>$</MEM_ADDR></DDRB><FAR><MEM_ADDR>0x900</MEM_ADDR></FAR></PORTB></IO_MODULE>";
  const IoTree tree = ReadIoTree(text, 0x900, u"");
  for (int round = 0; round < 2; ++round) {  // a second rebuild finds its own names and replaces them
    // Removes the entries of the register-name kind, keeps the others in order and appends the
    // tree's names. PORTB appears once, for the register and not for its module; DDRB's "$" reads
    // as address 0 and is still named, while FAR at 0x900 shows no byte and is left out.
    ReplaceIoSymbols(symbols, tree);
    struct Expected {
      int32_t kind;
      const char* name;
      int32_t value;
    } expected[] = {{avr::kSymbolRegister, "temp", 16},
                    {avr::kSymbolData, "counter", 0x100},
                    {avr::kSymbolRegisterName, "PORTB", 0x25},
                    {avr::kSymbolRegisterName, "DDRB", 0}};
    // Stops the test on a wrong count, since the loop below reads four entries.
    ASSERT_EQ(symbols.count, 4) << round;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(symbols.entries[i].kind, expected[i].kind) << round << " " << i;
      EXPECT_STREQ(symbols.entries[i].name, expected[i].name) << round << " " << i;
      EXPECT_EQ(symbols.entries[i].value, expected[i].value) << round << " " << i;
    }
  }
}
