#!/usr/bin/python3
"""Reference data for the linear, generator and mathematical-function blocks, from numpy/scipy.

Writes tests/fixtures/blocks/linear.txt, generators.txt and math_functions.txt: one line per case, "name v1 v2 ..." (numbers as Python's
shortest round-trip text, "inf"/"-inf"/"nan" for the non-finite ones). Run with /usr/bin/python3
(python3-numpy, python3-scipy) from the repository root or anywhere; the output is committed.
"""
import math
import os

import numpy as np
from scipy import signal

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fixtures', 'blocks')


def text(v):
    v = float(v)
    if math.isnan(v):
        return 'nan'
    if math.isinf(v):
        return 'inf' if v > 0 else '-inf'
    return repr(v)


def line(name, values):
    return name + ' ' + ' '.join(text(v) for v in values)


def write(filename, header, lines):
    with open(os.path.join(OUT, filename), 'w') as f:
        f.write('# ' + header + '\n')
        for l in lines:
            f.write(l + '\n')


# ---- Linear links ----------------------------------------------------------------------------
# name, class, parameters (record order), dt, steps. The C++ test holds the same table.
LINEAR_CASES = [
    ('prop', 'Proportional', dict(k=2.5), 0.01, 50),
    ('int', 'Integral', dict(k=2.0), 0.01, 200),
    ('int_neg', 'Integral', dict(k=-0.5), 0.05, 100),
    ('diff', 'Differential', dict(k=0.3), 0.01, 50),
    ('aper', 'Aperiodic', dict(k=2.0, T=0.1), 0.01, 200),
    ('aper_slow', 'Aperiodic', dict(k=1.5, T=1.0), 0.002, 1000),
    ('forc', 'Forcing', dict(k=2.0, T=0.1), 0.01, 50),
    ('osc', 'Oscillatory', dict(k=1.0, T=1.0, z=0.3), 0.01, 800),
    ('osc_light', 'Oscillatory', dict(k=2.0, T=0.5, z=0.05), 0.004, 1000),
    ('delay', 'Delay', dict(k=1.5, tau=0.1), 0.01, 50),
    ('delay_round', 'Delay', dict(k=1.0, tau=0.034), 0.01, 30),
]


def recurrence(cls, p, dt):
    """(b, a) of lfilter for the block's explicit step, zero initial state."""
    k = p['k']
    if cls == 'Proportional':
        return [k], [1.0]
    if cls == 'Integral':
        return [k * dt], [1.0, -1.0]
    if cls == 'Differential':
        return [k / dt, -k / dt], [1.0]
    if cls == 'Aperiodic':
        return [k * dt / p['T']], [1.0, -(1.0 - dt / p['T'])]
    if cls == 'Forcing':
        return [k * (1.0 + p['T'] / dt), -k * p['T'] / dt], [1.0]
    if cls == 'Oscillatory':
        w = dt / p['T']
        z = p['z']
        return [k * w * w], [1.0, -(2.0 - w * w - 2.0 * z * w), 1.0 - 2.0 * z * w]
    if cls == 'Delay':
        n = int(p['tau'] / dt + 0.5)
        return [0.0] * n + [k], [1.0]
    raise ValueError(cls)


def transfer(cls, p):
    """numerator, denominator (lowest power first) and delay of the block's transfer function."""
    k = p['k']
    if cls == 'Proportional':
        return [k], [1.0], 0.0
    if cls == 'Integral':
        return [k], [0.0, 1.0], 0.0
    if cls == 'Differential':
        return [0.0, k], [1.0], 0.0
    if cls == 'Aperiodic':
        return [k], [1.0, p['T']], 0.0
    if cls == 'Forcing':
        return [k, p['T'] * k], [1.0], 0.0
    if cls == 'Oscillatory':
        T, z = p['T'], p['z']
        return [k], [1.0, (T * 2.0) * z, T * T], 0.0
    if cls == 'Delay':
        return [k], [1.0], p['tau']
    raise ValueError(cls)


