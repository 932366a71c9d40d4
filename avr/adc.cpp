// The analogue-to-digital converter module.
#include "avr/adc.h"

#include <cstring>

#include "avr/avr.h"
#include "avr/limits.h"
#include "avr/part_description.h"

namespace avr {
namespace {

// ADCSRA bits.
constexpr uint8_t kAden = 0x80, kAdsc = 0x40, kAdate = 0x20, kAdif = 0x10, kAdie = 0x08, kAdps = 0x07;
// ADMUX: reference selection, left adjustment, channel.
constexpr uint8_t kRefsShift = 6, kAdlar = 0x20, kChannel = 0x07;
constexpr uint8_t kRefsInternal = 2, kRefsBandgap = 3;
// ADCSRB: auto-trigger source (0 = free running).
constexpr uint8_t kAdts = 0x07;
// Converter clocks of the first conversion after enabling, and of every later one.
constexpr int32_t kFirstConversionClocks = 25, kConversionClocks = 13;
constexpr int32_t kFullScale = 1023;
// What the internal-reference codes give whatever the pin's voltage.
constexpr uint16_t kInternalReferenceResult = 0, kBandgapResult = 225;

}  // namespace

bool AD_Convertor::Configure(const char*& cursor, const char*) {
  if (XmlIsEmptyElement(cursor)) return false;
  vector = avr->FindVector("ADC");
  for (int j = 0; j < 8; ++j) {
    const char name[] = {'A', 'D', 'C', static_cast<char>('0' + j), 0};
    pins[j] = avr->FindPinByFunction(name);
  }
  char tag[limits::kTagBuffer];
  while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
    if (std::strcmp(tag, "ADMUX") == 0)
      admux = ResolveRegister(this, cursor);
    else if (std::strcmp(tag, "ADCSRA") == 0)
      adcsra = ResolveRegister(this, cursor);
    else if (std::strcmp(tag, "ADCSRB") == 0)
      adcsrb = ResolveRegister(this, cursor);
    else if (std::strcmp(tag, "ADCL") == 0)
      adcData = ResolveRegister16(this, cursor);
    else if (std::strcmp(tag, "DIDR0") == 0)
      didr0 = ResolveRegister(this, cursor);
    else
      XmlSkipElement(cursor);
  }
  return true;
}

void AD_Convertor::Reset() {
  countdown = 0;
  firstConversion = true;
  if (adcsra) avr->InstallHooks(RegisterAddress(*avr, adcsra), nullptr, &AD_Convertor::WriteAdcsra, this, kAdif);
}

// ADIF clears when firmware writes 1 to it and keeps its value under a written 0; the other bits
// take the written value.
void AD_Convertor::WriteAdcsra(void* context, uint16_t, uint8_t value) {
  auto* self = static_cast<AD_Convertor*>(context);
  uint8_t flag = static_cast<uint8_t>(*self->adcsra & kAdif & ~value);
  *self->adcsra = static_cast<uint8_t>((value & ~kAdif) | flag);
}

uint16_t AD_Convertor::Convert() const {
  int refs = *admux >> kRefsShift;
  if (refs == kRefsInternal) return kInternalReferenceResult;
  if (refs == kRefsBandgap) return kBandgapResult;
  int channel = *admux & kChannel;
  if (didr0 && (*didr0 & (1 << channel))) return 0;
  int32_t pin = pins[channel];
  if (pin <= 0) return 0;
  double value = avr->PinVoltage(pin) * kFullScale / avr->vcc;
  // Also takes NaN (a supply or voltage that is not a number) to 0.
  if (!(value > 0.0)) return 0;
  if (value >= kFullScale) return kFullScale;
  return static_cast<uint16_t>(value);
}

void AD_Convertor::Tick() {
  uint32_t epoch = avr->ChangeEpoch();
  if (!admux || !adcsra || !adcData) {
    quiet = true;
    quietEpoch = epoch;
    return;
  }
  uint8_t status = *adcsra;
  if (!(status & kAden)) {
    countdown = 0;
    firstConversion = true;
  } else {
    if (countdown == 0 && (status & kAdsc)) {
      int division = 1 << ((status & kAdps) ? (status & kAdps) : 1);
      countdown = division * (firstConversion ? kFirstConversionClocks : kConversionClocks);
    }
    if (countdown > 0 && --countdown == 0) {
      firstConversion = false;
      uint16_t result = Convert();
      if (*admux & kAdlar) result = static_cast<uint16_t>(result << 6);
      adcData[0] = static_cast<uint8_t>(result);
      adcData[1] = static_cast<uint8_t>(result >> 8);
      bool freeRunning = (status & kAdate) && (!adcsrb || (*adcsrb & kAdts) == 0);
      status = static_cast<uint8_t>(status | kAdif);
      if (!freeRunning) status = static_cast<uint8_t>(status & ~kAdsc);
      *adcsra = status;
    }
  }
  bool pending = (status & kAdif) && (status & kAdie);
  if (pending && avr->CanEnterInterrupt()) {
    *adcsra = static_cast<uint8_t>(*adcsra & ~kAdif);
    EnterInterrupt(*avr, vector);
    pending = false;
  }
  // Idle with nothing to enter: the next clock would repeat this one until a register changes.
  quiet = countdown == 0 && !(*adcsra & kAdsc && *adcsra & kAden) && !pending;
  quietEpoch = epoch;
}

}  // namespace avr
