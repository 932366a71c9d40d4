#!/usr/bin/python3
"""Regenerates model/typed_character_table.h from Python's unicodedata and ICU (python3-icu).

A typed expression text (a parameter, a table cell, the W(s) box) is read by the classes of its
characters: letters (L*) begin and continue a name, combining marks (Mn, Mc) and decimal digits (Nd)
continue one, blanks (Zs, Zl, Zp and the control blanks) separate, format characters (Cf) and the
other controls (Cc) are invisible and refused, and so is every other default-ignorable code point
(a variation selector, the combining grapheme joiner, a Hangul filler: marks and letters nobody
sees) and every character drawn as nothing (the Braille blank; the object replacement character,
which the font the program draws names with shows as nothing). Every other character is refused
too; where a user plainly meant another by it (a dash or the minus sign for "-", a full-width or
another script's digit, a fraction, a superscript, a full-width or mathematical letter, the Kelvin
sign for "K") the table gives that text, the form to type.

Names that look alike are told by two more tables: the decomposition of a letter or mark ("é" as "e"
and its accent, however it was typed; a letter that stands for another in another form and has no
ASCII form to show, by its compatibility decomposition: "ϔ" as "Ϋ" is, "ẛ" as "ṡ"), and the letters of the Latin, Cyrillic and Greek
alphabets that look alike across them (Cyrillic "К", Greek "Κ", Latin "K"): Unicode's confusables
(UTS #39) through ICU's skeletons, taken only between letters of two of those alphabets, so that
"I" and "l" stay two names.

The tables are ranges of code points, merged where neighbours share a class, and short lists;
decimal digits need no form, their value is their place in a run of ten.

With --measure-font it writes nothing: it measures which characters the program's name fonts draw
as nothing under Wine (BLANK_IN_NAME_FONT) and says whether that set still holds.
"""
import fractions
import os
import subprocess
import sys
import tempfile
import unicodedata

import icu

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model", "typed_character_table.h")

# The control characters that are blanks (tab, line feed, vertical tab, form feed, carriage return,
# next line) and the zero-width space, which the number reader always took for a blank.
CONTROL_BLANKS = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x85, 0x200B}
# Characters drawn as nothing that Unicode takes for neither a blank nor a default-ignorable code
# point. In a name they are as unseen as an invisible character: "keep" and the Braille blank would
# show as "keep". Blank by their nature: the Braille blank, the musical null notehead and the Khitan
# filler (a filler, as the Hangul ones are).
BLANK_BY_NATURE = {0x2800, 0x1D159, 0x16FE4}
# Blank in the font the program draws names with, where Unicode's data cannot tell (a symbol whose
# look is the font's to choose): measured by `--measure-font`, which draws every code point in the
# program's name fonts ("Arial" -12 in the scheme, "MS Shell Dlg" -12 in lists and fields) under
# Wine and keeps those that leave no ink. Under Wine 8.0 both faces are DejaVu Sans 2.37 (the only
# sans-serif font tools/setup.sh installs); beside the blanks and invisible characters of Unicode's
# data, it leaves the Braille blank and the object replacement character U+FFFC without ink. Every
# character the font lacks still leaves ink (Wine draws a stand-in glyph), so none of those count.
BLANK_IN_NAME_FONT = {0xFFFC}
DRAWN_AS_NOTHING = BLANK_BY_NATURE | BLANK_IN_NAME_FONT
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
    "Ｋ" or "５", a mathematical bold letter, a ligature, and one whose canonical decomposition holds
    such a letter ("ϔ" is "ϒ" with a diaeresis, "ϒ" a form of "Υ"). Taken as a name it would be a new
    variable that looks like one the user has: it is refused, with the text it stands for where it
    has one."""
    return unicodedata.normalize("NFKC", c) != unicodedata.normalize("NFC", c)


def canonical_variant(c):
    """A letter or mark that canonical normalisation changes (the Kelvin, ohm and angstrom signs, a
    compatibility ideograph): it is another name than the letter it stands for, which looks the same."""
    return unicodedata.normalize("NFC", c) != c


def default_ignorable(code):
    return icu.Char.hasBinaryProperty(code, icu.UProperty.DEFAULT_IGNORABLE_CODE_POINT)


def kind(code):
    if code in DRAWN_AS_NOTHING:
        return "kInvisible"
    return unicode_kind(code)


def unicode_kind(code):
    """The class Unicode's data gives a code point, the characters drawn as nothing aside."""
    if code in CONTROL_BLANKS:
        return "kBlank"
    category = unicodedata.category(chr(code))
    if default_ignorable(code) and category not in ("Zs", "Zl", "Zp"):
        return "kInvisible"
    if category[0] == "L" or category in ("Mn", "Mc", "Nd"):
        if compatibility_variant(chr(code)) or canonical_variant(chr(code)):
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


