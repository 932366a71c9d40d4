// Number fields as the typed-text tests meet them, each by the rule of a kind of field of the program.
#pragma once
#include "model/typed_number.h"

struct SampleFieldRules {
  NumberFieldRule any;     // no limits
  NumberFieldRule clock;   // the AVR dialog's clock: 0.01 to 40 MHz
  NumberFieldRule step;    // a calculation step: above 0, at most 0.1
  NumberFieldRule whole;   // a whole number
  NumberFieldRule single;  // a FLOAT32 packet value
};

inline SampleFieldRules MakeSampleFieldRules() {
  SampleFieldRules rules;
  rules.clock.minimum = 0.01;
  rules.clock.maximum = 40;
  rules.step.minimum = 1e-12;
  rules.step.maximum = 0.1;
  rules.step.positive = true;
  rules.whole.wholeNumber = true;
  rules.single.holdsSingle = true;
  return rules;
}
