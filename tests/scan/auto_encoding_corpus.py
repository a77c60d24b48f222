#!/usr/bin/env python3
"""Scores midiscan's `auto` encoding on the real-world corpus against a
labelled set: each corpus file with a text above ASCII is labelled with the
set(s) in which a reader of its language reads it right, judged by hand
from its texts decoded in the candidate sets. A file counts as right when
every one of its texts comes out as in a label's set (so windows-1250 is
right for a German text whose letters it shares with windows-1252).

Texts with a control byte before their end are MIDI data misread as text (a
broken file's running status, say): they are judged only in a file that has
no other text above ASCII, and files whose only such bytes are misread data
have no right reading and are left out.

Prints the score by language; exit status 0 when at least --goal of the
labelled files are right and, with --expect FILE, each file is right or
wrong as FILE lists it (so that a change in any weight shows, for better or
worse: write the list anew with --results FILE when it is for the better),
1 otherwise, 77 (skipped) when the corpus is absent.
"""

import argparse
import json
import subprocess
import sys
import unicodedata
from collections import defaultdict
from pathlib import Path

SKIP = 77

# By file name: the language and the sets that read it right.
LABELS = {}
for name in ("ao_lua_ha_dong", "buoc_xuong_doi", "cao_cao_la_tre", "cho_toi_chut_nang",
             "hoa_su_nha_nang_(2)", "hoai_co_(b)", "kiep_dam_me", "nhu_con_mua_dau_mua",
             "chuyen_doa_quynh_huong", "du_am", "nhu_mot_loi_chia_tay", "tinh_em_con_mai",
             "yeu_em_ha_noi"):
    LABELS[name] = ("Vietnamese", ["cp1258"])
for name in ("Death Waltz", "ff2endx", "contry_v", "la_couple_hidamari_no_uta", "ArKaine",
             "catch5", "smapyozora"):
    LABELS[name] = ("Japanese", ["cp932"])
for name in ("1000timesunset1", "an017", "playground2"):
    LABELS[name] = ("Chinese", ["cp950"])
LABELS["concerto_for_orchestra_1"] = ("Western", ["utf-8"])  # B♭
for name in ("E1M1", "NOTHICOM"):
    LABELS[name] = ("DOS Western", ["cp437", "cp850"])
for name in ("IsLove", "Nirvana - Mr. Moustache", "TakeABow", "WaitVain", "addams", "around5",
             "gthang", "sharona", "CREEDENCE C.R.Up around the bend  k"):
    LABELS[name] = None
# Every other such file of the corpus is English, French, German, Italian,
# Spanish or Portuguese, most of them a copyright sign alone.
DEFAULT = ("Western", ["cp1252"])


def read(raw, codec):
    """The text as midiscan should write it in `codec`: NFC, no leading
    byte-order mark."""
    return unicodedata.normalize("NFC", raw.decode(codec, "replace").removeprefix("\ufeff"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--midiscan", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--goal", type=float, default=0.97)
    parser.add_argument("--expect")
    parser.add_argument("--results")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if not Path(args.corpus).is_dir():
        print(f"no corpus at {args.corpus}: skipped")
        return SKIP

    run = subprocess.run([args.midiscan, "--json", "--hex", args.corpus],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    files = defaultdict(list)
    for line in run.stdout.decode("utf-8").splitlines():
        record = json.loads(line)
        # Windows' paths join with backslashes.
        files[record["file"].replace("\\", "/")].append(record)

    totals = defaultdict(lambda: [0, 0])
    wrong = []
    results = []
    for path, records in sorted(files.items()):
        texts = [(bytes.fromhex(r["hex"]), r["text"]) for r in records]
        texts = [(raw, text) for raw, text in texts if any(b >= 0x80 for b in raw)]
        # A text with a control byte before its end is MIDI data misread as
        # text: no reading of it is right.
        words = [(raw, text) for raw, text in texts
                 if not any(b < 0x20 and b not in b"\t\n\r" for b in raw[:-1])]
        texts = words or texts
        if not texts:
            continue
        label = LABELS.get(Path(path).stem, DEFAULT)
        if label is None:
            continue
        language, sets = label
        right = any(all(read(raw, codec) == text for raw, text in texts) for codec in sets)
        totals[language][0] += right
        totals[language][1] += 1
        results.append(f"{'right' if right else 'wrong'} {Path(path).relative_to(args.corpus)}")
        if not right:
            wrong.append((language, path, texts[0][1][:60]))

    right_all = sum(r for r, _ in totals.values())
    count_all = sum(n for _, n in totals.values())
    for language, (right, count) in sorted(totals.items()):
        print(f"{language:12} {right:4} of {count:4} right")
    print(f"{'all':12} {right_all:4} of {count_all:4} right ({100 * right_all / count_all:.0f}%)")
    for language, path, text in wrong:
        print(f"wrong ({language}): {path}: {text}")
    if args.results:
        Path(args.results).write_text("\n".join(results) + "\n", encoding="utf-8")
    same = True
    if args.expect:
        expected = Path(args.expect).read_text(encoding="utf-8").splitlines()
        for line in sorted(set(expected) ^ set(results)):
            print(("now:     " if line in results else "expected: ") + line)
        same = expected == results
    return 0 if count_all and right_all >= args.goal * count_all and same else 1


if __name__ == "__main__":
    sys.exit(main())
