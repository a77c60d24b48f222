"""The module's behaviour on small files made here: inputs of every kind,
settings, failures and the errors modes, the DataFrame, and threads."""

import os
import pathlib
import subprocess
import sys
import threading
import time
import warnings

import pytest

import midiscan
from smf_bytes import be, meta, mtrk, smf

TEMPO = meta(0, 0x51, be(500000, 3))  # 120 quarters a minute
END = meta(0, 0x2F, b"")


def song(*texts, division=96):
    """A file of one track: a tempo, then (delta, type, bytes) texts."""
    return smf(mtrk(TEMPO + b"".join(meta(d, t, data) for d, t, data in texts) + END),
               division=division)


GOOD = song((0, 0x03, b"Lead"), (96, 0x05, b"Hel"), (96, 0x05, b"lo"), (192, 0x06, b"Verse"))
# Its second track breaks off inside an event: the texts before the fault are read.
BROKEN = smf(mtrk(TEMPO + meta(0, 0x01, b"first") + END),
             mtrk(meta(0, 0x01, b"second") + b"\x00\xff\x01\x10ab"))


def texts(records):
    return [record["text"] for record in records]


def write(folder, name, data):
    path = pathlib.Path(folder) / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)
    return path


def test_a_record_has_the_commands_keys_and_the_raw_bytes(tmp_path):
    path = write(tmp_path, "song.mid", GOOD)
    records = list(midiscan.scan(str(path)))
    assert [tuple(r) for r in records] == [midiscan.RECORD_KEYS] * 4
    assert records[1] == {"file": str(path), "track": 0, "tick": 96, "seconds": 0.5, "type": 5,
                          "kind": "lyric", "text": "Hel", "encoding": "ASCII", "raw": b"Hel"}
    assert [r["seconds"] for r in records] == [0.0, 0.5, 1.0, 2.0]


def test_paths_of_every_kind_and_pairs_mixed(tmp_path):
    path = write(tmp_path, "song.mid", GOOD)
    inputs = [str(path), os.fsencode(path), path, ("named.mid", GOOD), (b"raw.mid", bytearray(GOOD)),
              ("view.mid", memoryview(GOOD))]
    records = list(midiscan.scan(inputs, types="lyric"))
    assert [(r["file"], r["text"]) for r in records] == [
        (str(path), "Hel"), (str(path), "lo"), (str(path), "Hel"), (str(path), "lo"),
        (str(path), "Hel"), (str(path), "lo"), ("named.mid", "Hel"), ("named.mid", "lo"),
        ("raw.mid", "Hel"), ("raw.mid", "lo"), ("view.mid", "Hel"), ("view.mid", "lo")]
    # One pair alone, and one path alone, are one input.
    assert texts(midiscan.scan(("one.mid", GOOD), types=5)) == ["Hel", "lo"]
    assert texts(midiscan.scan(path, types=5)) == ["Hel", "lo"]
    # Inputs are taken as the records are: a generator of pairs is read lazily.
    assert texts(midiscan.scan((("g%d.mid" % i, GOOD) for i in range(3)), types=6)) == ["Verse"] * 3


def test_a_dash_is_a_file_of_that_name(tmp_path, monkeypatch):
    write(tmp_path, "-", song((0, 1, b"dash")))
    monkeypatch.chdir(tmp_path)
    assert [(r["file"], r["text"]) for r in midiscan.scan("-")] == [("-", "dash")]


def test_a_folder_is_walked_as_the_command_walks_it(tmp_path):
    write(tmp_path, "b.mid", song((0, 1, b"b")))
    write(tmp_path, "a/z.KAR", song((0, 1, b"a/z")))
    write(tmp_path, "a/notes.txt", song((0, 1, b"not a MIDI name")))
    write(tmp_path, "A.midi", song((0, 1, b"A")))
    records = list(midiscan.scan(tmp_path))
    assert [(r["file"], r["text"]) for r in records] == [
        (f"{tmp_path}/A.midi", "A"), (f"{tmp_path}/a/z.KAR", "a/z"), (f"{tmp_path}/b.mid", "b")]
    # A file named outright is read whatever its name.
    assert texts(midiscan.scan(tmp_path / "a" / "notes.txt")) == ["not a MIDI name"]


