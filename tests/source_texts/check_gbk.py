#!/usr/bin/python3
"""Every non-ASCII character in the project's sources must exist in GBK.

The compiler writes narrow literals as GB18030, which equals GBK for GBK's
characters but would quietly accept others; this keeps the texts GBK."""
import pathlib
import sys

root = pathlib.Path(sys.argv[1])
folders = ["platform", "engine", "net", "shell", "rules", "table", "panels",
           "activities", "program", "tests", "tools", "bench", "fuzz"]
bad = []
for folder in folders:
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        text = path.read_text(encoding="utf-8")
        for number, line in enumerate(text.splitlines(), 1):
            for ch in line:
                if ord(ch) > 0x7F:
                    try:
                        ch.encode("gbk")
                    except UnicodeEncodeError:
                        bad.append(f"{path.relative_to(root)}:{number}: U+{ord(ch):04X} is not in GBK")
for line in bad:
    print(line)
print(f"{0 if bad else 1} passed, {1 if bad else 0} failed")
sys.exit(1 if bad else 0)
