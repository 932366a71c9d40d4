#!/usr/bin/env python3
"""Writes tests/fixtures/script/float_text.txt: 10,000 random doubles (as their IEEE bits in hex)
with Python's '%f' text of each, the reference for the script values' float text form."""
import os
import random
import struct

def main():
    rng = random.Random(20261212)
    lines = []
    for i in range(10000):
        if i % 10 == 0:
            # Any finite double, most of them huge or tiny.
            while True:
                bits = rng.getrandbits(64)
                x = struct.unpack('<d', struct.pack('<Q', bits))[0]
                if x == x and abs(x) != float('inf'):
                    break
        else:
            # Values a script meets: a mantissa scaled by a power of ten near the unit.
            x = rng.uniform(-1.0, 1.0) * 10.0 ** rng.randint(-9, 18)
            if i % 7 == 0:
                x = round(x, rng.randint(0, 7))  # halves and ties at the sixth decimal
        bits = struct.unpack('<Q', struct.pack('<d', x))[0]
        lines.append('%016x %s\n' % (bits, '%f' % x))
    path = os.path.join(os.path.dirname(__file__), '..', 'tests', 'fixtures', 'script', 'float_text.txt')
    with open(path, 'w', newline='\n') as f:
        f.writelines(lines)

if __name__ == '__main__':
    main()