def test_the_same_as_the_command_on_a_folder(tmp_path, command):
    write(tmp_path, "good.mid", GOOD)
    write(tmp_path, "broken.mid", BROKEN)
    write(tmp_path, "latin.mid", song((0, 1, "Café".encode("latin1")), (0, 5, b"x")))
    import json
    for options, function in ((["--json"], midiscan.scan), (["--summary", "--json"], midiscan.summary)):
        done = subprocess.run([command, *options, str(tmp_path)], stdout=subprocess.PIPE, timeout=20)
        expected = [json.loads(line) for line in done.stdout.splitlines()]
        got = list(function(tmp_path, errors="ignore"))
        for record in got:
            record.pop("raw", None)
        assert got == expected


BAD_INPUTS = [
    # (what, data, records before the fault, status, message)
    ("a track cut short", BROKEN, ["first", "second"], "malformed", "premature EOF"),
    ("no header", b"RIFF but no MIDI", [], "malformed", "not a MIDI file (no MThd header in its first 64 KiB)"),
    ("empty", b"", [], "malformed", "not a MIDI file (no MThd header in its first 64 KiB)"),
]


@pytest.mark.parametrize("what,data,before,status,message", BAD_INPUTS, ids=[c[0] for c in BAD_INPUTS])
def test_a_bad_file_gives_its_records_and_its_status(tmp_path, what, data, before, status, message):
    path = write(tmp_path, "bad.mid", data)
    for given in (str(path), ("bad.mid", data)):
        name = str(path) if isinstance(given, str) else "bad.mid"
        with pytest.warns(midiscan.MidiFileWarning) as caught:
            assert texts(midiscan.scan([given, ("after.mid", GOOD)], types=1)) == before
        assert [str(w.message) for w in caught] == [f"{name}: {message}"]
        # Shown at the line that took the records.
        assert caught[0].filename == __file__
        [record] = midiscan.summary(given, errors="ignore")
        assert (record["file"], record["status"], record["message"]) == (name, status, message)


def test_errors_ignore_raise_and_warn(tmp_path):
    inputs = [("good.mid", GOOD), ("broken.mid", BROKEN), ("after.mid", GOOD)]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert len(list(midiscan.scan(inputs, errors="ignore"))) == 4 + 2 + 4
    # raise: after the broken file's records, and nothing of the inputs after it.
    got = []
    with pytest.raises(midiscan.MidiFileError) as raised:
        for record in midiscan.scan(inputs, errors="raise"):
            got.append((record["file"], record["text"]))
    assert got[-2:] == [("broken.mid", "first"), ("broken.mid", "second")] and len(got) == 6
    error = raised.value
    assert (error.file, error.status, error.message) == ("broken.mid", "malformed", "premature EOF")
    assert str(error) == "broken.mid: premature EOF"
    # A summary is yielded before its error is raised.
    summaries = []
    with pytest.raises(midiscan.MidiFileError):
        for record in midiscan.summary(inputs, errors="raise"):
            summaries.append(record["status"])
    assert summaries == ["ok", "malformed"]
    with pytest.raises(ValueError):
        midiscan.scan(inputs, errors="loud")


