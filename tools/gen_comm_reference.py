#!/usr/bin/python3
"""Reference data of the packet tests, from outside tools: CRCs of width 8, 16 and 32 by polynomial
(crcmod, over random bytes, polynomials, initial values and flags) and the bytes of number fields
(struct.pack, int.to_bytes, format). Run with Debian's python3, which sees python3-crcmod:
    /usr/bin/python3 tools/gen_comm_reference.py
Writes tests/fixtures/comm/crc_poly.txt and tests/fixtures/comm/packet_numbers.txt."""
import os
import random
import struct

import crcmod

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "comm")


def reflect(v, width):
    return int(format(v, "0%db" % width)[::-1], 2)


def crc(width, poly, init, flags, data):
    """The catalogue model: crcmod's initCrc is the register's start XOR xorOut, and a reflected
    CRC starts from the reflected initial value."""
    refl = bool(flags & 1)
    xorout = (1 << width) - 1 if flags & 2 else 0
    start = reflect(init, width) if refl else init
    fn = crcmod.mkCrcFun(poly | (1 << width), initCrc=start ^ xorout, rev=refl, xorOut=xorout)
    return fn(bytes(data))


def write_crcs(path):
    rng = random.Random(2023)
    lines = ["# crc<n> kind polynomial initial flags expected byte...  (kinds 19, 20, 21: widths 8, 16, 32)"]
    n = 0
    for kind, width in ((19, 8), (20, 16), (21, 32)):
        for _ in range(40):
            poly = rng.getrandbits(width) | 1  # crcmod needs the lowest bit set
            init = rng.getrandbits(width)
            flags = rng.randrange(4)
            data = [rng.getrandbits(8) for _ in range(rng.randrange(0, 24))]
            lines.append("crc%d %d %d %d %d %d %s" % (n, kind, poly, init, flags, crc(width, poly, init, flags, data),
                                                    " ".join(str(b) for b in data)))
            n += 1
    # The catalogue's non-symmetric initial value decides how a reflected CRC starts (RIELLO).
    for kind, width, poly, init, flags in ((20, 16, 0x1021, 0xB2AA, 1), (20, 16, 0x1021, 0x89EC, 1)):
        data = list(b"123456789")
        lines.append("crc%d %d %d %d %d %d %s" % (n, kind, poly, init, flags, crc(width, poly, init, flags, data),
                                                " ".join(str(b) for b in data)))
        n += 1
    open(path, "w").write("\n".join(lines) + "\n")


# (name, type code, width, value, bytes): the value is fed from a port as a double.
def number_cases():
    cases = []
    def add(name, code, width, value, data):
        cases.append((name, code, width, value, list(data)))
    add("uint16", 4, 16, 0x1234, struct.pack("<H", 0x1234))
    add("uint16_be", 6, 16, 0x1234, struct.pack(">H", 0x1234))
    add("int16_neg", 3, 16, -2, struct.pack("<h", -2))
    add("int16_be_neg", 5, 16, -300, struct.pack(">h", -300))
    add("int24_neg", 3, 24, -1, (-1).to_bytes(3, "little", signed=True))
    add("int24_be", 5, 24, -123456, (-123456).to_bytes(3, "big", signed=True))
    add("uint32", 4, 32, 3000000000, struct.pack("<I", 3000000000))
    add("uint32_be", 6, 32, 3000000000, struct.pack(">I", 3000000000))
    add("int32", 3, 32, -2000000000, struct.pack("<i", -2000000000))
    add("int64", 3, 64, -1234567890123, struct.pack("<q", -1234567890123))
    add("uint64_be", 6, 64, 2 ** 63 + 2 ** 40, struct.pack(">Q", 2 ** 63 + 2 ** 40))
    add("uint8", 4, 8, 200, struct.pack("<B", 200))
    add("int8_neg", 3, 8, -5, struct.pack("<b", -5))
    add("float32", 7, 32, 1.5, struct.pack("<f", 1.5))
    add("float32_be", 8, 32, -0.15625, struct.pack(">f", -0.15625))
    add("float64", 7, 64, 3.14159, struct.pack("<d", 3.14159))
    add("float64_be", 8, 64, -2.5e-7, struct.pack(">d", -2.5e-7))
    add("hex4", 9, 4, 0xAB, format(0xAB, "04X").encode())
    add("hex2", 9, 2, 0x1F3, format(0x1F3 & 0xFF, "02X").encode())
    add("hex8", 9, 8, 0xDEADBEEF, format(0xDEADBEEF, "08X").encode())
    add("hex16", 9, 16, 2 ** 40 + 5, format(2 ** 40 + 5, "016X").encode())
    add("dec2", 10, 2, 3.14159, ("%.2f" % 3.14159).encode())
    add("dec0", 10, 0, -42.0, ("%.0f" % -42.0).encode())
    add("char", 0, 8, 0x55, b"\x55")
    add("bool_char", 1, 8, 0.3, b"0")
    add("bool", 2, 8, 7, b"\x01")
    return cases


def write_numbers(path):
    lines = ["# name type width value byte..."]
    for name, code, width, value, data in number_cases():
        lines.append("%s %d %d %r %s" % (name, code, width, float(value), " ".join(str(b) for b in data)))
    open(path, "w").write("\n".join(lines) + "\n")


if __name__ == "__main__":
    os.makedirs(ROOT, exist_ok=True)
    write_crcs(os.path.join(ROOT, "crc_poly.txt"))
    write_numbers(os.path.join(ROOT, "packet_numbers.txt"))
