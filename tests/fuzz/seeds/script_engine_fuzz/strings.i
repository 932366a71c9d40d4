// Concatenation and strings in arithmetic.
print('' + 5, ' ', typeof('' + 5), ' ', 'ab' + '', ' ', 5 + '', ' ', typeof(5 + ''), ' ', 'x' + null, ' ', '1' + 2, ' ', 1 + '2.5', ' ', 'a' + 1.5, "\n");
print('a' + true, ' ', 'a' + array(), ' ', 'a' + binary(3), '|', ' ', 'a' + toInt64(-5), ' ', '' + '', '|', "\n");
s = ''; i = 0; while (i < 5) { s += i; i++; } print(s, "\n");
t = 'x'; t = t + t; t = t + t; print(t, ' ', t - 1, ' ', '3' * '4', ' ', '7' / 2, "\n");
u = 'abc'; v = u; v += 'd'; print(u, ' ', v, "\n");
