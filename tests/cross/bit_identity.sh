#!/usr/bin/env bash
# The same scenarios give the same output bits on every build and every frame
# path of the block engine: the Linux x86-64 build natively and the 64-bit
# Windows build under wine64, each with its SSE2 and its AVX2 path (forced
# through ORVALUNE_FRAME_PATH), and the i686 Linux build (the 32-bit code
# paths of the primary Windows DLL, built with the same flags; SSE2 only)
# under qemu-i386. Each prints one digest per scenario.
set -euo pipefail
build=${BUILD_ROOT:?}
root=$(cd "$(dirname "$0")/../.." && pwd)
program=orvalune_bit_scenarios

declare -A digests
for path in sse2 avx2; do
  export ORVALUNE_FRAME_PATH=$path
  digests[linux-$path]=$("$build/linux/$program")
  digests[win64-$path]=$("$root/scripts/wine-run" "$build/win64/$program.exe" | tr -d '\r')
done
digests[i686]=$(ORVALUNE_FRAME_PATH=sse2 qemu-i386 "$build/linux-i686/$program")

reference=${digests[linux-sse2]}
failed=0
for name in linux-avx2 win64-sse2 win64-avx2 i686; do
  if [ "${digests[$name]}" != "$reference" ]; then
    echo "$name output bits differ from linux-sse2:"
    diff <(echo "$reference") <(echo "${digests[$name]}") || true
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "linux and win64 (sse2, avx2) and i686 (sse2) agree:" && echo "$reference"
exit $failed
