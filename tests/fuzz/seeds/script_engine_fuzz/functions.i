// Functions: definition order, recursion, calls.
print(typeof(later), "\n");
later();
function later() { return 'defined'; }
print(later(), "\n");
function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
print(fib(15), "\n");
function depth(n) { if (n == 0) return 0; return depth(n - 1) + 1; }
print(depth(511), "\n");
function over(n) { if (n == 0) return 'bottom'; return over(n - 1); }
print(typeof(over(600)), "\n");
function trailing(a, b,) { return a + b; }
print(trailing(1, 2), "\n");
function nothing() { return; }
function noReturn() { x = 1; }
print(typeof(nothing()), ' ', typeof(noReturn()), "\n");
function mark(v) { print('called ', v, ' '); return object(); }
r = mark(1).x; print(typeof(r), "\n");
r = mark(2)[0]; print(typeof(r), "\n");
r = mark(3)(4); print(typeof(r), "\n");
n = 0;
function bump() { n++; return n; }
n + bump(); print(n, "\n");
m = n + bump(); print(n, ' ', m, "\n");
notFunction = 5; notFunction(1);
print('goes on', "\n");
h = fib; print(h(10), ' ', h == fib, "\n");
function nested(a) { return a; } print(nested(nested(nested(3))), "\n");
print(fib, ' ', print, "\n");
return;
print('not reached');
