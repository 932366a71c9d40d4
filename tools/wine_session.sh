# Sourced: a Wine session for the Windows test programs: an X display of its own (Xvfb) and one
# wine server kept alive on the prefix in $WINEPREFIX, so each program starts in a fraction of a
# second. end_wine_session stops that server and that display alone: a program the user runs on
# another prefix (tools/run.sh's) is never touched.

# Starts the display and the server; exports DISPLAY. With --window-manager the display gets a
# window manager (openbox with its default settings), as a desktop session has, and the programs'
# windows are managed by it as tools/run.sh leaves them there; without, the display stays bare.
start_wine_session() {
  local with_manager=""
  [ "${1:-}" != --window-manager ] || with_manager=1
  local display_file
  display_file="$(mktemp)"
  # Xvfb picks a free display number itself and writes it to the file: sessions started side by
  # side never race for one number.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  wine_session_xvfb_pid=$!
  # On a loaded machine Xvfb can take many seconds to open its display: wait for it (a minute at
  # most), and stop here if it never came, rather than run every test against no display.
  for _ in $(seq 600); do [ -s "$display_file" ] && break; sleep 0.1; done
  local display
  display="$(tr -d '[:space:]' <"$display_file")"
  rm -f "$display_file"
  if [ -z "$display" ]; then
    echo "wine_session: Xvfb opened no display within a minute" >&2
    return 1
  fi
  export DISPLAY=":$display"
  if [ -n "$with_manager" ]; then
    # Its own settings only, whatever the user keeps in ~/.config/openbox.
    openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml </dev/null >/dev/null 2>&1 &
    wine_session_wm_pid=$!
    for _ in $(seq 600); do display_has_window_manager && break; sleep 0.1; done
    if ! display_has_window_manager; then
      echo "wine_session: the window manager did not start within a minute" >&2
      return 1
    fi
  fi
  wineserver -p
  # Start Wine's own services now, detached from our output: started by the first test program they
  # would inherit its pipe and keep ctest waiting for it to close.
  wine wineboot </dev/null >/dev/null 2>&1 || true
  # A test program that crashes ends with Wine's backtrace in its log: the crash box would wait for
  # a click that never comes, and the whole test run with it.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 || true
  if [ -n "$with_manager" ]; then
    wine_windows_managed gui_tests.exe app_tests.exe Dalv2023.exe
  else
    # Without a window manager on the test display, Wine's X11 driver waits two seconds whenever a
    # window that was once active is hidden (a message box, a dialog): the windows of the GUI test
    # programs and of the program the program tests start stay unmanaged.
    wine_windows_unmanaged gui_tests.exe app_tests.exe Dalv2023.exe
  fi
}

end_wine_session() {
  wineserver -k >/dev/null 2>&1 || true
  [ -z "${wine_session_wm_pid:-}" ] || kill "$wine_session_wm_pid" >/dev/null 2>&1 || true
  [ -z "${wine_session_xvfb_pid:-}" ] || kill "$wine_session_xvfb_pid" >/dev/null 2>&1 || true
}
