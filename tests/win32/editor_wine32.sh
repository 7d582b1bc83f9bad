#!/usr/bin/env bash
# The 32-bit DLL, the primary binary, in a real 32-bit Windows process: the
# 32-bit editor test host (tests/e2e/e2e_host.cpp, built by the win32 preset)
# loads build/win32/Orvalune.dll under wine32 on qemu-i386, opens the editor
# in its top-level window on an Xvfb server, and tests/e2e/editor_e2e.sh
# drives it: the pixels equal the headless render, slider drags reach the
# host as audioMasterAutomate, the editor closes and reopens, the process
# ends cleanly. The DLL's import slots are checked statically first.
#
# Not part of scripts/test: the first run makes a 32-bit wine prefix, which
# takes 10 to 30 minutes under emulation. Run it as root before a release:
#
#   tests/win32/editor_wine32.sh                 prefix in build/.wine32
#   WINEPREFIX=DIR tests/win32/editor_wine32.sh  an existing 32-bit prefix
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
started=$SECONDS

scripts/install-deps
scripts/wine32-run --install
for preset in linux win32; do cmake --preset "$preset" >/dev/null; done
cmake --build --preset linux --target orvalune-render
cmake --build --preset win32 --target Orvalune orvalune_e2e_host

tests/cross/import_slots.py i686-w64-mingw32-objdump build/win32/Orvalune.dll
export WINEPREFIX=${WINEPREFIX:-$root/build/.wine32}
scripts/wine32-run --prepare

# Everything under emulation takes ten to fifty times as long as natively.
export E2E_TIMEOUT_SCALE=${E2E_TIMEOUT_SCALE:-20}
# The host loads the Orvalune.dll beside it.
tests/e2e/with-xvfb.sh tests/e2e/editor_e2e.sh build/linux/orvalune-render \
  scripts/wine32-run build/win32/orvalune_e2e_host.exe
echo "the 32-bit DLL's editor passed in a 32-bit Windows process in $((SECONDS - started)) s"
