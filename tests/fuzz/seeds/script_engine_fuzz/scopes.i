// Scopes: locals, globals, parameters, no closures.
g = 'global';
function inner() { return typeof(callerLocal); }
function outer() { var callerLocal = 1; return inner(); }
print(outer(), "\n");
function shadow(g) { return g; }
print(shadow('param'), ' ', g, "\n");
function makeGlobal() { created = 'yes'; var local = 'no'; }
makeGlobal(); print(created, ' ', typeof(local), "\n");
function declared() { var g = 'inside'; g = g + '!'; return g; }
print(declared(), ' ', g, "\n");
var a = 1, b = 2; print(a + b, "\n");
function counter() { var n; n++; return n; }
print(typeof(counter()), "\n");
function args(p, q, r) { return typeof(r); }
print(args(1, 2), ' ', args(1, 2, 3, 4), "\n");
null = 5; print(null, "\n");
