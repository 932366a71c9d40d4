#!/usr/bin/python3
"""Reference results of the script library from Python: typed values in bytes (struct.pack and
unpack, int and float32 rounding, the hexadecimal texts), strings (str.split, find, replace,
strip), mathematics (math), round (decimal ROUND_HALF_UP of x times the scale) and WordCase
(python3-babel's Russian plural form, n = 0..10,000).
    /usr/bin/python3 tools/gen_script_library_reference.py
Writes tests/fixtures/script/library_reference.txt, one case a line:
    script <TAB> relative tolerance <TAB> expected
The script leaves its result in r; expected is r flattened (arrays element by element) as tokens:
i:N int, l:N int64, f:R float (Python repr), b:0/1 bool, s:HEX string bytes, s! string without
text, n null, e empty slot."""
import decimal
import math
import os
import random
import struct

from babel import Locale

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "script",
                   "library_reference.txt")

lines = []


def case(script, expected, tolerance=0.0):
    lines.append("%s\t%r\t%s" % (script, tolerance, " ".join(expected)))


def s_token(text):
    return "s:" + text.encode("cp1251").hex().upper()


def f_literal(v):
    return "toFloat('%r')" % v


# ---- Typed values -------------------------------------------------------------------------------

def wrap(v, bits):
    v &= (1 << bits) - 1
    return v - (1 << bits) if v >> (bits - 1) else v


def hex_text(v, width):
    return ("%0*X" % (width, v & 0xFFFFFFFF))[:width]


def read_hex(text, lo, hi):
    digits = ""
    for c in text.lstrip(" \t\r\n"):
        if c not in "0123456789abcdefABCDEF":
            break
        digits += c
    v = int(digits, 16) if digits else 0
    return max(lo, min(hi, v))


INT32 = (-(1 << 31), (1 << 31) - 1)
INT64 = (-(1 << 63), (1 << 63) - 1)

# name list, encode(value) -> bytes, decode(bytes) -> token, script literals of the values
INTS = [0, 1, -1, 255, 300, -129, 40000, 70000, -2147483647 - 1, 2147483647]
INT64S = [0, -1, 1234567890123, -(1 << 63), (1 << 63) - 1]
FLOATS = [0.0, 0.1, -1.5, 16777217.0, 1e-40, 3.4028234663852886e38, -2.5e-300]


def packer(fmt, bits):
    return (lambda v: struct.pack(fmt, wrap(v, bits) if fmt[1] in "bhiq" else v & ((1 << bits) - 1)),
            lambda b: ("l:%d" if bits == 64 else "i:%d") % struct.unpack(fmt, b)[0])


def int_literal(v):
    return str(v) if -(1 << 31) < v < (1 << 31) else "toInt64('%d')" % v


TYPES = []


def add(names, encode, decode, values, literal=int_literal):
    TYPES.append((names, encode, decode, values, literal))


add(["bool"], lambda v: bytes([1 if v else 0]), lambda b: "b:%d" % (b[0] != 0), [0, 1, 7])
add(["boolchar", "charbool"], lambda v: b"1" if v else b"0", lambda b: "b:%d" % (b[0] != ord("0")), [0, 5])
for width in (2, 4, 6, 8):
    add(["hex%d" % width], lambda v, w=width: hex_text(v, w).encode(),
        lambda b: "i:%d" % read_hex(b.decode(), *INT32), INTS)
add(["shex2"], lambda v: hex_text(v, 2).encode(), lambda b: "i:%d" % wrap(read_hex(b.decode(), *INT32), 8), INTS)
add(["shex4"], lambda v: hex_text(v, 4).encode(), lambda b: "i:%d" % wrap(read_hex(b.decode(), *INT32), 16), INTS)
add(["hex16"], lambda v: ("%016x" % (v & ((1 << 64) - 1))).encode(),
    lambda b: "l:%d" % read_hex(b.decode(), *INT64), INT64S)
for names, fmt, bits in (
        (["unsigned char", "uchar", "byte", "uint8", "ubyte"], "<B", 8),
        (["char", "sbyte", "int8"], "<b", 8),
        (["word", "unsigned short", "ushort", "uint16"], "<H", 16),
        (["short", "int16"], "<h", 16),
        (["uint16_be"], ">H", 16), (["int16_be"], ">h", 16),
        (["int32_be", "uint32_be"], ">i", 32),
        (["unsigned int", "uint", "uint32", "int", "int32"], "<i", 32)):
    add(names, *packer(fmt, bits), INTS)
for names, fmt in ((["int64_be", "uint64_be"], ">q"), (["uint64", "ulong", "unsigned long", "long long", "int64", "long"], "<q")):
    add(names, *packer(fmt, 64), INT64S)
