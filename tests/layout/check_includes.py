#!/usr/bin/env python3
"""Checks that every arrow between the source folders points one way.

Each folder may include the headers of the folders named for it below and
nothing else of the tree (the reader's public header and system headers are
open to all). A file names another folder's header by its path below the
engine's root ("decode/text_decoder.h"), or by its bare name for the shared
libraries (reader/, escape/). Prints each include that breaks the rule, with
its file and line, and exits 1 if there is any.
"""
import pathlib
import re
import sys

# folder -> the folders its files may include (its own is always allowed)
ALLOWED = {
    "reader": [],
    "escape": [],
    "lister": ["reader", "escape"],
    "scan/events": [],
    "scan/time": [],
    "scan/input": [],
    "scan/decode": ["reader", "escape", "scan/events"],
    "scan/records": ["reader", "escape", "scan/events", "scan/time", "scan/decode"],
    "scan": ["reader", "escape", "scan/events", "scan/time", "scan/input", "scan/decode", "scan/records"],
    "midiscan": ["reader", "escape", "scan", "scan/input", "scan/decode", "scan/records", "scan/events"],
    "python/src": ["reader", "escape", "scan", "scan/input", "scan/decode", "scan/records",
                   "scan/events", "scan/time"],
}
SOURCES = (".h", ".cpp", ".c", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def headers_of(root: pathlib.Path) -> dict:
    """Every header of the tree, by the spelling that includes it."""
    found = {}
    for folder in ALLOWED:
        for path in (root / folder).glob("*"):
            if path.suffix in (".h", ".in") and path.is_file():
                name = path.name.removesuffix(".in")
                spelling = name if folder in ("reader", "escape", "lister", "midiscan", "scan",
                                              "python/src") else f"{folder[len('scan/'):]}/{name}"
                found.setdefault(spelling, set()).add(folder)
    return found


def main() -> int:
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2]
    headers = headers_of(root)
    faults = []
    for folder, allowed in ALLOWED.items():
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or match.group(1) not in headers:
                    continue
                owners = headers[match.group(1)]
                if folder in owners or owners & set(allowed):
                    continue
                faults.append(f"{path.relative_to(root)}:{number}: includes {match.group(1)} "
                              f"of {', '.join(sorted(owners))}/, which {folder}/ may not")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) against the layout" if faults else "every include follows the layout")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
