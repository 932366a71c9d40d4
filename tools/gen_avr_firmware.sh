#!/usr/bin/env bash
# Builds the AVR firmware fixtures of tests/fixtures/avr from their sources: each C file with
# avr-gcc -Os for the ATmega328P (the ATmega8 for names ending in "_m8") into .elf, .hex (avr-objcopy) and .map (symbols from avr-nm in the
# map-file form "CSEG name %08x" / "DSEG name %08x"), and blink.asm with avra.
# Usage: tools/gen_avr_firmware.sh [--check] [output folder]   (default: the fixture folder)
# --check builds into a scratch folder and compares every file with the committed one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src="$root/tests/fixtures/avr"
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
work="$(mktemp -d)"
out="${1:-$src}"
[ $check -eq 0 ] || out="$work/out"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Symbols of an ELF in the map-file form: code labels by word address, data by data address.
make_map() {
  avr-nm -n "$1" | awk '
    function hex(s,   i, v) { v = 0; s = tolower(s)
      for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
      return v }
    $2 ~ /^[Tt]$/ { printf "CSEG %s %08x\n", $3, hex($1) / 2 }
    $2 ~ /^[BbDd]$/ { a = hex($1); if (a >= 8388608) printf "DSEG %s %08x\n", $3, a - 8388608 }'
}

for c in "$src"/*.c; do
  name="$(basename "$c" .c)"
  cp "$c" "$work/$name.c"
  mcu=atmega328p
  case "$name" in *_m8) mcu=atmega8 ;; esac
  (cd "$work" && avr-gcc -mmcu=$mcu -Os -o "$name.elf" "$name.c")
  avr-objcopy -O ihex -R .eeprom "$work/$name.elf" "$work/$name.hex"
  make_map "$work/$name.elf" > "$work/$name.map"
  cp "$work/$name.elf" "$work/$name.hex" "$work/$name.map" "$out/"
done

# avra's own map ("name<TAB>L<TAB>hex<TAB>dec") is not the map-file form: the labels are copied
# over, with the register aliases of the source.
cp "$src/blink.asm" "$work/"
(cd "$work" && avra -I /usr/share/avra -m blink.avra.map -o blink.hex blink.asm >/dev/null 2>&1)
cp "$work/blink.hex" "$out/"
{
  echo "DEF temp r16"
  echo "DEF count r17"
  awk '$2 == "L" { printf "CSEG %s %s\n", $1, $3 }' "$work/blink.avra.map" | while read -r kind label address; do
    printf '%s %s %08x\n' "$kind" "$label" "0x$address"
  done
} > "$out/blink.map"

if [ $check -eq 1 ]; then
  status=0
  for f in "$out"/*; do
    cmp -s "$f" "$src/$(basename "$f")" || { echo "gen_avr_firmware: $(basename "$f") differs from the committed fixture"; status=1; }
  done
  exit $status
fi
