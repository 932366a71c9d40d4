// The ".dalv" file reader and the safe writer.
#include "model/dalv_file.h"

#include <cstring>

#include "model/scheme.h"
#include "model/stream.h"
#include "platform/file.h"
#include "platform/safe_write.h"

DalvFileResult ReadDalvSignature(CStream* stream) {
  char signature[kDalvFileSignatureSize];
  if (stream->Read(signature, kDalvFileSignatureSize) != kDalvFileSignatureSize)
    return DalvFileResult::ShortSignature;
  if (std::memcmp(signature, kDalvFileSignature, kDalvFileSignatureSize) != 0) return DalvFileResult::WrongSignature;
  return DalvFileResult::Ok;
}

DalvFileResult ReadDalvScheme(CStream* stream, Scheme* scheme, SchemeLoadReport* report) {
  bool loaded = false;
  try {
    loaded = scheme->Load(stream, false, report);
  } catch (...) {
    loaded = false;  // out of memory inside a block's load fails like a damaged stream
  }
  if (loaded) return DalvFileResult::Ok;
  scheme->Clear();
  return DalvFileResult::ReadFailed;
}

bool WriteDalvFile(CStream* stream, Scheme* scheme) {
  return stream->WriteAll(kDalvFileSignature, kDalvFileSignatureSize) && scheme->Save(stream, false);
}

DalvSaveResult SaveDalvFile(const char16_t* path, Scheme* scheme, DalvStreamFilter filter, void* user,
                            FileStamp* stamp, std::u16string* keptAt) {
  if (!path || !*path) return DalvSaveResult::CreateFailed;
  // The whole file is made in memory first: the writer seeks back to patch record lengths, and the
  // file on disk is then written in one checked step.
  CMemoryStream buffer;
  bool written = false;
  CStream* out = filter ? filter(&buffer, user) : &buffer;
  try {
    written = out && WriteDalvFile(out, scheme);
  } catch (...) {
    written = false;  // out of memory inside a block's save fails like a full disk
  }
  if (!written) return DalvSaveResult::WriteFailed;
  switch (WriteFileSafely(path, buffer.GetData(), buffer.GetSize(), stamp, keptAt)) {
    case SafeWriteResult::Ok: return DalvSaveResult::Ok;
    case SafeWriteResult::CreateFailed: return DalvSaveResult::CreateFailed;
    case SafeWriteResult::KeptBeside: return DalvSaveResult::KeptBeside;
    default: return DalvSaveResult::WriteFailed;
  }
}
