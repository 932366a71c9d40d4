-- Calls: recursive fib(16) between syncs.
local function sync() end
function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
k = 0
r = 0
while k < 300 do
  r = fib(16)
  sync()
  k = k + 1
end
print(r)
