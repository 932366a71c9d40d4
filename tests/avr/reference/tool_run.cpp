// Test-only: outside tools through popen.
#include "avr/reference/tool_run.h"

#include <unistd.h>

#include <cstdio>

namespace avr_reference {

// Feeds a command to the shell through a pipe and gathers what it prints until end of file, while
// scratch names carry the process id to keep concurrent runs apart.
bool RunTool(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  return pclose(pipe) == 0;
}

std::string ScratchFile(const char* name) {
  return "/tmp/dalv_avr_" + std::to_string(getpid()) + "_" + name;
}

}  // namespace avr_reference
