#!/usr/bin/env bash
# The object of the AVX2 frame loop (src/engine/formant_bank_avx2.cpp), the
# one source compiled for AVX2, defines a single external function, its entry
# avx2FrameLoop. Any other (an inline function, a template instantiated by
# name) the linker might keep from this object for every source that uses
# it: AVX2 instructions where the SSE2 path runs. Data (such as the weak
# pointer to the exception personality routine that ThreadSanitizer's
# instrumentation adds) holds no instructions.
#
#   avx2_object_symbols.sh NM OBJECT
set -euo pipefail
nm=$1 object=$2
functions=$("$nm" --defined-only --extern-only --demangle "$object" | awk '$2 ~ /^[TWi]$/' | cut -d' ' -f3-)
echo "$functions"
others=$(grep -v '^avx2FrameLoop(' <<<"$functions" || true)
if [ -n "$others" ] || [ -z "$functions" ]; then
  echo "FAIL: $object should define the function avx2FrameLoop and no other"
  exit 1
fi
