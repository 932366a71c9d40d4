// The script editor's text model at 100, 1 000 and 10 000 lines of about 40 characters, caret in
// the middle: each operation's time at 10 000 lines over its time at 100 lines is printed.
// Keystrokes, caret moves and a near bracket match should cost the same at every size (ratio
// near 1, goal at most 2); whole-text work (a comment opened at line 0, an undo snapshot and its
// restore, select all and copy, pasting 1 000 lines, a failed find, replacing 1 000 hits) grows
// linearly (goal at most 150). Replace all of 64 000 hits on one line costs what it costs in
// lines of 40 (goal at most 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <string>

#include "script/code_text.h"

namespace {

constexpr int kBatch = 50;
constexpr int kRuns = 7;
constexpr int kReplaceHits = 1000;

// n lines of code, about 40 characters each, holding kReplaceHits "qq" in all.
std::u16string MakeScript(int lines) {
  std::u16string text;
  const int perLine = std::max(1, kReplaceHits / lines);
  const int every = std::max(1, lines / kReplaceHits);
  for (int i = 0; i < lines; ++i) {
    std::u16string line = u"\tvalue = compute(index, 42) + offset;";
    if (i % every == 0)
      for (int k = 0; k < perLine; ++k) line += u" qq";
    text += line + u"\r\n";
  }
  return text;
}

struct Subject {
  explicit Subject(int lines) {
    const std::u16string script = MakeScript(lines);
    text.SetText(script.c_str());
    text.Resize(800, 600);
    text.undoGroupCountdown = 1 << 30;  // typing takes no snapshots within a group
    Middle();
  }
  void Middle() {
    text.SelectRange(-1, -1);
    text.caretLine = text.lineCount / 2;
    text.caretColumn = 10;
  }
  CodeText text;
};

// CPU time of this thread: the machine may be busy with other work while the benchmark runs.
double ThreadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Best time of one operation: `timed` runs kBatch times, `undo` (not timed) puts things back.
double Best(Subject& s, const std::function<void(CodeText&)>& prepare, const std::function<void(CodeText&)>& timed,
            const std::function<void(CodeText&)>& undo, int batch = kBatch) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    s.Middle();
    prepare(s.text);
    const double start = ThreadSeconds();
    for (int i = 0; i < batch; ++i) timed(s.text);
    const double seconds = ThreadSeconds() - start;
    undo(s.text);
    best = std::min(best, seconds / batch);
  }
  return best;
}

struct Operation {
  const char* name;
  double goal;
  std::function<double(Subject&)> measure;
};

const auto kNothing = [](CodeText&) {};

