// The pulse modulators (see modulators.h). Their phases run on the sampling clock of the sampled
// blocks: a phase past its period loses whole periods, one pulse or sample each.
#include "blocks/modulators.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "blocks/sampling.h"
#include "model/parameter.h"
#include "model/registry.h"
#include "model/transfer_function.h"

namespace blk {

namespace {

constexpr double kSpinStep = 2.0;
// The lower limits for times and for the input amplitude stay above 0 because the code divides by
// the period and by that amplitude.
constexpr double kMinTime = 1e-12;
constexpr double kMaxTime = 10000.0;
constexpr double kMinAmplitude = 1e-12;
constexpr double kMaxAmplitude = 1e12;
// The pulse period of a frequency modulator whose input asks for no pulses: practically none.
constexpr double kNoPulsePeriod = 1e9;
// The width modulator's largest step: a tenth of its period resolves the pulse width.
constexpr double kPeriodSteps = 10.0;
// The lines follow PulsePolarity from 0 to 3, so their order must match the enum.
constexpr char16_t kPolarityChoices[] =
    u"Однополярный\nДвухполярный\nДвухполярный с инверсией\nОднополярный со смещением 1/2";

// The sign of bipolar pulses follows the held sample.
double Signed(double amplitude, double sample, int polarity) {
  return polarity == kBipolar && sample < 0 ? -amplitude : amplitude;
}

// The mean output per unit of input: Aout / Ain, halved by the half-offset polarity.
double MeanGain(double outputAmplitude, double inputAmplitude, int polarity) {
  // Aout = 10 and Ain = 2 give 5, or 2.5 with the half offset, whose duty rises by only 0.5 per
  // Ain. The constant part of that polarity is not in the gain.
  double x = outputAmplitude / inputAmplitude;
  return polarity == kUnipolarHalfOffset ? x / 2 : x;
}

}  // namespace

// Works on the ratio e, so ain must not be 0. With ain = 2 and s = 1, e = 0.5 gives 0.5 for the
// unipolar and 0.75 for the half-offset polarity.
double PulseDuty(double s, double ain, int polarity) {
  double e = s / ain;
  switch (polarity) {
    case kUnipolar:
      return e < 0 ? 0.0 : std::min(1.0, e);
    case kBipolar:
      // The sign is dropped here and put back by Signed when the pulse is output.
      return std::min(1.0, std::fabs(e));
    case kBipolarInverted: {
      if (e < -1) return 0.0;
      double d = std::min(1.0, e);
      // e = −0.25 gives 0.75 and e = −1 gives 0. The value jumps at zero: just below it is nearly
      // 1, at zero it is 0.
      return d < 0 ? d + 1 : d;
    }
    case kUnipolarHalfOffset:
      return std::clamp(0.5 * e + 0.5, 0.0, 1.0);
    default:
      return 0.0;
  }
}

// ---- Amplitude ---------------------------------------------------------------------------------

Block* PAM::Create(Scheme* scheme) { return new (std::nothrow) PAM(scheme); }

PAM::PAM(Scheme* scheme) : Block(scheme) {
  width = 60;
  height = 50;
  new Input(this, nullptr, u"Вход");
  new Output(this, nullptr, u"Выход");
  Parameter::InitDouble(this, u"Период (сек)", &period, kMinTime, kMaxTime, kSpinStep);
  Parameter::InitDouble(this, u"Коэффициент заполнения (0..1)", &duty, 0, 1, kSpinStep);
  Parameter::InitDouble(this, u"Коэффициент усиления", &k, 0, 0, kSpinStep);
  LayoutPorts();
}

bool PAM::Reset(double) {
  phase = 0.0;
  sample = 0.0;
  OutputValue(0) = 0.0;
  return true;
}

void PAM::Tick(double dt) {
  if (TakeSamples(phase, dt, period) > 0) sample = InputValue(0);
  // With period 0.1 and duty 0.3 the held sample passes while the phase is at most 0.03.
  OutputValue(0) = phase > period * duty ? 0.0 : k * sample;
}

// Without a pulse there is nothing to resolve but the sampling: a step of 0 would stall the run.
double PAM::GetMaxDT() { return duty > 0 ? duty * period : period; }

// This is the average gain over a period, without the delay of sampling: k = 2 and duty 0.25 give
// 0.5.
void PAM::GetTransferFunction(TransferFunction& result, int, int) { result = TransferFunction(k * duty); }

// ---- Width -------------------------------------------------------------------------------------

Block* PWM::Create(Scheme* scheme) { return new (std::nothrow) PWM(scheme); }

PWM::PWM(Scheme* scheme) : Block(scheme) {
  width = 60;
  height = 50;
  new Input(this, nullptr, u"Вход");
  new Output(this, nullptr, u"Выход");
  Parameter::InitDouble(this, u"Амплитуда входного сигнала", &inputAmplitude, kMinAmplitude, kMaxAmplitude,
                        kSpinStep);
  Parameter::InitDouble(this, u"Период (сек)", &period, kMinTime, kMaxTime, kSpinStep);
  Parameter::InitDouble(this, u"Амплитуда выходных импульсов", &outputAmplitude, 0, kMaxAmplitude, kSpinStep);
  Parameter::InitChoice(this, u"Полярность", &polarity, kPolarityChoices);
  Parameter::InitBool(this, u"Инверсный ШИМ", &inverse);
  Parameter::InitBool(this, u"ШИМ с коррекцией фазой", &phaseCorrect);
  LayoutPorts();
}

bool PWM::Reset(double) {
  phase = 0.0;
  sample = 0.0;
  countingDown = false;
  OutputValue(0) = 0.0;
  // The negated test also catches NaN; PulseDuty divides by this amplitude.
  if (!(inputAmplitude > 0)) inputAmplitude = 1.0;
  return true;
}

// The phase is normally a sawtooth from 0 to the period, sampled as it wraps. With phase
// correction it is a triangle up to the period and back, lasting 2·period and sampled at both
// turns.
void PWM::AdvancePhase(double dt) {
  if (!phaseCorrect) {
    if (TakeSamples(phase, dt, period) > 0) sample = InputValue(0);
  } else if (countingDown) {
    phase = phase - dt;
    if (phase <= 0) {
      sample = InputValue(0);
      phase = -phase;
      countingDown = false;
    }
  } else {
    phase = phase + dt;
    if (phase >= period) {
      sample = InputValue(0);
      countingDown = true;
      // Reflects the overshoot: with period 0.1, a phase of 0.12 becomes 0.08. An overshoot past
      // 2·period would turn negative and is held at 0.
      phase = 2 * period - phase;
      if (phase < 0) phase = 0;
    }
  }
}

void PWM::Tick(double dt) {
  AdvancePhase(dt);
  double d = PulseDuty(sample, inputAmplitude, polarity);
  // The pulse is on while the phase fraction is within the duty: d = 0.3 is on at r = 0.2 and off
  // at r = 0.5, and the inverse form is the exact complement.
  double r = phase / period;
  bool pulse = inverse ? d < r : d >= r;
  OutputValue(0) = pulse ? Signed(outputAmplitude, sample, polarity) : 0.0;
}

double PWM::GetMaxDT() { return period / kPeriodSteps; }

void PWM::GetTransferFunction(TransferFunction& result, int, int) {
  double x = MeanGain(outputAmplitude, inputAmplitude, polarity);
  // An inverse pulse narrows as the input grows, so the slope changes sign; the constant offset is
  // not part of the gain.
  result = TransferFunction(inverse ? -x : x);
}

// ---- Frequency ---------------------------------------------------------------------------------

Block* PFM::Create(Scheme* scheme) { return new (std::nothrow) PFM(scheme); }

PFM::PFM(Scheme* scheme) : Block(scheme) {
  width = 60;
  height = 50;
  new Input(this, nullptr, u"Вход");
  new Output(this, nullptr, u"Выход");
  Parameter::InitDouble(this, u"Амплитуда входного сигнала", &inputAmplitude, kMinAmplitude, kMaxAmplitude,
                        kSpinStep);
  Parameter::InitDouble(this, u"Период тактирования входного сигнала (сек) или 0", &clockPeriod, 0, kMaxTime,
                        kSpinStep);
  Parameter::InitDouble(this, u"Ширина импульсов [сек]", &pulseWidth, kMinTime, kMaxTime, kSpinStep);
  Parameter::InitDouble(this, u"Амплитуда выходных импульсов", &outputAmplitude, 0, kMaxAmplitude, kSpinStep);
  Parameter::InitChoice(this, u"Полярность", &polarity, kPolarityChoices);
  LayoutPorts();
}

bool PFM::Reset(double) {
  pulsePhase = 0.0;
  clockPhase = 0.0;
  sample = 0.0;
  OutputValue(0) = 0.0;
  if (!(inputAmplitude > 0)) inputAmplitude = 1.0;
  return true;
}

void PFM::Tick(double dt) {
  // Without a clock period the input is taken at once and clockPhase is left untouched.
  if (!(clockPeriod > 0) || TakeSamples(clockPhase, dt, clockPeriod) > 0) sample = InputValue(0);
  double d = PulseDuty(sample, inputAmplitude, polarity);
  // A width of 0.01 and d = 0.25 give a period of 0.04. As d is at most 1, the period is never
  // shorter than the pulse.
  double pulsePeriod = d > 0 ? pulseWidth / d : kNoPulsePeriod;
  // The returned count is not needed, only the phase. It carries over when the input changes the
  // period, so the pulse train does not restart at each new sample.
  TakeSamples(pulsePhase, dt, pulsePeriod);
  OutputValue(0) = pulsePhase < pulseWidth ? Signed(outputAmplitude, sample, polarity) : 0.0;
}

// A step of at most half the width lets no pulse fall between two ticks.
double PFM::GetMaxDT() { return pulseWidth / 2; }

void PFM::GetTransferFunction(TransferFunction& result, int, int) {
  // The pulse width cancels out: width / (width / d) = d, so the mean output depends on the
  // amplitudes and polarity alone.
  result = TransferFunction(MeanGain(outputAmplitude, inputAmplitude, polarity));
}

}  // namespace blk

// The names equal what each class's GetClassName returns and must change with it.
void RegisterModulatorBlocks() {
  RegisterBlockCreator("PAM", &blk::PAM::Create);
  RegisterBlockCreator("PWM", &blk::PWM::Create);
  RegisterBlockCreator("PFM", &blk::PFM::Create);
}
