"""The result line is what readers see.

For every container and every command, on files as encoders and taggers leave
them, the value that the result line reports is the value that mutagen,
ffprobe, exiftool and kid3-cli show after the run, and after a clear none of
them shows any value for the field, old or new. One table of files, one of
commands, one of the keys under which the readers show each field, and one of
the reader/field pairs that a reader cannot show for a kind of file.
"""
import concurrent.futures
import os
import re
import subprocess
import unittest

from harness import WriterTestCase, cores, fixture, run_writer
import reader_views

# Every file the matrix runs on: (label, fixture, name of the copy). The label
# names what the file is, as the README table does.
FILES = [
    ("mp3 plain", ("mpeg", "plain.mp3"), "a.mp3"),
    ("mp3 ID3v1 only", ("mpeg", "id3v1_only.mp3"), "a.mp3"),
    ("mp3 APE only", ("mpeg", "ape_only.mp3"), "a.mp3"),
    ("mp3 ID3v2+APE+ID3v1", ("mpeg", "all_three.mp3"), "a.mp3"),
    ("mp2 plain", ("mpeg", "plain.mp2"), "a.mp2"),
    ("mp2 ID3v2", ("mpeg", "tagged.mp2"), "a.mp2"),
    ("mp1 plain", ("mpeg", "plain.mp2"), "a.mp1"),
    ("mp2 ID3v1 only", ("mpeg", "id3v1_only.mp3"), "a.mp2"),
    ("wav plain", ("chunks", "plain.wav"), "a.wav"),
    ("wav INFO only", ("chunks", "info.wav"), "a.wav"),
    ("wav ID3v2", ("chunks", "id3.wav"), "a.wav"),
    ("wave plain", ("chunks", "plain.wav"), "a.wave"),
    ("aiff plain", ("chunks", "plain.aiff"), "a.aiff"),
    ("aiff text chunks", ("chunks", "text.aiff"), "a.aiff"),
    ("aiff ID3v2", ("chunks", "id3.aiff"), "a.aiff"),
    ("aifc plain", ("chunks", "plain.aifc"), "a.aifc"),
    ("afc ID3v2", ("chunks", "id3.aiff"), "a.afc"),
    ("flac bare", ("flac_ogg", "bare.flac"), "a.flac"),
    ("flac tagged", ("flac_ogg", "tagged.flac"), "a.flac"),
    ("ogg", ("flac_ogg", "vorbis.ogg"), "a.ogg"),
    ("opus", ("flac_ogg", "opus.opus"), "a.opus"),
    ("speex", ("flac_ogg", "speex.spx"), "a.spx"),
    ("m4a empty ilst", ("mp4", "empty_ilst.m4a"), "a.m4a"),
    ("m4a tagged", ("mp4", "tagged_faststart.m4a"), "a.m4a"),
    ("aac empty ilst", ("mp4", "empty_ilst.m4a"), "a.aac"),
    ("alac empty ilst", ("mp4", "empty_ilst.m4a"), "a.alac"),
    ("m4b with tmpo", ("mp4", "book.m4b"), "a.m4b"),
    ("3gp plain", ("mp4", "plain.3gp"), "a.3gp"),
    ("wv plain", ("chunks", "plain.wv"), "a.wv"),
    ("wv APE", ("chunks", "tagged.wv"), "a.wv"),
    ("mpc plain", ("chunks", "plain.mpc"), "a.mpc"),
    ("mpc APE", ("chunks", "tagged.mpc"), "a.mpc"),
    ("mp+ APE", ("chunks", "tagged.mpc"), "a.mp+"),
    ("mpp APE", ("chunks", "tagged.mpc"), "a.mpp"),
    ("ape plain", ("chunks", "plain.ape"), "a.ape"),
    ("ape APE+ID3v1", ("chunks", "tagged.ape"), "a.ape"),
    ("ape ID3v1 only", ("chunks", "v1.ape"), "a.ape"),
]

# field: (command, value to set, what the result reports, the value readers show, the clearing value)
COMMANDS = {
    "bpm": ("set-bpm", "128", {"bpm": 128}, "128", None),
    "rating": ("set-rating", "4", {"rating": 4, "rating_raw": 204}, "204", "0"),
    "genre": ("set-genre", "Deep House", {"genre": "Deep House"}, "Deep House", None),
    "tags": ("set-tags", "Vinyl, Jazz", {"tags": "Vinyl; Jazz", "is_vinyl_rip": True}, "Vinyl; Jazz", None),
}

# The keys (lower case) under which the readers show each field, in every tag format.
FIELD_KEYS = {
    "bpm": {"tbpm", "bpm", "tmpo", "beatsperminute", "----:com.apple.itunes:bpm", "txxx:bpm",
            "txxx:----:com.apple.itunes:bpm", "tag----comappleitunesbpm"},
    "rating": {"popm", "popularimeter", "rating", "txxx:rating", "rate", "irtd", "ratingpercent",
               "----:com.apple.itunes:rating", "txxx:----:com.apple.itunes:rating", "tag----comappleitunesrating"},
    "genre": {"tcon", "genre", "\u00a9gen", "gnre"},
    "tags": {"tags", "txxx:tags", "----:com.apple.itunes:tags", "txxx:----:com.apple.itunes:tags",
             "tag----comappleitunestags"},
}

