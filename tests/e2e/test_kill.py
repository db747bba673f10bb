"""End to end: `kill -9` at many moments of saves on every route. A save in
place leaves a journal that the next run finishes, whatever command it runs;
a save through a new file renames it over the track in one step. So after
the next run of the same edit the track is exactly the edited track, the
audio byte for byte, and the format's own tool finds it sound; nothing is
left beside it.

Routes: a new file renamed over the track; a clone (XFS with reflinks, root
only); in place because of a second hard link (the audio moves, and an edit
that fits its room); in place because the writer is a group member who does
not own the track and cannot give a new file its owner (root only).

A power cut (XFS shut down without flushing its log) during saves in place:
what the writer flushed is all that is left, and it is enough (root only)."""
import os
import random
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness import WriterTestCase, WRITER, state_home_of
from test_safe_save import Mount, long_mp3, sha256

ROOT = os.geteuid() == 0
# The group-shared library: the owner, the group, and the server, a member of the group.
LIBRARY_OWNER, LIBRARY_GROUP, SERVER = 4242, 4243, 4244


def noise_flac(path, seconds, seed):
    """A FLAC file of `seconds` of stereo noise (it hardly compresses), made by flac."""
    rng = random.Random(seed)
    raw = rng.randbytes(seconds * 44100 * 4)
    subprocess.run(["flac", "-0", "--silent", "--force-raw-format", "--endian=little", "--sign=signed",
                    "--channels=2", "--bps=16", "--sample-rate=44100", "-o", path, "-"],
                   input=raw, check=True)
    return path


def flac_is_sound(path):
    return subprocess.run(["flac", "-t", "--silent", path], capture_output=True).returncode == 0


