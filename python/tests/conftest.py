"""Fixtures of the module's tests: a time limit on every test, the project's
byte builders, the built command and the corpus.

MIDISCAN names the built command (build/midiscan) for the tests that compare
with it; MF_CORPUS_DIR the corpus folder (default: ../shared/corpus beside
the project). The tests that need either are skipped without it.
"""

import os
import pathlib
import signal
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
# The builders that the project's other Python tests use.
sys.path.insert(0, str(ROOT / "tests" / "support"))

DEFAULT_LIMIT = 30  # seconds, for a test not marked otherwise


def pytest_configure(config):
    config.addinivalue_line("markers", "time_limit(seconds): the test's time limit")


class TimeLimitExceeded(Exception):
    pass


@pytest.fixture(autouse=True)
def time_limit(request):
    """Every test ends within its limit: SIGALRM raises in the test's thread."""
    marker = request.node.get_closest_marker("time_limit")
    limit = marker.args[0] if marker else DEFAULT_LIMIT

    def expired(signum, frame):
        raise TimeLimitExceeded(f"{request.node.nodeid} took more than {limit} s")

    previous = signal.signal(signal.SIGALRM, expired)
    signal.alarm(limit)
    yield
    signal.alarm(0)
    signal.signal(signal.SIGALRM, previous)


@pytest.fixture(scope="session")
def command():
    path = os.environ.get("MIDISCAN")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("no built command: set MIDISCAN to it (build/midiscan)")
    return path


@pytest.fixture(scope="session")
def corpus():
    folder = pathlib.Path(os.environ.get("MF_CORPUS_DIR", ROOT.parent / "shared" / "corpus"))
    if not folder.is_dir():
        pytest.skip(f"no corpus at {folder} (MF_CORPUS_DIR)")
    return str(folder)
