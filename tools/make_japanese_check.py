#!/usr/bin/env python3
"""Writes japanese.check for a folder of Japanese lyric data.

The check file names, for each data file, the XOR of its 32-bit little-endian words and their
count (a trailing 1-3 bytes are ignored); the analyser refuses data files that do not match, which
catches truncated or damaged installations. Run it after editing any of the files:

    tools/make_japanese_check.py resources/dict
"""
import struct
import sys
from pathlib import Path

FILES = ["japanese.utf_8.table", "japanese.utf_8.conf", "japanese.macron"]


def check_values(path):
    data = path.read_bytes()
    count = len(data) // 4
    value = 0
    for (word,) in struct.iter_unpack("<I", data[: count * 4]):
        value ^= word
    return value, count


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_japanese_check.py <folder>")
    folder = Path(sys.argv[1])
    lines = [";;; <file> = <xor of the 32-bit words, hex> <number of words>"]
    for name in FILES:
        value, count = check_values(folder / name)
        lines.append(f"{name} = {value:08x} {count}")
    (folder / "japanese.check").write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
