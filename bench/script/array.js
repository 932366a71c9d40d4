// Arrays: fill 100,000 elements by index, then sum them by index ten times.
function sync() {}
var a = [];
var n = 100000;
var i = 0;
while (i < n) {
  a[i] = i;
  i++;
  if (i % 2000 == 0) sync();
}
var total = 0;
var rep = 0;
while (rep < 10) {
  i = 0;
  while (i < n) {
    total = total + (a[i] & 255);
    i++;
    if (i % 2000 == 0) sync();
  }
  rep++;
}
print(total);
