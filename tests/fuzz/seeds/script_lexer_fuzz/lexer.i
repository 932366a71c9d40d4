// Blanks, comments, strings, numbers and names.
/* a block
   comment */ print("dq 'apos' \"esc\" \\ back\tTAB|\n");
print('sq "dq" \x \q \b|', "\n");  // \x and \q are taken literally
print(0x1F, ' ', 0b101, ' ', 0o17, ' ', 017, ' ', 0d12, ' ', 0xFFFFFFFF, ' ', 4294967297, ' ', 0, "\n");
print(1.5, ' ', 1.5e3, ' ', 1.e, ' ', 2.50, ' ', 0.1, "\n");
x = 1.5e-3; print(x, "\n");   // the number 1.5e, the operator - and the number 3
#hash = 2; print(#hash, "\n");
шьџ = 'cyr'; print(шьџ, "\n");
a<<=1;a=6;a>>>=1;print(a,' ',a<>3,' ',a!==3,' ',a===3,"\n");
a = 10; a -= 2; a *= 3; a /= 4; a %= 4; a |= 8; a ^= 1; a &= 14; print(a, "\n");
print("unterminated at the end of a line\n"
);
name_with_65_letters_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa = 5;
print(name_with_65_letters_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa, "\n");
print('before a character that starts no token', "\n");
И print('never runs');
