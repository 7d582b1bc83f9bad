#!/usr/bin/python3
"""The user guide as a release archive carries it: the Markdown and an HTML
page made from it, for one platform.

  guide_html.py PLATFORM GUIDE FOLDER     PLATFORM: linux or windows

writes FOLDER/user-guide.md and FOLDER/user-guide.html; the pictures go
beside them (in FOLDER/user-guide/) and are not copied here. The parts of
the guide between `<!-- only linux -->` and `<!-- end only linux -->` stay
in the Linux archive only. Needs Debian's python3-markdown (hence
/usr/bin/python3).
"""

import pathlib
import re
import sys

import markdown

LINUX_ONLY = re.compile(r"<!-- only linux -->.*?<!-- end only linux -->\n?", re.S)
PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<style>
body {{ font-family: sans-serif; line-height: 1.45; max-width: 52em; margin: 2em auto; padding: 0 1em; color: #222; }}
table {{ border-collapse: collapse; margin: 1em 0; }}
th, td {{ border: 1px solid #bbb; padding: 0.3em 0.6em; vertical-align: top; }}
th {{ background: #eee; }}
code, pre {{ background: #f4f4f4; }}
pre {{ padding: 0.6em; overflow-x: auto; }}
img {{ max-width: 100%; }}
</style>
</head>
<body>
{body}
</body>
</html>
"""


def for_platform(text, platform):
    return text if platform == "linux" else LINUX_ONLY.sub("", text)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("linux", "windows"):
        sys.exit(__doc__)
    platform, guide, folder = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    text = for_platform(guide.read_text(), platform)
    title = text.splitlines()[0].lstrip("# ").strip()
    body = markdown.markdown(text, extensions=["tables", "fenced_code", "toc"], output_format="html")
    (folder / "user-guide.md").write_text(text)
    (folder / "user-guide.html").write_text(PAGE.format(title=title, body=body))


if __name__ == "__main__":
    main()
