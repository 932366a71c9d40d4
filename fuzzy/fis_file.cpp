// Loading and saving ".fis" files of a fuzzy block.
#include "fuzzy/fis_file.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "fuzzy/system_editing.h"
#include "model/notifier.h"
#include "model/stream.h"
#include "platform/file.h"
#include "platform/safe_write.h"

namespace fuzzy {

// Moves a fuzzy system between a ".fis" file and a block, with each step reporting a FisFileResult
// that FisFileMessage turns into the Russian text for the user. Loading runs from the raw bytes
// through the parser into a separate system, and the block is touched only after all of that has
// succeeded. Saving goes the other way: the text is completed in memory before the file writer
// sees it.
const char16_t* FisFileMessage(FisFileResult result) {
  switch (result) {
    case FisFileResult::Ok: return nullptr;
    case FisFileResult::CreateFailed: return u"Ошибка создания файла!";
    case FisFileResult::OpenFailed: return u"Не удалось открыть файл!";
    case FisFileResult::ReadFailed: return u"Ошибка чтения файла!";
    case FisFileResult::NoMemory: return u"Ошибка размещения файла в памяти!";
    case FisFileResult::ParseFailed: return u"Ошибка разбора FIS-файла!";
  }
  return nullptr;
}

namespace {

FisFileResult ReadWholeFile(const char16_t* path, std::string& text) {
  FILE* file = path ? OpenFile(path, "rb") : nullptr;
  if (!file) return FisFileResult::OpenFailed;
  FisFileResult result = FisFileResult::Ok;
  const int64_t size = FileSeek(file, 0, SEEK_END);
  if (size < 0 || FileSeek(file, 0, SEEK_SET) != 0) {
    // Tested before resize because a length past max_size() throws std::length_error, which the
    // bad_alloc handler below does not catch.
    result = FisFileResult::ReadFailed;
  } else if (static_cast<uint64_t>(size) >= text.max_size()) {
    result = FisFileResult::NoMemory;
  } else {
    try {
      text.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
      result = FisFileResult::NoMemory;
    }
    // An empty file skips the read and counts as Ok here; ReadFisFile then reports ParseFailed,
    // since an empty text gives none of the three counts.
    if (result == FisFileResult::Ok && size > 0 && std::fread(&text[0], 1, text.size(), file) != text.size())
      result = FisFileResult::ReadFailed;
  }
  std::fclose(file);
  return result;
}

}  // namespace

FisFileResult ReadFisFile(const char16_t* path, const FuzzySystem& current, FuzzySystem& loaded) {
  loaded.Clear();
  loaded.type = current.type;
  loaded.andMethod = current.andMethod;
  loaded.orMethod = current.orMethod;
  loaded.implicationMethod = current.implicationMethod;
  loaded.aggregationMethod = current.aggregationMethod;
  // Survives only if the text has neither a known Type nor a known DefuzzMethod: a Type line that
  // is understood also sets the default defuzzification method of that type.
  loaded.defuzzMethod = current.defuzzMethod;
  std::string text;
  FisFileResult result = ReadWholeFile(path, text);
  if (result != FisFileResult::Ok) return result;
  // A text too large for memory fails its read (the reader catches it): the block stays as it was.
  if (loaded.ReadWholeFis(text.data(), text.size())) return FisFileResult::Ok;
  loaded.Clear();
  return FisFileResult::ParseFailed;
}

FisFileResult LoadFisFileIntoBlock(blk::Fuzzy& block, const char16_t* path, void (*beforeChange)(void*), void* user) {
  FuzzySystem loaded;
  FisFileResult result = ReadFisFile(path, block.system, loaded);
  if (result != FisFileResult::Ok) return result;
  // A name the rule text cannot name would leave its clauses unwritable: it is renamed, and said.
  const std::vector<NameChange> renamed = RenameUnnamable(loaded);
  // Called while the block still holds its old system, and only once nothing in the file can make
  // the load fail.
  if (beforeChange) beforeChange(user);
  block.system.Swap(loaded);
  // Has to follow the swap, because the ports take their number and names from block.system.
  block.UpdatePorts();
  if (!renamed.empty())
    GetNotifier().ShowMessage(NameChangesMessage(block.system, renamed, NamesFrom::kFisFile).c_str(),
                              u"Предупреждение", NoticeIcon::Warning);
  return FisFileResult::Ok;
}

FisFileResult SaveFisFile(const char16_t* path, const FuzzySystem& system, std::u16string* keptAt) {
  if (!path || !*path) return FisFileResult::CreateFailed;
  CMemoryStream text;
  if (!system.WriteFis(&text)) return FisFileResult::CreateFailed;
  return WriteFileSafely(path, text.GetData(), text.GetSize(), nullptr, keptAt) == SafeWriteResult::Ok
             ? FisFileResult::Ok
             : FisFileResult::CreateFailed;
}

}  // namespace fuzzy
