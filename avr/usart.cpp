// The USART module.
#include "avr/usart.h"

#include <cstring>
#include <string>

#include "avr/avr.h"
#include "avr/limits.h"
#include "avr/part_description.h"

namespace avr {
namespace {

// UCSRA bits.
constexpr uint8_t kRxc = 0x80, kTxc = 0x40, kUdre = 0x20, kFe = 0x10, kDor = 0x08, kUpe = 0x04, kU2x = 0x02, kMpcm = 0x01;
// UCSRB bits.
constexpr uint8_t kRxcie = 0x80, kTxcie = 0x40, kUdrie = 0x20, kRxen = 0x10, kTxen = 0x08, kUcsz2 = 0x04, kRxb8 = 0x02, kTxb8 = 0x01;
// UCSRC fields.
constexpr uint8_t kUpmShift = 4, kUpmOdd = 3, kUsbs = 0x08, kUcszShift = 1;
// Bit 7 of a write to the address UBRRH shares with UCSRC selects UCSRC.
constexpr uint8_t kUrsel = 0x80;
// Clocks of a bit per UBRR + 1, at normal and double speed.
constexpr int32_t kNormalClocksPerBit = 16, kDoubleSpeedClocksPerBit = 8;
// The last bit of a received frame ends this many clocks early, so the next start bit is not
// missed when the sender's clock runs a little faster.
constexpr int32_t kLastBitShortening = 2;

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }
bool EndsWith(const char* text, char last) {
  size_t n = std::strlen(text);
  return n > 0 && text[n - 1] == last;
}

int32_t ParityOf(uint32_t bits) {
  int32_t ones = 0;
  // Each pass removes the lowest set bit, so 0x0B takes three passes and gives 1.
  for (; bits; bits &= bits - 1) ++ones;
  return ones & 1;
}

}  // namespace

// Pointing at the member from the start lets CurrentFrame read ucsrc without a null test.
USART::USART(AVR* owner) : IO_Module(owner), ucsrc(&defaultFormat) {}

bool USART::Configure(const char*& cursor, const char* elementName) {
  if (XmlIsEmptyElement(cursor)) return false;
  size_t n = std::strlen(elementName);
  // Only a final digit from 0 to 2 counts as an index; any other ending leaves 0, and just the
  // unnumbered pin and vector names are tried.
  char index = n > 0 && elementName[n - 1] >= '0' && elementName[n - 1] <= '2' ? elementName[n - 1] : 0;
  const char txIndexed[] = {'T', 'X', 'D', index, 0}, rxIndexed[] = {'R', 'X', 'D', index, 0};
  txPin = index ? avr->FindPinByFunction(txIndexed) : 0;
  // The plain name is the fallback for an indexed port too, so a USART whose numbered pin is not
  // found takes TXD.
  if (!txPin) txPin = avr->FindPinByFunction("TXD");
  rxPin = index ? avr->FindPinByFunction(rxIndexed) : 0;
  if (!rxPin) rxPin = avr->FindPinByFunction("RXD");
  // "USART0, TX", then "USART, TX", then "UART,TX"; without an index the first is not tried.
  auto findVector = [&](const char* what, const char* oldName) {
    uint16_t address = index ? avr->FindVector((std::string("USART") + index + ", " + what).c_str()) : 0;
    if (!address) address = avr->FindVector((std::string("USART, ") + what).c_str());
    if (!address) address = avr->FindVector(oldName);
    return address;
  };
  txVector = findVector("TX", "UART,TX");
  rxVector = findVector("RX", "UART,RX");
  udreVector = findVector("UDRE", "UART,UDRE");
  char tag[limits::kTagBuffer];
  while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
    bool ucsr = StartsWith(tag, "UCSR"), ubrr = StartsWith(tag, "UBRR");
    if ((ucsr && EndsWith(tag, 'A')) || std::strcmp(tag, "USR") == 0)
      ucsra = ResolveRegister(this, cursor);
    else if (std::strcmp(tag, "UCR") == 0 || (ucsr && EndsWith(tag, 'B')))
      ucsrb = ResolveRegister(this, cursor);
    else if (ucsr && EndsWith(tag, 'C'))
      ucsrc = ResolveRegister(this, cursor);
    else if (StartsWith(tag, "UDR"))
      udr = ResolveRegister(this, cursor);
    else if (std::strcmp(tag, "UBRR") == 0 || (ubrr && EndsWith(tag, 'L')))
      ubrrl = ResolveRegister(this, cursor);
    else if (ubrr && EndsWith(tag, 'H'))
      ubrrh = ResolveRegister(this, cursor);
    else
      XmlSkipElement(cursor);
  }
  if (!ucsrc) ucsrc = &defaultFormat;
  if (ubrrh && ucsrc == ubrrh) {
    // The address has to be taken before the pointers move: afterwards they refer to members of
    // this object, not to the data space.
    sharedAddress = RegisterAddress(*avr, ubrrh);
    ucsrc = &sharedUcsrc;
    ubrrh = &sharedUbrrh;
  }
  return true;
}