# Step response bound of the explicit step against the continuous one, per class (None: the
# continuous step response is not a function that the sequence approximates).
def continuous_bound(cls, p, dt):
    if cls == 'Proportional':
        return 0.0
    if cls == 'Integral':
        return 1e-9 * abs(p['k'])
    if cls == 'Aperiodic':
        return abs(p['k']) * dt / (math.e * p['T'])
    if cls == 'Oscillatory':
        return 1.2 * abs(p['k']) * dt / p['T']
    return None


def linear_lines():
    out = []
    freqs = np.array([0.01, 0.1, 0.5, 1.0, 3.0, 10.0, 100.0])
    for name, cls, p, dt, n in LINEAR_CASES:
        b, a = recurrence(cls, p, dt)
        step = np.ones(n)
        ramp = np.array([i * dt for i in range(n)])
        out.append(line(name + '.step', signal.lfilter(b, a, step)))
        out.append(line(name + '.ramp', signal.lfilter(b, a, ramp)))
        num, den, delay = transfer(cls, p)
        out.append(line(name + '.num', num))
        out.append(line(name + '.den', den))
        out.append(line(name + '.delay', [delay]))
        _, h = signal.freqs(num[::-1], den[::-1], worN=freqs)
        h = h * np.exp(-1j * freqs * delay)
        out.append(line(name + '.freqs', freqs))
        out.append(line(name + '.response', [v for c in h for v in (c.real, c.imag)]))
        bound = continuous_bound(cls, p, dt)
        if bound is not None:
            t = np.array([(i + 1) * dt for i in range(n)])
            lti = signal.lti(num[::-1], den[::-1])
            _, ys = signal.step(lti, T=np.concatenate(([0.0], t)))
            ys = ys[1:]
            discrete = signal.lfilter(b, a, step)
            worst = float(np.max(np.abs(ys - discrete)))
            assert worst <= bound * 1.0000001 + 1e-12, (name, worst, bound)
            out.append(line(name + '.continuous', ys))
            out.append(line(name + '.bound', [bound + 1e-12]))
    return out


# ---- Generators ------------------------------------------------------------------------------

def sine(f, phase, A, m, dt, n):
    """Transliteration of the sine source: Reset ticks once with step 0, then n ticks."""
    t = 0.0
    out = []
    y = 0.0
    for i in range(n + 1):
        step = 0.0 if i == 0 else dt
        y = math.sin((phase * math.pi) / 180.0 + (f * (2.0 * math.pi)) * t) * A + m
        t = t + step
        while t > 1.0 / f:
            t = t - 1.0 / f
        if i > 0:
            out.append(y)
    return out


def mt_outputs(n):
    return np.random.RandomState(5489).randint(0, 2 ** 32, size=n, dtype=np.uint64)


def normal_noise(m, A, n, raw):
    """The polar method on U = (r1 + r2·2^32)/2^64 from the raw twister outputs."""
    pos = [0]

    def uniform():
        r1 = float(raw[pos[0]])
        r2 = float(raw[pos[0] + 1])
        pos[0] += 2
        return (r1 + r2 * 4294967296.0) / 18446744073709551616.0

    sigma = A / 3.0
    spare = None
    out = []
    for _ in range(n):
        if spare is not None:
            g, spare = spare, None
        else:
            while True:
                u = 2.0 * uniform() - 1.0
                w = 2.0 * uniform() - 1.0
                s = w * w + u * u
                if 0.0 < s < 1.0:
                    break
            q = math.sqrt(-2.0 * math.log(s) / s)
            spare = q * w
            g = q * u
        out.append(g * sigma + m)
    return out


def generator_lines():
    out = []
    out.append(line('sine.default', sine(1.0, 0.0, 1.0, 0.0, 0.01, 250)))
    out.append(line('sine.shifted', sine(2.5, 30.0, 1.5, -0.25, 0.013, 250)))
    raw = mt_outputs(10000)
    out.append(line('mt19937.first', raw[:8]))
    out.append(line('mt19937.10000th', [raw[9999]]))
    out.append(line('normal.sigma1', normal_noise(0.0, 3.0, 4, raw)))
    out.append(line('normal.m2A6', normal_noise(2.0, 6.0, 41, raw)))
    return out


