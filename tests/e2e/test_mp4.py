"""End to end on MP4 files: every command on every fixture, on the MP4 road
(m4a, mp4, aac, alac) and the generic road (m4b, m4r, 3gp, ...), checked with
independent readers (mutagen, ffprobe, ffmpeg's decoder)."""
import collections
import functools
import json
import os
import shutil
import subprocess
import tempfile
import unittest

from mutagen.mp4 import MP4

import independent
import independent_flac_ogg
import independent_mp4
import independent_taggers
from cases import EDIT_CASES
from harness import WriterTestCase, fixture, read_bytes, run_writer

ITUNES = "----:com.apple.iTunes:"
# Every fixture of the MP4 road, each under one of the family's extensions.
ROAD_FIXTURES = [("tagged_faststart.m4a", "m4a"), ("tagged_moov_last.m4a", "mp4"), ("empty_ilst.m4a", "aac"),
                 ("no_udta.m4a", "alac"), ("gnre.m4a", "M4A"), ("fragmented.m4a", "m4a"), ("alac.m4a", "m4a"),
                 ("itunes_flags.m4a", "m4a")]


@functools.lru_cache(maxsize=None)
def source_audio(source):
    """ffprobe's format name and the decoded audio's md5 of a fixture, read once."""
    return independent.probe_ok(source), independent.audio_md5(source)


