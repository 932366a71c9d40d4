// Calls: recursive fib(16) (3,193 calls, about 6,400 statements) between syncs.
function fib(n) {
  if (n < 2) return n;
  return fib(n - 1) + fib(n - 2);
}
k = 0;
r = 0;
while (k < 300) {
  r = fib(16);
  sync();
  k++;
}
print(r, "\n");
