"""The texts of MIDI files: every text event with its file, track, time and type,
decoded to Unicode with the character set detected per file; file summaries,
lyrics and LRC. The same engine as the ``midiscan`` command, in the process.

Inputs are paths (``str``, ``bytes`` or ``os.PathLike``: files, and folders
walked for their MIDI files as the command walks them) and ``(name, data)``
pairs of a name and the file's bytes, mixed in any iterable; one path or one
pair alone is taken as well. Each function returns an iterator that reads the
inputs one at a time, as it is consumed.

A malformed or unreadable input gives its records up to the fault and its
status in :func:`summary`; then, as ``errors`` says, a
:class:`MidiFileWarning` is issued (``"warn"``, the default), nothing is done
(``"ignore"``), or :class:`MidiFileError` is raised (``"raise"``) after that
input's records.
"""

import os
import warnings

from . import _engine

__all__ = [
    "MidiFileError",
    "MidiFileWarning",
    "RECORD_KEYS",
    "SUMMARY_KEYS",
    "dataframe",
    "lrc",
    "lyrics",
    "scan",
    "summary",
]
__version__ = _engine.__version__

RECORD_KEYS = ("file", "track", "tick", "seconds", "type", "kind", "text", "encoding", "raw")
"""The keys of a record of :func:`scan`, in the command's ``--json`` order, and ``raw``."""
SUMMARY_KEYS = ("file", "status", "format", "tracks", "division", "seconds", "texts", "encoding", "title", "lyrics",
                "message")
"""The keys of a record of :func:`summary`, as the command's ``--summary --json`` has them."""

_ERRORS = ("warn", "ignore", "raise")
_BUFFERS = (bytes, bytearray, memoryview)


class MidiFileError(Exception):
    """An input that is malformed or could not be read, with ``errors="raise"``.

    ``file`` is the input's name as its records give it, ``status``
    ``"malformed"`` or ``"unreadable"``, ``message`` the reason, as the command
    reports it.
    """

    def __init__(self, file, status, message):
        super().__init__(f"{file}: {message}")
        self.file = file
        self.status = status
        self.message = message


class MidiFileWarning(UserWarning):
    """Issued once per malformed or unreadable input, with ``errors="warn"``."""


def _type_list(types):
    if types is None:
        return []
    if isinstance(types, (str, int)):
        types = [types]
    found = []
    for item in types:
        if isinstance(item, bool) or not isinstance(item, (str, int)):
            raise TypeError(f"a type is a name or a number 1-15, not {item!r}")
        if isinstance(item, int):
            if not 1 <= item <= 15:
                raise ValueError(f"unknown type {item!r} (1-15)")
            found.append(item)
            continue
        # A string is a list as -t takes it: names or numbers, comma-separated.
        for part in item.split(","):
            number = _engine.parse_type(part)
            if number == 0:
                raise ValueError(f"unknown type {part!r}")
            found.append(number)
    if not found:
        raise ValueError("no type given")
    return found


def _encoding(encoding):
    if not isinstance(encoding, str):
        raise TypeError(f"encoding is a str, not {encoding!r}")
    if encoding.startswith("auto:"):
        preferred = encoding[len("auto:"):].split(",")
        if preferred == [""]:
            raise ValueError("no set given after 'auto:'")
        return "auto", preferred
    return encoding, []


def _track_list(tracks):
    if tracks is None:
        return []
    if isinstance(tracks, int):
        tracks = [tracks]
    found = []
    for track in tracks:
        if isinstance(track, bool) or not isinstance(track, int) or not 0 <= track < 2**32:
            raise ValueError(f"a track is a number from 0, not {track!r}")
        found.append(track)
    if not found:
        raise ValueError("no track given")
    return found


def _session(mode, types=None, encoding="auto", strict=False, tracks=None, words=False,
             errors="warn"):
    if errors not in _ERRORS:
        raise ValueError(f"errors is one of {', '.join(_ERRORS)}, not {errors!r}")
    name, preferred = _encoding(encoding)
    return _engine.Session(mode, _type_list(types), name, preferred, bool(strict), bool(words),
                           _track_list(tracks))


def _is_pair(item):
    return (isinstance(item, tuple) and len(item) == 2 and isinstance(item[1], _BUFFERS)
            and isinstance(item[0], (str, bytes, os.PathLike)))


def _items(inputs):
    if isinstance(inputs, (str, bytes, os.PathLike)) or _is_pair(inputs):
        yield inputs
        return
    for item in inputs:
        if not (isinstance(item, (str, bytes, os.PathLike)) or _is_pair(item)):
            raise TypeError(f"an input is a path or a (name, bytes) pair, not {item!r}")
        yield item


def _failed(file, failure, errors):
    status, message = failure
    if errors == "raise":
        raise MidiFileError(file, status, message)
    if errors == "warn":
        # The level of the code that takes the records from the iterator.
        warnings.warn(MidiFileWarning(f"{file}: {message}"), stacklevel=3)


