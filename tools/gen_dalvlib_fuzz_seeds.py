#!/usr/bin/env python3
"""Writes the seed schemes of the library's load fuzz target (tests/fuzz/seeds/dalvlib_load_fuzz):
an empty scheme, junctions and view points with variables, and a macro block with its port blocks."""
import os
import struct

def i32(v): return struct.pack('<i', v)
def f64(v): return struct.pack('<d', v)
def wstr(s): return i32(len(s)) + s.encode('utf-16-le')
def cstr(s): return i32(len(s)) + s.encode('cp1251')

def common(block_id, sources):
    """Common record: id, x, y, w, h, then one link per input (source id, 0 = unconnected)."""
    out = i32(block_id) + i32(40 * block_id) + i32(30) + i32(24) + i32(20) + i32(len(sources))
    for s in sources:
        out += i32(s) + (i32(0) + i32(25) + i32(-40) + i32(100) if s else b'')
    return out

def record(cls, body): return cstr(cls) + i32(len(body)) + body
def link_point(block_id, source): return record('LinkPoint', common(block_id, [source]))
def point(block_id, source, name):
    return record('Point', common(block_id, [source]) + wstr(name) + b'\x01\x00' + i32(0xFF) + i32(1))
def stream(variables, blocks):
    return b''.join(wstr(n) + f64(v) for n, v in variables) + i32(0) + b''.join(blocks) + i32(0)

SIGNATURE = b'dalv2023'
inner = stream([], [
    record('MacroInput', common(1, []) + i32(0) + i32(20) + wstr('in')),
    link_point(2, 1),
    point(3, 2, 'inner'),
    record('MacroOutput', common(4, [2]) + i32(0) + wstr('out')),
])
macro = record('Macro', i32(1) + i32(1) + common(2, [1]) + wstr('M') + f64(0.004) + inner)
seeds = {
    'empty': SIGNATURE + stream([], []),
    'points': SIGNATURE + stream([('k', 1.5), ('T', 2.0), ('x', -3.0)],
                                 [link_point(1, 0), link_point(2, 1), point(3, 2, 'a'), point(4, 1, 'bc')]),
    'macro': SIGNATURE + stream([('k', 2.0)], [link_point(1, 0), macro, point(3, 2, 'y')]),
}
folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fuzz', 'seeds', 'dalvlib_load_fuzz')
os.makedirs(folder, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)
