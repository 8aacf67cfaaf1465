# Sourced: an X display for Wine windows. Uses the caller's display when
# PIMSOR_USE_DISPLAY=1 and one is set; otherwise a private Xvfb of
# PIMSOR_SCREEN (width x height x depth, 1280x1024x24 unless set).
start_display() {
  if [ "${PIMSOR_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then return; fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${PIMSOR_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
    PIMSOR_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    kill "$PIMSOR_XVFB_PID" 2>/dev/null
  done
  echo "no X display could be started" >&2
  return 1
}

stop_display() {
  if [ -n "${PIMSOR_XVFB_PID:-}" ]; then
    kill "$PIMSOR_XVFB_PID" 2>/dev/null || true
    wait "$PIMSOR_XVFB_PID" 2>/dev/null || true
    unset PIMSOR_XVFB_PID
  fi
}
