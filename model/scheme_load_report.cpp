// The words naming a block by its place: the record that failed a load, a block renamed (see
// scheme_load_report.h).
#include "model/scheme_load_report.h"

#include "model/block.h"
#include "model/format.h"
#include "model/macro.h"
#include "model/scheme.h"

// Climbs from the block through each scheme's ownerBlock until a scheme has none, so the path runs
// innermost first; a block in no scheme gives an empty path.
std::vector<BlockRecordPlace> PlaceOfBlock(const blk::Block& block) {
  std::vector<BlockRecordPlace> path;
  for (const blk::Block* b = &block; b && b->scheme; b = b->scheme->ownerBlock) {
    BlockRecordPlace place;
    place.name = b->displayName ? b->displayName : u"";
    if (const auto* macro = dynamic_cast<const blk::Macro*>(b); macro && macro->caption)
      place.macroCaption = macro->caption;
    // Counts the blocks ahead of this one in the list; the step after the loop adds the block
    // itself, so two before it give 3.
    for (const blk::Block* before = b->scheme->firstBlock; before && before != b; before = before->next)
      ++place.number;
    ++place.number;
    path.push_back(std::move(place));
  }
  return path;
}

std::u16string BlockPlaceWords(const std::vector<BlockRecordPlace>& path, const char16_t* outermost) {
  if (path.empty()) return u"";
  std::u16string place;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) place += u", ";
    // The cast makes the argument match %lld whatever type int64_t is.
    place += FormatString(u"%lld-й блок ", static_cast<long long>(path[i].number));
    if (i + 1 == path.size()) {
      place += outermost;
    } else {
      // The macro holding entry i is entry i + 1: with numbers 3 and 5, the 3rd block is placed in
      // path[1]'s macro, the 5th in `outermost`.
      const std::u16string& caption = path[i + 1].macroCaption;
      place += caption.empty() ? u"макроблока" : FormatString(u"макроблока \"%s\"", caption.c_str());
    }
  }
  return FormatString(u"\"%s\" (%s)", path[0].name.c_str(), place.c_str());
}

std::u16string FailedBlockWords(const SchemeLoadReport& report, const char16_t* outermost) {
  if (report.failedBlock.empty()) return u"";
  return u"Не удалось прочитать запись блока " + BlockPlaceWords(report.failedBlock, outermost) + u".";
}
