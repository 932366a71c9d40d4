// The ".dalv" file reader.
#include "model/dalv_file.h"

#include <cstring>

#include "model/scheme.h"
#include "model/stream.h"

DalvFileResult ReadDalvSignature(CStream* stream) {
  char signature[kDalvFileSignatureSize];
  if (stream->Read(signature, kDalvFileSignatureSize) != kDalvFileSignatureSize)
    return DalvFileResult::ShortSignature;
  if (std::memcmp(signature, kDalvFileSignature, kDalvFileSignatureSize) != 0) return DalvFileResult::WrongSignature;
  return DalvFileResult::Ok;
}

DalvFileResult ReadDalvScheme(CStream* stream, Scheme* scheme) {
  bool loaded = false;
  try {
    loaded = scheme->Load(stream);
  } catch (...) {
    loaded = false;  // out of memory inside a block's load fails like a damaged stream
  }
  if (loaded) return DalvFileResult::Ok;
  scheme->Clear();
  return DalvFileResult::ReadFailed;
}
