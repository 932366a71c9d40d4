// ".fis" files of a fuzzy block: loading one into the block only when the whole file reads and
// parses, and saving the system so that an existing file is replaced only by a whole write.
#pragma once
#include <cstdint>
#include <string>

#include "fuzzy/fuzzy_block.h"
#include "fuzzy/system.h"

namespace fuzzy {

enum class FisFileResult : int32_t {
  Ok = 0,
  CreateFailed,  // "Ошибка создания файла!": no file beside the target, or a write failed
  OpenFailed,    // "Не удалось открыть файл!"
  ReadFailed,    // "Ошибка чтения файла!": no size, or a short read
  NoMemory,      // "Ошибка размещения файла в памяти!"
  ParseFailed,   // "Ошибка разбора FIS-файла!": refused, no [System] section with its counts, or a number
                 // beyond a double (or "inf", "nan")
};

// The message of a failure (caption "Ошибка"); null for Ok.
const char16_t* FisFileMessage(FisFileResult result);

// Reads the file into `loaded`, which is cleared and starts with the type and methods of `current`,
// so a text without a method line keeps the block's method. `loaded` is empty after a failure.
FisFileResult ReadFisFile(const char16_t* path, const FuzzySystem& current, FuzzySystem& loaded);

// Reads the file into a separate system; only on success calls `beforeChange` (the dialog's change
// callback; may be null), swaps the system into the block and matches its ports. Names the rule
// text could not name are renamed first (RenameUnnamable), which the notifier says. A failure
// leaves the block, its ports and its links as they were.
FisFileResult LoadFisFileIntoBlock(blk::Fuzzy& block, const char16_t* path, void (*beforeChange)(void*), void* user);

// Writes the system's ".fis" text through the safe writer (WriteFileSafely): on a failure an old
// `path` stays whole, unless it has several names and its write in place failed halfway: then
// `keptAt` (may be null) receives the file beside it that holds the text.
FisFileResult SaveFisFile(const char16_t* path, const FuzzySystem& system, std::u16string* keptAt = nullptr);

}  // namespace fuzzy
