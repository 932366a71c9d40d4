#!/usr/bin/python3
"""Reference values of sin, cos and tan for the engine's own functions (model/trig.h), from mpmath.

Writes tests/fixtures/trig/reference.txt: one line per argument, "x sin cos tan", every number a
hexadecimal float without "0x" (as std::from_chars reads them), each function's true value as two
numbers, the nearest double and the rest (true value - nearest double, rounded), so a test measures
its error in ulps of the true value. The arguments run over |x| from 1e-300 to 1e300 and the largest
double: powers of ten, a few random arguments per decade, the doubles nearest to multiples of pi/2
(small multiples, around the switch from Cody-Waite to Payne-Hanek, around 1e22) and the arguments
known to come closest to a multiple of pi/2. Run with /usr/bin/python3 (python3-mpmath);
--check compares a fresh table with the committed one.
"""
import math
import os
import random
import sys

import mpmath

mpmath.mp.prec = 1400  # 2^1024 / (pi/2) to 150 bits below the point
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fixtures', 'trig', 'reference.txt')
HALF_PI = mpmath.pi / 2


def hexfloat(v):
    text = float(v).hex()
    return text.replace('0x', '')


def nearest_to_multiple(k):
    """The double nearest to k*pi/2, and its two neighbours."""
    x = float(k * HALF_PI)
    return [math.nextafter(x, -math.inf), x, math.nextafter(x, math.inf)]


def arguments():
    xs = [0.0, 5e-324, 2.2250738585072014e-308, 1e-300, 1e-200, 1e-100, 1e-50, 1e-20, 1e-10, 1e-8, 1e-5,
          1e-3, 0.1, 0.5, 0.7853981633974483, math.nextafter(0.7853981633974483, 1), 1.0, 2.0, 3.0,
          math.pi, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e12, 1e15, 1e16, 1e18, 1e20,
          1e22, 1e23, 1e25, 1e30, 1e50, 1e100, 1e150, 1e200, 1e250, 1e300, 1.7976931348623157e308]
    # Around the switch from Cody-Waite to Payne-Hanek (2^19*pi).
    limit = 2.0**19 * math.pi
    xs += [math.nextafter(limit, 0), limit, math.nextafter(limit, math.inf)]
    # Multiples of pi/2: small ones, up to the switch, and near 1e22.
    for k in [1, 2, 3, 4, 5, 7, 10, 100, 1000, 12345, 2**19 - 1, 2**20 - 1, 2**20, 2**20 + 1]:
        xs += nearest_to_multiple(k)
    k22 = int(mpmath.nint(mpmath.mpf(10)**22 / HALF_PI))
    for k in range(k22 - 3, k22 + 4):
        xs += nearest_to_multiple(k)
    # Arguments that come within about 2^-61 of a multiple of pi/2: the closest double of all, and the
    # closest below 2^20*pi/2 (near 29*pi/2, found by searching every multiple) with its doublings.
    xs += [6381956970095103 * 2.0**797, 45.553093477052, 91.106186954104, 1457.698991265664]
    xs = [x for x in xs if math.isfinite(x)]
    xs += [-x for x in xs if x != 0]
    # Random arguments in every decade from 1e-300 to 1e300, of either sign.
    rng = random.Random(40)
    for e in range(-300, 301):
        for _ in range(1 if abs(e) > 30 else 3):
            xs.append(rng.choice((-1, 1)) * rng.uniform(1, 10) * 10.0**e)
    return xs


def true_value(f, x):
    v = f(mpmath.mpf(x))
    hi = float(v)
    return hi, float(v - mpmath.mpf(hi))


def table():
    lines = ['# x, then sin, cos and tan each as nearest double and rest (true - nearest); hexadecimal floats']
    for x in arguments():
        fields = [hexfloat(x)]
        for f in (mpmath.sin, mpmath.cos, mpmath.tan):
            hi, lo = true_value(f, x)
            fields += [hexfloat(hi), hexfloat(lo)]
        lines.append(' '.join(fields))
    return '\n'.join(lines) + '\n'


def main():
    text = table()
    if '--check' in sys.argv[1:]:
        with open(OUT) as f:
            if f.read() != text:
                sys.exit('trig reference: %s differs from what mpmath gives' % OUT)
        print('trig reference: %s is up to date' % OUT)
        return
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, 'w') as f:
        f.write(text)


if __name__ == '__main__':
    main()
