#!/usr/bin/env python3
"""Reference data of the optimisation engine, from scipy.

Writes tests/fixtures/optimisation/reference.txt: the quality figures of a lag and an oscillatory
link (their Euler recurrences run by scipy.signal.dlsim), the criterion of a P-loop K/(s(s+1)) over
a grid of K, the argmin of scipy.optimize.brute on an analytic function, and the phase-portrait
spiral of a continuous oscillatory link from scipy.signal.lsim (its level and rate at a few times,
the first zero crossings of the rate, the end point). With --check it
recomputes everything and fails when a number moved by more than 1e-12 relative.

usage: gen_optimisation_reference.py [--check] tests/fixtures/optimisation
"""
import math
import os
import sys

import numpy as np
from scipy import optimize, signal

TOLERANCE = 1e-12  # the same recurrences and sums in another order of operations: rounding only
STEP = 0.01
PERIOD = 10.0


def steps_of(period, step):
    return int(period / step)


def dlsim_samples(A, B, n):
    """The state after each tick (the output point reads it after the tick) for a unit input."""
    A = np.array(A, dtype=float)
    B = np.array(B, dtype=float)
    _, y, _ = signal.dlsim((A, B, A[:1, :], B[:1, :], STEP), np.ones(n))
    return y[:, 0]


def lag_samples(n, k=1.0, T=1.0, dt=STEP):
    # y <- ((x*k - y)*dt)/T + y
    return dlsim_samples([[1.0 - dt / T]], [[k * dt / T]], n)


def oscillatory_samples(n, k=1.0, T=1.0, z=0.5, dt=STEP):
    # v <- (((x*k - y)*a - v)*dt)/b + v; y <- v*dt + y; a = 1/(2Tz), b = a*T*T. State (y, v).
    a = 1.0 / ((T * 2) * z)
    b = (a * T) * T
    c = dt / b
    A = [[1.0 - a * c * dt, dt * (1.0 - c)], [-a * c, 1.0 - c]]
    B = [[a * k * c * dt], [a * k * c]]
    return dlsim_samples(A, B, n)


def ploop_samples(n, K, dt=STEP):
    # Tick order: difference e = u - y, gain p = K*e, integral i += p*dt, lag y += (i - y)*dt.
    # State (y, i) after a tick, input u = 1.
    A = [[1.0 - dt - K * dt * dt, dt], [-K * dt, 1.0]]
    B = [[K * dt * dt], [K * dt]]
    return dlsim_samples(A, B, n)


def figures(s, kind, level, dt):
    """error, settling time, overshoot, vibration and the steady value, as a run computes them."""
    steps = len(s)
    n = steps * 85 // 100
    total = 0.0
    for i in range(n, steps):
        total += s[i]
    m = total / (steps - n)
    if kind == 0:
        error, r = abs(m - level), m
    else:
        error, r = abs(m), next((x for x in s if x != 0), m)
    if abs(r) < 1e-12 and r != 0:
        r = math.copysign(1e-12, r)
    v = max([0.0] + [abs(s[i] - m) for i in range(n, steps)])
    vibration = 100 * v / abs(r)
    band = max(abs(m) / 100, v)
    k = next((i for i in range(steps - 1, -1, -1) if abs(s[i] - m) > band), 0)
    r2 = -r if kind == 1 else r
    worst = max([0.0] + [(s[i] - m) / r2 for i in range(n)])
    return error, k * dt, 100 * worst, vibration, m


def criterion(f, level=1.0, weights=(20, 70, 70, 70)):
    error, settling, overshoot, vibration, _ = f
    return weights[0] * 100 * error / abs(level) + weights[1] * settling + weights[2] * overshoot + weights[3] * vibration


def analytic(p):
    x, y = p
    return (x - 0.37) ** 2 + 2 * (y + 0.21) ** 2 + 0.1 * x * y


ANALYTIC_RANGES = ((-1.0, 1.0), (-0.5, 0.5))
ANALYTIC_POINTS = 7
PLOOP_POINTS = 50
PLOOP_RANGE = (0.1, 10.0)
PLOOP_PERIOD = 20.0


# The spiral: k / (T^2 s^2 + 2 z T s + 1) driven by a level u from rest, seen as (x, dx/dt).
SPIRAL = dict(k=1.5, T=1.0, z=0.2, u=2.0, dt=0.001, end=60.0)
SPIRAL_TIMES = (1.0, 2.0, 5.0, 10.0)
SPIRAL_CROSSINGS = 5