for names, fmt in ((["float_be", "float32_be"], ">f"), (["float", "float32"], "<f"),
                   (["double_be", "float64_be"], ">d"), (["double", "float64"], "<d")):
    add(names, lambda v, f=fmt: struct.pack(f, v), lambda b, f=fmt: "f:%r" % struct.unpack(f, b)[0], FLOATS, f_literal)


def typed_values():
    for names, encode, decode, values, literal in TYPES:
        for name in names:
            for v in values:
                data = encode(v)
                case("b = binary(); r = array(set_bin(b, 0, %s, '%s'), bin_to_array(b), get_bin(b, 0, '%s'));"
                     % (literal(v), name, name),
                     ["i:%d" % len(data)] + ["i:%d" % x for x in data] + [decode(data)])


# ---- Strings ------------------------------------------------------------------------------------

def strings(rng):
    for _ in range(60):
        s = "".join(rng.choice("ab, \t\r\nc") for _ in range(rng.randint(0, 12)))
        q = "'" + s.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n") + "'"
        case("r = split(',', %s);" % q, [s_token(p) for p in s.split(",")])
        sub = rng.choice(["a", "b", "ab", ",", "c ", "x"])
        start = rng.randint(0, 6)
        found = s.find(sub, start) if start < len(s) else -1
        case("r = strpos(%s, '%s', %d);" % (q, sub, start), ["i:%d" % found if found >= 0 else "n"])
        to = rng.choice(["", "XY", "b"])
        case("r = replace(%s, '%s', '%s');" % (q, sub, to), [s_token(s.replace(sub, to))])
        case("r = array(trim(%s), trimleft(%s), trimright(%s));" % (q, q, q),
             [s_token(s.strip(" \t\r\n")), s_token(s.lstrip(" \t\r\n")), s_token(s.rstrip(" \t\r\n"))])


# ---- Mathematics --------------------------------------------------------------------------------

# C libraries differ from each other in the last bits of these functions.
MATH_TOLERANCE = 4e-16


def mathematics(rng):
    xs = [0.0, 0.5, -0.75, 1.0, 2.0, 3.141592653589793, -7.25, 100.5, 1e-8] + [rng.uniform(-20, 20) for _ in range(12)]
    for x in xs:
        lit = f_literal(x)
        expected = [math.sin(x), math.cos(x), math.tan(x), math.atan(x), math.exp(x),
                    float(math.floor(x)), float(math.ceil(x)), math.atan2(x, 0.5), abs(x)]
        case("x = %s; r = array(sin(x), cos(x), tan(x), atan(x), exp(x), floor(x), ceil(x), atan2(x, 0.5), abs(x));"
             % lit, ["f:%r" % v for v in expected], MATH_TOLERANCE)
        if x > 0:
            case("x = %s; r = array(log(x), sqrt(x), pow(x, 1.5), pow(x, -2));" % lit,
                 ["f:%r" % v for v in (math.log(x), math.sqrt(x), math.pow(x, 1.5), math.pow(x, -2))], MATH_TOLERANCE)
        if -1 <= x <= 1:
            case("x = %s; r = array(asin(x), acos(x));" % lit,
                 ["f:%r" % v for v in (math.asin(x), math.acos(x))], MATH_TOLERANCE)


def round_half_up(x, digits):
    scale = 100.0 if digits == 2 else math.pow(10.0, digits)
    whole = decimal.Decimal(x * scale).quantize(decimal.Decimal(1), rounding=decimal.ROUND_HALF_UP)
    return float(whole) / scale


def rounding(rng):
    xs = [2.5, -2.5, -2.4, 3.14159, 1.005, 0.125, -0.375, 1234.5678] + [rng.uniform(-1000, 1000) for _ in range(30)]
    for x in xs:
        for digits in (0, 1, 2, 3):
            case("r = round(%s, %d);" % (f_literal(x), digits), ["f:%r" % round_half_up(x, digits)])


# ---- WordCase -----------------------------------------------------------------------------------

WORD_BATCH = 1000


def word_case():
    forms = {"one": "o", "few": "f", "many": "m"}
    ru = Locale("ru")
    for base in range(0, 10001, WORD_BATCH):
        count = min(WORD_BATCH, 10001 - base)
        case("r = array(); for (n = 0; n < %d; n++) array_push(r, WordCase(n + %d, 'o', 'f', 'm'));" % (count, base),
             [s_token(forms[ru.plural_form(n)]) for n in range(base, base + count)])


def main():
    rng = random.Random(2023)
    typed_values()
    strings(rng)
    mathematics(rng)
    rounding(rng)
    word_case()
    with open(OUT, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
