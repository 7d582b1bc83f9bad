#!/usr/bin/env bash
# What the dynamic loader needs to load a Linux plug-in binary, read from
# the binary itself: glibc and GCC runtime (libgcc_s) symbol versions no newer
# than the oldest systems it is meant for, and no libraries beyond those every
# Linux desktop has (libX11 only where the binary shows windows). The C++
# runtime is linked in, so none of its versions (GLIBCXX, CXXABI) may appear.
# The binary exports exactly the one entry function its host looks for.
#
#   linux_loading.sh <objdump> <readelf> <binary> <newest glibc version allowed> <export> [--no-x11]
set -euo pipefail
objdump=$1 readelf=$2 binary=$3 glibc_limit=$4 export=$5 windows=${6:-}
gcc_limit=4.2.0
allowed_libraries='^(libc\.so\.6|libm\.so\.6|libgcc_s\.so\.1|libX11\.so\.6|ld-linux-x86-64\.so\.2|ld-linux\.so\.2)$'
[ "$windows" != --no-x11 ] || allowed_libraries=${allowed_libraries/libX11\\.so\\.6|/}
failed=0

versions=$("$objdump" -T "$binary" | grep -oE '\((GLIBC|GCC|GLIBCXX|CXXABI)_[0-9.]+\)' | tr -d '()' | sort -u)

# The newest version of one prefix must not be newer than the limit.
check_newest() {
  local prefix=$1 limit=$2 newest
  newest=$(grep "^${prefix}_" <<<"$versions" | sed "s/^${prefix}_//" | sort -V | tail -1)
  echo "newest ${prefix} version needed: ${newest:-none} (allowed: $limit)"
  if [ -n "$newest" ] && [ "$(printf '%s\n%s\n' "$newest" "$limit" | sort -V | tail -1)" != "$limit" ]; then
    echo "FAIL: needs ${prefix}_$newest:"
    "$objdump" -T "$binary" | grep -F "(${prefix}_$newest)"
    failed=1
  fi
}
check_newest GLIBC "$glibc_limit"
check_newest GCC "$gcc_limit"

if grep -E '^(GLIBCXX|CXXABI)_' <<<"$versions"; then
  echo "FAIL: needs the shared C++ runtime"
  failed=1
fi

needed=$("$readelf" -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "libraries needed:" $needed
while read -r library; do
  [[ "$library" =~ $allowed_libraries ]] || { echo "FAIL: needs $library"; failed=1; }
done <<<"$needed"

exports=$("$objdump" -T "$binary" | awk '$2 ~ /g/ && $4 != "*UND*" {print $NF}' | sort)
echo "exports:" $exports
[ "$exports" = "$export" ] || { echo "FAIL: exports '$(echo $exports)', expected only '$export'"; failed=1; }
exit $failed
