// dalvrun: runs the transient process of a ".dalv" scheme without windows and writes the table of
// its view points, as the transient-process window copies it (Windows-1251, TAB, CR LF).
//   dalvrun scheme.dalv [--step dt] [--period T] [--out file] [--exact]
// What is not given follows the window's default rule. --exact writes every number with 17
// significant digits (reads back to the same double), for reference checks. Names stored alike are
// renamed as the program's open renames them, the renames said on the standard error stream.
// Exit 0; 1 on a failure (its message on the standard error stream); 2 on a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "analysis/transient_run.h"
#include "analysis/transient_table.h"
#include "blocks/sampling.h"
#include "model/alike_names.h"
#include "model/block.h"
#include "model/format.h"
#include "model/notifier.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"

namespace {

constexpr char kSignature[] = "dalv2023";
constexpr int kSignatureSize = 8;

void PrintError(const char16_t* text) {
  char* utf8 = WideToUtf8(text);
  std::fprintf(stderr, "dalvrun: %s\n", utf8 ? utf8 : "?");
  std::free(utf8);
}

// The engine's messages (a block's failed check, lack of memory) go to the standard error stream.
class StderrNotifier : public NullNotifier {
 public:
  void ShowMessage(const char16_t* text, const char16_t*, NoticeIcon) override { PrintError(text); }
  void ShowTimedNotice(const char16_t* text, const char16_t*, NoticeIcon, int32_t) override { PrintError(text); }
};

int Usage() {
  std::fprintf(stderr, "usage: dalvrun scheme.dalv [--step dt] [--period T] [--out file] [--exact]\n");
  return 2;
}

bool ParsePositive(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end && *end == '\0' && end != text && value > 0 && value < 1e300;
}

std::u16string Widen(const char* text) {
  char16_t* wide = Utf8ToWide(text);
  std::u16string result = wide ? wide : u"";
  std::free(wide);
  return result;
}

bool LoadScheme(const std::u16string& path, Scheme& scheme) {
  CMemoryStream file;
  if (!file.LoadFromFile(path.c_str())) {
    PrintError((u"Невозможно открыть файл \"" + path + u"\"!").c_str());
    return false;
  }
  char signature[kSignatureSize];
  if (file.Read(signature, kSignatureSize) != kSignatureSize || std::memcmp(signature, kSignature, kSignatureSize) != 0) {
    PrintError((u"Файл \"" + path + u"\" не является файлом схемы!").c_str());
    return false;
  }
  if (!scheme.Load(&file)) {
    PrintError((u"Ошибка чтения схемы из файла \"" + path + u"\"!").c_str());
    return false;
  }
  // Names stored alike are renamed as the program's open renames them, each block keeping what it
  // reads, so the table holds the program's columns under the program's names; the word goes to
  // the standard error stream, a line for the points and one for the ports.
  const blk::AlikeNameRenames renamed = blk::RenameAlikeStoredNames(&scheme);
  for (const std::u16string& word :
       {blk::AlikePointRenamesMessage(renamed.points), blk::AlikePortRenamesMessage(renamed.ports)})
    if (!word.empty()) PrintError(word.c_str());
  return true;
}

// The table with every number as "%.17g", untrimmed.
bool WriteExactTable(CStream& stream, const ArrayOf<HtPlot*>& plots, double step) {
  uint64_t rows = 0;
  std::string text = "t";
  for (int64_t j = 0; j < plots.count; ++j) {
    const HtPlot* plot = plots.items[j];
    if (plot->count > rows) rows = plot->count;
    text += '\t';
    text += TableTextCp1251(plot->name ? plot->name : u"");
  }
  text += "\r\n";
  for (uint64_t i = 0; i < rows; ++i) {
    text += FormatString("%.17g", static_cast<double>(i) * step);
    for (int64_t j = 0; j < plots.count; ++j) {
      text += '\t';
      if (i < plots.items[j]->count) text += FormatString("%.17g", plots.items[j]->samples[i]);
    }
    text += "\r\n";
  }
  return stream.WriteAll(text.data(), static_cast<int64_t>(text.size()));
}

int Run(int argc, char** argv) {
  bool exact = false;
  const char* schemePath = nullptr;
  const char* outPath = nullptr;
  double step = 0, period = 0;
  for (int i = 1; i < argc; ++i) {
    bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--step") == 0 && hasValue) {
      if (!ParsePositive(argv[++i], step)) return Usage();
    } else if (std::strcmp(argv[i], "--period") == 0 && hasValue) {
      if (!ParsePositive(argv[++i], period)) return Usage();
    } else if (std::strcmp(argv[i], "--out") == 0 && hasValue) {
      outPath = argv[++i];
    } else if (std::strcmp(argv[i], "--exact") == 0) {
      exact = true;
    } else if (argv[i][0] != '-' && !schemePath) {
      schemePath = argv[i];
    } else {
      return Usage();
    }
  }
  if (!schemePath) return Usage();

  BuildBlockPalette();
  Scheme root;
  if (!LoadScheme(Widen(schemePath), root)) return 1;
  if (root.Check()) return 1;  // the block has said what is wrong
  ArrayOf<blk::Point*> points;
  root.CollectPoints(points);
  if (points.count == 0) {
    PrintError(u"На схеме не найдено контрольных точек!");
    return 1;
  }
  ApplyDefaultStep(root.GetMaxDT());
  if (step > 0) g_calcStep = step;
  ApplyDefaultPeriod();
  if (period > 0) g_calcPeriod = period;

  ArrayOf<HtPlot*> plots;
  struct PlotsOwner {
    ArrayOf<HtPlot*>& plots;
    ~PlotsOwner() { FreePlots(plots); }
  } owner{plots};
  for (int64_t i = 0; i < points.count; ++i)
    if (points.items[i]->shown) plots.Add(MakePlot(points.items[i]));
  if (root.Reset(g_calcStep)) return 1;

  TransientRun run;
  run.root = &root;
  run.step = g_calcStep;
  run.period = g_calcPeriod;
  if (RunPeriod(run, plots, nullptr) != RunResult::kCompleted) return 1;

  CMemoryStream table;
  if (!(exact ? WriteExactTable(table, plots, run.step) : WriteTransientTable(table, plots, run.step, false))) {
    PrintError(u"Не удалось записать данные в память!");
    return 1;
  }
  FILE* out = outPath ? std::fopen(outPath, "wb") : stdout;
  if (!out) {
    PrintError((u"Невозможно создать файл \"" + Widen(outPath) + u"\"!").c_str());
    return 1;
  }
  int64_t size = table.GetSize();
  table.Seek(0, 0);
  std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(size) + 1]);
  bool written = table.Read(bytes.get(), size) == size &&
                 std::fwrite(bytes.get(), 1, static_cast<size_t>(size), out) == static_cast<size_t>(size);
  if (outPath) written = (std::fclose(out) == 0) && written;
  else written = (std::fflush(out) == 0) && written;
  if (!written) {
    PrintError(u"Ошибка записи результатов!");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  StderrNotifier notifier;
  SetNotifier(&notifier);
  int code = 1;
  try {
    code = Run(argc, argv);
  } catch (...) {
    PrintError(u"Недостаточно памяти!");
  }
  SetNotifier(nullptr);
  return code;
}
