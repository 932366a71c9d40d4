// Strings: a number appended to a text, two comparisons and a growing text per pass.
function sync() {}
var i = 0;
var n = 0;
var acc = '';
var s;
while (i < 300000) {
  s = 'item' + i;
  if (s == 'item777') n++;
  if (s != acc) n++;
  acc = acc + 'x';
  if (i % 100 == 0) acc = '';
  i++;
  if (i % 1000 == 0) sync();
}
print(n);
