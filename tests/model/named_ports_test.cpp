// Port names a user gives: a typed name refused beside another port's alike, naming both, the free
// names offered to new ports, and ports stored alike renamed the later ones, with the word.
#include "model/named_ports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avr/port_mapping.h"
#include "blocks/script.h"
#include "comm/uart.h"
#include "model/macro.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "support/fixtures.h"
#include "support/stream_builder.h"

namespace {

std::vector<std::u16string> InputNames(const blk::Block& block) {
  std::vector<std::u16string> names;
  for (const blk::Input* input : block.inputs) names.push_back(input->name ? input->name : u"(none)");
  return names;
}

std::vector<std::u16string> OutputNames(const blk::Block& block) {
  std::vector<std::u16string> names;
  for (const blk::Output* output : block.outputs) names.push_back(output->name ? output->name : u"(none)");
  return names;
}

// A UART transmitter with the data inputs `names` (the line output "TX" its own).
blk::UARTTransmitter* TransmitterWithInputs(Scheme* scheme, std::initializer_list<const char16_t*> names) {
  auto* tx = static_cast<blk::UARTTransmitter*>(CreateBlock(scheme, "UARTTransmitter"));
  for (const char16_t* name : names) tx->AddDataInput(name, u"Вход данных");
  return tx;
}

// A script block with the inputs and outputs named.
blk::IScript* ScriptWithPorts(Scheme* scheme, std::initializer_list<const char16_t*> inputs,
                              std::initializer_list<const char16_t*> outputs) {
  auto* script = static_cast<blk::IScript*>(CreateBlock(scheme, "IScript"));
  script->SetInputCount(static_cast<int>(inputs.size()));
  script->SetOutputCount(static_cast<int>(outputs.size()));
  int i = 0;
  for (const char16_t* name : inputs) script->inputs[i++]->SetName(name);
  i = 0;
  for (const char16_t* name : outputs) script->outputs[i++]->SetName(name);
  return script;
}

}  // namespace

// A name typed for a UART block's data port: the same as another input's, or alike it (Latin "A"
// beside Cyrillic "А"; with a no-break space after it, which goes), is refused naming both; a character nobody sees
// is refused naming it; an empty name beside another unnamed input too. The port's own name, an
// input named as the line output, and an unnamed port alone pass; blanks at either end go.
TEST(NamedPorts, TypedNamesLikeAnotherPortsAreRefusedNamingBoth) {
  BuildBlockPalette();
  Scheme scheme;
  blk::UARTTransmitter* tx = TransmitterWithInputs(&scheme, {u"V", u"A", u"U"});
  struct Case {
    const char16_t* name;
    int32_t index;
    std::u16string refusal;
  };
  const Case cases[] = {
      {u"V", 2, u"Вход с названием \"V\" (латиница) уже существует!"},
      {u"V", -1, u"Вход с названием \"V\" (латиница) уже существует!"},
      {u"\u0410", 0, u"Название \"\u0410\" (кириллица) похоже на название входа \"A\" (латиница)!"},
      {u"V\u00A0", 2, u"Вход с названием \"V\" (латиница) уже существует!"},  // the blank typed after it goes
      {u"x\uFFFC", 2, u"Название входа не может содержать невидимый символ U+FFFC!"},
      {u"V", 0, u""},   // its own name again
      {u"TX", 2, u""},  // an output stands on the other side
      {u"", 2, u""},
      {u"W", 2, u""},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Utf8(blk::ReadTypedPortName(*tx, true, cases[i].index, cases[i].name).refusal), Utf8(cases[i].refusal))
        << "case " << i;
  // The blanks typed at either end go, the others are plain spaces.
  const blk::TypedPortName read = blk::ReadTypedPortName(*tx, true, 2, u" W\u00A01\u00A0");
  EXPECT_EQ(read.name, u"W 1");
  EXPECT_EQ(read.refusal, u"");
  tx->inputs[1]->SetName(nullptr);
  EXPECT_EQ(Utf8(blk::PortNameRefusal(*tx, true, 2, u"")), Utf8(u"Вход без названия уже существует!"));
  // A receiver's data outputs the same.
  auto* rx = static_cast<blk::UARTReceiver*>(CreateBlock(&scheme, "UARTReceiver"));
  rx->AddDataOutput(u"Y", nullptr);
  rx->AddDataOutput(u"Z", nullptr);
  EXPECT_EQ(Utf8(blk::PortNameRefusal(*rx, false, 1, u"\u03A5")),
            Utf8(u"Название \"\u03A5\" (греческий алфавит) похоже на название выхода \"Y\" (латиница)!"));
  EXPECT_EQ(blk::PortNameRefusal(*rx, false, 1, u"RX"), u"") << "the line input stands on the other side";
  // A block whose ports are its own has no rule.
  EXPECT_EQ(blk::PortNamingOf(CreateBlock(&scheme, "Point")), nullptr);
}

