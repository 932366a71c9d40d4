// The renaming of ports stored alike, as the program's open runs it (model/named_ports.h), at 4 000
// and 16 000 ports of one block all stored under one name: a script block's inputs (each name given
// also checked by the script's own rule) and a UART transmitter's data inputs; and a script block
// whose inputs are pairs of Latin "a1" and Cyrillic "а1" … that its text reads all, so that every
// later one of a pair is renamed in the text too. Each prints the time per port at 16 000 over that
// at 4 000: about 1 when the cost is linear, about 4 when each rename met every port stored under
// the name or went through the whole text (a hostile file would then hold the open for minutes).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/growth.h"
#include "bench/thread_clock.h"
#include "blocks/script.h"
#include "comm/uart.h"
#include "model/named_ports.h"
#include "model/registry.h"
#include "model/scheme.h"

namespace {

enum Subject { kUartAllV, kScriptAllV, kScriptPairsRead };

// The script block of `count` inputs named in Latin/Cyrillic pairs ("a1", "а1", "a2" …) under a text
// that reads them all.
void NamePairsRead(blk::IScript& script, int count) {
  script.SetInputCount(count);
  std::string text = "y = 0";
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(i / 2);
    const std::u16string name = (i % 2 ? u"\u0430" : u"a") + std::u16string(number.begin(), number.end());
    script.inputs[static_cast<size_t>(i)]->SetName(name.c_str());
    text += (i % 2 ? " + \xE0" : " + a") + number;
  }
  script.SetText((text + ";").c_str());
}

// Seconds of the rename of a scheme holding one block of `count` inputs; negative when not every
// later one alike was renamed.
double TimeRename(Subject subject, int count) {
  Scheme scheme;
  blk::Block* block = CreateBlock(&scheme, subject == kUartAllV ? "UARTTransmitter" : "IScript");
  if (subject == kUartAllV) {
    for (int i = 0; i < count; ++i) static_cast<blk::UARTTransmitter*>(block)->AddDataInput(u"V", nullptr);
  } else if (subject == kScriptAllV) {
    static_cast<blk::IScript*>(block)->SetInputCount(count);
    for (blk::Input* input : block->inputs) input->SetName(u"V");
  } else {
    NamePairsRead(*static_cast<blk::IScript*>(block), count);
  }
  SettleHeap();
  const double start = ThreadSeconds();
  const size_t renamed = blk::RenameAlikePortsOfTree(&scheme).size();
  const double seconds = ThreadSeconds() - start;
  return renamed == static_cast<size_t>(subject == kScriptPairsRead ? count / 2 : count - 1) ? seconds : -1;
}

// Argument: a Subject.
void BM_AlikePortRenamesGrowth(benchmark::State& state) {
  BuildBlockPalette();
  constexpr int kSmall = 4000, kLarge = 16000;
  const Subject subject = static_cast<Subject>(state.range(0));
  const GrowthTimes growth =
      MeasureGrowth(state, kSmall, kLarge, "port", [subject](int count) { return TimeRename(subject, count); });
  const char* const kNames[] = {"UART transmitter, inputs all \"V\"", "script block, inputs all \"V\"",
                                "script block, Latin and Cyrillic pairs its text reads"};
  std::printf("%s: %d %.4f s, %d %.4f s, per port x%.2f\n", kNames[subject], kSmall, growth.small, kLarge,
              growth.large, growth.ratio);
}

}  // namespace

BENCHMARK(BM_AlikePortRenamesGrowth)
    ->Arg(kUartAllV)
    ->Arg(kScriptAllV)
    ->Arg(kScriptPairsRead)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
