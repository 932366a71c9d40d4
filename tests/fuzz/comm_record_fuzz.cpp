// Fuzz target: communication records from arbitrary bytes. The first byte picks what is read: a
// data packet record, then encoded from fresh and the result decoded by the same items; or a UART
// transmitter, UART receiver or plug-in block record, then reset and ticked.
#include <cstddef>
#include <cstdint>

#include "comm/dll_block.h"
#include "comm/uart.h"
#include "model/scheme.h"
#include "model/stream.h"

namespace {

void FuzzPacket(const uint8_t* data, size_t size) {
  Scheme scheme;
  auto* tx = new blk::UARTTransmitter(&scheme);
  auto* rx = new blk::UARTReceiver(&scheme);
  for (int i = 0; i < 4; ++i) {
    tx->AddDataInput(nullptr, nullptr);
    rx->AddDataOutput(nullptr, nullptr);
  }
  DataPacket* send = tx->AddPacket(true, nullptr);
  CMemoryStream record;
  record.AttachReadOnly(data, static_cast<int64_t>(size));
  if (!send->Load(&record)) return;
  CMemoryStream bytes;
  send->Encode(&bytes);
  send->GetMessageLength();
  for (DataPacket::Item* item = send->firstItem; item; item = item->next) {
    item->GetValueText();
    item->GetTypeName();
    item->GetOffset();
  }
  // The same items as a receive packet over what was sent, as the receiver parses it.
  DataPacket* receive = rx->AddPacket(false, nullptr);
  record.Seek(0, 0);
  if (!receive->Load(&record)) return;
  rx->receive.Write(bytes.GetData(), bytes.GetSize());
  rx->receive.Seek(0, 0);
  static_cast<blk::CommunicationBlock*>(rx)->Tick(0.001);
}

void FuzzBlock(blk::Block* block, const uint8_t* data, size_t size) {
  CMemoryStream stream;
  stream.AttachReadOnly(data, static_cast<int64_t>(size));
  if (!block->Load(&stream)) return;
  block->EvaluateParams();
  double dt = block->GetMaxDT();
  if (!(dt > 0.0) || dt > 0.1) dt = 0.1;
  if (block->CheckParams() && block->Reset(dt))
    for (int i = 0; i < 64; ++i) block->Tick(dt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Scheme scheme;
  switch (data[0] % 4) {
    case 0:
      FuzzPacket(data + 1, size - 1);
      break;
    case 1:
      FuzzBlock(new blk::UARTTransmitter(&scheme), data + 1, size - 1);
      break;
    case 2:
      FuzzBlock(new blk::UARTReceiver(&scheme), data + 1, size - 1);
      break;
    default:
      FuzzBlock(new blk::DLLBlock(&scheme), data + 1, size - 1);
      break;
  }
  return 0;
}
