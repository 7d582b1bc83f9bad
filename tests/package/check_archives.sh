#!/usr/bin/env bash
# Checks the release archives that scripts/package wrote, as a user gets them:
# the checksums; each archive's exact file list; the plug-ins and the renderer
# without debug information; the Linux plug-in exporting only `main`, the LV2
# binaries only their descriptor functions and the bundle loading in lilv; both
# DLLs' machine, exports and imports (tests/cross/windows_dlls.sh); the
# unpacked Linux plug-in natively and the unpacked 64-bit DLL under wine64
# giving the tested output bits (the digest scenarios of tests/host); the
# unpacked renderer loading the plug-in beside it; the guide as Markdown and
# HTML, the pictures it links being there, the Windows guide without the
# Linux-only parts; the editor's version label showing the project version.
#
#   tests/package/check_archives.sh DIST_DIR BUILD_ROOT
# BUILD_ROOT holds the linux and win64 builds (their digest programs).
set -euo pipefail
dist=$(realpath "${1:?usage: check_archives.sh DIST_DIR BUILD_ROOT}")
build=$(realpath "${2:?usage: check_archives.sh DIST_DIR BUILD_ROOT}")
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/linux/CMakeCache.txt")
expected_bits=$root/tests/host/bit_scenarios.expected
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

x86=Orvalune-$version-windows-x86
x64=Orvalune-$version-windows-x64
linux=Orvalune-$version-linux-x86_64

echo "--- checksums"
(cd "$dist" && sha256sum --check --strict SHA256SUMS) || fail "SHA256SUMS does not match"
listed=$(awk '{print $2}' "$dist/SHA256SUMS" | sort)
[ "$listed" = "$(printf '%s\n' "$linux.tar.gz" "$x64.zip" "$x86.zip")" ] || fail "SHA256SUMS lists: $listed"

