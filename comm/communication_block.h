// blk::CommunicationBlock: the base of the blocks that exchange byte messages (the UART blocks).
// It owns the send and receive packets, a transmit stream that the send packets fill and the
// subclass drains, and a receive stream that the subclass fills and the receive packets parse; it
// adds user-defined data ports after the subclass's fixed ones.
//
// Record: int32 data input count, int32 data output count, the common block record, the data
// inputs' names, the data outputs' names (wide strings), int32 send packet count and the packets,
// int32 receive packet count and the packets; the subclass appends its own fields.
#pragma once
#include <cstdint>

#include "comm/data_packet.h"
#include "model/array.h"
#include "model/block.h"
#include "model/named_ports.h"
#include "model/stream.h"

namespace blk {

class CommunicationBlock : public Block, public NamedPorts {
 public:
  explicit CommunicationBlock(Scheme* scheme);
  ~CommunicationBlock() override;
  // The user names the data ports; the line ports are the block's own.
  bool IsNamedByUser(bool isInput, int32_t index) const override {
    return index >= (isInput ? fixedInputs : fixedOutputs);
  }

  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  // Outputs to 0, streams emptied, timers restarted; always true.
  bool Reset(double dt) override;
  // Schedules at most one send packet into the empty transmit stream and parses the receive
  // stream; the subclass calls it around its own line work.
  void Tick(double dt) override;

  // ---- Editing (the block's dialog)
  // A data port appended after the existing ports; the block is resized. Null when out of memory.
  Input* AddDataInput(const char16_t* name, const char16_t* description);
  Output* AddDataOutput(const char16_t* name, const char16_t* description);
  // Deletes a data port (index counts all ports; fixed ports are refused) and renumbers the
  // packets' references to the ports after it; references to the deleted port become -1.
  bool DeleteDataInput(int32_t index);
  bool DeleteDataOutput(int32_t index);
  // Exchanges two data ports; references follow the ports, links stay with them.
  bool SwapDataInputs(int32_t a, int32_t b);
  bool SwapDataOutputs(int32_t a, int32_t b);
  // An empty packet appended to the send or receive list; null when it cannot be stored.
  DataPacket* AddPacket(bool send, const char16_t* name);
  // Deletes a packet of the list; later packets move up.
  bool DeletePacket(bool send, int64_t index);
  // Height 18 · max(inputs, outputs) + 20, then the connectors.
  void FitHeight();

  ArrayOf<DataPacket*>& Packets(bool send) { return send ? sendPackets : receivePackets; }
  // Removes `count` bytes from the front of a stream, leaving its position at 0.
  static void RemoveFront(CMemoryStream& stream, int64_t count);

  int64_t roundRobin = 0;
  int32_t stepCount = 0;
  bool sends = false;
  bool receives = false;
  int32_t fixedInputs = 0;
  int32_t fixedOutputs = 0;
  CMemoryStream transmit;
  CMemoryStream receive;
  ArrayOf<DataPacket*> sendPackets;
  ArrayOf<DataPacket*> receivePackets;

 private:
  void SendStep(double dt);
  void ReceiveStep();
  // Whether the packet is due this step, by its mode (updates its mode-1 and mode-2 state).
  bool PacketDue(DataPacket* packet);
  // The length of the packet at the receive stream's start: > 0 matched, 0 no match, -1 wait.
  int64_t MatchReceived(DataPacket* packet);
  // Port item references of the packets of one direction, and their sync indices, after a port
  // moved: `map` gives the new index of an old one.
  template <typename Map>
  void RenumberReferences(bool send, Map map);
  void DeletePackets();
};

}  // namespace blk
