-- Strings: a number appended to a text, two comparisons and a growing text per pass.
local function sync() end
i = 0
n = 0
acc = ''
while i < 300000 do
  s = 'item' .. i
  if s == 'item777' then n = n + 1 end
  if s ~= acc then n = n + 1 end
  acc = acc .. 'x'
  if i % 100 == 0 then acc = '' end
  i = i + 1
  if i % 1000 == 0 then sync() end
end
print(n)
