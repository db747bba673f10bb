"""`get` reads back what the commands wrote, and what other taggers wrote.

On every file of the reader matrix, each command's value is set and then
cleared; `get` must report exactly what the set reported, the other values
as they were before, and nothing for the field after the clear. Files that
mutagen, kid3-cli and ffmpeg tag with their own conventions (another
player's popularimeter, a BPM with decimals, numbered genres, an MP4 tempo
alone, an APE "BPM") read back as those conventions mean. `get` opens the
track read-only: the bytes and the modification time stay, a read-only
track is read, and a file `set-bpm` refuses is refused with the same line.
"""
import concurrent.futures
import os
import shutil
import subprocess
import unittest

import mutagen.apev2
import mutagen.flac
import mutagen.id3
import mutagen.mp4

from cases import TAGGED_TRACKS
from harness import WriterTestCase, fixture, read_bytes, run_writer
import test_reader_matrix as matrix

# Fields after a clear that still hold a value another tagger left, in a
# letter case or spelling the command does not clear on that file: (file
# label, field, what get reads). None: every field get reads is cleared (the
# Speex file's "Tags", which the generic road once left, goes as "TAGS" does).
LEFT_BY_OTHERS = {}


def get(path):
    return run_writer("get", path)


class GetReadsBackTheCommands(WriterTestCase):
    def run_cell(self, label, source, name, field):
        """get before, after the set and after the clear of one field on one file."""
        folder = os.path.join(self.tmp, "".join(c if c.isalnum() else "_" for c in label), field)
        os.makedirs(folder)
        path = self.copy(fixture(*source), os.path.join(folder, name))
        command, value, _, _, clearing = matrix.COMMANDS[field]
        before = get(path)
        set_run = run_writer(command, path, value)
        after_set = get(path)
        clear_run = run_writer(command, path, *([clearing] if clearing is not None else []))
        after_clear = get(path)
        return path, before, set_run, after_set, clear_run, after_clear

    def test_every_command_on_every_file(self):
        cells = [(label, source, name, field) for label, source, name in matrix.FILES for field in matrix.COMMANDS]
        with concurrent.futures.ThreadPoolExecutor(6) as pool:
            runs = list(pool.map(lambda cell: self.run_cell(*cell), cells))
        for (label, _, _, field), (path, before, set_run, after_set, clear_run, after_clear) in zip(cells, runs):
            with self.subTest(file=label, field=field):
                _, _, reported, _, _ = matrix.COMMANDS[field]
                self.assert_success(set_run, path, **reported)
                self.assert_success(clear_run, path)
                self.assertEqual(before.status, 0, before.stderr)
                untouched = {k: v for k, v in before.result.items()
                             if k != "path" and k not in reported and not (field == "tags" and k == "is_vinyl_rip")}
                self.assert_success(after_set, path, **untouched, **reported)
                cleared = {k: None for k in reported if k != "is_vinyl_rip"}
                left = LEFT_BY_OTHERS.get((label, field))
                if left is not None:
                    cleared = {field: left}
                if field == "tags":
                    cleared["is_vinyl_rip"] = False
                self.assert_success(after_clear, path, **untouched, **cleared)

    def test_clears_left_by_others_are_real(self):
        """A value listed as left after a clear is in the fixture before any edit."""
        for (label, field), left in LEFT_BY_OTHERS.items():
            source, name = next((s, n) for l, s, n in matrix.FILES if l == label)
            before = get(fixture(*source))
            self.assertEqual(before.status, 0, before.stderr)
            self.assertIsNotNone(before.result[field], label)


def mutagen_id3(path, frames, version=4):
    tags = mutagen.id3.ID3()
    for frame in frames:
        tags.add(frame)
    tags.save(path, v2_version=version)


def mutagen_mp3_v23(path):
    # Another player's popularimeter, a BPM with decimals, a numbered genre, as an ID3v2.3 tag.
    mutagen_id3(path, [mutagen.id3.POPM(email="Windows Media Player 9 Series", rating=196, count=0),
                       mutagen.id3.TBPM(encoding=1, text=["120.5"]), mutagen.id3.TCON(encoding=1, text=["(17)"]),
                       mutagen.id3.TXXX(encoding=1, desc="TAGS", text=["Jazz, needledrop"])], version=3)


def mutagen_mp3_bare_number(path):
    mutagen_id3(path, [mutagen.id3.TCON(encoding=3, text=["17"]), mutagen.id3.TBPM(encoding=3, text=["97.99"])])


def mutagen_mp3_id3v1_only(path):
    # The genre goes into the ID3v1 record as its number (Jazz is 8); the ID3v2 tag is then deleted.
    tags = mutagen.id3.ID3()
    tags.add(mutagen.id3.TCON(encoding=3, text=["Jazz"]))
    tags.save(path, v1=2)
    mutagen.id3.delete(path, delete_v1=False, delete_v2=True)