def spiral():
    k, T, z, u, dt, end = (SPIRAL[n] for n in ("k", "T", "z", "u", "dt", "end"))
    A = [[0.0, 1.0], [-1.0 / T ** 2, -2.0 * z / T]]
    B = [[0.0], [k / T ** 2]]
    n = int(round(end / dt))
    t = np.arange(n + 1) * dt
    _, y, _ = signal.lsim((A, B, np.eye(2), np.zeros((2, 1))), u * np.ones(n + 1), t)
    values = []
    for when in SPIRAL_TIMES:
        i = int(round(when / dt))
        values += [("spiral_x_%g" % when, y[i, 0]), ("spiral_v_%g" % when, y[i, 1])]
    v = y[:, 1]
    crossings = []
    for i in range(2, n + 1):  # from rest: the rate leaves 0 at the start, which is no crossing
        if (v[i - 1] > 0) != (v[i] > 0) and len(crossings) < SPIRAL_CROSSINGS:
            crossings.append(t[i - 1] + dt * v[i - 1] / (v[i - 1] - v[i]))
    values += [("spiral_crossing_%d" % j, c) for j, c in enumerate(crossings)]
    values += [("spiral_end_x", y[-1, 0]), ("spiral_end_v", y[-1, 1])]
    return values


def compute():
    values = []
    n = steps_of(PERIOD, STEP)
    lag = figures(lag_samples(n), 0, 1.0, STEP)
    values += [("lag_steps", n)] + list(zip(("lag_error", "lag_settling", "lag_overshoot", "lag_vibration", "lag_m"), lag))

    osc = figures(oscillatory_samples(n), 0, 1.0, STEP)
    values += list(zip(("osc_error", "osc_settling", "osc_overshoot", "osc_vibration", "osc_m"), osc))
    # Sanity: the continuous link's step response from scipy, sampled after every step and measured
    # the same way, overshoots within 0.2 points of the Euler recurrence.
    _, y = signal.step(([1.0], [1.0, 1.0, 1.0]), T=[(i + 1) * STEP for i in range(n)])
    continuous = figures(y, 0, 1.0, STEP)[2]
    assert abs(osc[2] - continuous) < 0.2, (osc[2], continuous)
    values.append(("osc_scipy_step_overshoot", continuous))

    lo, hi = PLOOP_RANGE
    m = steps_of(PLOOP_PERIOD, STEP)
    best_k, best_c = None, None
    for j in range(PLOOP_POINTS):
        K = lo + j * (hi - lo) / (PLOOP_POINTS - 1)
        c = criterion(figures(ploop_samples(m, K), 0, 1.0, STEP))
        values.append(("ploop_criterion_%d" % j, c))
        if best_c is None or c < best_c:
            best_k, best_c = K, c
    values.append(("ploop_best_k", best_k))
    # Sanity: the continuous loop K/(s^2 + s + K) settles at 1.
    _, y = signal.step(([best_k], [1.0, 1.0, best_k]), T=np.linspace(0, PLOOP_PERIOD, 2001))
    assert abs(y[-1] - 1.0) < 1e-2

    grid = optimize.brute(analytic, ranges=[slice(a, b, complex(ANALYTIC_POINTS)) for a, b in ANALYTIC_RANGES],
                          finish=None)
    values += [("brute_x", grid[0]), ("brute_y", grid[1])]
    return values + spiral()


def write(folder, values):
    with open(os.path.join(folder, "reference.txt"), "w") as f:
        for name, v in values:
            f.write("%s %s\n" % (name, repr(float(v)) if not isinstance(v, int) else v))


def read(folder):
    with open(os.path.join(folder, "reference.txt")) as f:
        return [(line.split()[0], float(line.split()[1])) for line in f if line.strip()]


def main(argv):
    check = "--check" in argv
    folder = [a for a in argv[1:] if a != "--check"][0]
    values = compute()
    if not check:
        write(folder, values)
        return 0
    stored = dict(read(folder))
    failures = 0
    for name, v in values:
        old = stored.get(name)
        if old is None or abs(float(v) - old) > TOLERANCE * max(abs(old), 1e-300):
            print("%s: stored %r, now %r" % (name, old, v))
            failures += 1
    if len(stored) != len(values):
        print("stored %d numbers, now %d" % (len(stored), len(values)))
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