def form_kind(decomposition):
    if decomposition.startswith("<super>"):
        return "kPower"
    if decomposition.startswith("<sub>"):
        return "kIndex"
    return "kText"


def form(code):
    """The text meant by a character of class kOther and how it is written, or None."""
    c = chr(code)
    if code in OPERATOR_SIGNS:
        return OPERATOR_SIGNS[code], "kText"
    name = unicodedata.name(c, "")
    if unicodedata.category(c) == "Pd":
        return None if "WAVE" in name or "WAVY" in name else ("-", "kText")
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
        # A decimal where it is one ("0.5"), else the quotient ("1/3"), written in brackets alone.
        if d == 1:
            return (format(float(value), "g") if value.denominator != 1 else str(value.numerator)), "kFraction"
        return "%d/%d" % (value.numerator, value.denominator), "kFraction"
    category = unicodedata.category(c)
    if category[0] == "L" or category in ("Mn", "Mc", "Nd"):
        if canonical_variant(c) and not compatibility_variant(c):
            return unicodedata.normalize("NFC", c), "kText"  # the Kelvin sign is "K", the ohm sign "Ω"
        meant = as_ascii(unicodedata.normalize("NFKC", c))
        if not (meant.isascii() and all(m.isalnum() or m == "_" for m in meant)):
            return None
        return meant, form_kind(decomposition)
    meant = as_ascii(unicodedata.normalize("NFKC", c))
    # One character for one: a circled or parenthesised number, a dot leader, is no way to write one.
    if len(meant) != 1 or meant not in EXPRESSION_ASCII:
        return None
    return meant, form_kind(decomposition)


SCRIPTS = {"LATIN": "kLatin", "CYRILLIC": "kCyrillic", "GREEK": "kGreek"}


def script(code):
    """The alphabet of a letter or mark among Latin, Cyrillic and Greek, by its name; None else."""
    first = unicodedata.name(chr(code), "").split(" ")[0]
    return SCRIPTS.get(first)


def decompositions():
    """Letters and marks with a canonical decomposition, and their full decomposition (NFD); letters
    and marks refused in a typed text without a form, and their full compatibility decomposition
    (NFKD), so that a name holding one still looks like the name it stands for. The Hangul syllables
    decompose by rule and are left to the code."""
    found = []
    for code in range(0x80, 0x110000):
        if 0xAC00 <= code <= 0xD7A3:
            continue
        c = chr(code)
        category = unicodedata.category(c)
        if not (category[0] == "L" or category in ("Mn", "Mc")):
            continue
        if kind(code) is not None:
            nfd = unicodedata.normalize("NFD", c)
            if nfd != c:
                found.append((code, nfd))
        elif form(code) is None:
            nfkd = unicodedata.normalize("NFKD", c)
            if nfkd != c:
                found.append((code, nfkd))
    return found


def look_alike_groups():
    """Letters without a decomposition of two or more of the three alphabets that share a skeleton,
    numbered by skeleton: a letter looks like another of the same group in another alphabet."""
    checker = icu.SpoofChecker()
    by_skeleton = {}
    for code in range(0x110000):
        c = chr(code)
        if unicodedata.category(c)[0] != "L" or kind(code) != "kLetter" or script(code) is None:
            continue
        if unicodedata.normalize("NFD", c) != c:
            continue
        by_skeleton.setdefault(checker.getSkeleton(0, c), []).append(code)
    groups = []
    for skeleton in sorted(by_skeleton):
        codes = by_skeleton[skeleton]
        if len({script(code) for code in codes}) >= 2:
            groups.append(codes)
    entries = []
    for number, codes in enumerate(groups, 1):
        entries.extend((code, number) for code in codes)
    return sorted(entries)


def script_ranges():
    ranges = []
    for code in range(0x110000):
        c = chr(code)
        if not (unicodedata.category(c)[0] == "L" or unicodedata.category(c) in ("Mn", "Mc")):
            continue
        k = script(code)
        if k is None:
            continue
        if ranges and ranges[-1][2] == k and ranges[-1][1] == code - 1:
            ranges[-1][1] = code
        else:
            ranges.append([code, code, k])
    return ranges