class KillOnEveryRoute(WriterTestCase):
    attempts = 8

    def kill_sweep(self, source, path, args, user=None, prepare=None, sound=None):
        """Times a clean run of `args` on a copy of `source` at `path`: the whole run,
        and the part from its first write to the track to its end. Then kills runs,
        every other one at a random moment of the whole run, the others at a moment
        of that last part, counted from when the track is seen changing (the first
        of these at once), so that kills land on the track's writes however long
        the run takes to get there. After each, the same edit run again must give
        exactly the cleanly edited track. Returns how many kills left the track
        neither the old nor the new one."""
        prefix = ["setpriv", f"--reuid={user}", f"--regid={LIBRARY_GROUP}", "--clear-groups"] if user else []
        command = prefix + [WRITER, *args]

        def fresh():
            shutil.copyfile(source, path)
            if prepare:
                prepare(path)

        env = dict(os.environ, XDG_STATE_HOME=state_home_of(user)) if user else None

        def run():
            return subprocess.run(command, capture_output=True, stdin=subprocess.DEVNULL, timeout=300, env=env)

        def start():
            return subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                    stdin=subprocess.DEVNULL, env=env)

        def wait_for_write(proc, before):
            """Waits until the track's size or times change, or the run ends; True on a change."""
            while proc.poll() is None:
                now = os.stat(path)
                if (now.st_size, now.st_mtime_ns, now.st_ctime_ns) != before:
                    return True
                time.sleep(0.0002)
            return False

        def stamp():
            now = os.stat(path)
            return now.st_size, now.st_mtime_ns, now.st_ctime_ns

        fresh()
        before = stamp()
        started = time.monotonic()
        proc = start()
        wrote = wait_for_write(proc, before)
        writing_from = time.monotonic()
        _, stderr = proc.communicate(timeout=300)
        ended = time.monotonic()
        took, writing = ended - started, (ended - writing_from if wrote else 0.0)
        self.assertEqual(proc.returncode, 0, stderr)
        new = sha256(path)
        self.assertNotEqual(new, sha256(source))
        rng = random.Random(len(path) + len(args))
        killed_mid_save = 0
        for attempt in range(self.attempts):
            fresh()
            before = stamp()
            proc = start()
            if attempt % 2 == 0 or not writing:
                time.sleep(rng.uniform(0.002, took * 1.1))
            elif wait_for_write(proc, before):
                time.sleep(0 if attempt == 1 else rng.uniform(0, writing))
            proc.send_signal(signal.SIGKILL)
            proc.communicate()
            status = proc.returncode
            killed_mid_save += status != 0 and sha256(path) not in (sha256(source), new)
            again = run()
            with self.subTest(attempt=attempt, killed_status=status):
                self.assertEqual(again.returncode, 0, again.stderr)
                self.assertEqual(sha256(path), new)
                if sound:
                    self.assertTrue(sound(path))
                self.assertEqual(sorted(os.listdir(os.path.dirname(path))), sorted(self.expected_names(path)))
        return killed_mid_save

    def hard_linked_track(self, name):
        """A track's path in a folder of its own; link_elsewhere gives it a second name outside it."""
        folder = os.path.join(self.tmp, "work")
        os.mkdir(folder)
        return os.path.join(folder, name)

    def link_elsewhere(self, path):
        other = os.path.join(self.tmp, "other-name.flac")
        if os.path.exists(other):
            os.unlink(other)
        os.link(path, other)

    def expected_names(self, path):
        return [os.path.basename(path)] + getattr(self, "extra_names", [])

    def test_new_file_renamed_over_the_track(self):
        source = long_mp3(os.path.join(self.tmp, "source.bin"), 24)
        folder = os.path.join(self.tmp, "work")
        os.mkdir(folder)
        path = os.path.join(folder, "long.mp3")
        self.kill_sweep(source, path, ["set-rating", path, "4"])

    def test_in_place_with_a_hard_link_moving_the_audio(self):
        source = noise_flac(os.path.join(self.tmp, "source.flac"), 150, seed=1)
        path = self.hard_linked_track("long.flac")
        keywords = ", ".join("keyword %d" % i for i in range(1500))  # past any padding: the audio moves
        mid = self.kill_sweep(source, path, ["set-tags", path, keywords], prepare=self.link_elsewhere,
                              sound=flac_is_sound)
        self.assertGreater(mid, 0, "no kill landed while the audio was moving")

    def test_in_place_with_a_hard_link_an_edit_that_fits(self):
        source = noise_flac(os.path.join(self.tmp, "source.flac"), 60, seed=2)
        path = self.hard_linked_track("a.flac")
        self.kill_sweep(source, path, ["set-genre", path, "Jazz"], prepare=self.link_elsewhere, sound=flac_is_sound)

    @unittest.skipUnless(ROOT, "needs root to make a library of another owner")
    def test_in_place_as_a_group_member_who_does_not_own_the_track(self):
        source = noise_flac(os.path.join(self.tmp, "source.flac"), 150, seed=3)
        folder = os.path.join(self.tmp, "library")
        os.mkdir(folder)
        os.chown(self.tmp, LIBRARY_OWNER, LIBRARY_GROUP)
        os.chmod(self.tmp, 0o755)
        os.chown(folder, LIBRARY_OWNER, LIBRARY_GROUP)
        os.chmod(folder, 0o2775)
        path = os.path.join(folder, "long.flac")
        keywords = ", ".join("keyword %d" % i for i in range(1500))

        def share(p):
            os.chown(p, LIBRARY_OWNER, LIBRARY_GROUP)
            os.chmod(p, 0o664)

        mid = self.kill_sweep(source, path, ["set-tags", path, keywords], user=SERVER, prepare=share,
                              sound=flac_is_sound)
        self.assertGreater(mid, 0, "no kill landed while the audio was moving")
        self.assertEqual(os.stat(path).st_uid, LIBRARY_OWNER)

    @unittest.skipUnless(ROOT and shutil.which("mkfs.xfs"), "needs root and mkfs.xfs (xfsprogs)")
    def test_on_a_file_system_with_reflinks(self):
        mount = Mount(self, "-t", "xfs", "-o", "loop", image_size=400 << 20)
        source = noise_flac(os.path.join(self.tmp, "source.flac"), 60, seed=4)
        path = os.path.join(mount.folder, "a.flac")
        keywords = ", ".join("keyword %d" % i for i in range(1500))
        self.kill_sweep(source, path, ["set-tags", path, keywords], sound=flac_is_sound)


@unittest.skipUnless(ROOT and shutil.which("mkfs.xfs") and shutil.which("xfs_io"),
                     "needs root, mkfs.xfs and xfs_io (xfsprogs)")
