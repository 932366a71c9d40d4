// What a scheme's load tells beyond its result: the block records it left out, and where the block
// record stands that it could not read, for the words a refusal names it with; the same words for
// any block of a tree.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace blk {
class Block;
}

// One block record's place in the stream: the block's name as the palette gives it (the full name
// of its button's hint, which its dialogs show too; the class name where the class is unknown
// here), a macro block's own caption, and the record's number among the block records of its
// scheme, from 1.
struct BlockRecordPlace {
  std::u16string name;
  std::u16string macroCaption;
  int64_t number = 0;
};

struct SchemeLoadReport {
  // Block records left out because their class is unknown here or could not be made, those of
  // inner schemes included.
  int64_t skippedRecords = 0;
  // After a failed load, the block record that could not be read, then each macro block whose inner
  // scheme holds it, innermost first; empty where the load failed outside any block record.
  std::vector<BlockRecordPlace> failedBlock;
};

// The place of a block in its tree as a load report gives it: the block itself, then each macro
// block whose inner scheme holds it, innermost first.
std::vector<BlockRecordPlace> PlaceOfBlock(const blk::Block& block);
// «"…" (3-й блок макроблока "…", 5-й блок схемы)»: the block of `path` (as above) named and where it
// stands, `outermost` naming what the outermost number counts in ("схемы").
std::u16string BlockPlaceWords(const std::vector<BlockRecordPlace>& path, const char16_t* outermost);

// «Не удалось прочитать запись блока "…" (3-й блок макроблока "…", 5-й блок схемы).»: the block
// whose record failed the load (damaged, or naming a plug-in that is not found) and where it
// stands, `outermost` naming what the outermost number counts in ("схемы"); empty when the report
// names no block.
std::u16string FailedBlockWords(const SchemeLoadReport& report, const char16_t* outermost);
