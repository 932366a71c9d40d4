// Fuzz target: arbitrary clipboard bytes pasted into a scheme that already has blocks, links and
// variables. A refused paste leaves the scheme saving to the same bytes; an accepted one adds a
// copy that saves and loads again, keeps the existing variables' values, and the undo snapshot
// taken before it brings the exact bytes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/undo_history.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/variables.h"
#include "script/script_file.h"

namespace {

std::string Bytes(Scheme& scheme) {
  CMemoryStream stream;
  if (!scheme.Save(&stream, false)) std::abort();
  return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

void Build(Scheme& scheme) {
  scheme.variables->Append(u"k", 1.5);
  scheme.variables->Append(u"m", -2);
  auto* first = new blk::LinkPoint(&scheme);
  auto* second = new blk::LinkPoint(&scheme);
  auto* point = new blk::Point(&scheme);
  second->SetRect(100, 0, second->width, second->height);
  point->SetRect(200, 0, point->width, point->height);
  second->inputs[0]->connected = first->outputs[0];
  point->inputs[0]->connected = second->outputs[0];
  // Numbered as a load numbers them, so a restored snapshot saves to the same bytes.
  first->id = 1;
  second->id = 2;
  point->id = 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool noFiles = (SetScriptFileAccess(false), true);
  (void)noFiles;
  Scheme scheme;
  Build(scheme);
  const std::string before = Bytes(scheme);
  const int64_t blocksBefore = scheme.CountBlocks();
  CMemoryStream* snapshot = TakeSchemeSnapshot(&scheme);
  if (!snapshot) std::abort();
  CMemoryStream input;
  input.AttachReadOnly(data, static_cast<int64_t>(size));
  if (!scheme.Load(&input, true)) {
    if (Bytes(scheme) != before) std::abort();  // a refused paste changes nothing
    delete snapshot;
    return 0;
  }
  if (scheme.CountBlocks() < blocksBefore) std::abort();
  if (scheme.variables->Find(u"k")->value != 1.5 || scheme.variables->Find(u"m")->value != -2) std::abort();
  CMemoryStream saved;
  if (!scheme.Save(&saved, false)) std::abort();
  saved.Seek(0, 0);
  Scheme again;
  if (!again.Load(&saved, false) || again.CountBlocks() != scheme.CountBlocks()) std::abort();
  if (!RestoreSchemeSnapshot(&scheme, snapshot) || Bytes(scheme) != before) std::abort();
  delete snapshot;
  return 0;
}
