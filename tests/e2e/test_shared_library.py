"""End to end, as a shared library is set up: a folder of the group (setgid
2775, sticky 3775, or 0775 without setgid) holding tracks of one owner, some
the group may write (0664), some it may only read (0644); a member of the
group; an outsider; root. A save in place that stopped half-way leaves a mark
on the track naming its journal; whatever a member who may not write the
track puts at that name (a journal of his own making, another file of the
owner's that he overwrote and renamed, a link, a FIFO, a folder, nothing),
the owner's and root's next runs finish the genuine save or refuse, naming
the journal, and never write a byte he chose; a member's own interrupted
save is finished by the owner or root; files at journal names with no mark
are never carried out. Root does not follow a link that another user could
have planted. (Runs as root; other users through setpriv.)"""
import hashlib
import os
import shutil
import stat
import struct
import subprocess
import tempfile
import unittest

from harness import WRITER, WriterTestCase, fixture, read_bytes, run_writer, state_home_of

ROOT = os.geteuid() == 0
OWNER, GROUP, MEMBER, OUTSIDER = 4242, 4243, 4244, 4245
MARK = "user.corvid-tag-writer.save"
EVIL = b"EVIL-BYTES"


def crafted_journal(path, at=0):
    """A journal of the writer's layout that writes EVIL at `at` of the track at `path`."""
    st = os.stat(path)
    steps = [(2, 0, at, len(EVIL))]
    data_offset = 128 + 32 * len(steps)
    fields = [st.st_dev, st.st_ino, 0, st.st_size, st.st_size, 4096, data_offset, data_offset + len(EVIL), 1]
    head = bytearray(b"CVJRNL02" + b"".join(struct.pack("<Q", f) for f in fields))
    head += bytes(128 - len(head))
    for step in steps:
        head += struct.pack("<QQQQ", *step)
    return bytes(head) + EVIL


def marked_journal(path):
    """The journal that the mark on the track names, or None without a mark."""
    try:
        mark = os.getxattr(path, MARK)
    except OSError:
        return None
    (length,) = struct.unpack_from("<I", mark, 104)
    return mark[108:108 + length].decode()


def as_user(user, group=GROUP):
    return ["setpriv", f"--reuid={user}", f"--regid={group}", "--clear-groups"]


