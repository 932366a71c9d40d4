// Schemes stored with names alike (see alike_schemes.h).
#include "support/alike_schemes.h"

#include <string>
#include <vector>

#include "avr/avr_block.h"
#include "avr/hex.h"
#include "blocks/script.h"
#include "comm/uart.h"
#include "model/format.h"
#include "model/macro.h"
#include "model/points.h"
#include "model/random.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/text.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/stream_builder.h"

namespace {

blk::Point* NamedPoint(Scheme* scheme, const char16_t* name) {
  auto* point = static_cast<blk::Point*>(CreateBlock(scheme, "Point"));
  point->SetName(name);
  return point;
}

blk::Block* Constant(Scheme* scheme, const char16_t* value) {
  blk::Block* source = CreateBlock(scheme, "IdentityGenerator");
  BlockHarness::SetTexts(source, {value});
  return source;
}

// Port names alike one another, and names a script's text may read: Latin "x" (twice, to be drawn
// more often), Cyrillic "х", "x" with the object replacement character or a no-break space after
// it, the numbered form a rename gives, Latin "y" and Cyrillic "у", the script's word for an
// unnamed input, the scheme variable "k"; and no name at all.
const char16_t* const kPortNames[] = {u"x",  u"x",  u"\u0445", u"x\uFFFC", u"x\u00A0", u"x_2", u"y",
                                      u"\u0443", u"in", u"k",  nullptr,  u""};
// The names the texts read (Windows-1251): the same set, and the forms later renames would take.
const char* const kTextNames[] = {"x", "\xF5", "x_2", "x_3", "y", "\xF3", "in", "in_2", "k", "out"};
// View point names: Latin "y" (twice), Cyrillic "у", "y" with the Braille blank, the letters a
// rename gives first, and none.
const char16_t* const kPointNames[] = {u"y", u"y", u"\u0443", u"y\u2800", u"A", u"B", nullptr};

class Draw {
 public:
  explicit Draw(uint32_t seed) : rand_(seed) {}
  int Below(int n) { return rand_.Next() % n; }
  bool OneIn(int n) { return Below(n) == 0; }
  template <typename T, size_t N>
  T From(T const (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

 private:
  RandSequence rand_;
};

// A source of a random kind: a sine of some kHz (it changes within the run) or a constant.
blk::Block* RandomSource(Scheme* scheme, Draw& draw) {
  if (draw.OneIn(3)) return Constant(scheme, FormatString(u"%d", draw.Below(9) - 4).c_str());
  blk::Block* sine = CreateBlock(scheme, "SinGenerator");
  BlockHarness::SetTexts(sine, {FormatString(u"%d", 500 + draw.Below(4500)).c_str(),
                                FormatString(u"%d", draw.Below(360)).c_str()});
  return sine;
}

// Statements assigning sums of names to names, a comment and a string that mention names, in the
// loop every script runs.
std::string RandomScriptText(Draw& draw) {
  std::string text = "// " + std::string(draw.From(kTextNames)) + " /* " + draw.From(kTextNames) + " */\r\n";
  text += "while (true) {\r\n";
  const int statements = 1 + draw.Below(4);
  for (int i = 0; i < statements; ++i) {
    text += std::string("  ") + draw.From(kTextNames) + " = " + draw.From(kTextNames) + " * " +
            std::to_string(1 + draw.Below(9)) + " + " + draw.From(kTextNames) + " - " + std::to_string(draw.Below(5)) +
            ";\r\n";
  }
  if (draw.OneIn(3)) text += std::string("  s = \"") + draw.From(kTextNames) + "\";\r\n";
  text += "  sync();\r\n}\r\n";
  return text;
}

void AddRandomScript(Scheme* scheme, Draw& draw) {
  auto* script = static_cast<blk::IScript*>(CreateBlock(scheme, "IScript"));
  script->SetInputCount(1 + draw.Below(4));
  script->SetOutputCount(1 + draw.Below(3));
  for (blk::Input* input : script->inputs) input->SetName(draw.From(kPortNames));
  for (blk::Output* output : script->outputs) output->SetName(draw.From(kPortNames));
  script->SetText(RandomScriptText(draw).c_str());
  for (int32_t i = 0; i < script->InputCount(); ++i) BlockHarness::Connect(RandomSource(scheme, draw), 0, script, i);
  for (int32_t i = 0; i < script->OutputCount(); ++i)
    BlockHarness::Connect(script, i, NamedPoint(scheme, draw.From(kPointNames)), 0);
}

// A macro block whose two inputs are named alike, each read inside by a view point named alike,
// the first also led out to a view point outside.
void AddRandomMacro(Scheme* scheme, Draw& draw) {
  auto* macro = static_cast<blk::Macro*>(CreateBlock(scheme, "Macro"));
  blk::MacroOutput* out = new blk::MacroOutput(macro->inner);
  macro->ClaimOutputPort(out, 0);
  for (int32_t i = 0; i < 2; ++i) {
    auto* in = new blk::MacroInput(macro->inner);
    macro->ClaimInputPort(in, i);
    macro->inputs[static_cast<size_t>(i)]->SetName(draw.From(kPortNames));
    BlockHarness::Connect(in, 0, NamedPoint(macro->inner, draw.From(kPointNames)), 0);
    if (i == 0) BlockHarness::Connect(in, 0, out, 0);
    BlockHarness::Connect(RandomSource(scheme, draw), 0, macro, i);
  }
  macro->UpdateHeight();
  BlockHarness::Connect(macro, 0, NamedPoint(scheme, draw.From(kPointNames)), 0);
}

// A UART transmitter sending one of its two data inputs, named alike, to a receiver with two data
// outputs named alike, which view points read.
void AddRandomUartPair(Scheme* scheme, Draw& draw) {
  auto* tx = static_cast<blk::UARTTransmitter*>(CreateBlock(scheme, "UARTTransmitter"));
  auto* rx = static_cast<blk::UARTReceiver*>(CreateBlock(scheme, "UARTReceiver"));
  tx->line.baud = rx->line.baud = 19200;
  for (int i = 0; i < 2; ++i) {
    blk::Input* input = tx->AddDataInput(draw.From(kPortNames), u"Вход данных");
    BlockHarness::Connect(Constant(scheme, FormatString(u"%d", 1 + draw.Below(250)).c_str()), 0, tx,
                          static_cast<int>(input->index));
    blk::Output* output = rx->AddDataOutput(draw.From(kPortNames), u"Выход данных");
    BlockHarness::Connect(rx, static_cast<int>(output->index), NamedPoint(scheme, draw.From(kPointNames)), 0);
  }
  tx->AddBytePacket(true, u"Отправка байта", 1e-4, draw.Below(2));
  rx->AddBytePacket(false, u"Прием байта", 1e-4, draw.Below(2));
  BlockHarness::Connect(tx, 0, rx, 0);
}

// An AVR block running the firmware that toggles PB1, its two outputs on that pin named alike.
void AddRandomAvr(Scheme* scheme, Draw& draw) {
  auto* avr = static_cast<blk::AVR*>(CreateBlock(scheme, "AVR"));
  avr->modelName = CopyString(u"ATmega328P");
  if (!avr->LoadPartDescription()) return;  // no part description beside the program: a block that runs nothing
  const std::string hex = ReadFileBytes(FixturePath("avr/toggle.hex"));
  avr::LoadHexText(*avr->avr, hex.data(), hex.size());
  avr->SetOutputCount(2);
  for (blk::Output* output : avr->outputs) {
    output->SetName(draw.From(kPortNames));
    output->SetDescription(u"PB1,OC1A,PCINT1");
  }
  for (int32_t i = 0; i < 2; ++i) BlockHarness::Connect(avr, i, NamedPoint(scheme, draw.From(kPointNames)), 0);
}

}  // namespace

void BuildAlikeNamesScheme(Scheme& scheme) {
  BuildBlockPalette();
  blk::Block* sine = CreateBlock(&scheme, "SinGenerator");
  BlockHarness::SetTexts(sine, {u"0.2", u"30", u"4"});
  blk::Block* five = Constant(&scheme, u"5");
  auto* script = static_cast<blk::IScript*>(CreateBlock(&scheme, "IScript"));
  script->SetInputCount(2);
  script->SetOutputCount(2);
  script->inputs[0]->SetName(u"x");
  script->inputs[1]->SetName(u"x");
  script->outputs[0]->SetName(u"a");
  script->outputs[1]->SetName(u"b");
  script->SetText("while (true)\r\n{\r\n    a = x * 2 + 1;\r\n    b = x_2 * 10 - x;\r\n    sync();\r\n}\r\n");
  BlockHarness::Connect(sine, 0, script, 0);
  BlockHarness::Connect(five, 0, script, 1);
  BlockHarness::Connect(script, 0, NamedPoint(&scheme, u"a"), 0);
  BlockHarness::Connect(script, 1, NamedPoint(&scheme, u"b"), 0);
  const char16_t* const points[][2] = {{u"y", u"1"}, {u"y", u"2"}, {u"\u0443", u"3"}};
  for (const auto& p : points) BlockHarness::Connect(Constant(&scheme, p[1]), 0, NamedPoint(&scheme, p[0]), 0);
}

std::string RandomAlikeSchemeFile(uint32_t seed) {
  BuildBlockPalette();
  Draw draw(seed);
  Scheme scheme;
  scheme.variables->Append(u"k", 3.0);
  const int scripts = 1 + draw.Below(2);
  for (int i = 0; i < scripts; ++i) AddRandomScript(&scheme, draw);
  for (int i = draw.Below(3); i > 0; --i) BlockHarness::Connect(RandomSource(&scheme, draw), 0,
                                                               NamedPoint(&scheme, draw.From(kPointNames)), 0);
  if (draw.OneIn(3)) AddRandomMacro(&scheme, draw);
  if (draw.OneIn(4)) AddRandomUartPair(&scheme, draw);
  if (draw.OneIn(6)) AddRandomAvr(&scheme, draw);
  return SchemeFileBytes(scheme);
}

std::vector<std::vector<double>> PointRows(Scheme& root) {
  std::vector<std::vector<double>> rows;
  if (root.Check() || root.Reset(kAlikeSchemeStep)) return rows;
  ArrayOf<blk::Point*> points;
  root.CollectPoints(points);
  for (int tick = 0; tick < kAlikeSchemeTicks; ++tick) {
    root.Tick(kAlikeSchemeStep);
    std::vector<double>& row = rows.emplace_back();
    for (int64_t i = 0; i < points.count; ++i) row.push_back(points.items[i]->GetValue());
  }
  return rows;
}
