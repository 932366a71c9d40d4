# Sourced: the Wine environment every build and test step shares.
export WINEPREFIX="${DALV_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/dalv2023/wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
