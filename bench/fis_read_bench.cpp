// The ".fis" reader on hostile texts of 1 MB and 16 MB: the time of a read grows with its text (the
// 16 MB read within 20 times the 1 MB one) and its peak memory stays within a few times the text.
// Each case reports peak_per_text_byte: the growth of the resident set during one read, measured
// in a child process, over the text's length; and loaded: whether the read succeeded.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzy/system.h"

namespace {

enum Shape { kCounts, kWeights, kFunctions, kLongLine, kRules };

// Appends `line` until the text holds `size` bytes.
void Fill(std::string& text, const std::string& line, size_t size) {
  while (text.size() + line.size() <= size) text += line;
}

// A text of `size` bytes of one hostile shape.
std::string HostileText(Shape shape, size_t size) {
  std::string text;
  text.reserve(size);
  switch (shape) {
    case kCounts:  // the largest counts again and again
      text = "[System]\n";
      Fill(text, "NumInputs=1024\nNumOutputs=1024\nNumRules=65536\n", size);
      break;
    case kWeights:  // Sugeno functions weighing 1024 inputs, from a few bytes each
      text = "[System]\nType='sugeno'\nNumInputs=1024\nNumOutputs=1024\n";
      for (int output = 1; text.size() < size && output <= 1024; ++output) {
        text += "[Output" + std::to_string(output) + "]\nNumMFs=400\n";
        for (int k = 1; k <= 400; ++k) text += "MF" + std::to_string(k) + "='':'linear',[]\n";
      }
      break;
    case kFunctions:  // every variable full of functions with hexadecimal parameters
      text = "[System]\nNumInputs=1024\n";
      for (int input = 1; text.size() < size && input <= 1024; ++input) {
        text += "[Input" + std::to_string(input) + "]\nNumMFs=400\n";
        for (int k = 1; k <= 400; ++k) text += "MF" + std::to_string(k) + "='a':'trapmf',[0x1p1 0x10 0x1.8p4 0xff]\n";
      }
      break;
    case kLongLine:  // one name line as long as the text
      text = "[System]\nNumInputs=1\n[Input1]\nName='";
      text.append(size - text.size() - 2, 'n');
      text += "'\n";
      break;
    case kRules: {  // as many rule lines over 64 inputs as the text holds (at most the rule limit)
      std::string line;
      for (int i = 0; i < 64; ++i) line += "1 ";
      line += ", 1 (0x1p-1): 2\n";
      std::string sections;  // every counted variable has its section, so the text reads whole
      for (int i = 1; i <= 64; ++i) sections += "[Input" + std::to_string(i) + "]\nNumMFs=0\n";
      sections += "[Output1]\nNumMFs=0\n[Rules]\n";
      const size_t header = 64;  // the [System] lines
      size_t rules = std::min<size_t>((size - sections.size() - header) / line.size(), fuzzy::kMaxRules);
      text = "[System]\nNumInputs=64\nNumOutputs=1\nNumRules=" + std::to_string(rules) + "\n" + sections;
      for (size_t i = 0; i < rules; ++i) text += line;
      break;
    }
  }
  if (text.size() > size) text.resize(size);
  Fill(text, "% padding\n", size);  // comment lines up to the size
  return text;
}

// A "Vm...:" figure of /proc/self/status in KB; 0 when it cannot be read.
long StatusKb(const char* key) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  long kb = 0;
  size_t keyLength = std::strlen(key);
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, key, keyLength) == 0) kb = std::atol(line + keyLength);
  std::fclose(status);
  return kb;
}

// Peak growth of the resident set during one read, in a child process: the heap trimmed, the peak
// mark reset to the resident set, then the read. -1 when it cannot be measured.
double PeakGrowthBytes(const std::string& text, bool& loaded) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    malloc_trim(0);
    FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    bool reset = clear && std::fputs("5", clear) >= 0;
    if (clear) std::fclose(clear);
    double result[2] = {-1, 0};
    long before = StatusKb("VmRSS:");
    fuzzy::FuzzySystem system;
    result[1] = system.ReadFis(text.data(), text.size()) ? 1 : 0;
    if (reset) result[0] = static_cast<double>(StatusKb("VmHWM:") - before) * 1024.0;
    ssize_t written = write(pipeEnds[1], result, sizeof result);
    _exit(written == sizeof result ? 0 : 1);
  }
  close(pipeEnds[1]);
  double result[2] = {-1, 0};
  if (child < 0 || read(pipeEnds[0], result, sizeof result) != sizeof result) result[0] = -1;
  close(pipeEnds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  loaded = result[1] != 0;
  return result[0];
}

void BM_FisReadHostile(benchmark::State& state) {
  const Shape shape = static_cast<Shape>(state.range(0));
  const size_t size = static_cast<size_t>(state.range(1)) << 20;
  const std::string text = HostileText(shape, size);
  // Freed memory stays with the process between reads, so each read is timed on a warm heap, not
  // on the kernel handing out and zeroing pages again.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  {
    fuzzy::FuzzySystem warmUp;
    warmUp.ReadFis(text.data(), text.size());
  }
  // Each read starts with cold caches, as a file read once does: a small read would otherwise find
  // everything it makes still cached from the read before and a large one never would.
  std::vector<char> flush(size_t(128) << 20);
  bool ok = false;
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < flush.size(); i += 64) flush[i] = static_cast<char>(flush[i] + 1);
    benchmark::DoNotOptimize(flush.data());
    state.ResumeTiming();
    fuzzy::FuzzySystem system;
    ok = system.ReadFis(text.data(), text.size());
    benchmark::DoNotOptimize(system.rules.data());
  }
  bool loaded = false;
  const double growth = PeakGrowthBytes(text, loaded);
  state.counters["loaded"] = ok && loaded ? 1 : 0;
  state.counters["peak_per_text_byte"] = growth / static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FisReadHostile)
    ->ArgNames({"shape", "MB"})
    ->ArgsProduct({{kCounts, kWeights, kFunctions, kLongLine, kRules}, {1, 16}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