def test_an_unreadable_input_is_a_status(tmp_path):
    missing = tmp_path / "missing.mid"
    with pytest.warns(midiscan.MidiFileWarning, match="No such file or directory"):
        assert list(midiscan.scan([missing, ("good.mid", GOOD)], types=6)) != []
    [record] = midiscan.summary(missing, errors="ignore")
    assert record == {"file": str(missing), "status": "unreadable", "format": None, "tracks": None,
                      "division": None, "seconds": None, "texts": None, "encoding": None,
                      "title": None, "lyrics": None, "message": "No such file or directory"}
    with pytest.raises(midiscan.MidiFileError) as raised:
        list(midiscan.scan(missing, errors="raise"))
    assert raised.value.status == "unreadable"
    if os.geteuid() != 0:  # root reads every folder
        locked = tmp_path / "locked"
        locked.mkdir()
        locked.chmod(0)
        try:
            [record] = midiscan.summary(tmp_path, errors="ignore")
            assert (record["file"], record["status"]) == (str(locked), "unreadable")
        finally:
            locked.chmod(0o755)


def test_summary_fields(tmp_path):
    [record] = midiscan.summary(("good.mid", GOOD))
    assert record == {"file": "good.mid", "status": "ok", "format": 1, "tracks": 1, "division": 96,
                      "seconds": 2.0, "texts": 4, "encoding": "ASCII", "title": "Lead", "lyrics": 1,
                      "message": ""}
    [record] = midiscan.summary(("good.mid", GOOD), types=["lyric"])
    assert record["texts"] == 2


KARAOKE = smf(mtrk(TEMPO + meta(0, 0x03, b"Song") + meta(0, 0x01, b"@KMIDI KARAOKE FILE") + END),
              mtrk(meta(0, 0x01, b"@LENGL") + meta(0, 0x01, b"\\Twin") + meta(48, 0x01, b"kle ")
                   + meta(48, 0x01, b"/twin") + meta(96, 0x01, b"kle") + END))


def test_lyrics_and_lrc_of_one_file():
    assert list(midiscan.lyrics(("k.mid", KARAOKE))) == [{"file": "k.mid", "text": "Twinkle\ntwinkle\n"}]
    [lrc] = midiscan.lrc(("k.mid", KARAOKE))
    assert lrc["text"] == "[ti:Song]\n[00:00.00]Twinkle\n[00:00.50]twinkle\n"
    [words] = midiscan.lrc(("k.mid", KARAOKE), words=True)
    assert words["text"] == ("[ti:Song]\n[00:00.00]<00:00.00>Twin<00:00.25>kle\n"
                             "[00:00.50]<00:00.50>twin<00:01.00>kle\n")
    # A file without lyrics gives no record.
    assert list(midiscan.lyrics([("none.mid", song((0, 1, b"text"))), ("k.mid", KARAOKE)])) == [
        {"file": "k.mid", "text": "Twinkle\ntwinkle\n"}]


def test_lyrics_equal_the_commands_on_the_example(command):
    example = pathlib.Path(__file__).resolve().parents[2] / "examples" / "karaoke.mid"
    for options, function, arguments in ((["--lyrics"], midiscan.lyrics, {}), (["--lrc"], midiscan.lrc, {}),
                                         (["--lrc=words"], midiscan.lrc, {"words": True})):
        done = subprocess.run([command, *options, str(example)], stdout=subprocess.PIPE, timeout=20)
        assert list(function(example, **arguments)) == [{"file": str(example), "text": done.stdout.decode()}]


TYPE_CASES = [
    ("lyric", [5]), (5, [5]), ("0x05", [5]), ("0X0f", [15]), (["marker", 3], [3, 6]),
    ("track_name,lyric", [3, 5]), ("meta_0f", [15]), ([1, "1"], [1]),
]
ALL_TYPES = song(*[(0, t, bytes([0x40 + t])) for t in range(1, 16)])


@pytest.mark.parametrize("types,kept", TYPE_CASES)
def test_types_as_the_command_takes_them(types, kept):
    assert [r["type"] for r in midiscan.scan(("t.mid", ALL_TYPES), types=types)] == kept


