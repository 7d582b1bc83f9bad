#!/usr/bin/env bash
# Static checks of the Windows DLLs: the right machine, exactly one export
# `main`, and imports from Windows system DLLs only (the C++ runtime is linked
# in), also among the DLLs it loads late (USER32 and GDI32 are delay-loaded,
# which the import table does not show, so every DLL name in the binary is
# checked), and every import slot the code calls through filled at run time
# (import_slots.py). The 32-bit DLL, the primary binary, cannot be run
# natively on this machine (tests/win32/editor_wine32.sh runs it under
# emulation).
#
#   BUILD_ROOT=build tests/cross/windows_dlls.sh      the builds' DLLs
#   tests/cross/windows_dlls.sh WIN32_DLL WIN64_DLL   any two (the released ones)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 2 ]; then
  win32=$1 win64=$2
else
  win32=${BUILD_ROOT:?}/win32/Orvalune.dll win64=$BUILD_ROOT/win64/Orvalune.dll
fi
allowed='^(kernel32|msvcrt|user32|gdi32|advapi32)\.dll$'
failed=0

check() {
  local dll=$1 objdump=$2 format=$3
  [ -f "$dll" ] || { echo "missing: $dll"; failed=1; return; }
  local header exports imports
  header=$("$objdump" -f "$dll")
  grep -q "file format $format" <<<"$header" || { echo "$dll: not $format"; failed=1; }
  exports=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk 'NR>1 && NF {print $NF}')
  [ "$exports" = "main" ] || { echo "$dll: exports '$exports', expected only 'main'"; failed=1; }
  imports=$("$objdump" -p "$dll" | awk '/DLL Name:/ {print $3}')
  # Besides its own name, the 32-bit GCC runtime names libgcc_s_dw2-1.dll: its
  # start-up shares exception frames with that DLL only when the process has
  # already loaded it, and never loads it itself.
  loaded=$(strings -a "$dll" | grep -ioE '^[a-z0-9_-]+\.dll$' | grep -vixE 'Orvalune\.dll|libgcc_s_dw2-1\.dll' | sort -fu)
  while read -r name; do
    [[ "${name,,}" =~ $allowed ]] || { echo "$dll: uses $name, not a Windows system DLL"; failed=1; }
  done <<<"$imports"$'\n'"$loaded"
  "$here/import_slots.py" "$objdump" "$dll" || failed=1
  echo "$dll: $format, exports main, imports $(echo $imports), names $(echo $loaded)"
}

check "$win32" i686-w64-mingw32-objdump pei-i386
check "$win64" x86_64-w64-mingw32-objdump pei-x86-64
exit $failed
