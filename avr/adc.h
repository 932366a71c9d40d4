// The analogue-to-digital converter: ten-bit conversions of the ADC0..ADC7 pin voltages with the
// prescaler's timing, the conversion-complete flag and interrupt, free running.
#pragma once
#include <cstdint>

#include "avr/io_module.h"

namespace avr {

// A conversion starts at the clock that finds ADSC set and takes 25 converter clocks after
// enabling, 13 later (a converter clock is 2^ADPS CPU clocks, ADPS 0 counting as 1). At its end the
// result goes to ADCL/ADCH, ADSC clears and ADIF sets; with ADATE and trigger source 0 (ADCSRB
// bits 2-0) ADSC stays set and the next conversion starts at the next clock (free running). ADIF
// enters the interrupt only with ADIE; firmware clears it by writing 1 (the ADCSRA write hook).
// Inert unless ADMUX, ADCSRA and ADCL are all given.
class AD_Convertor : public IO_Module {
 public:
  // The vector until Configure finds the one named "ADC" (ADC_vect of the ATmega168/328).
  static constexpr uint16_t kDefaultVector = 42;

  explicit AD_Convertor(AVR* owner) : IO_Module(owner) {}

  void Tick() override;
  void Reset() override;
  bool Configure(const char*& cursor, const char* elementName) override;

  int32_t countdown = 0;
  bool firstConversion = true;
  int32_t pins[8] = {};
  uint8_t* admux = nullptr;
  uint8_t* adcsra = nullptr;
  uint8_t* adcsrb = nullptr;
  uint8_t* adcData = nullptr;  // ADCL; ADCH is the next byte
  uint8_t* didr0 = nullptr;
  uint16_t vector = kDefaultVector;

 private:
  // The result of a conversion of the channel ADMUX selects (before ADLAR).
  uint16_t Convert() const;
  static void WriteAdcsra(void* context, uint16_t address, uint8_t value);
};

}  // namespace avr
