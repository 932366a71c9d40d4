#!/usr/bin/env bash
# Builds the timer firmware fixtures of tests/fixtures/avr/timers from their C sources with
# avr-gcc -Os into .elf and .hex: files named m8_*.c for the ATmega8, the others for the
# ATmega328P.
# Usage: tools/gen_avr_timer_firmware.sh [--check]   (--check compares with the committed files)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src="$root/tests/fixtures/avr/timers"
check=0
[ "${1:-}" != "--check" ] || check=1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for c in "$src"/*.c; do
  name="$(basename "$c" .c)"
  mcu=atmega328p
  case "$name" in m8_*) mcu=atmega8 ;; esac
  cp "$c" "$work/$name.c"
  (cd "$work" && avr-gcc -mmcu=$mcu -Os -o "$name.elf" "$name.c")
  avr-objcopy -O ihex -R .eeprom "$work/$name.elf" "$work/$name.hex"
  for f in "$name.elf" "$name.hex"; do
    if [ $check -eq 1 ]; then
      cmp -s "$work/$f" "$src/$f" || { echo "gen_avr_timer_firmware: $f differs from the committed fixture"; status=1; }
    else
      cp "$work/$f" "$src/"
    fi
  done
done
exit $status
