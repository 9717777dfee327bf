#!/usr/bin/env python3
"""Writes the language resources resources/text/lang1.ini .. lang3.ini from tools/lang/texts.tsv.

Each resource is UTF-16LE text with a byte-order mark and CR LF line ends: the section header
"[langN]", then one entry per line, "key=value" enclosed in double quotes (a double quote inside
is written twice), with a blank line between groups.
"""

import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
SOURCE = HERE / "texts.tsv"
TARGET = ROOT / "resources" / "text"
ABSENT = "-"
SAME = "same"


def read_table(path):
    """Returns a list of rows [key, text1, text2, text3] (None = absent); None marks a group gap."""
    rows = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("#"):
            continue
        if not line.strip():
            if rows and rows[-1] is not None:
                rows.append(None)
            continue
        cells = line.split("\t")
        if len(cells) != 4:
            sys.exit(f"{path}:{number}: expected 4 tab-separated cells, found {len(cells)}")
        key, first, second, third = cells
        if third == SAME:
            third = first
        rows.append([key] + [None if t == ABSENT else t for t in (first, second, third)])
    while rows and rows[-1] is None:
        rows.pop()
    return rows


def language_text(rows, index):
    lines = [f"[lang{index}]", ""]
    for row in rows:
        if row is None:
            if lines[-1] != "":
                lines.append("")
            continue
        text = row[index]
        if text is not None:
            entry = f"{row[0]}={text}".replace('"', '""')
            lines.append(f'"{entry}"')
    return "\r\n".join(lines) + "\r\n"


def main():
    rows = read_table(SOURCE)
    for index in (1, 2, 3):
        path = TARGET / f"lang{index}.ini"
        data = b"\xff\xfe" + language_text(rows, index).encode("utf-16-le")
        path.write_bytes(data)
        print(f"wrote {path.relative_to(ROOT)} ({len(data)} bytes)")


if __name__ == "__main__":
    main()
