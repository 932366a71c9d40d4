#!/usr/bin/python3
"""Regenerates model/typed_character_table.h from Python's unicodedata.

A typed expression text (a parameter, a table cell, the W(s) box) is read by the classes of its
characters: letters (L*) begin and continue a name, combining marks (Mn, Mc) and decimal digits (Nd)
continue one, blanks (Zs, Zl, Zp and the control blanks) separate, format characters (Cf) and the
other controls (Cc) are invisible and refused. Every other character is refused too; where a user
plainly meant an ASCII character by it (a dash or the minus sign for "-", a full-width or another
script's digit, a fraction, a superscript, a full-width or mathematical letter) the table gives that
ASCII text, the form to type.

The tables are ranges of code points, merged where neighbours share a class, and a short list of
forms; decimal digits need no form, their value is their place in a run of ten.
"""
import fractions
import os
import unicodedata

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model", "typed_character_table.h")

# The control characters that are blanks (tab, line feed, vertical tab, form feed, carriage return,
# next line) and the zero-width space, which the number reader always took for a blank.
CONTROL_BLANKS = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x85, 0x200B}
# ASCII characters a form may hold: what a typed expression is written with.
EXPRESSION_ASCII = set("0123456789+-*/^()._,")
# Characters that stand for an operator in print, and the operator.
OPERATOR_SIGNS = {
    0x00B7: "*", 0x00D7: "*", 0x2217: "*", 0x2219: "*", 0x22C5: "*",  # middle dot, times, asterisk, bullet, dot
    0x00F7: "/", 0x2044: "/", 0x2215: "/",                            # division sign, fraction and division slash
    0x2212: "-", 0x2795: "+", 0x2796: "-", 0x2797: "/",               # minus sign, heavy plus, minus, division
}


def compatibility_variant(c):
    """A letter, mark or digit that stands for another in another width, font or shape: a full-width
    "Ｋ" or "５", a mathematical bold letter, a ligature. Taken as a name it would be a new variable
    that looks like one the user has: it is refused with the text it stands for."""
    return unicodedata.decomposition(c).startswith("<") and unicodedata.normalize("NFKC", c) != c


def kind(code):
    if code in CONTROL_BLANKS:
        return "kBlank"
    category = unicodedata.category(chr(code))
    if category[0] == "L" or category in ("Mn", "Mc", "Nd"):
        if compatibility_variant(chr(code)):
            return None
    if category[0] == "L":
        return "kLetter"
    if category in ("Mn", "Mc"):
        return "kMark"
    if category == "Nd":
        return "kDigit"
    if category in ("Zs", "Zl", "Zp"):
        return "kBlank"
    if category in ("Cf", "Cc", "Cs"):
        return "kInvisible"
    return None  # kOther: punctuation, symbols, other numbers, private use, unassigned


def as_ascii(text):
    return text.replace("\u2212", "-")


def form(code):
    """The ASCII text meant by a character of class kOther, or None."""
    c = chr(code)
    if code in OPERATOR_SIGNS:
        return OPERATOR_SIGNS[code]
    name = unicodedata.name(c, "")
    if unicodedata.category(c) == "Pd":
        return None if "WAVE" in name or "WAVY" in name else "-"
    decomposition = unicodedata.decomposition(c)
    if decomposition.startswith("<fraction>"):
        if decomposition.endswith("2044"):  # a numerator alone: no number
            return None
        try:
            value = fractions.Fraction(unicodedata.numeric(c)).limit_denominator(1000)
        except ValueError:
            return None
        d = value.denominator
        while d % 2 == 0:
            d //= 2
        while d % 5 == 0:
            d //= 5
        if d == 1:
            return format(float(value), "g") if value.denominator != 1 else str(value.numerator)
        return "(%d/%d)" % (value.numerator, value.denominator)
    meant = as_ascii(unicodedata.normalize("NFKC", c))
    if unicodedata.category(c)[0] == "L" or unicodedata.category(c) in ("Mn", "Mc", "Nd"):
        if not (meant.isascii() and all(m.isalnum() or m == "_" for m in meant)):
            return None
        return "^" + meant if decomposition.startswith("<super>") else meant
    # One character for one: a circled or parenthesised number, a dot leader, is no way to write one.
    if len(meant) != 1 or meant not in EXPRESSION_ASCII:
        return None
    return "^" + meant if decomposition.startswith("<super>") else meant


def main():
    ranges = []
    for code in range(0x110000):
        k = kind(code)
        if k is None:
            continue
        if ranges and ranges[-1][2] == k and ranges[-1][1] == code - 1:
            ranges[-1][1] = code
        else:
            ranges.append([code, code, k])
    for first, last, k in ranges:
        if k == "kDigit":  # a digit's value is its place in a run of ten that begins with 0
            assert unicodedata.digit(chr(first)) == 0 and (last - first + 1) % 10 == 0, hex(first)
    forms = []
    for code in range(0x80, 0x110000):
        if kind(code) is None:
            f = form(code)
            if f is not None:
                forms.append((code, f))

    with open(OUT, "w") as out:
        out.write("// The Unicode classes of the characters a typed text holds, and the ASCII forms of characters it\n")
        out.write("// cannot hold; generated by tools/gen_typed_characters.py from Python's unicodedata (Unicode\n")
        out.write("// %s). Do not edit. Included by model/typed_characters.cpp only.\n" % unicodedata.unidata_version)
        out.write("#pragma once\n\n#include \"model/typed_characters.h\"\n\nnamespace typed_character_table {\n\n")
        out.write("struct ClassRange {\n  char32_t first, last;\n  TypedCharacterClass kind;\n};\n\n")
        out.write("// Every code point outside these ranges is of the class kOther.\n")
        out.write("inline constexpr ClassRange kClassRanges[] = {\n")
        for first, last, k in ranges:
            out.write("    {0x%04X, 0x%04X, TypedCharacterClass::%s},\n" % (first, last, k))
        out.write("};\n\n")
        out.write("struct Form {\n  char32_t character;\n  const char* ascii;\n};\n\n")
        out.write("// In code point order; a superscript's form begins with \"^\".\n")
        out.write("inline constexpr Form kForms[] = {\n")
        for code, f in forms:
            out.write("    {0x%04X, \"%s\"},  // %s\n" % (code, f, unicodedata.name(chr(code), "")))
        out.write("};\n\n}  // namespace typed_character_table\n")
    print("%d class ranges, %d forms -> %s" % (len(ranges), len(forms), os.path.normpath(OUT)))


if __name__ == "__main__":
    main()
