// Fuzz target: string records read from arbitrary bytes through a read-only memory stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMemoryStream stream;
  stream.AttachReadOnly(data, static_cast<int64_t>(size));
  // Alternate the 8-bit and UTF-16 readers until the bytes run out or a record fails.
  for (bool wide = (size & 1) != 0;; wide = !wide) {
    bool ok;
    if (wide) {
      char16_t* text = nullptr;
      ok = stream.ReadWString(text);
      std::free(text);
    } else {
      char* text = nullptr;
      ok = stream.ReadString(text);
      std::free(text);
    }
    if (!ok || stream.GetRemaining() == 0) break;
  }
  stream.FindText(0, "<td");
  stream.FindWText(1, u"</tr>");
  return 0;
}
