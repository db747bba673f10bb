"""End to end: paths that name something other than a regular file. A FIFO, a
character device or a socket is refused at once with one error line (opening
a FIFO for reading would otherwise wait for a writer forever), whatever its
name; a folder keeps its system error."""
import os
import socket
import stat
import subprocess
import unittest

from harness import WRITER, WriterTestCase

ROOT = os.geteuid() == 0
COMMANDS = [("set-genre", "Rock"), ("set-bpm", "120"), ("set-rating", "3"), ("set-tags", "Vinyl")]


class NotARegularFile(WriterTestCase):
    def run_quickly(self, command, path, value):
        # A hang is the fault under test: a short timeout fails the test instead of the suite.
        try:
            return subprocess.run([WRITER, command, path, value], capture_output=True, stdin=subprocess.DEVNULL,
                                  timeout=5)
        except subprocess.TimeoutExpired:
            self.fail("%s on %s did not return" % (command, os.path.basename(path)))

    def assert_refused(self, path, kind):
        for command, value in COMMANDS:
            with self.subTest(track=os.path.basename(path), command=command):
                run = self.run_quickly(command, path, value)
                self.assertEqual(run.returncode, 1, run.stdout)
                self.assertEqual(run.stdout, b"")
                self.assertEqual(run.stderr.count(b"\n"), 1, run.stderr)
                # The roads that open for writing first name the path, as for a folder.
                self.assertTrue(run.stderr.endswith(b"Not a regular file\n"), run.stderr)
                self.assertTrue(kind(os.lstat(path).st_mode) or os.path.islink(path), "the track was replaced")

    def test_fifos(self):
        for name in ("x.mp3", "x.m4a", "x.flac", "x.ogg", "fifo.xyz"):
            path = os.path.join(self.tmp, name)
            os.mkfifo(path)
            self.assert_refused(path, stat.S_ISFIFO)
        self.assertEqual(sorted(os.listdir(self.tmp)), ["fifo.xyz", "x.flac", "x.m4a", "x.mp3", "x.ogg"])

    def test_character_devices(self):
        for name in ("x.mp3", "x.m4a", "x.flac", "dev.xyz"):
            link = os.path.join(self.tmp, name)
            os.symlink("/dev/null", link)
            self.assert_refused(link, stat.S_ISCHR)
        if ROOT:
            node = os.path.join(self.tmp, "null.wav")
            os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
            self.assert_refused(node, stat.S_ISCHR)
        self.assertEqual(os.stat("/dev/null").st_rdev, os.makedev(1, 3), "/dev/null was replaced")

    def test_sockets(self):
        for name in ("x.mp3", "x.opus", "sock.xyz"):
            path = os.path.join(self.tmp, name)
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            self.addCleanup(listener.close)
            listener.bind(path)
            listener.listen(1)
            self.assert_refused(path, stat.S_ISSOCK)

    def test_a_folder_keeps_its_system_error(self):
        for name in ("dir.mp3", "dir.flac", "dir.wav"):
            path = os.path.join(self.tmp, name)
            os.mkdir(path)
            for command, value in COMMANDS:
                with self.subTest(track=name, command=command):
                    run = self.run_quickly(command, path, value)
                    self.assertEqual((run.returncode, run.stdout), (1, b""))
                    self.assertTrue(run.stderr.endswith(b"Is a directory (os error 21)\n"), run.stderr)
                    self.assertEqual(run.stderr.count(b"\n"), 1)
                    self.assertEqual(os.listdir(path), [])


if __name__ == "__main__":
    unittest.main()
