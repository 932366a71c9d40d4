#!/usr/bin/python3
"""Reference data for the table characteristic and the quantizer, from numpy.

Writes tests/fixtures/blocks/tables.txt: one line per case, "kind v1 v2 ..." (numbers as Python's
shortest round-trip text):
  interp x y          numpy.interp over TABLE (the C++ test holds the same table) at interior x
  quant mode q x y    q * floor(x/q + 0.5), floor(x/q), ceil(x/q) or trunc(x/q) by numpy
Run with /usr/bin/python3 (python3-numpy) from anywhere; the output is committed.
"""
import os

import numpy as np

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fixtures', 'blocks')

# (x, y) points, sorted by x; the C++ test types them in another order.
TABLE = [(0.0, 0.0), (0.1, 0.5), (0.5, 1.0), (1.2, -0.3), (2.0, 4.0)]
QUANT_STEPS = [0.1, 0.25, 1.5]


def main():
    xs = np.array([p[0] for p in TABLE])
    ys = np.array([p[1] for p in TABLE])
    lines = ['# numpy reference of the table characteristic (linear) and the quantizer']
    for x in np.linspace(0.013, 1.987, 41):
        lines.append('interp %r %r' % (float(x), float(np.interp(x, xs, ys))))
    rounders = [lambda v: np.floor(v + 0.5), np.floor, np.ceil, np.trunc]
    for mode, rounder in enumerate(rounders):
        for q in QUANT_STEPS:
            for x in np.linspace(-3.07, 3.07, 25):
                lines.append('quant %d %r %r %r' % (mode, q, float(x), float(q * rounder(x / q))))
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, 'tables.txt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
