#!/usr/bin/env python3
"""Runs every fixture through every command with two builds of the tag writer
and compares what each leaves and prints: the file's bytes afterwards, the
standard output and error, and the exit status. For a change that must not
alter any of them (a restructuring, a speed-up).

    scripts/same_output.py OLD_BINARY NEW_BINARY [FIXTURE_FOLDER]

Each run works on a fresh copy at the same path, with a state folder of its
own, so the two builds see exactly the same input. Prints each difference and
the counts; exit status 1 when anything differs."""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))

# Each command with values that take every branch a value can: set, clear, odd forms.
RUNS = [
    ["set-bpm", "128"], ["set-bpm", "0128"], ["set-bpm", "70000"], ["set-bpm"],
    ["set-rating", "4"], ["set-rating", "5"], ["set-rating", "0"],
    ["set-genre", "  Deep House "], ["set-genre", "Rock"], ["set-genre", ""], ["set-genre"],
    ["set-tags", " Vinyl , Jazz/live"], ["set-tags", ", ".join("keyword %d" % i for i in range(300))],
    ["set-tags"],
    ["get"],
    ["set-bpm", "abc"], ["set-rating", "6"],
]
SKIPPED_SUFFIXES = (".sh", ".md", ".py", ".txt")


def fixtures(folder):
    for base, _, names in os.walk(folder):
        for name in sorted(names):
            if not name.endswith(SKIPPED_SUFFIXES):
                yield os.path.join(base, name)


def digest(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def run(binary, fixture, args, work):
    folder = os.path.join(work, "track")
    state = os.path.join(work, "state")
    for d in (folder, state):
        shutil.rmtree(d, ignore_errors=True)
        os.mkdir(d)
    path = os.path.join(folder, os.path.basename(fixture))
    shutil.copyfile(fixture, path)
    command = [binary, args[0], path, *args[1:]]
    done = subprocess.run(command, capture_output=True, stdin=subprocess.DEVNULL, timeout=120,
                          env=dict(os.environ, XDG_STATE_HOME=state))
    return done.returncode, done.stdout, done.stderr, digest(path), sorted(os.listdir(folder))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    old, new = (os.path.abspath(b) for b in sys.argv[1:3])
    folder = sys.argv[3] if len(sys.argv) == 4 else os.path.join(ROOT, "tests", "fixtures")
    compared = differing = changed_files = 0
    with tempfile.TemporaryDirectory() as work:
        for fixture in fixtures(folder):
            for args in RUNS:
                before = run(old, fixture, args, work)
                after = run(new, fixture, args, work)
                compared += 1
                changed_files += before[3] != digest(fixture)
                if before != after:
                    differing += 1
                    rel = os.path.relpath(fixture, folder)
                    print(f"DIFFERS {rel} {' '.join(args)[:60]}")
                    for what, a, b in zip(("status", "stdout", "stderr", "bytes", "names"), before, after):
                        if a != b:
                            print(f"  {what}: {a!r:.200} -> {b!r:.200}")
        print(f"{compared} runs compared ({changed_files} changed the file), {differing} differ")
    sys.exit(1 if differing else 0)


if __name__ == "__main__":
    main()
