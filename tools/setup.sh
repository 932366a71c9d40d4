#!/usr/bin/env bash
# Installs what the builds and tests need (only what is missing) and creates the Wine prefix once.
# Idempotent: both README commands run it first.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev binutils
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64 fonts-wine xvfb xauth x11-utils
  openbox  # the tests run the programs under a window manager too, as on a desktop
  xdotool  # and press the display's own keys, which go where its keyboard is
  googletest libbenchmark-dev
  python3 python3-numpy python3-scipy
  python3-mpmath
  lua5.4 mujs hyperfine
  mono-mcs mono-runtime avra simavr libsimavr-dev
  fuzzylite libfuzzylite-dev
  gcc-avr avr-libc binutils-avr libelf-dev
  python3-crcmod
  octave octave-control
  python3-babel python3-icu
  fonts-dejavu-core
  locales
)

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  # One installer at a time: several checkouts on one machine may set up side by side.
  $sudo_cmd flock /tmp/dalv2023-apt.lock apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd flock /tmp/dalv2023-apt.lock \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# tools/run.sh starts the program in the Russian locale: Wine then takes Windows-1251 as the ANSI
# code page (saved code files, copied tables) and names files in Cyrillic.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
  echo "setup: generating the locale ru_RU.UTF-8"
  $sudo_cmd sed -i 's/^# *\(ru_RU\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU\.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $sudo_cmd tee -a /etc/locale.gen >/dev/null
  $sudo_cmd flock /tmp/dalv2023-apt.lock locale-gen >/dev/null
fi

source "$(dirname "$0")/wine_env.sh"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "setup: creating the Wine prefix in $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
# Wine draws the standard caption buttons (of document windows and message boxes) in its Marlett
# font; where the installed Wine does not find the copy it ships, they show as letters. The prefix
# gets that copy.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [ ! -f "$fonts/marlett.ttf" ]; then
  for shipped in /usr/share/wine/fonts/marlett.ttf /usr/lib/wine/fonts/marlett.ttf; do
    if [ -f "$shipped" ]; then
      mkdir -p "$fonts"
      cp "$shipped" "$fonts/"
      break
    fi
  done
fi
# The script editor asks for "Courier New", which Wine lacks: the prefix maps it to the
# monospaced DejaVu Sans Mono (installed above), so every character is one cell wide.
if ! grep -q '"Courier New"="DejaVu Sans Mono"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ /d 'DejaVu Sans Mono' /f \
    >/dev/null 2>&1 || true
  wineserver -w
fi
