#!/usr/bin/python3
"""The manual pages against the programs: every text a page quotes from a
program is what the program prints or holds.

    man_pages_test.py SOURCE_DIR VERSION TAG_WRITER [FOLDER_PICKER]

The pages are rendered with groff as a terminal shows them, keeping which
characters are bold and which italic (an italic text on a page stands for a
value). Checked for corvid-tag-writer(1):
- SYNOPSIS and the --help usage list the same command lines;
- --version prints the version of the build, and the page's footer names it;
- each message heading under ERRORS matches a line the program prints for a
  run made to fail that way, and each such line matches a heading;
- each bold text in the ERRORS section (causes, the library's messages, the
  example lines) is printed by one of the runs, and each run's line is on
  the page;
- the EXAMPLES, run on copies of fixtures, print what the page shows.
For NightjarFolderPicker(1): the quoted dialog texts and messages are in
the program, and the example that needs no display prints what it shows.
"""
import fcntl
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE, VERSION, WRITER = sys.argv[1], sys.argv[2], sys.argv[3]
PICKER = sys.argv[4] if len(sys.argv) > 4 else None
del sys.argv[1:]


def render(page):
    """The page as lines of (text, styles): one style letter per character,
    B bold, I italic, R roman. Lines are long enough that no paragraph wraps."""
    env = dict(os.environ, GROFF_NO_SGR="1", LC_ALL="C.UTF-8")
    out = subprocess.run(["groff", "-man", "-Tutf8", "-rLL=2000n", "-ww", page],
                         env=env, check=True, capture_output=True, text=True)
    assert out.stderr == "", out.stderr
    lines = []
    for raw in out.stdout.splitlines():
        text, styles, i = [], [], 0
        while i < len(raw):
            if i + 2 < len(raw) and raw[i + 1] == "\b":
                italic = raw[i] == "_" and raw[i + 2] != "_"
                text.append(raw[i + 2])
                styles.append("I" if italic else "B")
                i += 3
            else:
                text.append(raw[i])
                styles.append(" " if raw[i] == " " else "R")
                i += 1
        lines.append(("".join(text), "".join(styles)))
    return lines


def section(lines, name):
    """The lines of one section, without its heading."""
    start = next(i for i, (text, _) in enumerate(lines) if text == name)
    end = next((i for i in range(start + 1, len(lines))
                if lines[i][0] and not lines[i][0][0].isspace()), len(lines))
    return lines[start + 1:end]


def phrases(line, style):
    """The runs of one style, spaces inside them included."""
    text, styles = line
    return [text[m.start():m.end()] for m in re.finditer(f"{style}(?:[{style} ]*{style})?", styles)]


def template(line):
    """A heading as a pattern: bold text literal, each italic run any text."""
    text, styles = line
    indent = len(text) - len(text.lstrip())
    text, styles = text.strip(), styles[indent:indent + len(text.strip())]
    pattern = ""
    for m in re.finditer(r"I+|[^I]+", styles):
        chunk = text[m.start():m.end()]
        pattern += ".+" if m.group().startswith("I") else re.escape(chunk)
    return re.compile(pattern)


def flat(lines):
    return "\n".join(re.sub(r"\s+", " ", text).strip() for text, _ in lines)


def run(argv, env=None):
    return subprocess.run(argv, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                          env=env, timeout=120)


FIXTURES = os.path.join(SOURCE, "tests", "fixtures")


class TagWriterPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lines = render(os.path.join(SOURCE, "man", "corvid-tag-writer.1"))
        cls.work = tempfile.mkdtemp()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def test_synopsis_is_the_usage(self):
        synopsis = [text.strip() for text, _ in section(self.lines, "SYNOPSIS") if text.strip()]
        for word in ("--help", "-h"):
            usage = run([WRITER, word])
            self.assertEqual((usage.returncode, usage.stderr), (0, ""), word)
            listed = [line.strip() for line in usage.stdout.splitlines()
                      if line.strip().startswith("corvid-tag-writer ")]
            self.assertEqual(listed, synopsis, word)

    def test_version_is_the_build_and_the_page(self):
        version = run([WRITER, "--version"])
        self.assertEqual((version.returncode, version.stdout, version.stderr),
                         (0, f"corvid-tag-writer {VERSION}\n", ""))
        for page in ("corvid-tag-writer.1", "NightjarFolderPicker.1"):
            with open(os.path.join(SOURCE, "man", page), encoding="utf-8") as f:
                self.assertIn(f'"corvid-tools {VERSION}"', f.readline(), page)

    def error_runs(self):
        """Runs that fail in every way the ERRORS section names, with their
        error lines; paths are written as the page writes them (/music/...).
        A run whose result line cannot be written has saved its edit: those
        runs come last, after the runs that must find the track as it was."""
        music = os.path.join(self.work, "errors", "music")
        os.makedirs(music, exist_ok=True)
        shutil.copy(os.path.join(FIXTURES, "mpeg", "id3v24.mp3"), os.path.join(music, "b.mp3"))
        shutil.copy(os.path.join(FIXTURES, "mpeg", "id3v24.mp3"), os.path.join(music, "mp3.flac"))
        shutil.copy(os.path.join(FIXTURES, "mpeg", "id3v24.mp3"), os.path.join(music, "b.xyz"))
        os.mkfifo(os.path.join(music, "fifo.mp3"))
        shutil.copy(os.path.join(FIXTURES, "flac_ogg", "id3v2_front.flac"), os.path.join(music, "front.flac"))
        track = os.path.join(music, "b.mp3")
        argvs = [
            [], ["set-bpm"], ["bogus", track], ["SET-BPM", track],
            ["set-bpm", track, ""], ["set-bpm", track, " 120"], ["set-bpm", track, "4294967296"],
            ["set-bpm", track, "0"], ["set-rating", track], ["set-rating", track, "256"],
            ["set-rating", track, "6"],
            ["set-rating", os.path.join(music, "a.mp3"), "3"],
            ["set-genre", os.path.join(music, "a.mp3"), "Rock"],
            ["set-genre", os.path.join(music, "b.xyz"), "Rock"],
            ["set-tags", os.path.join(music, "mp3.flac"), "a"],
            ["set-genre", os.path.join(music, "front.flac"), "Rock"],
            ["set-genre", os.path.join(music, "fifo.mp3"), "Rock"],
            ["set-tags", os.path.join(music, "fifo.mp3"), "a"],
        ]
        # Another run's lock on a track: this run waits, then gives up.
        locked = os.path.join(music, "locked.mp3")
        shutil.copy(os.path.join(FIXTURES, "mpeg", "id3v24.mp3"), locked)
        holder = os.open(locked, os.O_RDONLY)
        fcntl.flock(holder, fcntl.LOCK_EX)
        argvs.append(["set-genre", locked, "Rock"])
        lines = []
        try:
            runs = [(argv, run([WRITER] + argv)) for argv in argvs]
        finally:
            os.close(holder)
        # Standard output on a full device, or closed from the start: the
        # result line cannot be written.
        with open("/dev/full", "w") as full:
            for argv, stdin in ((["set-genre", track, "Jazz"], None), (["get", track], None),
                                (["batch"], '{"command":"get","path":"%s"}\n' % track)):
                result = subprocess.run([WRITER] + argv, stdout=full, stderr=subprocess.PIPE, text=True,
                                        input=stdin, stdin=None if stdin else subprocess.DEVNULL, timeout=120)
                runs.append((argv, subprocess.CompletedProcess(argv, result.returncode, "", result.stderr)))
        closed = subprocess.run([WRITER, "set-genre", track, "Jazz"], stderr=subprocess.PIPE, text=True,
                                stdin=subprocess.DEVNULL, preexec_fn=lambda: os.close(1), timeout=120)
        runs.append((["closed", "set-genre"], subprocess.CompletedProcess([], closed.returncode, "", closed.stderr)))
        for argv, result in runs:
            self.assertEqual((result.returncode, result.stdout), (1, ""), argv)
            self.assertTrue(result.stderr.endswith("\n") and result.stderr.count("\n") == 1, argv)
            lines.append(result.stderr[:-1].replace(os.path.join(self.work, "errors"), ""))
        return lines

    def test_errors_section_quotes_the_program(self):
        errors = section(self.lines, "ERRORS")
        headings = [line for line in errors
                    if re.match(r" {7}\S", line[0]) and "R" not in line[1]]
        self.assertGreater(len(headings), 5)
        templates = [template(line) for line in headings]
        lines = self.error_runs()
        own = [line for line in lines if any(t.fullmatch(line) for t in templates)]
        for t in templates:
            self.assertTrue(any(t.fullmatch(line) for line in lines),
                            f"no run prints the heading {t.pattern!r}")
        body = [line for line in errors if line not in headings]
        quoted = [p for line in body for p in phrases(line, "B") if " " in p]
        self.assertGreater(len(quoted), 5)
        for text in quoted:
            self.assertTrue(any(text in line for line in lines), f"no run prints {text!r}")
        page = flat(self.lines)
        for line in lines:
            if line not in own:
                self.assertIn(line, page, "a failure the page does not quote")

    def batch_error_lines(self):
        """The error texts of the batch itself: the records of requests it
        cannot take, and the lines of options and input it cannot take."""
        requests = [
            "{", "[1]", '{"a":' * 40 + "1" + "}" * 40, '"' + "x" * (1 << 20) + '"',
            '{"command":"get","path":"a","path":"b"}', '{"command":"get","path":"a","vaule":"1"}',
            '{"command":"get","path":"a","edits":[]}', '{"path":"a","edits":[]}',
            '{"path":"a","edits":[{"command":"get"}]}', '{"command":"get","path":"a","value":"1"}',
            '{"command":1,"path":"a"}', '{"command":"get","path":"a","value":1}',
            '{"command":"get","path":"a\\u0000"}',
        ]
        result = subprocess.run([WRITER, "batch"], input="\n".join(requests) + "\n", capture_output=True,
                                text=True, timeout=120)
        self.assertEqual(result.returncode, 1)
        lines = [json.loads(line)["error"] for line in result.stdout.splitlines()]
        self.assertEqual(len(lines), len(requests))
        for argv in (["--jobs", "x"], ["--jobs=0"], ["--bogus"]):
            bad = run([WRITER, "batch"] + argv)
            self.assertEqual((bad.returncode, bad.stdout), (1, ""), argv)
            lines.append(bad.stderr.rstrip("\n"))
        folder = os.open("/", os.O_RDONLY)  # standard input that cannot be read
        try:
            unread = subprocess.run([WRITER, "batch"], stdin=folder, capture_output=True, text=True, timeout=120)
        finally:
            os.close(folder)
        self.assertEqual((unread.returncode, unread.stdout), (1, ""))
        lines.append(unread.stderr.rstrip("\n"))
        return lines

    def test_batch_section_quotes_the_batch_s_errors(self):
        batch = section(self.lines, "BATCH")
        headings = [line for line in batch if re.match(r" {7}\S", line[0]) and "R" not in line[1]
                    and not line[0].strip().startswith("{")]
        templates = [template(line) for line in headings]
        # The record of a stopped batch needs a signal at the right moment: test_batch.py checks it.
        stopped = "The batch was stopped before this request was carried out"
        lines = self.batch_error_lines()
        for t in templates:
            if t.fullmatch(stopped):
                continue
            self.assertTrue(any(t.fullmatch(line) for line in lines), f"no run prints the heading {t.pattern!r}")
        page = flat(batch)
        for line in lines:
            if not any(t.fullmatch(line) for t in templates):
                self.assertIn(re.sub(r": .*", "", line), page, "a batch error the page does not quote")

    def test_examples_print_what_the_page_shows(self):
        music = os.path.join(self.work, "examples", "music")
        os.makedirs(music)
        for name, fixture in (("a.mp3", "mpeg/id3v24.mp3"), ("a.flac", "flac_ogg/tagged.flac"),
                              ("a.m4a", "mp4/tagged_faststart.m4a"), ("a.ogg", "flac_ogg/vorbis.ogg")):
            shutil.copy(os.path.join(FIXTURES, fixture), os.path.join(music, name))
        example_lines = [text[7:] for text, _ in section(self.lines, "EXAMPLES")]
        blocks, current, here_end = [], None, None
        for text in example_lines:
            if here_end is not None:              # a here-document is part of its command
                current[0] += "\n" + text
                here_end = None if text == here_end else here_end
                continue
            if text.startswith("$ "):
                current = [text[2:], ""]
                blocks.append(current)
                here_end = m.group(1) if (m := re.search(r"<<'(\w+)'$", text)) else None
            elif current is not None and text.startswith(" "):
                current[1] += text[1:]           # a result line broken to fit the page
            elif current is not None and text:
                current[1] += ("\n" if current[1] else "") + text
            else:
                current = None
        self.assertGreaterEqual(len(blocks), 4)
        env = dict(os.environ, PATH=os.path.dirname(WRITER) + os.pathsep + os.environ["PATH"])
        for command, shown in blocks:
            self.assertTrue(command.startswith("corvid-tag-writer "), command)
            real = command.replace("/music/", music + "/")
            result = run(["bash", "-c", "{ " + real + "\n} 2>&1"], env=env)
            self.assertEqual(result.stdout.replace(music + "/", "/music/"), shown + "\n", command)


