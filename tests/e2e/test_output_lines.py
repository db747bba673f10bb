"""End to end: the one line a run prints, when it cannot be printed or when the
path in it holds odd bytes. A result line that cannot be written is a failure
(exit 1, an error line); with standard output closed nothing is edited at all
(the track would otherwise be the file the line goes to); a path with a line
break or a terminal escape gives one error line with those characters escaped."""
import os
import subprocess

from harness import WRITER, WriterTestCase, fixture, read_bytes


class OutputLines(WriterTestCase):
    def test_a_result_line_that_cannot_be_written_fails_the_run(self):
        path = self.copy(fixture("mpeg", "id3v24.mp3"))
        with open("/dev/full", "wb") as full:
            run = subprocess.run([WRITER, "set-genre", path, "Jazz"], stdout=full, stderr=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL, timeout=60)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr.decode(),
                         "Unable to write the result line to standard output: "
                         "No space left on device (os error 28)\n")

    def test_a_reader_that_went_away_fails_the_run_with_an_error_line(self):
        path = self.copy(fixture("mpeg", "id3v24.mp3"))
        reader, writer = os.pipe()
        os.close(reader)
        try:
            run = subprocess.run([WRITER, "set-genre", path, "Jazz"], stdout=writer, stderr=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL, timeout=60)
        finally:
            os.close(writer)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr.decode(),
                         "Unable to write the result line to standard output: Broken pipe (os error 32)\n")

    def test_with_standard_output_closed_nothing_is_edited(self):
        for name, section in (("id3v24.mp3", "mpeg"), ("tagged.flac", "flac_ogg"), ("tagged_faststart.m4a", "mp4")):
            with self.subTest(track=name):
                path = self.copy(fixture(section, name))
                before = read_bytes(path)
                run = subprocess.run([WRITER, "set-genre", path, "Jazz"], stderr=subprocess.PIPE,
                                     stdin=subprocess.DEVNULL, timeout=60, pass_fds=(),
                                     preexec_fn=lambda: os.close(1))
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr.decode(), "Unable to write the result line to standard output: "
                                                      "Bad file descriptor (os error 9)\n")
                self.assertEqual(read_bytes(path), before)

    def test_control_characters_of_a_path_are_escaped_in_the_error_line(self):
        folder = os.path.join(self.tmp, "new\nline \x1b[31mred\x7f")
        os.mkdir(folder)
        path = os.path.join(folder, "missing.m4a")
        run = subprocess.run([WRITER, "set-genre", path, "Jazz"], capture_output=True, stdin=subprocess.DEVNULL,
                             timeout=60)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout, b"")
        escaped = path.replace("\n", "\\n").replace("\x1b", "\\u001b").replace("\x7f", "\\u007f")
        self.assertEqual(run.stderr.decode(),
                         "Unable to open %s for writing: No such file or directory (os error 2)\n" % escaped)
