#!/usr/bin/env python3
"""dalvrun against scipy: the transient samples of the fixture schemes in tests/fixtures/transient
equal scipy.signal.dlsim of the blocks' explicit Euler recurrences to 1e-12, with the window's
default step and period (step 0.002, period 10 for these schemes); a lag inside a macro block
with its own tick (2^-9, run with the outer step 2^-7: four inner steps each) equals the lag's
recurrence at the inner step, sampled every fourth step. alike_names.dalv, stored with a script's
two inputs both "x" and two view points "y", reads as the file computes it (the script reads the
later "x": a = 11, b = -5; each point its own constant), renamed as the program's open renames it,
with the renames said on the error stream. The window's text tables of step_lag.dalv and
alike_names.dalv (what the program copies to the clipboard) equal the committed *.table.txt, which
the program's own tests compare with; --write-table writes them anew.

usage: check_dalvrun.py path/to/dalvrun tests/fixtures/transient [--write-table]
"""
import math
import subprocess
import sys

import numpy as np
from scipy import signal

TOLERANCE = 1e-12  # the recurrences in another order of operations: rounding only


MACRO_OUTER_STEP = 2.0 ** -7
MACRO_INNER_STEP = 2.0 ** -9
TABLES = {"step_lag.dalv": "step_lag.table.txt", "alike_names.dalv": "alike_names.table.txt"}
ALIKE_RENAMES = [
    "dalvrun: Названия точек схемы, которые не отличить от других, заменены: \"y\" (латиница) рядом с "
    "\"y\" (латиница) на \"A\", \"у\" (кириллица) рядом с \"y\" (латиница) на \"B\"!",
    "dalvrun: Названия входов и выходов блоков, которые не отличить от других входов и выходов того же "
    "блока, заменены: вход \"x\" (латиница) рядом с входом \"x\" (латиница) на \"x_3\" в блоке "
    "\"Блок на основе iScript\" (3-й блок схемы)!",
]


def run_dalvrun(dalvrun, scheme, *options, errors=None):
    run = subprocess.run([dalvrun, scheme, "--exact", *options], check=True, capture_output=True)
    if errors is not None:
        errors.extend(run.stderr.decode("utf-8").splitlines())
    lines = run.stdout.decode("cp1251").split("\r\n")
    assert lines[-1] == "", "table must end with CR LF"
    rows = [line.split("\t") for line in lines[1:-1]]
    return lines[0].split("\t"), np.array([[float(c) for c in row] for row in rows])


def lag_reference(n, dt, k=5.0, T=2.0):
    # y <- y + (k*u - y)*dt/T with u = 1; the view point samples y before each tick.
    a = np.array([[1.0 - dt / T]])
    b = np.array([[k * dt / T]])
    _, y, _ = signal.dlsim((a, b, np.array([[1.0]]), np.array([[0.0]]), dt), np.ones(n))
    return y[:, 0]


def oscillatory_reference(n, dt, k=1.0, T=0.5, z=0.3, f=0.2):
    # v <- v + ((k*x - y)*a - v)*dt/b; y <- y + v*dt, a = 1/(2Tz), b = a*T^2. The sine ticks
    # first, so the link's input at tick i is the sine at time (i - 1)*dt (0 at the first tick).
    a_ = 1.0 / (2.0 * T * z)
    b_ = a_ * T * T
    c = dt / b_
    A = np.array([[1.0 - a_ * c * dt, dt * (1.0 - c)], [-a_ * c, 1.0 - c]])
    B = np.array([[a_ * k * c * dt], [a_ * k * c]])
    u = np.array([math.sin(2 * math.pi * f * max(i - 1, 0) * dt) for i in range(1, n + 1)])
    _, y, _ = signal.dlsim((A, B, np.array([[1.0, 0.0]]), np.array([[0.0]]), dt), u)
    return y[:, 0]


def count_by_addition(dt, period):
    """Samples of a run from 0: one per step while the time reached before it is at most T."""
    t, n = 0.0, 0
    while True:
        t += dt
        n += 1
        if not t <= period:
            return n


