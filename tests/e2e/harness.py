"""Runs the built tag writer on copies of fixtures and checks what it left.

Shared by the end-to-end suites of every container: each suite gives a table
of (fixture, command, value) cases and what the written file must hold.
"""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(os.path.dirname(HERE), "fixtures")
WRITER = os.environ.get("CORVID_TAG_WRITER", os.path.join(os.path.dirname(os.path.dirname(HERE)),
                                                          "build", "bin", "corvid-tag-writer"))
OWNER = os.environ.get("CORVID_POPM_OWNER", "corvid@local")

RESULT_KEYS = ["path", "rating", "rating_raw", "tags", "bpm", "genre", "is_vinyl_rip"]


class Run:
    def __init__(self, proc):
        self.status = proc.returncode
        self.stdout = proc.stdout
        self.stderr = proc.stderr

    @property
    def result(self):
        return json.loads(self.stdout)


def state_home_of(user):
    """A state folder of `user`'s own (where its journals go when a track's
    folder takes no new file), as its home would give it."""
    folder = os.path.join(tempfile.gettempdir(), "corvid-state-%d" % user)
    os.makedirs(folder, exist_ok=True)
    if os.geteuid() == 0:
        os.chown(folder, user, user)
    return folder


def run_writer(*args, user=None, group=None):
    cmd = [WRITER, *args]
    env = None
    if user is not None:  # run as another user, to meet real permission checks as root
        cmd = ["setpriv", f"--reuid={user}", f"--regid={user if group is None else group}", "--clear-groups", *cmd]
        env = dict(os.environ, XDG_STATE_HOME=state_home_of(user))
    # A hang fails the test instead of stalling the suite.
    proc = subprocess.run(cmd, capture_output=True, stdin=subprocess.DEVNULL, timeout=120, env=env)
    return Run(proc)


def cores():
    """The processors this process may run on (os.cpu_count() counts those it is kept off too)."""
    if hasattr(os, "sched_getaffinity"):
        return len(os.sched_getaffinity(0))
    return os.cpu_count() or 2


def fixture(*parts):
    return os.path.join(FIXTURES, *parts)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


# A suite run as root meets permission checks only as another user, through setpriv.
needs_setpriv = unittest.skipUnless(os.geteuid() != 0 or os.access("/usr/bin/setpriv", os.X_OK), "needs setpriv")
# The user of read-only runs: nobody when the suite runs as root (root may write anything).
OTHER_USER = 65534 if os.geteuid() == 0 else None


class WriterTestCase(unittest.TestCase):
    """A scratch folder per test, and the checks every run must pass."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="corvid-e2e-")
        os.chmod(self.tmp, 0o755)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def copy(self, source, name=None):
        target = os.path.join(self.tmp, name or os.path.basename(source))
        shutil.copyfile(source, target)
        return target

    def assert_success(self, run, path, **fields):
        """Exit 0, exactly one line on stdout holding every key in order, nothing on stderr."""
        self.assertEqual(run.status, 0, run.stderr.decode(errors="replace"))
        self.assertEqual(run.stderr, b"")
        self.assertTrue(run.stdout.endswith(b"\n") and run.stdout.count(b"\n") == 1, run.stdout)
        result = json.loads(run.stdout)
        self.assertEqual(list(result.keys()), RESULT_KEYS)
        expected = {"path": path, "rating": None, "rating_raw": None, "tags": None, "bpm": None,
                    "genre": None, "is_vinyl_rip": False}
        expected.update(fields)
        self.assertEqual(result, expected)

    def assert_failure(self, run, line, path=None, before=None):
        """Exit 1, exactly the error line on stderr, nothing on stdout; the file unchanged."""
        self.assertEqual(run.status, 1, run.stdout)
        self.assertEqual(run.stdout, b"")
        self.assertEqual(run.stderr.decode(), line + "\n")
        if path is not None and before is not None:
            self.assertEqual(read_bytes(path), before, "a failed run changed the file")
        self.assert_no_leftovers()

    def assert_failures(self, cases):
        """Each (argv, error line, path or None) run fails as assert_failure says."""
        for args, line, path in cases:
            with self.subTest(args=args):
                before = read_bytes(path) if path else None
                self.assert_failure(run_writer(*args), line, path, before)

    def assert_id3v2_written(self, command, reported, before, after, frames):
        """What each road leaves in an ID3v2 tag it writes: version 2.4; exactly the room of the
        tag it replaced (the old tag's length, or its chunk's) when the header and frames fit in
        it, whatever padding that leaves, else 1024 bytes of padding; and after set-bpm the TBPM
        frame the run reported, or none. `frames(view, id)` lists a view's frames of one id."""
        tag = after["id3v2"]
        if tag is not None:
            self.assertEqual(tag["version"][:2], (2, 4))
            room = before["id3v2"]["room"] if before["id3v2"] is not None else None
            if room is not None and tag["room"] - tag["padding"] <= room:
                self.assertEqual(tag["room"], room, "the tag left the room of the one it replaced")
            else:
                self.assertEqual(tag["padding"], 1024)
        if command == "set-bpm":
            want = [("TBPM", "", str(reported["bpm"]))] if "bpm" in reported else []
            self.assertEqual(frames(after, "TBPM"), want)

    def assert_no_leftovers(self, folder=None):
        stray = [n for n in os.listdir(folder or self.tmp) if ".corvid-" in n]
        self.assertEqual(stray, [], "temporary files were left behind")
