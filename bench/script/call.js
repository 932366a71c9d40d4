// Calls: recursive fib(16) between syncs.
function sync() {}
function fib(n) {
  if (n < 2) return n;
  return fib(n - 1) + fib(n - 2);
}
var k = 0;
var r = 0;
while (k < 300) {
  r = fib(16);
  sync();
  k++;
}
print(r);