class PowerCutDuringSaves(WriterTestCase):
    """A power cut during a save in place: XFS on a loop device shut down
    without flushing its log, so only what the writer flushed is left. The
    journal and its name in the folder are flushed before the mark names it,
    and the track before the mark goes, so after the cut a track without a
    mark is exactly the old one or the new one, and one with a mark has its
    journal. Either way the next run of the same edit leaves exactly the
    cleanly edited track under both its names, sound, with nothing beside it."""
    attempts = 10

    def setUp(self):
        super().setUp()
        self.mount = Mount(self, "-t", "xfs", "-o", "loop", image_size=400 << 20)
        self.track = os.path.join(self.mount.folder, "work", "long.flac")
        self.other = os.path.join(self.mount.folder, "other", "long.flac")  # forces the save in place
        os.mkdir(os.path.dirname(self.track))
        os.mkdir(os.path.dirname(self.other))

    def fresh(self, source):
        for path in (self.track, self.other):
            if os.path.exists(path):
                os.unlink(path)
        shutil.copyfile(source, self.track)
        os.link(self.track, self.other)
        subprocess.run(["sync", "-f", self.mount.folder], check=True)  # the old track outlives any cut

    def stamp(self):
        now = os.stat(self.track)
        return now.st_size, now.st_mtime_ns, now.st_ctime_ns

    def wait_for_write(self, proc, before):
        """Waits until the track's size or times change (the mark changes its ctime), or the run ends."""
        while proc.poll() is None:
            if self.stamp() != before:
                return True
            time.sleep(0.0002)
        return False

    def started(self, command, **streams):
        """A process that is killed, if still running, before the file system goes."""
        proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **streams)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        return proc

    def cutter(self):
        """xfs_io open on the file system and waiting for a command, so that the
        cut lands when it is sent, not once a new process gets going."""
        return self.started(["xfs_io", "-x", self.mount.folder], stdin=subprocess.PIPE)

    def power_cut_and_mount_again(self, cutter, proc):
        cutter.stdin.write(b"shutdown\n")  # without -f: the log is not flushed, as in a power cut
        cutter.stdin.flush()
        _, stderr = cutter.communicate(timeout=60)
        self.assertEqual((cutter.returncode, stderr), (0, b""))
        if proc.poll() is None:
            proc.kill()
        proc.communicate()
        if subprocess.run(["umount", self.mount.folder], capture_output=True).returncode != 0:
            subprocess.run(["umount", "-l", self.mount.folder], check=True)
        mounted = subprocess.run(["mount", "-t", "xfs", "-o", "loop", self.mount.image, self.mount.folder],
                                 capture_output=True)
        self.assertEqual(mounted.returncode, 0, mounted.stderr)

    def marked(self):
        try:
            os.getxattr(self.track, "user.corvid-tag-writer.save")
            return True
        except OSError:
            return False

    def cut_sweep(self, source, args):
        """Times a clean run, then cuts the power during runs of the same edit, every
        other one at a random moment of the whole run, the others at a moment from
        when the track is seen changing to the end (the first of these at once).
        Returns how many cuts left the track marked."""
        command = [WRITER, *args]

        def start():
            return self.started(command, stdin=subprocess.DEVNULL)

        self.fresh(source)
        old, before = sha256(self.track), self.stamp()
        started = time.monotonic()
        proc = start()
        wrote = self.wait_for_write(proc, before)
        writing_from = time.monotonic()
        _, stderr = proc.communicate(timeout=300)
        ended = time.monotonic()
        took, writing = ended - started, (ended - writing_from if wrote else 0.0)
        self.assertEqual(proc.returncode, 0, stderr)
        new = sha256(self.track)
        self.assertNotEqual(new, old)
        rng = random.Random(args[0])
        cuts_on_a_marked_track = 0
        for attempt in range(self.attempts):
            cutter = self.cutter()
            self.fresh(source)
            before = self.stamp()
            proc = start()
            if attempt % 2 == 0 or not writing:
                time.sleep(rng.uniform(0.002, took * 1.1))
            elif self.wait_for_write(proc, before):
                time.sleep(0 if attempt == 1 else rng.uniform(0, writing))
            self.power_cut_and_mount_again(cutter, proc)
            marked = self.marked()
            cuts_on_a_marked_track += marked
            with self.subTest(attempt=attempt, status=proc.returncode, marked=marked):
                if not marked:
                    self.assertIn(sha256(self.track), (old, new), "a track without a mark is neither old nor new")
                again = subprocess.run(command, capture_output=True, stdin=subprocess.DEVNULL, timeout=300)
                self.assertEqual(again.returncode, 0, again.stderr)
                self.assertEqual(sha256(self.track), new)
                self.assertTrue(flac_is_sound(self.track))
                self.assertTrue(os.path.samefile(self.track, self.other))
                self.assertEqual(sha256(self.other), new)
                self.assertEqual(os.listdir(os.path.dirname(self.track)), ["long.flac"])
                self.assertEqual(os.listdir(os.path.dirname(self.other)), ["long.flac"])
        return cuts_on_a_marked_track

    def test_moving_the_audio(self):
        source = noise_flac(os.path.join(self.tmp, "source.flac"), 150, seed=5)
        keywords = ", ".join("keyword %d" % i for i in range(1500))  # past any padding: the audio moves
        marked = self.cut_sweep(source, ["set-tags", self.track, keywords])
        self.assertGreater(marked, 0, "no cut landed while the audio was moving")

    def test_an_edit_that_fits(self):
        source = noise_flac(os.path.join(self.tmp, "source.flac"), 60, seed=6)
        self.cut_sweep(source, ["set-genre", self.track, "Jazz"])


if __name__ == "__main__":
    unittest.main()
