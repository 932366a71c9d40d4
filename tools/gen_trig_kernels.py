#!/usr/bin/python3
"""Coefficients of the sine and cosine kernels of model/trig.cpp, from mpmath.

On |x| <= pi/4, with z = x*x:
  sin x = x + x^3 * (S1 + z*S2 + ... + z^5*S6)
  cos x = 1 - z/2 + z^2 * (C1 + z*C2 + ... + z^5*C6)
Each bracket is a polynomial in z on [0, (pi/4)^2] whose leading coefficient is the double
nearest to the bracket at 0 (-1/6, 1/24); the others come from Remez exchanges that level out the
error, relative to sin x or cos x, left by that rounding, and are then rounded to doubles. Prints
them as C++ hexadecimal floats with the largest relative error of the rounded polynomials on a dense
grid. Run with /usr/bin/python3 (python3-mpmath).
"""
import mpmath

mpmath.mp.dps = 60
TERMS = 6
TOP = (mpmath.pi / 4) ** 2


def sin_bracket(z):
    x = mpmath.sqrt(z)
    if z < mpmath.mpf('1e-20'):
        return -mpmath.mpf(1) / 6 + z / 120
    return (mpmath.sin(x) - x) / (x * z)


def cos_bracket(z):
    x = mpmath.sqrt(z)
    if z < mpmath.mpf('1e-20'):
        return mpmath.mpf(1) / 24 - z / 720
    return (mpmath.cos(x) - 1 + z / 2) / (z * z)


# The brackets' errors as parts of the sine and cosine themselves.
def sin_weight(z):
    x = mpmath.sqrt(z)
    return z * x / mpmath.sin(x)


def cos_weight(z):
    return z * z / mpmath.cos(mpmath.sqrt(z))


def solve_levelled(f, weight, lead, nodes):
    """c_1 ... c_(TERMS-1) and a level e with (lead + sum c_k z^k - f(z_i))*weight(z_i) = -(-1)^i e
    at TERMS nodes."""
    rows = [[z**k for k in range(1, TERMS)] + [(-1) ** i / weight(z)] for i, z in enumerate(nodes)]
    sol = mpmath.lu_solve(mpmath.matrix(rows), mpmath.matrix([f(z) - lead for z in nodes]))
    return [lead] + [sol[k] for k in range(TERMS - 1)]


def evaluate(c, z):
    s = mpmath.mpf(0)
    for k in reversed(range(TERMS)):
        s = s * z + c[k]
    return s


def remez(f, weight, lead):
    """The leading coefficient is fixed to the double nearest to f(0), whose rounding the others
    then absorb."""
    n = TERMS
    nodes = [TOP * (1 - mpmath.cos(mpmath.pi * (i + 0.5) / n)) / 2 for i in range(n)]
    for _ in range(8):
        c = solve_levelled(f, weight, lead, nodes)
        err = lambda z: (evaluate(c, z) - f(z)) * weight(z)
        # New nodes: the extremum of the error between neighbouring sign changes, on a grid.
        grid = [TOP * i / 4000 for i in range(1, 4001)]
        values = [err(z) for z in grid]
        extrema, start = [], 0
        for i in range(1, len(grid) + 1):
            if i == len(grid) or (values[i] > 0) != (values[start] > 0):
                seg = range(start, i)
                extrema.append(grid[max(seg, key=lambda j: abs(values[j]))])
                start = i
        while len(extrema) > n:  # drop the smaller end
            extrema.pop(0 if abs(err(extrema[0])) < abs(err(extrema[-1])) else -1)
        if len(extrema) < n:
            break
        nodes = extrema
    return c


def hexfloat(v):
    return float(v).hex()


def main():
    sin_c = [float(v) for v in remez(sin_bracket, sin_weight, mpmath.mpf(float(-mpmath.mpf(1) / 6)))]
    cos_c = [float(v) for v in remez(cos_bracket, cos_weight, mpmath.mpf(float(mpmath.mpf(1) / 24)))]
    worst_sin = worst_cos = mpmath.mpf(0)
    for i in range(1, 2001):
        x = mpmath.mpf(float(mpmath.pi / 4 * i / 2000))
        z = x * x
        s = x + x * z * evaluate(sin_c, z)
        c = 1 - z / 2 + z * z * evaluate(cos_c, z)
        worst_sin = max(worst_sin, abs(s / mpmath.sin(x) - 1))
        worst_cos = max(worst_cos, abs(c / mpmath.cos(x) - 1))
    print('constexpr double kSinPoly[] = {%s};' % ', '.join(hexfloat(v) for v in sin_c))
    print('constexpr double kCosPoly[] = {%s};' % ', '.join(hexfloat(v) for v in cos_c))
    print('// relative error of the rounded polynomials: sin 2^%.1f, cos 2^%.1f'
          % (mpmath.log(worst_sin, 2), mpmath.log(worst_cos, 2)))


if __name__ == '__main__':
    main()
