#!/usr/bin/env bash
# The plug-in files carry no debug information and no symbol table: both lie
# in <file>.debug beside each, which the file names (.gnu_debuglink) so that
# debuggers find it.
set -euo pipefail
build=${BUILD_ROOT:?}
failed=0

check() {
  local binary=$1 objdump=$2 nm=$3 sections debug
  [ -f "$binary" ] || { echo "missing: $binary"; failed=1; return; }
  sections=$("$objdump" -h "$binary" | awk '$2 ~ /^\./ {print $2}')
  debug=$(grep -E '^\.(z?debug|stab)' <<<"$sections" || true)
  [ -z "$debug" ] || { echo "$binary: carries debug information:" $debug; failed=1; }
  grep -qx '\.gnu_debuglink' <<<"$sections" || { echo "$binary: names no debug file"; failed=1; }
  [ -z "$("$nm" "$binary" 2>/dev/null)" ] || { echo "$binary: carries a symbol table"; failed=1; }
  grep -q ' \.debug_info ' <<<"$("$objdump" -h "$binary.debug" 2>/dev/null)" ||
    { echo "$binary.debug: missing or without debug information"; failed=1; }
  grep -q ' T ' <<<"$("$nm" "$binary.debug" 2>/dev/null)" || { echo "$binary.debug: no symbol table"; failed=1; }
  echo "$binary: $(stat -c %s "$binary") bytes; $(basename "$binary").debug: $(stat -c %s "$binary.debug" 2>/dev/null || echo 0) bytes"
}

check "$build/linux/Orvalune.so" objdump nm
check "$build/linux/lv2/Orvalune.lv2/Orvalune_dsp.so" objdump nm
check "$build/linux/lv2/Orvalune.lv2/Orvalune_ui.so" objdump nm
check "$build/win64/Orvalune.dll" x86_64-w64-mingw32-objdump x86_64-w64-mingw32-nm
check "$build/win32/Orvalune.dll" i686-w64-mingw32-objdump i686-w64-mingw32-nm
exit $failed
