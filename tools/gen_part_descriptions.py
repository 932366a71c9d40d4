#!/usr/bin/env python3
"""Writes the part descriptions of resources/AVR (ATmega328P.xml, ATmega8.xml).

Register addresses, interrupt vectors and memory sizes come from avr-libc's <avr/io.h> through
`avr-gcc -mmcu=<device> -E -dM`; the names of a register's bits (BIT0-BIT7) from the bit defines
that follow the register in the device header; the package pin tables are typed in below from the
datasheets. Modules and registers name the debugger's pictures (ICON) and show their bits.
Run it again after changing a table: python3 tools/gen_part_descriptions.py
With --check it writes nothing and fails when a committed file differs from what it would write.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "AVR")

# Pin tables: pin number -> "[NAME:FUNCTION:...]".
M328P_PDIP = [
    "[PC6:RESET:PCINT14]", "[PD0:RXD:PCINT16]", "[PD1:TXD:PCINT17]", "[PD2:INT0:PCINT18]",
    "[PD3:INT1:OC2B:PCINT19]", "[PD4:T0:XCK:PCINT20]", "[VCC]", "[GND]",
    "[PB6:XTAL1:TOSC1:PCINT6]", "[PB7:XTAL2:TOSC2:PCINT7]", "[PD5:T1:OC0B:PCINT21]",
    "[PD6:AIN0:OC0A:PCINT22]", "[PD7:AIN1:PCINT23]", "[PB0:ICP1:CLKO:PCINT0]", "[PB1:OC1A:PCINT1]",
    "[PB2:SS:OC1B:PCINT2]", "[PB3:MOSI:OC2A:PCINT3]", "[PB4:MISO:PCINT4]", "[PB5:SCK:PCINT5]",
    "[AVCC]", "[AREF]", "[GND]", "[PC0:ADC0:PCINT8]", "[PC1:ADC1:PCINT9]", "[PC2:ADC2:PCINT10]",
    "[PC3:ADC3:PCINT11]", "[PC4:ADC4:SDA:PCINT12]", "[PC5:ADC5:SCL:PCINT13]",
]
M328P_TQFP = [
    "[PD3:INT1:OC2B:PCINT19]", "[PD4:T0:XCK:PCINT20]", "[GND]", "[VCC]", "[GND]", "[VCC]",
    "[PB6:XTAL1:TOSC1:PCINT6]", "[PB7:XTAL2:TOSC2:PCINT7]", "[PD5:T1:OC0B:PCINT21]",
    "[PD6:AIN0:OC0A:PCINT22]", "[PD7:AIN1:PCINT23]", "[PB0:ICP1:CLKO:PCINT0]", "[PB1:OC1A:PCINT1]",
    "[PB2:SS:OC1B:PCINT2]", "[PB3:MOSI:OC2A:PCINT3]", "[PB4:MISO:PCINT4]", "[PB5:SCK:PCINT5]",
    "[AVCC]", "[ADC6]", "[AREF]", "[GND]", "[ADC7]", "[PC0:ADC0:PCINT8]", "[PC1:ADC1:PCINT9]",
    "[PC2:ADC2:PCINT10]", "[PC3:ADC3:PCINT11]", "[PC4:ADC4:SDA:PCINT12]", "[PC5:ADC5:SCL:PCINT13]",
    "[PC6:RESET:PCINT14]", "[PD0:RXD:PCINT16]", "[PD1:TXD:PCINT17]", "[PD2:INT0:PCINT18]",
]
M8_PDIP = [
    "[PC6:RESET]", "[PD0:RXD]", "[PD1:TXD]", "[PD2:INT0]", "[PD3:INT1]", "[PD4:XCK:T0]", "[VCC]",
    "[GND]", "[PB6:XTAL1:TOSC1]", "[PB7:XTAL2:TOSC2]", "[PD5:T1]", "[PD6:AIN0]", "[PD7:AIN1]",
    "[PB0:ICP1]", "[PB1:OC1A]", "[PB2:SS:OC1B]", "[PB3:MOSI:OC2]", "[PB4:MISO]", "[PB5:SCK]",
    "[AVCC]", "[AREF]", "[GND]", "[PC0:ADC0]", "[PC1:ADC1]", "[PC2:ADC2]", "[PC3:ADC3]",
    "[PC4:ADC4:SDA]", "[PC5:ADC5:SCL]",
]

PORTS = [("PORTB", ["PORTB", "DDRB", "PINB"]), ("PORTC", ["PORTC", "DDRC", "PINC"]),
         ("PORTD", ["PORTD", "DDRD", "PIND"])]

# Module elements in file order: the element name, its timer ID or None, its registers. The part
# description lists the module of the highest interrupt priority last (it is ticked first).
DEVICES = {
    "ATmega328P": {
        "mmcu": "atmega328p",
        "packages": [("PDIP", M328P_PDIP), ("TQFP", M328P_TQFP)],
        "modules": [(name, None, regs) for name, regs in PORTS] + [
            ("AD_CONVERTER", None, ["ADMUX", "ADCSRA", "ADCSRB", "ADCL", "ADCH", "DIDR0"]),
            ("USART0", None, ["UCSR0A", "UCSR0B", "UCSR0C", "UBRR0L", "UBRR0H", "UDR0"]),
            ("TIMER_COUNTER_0", "At8pwm0_01", ["TIMSK0", "TIFR0", "TCCR0A", "TCCR0B", "OCR0A", "OCR0B", "TCNT0", "GTCCR"]),
            ("TIMER_COUNTER_1", "t16pwm1_12.xml", ["TIMSK1", "TIFR1", "TCCR1A", "TCCR1B", "OCR1AL", "OCR1AH",
                                                   "OCR1BL", "OCR1BH", "TCNT1L", "TCNT1H", "ICR1L", "ICR1H"]),
            ("TIMER_COUNTER_2", "At8pwm2_07", ["TIMSK2", "TIFR2", "TCCR2A", "TCCR2B", "OCR2A", "OCR2B", "TCNT2", "GTCCR", "ASSR"]),
            ("EXTERNAL_INTERRUPT", None, ["EICRA", "EIMSK", "EIFR", "PCICR", "PCIFR", "PCMSK0", "PCMSK1", "PCMSK2"]),
        ],
        "underscore_vectors": set(),
        # SBI and CBI write the addressed bit alone, so they clear one interrupt flag at most.
        "flag_bit_access": "SINGLE_BIT",
    },
    "ATmega8": {
        "mmcu": "atmega8",
        "packages": [("PDIP", M8_PDIP)],
        "modules": [(name, None, regs) for name, regs in PORTS] + [
            ("AD_CONVERTER", None, ["ADMUX", "ADCSRA", "ADCL", "ADCH"]),
            ("USART", None, ["UCSRA", "UCSRB", "UCSRC", "UBRRL", "UBRRH", "UDR"]),
            ("TIMER_COUNTER_0", "t81", ["TIMSK", "TIFR", "TCCR0", "TCNT0"]),
            ("TIMER_COUNTER_1", "t16pwm1_05.xml", ["TIMSK", "TIFR", "TCCR1A", "TCCR1B", "OCR1AL", "OCR1AH",
                                                   "OCR1BL", "OCR1BH", "TCNT1L", "TCNT1H", "ICR1L", "ICR1H"]),
            ("TIMER_COUNTER_2", "At8pwm2_02", ["TIMSK", "TIFR", "TCCR2", "TCNT2", "OCR2"]),
        ],
        # The single-unit timer 2 finds its vectors as "TIMER2_OVF" and "TIMER2_COMP".
        "underscore_vectors": {"TIMER2_OVF", "TIMER2_COMP"},
        # SBI and CBI read the register and write it back whole: every set flag clears.
        "flag_bit_access": "READ_MODIFY_WRITE",
    },
}

# avr-libc vector names whose SOURCE differs from the plain rule.
SOURCE_NAMES = {
    "USART_RX": "USART, RX", "USART_RXC": "USART, RX", "USART_UDRE": "USART, UDRE",
    "USART_TX": "USART, TX", "USART_TXC": "USART, TX", "SPI_STC": "SPI, STC",
}


def device_macros(mmcu):
    out = subprocess.run(["avr-gcc", "-mmcu=" + mmcu, "-E", "-dM", "-x", "c", "-"],
                         input="#include <avr/io.h>\n", capture_output=True, text=True, check=True).stdout
    macros = {}
    for line in out.splitlines():
        m = re.match(r"#define (\w+) (.*)$", line)
        if m:
            macros[m.group(1)] = m.group(2).strip()
    return macros


def device_header(mmcu):
    """The device header that <avr/io.h> includes for the part."""
    out = subprocess.run(["avr-gcc", "-mmcu=" + mmcu, "-E", "-x", "c", "-"],
                         input="#include <avr/io.h>\n", capture_output=True, text=True, check=True).stdout
    for path in re.findall(r'"(/[^"]*/iom[^"/]*\.h)"', out):
        return path
    raise SystemExit("gen_part_descriptions: no device header for " + mmcu)


def bit_names(mmcu):
    """register -> {bit number: name}, from the defines that follow each register's own define."""
    names, current = {}, None
    with open(device_header(mmcu)) as f:
        for line in f:
            m = re.match(r"#define (\w+)\s+(.*?)\s*$", line)
            if not m:
                continue
            if m.group(2).startswith("_SFR_"):
                current = m.group(1)
                names.setdefault(current, {})
            elif current and re.fullmatch(r"[0-7]", m.group(2)):
                names[current].setdefault(int(m.group(2)), m.group(1))
    return names