// Needs Configure to have run, as the hooks go on the registers it found. UDRE has to end up set,
// because Transmit takes a clear UDRE as a queued character and would send a frame of zeros.
void USART::Reset() {
  rxShift = txShift = 0;
  rxSampleCount = rxBitIndex = rxHighSamples = txSampleCount = 0;
  txData = rxData = 0;
  txBitIndex = -1;
  // The chip starts in 8N1; the shared UCSRC byte reads with URSEL set.
  sharedUbrrh = 0;
  sharedUcsrc = kUrsel | kDefaultFormat;
  if (ucsrc != &defaultFormat && ucsrc != &sharedUcsrc) *ucsrc = kDefaultFormat;
  if (sharedAddress >= 0) {
    // The byte becomes 0x86: URSEL plus format 6.
    avr->data[sharedAddress] = sharedUcsrc;
    avr->InstallHooks(static_cast<uint32_t>(sharedAddress), nullptr, &USART::WriteUbrrhOrUcsrc, this);
  }
  if (ucsra) {
    *ucsra = static_cast<uint8_t>(*ucsra | kUdre);
    avr->InstallHooks(RegisterAddress(*avr, ucsra), nullptr, &USART::WriteUcsra, this, kTxc);
  }
  if (udr) avr->InstallHooks(RegisterAddress(*avr, udr), &USART::ReadUdr, &USART::WriteUdr, this);
}

void USART::WriteUdr(void* context, uint16_t, uint8_t value) {
  auto* self = static_cast<USART*>(context);
  self->txData = value;
  *self->udr = value;
  // The ninth bit is captured at this moment, so firmware has to set TXB8 before it writes UDR.
  if (self->ucsrb && (*self->ucsrb & kTxb8) && (*self->ucsrb & kUcsz2)) self->txData |= 0x100;
  // A clear UDRE is the only signal to Transmit that txData holds a character to send.
  if (self->ucsra) *self->ucsra = static_cast<uint8_t>(*self->ucsra & ~(kUdre | kTxc));
}

// Reading has side effects: it copies the ninth bit to RXB8 and drops RXC with the error flags,
// which ends the receive interrupt request.
uint8_t USART::ReadUdr(void* context, uint16_t) {
  auto* self = static_cast<USART*>(context);
  if (self->ucsrb)
    *self->ucsrb = static_cast<uint8_t>((self->rxData & 0x100) ? (*self->ucsrb | kRxb8) : (*self->ucsrb & ~kRxb8));
  if (self->ucsra) *self->ucsra = static_cast<uint8_t>(*self->ucsra & ~(kRxc | kFe | kDor | kUpe));
  return static_cast<uint8_t>(self->rxData);
}

// As on the chip: U2X and MPCM take the written value, a written 1 clears TXC, the status bits
// keep theirs (so the common `UCSR0A = 0;` set-up leaves UDRE set and queues nothing).
void USART::WriteUcsra(void* context, uint16_t, uint8_t value) {
  auto* self = static_cast<USART*>(context);
  constexpr uint8_t kWritable = kU2x | kMpcm;
  uint8_t kept = static_cast<uint8_t>(*self->ucsra & ~kWritable);
  // With UCSRA at 0x60, writing 0x42 clears TXC, keeps UDRE and sets U2X, giving 0x22.
  if (value & kTxc) kept = static_cast<uint8_t>(kept & ~kTxc);
  *self->ucsra = static_cast<uint8_t>(kept | (value & kWritable));
}

void USART::WriteUbrrhOrUcsrc(void* context, uint16_t address, uint8_t value) {
  auto* self = static_cast<USART*>(context);
  if (value & kUrsel)
    self->sharedUcsrc = value;
  else
    self->sharedUbrrh = value;
  // The data byte keeps the last value written whichever register it went to; the USART itself
  // works from the two shared members.
  self->avr->data[address] = value;
}

