// The example scheme with every standard block (see all_blocks_example.h).
#include "support/all_blocks_example.h"

#include <algorithm>
#include <cstring>

#include "blocks/arithmetic.h"
#include "blocks/comment.h"
#include "blocks/counters.h"
#include "blocks/discrete.h"
#include "blocks/generators.h"
#include "blocks/logic.h"
#include "blocks/nonlinear.h"
#include "blocks/tables.h"
#include "comm/uart.h"
#include "model/macro.h"
#include "model/points.h"
#include "support/block_harness.h"
#include "support/fixtures.h"

namespace {

// Classes of other subsystems and the structural ones, added apart below.
const char* const kNotStandard[] = {"Point", "LinkPoint", "Comment", "Macro", "MacroInput", "MacroOutput", "IScript",
                                    "Fuzzy", "DLLBlock", "AVR", "UARTTransmitter", "UARTReceiver"};
// Rows of blocks this wide at most, blocks 40 pixels apart (room for the connectors and names).
constexpr int32_t kRowWidth = 1000;
constexpr int32_t kGap = 40;
constexpr int32_t kMargin = 40;
// The height the program fits to the example's comment (five lines of its font in 150 pixels);
// the engine measures no text, so the example states it and a save in the program keeps it.
constexpr int32_t kCommentHeight = 70;

bool IsStandard(const char* className) {
  for (const char* other : kNotStandard)
    if (std::strcmp(other, className) == 0) return false;
  return true;
}

template <typename T>
T* Make(BlockHarness& h, const char* className, std::initializer_list<const char16_t*> texts = {}) {
  auto* block = static_cast<T*>(h.Create(className));
  BlockHarness::SetTexts(block, texts);
  return block;
}

void SetTable(blk::PointTable& table, std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows) {
  table.SetCount(static_cast<int32_t>(rows.size()));
  int32_t i = 0;
  for (const auto& row : rows) table.SetTexts(i++, row.first, row.second);
}

void AddVariants(BlockHarness& h) {
  // Relays with thresholds below, at and above zero.
  for (const char16_t* threshold : {u"-0.3", u"0", u"0.3"}) Make<blk::Block>(h, "Relay2", {u"1", u"-1", threshold});
  // Relay3: R, L, b, a.
  for (auto ab : {std::pair<const char16_t*, const char16_t*>{u"0.5", u"0"}, {u"0.5", u"0.2"}, {u"-0.2", u"-0.5"},
                  {u"0", u"-0.5"}})
    Make<blk::Block>(h, "Relay3", {u"1", u"-1", ab.first, ab.second});
  // HistRelay2: R, L, b, a.
  for (auto ba : {std::pair<const char16_t*, const char16_t*>{u"0", u"-0.5"}, {u"0.5", u"0.2"}, {u"-0.2", u"-0.5"},
                  {u"0.1", u"0"}})
    Make<blk::Block>(h, "HistRelay2", {u"1", u"-1", ba.first, ba.second});
  // HistRelay3: R, L, right switch-on and release, left switch-on and release.
  Make<blk::Block>(h, "HistRelay3", {u"1", u"-1", u"0.75", u"0.5", u"0.05", u"0.1"});
  Make<blk::Block>(h, "HistRelay3", {u"1", u"-1", u"0", u"-0.1", u"-0.75", u"-0.5"});
  Make<blk::Block>(h, "HistRelay3", {u"1", u"-1", u"-0.2", u"-0.3", u"-0.75", u"-0.5"});
  // Quantizer rounding modes 1 to 3 (mode 0 is the standard block).
  for (int mode = 1; mode <= 3; ++mode) Make<blk::Quant>(h, "Quant")->rounding = mode;
  // Limit (U, L) and dead zone (a, b) with a bound at zero.
  Make<blk::Block>(h, "LimitBlock", {u"1", u"0"});
  Make<blk::Block>(h, "LimitBlock", {u"0", u"-1"});
  Make<blk::Block>(h, "DeadZoneBlock", {u"0", u"1"});
  Make<blk::Block>(h, "DeadZoneBlock", {u"-1", u"0"});
  // Square wave and triangle: Y1, T1, Y2, T2, repeating or not, T2 as small as the check lets it
  // be (0 for the triangle; the square wave refuses less than 1e-12), falling.
  for (const char* name : {"MeanderGenerator", "TriangleGenerator"}) {
    const char16_t* shortest = std::strcmp(name, "MeanderGenerator") == 0 ? u"1e-12" : u"0";
    Make<blk::TwoLevelGenerator>(h, name, {u"0", u"0.5", u"1", u"0.5"})->repeat = false;
    Make<blk::TwoLevelGenerator>(h, name, {u"0", u"0.5", u"1", shortest})->repeat = false;
    Make<blk::TwoLevelGenerator>(h, name, {u"0", u"0.5", u"1", shortest});
    Make<blk::TwoLevelGenerator>(h, name, {u"1", u"0.3", u"0", u"0.7"});
  }
  // Counter in binary mode; coder, decoder and gates with five ports.
  auto* counter = Make<blk::Counter>(h, "Counter");
  counter->binary = true;
  counter->ConfigureOutputs();
  auto* coder = Make<blk::Coder>(h, "Coder");
  coder->SetInputCount(5);
  coder->ConfigureOutputs();
  auto* decoder = Make<blk::Decoder>(h, "Decoder");
  decoder->SetOutputCount(5);
  decoder->ConfigureInputs();
  for (const char* gate : {"AndBlock", "AndNotBlock", "OrBlock", "OrNotBlock"})
    Make<blk::MultiInputBlock>(h, gate)->SetInputCount(5);
  // Digital links in floating-point mode.
  for (const char* name : {"DigitalProportional", "DigitalIntegral", "DigitalDifferential", "DigitalAperiodic"})
    Make<blk::DigitalBlock>(h, name, {u"2.5"})->integerMode = false;
  // Tables: one-sided linear, symmetric from a point at zero, and one with an infinite cell (left
  // out of the sketch).
  auto* oneSided = Make<blk::TabletNonlinear>(h, "TabletNonlinear");
  oneSided->symmetric = false;
  oneSided->linear = true;
  SetTable(oneSided->table, {{u"-1", u"-0.5"}, {u"0", u"0.2"}, {u"1", u"1"}});
  auto* fromZero = Make<blk::TabletNonlinear>(h, "TabletNonlinear");
  SetTable(fromZero->table, {{u"0", u"0.3"}, {u"0.5", u"0.6"}, {u"1", u"1"}});
  auto* failing = Make<blk::TabletNonlinear>(h, "TabletNonlinear");
  failing->symmetric = false;
  SetTable(failing->table, {{u"0", u"0"}, {u"0.5", u"1e308*1e308"}, {u"1", u"1"}});
  // Sines at 5 Hz, 50 kHz and 0.5 Hz (the run's step follows the fastest: a higher frequency
  // would ask the delay link for more memory than it may take).
  for (const char16_t* f : {u"5", u"50000", u"0.5"}) Make<blk::Block>(h, "SinGenerator", {f});
  // A comment of several lines.
  auto* comment = Make<blk::Comment>(h, "Comment");
  comment->SetText(u"Пример схемы:\r\nкаждый стандартный блок\r\nи варианты его картинки");
  comment->height = kCommentHeight;
}

void LayOutInRows(Scheme& scheme) {
  int32_t x = kMargin, y = kMargin, rowHeight = 0;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next) {
    if (x + b->width > kRowWidth && x > kMargin) {
      x = kMargin;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    b->x = x;
    b->y = y;
    x += b->width + kGap;
    rowHeight = std::max(rowHeight, b->height);
  }
}

}  // namespace