def register_address(macros, name):
    """(data address, I/O address or None) of a register; 16-bit registers by their L/H byte."""
    base, offset = name, 0
    if name not in macros and name[-1] in "LH" and name[:-1] in macros:
        base, offset = name[:-1], (1 if name[-1] == "H" else 0)
    m = re.match(r"_SFR_(IO|MEM)(8|16)\((0x[0-9A-Fa-f]+)\)", macros[base])
    if not m:
        raise SystemExit("gen_part_descriptions: no address for " + name)
    address = int(m.group(3), 16) + offset
    if m.group(1) == "IO":
        return address + 0x20, address
    return address, None


def number(macros, name):
    return int(macros[name].strip("()").rstrip("UL"), 0)


def vectors(macros, underscore):
    found = {}
    for name, value in macros.items():
        m = re.match(r"_VECTOR\((\d+)\)", value)
        if name.endswith("_vect") and m:
            found[int(m.group(1))] = name[:-5]
    # A vector holds a JMP (4 bytes) on parts above 8 KB, an RJMP (2 bytes) below.
    vector_bytes = 4 if number(macros, "FLASHEND") > 0x1FFF else 2
    size = macros["_VECTORS_SIZE"]
    m = re.match(r"\((\d+) \* (\d+)\)$", size)
    count = int(m.group(1)) * int(m.group(2)) // vector_bytes if m else int(size) // vector_bytes
    rows = [(0, "RESET")]
    for n in range(1, count):
        raw = found[n]
        source = raw if raw in underscore else SOURCE_NAMES.get(raw, raw.replace("_", " "))
        rows.append((n * vector_bytes // 2, source))
    return rows


def register_xml(macros, bits, name, indent):
    data, io = register_address(macros, name)
    io_text = "NA" if io is None else "0x%02X" % io
    named = "".join("<BIT%d><NAME>%s</NAME></BIT%d>" % (n, bit, n) for n, bit in sorted(bits.get(name, {}).items()))
    return ("%s<%s><MEM_ADDR>0x%02X</MEM_ADDR><IO_ADDR>%s</IO_ADDR><ICON>register.bmp</ICON>"
            "<DISPLAY_BITS>Y</DISPLAY_BITS>%s</%s>\n" % (indent, name, data, io_text, named, name))


def device_text(name, spec):
    macros = device_macros(spec["mmcu"])
    bits = bit_names(spec["mmcu"])
    lines = ['<?xml version="1.0" encoding="us-ascii"?>\n',
             "<!-- %s: written by tools/gen_part_descriptions.py from avr-libc and the datasheet pin tables -->\n" % name,
             "<PART>\n", "  <ADMIN><PART_NAME>%s</PART_NAME></ADMIN>\n" % name, "  <PACKAGE>\n",
             "    <PACKAGES>[%s]</PACKAGES>\n" % ":".join(p for p, _ in spec["packages"])]
    for package, pins in spec["packages"]:
        lines.append("    <%s>\n      <NMB_PIN>%d</NMB_PIN>\n" % (package, len(pins)))
        for i, pin in enumerate(pins, 1):
            lines.append("      <PIN%d><NAME>%s</NAME></PIN%d>\n" % (i, pin, i))
        lines.append("    </%s>\n" % package)
    lines.append("  </PACKAGE>\n")
    lines.append("  <MEMORY>\n    <PROG_FLASH>%d</PROG_FLASH>\n    <EEPROM>%d</EEPROM>\n"
                 "    <INT_SRAM><SIZE>%d</SIZE></INT_SRAM>\n  </MEMORY>\n"
                 % (number(macros, "FLASHEND") + 1, number(macros, "E2END") + 1, number(macros, "RAMEND") + 1))
    lines.append("  <FLAG_BIT_ACCESS>%s</FLAG_BIT_ACCESS>\n" % spec["flag_bit_access"])
    rows = vectors(macros, spec["underscore_vectors"])
    lines.append("  <INTERRUPT_VECTOR>\n    <NMB_VECTORS>%d</NMB_VECTORS>\n" % len(rows))
    for i, (address, source) in enumerate(rows, 1):
        lines.append("    <VECTOR%d><PROGRAM_ADDRESS>0x%04X</PROGRAM_ADDRESS><SOURCE>%s</SOURCE></VECTOR%d>\n"
                     % (i, address, source, i))
    lines.append("  </INTERRUPT_VECTOR>\n  <IO_MODULE>\n")
    for element, module_id, registers in spec["modules"]:
        lines.append("    <%s>\n" % element)
        if module_id:
            lines.append("      <ID>%s</ID>\n" % module_id)
        lines.append("      <ICON>%s</ICON>\n" % ("io_cpu16.bmp" if element == "TIMER_COUNTER_1" else "io_cpu.bmp"))
        for register in registers:
            lines.append(register_xml(macros, bits, register, "      "))
        lines.append("    </%s>\n" % element)
    lines.append("  </IO_MODULE>\n</PART>\n")
    text = "".join(lines)
    text.encode("ascii")
    return text


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(OUT, exist_ok=True)
    status = 0
    for name, spec in DEVICES.items():
        text = device_text(name, spec)
        path = os.path.join(OUT, name + ".xml")
        if check:
            with open(path, newline="") as f:
                if f.read() != text:
                    print("gen_part_descriptions: %s differs from what avr-libc gives" % path)
                    status = 1
        else:
            with open(path, "w", newline="\n") as f:
                f.write(text)
    return status


if __name__ == "__main__":
    sys.exit(main())
