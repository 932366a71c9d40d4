// Simulated clock rate of the AVR core with the ATmega328P part description (its modules ticked
// every clock) on CPU-bound avr-gcc firmware, against libsimavr on the same firmware's ELF in the
// same run: simulated MHz per second of processor time (the machine may be busy) of each and
// their ratio (counters ours_MHz, simavr_MHz, ratio). The
// second benchmark runs firmware with its three timers generating PWM (tests/fixtures/avr/timers),
// the third a loop of stores to SRAM below 0x200, the fourth that loop as it ran when every store
// below 0x200 woke the modules.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "avr/avr.h"
#include "avr/file_text.h"
#include "avr/hex.h"
#include "platform/system.h"

#ifdef DALV_BENCH_SIMAVR
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#endif

namespace {

constexpr uint64_t kClocks = 20000000;

std::string Fixture(const char* name) { return std::string(DALV_FIXTURES_DIR) + "/avr/" + name; }

// `fixedBound`: stores below 0x200 wake the modules, as when that bound was fixed.
double OursMhz(const char* firmware, bool fixedBound = false) {
  auto a = std::make_unique<avr::AVR>();
  std::u16string part = GetProgramFolder() + u"/AVR/ATmega328P.xml";
  if (!a->LoadPartDescriptionFile(part.c_str())) return 0;
  if (fixedBound) a->NoteRegister(avr::limits::kIoSpaceEnd - 1, 1);
  std::string hex;
  std::string path = Fixture(firmware) + ".hex";
  std::u16string widePath(path.begin(), path.end());
  if (!avr::ReadFileText(widePath.c_str(), 1 << 20, hex) || !avr::LoadHexText(*a, hex.data(), hex.size())) return 0;
  a->Reset();
  std::clock_t start = std::clock();
  a->RunClocks(kClocks);
  double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  benchmark::DoNotOptimize(a->r[24]);
  return kClocks / seconds / 1e6;
}

double SimavrMhz(const char* name) {
#ifdef DALV_BENCH_SIMAVR
  elf_firmware_t firmware = {};
  if (elf_read_firmware((Fixture(name) + ".elf").c_str(), &firmware) != 0) return 0;
  avr_t* sim = avr_make_mcu_by_name("atmega328p");
  avr_init(sim);
  sim->log = LOG_NONE;
  avr_load_firmware(sim, &firmware);
  sim->frequency = 16000000;
  std::clock_t start = std::clock();
  while (sim->cycle < kClocks) avr_run(sim);
  double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  double mhz = static_cast<double>(sim->cycle) / seconds / 1e6;
  avr_terminate(sim);
  return mhz;
#else
  (void)name;
  return 0;
#endif
}

void RunAgainstSimavr(benchmark::State& state, const char* firmware) {
  double ours = 0, simavr = 0;
  for (auto _ : state) {
    ours = OursMhz(firmware);
    simavr = SimavrMhz(firmware);
  }
  state.counters["ours_MHz"] = ours;
  state.counters["simavr_MHz"] = simavr;
  state.counters["ratio"] = simavr > 0 ? ours / simavr : 0;
}
void BM_AvrCoreAgainstSimavr(benchmark::State& state) { RunAgainstSimavr(state, "busy"); }
BENCHMARK(BM_AvrCoreAgainstSimavr)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AvrTimersAgainstSimavr(benchmark::State& state) { RunAgainstSimavr(state, "timers/pwm"); }
BENCHMARK(BM_AvrTimersAgainstSimavr)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AvrStoreLoopAgainstSimavr(benchmark::State& state) { RunAgainstSimavr(state, "store_loop"); }
BENCHMARK(BM_AvrStoreLoopAgainstSimavr)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same store loop with stores below 0x200 waking every module, as before the bound came from
// the part description (fixed_MHz), against the bound of the part (part_MHz) in the same run.
void BM_AvrStoreLoopFixedBound(benchmark::State& state) {
  double fixed = 0, part = 0;
  for (auto _ : state) {
    fixed = OursMhz("store_loop", true);
    part = OursMhz("store_loop");
  }
  state.counters["fixed_MHz"] = fixed;
  state.counters["part_MHz"] = part;
  state.counters["ratio"] = fixed > 0 ? part / fixed : 0;
}
BENCHMARK(BM_AvrStoreLoopFixedBound)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