// Names offered to new ports pass the other ports' names by: the UART panel's count, a macro port's
// number left by a deletion, and an AVR port without a pin or on a pin another port has.
TEST(NamedPorts, NewPortsAreOfferedFreeNames) {
  BuildBlockPalette();
  Scheme scheme;
  // The second is Latin "Bxo" and Cyrillic "д3": it looks like "Вход3".
  blk::UARTTransmitter* tx = TransmitterWithInputs(&scheme, {u"Вход2", u"Bxo\u04343"});
  EXPECT_EQ(blk::FirstFreeNumberedPortName(*tx, true, -1, u"Вход%d", 2), u"Вход4");
  EXPECT_EQ(blk::FirstFreeNumberedPortName(*tx, false, -1, u"Выход%d", 1), u"Выход1");

  auto* avr = static_cast<blk::AVR*>(CreateBlock(&scheme, "AVR"));
  for (int32_t pin : {0, 0, 5, 5}) avr_ports::AddPort(*avr, true, pin);
  EXPECT_EQ(InputNames(*avr), (std::vector<std::u16string>{u"Вход", u"Вход_2", u"pin5", u"pin5_2"}));
}

// A scheme file whose blocks store ports alike opens, by the engine's reading, with them as stored;
// each later port of a pair then takes its name as shown numbered, or a free word where it shows
// nothing, and the word names each beside the earlier one with its block: a script's input "x"
// beside "x" and the object replacement character (which no script text can spell), two unnamed
// inputs, "x" twice, an output named as an input; a UART transmitter's two inputs "V" and two
// unnamed ones, inside a macro block too; the macro block's own two inputs "a"; an AVR block's two
// inputs "Вход". The first of each, the line output and ports alone stay.
TEST(NamedPorts, StoredPortsAlikeAreRenamedTheLaterOnesWithAWord) {
  BuildBlockPalette();
  Scheme stored;
  ScriptWithPorts(&stored, {u"x", u"x\uFFFC", u"y", nullptr, nullptr}, {u"z"});
  ScriptWithPorts(&stored, {u"x", u"x"}, {u"x", u"x_2"});
  TransmitterWithInputs(&stored, {u"V", u"U", u"V", nullptr, nullptr});
  auto* macro = static_cast<blk::Macro*>(CreateBlock(&stored, "Macro"));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(static_cast<blk::MacroInput*>(CreateBlock(macro->inner, "MacroInput"))->AttachAsNewPort());
    macro->inputs[i]->SetName(u"a");
  }
  TransmitterWithInputs(macro->inner, {u"V", u"V"});
  auto* avr = static_cast<blk::AVR*>(CreateBlock(&stored, "AVR"));
  avr->SetInputCount(2);
  for (blk::Input* input : avr->inputs) input->SetName(u"Вход");
  Scheme scheme;
  ASSERT_TRUE(LoadSchemeFileBytes(scheme, SchemeFileBytes(stored)));
  blk::Block* first = scheme.firstBlock;
  blk::Block* second = first->next;
  blk::Block* tx = second->next;
  blk::Block* loadedMacro = tx->next;
  blk::Block* innerTx = loadedMacro->GetInnerScheme()->firstBlock->next->next;
  blk::Block* loadedAvr = loadedMacro->next;
  EXPECT_EQ(InputNames(*first), (std::vector<std::u16string>{u"x", u"x\uFFFC", u"y", u"(none)", u"(none)"}))
      << "read as stored";

  // The editor's undo snapshot is taken at the call, once, while every name is as stored.
  std::vector<std::u16string> namesAtCall;
  const std::vector<blk::AlikePortRename> renamed =
      blk::RenameAlikePortsOfTree(&scheme, [&] { namesAtCall.push_back(first->inputs[1]->name); });
  EXPECT_EQ(namesAtCall, std::vector<std::u16string>{u"x\uFFFC"});
  EXPECT_EQ(InputNames(*first), (std::vector<std::u16string>{u"x", u"x_2", u"y", u"(none)", u"in"}));
  EXPECT_EQ(OutputNames(*first), std::vector<std::u16string>{u"z"});
  EXPECT_EQ(InputNames(*second), (std::vector<std::u16string>{u"x", u"x_3"})) << "x_2 is an output's";
  EXPECT_EQ(OutputNames(*second), (std::vector<std::u16string>{u"x_4", u"x_2"}));
  EXPECT_EQ(InputNames(*tx), (std::vector<std::u16string>{u"V", u"U", u"V_2", u"(none)", u"Вход"}));
  EXPECT_EQ(OutputNames(*tx), std::vector<std::u16string>{u"TX"});
  EXPECT_EQ(InputNames(*loadedMacro), (std::vector<std::u16string>{u"a", u"a_2"}));
  EXPECT_EQ(InputNames(*innerTx), (std::vector<std::u16string>{u"V", u"V_2"}));
  EXPECT_EQ(InputNames(*loadedAvr), (std::vector<std::u16string>{u"Вход", u"Вход_2"}));
  ASSERT_EQ(renamed.size(), 9u);
  EXPECT_EQ(Utf8(blk::AlikePortRenamesMessage(renamed)),
            Utf8(u"Названия входов и выходов блоков, которые не отличить от других входов и выходов того же блока, "
                 u"заменены: вход \"x\uFFFC\" (латиница; U+FFFC) рядом с входом \"x\" (латиница) на \"x_2\" в блоке "
                 u"\"Блок на основе iScript\" (1-й блок схемы), "
                 u"вход \"\" рядом с входом \"\" на \"in\" в блоке \"Блок на основе iScript\" (1-й блок схемы), "
                 u"вход \"x\" (латиница) рядом с входом \"x\" (латиница) на \"x_3\" в блоке \"Блок на основе iScript\" "
                 u"(2-й блок схемы), "
                 u"выход \"x\" (латиница) рядом с входом \"x\" (латиница) на \"x_4\" в блоке \"Блок на основе iScript\" "
                 u"(2-й блок схемы), "
                 u"вход \"V\" (латиница) рядом с входом \"V\" (латиница) на \"V_2\" в блоке \"UART-передатчик\" "
                 u"(3-й блок схемы), "
                 u"вход \"\" рядом с входом \"\" на \"Вход\" в блоке \"UART-передатчик\" (3-й блок схемы), "
                 u"вход \"a\" (латиница) рядом с входом \"a\" (латиница) на \"a_2\" в блоке \"Макроблок\" "
                 u"(4-й блок схемы), "
                 u"вход \"V\" (латиница) рядом с входом \"V\" (латиница) на \"V_2\" в блоке \"UART-передатчик\" "
                 u"(3-й блок макроблока \"Макроблок\", 4-й блок схемы), "
                 u"вход \"Вход\" (кириллица) рядом с входом \"Вход\" (кириллица) на \"Вход_2\" в блоке "
                 u"\"Микропроцессор AVR\" (5-й блок схемы)!"));
  EXPECT_TRUE(blk::RenameAlikePortsOfTree(&scheme, [&] { namesAtCall.clear(); }).empty()) << "no two alike left";
  EXPECT_EQ(namesAtCall.size(), 1u) << "nothing changed, no call";
}

