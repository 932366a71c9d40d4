// The generated corpus compiled and run by g++, gcc, mcs and mono.
#include "program_runs.h"

#include <cstdlib>
#include <map>

#include "blocks/script.h"
#include "codegen/c_language.h"
#include "codegen/csharp_language.h"
#include "model/text.h"
#include "support/fixtures.h"

namespace codegen_checks {

namespace {

// Splits the program's output into one run per corpus entry.
void Collect(ProgramRun& run, const std::string& output, size_t entries, size_t steps) {
  // The outputs arrive as one flat list, all steps of entry 0 first, then those of entry 1, so
  // only the total can be checked: 3 entries of 100 steps must give exactly 300 numbers.
  std::vector<double> values = ParseNumbers(output);
  if (values.size() != entries * steps) {
    // On a wrong count no slice is stored, so a non-empty error goes with empty outputs. The
    // printed text is cut to 2000 characters to keep the failure message readable.
    run.error = "the program printed " + std::to_string(values.size()) + " numbers:\n" + output.substr(0, 2000);
    return;
  }
  // Entry k owns the half-open range from k * steps to (k + 1) * steps: with 100 steps, entry 1
  // gets values 100 to 199.
  for (size_t k = 0; k < entries; ++k)
    run.outputs.emplace_back(values.begin() + k * steps, values.begin() + (k + 1) * steps);
}

// One run per type and corpus in a process.
std::string CacheKey(const std::string& type, const std::vector<CorpusEntry>& corpus) {
  // The corpus is told apart by its address, not its contents, so callers must pass the same
  // long-lived object to share a run. Neither input nor suffix is in the key: a later call with
  // the same type and corpus gets the first call's results.
  return type + "@" + std::to_string(reinterpret_cast<uintptr_t>(&corpus));
}

// Every entry's input after the other's, all of the same length.
std::vector<double> Joined(const std::vector<std::vector<double>>& inputs) {
  std::vector<double> all;
  for (const auto& input : inputs) all.insert(all.end(), input.begin(), input.end());
  return all;
}

}  // namespace

std::string Messages(ContourScheme& scheme) {
  std::string text;
  for (const std::u16string& message : scheme.h.notifier.Messages()) text += Utf8(message) + "; ";
  return text;
}

const ProgramRun& RunC(const char* type, const char* suffix, const std::vector<CorpusEntry>& corpus,
                       const std::vector<double>& input) {
  // The shared input is repeated once per entry and passed on, so both overloads use the one cache
  // in the function below.
  return RunC(type, suffix, corpus, std::vector<std::vector<double>>(corpus.size(), input));
}

const ProgramRun& RunC(const char* type, const char* suffix, const std::vector<CorpusEntry>& corpus,
                       const std::vector<std::vector<double>>& inputs) {
  static std::map<std::string, ProgramRun> cache;
  const std::string key = CacheKey(type, corpus);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  // The entry is created before any work, so a failed run is cached too: a later call returns the
  // same error without starting the compilers again. Adding to a std::map leaves references to its
  // elements valid, so results already handed out stay usable.
  ProgramRun& run = cache[key];
  const std::vector<double> input = Joined(inputs);
  // The first input sets the step count for all entries, because the slices in the harness and in
  // Collect are computed as k * steps. This is why the inputs must have equal lengths.
  const size_t steps = inputs.empty() ? 0 : inputs[0].size();
  TempDir dir;
  // The standard headers come first, at global scope. If a generated file includes them again
  // inside its namespace, their include guards leave nothing to declare there.
  std::string harness = "#include <stdint.h>\n#include <stdio.h>\n";
  for (size_t k = 0; k < corpus.size(); ++k) {
    auto scheme = BuildScheme(corpus[k]);
    codegen::CLanguage language;
    language.SetOptions(type, suffix);
    const std::string text = Generate(*scheme, language);
    // An empty text means the generator refused the contour, and the reason is in the scheme's
    // notifier. One refused entry ends the run for the whole corpus.
    if (text.empty()) {
      run.error = std::string("no code for ") + corpus[k].name + ": " + Messages(*scheme);
      return run;
    }
    const std::string file = dir.path + "/s" + std::to_string(k) + ".c";
    WriteFile(file, text);
    std::string log;
    // The file on its own is a valid C program too (its sample main included).
    if (Run("gcc -std=c99 -fsyntax-only -x c '" + file + "'", &log) != 0) {
      run.error = std::string("gcc refused ") + corpus[k].name + ":\n" + log;
      return run;
    }
    // A namespace per file keeps equal names such as Control apart and turns a sample main into an
    // ordinary function. Macros ignore namespaces, so dT is undefined before the next file is
    // included.
    harness += "namespace s" + std::to_string(k) + " {\n#include \"s" + std::to_string(k) + ".c\"\n}\n#undef dT\n";
  }
  harness += "static double x[" + std::to_string(input.size()) + "];\nint main() {\n  int n = 0;\n";
  harness += "  while (n < " + std::to_string(input.size()) + " && scanf(\"%lf\", &x[n]) == 1) ++n;\n";
  // Each entry is called over its own part of x, in input order, so state kept between calls
  // carries on from step to step. The cast to long double lets one printf format serve every type,
  // and 17 significant digits are enough to restore a double exactly.
  for (size_t k = 0; k < corpus.size(); ++k)
    harness += "  for (int i = " + std::to_string(k * steps) + "; i < " + std::to_string((k + 1) * steps) +
               "; ++i) printf(\"%.17Lg\\n\", (long double)s" + std::to_string(k) + "::Control((" + type + ")x[i]));\n";
  harness += "  return 0;\n}\n";
  WriteFile(dir.path + "/harness.cpp", harness);
  WriteFile(dir.path + "/input.txt", NumbersText(input));
  std::string log;
  // Contraction is off so that a multiply and an add are not fused into one rounding, which could
  // change the last digits. With -w the log is left to errors. The quoted includes are found
  // because the files lie beside harness.cpp.
  if (Run("g++ -O1 -ffp-contract=off -w -o '" + dir.path + "/run' '" + dir.path + "/harness.cpp'", &log) != 0) {
    run.error = "g++ refused the programs:\n" + log;
    return run;
  }
  if (Run("'" + dir.path + "/run' < '" + dir.path + "/input.txt' > '" + dir.path + "/output.txt'") != 0) {
    run.error = "the program failed";
    return run;
  }
  Collect(run, ReadFile(dir.path + "/output.txt"), corpus.size(), steps);
  return run;
}

const ProgramRun& RunCSharp(int typeEntry, const std::vector<CorpusEntry>& corpus, const std::vector<double>& input) {
  return RunCSharp(typeEntry, corpus, std::vector<std::vector<double>>(corpus.size(), input));
}

const ProgramRun& RunCSharp(int typeEntry, const std::vector<CorpusEntry>& corpus,
                            const std::vector<std::vector<double>>& inputs) {
  static std::map<std::string, ProgramRun> cache;
  // The entry number takes the place of the type name in the key; this cache is separate from the
  // one in RunC.
  const std::string key = CacheKey(std::to_string(typeEntry), corpus);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  ProgramRun& run = cache[key];
  const std::vector<double> input = Joined(inputs);
  const size_t steps = inputs.empty() ? 0 : inputs[0].size();
  TempDir dir;
  std::string files;
  std::string type;
  std::string calls;
  for (size_t k = 0; k < corpus.size(); ++k) {
    auto scheme = BuildScheme(corpus[k]);
    codegen::CSharpLanguage language;
    language.SelectType(typeEntry);
    // The name is read after SelectType, since the harness casts each input to the type that was
    // selected.
    type = language.typeName;
    std::string text = Generate(*scheme, language);
    if (text.empty()) {
      run.error = std::string("no code for ") + corpus[k].name + ": " + Messages(*scheme);
      return run;
    }
    // Each generated program is its own namespace; the harness's Main is the entry point.
    const std::string ns = "dalv" + std::to_string(k);
    // The replaced text is 16 characters long: 9 for the keyword, a space, 4 for the name and 2
    // for the line end. A program without exactly this line would make replace throw
    // std::out_of_range.
    text.replace(text.find("namespace dalv\r\n"), 16, "namespace " + ns + "\r\n");
    const std::string file = dir.path + "/s" + std::to_string(k) + ".cs";
    // mcs reads UTF-8 (Debian's mono has no Windows-1251 code page); the text is the same.
    char16_t* wide = Cp1251ToWide(text.c_str());
    char* utf8 = WideToUtf8(wide);
    // A failed conversion writes an empty file instead of passing null on.
    WriteFile(file, utf8 ? utf8 : "");
    std::free(wide);
    std::free(utf8);
    files += " '" + file + "'";
    // The explicit casts in both directions are needed for decimal, which C# does not convert to
    // or from double implicitly. The "R" format keeps the double exact, and the invariant culture
    // fixes the decimal point whatever the locale.
    calls += "    for (int i = " + std::to_string(k * steps) + "; i < " + std::to_string((k + 1) * steps) +
             "; ++i) Console.WriteLine(((double)" + ns + ".Program.Control((" + type +
             ")x[i])).ToString(\"R\", CultureInfo.InvariantCulture));\n";
  }
  std::string harness =
      "using System;\nusing System.Globalization;\nusing System.Collections.Generic;\n"
      "public static class Harness {\n  public static void Main() {\n    var x = new List<double>();\n"
      "    string line;\n    while ((line = Console.ReadLine()) != null)\n"
      "      if (line.Length > 0) x.Add(double.Parse(line, CultureInfo.InvariantCulture));\n" +
      calls + "  }\n}\n";
  WriteFile(dir.path + "/Harness.cs", harness);
  WriteFile(dir.path + "/input.txt", NumbersText(input));
  std::string log;
  // The entry point is named because a generated program may have a Main of its own, and mcs
  // refuses to choose between several.
  if (Run("mcs -nologo -out:'" + dir.path + "/run.exe' -main:Harness '" + dir.path + "/Harness.cs'" +
              files,
          &log) != 0) {
    run.error = "mcs refused the programs:\n" + log;
    return run;
  }
  if (Run("mono '" + dir.path + "/run.exe' < '" + dir.path + "/input.txt' > '" + dir.path + "/output.txt'") != 0) {
    run.error = "mono failed";
    return run;
  }
  Collect(run, ReadFile(dir.path + "/output.txt"), corpus.size(), steps);
  return run;
}

namespace {

// Calls InitControl and Control from fixed addresses, with the stack set, then stops the core.
const char* kAvrStubs =
    "\r\n.org 0x3E00\r\n_dalv_init:\r\n\tldi r30, HIGH(RAMEND)\r\n\tout SPH, r30\r\n\tldi r30, LOW(RAMEND)\r\n"
    "\tout SPL, r30\r\n\tcall InitControl\r\n\tcli\r\n\tsleep\r\n"
    ".org 0x3E10\r\n_dalv_control:\r\n\tldi r30, HIGH(RAMEND)\r\n\tout SPH, r30\r\n\tldi r30, LOW(RAMEND)\r\n"
    "\tout SPL, r30\r\n\tcall Control\r\n\tcli\r\n\tsleep\r\n";

// The simavr harness, built once per process; empty when it cannot be built.
const std::string& AvrHarness(std::string& error) {
  // The directory is static like the path, so it lasts as long as the program built in it is
  // needed.
  static TempDir dir;
  static std::string harness;
  static std::string buildLog;
  static bool tried = false;
  if (!tried) {
    // Set before the build, so a failed build is not repeated; later calls report the kept log.
    tried = true;
    const std::string source = std::string(DALV_FIXTURES_DIR) + "/../codegen/external/simavr_harness.c";
    const std::string target = dir.path + "/harness";
    if (Run("gcc -O1 -o '" + target + "' '" + source + "' -lsimavr", &buildLog) == 0) harness = target;
  }
  if (harness.empty()) error = "the simavr harness does not build:\n" + buildLog;
  return harness;
}

}  // namespace

bool RunAvr(const std::string& program, int bits, const std::vector<int64_t>& inputs, std::vector<int64_t>& outputs,
            std::string& error) {
  const std::string& harness = AvrHarness(error);
  if (harness.empty()) return false;
  TempDir dir;
  // The include goes first because the stubs use its names, such as RAMEND and SPH. The stubs'
  // .org addresses count words: 0x3E00 is byte 0x7C00, which is why the harness doubles them.
  WriteFile(dir.path + "/p.asm", ".include \"m328Pdef.inc\"\r\n" + program + kAvrStubs);
  std::string log;
  if (Run("cd '" + dir.path + "' && avra -o p.hex p.asm", &log) != 0) {
    error = "avra refused the program:\n" + log;
    return false;
  }
  std::string text;
  for (int64_t x : inputs) text += std::to_string(x) + "\n";
  WriteFile(dir.path + "/input.txt", text);
  // A width of 16 makes the harness use r16:r17; any other value means r16 alone, read as signed,
  // so a result of 0xC8 comes back as -56.
  if (Run("'" + harness + "' '" + dir.path + "/p.hex' " + std::to_string(bits) + " < '" + dir.path + "/input.txt' > '" +
          dir.path + "/output.txt'") != 0) {
    error = "the program did not finish in simavr";
    return false;
  }
  outputs.clear();
  // A double holds 8-bit and 16-bit integers exactly, so nothing is lost in the cast back.
  for (double v : ParseNumbers(ReadFile(dir.path + "/output.txt"))) outputs.push_back(static_cast<int64_t>(v));
  if (outputs.size() != inputs.size()) {
    error = "simavr gave " + std::to_string(outputs.size()) + " outputs";
    return false;
  }
  return true;
}

bool RunScript(const std::string& text, const std::vector<double>& input, std::vector<double>& outputs,
               std::string& error) {
  BlockHarness h;
  auto* block = h.Add<blk::IScript>();
  // The counts are set before the names, because inputs[0] and outputs[0] must exist to be named.
  block->SetInputCount(1);
  block->SetOutputCount(1);
  block->inputs[0]->SetName(u"in");
  block->outputs[0]->SetName(u"out");
  if (!block->SetText(text.c_str()) || !h.Prepare(kStep)) {
    error = "the script does not load";
    return false;
  }
  outputs.clear();
  for (double x : input) {
    // The order matters: the input is fed before the tick that consumes it, and the output is read
    // after. A script that finishes during the tick adds no output, so the size of outputs is the
    // index of the step where it stopped.
    h.Feed(block, 0, x);
    h.Tick(kStep);
    if (block->finished) {
      error = "the script stopped at step " + std::to_string(outputs.size());
      return false;
    }
    outputs.push_back(h.Out(block));
  }
  return true;
}

}  // namespace codegen_checks