def assert_clean_edit(testcase, source, path):
    """independent.assert_clean_edit with the fixture's side cached and the
    edited file's ffprobe and ffmpeg decode run side by side."""
    fmt, md5 = source_audio(source)
    probe = subprocess.Popen([independent.FFPROBE, "-v", "error", "-show_entries", "format=format_name",
                              "-of", "default=noprint_wrappers=1:nokey=1", path],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    decode = subprocess.Popen([independent.FFMPEG, "-nostdin", "-v", "error", "-i", path, "-map", "0:a", "-f", "md5", "-"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    probe_out, probe_err = probe.communicate()
    decode_out, decode_err = decode.communicate()
    testcase.assertEqual((probe.returncode, probe_err.strip(), probe_out.strip()), (0, "", fmt), path)
    testcase.assertEqual((decode.returncode, decode_err.strip(), decode_out.strip()), (0, "", "MD5=" + md5), path)


def removal_pass(items, key):
    """Matches dropped; the other items keep their order."""
    return [item for item in items if item[0] != key]


# What each command clears, and the items it writes for a reported value
# (tmpo only for a BPM that fits its two bytes).
MANAGED = {
    "set-bpm": (["tmpo", ITUNES + "BPM"],
                lambda r: ([("tmpo", ((21, r["bpm"]),))] if r["bpm"] <= 32767 else []) +
                [(ITUNES + "BPM", ((1, str(r["bpm"])),))] if "bpm" in r else []),
    "set-rating": (["rate", ITUNES + "RATING"],
                   lambda r: [(k, ((1, str(r["rating_raw"])),)) for k in ("rate", ITUNES + "RATING")]
                   if "rating" in r else []),
    "set-genre": (["\xa9gen"], lambda r: [("\xa9gen", ((1, r["genre"]),))] if "genre" in r else []),
    "set-tags": ([ITUNES + "TAGS", ITUNES + "TAG", ITUNES + "KEYWORDS"],
                 lambda r: [(ITUNES + "TAGS", ((1, r["tags"]),))] if "tags" in r else []),
}


def as_read(items):
    """The item list as the writer reads it: the numeric genre 18 is Rock."""
    out = []
    for key, values in items or []:
        if key == "gnre":
            names = [(1, "Rock") for kind, v in values if v == b"\x00\x12"]
            if names:
                out.append(("\xa9gen", tuple(names)))
            continue
        out.append((key, values))
    return out


def expected_items(before, command, reported):
    cleared, written = MANAGED[command]
    items = as_read(before)
    for key in cleared:
        items = removal_pass(items, key)
    return items + written(reported)


def expected_int_widths(before, command, reported):
    """(key, type, payload length) of the integers: as stored, but for the
    items the command wrote, of which tmpo takes two bytes."""
    cleared, written = MANAGED[command]
    widths = [w for w in before if w[0] not in cleared]
    widths += [(key, 21, 2) for key, values in written(reported) for kind, _ in values if kind == 21]
    return collections.Counter(widths)


class Mp4Road(WriterTestCase):
    def test_every_command_on_every_fixture(self):
        for name, ext in ROAD_FIXTURES:
            source = fixture("mp4", name)
            for command, value, reported in EDIT_CASES:
                with self.subTest(fixture=name, ext=ext, command=command, value=value):
                    path = self.copy(source, "track." + ext)
                    before = independent.read_fields(path)
                    args = [command, path] + ([value] if value is not None else [])
                    self.assert_success(run_writer(*args), path, **reported)
                    assert_clean_edit(self, source, path)
                    after = independent.read_fields(path)
                    want = expected_items(before["items"], command, reported)
                    if before["items"] is None and not want:
                        self.assertEqual(read_bytes(path), read_bytes(source), "nothing to write changed the file")
                        continue
                    self.assertEqual(after["items"] or [], want)
                    self.assertEqual(collections.Counter(after["int_widths"]),
                                     expected_int_widths(before["int_widths"], command, reported))
                    self.assertEqual(after["meta"][-1] if after["meta"][-1] != "free" else after["meta"][-2],
                                     "ilst" if want else "hdlr")
                    self.assertEqual(after["meta"][0], "hdlr")
                    if name == "fragmented.m4a":
                        listed, moofs = independent_mp4.fragment_index(path)
                        self.assertEqual(listed, moofs)

    def test_mutagen_sees_the_written_values(self):
        path = self.copy(fixture("mp4", "tagged_faststart.m4a"), "a.m4a")
        for args in (["set-bpm", "140"], ["set-rating", "5"], ["set-genre", "Rock; Pop"], ["set-tags", "a/b"]):
            self.assertEqual(run_writer(args[0], path, args[1]).status, 0)
        tags = independent.read_fields(path)["tags"]
        self.assertEqual(tags["tmpo"], [140])
        self.assertEqual([bytes(v) for v in tags[ITUNES + "BPM"]], [b"140"])
        self.assertEqual(tags["rate"], ["255"])
        self.assertEqual([bytes(v) for v in tags[ITUNES + "RATING"]], [b"255"])
        self.assertEqual(tags["\xa9gen"], ["Rock; Pop"])
        self.assertEqual([bytes(v) for v in tags[ITUNES + "TAGS"]], [b"a; b"])
        # Items no command manages are as they were.
        self.assertEqual([bytes(v) for v in tags[ITUNES + "Bpm"]], [b"99"])
        self.assertEqual([bytes(v) for v in tags[ITUNES + "rating"]], [b"3"])
        self.assertEqual(tags["keyw"], ["podcast words"])
        self.assertEqual(tags["trkn"], [(3, 9)])
        self.assertEqual(tags["\xa9ART"], ["First Artist", "Second Artist"])

    def test_a_list_that_fits_changes_only_bytes_inside_moov(self):
        source = fixture("mp4", "tagged_faststart.m4a")
        path = self.copy(source, "a.m4a")
        self.assert_success(run_writer("set-genre", path, "Ambient"), path, genre="Ambient")
        old, new = read_bytes(source), read_bytes(path)
        self.assertEqual(len(new), len(old))
        moov = [(off, size) for name, off, size in independent_mp4.top_level(source) if name == "moov"][0]
        self.assertEqual(new[:moov[0]], old[:moov[0]])
        self.assertEqual(new[moov[0] + moov[1]:], old[moov[0] + moov[1]:])

    def test_saving_an_unchanged_list_twice_gives_the_same_bytes(self):
        # The first save may normalise (integer widths, the numeric genre, free
        # space); the second finds nothing to change.
        for name in ("empty_ilst.m4a", "tagged_moov_last.m4a", "gnre.m4a"):
            with self.subTest(fixture=name):
                path = self.copy(fixture("mp4", name))
                self.assert_success(run_writer("set-rating", path, "0"), path)
                first = read_bytes(path)
                self.assert_success(run_writer("set-rating", path, "0"), path)
                self.assertEqual(read_bytes(path), first)

    def test_a_new_item_list_moves_the_audio_and_its_offsets(self):
        source = fixture("mp4", "no_udta.m4a")  # moov before mdat, no udta, 8 free bytes after moov
        path = self.copy(source, "a.m4a")
        self.assert_success(run_writer("set-genre", path, "Jazz"), path, genre="Jazz")
        grown = len(read_bytes(path)) - len(read_bytes(source))
        ilst = [i for i in independent.read_fields(path)["items"]]
        self.assertEqual(ilst, [("\xa9gen", ((1, "Jazz"),))])
        ilst_size = 8 + 8 + 16 + 4  # ilst + item + data + "Jazz"
        self.assertEqual(independent_mp4.meta_children(path), [("hdlr", 33), ("ilst", ilst_size), ("free", 1024)])
        self.assertEqual(grown, ilst_size + 53 + 1024)  # udta, meta and hdlr around it, free space after it
        self.assertEqual(audio_packets(path), audio_packets(source, moved=grown))
        assert_clean_edit(self, source, path)


def atom_layout(path):
    """[(name, offset, size)] of the top-level atoms."""
    return independent_mp4.top_level(path)


def audio_packets(path, moved=0):
    """(file offset, size, md5) of every audio packet, where ffprobe finds it
    through the chunk offsets; `moved` is added to each offset."""
    proc = subprocess.run([independent.FFPROBE, "-v", "error", "-select_streams", "a", "-show_data_hash", "md5",
                           "-show_entries", "packet=pos,size,data_hash", "-of", "json", path],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=True)
    packets = json.loads(proc.stdout)["packets"]
    assert packets, path
    return [(int(p["pos"]) + moved, int(p["size"]), p["data_hash"]) for p in packets]


def genre_in_every_reader(testcase, path, genre):
    """mutagen, ffprobe, kid3-cli and exiftool all show the genre."""
    for reader, view in reader_views(path).items():
        owned = {name.lower() for name in OWNED["set-genre"][reader]}
        shown = [value for name, value in view if name.lower() in owned]
        testcase.assertTrue(any(genre in value for value in shown), (reader, shown))


class FreeSpaceAroundTheItemList(WriterTestCase):
    """Free space next to the item list (in meta, or right after moov) takes
    up an edit that fits it: moov keeps its size, the audio its place, and
    the edit is written into the track itself. An edit that does not fit
    rebuilds moov with 1024 bytes of free space after the list, which takes
    up the next one."""

    def assert_written_in_place(self, before_path, path, inode):
        """Same inode, same length, same top-level atoms; only bytes of moov and the free space after it changed."""
        self.assertEqual(os.stat(path).st_ino, inode, "the track was replaced, not patched")
        old, new = read_bytes(before_path), read_bytes(path)
        self.assertEqual(len(new), len(old))
        layout = atom_layout(before_path)
        self.assertEqual(atom_layout(path), layout)
        names = [name for name, _, _ in layout]
        first = names.index("moov")
        last = first + 1 if first + 1 < len(names) and names[first + 1] == "free" else first
        begin, end = layout[first][1], layout[last][1] + layout[last][2]
        self.assertEqual((new[:begin], new[end:]), (old[:begin], old[end:]))
        self.assertEqual(audio_packets(path), audio_packets(before_path))

    def test_an_edit_that_fits_is_written_where_it_is(self):
        # moov before mdat, after it, free space before the list (AtomicParsley), the generic road.
        tracks = [("mp4", "tagged_faststart.m4a", "a.m4a"), ("mp4", "tagged_moov_last.m4a", "b.mp4"),
                  ("interop", "atomicparsley.m4a", "c.m4a"), ("mp4", "book.m4b", "d.m4b")]
        edits = [("set-genre", "Ambient"), ("set-genre", "G" * 600), ("set-bpm", None), ("set-tags", "a, b")]
        for folder, name, as_name in tracks:
            source = fixture(folder, name)
            for command, value in edits:
                with self.subTest(track=name, command=command, value=(value or "")[:10]):
                    path = self.copy(source, as_name)
                    inode = os.stat(path).st_ino
                    run = run_writer(command, path, *([value] if value is not None else []))
                    self.assertEqual((run.status, run.stderr), (0, b""))
                    self.assert_written_in_place(source, path, inode)
                    assert_clean_edit(self, source, path)
                    if command == "set-genre":
                        genre_in_every_reader(self, path, value)

    def test_an_edit_that_does_not_fit_leaves_room_for_the_next(self):
        # moov before mdat with free space in meta, after mdat, and with none in meta (ffmpeg's own list).
        for name in ("tagged_faststart.m4a", "tagged_moov_last.m4a", "empty_ilst.m4a"):
            with self.subTest(track=name):
                source = fixture("mp4", name)
                path = self.copy(source, "a.m4a")
                long_genre = "G" * 3000
                self.assert_success(run_writer("set-genre", path, long_genre), path, genre=long_genre)
                children = independent_mp4.meta_children(path)
                self.assertEqual(children[-1], ("free", 1024))
                self.assertEqual(children[-2][0], "ilst")
                before, after = atom_layout(source), atom_layout(path)
                self.assertEqual([n for n, _, _ in after], [n for n, _, _ in before])
                mdat_moved = dict((n, o) for n, o, _ in after)["mdat"] - dict((n, o) for n, o, _ in before)["mdat"]
                if name == "tagged_moov_last.m4a":
                    self.assertEqual(mdat_moved, 0, "the audio before moov moved")
                self.assertEqual(audio_packets(path), audio_packets(source, moved=mdat_moved))
                assert_clean_edit(self, source, path)
                genre_in_every_reader(self, path, long_genre)

                # The next edit, growing the list by less than 1024 bytes, fits.
                grown = self.copy(path, "grown.m4a")
                inode = os.stat(path).st_ino
                self.assert_success(run_writer("set-genre", path, long_genre + "H" * 1000), path,
                                    genre=long_genre + "H" * 1000)
                self.assert_written_in_place(grown, path, inode)
                self.assertEqual(independent_mp4.meta_children(path)[-1], ("free", 24))
                assert_clean_edit(self, source, path)


class GenericRoadOnMp4(WriterTestCase):
    """m4b, m4p, m4r, m4v and 3gp files edit the item list through the generic tag."""

    def test_commands(self):
        for name, as_name in [("book.m4b", "book.m4b"), ("book.m4b", "Book.M4R"), ("tagged_faststart.m4a", "v.m4v"),
                              ("plain.3gp", "plain.3gp")]:
            source = fixture("mp4", name)
            for command, value, reported in EDIT_CASES:
                with self.subTest(fixture=as_name, command=command, value=value):
                    path = self.copy(source, as_name)
                    before = independent.read_fields(path)
                    args = [command, path] + ([value] if value is not None else [])
                    self.assert_success(run_writer(*args), path, **reported)
                    assert_clean_edit(self, source, path)
                    self.check(command, reported, before, independent.read_fields(path))

    def check(self, command, reported, before, after):
        items = after["items"] or []
        keys = [k for k, _ in items]

        def values(key):
            return [v for k, v in items if k == key]

        if command == "set-bpm":
            # tmpo as the MP4 road writes it, and cleared with the freeform BPM.
            self.assertEqual(values("tmpo"), [((21, reported["bpm"]),)] if "bpm" in reported else [])
            self.assertEqual([w for w in after["int_widths"] if w[0] == "tmpo"],
                             [("tmpo", 21, 2)] if "bpm" in reported else [])
            self.assertEqual(values(ITUNES + "BPM"), [((1, str(reported["bpm"])),)] if "bpm" in reported else [])
        elif command == "set-rating":
            want = [((1, str(reported["rating_raw"])),)] if "rating" in reported else []
            self.assertEqual(values("rate"), want)
            self.assertEqual(values(ITUNES + "RATING"), want)
        elif command == "set-genre":
            self.assertEqual(values("\xa9gen"), [((1, reported["genre"]),)] if "genre" in reported else [])
        elif command == "set-tags":
            self.assertEqual(values(ITUNES + "TAGS"), [((1, reported["tags"]),)] if "tags" in reported else [])
            for gone in ("keyw", ITUNES + "KEYWORDS", ITUNES + "TAG"):
                self.assertNotIn(gone, keys)
        # Freeform names are matched to named keys without regard to case.
        if command == "set-bpm":
            self.assertNotIn(ITUNES + "Bpm", keys)
        # Pictures, pairs and the other items stay as read.
        for kept in ("covr", "trkn", "\xa9nam", "\xa9ART") + (() if command == "set-bpm" else (ITUNES + "Bpm",)):
            self.assertEqual(values(kept), [v for k, v in before["items"] or [] if k == kept], kept)


# The fields each command owns, as each reader names them (compared without
# regard to case: ffprobe's tag names ignore it, so the freeform RATING also
# hides rtng's "rating" there).
OWNED = {
    "set-bpm": {"mutagen": {"tmpo", ITUNES + "bpm"}, "ffprobe": {"bpm"}, "kid3": {"bpm"},
                "exiftool": {"itemlist:beatsperminute", "itunes:bpm"}},
    "set-genre": {"mutagen": {"\xa9gen"}, "ffprobe": {"genre"}, "kid3": {"genre"}, "exiftool": {"itemlist:genre"}},
    "set-rating": {"mutagen": {"rate", ITUNES + "rating"}, "ffprobe": {"rating"}, "kid3": {"rating"},
                   "exiftool": {"itemlist:ratingpercent", "itunes:rating"}},
    "set-tags": {"mutagen": {ITUNES + "tags"}, "ffprobe": {"tags"}, "kid3": {"tags"}, "exiftool": {"itunes:tags"}},
}


def reader_views(path):
    """What mutagen, ffprobe, kid3-cli and exiftool read, as {reader: [(name, value)]}."""
    tags = MP4(path).tags or {}
    # kid3-cli opens MP4 files by their extension, and .3gp is not among them.
    with tempfile.TemporaryDirectory() as tmp:
        as_m4a = os.path.join(tmp, "copy.m4a")
        shutil.copyfile(path, as_m4a)
        kid3 = [(name, value) for _, name, value in independent_taggers.kid3_frames(as_m4a)]
    return {
        "mutagen": sorted((k, repr(v)) for k, v in tags.items()),
        "ffprobe": sorted(independent_flac_ogg.ffprobe_tags(path).items()),
        "kid3": kid3,
        "exiftool": independent_taggers.exiftool_tags(path),
    }


class ItunesItems(WriterTestCase):
    """Files as iTunes and the taggers that follow it leave them: flags and
    small numbers in one byte, tmpo in two. Readers take other widths for
    other values, or for none."""

    def test_every_field_a_command_does_not_own_reads_the_same_in_every_reader(self):
        source = fixture("mp4", "itunes_flags.m4a")
        before = reader_views(source)
        self.assertIn(("Compilation", "1"), before["kid3"])
        self.assertIn(("media_type", "1"), before["ffprobe"])
        for name in ("flags.m4a", "flags.m4b"):  # the MP4 road and the generic road
            for command, value, reported in EDIT_CASES:
                with self.subTest(name=name, command=command, value=value):
                    path = self.copy(source, name)
                    self.assert_success(run_writer(command, path, *([value] if value is not None else [])), path,
                                        **reported)
                    after = reader_views(path)
                    for reader, owned in OWNED[command].items():
                        owned = {name.lower() for name in owned}
                        others = lambda view: [f for f in view if f[0].lower() not in owned]  # noqa: E731
                        self.assertEqual(others(after[reader]), others(before[reader]), reader)
                    # The raw integer items, byte for byte.
                    raw = [w for w in independent.read_fields(path)["int_widths"] if w[0] != "tmpo"]
                    self.assertEqual(raw, [w for w in independent.read_fields(source)["int_widths"] if w[0] != "tmpo"])

    def test_tmpo_is_two_bytes_every_reader_shows(self):
        for source, name in [("itunes_flags.m4a", "a.m4a"), ("book.m4b", "b.m4b"), ("book.m4b", "c.m4r"),
                             ("plain.3gp", "d.3gp")]:
            with self.subTest(name=name):
                path = self.copy(fixture("mp4", source), name)
                self.assert_success(run_writer("set-bpm", path, "128"), path, bpm=128)
                self.assertEqual([w for w in independent.read_fields(path)["int_widths"] if w[0] == "tmpo"],
                                 [("tmpo", 21, 2)])
                views = reader_views(path)
                self.assertEqual(MP4(path).tags["tmpo"], [128])
                self.assertEqual([v for n, v in views["kid3"] if n == "BPM"], ["128", "128"])
                self.assertIn(("ItemList:BeatsPerMinute", "128"), views["exiftool"])
                # Above what two signed bytes hold, only the freeform item has it.
                self.assert_success(run_writer("set-bpm", path, "32768"), path, bpm=32768)
                tags = MP4(path).tags
                self.assertNotIn("tmpo", tags)
                self.assertEqual([bytes(v) for v in tags[ITUNES + "BPM"]], [b"32768"])
                self.assertEqual([v for n, v in reader_views(path)["kid3"] if n == "BPM"], ["32768"])
                # A clear leaves neither.
                self.assert_success(run_writer("set-bpm", path, "128"), path, bpm=128)
                self.assert_success(run_writer("set-bpm", path), path)
                self.assertEqual([f for f in reader_views(path)["kid3"] if f[0] == "BPM"], [])
                self.assertFalse({"tmpo", ITUNES + "BPM"} & set(MP4(path).tags or {}))


class OpeningAndFailures(WriterTestCase):
    def test_failures_name_their_cause_and_leave_files_alone(self):
        adts = self.copy(fixture("mp4", "adts.aac"), "raw.aac")
        mp3_as_m4b = self.copy(fixture("mpeg", "plain.mp3"), "x.m4b")
        dotted = self.copy(fixture("mp4", "book.m4b"), ".m4a")
        cases = [
            (["set-genre", adts, "Rock"], 'Mp4: File does not begin with an "ftyp" atom', adts),
            (["set-bpm", mp3_as_m4b, "90"], 'Mp4: File does not begin with an "ftyp" atom', mp3_as_m4b),
            (["set-rating", dotted, "2"], "No format could be determined from the provided file", dotted),
        ]
        self.assert_failures(cases)


if __name__ == "__main__":
    unittest.main()
