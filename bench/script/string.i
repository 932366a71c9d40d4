// Strings: a number appended to a text, two comparisons and a growing text per pass; sync every
// 1,000 passes.
i = 0;
n = 0;
acc = '';
while (i < 300000) {
  s = 'item' + i;
  if (s == 'item777') n++;
  if (s != acc) n++;
  acc = acc + 'x';
  if (i % 100 == 0) acc = '';
  i++;
  if (i % 1000 == 0) sync();
}
print(n, "\n");
