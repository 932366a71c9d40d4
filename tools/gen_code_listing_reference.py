#!/usr/bin/env python3
"""Writes tests/fixtures/avr/listing_reference.txt: for each firmware fixture with an ELF, the word
addresses where avr-objdump -d starts an instruction in .text and where avr-nm puts a code label
(T/t symbols) inside .text, and the word ranges of data objects in .text (PROGMEM tables, which
avr-objdump dumps as bytes: no instruction starts are compared there). The code view's marking of
the same HEX and map must agree.

Usage: gen_code_listing_reference.py [--check]   (--check compares with the committed file)
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FIXTURES = ROOT / "tests" / "fixtures" / "avr"
OUTPUT = FIXTURES / "listing_reference.txt"


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def text_bytes(elf):
    for line in run("avr-objdump", "-h", str(elf)).splitlines():
        fields = line.split()
        if len(fields) > 2 and fields[1] == ".text":
            return int(fields[2], 16)
    raise SystemExit(f"{elf}: no .text section")


def instruction_starts(elf):
    starts = []
    for line in run("avr-objdump", "-d", str(elf)).splitlines():
        m = re.match(r"^\s+([0-9a-f]+):\t", line)
        if m:
            starts.append(int(m.group(1), 16) // 2)
    return sorted(set(starts))


def data_ranges(elf):
    """Word ranges [first, end) overlapping the data objects of .text."""
    ranges = []
    for line in run("avr-objdump", "-t", str(elf)).splitlines():
        m = re.match(r"^([0-9a-f]+) .{6}O \.text\t([0-9a-f]+) ", line)
        if m:
            start, size = int(m.group(1), 16), int(m.group(2), 16)
            ranges.append((start // 2, (start + size + 1) // 2))
    return sorted(ranges)


def code_labels(elf, words):
    labels = set()
    for line in run("avr-nm", "-n", str(elf)).splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in ("T", "t"):
            word = int(fields[0], 16) // 2
            if word < words:
                labels.add(word)
    return sorted(labels)


def reference():
    lines = ["# fixture, .text words; instruction starts (avr-objdump -d); code labels (avr-nm); data objects; hex words"]
    for elf in sorted(FIXTURES.glob("*.elf")):
        words = text_bytes(elf) // 2
        data = data_ranges(elf)
        in_data = lambda w: any(first <= w < end for first, end in data)
        lines.append(f"fixture {elf.stem} {words:x}")
        lines.append("starts " + " ".join(f"{w:x}" for w in instruction_starts(elf) if not in_data(w)))
        lines.append("labels " + " ".join(f"{w:x}" for w in code_labels(elf, words)))
        lines.append("data " + " ".join(f"{first:x}-{end:x}" for first, end in data))
    return "\n".join(lines) + "\n"


def main():
    text = reference()
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        if OUTPUT.read_text() != text:
            print(f"gen_code_listing_reference: {OUTPUT.name} differs from what the tools give")
            return 1
        return 0
    OUTPUT.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