// Format 6 gives 5 + 3 = 8 data bits, no parity and one stop bit, 10 bits in all. The longest
// frame is 12 bits, so it fits the 16-bit shift registers.
USART::Frame USART::CurrentFrame() const {
  Frame f;
  uint8_t c = *ucsrc;
  f.dataBits = (*ucsrb & kUcsz2) ? 9 : 5 + ((c >> kUcszShift) & 3);
  int upm = (c >> kUpmShift) & 3;
  f.parity = upm != 0 && f.dataBits <= 8;
  f.oddParity = upm == kUpmOdd;
  f.stopBits = (c & kUsbs) ? 2 : 1;
  f.bits = 1 + f.dataBits + (f.parity ? 1 : 0) + f.stopBits;
  return f;
}

// Called once per clock while the receiver is enabled. It first waits for a start bit, then
// measures each following bit over bitClocks samples and takes the majority level.
void USART::Receive(const Frame& frame, int32_t bitClocks) {
  if (rxPin > 0) avr->SetPinKind(rxPin, kPinPeripheral);
  // A package without an RXD pin, or an RXD pin that nothing outside drives, has an idle (high)
  // line: nothing arrives.
  bool high = rxPin <= 0 || !avr->PinDrivenFromOutside(rxPin) || avr->PinVoltage(rxPin) > avr->vcc * 0.5;
  if (rxBitIndex == 0) {
    if (high) {
      if (rxSampleCount < 2 * bitClocks) rxSampleCount = 0;
    } else if (++rxSampleCount == bitClocks) {
      // The line has been low for a whole bit time without a break; a shorter dip is discarded by
      // the reset above. Bit 0 of rxShift stays 0 for the start bit, so data begins at bit 1.
      rxBitIndex = 1;
      rxSampleCount = rxHighSamples = 0;
      rxShift = 0;
    }
    return;
  }
  ++rxSampleCount;
  if (high) ++rxHighSamples;
  int32_t length = rxBitIndex == frame.bits - 1 ? bitClocks - kLastBitShortening : bitClocks;
  if (rxSampleCount < length) return;
  // At 32 clocks per bit, at least 17 high samples make a 1. The shortened last bit is held to the
  // same threshold.
  if (rxHighSamples > bitClocks / 2) rxShift = static_cast<uint16_t>(rxShift | (1u << rxBitIndex));
  rxSampleCount = rxHighSamples = 0;
  if (++rxBitIndex == frame.bits) CompleteReception(frame);
}

void USART::CompleteReception(const Frame& frame) {
  // Comes before the multi-processor test, so a dropped frame also puts the receiver back to
  // waiting for a start bit.
  rxBitIndex = 0;
  uint32_t bits = rxShift >> 1;
  // Leaves before anything is stored: UDR, rxData and the status flags still describe the previous
  // character.
  if ((*ucsra & kMpcm) && !(bits & 0x100)) return;
  uint8_t status = *ucsra;
  // RXC still being set means the previous character was never read.
  if (status & kRxc) status |= kDor;
  uint32_t data = bits & ((1u << frame.dataBits) - 1);
  // Every stop bit has to be 1; with two of them, a single low one is enough to set FE.
  uint32_t stops = (bits >> (frame.dataBits + (frame.parity ? 1 : 0))) & ((1u << frame.stopBits) - 1);
  status = static_cast<uint8_t>(stops == ((1u << frame.stopBits) - 1) ? status & ~kFe : status | kFe);
  if (frame.parity) {
    int32_t parityBit = (bits >> frame.dataBits) & 1;
    // Data and parity bit together must hold an even number of ones, or an odd number in odd mode.
    // Data 0x03 with parity bit 0 passes as even and fails as odd.
    bool wrong = (ParityOf(data) ^ parityBit) != (frame.oddParity ? 1 : 0);
    status = static_cast<uint8_t>(wrong ? status | kUpe : status & ~kUpe);
  }
  rxData = static_cast<uint16_t>(data);
  *udr = static_cast<uint8_t>(data);
  *ucsrb = static_cast<uint8_t>((data & 0x100) ? *ucsrb | kRxb8 : *ucsrb & ~kRxb8);
  *ucsra = static_cast<uint8_t>(status | kRxc);
}