def mutagen_flac(path):
    flac = mutagen.flac.FLAC(path)
    flac["BPM"] = "97.99"
    flac["GENRE"] = "Dub"
    flac.save()


def mutagen_m4a_tempo_only(path):
    mp4 = mutagen.mp4.MP4(path)
    mp4["tmpo"] = [140]
    mp4.save()


def mutagen_ape(path):
    ape = mutagen.apev2.APEv2()
    ape["BPM"] = "90"
    ape["Genre"] = "Jazz"
    ape.save(path)


def ffmpeg(*metadata):
    def make(path):
        made = path + ".new" + os.path.splitext(path)[1]
        args = [a for pair in metadata for a in ("-metadata", pair)]
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", path, "-map_metadata", "-1", "-c", "copy", *args, made],
                       check=True, capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
        os.replace(made, path)
    return make


def kid3(*commands):
    def make(path):
        args = [a for command in commands for a in ("-c", command)]
        subprocess.run(["kid3-cli", *args, path], check=True, capture_output=True, stdin=subprocess.DEVNULL,
                       timeout=120)
    return make


# (what, fixture, name of the copy, how it is tagged, what get reports besides the path)
OTHER_TAGGERS = [
    ("mutagen: ID3v2.3 POPM of another owner, TBPM 120.5, TCON (17)", ("mpeg", "plain.mp3"), "a.mp3",
     mutagen_mp3_v23, {"rating": 4, "rating_raw": 196, "bpm": 121, "genre": "Rock", "tags": "Jazz; needledrop",
                       "is_vinyl_rip": True}),
    ("mutagen: TCON 17, TBPM 97.99", ("mpeg", "plain.mp3"), "a.mp3", mutagen_mp3_bare_number,
     {"bpm": 98, "genre": "Rock"}),
    ("mutagen: an ID3v1 genre byte alone", ("mpeg", "plain.mp3"), "a.mp3", mutagen_mp3_id3v1_only,
     {"genre": "Jazz"}),
    ("mutagen: Vorbis BPM=97.99", ("flac_ogg", "bare.flac"), "a.flac", mutagen_flac, {"bpm": 98, "genre": "Dub"}),
    ("mutagen: MP4 tmpo alone", ("mp4", "empty_ilst.m4a"), "a.m4a", mutagen_m4a_tempo_only, {"bpm": 140}),
    ("mutagen: APE BPM", ("chunks", "plain.wv"), "a.wv", mutagen_ape, {"bpm": 90, "genre": "Jazz"}),
    ("mutagen: APE BPM in an MPEG file", ("mpeg", "plain.mp3"), "a.mp3", mutagen_ape, {"bpm": 90, "genre": "Jazz"}),
    ("ffmpeg: Ogg Vorbis BPM=97.99", ("flac_ogg", "vorbis.ogg"), "a.ogg", ffmpeg("BPM=97.99", "genre=Jazz"),
     {"bpm": 98, "genre": "Jazz"}),
    ("ffmpeg: MP4 tmpo and genre", ("mp4", "empty_ilst.m4a"), "a.m4a", ffmpeg("tmpo=77", "genre=Jazz"),
     {"bpm": 77, "genre": "Jazz"}),
    ("ffmpeg: WAV RIFF INFO", ("chunks", "plain.wav"), "a.wav", ffmpeg("genre=Jazz"), {"genre": "Jazz"}),
    ("ffmpeg: Opus genre", ("flac_ogg", "opus.opus"), "a.opus", ffmpeg("genre=Dub", "BPM=60.4"),
     {"bpm": 60, "genre": "Dub"}),
    ("kid3-cli: POPM byte 196, its own owner", ("mpeg", "plain.mp3"), "a.mp3",
     kid3("set rating 196", "set bpm 133", "set genre Jazz"),
     {"rating": 4, "rating_raw": 196, "bpm": 133, "genre": "Jazz"}),
    ("kid3-cli: Vorbis RATING as a star count", ("flac_ogg", "bare.flac"), "a.flac", kid3("set rating 4"),
     {"rating": 4, "rating_raw": 4}),
    ("kid3-cli: MP4 rate as a star count", ("mp4", "empty_ilst.m4a"), "a.m4a", kid3("set rating 2", "set bpm 95"),
     {"rating": 2, "rating_raw": 2, "bpm": 95}),
    ("an MP4 gnre item (a genre number)", ("mp4", "gnre.m4a"), "a.m4a", None, {"genre": "Rock"}),
]


class GetReadsOtherTaggers(WriterTestCase):
    def test_other_taggers_conventions(self):
        for what, source, name, make, want in OTHER_TAGGERS:
            with self.subTest(what):
                folder = os.path.join(self.tmp, str(len(os.listdir(self.tmp))))
                os.makedirs(folder)
                path = self.copy(fixture(*source), os.path.join(folder, name))
                if make:
                    make(path)
                self.assert_success(get(path), path, **want)


