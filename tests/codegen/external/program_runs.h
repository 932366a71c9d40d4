// Generated programs of the whole corpus compiled and run by the outside tools: one C++ program
// (each generated file in a namespace of its own) or one C# assembly per type.
#pragma once
#include <string>
#include <vector>

#include "corpus.h"

namespace codegen_checks {

struct ProgramRun {
  std::string error;                         // empty on success
  std::vector<std::vector<double>> outputs;  // per corpus entry, per input
};

// The messages the scheme's notifier recorded, for failure texts.
std::string Messages(ContourScheme& scheme);

// Generates every entry with the C/C++ generator for `type`, compiles with g++ (and each file
// alone as C with gcc), runs it over the input. Cached per type for the life of the process.
const ProgramRun& RunC(const char* type, const char* suffix, const std::vector<CorpusEntry>& corpus,
                       const std::vector<double>& input);
// The same with an input of its own for each entry (all of the same length).
const ProgramRun& RunC(const char* type, const char* suffix, const std::vector<CorpusEntry>& corpus,
                       const std::vector<std::vector<double>>& inputs);
// The same with the C# generator's type entry (0 float, 1 double, 2 decimal), mcs and mono.
const ProgramRun& RunCSharp(int typeEntry, const std::vector<CorpusEntry>& corpus, const std::vector<double>& input);
const ProgramRun& RunCSharp(int typeEntry, const std::vector<CorpusEntry>& corpus,
                            const std::vector<std::vector<double>>& inputs);

}  // namespace codegen_checks

namespace codegen_checks {

// Runs a generated script in a script block (input "in", output "out") of the project's
// interpreter, one step per input value at the scheme step kStep, which equals the controller
// period: sample k is the contour's output for input k. False with `error` set when the script
// does not load or stops.
bool RunScript(const std::string& text, const std::vector<double>& input, std::vector<double>& outputs,
               std::string& error);

// Assembles a generated AVR program (Windows-1251 text) with avra after the ATmega328P include,
// with the two stubs the simavr harness calls, and runs it over the inputs. False with `error`
// set when a tool fails.
bool RunAvr(const std::string& program, int bits, const std::vector<int64_t>& inputs, std::vector<int64_t>& outputs,
            std::string& error);

}  // namespace codegen_checks