MUTAGEN, FFPROBE, EXIFTOOL, KID3 = "mutagen", "ffprobe", "exiftool", "kid3"
ALL_FIELDS = tuple(COMMANDS)

# What a reader cannot show: (file labels, readers, fields, why). Every cell not listed here must show the value.
NO_ID3_WITH_INFO = "ffprobe shows a WAV file's ID3 chunk only when the file has no RIFF INFO list"
KID3_OPENS_NO = "kid3-cli opens no file of this extension"
UNSUPPORTED = [
    (["wav INFO only"], [FFPROBE], ["bpm", "tags"], NO_ID3_WITH_INFO),
    (["wav INFO only"], [MUTAGEN], ["rating", "genre"], "mutagen reads no RIFF INFO list"),
    (["wv plain", "wv APE"], [EXIFTOOL], ALL_FIELDS, "exiftool reads no APE tag in a WavPack file"),
    (["mp1 plain", "aifc plain", "afc ID3v2", "wave plain", "aac empty ilst", "alac empty ilst", "mp+ APE",
      "mpp APE"], [KID3], ALL_FIELDS, KID3_OPENS_NO),
    (["wav ID3v2"], [FFPROBE], ALL_FIELDS,
     "ffprobe shows no text of a WAV file's ID3 chunk that also holds a PRIV frame"),
    (["speex"], [EXIFTOOL], ALL_FIELDS, "exiftool reads no Speex comments"),
    (["mpc plain", "mpc APE", "mp+ APE", "mpp APE"], [EXIFTOOL], ALL_FIELDS, "exiftool reads no APE tag in a Musepack SV8 file"),
    (["3gp plain"], [KID3], ALL_FIELDS, KID3_OPENS_NO),
    (["3gp plain"], [FFPROBE], ["bpm", "rating", "tags"],
     "ffprobe shows no freeform item and no rate item of a 3GP file"),
    (["ape ID3v1 only", "ape APE+ID3v1"], [FFPROBE], ALL_FIELDS,
     "ffprobe reads no APE tag that an ID3v1 record follows"),
]
# Cells that wait for a change on another branch, or where the stored fields still follow rules that
# leave a value a reader shows: (file labels, readers, fields, why). Skipped with the reason.
ALL_READERS = [MUTAGEN, FFPROBE, EXIFTOOL, KID3]
PENDING = [
    (["speex"], ALL_READERS, ["tags"], "the generic road clears only 'TAGS' in that letter case, not 'Tags'"),
    (["m4a tagged"], ALL_READERS, ["bpm", "rating"],
     "freeform 'Bpm', 'rating' and BPM items of another mean are not this program's keys and stay"),
]


def _lookup(table, label, reader, field):
    for labels, readers, fields, why in table:
        if label in labels and reader in readers and field in fields:
            return why
    return None


def shown(pairs, field):
    """The values a reader shows for the field. A rating of 0 is no rating (a
    popularimeter without stars), and so is the genre "None"."""
    values = [v for k, v in pairs if k in FIELD_KEYS[field]]
    if field == "rating":
        values = [v for v in values if v.strip() != "0"]
    if field == "genre":  # exiftool's name for the ID3v1 genre byte 255
        values = [v for v in values if v != "None"]
    return values


def read_all(paths, pool):
    """{path: {reader: pairs}} for every file and reader. exiftool and kid3-cli spend most of their time
    starting: exiftool reads the files in one run per core, kid3-cli those of one extension in one run (it
    opens files by their extension, and a run with a file it does not open is made again per file)."""
    size = -(-len(paths) // cores())
    by_extension = {}
    for path in paths:
        by_extension.setdefault(os.path.splitext(path)[1], []).append(path)
    groups = {EXIFTOOL: [paths[i:i + size] for i in range(0, len(paths), size)], KID3: list(by_extension.values())}
    batches = [(name, pool.submit(read_many, group))
               for name, read_many in reader_views.READ_MANY.items() for group in groups[name]]
    jobs = {(path, name): pool.submit(read, path) for path in paths
            for name, read in reader_views.READERS.items() if name not in reader_views.READ_MANY}
    seen = {path: {} for path in paths}
    for (path, name), job in jobs.items():
        seen[path][name] = job.result()
    for name, batch in batches:
        for path, pairs in batch.result().items():
            seen[path][name] = pairs
    return {path: {name: seen[path][name] for name in reader_views.READERS} for path in paths}


class Cell:
    """One file and one command: the set, the clear, and what the readers showed after each."""

    def __init__(self, label, source, name, field):
        self.label, self.source, self.name, self.field = label, source, name, field

    def set(self, case):
        # Several files are copied under the same name: each cell gets a folder of its own.
        folder = os.path.join(case.tmp, "".join(c if c.isalnum() else "_" for c in self.label), self.field)
        os.makedirs(folder)
        self.path = case.copy(fixture(*self.source), os.path.join(folder, self.name))
        self.set_run = run_command(self.field, self.path, COMMANDS[self.field][1])

    def clear(self):
        self.clear_run = run_command(self.field, self.path, COMMANDS[self.field][4])


def run_command(field, path, value):
    return run_writer(COMMANDS[field][0], path, *([value] if value is not None else []))


def run_cells(case, cells, clear=True):
    """The runs and reads are independent processes, run side by side: every cell's set, then every reader
    on every file, then (with `clear`) every cell's clear and the readers again."""
    with concurrent.futures.ThreadPoolExecutor(6) as pool:
        list(pool.map(lambda cell: cell.set(case), cells))
        views = read_all([cell.path for cell in cells], pool)
        for cell in cells:
            cell.set_views = views[cell.path]
        if clear:
            list(pool.map(Cell.clear, cells))
            views = read_all([cell.path for cell in cells], pool)
            for cell in cells:
                cell.clear_views = views[cell.path]
    return cells


README = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "README.md")


