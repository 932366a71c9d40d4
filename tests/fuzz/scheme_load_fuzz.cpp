// Fuzz target: a scheme loaded from arbitrary bytes, then saved, checked and prepared for a run.
// A load either fails leaving the scheme empty or gives a scheme that saves and loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/scheme.h"
#include "model/stream.h"
#include "script/script_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Script blocks in the input may name files: scripts here reach none.
  static bool noFiles = (SetScriptFileAccess(false), true);
  (void)noFiles;
  CMemoryStream input;
  input.AttachReadOnly(data, static_cast<int64_t>(size));
  Scheme scheme;
  bool paste = size > 0 && (data[0] & 1);
  if (!scheme.Load(&input, paste)) {
    if (scheme.firstBlock) std::abort();  // a failed load leaves nothing behind
    return 0;
  }
  CMemoryStream saved;
  if (!scheme.Save(&saved, false)) std::abort();
  saved.Seek(0, 0);
  Scheme again;
  if (!again.Load(&saved, false)) std::abort();
  scheme.Check();
  scheme.Reset(0.01);
  scheme.GetMaxDT();
  return 0;
}
