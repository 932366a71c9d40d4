// Loop: a counter, an addition and a test per pass; sync every 2,000 passes (10,000 statements).
i = 0;
s = 0;
while (i < 3000000) {
  s = s + (i & 7);
  i++;
  if (i % 2000 == 0) sync();
}
print(s, "\n");
