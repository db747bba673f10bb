"""End to end: real journals of every container, damaged. A save in place is
cut short after its mark is on the track and before its steps are done (every
kernel copy into the track fails); then its journal is changed, byte by byte
at places spread over it, cut short at several lengths, swapped for an older
journal of the same track or for another track's. Each such journal is
refused, by an edit and by `get` alike, naming the journal, the track left
as it was and the mark kept; put back, the genuine journal is finished by
the next edit into exactly the track a clean run makes, which the readers of
its format accept."""
import hashlib
import os
import shutil
import struct
import subprocess
import unittest

import independent
from cases import TAGGED_TRACKS
from harness import WRITER, WriterTestCase, fixture, read_bytes, run_writer

MARK = "user.corvid-tag-writer.save"


def marked_journal(path):
    try:
        mark = os.getxattr(path, MARK)
    except OSError:
        return None, 0
    (sealed,) = struct.unpack_from("<Q", mark, 8)
    (length,) = struct.unpack_from("<I", mark, 104)
    return mark[108:108 + length].decode(), sealed


def positions(sealed):
    """Places to change: the header's fields, the first steps, and spread over the rest."""
    spread = {sealed * k // 24 for k in range(24)}
    return sorted({0, 7, 8, 40, 71, 72, 127, 128, 140, sealed - 1} | spread)


@unittest.skipUnless(shutil.which("strace"), "needs strace to cut a save short")
class DamagedJournals(WriterTestCase):
    def cut_short(self, path, genre):
        """set-genre on `path`, every kernel copy into a file failing: the save
        is marked and stops before its steps are done."""
        proc = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=copy_file_range",
                               "-e", "inject=copy_file_range:error=EIO", WRITER, "set-genre", path, genre],
                              capture_output=True, stdin=subprocess.DEVNULL, timeout=60,
                              # The leak check of a sanitizer build cannot run under ptrace.
                              env=dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"))
        return proc

    def test_every_container(self):
        exercised = []
        for section, name in TAGGED_TRACKS:
            with self.subTest(track=name):
                source = fixture(section, name)
                clean = self.copy(source, "clean-" + name)
                if run_writer("set-genre", clean, "Jazz").status != 0:
                    continue  # a track this command refuses (raw AAC on the MP4 road)
                older_source = self.copy(source, "older-" + name)
                path = self.copy(source, name)
                # A second name keeps every save of the track in place.
                os.link(path, os.path.join(self.tmp, "link-" + name))
                proc = self.cut_short(path, "Jazz")
                journal, sealed = marked_journal(path)
                if journal is None:
                    self.assertEqual(proc.returncode, 0, proc.stderr)  # nothing was left to cut short
                    continue
                self.assertIn(b"the next edit of this track finishes it", proc.stderr)
                genuine = read_bytes(journal)
                half_done = read_bytes(path)
                # An older journal of this track: another save of it, cut short and then finished.
                os.link(older_source, os.path.join(self.tmp, "link-older-" + name))
                self.cut_short(older_source, "Older")
                other_journal, _ = marked_journal(older_source)
                self.assertIsNotNone(other_journal)
                others = read_bytes(other_journal)

                damaged = []
                for at in positions(sealed):
                    flipped = bytearray(genuine)
                    flipped[at] ^= 1 << (at % 8)
                    damaged.append(("byte %d changed" % at, bytes(flipped)))
                for length in sorted({0, 1, 100, sealed // 2, sealed - 1}):
                    damaged.append(("cut to %d bytes" % length, genuine[:length]))
                damaged.append(("another track's journal", others))
                for what, data in damaged:
                    with open(journal, "wb") as f:
                        f.write(data)
                    for args in (["set-rating", path, "3"], ["get", path]):
                        run = run_writer(*args)
                        self.assertEqual(run.status, 1, "%s: %s carried out" % (what, args[0]))
                        self.assertIn(journal.encode(), run.stderr, what)
                        self.assertEqual(read_bytes(path), half_done, what)
                        self.assertEqual(marked_journal(path)[0], journal, what)

                with open(journal, "wb") as f:
                    f.write(genuine)
                got = run_writer("get", path)
                self.assertEqual(got.status, 0, got.stderr)
                self.assertEqual(got.result["genre"], "Jazz")
                self.assertEqual(hashlib.sha256(read_bytes(path)).digest(),
                                 hashlib.sha256(read_bytes(clean)).digest())
                self.assertIsNone(marked_journal(path)[0])
                independent.assert_clean_edit(self, source, path)
                exercised.append(name)
        # Every container's save in place was cut short (the MP4 road refuses raw AAC).
        self.assertEqual(len(exercised), len(TAGGED_TRACKS) - 1, exercised)


if __name__ == "__main__":
    unittest.main()
