// The fuzzy scheme file of the tests (see fuzzy_scheme_file.h).
#include "support/fuzzy_scheme_file.h"

#include "blocks/generators.h"
#include "fuzzy/fuzzy_block.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "support/block_harness.h"
#include "support/stream_builder.h"

namespace {

// A fuzzy block whose record carries a given text in the place of its system's.
class FuzzyWithText : public blk::Fuzzy {
 public:
  FuzzyWithText(Scheme* scheme, std::string text) : blk::Fuzzy(scheme), text_(std::move(text)) {}
  bool Save(CStream* stream) override {
    return stream->WriteInt32(InputCount()) && stream->WriteInt32(OutputCount()) && SaveCommon(stream) &&
           stream->WriteInt32(static_cast<int32_t>(text_.size())) &&
           stream->WriteAll(text_.data(), static_cast<int64_t>(text_.size()));
  }

 private:
  std::string text_;
};

}  // namespace

std::string FuzzySchemeFileWithText(const std::string& fis) {
  BlockHarness h;
  auto* source = h.Add<blk::IdentityGenerator>();
  source->x = 40;
  source->y = kFuzzySchemeBlockY;
  auto* fuzzy = h.Add<FuzzyWithText>(fis);
  fuzzy->SetDefaultContent();
  fuzzy->x = kFuzzySchemeBlockX;
  fuzzy->y = kFuzzySchemeBlockY;
  auto* point = h.Add<blk::Point>();
  point->SetName(u"u");
  point->x = kFuzzySchemeBlockX + 200;
  point->y = kFuzzySchemeBlockY;
  BlockHarness::Connect(source, 0, fuzzy, 0);
  BlockHarness::Connect(fuzzy, 0, point, 0);
  return SchemeFileBytes(h.scheme);
}

