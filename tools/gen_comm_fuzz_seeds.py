#!/usr/bin/env python3
"""Writes the seeds of the communication-record fuzz target (tests/fuzz/seeds/comm_record_fuzz): the
first byte picks the reader (0 packet, 2 UART receiver, 3 plug-in block). Packets with wide HEX,
DEC and string fields, DEC 1e100 and UINT 1e19, and records whose counts reach 2^31-1."""
import os
import struct

INT32_MAX = 0x7FFFFFFF
RECEIVE_CAP = 1000000
CHAR, UINT, UINT_BE, HEX, DEC, ANSI = 0, 4, 6, 9, 10, 11
ANY, CONSTANT, PORT = 0, 1, 2

def i32(v): return struct.pack('<i', v)
def f64(v): return struct.pack('<d', v)
def wstr(s): return i32(len(s)) + s.encode('utf-16-le')
def cstr(s): return i32(len(s)) + s.encode('cp1251')
def area(raw=b''): return raw + b'\0' * (24 - len(raw))

def item(kind_type, width, kind, value): return i32(kind_type) + i32(width) + i32(kind) + value + wstr('')
def char(c): return item(CHAR, 0, CONSTANT, area(c.encode()))
def port(kind_type, width, index): return item(kind_type, width, PORT, area(i32(index)))
def packet(items, count=None):
    n = len(items) if count is None else count
    return wstr('p') + i32(0) + f64(0.1) + i32(-1) + i32(n) + b''.join(items)

wide = [char('<'), item(HEX, RECEIVE_CAP + 1, ANY, area()), item(HEX, INT32_MAX, ANY, area()),
        item(ANSI, INT32_MAX, ANY, area()), port(HEX, 16, 1), char('>')]
decimal = [port(DEC, 2, 1), char(';'), item(DEC, 2, CONSTANT, area(f64(1e100))), char(';'),
           item(DEC, 62, CONSTANT, area(f64(0.5))), char(';'), port(DEC, INT32_MAX, 2), char(';')]
unsigned = [item(UINT, 64, CONSTANT, area(struct.pack('<Q', 10**19))),
            item(UINT_BE, 64, CONSTANT, area(struct.pack('<Q', 10**19))), port(UINT, 64, 3)]

def receiver(data_inputs, receive_packets):
    """A UART receiver: data ports, the common record (one fixed input), names, packets, line."""
    common = i32(7) + i32(10) + i32(20) + i32(200) + i32(38) + i32(1) + i32(0)
    return (i32(data_inputs) + i32(0) + common + i32(0) + i32(len(receive_packets)) +
            b''.join(receive_packets) + i32(9600) + bytes([8, 1, 0]))

seeds = {
    'packet_wide_fields': b'\0' + packet(wide),
    'packet_dec_1e100': b'\0' + packet(decimal),
    'packet_uint_1e19': b'\0' + packet(unsigned),
    'packet_item_count_max': b'\0' + packet([], INT32_MAX),
    'packet_string_count_max': b'\0' + packet([item(ANSI, 0, CONSTANT, i32(INT32_MAX))]),
    'receiver_packets': b'\2' + receiver(0, [packet(wide), packet(decimal), packet(unsigned)]),
    'receiver_data_inputs_max': b'\2' + i32(INT32_MAX) + i32(0) + i32(1),
    'plugin_data_size_max': b'\3' + i32(4) + i32(0) + i32(0) + wstr('test_plugin.dll') + cstr('sum') +
                            i32(0) + i32(0) + i32(INT32_MAX),
}
folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fuzz', 'seeds', 'comm_record_fuzz')
os.makedirs(folder, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)
