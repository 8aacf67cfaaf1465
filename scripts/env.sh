# Sourced by the entry points: one place for the build and Wine settings.
root="${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export PIMSOR_BUILD="$root/build"
export PIMSOR_LOCPATH="$PIMSOR_BUILD/locale"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# The smallest i386 Linux program: exit(0). Where the kernel has no 32-bit
# support it fails with "Exec format error", and wine32 cannot start there.
runs_32bit_programs() {
  local probe="$PIMSOR_BUILD/.probe-i386"
  mkdir -p "$PIMSOR_BUILD"
  [ -f "$probe" ] || echo 'f0VMRgEBAQAAAAAAAAAAAAIAAwABAAAAVIAECDQAAAAAAAAAAAAAADQAIAABAAAAAAAAAAEAAAAAAAAAAIAECACABAhdAAAAXQAAAAUAAAAAEAAAMdu4AQAAAM2A' |
    base64 -d > "$probe" && chmod +x "$probe"
  "$probe" 2>/dev/null
}

# The Windows build that the Windows tests, the end-to-end tests and the
# demo run: the 32-bit one that users get, or, on a machine that cannot run
# 32-bit programs, the 64-bit one under wine64. Decided once per run;
# PIMSOR_WINDOWS=win64 forces the second anywhere.
if [ -z "${PIMSOR_WINDOWS:-}" ]; then
  if runs_32bit_programs; then PIMSOR_WINDOWS=win32; else PIMSOR_WINDOWS=win64; fi
fi
export PIMSOR_WINDOWS
case "$PIMSOR_WINDOWS" in
  win32)
    export WINEARCH=win32 WINEPREFIX="$PIMSOR_BUILD/wineprefix"
    PIMSOR_WINE=wine
    ;;
  win64)
    # Debian's /usr/bin/wine picks the i386 loader whenever wine32 is
    # installed, even where it cannot run: name wine64's own loader and
    # server, and put `wine`/`wineserver` for them first on the PATH so that
    # CTest, CMake's emulator and the test scripts reach them too.
    export WINEARCH=win64 WINEPREFIX="$PIMSOR_BUILD/wineprefix64"
    export WINELOADER=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver64
    PIMSOR_WINE=$WINELOADER
    mkdir -p "$PIMSOR_BUILD/wine64-bin"
    printf '#!/bin/sh\nexec %s "$@"\n' "$WINELOADER" > "$PIMSOR_BUILD/wine64-bin/wine"
    printf '#!/bin/sh\nexec %s "$@"\n' "$WINESERVER" > "$PIMSOR_BUILD/wine64-bin/wineserver"
    chmod +x "$PIMSOR_BUILD/wine64-bin/wine" "$PIMSOR_BUILD/wine64-bin/wineserver"
    case ":$PATH:" in *":$PIMSOR_BUILD/wine64-bin:"*) ;; *) export PATH="$PIMSOR_BUILD/wine64-bin:$PATH" ;; esac
    ;;
  *) echo "PIMSOR_WINDOWS must be win32 or win64, not '$PIMSOR_WINDOWS'" >&2; return 1 ;;
esac
# The Windows build's program, as the entry points and tests run it.
export PIMSOR_WINDOWS_BUILD="$PIMSOR_BUILD/$PIMSOR_WINDOWS"

describe_windows() {
  local why="this machine runs 32-bit programs"
  [ "$PIMSOR_WINDOWS" = win64 ] && why="this machine runs no 32-bit programs; pimsor.exe (32-bit) is built but not run"
  echo "windows: $PIMSOR_WINDOWS build under $PIMSOR_WINE, prefix ${WINEPREFIX#$root/} ($why)"
}