void USART::Transmit(const Frame& frame, int32_t bitClocks) {
  if (txBitIndex < 0) {
    if (*ucsra & kUdre) {
      if (txPin > 0) avr->SetPinVoltage(txPin, avr->vcc);
      return;
    }
    *ucsra = static_cast<uint8_t>(*ucsra | kUdre);
    // Bit 0 stays 0 as the start bit and the data follows from its lowest bit. In 8N1, 0x41
    // becomes 0x82, and the stop bit at position 9 makes it 0x282.
    uint32_t shift = static_cast<uint32_t>(txData & ((1u << frame.dataBits) - 1)) << 1;
    int32_t at = 1 + frame.dataBits;
    if (frame.parity) shift |= static_cast<uint32_t>(ParityOf(txData & ((1u << frame.dataBits) - 1)) ^ (frame.oddParity ? 1 : 0)) << at++;
    for (int32_t s = 0; s < frame.stopBits; ++s) shift |= 1u << at++;
    txShift = static_cast<uint16_t>(shift);
    txSampleCount = 0;
    txBitIndex = 0;
  }
  // Reached in the same clock that loads the frame, so the start bit begins without a lost clock.
  if (txPin > 0) avr->SetPinVoltage(txPin, (txShift >> txBitIndex) & 1 ? avr->vcc : 0.0);
  if (++txSampleCount < bitClocks) return;
  txSampleCount = 0;
  if (++txBitIndex == frame.bits) {
    // Going idle lets the next call load a waiting character at once, leaving no gap after the
    // stop bit.
    txBitIndex = -1;
    // The shift register empties; a character waiting in UDR goes out next without a TXC.
    if (*ucsra & kUdre) *ucsra = static_cast<uint8_t>(*ucsra | kTxc);
  }
}

bool USART::InterruptPending() const {
  uint8_t a = *ucsra, b = *ucsrb;
  return ((b & kRxcie) && (a & kRxc)) || ((b & kUdrie) && (a & kUdre)) || ((b & kTxcie) && (a & kTxc));
}

// Receive comes before data-register-empty, and transmit-complete is last. Only TXC is cleared by
// entry; the other two flags stay until the handler reads or writes UDR, so a handler that does
// neither is entered again.
void USART::EnterPendingInterrupt() {
  uint8_t a = *ucsra, b = *ucsrb;
  if ((b & kRxcie) && (a & kRxc)) {
    EnterInterrupt(*avr, rxVector);
  } else if ((b & kUdrie) && (a & kUdre)) {
    EnterInterrupt(*avr, udreVector);
  } else if ((b & kTxcie) && (a & kTxc)) {
    *ucsra = static_cast<uint8_t>(a & ~kTxc);
    EnterInterrupt(*avr, txVector);
  }
}

void USART::Tick() {
  // Read before any work, so quietEpoch marks the state this tick started from.
  uint32_t epoch = avr->ChangeEpoch();
  quietEpoch = epoch;
  quiet = true;
  if (!ucsra || !ucsrb || !udr || !ubrrl) return;
  int32_t ubrr = *ubrrl + (ubrrh ? 256 * *ubrrh : 0);
  if (ubrr == 0) return;
  // UBRR 51 at normal speed gives 16 * 52 = 832 clocks per bit, about 19231 baud at 16 MHz.
  int32_t bitClocks = ((*ucsra & kU2x) ? kDoubleSpeedClocksPerBit : kNormalClocksPerBit) * (ubrr + 1);
  Frame frame = CurrentFrame();
  if (*ucsrb & kRxen) {
    Receive(frame, bitClocks);
  } else {
    // Switching the receiver off abandons a half-received frame; when enabled again it looks for a
    // new start bit.
    rxSampleCount = rxBitIndex = 0;
  }
  if (*ucsrb & kTxen) Transmit(frame, bitClocks);
  bool pending = InterruptPending();
  if (pending && avr->CanEnterInterrupt()) EnterPendingInterrupt();
  // Quiet while neither side counts clocks and no enabled interrupt waits.
  bool receiving = (*ucsrb & kRxen) && (rxBitIndex != 0 || rxSampleCount != 0);
  bool sending = (*ucsrb & kTxen) && (txBitIndex >= 0 || !(*ucsra & kUdre));
  // The flags are tested again because entering the transmit-complete interrupt has just cleared
  // TXC. A request that could not be entered keeps the module awake.
  quiet = !receiving && !sending && !InterruptPending();
}

}  // namespace avr
