# Sourced by the entry points: one place for the build and Wine settings.
root="${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export PIMSOR_BUILD="$root/build"
export PIMSOR_LOCPATH="$PIMSOR_BUILD/locale"
export WINEPREFIX="$PIMSOR_BUILD/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