@pytest.mark.parametrize("types", ["lyrics", "", "16", 0, 16, "0x", "lyric,", True, 5.0, ["x"], []])
def test_unknown_types_fail_before_any_read(types):
    with pytest.raises((ValueError, TypeError)):
        midiscan.scan(("t.mid", ALL_TYPES), types=types)


def test_kinds_name_every_type():
    assert [r["kind"] for r in midiscan.scan(("t.mid", ALL_TYPES))] == [
        "text", "copyright", "track_name", "instrument", "lyric", "marker", "cue_point", "program_name",
        "device_name", "meta_0a", "meta_0b", "meta_0c", "meta_0d", "meta_0e", "meta_0f"]


def test_encodings():
    data = song((0, 1, "Grüße".encode("latin1")), (0, 1, "Привет".encode("cp1251")), (0, 1, b"plain"))
    latin = list(midiscan.scan(("e.mid", data), encoding="latin1"))
    # The set as the records name it (the command's name is held by the
    # comparisons with it), and ASCII for seven-bit texts.
    assert [r["text"] for r in latin] == ["Grüße", "Ïðèâåò", "plain"]
    assert latin[0]["encoding"] == latin[1]["encoding"] not in ("ASCII", "")
    assert latin[2]["encoding"] == "ASCII"
    assert [r["raw"] for r in latin][:2] == ["Grüße".encode("latin1"), "Привет".encode("cp1251")]
    assert texts(midiscan.scan(("e.mid", data), encoding="cp1251"))[1] == "Привет"
    # Seven-bit bytes are ASCII only in a set that reads them as themselves.
    [wide] = midiscan.scan(("w.mid", song((0, 1, b"ab"))), encoding="UTF-16LE")
    assert wide["text"] == "\u6261" and wide["encoding"] not in ("ASCII", "")
    # Invalid UTF-8 in UTF-8 reads as U+FFFD, as the JSON records have it.
    bad = list(midiscan.scan(("u.mid", song((0, 1, b"ok \xff\xc3"))), encoding="utf-8"))
    assert bad[0]["text"] == "ok \ufffd\ufffd"
    assert texts(midiscan.scan(("u.mid", song((0, 1, "é".encode()))))) == ["é"]
    for wrong in ("no-such-set", "auto:latin1,no-such-set", "auto:"):
        with pytest.raises(ValueError):
            midiscan.scan(("e.mid", data), encoding=wrong)


def test_tracks_keep_only_those_tracks():
    data = smf(mtrk(TEMPO + meta(0, 1, b"zero") + END), mtrk(meta(0, 1, b"one") + END),
               mtrk(meta(0, 1, b"two") + END))
    assert texts(midiscan.scan(("t.mid", data), tracks=[0, 2])) == ["zero", "two"]
    assert texts(midiscan.scan(("t.mid", data), tracks=1)) == ["one"]
    [record] = midiscan.summary(("t.mid", data), tracks=[1, 2])
    assert record["texts"] == 2
    sung = smf(mtrk(TEMPO + meta(0, 5, b"/first") + END), mtrk(meta(0, 5, b"/second") + END))
    assert [r["text"] for r in midiscan.lyrics(("s.mid", sung), tracks=1)] == ["second\n"]
    with pytest.raises(ValueError):
        midiscan.scan(("t.mid", data), tracks=[-1])


def test_strict_running_status():
    # A note under running status after a meta event: a player reads on, the
    # file format ends running status there.
    data = smf(mtrk(TEMPO + b"\x00\x90\x40\x40" + meta(0, 1, b"a") + b"\x00\x41\x40" + meta(0, 1, b"b") + END))
    assert texts(midiscan.scan(("r.mid", data))) == ["a", "b"]
    with pytest.warns(midiscan.MidiFileWarning):
        assert texts(midiscan.scan(("r.mid", data), strict=True)) == ["a"]


