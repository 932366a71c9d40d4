#!/usr/bin/python3
"""Reference line waveforms of the script UART device, written from the line convention alone
(start bit 0, data bits LSB first, parity bit, stop bits 1) for every setting of data bits, stop
bits and parity, both level orders. The device runs at baud 1024 with a step of an eighth of a bit
(both exact in binary), so each bit lasts exactly 8 samples and frames follow back to back.
    /usr/bin/python3 tools/gen_script_uart_reference.py
Writes tests/fixtures/script/uart_waveforms.txt: one line per case,
    dataBits stopBits parity inverted bytes(hex, comma-separated) samples
where samples holds the logical line level after each step ('1' mark, '0' space)."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "script",
                   "uart_waveforms.txt")
SAMPLES_PER_BIT = 8
BYTES = [0x55, 0x03, 0xA7, 0x00, 0xFF, 0x80]
IDLE_AFTER = 20


def frame_bits(byte, data_bits, stop_bits, parity):
    data = [(byte >> i) & 1 for i in range(data_bits)]
    bits = [0] + data
    if parity:
        ones = sum(data)
        # Code 1: data and parity bits hold an odd number of ones; code 2: an even number.
        bits.append(1 - ones % 2 if parity == 1 else ones % 2)
    return bits + [1] * stop_bits


def waveform(data_bits, stop_bits, parity):
    samples = []
    for byte in BYTES:
        for bit in frame_bits(byte, data_bits, stop_bits, parity):
            samples += [str(bit)] * SAMPLES_PER_BIT
    return "".join(samples) + samples[-1] * IDLE_AFTER


def main():
    lines = []
    for data_bits in range(5, 9):
        for stop_bits in (1, 2):
            for parity in (0, 1, 2):
                for inverted in (0, 1):
                    lines.append("%d %d %d %d %s %s" % (data_bits, stop_bits, parity, inverted,
                                                        ",".join("%02X" % b for b in BYTES),
                                                        waveform(data_bits, stop_bits, parity)))
    with open(OUT, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
