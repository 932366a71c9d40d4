// The fuzzy scheme file of the tests (see fuzzy_scheme_file.h).
#include "support/fuzzy_scheme_file.h"

#include <cstdlib>

#include "blocks/generators.h"
#include "fuzzy/fuzzy_block.h"
#include "model/macro.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"
#include "support/block_harness.h"
#include "support/stream_builder.h"

namespace {

// A fuzzy block whose record carries a given text in the place of its system's.
class FuzzyWithText : public blk::Fuzzy {
 public:
  FuzzyWithText(Scheme* scheme, std::string text) : blk::Fuzzy(scheme), text_(std::move(text)) {}
  // Writes the input count, the output count, the common part, then the text's byte length and its
  // bytes, stopping at the first failed write. The text is not parsed, so damaged text reaches the
  // file unchanged. The order has to stay that of the record the loader reads.
  bool Save(CStream* stream) override {
    return stream->WriteInt32(InputCount()) && stream->WriteInt32(OutputCount()) && SaveCommon(stream) &&
           stream->WriteInt32(static_cast<int32_t>(text_.size())) &&
           stream->WriteAll(text_.data(), static_cast<int64_t>(text_.size()));
  }

 private:
  std::string text_;
};

// Generator -> fuzzy block carrying `fis` -> view point "u", added to `scheme`.
void AddFuzzyChain(Scheme* scheme, const std::string& fis) {
  auto* source = new blk::IdentityGenerator(scheme);
  source->x = 40;
  source->y = kFuzzySchemeBlockY;
  auto* fuzzy = new FuzzyWithText(scheme, fis);
  // The default content gives the block the input and output that Connect needs below. `fis` has
  // no say in them, so the saved counts may differ from those in the text.
  fuzzy->SetDefaultContent();
  fuzzy->x = kFuzzySchemeBlockX;
  fuzzy->y = kFuzzySchemeBlockY;
  auto* point = new blk::Point(scheme);
  point->SetName(u"u");
  point->x = kFuzzySchemeBlockX + 200;
  point->y = kFuzzySchemeBlockY;
  BlockHarness::Connect(source, 0, fuzzy, 0);
  BlockHarness::Connect(fuzzy, 0, point, 0);
}

}  // namespace

std::string FuzzySchemeFileWithText(const std::string& fis) {
  BlockHarness h;
  AddFuzzyChain(&h.scheme, fis);
  return SchemeFileBytes(h.scheme);
}

std::string FuzzyMacroSchemeFileWithText(const std::string& fis, const char16_t* caption) {
  BlockHarness h;
  h.Add<blk::IdentityGenerator>();
  // The outer scheme holds just the generator and the macro, with no link between them; the whole
  // chain goes into the macro's inner scheme.
  auto* macro = h.Add<blk::Macro>();
  macro->x = kFuzzySchemeBlockX;
  // The old caption is freed before its pointer is replaced by a copy, so the macro does not
  // depend on the caller's string.
  std::free(macro->caption);
  macro->caption = CopyString(caption);
  AddFuzzyChain(macro->inner, fis);
  return SchemeFileBytes(h.scheme);
}