@unittest.skipIf(PICKER is None, "built without the folder picker")
class FolderPickerPage(unittest.TestCase):
    def test_quoted_texts_are_the_program_s(self):
        lines = render(os.path.join(SOURCE, "man", "NightjarFolderPicker.1"))
        with open(PICKER, "rb") as f:
            program = f.read()
        page = "\n".join(text for text, _ in lines)
        quoted = re.findall(r"“([^”]+)”", page)
        self.assertGreaterEqual(len(quoted), 4)
        for text in quoted:
            self.assertIn(text.encode(), program, text)
        answers = [json.loads(p) for line in section(lines, "OUTPUT")
                   for p in phrases(line, "B") if p.startswith("{")]
        self.assertEqual(sorted(a["status"] for a in answers), ["cancelled", "error", "error", "selected"])
        for answer in answers:
            if "message" in answer:
                self.assertIn(answer["message"].encode(), program, answer)

    def test_example_without_a_display(self):
        lines = render(os.path.join(SOURCE, "man", "NightjarFolderPicker.1"))
        examples = [text.strip() for text, _ in section(lines, "EXAMPLES")]
        start = next(i for i, text in enumerate(examples) if text.startswith("$ env -u DISPLAY"))
        command = examples[start][2:].replace("NightjarFolderPicker", shlex.quote(PICKER), 1)
        shown = "\n".join(examples[start + 1:start + 3]) + "\n"
        result = run(["bash", "-c", "{ timeout 60 " + command + "; } 2>&1"])
        self.assertEqual(result.stdout, shown)


if __name__ == "__main__":
    unittest.main(verbosity=2)