@unittest.skipUnless(ROOT and shutil.which("setpriv") and shutil.which("strace"), "needs root, setpriv and strace")
class SharedLibrary(WriterTestCase):
    def library(self, mode):
        folder = tempfile.mkdtemp(prefix="library-%o-" % mode, dir=self.tmp)
        os.chown(folder, 0, GROUP)
        os.chmod(folder, mode)
        return folder

    def track(self, folder, name, mode, owner=OWNER):
        path = os.path.join(folder, name)
        shutil.copyfile(fixture("flac_ogg", "tagged.flac"), path)
        os.chown(path, owner, GROUP)
        os.chmod(path, mode)
        return path

    def interrupted_save(self, path, user=OWNER, genre="Interrupted"):
        """A set-genre of `user` that stops after the track changed, before its mark
        comes off (the removal fails): the track is part of the way to its new
        bytes as far as any later run can tell. Returns the journal the mark names."""
        proc = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fremovexattr",
                               "-e", "inject=fremovexattr:error=EIO", *as_user(user), WRITER, "set-genre", path,
                               genre], capture_output=True, stdin=subprocess.DEVNULL, timeout=60,
                              env=dict(os.environ, XDG_STATE_HOME=state_home_of(user),
                                       # The leak check of a sanitizer build cannot run under ptrace.
                                       ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"))
        self.assertEqual(proc.returncode, 1, proc.stderr)
        self.assertIn(b"the next edit of this track finishes it", proc.stderr)
        journal = marked_journal(path)
        self.assertIsNotNone(journal)
        return journal

    def edit(self, path, user, genre="Jazz"):
        return run_writer("set-genre", path, genre, user=None if user == 0 else user,
                          group=None if user == 0 else GROUP)

    def test_what_a_member_puts_at_a_journal_name_never_reaches_a_track_he_may_only_read(self):
        def own_crafted(journal, track, folder):
            os.unlink(journal)
            with open(journal, "wb") as f:
                f.write(crafted_journal(track))
            os.chown(journal, MEMBER, GROUP)
            os.chmod(journal, 0o666)

        def owners_file_overwritten(journal, track, folder):
            # Another track of the owner's that the group may write, made a journal and renamed.
            other = self.track(folder, "other.flac", 0o664)
            with open(other, "r+b") as f:
                f.truncate(0)
                f.write(crafted_journal(track))
            os.rename(other, journal)

        def link(journal, track, folder):
            target = os.path.join(folder, "mine")
            with open(target, "wb") as f:
                f.write(crafted_journal(track))
            os.unlink(journal)
            os.symlink(target, journal)
            os.lchown(journal, MEMBER, GROUP)

        def fifo(journal, track, folder):
            os.unlink(journal)
            os.mkfifo(journal, 0o666)

        def directory(journal, track, folder):
            os.unlink(journal)
            os.mkdir(journal)

        def removed(journal, track, folder):
            os.unlink(journal)

        tamperings = [own_crafted, owners_file_overwritten, link, fifo, directory, removed]
        for mode in (0o2775, 0o3775, 0o0775):
            for tamper in tamperings:
                for victim in (OWNER, 0):
                    with self.subTest(folder="%o" % mode, tampering=tamper.__name__, run_by=victim):
                        folder = self.library(mode)
                        track = self.track(folder, "a.flac", 0o644)
                        journal = self.interrupted_save(track)
                        genuine = read_bytes(journal)
                        # In a sticky folder the member cannot take the owner's journal away
                        # or rename anything over it: the genuine save is finished.
                        tampered = not mode & stat.S_ISVTX
                        if tampered:
                            tamper(journal, track, folder)
                        before = read_bytes(track)
                        run = self.edit(track, victim)
                        after = read_bytes(track)
                        self.assertNotIn(EVIL, after)
                        if not tampered:
                            self.assertEqual(run.status, 0, run.stderr)
                            self.assertIsNone(marked_journal(track))
                            continue
                        self.assertEqual(run.status, 1, run.stdout)
                        self.assertIn(journal.encode(), run.stderr)
                        self.assertEqual(after, before)
                        self.assertEqual(marked_journal(track), journal)
                        # Every later run refuses too, get included: the track is never called sound.
                        got = run_writer("get", track)
                        self.assertEqual(got.status, 1)
                        self.assertIn(journal.encode(), got.stderr)
                        # Put back, the genuine journal finishes the save.
                        if os.path.isdir(journal) and not os.path.islink(journal):
                            os.rmdir(journal)
                        elif os.path.lexists(journal):
                            os.unlink(journal)
                        with open(journal, "wb") as f:
                            f.write(genuine)
                        again = self.edit(track, victim)
                        self.assertEqual(again.status, 0, again.stderr)
                        self.assertIsNone(marked_journal(track))
                        got = run_writer("get", track)
                        self.assertEqual(got.result["genre"], "Jazz")

    def test_files_at_journal_names_without_a_mark_are_never_carried_out(self):
        folder = self.library(0o2775)
        track = self.track(folder, "a.flac", 0o644)
        st = os.stat(track)
        for suffix in ("abcdef", "ZZZZZZ"):
            name = os.path.join(folder, ".corvid-journal-%d-%d-%s" % (st.st_dev, st.st_ino, suffix))
            with open(name, "wb") as f:
                f.write(crafted_journal(track))
            os.chown(name, MEMBER, GROUP)
        for user in (OWNER, 0):
            run = self.edit(track, user, genre="Jazz %d" % user)
            self.assertEqual(run.status, 0, run.stderr)
            self.assertNotIn(EVIL, read_bytes(track))
        self.assertEqual(run_writer("get", track).result["genre"], "Jazz 0")

    def test_what_a_member_puts_at_temporary_file_names_is_neither_followed_nor_written(self):
        # Every name a save makes beside the track but the journal's (above): the new file's
        # ".<track>.corvid-XXXXXX". The lock is taken on the track itself: no file of its own.
        keywords = ", ".join("keyword %d" % i for i in range(300))  # past the padding: a new file
        for mode in (0o2775, 0o3775, 0o0775):
            for user in (OWNER, 0):
                for args in (["set-genre", "Jazz"], ["set-tags", keywords]):
                    with self.subTest(folder="%o" % mode, run_by=user, command=args[0]):
                        folder = self.library(mode)
                        track = self.track(folder, "a.flac", 0o664)
                        other = self.track(folder, "b.flac", 0o644)
                        other_bytes = read_bytes(other)
                        planted = {}
                        for suffix, kind in (("Own666", "file"), ("LinkTo", "link"), ("FifoXX", "fifo"),
                                             ("Folder", "folder")):
                            name = os.path.join(folder, ".a.flac.corvid-" + suffix)
                            if kind == "file":
                                with open(name, "wb") as f:
                                    f.write(EVIL)
                                os.chmod(name, 0o666)
                            elif kind == "link":
                                os.symlink(other, name)
                            elif kind == "fifo":
                                os.mkfifo(name, 0o666)
                            else:
                                os.mkdir(name)
                            os.lchown(name, MEMBER, GROUP)
                            planted[name] = kind
                        run = self.edit(track, user) if args[0] == "set-genre" else run_writer(
                            "set-tags", track, keywords, user=None if user == 0 else user,
                            group=None if user == 0 else GROUP)
                        self.assertEqual(run.status, 0, run.stderr)
                        self.assertNotIn(EVIL, read_bytes(track))
                        self.assertEqual(read_bytes(other), other_bytes)  # the link was not written through
                        for name, kind in planted.items():  # another user's: left where they are
                            self.assertTrue(os.path.lexists(name), name)
                        self.assertEqual(os.stat(track).st_uid, OWNER)

    def test_a_members_interrupted_save_is_finished_by_the_owner_or_root(self):
        for mode in (0o0775, 0o2775, 0o3775):
            for finisher in (OWNER, 0):
                with self.subTest(folder="%o" % mode, finisher=finisher):
                    folder = self.library(mode)
                    track = self.track(folder, "a.flac", 0o664)
                    journal = self.interrupted_save(track, user=MEMBER, genre="Member")
                    self.assertEqual(os.stat(journal).st_uid, MEMBER)
                    self.assertFalse(os.stat(journal).st_mode & (stat.S_IWGRP | stat.S_IWOTH))
                    run = self.edit(track, finisher, genre="Owner")
                    self.assertEqual(run.status, 0, run.stderr)
                    self.assertIsNone(marked_journal(track))
                    self.assertEqual(run_writer("get", track).result["genre"], "Owner")

    def test_a_save_whose_journal_is_in_a_private_state_folder_is_seen_by_everyone(self):
        # The folder takes no new file from the member: his journal goes to his state folder.
        folder = os.path.join(self.tmp, "owners")
        os.mkdir(folder)
        os.chown(folder, OWNER, GROUP)
        os.chmod(folder, 0o755)
        track = self.track(folder, "a.flac", 0o664)
        journal = self.interrupted_save(track, user=MEMBER, genre="Member")
        self.assertTrue(journal.startswith(state_home_of(MEMBER)))
        os.chmod(os.path.dirname(journal), 0o700)
        before = read_bytes(track)
        # The owner cannot read it: her runs refuse, naming it, and the track stays as it is.
        for args in (["set-rating", track, "4"], ["get", track]):
            run = run_writer(*args, user=OWNER, group=GROUP)
            self.assertEqual(run.status, 1, run.stdout)
            self.assertIn(journal.encode(), run.stderr)
            self.assertEqual(read_bytes(track), before)
        # Root can: its get finishes the member's save and reads the new track.
        got = run_writer("get", track)
        self.assertEqual(got.status, 0, got.stderr)
        self.assertEqual(got.result["genre"], "Member")
        self.assertIsNone(marked_journal(track))

    def test_root_does_not_follow_a_link_another_user_planted(self):
        folder = self.library(0o2775)
        private = os.path.join(self.tmp, "outsider")
        os.mkdir(private)
        os.chown(private, OUTSIDER, OUTSIDER)
        os.chmod(private, 0o700)
        secret = self.track(private, "secret.flac", 0o600, owner=OUTSIDER)
        before = read_bytes(secret)
        track = os.path.join(folder, "a.flac")
        os.symlink(secret, track)
        os.lchown(track, MEMBER, GROUP)
        for args in (["set-genre", track, "Jazz"], ["get", track]):
            run = run_writer(*args)
            self.assertEqual(run.status, 1, run.stdout)
            self.assertIn(track.encode(), run.stderr)
        self.assertEqual(read_bytes(secret), before)
        # A link of root's own, or of the file's owner, is followed as ever.
        os.lchown(track, OUTSIDER, OUTSIDER)
        self.assertEqual(run_writer("set-genre", track, "Jazz").status, 0)


if __name__ == "__main__":
    unittest.main()
