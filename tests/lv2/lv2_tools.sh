#!/usr/bin/env bash
# The LV2 bundle as LV2's own tools see it:
#   - lv2_validate (Debian's lv2-dev) finds no error in its description;
#   - lv2info lists the plug-in with its name, maker, class, UI and 13 ports;
#   - lv2apply renders a file through it with control values given by port
#     symbol, and the samples equal orvalune-render's through the VST 2
#     plug-in with the same settings, bit for bit;
#   - lv2bench runs it.
#
#   lv2_tools.sh BUNDLE_FOLDER ORVALUNE_RENDER
set -euo pipefail
bundle=${1%/} render=$2
export LV2_PATH=$(dirname "$bundle"):/usr/lib/lv2
uri=urn:orvalune:kessaron
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

echo "--- lv2_validate"
validated=$(lv2_validate "$bundle"/*.ttl 2>&1) || true
grep -q "Found 0 errors" <<<"$validated" || fail "lv2_validate: $(grep -iE 'error|warn' <<<"$validated" | head -20)"

echo "--- lv2info"
info=$(lv2info "$uri")
for line in "Name: *Kessaron" "Author: *Mirtlegg" "Class: *Filter Plugin" "#ui" "Has latency: *no"; do
  grep -qE "$line" <<<"$info" || fail "lv2info shows no '$line':"$'\n'"$info"
done
ports=$(grep -cE '^\s*Port [0-9]+:' <<<"$info")
[ "$ports" = 13 ] || fail "lv2info lists $ports ports, expected 13"

echo "--- lv2apply against orvalune-render"
# Two seconds of stereo noise as 32-bit float samples: no rounding on the way.
python3 - "$work/in.wav" <<'PY'
import struct, sys
rate, frames, seed, samples = 44100, 88200, 5, []
for _ in range(2 * frames):
    seed = (seed * 1664525 + 1013904223) % 2**32
    samples.append(((seed >> 8) / 2**23 - 1.0) * 0.5)
data = struct.pack('<%df' % len(samples), *samples)
fmt = struct.pack('<HHIIHH', 3, 2, rate, rate * 8, 8, 32)
body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
open(sys.argv[1], 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
PY
lv2apply -i "$work/in.wav" -o "$work/lv2.wav" -c vowel 0.3 -c drywet 0.2 -c morph 0.1 -c volume 0.25 "$uri"
"$render" "$work/in.wav" -o "$work/vst2.wav" -f float --fade-in -q -s vowel=0.3,drywet=0.2,morph=0.1,volume=0.25
python3 - "$work/lv2.wav" "$work/vst2.wav" <<'PY'
import struct, sys
def samples(path):
    data, at = open(path, 'rb').read(), 12
    while at < len(data):
        kind, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        if kind == b'data':
            return data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    sys.exit('no samples in ' + path)
lv2, vst2 = samples(sys.argv[1]), samples(sys.argv[2])
if lv2 != vst2:
    sys.exit('lv2apply and orvalune-render differ (%d and %d bytes of samples)' % (len(lv2), len(vst2)))
print('the same %d samples' % (len(lv2) // 4))
PY

echo "--- lv2bench"
bench=$(lv2bench -n 88200 "$uri")
grep -q "$uri" <<<"$bench" || fail "lv2bench did not run it: $bench"
echo "lv2 tools passed"