def test_no_time_is_none_and_nan_in_the_dataframe():
    pandas = pytest.importorskip("pandas")
    # SMPTE division 0: no tempo gives seconds.
    untimed = smf(mtrk(meta(0, 1, b"x") + END), division=0)
    [record] = midiscan.scan(("u.mid", untimed), errors="ignore")
    assert record["seconds"] is None
    frame = midiscan.dataframe([("g.mid", GOOD), ("u.mid", untimed)], errors="ignore")
    assert list(frame.columns) == list(midiscan.RECORD_KEYS)
    assert len(frame) == 5 and frame["seconds"].dtype == "float64"
    assert pandas.isna(frame["seconds"].iloc[4]) and frame["seconds"].iloc[1] == 0.5
    assert frame["text"].tolist() == ["Lead", "Hel", "lo", "Verse", "x"]
    assert frame["raw"].iloc[0] == b"Lead"
    assert midiscan.dataframe([]).columns.tolist() == list(midiscan.RECORD_KEYS)


def test_dataframe_without_pandas_says_what_is_missing(monkeypatch):
    monkeypatch.setitem(sys.modules, "pandas", None)
    with pytest.raises(ImportError, match="python3-pandas"):
        midiscan.dataframe(("g.mid", GOOD))


def test_bad_inputs_are_type_errors():
    for wrong in ([42], [("name.mid", "not bytes")], [None]):
        with pytest.raises(TypeError):
            list(midiscan.scan(wrong))


def test_two_scans_in_turn_keep_their_own_settings():
    first = midiscan.scan([("a%d.mid" % i, GOOD) for i in range(3)], types="lyric")
    second = midiscan.summary([("b%d.mid" % i, GOOD) for i in range(3)], types="marker")
    mixed = []
    for _ in range(3):
        mixed += [next(first)["text"], next(first)["text"], next(second)["texts"]]
    assert mixed == ["Hel", "lo", 1] * 3


@pytest.mark.time_limit(60)
def test_threads_read_in_turn_and_agree():
    inputs = [("%d.mid" % i, song(*[(i, 1 + i % 15, ("t%d é" % j).encode("latin1")) for j in range(50)]))
              for i in range(40)] + [("broken.mid", BROKEN)]
    settings = [{"encoding": "latin1"}, {"encoding": "auto", "types": "text,lyric"}, {"strict": True},
                {"encoding": "cp1251"}]
    alone = [list(midiscan.scan(inputs, errors="ignore", **s)) for s in settings]
    results = [[None] * 8 for _ in settings]

    def work(which, slot):
        results[which][slot] = list(midiscan.scan(inputs, errors="ignore", **settings[which]))

    threads = [threading.Thread(target=work, args=(w, s)) for w in range(len(settings)) for s in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for which, got in enumerate(results):
        assert all(result == alone[which] for result in got)


@pytest.mark.time_limit(60)
def test_other_threads_run_while_a_file_is_read():
    # A long track of notes under running status and no text: the read is
    # nearly all of the call's time.
    notes = b"\x00\x90\x40\x40" + b"\x00\x40\x40" * 12_000_000
    data = smf(mtrk(TEMPO + notes + meta(0, 1, b"end") + END))
    ticks = [0]
    done = threading.Event()

    def count():
        while not done.is_set():
            ticks[0] += 1
            time.sleep(0.0005)

    counter = threading.Thread(target=count)
    counter.start()
    try:
        time.sleep(0.01)
        before, started = ticks[0], time.perf_counter()
        assert texts(midiscan.scan(("long.mid", data))) == ["end"]
        took, during = time.perf_counter() - started, ticks[0] - before
    finally:
        done.set()
        counter.join()
    assert took > 0.02, f"the read took {took:.3f} s: too short to tell"
    assert during >= 5, f"the other thread ran {during} times in {took:.3f} s of reading"


def test_the_module_is_documented():
    for name in midiscan.__all__:
        item = getattr(midiscan, name)
        if callable(item):
            assert item.__doc__ and len(item.__doc__) > 40, name
    assert midiscan.__doc__ and midiscan.__version__