def readme_kid3_opens_no():
    """The extensions that the README's readers column says kid3-cli opens no file of, and the kid3-cli
    version it names for that column."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    rows = [line for line in text.splitlines() if line.startswith("| `.")]
    named = set()
    for row in rows:
        for listed in re.findall(r"kid3-cli opens no ((?:`\.[^`]+`(?:, | or )?)+)", row.split(" | ")[-1]):
            named.update(re.findall(r"`\.([^`]+)`", listed))
    version = re.search(r"kid3-cli (\d+\.\d+)", text[text.index("1. Checked by"):])
    return named, version.group(1) if version else None


class ReaderMatrix(WriterTestCase):
    def check_readers(self, cell, views, want, stage):
        for reader, pairs in views.items():
            if _lookup(UNSUPPORTED, cell.label, reader, cell.field):
                continue
            with self.subTest(file=cell.label, field=cell.field, reader=reader, stage=stage):
                pending = _lookup(PENDING, cell.label, reader, cell.field)
                if pending:
                    self.skipTest(pending)
                values = shown(pairs, cell.field)
                if want is None:
                    self.assertEqual(values, [], f"{reader} still shows an old {cell.field}")
                else:
                    self.assertTrue(values, f"{reader} shows no {cell.field}")
                    self.assertEqual(set(values), {want}, f"{reader} shows another {cell.field}")

    def test_every_file_every_command(self):
        cells = run_cells(self, [Cell(label, source, name, field)
                                 for label, source, name in FILES for field in COMMANDS])
        for cell in cells:
            _, _, reported, readers_show, _ = COMMANDS[cell.field]
            with self.subTest(file=cell.label, field=cell.field):
                self.assert_success(cell.set_run, cell.path, **reported)
                self.check_readers(cell, cell.set_views, readers_show, "set")
                self.assert_success(cell.clear_run, cell.path)
                self.check_readers(cell, cell.clear_views, None, "clear")

    def test_readme_names_the_extensions_kid3_opens_no(self):
        """The README's readers column, for the kid3-cli version it names: kid3-cli opens no file of exactly
        the extensions the matrix lists it as unable to open (whose cells are shown real below)."""
        named, version = readme_kid3_opens_no()
        self.assertIsNotNone(version, "the README names no kid3-cli version beside the readers column")
        installed = subprocess.run(["kid3-cli", "-h"], capture_output=True, text=True, timeout=60).stdout
        if not re.match(rf"kid3-cli {re.escape(version)}\b", installed):
            self.skipTest(f"the README's readers column is for kid3-cli {version}")
        labels = {label for labels, readers, _, why in UNSUPPORTED if why == KID3_OPENS_NO for label in labels}
        listed = {os.path.splitext(name)[1][1:] for label, _, name in FILES if label in labels}
        self.assertEqual(named, listed)

    def test_unsupported_cells_are_real(self):
        """A cell marked unsupported is one the reader does not show even when the value is there:
        the listed reader shows nothing for the field after the set."""
        wanted = sorted({(label, field) for labels, _, fields, _ in UNSUPPORTED for label in labels for field in fields})
        cells = run_cells(self, [Cell(label, *next((s, n) for l, s, n in FILES if l == label), field)
                                 for label, field in wanted], clear=False)
        for cell in cells:
            for labels, readers, fields, why in UNSUPPORTED:
                if cell.label not in labels or cell.field not in fields:
                    continue
                for reader in readers:
                    with self.subTest(file=cell.label, field=cell.field, reader=reader):
                        self.assertEqual(shown(cell.set_views[reader], cell.field), [],
                                         f"{why}: but {reader} shows it now")


if __name__ == "__main__":
    unittest.main()
