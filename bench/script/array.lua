-- Arrays: fill 100,000 elements by index, then sum them by index ten times.
local function sync() end
a = {}
n = 100000
i = 0
while i < n do
  a[i] = i
  i = i + 1
  if i % 2000 == 0 then sync() end
end
total = 0
rep = 0
while rep < 10 do
  i = 0
  while i < n do
    total = total + (a[i] & 255)
    i = i + 1
    if i % 2000 == 0 then sync() end
  end
  rep = rep + 1
end
print(total)