def check(dalvrun, folder):
    failures = 0
    for name, column, reference in (("step_lag.dalv", "y", lag_reference),
                                    ("sine_oscillatory.dalv", "x", oscillatory_reference)):
        header, table = run_dalvrun(dalvrun, f"{folder}/{name}")
        assert header == ["t", column], header
        t, samples = table[:, 0], table[:, 1]
        dt = t[1] - t[0]
        expect = reference(len(samples), dt)
        error = np.max(np.abs(samples - expect))
        ok = len(samples) == count_by_addition(0.002, 10.0) and abs(dt - 0.002) < 1e-15 and error <= TOLERANCE
        print(f"{name}: {len(samples)} samples, dt {dt}, largest difference {error:.3g}: {'ok' if ok else 'FAIL'}")
        failures += not ok
        if name == "step_lag.dalv":
            # The Euler lag stays within 0.05 % of the final value of 5(1 - e^(-t/2)) (its error
            # is about dt/(2T) of the response).
            exact = 5.0 * (1.0 - np.exp(-t / 2.0))
            rel = np.max(np.abs(samples - exact)) / 5.0
            print(f"  against 5(1 - e^(-t/2)): {rel:.3g} of the final value")
            failures += not rel <= 5e-4
    failures += check_macro(dalvrun, folder)
    failures += check_alike_names(dalvrun, folder)
    for scheme in TABLES:
        failures += check_table(dalvrun, folder, scheme, write=False)
    return failures


def check_macro(dalvrun, folder):
    header, table = run_dalvrun(dalvrun, f"{folder}/macro_own_tick.dalv", "--step", repr(MACRO_OUTER_STEP))
    assert header == ["t", "y"], header
    samples = table[:, 1]
    per_outer = int(MACRO_OUTER_STEP / MACRO_INNER_STEP)
    expect = lag_reference(len(samples) * per_outer, MACRO_INNER_STEP)[::per_outer]
    error = np.max(np.abs(samples - expect))
    ok = len(samples) == count_by_addition(MACRO_OUTER_STEP, 10.0) and error <= TOLERANCE
    print(f"macro_own_tick.dalv: {len(samples)} samples, {per_outer} inner steps each, "
          f"largest difference {error:.3g}: {'ok' if ok else 'FAIL'}")
    return not ok


def check_alike_names(dalvrun, folder):
    errors = []
    header, table = run_dalvrun(dalvrun, f"{folder}/alike_names.dalv", errors=errors)
    # The script's outputs are 0 until its first step; the constants hold from the reset.
    first = list(table[0, 1:]) == [0, 0, 1, 2, 3]
    rest = bool(np.all(table[1:, 1:] == np.array([11.0, -5.0, 1.0, 2.0, 3.0])))
    ok = header == ["t", "a", "b", "y", "A", "B"] and first and rest and errors == ALIKE_RENAMES
    print(f"alike_names.dalv: columns {header}, a = 11, b = -5, y 1, A 2, B 3: {'ok' if ok else 'FAIL'}")
    if errors != ALIKE_RENAMES:
        print("  error stream:", *errors, sep="\n  ")
    return not ok


def check_table(dalvrun, folder, scheme, write):
    table = subprocess.run([dalvrun, f"{folder}/{scheme}"], check=True, capture_output=True).stdout
    path = f"{folder}/{TABLES[scheme]}"
    if write:
        with open(path, "wb") as f:
            f.write(table)
    with open(path, "rb") as f:
        ok = f.read() == table
    print(f"{TABLES[scheme]}: {'ok' if ok else 'FAIL (differs from dalvrun; --write-table writes it anew)'}")
    return not ok


if __name__ == "__main__":
    if len(sys.argv) > 3 and sys.argv[3] == "--write-table":
        for name in TABLES:
            check_table(sys.argv[1], sys.argv[2], name, write=True)
    sys.exit(1 if check(sys.argv[1], sys.argv[2]) else 0)
