// Test-only: runs an outside tool and collects its output.
#pragma once
#include <string>

namespace avr_reference {

// The standard output of a shell command; false when it cannot run or exits with an error.
bool RunTool(const std::string& command, std::string& output);
// A fresh scratch file name in the system's temporary folder.
std::string ScratchFile(const char* name);

}  // namespace avr_reference
