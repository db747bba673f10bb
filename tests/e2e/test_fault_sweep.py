"""End to end: every read, write, flush, truncate, rename, link and close of the
track or of a file beside it fails in turn (EIO, and ENOSPC for the calls that
write), for every container and every command. A run that meets a failure
must exit 1 with one error line and leave the old bytes (or, after a save in
place that could not go on, say that the next edit finishes it, which the next
run then does), or exit 0 having written exactly what a run without the
failure writes; no run may leave a file behind (but a journal whose removal
must wait for a later run, which removes it). The failure is made by a small preloaded library (fault_shim.c,
compiled here), which fails the Nth call of one kind on a descriptor or path
in the track's folder, so stdout and stderr are never hit."""
import collections
import concurrent.futures
import errno
import json
import os
import shutil
import subprocess
import tempfile
import unittest

from cases import TAGGED_TRACKS
from harness import HERE, WRITER, WriterTestCase, fixture, read_bytes

# Besides one track of each container (whose MP3 tag fits its padding: patched
# in place): an MP3 whose tag grows (a new file renamed over the track), one
# with all three tags, and an MP4 file with its moov last.
CASES = [("mpeg", "plain.mp3"), ("mpeg", "all_three.mp3"), ("mp4", "tagged_moov_last.m4a")] + TAGGED_TRACKS
COMMANDS = [
    ("set-genre", "Deep House"),
    ("set-bpm", "128"),
    ("set-rating", "4"),
    ("set-tags", "Vinyl; Late Night, Crate"),
]
WRITING = {"write", "fallocate", "copy_file_range"}
EVERY_CALL_UP_TO = 12
# "ends": only the first, the middle and the last call of each kind fail, for
# the sanitizer build, which looks for memory faults on the failure paths and
# runs each writer several times slower; the normal build sweeps them all.
CALLS = os.environ.get("CORVID_SWEEP_CALLS", "all")
LEFT_TO_FINISH = b"the next edit of this track finishes it"  # beyond this many calls of a kind, the first, the last and some between


def positions(count):
    """Which calls of a kind fail in turn: all of them, or for a long run of
    small writes the first and last four and four spread between."""
    if CALLS == "ends":
        return sorted({1, (count + 1) // 2, count})
    if count <= EVERY_CALL_UP_TO:
        return list(range(1, count + 1))
    ends = list(range(1, 5)) + list(range(count - 3, count + 1))
    return sorted(set(ends + [1 + (count - 1) * k // 5 for k in range(1, 5)]))


def build_shim():
    """The fault library, compiled into a folder of its own; its path."""
    folder = tempfile.mkdtemp(prefix="corvid-shim-")
    library = os.path.join(folder, "fault_shim.so")
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", library, os.path.join(HERE, "fault_shim.c"), "-ldl"],
                   check=True)
    return folder, library


def run_with(library, folder, path, command, value, **fault):
    env = dict(os.environ, LD_PRELOAD=library, CORVID_FAULT_DIR=folder)
    env.update({"CORVID_FAULT_" + k.upper(): str(v) for k, v in fault.items()})
    proc = subprocess.run([WRITER, command, path, value], capture_output=True, stdin=subprocess.DEVNULL,
                          env=env, timeout=60)
    return proc


def result_without_path(stdout):
    result = json.loads(stdout)
    result.pop("path")
    return result


def sweep(library, section, name, command, value):
    """Every fault for one command on one fixture; the problems found."""
    source = fixture(section, name)
    original = read_bytes(source)
    folder = tempfile.mkdtemp(prefix="corvid-sweep-")
    path = os.path.join(folder, name)
    log = folder + ".calls"
    problems = []
    try:
        shutil.copyfile(source, path)
        clean = run_with(library, folder, path, command, value, log=log)
        clean_bytes = read_bytes(path)
        with open(log) as f:
            counts = collections.Counter(f.read().split())
        os.unlink(log)
        for kind, count in sorted(counts.items()):
            for error in [errno.EIO] + ([errno.ENOSPC] if kind in WRITING else []):
                for at in positions(count):
                    shutil.copyfile(source, path)
                    proc = run_with(library, folder, path, command, value, call=kind, at=at, errno=error)
                    after = read_bytes(path)
                    where = "%s %s: %s #%d of %d fails with %s" % (name, command, kind, at, count,
                                                                   errno.errorcode[error])
                    if proc.returncode == 1:
                        if proc.stdout or proc.stderr.count(b"\n") != 1 or not proc.stderr.strip():
                            problems.append("%s: exit 1 with stdout %r, stderr %r" % (where, proc.stdout, proc.stderr))
                        if LEFT_TO_FINISH in proc.stderr:
                            again = run_with(library, folder, path, command, value)
                            after = read_bytes(path)
                            if again.returncode != 0 or after != clean_bytes:
                                problems.append("%s: the next run did not finish the save (%r)" % (where, again.stderr))
                        elif after != original:
                            problems.append("%s: exit 1 but the track changed" % where)
                    elif proc.returncode == 0 and clean.returncode == 0:
                        if result_without_path(proc.stdout) != result_without_path(clean.stdout) or proc.stderr:
                            problems.append("%s: exit 0 reporting %r, %r" % (where, proc.stdout, proc.stderr))
                        if after != clean_bytes:
                            problems.append("%s: exit 0 but the track is not what a clean run writes" % where)
                    else:
                        problems.append("%s: exit %d (a clean run exits %d): %r" % (where, proc.returncode,
                                                                                    clean.returncode, proc.stderr))
                    stray = sorted(set(os.listdir(folder)) - {name})
                    if stray and proc.returncode == 0 and all(n.startswith(".corvid-journal-") for n in stray):
                        # The flush after the save took its mark off the track
                        # failed: the journal stays until a later run, in case
                        # a crash brings the mark back. The next edit removes it.
                        again = run_with(library, folder, path, command, value)
                        stray = sorted(set(os.listdir(folder)) - {name})
                        if again.returncode != 0 or read_bytes(path) != clean_bytes:
                            problems.append("%s: the run after a kept journal failed (%r)" % (where, again.stderr))
                    if stray:
                        problems.append("%s: left %s" % (where, stray))
                        for leftover in stray:
                            os.unlink(os.path.join(folder, leftover))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        if os.path.exists(log):
            os.unlink(log)
    return counts, problems


class EveryCallFailsInTurn(WriterTestCase):
    @classmethod
    def setUpClass(cls):
        if shutil.which("cc") is None:
            raise unittest.SkipTest("no C compiler to build the fault library")
        cls.shim_folder, cls.library = build_shim()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.shim_folder, ignore_errors=True)

    def test_the_shim_sees_the_calls_of_a_save(self):
        # Without this, a sweep that matched nothing would pass on any writer.
        counts, problems = sweep(self.library, "mpeg", "plain.mp3", "set-genre", "Jazz")
        self.assertEqual(problems, [])
        for kind in ("read", "write", "close"):
            self.assertGreater(counts[kind], 0, counts)
        self.assertGreater(counts["rename"] + counts["linkat"], 0, counts)

    def test_every_container_and_command(self):
        jobs = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
            for section, name in CASES:
                for command, value in COMMANDS:
                    jobs[(name, command)] = pool.submit(sweep, self.library, section, name, command, value)
        for (name, command), job in jobs.items():
            with self.subTest(fixture=name, command=command):
                counts, problems = job.result()
                if problems:
                    self.fail("%d problems (calls of a clean run: %s):\n%s"
                              % (len(problems), dict(counts), "\n".join(problems[:10])))


if __name__ == "__main__":
    unittest.main()
