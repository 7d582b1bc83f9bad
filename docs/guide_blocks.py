#!/usr/bin/env python3
"""The parts of the user guide that are computed, not written by hand.

Each lives in docs/user-guide.md between `<!-- generated: NAME -->` and
`<!-- end generated -->`:

  windows-archives  the Windows archives' names, with the project version
  linux-install     the Linux install commands (LV2 bundle and VST 2 file), with the project version
  resonances        where the five vowels' resonances sit at common sample
                    rates, from the filter coefficients in the source
  resonance-gains   each vowel's resonances at 44.1 kHz with the gain there,
                    from the same coefficients and the bank's weights
  vowel-halves      which vowel the values halfway between two tenths play,
                    as the plug-in rounds their stored (float) value
  levels            the synth's peak level per waveform and vowel and the
                    volume that keeps it clean, and the effect path's level
                    on noise: measured by rendering through the built
                    plug-in with orvalune-render
  plugin-libraries  the shared libraries Orvalune.so needs (readelf NEEDED)
  render-libraries  the same for orvalune-render
  vowel-pictures    links to the spectrograms docs/make-guide-pictures made

  guide_blocks.py update GUIDE BUILD_DIR   rewrite the blocks in GUIDE
  guide_blocks.py check GUIDE BUILD_DIR    fail (and show the new text) when
                                           a block is out of date
  guide_blocks.py response PNG             draw the five vowels' frequency
                                           responses (needs ImageMagick)

BUILD_DIR is a Linux build holding Orvalune.so and orvalune-render.
"""

import cmath
import math
import pathlib
import random
import re
import struct
import subprocess
import sys
import tempfile
import wave

ROOT = pathlib.Path(__file__).resolve().parent.parent
COEFFS = ROOT / "src" / "engine" / "formant_coeffs.h"
PROJECT = ROOT / "CMakeLists.txt"
VOWELS = "aeiou"
RATES = [44100, 48000, 88200, 96000]
# Libraries every Linux system has: named once, not one by one.
BASE_PACKAGES = {"libc6", "libstdc++6", "libgcc-s1"}


def formant_rows():
    """The rows of kFormantCoeffs: c0, then c1..c10 for the past outputs."""
    text = COEFFS.read_text()
    table = re.search(r"kFormantCoeffs\[[^{]*\{(.*?)\n\};", text, re.S).group(1)
    return [[float(x) for x in re.findall(r"[-+0-9.eE]+", row)] for row in re.findall(r"\{([^}]*)\}", table)]


def poles(row):
    """Roots of z^10 - c1 z^9 - ... - c10 (Durand-Kerner iteration)."""
    poly = [1.0] + [-c for c in row[1:]]
    n = len(poly) - 1
    roots = [(0.4 + 0.9j) ** k for k in range(n)]
    for _ in range(500):
        moved = 0.0
        for i, z in enumerate(roots):
            value = sum(c * z ** (n - k) for k, c in enumerate(poly))
            denominator = 1
            for j, other in enumerate(roots):
                if j != i:
                    denominator *= z - other
            step = value / denominator
            roots[i] = z - step
            moved = max(moved, abs(step))
        if moved < 1e-14:
            break
    return roots


