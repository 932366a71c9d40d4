// The communication block base: data ports, packet lists, the send schedule and the receive parse
// (see communication_block.h).
#include "comm/communication_block.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "comm/limits.h"
#include "model/ports.h"
#include "model/stream.h"

namespace blk {

namespace {

constexpr int32_t kPortPitch = 18;
constexpr int32_t kHeightMargin = 20;
// Mode 1 compares inputs only from this step after a reset on (the first values settle first).
constexpr int32_t kFirstComparedStep = 3;
// An input of a mode-1 packet has changed when it moved by more than this.
constexpr double kChangeThreshold = 1e-5;
// A sync input rises or falls when it moves by at least this.
constexpr double kSyncStep = 0.1;
// The send timer a packet with items starts with, so that an interval of 0 is due at once.
constexpr double kInitialSendTimer = 0.0001;

}  // namespace

CommunicationBlock::CommunicationBlock(Scheme* scheme) : Block(scheme) {}

CommunicationBlock::~CommunicationBlock() { DeletePackets(); }

void CommunicationBlock::DeletePackets() {
  for (bool send : {true, false}) {
    ArrayOf<DataPacket*>& list = Packets(send);
    for (int64_t i = 0; i < list.count; ++i) delete list.items[i];
    list.count = 0;
  }
}

void CommunicationBlock::FitHeight() {
  height = kPortPitch * std::max(InputCount(), OutputCount()) + kHeightMargin;
  LayoutPorts();
}

void CommunicationBlock::RemoveFront(CMemoryStream& stream, int64_t count) {
  int64_t size = stream.GetSize();
  count = std::min(std::max<int64_t>(count, 0), size);
  if (count > 0 && count < size) {
    // The stream owns its bytes (never attached read-only here), so they may be moved in place.
    uint8_t* data = const_cast<uint8_t*>(stream.GetData());
    std::memmove(data, data + count, static_cast<size_t>(size - count));
  }
  stream.SetSize(size - count);
  stream.Seek(0, 0);
}

// ---- Record ------------------------------------------------------------------------------------

bool CommunicationBlock::Save(CStream* stream) {
  if (!stream->WriteInt32(InputCount() - fixedInputs) || !stream->WriteInt32(OutputCount() - fixedOutputs) ||
      !SaveCommon(stream))
    return false;
  for (int32_t i = fixedInputs; i < InputCount(); ++i)
    if (!stream->WriteWString(inputs[i]->name)) return false;
  for (int32_t i = fixedOutputs; i < OutputCount(); ++i)
    if (!stream->WriteWString(outputs[i]->name)) return false;
  for (bool send : {true, false}) {
    ArrayOf<DataPacket*>& list = Packets(send);
    if (!stream->WriteInt32(static_cast<int32_t>(list.count))) return false;
    for (int64_t i = 0; i < list.count; ++i)
      if (!list.items[i]->Save(stream)) return false;
  }
  return true;
}

bool CommunicationBlock::Load(CStream* stream) {
  int32_t dataInputs = 0, dataOutputs = 0;
  if (!stream->ReadInt32(dataInputs) || !stream->ReadInt32(dataOutputs)) return false;
  // Every data port stores at least its name's count: larger counts are damage.
  const int64_t most = stream->GetRemaining() / limits::kPortNameRecordMinBytes;
  if (dataInputs < 0 || dataOutputs < 0 || dataInputs > most || dataOutputs > most - dataInputs) return false;
  if (InputCount() > fixedInputs + dataInputs || OutputCount() > fixedOutputs + dataOutputs) return false;
  while (InputCount() < fixedInputs + dataInputs) new Input(this, nullptr, nullptr);
  while (OutputCount() < fixedOutputs + dataOutputs) new Output(this, nullptr, nullptr);
  // The common record may not add inputs of its own: the names below are counted by the first field.
  if (!LoadCommon(stream) || InputCount() != fixedInputs + dataInputs) return false;
  for (int32_t i = fixedInputs; i < InputCount(); ++i) {
    char16_t* name = nullptr;
    if (!stream->ReadWString(name)) return false;
    inputs[i]->SetName(name);
    std::free(name);
  }
  for (int32_t i = fixedOutputs; i < OutputCount(); ++i) {
    char16_t* name = nullptr;
    if (!stream->ReadWString(name)) return false;
    outputs[i]->SetName(name);
    std::free(name);
  }
  for (bool send : {true, false}) {
    int32_t count = 0;
    if (!stream->ReadInt32(count)) return false;
    if (count < 0 || count > stream->GetRemaining() / limits::kPacketRecordMinBytes) return false;
    for (int32_t i = 0; i < count; ++i) {
      DataPacket* packet = new (std::nothrow) DataPacket(send, this);
      if (!packet) return false;
      if (Packets(send).Add(packet) < 0) {
        delete packet;
        return false;
      }
      if (!packet->Load(stream)) return false;  // the packet stays, as far as it was read
    }
  }
  // The stored height stays (the editor keeps it at 18 per port + 20); the connectors follow.
  LayoutPorts();
  return true;
}

// ---- Run ---------------------------------------------------------------------------------------

bool CommunicationBlock::Reset(double) {
  for (Output* output : outputs) output->value = 0.0;
  transmit.SetSize(0);
  transmit.Seek(0, 0);
  receive.SetSize(0);
  receive.Seek(0, 0);
  stepCount = 0;
  roundRobin = 0;
  for (int64_t i = 0; i < sendPackets.count; ++i) {
    DataPacket* packet = sendPackets.items[i];
    packet->previousSync = 0.0;
    if (packet->firstItem) packet->sendTimer = kInitialSendTimer;
    for (DataPacket::Item* item = packet->firstItem; item; item = item->next)
      if (item->kind == PACKET_ARG_PORT) item->lastSeen = 0.0;
  }
  return true;
}

void CommunicationBlock::Tick(double dt) {
  if (stepCount < INT32_MAX) ++stepCount;
  if (sends) SendStep(dt);
  if (receives) ReceiveStep();
}

bool CommunicationBlock::PacketDue(DataPacket* packet) {
  switch (packet->mode) {
    case PACKET_BY_TIMER:
      return true;
    case PACKET_ON_CHANGE: {
      bool changed = false;
      for (DataPacket::Item* item = packet->firstItem; item; item = item->next) {
        if (item->kind != PACKET_ARG_PORT) continue;
        int32_t index = item->GetPortIndex();
        if (index < 0 || index >= InputCount()) continue;
        double v = InputValue(index);
        if (stepCount >= kFirstComparedStep && std::fabs(v - item->lastSeen) > kChangeThreshold) changed = true;
        item->lastSeen = v;
      }
      return changed;
    }
    case PACKET_ON_SYNC: {
      if (packet->syncIndex < 0 || packet->syncIndex >= InputCount()) return false;
      double v = InputValue(packet->syncIndex);
      if (stepCount < kFirstComparedStep) {
        packet->previousSync = v;
        return false;
      }
      double change = v - packet->previousSync;
      if (std::fabs(change) < kSyncStep) return false;
      packet->previousSync = v;
      return change >= kSyncStep;
    }
    default:
      return false;
  }
}

void CommunicationBlock::SendStep(double dt) {
  const int64_t n = sendPackets.count;
  for (int64_t i = 0; i < n; ++i) sendPackets.items[i]->sendTimer += dt;
  if (transmit.GetSize() != 0 || n == 0) return;
  if (roundRobin < 0 || roundRobin >= n) roundRobin = 0;
  for (int64_t examined = 0; examined < n; ++examined) {
    DataPacket* packet = sendPackets.items[roundRobin];
    roundRobin = roundRobin + 1 < n ? roundRobin + 1 : 0;
    if (packet->sendTimer < packet->interval) continue;
    if (!PacketDue(packet)) continue;
    packet->sendTimer = 0.0;
    transmit.Seek(0, 0);
    packet->Encode(&transmit);  // a field that fails ends the packet; what came before it is sent
    return;
  }
}

int64_t CommunicationBlock::MatchReceived(DataPacket* packet) {
  // A packet without items (one just added in the editor) matches nothing.
  if (!packet->firstItem) return 0;
  receive.Seek(0, 0);
  for (DataPacket::Item* item = packet->firstItem; item; item = item->next) {
    int result = item->Decode(&receive);
    if (result < 0) return 0;
    if (result == 0) return -1;
  }
  return receive.GetPosition();  // a match of no bytes counts as none
}

void CommunicationBlock::ReceiveStep() {
  for (int64_t i = 0; i < receivePackets.count; ++i) {
    DataPacket* packet = receivePackets.items[i];
    if (packet->mode == PACKET_ON_SYNC && packet->syncIndex >= 0 && packet->syncIndex < OutputCount())
      OutputValue(packet->syncIndex) = 0.0;
  }
  while (receive.GetSize() > 0) {
    int64_t matched = 0;
    for (int64_t i = 0; i < receivePackets.count; ++i) {
      DataPacket* packet = receivePackets.items[i];
      matched = MatchReceived(packet);
      if (matched < 0) {
        receive.Seek(0, 0);
        return;  // a field waits for more bytes
      }
      if (matched > 0) {
        if (packet->mode == PACKET_ON_SYNC && packet->syncIndex >= 0 && packet->syncIndex < OutputCount())
          OutputValue(packet->syncIndex) = 1.0;
        break;
      }
    }
    RemoveFront(receive, matched > 0 ? matched : 1);
  }
}

// ---- Editing -----------------------------------------------------------------------------------

template <typename Map>
void CommunicationBlock::RenumberReferences(bool send, Map map) {
  ArrayOf<DataPacket*>& list = Packets(send);
  for (int64_t i = 0; i < list.count; ++i) {
    DataPacket* packet = list.items[i];
    packet->syncIndex = map(packet->syncIndex);
    for (DataPacket::Item* item = packet->firstItem; item; item = item->next)
      if (item->kind == PACKET_ARG_PORT) item->SetPort(map(item->GetPortIndex()));
  }
}

Input* CommunicationBlock::AddDataInput(const char16_t* name, const char16_t* description) {
  Input* input = new (std::nothrow) Input(this, name, description);
  if (input) FitHeight();
  return input;
}

Output* CommunicationBlock::AddDataOutput(const char16_t* name, const char16_t* description) {
  Output* output = new (std::nothrow) Output(this, name, description);
  if (output) FitHeight();
  return output;
}

bool CommunicationBlock::DeleteDataInput(int32_t index) {
  if (index < fixedInputs || index >= InputCount()) return false;
  RenumberReferences(true, [index](int32_t v) { return v == index ? -1 : v > index ? v - 1 : v; });
  RemoveInputAt(index);
  FitHeight();
  return true;
}

// Receive packets' sync outputs are renumbered too, so a pulse stays on its own output.
bool CommunicationBlock::DeleteDataOutput(int32_t index) {
  if (index < fixedOutputs || index >= OutputCount()) return false;
  RenumberReferences(false, [index](int32_t v) { return v == index ? -1 : v > index ? v - 1 : v; });
  RemoveOutputAt(index);
  FitHeight();
  return true;
}

bool CommunicationBlock::SwapDataInputs(int32_t a, int32_t b) {
  if (a < fixedInputs || b < fixedInputs || a >= InputCount() || b >= InputCount()) return false;
  SwapInputs(a, b);
  RenumberReferences(true, [a, b](int32_t v) { return v == a ? b : v == b ? a : v; });
  LayoutPorts();
  return true;
}

bool CommunicationBlock::SwapDataOutputs(int32_t a, int32_t b) {
  if (a < fixedOutputs || b < fixedOutputs || a >= OutputCount() || b >= OutputCount()) return false;
  SwapOutputs(a, b);
  RenumberReferences(false, [a, b](int32_t v) { return v == a ? b : v == b ? a : v; });
  LayoutPorts();
  return true;
}

DataPacket* CommunicationBlock::AddPacket(bool send, const char16_t* name) {
  DataPacket* packet = new (std::nothrow) DataPacket(send, this);
  if (!packet) return nullptr;
  if (name) packet->name = name;
  if (Packets(send).Add(packet) < 0) {
    delete packet;
    return nullptr;
  }
  return packet;
}

bool CommunicationBlock::DeletePacket(bool send, int64_t index) {
  ArrayOf<DataPacket*>& list = Packets(send);
  if (index < 0 || index >= list.count) return false;
  delete list.items[index];
  list.RemoveAt(static_cast<uint64_t>(index));
  return true;
}

}  // namespace blk
