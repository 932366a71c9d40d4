#!/usr/bin/python3
"""Reference data of the frequency analyses from numpy/scipy, and the check of all of it.

Writes tests/fixtures/frequency/scipy.txt: the log frequency response of two curves at the 1000
columns of a 1000-pixel window (scipy.signal.freqresp, the delay multiplied in by hand) and the
describing functions of saturation, dead zone and hysteresis relay as -1/N(A) at amplitudes of the
harmonic-balance sequence. Lines are "name v1 v2 ..." (shortest round-trip numbers).

With --check [folder] it writes nothing: it recomputes these lines, reruns
tools/gen_frequency_reference.m with octave-cli into a scratch folder, and fails when a number of
either committed file differs by more than 1e-12 relative. Run with /usr/bin/python3.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'tests', 'fixtures', 'frequency')
TOLERANCE = 1e-12

# The curves of the log frequency window: (name, numerator, denominator from the highest power, delay).
LFR_CURVES = [
    ('lfr.band', [1.0, 3.0], [1.0, 0.4, 4.0], 0.1),
    ('lfr.neg', [-2.0], [1.0, 1.0], 0.0),
]
LFR_WIDTH = 1000
LFR_F0, LFR_F1 = -2.0, 5.0

# Nonlinear elements: saturation slope 2 limited at +-1 (linear below a = 0.5), dead zone +-0.5
# with slope 1.5, hysteresis relay of height 1 switching at +-0.3.
SAT_K, SAT_A = 2.0, 0.5
DZ_K, DZ_A = 1.5, 0.5
HYS_M, HYS_B = 1.0, 0.3


def text(v):
    v = float(v)
    if math.isnan(v):
        return 'nan'
    if math.isinf(v):
        return 'inf' if v > 0 else '-inf'
    return repr(v)


def line(name, values):
    return name + ' ' + ' '.join(text(v) for v in values)


def column_frequencies():
    return [10.0 ** ((LFR_F1 - LFR_F0) * (i + 0.5) / LFR_WIDTH + LFR_F0) for i in range(LFR_WIDTH)]


def lfr_lines():
    w = np.array(column_frequencies())
    lines = [line('lfr.w', w)]
    for name, num, den, delay in LFR_CURVES:
        _, h = signal.freqresp((num, den), w)
        h = h * np.exp(-1j * w * delay)
        lines.append(line(name + '.db', 20.0 * np.log10(np.abs(h))))
        lines.append(line(name + '.deg', np.degrees(np.angle(h))))
    return lines


def ekku_amplitudes():
    """The harmonic balance's amplitude sequence, multiplied exactly as the engine does."""
    a, out = 1e-4, []
    while a < 10000.0:
        out.append(a)
        a *= 1.05 if a > 40.0 else 1.002
    return out


def saturation_gain(k, a, amp):
    r = a / amp
    return (2.0 * k / np.pi) * (np.arcsin(r) + r * np.sqrt(1.0 - r * r))


def ekku_lines():
    amps = ekku_amplitudes()
    lines = [line('ekku.count', [len(amps)])]
    picks = {
        'sat': [x for x in amps[::150] if x > 2 * SAT_A],
        'dz': [x for x in amps[::150] if x > 2 * DZ_A],
        'hys': [x for x in amps[::150] if x > 2 * HYS_B],
    }
    for name, chosen in picks.items():
        a = np.array(chosen)
        if name == 'sat':
            n = saturation_gain(SAT_K, SAT_A, a) + 0j
        elif name == 'dz':
            n = DZ_K - saturation_gain(DZ_K, DZ_A, a) + 0j
        else:
            r = HYS_B / a
            n = (4.0 * HYS_M / (np.pi * a)) * (np.sqrt(1.0 - r * r) - 1j * r)
        m = -1.0 / n
        lines += [line('ekku.%s.A' % name, a), line('ekku.%s.re' % name, m.real), line('ekku.%s.im' % name, m.imag)]
    return lines


def scipy_lines():
    return ['# numpy %s, scipy %s: tools/gen_frequency_reference.py' % (np.__version__, __import__('scipy').__version__)] \
        + lfr_lines() + ekku_lines()


def parse(lines):
    out = {}
    for l in lines:
        if not l.strip() or l.startswith('#'):
            continue
        parts = l.split()
        out[parts[0]] = [float(x) for x in parts[1:]]
    return out


def compare(label, committed, fresh):
    """Messages for every number that moved by more than the tolerance."""
    problems = []
    for name in sorted(set(committed) | set(fresh)):
        a, b = committed.get(name), fresh.get(name)
        if a is None or b is None or len(a) != len(b):
            problems.append('%s: %s differs in shape' % (label, name))
            continue
        for i, (x, y) in enumerate(zip(a, b)):
            if x == y or (math.isnan(x) and math.isnan(y)):
                continue
            if abs(x - y) > TOLERANCE * max(abs(x), abs(y)) and abs(x - y) > 1e-300:
                problems.append('%s: %s[%d] %r -> %r' % (label, name, i, x, y))
                break
    return problems


def read(path):
    with open(path, encoding='utf-8') as f:
        return parse(f.read().splitlines())


def check(folder):
    problems = compare('scipy', read(os.path.join(folder, 'scipy.txt')), parse(scipy_lines()))
    octave = shutil.which('octave-cli')
    if octave:
        scratch = tempfile.mkdtemp(prefix='dalv_frequency_')
        try:
            subprocess.run([octave, '-q', os.path.join(HERE, 'gen_frequency_reference.m'), scratch], check=True,
                           stdout=subprocess.DEVNULL)
            problems += compare('octave', read(os.path.join(folder, 'octave.txt')),
                                read(os.path.join(scratch, 'octave.txt')))
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
    else:
        print('octave-cli is missing: the committed Octave data is not rerun')
    for p in problems:
        print(p)
    return 1 if problems else 0


def main():
    if '--check' in sys.argv[1:]:
        rest = [a for a in sys.argv[1:] if a != '--check']
        return check(rest[0] if rest else OUT)
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, 'scipy.txt'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(scipy_lines()) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