void BuildAllBlocksExample(BlockHarness& h) {
  for (const char* className : RegisteredBlockClasses()) {
    if (!IsStandard(className)) continue;
    blk::Block* block = h.Create(className);
    if (auto* table = dynamic_cast<blk::TabletNonlinear*>(block)) table->InsertDefaultPoints();
    if (auto* table = dynamic_cast<blk::TabletGenerator*>(block)) table->InsertDefaultPoints();
  }
  AddVariants(h);

  auto* point = static_cast<blk::Point*>(h.Create("Point"));
  point->SetName(u"Выход");
  h.Create("LinkPoint");
  auto* macro = static_cast<blk::Macro*>(h.Create("Macro"));
  auto* in = static_cast<blk::MacroInput*>(CreateBlock(macro->inner, "MacroInput"));
  in->AttachAsNewPort();
  auto* out = static_cast<blk::MacroOutput*>(CreateBlock(macro->inner, "MacroOutput"));
  out->AttachAsNewPort();
  BlockHarness::Connect(in, 0, out, 0);
  in->x = 20;
  in->y = 20;
  out->x = 160;
  out->y = 20;
  // The UART ends, each as a block placed by the user starts: a data port and a packet.
  static_cast<blk::UARTTransmitter*>(h.Create("UARTTransmitter"))->AddDefaultPortsAndPacket();
  static_cast<blk::UARTReceiver*>(h.Create("UARTReceiver"))->AddDefaultPortsAndPacket();

  LayOutInRows(h.scheme);
  int32_t id = 0;
  for (blk::Block* b = h.scheme.firstBlock; b; b = b->next) b->id = ++id;
  id = 0;
  for (blk::Block* b = macro->inner->firstBlock; b; b = b->next) b->id = ++id;
}

std::u16string AllBlocksExamplePath() { return FixturePath("../../examples/all_blocks.dalv"); }