def _run(session, inputs, errors):
    for item in _items(inputs):
        if _is_pair(item):
            name, data = item
            file = os.fsdecode(name)
            records, failure = session.scan_bytes(os.fsencode(name), data, file)
            yield from records
            if failure is not None:
                _failed(file, failure, errors)
            continue
        walk = session.walk(os.fsencode(item))
        while True:
            read = walk.next()
            if read is None:
                break
            file, records, failure = read
            yield from records
            if failure is not None:
                _failed(file, failure, errors)


def scan(inputs, types=None, encoding="auto", strict=False, tracks=None, errors="warn"):
    """Yields one record per text event of the inputs, as ``midiscan --json`` writes them.

    Each record is a dict: ``file`` (the input's name), ``track`` (from 0),
    ``tick``, ``seconds`` (a float, or None where the file defines no time),
    ``type`` (1-15), ``kind`` (its name: ``"lyric"``, ``"marker"``...),
    ``text`` (decoded), ``encoding`` (the set it was decoded from, ``"ASCII"``
    for a text of seven-bit bytes) and ``raw`` (the text's bytes).

    ``types``: the types to keep, names or numbers as ``midiscan -t`` takes
    them (``"lyric"``, ``5``, ``"0x05"``, ``["lyric", "marker"]`` or
    ``"lyric,marker"``); None keeps all. ``encoding``: ``"auto"`` (UTF-8 where
    valid, else the set that reads best, per file), ``"auto:SET,..."``
    (preferring those sets) or one set for all (``"latin1"``, ``"cp1251"``...).
    ``strict``: running status ends at meta events and sysex. ``tracks``: the
    track numbers to keep (None: all). ``errors``: ``"warn"``, ``"ignore"`` or
    ``"raise"`` for a malformed or unreadable input (see the module's help).
    """
    session = _session("records", types, encoding, strict, tracks, errors=errors)
    return _run(session, inputs, errors)


def summary(inputs, types=None, encoding="auto", strict=False, tracks=None, errors="warn"):
    """Yields one record per input, as ``midiscan --summary --json`` writes them.

    Each record is a dict: ``file``, ``status`` (``"ok"``, ``"malformed"`` or
    ``"unreadable"``), ``format``, ``tracks`` and ``division`` (the header's;
    None where it was not read), ``seconds`` (of the latest event read, or
    None), ``texts`` (the count of texts of the listed types), ``encoding``
    (their set), ``title`` (as LRC's ``[ti:]``, or None), ``lyrics`` (the
    number of lyric lines) and ``message`` (why it failed; empty when ok). The
    arguments are those of :func:`scan`; ``tracks`` chooses the texts counted.
    """
    session = _session("summary", types, encoding, strict, tracks, errors=errors)
    return _run(session, inputs, errors)


def lyrics(inputs, encoding="auto", strict=False, tracks=None, errors="warn"):
    """Yields one record per input that has lyrics, as ``midiscan --lyrics`` writes them.

    Each record is a dict: ``file``, and ``text``, the sung words as plain
    lines, each ending in a line feed: what the command writes for that one
    file (its bytes kept whole, any not of UTF-8 as surrogate escapes). The
    arguments are those of :func:`scan`; ``tracks`` chooses the part sung, as
    ``--track`` does.
    """
    session = _session("lyrics", None, encoding, strict, tracks, errors=errors)
    return _run(session, inputs, errors)


def lrc(inputs, words=False, encoding="auto", strict=False, tracks=None, errors="warn"):
    """Yields one record per input that has lyrics, as ``midiscan --lrc`` writes them.

    Each record is a dict: ``file``, and ``text``, the lyrics as LRC lines:
    ``[ti:...]``, then ``[mm:ss.xx]`` and each line. ``words``: each
    syllable's time as well (``--lrc=words``). The other arguments are those
    of :func:`scan`.
    """
    session = _session("lrc", None, encoding, strict, tracks, words=words, errors=errors)
    return _run(session, inputs, errors)


def dataframe(inputs, types=None, encoding="auto", strict=False, tracks=None, errors="warn"):
    """The records of :func:`scan` as a pandas DataFrame, one row per text.

    Its columns are :data:`RECORD_KEYS`; ``seconds`` is NaN where the file
    defines no time. Needs pandas (Debian: ``python3-pandas``): without it,
    ImportError.
    """
    try:
        import pandas
    except ImportError as error:
        raise ImportError("midiscan.dataframe needs pandas "
                          "(Debian: apt install python3-pandas)") from error
    records = list(scan(inputs, types, encoding, strict, tracks, errors))
    columns = {key: [record[key] for record in records] for key in RECORD_KEYS}
    frame = pandas.DataFrame(columns, columns=list(RECORD_KEYS))
    frame["seconds"] = frame["seconds"].astype("float64")
    return frame
