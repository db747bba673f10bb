#!/usr/bin/env python3
"""How fast a library is edited, one genre per track, as a server would do it:
`batch` in one process (as many jobs as cores, and four times as many)
against one process per edit (one after another, and `xargs -P` as many as
there are cores), mutagen in one Python process, and kid3-cli given many
files per call; all on the same tracks, side by side in one run. Then the
peak memory of batches of many requests.

The library is about 2,000 small tracks: copies of the committed tagged
fixture of every container the commands edit (MP3, MP4, M4B, FLAC, Ogg
Vorbis, Opus, Speex, WAV, AIFF, APE, Musepack, WavPack). Each way of editing
gets a fresh copy of it. Every track gets the genre "Deep House" (the other
tools set the same field the way they store a genre). This program's runs
flush each track to disk before they report it; mutagen and kid3-cli do not
flush at all.

  benchmarks/batch_throughput.py [--dir D] [--tracks N] [--requests N] BINARY

Run it pinned to the cores a figure should be for, as the README's were:
  taskset -c 2-7 benchmarks/batch_throughput.py build/bin/corvid-tag-writer
"""
import argparse
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(os.path.dirname(HERE), "tests", "fixtures")
TRACKS = [("mpeg", "id3v24.mp3"), ("mp4", "tagged_faststart.m4a"), ("mp4", "book.m4b"),
          ("flac_ogg", "tagged.flac"), ("flac_ogg", "vorbis.ogg"), ("flac_ogg", "opus.opus"),
          ("flac_ogg", "speex.spx"), ("chunks", "id3.wav"), ("chunks", "id3.aiff"), ("chunks", "tagged.ape"),
          ("chunks", "tagged.mpc"), ("chunks", "tagged.wv")]
GENRE = "Deep House"

# One Python process editing every file given on its command line with mutagen.
MUTAGEN_LOOP = r'''
import sys
import mutagen, mutagen.aiff, mutagen.wave, mutagen.mp3, mutagen.mp4
from mutagen.apev2 import APEv2
from mutagen.id3 import TCON
genre = sys.argv[1]
for path in sys.argv[2:]:
    ext = path.rsplit(".", 1)[1]
    if ext in ("mp3", "wav", "aiff"):
        audio = {"mp3": mutagen.mp3.MP3, "wav": mutagen.wave.WAVE, "aiff": mutagen.aiff.AIFF}[ext](path)
        if audio.tags is None:
            audio.add_tags()
        audio.tags.setall("TCON", [TCON(encoding=3, text=[genre])])
        audio.save()
    elif ext in ("ape", "mpc", "wv"):
        tag = APEv2(path)
        tag["Genre"] = genre
        tag.save(path)
    elif ext in ("m4a", "m4b"):
        audio = mutagen.mp4.MP4(path)
        audio["\xa9gen"] = [genre]
        audio.save()
    else:
        audio = mutagen.File(path)
        audio["GENRE"] = [genre]
        audio.save()
'''


