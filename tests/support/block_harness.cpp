// Block test harness (see block_harness.h).
#include "support/block_harness.h"

#include <cctype>

#include "model/stream.h"

void BlockHarness::Feed(blk::Block* block, int input, double value) {
  blk::Input* in = block->inputs.at(static_cast<size_t>(input));
  if (!in->directValue) {
    fed_.push_back(value);
    in->directValue = &fed_.back();
  } else {
    *in->directValue = value;
  }
}

void BlockHarness::Connect(blk::Block* from, int output, blk::Block* to, int input) {
  to->inputs.at(static_cast<size_t>(input))->connected = from->outputs.at(static_cast<size_t>(output));
}

bool BlockHarness::Prepare(double dt) {
  for (blk::Block* b = scheme.firstBlock; b; b = b->next) {
    b->EvaluateParams();
    if (!b->CheckParams() || !b->Reset(dt)) return false;
  }
  return true;
}

void BlockHarness::Tick(double dt, int steps) {
  for (int i = 0; i < steps; ++i)
    for (blk::Block* b = scheme.firstBlock; b; b = b->next) b->Tick(dt);
}

double BlockHarness::Out(const blk::Block* block, int output) const {
  const blk::Output* out = block->outputs.at(static_cast<size_t>(output));
  return out->valuePointer ? *out->valuePointer : out->value;
}

std::vector<double> BlockHarness::Run(blk::Block* block, double dt, const std::vector<double>& input0, int output) {
  std::vector<double> result;
  for (double v : input0) {
    Feed(block, 0, v);
    Tick(dt);
    result.push_back(Out(block, output));
  }
  return result;
}

std::string BlockHarness::SaveRecord(blk::Block* block) {
  CMemoryStream stream;
  if (!block->Save(&stream)) return std::string();
  return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

bool BlockHarness::LoadRecord(blk::Block* block, const std::string& bytes) {
  CMemoryStream stream;
  stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
  return block->Load(&stream);
}

std::string HexBytes(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) hex += ' ';
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  int pending = -1;
  for (char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    if (pending < 0) {
      pending = v;
    } else {
      bytes += static_cast<char>(pending * 16 + v);
      pending = -1;
    }
  }
  return bytes;
}
