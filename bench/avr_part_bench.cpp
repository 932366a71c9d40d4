// The part-description reader on hostile texts of 1, 4, 16 and 64 MB: the processor time per
// megabyte (ms_per_MB) stays about the same from size to size when the read is linear (texts up
// to a few megabytes read from the cache and cost less), and the peak memory of the read, text
// included, is reported against the text's size (peak_per_text). Shapes: tags that never close,
// the same inside the module list, and closed module elements one after another.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "avr/avr.h"
#include "avr/part_description.h"

namespace {

// A status line of /proc/self/status in bytes ("VmRSS", "VmHWM"), or 0.
long long StatusBytes(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long long kb = 0;
  size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') std::sscanf(line + length + 1, "%lld", &kb);
  std::fclose(f);
  return kb * 1024;
}

// Restarts the peak (VmHWM) from the present resident size.
void ResetPeak() {
  FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return;
  std::fputs("5", f);
  std::fclose(f);
}

std::string Repeat(const std::string& head, const char* piece, size_t bytes) {
  std::string text = head;
  text.reserve(bytes + 64);
  size_t length = std::strlen(piece);
  while (text.size() + length <= bytes) text.append(piece, length);
  return text;
}

std::string HostileText(int shape, size_t bytes) {
  switch (shape) {
    case 0: return Repeat("", "<A ", bytes);
    case 1: return Repeat("<PART><IO_MODULE>", "<PORTB a=\"1\" ", bytes);
    default: return Repeat("<PART><IO_MODULE>", "<PORTB></PORTB>", bytes);
  }
}

void BM_AvrPartDescriptionHostile(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  const int megabytes = static_cast<int>(state.range(1));
  // Each size reads at least 16 MB in all, so a short read's time is not lost in the timer's
  // resolution.
  const int reads = megabytes < 16 ? 16 / megabytes : 1;
  auto avr = std::make_unique<avr::AVR>();
  double seconds = 0, peakPerText = 0;
  for (auto _ : state) {
    long long before = StatusBytes("VmRSS");
    ResetPeak();
    std::string text = HostileText(shape, static_cast<size_t>(megabytes) << 20);
    std::clock_t start = std::clock();
    for (int i = 0; i < reads; ++i) avr::LoadPartDescriptionText(*avr, text.data(), text.size());
    seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    peakPerText = static_cast<double>(StatusBytes("VmHWM") - before) / static_cast<double>(text.size());
    avr->ClearPartDescription();
  }
  state.counters["ms_per_MB"] = seconds * 1e3 / (reads * megabytes);
  state.counters["peak_per_text"] = peakPerText;
}
BENCHMARK(BM_AvrPartDescriptionHostile)
    ->ArgsProduct({{0, 1, 2}, {1, 4, 16, 64}})
    ->ArgNames({"shape", "MB"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
