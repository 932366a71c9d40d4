// Arrays: fill 100,000 elements by index, then sum them by index ten times; sync every 2,000
// elements.
a = array();
n = 100000;
i = 0;
while (i < n) {
  a[i] = i;
  i++;
  if (i % 2000 == 0) sync();
}
total = 0;
rep = 0;
while (rep < 10) {
  i = 0;
  while (i < n) {
    total = total + (a[i] & 255);
    i++;
    if (i % 2000 == 0) sync();
  }
  rep++;
}
print(total, "\n");