std::vector<Operation> Operations() {
  using namespace code_keys;
  return {
      {"letter", 2, [](Subject& s) {
         return Best(s, kNothing, [](CodeText& t) { t.InsertChar(u'x'); },
                     [](CodeText& t) { for (int i = 0; i < kBatch; ++i) t.DeleteChar(t.caretColumn - 1, t.caretLine); });
       }},
      {"Enter", 2, [](Subject& s) {
         return Best(s, kNothing, [](CodeText& t) { t.InsertChar(u'\r'); },
                     [](CodeText& t) { for (int i = 0; i < kBatch; ++i) t.DeleteChar(-1, t.caretLine), t.DeleteChar(t.caretColumn, t.caretLine); });
       }},
      {"Backspace", 2, [](Subject& s) {
         return Best(s, [](CodeText& t) { for (int i = 0; i < kBatch; ++i) t.InsertChar(u'y'); },
                     [](CodeText& t) { t.DeleteChar(t.caretColumn - 1, t.caretLine); }, kNothing);
       }},
      {"Delete", 2, [](Subject& s) {
         return Best(s, [](CodeText& t) { for (int i = 0; i < kBatch; ++i) t.InsertChar(u'y'); t.caretColumn -= kBatch; },
                     [](CodeText& t) { t.DeleteChar(t.caretColumn, t.caretLine); }, kNothing);
       }},
      {"caret moves", 2, [](Subject& s) {
         return Best(s, kNothing, [](CodeText& t) {
                       for (int key : {kRight, kDown, kLeft, kUp}) t.KeyDown(key, false, false);
                     }, kNothing);
       }},
      {"near bracket match", 2, [](Subject& s) {
         return Best(s, [](CodeText& t) { t.caretColumn = 16; },  // on the '(' of compute(...)
                     [](CodeText& t) { t.UpdateBracketMatch(); }, kNothing);
       }},
      {"comment opened at line 0", 150, [](Subject& s) {
         return Best(s, [](CodeText& t) { t.caretLine = 0, t.caretColumn = 1; },
                     [](CodeText& t) { t.InsertChar(u'/'); t.InsertChar(u'*'); t.DeleteChar(1, 0); t.DeleteChar(1, 0); },
                     kNothing, 5);
       }},
      {"undo snapshot and restore", 150, [](Subject& s) {
         return Best(s, kNothing, [](CodeText& t) { t.SaveUndoSnapshot(); t.RestoreUndoSnapshot(t.undoRing[0]); },
                     kNothing, 5);
       }},
      {"select all and copy", 150, [](Subject& s) {
         return Best(s, kNothing, [](CodeText& t) {
                       t.SelectRange(0, t.GetTextLength());
                       benchmark::DoNotOptimize(t.GetSelectedText());
                     }, kNothing, 5);
       }},
      {"paste 1 000 lines", 150, [](Subject& s) {
         static const std::u16string pasted = MakeScript(1000);
         return Best(s, kNothing, [](CodeText& t) { t.InsertText(pasted.c_str()); t.DeleteSelection(); }, kNothing, 5);
       }},
      {"failed find", 150, [](Subject& s) {
         return Best(s, kNothing, [](CodeText& t) {
                       int32_t column = -1, line = 0;
                       benchmark::DoNotOptimize(t.Find(u"zzz", kFindDown, column, line));
                     }, kNothing, 5);
       }},
      {"replace all of 1 000 hits", 150, [](Subject& s) {
         return Best(s, kNothing, [](CodeText& t) { t.ReplaceAllCount(u"qq", u"ww", kFindDown | kFindMatchCase); },
                     [](CodeText& t) { t.ReplaceAllCount(u"ww", u"qq", kFindDown | kFindMatchCase); }, 1);
       }},
  };
}

void BM_CodeTextRatios(benchmark::State& state) {
  const int sizes[] = {100, 1000, 10000};
  for (auto _ : state) {
    std::printf("%-28s %12s %12s %12s %8s %6s\n", "operation (us)", "100", "1000", "10000", "ratio", "goal");
    for (const Operation& op : Operations()) {
      double seconds[3];
      for (int k = 0; k < 3; ++k) {
        Subject subject(sizes[k]);
        seconds[k] = op.measure(subject);
      }
      const double ratio = seconds[2] / seconds[0];
      std::printf("%-28s %12.3f %12.3f %12.3f %8.2f %6.0f%s\n", op.name, seconds[0] * 1e6, seconds[1] * 1e6,
                  seconds[2] * 1e6, ratio, op.goal, ratio <= op.goal ? "" : "  above the goal");
      state.counters[op.name] = ratio;
    }
  }
}
BENCHMARK(BM_CodeTextRatios)->Iterations(1)->Unit(benchmark::kMillisecond);

// Replace all of 64 000 one-letter hits by 23 characters: on one line against lines of 40. Each
// changed line is rebuilt once, so the two cost alike (goal: ratio at most 2).
double ReplaceAllSeconds(const std::u16string& text) {
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    CodeText t;
    t.SetText(text.c_str());
    const double start = ThreadSeconds();
    const int32_t count = t.ReplaceAllCount(u"a", u"bbbbbbbbbbbbbbbbbbbbbbb", kFindDown | kFindMatchCase);
    best = std::min(best, ThreadSeconds() - start);
    if (count != 64000) std::printf("replace all: %d hits instead of 64000\n", count);
  }
  return best;
}

void BM_CodeTextReplaceAllLongLine(benchmark::State& state) {
  const std::u16string oneLine(64000, u'a');
  std::u16string lines;
  for (int i = 0; i < 64000 / 40; ++i) lines += std::u16string(40, u'a') + u"\r\n";
  for (auto _ : state) {
    const double line = ReplaceAllSeconds(oneLine), short40 = ReplaceAllSeconds(lines);
    const double ratio = line / short40;
    std::printf("replace all of 64 000 hits (ms): one line %.2f, lines of 40 %.2f, ratio %.2f (goal 2)%s\n",
                line * 1e3, short40 * 1e3, ratio, ratio <= 2 ? "" : "  above the goal");
    state.counters["one line / lines of 40"] = ratio;
  }
}
BENCHMARK(BM_CodeTextReplaceAllLongLine)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
