// The renaming of ports stored alike, as the program's open runs it (model/named_ports.h), at 4 000
// and 16 000 ports of one block all stored under one name: a script block's inputs (each name given
// also checked by the script's own rule) and a UART transmitter's data inputs. Each prints the time
// per port at 16 000 over that at 4 000: about 1 when the cost is linear, about 4 when each rename
// met every port stored under the name (a hostile file would then hold the open for minutes).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/growth.h"
#include "bench/thread_clock.h"
#include "blocks/script.h"
#include "comm/uart.h"
#include "model/named_ports.h"
#include "model/registry.h"
#include "model/scheme.h"

namespace {

// Seconds of the rename of a scheme holding one block of `count` inputs all named "V"; negative
// when not every later one was renamed.
double TimeRename(bool script, int count) {
  Scheme scheme;
  blk::Block* block = CreateBlock(&scheme, script ? "IScript" : "UARTTransmitter");
  if (script) {
    static_cast<blk::IScript*>(block)->SetInputCount(count);
    for (blk::Input* input : block->inputs) input->SetName(u"V");
  } else {
    for (int i = 0; i < count; ++i) static_cast<blk::UARTTransmitter*>(block)->AddDataInput(u"V", nullptr);
  }
  SettleHeap();
  const double start = ThreadSeconds();
  const size_t renamed = blk::RenameAlikePortsOfTree(&scheme).size();
  const double seconds = ThreadSeconds() - start;
  return renamed == static_cast<size_t>(count - 1) ? seconds : -1;
}

// Argument: 1 for the script block, 0 for the UART transmitter.
void BM_AlikePortRenamesGrowth(benchmark::State& state) {
  BuildBlockPalette();
  constexpr int kSmall = 4000, kLarge = 16000;
  const bool script = state.range(0) != 0;
  const GrowthTimes growth =
      MeasureGrowth(state, kSmall, kLarge, "port", [script](int count) { return TimeRename(script, count); });
  std::printf("%s, inputs all \"V\": %d %.4f s, %d %.4f s, per port x%.2f\n",
              script ? "script block" : "UART transmitter", kSmall, growth.small, kLarge, growth.large, growth.ratio);
}

}  // namespace

BENCHMARK(BM_AlikePortRenamesGrowth)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