// Of a script's ports stored alike, the one its text reads keeps its name, so that the script
// computes what it did: of two inputs "x" the later (a global defined later is found first), of an
// input and an output "y" the output; a port the text reads nowhere, or of two the first, gives
// way as before. A name given is one the text does not mention ("x_2" read as nothing in the file
// would read the renamed input; the word for an unnamed input, "in", likewise). Latin "x" and
// Cyrillic "х" both read: the later is renamed in the text's code and comments too, its strings
// left as they are, and the word says so.
TEST(NamedPorts, OfScriptPortsAlikeTheOneTheTextReadsKeepsItsName) {
  BuildBlockPalette();
  const struct Case {
    std::initializer_list<const char16_t*> inputs, outputs;
    const char* text;
    std::vector<std::u16string> inputsGiven, outputsGiven;
    const char* textGiven;
  } cases[] = {
      {{u"x", u"x"}, {u"a", u"b"}, "a = x * 2 + 1; b = x_2 * 10 - x;", {u"x_3", u"x"}, {u"a", u"b"}, nullptr},
      {{u"y"}, {u"y"}, "y = y + 1;", {u"y_2"}, {u"y"}, nullptr},
      {{u"x", u"x"}, {u"a"}, "a = 1;", {u"x", u"x_2"}, {u"a"}, nullptr},
      {{u"x", u"\u0445"}, {u"a"}, "a = \xF5;", {u"x_2", u"\u0445"}, {u"a"}, nullptr},
      {{nullptr, nullptr}, {u"a"}, "a = in;", {u"(none)", u"in_2"}, {u"a"}, nullptr},
      {{u"x", u"\u0445"},
       {u"a"},
       "// \xF5\r\na = x + \xF5; s = '\xF5';",
       {u"x", u"\u0445_2"},
       {u"a"},
       "// \xF5_2\r\na = x + \xF5_2; s = '\xF5';"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Scheme scheme;
    blk::IScript* script = ScriptWithPorts(&scheme, c.inputs, c.outputs);
    ASSERT_TRUE(script->SetText(c.text));
    const std::vector<blk::AlikePortRename> renamed = blk::RenameAlikePortsOfTree(&scheme);
    EXPECT_EQ(InputNames(*script), c.inputsGiven) << "case " << i;
    EXPECT_EQ(OutputNames(*script), c.outputsGiven) << "case " << i;
    EXPECT_STREQ(script->scriptText, c.textGiven ? c.textGiven : c.text) << "case " << i;
    ASSERT_EQ(renamed.size(), 1u) << "case " << i;
    EXPECT_EQ(renamed[0].followed, c.textGiven != nullptr) << "case " << i;
    if (c.textGiven) {
      EXPECT_EQ(Utf8(blk::AlikePortRenamesMessage(renamed)),
                Utf8(u"Названия входов и выходов блоков, которые не отличить от других входов и выходов того же "
                     u"блока, заменены: вход \"х\" (кириллица) рядом с входом \"x\" (латиница) на \"х_2\" в блоке "
                     u"\"Блок на основе iScript\" (1-й блок схемы) и в его тексте!"));
    }
  }
}
