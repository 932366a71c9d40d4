// Objects, member calls and this.
o = object();
o.x = 1; o.y = 'why';
print(o.x, ' ', o.y, ' ', typeof(o.z), "\n");
o.inner = object(); o.inner.v = 5; print(o.inner.v, "\n");
function getX() { return x; }
function setX(v) { x = v; }
function localX() { var x = 'local'; return x; }
o.getX = getX; o.setX = setX; o.localX = localX;
print(o.getX(), "\n");
x = 'global';
print(o.getX(), ' ', o.localX(), ' ', x, "\n");
o.setX(9); print(x, ' ', o.x, "\n");
function who() { return this.x; }
o.who = who; print(o.who(), "\n");
p = o; p.x = 100; print(o.x, "\n");
function leak() { print(typeof(this), ' '); return 1; }
y = o.x + leak(); print(y, "\n");
leak(); print("\n");
o.count = 0; o.count++; o.count += 2; print(o.count, "\n");
q = object(); q.a = 1; q.b = 2; q.c = 3; q.d = 4; q.e = 5; print(q.e, "\n");
