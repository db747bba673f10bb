"""End to end: the one line a run prints, when it cannot be printed or when the
path in it holds odd bytes. A result line that cannot be written is a failure
(exit 1, an error line) whose line says whether the edit was saved (it is,
and mutagen reads it); with standard output closed nothing is edited at all
(the track would otherwise be the file the line goes to); a path with a line
break or a terminal escape gives one error line with those characters escaped."""
import json
import os
import subprocess

import mutagen

import independent
from harness import WRITER, WriterTestCase, fixture, read_bytes


class OutputLines(WriterTestCase):
    def test_a_result_line_that_cannot_be_written_says_whether_the_edit_was_saved(self):
        # Standard output on a full device, or a pipe whose reader went away:
        # exit 1 (the host got no line), and an edit is on disk all the same.
        saved = "The edit was saved, but its result line could not be written to standard output: "
        not_saved = "Unable to write the result line to standard output: "
        batch = ("Unable to write a line to standard output; the batch was stopped, and edits whose lines are "
                 "missing may have been saved: ")
        for output in ("full", "pipe"):
            cause = "No space left on device (os error 28)" if output == "full" else "Broken pipe (os error 32)"
            for argv, line, genre in ((["set-genre", "Jazz"], saved, "Jazz"), (["get"], not_saved, "Electronic"),
                                      (["batch"], batch, "Soul")):
                with self.subTest(output=output, command=argv[0]):
                    path = self.copy(fixture("mpeg", "id3v24.mp3"))
                    request = None
                    if argv == ["batch"]:
                        request = ('{"command":"set-genre","path":%s,"value":"Soul"}\n' % json.dumps(path)).encode()
                        args = argv
                    else:
                        args = [argv[0], path] + argv[1:]
                    run = self.run_with_unwritable_output(output, args, request)
                    self.assertEqual((run.returncode, run.stderr.decode()), (1, line + cause + "\n"))
                    self.assertEqual(mutagen.File(path)["TCON"].text, [genre])
                    self.assertEqual(independent.audio_md5(path), independent.audio_md5(
                        fixture("mpeg", "id3v24.mp3")))

    def run_with_unwritable_output(self, output, args, request):
        if output == "full":
            with open("/dev/full", "wb") as full:
                return subprocess.run([WRITER] + args, stdout=full, stderr=subprocess.PIPE, input=request,
                                      stdin=None if request else subprocess.DEVNULL, timeout=60)
        reader, writer = os.pipe()
        os.close(reader)
        try:
            return subprocess.run([WRITER] + args, stdout=writer, stderr=subprocess.PIPE, input=request,
                                  stdin=None if request else subprocess.DEVNULL, timeout=60)
        finally:
            os.close(writer)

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
