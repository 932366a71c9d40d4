// The USART: asynchronous serial frames received on RXD and sent on TXD bit by bit at the baud
// rate UBRR sets, with the receive-complete, data-register-empty and transmit-complete interrupts.
#pragma once
#include <cstdint>

#include "avr/io_module.h"

namespace avr {

// Firmware reaches the port through hooks: UDR (a write queues a character, a read takes the
// received one), UCSRA (as on the chip, only U2X and MPCM take a written value; RXC, UDRE, FE, DOR
// and UPE are read-only and TXC clears when 1 is written to it), and, where UBRRH and UCSRC share
// one address (ATmega8 and its kin), that address: a byte with bit 7 (URSEL) set goes to UCSRC,
// any other to UBRRH. Every other register is a plain data byte. Inert unless UCSRA, UCSRB, UDR
// and UBRRL are all given, and in every clock while UBRR is 0.
class USART : public IO_Module {
 public:
  // The frame format while the part description gives no UCSRC: 8 data bits, 1 stop bit, no parity.
  static constexpr uint8_t kDefaultFormat = 6;

  explicit USART(AVR* owner);

  void Tick() override;
  void Reset() override;
  bool Configure(const char*& cursor, const char* elementName) override;

  uint16_t rxShift = 0;
  uint16_t txShift = 0;
  int32_t rxSampleCount = 0;
  int32_t rxBitIndex = 0;  // 0 while waiting for a start bit
  int32_t rxHighSamples = 0;
  uint8_t defaultFormat = kDefaultFormat;
  uint16_t txData = 0;
  uint16_t rxData = 0;
  int32_t txSampleCount = 0;
  int32_t txBitIndex = -1;  // -1 while idle
  uint8_t* ucsra = nullptr;
  uint8_t* ucsrb = nullptr;
  uint8_t* ucsrc;  // at defaultFormat until Configure finds UCSRC
  uint8_t* udr = nullptr;
  uint8_t* ubrrl = nullptr;
  uint8_t* ubrrh = nullptr;  // may stay null
  uint16_t rxVector = 0;
  uint16_t udreVector = 0;
  uint16_t txVector = 0;
  int32_t txPin = 0;
  int32_t rxPin = 0;
  // UCSRC and UBRRH where they share one data address (ucsrc and ubrrh then point here).
  uint8_t sharedUcsrc = 0;
  uint8_t sharedUbrrh = 0;
  int32_t sharedAddress = -1;  // their data address, -1 when they have their own

 private:
  struct Frame {
    int32_t dataBits;
    bool parity;
    bool oddParity;
    int32_t stopBits;
    int32_t bits;  // start, data, parity and stop bits
  };
  Frame CurrentFrame() const;
  void Receive(const Frame& frame, int32_t bitClocks);
  void CompleteReception(const Frame& frame);
  void Transmit(const Frame& frame, int32_t bitClocks);
  // Whether an enabled interrupt's flag is set.
  bool InterruptPending() const;
  void EnterPendingInterrupt();
  static uint8_t ReadUdr(void* context, uint16_t address);
  static void WriteUdr(void* context, uint16_t address, uint8_t value);
  static void WriteUcsra(void* context, uint16_t address, uint8_t value);
  static void WriteUbrrhOrUcsrc(void* context, uint16_t address, uint8_t value);
};

}  // namespace avr
