#!/usr/bin/env python3
"""The parts of the user guide that are computed, not written by hand.

Each lives in docs/user-guide.md between `<!-- generated: NAME -->` and
`<!-- end generated -->`:

  resonances        where the five vowels' resonances sit at common sample
                    rates, from the filter coefficients in the source
  plugin-libraries  the shared libraries Orvalune.so needs (readelf NEEDED)
  render-libraries  the same for orvalune-render
  vowel-pictures    links to the spectrograms docs/make-guide-pictures made

  guide_blocks.py update GUIDE BUILD_DIR   rewrite the blocks in GUIDE
  guide_blocks.py check GUIDE BUILD_DIR    fail (and show the new text) when
                                           a block is out of date

BUILD_DIR is a Linux build holding Orvalune.so and orvalune-render.
"""

import cmath
import math
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
COEFFS = ROOT / "src" / "engine" / "formant_coeffs.h"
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
        "resonances": resonances(),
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
