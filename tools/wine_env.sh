# Sourced: the Wine environment every build and test step shares.
export WINEPREFIX="${DALV_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/dalv2023/wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

# Wine's X11 driver frames the windows of the programs named itself ("Managed" N): it draws their
# captions and borders and moves, maximises and restores them within the screen, as Windows does.
# Without a window manager on the display that is the only way a window fits the screen: a managed
# window asks a manager that is not there to maximise it. Run with the prefix's server reachable.
wine_windows_unmanaged() {
  local exe
  for exe in "$@"; do
    wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$exe\\X11 Driver" /v Managed /d N /f \
      </dev/null >/dev/null 2>&1 || true
  done
}

# The opposite: a window manager frames the windows of the programs named (Wine's default).
wine_windows_managed() {
  local exe
  for exe in "$@"; do
    wine reg delete "HKCU\\Software\\Wine\\AppDefaults\\$exe\\X11 Driver" /v Managed /f \
      </dev/null >/dev/null 2>&1 || true
  done
}

# True when a window manager runs on $DISPLAY (one that announces itself, as every current one
# does).
display_has_window_manager() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