def utf16_literal(text):
    out = ""
    for ch in text:
        code = ord(ch)
        if 0x20 <= code < 0x7F and ch not in "\\\"":
            out += ch
        elif code < 0x10000:
            out += "\\u%04X" % code
        else:
            out += "\\U%08X" % code
    return 'u"' + out + '"'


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
    decomposed = decompositions()
    look_alikes = look_alike_groups()
    scripts = script_ranges()

    with open(OUT, "w") as out:
        out.write("// The Unicode classes of the characters a typed text holds, the forms of characters it cannot hold,\n")
        out.write("// and what tells names that look alike; generated by tools/gen_typed_characters.py from Python's\n")
        out.write("// unicodedata (Unicode %s) and ICU %s. Do not edit. Included by model/typed_characters.cpp only.\n"
                  % (unicodedata.unidata_version, icu.ICU_VERSION))
        out.write("#pragma once\n\n#include \"model/typed_characters.h\"\n\nnamespace typed_character_table {\n\n")
        out.write("struct ClassRange {\n  char32_t first, last;\n  TypedCharacterClass kind;\n};\n\n")
        out.write("// Every code point outside these ranges is of the class kOther.\n")
        out.write("inline constexpr ClassRange kClassRanges[] = {\n")
        for first, last, k in ranges:
            out.write("    {0x%04X, 0x%04X, TypedCharacterClass::%s},\n" % (first, last, k))
        out.write("};\n\n")
        out.write("struct Form {\n  char32_t character;\n  const char16_t* text;\n  TypedFormKind kind;\n};\n\n")
        out.write("// In code point order.\n")
        out.write("inline constexpr Form kForms[] = {\n")
        for code, (f, k) in forms:
            out.write("    {0x%04X, %s, TypedFormKind::%s},  // %s\n" % (code, utf16_literal(f), k, unicodedata.name(chr(code), "")))
        out.write("};\n\n")
        out.write("struct Decomposition {\n  char32_t character;\n  const char16_t* parts;\n};\n\n")
        out.write("// Letters and marks with a canonical decomposition (Hangul syllables aside), and those a typed text\n")
        out.write("// refuses without a form with their compatibility decomposition, in code point order.\n")
        out.write("inline constexpr Decomposition kDecompositions[] = {\n")
        for code, nfd in decomposed:
            out.write("    {0x%04X, %s},\n" % (code, utf16_literal(nfd)))
        out.write("};\n\n")
        out.write("struct LookAlike {\n  char32_t character;\n  uint16_t group;\n};\n\n")
        out.write("// Letters of the Latin, Cyrillic and Greek alphabets that look like letters of another of them: one\n")
        out.write("// group number for one look, in code point order.\n")
        out.write("inline constexpr LookAlike kLookAlikes[] = {\n")
        for code, group in look_alikes:
            out.write("    {0x%04X, %d},  // %s\n" % (code, group, unicodedata.name(chr(code), "")))
        out.write("};\n\n")
        out.write("struct ScriptRange {\n  char32_t first, last;\n  LetterScript script;\n};\n\n")
        out.write("// The letters and marks of the three alphabets; every other is LetterScript::kOther.\n")
        out.write("inline constexpr ScriptRange kScriptRanges[] = {\n")
        for first, last, k in scripts:
            out.write("    {0x%04X, 0x%04X, LetterScript::%s},\n" % (first, last, k))
        out.write("};\n\n}  // namespace typed_character_table\n")
    print("%d class ranges, %d forms, %d decompositions, %d look-alikes, %d script ranges -> %s"
          % (len(ranges), len(forms), len(decomposed), len(look_alikes), len(scripts), os.path.normpath(OUT)))


INK_HELPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen_typed_characters_ink.cpp")


def measure_font():
    """Builds the helper with mingw-w64, runs it under Wine (the caller's prefix and display: source
    tools/wine_env.sh first) and prints the code points the name fonts leave without ink that
    Unicode's data takes for neither a blank nor an invisible character, beside BLANK_IN_NAME_FONT."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    with tempfile.TemporaryDirectory() as folder:
        exe = os.path.join(folder, "ink.exe")
        subprocess.run(["x86_64-w64-mingw32-g++-posix", "-std=c++17", "-O2", "-static", "-I", root, INK_HELPER,
                        "-o", exe, "-lgdi32"], check=True)
        lines = subprocess.run(["wine", exe], check=True, capture_output=True, text=True).stdout.splitlines()
    measured = set()
    for line in lines:
        if line.startswith("#"):
            print(line[2:])
            continue
        code = int(line, 16)
        if unicode_kind(code) not in ("kBlank", "kInvisible") and code not in BLANK_BY_NATURE:
            measured.add(code)
    for code in sorted(measured):
        print("U+%04X %s" % (code, unicodedata.name(chr(code), "")))
    if measured != BLANK_IN_NAME_FONT:
        print("differs from BLANK_IN_NAME_FONT: %s" % ", ".join("0x%04X" % c for c in sorted(BLANK_IN_NAME_FONT)))
        return 1
    return 0


if __name__ == "__main__":
    if "--measure-font" in sys.argv[1:]:
        sys.exit(measure_font())
    main()
