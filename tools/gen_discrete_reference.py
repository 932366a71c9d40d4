#!/usr/bin/python3
# Reference data of the sampled blocks: sampling instants from a transliteration of the time
# accumulator (Python floats are IEEE doubles, the operations and their order are the block's),
# and the digital filters against scipy.signal.lfilter.
# The modulators' phases run on the same accumulator. The moving average's window: the magnitude
# of its exact frequency response up to the first notch, for the analyses' W(s).
# Writes tests/fixtures/blocks/sampling.txt, discrete_filters.txt and moving_average_response.txt.
import math
import os

import numpy as np
from scipy.signal import lfilter

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "blocks")


def samples_per_tick(own, dt, ticks):
    acc = 0.0
    counts = []
    for _ in range(ticks):
        acc = acc + dt
        n = 0
        while acc >= own:
            acc = acc - own
            n += 1
        counts.append(n)
    return counts


def integral_outputs(own, dt, ticks, u, k):
    """The integrator (integer mode off, no limits) with its own step, one output per tick."""
    acc = 0.0
    s = 0.0
    y = 0.0
    out = []
    for _ in range(ticks):
        acc = acc + dt
        while acc >= own:
            acc = acc - own
            s = s + u
            y = s * k
        out.append(y)
    return out


def pam_outputs(T, D, k, dt, x, ticks):
    """The amplitude modulator with a constant input, one output per tick."""
    phase = 0.0
    sample = 0.0
    out = []
    for _ in range(ticks):
        phase = phase + dt
        if phase >= T:
            sample = x
            while phase >= T:
                phase = phase - T
        out.append(0.0 if phase > T * D else k * sample)
    return out


def pwm_outputs(T, a_in, a_out, dt, x, ticks):
    """The width modulator, polarity 0, ordinary mode, with a constant input."""
    phase = 0.0
    s = 0.0
    out = []
    for _ in range(ticks):
        phase = phase + dt
        if phase >= T:
            while phase >= T:
                phase = phase - T
            s = x
        e = s / a_in
        d = 0.0 if e < 0 else min(1.0, e)
        r = phase / T
        out.append(a_out if d >= r else 0.0)
    return out


def line(name, values):
    return name + " " + " ".join(repr(float(v)) for v in values) + "\n"


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "sampling.txt"), "w") as f:
        f.write("# own-step dt ticks, then the samples taken at each tick\n")
        for own, dt, ticks in [(0.1, 0.01, 45), (0.05, 0.01, 30), (0.001, 0.01, 5), (0.03, 0.01, 40),
                               (0.01, 0.001, 60), (0.07, 0.02, 40)]:
            f.write(line("case", [own, dt, ticks]))
            f.write(line("counts", samples_per_tick(own, dt, ticks)))
        f.write(line("integral-own-0.1-dt-0.01-u-1-k-0.5", integral_outputs(0.1, 0.01, 45, 1.0, 0.5)))
        f.write(line("pam-T-0.1-D-0.5-k-2-dt-0.01-x-3", pam_outputs(0.1, 0.5, 2.0, 0.01, 3.0, 45)))
        f.write(line("pwm-T-0.1-Ain-1-Aout-2-dt-0.01-x-0.25", pwm_outputs(0.1, 1.0, 2.0, 0.01, 0.25, 45)))

    # A deterministic input with both signs and no special values.
    n = 48
    x = np.array([math.floor(1000 * (math.sin(0.37 * i) + 0.3 * math.cos(1.3 * i))) / 250.0 for i in range(n)])
    with open(os.path.join(OUT, "discrete_filters.txt"), "w") as f:
        f.write("# input, then each digital block (integer mode off, sampled every tick) as lfilter\n")
        f.write(line("input", x))
        k = 1.5
        f.write(line("proportional-k-1.5", lfilter([k], [1.0], x)))
        k = 0.5
        f.write(line("integral-k-0.5", lfilter([k], [1.0, -1.0], x)))
        k = 2.0
        f.write(line("differential-k-2", lfilter([k, -k], [1.0], x)))
        k, N = 2.0, 4.0
        f.write(line("aperiodic-k-2-N-4", lfilter([k / N], [1.0, -(1.0 - 1.0 / N)], x)))
        N = 4
        f.write(line("moving-average-N-4", lfilter(np.ones(N) / N, [1.0], x)))
        N = 7
        f.write(line("moving-average-N-7", lfilter(np.ones(N) / N, [1.0], x)))

    # The block's window of N samples at its own step T, |(1/N)·Σ e^(−jωkT)|, from near 0 Hz up to
    # its first notch at 1/(N·T).
    with open(os.path.join(OUT, "moving_average_response.txt"), "w") as f:
        f.write("# per case: the frequencies in Hz, then the window's magnitude at each\n")
        for N, T in [(4, 0.01), (8, 0.01), (16, 0.001), (100, 0.01), (1000, 0.0001)]:
            tau = N * T
            freq = np.linspace(0.01, 1.0, 100) / tau
            w = 2 * np.pi * freq
            k = np.arange(N)
            h = np.abs(np.exp(-1j * np.outer(w * T, k)).sum(axis=1) / N)
            f.write(line("frequency-N-%d-step-%g" % (N, T), freq))
            f.write(line("magnitude-N-%d-step-%g" % (N, T), h))


if __name__ == "__main__":
    main()