class GetChangesNothing(WriterTestCase):
    def test_bytes_and_time_stay(self):
        # A raw AAC stream named .aac is refused by every command (the MP4 road reads it); it is among the failures.
        for source in [t for t in TAGGED_TRACKS if t != ("mp4", "adts.aac")]:
            with self.subTest(source=source):
                path = self.copy(fixture(*source))
                os.utime(path, ns=(1_000_000_000_123_456_789, 1_000_000_000_123_456_789))
                os.chmod(path, 0o444)  # read-only: get never asks for more
                before, stat = read_bytes(path), os.stat(path)
                run = get(path)
                self.assertEqual(run.status, 0, run.stderr)
                self.assertEqual(read_bytes(path), before)
                self.assertEqual(os.stat(path).st_mtime_ns, stat.st_mtime_ns)
                self.assertEqual(os.stat(path).st_ino, stat.st_ino)
                self.assert_no_leftovers()

    def test_a_temporary_file_a_kill_left_waits_for_the_next_edit(self):
        """The new file of a save killed before its rename is removed by the next edit of the track;
        get, which writes only to finish a marked save, leaves it."""
        path = self.copy(fixture("mpeg", "plain.mp3"), os.path.join(self.tmp, "a.mp3"))
        left = os.path.join(self.tmp, ".a.mp3.corvid-Ab12Cd")
        shutil.copyfile(path, left)
        self.assertEqual(get(path).status, 0)
        self.assertTrue(os.path.exists(left), "get removed the temporary file")
        self.assert_success(run_writer("set-bpm", path, "120"), path, bpm=120)
        self.assert_no_leftovers()

    def test_failures_are_those_of_set_bpm_worded_for_a_read(self):
        """A missing file, an unknown extension and damaged files: the file set-bpm refuses, refused with
        nothing changed; the line is set-bpm's, with the container's name in front where set-bpm's names
        none, and without the words about a save for a damaged Ogg header page."""
        damaged_page = ("Header page checksum does not match its content: the stream's headers may be damaged")
        cases = [
            # (name, fixture, damage, what get puts in front, get's line where it differs otherwise)
            ("missing.mp3", None, None, "", None),
            ("missing.flac", None, None, "", None),
            ("missing.xyz", None, None, "", None),
            ("a.xyz", ("mpeg", "plain.mp3"), None, "", None),
            ("mp3.flac", ("mpeg", "plain.mp3"), None, "", None),
            ("mp3.m4a", ("mpeg", "plain.mp3"), None, "", None),
            ("flac.ogg", ("flac_ogg", "bare.flac"), None, "Vorbis: ", None),
            ("unfinished.wav", ("chunks", "unfinished.wav"), None, "", None),
            ("unfinished.ape", ("chunks", "unfinished.ape"), None, "", None),
            ("adts.aac", ("mp4", "adts.aac"), None, "", None),
            # Damaged by hand from encoder-made files: the first Ogg page's last byte, the first APE item's key.
            ("page.ogg", ("flac_ogg", "vorbis.ogg"), "first page", "", "Vorbis: " + damaged_page),
            ("page.opus", ("flac_ogg", "opus.opus"), "first page", "", "Opus: " + damaged_page),
            ("page.spx", ("flac_ogg", "speex.spx"), "first page", "", "Speex: " + damaged_page),
            ("key.mpc", ("chunks", "tagged.mpc"), "ape key", "Mpc: ", None),
            ("key.wv", ("chunks", "tagged.wv"), "ape key", "WavPack: ", None),
            ("key.ape", ("chunks", "tagged.ape"), "ape key", "Ape: ", None),
        ]
        for name, source, damage, container, own_line in cases:
            with self.subTest(name):
                path = os.path.join(self.tmp, name)
                if source:
                    data = bytearray(read_bytes(fixture(*source)))
                    if damage == "first page":
                        data[27 + data[26] + sum(data[27:27 + data[26]]) - 1] ^= 0x5A
                    elif damage == "ape key":
                        data[data.index(b"APETAGEX") + 40] = 0x01
                    with open(path, "wb") as f:
                        f.write(data)
                before = read_bytes(path) if source else None
                by_set_bpm = run_writer("set-bpm", path, "1")
                self.assertEqual(by_set_bpm.status, 1, name)
                line = own_line or container + by_set_bpm.stderr.decode()[:-1]
                self.assert_failure(get(path), line, path if source else None, before)
                self.assertNotIn("writ", line)
        # A missing MP4: set-bpm fails opening it to write; get never opens a track to write.
        self.assert_failure(get(os.path.join(self.tmp, "missing.m4a")), "No such file or directory (os error 2)")


if __name__ == "__main__":
    unittest.main()
