"""An edit changes only the field it was asked to change, as other programs see it.

Every file under tests/fixtures/interop/ was tagged by a real tagger the way it
is usually run (see tests/fixtures/README.md).  Each command, set and clear,
runs on a fresh copy of each; then mutagen, ffprobe, exiftool and kid3-cli read
the copy and the original.  Every field that the command does not own must read
the same in every reader, and the audio must decode to the same samples.

A cell is (fixture, tool, command).  Cells that fail for a known fault of the
writer are listed in KNOWN with the fault; they are reported as skipped while
they fail, and as failures once they pass, so that their entry gets removed.
A difference that the listed faults do not explain still fails the cell.
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import tool_runs
from harness import cores, fixture, read_bytes, run_writer
from independent import FFMPEG
from interop_readers import READ_MANY, READERS

INTEROP = fixture("interop")

# (label, argv after the path)
COMMANDS = [
    ("set-bpm 128", ["set-bpm"], ["128"]),
    ("set-bpm clear", ["set-bpm"], []),
    ("set-rating 4", ["set-rating"], ["4"]),
    ("set-rating 0", ["set-rating"], ["0"]),
    ("set-genre Deep House", ["set-genre"], ["Deep House"]),
    ("set-genre clear", ["set-genre"], []),
    ("set-tags Vinyl, Jazz", ["set-tags"], ["Vinyl, Jazz"]),
    ("set-tags clear", ["set-tags"], []),
]

# The fields each command owns, by reader: a change there is the command's
# job and is checked by the per-container suites, not here.  Patterns match
# the whole field name (group prefixes included), ignoring letter case.
# Road-dependent fields are in ROAD_OWNED below.
_FREEFORM = r"----:com\.apple\.itunes:"
# ffprobe names the fields of ID3v2 frames, item lists and RIFF INFO itself
# (TCON is "genre", rtng "rating") and those of Vorbis comments and APE items
# as stored; its names are case-blind, so the reader gives them in lower case.
# That makes MP4's advisory flag rtng and a rating field one name to ffprobe
# ("rating"): the set-rating command owns it there, and rtng is still
# checked by the other three readers.
# The generic road writes its free-text keys ("----:com.apple.iTunes:TAGS")
# into ID3v2, APE and Vorbis tags under that name; those are owned as well.
_OURS = r"(.*:)?----:com\.apple\.itunes:"
OWNED = {
    "set-bpm": {
        "mutagen": [r"TBPM", r"tmpo", _FREEFORM + r"BPM", r"BPM", r"TXXX:(BPM|%sBPM)" % _FREEFORM],
        "ffprobe": [r"(format|stream\d+):(TBPM|BPM|tmpo)", _OURS + "BPM"],
        "exiftool": [r".*:(BeatsPerMinute|BPM|Tempo)", r".*:UserDefinedText\((%s)?BPM\)" % _FREEFORM,
                     r"APE:Tag----ComAppleItunesBpm"],
        "kid3-cli": [r"Tag \d:BPM", r"Tag \d:" + _FREEFORM + "BPM"],
    },
    "set-rating": {
        # Every POPM rating byte (ours, and another player's that keeps its
        # counter); the counters are not owned.
        "mutagen": [r"POPM:.*#rating", r"TXXX:(RATING|%sRATING)" % _FREEFORM, r"rate",
                    _FREEFORM + r"RATING", r"RATING"],
        "ffprobe": [r"format:RATING", r"stream\d+:RATING", r"format:IRTD", _OURS + "RATING"],
        "exiftool": [r".*:Popularimeter\(.*\)#rating", r".*:UserDefinedText\((%s)?RATING\)" % _FREEFORM,
                     r".*:Rating", r".*:RatingPercent", r"(APE|Vorbis):Tag----ComAppleItunesRating"],
        "kid3-cli": [r"Tag \d:Rating", r"Tag \d:" + _FREEFORM + "RATING"],
    },
    "set-genre": {
        "mutagen": [r"TCON", r"\xa9gen", r"gnre", r"GENRE", r"TXXX:GENRE"],
        "ffprobe": [r"(format|stream\d+):(genre|TCON|IGNR)"],
        "exiftool": [r".*:Genre", r".*:UserDefinedText\(GENRE\)"],
        "kid3-cli": [r"Tag \d:Genre"],
    },
    "set-tags": {
        "mutagen": [r"TXXX:(%s)?(TAGS|TAG|KEYWORDS)" % _FREEFORM, _FREEFORM + r"(TAGS|TAG|KEYWORDS)",
                    r"TAGS|TAG|KEYWORDS"],
        "ffprobe": [r"(format|stream\d+):(TAGS|TAG|KEYWORDS)", _OURS + "(TAGS|TAG|KEYWORDS)"],
        "exiftool": [r".*:UserDefinedText\((%s)?(TAGS|TAG|KEYWORDS)\)" % _FREEFORM,
                     r".*:(Tags|Tag|Keywords)", r"(APE|Vorbis):Tag----ComAppleItunes(Tags|Tag|Keywords)"],
        "kid3-cli": [r"Tag \d:(%s)?(TAGS|TAG|KEYWORDS)" % _FREEFORM],
    },
}

# The podcast-keywords field (TKWD, keyw) belongs to set-tags only on the
# generic road; the FLAC, Ogg Vorbis and Opus roads clear PODCASTKEYWORDS as
# a plain field name.  The MPEG and MP4 roads leave both alone.
_VORBIS_ROADS = {".flac", ".ogg", ".opus"}
_OWN_ROADS = _VORBIS_ROADS | {".mp3", ".m4a", ".mp4", ".aac", ".alac"}
ROAD_OWNED = {
    "set-tags": [
        (lambda ext: ext in _VORBIS_ROADS, {
            "mutagen": [r"PODCASTKEYWORDS"], "ffprobe": [r"(format|stream\d+):podcastkeywords"],
            "exiftool": [r".*:PodcastKeywords"], "kid3-cli": [r"Tag \d:PODCASTKEYWORDS"]}),
        (lambda ext: ext not in _OWN_ROADS, {
            "mutagen": [r"TKWD", r"keyw"], "ffprobe": [r"format:(keywords|TKWD)"],
            "exiftool": [r".*:(PodcastKeywords|Keyword)"],
            "kid3-cli": [r"Tag \d:(Podcast Keywords|Keyword)"]}),
    ],
}


def _owned_patterns(command_word, ext, reader):
    patterns = list(OWNED[command_word][reader])
    for applies, table in ROAD_OWNED.get(command_word, []):
        if applies(ext):
            patterns += table[reader]
    return [re.compile(p, re.I) for p in patterns]


# fixture file name -> the tool that tagged it
FIXTURES = {
    "mutagen.mp3": "mutagen", "eyed3.mp3": "eyeD3", "id3v2.mp3": "id3v2",
    "lame.mp3": "lame", "ffmpeg.mp3": "ffmpeg", "kid3.mp3": "kid3-cli",
    "mutagen.mp2": "mutagen", "id3v2.mp2": "id3v2",
    "mutagen.m4a": "mutagen", "atomicparsley.m4a": "AtomicParsley", "ffmpeg.m4a": "ffmpeg",
    "kid3.m4a": "kid3-cli",
    "mutagen.m4b": "mutagen", "atomicparsley.m4b": "AtomicParsley",
    "mutagen.flac": "mutagen", "metaflac.flac": "metaflac", "ffmpeg.flac": "ffmpeg",
    "kid3.flac": "kid3-cli",
    "mutagen.ogg": "mutagen", "vorbiscomment.ogg": "vorbiscomment",
    "mutagen.opus": "mutagen", "kid3.opus": "kid3-cli",
    "mutagen.spx": "mutagen",
    "mutagen.wav": "mutagen", "ffmpeg.wav": "ffmpeg", "kid3.wav": "kid3-cli",
    "mutagen.aiff": "mutagen", "ffmpeg.aiff": "ffmpeg", "kid3.aiff": "kid3-cli",
    "mutagen.ape": "mutagen", "kid3.ape": "kid3-cli",
    "mutagen.mpc": "mutagen", "kid3.mpc": "kid3-cli",
    "mutagen.wv": "mutagen", "ffmpeg.wv": "ffmpeg", "kid3.wv": "kid3-cli",
}

# Differences that are not the writer's fault: what each one changes, as a
# pattern over the difference lines of a cell.
FAULTS = {
    "kid3-cli names a WAV file's ID3 chunk 'ID3 ', which exiftool does not read; the edit names it "
    "'id3 ', which every reader here reads, so exiftool shows the fields it could not see before":
        r"exiftool ID3v2:\w+: \(absent\) -> ",
}
_EXIFTOOL_SEES_RENAMED_CHUNK, = FAULTS

# (fixture, command label) -> the faults that make the cell differ.  A cell
# listed here that passes fails, so that the entry is removed.
KNOWN = {}
for _label, _, _ in COMMANDS:
    KNOWN[("kid3.wav", _label)] = (_EXIFTOOL_SEES_RENAMED_CHUNK,)


def _cell_name(name, label):
    return "%s--%s" % (name.replace(".", "_"), re.sub(r"[^A-Za-z0-9]+", "_", label))


def _audio(path):
    """MD5 of the decoded samples.  Unlike audio_md5 this takes ffmpeg's
    complaints about a tag (lame's COMM frame has no byte-order mark) as
    part of what is compared, not as a failure."""
    proc = tool_runs.run([FFMPEG, "-nostdin", "-v", "error", "-i", path, "-map", "0:a",
                          "-f", "md5", "-"], path, text=True)
    return "%s %s" % (proc.stdout.strip() if proc.returncode == 0 else "undecodable",
                      proc.stderr.replace(path, "<file>").strip())


def _audio_many(paths):
    """{path: _audio(path)} from one ffmpeg run that decodes each file to an
    output of its own.  Its complaints do not say which file they are about:
    a run that fails or complains is made again per file."""
    with tempfile.TemporaryDirectory(prefix="corvid-md5-") as folder:
        outputs = [os.path.join(folder, "%d.md5" % i) for i in range(len(paths))]
        argv = [FFMPEG, "-nostdin", "-v", "error"]
        for path in paths:
            argv += ["-i", path]
        for i, output in enumerate(outputs):
            argv += ["-map", "%d:a" % i, "-f", "md5", output]
        proc = subprocess.run(argv, capture_output=True, text=True, stdin=subprocess.DEVNULL)
        if proc.returncode == 0 and not proc.stdout and not proc.stderr:
            return {path: "%s " % read_bytes(output).decode().strip() for path, output in zip(paths, outputs)}
    return {path: _audio(path) for path in paths}


def _observe_all(paths):
    """{path: {reader: fields, "audio": md5}} with every reader run at once;
    the readers that can read all the files in one run do."""
    jobs = {}
    workers = min(len(paths) * len(READERS), 4 * cores())
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        batches = {reader: pool.submit(read_many, paths)
                   for reader, read_many in [("audio", _audio_many), *READ_MANY.items()]}
        for path in paths:
            for reader, read in READERS.items():
                if reader not in batches:
                    jobs[(path, reader)] = pool.submit(read, path)
    seen = {path: {} for path in paths}
    for (path, reader), job in jobs.items():
        seen[path][reader] = job.result()
    for reader, batch in batches.items():
        for path, fields in batch.result().items():
            seen[path][reader] = fields
    return seen


def _describe(values):
    return "(absent)" if values is None else repr(list(values))


def differences(before, after, owned):
    """'reader field: before -> after' for each field not owned that changed."""
    lines = []
    if before["audio"] != after["audio"]:
        lines.append("audio: %s -> %s" % (before["audio"], after["audio"]))
    for reader in READERS:
        old, new = before[reader], after[reader]
        for field in sorted(set(old) | set(new)):
            if any(p.fullmatch(field) for p in owned[reader]):
                continue
            if old.get(field) != new.get(field):
                lines.append("%s %s: %s -> %s" % (reader, field, _describe(old.get(field)),
                                                  _describe(new.get(field))))
    return lines


class InteropTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="corvid-interop-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def run_commands(self, name):
        """Runs each command on its own copy of the fixture; then reads the
        fixture and every copy with every reader, all at once (the readers
        spend most of their time starting up)."""
        original = os.path.join(INTEROP, name)
        copies, runs = {}, {}
        for label, words, value in COMMANDS:
            path = os.path.join(self.tmp, _cell_name(name, label) + os.path.splitext(name)[1])
            shutil.copyfile(original, path)
            copies[label] = path
        with concurrent.futures.ThreadPoolExecutor(len(COMMANDS)) as pool:
            for label, words, value in COMMANDS:
                runs[label] = pool.submit(run_writer, words[0], copies[label], *value)
        seen = _observe_all([original, *copies.values()])
        return seen[original], {label: (runs[label].result(), seen[copies[label]])
                                for label in copies}

    def check_fixture(self, name):
        ext = os.path.splitext(name)[1].lower()
        before, cells = self.run_commands(name)
        for label, words, _ in COMMANDS:
            with self.subTest(fixture=name, tool=FIXTURES[name], command=label):
                run, after = cells[label]
                owned = {r: _owned_patterns(words[0], ext, r) for r in READERS}
                problems = []
                if run.status != 0:
                    problems.append("the writer failed: %s" % run.stderr.decode(errors="replace").strip())
                problems += differences(before, after, owned)
                known = KNOWN.get((name, label), ())
                unexplained = [p for p in problems
                               if not any(re.match(FAULTS[fault], p, re.I) for fault in known)]
                if known and problems and not unexplained:
                    self.skipTest("known fault: %s" % "; ".join(known))
                if known and not problems:
                    self.fail("now passes: remove its KNOWN entry (%s)" % "; ".join(known))
                problems = unexplained
                if problems:
                    self.fail("\n  " + "\n  ".join(problems))


def _add_fixture_tests():
    for name in FIXTURES:
        def test(self, name=name):
            self.check_fixture(name)
        test.__name__ = "test_" + name.replace(".", "_")
        test.__doc__ = "%s tagged by %s: every command keeps what it does not own" % (
            name, FIXTURES[name])
        setattr(InteropTest, test.__name__, test)


_add_fixture_tests()

if __name__ == "__main__":
    unittest.main()
