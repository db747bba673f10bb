"""Runs of the reading tools (ffmpeg, ffprobe, exiftool, kid3-cli), each made
once per command line and file content.

What these tools print about a file follows from the command line and the
file's bytes (the facts they give about the file system, such as dates, are
dropped by every reader here). The suites read an unchanged fixture, or a
copy they have read before, again and again: run() keys a run by its command
line (the path included, since tools name the file in their messages and go
by its extension) and a digest of each file's bytes, and gives the run made
before when both match. A thread asking for a run that another thread is
making waits for it.
"""
import concurrent.futures
import hashlib
import subprocess
import threading

_lock = threading.Lock()
_runs = {}


def _digest(path):
    try:
        with open(path, "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()
    except OSError:
        return None  # nothing to key on: the tool tells what it makes of a missing file


def run(argv, paths, **options):
    """subprocess.run(argv, capture_output=True, **options) for the files
    `paths` (one path or a list) as they are now."""
    paths = [paths] if isinstance(paths, str) else list(paths)
    digests = [_digest(p) for p in paths]
    if None in digests:
        return subprocess.run(argv, capture_output=True, **options)
    key = (tuple(argv), tuple(digests), tuple(sorted((k, v) for k, v in options.items() if k != "timeout")))
    with _lock:
        pending = _runs.get(key)
        mine = pending is None
        if mine:
            pending = _runs[key] = concurrent.futures.Future()
    if not mine:
        return pending.result()
    try:
        proc = subprocess.run(argv, capture_output=True, **options)
    except BaseException as e:
        with _lock:
            del _runs[key]
        pending.set_exception(e)
        raise
    if [_digest(p) for p in paths] != digests:  # changed while it was read: keep nothing
        with _lock:
            del _runs[key]
    pending.set_result(proc)
    return proc
