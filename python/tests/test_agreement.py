"""The module's records equal the command's --json records on every corpus
file, in every mode, from paths and from bytes."""

import json
import os
import subprocess
from concurrent.futures import ThreadPoolExecutor

import pytest

import midiscan

# (the command's options, the module's arguments) of each reading compared.
RECORD_SETTINGS = [
    ([], {}),
    (["-e", "latin1", "-t", "lyric,marker,0x03", "--strict"],
     {"encoding": "latin1", "types": "lyric,marker,0x03", "strict": True}),
]
LYRICS_MODES = [
    (["--lyrics"], midiscan.lyrics, {}),
    (["--lrc"], midiscan.lrc, {}),
    (["--lrc=words"], midiscan.lrc, {"words": True}),
]


def run_lines(command, *args):
    done = subprocess.run([command, *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          timeout=120, check=False)
    assert done.returncode in (0, 1, 2), done.returncode
    return [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]


@pytest.fixture(scope="module")
def corpus_files(command, corpus):
    """The corpus's files in the order the command reads them, with their bytes."""
    names = [record["file"] for record in run_lines(command, "--summary", "--json", corpus)]
    files = []
    for name in names:
        with open(name, "rb") as f:
            files.append((name, f.read()))
    return files


@pytest.mark.time_limit(300)
@pytest.mark.parametrize("options,arguments", RECORD_SETTINGS)
def test_records_equal_the_commands(command, corpus, corpus_files, options, arguments):
    expected = run_lines(command, "--json", "--hex", *options, corpus)
    for record in expected:
        record["raw"] = bytes.fromhex(record.pop("hex"))
    from_paths = list(midiscan.scan(corpus, errors="ignore", **arguments))
    from_bytes = list(midiscan.scan(corpus_files, errors="ignore", **arguments))
    assert len(from_paths) == len(expected)
    # A first difference, shown alone, before the whole comparison.
    for got, want in zip(from_paths, expected):
        assert got == want
    assert from_paths == expected
    assert from_bytes == expected


@pytest.mark.time_limit(300)
@pytest.mark.parametrize("options,arguments", RECORD_SETTINGS)
def test_summaries_equal_the_commands(command, corpus, corpus_files, options, arguments):
    expected = run_lines(command, "--summary", "--json", *options, corpus)
    assert list(midiscan.summary(corpus, errors="ignore", **arguments)) == expected
    assert list(midiscan.summary(corpus_files, errors="ignore", **arguments)) == expected


@pytest.mark.time_limit(600)
@pytest.mark.parametrize("options,function,arguments", LYRICS_MODES, ids=["lyrics", "lrc", "lrc-words"])
def test_lyrics_equal_the_commands_for_each_file(command, corpus, corpus_files, options, function,
                                                 arguments):
    def one(name):
        done = subprocess.run([command, *options, name], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=60, check=False)
        return name, done.stdout.decode("utf-8", "surrogateescape")

    with ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        expected = [{"file": name, "text": text}
                    for name, text in pool.map(one, [name for name, _ in corpus_files]) if text]
    assert expected, "no corpus file has lyrics"
    assert list(function(corpus, errors="ignore", **arguments)) == expected
    assert list(function(corpus_files, errors="ignore", **arguments)) == expected
