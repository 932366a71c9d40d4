// Builds scheme-stream bytes by hand for tests (hostile records, golden layouts) and moves whole
// schemes to and from bytes.
#pragma once
#include <cstdint>
#include <string>

class Scheme;

class StreamBuilder {
 public:
  StreamBuilder& I32(int32_t v);
  StreamBuilder& U8(uint8_t v);
  StreamBuilder& F64(double v);
  StreamBuilder& Str(const char* text);       // int32 count + bytes
  StreamBuilder& WStr(const char16_t* text);  // int32 count + UTF-16 units
  StreamBuilder& Raw(const std::string& bytes);
  // A block record: class name, int32 length, the record's bytes.
  StreamBuilder& Record(const char* className, const std::string& record);
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

std::string SaveSchemeBytes(Scheme& scheme, bool selectedOnly = false);
// The bytes of a scheme file: the signature, then the scheme with its blocks numbered in list
// order (links are saved by the numbers of the blocks at their ends).
std::string SchemeFileBytes(Scheme& scheme);
// Loads the bytes of a scheme file; false without the signature or when the scheme does not load.
bool LoadSchemeFileBytes(Scheme& scheme, const std::string& bytes);
bool LoadSchemeBytes(Scheme& scheme, const std::string& bytes, bool paste = false);
