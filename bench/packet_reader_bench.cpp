// The packet reader on hostile records of 1 MB and 16 MB: a packet record whose items take every
// wide shape in turn (HEX, DEC and string widths of 2^31-1, long constant texts and comments, DEC
// 1e100), loaded, sized, shown, encoded and decoded item by item as the communication blocks do.
// Counters: the seconds of each size and their ratio (16 when linear; the reader passes within 20),
// and the peak memory of each over its text's size (passes within 8): resident memory in the bench
// build, live heap bytes under the address sanitizer.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/thread_clock.h"
#include "comm/data_packet.h"
#include "model/stream.h"

namespace {

constexpr size_t kSmallText = 1 << 20;
constexpr size_t kLargeText = 16 << 20;
constexpr int32_t kWidest = INT32_MAX;
constexpr size_t kValueArea = DataPacket::Item::kValueBytes;

// Little-endian record fields appended to a text reserved in one piece (no freed growth steps
// left on the heap to hide the reader's own).
struct RecordText {
  std::string bytes;
  void I32(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  }
  void F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>(bits >> (8 * i));
  }
  void Area(const void* value, size_t size) {
    std::string area(kValueArea, '\0');
    std::memcpy(&area[0], value, size);
    bytes += area;
  }
  void Text(size_t count, char c) {
    I32(static_cast<int32_t>(count));
    bytes.append(count, c);
  }
  void WideText(size_t count, char16_t c) {
    I32(static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
  }
  void Item(int32_t type, int32_t width, int32_t kind) {
    I32(type);
    I32(width);
    I32(kind);
  }
};

std::string HostileRecord(size_t size) {
  RecordText r;
  r.bytes.reserve(size + 4096);
  r.I32(0);  // no name
  r.I32(PACKET_BY_TIMER);
  r.F64(0.1);
  r.I32(-1);
  const size_t countAt = r.bytes.size();
  r.I32(0);
  const uint64_t ones = ~uint64_t{0};
  const double huge = 1e100;
  const int32_t port = 0;
  int32_t count = 0;
  for (; r.bytes.size() < size; ++count) {
    switch (count % 8) {
      case 0: r.Item(PACKET_HEX, kWidest, PACKET_ARG_ANY); r.Area(&port, 0); r.I32(0); break;
      case 1: r.Item(PACKET_DEC, kWidest, PACKET_ARG_PORT); r.Area(&port, sizeof port); r.I32(0); break;
      case 2: r.Item(PACKET_ANSI_STRING, kWidest, PACKET_ARG_ANY); r.Area(&port, 0); r.I32(0); break;
      case 3: r.Item(PACKET_ANSI_STRING, 0, PACKET_ARG_CONSTANT); r.Text(1000, 'A'); r.I32(0); break;
      case 4:
        r.Item(PACKET_WIDE_STRING, kWidest, PACKET_ARG_CONSTANT);
        r.WideText(500, u'Ж');
        r.WideText(100, u'к');
        break;
      case 5: r.Item(PACKET_UINT, 64, PACKET_ARG_CONSTANT); r.Area(&ones, sizeof ones); r.I32(0); break;
      case 6: r.Item(PACKET_DEC, 2, PACKET_ARG_CONSTANT); r.Area(&huge, sizeof huge); r.I32(0); break;
      default: r.Item(PACKET_HEX, 16, PACKET_ARG_CONSTANT); r.Area(&ones, sizeof ones); r.I32(0); break;
    }
  }
  for (int i = 0; i < 4; ++i) r.bytes[countAt + i] = static_cast<char>(static_cast<uint32_t>(count) >> (8 * i));
  return r.bytes;
}

// Everything the communication blocks do with a stored packet, item by item: false when the
// record does not load.
bool ReadPacket(const std::string& text) {
  CMemoryStream record;
  record.AttachReadOnly(text.data(), static_cast<int64_t>(text.size()));
  DataPacket packet(false, nullptr);
  if (!packet.Load(&record)) return false;
  // Each field on a wire of its own, as a block's step sends and receives a few packets.
  CMemoryStream wire;
  int64_t shown = 0;
  for (DataPacket::Item* item = packet.firstItem; item; item = item->next) {
    shown += item->GetEncodedSize() + static_cast<int64_t>(item->GetValueText().size());
    wire.SetSize(0);
    wire.Seek(0, 0);
    item->Encode(&wire);
    wire.Seek(0, 0);
    shown += item->Decode(&wire);
  }
  benchmark::DoNotOptimize(shown);
  return true;
}

#ifdef __SANITIZE_ADDRESS__
// The sanitizer run time's allocator interface (GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);

// Under the address sanitizer freed memory stays mapped: the peak is counted in live heap bytes
// through its allocation hooks (what the reader asked for, without the sanitizer's redzones).
int64_t g_live = 0;
int64_t g_peak = 0;

void OnMalloc(const volatile void*, size_t size) {
  g_live += static_cast<int64_t>(size);
  if (g_live > g_peak) g_peak = g_live;
}

void OnFree(const volatile void* p) {
  g_live -= static_cast<int64_t>(__sanitizer_get_allocated_size(p));
}

void ResetPeak() {
  static bool hooked = (__sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree), true);
  (void)hooked;
  g_live = g_peak = 0;
}

double PeakBytes() { return static_cast<double>(g_peak); }
#else
// Resident kilobytes from /proc/self/status ("VmRSS", "VmHWM"); 0 when unreadable.
long StatusKilobytes(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  long kb = 0;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::strtol(line + n + 1, nullptr, 10);
  std::fclose(status);
  return kb;
}

long g_resident = 0;

// The heap handed back and the peak reset to what is resident now (Linux: clear_refs 5).
void ResetPeak() {
  malloc_trim(0);
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
  g_resident = StatusKilobytes("VmRSS");
}

double PeakBytes() { return static_cast<double>(StatusKilobytes("VmHWM") - g_resident) * 1024.0; }
#endif

struct Reading {
  double seconds = 0;
  double peakOverText = 0;
};

Reading MeasureRead(const std::string& text) {
  Reading reading;
  ResetPeak();
  const double start = ThreadSeconds();
  if (!ReadPacket(text)) return reading;
  reading.seconds = ThreadSeconds() - start;
  reading.peakOverText = PeakBytes() / static_cast<double>(text.size());
  return reading;
}

void BM_PacketReaderGrowth(benchmark::State& state) {
  const std::string small = HostileRecord(kSmallText);
  const std::string large = HostileRecord(kLargeText);
  Reading a, b;
  for (auto _ : state) {
    a = MeasureRead(small);
    b = MeasureRead(large);
    if (a.seconds <= 0 || b.seconds <= 0) state.SkipWithError("the record did not load");
  }
  state.counters["s_1MB"] = a.seconds;
  state.counters["s_16MB"] = b.seconds;
  state.counters["ratio_16MB_to_1MB"] = a.seconds > 0 ? b.seconds / a.seconds : 0;
  state.counters["peak_over_text_1MB"] = a.peakOverText;
  state.counters["peak_over_text_16MB"] = b.peakOverText;
  std::printf("packet reader: 1 MB %.4f s (peak %.2f x text), 16 MB %.4f s (x%.1f; peak %.2f x text)\n", a.seconds,
              a.peakOverText, b.seconds, a.seconds > 0 ? b.seconds / a.seconds : 0, b.peakOverText);
}

}  // namespace

BENCHMARK(BM_PacketReaderGrowth)->Iterations(3)->Unit(benchmark::kMillisecond);
