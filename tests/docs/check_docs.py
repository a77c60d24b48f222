#!/usr/bin/env python3
"""Keeps the project's documents true to the programs they describe.

- Every `$ COMMAND` line of a ```console block in a Markdown document is run
  with bash in the source folder, the built commands first on PATH, and what
  it prints on standard output must be the lines shown under it, up to the
  next `$` line or the end of the block; it must end with status 0. A command
  one of whose programs is not installed is skipped with a note.
- The options of the README's midiscan table are those of `midiscan --help`,
  and each is in the manual page doc/midiscan.1.
- Every relative link of a document points to a file that exists, and a
  link to a heading to a heading that exists.

Usage: check_docs.py --source DIR --bin-dir DIR [--program NAME=PATH]...
A word `build/` in a command stands for --bin-dir; each NAME (such as
./texts) for its PATH.
"""
import argparse
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys

SKIPPED_FOLDERS = ("build", "data")


def markdown_files(source):
    found = []
    for folder, subfolders, files in os.walk(source):
        subfolders[:] = sorted(d for d in subfolders
                               if not d.startswith(".") and not d.startswith(SKIPPED_FOLDERS))
        found += [os.path.join(folder, f) for f in sorted(files) if f.endswith(".md")]
    return found


def fenced_blocks(text):
    """(language, first line number, lines) of every fenced block."""
    blocks, language, start, lines = [], None, 0, []
    for number, line in enumerate(text.split("\n"), 1):
        if language is None:
            match = re.match(r"^```(\w*)\s*$", line)
            if match:
                language, start, lines = match.group(1), number + 1, []
        elif line.rstrip() == "```":
            blocks.append((language, start, lines))
            language = None
        else:
            lines.append(line)
    return blocks


def sessions(lines, start):
    """(line number, command, expected output lines) of a console block."""
    found = []
    for offset, line in enumerate(lines):
        if line.startswith("$ "):
            found.append((start + offset, line[2:], []))
        elif found:
            found[-1][2].append(line)
        else:
            raise ValueError(f"line {start + offset}: output before any $ line")
    return found


def programs_of(command):
    """The program of each stage of a pipeline or list."""
    lexer = shlex.shlex(command, posix=True, punctuation_chars="|&;()<>")
    lexer.whitespace_split = True
    names, at_start = [], True
    for token in lexer:
        if token in ("|", "||", "&&", ";", "(", ")"):
            at_start = True
        elif at_start:
            if "=" not in token:
                names.append(token)
                at_start = False
    return names


def check_sessions(document, text, args, substitutions, env):
    failures, skips = [], []
    for language, start, lines in fenced_blocks(text):
        if language != "console":
            continue
        try:
            found = sessions(lines, start)
        except ValueError as error:
            failures.append(f"{document}: {error}")
            continue
        for number, shown, expected in found:
            command = shown
            for word, path in substitutions:
                command = re.sub(r"(?<![\w./-])" + re.escape(word), path.replace("\\", r"\\"), command)
            missing = [p for p in programs_of(command) if shutil.which(p, path=env["PATH"]) is None]
            if missing:
                skips.append(f"{document}:{number}: skipped, not installed: {' '.join(missing)}")
                continue
            run = subprocess.run(["bash", "-c", command], cwd=args.source, env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            actual = run.stdout.decode("utf-8", "replace").split("\n")
            if actual and actual[-1] == "":
                actual.pop()
            where = f"{document}:{number}: $ {shown}"
            if run.returncode != 0:
                failures.append(f"{where}\n  ended with status {run.returncode}: "
                                f"{run.stderr.decode('utf-8', 'replace').strip()}")
            elif actual != expected:
                diff = difflib.unified_diff(expected, actual, "shown", "printed", lineterm="")
                failures.append(where + "\n" + "\n".join("  " + line for line in diff))
    return failures, skips


def check_options(source, env):
    """The README's midiscan options against --help and the manual page."""
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    section = re.search(r"^## midiscan\n(.*?)(?=^## )", readme, re.S | re.M)
    if not section:
        return ["README.md: no section '## midiscan'"]
    rows = [line.split("|")[1] for line in section.group(1).split("\n") if line.startswith("| `-")]
    table = set(re.findall(r"(?<![\w-])(--?[\w][\w-]*)", " ".join(rows)))
    helped = subprocess.run(["midiscan", "--help"], env=env, stdout=subprocess.PIPE, check=True)
    usage = helped.stdout.decode()
    offered = set(re.findall(r"^\s+(-\w),", usage, re.M))
    offered |= set(re.findall(r"^\s+(?:-\w, )?(--[\w-]+)", usage, re.M))
    offered -= {"--help", "--version"}
    failures = []
    for name in sorted(offered - table):
        failures.append(f"README.md: midiscan's option {name} is missing from its table")
    for name in sorted(table - offered):
        failures.append(f"README.md: the table's option {name} is not in midiscan --help")
    with open(os.path.join(source, "doc", "midiscan.1"), encoding="utf-8") as f:
        manual = f.read().replace("\\-", "-")
    for name in sorted(offered):
        if not re.search(r"(?<![\w-])" + re.escape(name) + r"(?![\w-])", manual):
            failures.append(f"doc/midiscan.1: midiscan's option {name} is not described")
    return failures


def slug(heading):
    """The anchor of a heading, as the common Markdown renderers make it."""
    heading = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return heading.replace(" ", "-")


def anchors(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    return {slug(h) for h in re.findall(r"^#+\s+(.*)$", text, re.M)}


def check_links(document, path, text):
    failures = []
    prose = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    prose = re.sub(r"`[^`\n]*`", "", prose)
    for target in re.findall(r"\]\(([^)\s]+)\)", prose):
        if re.match(r"^[a-z]+:", target):
            continue
        file_part, _, anchor = target.partition("#")
        resolved = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part \
            else path
        if not os.path.exists(resolved):
            failures.append(f"{document}: link to a missing file: {target}")
        elif anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
            failures.append(f"{document}: link to a missing heading: {target}")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--program", action="append", default=[])
    args = parser.parse_args()
    args.source = os.path.abspath(args.source)
    bin_dir = os.path.abspath(args.bin_dir)

    substitutions = [("build/", bin_dir + "/")]
    substitutions += [tuple(p.split("=", 1)) for p in args.program]
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""), LC_ALL="C.UTF-8")

    failures, skips, sessions_seen = [], [], 0
    for path in markdown_files(args.source):
        document = os.path.relpath(path, args.source)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        sessions_seen += text.count("\n```console\n")
        found, skipped = check_sessions(document, text, args, substitutions, env)
        failures += found + check_links(document, path, text)
        skips += skipped
    failures += check_options(args.source, env)

    for line in skips:
        print(line)
    for line in failures:
        print(line, file=sys.stderr)
    if failures:
        print(f"{len(failures)} place(s) in the documents differ from the programs: "
              "update the document, or the program if the document is right", file=sys.stderr)
        return 1
    if sessions_seen == 0:
        print("no console block found: the documents were not checked", file=sys.stderr)
        return 1
    print(f"{sessions_seen} console block(s) and every link are current")
    return 0


if __name__ == "__main__":
    sys.exit(main())
