// Every statement form.
if (1) print('if '); else print('else ');
if (0) print('no '); else if (0) print('no2 '); else print('third ');
if (0) print('no '); else if (1) print('second '); else print('no3 ');
if (0) { print('no'); } else { print('block-else '); }
if (1) { print('block-if '); } else { print('no'); }
print("\n");
i = 0; while (i < 5) { i++; if (i == 2) continue; if (i == 4) break; print(i, ' '); } print("| ", i, "\n");
for (i = 0; i < 3; i++) { if (i == 1) continue; print('f', i, ' '); } print("\n");
for (; i < 6; ) { i++; } print(i, "\n");
for (j = 0; j < 10; j++) { if (j == 3) break; } print(j, "\n");
i = 0; do { i++; if (i < 3) continue; } while (i < 10); print(i, "\n");
i = 0; do { i++; if (i == 4) break; } while (true); print(i, "\n");
i = 0; do i++; while (i < 3); print(i, "\n");
;;;
{ { print('nested '); } }
while (false) print('never');
x = 0; while (x < 3) x++; print(x, "\n");
for (k = 0; k < 2; k++) for (m = 0; m < 2; m++) print(k, m, ' ');
print("\n");
If = 3; print(If, "\n");
else print('stray else is skipped ');
print("after\n");
function early() { i = 0; while (true) { i++; if (i == 7) return i * 10; } }
print(early(), "\n");
q = 1; do q++; while (q < 3)