# ---- Mathematical functions ------------------------------------------------------------------

PI = 3.141592653589793


def reduce_angle(x):
    b = math.floor((x + PI) / (2.0 * PI))
    return x - (2.0 * b) * PI


def safe_tg(x):
    a = reduce_angle(x)
    h = PI / 2.0
    if a < h and h - a < 1e-8:
        a = h - 1e-8
    elif a >= h and a - h < 1e-8:
        a = h + 1e-8
    if a > -h and a + h < 1e-8:
        a = -h + 1e-8
    elif a <= -h and a + h > -1e-8:
        a = -h - 1e-8
    return np.tan(a)


def safe_ctan(x):
    a = reduce_angle(x)
    a = max(a, 1e-8) if a > 0 else min(a, -1e-8)
    a = min(max(a, -(PI - 1e-8)), PI - 1e-8)
    return 1.0 / np.tan(a)


def clamp_arc(x):
    return min(max(x, -0.999999999), 0.999999999)


FUNCTIONS = [
    ('Math_sin', np.sin),
    ('Math_cos', np.cos),
    ('Math_SafeTg', safe_tg),
    ('Math_Safectan', safe_ctan),
    ('Math_fabs', np.fabs),
    ('Math_sign', lambda x: -1.0 if x < 0 else (1.0 if x > 0 else 0.0)),
    ('Math_sqr', lambda x: x * x),
    ('Math_SafeArcsin', lambda x: np.arcsin(clamp_arc(x))),
    ('Math_SafeArccos', lambda x: np.arccos(clamp_arc(x))),
    ('Math_atan', np.arctan),
    ('Math_exp', np.exp),
    ('Math_SafeLn', lambda x: 0.0 if x <= 1e-16 else np.log(x)),
    ('Math_lead', reduce_angle),
    ('Math_sqrt', lambda x: 0.0 if x < 0 else np.sqrt(x)),
]

INPUTS = [0.0, -0.0, 1e-300, 1e-16, 2e-16, 1e-8, 0.1, 0.5, 1.0, -1.0, 0.999999999, 0.9999999995,
          1.0000001, -2.0, 2.0, -4.0, PI / 2, PI / 2 - 5e-9, PI / 2 + 5e-9, -PI / 2, -PI / 2 - 5e-9,
          -PI / 2 + 5e-9, PI, -PI, 3 * PI / 2, 2 * PI, 7.5, -7.5, 100.0, 709.0, 710.0, -745.0,
          1e10, -1e10]


def function_lines():
    out = [line('inputs', INPUTS)]
    with np.errstate(over='ignore'):
        for name, f in FUNCTIONS:
            out.append(line(name, [f(x) for x in INPUTS]))
    pairs = [(1.0, -1.0), (0.0, -1.0), (-1.0, -1.0), (0.0, 0.0), (-0.0, -0.0), (3.0, 4.0), (-2.5, 1e-9)]
    out.append(line('atan2.yx', [v for p in pairs for v in p]))
    out.append(line('Math_atan2', [np.arctan2(y, x) for y, x in pairs]))
    powers = [(2.0, 10.0), (2.0, 0.5), (-8.0, 1.0 / 3.0), (-2.0, 3.0), (0.0, -1.0), (10.0, 400.0), (0.0, 0.0)]
    out.append(line('pow.xy', [v for p in powers for v in p]))
    with np.errstate(all='ignore'):
        out.append(line('Math_pow', [np.power(x, y) for x, y in powers]))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    write('linear.txt', 'lfilter of each link\'s explicit step (step and ramp inputs), transfer functions, '
          'scipy.signal.freqs responses, continuous step responses and their error bounds', linear_lines())
    write('generators.txt', 'sine source sequences, MT19937 outputs of RandomState(5489), normal noise',
          generator_lines())
    write('math_functions.txt', 'the guarded functions on a table of inputs, by numpy', function_lines())


if __name__ == '__main__':
    main()
