"""End to end: what a save keeps of the file around the tag. Hard links, symbolic
links, owner, permission bits and extended attributes come through; a folder the
writer cannot add a file to, or an owner it cannot give, makes it rewrite the
track over itself (same inode); a full disk or a kill at any moment leaves the
old track or the new one, and no stray file; a tag after the audio is written
in place. A grown tag is also saved on a loop-mounted XFS file system with
reflinks, where one can be made (as root)."""
import errno
import hashlib
import os
import random
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import independent
from harness import WriterTestCase, fixture, read_bytes, run_writer, WRITER

ROOT = os.geteuid() == 0
NOBODY = 65534


def inode(path):
    return os.stat(path).st_ino


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def long_mp3(path, megabytes, tail=b"", head=b""):
    """`head`, then MPEG frames of plain.mp3 repeated to about `megabytes`, then `tail`."""
    frames = read_bytes(fixture("mpeg", "plain.mp3"))
    with open(path, "wb") as f:
        f.write(head)
        for _ in range(megabytes * (1 << 20) // len(frames)):
            f.write(frames)
        f.write(tail)
    return path


def ape_tag_of(path):
    """The APE tag (header to footer) at the end of an MPEG file."""
    data = read_bytes(path)
    assert data[-32:-24] == b"APETAGEX"
    size = int.from_bytes(data[-20:-16], "little")
    has_header = int.from_bytes(data[-12:-8], "little") & 0x80000000
    return data[len(data) - size - (32 if has_header else 0):]


def id3v2_tag_of(path):
    """The ID3v2 tag (header, frames, padding) at the start of an MPEG file."""
    data = read_bytes(path)
    assert data[:3] == b"ID3"
    size = 0
    for b in data[6:10]:  # a synchsafe integer: seven bits a byte
        size = (size << 7) | (b & 0x7F)
    return data[:10 + size]


def genre_in_ape(path):
    return [v for k, v in independent.read_fields(path)["ape"] or [] if k.lower() == "genre"]


class Mount:
    """A file system mounted on a fresh folder for one test (root only)."""

    def __init__(self, testcase, *args, image_size=None):
        self.folder = tempfile.mkdtemp(prefix="corvid-mnt-")
        self.image = None
        if image_size is not None:
            self.image = self.folder + ".img"
            with open(self.image, "wb") as f:
                f.truncate(image_size)
        command = ["mount", *args] + ([self.image] if self.image else []) + [self.folder]
        if image_size is not None and args[:2] == ("-t", "xfs"):
            made = subprocess.run(["mkfs.xfs", "-q", "-m", "reflink=1", self.image], capture_output=True)
            if made.returncode != 0:
                self.cleanup()
                testcase.skipTest("mkfs.xfs failed: %s" % made.stderr.decode(errors="replace"))
        proc = subprocess.run(command, capture_output=True)
        if proc.returncode != 0:
            self.cleanup(mounted=False)
            testcase.skipTest("cannot mount here: %s" % proc.stderr.decode(errors="replace").strip())
        testcase.addCleanup(self.cleanup)

    def cleanup(self, mounted=True):
        if mounted:
            subprocess.run(["umount", self.folder], capture_output=True)
        shutil.rmtree(self.folder, ignore_errors=True)
        if self.image and os.path.exists(self.image):
            os.unlink(self.image)


class KeptAroundTheTag(WriterTestCase):
    """What a save keeps of the file: links, owner, bits, attributes."""

    def test_hard_links_stay_one_file(self):
        path = self.copy(fixture("mpeg", "plain.mp3"), "a.mp3")
        other = os.path.join(self.tmp, "b.mp3")
        os.link(path, other)
        before = inode(path)
        self.assert_success(run_writer("set-rating", path, "4"), path, rating=4, rating_raw=204)
        self.assertEqual(inode(path), before)
        self.assertEqual(inode(other), before)
        self.assertEqual(os.stat(path).st_nlink, 2)
        independent.assert_clean_edit(self, fixture("mpeg", "plain.mp3"), other)
        frames = independent.read_fields(other)["id3v2"]["frames"]
        self.assertIn(("TXXX", "RATING", "204"), frames)
        self.assertEqual(sorted(os.listdir(self.tmp)), ["a.mp3", "b.mp3"])

    def test_symlink_stays_a_link_and_its_target_is_edited(self):
        elsewhere = tempfile.mkdtemp(prefix="corvid-e2e-target-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        target = os.path.join(elsewhere, "real.mp3")
        shutil.copyfile(fixture("mpeg", "id3v24.mp3"), target)
        link = os.path.join(self.tmp, "link.mp3")
        relative = os.path.relpath(target, self.tmp)
        os.symlink(relative, link)
        self.assert_success(run_writer("set-tags", link, "Vinyl"), link, tags="Vinyl", is_vinyl_rip=True)
        self.assertTrue(os.path.islink(link))
        self.assertEqual(os.readlink(link), relative)
        self.assertIn(("TXXX", "TAGS", "Vinyl"), independent.read_fields(target)["id3v2"]["frames"])
        independent.assert_clean_edit(self, fixture("mpeg", "id3v24.mp3"), target)
        self.assertEqual(os.listdir(self.tmp), ["link.mp3"])
        self.assertEqual(os.listdir(elsewhere), ["real.mp3"])

    def test_permission_bits_owner_and_group_come_through_a_new_file(self):
        path = self.copy(fixture("mpeg", "plain.mp3"), "a.mp3")
        os.chmod(path, 0o640)
        if ROOT:
            os.chown(path, 1234, 2345)
        before = os.stat(path)
        self.assert_success(run_writer("set-rating", path, "2"), path, rating=2, rating_raw=102)
        after = os.stat(path)
        self.assertNotEqual(after.st_ino, before.st_ino, "a grown tag goes through a new file")
        self.assertEqual(after.st_mode, before.st_mode)
        self.assertEqual((after.st_uid, after.st_gid), (before.st_uid, before.st_gid))
        independent.assert_clean_edit(self, fixture("mpeg", "plain.mp3"), path)
        self.assert_no_leftovers()

    def test_extended_attributes_come_through(self):
        path = self.copy(fixture("mpeg", "id3v23.mp3"), "a.mp3")
        try:
            os.setxattr(path, "user.corvid.where", b"crate 7")
        except OSError as e:
            if e.errno in (errno.ENOTSUP, errno.EOPNOTSUPP):
                self.skipTest("no user extended attributes on this file system")
            raise
        self.assert_success(run_writer("set-rating", path, "5"), path, rating=5, rating_raw=255)
        self.assertEqual(os.getxattr(path, "user.corvid.where"), b"crate 7")
        self.assert_no_leftovers()


class InPlaceWhereARenameWouldLoseSomething(WriterTestCase):
    """A folder that takes no new file, or an owner the writer cannot give:
    the track is rewritten over itself, same inode, nothing left over."""

    def edit_as_someone_else(self, path, user):
        before = inode(path)
        run = run_writer("set-rating", path, "3", user=user)
        self.assert_success(run, path, rating=3, rating_raw=153)
        self.assertEqual(inode(path), before, "the track was replaced, not rewritten in place")
        independent.assert_clean_edit(self, fixture("mpeg", "plain.mp3"), path)
        self.assertIn(("TXXX", "RATING", "153"), independent.read_fields(path)["id3v2"]["frames"])
        self.assertEqual(os.listdir(self.tmp), [os.path.basename(path)])

    def test_read_only_folder(self):
        path = self.copy(fixture("mpeg", "plain.mp3"), "a.mp3")
        if ROOT:  # the folder stays root's, the track becomes nobody's
            os.chown(path, NOBODY, NOBODY)
            self.edit_as_someone_else(path, NOBODY)
        else:
            os.chmod(self.tmp, 0o555)
            self.addCleanup(os.chmod, self.tmp, 0o755)
            self.edit_as_someone_else(path, None)

    @unittest.skipUnless(ROOT, "needs root to give a track to another owner")
    def test_owner_that_cannot_be_given_back(self):
        path = self.copy(fixture("mpeg", "plain.mp3"), "a.mp3")
        os.chmod(path, 0o666)  # root's, writable by all, in a folder all can write to
        os.chmod(self.tmp, 0o777)
        self.edit_as_someone_else(path, NOBODY)
        self.assertEqual(os.stat(path).st_uid, 0)


class NeverLost(WriterTestCase):
    """A save that cannot finish leaves the old track whole."""

    @unittest.skipUnless(ROOT, "needs root to mount a small file system")
    def test_full_disk_fails_and_leaves_the_old_track(self):
        mount = Mount(self, "-t", "tmpfs", "-o", "size=3m", "tmpfs")
        path = long_mp3(os.path.join(mount.folder, "long.mp3"), 2)
        before = read_bytes(path)
        run = run_writer("set-rating", path, "1")
        self.assertEqual(run.status, 1, run.stdout)
        self.assertEqual(run.stderr.decode(), "No space left on device (os error 28)\n")
        self.assertEqual(read_bytes(path), before)
        self.assertEqual(os.listdir(mount.folder), ["long.mp3"])

    def test_a_kill_at_any_moment_leaves_the_old_track_or_the_new_one(self):
        source = long_mp3(os.path.join(self.tmp, "source.bin"), 48)
        old = sha256(source)
        work = os.path.join(self.tmp, "work")
        os.mkdir(work)
        path = os.path.join(work, "long.mp3")
        shutil.copyfile(source, path)
        started = time.monotonic()
        self.assert_success(run_writer("set-rating", path, "4"), path, rating=4, rating_raw=204)
        took = time.monotonic() - started
        new = sha256(path)
        self.assertNotEqual(new, old)
        rng = random.Random(8)
        outcomes = set()
        for attempt in range(12):
            shutil.copyfile(source, path)
            proc = subprocess.Popen([WRITER, "set-rating", path, "4"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, took * 1.2))
            proc.send_signal(signal.SIGKILL)
            status = proc.wait()
            now = sha256(path)
            with self.subTest(attempt=attempt, status=status):
                self.assertIn(now, (old, new))
                if status == 0:
                    self.assertEqual(now, new)
                outcomes.add("new" if now == new else "old")
                # The new file has no name until it is linked and renamed in one
                # breath; a kill between those two leaves a complete new copy.
                for stray in set(os.listdir(work)) - {"long.mp3"}:
                    self.assertEqual(sha256(os.path.join(work, stray)), new, stray)
                    os.unlink(os.path.join(work, stray))
        self.assertIn("old", outcomes, "no kill landed before the end of a save")


class AnotherWriter(WriterTestCase):
    """A track that another program still has open for writing (a download or
    a rip into the library) is not saved over: the run fails with one line,
    the other program's bytes all arrive. (Where the system can tell: a lease
    on a track this user owns; as root, any track.)"""

    def test_a_track_still_being_written_is_left_to_its_writer(self):
        whole = read_bytes(long_mp3(os.path.join(self.tmp, "whole.bin"), 4))
        path = os.path.join(self.tmp, "download.mp3")
        with open(path, "wb") as download:
            download.write(whole[:len(whole) // 3])
            download.flush()
            before = read_bytes(path)
            run = run_writer("set-genre", path, "Jazz")
            self.assertEqual((run.status, run.stdout), (1, b""))
            self.assertEqual(run.stderr.decode(), "Another program is writing the track; nothing was saved\n")
            self.assertEqual(read_bytes(path), before)
            download.write(whole[len(whole) // 3:])
        self.assertEqual(read_bytes(path), whole)
        # Once the writer is done, the edit goes through.
        self.assert_success(run_writer("set-genre", path, "Jazz"), path, genre="Jazz")
        self.assertEqual(sorted(os.listdir(self.tmp)), ["download.mp3", "whole.bin"])


class TagAfterTheAudio(WriterTestCase):
    """A tag after the audio costs about the size of the tag, not of the file:
    it is written in place (under a journal), the audio never copied. Here an
    APE tag kept in step with the ID3v2 tag in front, which has room."""

    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_only_the_tag_and_its_journal_are_written(self):
        head = id3v2_tag_of(fixture("mpeg", "id3v24.mp3"))
        path = long_mp3(os.path.join(self.tmp, "long.mp3"), 64, head=head,
                        tail=ape_tag_of(fixture("mpeg", "ape_only.mp3")))
        before = inode(path)
        log = os.path.join(self.tmp, "calls")
        # A sanitizer's leak check cannot run under a tracer.
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        proc = subprocess.run(["strace", "-o", log, "-e", "trace=ioctl,copy_file_range,pwrite64",
                               WRITER, "set-genre", path, "Deep House"], capture_output=True, env=env)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        with open(log) as f:
            calls = f.read().splitlines()
        os.unlink(log)
        self.assertFalse(any("FICLONE" in c for c in calls), calls)
        written = sum(int(c.rsplit("= ", 1)[1]) for c in calls
                      if c.startswith("pwrite64") or c.startswith("copy_file_range"))
        self.assertLess(written, 8192, calls)
        self.assertEqual(inode(path), before)
        self.assertEqual(genre_in_ape(path), ["Deep House"])
        audio = long_mp3(os.path.join(self.tmp, "audio.mp3"), 64)
        with open(path, "rb") as f:
            f.seek(len(head))
            self.assertEqual(hashlib.sha256(f.read(os.path.getsize(audio))).hexdigest(), sha256(audio))
        os.unlink(audio)
        self.assertEqual(os.listdir(self.tmp), ["long.mp3"])


@unittest.skipUnless(ROOT and shutil.which("mkfs.xfs"), "needs root and mkfs.xfs (xfsprogs)")
class OnXfs(WriterTestCase):
    """A file system with reflinks."""

    def test_grown_tag_at_the_front_on_xfs(self):
        mount = Mount(self, "-t", "xfs", "-o", "loop", image_size=400 << 20)
        path = os.path.join(mount.folder, "a.mp3")
        shutil.copyfile(fixture("mpeg", "plain.mp3"), path)
        self.assert_success(run_writer("set-rating", path, "4"), path, rating=4, rating_raw=204)
        independent.assert_clean_edit(self, fixture("mpeg", "plain.mp3"), path)
        self.assertEqual(os.listdir(mount.folder), ["a.mp3"])


if __name__ == "__main__":
    unittest.main()
