import os
from typing import Any, Dict, Iterable, Iterator, Optional, Tuple, Union


_Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
_Pair = Tuple[_Path, Union[bytes, bytearray, memoryview]]
_Inputs = Union[_Path, _Pair, Iterable[Union[_Path, _Pair]]]
_Types = Union[None, str, int, Iterable[Union[str, int]]]
_Tracks = Union[None, int, Iterable[int]]

__version__: str
RECORD_KEYS: Tuple[str, ...]
SUMMARY_KEYS: Tuple[str, ...]

class MidiFileError(Exception):
    file: str
    status: str
    message: str
    def __init__(self, file: str, status: str, message: str) -> None: ...

class MidiFileWarning(UserWarning): ...

def scan(inputs: _Inputs, types: _Types = ..., encoding: str = ..., strict: bool = ...,
         tracks: _Tracks = ..., errors: str = ...) -> Iterator[Dict[str, Any]]: ...
def summary(inputs: _Inputs, types: _Types = ..., encoding: str = ..., strict: bool = ...,
            tracks: _Tracks = ..., errors: str = ...) -> Iterator[Dict[str, Any]]: ...
def lyrics(inputs: _Inputs, encoding: str = ..., strict: bool = ...,
           tracks: _Tracks = ..., errors: str = ...) -> Iterator[Dict[str, str]]: ...
def lrc(inputs: _Inputs, words: bool = ..., encoding: str = ..., strict: bool = ...,
        tracks: _Tracks = ..., errors: str = ...) -> Iterator[Dict[str, str]]: ...
def dataframe(inputs: _Inputs, types: _Types = ..., encoding: str = ..., strict: bool = ...,
              tracks: _Tracks = ..., errors: str = ...) -> Any: ...