echo "--- contents"
documents=(user-guide.md user-guide.html LICENSE.txt OFL.txt FONT-NOTICE.txt)
for picture in "$root"/docs/user-guide/*.png; do documents+=("user-guide/$(basename "$picture")"); done
# Prints an archive's files (not its folders), one a line, sorted.
files_in() {
  case $1 in
    *.zip) unzip -Z1 "$1" ;;
    *.tar.gz) tar -tzf "$1" ;;
  esac | grep -v '/$' | LC_ALL=C sort
}
expect_files() {
  local archive=$1 folder=$2
  shift 2
  local wanted
  wanted=$(for file in "$@" "${documents[@]}"; do echo "$folder/$file"; done | LC_ALL=C sort)
  diff <(echo "$wanted") <(files_in "$dist/$archive") >/dev/null \
    || fail "$archive holds other files than expected:"$'\n'"$(diff <(echo "$wanted") <(files_in "$dist/$archive"))"
}
expect_files "$x86.zip" "$x86" Orvalune.dll
expect_files "$x64.zip" "$x64" Orvalune.dll
expect_files "$linux.tar.gz" "$linux" Orvalune.so orvalune-render \
  Orvalune.lv2/manifest.ttl Orvalune.lv2/kessaron.ttl Orvalune.lv2/Orvalune_dsp.so Orvalune.lv2/Orvalune_ui.so
unzip -q "$dist/$x86.zip" -d "$unpacked"
unzip -q "$dist/$x64.zip" -d "$unpacked"
tar -xzf "$dist/$linux.tar.gz" -C "$unpacked"

echo "--- no debug information"
# The section names (every word starting with a point in the tool's table);
# a tool that cannot read the file fails, and an empty list fails too.
check_stripped() {
  local file=$1 table names
  shift
  table=$("$@" "$file") || { fail "cannot read $file"; return; }
  names=$(grep -oE '(^|[[:space:]])\.[[:alnum:]_.$-]+' <<<"$table" | tr -d ' \t' | sort -u || true)
  [ -n "$names" ] || { fail "no sections read from $file"; return; }
  ! grep -qE '^\.(debug|symtab|zdebug)' <<<"$names" || fail "$file carries debug information or symbols"
}
check_stripped "$unpacked/$linux/Orvalune.so" readelf -S --wide
check_stripped "$unpacked/$linux/orvalune-render" readelf -S --wide
check_stripped "$unpacked/$linux/Orvalune.lv2/Orvalune_dsp.so" readelf -S --wide
check_stripped "$unpacked/$linux/Orvalune.lv2/Orvalune_ui.so" readelf -S --wide
check_stripped "$unpacked/$x86/Orvalune.dll" i686-w64-mingw32-objdump -h
check_stripped "$unpacked/$x64/Orvalune.dll" x86_64-w64-mingw32-objdump -h

echo "--- exports and imports"
exports=$(nm -D --defined-only "$unpacked/$linux/Orvalune.so" | awk '{print $NF}')
[ "$exports" = main ] || fail "Orvalune.so exports '$exports', expected only 'main'"
readelf -h "$unpacked/$linux/Orvalune.so" | grep -q 'Machine:.*X86-64' || fail "Orvalune.so is not x86-64"
for pair in Orvalune_dsp.so:lv2_descriptor Orvalune_ui.so:lv2ui_descriptor; do
  exports=$(nm -D --defined-only "$unpacked/$linux/Orvalune.lv2/${pair%%:*}" | awk '{print $NF}')
  [ "$exports" = "${pair#*:}" ] || fail "${pair%%:*} exports '$exports', expected only '${pair#*:}'"
done
"$root/tests/cross/windows_dlls.sh" "$unpacked/$x86/Orvalune.dll" "$unpacked/$x64/Orvalune.dll" || failed=1

echo "--- the unpacked plug-ins give the tested output bits"
ORVALUNE_PLUGIN=$unpacked/$linux/Orvalune.so "$build/linux/orvalune_bit_scenarios" --expect "$expected_bits" \
  || fail "the unpacked Orvalune.so"
ORVALUNE_PLUGIN=$unpacked/$x64/Orvalune.dll "$root/scripts/wine-run" "$build/win64/orvalune_bit_scenarios.exe" \
  --expect "$expected_bits" || fail "the unpacked 64-bit Orvalune.dll under wine64"

echo "--- the unpacked LV2 bundle loads"
lv2info=$(LV2_PATH=$unpacked/$linux:/usr/lib/lv2 lv2info urn:orvalune:kessaron 2>&1) || fail "lv2info: $lv2info"
[ "$(grep -cE '^\s*Port [0-9]+:' <<<"$lv2info")" = 13 ] || fail "lv2info does not list the 13 ports of the unpacked bundle"

echo "--- the unpacked renderer loads the plug-in beside it"
info=$(cd "$unpacked" && env -u ORVALUNE_PLUGIN "$unpacked/$linux/orvalune-render" --info 2>&1) \
  || fail "orvalune-render --info: $info"
grep -q Kessaron <<<"$info" || fail "orvalune-render --info does not show the effect's name"

echo "--- the guide: its pictures, its HTML page, each platform's parts"
for folder in "$x86" "$x64" "$linux"; do
  for picture in $(grep -oE '\]\(user-guide/[^)]+\)' "$unpacked/$folder/user-guide.md" | sed 's/^](//; s/)$//') \
                 $(grep -oE 'src="user-guide/[^"]+"' "$unpacked/$folder/user-guide.html" | sed 's/^src="//; s/"$//'); do
    [ -f "$unpacked/$folder/$picture" ] || fail "$folder: the guide shows $picture, which is missing"
  done
  grep -q '<h2 id="levels-and-clipping">' "$unpacked/$folder/user-guide.html" || fail "$folder: user-guide.html is not the guide"
  ! grep -q '<version>' "$unpacked/$folder/user-guide.md" || fail "$folder: the guide's commands hold <version>"
  grep -q "Orvalune-$version-" "$unpacked/$folder/user-guide.md" || fail "$folder: the guide names no archive of $version"
done
for folder in "$x86" "$x64"; do
  ! grep -qi 'orvalune-render\|only linux' "$unpacked/$folder/user-guide.md" "$unpacked/$folder/user-guide.html" \
    || fail "$folder: the Windows guide holds the Linux-only parts"
done
grep -q 'id="rendering-from-the-command-line-linux"' "$unpacked/$linux/user-guide.html" \
  || fail "$linux: the guide lacks the command-line section"

echo "--- the editor shows the project version"
label=$(sed -n 's/.*label("version",.*"\([^"]*\)", kVersionFont.*/\1/p' "$root/src/editor/plugin_editor_form.cpp")
[ "$label" = "$version" ] || fail "the editor's version label reads '$label', the project version is '$version'"

[ $failed -eq 0 ] && echo "release $version: the three archives pass"
exit $failed
