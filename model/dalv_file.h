// The ".dalv" scheme file: the 8 ASCII bytes "dalv2023" and the root scheme's stream. One reader
// for the program and the engine library, and the program's safe writer; each result has its own
// message at the caller.
#pragma once
#include <cstdint>
#include <string>

class CStream;
class Scheme;
struct SchemeLoadReport;
struct FileStamp;

constexpr char kDalvFileSignature[] = "dalv2023";
constexpr int kDalvFileSignatureSize = 8;

enum class DalvFileResult : int32_t {
  Ok = 0,
  ShortSignature,  // fewer than 8 bytes
  WrongSignature,  // 8 bytes that are not the signature
  ReadFailed,      // the scheme stream after the signature is damaged
};

// Reads and checks the signature at the stream's position.
DalvFileResult ReadDalvSignature(CStream* stream);
// Adds the scheme stream at the position to `scheme`; on failure (out of memory included) the
// scheme is left empty of blocks. `report` (may be null) receives the block records left out of a
// read scheme (classes unknown here, already told: then it is not all of the file) and, after a
// failure, where the block record stands that could not be read.
DalvFileResult ReadDalvScheme(CStream* stream, Scheme* scheme, SchemeLoadReport* report = nullptr);

enum class DalvSaveResult : int32_t {
  Ok = 0,
  CreateFailed,  // no new file could be made beside the target (or the path is empty)
  WriteFailed,   // writing, flushing or replacing failed; the target is as it was
  KeptBeside,    // a file of several names, written in place, failed halfway: the saved bytes are
                 // whole in the file beside it
};

// Writes the signature and the scheme stream of `scheme` at the stream's position.
bool WriteDalvFile(CStream* stream, Scheme* scheme);
// The stream the writer writes to, given the file's bytes in memory: tests put a failing stream in
// between.
using DalvStreamFilter = CStream* (*)(CStream* file, void* user);
// Saves through WriteFileSafely: on any failure but KeptBeside the target keeps its bytes and no
// new file is left beside it; after KeptBeside `keptAt` (may be null) receives the path of the file
// that holds the saved bytes. `stamp` (may be null) receives the stamp of the file written.
DalvSaveResult SaveDalvFile(const char16_t* path, Scheme* scheme, DalvStreamFilter filter = nullptr,
                            void* user = nullptr, FileStamp* stamp = nullptr, std::u16string* keptAt = nullptr);
