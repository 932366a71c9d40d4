-- Loop: a counter, an addition and a test per pass; sync every 2,000 passes.
local function sync() end
i = 0
s = 0
while i < 3000000 do
  s = s + (i & 7)
  i = i + 1
  if i % 2000 == 0 then sync() end
end
print(s)