def resonances():
    """A pole at angle w resonates at w / 2pi times the sample rate."""
    lines = ["| vowel | " + " | ".join(f"{rate / 1000:g} kHz" for rate in RATES) + " |",
             "|---|" + "---|" * len(RATES)]
    for vowel, row in zip(VOWELS, formant_rows()):
        fractions = sorted(cmath.phase(z) / (2 * math.pi) for z in poles(row) if z.imag > 0)
        cells = [", ".join(str(round(f * rate)) for f in fractions) for rate in RATES]
        lines.append(f"| {vowel} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def version():
    return re.search(r"project\(Orvalune VERSION ([0-9.]+)", PROJECT.read_text()).group(1)


def windows_archives():
    v = version()
    return "\n".join([
        "| your host | archive | file to copy |",
        "|---|---|---|",
        f"| 64-bit host (most current hosts) | `Orvalune-{v}-windows-x64.zip` | `Orvalune.dll` |",
        f"| 32-bit host, also on 64-bit Windows | `Orvalune-{v}-windows-x86.zip` | `Orvalune.dll` |"])


def linux_install():
    name = f"Orvalune-{version()}-linux-x86_64"
    return "\n".join([f"Use `{name}.tar.gz` with a 64-bit host. For hosts that load LV2 plug-ins (most",
                      "Linux hosts prefer them), copy the bundle folder `Orvalune.lv2`; for VST 2",
                      "hosts, the file `Orvalune.so`. Both can stay side by side:", "", "```sh",
                      f"tar -xzf {name}.tar.gz",
                      "mkdir -p ~/.lv2 ~/.vst", f"cp -r {name}/Orvalune.lv2 ~/.lv2/", f"cp {name}/Orvalune.so ~/.vst/",
                      "```"])


def bank_constant(name):
    """A constant of formant_coeffs.h: one number or a list of them."""
    text = COEFFS.read_text()
    body = re.search(rf"{name}(?:\[[^\]]*\])?\s*=\s*\{{?([^;}}]*)", text).group(1)
    numbers = [float(x) for x in re.findall(r"[-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?", body)]
    return numbers if len(numbers) > 1 else numbers[0]


def vowel_response(vowel, fraction):
    """The bank's gain for one vowel alone at a frequency (a fraction of the
    sample rate): c0 / |1 - c1 z^-1 - ... - c10 z^-10|, times the vowel's
    weight (and a's extra halving)."""
    row = formant_rows()[vowel]
    z = cmath.exp(-2j * math.pi * fraction)
    denominator = 1 - sum(c * z ** (k + 1) for k, c in enumerate(row[1:]))
    scale = bank_constant("kVowelWeights")[vowel] * (bank_constant("kVowelAScale") if vowel == 0 else 1.0)
    return row[0] * scale / abs(denominator)


def resonance_gains():
    lines = ["| vowel | resonances at 44.1 kHz: frequency (gain) |", "|---|---|"]
    for index, vowel in enumerate(VOWELS):
        fractions = sorted(cmath.phase(z) / (2 * math.pi) for z in poles(formant_rows()[index]) if z.imag > 0)
        cells = [f"{round(f * 44100)} Hz ({20 * math.log10(vowel_response(index, f)):+.0f} dB)" for f in fractions]
        lines.append(f"| {vowel} | " + ", ".join(cells) + " |")
    return "\n".join(lines)


def stored(value):
    """The value as the plug-in stores it: a 32-bit float."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def vowel_halves():
    """Which vowel each value halfway between two tenths plays: the plug-in
    rounds ten times the stored value to the nearest whole number (an exact
    half to the even one) and counts it modulo 5."""
    cells = []
    for k in range(10):
        value = (2 * k + 1) / 20
        cells.append((f"{value:.2f}", VOWELS[round(stored(value) * 10) % 5]))
    return "\n".join(["| value | " + " | ".join(v for v, _ in cells) + " |", "|---|" + "---|" * len(cells),
                      "| vowel | " + " | ".join(letter for _, letter in cells) + " |"])


def render(build, arguments):
    """Runs orvalune-render; returns the peak (linear) and RMS (dBFS) it reports."""
    done = subprocess.run([str(build / "orvalune-render"), *arguments], capture_output=True, text=True,
                          env={"ORVALUNE_PLUGIN": str(build / "Orvalune.so"), "PATH": "/usr/bin:/bin"})
    if done.returncode != 0:
        sys.exit(f"orvalune-render {' '.join(arguments)}: {done.stderr.strip()}")
    peak = float(re.search(r"peak .*\(([0-9.]+)\)", done.stdout).group(1))
    rms = re.search(r"RMS\s+(-?[0-9.]+|-inf) dBFS", done.stdout).group(1)
    return peak, float(rms)


def write_wav(path, samples, rate=44100):
    """A mono 32-bit integer WAV file (Python's wave module writes integers only)."""
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(4)
        out.setframerate(rate)
        out.writeframes(b"".join(struct.pack("<i", round(x * 2147483647)) for x in samples))


def write_melody(path):
    """Every note from C2 to C6, 0.3 s each with a 0.05 s gap, at 120 beats
    per minute and 96 pulses per quarter note (a pulse is 1/192 s)."""
    track = bytearray()
    for note in range(36, 85):
        track += bytes([0x00, 0x90, note, 100]) + bytes([58, 0x80, note, 0]) + bytes([10, 0x90, note, 0])
    track += b"\x00\xff\x2f\x00"
    path.write_bytes(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track)


# The synth's levels are measured at this volume, far below full scale, and
# scaled to the default volume: the output gain is (1 - volume) x 1.5 and
# the plug-in clips only after it.
MEASURING_VOLUME = 0.9
DEFAULT_VOLUME = 1 / 3


def gain(volume):
    return (1 - stored(volume)) * 1.5


def levels(build):
    """The synth's loudest sample over the notes C2 to C6 per waveform and
    vowel, at the default volume before the clip, and the volume that keeps
    it at or below full scale; the noise waveform's level is that of white
    noise from -1 to 1 through the filters (the noise voice is such noise),
    so that the figures repeat. Then the effect path's level against white
    noise at its input."""
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        write_melody(work / "notes.mid")
        generator = random.Random(1)
        write_wav(work / "full-noise.wav", [generator.uniform(-1, 1) for _ in range(5 * 44100)])
        write_wav(work / "noise.wav", [generator.uniform(-0.5, 0.5) for _ in range(5 * 44100)])
        noise_rms = 20 * math.log10(math.sqrt(sum(x * x for x in read_wav(work / "noise.wav")) / (5 * 44100)))
        common = ["-o", str(work / "out.wav"), "-s", f"volume={MEASURING_VOLUME}"]
        rows = ["| waveform | " + " | ".join(VOWELS) + " | clean at volume |", "|---|" + "---|" * 6]
        for waveform in ("saw", "square", "noise"):
            peaks = []
            for vowel in VOWELS:
                source = (["-m", str(work / "notes.mid"), "-s", f"waveform={waveform},attack=1,release=1,glide=1"]
                          if waveform != "noise" else [str(work / "full-noise.wav")])
                peak, _ = render(build, source + common + ["-s", f"vowel={vowel}"])
                peaks.append(peak * gain(DEFAULT_VOLUME) / gain(MEASURING_VOLUME))
            cells = [f"{20 * math.log10(p):+.1f} dB" for p in peaks]
            # The volume whose gain brings the loudest vowel to full scale, rounded up.
            loudest = max(peaks) / gain(DEFAULT_VOLUME)  # the peak at a gain of 1
            clean = math.ceil((1 - 1 / loudest / 1.5) * 100) / 100
            rows.append(f"| {waveform} | " + " | ".join(cells) + f" | {max(clean, 0):.2f} |")
        effect = []
        for vowel in VOWELS:
            _, rms = render(build, [str(work / "noise.wav"), "-o", str(work / "out.wav"), "-s", f"vowel={vowel}"])
            effect.append(f"{rms - noise_rms:+.1f} dB")
        rows += ["", "| effect path, white noise in | " + " | ".join(VOWELS) + " |", "|---|" + "---|" * 5,
                 "| output against input (RMS) | " + " | ".join(effect) + " |"]
        return "\n".join(rows)


def read_wav(path):
    with wave.open(str(path), "rb") as source:
        data = source.readframes(source.getnframes())
    return [x / 2147483647 for x in struct.unpack(f"<{len(data) // 4}i", data)]


def response_picture(path):
    """The five vowels' responses, in dB, on a logarithmic frequency axis
    from 50 Hz to 20 kHz at 44.1 kHz: drawn with ImageMagick."""
    width, height, left, top, right, bottom = 760, 400, 60, 30, 740, 350
    low, high, floor, ceiling = 50.0, 20000.0, -100.0, 20.0
    colours = ["#d62728", "#1f77b4", "#2ca02c", "#9467bd", "#ff7f0e"]
    x = lambda f: left + (right - left) * math.log(f / low) / math.log(high / low)
    y = lambda db: top + (bottom - top) * (ceiling - max(floor, min(ceiling, db))) / (ceiling - floor)
    draw = ["stroke-width 1", "fill none"]
    for f in [50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000]:
        draw += [f"stroke '#dddddd' line {x(f):.1f},{top} {x(f):.1f},{bottom}",
                 f"stroke none fill '#333333' text {x(f) - 12:.1f},{bottom + 18} '{f if f < 1000 else str(f // 1000) + 'k'}'",
                 "fill none"]
    for db in range(int(floor), int(ceiling) + 1, 20):
        draw += [f"stroke '#dddddd' line {left},{y(db):.1f} {right},{y(db):.1f}",
                 f"stroke none fill '#333333' text {left - 44},{y(db) + 4:.1f} '{db:+d} dB'".replace("+0", "0"),
                 "fill none"]
    for index, vowel in enumerate(VOWELS):
        points = []
        for step in range(400):
            f = low * (high / low) ** (step / 399)
            points.append(f"{x(f):.1f},{y(20 * math.log10(vowel_response(index, f / 44100))):.1f}")
        draw.append(f"stroke '{colours[index]}' stroke-width 2 fill none polyline " + " ".join(points))
        draw += [f"stroke none fill '{colours[index]}' text {right - 60},{top + 18 + 18 * index} '{vowel}'", "fill none"]
    draw.append(f"stroke none fill '#333333' text {left + 250},{height - 10} 'Hz (at 44.1 kHz)'")
    font = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
    subprocess.run(["convert", "-size", f"{width}x{height}", "xc:white", "-font", font, "-pointsize", "13",
                    "-draw", "\n".join(draw), "-strip", str(path)], check=True)


def debian_package(soname):
    found = subprocess.run(["dpkg", "-S", f"*/x86_64-linux-gnu/{soname}"], capture_output=True, text=True)
    return found.stdout.split(":")[0] if found.returncode == 0 else "?"


def libraries(binary):
    dynamic = subprocess.run(["readelf", "-d", str(binary)], capture_output=True, text=True, check=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*?)\]", dynamic)
    own = [(soname, debian_package(soname)) for soname in needed]
    lines = [f"- `{soname}` (Debian and Ubuntu package `{package}`)"
             for soname, package in own if package not in BASE_PACKAGES]
    base = sorted({package for _, package in own if package in BASE_PACKAGES})
    lines.append("- and the C and C++ runtime that every Linux system has ("
                 + ", ".join(f"`{package}`" for package in base) + f"), with the GNU C library {glibc(binary)}"
                 " or newer (`ldd --version` shows yours)")
    return "\n".join(lines)


def glibc(binary):
    """The newest GNU C library version the binary's symbols ask for."""
    symbols = subprocess.run(["objdump", "-T", str(binary)], capture_output=True, text=True, check=True).stdout
    versions = {tuple(int(n) for n in v.split(".")) for v in re.findall(r"\bGLIBC_(\d+(?:\.\d+)+)", symbols)}
    return ".".join(str(n) for n in max(versions))


def vowel_pictures():
    made = [vowel for vowel in VOWELS if (ROOT / "docs" / "user-guide" / f"vowel-{vowel}.png").exists()]
    return "\n\n".join(f"![The vowel {vowel}: white noise through it](user-guide/vowel-{vowel}.png)" for vowel in made)


def blocks(build):
    return {
        "windows-archives": windows_archives(),
        "linux-install": linux_install(),
        "resonances": resonances(),
        "resonance-gains": resonance_gains(),
        "vowel-halves": vowel_halves(),
        "levels": levels(build),
        "plugin-libraries": libraries(build / "Orvalune.so"),
        "render-libraries": libraries(build / "orvalune-render"),
        "vowel-pictures": vowel_pictures(),
    }


def rewrite(text, name, body):
    pattern = re.compile(rf"(<!-- generated: {name} -->\n).*?(<!-- end generated -->)", re.S)
    if not pattern.search(text):
        sys.exit(f"the guide has no block '{name}'")
    return pattern.sub(lambda m: m.group(1) + body + "\n" + m.group(2), text)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "response":
        response_picture(pathlib.Path(sys.argv[2]))
        return
    if len(sys.argv) != 4 or sys.argv[1] not in ("update", "check"):
        sys.exit(__doc__)
    mode, guide, build = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    text = guide.read_text()
    stale = []
    for name, body in blocks(build).items():
        new = rewrite(text, name, body)
        if new != text:
            stale.append((name, body))
        text = new
    if mode == "update":
        guide.write_text(text)
        return
    for name, body in stale:
        print(f"{guide}: block '{name}' is out of date; it should read:\n{body}\n"
              f"(docs/make-guide-pictures rewrites it)", file=sys.stderr)
    sys.exit(1 if stale else 0)


if __name__ == "__main__":
    main()
