// The ".dalv" scheme file: the 8 ASCII bytes "dalv2023" and the root scheme's stream. One reader
// for the program and the engine library; each result has its own message at the caller.
#pragma once
#include <cstdint>

class CStream;
class Scheme;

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
// scheme is left empty of blocks.
DalvFileResult ReadDalvScheme(CStream* stream, Scheme* scheme);