def make_library(folder, count):
    """`count` tracks in `folder`, the containers in turn; their paths."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    paths = []
    for i in range(count):
        section, name = TRACKS[i % len(TRACKS)]
        stem, extension = os.path.splitext(name)
        path = os.path.join(folder, "%s-%04d%s" % (stem, i, extension))
        shutil.copyfile(os.path.join(FIXTURES, section, name), path)
        paths.append(path)
    return paths


def timed(argv, input_file=None):
    """(seconds, exit status, peak resident set in KiB) of one process, its
    standard input read from `input_file`. The peak is GNU time's: the
    process's own, counted from its exec (a child forked from this Python
    process would report Python's)."""
    os.sync()
    report = os.path.join(tempfile.gettempdir(), "corvid-batch-bench-time.txt")
    started = time.monotonic()
    with open(input_file or os.devnull, "rb") as stdin:
        proc = subprocess.run(["/usr/bin/time", "-o", report, "-f", "%M", *argv], stdin=stdin,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    took = time.monotonic() - started
    if proc.returncode != 0:
        print("  %s failed: %s" % (argv[0], proc.stderr.decode(errors="replace").strip()[:200]), file=sys.stderr)
    with open(report) as f:
        peak = int(f.read().strip().splitlines()[-1])
    return took, proc.returncode, peak


def requests(paths, command="set-genre"):
    lines = []
    for path in paths:
        item = {"command": command, "path": path}
        if command != "get":
            item["value"] = GENRE
        lines.append(json.dumps(item) + "\n")
    return "".join(lines).encode()


def per_edit_args(paths):
    """NUL-separated arguments for `xargs -0 -n 3 BINARY`: command, path and value of each edit."""
    return b"".join(b"set-genre\0" + p.encode() + b"\0" + GENRE.encode() + b"\0" for p in paths)


# kid3-cli takes many files in one call, but its time grows with the square
# of their number (one call for 2,000 files takes minutes): calls of this many.
KID3_FILES_PER_CALL = 100


def kid3_calls(paths):
    """A shell script of kid3-cli calls, one after another, that give every track the genre."""
    calls = []
    for start in range(0, len(paths), KID3_FILES_PER_CALL):
        files = " ".join(shlex.quote(p) for p in paths[start:start + KID3_FILES_PER_CALL])
        calls.append("kid3-cli -c %s %s" % (shlex.quote("set genre '%s'" % GENRE), files))
    return " && ".join(calls)


def genre_count(binary, paths):
    """How many of the tracks hold the genre, read back by one batch of gets."""
    out = subprocess.run([binary, "batch"], input=requests(paths, "get"), capture_output=True).stdout
    return sum(1 for line in out.splitlines() if json.loads(line).get("genre") == GENRE)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dir", default="/tmp/corvid-batch-bench")
    parser.add_argument("--tracks", type=int, default=2004)
    parser.add_argument("--requests", type=int, default=100000)
    parser.add_argument("binary")
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)
    cores = len(os.sched_getaffinity(0))
    library_dir = os.path.join(options.dir, "library")

    def input_file(data):
        path = os.path.join(options.dir, "input")
        with open(path, "wb") as f:
            f.write(data)
        return path

    print("%d tracks, %d cores; seconds for the whole library, tracks per second" % (options.tracks, cores))
    ways = [
        ("batch", lambda paths: timed([binary, "batch"], input_file(requests(paths)))),
        ("batch --jobs %d" % (4 * cores),
         lambda paths: timed([binary, "batch", "--jobs", str(4 * cores)], input_file(requests(paths)))),
        ("one process per edit",
         lambda paths: timed(["xargs", "-0", "-n", "3", "-P", "1", binary], input_file(per_edit_args(paths)))),
        ("xargs -P %d" % cores,
         lambda paths: timed(["xargs", "-0", "-n", "3", "-P", str(cores), binary], input_file(per_edit_args(paths)))),
        ("mutagen, one process", lambda paths: timed(["/usr/bin/python3", "-c", MUTAGEN_LOOP, GENRE, *paths])),
        ("kid3-cli, %d per call" % KID3_FILES_PER_CALL, lambda paths: timed(["sh", "-c", kid3_calls(paths)])),
    ]
    figures = {}
    for label, run in ways:
        paths = make_library(library_dir, options.tracks)
        took, status, _ = run(paths)
        edited = genre_count(binary, paths)
        figures[label] = took
        print("%-24s %8.2f s %8.0f /s   %d of %d tracks hold the genre%s" % (
            label, took, options.tracks / took, edited, len(paths), "" if status == 0 else "  (exit %d)" % status),
            flush=True)
    for label in ("batch", "batch --jobs %d" % (4 * cores)):
        print("%s: %.1fx one process per edit, %.1fx xargs -P %d, %.2fx mutagen" % (
            label, figures["one process per edit"] / figures[label], figures["xargs -P %d" % cores] / figures[label],
            cores, figures["mutagen, one process"] / figures[label]))

    paths = make_library(library_dir, options.tracks)
    for command in ("get", "set-genre"):
        # Requests cycling over the library; the edits alternate two genres so that each one saves.
        lines = []
        for n in range(options.requests):
            item = {"command": command, "path": paths[n % len(paths)]}
            if command != "get":
                item["value"] = GENRE if (n // len(paths)) % 2 else "Other"
            lines.append(json.dumps(item) + "\n")
        took, status, peak = timed([binary, "batch"], input_file("".join(lines).encode()))
        print("batch of %d %s requests: %.1f s, peak resident memory %.1f MiB%s" % (
            options.requests, command, took, peak / 1024, "" if status == 0 else "  (exit %d)" % status), flush=True)
    shutil.rmtree(options.dir, ignore_errors=True)


if __name__ == "__main__":
    main()
